// The employee work calendar: the week machine, rotating mode, the pay group's day calendar, the month
// range, rebuilding, the weekly pattern copy and public holidays.
#include "utilities/work_calendar.h"

#include <gtest/gtest.h>

#include "platform/db/table.h"
#include "utilities_test_util.h"

namespace utilities {
namespace {

using utiltest::UtilitiesEnv;

// An EMP_OTH or PGRP_HDR row: 28 codes MON_1 .. SUN_4 (blank: empty), then the setting columns.
std::string PatternRow(const std::string& table, const std::string& key_columns,
                       const std::string& key_values, const std::string& codes, const std::string& adv,
                       const std::string& extra_columns = "", const std::string& extra_values = "") {
  std::string columns = key_columns, values = key_values;
  for (int week = 1; week <= 4; ++week) {
    for (int day = 0; day < 7; ++day) {
      // Week 2, day 0 reads index 7, and week 4, day 6 reads index 27. The at() call throws when
      // fewer than 28 codes are given, so a short pattern fails the test rather than leaving
      // columns out.
      const char c = codes.at(static_cast<size_t>((week - 1) * 7 + day));
      columns += ", " + PatternColumn(day, week);
      values += c == ' ' ? ", ''" : std::string(", '") + c + "'";
    }
  }
  // The extra columns and values are appended as they stand, so each non-empty one must begin with
  // its own comma and both must list the same number of items.
  return "INSERT INTO " + table + " (" + columns + ", ADV_SETTING" + extra_columns + ") VALUES (" + values +
         ", '" + adv + "'" + extra_values + ");\n";
}

std::string EmployeePattern(const std::string& codes, const std::string& adv = "",
                            const std::string& emp = "E1") {
  return PatternRow("EMP_OTH", "EMP_NO, \"YEAR\"", "'" + emp + "', '2012'", codes, adv);
}

// Both dates belong to the period: 2012-01-02 to 2012-01-29 yields 28 calendar days in the tests
// below.
std::string Period(const std::string& period, const std::string& from, const std::string& to) {
  return "INSERT INTO PGRP_TRX (PAY_GROUP, PERIOD, START_DATE, END_DATE) VALUES ('PG', '" + period + "', '" +
         from + "', '" + to + "');\n";
}

constexpr const char* kEmployee = "INSERT INTO EMPLOYEE (EMP_NO, PAY_GROUP) VALUES ('E1', 'PG');\n";

// Weeks of one letter each: A, B, C, D (Sunday of week 4 given separately).
std::string Weeks(char sun4) { return std::string("AAAAAAABBBBBBBCCCCCCCDDDDDD") + sun4; }

// The calendar's datasets over one database, the employee row positioned on E1.
struct Calendar {
  // The tables are constructed in the order they are declared at the end of the struct. The rows
  // must already be in the database, because the cursor is placed on E1 here and the result of
  // FindKey isn't checked; each test therefore starts its SQL with kEmployee.
  explicit Calendar(UtilitiesEnv& env)
      : employee(env.connection(), "EMPLOYEE"),
        pgrp_hdr(env.connection(), "PGRP_HDR"),
        emp_oth(env.connection(), "EMP_OTH"),
        emp_cld(env.connection(), "EMP_CLD"),
        pgrp_trx(env.connection(), "PGRP_TRX"),
        holidays(env.connection(), "PUBLIC") {
    for (db::Table* t : {&employee, &pgrp_hdr, &emp_oth, &emp_cld, &pgrp_trx, &holidays}) t->Open();
    employee.SetIndexFields("EMP_NO");
    employee.FindKey({"E1"});
  }
  // The year is fixed at 2012, so patterns, periods and holidays have to be set up for that year
  // to take effect. The defaults leave alternate Saturdays, public holidays and progress reporting
  // off.
  void Build(const std::string& period, int alternate = 0, const std::string& holiday_flag = "F",
             bool progress = false) {
    BuildEmployeeCalendar("2012", employee, progress, emp_oth, emp_cld, pgrp_trx, alternate, period,
                          holiday_flag, holidays);
  }
  db::Table employee, pgrp_hdr, emp_oth, emp_cld, pgrp_trx, holidays;
};

// The inner query sorts by date before the codes are joined, giving one letter per calendar day.
// An employee with no days gives "".
std::string Codes(UtilitiesEnv& env) {
  return env.Value(
      "SELECT group_concat(WORKCODE, '') FROM (SELECT WORKCODE FROM EMP_CLD WHERE EMP_NO = 'E1' "
      "ORDER BY \"DATE\")");
}

struct CalendarCase {
  const char* Name;
  std::string Rows;  // besides kEmployee
  int Alternate;
  const char* Expected;  // the codes of E1's dates in date order
};

TEST(WorkCalendar, CodesFollowTheWeekMachineRotationAndDayCalendar) {
  // 2 Jan 2012 is a Monday; four weeks end on Sunday 29 Jan.
  const std::string jan = Period("201201", "2012-01-02", "2012-01-29");
  // Some expectations traced: 4 January is a Wednesday, so week 1 covers only five dates up to
  // Sunday the 8th, then seven B follow. With alternate Saturdays, the 7th takes X from week 1,
  // the 14th Y from week 2 and the 21st X again. In rotating mode the eight dates use the six
  // codes M to S and start over with M, T. With the day calendar, 1 and 2 January keep F and H,
  // the 3rd holds X and the 4th is empty, so both become O, as do both February dates, whose month
  // has no row.
  const CalendarCase cases[] = {
      {"weeks 3 and 4 off: 1, 2, 1, 2", EmployeePattern(Weeks('D')) + jan, 0, "AAAAAAABBBBBBBAAAAAAABBBBBBB"},
      {"weeks 3 and 4 on: 1, 2, 3, 4", EmployeePattern(Weeks('D'), "T") + jan, 0,
       "AAAAAAABBBBBBBCCCCCCCDDDDDDD"},
      {"SUN_4 \"N\": a three-week cycle", EmployeePattern(Weeks('N'), "T") + jan, 0,
       "AAAAAAABBBBBBBCCCCCCCAAAAAAA"},
      {"the first date is week 1 whatever its weekday",
       EmployeePattern(Weeks('D')) + Period("201201", "2012-01-04", "2012-01-15"), 0, "AAAAABBBBBBB"},
      {"the state runs on across pay periods",
       EmployeePattern(Weeks('D')) + Period("201201", "2012-01-02", "2012-01-10") +
           Period("201202", "2012-01-11", "2012-01-17"),
       0, "AAAAAAABBBBBBBAA"},
      {"alternate Saturdays: week 1 throughout, every second Saturday from week 2",
       EmployeePattern("AAAAAXABBBBBYB" + std::string(14, 'C')) +
           Period("201201", "2012-01-02", "2012-01-22"),
       1, "AAAAAXAAAAAAYAAAAAAXA"},
      {"SUN_1 \"N\": MON_1 .. SAT_1 one per date, whatever the weekday",
       EmployeePattern("MTWHFSN" + std::string(21, 'C')) + Period("201201", "2012-01-04", "2012-01-11"), 0,
       "MTWHFSMT"},
      {"day calendar: F and H kept, anything else and a month without its row \"O\"",
       EmployeePattern(Weeks('D')) + Period("201201", "2012-01-01", "2012-01-04") +
           Period("201202", "2012-02-01", "2012-02-02") +
           "INSERT INTO TEMPPAYGROUP (PAYGROUP, \"YEAR\", \"MONTH\", \"1\", \"2\", \"3\") VALUES "
           "('PG', '2012', '01', 'F', 'H', 'X');\n",
       0, "FHOOOO"},
      {"day calendar of another year: the weekly pattern",
       EmployeePattern(Weeks('D')) + Period("201201", "2012-01-02", "2012-01-03") +
           "INSERT INTO TEMPPAYGROUP (PAYGROUP, \"YEAR\", \"MONTH\", \"2\") VALUES ('PG', '2011', '01', "
           "'F');\n",
       0, "AA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets its own database, so calendar days built by one case can't leak into the
    // next.
    UtilitiesEnv env(kEmployee + c.Rows);
    Calendar cal(env);
    cal.Build("201201", c.Alternate);
    EXPECT_EQ(Codes(env), c.Expected);
  }
}

TEST(WorkCalendar, BuildsFromThePeriodsMonthToDecemberAndOverwrites) {
  // The June period lies before the starting month and must leave no days. August to November have
  // no period at all, yet they still count as progress steps.
  UtilitiesEnv env(kEmployee + EmployeePattern(Weeks('D')) + Period("201206", "2012-06-04", "2012-06-05") +
                   Period("201207", "2012-07-02", "2012-07-03") +
                   Period("201212", "2012-12-03", "2012-12-04"));
  Calendar cal(env);
  cal.Build("201207", 0, "F", true);
  // The dates print as day/month/year, but the sorting is done by the query on the stored column,
  // so July comes before December.
  EXPECT_EQ(env.Rows("SELECT \"DATE\", WORKCODE FROM EMP_CLD ORDER BY \"DATE\""),
            "02/07/2012|A;03/07/2012|A;03/12/2012|A;04/12/2012|A");
  EXPECT_EQ(env.progress.Steps(), 6);  // July to December
  ASSERT_FALSE(env.progress.Messages().empty());
  EXPECT_EQ(env.progress.Messages().front(), "Calendar Setup in progress");
  EXPECT_EQ(env.progress.Messages().back(), "Process Employee Calendar : E1");
  EXPECT_FALSE(env.progress.Visible());

  // All four dates are Mondays or Tuesdays and no Sunday is built between them, so they stay in
  // week 1 and these two columns decide every code. Four rows again after the second build show
  // that existing days are replaced, not added twice.
  env.connection().ExecScript("UPDATE EMP_OTH SET MON_1 = 'Z', TUE_1 = 'Z'");
  cal.Build("201207");
  EXPECT_EQ(env.Rows("SELECT \"DATE\", WORKCODE FROM EMP_CLD ORDER BY \"DATE\""),
            "02/07/2012|Z;03/07/2012|Z;03/12/2012|Z;04/12/2012|Z");
}

TEST(WorkCalendar, PublicHolidaysOfTheYearMarkExistingDaysOnly) {
  // Only the first holiday changes a day: 3 January becomes O. 1 May has no calendar day and must
  // not create one, and the holiday on 4 January carries FINPERIOD 2013, so that day keeps its A
  // although its date is in 2012.
  UtilitiesEnv env(kEmployee + EmployeePattern(Weeks('D')) + Period("201201", "2012-01-02", "2012-01-04") +
                   "INSERT INTO PUBLIC (FINPERIOD, \"DATE\", STATE) VALUES ('2012', '2012-01-03', 'X'), "
                   "('2012', '2012-05-01', ''), ('2013', '2012-01-04', '');\n");
  Calendar cal(env);
  cal.Build("201201", 0, "T");
  EXPECT_EQ(Codes(env), "AOA");
  EXPECT_EQ(env.Value("SELECT COUNT(*) FROM EMP_CLD"), "3");
}

// The 5.5 is later expected in the employee's DAY_WORK_PERWEEK and the 'Y' in the pattern row's
// IS_ALT_WEEK_SAME.
std::string HeaderRow(const std::string& codes, const std::string& adv) {
  return PatternRow("PGRP_HDR", "PAY_GROUP, \"YEAR\"", "'PG', 2012", codes, adv,
                    ", DAY_WORKPERWEEK, IS_ALT_WEEK_SAME", ", 5.5, 'Y'");
}

TEST(WorkCalendar, CopyWeeklySetupCopiesTheUsedWeeksAndSetsTheEmployeeRow) {
  struct Case {
    const char* Name;
    std::string Rows;
    const char* Pattern;  // E1's EMP_OTH row of 2012 afterwards
  };
  // The letter q occurs in no header pattern, so any q left afterwards marks a column the copy
  // didn't touch.
  const std::string old_row = EmployeePattern(std::string(28, 'q'));
  // One day is taken from each week, so the first field shows at a glance which weeks were copied.
  // "ABqq||Y" means weeks 1 and 2 came from the header, weeks 3 and 4 stayed, and ADV_SETTING is
  // empty.
  const std::string pattern_query =
      "SELECT MON_1 || SUN_2 || MON_3 || SUN_4, ADV_SETTING, IS_ALT_WEEK_SAME FROM EMP_OTH WHERE EMP_NO = "
      "'E1' AND "
      "\"YEAR\" = '2012'";
  const Case cases[] = {
      {"weeks 3 and 4 off: the employee keeps its own", old_row + HeaderRow(Weeks('D'), ""), "ABqq||Y"},
      {"weeks 3 and 4 on: all four copied", old_row + HeaderRow(Weeks('D'), "T"), "ABCD|T|Y"},
      {"no row of the year: appended",
       EmployeePattern(std::string(28, 'q'), "", "E2") + HeaderRow(Weeks('D'), "T"), "ABCD|T|Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    UtilitiesEnv env(kEmployee + c.Rows);
    Calendar cal(env);
    CopyWeeklySetup(cal.employee, cal.pgrp_hdr, cal.emp_oth, "201203", "2012");
    EXPECT_EQ(env.Value(pattern_query), c.Pattern);
    // The caller stores the employee row.
    ASSERT_EQ(cal.employee.state(), db::Dataset::State::kEdit);
    // The copy leaves the new value pending in the edited row, so the query below finds 5.5 only
    // after this Post.
    cal.employee.Post();
    EXPECT_EQ(env.Value("SELECT DAY_WORK_PERWEEK FROM EMPLOYEE"), "5.5");
    EXPECT_TRUE(env.messages.Texts().empty());
  }
}

TEST(WorkCalendar, MissingHeaderBuildsOnlyFromTheEmployeesOwnPattern) {
  struct Case {
    const char* Name;
    std::string Rows;
    const char* Codes;
  };
  const std::string jan = Period("201201", "2012-01-02", "2012-01-03");
  // Another employee's pattern is where a stray cursor would stand.
  const Case cases[] = {
      {"the employee's own pattern", EmployeePattern(Weeks('D')) + jan, "AA"},
      {"no pattern of its own: nothing built", EmployeePattern(Weeks('D'), "", "E0") + jan, ""},
      {"a pattern of another year: nothing built",
       PatternRow("EMP_OTH", "EMP_NO, \"YEAR\"", "'E1', '2011'", Weeks('D'), "") + jan, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The header is inserted for 2012 and then moved to 2011, so the pay group has a header, but
    // none for the year asked for.
    UtilitiesEnv env(kEmployee + c.Rows + HeaderRow(Weeks('D'), "") +
                     "UPDATE PGRP_HDR SET \"YEAR\" = 2011;\n");
    Calendar cal(env);
    // This puts the cursor on whatever pattern row comes first, which in the last two cases isn't
    // E1's row for 2012. A build that trusted the cursor instead of looking the row up would
    // produce days there, and the expected "" would fail.
    cal.emp_oth.First();
    // The caller says so, once for all its employees.
    EXPECT_FALSE(CopyWeeklySetup(cal.employee, cal.pgrp_hdr, cal.emp_oth, "201201", "2012"));
    EXPECT_TRUE(env.messages.Texts().empty());
    EXPECT_EQ(cal.employee.state(), db::Dataset::State::kBrowse);
    // The build still runs after the copy has returned false, since a pattern of the employee's
    // own is enough for it.
    cal.Build("201201");
    EXPECT_EQ(Codes(env), c.Codes);
    // The header's 5.5 must not reach the employee when its year doesn't match.
    EXPECT_EQ(env.Value("SELECT DAY_WORK_PERWEEK FROM EMPLOYEE"), "0");
  }
}

}  // namespace
}  // namespace utilities
