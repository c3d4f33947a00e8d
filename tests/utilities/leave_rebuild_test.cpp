// The leave transaction rebuild: day rows spread over the calendar, leave years, approvals, and a rebuild
// that a stop or a failure leaves undone while one bad application is only skipped.
#include "utilities/leave_rebuild.h"

#include <gtest/gtest.h>

#include "frame/caller_params.h"
#include "platform/db/value.h"
#include "utilities_test_util.h"

namespace utilities {
namespace {

using utiltest::UtilitiesEnv;

// E1 works in state SEL; annual leave AL counts working days, unpaid leave UL calendar days; the weekend of
// 7 and 8 January 2012 (Saturday, Sunday) is off in E1's calendar; leave year 2012 is the calendar year.
constexpr const char* kSetup = R"(
INSERT INTO EMPLOYMT (EMP_NO, STATE) VALUES ('E1', 'SEL');
INSERT INTO CODE (CATEGORY, CODE, METHOD) VALUES ('LEA', 'AL', 'W'), ('LEA', 'UL', '');
INSERT INTO EMP_CLD (EMP_NO, "DATE", WORKCODE) VALUES ('E1', '2012-01-07', 'O'), ('E1', '2012-01-08', 'O'),
  ('E2', '2012-01-07', 'O'), ('E2', '2012-01-08', 'O');
)";
// Leave year 2012 equals calendar year 2012, so its month numbers match the date's own. Each test
// puts this row ahead of any other leave year, and the FY12 case depends on that order because the
// last row covering a day wins.
constexpr const char* kCalendarYear =
    "INSERT INTO LEAVESET (PERIOD, SCHEME, START_DATE, END_DATE) VALUES ('2012', '', '2012-01-01', "
    "'2012-12-31');\n";

// Builds one EMPLEAVE insert. day and hour go in unquoted as SQL numbers, so "1.5" is a valid
// argument, while the other values are quoted here and must not contain an apostrophe. An empty
// approved is stored as an empty text, not as NULL. ID is left out, and the order of the calls
// decides which number a rebuild gives each application.
std::string Application(const std::string& emp, const std::string& code, const std::string& from,
                        const std::string& to, const std::string& day, const std::string& hour = "0",
                        const std::string& approved = "A") {
  return "INSERT INTO EMPLEAVE (EMPCODE, LEAVE_CODE, START_DATE, END_DATE, \"DAY\", \"HOUR\", APRROVED) "
         "VALUES ('" +
         emp + "', '" + code + "', '" + from + "', '" + to + "', " + day + ", " + hour + ", '" + approved +
         "');\n";
}

// The sort makes the expected text stable whatever order the rebuild inserts in. It leaves two
// rows of one employee on one date unordered, so no case produces such a pair.
constexpr const char* kDayRows =
    "SELECT EMPCODE, LEAVE_CODE, \"DATE\", ID, \"YEAR\", \"MONTH\", PERIOD, \"DAY\", \"HOUR\", APPROVED FROM "
    "LEAV_TRX "
    "ORDER BY EMPCODE, \"DATE\"";

// One database and one import context per rebuild. env must stay declared before context: members
// are built in declaration order, and context takes env's connection.
struct RebuildEnv {
  explicit RebuildEnv(const std::string& rows)
      : env(rows), context(env.connection(), frame::TCallerParams{}, "2006") {}
  // The rebuild reports through messages, not through a result, so the texts are what a test
  // checks. Errors come first and the count line last.
  std::vector<std::string> Run() {
    RecalculateLeave(context);
    return env.messages.Texts();
  }
  UtilitiesEnv env;
  ImportContext context;
};

// Each case checks which dates get a row and how the applied days are shared among them, one day
// per counted date until they run out.
TEST(LeaveRebuild, DayRowsFollowTheLeaveTypeCalendarAndLeaveYear) {
  struct Case {
    const char* Name;
    std::string Rows;
    const char* Expected;  // kDayRows
  };
  // Two AL days from Friday the 6th to Monday the 9th: the 6th takes one, the 7th and 8th are off,
  // the 9th takes the other. UL counts the 7th, so both days are gone before the 9th. With 5 days
  // over two dates the first takes 1 and the end date the remaining 4. With 3 AL days ending on
  // Sunday the 8th, the end date is off, so 2 days are dropped. For FY12, starting in April, 29
  // June falls in month 03 and 1 July in month 04, while PERIOD keeps the calendar month, 201206
  // and 201207.
  const Case cases[] = {
      {"working days: Friday to Monday over a weekend off",
       kCalendarYear + Application("E1", "AL", "2012-01-06", "2012-01-09", "2"),
       "E1|AL|06/01/2012|1|2012|01|201201|1|0|Y;E1|AL|09/01/2012|1|2012|01|201201|1|0|Y"},
      {"calendar days: the days are used up by Saturday",
       kCalendarYear + Application("E1", "UL", "2012-01-06", "2012-01-09", "2"),
       "E1|UL|06/01/2012|1|2012|01|201201|1|0|Y;E1|UL|07/01/2012|1|2012|01|201201|1|0|Y"},
      {"a holiday of another state is worked, one of the employee's state is not",
       kCalendarYear + Application("E1", "AL", "2012-01-06", "2012-01-10", "2") +
           "INSERT INTO PUBLIC (FINPERIOD, \"DATE\", STATE) VALUES ('2012', '2012-01-06', 'KL'), "
           "('2012', '2012-01-09', 'SEL');\n",
       "E1|AL|06/01/2012|1|2012|01|201201|1|0|Y;E1|AL|10/01/2012|1|2012|01|201201|1|0|Y"},
      {"1.5 days: a half on the end date, which alone carries the hours",
       kCalendarYear + Application("E1", "UL", "2012-01-02", "2012-01-03", "1.5", "3"),
       "E1|UL|02/01/2012|1|2012|01|201201|1|0|Y;E1|UL|03/01/2012|1|2012|01|201201|0.5|3|Y"},
      {"the end date takes what is left",
       kCalendarYear + Application("E1", "UL", "2012-01-02", "2012-01-03", "5"),
       "E1|UL|02/01/2012|1|2012|01|201201|1|0|Y;E1|UL|03/01/2012|1|2012|01|201201|4|0|Y"},
      {"days left over when the end date is skipped are not written",
       kCalendarYear + Application("E1", "AL", "2012-01-06", "2012-01-08", "3"),
       "E1|AL|06/01/2012|1|2012|01|201201|1|0|Y"},
      {"hours alone: one row on the start date",
       kCalendarYear + Application("E1", "AL", "2012-01-07", "2012-01-09", "0", "4"),
       "E1|AL|07/01/2012|1|2012|01|201201|0|4|Y"},
      {"approval Z: no rows; empty: \"c\"",
       kCalendarYear + Application("E1", "UL", "2012-01-02", "2012-01-02", "1", "0", "Z") +
           Application("E1", "UL", "2012-01-03", "2012-01-03", "1", "0", ""),
       "E1|UL|03/01/2012|2|2012|01|201201|1|0|c"},
      {"leave year from April: June is its third month, the last covering row wins",
       kCalendarYear +
           std::string("INSERT INTO LEAVESET (PERIOD, SCHEME, START_DATE, END_DATE) VALUES "
                       "('FY12', '', '2012-04-01', '2013-03-31');\n") +
           Application("E1", "UL", "2012-06-29", "2012-07-02", "4"),
       "E1|UL|29/06/2012|1|FY12|03|201206|1|0|Y;E1|UL|30/06/2012|1|FY12|03|201206|1|0|Y;"
       "E1|UL|01/07/2012|1|FY12|04|201207|1|0|Y;E1|UL|02/07/2012|1|FY12|04|201207|1|0|Y"},
      {"a day no leave year covers: empty year and month",
       kCalendarYear + Application("E1", "UL", "2013-01-02", "2013-01-02", "1"),
       "E1|UL|02/01/2013|1|||201301|1|0|Y"},
      {"an employee without an employment row has no state",
       kCalendarYear + Application("E1", "AL", "2012-01-03", "2012-01-03", "1") +
           Application("E2", "AL", "2012-01-03", "2012-01-04", "1") +
           "INSERT INTO PUBLIC (FINPERIOD, \"DATE\", STATE) VALUES ('2012', '2012-01-03', '');\n",
       "E1|AL|03/01/2012|1|2012|01|201201|1|0|Y;E2|AL|04/01/2012|2|2012|01|201201|1|0|Y"},
  };
  // Each case gets its own database, so the ids start at 1 again. An id of 2 in an expected row
  // therefore means the second application of that case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RebuildEnv r(kSetup + c.Rows);
    const std::vector<std::string> messages = r.Run();
    EXPECT_EQ(r.env.Rows(kDayRows), c.Expected);
    // This must end the test at once when it fails, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(messages.empty());
    // rfind with position 0 tests for a prefix. The count after it is left out, as cases hold one
    // or two applications.
    EXPECT_EQ(messages.back().rfind("PROCESSED RECORDS : ", 0), 0u) << messages.back();
    // A second message would be an error reported for an application, even if the day rows
    // happened to match.
    EXPECT_EQ(messages.size(), 1u);
  }
}

// The Z application writes no day row, yet it takes an id and is counted.
TEST(LeaveRebuild, EveryApplicationGetsItsIdAndOldRowsGo) {
  RebuildEnv r(
      kSetup + std::string(kCalendarYear) + Application("E1", "UL", "2012-01-02", "2012-01-02", "1") +
      Application("E1", "UL", "2012-01-03", "2012-01-03", "1", "0", "Z") +
      "INSERT INTO LEAV_TRX (EMPCODE, LEAVE_CODE, \"DATE\", ID) VALUES ('OLD', 'UL', '2011-01-01', 9);\n");
  EXPECT_EQ(r.Run(), std::vector<std::string>{"PROCESSED RECORDS : 2"});
  EXPECT_EQ(r.env.Rows("SELECT AUTOINC, ID FROM EMPLEAVE ORDER BY AUTOINC"), "1|1;2|2");
  // One row remains for two applications: the OLD row was removed and the second application is
  // not approved for rows.
  EXPECT_EQ(r.env.Rows("SELECT EMPCODE, CYCLE, C_L_TYPE FROM LEAV_TRX"), "E1|E|C");
  EXPECT_EQ(r.env.progress.Messages(), std::vector<std::string>{"UPDATE LEAV_TRX."});
  // The progress range is the number of applications, including the one without day rows.
  EXPECT_EQ(r.env.progress.ProgressMax, 2);
  EXPECT_FALSE(r.env.progress.Visible());
}

// An empty EMPLEAVE still clears LEAV_TRX. A stopped run also reports 0 but keeps the old rows, so
// the count line alone does not tell the two apart.
TEST(LeaveRebuild, NoApplicationsEmptiesTheDayRows) {
  RebuildEnv r(
      kSetup + std::string(kCalendarYear) +
      "INSERT INTO LEAV_TRX (EMPCODE, LEAVE_CODE, \"DATE\", ID) VALUES ('OLD', 'UL', '2011-01-01', 9);\n");
  EXPECT_EQ(r.Run(), std::vector<std::string>{"PROCESSED RECORDS : 0"});
  EXPECT_EQ(r.env.Value("SELECT COUNT(*) FROM LEAV_TRX"), "0");
}

// A progress window whose second step fails as a lost database would.
class FailingProgress : public ui::HeadlessProgress {
 public:
  // The base class is called first so that it counts the step before Steps() is read. The first
  // call returns true and the second throws. A false from the base would also end in the throw.
  bool StepProgress() override {
    if (HeadlessProgress::StepProgress() && Steps() < 2) return true;
    throw db::Error("disk I/O error");
  }
};

// Three applications leave one still to do when the run breaks off after the first has been
// handled. The OLD row shows whether the initial clearing is undone too, and the zero ids show the
// same for EMPLEAVE.
TEST(LeaveRebuild, StopOrFailureMidwayLeavesEverythingAsItWas) {
  const std::string rows = kSetup + std::string(kCalendarYear) +
                           Application("E1", "UL", "2012-01-02", "2012-01-02", "1") +
                           Application("E1", "UL", "2012-01-03", "2012-01-03", "1") +
                           Application("E1", "UL", "2012-01-04", "2012-01-04", "1") +
                           "INSERT INTO LEAV_TRX (EMPCODE, LEAVE_CODE, \"DATE\", ID) VALUES "
                           "('OLD', 'UL', '2011-01-01', 9);\n";
  {
    SCOPED_TRACE("confirmed Esc after the second application");
    RebuildEnv r(rows);
    r.env.progress.CancelAfter(1);
    // The count is 0 although applications had been handled by then, since their work is undone. A
    // stop by the user adds no error message.
    EXPECT_EQ(r.Run(), std::vector<std::string>{"PROCESSED RECORDS : 0"});
    EXPECT_EQ(r.env.Rows("SELECT EMPCODE, ID FROM LEAV_TRX"), "OLD|9");
    // group_concat has no set order here, which does not matter while all ids are equal.
    EXPECT_EQ(r.env.Rows("SELECT group_concat(ID) FROM EMPLEAVE"), "0,0,0");
    EXPECT_FALSE(r.env.progress.Visible());
  }
  {
    SCOPED_TRACE("a database failure between applications");
    RebuildEnv r(rows);
    FailingProgress failing;
    // The rebuild reaches its progress window through this global pointer, so the replacement goes
    // in after RebuildEnv is built and before Run.
    frame::FormMsg = &failing;
    EXPECT_EQ(r.Run(), (std::vector<std::string>{"disk I/O error", "PROCESSED RECORDS : 0"}));
    // failing is destroyed before r at the end of this block, so the pointer must leave it first
    // or it would dangle.
    frame::FormMsg = &r.env.progress;
    EXPECT_EQ(r.env.Rows("SELECT EMPCODE, ID FROM LEAV_TRX"), "OLD|9");
    EXPECT_EQ(r.env.Rows("SELECT group_concat(ID) FROM EMPLEAVE"), "0,0,0");
    // The window has to be closed on the error path as well, not only after a normal end.
    EXPECT_FALSE(failing.Visible());
  }
}

// The trigger refuses only the second day of BAD, so its first day is already inserted when the
// error comes. That shows the undo covers a whole application, while the ones before and after it
// are kept.
TEST(LeaveRebuild, AFailingApplicationIsReportedUndoneAndSkipped) {
  RebuildEnv r(kSetup + std::string(kCalendarYear) +
               Application("E1", "UL", "2012-01-02", "2012-01-02", "1") +
               Application("BAD", "UL", "2012-01-05", "2012-01-06", "2") +
               Application("E1", "UL", "2012-01-03", "2012-01-03", "1") +
               "CREATE TRIGGER refuse BEFORE INSERT ON LEAV_TRX WHEN NEW.EMPCODE = 'BAD' AND NEW.\"DATE\" = "
               "'2012-01-06' BEGIN SELECT RAISE(ABORT, 'refused'); END;\n");
  const std::vector<std::string> messages = r.Run();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("refused"), std::string::npos) << messages[0];
  // The date is the application's start, the 5th, although the refused day is the 6th.
  EXPECT_TRUE(messages[0].ends_with(" EMPLOYEE BADDATE 05/01/2012")) << messages[0];
  // The skipped application is included in the count.
  EXPECT_EQ(messages[1], "PROCESSED RECORDS : 3");
  // The failing application's first day and its id are undone with it.
  EXPECT_EQ(r.env.Rows("SELECT EMPCODE, \"DATE\", ID FROM LEAV_TRX ORDER BY \"DATE\""),
            "E1|02/01/2012|1;E1|03/01/2012|3");
  // The failed application keeps 0, and its number 2 is not handed to the next one.
  EXPECT_EQ(r.env.Rows("SELECT group_concat(ID) FROM EMPLEAVE"), "1,0,3");
}

// The month is the distance from the leave year's first month plus one, with two digits. For
// 201303 and a start in April 2012 that is 12 + 3 - 4 = 11, so "12"; a leave year starting in
// January gives the calendar month back.
TEST(LeaveRebuild, LeaveYearMonthCountsFromTheLeaveYearsStart) {
  const struct {
    const char* Period;
    int Year, Month;
    const char* Expected;
  } cases[] = {{"201206", 2012, 4, "03"},
               {"201303", 2012, 4, "12"},
               {"201201", 2012, 1, "01"},
               {"201212", 2012, 1, "12"}};
  for (const auto& c : cases) EXPECT_EQ(LeaveYearMonth(c.Period, c.Year, c.Month), c.Expected) << c.Period;
}

}  // namespace
}  // namespace utilities
