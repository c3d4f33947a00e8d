// The general build end to end on a small company: the check pass and its stop, the balanced and
// normalised journal, SDF cents, claims with GST, cancel and other users' rows.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "frame/progress.h"
#include "frame/strings.h"
#include "glengine/build/build_choice.h"
#include "glengine/build_test_env.h"
#include "glengine/core/data_module.h"
#include "glengine/engine_test_util.h"
#include "platform/db/query.h"
#include "platform/report/preview.h"
#include "platform/ui/progress.h"

namespace {

using enginetest::GeneralBuild;
using enginetest::kMappedJournal;
using enginetest::kMapUniform;
using glengine::TDataGL1;
using Outcome = TDataGL1::BuildOutcome;

TEST(GeneralBuildRun, UnmappedItemStopsWithItsTotalInOneXRowAndNothingPosted) {
  GeneralBuild b("");
  const auto status = b.Run();
  EXPECT_EQ(status.Outcome, Outcome::kUnmappedStop);
  EXPECT_EQ(b.env.state.UnmappedStop, 1);
  EXPECT_EQ(b.Q("SELECT DEBIT_CREDIT || COST_CENTRE || '|' || GLCODE || '|' || EMPCODE || '|' || "
                "printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERA'"),
            "XX|Uniform|UNIF|-80.00");
  EXPECT_EQ(b.Q("SELECT GLCODE AS V FROM GLCOST WHERE USERID = 'USERB'"), "9999");
}

TEST(GeneralBuildRun, UnmappedItemOfACompanyThatGoesOnIsDroppedAndTheRunCompletes) {
  GeneralBuild b("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('GRENO', 'ID', 'GRENO');", "GRENO");
  b.env.state.CategoryItem = 0;
  const auto status = b.Run();
  EXPECT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  EXPECT_EQ(b.env.state.UnmappedStop, 0);
}

// GRENO by category: BASIC and SDF have accounts for category STF (SDF on accounts the line mapping does
// not know); the SDF total 123.45 leaves 0.45 below the dollar. Items without a GLFILE row of the
// category post their pairs without accounts. The dialog's Preview and then Export are two builds of one data
// module.
TEST(GeneralBuildRun, GrenoPostsBalancedPairsAndEachBuildTakesTheSameSdfCentsOff) {
  GeneralBuild b(
      "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('GRENO', 'ID', 'GRENO'), ('GRENO', 'CATEGORY', "
      "'CAT');\n"
      "INSERT INTO GLFILE (ALLOW_DED_CODE, GROUP_CODE, DESCR, DR_ACCOUNT, CR_ACCOUNT) VALUES "
      "('BASIC', 'STF', 'Salary', '6100', '2100'), ('SDF', 'STF', 'Skills fund', '6211', '2221');\n",
      "GRENO");
  auto& d = b.env.MakeDataModule();
  for (const char* build : {"Preview", "Export"}) {
    glengine::PrepareBuild(b.env.state, d, glengine::kRunButtonPreview);
    const auto status = d.RunPayrollJournal();
    ASSERT_EQ(status.Outcome, Outcome::kDone) << build << ": " << status.Message;
    EXPECT_EQ(b.Q("SELECT printf('%.2f', SUM(AMOUNT)) AS V FROM GLCOST WHERE USERID = 'USERA' AND "
                  "GLCODE IN ('6211', '2221') GROUP BY GLCODE"),
              "123.00|123.00")
        << build;
    EXPECT_EQ(b.Q("SELECT printf('%.2f', SUM(AMOUNT)) AS V FROM GLCOST WHERE USERID = 'USERA' AND "
                  "GLCODE = '6100'"),
              "6500.00")
        << build;
    EXPECT_EQ(b.Totals(), "9013.00/9013.00/0") << build;
    // The pairs without accounts balance, but their money is on no account: the journal is held.
    EXPECT_GT(d.LastBuild.Problems, 0) << build;
    EXPECT_NE(b.Log().find("is posted on no GL account"), std::string::npos) << b.Log();
  }
}

TEST(GeneralBuildRun, MappedPeriodGivesABalancedNormalisedJournalWithSdfCentsTakenOff) {
  GeneralBuild b(kMapUniform);
  const auto status = b.Run();
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  EXPECT_EQ(b.Journal(), kMappedJournal);
  EXPECT_EQ(b.Totals(), "7830.00/7830.00/0");
  EXPECT_EQ(b.Log(), "");
  EXPECT_EQ(b.Q("SELECT GLCODE AS V FROM GLCOST WHERE USERID = 'USERB'"), "9999");
  // The shares of E2's salary: 60 % and 40 % on their cost centres.
  EXPECT_EQ(b.Q("SELECT COST_CENTRE || ' ' || printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERA' "
                "AND GLCODE = '6100' ORDER BY COST_CENTRE"),
            "CC1 4200.00|CC2 2300.00");
}

// An item ADJ of E1 on a line of its own (debit: 6150, credit: 2260) with either GL identifier and
// either sign. Net pay follows the item as the mapping posts it: up by the amount on a debit line, down
// by it on a credit line (paid on to a third party). An amount of the item's own sign stands on the
// item's normal side; one of the other sign on the opposite side, positive; every journal balances.
struct SignedItemCase {
  const char* name;
  const char* identifier;
  char line_side;
  int amount;
  const char* adjustment_line;  // side and amount of the ADJ account after normalisation
  const char* totals;
};

class SignedItem : public ::testing::TestWithParam<SignedItemCase> {};

TEST_P(SignedItem, StandsOnTheSideAnAccountantExpectsAndTheJournalBalances) {
  const SignedItemCase& c = GetParam();
  const std::string account = c.line_side == 'D' ? "6150" : "2260";
  const int net_change = c.line_side == 'D' ? c.amount : -c.amount;
  std::string rows = R"(
    INSERT INTO ALLOWNCE (ALLOW_CODE, "YEAR", "DESC", GL_IDENTIFIER) VALUES ('ADJ', '2012', 'Adjustment', '@ID');
    INSERT INTO GLLINE (DEBIT_CREDIT, LINE, "DESC") VALUES ('@SIDE', 'ADJ', 'Adjustments');
    INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('@SIDE', 'ADJ', 'ADJ');
    INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('NONE', '@SIDE', '@ACCOUNT', 'ADJ');
    INSERT INTO GLCODE (GLCODE, "DESC", GLTYPE) VALUES ('6150', 'Adjustments', 'P'), ('2260', 'Payable', 'B');
    INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES ('E1', '201210', 'E', 'ADJ', @AMOUNT);
    UPDATE P_HTRX SET NETT_WAGE = NETT_WAGE + @NET, BANKAMT = BANKAMT + @NET WHERE EMPCODE = 'E1';)";
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"@ID", c.identifier},
                                    {"@SIDE", std::string(1, c.line_side)},
                                    {"@ACCOUNT", account},
                                    {"@AMOUNT", std::to_string(c.amount)},
                                    {"@NET", std::to_string(net_change)}}) {
    rows = frame::StrTran(rows, mark, value);
  }
  GeneralBuild b(std::string(kMapUniform) + rows);
  const auto status = b.Run();
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  const std::string lines =
      "SELECT DEBIT_CREDIT || ' ' || printf('%.2f', AMOUNT) AS V FROM GLCOST "
      "WHERE USERID = 'USERA' AND GLCODE = '" +
      account + "'";
  EXPECT_EQ(b.Q(lines), c.adjustment_line);
  EXPECT_EQ(b.Totals(), c.totals);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignedItem,
    ::testing::Values(
        SignedItemCase{"DebitLineEarning", "+", 'D', 20, "D 20.00", "7850.00/7850.00/0"},
        SignedItemCase{"DebitLineEarningReversed", "+", 'D', -20, "C 20.00", "7830.00/7830.00/0"},
        SignedItemCase{"DebitLineDeduction", "-", 'D', -20, "C 20.00", "7830.00/7830.00/0"},
        SignedItemCase{"DebitLineDeductionRefund", "-", 'D', 20, "D 20.00", "7850.00/7850.00/0"},
        SignedItemCase{"CreditLinePlusItem", "+", 'C', 20, "C 20.00", "7830.00/7830.00/0"},
        SignedItemCase{"CreditLinePlusItemReversed", "+", 'C', -20, "D 20.00", "7850.00/7850.00/0"},
        SignedItemCase{"CreditLineMinusItem", "-", 'C', -20, "D 20.00", "7850.00/7850.00/0"},
        SignedItemCase{"CreditLineMinusItemPositive", "-", 'C', 20, "C 20.00", "7830.00/7830.00/0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeneralBuildRun, ClaimsModePostsTheClaimNetOfGstAndKeepsTheSdfCents) {
  GeneralBuild b(std::string(kMapUniform) +
                 "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'MEDICAL', 'YES'), "
                 "('ACME', 'GSTCODE', '1400');");
  const auto status = b.Run();
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  EXPECT_EQ(
      b.Journal(),
      "1300 C 180.00|1400 D 7.00|2100 C 4224.00|2110 C 1500.00|2200 C 1800.00|2210 C 3.00|2220 C 123.45|"
      "6100 D 6500.00|6130 D 300.00|6200 D 800.00|6210 D 123.45|6300 D 100.00");
  EXPECT_EQ(b.Totals(), "7830.45/7830.45/0");
}

TEST(GeneralBuildRun, CostCentreMismatchIsLoggedAndListed) {
  GeneralBuild b(std::string(kMapUniform) + "UPDATE EMPSERV SET COST_CENTRE = 'CC9' WHERE EMP_NO = 'E3';");
  const auto status = b.Run();
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  EXPECT_EQ(b.Log(), "Cost centre does not matched with Update Employee# E3");
  EXPECT_EQ(b.env.windows.Shown().size(), 1u);
}

TEST(GeneralBuildRun, CancelMidwayIsReportedAsCancelled) {
  GeneralBuild b(kMapUniform);
  b.progress.CancelAfter(3);
  const auto status = b.Run();
  EXPECT_EQ(status.Outcome, Outcome::kCancelled);
  EXPECT_EQ(b.Q("SELECT GLCODE AS V FROM GLCOST WHERE USERID = 'USERB'"), "9999");
}

TEST(GeneralBuildRun, WhatWasPostedBeforeACancelIsCommitted) {
  GeneralBuild b(kMapUniform);
  b.progress.CancelAfter(7);  // while the employees are posted
  ASSERT_EQ(b.Run().Outcome, Outcome::kCancelled);
  EXPECT_FALSE(b.db->connection().InTransaction());
  const std::string count = "SELECT count(*) AS V FROM GLCOST WHERE USERID = 'USERA'";
  db::Connection other(b.db->file().string());
  other.Connect();
  const std::string seen_elsewhere = enginetest::Column(other, count);
  EXPECT_NE(seen_elsewhere, "0");
  EXPECT_EQ(seen_elsewhere, b.Q(count));
}

// The last step of a finished build is saving its lines: a stop there leaves the shared lines as they
// were and ends the run as stopped; a stop during the posting still saves what was posted.
TEST(GeneralBuildRun, AStopWhileTheLinesAreSavedKeepsTheSharedLinesAsTheyWere) {
  GeneralBuild whole(kMapUniform);
  ASSERT_EQ(whole.Run().Outcome, Outcome::kDone);
  const int steps = whole.progress.Steps();

  GeneralBuild b(std::string(kMapUniform) +
                 "INSERT INTO GLCOST (USERID, GLCODE, AMOUNT) VALUES ('USERA', 'EARLIER', 1);");
  b.progress.CancelAfter(steps - 1);
  EXPECT_EQ(b.Run().Outcome, Outcome::kCancelled);
  EXPECT_EQ(b.Q("SELECT group_concat(GLCODE) AS V FROM GLCOST WHERE USERID = 'USERA'"), "EARLIER");
  EXPECT_FALSE(b.db->connection().InTransaction());
}

TEST(GeneralBuildRun, InvalidFwlReportTypeFailsWithItsMessage) {
  GeneralBuild b("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'FWLOPT', 'Y');");
  b.env.state.ReportTypeItem = 2;
  const auto status = b.Run();
  EXPECT_EQ(status.Outcome, Outcome::kFailed);
  EXPECT_EQ(status.Message, "Invalid FWL indicator!");
}

TEST(GeneralBuildRun, FwlReportTypesChooseTheFwlOption) {
  for (const auto& [item, option] : {std::pair{1, "FWL_CODE_ONLY"}, std::pair{0, "EXCLUDE_FWL_CODE"}}) {
    GeneralBuild b(std::string(kMapUniform) +
                   "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'FWLOPT', 'Y');");
    b.env.state.ReportTypeItem = item;
    b.Run();
    EXPECT_EQ(b.env.data->FwlOption, option);
  }
}

// E3's levy of 450 shares the salary line with BASIC and the CPF payable line with the CPF items.
const char* const kFwlOnSalaryLine =
    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'FWLOPT', 'Y');\n"
    "UPDATE P_HTRX SET FWL = 450 WHERE EMPCODE = 'E3';\n"
    "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('D', 'SAL', 'FWL'), ('C', 'CPF', "
    "'FWL');\n";

TEST(GeneralBuildRun, FwlCodeOnlyPostsTheLevyAloneAndExcludeFwlCodeEverythingElse) {
  struct Case {
    int report_type;
    const char* journal;
    const char* totals;
  };
  for (const Case& c : {Case{1, "2200 C 450.00|6100 D 450.00", "450.00/450.00/0"},
                        Case{0, kMappedJournal, "7830.00/7830.00/0"}}) {
    GeneralBuild b(std::string(kMapUniform) + kFwlOnSalaryLine);
    b.env.state.ReportTypeItem = c.report_type;
    const auto status = b.Run();
    ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
    EXPECT_EQ(b.Journal(), c.journal) << c.report_type;
    EXPECT_EQ(b.Totals(), c.totals) << c.report_type;
  }
}

// TPT moved onto the salary line: by default the line posts BASIC and TPT as one amount per employee;
// at the PAYITEM level each item is its own amount and line, the line carrying the item's code.
TEST(GeneralBuildRun, PayItemDetailLevelPostsEachItemOfALineApart) {
  struct Case {
    const char* detail_rows;
    const char* salary_lines;
  };
  for (const Case& c :
       {Case{"", "CC1  4460.00|CC2  2340.00"},
        Case{"INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'DETAIL', 'PAYITEM');",
             "CC1 BASIC 4200.00|CC1 TPT 260.00|CC2 BASIC 2300.00|CC2 TPT 40.00"}}) {
    GeneralBuild b(std::string(kMapUniform) +
                   "UPDATE GLBODY SET LINE = 'SAL' WHERE ALLOW_DED_CODE = 'TPT';\n" + c.detail_rows);
    const auto status = b.Run();
    ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
    EXPECT_EQ(b.Q("SELECT COST_CENTRE || ' ' || COALESCE(EMPCODE, '') || ' ' || printf('%.2f', SUM(AMOUNT)) "
                  "AS V FROM GLCOST WHERE USERID = 'USERA' AND GLCODE = '6100' "
                  "GROUP BY COST_CENTRE, EMPCODE ORDER BY COST_CENTRE, EMPCODE"),
              c.salary_lines);
    EXPECT_EQ(b.Totals(), "7830.00/7830.00/0");
  }
}

// E3's net pay of 1500 goes through the bank file; an account held or of a resigned employee is paid by
// cheque instead.
TEST(GeneralBuildRun, HeldOrResignedBankAccountIsSettledAsCheque) {
  for (const char* bank : {"HOLD", "RESIGN"}) {
    GeneralBuild b(std::string(kMapUniform) + "UPDATE EMP_BNK SET BANK_ID = '" + bank +
                   "', BANK_AC_NO = '331' WHERE EMP_CODE = 'E3';\n"
                   "UPDATE P_HTRX SET BANKAMT = 1500, CHEQAMT = 0 WHERE EMPCODE = 'E3';\n");
    const auto status = b.Run();
    ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
    EXPECT_EQ(b.Journal(), kMappedJournal) << bank;
  }
}

// Their sums and weekly claims are read before the check pass, which stops on the unmapped item.
TEST(GeneralBuildRun, ShiftOvertimeAndWeeklyCompaniesReachTheCheckPass) {
  for (const char* company : {"GANDERO", "VOB", "TOLMAR"}) {
    GeneralBuild b(std::string("ALTER TABLE P_HTRX ADD COLUMN \"TOLMAR_CYCLE\" CHAR(1) NOT NULL DEFAULT '';\n"
                               "ALTER TABLE P_HTRX ADD COLUMN \"COSTCENTE\" CHAR(12) NOT NULL DEFAULT '';\n"
                               "ALTER TABLE P_HTRX ADD COLUMN \"BUZ_TYPE_NEW\" CHAR(8) NOT NULL DEFAULT '';\n"
                               "UPDATE P_HTRX SET TOLMAR_CYCLE = '1';\n"
                               "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('") +
                       company + "', 'ID', '" + company + "');",
                   company);
    b.env.state.PeriodItem = std::string(company) == "TOLMAR" ? 0 : 3;  // week 1; end month
    const auto status = b.Run();
    EXPECT_EQ(status.Outcome, Outcome::kUnmappedStop) << company << ": " << status.Message;
    EXPECT_EQ(b.Q("SELECT EMPCODE AS V FROM GLCOST WHERE USERID = 'USERA'"), "UNIF") << company;
  }
}

// Companies whose lines go through the generic line writer build their journal there, with or without
// client rules; a client layout that lacks a column its rules write fails and leaves no line.
struct GenericWriterCase {
  const char* company;
  const char* gl_line;  // GLPARA GLLINE
  const char* failure;  // empty: the build is done
};

class GenericWriterCompany : public ::testing::TestWithParam<GenericWriterCase> {};

TEST_P(GenericWriterCompany, BuildsItsJournalOrFailsLoudly) {
  const GenericWriterCase& c = GetParam();
  const std::string company = c.company;
  GeneralBuild b(std::string(kMapUniform) + "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('" +
                     company + "', 'ID', '" + company + "'), ('" + company + "', 'GLLINE', '" + c.gl_line +
                     "');",
                 company);
  const auto status = b.Run();
  if (*c.failure) {
    EXPECT_EQ(status.Outcome, Outcome::kFailed);
    EXPECT_EQ(status.Message, c.failure);
    EXPECT_EQ(b.Q("SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = 'USERA'"), "0");
  } else {
    ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
    EXPECT_EQ(b.Totals(), "7830.00/7830.00/0");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GenericWriterCompany,
    ::testing::Values(
        // Its content rules write COMPANY, which this GLCOST lacks: no line stays behind.
        GenericWriterCase{"SKAVEL", "T", "The GLCOST table of company SKAVEL has no column COMPANY."},
        GenericWriterCase{"TIBLOR", "T", ""}, GenericWriterCase{"ACME", "T", ""}),
    [](const auto& info) { return std::string(info.param.company); });

}  // namespace
