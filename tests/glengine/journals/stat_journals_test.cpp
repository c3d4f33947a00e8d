// The statistical journals of company VOB, each run through the build choice as the dialog runs it.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/engine_test_util.h"
#include "glengine/journals/employee_rates.h"
#include "platform/db/query.h"

namespace {

// The VOB company of vob_company.sql with further rows, run by user USERA.
class VobRun : public enginetest::ChosenBuildRun {
 public:
  // The rows argument is SQL text, not just inserts: tests below pass DELETE, UPDATE and ALTER
  // TABLE through it to change the company's setup before a build. The year is fixed at 2012, so a
  // test that needs another period changes only the month.
  explicit VobRun(const std::string& rows = {}, int month = 10)
      : ChosenBuildRun({"vob_company"}, rows, "VOB", 2012, month) {}

  // "side cost-centre account statistical-code line amount" of each of the user's lines ("-": no cost
  // centre).
  std::vector<std::string> Lines() {
    // A blank cost centre becomes "-" so that each string keeps the same number of words. Rows
    // come in the order they were written, which a test that looks at the first line relies on.
    return Rows(
        "SELECT DEBIT_CREDIT || ' ' || CASE COST_CENTRE WHEN '' THEN '-' ELSE COST_CENTRE END || ' ' || "
        "GLCODE || ' ' || CHAR1 || ' ' || GLLINE || ' ' || printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE "
        "USERID = 'USERA' ORDER BY rowid");
  }
  // DESCR of the lines (GLDESC holds its first 40 characters).
  std::string Descriptions(const std::string& where) {
    // The condition is appended after AND without brackets, so one that contains OR must bring its
    // own. Several matching lines come back as one string joined with "|".
    return Q("SELECT DESCR AS V FROM GLCOST WHERE USERID = 'USERA' AND " + where + " ORDER BY rowid");
  }
};

// Item is the build choice passed to Run, and Method is the build that this choice must lead to.
// Totals starts with the debit and credit sums: for PY50B the debits 480.00 + 240.00 + 150.00 meet
// the one credit of 870.00.
struct JournalCase {
  const char* Name;
  int Item;
  const char* Method;
  const char* Totals;
  std::vector<std::string> Lines;
  const char* Log;
};

class StatJournal : public testing::TestWithParam<JournalCase> {};

// The build is reached through its menu item, so a choice wired to another method fails on the
// name before any amount is compared. An employee with invalid data is only logged: the outcome
// must still be kDone.
TEST_P(StatJournal, BuildsTheBalancedJournalOfItsReportType) {
  const JournalCase& c = GetParam();
  VobRun run;
  EXPECT_EQ(run.Run(c.Item).Method, c.Method);
  EXPECT_EQ(run.env.data->LastBuild.Outcome, glengine::TDataGL1::BuildOutcome::kDone);
  // Order is left open here, but the match is still exact in number: an extra line, or one split
  // in two, fails the case.
  EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(c.Lines));
  EXPECT_EQ(run.Totals(), c.Totals);
  EXPECT_EQ(run.SideColumnFaults(), "0");
  EXPECT_EQ(run.Log(), c.Log);
}

// Debits are kept by cost centre and by type, and a credit line gathers them. In PY51B the
// overtime debits 2.00 + 10.00 + 4.00 + 3.00 give the credit of 19.00, and with the 310.25 of
// productive hours the side comes to 329.25. PY52 differs in its dollar part: account 9890 keeps
// the cost centre, so C1's 80.00 + 150.00 + 90.00 are credited as 320.00 apart from C2's 60.00.
INSTANTIATE_TEST_SUITE_P(
    Vob, StatJournal,
    testing::Values(
        JournalCase{"PY50B",
                    1,
                    "BuildStatJournalPY50B",
                    "870.00/870.00/0",
                    {"D C1 9101 4000 MC 480.00", "D C1 9110 4000 NS 240.00", "D C1 9100 4000 MC 150.00",
                     "C - 9190 4000 LVTAKEN 870.00"},
                    "Empcode R2 Invalid working days per week!"},
        JournalCase{"PY51A",
                    2,
                    "BuildStatJournalPY51A",
                    "363.50/363.50/0",
                    {"C - 9290 6000 REGWORK 325.00", "D C1 9200 6000 REGWORK 165.00",
                     "D C2 9200 6000 REGWORK 160.00", "C - 9490 7002 MC 23.00", "D C1 9400 7002 MC 15.00",
                     "C - 9490 7002 NSP 7.50", "D C1 9400 7002 NSP 7.50", "D C2 9400 7002 MC 8.00",
                     "C - 9390 7000 MGTNPL 8.00", "D C2 9300 7000 MGTNPL 8.00"},
                    ""},
        JournalCase{
            "PY51B",
            3,
            "BuildStatJournalPY51B",
            "329.25/329.25/0",
            {"C - 9590 1000 OTHRS 310.25", "D C1 9500 1000 PRODHRS 160.25", "D C2 9500 1000 PRODHRS 150.00",
             "C - 9690 3000 OTHRS 19.00", "D C1 9600 3000 OTHRS3 2.00", "D C1 9600 3000 OTHRS1 10.00",
             "D C1 9600 3000 OTHRS2 4.00", "D C2 9600 3000 OTHRS4 3.00"},
            ""},
        JournalCase{"PY51BComputed",
                    4,
                    "BuildStatJournalPY51BComputed",
                    "187.75/187.75/0",
                    {"D C1 9500 061 PRODHRS 168.75", "C - 9590 051 PRODHRS 168.75",
                     "C - 9690 3000 OTHRS 19.00", "D C1 9600 3100 OTHRS3 2.00", "D C1 9600 3100 OTHRS1 10.00",
                     "D C1 9600 3100 OTHRS2 4.00", "D C2 9600 3100 OTHRS4 3.00"},
                    ""},
        JournalCase{
            "PY52",
            5,
            "BuildStatJournalPY52",
            "399.00/399.00/0",
            {"D C1 9700 5000 ACC_OT3 2.00", "D C1 9700 5000 ACC_OT1 10.00", "D C1 9700 5000 ACC_OT2 4.00",
             "D C2 9700 5000 ACC_OT4 3.00", "C - 9790 5000 ACC_OT 19.00", "D C1 9800 5100 ACC_OT$3 80.00",
             "D C1 9800 5100 ACC_OT$1 150.00", "D C1 9800 5100 ACC_OT$2 90.00",
             "D C2 9800 5100 ACC_OT$4 60.00", "C C1 9890 5100 ACC_OT$ 320.00",
             "C C2 9890 5100 ACC_OT$ 60.00"},
            ""},
        JournalCase{
            "PY53",
            6,
            "BuildStatJournalPY53",
            "2890.50/2890.50/0",
            {"D C1 9900 4000 ANLEARN 1820.00", "C - 9990 4000 ANLEARN 1820.00",
             "D C1 9910 6100 VACATION$ 920.00", "D C2 9910 6100 VACATION$ 120.00",
             "C - 9991 6100 VACATION$ 1040.00", "D C1 9920 8100 HR 22.50", "D C2 9920 8100 HR 8.00",
             "C - 9992 8100 HR 30.50"},
            "Empcode R2 Invalid working days per week!|Employee : R1 Annual Leave taken not tally!. Please "
            "runs the leave utility to re-calculate the leave entitlement."}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- The line writer.

struct PostCall {
  const char* CostCentre;
  const char* GLCode;
  const char* Description;
  double Amount;
  // Not an argument of PostStatLine: the test puts it in the data module's CurrentEmpCode before
  // the call.
  const char* Emp;
};

// One sequence of calls to the line writer on a fresh company, with the lines and log text it must
// leave. The calls of a case share their line code, side and statistical code, so only account,
// cost centre, text, amount and employee vary.
struct PostCase {
  const char* Name;
  bool Trial;
  std::vector<PostCall> Calls;
  // "side cost-centre account code line amount employee|description"
  std::vector<std::string> Lines;
  const char* Log;
};

class PostStatLine : public testing::TestWithParam<PostCase> {};

// Calls the writer directly, without a build around it, so the test itself has to set up the state
// that PostStatLine finds in the data module: the trial flag, the current GL line and the current
// employee.
TEST_P(PostStatLine, WritesOrAddsByKey) {
  const PostCase& c = GetParam();
  VobRun run;
  auto& d = run.Data();
  d.RunState.TrialCheck = c.Trial;
  // The index has to be chosen first, because FindKey matches its values by position against these
  // fields: "D" to DEBIT_CREDIT and "MC" to LINE.
  d.wwTableGLline.SetIndexFields("DEBIT_CREDIT;LINE");
  // Leaves the table on the debit row of line MC, the line all the calls post to. An assertion
  // rather than an expectation, since the calls would mean nothing from another row.
  ASSERT_TRUE(d.wwTableGLline.FindKey({db::Value("D"), db::Value("MC")}));
  for (const PostCall& call : c.Calls) {
    // Set anew for each call. In a normal run the written line still has a blank employee, and
    // calls for M1 and R1 add up on one line; in a trial run the code is written and the two stay
    // apart.
    d.CurrentEmpCode = call.Emp;
    d.PostStatLine(call.Description, call.CostCentre, "4000", "D", call.GLCode, "MC",
                   sys::Currency::FromDouble(call.Amount), "SFX");
  }
  // With a blank EMPCODE the string has a space directly before the "|", which is why the expected
  // texts of normal runs read "15.25 |second".
  const std::string lines = run.Q(
      "SELECT DEBIT_CREDIT || ' ' || CASE COST_CENTRE WHEN '' THEN '-' ELSE COST_CENTRE END || ' ' || GLCODE "
      "|| "
      "' ' || CHAR1 || ' ' || GLLINE || ' ' || printf('%.2f', AMOUNT) || ' ' || EMPCODE || '|' || DESCR AS V "
      "FROM GLCOST WHERE USERID = 'USERA' ORDER BY rowid");
  std::string expected;
  // Joined the same way as the query joins its rows. A case without lines gives an empty string,
  // which is how the zero amount proves that no row was written.
  for (const auto& line : c.Lines) expected += (expected.empty() ? "" : "|") + line;
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(run.SideColumnFaults(), "0");
  // Counts lines that break the writer's fixed rules: CHAR2, DEPARTMENT and LINE stay unset, in a
  // trial run too, and GLDESC is the start of DESCR.
  EXPECT_EQ(
      run.Q("SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = 'USERA' AND (CHAR2 <> '' OR DEPARTMENT <> '' "
            "OR GLDESC <> substr(DESCR, 1, 40) OR \"LINE\" <> 0)"),
      "0");
  EXPECT_EQ(run.Log(), c.Log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostStatLine,
    testing::Values(PostCase{"ZeroWritesNothing", false, {{"C1", "9100", "PY", 0, "M1"}}, {}, ""},
                    PostCase{"EqualKeysMergeWithTheLastDescription",
                             false,
                             {{"C1", "9100", "first", 10, "M1"}, {"C1", "9100", "second", 5.25, "R1"}},
                             {"D C1 9100 4000 MC 15.25 |second C1 Head office SFX Medical leave"},
                             ""},
                    PostCase{"AmountsAddRoundedToCents",
                             false,
                             {{"C1", "9100", "PY", 1.004, "M1"}, {"C1", "9100", "PY", 1.005, "M1"}},
                             {"D C1 9100 4000 MC 2.01 |PY C1 Head office SFX Medical leave"},
                             ""},
                    PostCase{"BalanceSheetAccountDropsAndMergesCostCentres",
                             false,
                             {{"C1", "9190", "PY", 10, "M1"}, {"C2", "9190", "PY", 20, "M2"}},
                             {"D - 9190 4000 MC 30.00 |PY Medical leave"},
                             ""},
                    PostCase{"CostCentreWithoutCodeRowKeepsThePlainDescription",
                             false,
                             {{"C7", "9100", "PY", 10, "M1"}},
                             {"D C7 9100 4000 MC 10.00 |PY Medical leave"},
                             ""},
                    PostCase{"MissingAccountIsLoggedAndWrittenWithItsCostCentre",
                             false,
                             {{"C1", "9999", "PY", 10, "M1"}},
                             {"D C1 9999 4000 MC 10.00 |PY Medical leave"},
                             "Unable to locate GLcode :9999"},
                    PostCase{"TrialRunKeepsOneLinePerCallWithTheEmployee",
                             true,
                             {{"C1", "9100", "PY", 10, "M1"}, {"C1", "9100", "PY", 5, "R1"}},
                             {"D C1 9100 4000 MC 10.00 M1|PY C1 Head office SFX Medical leave",
                              "D C1 9100 4000 MC 5.00 R1|PY C1 Head office SFX Medical leave"},
                             ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(StatJournalNumbers, JournalNumberCountsOnPerCallAndAcrossBuildsWhereTheTableHasIt) {
  // The column is added here because the other tests run without it: the numbering depends on the
  // table having JDTNUM.
  VobRun run("ALTER TABLE GLCOST ADD COLUMN \"JDTNUM\" INTEGER NOT NULL DEFAULT 0;");
  // Each debit is posted together with its credit, so three pairs use the numbers 1 to 6: the
  // debits get 1, 3 and 5, and the shared credit line is renumbered 2, 4 and finally 6.
  run.Run(1);
  // One number per call; the credit line, taken by three calls, carries the number of its last.
  EXPECT_EQ(run.Q("SELECT GLLINE || ' ' || JDTNUM || ' ' || \"LINE\" AS V FROM GLCOST WHERE USERID = 'USERA' "
                  "ORDER BY rowid"),
            "MC 1 1|LVTAKEN 6 1|NS 3 1|MC 5 1");
  // The second build replaces the user's lines but does not start again at 1. Its six calls take 7
  // to 12, and a minimum of 7 also shows that no line of the first build remains.
  run.Run(1);
  EXPECT_EQ(run.Q("SELECT MIN(JDTNUM) || '-' || MAX(JDTNUM) AS V FROM GLCOST WHERE USERID = 'USERA'"),
            "7-12");
}

// The expected rates are a year's salary spread over 52 working weeks: 5200 x 12 / (52 x 5) = 240,
// and 3000 x 12 / (52 x 5.5) = 125.874, rounded to 125.87. A week of no days gives no rate instead
// of a division by zero; the builds log such an employee as having invalid working days.
TEST(StatJournalRates, DailyRateOfAMonthlySalary) {
  EXPECT_EQ(glengine::DailyRate(sys::Currency::FromDouble(5200), 5), 240.0);
  EXPECT_EQ(glengine::DailyRate(sys::Currency::FromDouble(3000), 5.5), 125.87);
  EXPECT_EQ(glengine::DailyRate(sys::Currency::FromDouble(3000), 0), std::nullopt);
}

// ---- The builds.

TEST(StatJournalPY50B, NspPostsOnLineNsAndItsMissingLineNamesNsp) {
  struct Case {
    const char* Setup;
    const char* Log;
  };
  // The two lookups name different codes. Without the GLLINE row the message has the leave code
  // NSP; without the GLHEADER row it has the line code NS, with the employee's category and the
  // side.
  const Case cases[] = {
      {"DELETE FROM GLLINE WHERE \"LINE\" = 'NS';", "Unable to locate GL Line : NSP"},
      {"DELETE FROM GLHEADER WHERE \"LINE\" = 'NS';",
       // the log keeps texts right-trimmed
       "Employee: M1 Unable to locate Line : NS for Category : MGT-S1-C1 DR/CR : D Field :"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Setup);
    VobRun run(c.Setup);
    run.Run(1);
    // Only the debit of 240.00 drops out. The credit line still reads 870.00 against debits of
    // 480.00 + 150.00 = 630.00, so the log entry is what explains the difference.
    EXPECT_THAT(run.Lines(),
                testing::UnorderedElementsAre("D C1 9101 4000 MC 480.00", "D C1 9100 4000 MC 150.00",
                                              "C - 9190 4000 LVTAKEN 870.00"));
    EXPECT_EQ(run.Log(), std::string(c.Log) + "|Empcode R2 Invalid working days per week!");
  }
  // With the full setup the line is stored under NS while its description still shows the leave
  // code NSP.
  VobRun run;
  run.Run(1);
  EXPECT_EQ(run.Descriptions("GLLINE = 'NS'"), "PY50(B) C1 Head office NSP National service");
  EXPECT_EQ(run.Descriptions("GLLINE = 'LVTAKEN'"), "PY50(B) All other leave taken (in $) Leave taken");
}

// NSP leave is posted here on a line coded NSP, unlike build choice 1, which puts the same leave
// on line NS.
TEST(StatJournalPY51A, OtherLeaveIsWrittenUnderItsOwnCode) {
  VobRun run;
  run.Run(2);
  // DESCR holds 60 characters.
  EXPECT_EQ(run.Descriptions("GLLINE = 'NSP' AND DEBIT_CREDIT = 'D'"),
            "PY51(A) OTHER Leave Taken Hours C1 Head office NSP Other lea");
  EXPECT_EQ(run.Descriptions("GLLINE = 'REGWORK' AND COST_CENTRE = 'C2'"),
            "PY51(A) C2 Plant REGULAR WORK HRS Regular hours");
}

TEST(StatJournalPY51B, OvertimeDescriptionsCarryTheRateTextOfTheirType) {
  struct Case {
    int Item;
    // Must select exactly one line, because Q would join the texts of several. PRODHRS therefore
    // needs a cost centre in choice 3, where C1 and C2 both have it, and a side in choice 4, where
    // debit and credit share the code.
    const char* Where;
    const char* Description;
  };
  // Types 1, 2 and 3 give "OT 1.0", "OT 1.5" and "OT 2.0". Type 4 has no rate text and leaves two
  // spaces in a row, as do the credit lines of accrued dollars, which cover several types. The
  // prefix depends on the build: the same overtime line starts with "PY51B" in choice 3 and
  // "PY51(B)" in choice 4.
  const Case cases[] = {
      {3, "GLLINE = 'OTHRS1'", "PY51B C1 Head office OT 1.0 Overtime hours"},
      {3, "GLLINE = 'OTHRS3'", "PY51B C1 Head office OT 2.0 Overtime hours"},
      // A type outside the rate texts has no suffix, whatever line came before it.
      {3, "GLLINE = 'OTHRS4'", "PY51B C2 Plant  Overtime hours"},
      {3, "GLLINE = 'PRODHRS' AND COST_CENTRE = 'C1'",
       "PY51(B) C1 Head office PRODUCTIVE HRS Productive hours"},
      {4, "GLLINE = 'OTHRS4'", "PY51(B) C2 Plant OT HOURS  Overtime hours"},
      {4, "GLLINE = 'PRODHRS' AND DEBIT_CREDIT = 'D'",
       "PY51(B) C1 Head office COMPUTED HRS Productive hours"},
      {5, "GLLINE = 'ACC_OT$4'", "Accrued OT$ C2 Plant  Accrued OT dollars"},
      {5, "GLLINE = 'ACC_OT2'", "Accrued OT C1 Head office OT 1.5 Accrued OT hours"},
      {5, "GLLINE = 'ACC_OT$' AND COST_CENTRE = 'C1'", "Accrued OT$ C1 Head office  Accrued OT dollars"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Where);
    VobRun run;
    run.Run(c.Item);
    EXPECT_EQ(run.Q(std::string("SELECT DESCR AS V FROM GLCOST WHERE USERID = 'USERA' AND ") + c.Where),
              c.Description);
  }
}

TEST(StatJournalPY51BComputed, LeaveAbovePaidDaysShowsOneMessageAndPostsNothing) {
  VobRun run;
  run.Run(4);
  // The figure shown as PAY DAYS is already in hours and net of leave: with R2's 8 hours a day,
  // -8.00 is one day less than nothing. The warning goes to the message box only, so the error log
  // stays empty.
  EXPECT_EQ(run.env.messages.Texts(), std::vector<std::string>{"Employee#R2 PAY DAYS -8.00 LV DAYS 3"});
  EXPECT_EQ(run.Q("SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = 'USERA' AND GLLINE = 'PRODHRS' AND "
                  "COST_CENTRE = 'C2'"),
            "0");
  EXPECT_EQ(run.Log(), "");
}

// R1 keeps the 168.75 hours of the unchanged company, so his 3.5 days of leave are still found and
// deducted although the leave rows spell his code in lower case.
TEST(StatJournalPY51BComputed, LeaveDaysAreFoundByTheEmployeeCodeInAnyLetterCase) {
  VobRun run("UPDATE LEAV_TRX SET EMPCODE = 'r1' WHERE EMPCODE = 'R1';");
  run.Run(4);
  EXPECT_THAT(run.Lines(), testing::Contains("D C1 9500 061 PRODHRS 168.75"));
}

TEST(StatJournalPY51BComputed, TheSuperUserGetsEachEmployeesFiguresLogged) {
  VobRun run;
  // The user who runs the build is made the super user, and this has to happen before Run. For an
  // ordinary user the same build logs nothing.
  run.env.secrets = frame::Secrets::FromValues(
      {{"DB_PASSWORD", "Db-Pass-1"}, {"TABLE_PASSWORD", "Tbl-Pass-2"}, {"SUPER_USER_ID", "USERA"}});
  run.Run(4);
  // R1's PAYDAY is the 168.75 hours posted on his PRODHRS line, which at 7.5 hours a day is 22.5
  // days after leave. R2 is logged too, although nothing is posted for him.
  EXPECT_EQ(run.Log(),
            "EMPLOYEE R1 PAYDAY 168.75 LVDAY 3.5  NHOUR 7.5|EMPLOYEE R2 PAYDAY -8 LVDAY 3  NHOUR 8");
}

TEST(StatJournalPY53, EarnedIsTheMonthsBalanceLessThePreviousRowsExceptInJanuary) {
  struct Case {
    int Month;
    const char* Expected;
  };
  // M1's balances: December of the year before (same leave year), January and February.
  const std::string rows =
      "INSERT INTO EMP_LVTX (FIN_PERIOD, EMPCODE, LEAVE_CODE, \"YEAR\", \"MONTH\", TXTOTAL) VALUES "
      "('2012', 'M1', 'ANNU', '2011', '12', 20), ('2012', 'M1', 'ANNU', '2012', '01', 1.75), "
      "('2012', 'M1', 'ANNU', '2012', '02', 4);";
  // At a daily rate of 240, January earns its whole balance, 1.75 x 240 = 420.00, and does not
  // subtract December's 20 although that row is in the same leave year. February earns 4 - 1.75 =
  // 2.25 days, which is 540.00.
  const Case cases[] = {{1, "D C1 9900 4000 ANLEARN 420.00"}, {2, "D C1 9900 4000 ANLEARN 540.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Month);
    VobRun run(rows, c.Month);
    run.Run(6);
    // Relies on the debit being written before its credit. The totals then show that nothing else
    // was posted in that month.
    EXPECT_EQ(run.Lines().front(), c.Expected);
    EXPECT_EQ(run.Totals(), c.Month == 1 ? "420.00/420.00/0" : "540.00/540.00/0");
  }
  VobRun run(rows, 2);
  run.Run(6);
  EXPECT_EQ(run.Descriptions("DEBIT_CREDIT = 'C'"), "PY53 AL Earned FEB 2012 Leave earned");
}

// Without a daily rate M1 loses just his dollar amounts: leave earned falls from 1820.00 to
// 1400.00 and C1's vacation from 920.00 to 200.00. The HR lines count hours, need no rate and stay
// at 22.50 and 8.00.
TEST(StatJournalPY53, NoWorkingWeekWritesNoDollarLinesButTheHours) {
  VobRun run("UPDATE EMPLOYEE SET DAY_WORK_PERWEEK = 0 WHERE EMP_NO = 'M1';");
  run.Run(6);
  EXPECT_THAT(run.Lines(), testing::UnorderedElementsAre(
                               "D C1 9900 4000 ANLEARN 1400.00", "C - 9990 4000 ANLEARN 1400.00",
                               "D C1 9910 6100 VACATION$ 200.00", "D C2 9910 6100 VACATION$ 120.00",
                               "C - 9991 6100 VACATION$ 320.00", "D C1 9920 8100 HR 22.50",
                               "D C2 9920 8100 HR 8.00", "C - 9992 8100 HR 30.50"));
  EXPECT_EQ(
      run.Log(),
      "Empcode M1 Invalid working days per week!|Empcode R2 Invalid working days per week!|Employee : R1 "
      "Annual Leave taken not tally!. Please runs the leave utility to re-calculate the leave entitlement.");
}

// With no GL lines set up, each build has to run to its end, log what it could not find and post
// nothing. The texts are compared exactly, with their double spaces and the order of the sides,
// which is credit first in some builds and debit first in others. Choice 5 stays silent.
TEST(StatJournal, MissingLineMessagesOfEveryBuild) {
  struct Case {
    int Item;
    const char* Messages;
  };
  const Case cases[] = {
      {1,
       "Unable to locate GL Line : MC|Unable to locate GL Line : LVTAKEN|Unable to locate GL Line : NSP|"
       "Empcode R2 Invalid working days per week!"},
      {2,
       "Unable to locate GL Line : REGWORK DR/CR : C|Unable to locate GL Line : REGWORK DR/CR : D|"
       "Unable to locate GL Line :  MGTOTHLV  DR/CR : C|Unable to locate GL Line :  MGTOTHLV  DR/CR : D|"
       "Unable to locate GL Line :  MGTNPL  DR/CR : C|Unable to locate GL Line :  MGTNPL  DR/CR : D"},
      {3,
       "Unable to locate GL Line :  PRODHRS  DR/CR : C|Unable to locate GL Line :  PRODHRS  DR/CR : D|"
       "Unable to locate GL Line :  OTHRS  DR/CR : C|Unable to locate GL Line :  OTHRS  DR/CR : D"},
      {4, "Unable to locate GL Line :  OTHRS  DR/CR : D|Unable to locate GL Line :  OTHRS  DR/CR : C"},
      {5, ""},
      {6,
       "Unable to locate GL Line :  ANLEARN  DR/CR : D|Unable to locate GL Line :  ANLEARN  DR/CR : C|"
       "Empcode R2 Invalid working days per week!|Unable to locate GL Line :  VACATION$  DR/CR : D|"
       "Unable to locate GL Line :  VACATION$  DR/CR : C|Unable to locate GL Line :  HR  DR/CR : D|"
       "Unable to locate GL Line :  HR  DR/CR : C|Employee : R1 Annual Leave taken not tally!. Please runs "
       "the "
       "leave utility to re-calculate the leave entitlement."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item);
    VobRun run("DELETE FROM GLLINE;");
    run.Run(c.Item);
    // The same message can be logged once per employee. Grouping keeps each text once, and
    // MIN(rowid) puts them in the order in which they first appeared.
    EXPECT_EQ(run.Q("SELECT MSG AS V FROM ERRORLOG WHERE USERID = 'USERA' GROUP BY MSG ORDER BY MIN(rowid)"),
              c.Messages);
    EXPECT_EQ(run.Q("SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = 'USERA'"), "0");
  }
}

TEST(StatJournal, CancelEndsTheLoopWithTheCancelledStatusAndKeepsOtherUsersLines) {
  // One old line of the running user and one of another user: the build must clear the first and
  // leave the second alone.
  VobRun run(
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT) VALUES ('USERA', 'D', 'OLD', 1), "
      "('USERB', 'D', 'KEEP', 2);");
  // Has to be set before the run. The cancel takes effect after the first employee, whose 480.00
  // is kept on both sides, so even a cancelled journal balances.
  run.progress.CancelAfter(1);
  run.Run(1);
  EXPECT_EQ(run.env.data->LastBuild.Outcome, glengine::TDataGL1::BuildOutcome::kCancelled);
  EXPECT_THAT(run.Lines(),
              testing::UnorderedElementsAre("D C1 9101 4000 MC 480.00", "C - 9190 4000 LVTAKEN 480.00"));
  EXPECT_FALSE(run.progress.Visible());
  EXPECT_EQ(run.Q("SELECT GLCODE AS V FROM GLCOST WHERE USERID = 'USERB'"), "KEEP");
}

// Builds that go through their data in two passes announce each one, so choice 3 shows the same
// text twice. The whole list is compared in order, which also catches a pass that is added or
// skipped.
TEST(StatJournal, ProgressMessagesOfEachBuild) {
  struct Case {
    int Item;
    std::vector<std::string> Messages;
  };
  const Case cases[] = {
      {1, {"Process PY50B data..."}},
      {2, {"Process PY51A data..."}},
      {3, {"Process PY51 Overtime data...", "Process PY51 Overtime data..."}},
      {4, {"Process PY51B Leave data...", "Process PY51 Overtime data..."}},
      {5, {"Process PY52 data..."}},
      {6, {"Process PY53 data...", "Process PY53 ANNU data..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item);
    VobRun run;
    run.Run(c.Item);
    // Every finished build ends by saving its lines.
    std::vector<std::string> expected = c.Messages;
    expected.push_back("Saving GL Lines... ");
    EXPECT_EQ(run.progress.Messages(), expected);
  }
}

}  // namespace

namespace {

TEST(StatJournalPY52, OvertimeKeepsTheRunsPayRunAndTheCallersSelection) {
  struct Case {
    const char* Name;
    int PeriodItem;
    const char* Filter;
    // Both filters are pieces of SQL that begin with AND, so an empty one adds no condition. They
    // can name different tables: here the first tests EMPLOYEE and the second EMPSERV.
    const char* Filter2;
    std::vector<std::string> Lines;
  };
  // The mid-month run keeps only the type 3 overtime, 2.00 hours and 80.00 dollars, out of the
  // 19.00 and 380.00 of the full journal. The credit lines shrink with the debits, so hours and
  // dollars each still balance.
  const Case cases[] = {
      {"MidMonthRunOnly",
       0,
       "",
       "",
       {"D C1 9700 5000 ACC_OT3 2.00", "C - 9790 5000 ACC_OT 2.00", "D C1 9800 5100 ACC_OT$3 80.00",
        "C C1 9890 5100 ACC_OT$ 80.00"}},
      {"BothSelectionLines",
       5,
       "AND EMPLOYEE.EMP_NO <> 'R1'",
       "AND EMPSERV.COST_CENTRE = 'C2'",
       {"D C2 9700 5000 ACC_OT4 3.00", "C - 9790 5000 ACC_OT 3.00", "D C2 9800 5100 ACC_OT$4 60.00",
        "C C2 9890 5100 ACC_OT$ 60.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    VobRun run;
    // The pay run and the filters belong to the state the dialog hands over, so they are set
    // before Run. The build must pass them on to its overtime query.
    run.env.state.PeriodItem = c.PeriodItem;
    run.env.state.CallerParams.EmpFilterSQL = c.Filter;
    run.env.state.CallerParams.EmpFilterSQL2 = c.Filter2;
    run.Run(5);
    EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(c.Lines));
  }
}

}  // namespace
