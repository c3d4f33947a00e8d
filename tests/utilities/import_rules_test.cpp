// The import's row rules per target, through "IMPORT": new employees (identity number, defaults, pattern,
// calendar, companion rows), bank routes, leave applications, claims, career, training and education rows.
#include "utilities/import_rules.h"

#include <gtest/gtest.h>

#include "import_fixture.h"
#include "utilities/ic_number.h"
#include "utilities/import_run.h"
#include "utilities/work_calendar.h"

namespace {

// Runs small sheets through the import form and compares the stored rows, the message texts and
// the log with values worked out from the rows seeded here. A test usually writes its column map,
// lets Import press the button, then reads the tables back as text, cells joined by '|' and rows
// by ';'. The seeds fix many expected numbers: a two-week pattern, one period in January 2012, a
// claim limit of 500 and a counter at 41. Messages gather in env_ until cleared, so a test that
// counts them after a second import clears them first. The last test calls the number reader
// directly, without a form.
constexpr const char* kRows =
    "INSERT INTO EMPLOYEE (EMP_NO, NEW_IC, DEPARTMENT_CODE, BENEFIT_SCHEME, HIRED_DATE, PAY_GROUP) VALUES "
    "('E1', 'S1234567X', 'D1', 'SCH', '2010-01-01', 'STD'), ('E2', '', 'D2', 'SCH', '2010-01-01', 'STD');\n"
    "INSERT INTO PGRP_HDR (PAY_GROUP, \"YEAR\", MON_1, TUE_1, WED_1, THU_1, FRI_1, SAT_1, SUN_1, MON_2, "
    "TUE_2, "
    "WED_2, THU_2, FRI_2, SAT_2, SUN_2, DAY_WORKPERWEEK) VALUES "
    "('STD', 2012, 'W', 'W', 'W', 'W', 'W', 'H', 'O', 'W', 'W', 'W', 'W', 'W', 'O', 'O', 5.5);\n"
    "INSERT INTO PGRP_TRX (PAY_GROUP, PERIOD, START_DATE, END_DATE) VALUES "
    "('STD', '201201', '2012-01-01', '2012-01-31');\n"
    "INSERT INTO CODE (CATEGORY, CODE, \"DESC\", MAPFIELD) VALUES ('MED', 'GP', 'General', 'MEDGP');\n"
    "INSERT INTO MEDSCH (SCHEME_CODE, CLAIM_CODE, OUT_EE, TRNNO) VALUES ('SCH', 'GP', 20, 1);\n"
    "INSERT INTO MEDTBL (TRNNO, ID, \"FROM\", \"TO\", MAX_CLAIM) VALUES (1, 1, 0, 99, 500);\n"
    "INSERT INTO LEAVESET (PERIOD, START_DATE, END_DATE) VALUES ('2012', '2012-01-01', '2012-12-31');\n"
    "INSERT INTO PAYPARA1 (\"YEAR\", PRORATE_MEDICAL) VALUES ('2012', '');\n"
    "INSERT INTO TRNNO (AUTO1) VALUES (41);\n";

// GoogleTest builds a new fixture object for each TEST_F, so the tests start from kRows again and
// can change employees, counters or even table columns without disturbing one another.
class ImportRulesTest : public utiltest::ImportFixture {
 protected:
  // The expected strings and the date bounds in the queries are written as 2012-01-07, so the
  // connection has to use that format before a test reads a date.
  ImportRulesTest() : ImportFixture(kRows) { env_.connection().SetDateFormat(db::DateFormat::kCcyyMmDd); }
  std::string Employee(const std::string& emp, const std::string& columns) {
    return env_.Rows("SELECT " + columns + " FROM EMPLOYEE WHERE EMP_NO = '" + emp + "'");
  }
  // The count comes back as text. Adding two counts joins them: two empty tables give "00" and one
  // row in both gives "11", which shows both counts in a single comparison.
  std::string Count(const std::string& table, const std::string& where) {
    return env_.Value("SELECT COUNT(*) FROM " + table + " WHERE " + where);
  }
};

// The last letter is worked out anew from the prefix and digits: S1234567X becomes S1234567/D,
// while the same digits behind T give J. F and G numbers are stored as typed with levy NONE, even
// for N4 whose nationality is SING. N5 has an approval date and gets PR.
TEST_F(ImportRulesTest, ANewEmployeesIdentityNumberIsCheckedAndRewritten) {
  Map("EMPLOYEE", {{"A", "EMP_NO"}, {"B", "NEW_IC"}, {"C", "NATIONAL_CODE"}, {"D", "PR_APPROVE_DATE"}});
  auto form = Form();
  Import(
      *form, "EMPLOYEE",
      "[['NO', 'IC', 'NAT', 'PR'], ['N1', 'S1234567X', 'SINGAPOR', None], ['N2', 'T1234567A', 'SIN', None], "
      "['N3', 'S12A45678', 'SING', None], ['N4', 'G1234567X', 'SING', None], "
      "['N5', 'S1234567', 'MAL', datetime.date(2011, 5, 1)], ['N6', 'F1234567N', '', None]]");
  struct Case {
    const char* emp;
    const char* row;  // NEW_IC, FUND_AC_NO, INCOME_TAX_AC_NO, PASSPORT_NO, FUND_LEVY
  } cases[] = {
      {"N1", "S1234567/D|S1234567.4|S1234567/D|S1234567/D|CLASS1"},
      {"N2", "T1234567/J|T1234567.0|T1234567/J||CLASS1"},
      // Invalid: the slash is put in and the row stored after the messages.
      {"N3", "S12A4567/8||||CLASS1"},
      {"N4", "G1234567X||||NONE"},
      {"N5", "S1234567/D|S1234567.4|S1234567/D||PR"},
      {"N6", "F1234567N||||NONE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emp);
    EXPECT_EQ(Employee(c.emp, "NEW_IC, FUND_AC_NO, INCOME_TAX_AC_NO, PASSPORT_NO, FUND_LEVY"), c.row);
  }
  // Only N3 raises number messages, two of them, and they come before the summary. Six rows are
  // counted because the heading is reported apart. The closing message follows here, where nothing
  // was logged; compare the next test, where a log line exists and that message is absent.
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         utilities::kInvalidIcNumber, utilities::kInvalidIcDigits,
                         "Total Record Count : 6\n6 rows stored, none refused. 1 heading row not imported. "
                         "Nothing was logged.",
                         utilities::kImportComplete}));
  // None of these columns is mapped, so the values come from the rules for new employees and not
  // from the sheet.
  EXPECT_EQ(Employee("N1",
                     "HIDE_WAGE, DAYRATE_FMLR_CODE, NPLRATE_FMLR_CODE, HRS_WORK_PERYEAR, JOB_GRADE_CODE, "
                     "LEAVE_SCHEME, BENEFIT_SCHEME, DEPARTMENT_CODE, SECTION_CODE, CATEGORY_CODE, "
                     "OCCUPATION_CODE, COST_CENTRE_CODE, PAY_TYPE, PAY_GROUP"),
            "F|1|1|2080|NONE|NONE|NONE|NONE|NONE|NONE|NONE|NONE|SN|STD");
}

// Mode 2 takes stored and new employees in one sheet: E1 is edited, N1 to N3 are added. The four
// rows differ in the conditions that decide which rules run: already stored, hired with a usable
// pay group, left in 2004, and left in 2005 with a pay group that has no header.
TEST_F(ImportRulesTest, ANewEmployeeGetsPatternCalendarAndCompanionRowsOnce) {
  Map("EMPLOYEE", {{"A", "EMP_NO"},
                   {"B", "HIRED_DATE"},
                   {"C", "DEPARTMENT_CODE"},
                   {"D", "TERMINATION_DATE"},
                   {"E", "PAY_GROUP"},
                   {"F", "HIDE_WAGE"},
                   {"G", "HRS_WORK_PERYEAR"}});
  // N1 has this row before it has an employee record. The import must add the companion rows that
  // are lacking without replacing or doubling this one, which the text "kept" proves further down.
  env_.connection().ExecScript("INSERT INTO EMPMISC (EMP_NO, CHAR1) VALUES ('N1', 'kept')");
  auto form = Form();
  Import(*form, "EMPLOYEE",
         "[['NO', 'HIRED', 'DEP', 'LEFT', 'GRP', 'HIDE', 'HRS'], "
         "['E1', datetime.date(2011, 1, 1), 'D9', None, None, 'T', 0], "
         "['N1', datetime.date(2012, 2, 1), 'D5', None, None, None, 0], "
         "['N2', datetime.date(2001, 1, 1), None, datetime.date(2004, 12, 31), None, None, None], "
         "['N3', datetime.date(2012, 2, 1), None, datetime.date(2005, 1, 31), 'NOGRP', None, None]]",
         2);
  // The edited employee gets no rule: its cells only.
  EXPECT_EQ(Employee("E1", "NEW_IC, HIDE_WAGE, DEPARTMENT_CODE, PAY_TYPE, DAY_WORK_PERWEEK"),
            "S1234567X|T|D9||0");
  EXPECT_EQ(Count("EMP_CLD", "EMP_NO = 'E1'") + Count("EMPMISC", "EMP_NO = 'E1'"), "00");
  // A new employee: its pattern, calendar and the rows it lacked; an hours cell of 0 is a value.
  EXPECT_EQ(Employee("N1", "DAY_WORK_PERWEEK, HRS_WORK_PERYEAR, HIDE_WAGE"), "5.5|0|F");
  EXPECT_EQ(env_.Rows("SELECT \"YEAR\", MON_1, SAT_1, SUN_1, SAT_2 FROM EMP_OTH WHERE EMP_NO = 'N1'"),
            "2012|W|H|O|O");
  // The only seeded period of STD runs from 1 to 31 January 2012, hence 31 days. The hire date of
  // 1 February does not shorten the calendar.
  EXPECT_EQ(Count("EMP_CLD", "EMP_NO = 'N1'"), "31");
  // Saturday 7 January tells the two pattern weeks apart: it gets O from SAT_2, not H from SAT_1.
  // So the days from Monday 2 January are read from the second week, and a slip of one week would
  // show here.
  EXPECT_EQ(
      env_.Rows("SELECT \"DATE\", WORKCODE FROM EMP_CLD WHERE EMP_NO = 'N1' AND \"DATE\" <= '2012-01-07'"
                " ORDER BY 1"),
      "2012-01-01|O;2012-01-02|W;2012-01-03|W;2012-01-04|W;2012-01-05|W;2012-01-06|W;2012-01-07|O");
  EXPECT_EQ(Count("EMPLOYMT", "EMP_NO = 'N1'"), "1");
  EXPECT_EQ(env_.Rows("SELECT CHAR1 FROM EMPMISC WHERE EMP_NO = 'N1'"), "kept");
  // The first career row takes both dates from the hire date and the department from the sheet.
  // COST_CENTRE reads NONE although the sheet has no such column.
  EXPECT_EQ(env_.Rows("SELECT EMP_CODE, PROGRESSION_DATE, PAY_EFFECTIVE_DATE, DEPARTMENT, COST_CENTRE FROM "
                      "EMP_PROS WHERE EMP_CODE = 'N1'"),
            "N1|2012-02-01|2012-02-01|D5|NONE");
  // Left in 2004: defaults only.
  EXPECT_EQ(Employee("N2", "HIDE_WAGE, DEPARTMENT_CODE, HRS_WORK_PERYEAR"), "F|NONE|2080");
  // N2 left on 31 December 2004 and N3 on 31 January 2005, so the two rows stand on either side of
  // the cut-off for companion rows.
  for (const char* table : {"EMPLOYMT", "EMPMISC", "EMP_OTH", "EMP_CLD"})
    EXPECT_EQ(Count(table, "EMP_NO = 'N2'"), "0") << table;
  EXPECT_EQ(Count("EMP_PROS", "EMP_CODE = 'N2'"), "0");
  // Left in 2005, with a pay group without a header: the message, no pattern or calendar, companion rows.
  EXPECT_EQ(Employee("N3", "DAY_WORK_PERWEEK"), "0");
  EXPECT_EQ(Count("EMP_OTH", "EMP_NO = 'N3'") + Count("EMP_CLD", "EMP_NO = 'N3'"), "00");
  EXPECT_EQ(Count("EMPLOYMT", "EMP_NO = 'N3'") + Count("EMPMISC", "EMP_NO = 'N3'"), "11");
  // A missing weekly setup is a warning, not a refusal: N3 still counts among the 4 stored rows.
  // The box puts the employee list on a new line, while the log keeps it on the same line after a
  // space.
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         std::string(utilities::kWeeklySetupMissing) + "\nEmployees : N3",
                         "Total Record Count : 4\n4 rows stored, none refused. 1 heading row not imported. "
                         "The log window lists 1 line."}));
  EXPECT_EQ(form->Context().LogLines,
            std::vector<std::string>{std::string(utilities::kWeeklySetupMissing) + " Employees : N3"});
}

// New employees whose pay group has no weekly setup are named in one message after the run (the first 20),
// and all of them in the log, instead of one message per employee.
TEST_F(ImportRulesTest, NewEmployeesWithoutAWeeklySetupAreNamedInOneMessage) {
  Map("EMPLOYEE", {{"A", "EMP_NO"}, {"B", "PAY_GROUP"}});
  std::string sheet = "[['NO', 'GRP']";
  std::string first20, all;
  // Two employees more than the 20 the message names, so the list has to be cut and the remainder
  // counted.
  for (int i = 1; i <= 22; ++i) {
    const std::string emp = "N" + std::to_string(i);
    sheet += ", ['" + emp + "', 'NOGRP']";
    (i <= 20 ? first20 : all) += (i == 1 ? "" : ", ") + emp;
  }
  // Until here all holds just the tail ", N21, N22". Putting first20 in front gives the full list
  // for the log, and first20 itself stays as the part shown in the message.
  all = first20 + all;
  auto form = Form();
  Import(*form, "EMPLOYEE", sheet + "]", 2);
  EXPECT_EQ(Count("EMPLOYEE", "PAY_GROUP = 'NOGRP'"), "22");
  // An ASSERT, because the next check reads the first element: with an empty list the test must
  // end here instead of indexing past it.
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[0],
            std::string(utilities::kWeeklySetupMissing) + "\nEmployees : " + first20 + " and 2 more");
  EXPECT_EQ(form->Context().LogLines,
            std::vector<std::string>{std::string(utilities::kWeeklySetupMissing) + " Employees : " + all});
}

// A row that cannot be stored takes its calendar and companion rows with it, and the rows around it.
TEST_F(ImportRulesTest, ARefusedEmployeeLeavesNoCompanionRows) {
  Map("EMPLOYEE", {{"A", "EMP_NO"}});
  auto form = Form();
  // Mode 0 appends: E1 clashes with the stored employee.
  Import(*form, "EMPLOYEE", "[['NO'], ['E1'], ['N1']]");
  for (const char* table : {"EMPLOYMT", "EMPMISC", "EMP_OTH", "EMP_CLD"})
    EXPECT_EQ(Count(table, "EMP_NO = 'E1'"), "0") << table;
  EXPECT_EQ(Count("EMP_PROS", "EMP_CODE = 'E1'"), "0");
  // N1 is valid and stands after the refused row, yet it is not stored either: one refusal undoes
  // the import as a whole.
  EXPECT_EQ(Count("EMP_CLD", "EMP_NO = 'N1'") + Count("EMPLOYEE", "EMP_NO = 'N1'"), "00");
  ASSERT_EQ(Texts().size(), 1u);
  // Sheet rows are counted from 1 with the heading included, so the first data row is row 2 and
  // its key cell is A2.
  EXPECT_NE(Texts()[0].find(" Row : 2 Cell : A2 Value : E1"), std::string::npos) << Texts()[0];
  // A rule naming a column the table lacks fails each row the same way.
  env_.connection().ExecScript("ALTER TABLE EMPLOYEE DROP COLUMN HIDE_WAGE");
  // Without this the refusal of E1 would still be in the list and the count of 1 below would fail.
  env_.messages.Clear();
  Import(*form, "EMPLOYEE", "[['NO'], ['N2']]");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("HIDE_WAGE"), std::string::npos) << Texts()[0];
  // HIDE_WAGE is not on the sheet, so the error has no cell of its own. The message still leads
  // the user to the row through its key cell A2.
  EXPECT_NE(Texts()[0].find(" Row : 2 Cell : A2 Value : N2"), std::string::npos) << Texts()[0];
  EXPECT_EQ(Count("EMPLOYEE", "EMP_NO = 'N2'") + Count("EMPLOYMT", "EMP_NO = 'N2'"), "00");
}

// The optional route columns are added first, because the base table lacks them and the rules have
// nowhere to write without them. The sheet holds one row for each case: a domestic code to
// translate, an empty bank code, a swift code, and a bank-to-bank text alone.
TEST_F(ImportRulesTest, BankRowsAreRoutedAndCarriedToTheEmployee) {
  for (const char* column : {"ROUTE_MTD", "INTER_BANK_ROUTE_MTD", "BANK_TO_BANK1"})
    env_.AddOptionalColumn("EMP_BNK", column);
  // The percent of 40 gives the empty bank code something to clear; the row must end at 0 and not
  // at the 100 the other rows get.
  env_.connection().ExecScript(
      "INSERT INTO EMP_BNK (EMP_CODE, BANK_CODE, PERCENT, ROUTE_MTD) VALUES ('E2', 'E2', 40, '')");
  Map("EMP_BNK", {{"A", "EMP_CODE"},
                  {"B", "BANK_CODE"},
                  {"C", "ROUTE_MTD"},
                  {"D", "INTER_BANK_ROUTE_MTD"},
                  {"E", "INTER_BANK_SWIFTCODE"},
                  {"F", "BANK_TO_BANK1"},
                  {"G", "DESCR1"},
                  {"H", "BANK_ID"},
                  {"I", "BANK_AC_NO"},
                  {"J", "BANK_BRANCH"}});
  auto form = Form();
  Import(*form, "EMP_BNK",
         "[['E', 'B', 'R', 'I', 'S', 'T', 'D', 'ID', 'AC', 'BR'], "
         "['E1', 'DBS', 'so', 'sort', None, None, None, '7171', '999', '010'], "
         "['E2', ' ', 'so', 'sort', None, None, None, '7375', '888', '020'], "
         "['E9', 'OCBC', 'GIRO', 'X', 'ABCDSGSG', None, 'abroad', '7348', '777', '030'], "
         "['E8', 'UOB', None, 'X', None, 'B2B', None, '7375', '666', '040']]");
  // For E1 the typed so and sort become SC, but E2 with its blank bank code keeps them as typed.
  // E8 and E9 both get IS; only E9, which also has a swift code and a description, has its bank id
  // 7348 replaced by 9999. Neither has an employee record, and both are stored all the same.
  EXPECT_EQ(env_.Rows("SELECT EMP_CODE, PERCENT, ROUTE_MTD, INTER_BANK_ROUTE_MTD, BANK_ID FROM EMP_BNK "
                      "ORDER BY EMP_CODE"),
            "E1|100|SC|SC|7171;E2|0|so|sort|7375;E8|100|IS|IS|7375;E9|100|IS|IS|9999");
  EXPECT_EQ(Employee("E1", "BANK_ID, BANK_AC_NO, BANK_BRANCH_CODE"), "7171|999|010");
  // An empty bank code: only the percent is cleared, the employee keeps its bank.
  EXPECT_EQ(Employee("E2", "BANK_ID, BANK_AC_NO, BANK_BRANCH_CODE"), "||");
}

// In the test above, the row with this swift code gets route IS. Here the table has no route
// columns, so the rule must pass over them: the row is stored with percent 100 and the account
// still reaches the employee.
TEST_F(ImportRulesTest, BankRowsWithoutTheOptionalColumns) {
  Map("EMP_BNK", {{"A", "EMP_CODE"}, {"B", "BANK_CODE"}, {"C", "BANK_AC_NO"}, {"D", "INTER_BANK_SWIFTCODE"}});
  auto form = Form();
  Import(*form, "EMP_BNK", "[['E', 'B', 'AC', 'S'], ['E1', 'DBS', '999', 'ABCDSGSG']]");
  EXPECT_EQ(env_.Rows("SELECT EMP_CODE, PERCENT, BANK_AC_NO FROM EMP_BNK"), "E1|100|999");
  EXPECT_EQ(Employee("E1", "BANK_AC_NO"), "999");
}

TEST_F(ImportRulesTest, LeaveApplicationsBecomeDayRowsAlsoAfterALeaveBalanceImport) {
  auto form = Form();
  // The leave balance import first, in the same window: the day rows still go to LEAV_TRX.
  Import(*form, "EMPLVTX", "[['A'], ['E1', 'AL', 2, 14, 16, 1, 15]]");
  EXPECT_EQ(Count("EMP_LVTX", "EMPCODE = 'E1'"), "1");
  Map("EMPLEAVE", {{"A", "EMPCODE"},
                   {"B", "LEAVE_CODE"},
                   {"C", "START_DATE"},
                   {"D", "END_DATE"},
                   {"E", "DAY"},
                   {"F", "HOUR"}});
  const std::string sheet =
      "[['E', 'L', 'S', 'T', 'D', 'H'], "
      "['E1', 'AL', datetime.date(2012, 3, 2), datetime.date(2012, 3, 5), 2.5, 0], "
      "['E1', 'SL', datetime.date(2012, 3, 6), datetime.date(2012, 3, 6), 0, 3]]";
  // An application is spread over calendar days from its start date, weekends included: 2.5 days
  // give 1, 1 and 0.5 on 2, 3 and 4 March, and the end date of 5 March gets no row. Leave in hours
  // gives one row with 0 days and 3 hours. The day rows carry the ID of their application, 2 or 3.
  const char* kDays =
      "AL|2012-03-02|2|2012|03|201203|E|1|0|Y|C;AL|2012-03-03|2|2012|03|201203|E|1|0|Y|C;"
      "AL|2012-03-04|2|2012|03|201203|E|0.5|0|Y|C;SL|2012-03-06|3|2012|03|201203|E|0|3|Y|C";
  const std::string days_sql =
      "SELECT LEAVE_CODE, \"DATE\", ID, \"YEAR\", \"MONTH\", PERIOD, CYCLE, \"DAY\", \"HOUR\", APPROVED, "
      "C_L_TYPE FROM LEAV_TRX WHERE EMPCODE = 'E1' ORDER BY \"DATE\"";
  Import(*form, "EMPLEAVE", sheet);
  EXPECT_EQ(env_.Rows(days_sql), kDays);
  EXPECT_EQ(env_.Rows("SELECT LEAVE_CODE, ID FROM EMPLEAVE ORDER BY ID"), "AL|2;SL|3");
  // Imported again: the same day rows, edited.
  Import(*form, "EMPLEAVE", sheet);
  // The mode is still 0, which for EMPLOYEE refuses a stored key. Leave applications are edited
  // instead, and keep their IDs.
  EXPECT_EQ(env_.Rows(days_sql), kDays);
  // The condition "1" is true for every row, so this counts the whole table: still just the
  // balance row, with no day rows gone astray.
  EXPECT_EQ(Count("EMP_LVTX", "1"), "1");
}

// Batch B1 already holds a claim of 9 that is not on the sheet. It must be gone after the import,
// while B2 stays.
TEST_F(ImportRulesTest, ClaimsOfABatchWithTheSplitOff) {
  env_.connection().ExecScript(
      "INSERT INTO MEDICAL (EMPCODE, BATCH, CLAIM_AMOUNT) VALUES ('E1', 'B1', 9), ('E2', 'B2', 7)");
  Map("MEDICAL", {{"A", "EMPCODE"},
                  {"B", "MEDICAL_CODE"},
                  {"C", "CLAIM_AMOUNT"},
                  {"D", "EMPLOYER_AMOUNT"},
                  {"E", "ALLW_DED_CODE"},
                  {"F", "SECTOR_CODE"}});
  const std::string sheet =
      "[['E', 'M', 'C', 'ER', 'A', 'S'], ['E1', 'GP', 100, None, None, None], ['E2', 'GP', 50, 0, 'OWN', "
      "'Pri'], "
      "['E2', 'XX', 30.25, 20, None, None]]";
  const std::string claims_sql =
      "SELECT EMPCODE, MEDICAL_CODE, EMPLOYER_AMOUNT, EMPLOYER_PERCENT, ALLW_DED_CODE, PERIOD_TO_TRANSFER, "
      "CYCLE, CYEAR, HOSP_CLINIC, DIAGNOSIS, SECTOR_CODE, CLAIM_APPROVED FROM MEDICAL WHERE BATCH = 'B1' "
      "ORDER BY EMPCODE, MEDICAL_CODE";
  // An empty employer amount becomes the full claim, 100 at 100 percent, but a typed 0 stays 0.
  // The code MEDGP comes from the MAPFIELD of GP in CODE; a typed code such as OWN wins, and XX,
  // which has no CODE row, gets none.
  const char* kClaims =
      "E1|GP|100|100|MEDGP|201203|E|2012|NONE|NONE|NONE|True;E2|GP|0|0|OWN|201203|E|2012|NONE|NONE|Pri|True;"
      "E2|XX|20|0||201203|E|2012|NONE|NONE|NONE|True";
  auto form = Form();
  // The second run shows that a batch is replaced and not appended to: the same three rows remain
  // and the total is again 100 + 50 + 30.25 = 180.25.
  for (int run = 0; run < 2; ++run) {
    env_.messages.Clear();
    Import(*form, "MEDICAL", sheet, 0, "B1");
    EXPECT_EQ(env_.Rows(claims_sql), kClaims);
    EXPECT_EQ(Texts().front(),
              "Total Record Count : 3 Total Claim $ 180.25\n3 rows stored, none refused. 1 heading row not "
              "imported. Nothing was logged.");
  }
  // A re-import that stops on a cell keeps the batch as it was.
  Import(*form, "MEDICAL", "[['E'], ['E1', 'GP', 'abc']]", 0, "B1");
  EXPECT_EQ(env_.Rows(claims_sql), kClaims);
  EXPECT_EQ(Count("MEDICAL", "BATCH = 'B2'"), "1");
}

// The employee's part is 20 percent of 200, so the employer's share would be 160. The approved
// claim of 450 leaves 50 of the 500 limit, so the employer pays 50, the employee 150, and the
// percent stored is 50 / 200 = 25.
TEST_F(ImportRulesTest, AClaimWithTheSplitOnPaysWhatIsLeftOfTheEntitlement) {
  env_.connection().ExecScript(
      "INSERT INTO MEDICAL (EMPCODE, MEDICAL_CODE, MEDICAL_DATE, BATCH, CLAIM_AMOUNT, EMPLOYER_AMOUNT, "
      "CLAIM_APPROVED) VALUES ('E1', 'GP', '2012-02-01', 'B0', 450, 450, 1)");
  Map("MEDICAL", {{"A", "EMPCODE"},
                  {"B", "MEDICAL_CODE"},
                  {"C", "CLAIM_AMOUNT"},
                  {"D", "MEDICAL_DATE"},
                  {"E", "PATIENT_TYPE"},
                  {"F", "SECTOR_CODE"}});
  auto form = Form();
  // Has to be set before Import presses the button; the batch test above leaves it alone and gets
  // the unsplit amounts.
  form->Context().ClaimSplit = "T";
  Import(*form, "MEDICAL",
         "[['E', 'M', 'C', 'D', 'P', 'S'], ['E1', 'GP', 200, datetime.date(2012, 3, 10), 'O', "
         "'Gov']]",
         0, "B1");
  // Entitlement 500 less 450 used: 50 of the 160 share.
  EXPECT_EQ(env_.Rows("SELECT EMPLOYER_AMOUNT, EMPLOYEE_AMOUNT, EMPLOYER_PERCENT, IS_ALLOWANCE, CYEAR, BATCH "
                      "FROM MEDICAL WHERE BATCH = 'B1'"),
            "50|150|25|True|2012|B1");
}

TEST_F(ImportRulesTest, CareerRowsStartFromTheLatestRow) {
  for (const char* column :
       {"OLD_CATEGORY", "OLD_DIVISION", "OLD_DEPARTMENT", "OLD_OCCUPATION", "OLD_SECTION", "OLD_COMPANY",
        "OLD_COST_CENTRE", "OLD_JOBGRADE", "OLD_GRADE", "OLD_PROGRESSION", "OLD_SCALE"})
    env_.AddOptionalColumn("EMP_PROS", column);
  // The later row is inserted first and the older one second, so code that took the last inserted
  // row instead of the latest would bring in D0 and CO0 and fail.
  env_.connection().ExecScript(
      "INSERT INTO EMP_PROS (EMP_CODE, PROGRESSION_DATE, PAY_EFFECTIVE_DATE, ID, DEPARTMENT, COMPANY, GRADE, "
      "CODE, SALARY_SCALE, NEW_SALARY, AIPERCENT, REASONS) VALUES "
      "('E1', '2011-05-01', '2011-05-01', 2, 'D1', 'CO', 'G1', 'P1', 'SC1', 3000, 5, 'promotion'), "
      "('E1', '2010-01-01', '2010-01-01', 1, 'D0', 'CO0', 'G0', 'P0', 'SC0', 2000, 3, 'hired')");
  Map("EMP_PROS", {{"A", "EMP_CODE"}, {"B", "PAY_EFFECTIVE_DATE"}, {"C", "NEW_SALARY"}, {"D", "DEPARTMENT"}});
  auto form = Form();
  Import(*form, "EMP_PROS",
         "[['E', 'P', 'S', 'D'], ['E1', datetime.date(2012, 3, 1), 3500, 'D2'], "
         "['E9', datetime.date(2012, 3, 1), 100, None]]");
  // Cells win over the earlier row: department D2 and salary 3500 are new, company and grade are
  // carried over, and the OLD_ columns keep the earlier D1, CO, P1 and SC1. The increment percent
  // and the reason belong to the earlier change, so they are not carried over.
  EXPECT_EQ(env_.Rows("SELECT PROGRESSION_DATE, DEPARTMENT, COMPANY, GRADE, NEW_SALARY, AIPERCENT, REASONS, "
                      "OLD_DEPARTMENT, OLD_COMPANY, OLD_PROGRESSION, OLD_SCALE, SALTYPE, PERCENT, CATEGORY, "
                      "OCCUPATION FROM EMP_PROS WHERE EMP_CODE = 'E1' AND PAY_EFFECTIVE_DATE = '2012-03-01'"),
            "2011-05-01|D2|CO|G1|3500|0||D1|CO|P1|SC1|M|100||");
  // The employee gets "NONE" in its empty company and job grade.
  EXPECT_EQ(Employee("E1", "COMPANY_CODE, JOB_GRADE_CODE"), "NONE|NONE");
  // No earlier row and no employee: the cells alone.
  EXPECT_EQ(env_.Rows("SELECT NEW_SALARY, SALTYPE, PERCENT, GRADE FROM EMP_PROS WHERE EMP_CODE = 'E9'"),
            "100||0|");
}

// Three targets share one window, so their maps must stay apart by table name. The sheets leave
// most columns out, which leaves those to the rules.
TEST_F(ImportRulesTest, TrainingEducationAndPlanRows) {
  Map("TRAINING", {{"A", "EMP_CODE"}, {"B", "TOTAL_COST"}, {"C", "COURSE_CODE"}});
  Map("EDUCATE", {{"A", "EDUCATION"}, {"B", "MAJOR"}});
  Map("TRN_PLAN", {{"A", "START_DATE"}});
  auto form = Form();
  Import(*form, "TRAINING", "[['E', 'T', 'C'], ['E1', 300, None], ['E9', 10, 'C1']]");
  // An empty course becomes NONE while C1 stays. The department is taken from the employee: D1 for
  // E1, and nothing for E9, who has no employee record but whose row is stored.
  EXPECT_EQ(env_.Rows("SELECT EMP_CODE, \"YEAR\", EMPLOYER_PERCENT, EMPLOYER_AMOUNT, SPONSER, COURSE_CODE, "
                      "CERTIFICATE, INST_CODE, DEPARTMENT, APPROVED FROM TRAINING ORDER BY EMP_CODE"),
            "E1|2004|100|300|CO|NONE|NONE|NONE|D1|True;E9|2004|100|10|CO|C1|NONE|NONE||True");
  Import(*form, "EDUCATE", "[['E', 'M'], ['DEG', 'ENG'], ['DIP', None]]");
  // IDs come from the counter in TRNNO: it stands at 41, so the rows get 42 and 43, and the
  // counter must end on the last number given out. SELECT * ties this text to the table's column
  // order, so a new column changes it.
  EXPECT_EQ(env_.Rows("SELECT * FROM EDUCATE ORDER BY ID"),
            "42|DEG|NONE|ENG|NONE|NONE|O|F|F;43|DIP|NONE|NONE|NONE|NONE|O|F|F");
  EXPECT_EQ(env_.Value("SELECT AUTO1 FROM TRNNO"), "43");
  Import(*form, "TRN_PLAN", "[['S'], [datetime.date(2012, 7, 15)]]");
  // Year and month are derived from the start date; the month is a plain 7, without a leading
  // zero.
  EXPECT_EQ(env_.Rows("SELECT START_DATE, DYEAR, DMONTH FROM TRN_PLAN"), "2012-07-15|2012|7");
}

// A number's text is read whole or refused, the same whichever reader takes it: a leading '+', a value
// beyond a double, one below its least and texts that only begin with a number.
TEST(ImportNumberText, TextsAtTheEdgesOfTheReaders) {
  const db::ColumnDef money{"AMT", db::ColumnKind::kMoney, 0, false};
  const db::ColumnDef whole{"ID", db::ColumnKind::kInteger, 0, false};
  // The column is held by reference, so money and whole must be declared before the table and
  // outlive it. Plain decimals for a money column keep their text, as "+5" and "1." do, while an
  // exponent is worked out: "-.5e1" gives "-5". A whole-number column is rewritten, so "+7" gives
  // "7".
  const struct {
    const db::ColumnDef& column;
    const char* text;
    const char* stored;  // or, after '!', a part of the refusal
  } cases[] = {
      {money, "+5", "+5"},
      {money, "1.", "1."},
      {money, ".5", ".5"},
      {money, "-.5e1", "-5"},
      {money, " 2.5e1 ", "25"},
      {money, "1e-400", "0"},
      {money, "1e400", "!is too large"},
      {money, "-1e400", "!is too large"},
      {money, "1e", "!is not a number"},
      {money, "1e+", "!is not a number"},
      {money, "--1", "!is not a number"},
      {money, "+-1", "!is not a number"},
      {money, ".", "!is not a number"},
      {money, "-", "!is not a number"},
      {money, "e5", "!is not a number"},
      {money, "1e5e", "!is not a number"},
      {money, "1.2.3", "!is not a number"},
      {whole, "+7", "7"},
      {whole, "7.", "7"},
      {whole, "1e3", "1000"},
      {whole, "-0", "0"},
      {whole, "2.5", "!is not a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The mark '!' selects the refusal branch; no number's stored text begins with it, so the two
    // kinds of case cannot be confused.
    if (c.stored[0] != '!') {
      EXPECT_EQ(utilities::ImportNumberText(c.column, c.text), c.stored);
      continue;
    }
    try {
      utilities::ImportNumberText(c.column, c.text);
      // Reached only when nothing was thrown. It records the failure and lets the loop go on, so
      // the remaining texts are still tried.
      ADD_FAILURE() << "not refused";
    } catch (const db::Error& e) {
      // Adding 1 skips the '!' mark. Only a part of the message is compared, so its other wording
      // may change.
      EXPECT_NE(std::string(e.what()).find(c.stored + 1), std::string::npos) << e.what();
    }
  }
}

}  // namespace
