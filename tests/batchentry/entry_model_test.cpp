// The batch entry's rules without a window: rights, grid columns, field and post rules, bulk commands.
#include "batchentry/entry_model.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "entry_test_env.h"
#include "frame/progress.h"

namespace batchentry {
namespace {

using entrytest::EntryEnv;

// Each case reads the rights from a new database and compares every tab and command with them.
TEST(EntryRights, EachRightGovernsItsTabAndTheCommandsThatWriteItsData) {
  struct Case {
    const char* name;
    // The text is pasted as a SQL value list, so it brings its own quotes.
    const char* pass_row;  // values of ENABLED_OT, ENABLED_SHIFT, ENABLED_ALLOW; nullptr: no row
    const char* user;
    bool privileged_set;  // the super-user id is configured as U1
    bool ot, shift, allowance;
  };
  // Only F in either case withholds a right, while an empty value or another letter grants it.
  // Without a PASS row nothing is granted, except to the super user. In the last case both the
  // configured id and the user are empty, and the two must not count as a match.
  const Case cases[] = {
      {"no PASS row", nullptr, "U1", false, false, false, false},
      {"f withholds, empty grants", "'f', '', 'T'", "U1", false, false, true, true},
      {"other letters grant", "'x', 'T', 'F'", "U1", false, true, true, false},
      {"privileged id", "'F', 'F', 'F'", "U1", true, true, true, true},
      {"unset privileged id, empty user", nullptr, "", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string rows;
    // A null pointer may not be joined to a std::string, so the case without a row skips the
    // INSERT altogether.
    if (c.pass_row)
      rows = std::string("INSERT INTO PASS (ID, ENABLED_OT, ENABLED_SHIFT, ENABLED_ALLOW) VALUES ('U1', ") +
             c.pass_row + ");";
    EntryEnv env(rows, c.privileged_set ? "U1" : "");
    const Rights r = ReadRights(env.db->connection(), c.user);
    EXPECT_EQ(TabEditable(r, Tab::kOt), c.ot);
    EXPECT_EQ(TabEditable(r, Tab::kShift), c.shift);
    EXPECT_EQ(TabEditable(r, Tab::kAllowance), c.allowance);
    // Choosing the pay run needs no right.
    EXPECT_TRUE(TabEditable(r, Tab::kSelectCycle));
    // These four follow the overtime right alone, even where the shift right is granted.
    for (Command ot_command :
         {Command::kCreateOtEntry, Command::kDeleteOtEntry, Command::kImport, Command::kUpdateCostCentre})
      EXPECT_EQ(CommandAllowed(r, ot_command), c.ot) << CommandCaption(ot_command);
    EXPECT_EQ(CommandAllowed(r, Command::kAppendAllowances), c.allowance);
    EXPECT_TRUE(CommandAllowed(r, Command::kExport));
    EXPECT_TRUE(CommandAllowed(r, Command::kPreview));
  }
}

TEST(EntryRights, AWithheldCommandIsRefusedBeforeItAsksOrWrites) {
  EntryEnv env;  // U1 has no PASS row
  EntryModel& m = env.Open();
  // No answer is queued, because the refusal must come before the question.
  EXPECT_THROW(m.CreateOtEntries(), Refusal);
  EXPECT_THROW(m.AppendAllowances(), Refusal);
  EXPECT_THROW(m.DeleteOtEntries(Tab::kOt), Refusal);
  EXPECT_TRUE(env.messages.Records().empty());  // no question asked
  EXPECT_TRUE(m.Ot().IsEmpty());
  EXPECT_TRUE(m.Allowances().IsEmpty());
}

// Keeps the grid's order, so the tests below check the sequence of columns as well as their
// presence.
std::vector<std::string> Fields(const std::vector<GridColumn>& columns) {
  std::vector<std::string> out;
  for (const GridColumn& c : columns) out.push_back(c.field);
  return out;
}

TEST(EntryColumns, OvertimeColumnsFollowTheNumberedRowsOfPositiveRate) {
  // OTTYPE picks the field, so type 2 becomes OT2, titled with its description. Type 1 is left out
  // for its rate of 0, and type 3 because it belongs to 2010 while the period is in 2011.
  EntryEnv env(
      "INSERT INTO PPARA_OT (\"YEAR\", OTTYPE, OT_DESC, OT_RATE) VALUES ('2011', 1, 'NONE', 0), ('2011', 2, "
      "'OT 1.5', 1.5),"
      " ('2010', 3, 'OLD', 2);");
  EntryModel& m = env.Open();
  const std::vector<GridColumn> ot = m.OtColumns();
  EXPECT_EQ(Fields(ot), (std::vector<std::string>{"EMP_NO", "EMP_NAME", "DATE", "OT2", "P_REST_DAY_1",
                                                  "P_REST_DAY_1L", "REST_DAY_2", "REST_DAY_2L"}));
  // Index 3 is OT2, after the number, the name and the date.
  EXPECT_EQ(ot[3].title, "OT 1.5");
  EXPECT_TRUE(ot[1].read_only && ot[1].highlighted);
  EXPECT_EQ(ot[0].editor, GridColumn::Editor::kEmployee);
}

TEST(EntryColumns, ShiftColumnsStopAtTheTenthTypeAndLeaveOutLeaveWhenLinked) {
  // LINK_LEAVE set to T takes the leave and absence columns away. Eleven shift types are stored,
  // but the grid stops at SHIFT10.
  std::string rows = "INSERT INTO PAYPARA1 (\"YEAR\", LINK_LEAVE) VALUES ('2011', 'T');";
  for (int i = 1; i <= 11; ++i)
    rows += "INSERT INTO PPARA_SF (\"YEAR\", SHIFT_STATUS, SHIFT_DESC, RATE) VALUES ('2011', " +
            std::to_string(i) + ", 'S" + std::to_string(i) + "', 1);";
  EntryEnv env(rows);
  const std::vector<std::string> fields = Fields(env.Open().ShiftColumns());
  std::vector<std::string> expected{"EMP_NO", "DATE", "CALC_NAME"};
  for (int i = 1; i <= 10; ++i) expected.push_back("SHIFT" + std::to_string(i));
  EXPECT_EQ(fields, expected);

  // With an empty LINK_LEAVE the leave columns appear. This database has no shift types, so there
  // are no SHIFT columns.
  EntryEnv unlinked("INSERT INTO PAYPARA1 (\"YEAR\", LINK_LEAVE) VALUES ('2011', '');");
  EXPECT_EQ(Fields(unlinked.Open().ShiftColumns()),
            (std::vector<std::string>{"EMP_NO", "DATE", "CALC_NAME", "NPL_DAY_C", "NPL_DAY_L", "ABS_C",
                                      "ABS_L", "NPL_HR_C", "NPL_HR_L"}));
}

TEST(EntryColumns, OptionalColumnsAreStoredWhenTheTableHasThem) {
  // The same checks run against a table without the two columns and one with them.
  for (bool optional : {false, true}) {
    SCOPED_TRACE(optional);
    EntryEnv env("", "", optional);
    EntryModel& m = env.Open();
    EXPECT_EQ(m.StoredCostCentre(), optional);
    EXPECT_EQ(m.StoredNormal(), optional);
    const std::vector<std::string> fields = Fields(m.OtColumns());
    // The grid shows the column only when it is stored, although the field can be read in both
    // cases.
    EXPECT_EQ(std::count(fields.begin(), fields.end(), "COST_CENTRE"), optional ? 1 : 0);
    // The calculated stand-in keeps the field readable either way.
    EXPECT_TRUE(m.Ot().HasField("COST_CENTRE"));
    EXPECT_TRUE(m.Ot().HasField("NORMAL"));
    if (optional) {
      m.NewOt();
      // This stores the number and name, and EmployeePicked is called before the cost centre is
      // checked.
      m.SetOtField("EMP_NO", "E1");
      m.EmployeePicked();
      EXPECT_EQ(m.Ot().FieldByName("COST_CENTRE").AsString(), "CC1");
      m.PostOt();
      // NORMAL was never set and is stored as 0.
      EXPECT_EQ(env.Value("SELECT COST_CENTRE || '/' || NORMAL FROM OTSHIFTREST"), "CC1/0");
    }
  }
}

TEST(EntryModelOpen, RunValuesCaptionAndTheUsersRangeOnly) {
  // The last three rows each differ from the first in one thing: the user, the pay run or the
  // period. A range that ignored one of them would count more than one row.
  EntryEnv env(
      "INSERT INTO OTSHIFTREST (USERID, PERIOD, CYCLE, EMP_NO, EMP_NAME) VALUES ('U1', '201109', 'E', 'E1', "
      "'Ann'),"
      " ('U2', '201109', 'E', 'E1', 'Ann'), ('U1', '201109', 'M', 'E2', 'Bob'), ('U1', '201108', 'E', 'E1', "
      "'Ann');");
  EntryModel& m = env.Open();
  EXPECT_EQ(m.UserId, "U1");
  EXPECT_EQ(m.PeriodText, "201109");
  EXPECT_EQ(m.YearText, "2011");
  EXPECT_EQ(m.CycleCode, 'E');
  EXPECT_EQ(m.Caption(), "BATCH ENTRY FOR PERIOD 201109 END MONTH");
  EXPECT_EQ(m.Ot().RecordCount(), 1);
  // The rows change at once, and E2 is the only one of U1 in the mid-month run. The model's
  // caption changes with the run.
  m.SetCycle('M');
  EXPECT_EQ(m.Ot().RecordCount(), 1);
  EXPECT_EQ(m.Ot().FieldByName("EMP_NO").AsString(), "E2");
  EXPECT_EQ(m.Caption(), "BATCH ENTRY FOR PERIOD 201109 MID MONTH");
}

TEST(EntryModelOpen, EmployeeListIsTheUsersSelectionWhenAFilterLineIsGiven) {
  EntryEnv env;
  // The filter begins with AND because it is added to a condition that is already there.
  env.params.EmpFilterSQL = "AND EMPLOYEE.EMP_NO <> 'E1'";
  EntryModel& m = env.Open();
  std::vector<std::string> names;
  for (m.EmployeeList().First(); !m.EmployeeList().Eof(); m.EmployeeList().Next())
    names.push_back(m.EmployeeList().FieldByName("EMP_NO").AsString());
  // E5 is not the user's employee.
  EXPECT_EQ(names, (std::vector<std::string>{"E2", "E3", "E4"}));
}

TEST(EntryOtRules, EmployeeNumberAndDuplicateDay) {
  // The stored rows are of other users, another period and another run, so they are no part of
  // U1's range but still count as duplicates.
  EntryEnv env(
      "INSERT INTO OTSHIFTREST (USERID, PERIOD, CYCLE, EMP_NO, \"DATE\") VALUES ('U9', '201001', 'M', 'E1', "
      "'2011-09-05'),"
      " ('U8', '201001', 'M', 'E1', '2011-09-05'), ('U8', '201001', 'M', 'E2', '2011-09-06');");
  EntryModel& m = env.Open();
  int duplicates = 0;
  // Takes the place of the dialog. It runs only when duplicates are found, so the count stays 0
  // until then.
  m.OnDuplicates = [&](db::Query& rows) { duplicates = static_cast<int>(rows.RecordCount()); };
  m.NewOt();
  try {
    m.SetOtField("EMP_NO", "NOPE");
    // FAIL returns from the test and does not throw, so the catch below cannot swallow it.
    FAIL();
  } catch (const Refusal& e) {
    EXPECT_STREQ(e.what(), "Invalid Employee# !NOPE");
  }
  EXPECT_EQ(m.Ot().state(), db::Dataset::State::kInsert);  // the row stays in edit
  m.SetOtField("EMP_NO", "E1");
  EXPECT_EQ(m.Ot().FieldByName("EMP_NAME").AsString(), "Ann");
  m.SetOtField("DATE", *sys::Date::FromIso("2011-09-06"));
  EXPECT_EQ(duplicates, 0);  // E2's row on that day is another employee's
  // The rows of U9 and U8 for E1 on this day make 2.
  m.SetOtField("DATE", *sys::Date::FromIso("2011-09-05"));
  EXPECT_EQ(duplicates, 2);
  // An empty number is allowed while editing and clears the name. Only posting insists on an
  // employee.
  m.SetOtField("EMP_NO", "");
  EXPECT_EQ(m.Ot().FieldByName("EMP_NAME").AsString(), "");
  m.SetOtField("EMP_NO", "E2");
  m.PostOt();
  // The user and the run were never set here, so the model filled them in. The untouched overtime
  // hours are stored as zero.
  EXPECT_EQ(env.Value("SELECT EMP_NAME || '/' || USERID || '/' || CYCLE || '/' || OT3 FROM OTSHIFTREST WHERE "
                      "USERID='U1'"),
            "Bob/U1/E/0.0");
}

TEST(EntryDate, TodayInsideThePeriodElseThePeriodsLastDay) {
  const auto day = [](const char* iso) { return *sys::Date::FromIso(iso); };
  struct Case {
    int period;
    const char* today;
    const char* expected;
  };
  // February 2024 ends on the 29th because it is a leap year. December 2026 contains today, so
  // today is kept, while January 2027 does not and gives its last day. Month 13 and period 0 are
  // not real periods and fall back to today.
  for (const Case& c : std::vector<Case>{{202403, "2026-12-17", "2024-03-31"},
                                         {202402, "2026-12-17", "2024-02-29"},
                                         {202612, "2026-12-17", "2026-12-17"},
                                         {202701, "2026-12-17", "2027-01-31"},
                                         {202613, "2026-12-17", "2026-12-17"},
                                         {0, "2026-12-17", "2026-12-17"}})
    EXPECT_EQ(EntryDate(c.period, day(c.today)).ToIso(), c.expected) << c.period;
}

// A row is posted only with a known employee; the grid stores a typed number before its rule runs,
// so the post checks again. Nothing is stored for a refused row, which stays in edit.
TEST(EntryRowRules, ARowWithoutAKnownEmployeeIsNotPosted) {
  struct Case {
    bool allowance;
    const char* emp_no;
    std::string message;
  };
  EntryEnv env;
  EntryModel& m = env.Open();
  // Both kinds of row are tried with an empty number and an unknown one, since each kind has its
  // own post method.
  for (const Case& c : std::vector<Case>{{false, "", kEmployeeRequired},
                                         {false, "YYY", std::string(kInvalidEmployee) + "YYY"},
                                         {true, "", kEmployeeRequired},
                                         {true, "YYY", std::string(kInvalidEmployee) + "YYY"}}) {
    SCOPED_TRACE(std::string(c.allowance ? "allowance " : "overtime ") + c.emp_no);
    // The two branches have different types, so one is cast to the common base to let both go
    // through one reference.
    db::Dataset& ds = c.allowance ? static_cast<db::Dataset&>(m.Allowances()) : m.Ot();
    if (c.allowance) {
      m.NewAllowance();
      // A valid code leaves the employee as the only reason for refusal.
      m.SetAllowanceField("ALLW_CODE", "TRANS");
    } else {
      m.NewOt();
    }
    ds.SetField("EMP_NO", std::string(c.emp_no));  // round the field rule, as the grid stores it
    try {
      c.allowance ? m.PostAllowance() : m.PostOt();
      ADD_FAILURE() << "posted";
    } catch (const Refusal& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_EQ(ds.state(), db::Dataset::State::kInsert);
    // Clears the refused row away, so that the next case starts with a new one.
    ds.Cancel();
  }
  EXPECT_EQ(env.Value("SELECT (SELECT COUNT(*) FROM OTSHIFTREST) + (SELECT COUNT(*) FROM ALLOW_TRX)"), "0");
  // A new row of period 201109 keyed today (2026) is dated on the period's last day.
  m.NewOt();
  EXPECT_EQ(m.Ot().FieldByName("DATE").AsDate()->ToIso(), "2011-09-30");
  m.Ot().Cancel();
}

TEST(EntryOtRules, DeleteIsRefusedOnlyOnTheShiftTabForARowWithOvertime) {
  // The hours are in OT7, and no overtime type is set up, so the rule has to look beyond the
  // columns the grid shows.
  EntryEnv env(
      "INSERT INTO OTSHIFTREST (USERID, PERIOD, CYCLE, EMP_NO, OT7) VALUES ('U1', '201109', 'E', 'E1', "
      "1.5);");
  // The shift tab comes first because its refusal leaves the row in place for the overtime tab to
  // delete.
  for (Tab tab : {Tab::kShift, Tab::kOt}) {
    EntryModel& m = env.Open();
    if (tab == Tab::kShift) {
      try {
        m.DeleteOt(tab);
        FAIL();
      } catch (const Refusal& e) {
        EXPECT_STREQ(e.what(), kOtNotZero);
      }
      EXPECT_EQ(m.Ot().RecordCount(), 1);
    } else {
      m.DeleteOt(tab);
      EXPECT_TRUE(m.Ot().IsEmpty());
    }
  }
}

// Typing an amount clears the day, rate and total, and typing a rate clears the amount. The steps
// go through both directions in turn.
TEST(EntryAllowanceRules, UnitsRateAndAmountExcludeEachOther) {
  EntryEnv env;
  EntryModel& m = env.Open();
  m.NewAllowance();
  m.SetAllowanceField("EMP_NO", "E1");
  EXPECT_THROW(m.SetAllowanceField("ALLW_CODE", "zzz"), Refusal);
  // The code is accepted in lower case and stored as the table has it, in capitals.
  m.SetAllowanceField("ALLW_CODE", "trans");
  EXPECT_EQ(m.Allowances().FieldByName("ALLW_CODE").AsString(), "TRANS");
  EXPECT_DOUBLE_EQ(m.Allowances().FieldByName("RATE").AsFloat(), 12.345);
  m.SetAllowanceField("AMOUNT", 7);
  m.SetAllowanceField("DAY", 2);
  EXPECT_DOUBLE_EQ(m.Allowances().FieldByName("RATE").AsFloat(), 0.0);  // the amount cleared the rate
  // With DAY at 2 the total becomes 2 * 12.345 = 24.69, and the amount of 7 typed before goes to
  // 0.
  m.SetAllowanceField("RATE", 12.345);
  EXPECT_DOUBLE_EQ(m.Allowances().FieldByName("TOTAL_UNIT_AMT").AsFloat(), 24.69);
  EXPECT_DOUBLE_EQ(m.Allowances().FieldByName("AMOUNT").AsFloat(), 0.0);
  m.SetAllowanceField("AMOUNT", 50);
  for (const char* cleared : {"DAY", "RATE", "TOTAL_UNIT_AMT"})
    EXPECT_DOUBLE_EQ(m.Allowances().FieldByName(cleared).AsFloat(), 0.0) << cleared;
  EXPECT_DOUBLE_EQ(m.Allowances().FieldByName("AMOUNT").AsFloat(), 50.0);
  m.PostAllowance();
  EXPECT_EQ(env.Value("SELECT EMP_NAME || '/' || AMOUNT FROM ALLOW_TRX"), "Ann/50");
}

TEST(EntryAllowanceRules, BothSetIsRefusedAndPercentCodesKeepOnlyUnits) {
  EntryEnv env;
  EntryModel& m = env.Open();
  m.NewAllowance();
  m.SetAllowanceField("EMP_NO", "E1");
  m.SetAllowanceField("ALLW_CODE", "TRANS");
  m.SetAllowanceField("DAY", 2);
  m.Allowances().SetField("AMOUNT", 5);  // keyed round the rules (an import)
  // DAY 2 and AMOUNT 5 are both set, and the post refuses the row, as it cannot tell which one was
  // meant.
  try {
    m.PostAllowance();
    FAIL();
  } catch (const Refusal& e) {
    EXPECT_STREQ(e.what(), kEitherUnitOrAmount);
  }
  EXPECT_EQ(m.Allowances().state(), db::Dataset::State::kInsert);
  // The refused row was still being inserted and is dropped before the next one.
  m.Allowances().Cancel();

  m.NewAllowance();
  m.SetAllowanceField("EMP_NO", "E1");
  // For this code the amount of 9 is no conflict: the post clears it with the rate and total and
  // keeps the 3 days.
  m.SetAllowanceField("ALLW_CODE", "%MEAL");
  m.SetAllowanceField("DAY", 3);
  m.Allowances().SetField("AMOUNT", 9);
  m.PostAllowance();
  EXPECT_EQ(
      env.Value("SELECT \"DAY\" || '/' || AMOUNT || '/' || RATE || '/' || TOTAL_UNIT_AMT FROM ALLOW_TRX"),
      "3/0/0/0");
  EXPECT_EQ(m.Allowances().FieldByName("DESC").AsString(), "Meal days");
}

TEST(EntryAllowanceRules, ADuplicateRowMeetsTheUniqueIndex) {
  EntryEnv env;
  EntryModel& m = env.Open();
  for (int i = 0; i < 2; ++i) {
    m.NewAllowance();
    m.SetAllowanceField("EMP_NO", "E1");
    m.SetAllowanceField("ALLW_CODE", "TRANS");
    // The second row is left unposted so that the check below makes the post itself. It equals the
    // first in user, period, run, employee and code, so the database raises the error, not a rule
    // of the model.
    if (i == 0) m.PostAllowance();
  }
  EXPECT_THROW(m.PostAllowance(), db::Error);
}

TEST(EntryBulk, CreateSkipsSelfEmployedAndTheTerminatedAndRunsOnce) {
  EntryEnv env("", "U1");
  EntryModel& m = env.Open();
  env.messages.QueueAnswer(ui::Answer::kYes);
  m.CreateOtEntries();
  // E2 is 'SE'; E4 left the day before the month; E3 left on its first day.
  EXPECT_EQ(env.Column("SELECT EMP_NO FROM OTSHIFTREST ORDER BY EMP_NO"),
            (std::vector<std::string>{"E1", "E3", "E5"}));
  // Every employee counts as a step, those passed over included.
  EXPECT_EQ(env.progress.Steps(), 5);
  EXPECT_FALSE(env.progress.Visible());
  EXPECT_EQ(m.LastInsertEmpNo, "E5");
  // Dated inside the period keyed (201109), not on the day of keying.
  EXPECT_EQ(env.Column("SELECT DISTINCT \"DATE\" FROM OTSHIFTREST"), std::vector<std::string>{"30/09/2011"});
  // The three employees already have their rows, so the second run adds none and reports 0.
  env.messages.QueueAnswer(ui::Answer::kYes);
  m.CreateOtEntries();
  EXPECT_EQ(env.Value("SELECT COUNT(*) FROM OTSHIFTREST"), "3");
  // A No leaves all three rows alone.
  env.messages.QueueAnswer(ui::Answer::kNo);
  m.DeleteOtEntries(Tab::kOt);
  EXPECT_EQ(env.Value("SELECT COUNT(*) FROM OTSHIFTREST"), "3");
  env.messages.QueueAnswer(ui::Answer::kYes);
  m.DeleteOtEntries(Tab::kOt);
  EXPECT_EQ(env.Value("SELECT COUNT(*) FROM OTSHIFTREST"), "0");
  // Creating reports its count even when it is 0, while deleting puts its question and says
  // nothing afterwards.
  EXPECT_EQ(env.messages.Texts(),
            (std::vector<std::string>{kAskCreate, std::string("3") + kCreatedRows, kAskCreate,
                                      std::string("0") + kCreatedRows, kAskDelete, kAskDelete}));
}

TEST(EntryBulk, CreateSaysHowManyRowsItMadeAndWhereAStopLeftIt) {
  EntryEnv env("", "U1");
  EntryModel& m = env.Open();
  // The stop takes effect after the third employee has been handled, so Cy still gets a row.
  env.progress.CancelAfter(3);
  env.messages.QueueAnswer(ui::Answer::kYes);
  EXPECT_EQ(m.CreateOtEntries(), 2);  // Ann (E1), Bob (E2, skipped), Cy (E3), then the stop
  EXPECT_EQ(env.Value("SELECT COUNT(*) FROM OTSHIFTREST"), "2");
  // The rows made before the stop are kept, and the message gives their number and adds that the
  // run was stopped.
  EXPECT_EQ(env.messages.Texts().back(), std::string("2") + kCreatedRows + kCreateStopped);
  env.messages.QueueAnswer(ui::Answer::kNo);
  EXPECT_EQ(m.CreateOtEntries(), 0);
  EXPECT_EQ(env.messages.Texts().back(), kAskCreate);  // no answer, no report
}

TEST(EntryBulk, DeleteStopsAtARowWithOvertimeOnTheShiftTab) {
  EntryEnv env(
      "INSERT INTO OTSHIFTREST (USERID, PERIOD, CYCLE, EMP_NO, OT1) VALUES ('U1', '201109', 'E', 'E1', 0),"
      " ('U1', '201109', 'E', 'E2', 2), ('U1', '201109', 'E', 'E3', 0);",
      "U1");
  EntryModel& m = env.Open();
  env.messages.QueueAnswer(ui::Answer::kYes);
  // E1 has no overtime and is deleted, then E2 with 2 hours stops the run. What was already
  // deleted is not brought back, and E3 is never reached.
  EXPECT_THROW(m.DeleteOtEntries(Tab::kShift), Refusal);
  EXPECT_EQ(env.Column("SELECT EMP_NO FROM OTSHIFTREST ORDER BY EMP_NO"),
            (std::vector<std::string>{"E2", "E3"}));
  // The progress must be closed on the way out of a refusal too, or it would stay on screen.
  EXPECT_FALSE(env.progress.Visible());
}

TEST(EntryBulk, AppendAddsTheStandingZeroAmountAllowancesOnce) {
  EntryEnv env("", "U1");
  EntryModel& m = env.Open();
  // Run twice in a row: the second run must find the rows of the first and add nothing.
  m.AppendAllowances();
  m.AppendAllowances();
  // E1's %MEAL has a standing amount; E4 left before the month; E5 is not the user's employee.
  EXPECT_EQ(env.Column("SELECT EMP_NO || ' ' || ALLW_CODE || ' ' || EMP_NAME || ' ' || RATE FROM ALLOW_TRX "
                       "ORDER BY EMP_NO"),
            (std::vector<std::string>{"E1 TRANS Ann 12.345", "E3 TRANS Cy 12.345"}));
}

}  // namespace
}  // namespace batchentry
