// BUSKALE's public-holiday accrual and DULMAR's worked hours, for the one employee of the writer fixture.
#include <string>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;

// The holiday line on both sides under category OFFICE; E1 works five days a week.
constexpr const char* kHolidaySetup =
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('D', 'PH', 'Holiday pay'), "
    "('C', 'PH', 'Holiday accrual');\n"
    "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('OFFICE', 'D', '6400', 'PH'), "
    "('OFFICE', 'C', '2400', 'PH');\n"
    "UPDATE EMPLOYEE SET DAY_WORK_PERWEEK = 5 WHERE EMP_NO = 'E1';\n";

// Without values only the DELETE remains, so E1 ends up with no cost-centre row at all. That
// differs from a case whose rows text is empty, which keeps the rows of the fixture. Otherwise the
// tuples, in the order employee, period, cost centre, percent, go into the statement as they
// stand.
std::string CostRows(const char* values) {
  return std::string("DELETE FROM COSTCTR WHERE EMPCODE = 'E1';\n") +
         (values[0] == '\0'
              ? ""
              : std::string("INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT) VALUES ") + values +
                    ";\n");
}

struct HolidayCase {
  const char* name;
  // Runs after kHolidaySetup, so a case can override the five-day week or delete a header that was
  // inserted there.
  std::string rows;
  // Text rather than a number because it is spliced unquoted into the summary columns: 1083.33
  // arrives there exactly as written.
  const char* salary;
  const char* pay_type;
  int holidays;
  // Columns and rows are both joined by "|", and an empty column keeps its place: C||2400 is a
  // credit without cost centre on account 2400. Where it is empty, the call must write no line.
  const char* expected;
  const char* log;
};

// The shares of the pay meet on one line per side. With 50 and 40 percent of 240.00 the first
// share is 120.00 and the last takes the remaining 120.00, not 96.00; the missing ten percent only
// shows in the log. No holidays or hourly pay end without a line and without a message.
TEST(PostHolidayAccrual, AccruesTheHolidayPayOnBothSides) {
  const char* whole = "C||2400|A1|Holiday accrual|240.0000|D||6400|A2|Holiday pay|240.0000";
  for (const HolidayCase& c : {
           // 2600 x 12 / 260 = 120.000000 a day.
           HolidayCase{"TwoHolidays", "", "2600", "M", 2, whole, ""},
           // 1083.33 x 12 / 260 = 49.999846 (to six places), twice 99.999692: 100.00.
           HolidayCase{"SharesOfOneHundredPercent",
                       CostRows("('E1', '201210', 'CC1', 33.33), ('E1', '201210', 'CC2', 33.33), "
                                "('E1', '201210', 'CC3', 33.34)"),
                       "1083.33", "M", 2,
                       "C||2400|A1|Holiday accrual|100.0000|D||6400|A2|Holiday pay|100.0000", ""},
           // The last share is the remainder: the whole pay still reaches each side.
           HolidayCase{"SharesShortOfOneHundred",
                       CostRows("('E1', '201210', 'CC1', 50), ('E1', '201210', 'CC2', 40)"), "2600", "M", 2,
                       whole, "Empcode E1 CostCtr must be 100% !"},
           HolidayCase{
               "NoCostCentreRows", CostRows(""), "2600", "M", 2, "",
               "Employee# E1 pay item PH amount 240.00 has no cost-centre rows for period 201210: not "
               "posted|Empcode E1 CostCtr must be 100% !"},
           HolidayCase{"NoHolidays", "", "2600", "M", 0, "", ""},
           HolidayCase{"HourlyPaid", "", "2600", "H", 2, "", ""},
           HolidayCase{"NoWorkingWeek", "UPDATE EMPLOYEE SET DAY_WORK_PERWEEK = 0;\n", "2600", "M", 2, "",
                       "Empcode E1 Invalid working days per week!"},
           // A control line takes the employee's own account, and both sides his department.
           HolidayCase{"ControlLine",
                       "ALTER TABLE GLLINE ADD COLUMN \"CONTROL\" CHAR(1) NOT NULL DEFAULT '';\n"
                       "UPDATE GLLINE SET CONTROL = 'X' WHERE LINE = 'PH' AND DEBIT_CREDIT = 'D';\n",
                       "2600", "M", 2,
                       "C|DEP1|2400|A1|Holiday accrual|240.0000|D|DEP1|CC9|A2|Holiday pay|240.0000", ""},
           HolidayCase{"NoCreditHeader", "DELETE FROM GLHEADER WHERE LINE = 'PH' AND DEBIT_CREDIT = 'C';\n",
                       "2600", "M", 2, "C|||A1||240.0000|D||6400|A2|Holiday pay|240.0000", ""},
       }) {
    // A new environment per case keeps the lines and messages of one case out of the next.
    WriterEnv w("BUSKALE", kHolidaySetup + c.rows,
                std::string("'") + c.pay_type + "' AS PAY_TYPE, " + c.salary + " AS NEW_SALARY");
    // The count is a member of the data module, not an argument, so it has to be set before the
    // call.
    w.data().PublicHolidayCount = c.holidays;
    w.data().PostHolidayAccrual();
    // Both checks are non-fatal: the log is compared even when the lines differ, and the remaining
    // cases still run.
    EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,GLLINE,GLDESC,AMOUNT"), c.expected) << c.name;
    EXPECT_EQ(w.Log(), c.log) << c.name;
  }
}

// The second call finds the lines of the first under the same key and adds to them: 240.00 +
// 240.00 = 480.00 on each side, still under A1 and A2.
TEST(PostHolidayAccrual, EmployeesOfOneAccountShareTheLines) {
  WriterEnv w("BUSKALE", kHolidaySetup, "'M' AS PAY_TYPE, 2600 AS NEW_SALARY");
  w.data().PublicHolidayCount = 2;
  w.data().PostHolidayAccrual();
  w.data().PostHolidayAccrual();
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLCODE,GLLINE,AMOUNT"), "C|2400|A1|480.0000|D|6400|A2|480.0000");
}

// DULMAR's hours line: "1000" of the employee's cost centre CC1, whose CTRSETUP text is MAPPED-CC1.
constexpr const char* kHoursSetup =
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('D', '1000', 'Hours worked');\n"
    "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('CC1', 'D', ' 5000 ', '1000'), "
    "('CC2', 'D', '5100', '1000'), ('CC1', 'C', '2500', '1000');\n";

struct HoursCase {
  const char* name;
  // The blanks in " CC1 " matter: the header of CC1 must be found in spite of them, just as the
  // padded header account ' 5000 ' is written as 5000.
  const char* cost_centre;
  const char* lines;
  const char* expected;
};

// The hours go to FAMOUNT and leave AMOUNT alone. A new line therefore has 0.0000 there, while the
// paid line goes from 7.3 to 7.3 + 192.7 = 200 and keeps its 3000 and its description. The credit
// header of CC1 gets no line.
TEST(PostWorkedHours, AddsPayDaysAndOvertimeHoursToTheDebitLine1000) {
  for (const HoursCase& c : {
           // 21.5 x 8.8 + 2.5 + 1.0 = 192.7; another employee's and empty overtime rows do not count.
           HoursCase{"NewLine", " CC1 ", "", "D|MAPPED-CC1|5000|1000|Hours worked|0.0000|192.7"},
           // The hours ride on the line the pay items filled; its money stays.
           HoursCase{"OnThePaidLine", "CC1",
                     "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, COST_CENTRE, GLCODE, GLLINE, GLDESC, AMOUNT, "
                     "FAMOUNT) "
                     "VALUES ('USERA', 'D', 'MAPPED-CC1', '5000', '1000', 'Salaries', 3000, 7.3);\n",
                     "D|MAPPED-CC1|5000|1000|Salaries|3000.0000|200"},
           // CC2's CTRSETUP text is empty: the code stays.
           HoursCase{"UnmappedCostCentre", "CC2", "", "D|CC2|5100|1000|Hours worked|0.0000|192.7"},
           HoursCase{"NoDebitHeader", "CC3", "", ""},
       }) {
    WriterEnv w("DULMAR", kHoursSetup,
                std::string("'") + c.cost_centre + "' AS COST_CENTRE_CODE, 21.5 AS PAYDAY");
    // An existing line must be in GLCOST before the call, with the side, cost centre, account and
    // line code of the hours, or they would have no line to join.
    w.AddRows(c.lines);
    auto& d = w.data();
    // For E1 this makes 2.5 + 1.0 = 3.5 hours, the NULL adding nothing; with the 7 of E2 the total
    // would be 199.7 instead of 192.7.
    d.adsqryOTAMT.SetSql(
        "SELECT 'E1' AS EMPCODE, '01' AS OTTYPE, 2.5 AS OTHRS UNION ALL SELECT 'E2', '01', 7 "
        "UNION ALL SELECT 'E1', '02', NULL UNION ALL SELECT 'E1', '03', 1.0");
    d.adsqryOTAMT.Open();
    d.PostWorkedHours();
    EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,GLLINE,GLDESC,AMOUNT,FAMOUNT"), c.expected) << c.name;
  }
}

}  // namespace
