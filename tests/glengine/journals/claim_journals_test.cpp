// BAMILTO's currency claims journal and JOV2's WBS claims journal on the claims of claims_journals.sql,
// run through the build choice as the dialog runs them.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/core/journal_balance.h"
#include "glengine/engine_test_util.h"
#include "payroll/error_listing.h"

namespace {

using Outcome = glengine::TDataGL1::BuildOutcome;
using testing::ElementsAre;

class ClaimsRun : public enginetest::ChosenBuildRun {
 public:
  ClaimsRun(const char* company, const std::string& claims, const std::string& rows = "")
      : ChosenBuildRun({"claims_journals"}, MedicalRows(claims) + rows, company, 2012, 10) {}

  static std::string MedicalRows(const std::string& claims) {
    return "INSERT INTO MEDICAL (EMPCODE, MEDICAL_CODE, SUBCODE, TRANS_NO, STRING1, EMPLOYER_AMOUNT, "
           "CLAIM_AMOUNT, "
           "GST_AMOUNT, GSTRATE, COST_CENTRE, PRJ_CODE, AC_CODE, REMARK, MEDICAL_DATE, CLAIM_APPROVED, "
           "PERIOD_TO_TRANSFER, CYCLE) VALUES " +
           claims + ";";
  }
  Outcome LastOutcome() { return Data().LastBuild.Outcome; }
  std::vector<std::string> Lines(const std::string& columns) {
    return Rows("SELECT " + columns + " AS V FROM GLCOST WHERE USERID = 'USERA' ORDER BY LINE, rowid");
  }
  // The transfer mark of every claim, in table order.
  std::string Marks() { return Q("SELECT EMPCODE || ':' || GL_INTERFACE AS V FROM MEDICAL ORDER BY rowid"); }
};

// C1: a dollar claim and a local one on one transaction; C2 in baht; C3's sub-code has no setup; C1's
// unapproved claim and C4's (another user's employee) are not selected.
const std::string kCurrencyClaims =
    "('C1', 'MEDC', 'TRAVEL', 'T1', 'USD', 100, 107, 7, 7, 'CC1', 'P1', '', '', '2012-10-05', 1, '201210', "
    "'E'),"
    "('C1', 'MEDC', 'MEAL', 'T1', '', 20, 20, 0, 0, 'CC2', '', '', 'Lunch', '2012-10-06', 1, '201210', 'E'),"
    "('C2', 'MEDC', 'TRAVEL', 'T2', 'USD', 50, 50, 0, 0, 'CC1', '', '', '', '2012-10-07', 1, '201210', 'E'),"
    "('C3', 'MEDC', 'NOSETUP', 'T3', 'USD', 30, 30, 0, 0, 'CC1', '', '', '', '2012-10-08', 1, '201210', 'E'),"
    "('C1', 'MEDC', 'TRAVEL', 'T4', 'USD', 40, 40, 0, 0, 'CC1', '', '', '', '2012-10-09', 0, '201210', 'E'),"
    "('C4', 'MEDC', 'TRAVEL', 'T5', 'USD', 60, 60, 0, 0, 'CC1', '', '', '', '2012-10-09', 1, '201210', 'E')";
constexpr const char* kCurrencyColumns =
    "DEBIT_CREDIT || ';' || LINE || ';' || GLCODE || ';' || COST_CENTRE || ';' || DEPARTMENT || ';' || "
    "EMPCODE || "
    "';' || TRANS_NO || ';' || CHAR1 || ';' || CHAR2 || ';' || GLDESC || ';' || EX_RATE || ';' || GST_TYPE "
    "|| ';' "
    "|| GL_TYPE || ';' || printf('%.2f/%.2f/%.2f/%.2f', AMOUNT, FAMOUNT, DEBIT, CREDIT) || ';' || CLAIM_DATE";
const std::vector<std::string> kCurrencyLines = {
    "D;10100;6500;S100;J9;K001;K001-T1;USD;;Travel claim;1.35;GST7;G/L "
    "Account;100.00/135.00/100.00/0.00;2012-10-05",
    "D;10300;6510;;;K001;K001-T1;SGD;;Lunch;1.0;NOGST;G/L Account;20.00/20.00/20.00/0.00;2012-10-06",
    // The credit line of a transaction takes its claims' amounts, negative, and the last line number.
    "C;10400;2300;;;K001;K001-T1;USD;GIRO;;1.35;;Bank;-120.00/-155.00/0.00/-120.00;2012-10-05",
    "D;10500;6500;S100;;THB;THB-T2;THB;;Travel claim;1.0;NOGST;G/L Account;50.00/50.00/50.00/0.00;2012-10-07",
    "C;10600;2300;;;THB;THB-T2;THB;GIRO;;1.0;;Bank;-50.00/-50.00/0.00/-50.00;2012-10-07",
};
constexpr const char* kCurrencyMarks = "C1:Y|C1:Y|C2:Y|C3:|C1:|C4:";

TEST(CurrencyClaimJournal, PostsEachClaimInLocalAndForeignAmountsAndMarksWhatItPosted) {
  ClaimsRun run("BAMILTO", kCurrencyClaims);
  EXPECT_EQ(run.Run(0).Method, "BuildCurrencyClaimJournal");
  EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
  EXPECT_EQ(run.Lines(kCurrencyColumns), kCurrencyLines);
  // The claim left out for its code is not transferred, has neither line and is named in the error log.
  EXPECT_EQ(run.Marks(), kCurrencyMarks);
  EXPECT_THAT(run.env.messages.Texts(), ElementsAre("MEDC CODE is undefined in the GL setup!"));
  EXPECT_EQ(
      run.Log(),
      "Employee# C3 Claim# T3 sub-code NOSETUP 30.00 not posted: MEDC CODE is undefined in the GL setup!");
  // The claim left out holds the journal, and the build shows the listing that names it.
  EXPECT_EQ(run.Data().LastBuild.Problems, 1);
  EXPECT_THAT(run.env.windows.Shown(), ElementsAre(payroll::kErrorLogTitle));
  // Credit lines are stored negative: the journal balances when debits and credits add up to nothing.
  EXPECT_EQ(run.Q("SELECT printf('%.2f/%.2f/%.2f', SUM(DEBIT), SUM(CREDIT), SUM(AMOUNT)) AS V FROM GLCOST "
                  "WHERE USERID = 'USERA'"),
            "170.00/-170.00/0.00");
}

TEST(CurrencyClaimJournal, ASecondPreviewGivesTheSameLinesAndMarks) {
  ClaimsRun run("BAMILTO", kCurrencyClaims);
  run.Run(0);
  run.Run(0);
  EXPECT_EQ(run.Lines(kCurrencyColumns), kCurrencyLines);
  EXPECT_EQ(run.Marks(), kCurrencyMarks);
}

TEST(CurrencyClaimJournal, ACurrencyWithoutRateStopsTheJournalBeforeAnyMark) {
  // C1's claim without a currency code is a dollar claim; C3's euro has no rate for the period.
  ClaimsRun run(
      "BAMILTO",
      "('C1', 'MEDC', 'MEAL', 'T1', '', 20, 20, 0, 0, 'CC1', '', '', '', '2012-10-06', 1, '201210', 'E'),"
      "('C3', 'MEDC', 'TRAVEL', 'T3', 'EUR', 30, 30, 0, 0, 'CC1', '', '', '', '2012-10-08', 1, '201210', "
      "'E')");
  EXPECT_ANY_THROW(run.Run(0));
  EXPECT_EQ(run.LastOutcome(), Outcome::kFailed);
  EXPECT_EQ(run.Data().LastBuild.Message,
            "ERR 9000 EXRATE table. Unable to locate currency code : EUR cPeriod 201210 INDEX CURR;PERIOD");
  EXPECT_EQ(run.Lines("DEBIT_CREDIT || LINE"), (std::vector<std::string>{"D10100", "C10200"}));
  EXPECT_EQ(run.Marks(), "C1:|C3:");
}

// C1: two claims on one expense account and cost centre share the debit line, a refund code keyed "11"
// posts a credit expense line; C3's claim with a WBS element has its own line; OTHER is no WBS claim.
const std::string kWbsClaims =
    "('C1', 'MEDC', '', '', '', 0, 107, 7, 7, 'CC1', '', '', '', NULL, 1, '201210', 'E'),"
    "('C1', 'MEDC', '', '', '', 0, 53.5, 3.5, 7, 'CC1', '', '', '', NULL, 1, '201210', 'E'),"
    "('C1', 'REFUND', '', '', '', 0, 10, 0, 0, 'CC1', '', '', '', NULL, 1, '201210', 'E'),"
    "('C1', 'OTHER', '', '', '', 0, 99, 0, 0, 'CC1', '', '', '', NULL, 1, '201210', 'E'),"
    "('C3', 'MEDC', '', '', '', 0, 214, 14, 7, 'CC2', '', 'W-1', '', NULL, 1, '201210', 'E')";
constexpr const char* kWbsColumns =
    "DEBIT_CREDIT || ';' || LINE || ';' || GLCODE || ';' || COST_CENTRE || ';' || EMPCODE || ';' || CHAR1 || "
    "';' || COST_CENTRE_DESC || ';' || POSTINGKEY || ';' || TAXCODE || ';' || DESCR || ';' || "
    "printf('%.2f/%.2f/%.2f', AMOUNT, DEBIT, CREDIT) || ';' || printf('%.2f', GST_AMOUNT)";

// The run's journal as the dialog's balance rule reads it after the build.
glengine::JournalBalance WbsBalance(ClaimsRun& run, const glengine::BuildChoice& choice) {
  return glengine::ReadJournalBalance(run.db->connection(), "USERA", glengine::NatureOf(choice.Kind));
}

TEST(WbsClaimJournal, PostsTheExpenseNetWithTheRateAsTaxCodeAndTheBankGross) {
  ClaimsRun run("JOV2", kWbsClaims);
  EXPECT_EQ(run.Run(0).Method, "BuildWbsClaimJournal");
  EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
  EXPECT_EQ(run.Lines(kWbsColumns),
            (std::vector<std::string>{
                // The bank line sums the employee's claims and keeps its first line number.
                "C;2;2400;;C1;TAN AH KOW;;50;;Medical claim;170.50/0.00/170.50;0.00",
                "D;3;6600;CC1;C1;TAN AH KOW;;40;7;Medical claim;150.00/150.00/0.00;10.50",
                "C;5;6610;CC1;C1;TAN AH KOW;;11;0;;10.00/0.00/10.00;0.00",
                "D;7;6600;CC2;C3;RAJ KUMAR;W-1;40;7;Medical claim;200.00/200.00/0.00;14.00",
                "C;8;2400;;C3;RAJ KUMAR;;50;;Medical claim;214.00/0.00/214.00;0.00",
            }));
  EXPECT_EQ(run.Log(), "");
}

// The expense line is net of GST and carries it (its tax code books it in the accounting system); the bank
// line pays the claim gross; nothing goes on the GST account of GLPARA GSTCODE. The balance rule counts
// the carried GST with the debits, so the journal balances, merged lines too.
TEST(WbsClaimJournal, TheGstTheExpenseLineCarriesBalancesTheGrossBankLine) {
  constexpr const char* kColumns =
      "DEBIT_CREDIT || ';' || LINE || ';' || GLCODE || ';' || COST_CENTRE || ';' || EMPCODE || ';' || "
      "COST_CENTRE_DESC || ';' || TAXCODE || ';' || printf('%.2f/%.2f', AMOUNT, GST_AMOUNT)";
  struct Case {
    const char* name;
    std::string claims;
    std::vector<std::string> lines;
    const char* sums;  // debit/credit as the balance rule reads them
  } cases[] = {
      {"a claim of 107.00 with GST 7.00 at 7 %",
       "('C1', 'MEDC', '', '', '', 0, 107, 7, 7, 'CC1', '', '', '', NULL, 1, '201210', 'E')",
       {"D;1;6600;CC1;C1;;7;100.00/7.00", "C;2;2400;;C1;;;107.00/0.00"},
       "107.00/107.00"},
      {"two claims on one expense line, without WBS and remark",
       "('C1', 'MEDC', '', '', '', 0, 107, 7, 7, 'CC1', '', '', '', NULL, 1, '201210', 'E'),"
       "('C1', 'MEDC', '', '', '', 0, 53.5, 3.5, 7, 'CC1', '', '', '', NULL, 1, '201210', 'E')",
       {"C;2;2400;;C1;;;160.50/0.00", "D;3;6600;CC1;C1;;7;150.00/10.50"},
       "160.50/160.50"},
      {"a claim without GST",
       "('C1', 'MEDC', '', '', '', 0, 50, 0, 0, 'CC1', '', '', '', NULL, 1, '201210', 'E')",
       {"D;1;6600;CC1;C1;;0;50.00/0.00", "C;2;2400;;C1;;;50.00/0.00"},
       "50.00/50.00"},
      {"claims at 9 %, one with a WBS element and a remark on a line of its own",
       "('C1', 'MEDC', '', '', '', 0, 107, 7, 7, 'CC1', '', '', '', NULL, 1, '201210', 'E'),"
       "('C1', 'MEDC', '', '', '', 0, 21.8, 1.8, 9, 'CC2', '', 'W-1', 'Dentist', NULL, 1, '201210', 'E'),"
       "('C3', 'MEDC', '', '', '', 0, 10.9, 0.9, 9, 'CC2', '', '', '', NULL, 1, '201210', 'E')",
       {"D;1;6600;CC1;C1;;7;100.00/7.00", "C;2;2400;;C1;;;128.80/0.00", "D;3;6600;CC2;C1;W-1;9;20.00/1.80",
        "D;5;6600;CC2;C3;;9;10.00/0.90", "C;6;2400;;C3;;;10.90/0.00"},
       "139.70/139.70"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClaimsRun run("JOV2", c.claims);
    const glengine::BuildChoice choice = run.Run(0);
    EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
    EXPECT_EQ(run.Lines(kColumns), c.lines);
    EXPECT_EQ(run.Log(), "");
    const glengine::JournalBalance balance = WbsBalance(run, choice);
    EXPECT_TRUE(balance.Balanced()) << glengine::UnbalancedText(balance);
    EXPECT_EQ(glengine::ShownAmount(balance.Debit) + "/" + glengine::ShownAmount(balance.Credit), c.sums);
  }
}

// A real difference stays one: C1's refund code keys its expense line "11", a credit beside the credit
// bank line. C1 is named with his lines; C3, whose expense line carries his claim's GST, is not.
TEST(WbsClaimJournal, ARealDifferenceIsReportedWithItsEmployee) {
  ClaimsRun run("JOV2", kWbsClaims);
  const glengine::JournalBalance balance = WbsBalance(run, run.Run(0));
  EXPECT_FALSE(balance.Balanced());
  EXPECT_EQ(glengine::UnbalancedCauses(run.db->connection(), "USERA", balance),
            (std::vector<std::string>{
                "The journal does not balance: debit 374.50, credit 394.50, difference -20.00",
                "Employee C1: debit 160.50, credit 180.50, difference -20.00",
                "  C 2400 Medical claim 170.50",
                "  C 6610 10.00",
                "  D 6600 Medical claim 150.00 + GST 10.50",
            }));
}

// The GST an expense line carries has no other place: a GLCOST table without GST_AMOUNT stops the
// journal before any line, as one without its posting key or tax code does.
TEST(WbsClaimJournal, ATableWithoutTheGstColumnStopsTheJournal) {
  ClaimsRun run("JOV2", "('C1', 'MEDC', '', '', '', 0, 107, 7, 7, 'CC1', '', '', '', NULL, 1, '201210', 'E')",
                "ALTER TABLE GLCOST DROP COLUMN GST_AMOUNT;");
  EXPECT_ANY_THROW(run.Run(0));
  EXPECT_EQ(run.LastOutcome(), Outcome::kFailed);
  EXPECT_EQ(run.Data().LastBuild.Message, "The GLCOST table of company JOV2 has no column GST_AMOUNT.");
  EXPECT_EQ(run.Q("SELECT COUNT(*) AS V FROM GLCOST"), "0");
}

TEST(WbsClaimJournal, AClaimCodeWithoutSetupStopsTheJournalKeepingTheLinesBefore) {
  ClaimsRun run("JOV2",
                "('C1', 'MEDC', '', '', '', 0, 107, 7, 7, 'CC1', '', '', '', NULL, 1, '201210', 'E'),"
                "('C1', 'NOSET', '', '', '', 0, 5, 0, 0, 'CC1', '', '', '', NULL, 1, '201210', 'E')");
  EXPECT_ANY_THROW(run.Run(0));
  EXPECT_EQ(run.LastOutcome(), Outcome::kFailed);
  EXPECT_EQ(run.Data().LastBuild.Message, "NOSET CODE is undefined in the GL setup!");
  EXPECT_EQ(run.Lines("GLCODE || ' ' || printf('%.2f', AMOUNT)"),
            (std::vector<std::string>{"6600 100.00", "2400 107.00"}));
}

// A claim code whose setup lacks one of its accounts would post one side only: the claim is left out of
// both and named in the error log.
TEST(WbsClaimJournal, AClaimCodeWithoutOneOfItsAccountsIsLeftOutAndLogged) {
  ClaimsRun run("JOV2",
                "('C1', 'NOBANK', '', '', '', 0, 20, 0, 0, 'CC1', '', '', '', NULL, 1, '201210', 'E'),"
                "('C1', 'NOEXP', '', '', '', 0, 30, 0, 0, 'CC1', '', '', '', NULL, 1, '201210', 'E'),"
                "('C3', 'MEDC', '', '', '', 0, 10, 0, 0, 'CC2', '', '', '', NULL, 1, '201210', 'E')",
                "INSERT INTO GLHEADER_CLM (ALLOW_CODE, DR_KEY, DR_GL, CR_KEY, CR_GL) VALUES "
                "('NOBANK', '40', '6600', '50', ''), ('NOEXP', '40', '', '50', '2400');");
  run.Run(0);
  EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
  EXPECT_EQ(run.Lines("EMPCODE || ' ' || GLCODE || ' ' || printf('%.2f', AMOUNT)"),
            (std::vector<std::string>{"C3 6600 10.00", "C3 2400 10.00"}));
  EXPECT_EQ(run.Log(),
            "Employee# C1 Claim# NOBANK 20.00 not posted: NOBANK has no credit account in the GL setup!|"
            "Employee# C1 Claim# NOEXP 30.00 not posted: NOEXP has no debit account in the GL setup!");
}

TEST(ClaimJournals, ThePayRunChoiceSelectsTheClaims) {
  // Pay-run items: 0 mid-month, 3 end of month, 4 both.
  for (const auto& [item, expected] :
       std::vector<std::pair<int, std::string>>{{0, "10.00"}, {3, "20.00"}, {4, "30.00"}}) {
    ClaimsRun run("JOV2",
                  "('C1', 'MEDC', '', '', '', 0, 10, 0, 0, 'CC1', '', '', '', NULL, 1, '201210', 'M'),"
                  "('C1', 'MEDC', '', '', '', 0, 20, 0, 0, 'CC1', '', '', '', NULL, 1, '201210', 'E')");
    run.env.state.PeriodItem = item;
    run.Run(0);
    EXPECT_EQ(
        run.Q("SELECT printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERA' AND GLCODE = '6600'"),
        expected)
        << item;
  }
}

}  // namespace
