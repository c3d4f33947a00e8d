// The accrued leave and bonus journals of DAVRI1 and DAVRI2, run through the build choice as the dialog
// runs them (Report Type item 1: bonus, 2: leave).
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/engine_test_util.h"

namespace {

using Outcome = glengine::TDataGL1::BuildOutcome;

// Builds the accrued leave and bonus journals of a small test company and compares the GLCOST
// lines, totals and error log with worked figures. A test hands AccrualRun extra SQL that changes
// the setup, calls Run with a report type item and reads the results back. Debits are spread over
// an employee's cost centres, and the credit sums what was debited. A gap in the setup either
// drops an amount from both sides or stops the build with an exception, depending on the journal
// and on what is lacking.
constexpr int kBonus = 1;
constexpr int kLeave = 2;

// The company of davri_company.sql with further rows.
class AccrualRun : public enginetest::ChosenBuildRun {
 public:
  // The year is fixed at 2012, so the default month 10 builds period 201210. The rows are SQL run
  // on top of the fixture, so they can delete or change its setup.
  explicit AccrualRun(const std::string& rows = {}, const std::string& company = "DAVRI1", int month = 10)
      : ChosenBuildRun({"davri_company"}, rows, company, 2012, month) {}

  Outcome LastOutcome() { return Data().LastBuild.Outcome; }
  // "side cost-centre account CHAR1 CHAR2 line amount" of each line ("-": empty).
  std::vector<std::string> Lines() {
    return Rows(
        "SELECT DEBIT_CREDIT || ' ' || CASE COST_CENTRE WHEN '' THEN '-' ELSE COST_CENTRE END || ' ' || "
        "GLCODE "
        "|| ' ' || CHAR1 || ' ' || CASE CHAR2 WHEN '' THEN '-' ELSE CHAR2 END || ' ' || GLLINE || ' ' || "
        "printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERA' ORDER BY rowid");
  }
};

// Leave of 1,234.56 and CPF of 210.00 are each spread 50, 30 and 20 % over C1, C2 and C3; the
// rounded shares 617.28, 370.37 and 246.91 still add up to the whole. The credit is both together,
// 1,444.56.
const std::vector<std::string> kLeaveLines = {
    "D C1 7100 4000 C1 ANLV 617.28",  "D C2 7100 4000 C2 ANLV 370.37", "D C3 7100 4000 C3 ANLV 246.91",
    "D C1 7110 5000 C1 ALCPF 105.00", "D C2 7110 5000 C2 ALCPF 63.00", "D C3 7110 5000 C3 ALCPF 42.00",
    "C - 2100 6000 - ANLV 1444.56",
};

TEST(AccruedLeaveJournal, ValuesTheLeaveDueWithItsWholeDollarCPFOverTheCostCentres) {
  AccrualRun run;
  EXPECT_EQ(run.Run(kLeave).Method, "BuildAccruedLeaveJournal");
  EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
  // 5.144 days at 240.00 are 1,234.56; 17 % of it is 209.8752, posted as 210. A2 has no working week,
  // A3 no days due.
  EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(kLeaveLines));
  EXPECT_EQ(run.Totals(), "1444.56/1444.56/0");
  EXPECT_EQ(run.Log(), "Empcode A2 Invalid working days per week!");
  // The spread's shares stay in COSTCTR, set (not added) on every run.
  run.Run(kLeave);
  // A stored share holds leave and CPF together: 617.28 + 105.00 = 722.28 for the first cost
  // centre. Adding on the second run would make it 1,444.56.
  EXPECT_EQ(
      run.Q("SELECT printf('%.2f', AMOUNT) AS V FROM COSTCTR WHERE EMPCODE = 'A1' AND PERIOD = '201210' "
            "ORDER BY COST_CENTRE"),
      "722.28|433.37|288.91");
  EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(kLeaveLines));
  EXPECT_FALSE(run.progress.Visible());
}

// Unlike in the bonus journal, a missing debit line does not stop the build. Its amount is logged
// and left out of the credit too: 1,444.56 less the leave of 1,234.56 leaves 210.00, and less the
// CPF of 210.00 leaves 1,234.56.
TEST(AccruedLeaveJournal, MissingLinesOfTheSetup) {
  struct Case {
    const char* Name;
    const char* Rows;
    std::vector<std::string> Lines;
    const char* Log;
  };
  const Case cases[] = {
      // The credit is what the debits took, so the journal balances.
      {"no debit ANLV line: no line, the leave value named as left out",
       "DELETE FROM GLLINE WHERE \"LINE\" = 'ANLV' AND DEBIT_CREDIT = 'D';",
       {"D C1 7110 5000 C1 ALCPF 105.00", "D C2 7110 5000 C2 ALCPF 63.00", "D C3 7110 5000 C3 ALCPF 42.00",
        "C - 2100 6000 - ANLV 210.00"},
       "Employee# A1 accrual ANLV amount 1,234.56 not posted: no debit GL line ANLV|Empcode A2 Invalid "
       "working days per week!"},
      {"no ALCPF line: logged",
       "DELETE FROM GLLINE WHERE \"LINE\" = 'ALCPF';",
       {"D C1 7100 4000 C1 ANLV 617.28", "D C2 7100 4000 C2 ANLV 370.37", "D C3 7100 4000 C3 ANLV 246.91",
        "C - 2100 6000 - ANLV 1234.56"},
       "ERROR #103 Empcode : A1 Unable to locate Category line MGT|Employee# A1 accrual ALCPF amount 210.00 "
       "not posted: no debit GL line ALCPF|Empcode A2 Invalid working days per week!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    AccrualRun run(c.Rows);
    run.Run(kLeave);
    EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(c.Lines));
    EXPECT_EQ(run.Log(), c.Log);
    const std::string totals = run.Totals();
    EXPECT_EQ(totals.substr(totals.rfind('/')), "/0") << totals;
  }
}

TEST(AccruedLeaveJournal, TheMonthEndsOnItsLastDayInALeapYear) {
  // February 2012 ends on the 29th: an employee who leaves that day is gone by the month's end.
  struct Case {
    const char* Termination;
    std::vector<std::string> Lines;
  };
  // The two dates are one day apart on either side of the rule. Were the month taken to end on the
  // 28th, the first case would still post A1's leave.
  const Case cases[] = {
      {"2012-02-29", {}},
      {"2012-03-01",
       {"D C1 7100 4000 C1 ANLV 1234.56", "D C1 7110 5000 C1 ALCPF 210.00", "C - 2100 6000 - ANLV 1444.56"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Termination);
    AccrualRun run(
        std::string("UPDATE EMPLOYEE SET TERMINATION_DATE = '") + c.Termination + "' WHERE EMP_NO = 'A1';",
        "DAVRI1", 2);
    run.Run(kLeave);
    EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(c.Lines));
  }
}

TEST(AccrualJournals, ABalanceSheetAccountMergesCostCentresUnderTheAssignmentOrTheCompanysMapCode) {
  struct Case {
    const char* Company;
    const char* Rows;
    const char* Credit;
  };
  const std::string assignment =
      "ALTER TABLE GLHEADER ADD COLUMN ASSIGNMENT CHAR(10) NOT NULL DEFAULT '';"
      "UPDATE GLHEADER SET ASSIGNMENT = 'AS1';";
  // Empty Rows leave GLHEADER without the ASSIGNMENT column, which the build must bear. "x" adds
  // the column filled with AS1, and other text adds it and then runs as SQL. DAVRI2 puts M01
  // before the assignment and falls back on AS1 once the COM rows of CODE are gone.
  const Case cases[] = {
      {"DAVRI1", "", "C - 2100 6000 - ANLV 1444.56"},
      {"DAVRI1", "x", "C - 2100 6000 AS1 ANLV 1444.56"},
      {"DAVRI2", "x", "C - 2100 6000 M01 ANLV 1444.56"},
      {"DAVRI2", "DELETE FROM CODE WHERE CATEGORY = 'COM';", "C - 2100 6000 AS1 ANLV 1444.56"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Company) + " " + c.Rows);
    AccrualRun run(std::string(c.Rows).empty() ? "" : assignment + (std::string(c.Rows) == "x" ? "" : c.Rows),
                   c.Company);
    run.Run(kLeave);
    const auto lines = run.Lines();
    EXPECT_THAT(lines, testing::Contains(c.Credit));
    // Profit-and-loss lines keep their cost centre in CHAR2 whatever the company.
    EXPECT_THAT(lines, testing::Contains("D C2 7100 4000 C2 ANLV 370.37"));
    EXPECT_EQ(run.Totals(), "1444.56/1444.56/0");
  }
}

TEST(AccrualJournals, JournalNumbersStartAgainWithEveryBuild) {
  AccrualRun run("ALTER TABLE GLCOST ADD COLUMN JDTNUM INTEGER NOT NULL DEFAULT 0;");
  for (int build = 0; build < 2; ++build) {
    run.Run(kLeave);
    // A number carried over from the first build would push the maximum above 9 in the second
    // round.
    EXPECT_EQ(run.Q("SELECT MAX(JDTNUM) || '/' || MIN(\"LINE\") || '/' || MAX(\"LINE\") AS V FROM GLCOST "
                    "WHERE USERID = 'USERA'"),
              "9/1/1");
  }
}

// C1 carries A1's half of 8,666.67 and all of A2's accrual: 4,333.34 + 1,733.33 = 6,066.67. The
// credit is 8,666.67 + 1,733.33 + 1,473.00 = 11,873.00.
const std::vector<std::string> kBonusLines = {
    "D C1 7200 4000 C1 ACCB 6066.67", "D C2 7200 4000 C2 ACCB 2600.00", "D C3 7200 4000 C3 ACCB 1733.33",
    "D C1 7210 5000 C1 BCPF 736.50",  "D C2 7210 5000 C2 BCPF 441.90",  "D C3 7210 5000 C3 BCPF 294.60",
    "C - 2200 6000 - ACCB 11873.00",
};

TEST(AccruedBonusJournal, AccruesTheBonusMonthsOfTheCategoryForTheMonthsServed) {
  AccrualRun run;
  const auto choice = run.Run(kBonus);
  EXPECT_EQ(choice.Method, "BuildAccruedBonusJournal");
  EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
  // A1: 2 months x 5,200 x 10/12 = 8,666.67, CPF 1,473. A2, hired 15 March: 1 x 2,600 x 8/12 = 1,733.33,
  // no CPF class. A3, hired on 16 October: no month served.
  EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(kBonusLines));
  EXPECT_EQ(run.Totals(), "11873.00/11873.00/0");
  EXPECT_EQ(run.Log(), "");
  EXPECT_TRUE(run.env.messages.Texts().empty());
}

// What an employee's debits cannot take, his credit does not take either: the journal balances and the
// log names him.
TEST(AccruedBonusJournal, TheCreditIsWhatTheDebitsTook) {
  struct Case {
    const char* Name;
    const char* Rows;
    std::vector<std::string> Lines;
    const char* Totals;
    const char* Log;
  };
  // A1's lines alone: A2 (1,733.33, no CPF class) is left out of both sides.
  const std::vector<std::string> a1_lines = {
      "D C1 7200 4000 C1 ACCB 4333.34", "D C2 7200 4000 C2 ACCB 2600.00", "D C3 7200 4000 C3 ACCB 1733.33",
      "D C1 7210 5000 C1 BCPF 736.50",  "D C2 7210 5000 C2 BCPF 441.90",  "D C3 7210 5000 C3 BCPF 294.60",
      "C - 2200 6000 - ACCB 10139.67"};
  // Leaving A2 out lowers the credit from 11,873.00 by 1,733.33 to 10,139.67. In the last case the
  // ACCB debit headers all move to category MGT, so A1 still finds one and A2 does not.
  const Case cases[] = {
      {"no cost-centre rows of the period", "DELETE FROM COSTCTR WHERE EMPCODE = 'A2' AND PERIOD = '201210';",
       a1_lines, "10139.67/10139.67/0",
       "ERROR #101 Empcode : A2 CostCtr must be 100% ! Value :0|Employee# A2 pay item ACCB amount 1,733.33 "
       "has "
       "no cost-centre rows for period 201210: not posted"},
      // A3, hired on 16 October, served no month; without a hire date he is named and accrues nothing,
      // though he has no cost-centre rows to take a debit.
      {"no hire date", "UPDATE EMPLOYEE SET HIRED_DATE = NULL WHERE EMP_NO = 'A3';", kBonusLines,
       "11873.00/11873.00/0", "Empcode A3 has no hire date! No bonus accrued."},
      {"no debit header of the category",
       "UPDATE GLHEADER SET CATEGORY = 'MGT' WHERE DEBIT_CREDIT = 'D' AND \"LINE\" = 'ACCB';", a1_lines,
       "10139.67/10139.67/0", "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    AccrualRun run(c.Rows);
    run.Run(kBonus);
    EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
    EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(c.Lines));
    EXPECT_EQ(run.Totals(), c.Totals);
    // "*" marks a case whose log text is not compared.
    if (std::string(c.Log) != "*") {
      EXPECT_EQ(run.Log(), c.Log);
    }
  }
}

// A hire on the 15th still earns that month, so March to June count as 4: 1 x 2,600 x 4/12 =
// 866.67.
TEST(AccruedBonusJournal, HiredOnTheFifteenthOfMarchJuneCountsFourMonthsOfTen) {
  AccrualRun run("", "DAVRI1", 6);
  run.env.state.CallerParams.EmpFilterSQL = "AND EMPLOYEE.EMP_NO = 'A2'";
  run.Run(kBonus);
  EXPECT_THAT(run.Lines(),
              testing::UnorderedElementsAre("D C1 7200 4000 C1 ACCB 866.67", "C - 2200 6000 - ACCB 866.67"));
}

// With CONTROL set on the account, CHAR1 of the credit holds a department instead of 6000, and the
// credit splits by it: A1's last cost centre gives DP3, A2's gives DP1. The two still add up to
// 11,873.00.
TEST(AccruedBonusJournal, AControlledCreditTakesTheDepartmentOfTheLastCostCentreRow) {
  AccrualRun run("UPDATE GLCODE SET CONTROL = 'X' WHERE GLCODE = '2200';");
  run.Run(kBonus);
  EXPECT_THAT(run.Lines(),
              testing::IsSupersetOf({"C - 2200 DP3 - ACCB 10139.67", "C - 2200 DP1 - ACCB 1733.33"}));
}

TEST(AccruedBonusJournal, TheSuperUserSeesEachAccrualAndServiceFactor) {
  AccrualRun run;
  // Names the run's own user as super user; without this the same build shows no messages. The
  // amounts shown are before CPF, and A3, with no month served, gets no message.
  run.env.secrets = frame::Secrets::FromValues(
      {{"DB_PASSWORD", "Db-Pass-1"}, {"TABLE_PASSWORD", "Tbl-Pass-2"}, {"SUPER_USER_ID", "USERA"}});
  run.Run(kBonus);
  EXPECT_THAT(run.env.messages.Texts(),
              testing::ElementsAre("BONUS$ 8666.67 SERVICE FACTOR 10", "BONUS$ 1733.33 SERVICE FACTOR 8"));
}

TEST(AccruedBonusJournal, AMissingLineOrBonusMonthStopsTheBuildWithItsText) {
  struct Case {
    const char* Rows;
    const char* Message;
    size_t LinesKept;
  };
  // The lines kept show the posting order: the bonus months are checked before anything is posted,
  // then come three ACCB debits, three BCPF debits and the credit. Lines posted before the failure
  // stay in GLCOST, so a failed build can leave debits without their credit. A category with zero
  // months and one without a CODE row give the same text.
  const Case cases[] = {
      {"DELETE FROM GLLINE WHERE \"LINE\" = 'ACCB' AND DEBIT_CREDIT = 'D';",
       "Unable to locate GLLINE [ACCB]  DR/CR : [D]", 0},
      {"DELETE FROM GLLINE WHERE \"LINE\" = 'BCPF';", "Unable to locate GLLINE [BCPF]  DR/CR : [D]", 3},
      {"DELETE FROM GLLINE WHERE \"LINE\" = 'ACCB' AND DEBIT_CREDIT = 'C';",
       "Unable to locate GLLINE [ACCB]  DR/CR : [C]", 6},
      {"UPDATE CODE SET \"DAY\" = 0 WHERE CATEGORY = 'CAT' AND CODE = 'MGT';",
       "Category : MGT  is zero value!. Please update the provisional Bonus month!", 0},
      {"DELETE FROM CODE WHERE CATEGORY = 'CAT' AND CODE = 'MGT';",
       "Category : MGT  is zero value!. Please update the provisional Bonus month!", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    AccrualRun run(c.Rows);
    EXPECT_THROW(run.Run(kBonus), glengine::BuildError);
    EXPECT_EQ(run.LastOutcome(), Outcome::kFailed);
    EXPECT_EQ(run.Data().LastBuild.Message, c.Message);
    EXPECT_EQ(run.Lines().size(), c.LinesKept);
    EXPECT_FALSE(run.progress.Visible());
  }
}

// A cancel is an ordinary return, not an exception: the outcome alone tells it from a finished
// build, and the progress window must be closed here too.
TEST(AccrualJournals, EscEndsTheLoopAndReportsCancelled) {
  for (int item : {kBonus, kLeave}) {
    SCOPED_TRACE(item);
    AccrualRun run;
    run.progress.CancelAfter(1);
    run.Run(item);
    EXPECT_EQ(run.LastOutcome(), Outcome::kCancelled);
    EXPECT_FALSE(run.progress.Visible());
  }
}

}  // namespace
