// JIB's vendor claims journal on vendor_claims.sql, run through the build choice as the dialog runs it.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/engine_test_util.h"

namespace {

using Outcome = glengine::TDataGL1::BuildOutcome;

class VendorRun : public enginetest::ChosenBuildRun {
 public:
  explicit VendorRun(const std::string& claims)
      : ChosenBuildRun({"vendor_claims"},
                       "INSERT INTO MEDICAL (EMPCODE, MEDICAL_CODE, COST_CENTRE, EMPLOYER_AMOUNT, STRING2, "
                       "CLAIM_APPROVED, APPROVED_DATE, PERIOD_TO_TRANSFER, CYCLE) VALUES " +
                           claims + ";",
                       "JIB", 2012, 10) {}

  Outcome LastOutcome() { return Data().LastBuild.Outcome; }
  // "side;cost centre;account;CHAR1;tax code
  // (GLLINE/LOCATION);key;employee;GLDESC;DESCR;amount/debit/credit".
  std::vector<std::string> Lines() {
    return Rows(
        "SELECT DEBIT_CREDIT || ';' || COST_CENTRE || ';' || GLCODE || ';' || CHAR1 || ';' || GLLINE || '/' "
        "|| "
        "LOCATION || ';' || FORMAT_AMOUNT || ';' || EMPCODE || ';' || GLDESC || ';' || DESCR || ';' || "
        "printf('%.2f/%.2f/%.2f', AMOUNT, DEBIT, CREDIT) AS V FROM GLCOST WHERE USERID = 'USERA' ORDER BY "
        "rowid");
  }
  // Each claim's period and pay run, in table order.
  std::string Assigned() {
    return Q("SELECT EMPCODE || ':' || PERIOD_TO_TRANSFER || CYCLE AS V FROM MEDICAL ORDER BY rowid");
  }
};

// V1: two "7%" claims up to the cut-off, one a day after, one of September; an asset claim without cost
// centre; a negative claim. V2 left this month: his claim approved after the cut-off is due all the same.
// V3 left before the month; the unapproved claim and V4's are never taken.
const std::string kClaims =
    "('V1', 'MEDC', 'CC1', 107, '7%', 1, '2012-10-25', '', ''),"
    "('V1', 'MEDC', 'CC1', 53.5, '7%', 1, '2012-10-20', '', ''),"
    "('V1', 'MEDC', 'CC1', 40, '7%', 1, '2012-10-26', '', ''),"
    "('V1', 'MEDC', 'CC1', 30, '7%', 1, '2012-09-10', '201209', 'E'),"
    "('V1', 'ASSET', '', 200, 'ZERO', 1, '2012-10-01', '', ''),"
    "('V1', 'MEDC', 'CC2', -25, 'NO', 1, '2012-10-02', '', ''),"
    "('V1', 'MEDC', 'CC1', 70, '7%', 0, '2012-10-02', '', ''),"
    "('V2', 'MEDC', 'CC1', 60, '', 1, '2012-12-31', '', ''),"
    "('V3', 'MEDC', 'CC1', 80, '', 1, '2012-09-01', '', ''),"
    "('V4', 'MEDC', 'CC1', 90, '', 1, '2012-10-01', '', '')";

const std::vector<std::string> kV1Lines = {
    "D;CC1;1500;IO1;P0/P0;70;V1;Equipment;ASSET;200.00/200.00/0.00",
    // One vendor line of the employee's claims, negative claim included.
    "C;;VEN1;;/;31;V1;TAN AH KOW;ASSET;335.50/0.00/335.50",
    "D;CC1;6600;IO1;P7/P7;40;V1;Medical;Medical claim;160.50/160.50/0.00",
    // The negative claim credits the expense account, keyed for the credit side.
    "C;CC2;6600;;PX/PX;50;V1;Medical;Medical claim;25.00/0.00/25.00",
};

TEST(VendorClaimJournal, AssignsTheDueClaimsAndPostsThemAgainstTheVendorAccounts) {
  VendorRun run(kClaims);
  const auto choice = run.Run(0);
  EXPECT_EQ(choice.Method, "BuildVendorClaimJournal");
  EXPECT_TRUE(choice.SetsDrCrOrder);
  EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
  EXPECT_EQ(run.Assigned(),
            "V1:201210E|V1:201210E|V1:|V1:201209E|V1:201210E|V1:201210E|V1:|V2:201210E|V3:|V4:");
  std::vector<std::string> lines = kV1Lines;
  lines.push_back("D;CC1;6600;;B0/B0;40;V2;Medical;Medical claim;60.00/60.00/0.00");
  lines.push_back("C;;VEN2;;/;31;V2;RAJ KUMAR;Medical claim;60.00/0.00/60.00");
  EXPECT_EQ(run.Lines(), lines);
  EXPECT_EQ(run.Log(), "ERR1001 I/O code is blank. Employee#V2");
  EXPECT_EQ(run.Totals(), "420.50/420.50/0");
  EXPECT_EQ(run.progress.Messages().front(), "Update Claim Transaction in progresss!");
}

TEST(VendorClaimJournal, EscDuringTheAssignmentStillBuildsFromWhatWasAssigned) {
  VendorRun run(kClaims);
  run.progress.CancelAfter(1);
  run.Run(0);
  EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
  EXPECT_EQ(run.Assigned(), "V1:201210E|V1:201210E|V1:|V1:201209E|V1:201210E|V1:201210E|V1:|V2:|V3:|V4:");
  EXPECT_EQ(run.Lines(), kV1Lines);
}

TEST(VendorClaimJournal, EscDuringThePostingIsACancelledJournal) {
  VendorRun run(kClaims);
  // Two employees are assigned, then one claim row is posted.
  run.progress.CancelAfter(3);
  run.Run(0);
  EXPECT_EQ(run.LastOutcome(), Outcome::kCancelled);
  EXPECT_EQ(run.Lines().size(), 2u);
}

// A GST rate the accounting system has no code for posts as B0 and is logged per claim; the journal goes on.
TEST(VendorClaimJournal, AGstRateWithoutTaxCodePostsB0AndIsLogged) {
  VendorRun run(
      "('V1', 'MEDC', 'CC1', 109, '9%', 1, '2012-10-25', '', ''), "
      "('V1', 'ASSET', 'CC1', 108, '8%', 1, '2012-10-25', '', ''), "
      "('V1', 'MEDC', 'CC1', 10, '7%', 1, '2012-10-25', '', '')");
  run.Run(0);
  EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
  EXPECT_EQ(run.Lines(), (std::vector<std::string>{
                             "D;CC1;1500;IO1;B0/B0;70;V1;Equipment;ASSET;108.00/108.00/0.00",
                             "C;;VEN1;;/;31;V1;TAN AH KOW;ASSET;227.00/0.00/227.00",
                             "D;CC1;6600;IO1;P7/P7;40;V1;Medical;Medical claim;10.00/10.00/0.00",
                             "D;CC1;6600;IO1;B0/B0;40;V1;Medical;Medical claim;109.00/109.00/0.00",
                         }));
  EXPECT_EQ(run.Log(),
            "Employee# V1 Claim#ASSET GST rate 8% has no tax code, B0 posted|"
            "Employee# V1 Claim#MEDC GST rate 9% has no tax code, B0 posted");
  EXPECT_EQ(run.Totals(), "227.00/227.00/0");
}

// A claim code without claim setup is left out on both sides, and the error listing names it.
TEST(VendorClaimJournal, AClaimCodeWithoutSetupIsLeftOutAndLogged) {
  VendorRun run(
      "('V1', 'NOSET', 'CC1', 25, '7%', 1, '2012-10-25', '', ''), "
      "('V1', 'MEDC', 'CC1', 10, '7%', 1, '2012-10-25', '', '')");
  run.Run(0);
  EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
  EXPECT_EQ(run.Totals(), "10.00/10.00/0");
  EXPECT_EQ(run.Log(),
            "Employee# V1 Claim# NOSET 25.00 not posted: NOSET CODE is undefined in the GL setup!");
}

TEST(VendorClaimJournal, OnlyTheRunUsersLogRowsAreDeleted) {
  VendorRun run("('V1', 'MEDC', 'CC1', 10, '7%', 1, '2012-10-25', '', '')");
  run.db->connection().ExecScript(
      "INSERT INTO ERRORLOG (USERID, MSG) VALUES ('USERB', 'kept'), ('USERA', 'gone')");
  run.Data();
  run.db->connection().ExecScript("INSERT INTO ERRORLOG (USERID, MSG) VALUES ('USERA', 'gone too')");
  run.Run(0);
  EXPECT_EQ(run.Q("SELECT USERID || ':' || MSG AS V FROM ERRORLOG ORDER BY rowid"), "USERB:kept");
}

}  // namespace
