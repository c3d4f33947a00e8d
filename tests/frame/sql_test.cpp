// Tests of the SQL, lookup and report helper routines against the payroll schema.
#include "frame/sql.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/data_module.h"
#include "frame/frame_test_util.h"
#include "platform/db/fixture.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/report/model.h"

namespace frame {
namespace {

// Checks the SQL text builders, the code lookup, the statement runner, the error log writer and
// the leave and pay period rules. The text builders are pure functions compared with tables of
// cases; the other routines need a database and mostly share the SqlTest fixture. There a test
// first calls Connect, usually with its own INSERT statements, and then opens tables or queries on
// the data module's one connection. Column walks a dataset from first to last and joins one field
// with "|", so a test can compare a whole column and its row order as a single text. It leaves the
// dataset at its end.
std::string Column(db::Dataset& ds, std::string_view field) {
  std::string out;
  // The separator depends on the text so far, not on the row number: values A and B give "A|B",
  // while an empty first value leaves no mark of its own.
  for (ds.First(); !ds.Eof(); ds.Next()) out += (out.empty() ? "" : "|") + ds.FieldByName(field).AsString();
  return out;
}

// Mode T answers a fixed wage condition and ignores the second argument, Q hands the second
// argument back unchanged, and the other modes here add no condition. The lower-case letters and
// "TQ" are in the table because a comparison that ignores case or looks at the first letter alone
// would pass without them.
TEST(EmployeeFilter, ModesAreComparedExactly) {
  struct Case {
    const char* mode;
    const char* expected;
  };
  const Case cases[] = {
      {"T", "and Employee.\"hide_wage\" <> 'T'"},
      {"Q", "AND EMPLOYEE.DEPARTMENT_CODE='D1'"},
      {"t", ""},
      {"q", ""},
      {"", ""},
      {"TQ", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EmployeeFilter(c.mode, "AND EMPLOYEE.DEPARTMENT_CODE='D1'"), c.expected) << c.mode;
}

// The first two fields bring their own comma when they are not "NA"; the third gets one just when
// a tail follows. So DEPARTMENT_CODE, NA, EMP_NO with an empty tail ends in EMP_NO without a
// comma, while NA, NA, EMP_NO with the tail PERIOD gives "EMP_NO,PERIOD".
TEST(BuildOrderByClause, FieldsNotNaJoinedAndTheThirdTakesACommaOnlyBeforeATail) {
  struct Case {
    const char *f1, *f2, *f3, *tail, *expected;
  };
  const Case cases[] = {
      {"DEPARTMENT_CODE", "NA", "EMP_NO", "", "ORDER BY EMPLOYEE.DEPARTMENT_CODE,EMPLOYEE.EMP_NO"},
      {"DEPARTMENT_CODE", "SECTION_CODE", "EMP_NAME", "",
       "ORDER BY EMPLOYEE.DEPARTMENT_CODE,EMPLOYEE.SECTION_CODE,EMPLOYEE.EMP_NAME"},
      {"NA", "NA", "EMP_NO", "PERIOD", "ORDER BY EMPLOYEE.EMP_NO,PERIOD"},
      {"NA", "NA", "NA", "PERIOD", "ORDER BY PERIOD"},
      {"NA", "COST_CENTRE_CODE", "NA", "", "ORDER BY EMPLOYEE.COST_CENTRE_CODE,"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildOrderByClause("EMPLOYEE.", "EMPLOYEE.", "EMPLOYEE.", c.f1, c.f2, c.f3, c.tail),
              c.expected);
  }
  // The table above passes one prefix three times, so it could not show a mix-up. Three different
  // prefixes prove that each goes with its own field, and that the tail gets none.
  EXPECT_EQ(BuildOrderByClause("A.", "B.", "C.", "X", "Y", "Z", "T"), "ORDER BY A.X,B.Y,C.Z,T");
}

// An unknown field answers an empty category instead of raising, and names are compared with their
// case. The occupation field is empty here although CodeDescription finds its OCU row, so the two
// functions must not be assumed to know the same fields.
TEST(CodeCategoryOfField, EachCodeFieldHasItsCategory) {
  EXPECT_EQ(CodeCategoryOfField("DEPARTMENT_CODE"), "DEP");
  EXPECT_EQ(CodeCategoryOfField("COST_CENTRE_CODE"), "CST");
  EXPECT_EQ(CodeCategoryOfField("COMPANY_CODE"), "COM");
  EXPECT_EQ(CodeCategoryOfField("SECTION_CODE"), "SEC");
  EXPECT_EQ(CodeCategoryOfField("CATEGORY_CODE"), "CAT");
  EXPECT_EQ(CodeCategoryOfField("OCCUPATION_CODE"), "") << "only CodeDescription knows OCU";
  EXPECT_EQ(CodeCategoryOfField("department_code"), "");
}

// Routines that read and write the database through the shared data module's connection.
class SqlTest : public ::testing::Test {
 protected:
  // Has to run before a test touches the connection: db_ is empty until then. It is not done in
  // SetUp because the tests need different rows. The data module is pointed at the fixture's
  // folder, so db_ must stay alive as long as the connection is used.
  void Connect(std::string_view rows_sql = {}) {
    db_ = frametest::PayrollDb(rows_sql);
    dm_.AdsConnection1.SetConnectPath(db_->folder().string());
    dm_.AdsConnection1.Connect();
  }
  // DataModule1 is a global pointer, and a test may aim it at dm_, which dies with the fixture.
  // Clearing it keeps a later test from following a dangling pointer, and lets the test without a
  // data module start from null.
  void TearDown() override { DataModule1 = nullptr; }

  // The order of these members matters. dm_ is built from env_.Options(), so env_ must be declared
  // first; and since members are destroyed in reverse, the data module goes before the database
  // that its connection uses.
  frametest::FrameEnv env_;
  std::unique_ptr<db::Fixture> db_;
  TDataModule1 dm_{env_.Options()};
};

// D1 exists under both DEP and OCU, so the right description proves that the category is part of
// the lookup and not the code alone. Where no row or no category is found, the code itself comes
// back, so a report still has something to print.
TEST_F(SqlTest, CodeDescriptionFindsTheCategoryOfTheFieldAndFallsBackToTheCode) {
  Connect(
      "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('DEP', 'D1', 'Finance'), ('OCU', 'D1', 'Clerk'),"
      " ('CST', 'C1', 'Head office');");
  db::Table code(dm_.AdsConnection1, "CODE");
  // Orders the table by category and then code, the pair that tells the two D1 rows apart.
  code.SetIndexFields("CATEGORY;CODE");
  code.Open();
  EXPECT_EQ(CodeDescription(code, "DEPARTMENT_CODE", "D1"), "Finance");
  EXPECT_EQ(CodeDescription(code, "OCCUPATION_CODE", "D1"), "Clerk");
  EXPECT_EQ(CodeDescription(code, "COST_CENTRE_CODE", "D1"), "D1") << "no CST row for D1";
  EXPECT_EQ(CodeDescription(code, "EMP_NO", "C1"), "C1") << "a field without a category";
  // This overload takes the field name from the component's DataField. The component's own name
  // has no part in the result: COST_CENTRE_CODE leads to CST, and CST with C1 to "Head office".
  report::Component source("ppDBText1", report::ComponentKind::kDataText);
  source.DataField = "COST_CENTRE_CODE";
  EXPECT_EQ(CodeDescription(code, source, "C1"), "Head office");
}

// Mode 0 opens the query, mode 1 executes the statement and leaves the query closed, and mode 2
// stands for the values that do neither. The steps build on each other: the count of 0 is read
// after the delete, through the same query object.
TEST_F(SqlTest, RunSqlOpensExecutesOrRunsNothingByMode) {
  Connect("INSERT INTO ERRORLOG (USERID, MSG) VALUES ('U1', 'one');");
  db::Query q(dm_.AdsConnection1);
  ASSERT_TRUE(RunSQL(q, "SELECT MSG FROM ERRORLOG", 0));
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(Column(q, "MSG"), "one");
  ASSERT_TRUE(RunSQL(q, "DELETE FROM ERRORLOG WHERE USERID = 'U1'", 1));
  EXPECT_FALSE(q.Active());
  ASSERT_TRUE(RunSQL(q, "SELECT COUNT(*) AS N FROM ERRORLOG", 0));
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
  // The table does not exist, so running this text in any way would fail. The true answer, the
  // stored text and the empty message list together show that the statement was set but not sent
  // to the engine.
  EXPECT_TRUE(RunSQL(q, "DELETE FROM NO_SUCH_TABLE", 2)) << "other modes run nothing";
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(q.Sql(), "DELETE FROM NO_SUCH_TABLE");
  EXPECT_TRUE(env_.messages.Records().empty());
}

// Covers both running modes, since opening and executing can fail separately. Each failure must
// show one message and answer false instead of letting the engine's exception through to the
// caller.
TEST_F(SqlTest, RunSqlShowsTheEngineErrorAndAnswersFalse) {
  Connect();
  db::Query q(dm_.AdsConnection1);
  EXPECT_FALSE(RunSQL(q, "DELETE FROM NO_SUCH_TABLE", 1));
  EXPECT_FALSE(RunSQL(q, "SELECT NO_SUCH_COLUMN FROM ERRORLOG", 0));
  // An assertion that ends the test, because the lines below index the first and second record.
  ASSERT_EQ(env_.messages.Records().size(), 2u);
  for (const auto& r : env_.messages.Records()) EXPECT_EQ(r.kind, ui::MessageKind::kError);
  EXPECT_NE(env_.messages.Records()[0].text.find("NO_SUCH_TABLE"), std::string::npos);
  EXPECT_NE(env_.messages.Records()[1].text.find("NO_SUCH_COLUMN"), std::string::npos);
  // Engine text reaches the user here, so the shown messages also go through the secret check.
  EXPECT_EQ(frametest::SecretLeak(env_.messages.Texts()), "");
}

// Without a third argument the row gets the UserId held in the data module's CallerParams; a given
// user replaces it for that row alone.
TEST_F(SqlTest, WriteErrorLogStampsTheRunUserOrTheGivenUser) {
  Connect();
  dm_.CallerParams.UserId = "USER0001";
  // WriteErrorLog finds the run's user through this global, not through the table's connection.
  // TearDown resets it.
  DataModule1 = &dm_;
  db::Table log(dm_.AdsConnection1, "ERRORLOG");
  log.Open();
  WriteErrorLog(log, "Pay item X has no GL mapping");
  WriteErrorLog(log, "Unable to locate Occupation Code : X Employee# E1", "SURVEY1");
  db::Query q(dm_.AdsConnection1);
  // Folds user and message of both rows into one value, so a single comparison also catches a
  // missing or an extra row.
  q.SetSql("SELECT group_concat(USERID || ':' || MSG, ';') AS R FROM ERRORLOG");
  q.Open();
  EXPECT_EQ(
      Column(q, "R"),
      "USER0001:Pay item X has no GL mapping;SURVEY1:Unable to locate Occupation Code : X Employee# E1");
}

// The global pointer is left null on purpose. A log row without a known user must raise a
// logic_error.
TEST_F(SqlTest, WriteErrorLogWithoutTheDataModuleRaises) {
  Connect();
  db::Table log(dm_.AdsConnection1, "ERRORLOG");
  log.Open();
  EXPECT_THROW(WriteErrorLog(log, "x"), std::logic_error);
}

// E3 belongs to U2 and must be left out, while E2 stays in although its HIDE_WAGE is 'T': the
// plain query does not hide wages, that takes the condition from EmployeeFilter. The query is left
// closed so that callers can still add lines.
TEST_F(SqlTest, EmployeeQueryListsTheUsersEmployeesWithEveryColumnInOrder) {
  Connect(
      "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, HIDE_WAGE, PAY_GROUP) VALUES ('E1', 'Ann', '', 'G1'),"
      " ('E2', 'Bob', 'T', 'G1'), ('E3', 'Cy', '', 'G2');"
      "INSERT INTO EMPSERV (EMP_NO, USERID, EMP_STATUS, LEN_OF_SVS_MTH, LEN_OF_SVS_YRS) VALUES"
      " ('E1', 'U1', 'A', 3, 1), ('E2', 'U1', 'B', 4, 2), ('E3', 'U2', 'C', 5, 3);");
  db::Query q(dm_.AdsConnection1);
  BuildEmployeeQuery(q, "U1");
  EXPECT_FALSE(q.Active()) << "prepared, not opened";
  q.Open();
  EXPECT_EQ(Column(q, "EMP_NO"), "E1|E2");
  EXPECT_EQ(Column(q, "EMP_STATUS"), "A|B");
  // The service length comes back under a name ending in _1, yet holds the EMPSERV values 1 and 2
  // inserted above.
  EXPECT_EQ(Column(q, "LEN_OF_SVS_YRS_1"), "1|2");

  const std::vector<std::string> expected = {"EMP_NAME",
                                             "EMP_NO",
                                             "COST_CENTRE_CODE",
                                             "IS_SEMI_MTH",
                                             "IS_CHG_FUND",
                                             "TERMINATION_DATE",
                                             "HIDE_WAGE",
                                             "PAY_TYPE",
                                             "PR_APPROVE_DATE",
                                             "PAY_GROUP",
                                             "HIRED_DATE",
                                             "FUND_LEVY",
                                             "TERMINATION_STATUS",
                                             "FWL_TO_PR_DATE",
                                             "DAY_WORK_PERWEEK",
                                             "HRS_WORK_PERYEAR",
                                             "SURNAME",
                                             "EMP_ALIAS",
                                             "DOB",
                                             "RACE_CODE",
                                             "RFUND_CODE1",
                                             "RFUND_CODE2",
                                             "DAYRATE_FMLR_CODE",
                                             "NPLRATE_FMLR_CODE",
                                             "REASON_TERMINATE_CODE",
                                             "BASE_WAGE",
                                             "MID_MTH_PERCENT",
                                             "MID_MTH_AMT",
                                             "INCREMENT",
                                             "TOT_WAGES",
                                             "BONUS_FACTOR",
                                             "SOCSO_CLASS",
                                             "SERVICE_POINT",
                                             "POINT_AMT",
                                             "EMP_PASS_ISSUE_DATE",
                                             "EMP_PASS_EXPIRY",
                                             "SVS_PERIOD",
                                             "EE_VOLNTRY_FUND",
                                             "ER_VOLNTRY_FUND",
                                             "TOTAL_SERVAMT",
                                             "LAST_PAYMENT_DATE",
                                             "SERVICE_CODE",
                                             "SVS_PERCENT",
                                             "SVS_PERIOD",
                                             "EMP_STATUS",
                                             "DEPARTMENT_CODE",
                                             "CATEGORY_CODE",
                                             "JOB_GRADE_CODE",
                                             "WIFE_WORK_STATUS",
                                             "DEPENDENT_CHILD",
                                             "SEX",
                                             "MARITAL_STATUS",
                                             "PAY_GROUP",
                                             "LEN_OF_SVS_MTH_1",
                                             "LEN_OF_SVS_YRS_1",
                                             "FWL1TOFWL2",
                                             "FWLCHGDATE"};
  std::vector<std::string> names;
  // Names are read by position because SVS_PERIOD and PAY_GROUP occur twice in the result. A
  // lookup by name could not check the repeated columns or their places.
  for (int i = 0; i < q.FieldCount(); ++i) names.push_back(q.FieldName(i));
  EXPECT_EQ(names, expected);
}

// The built text ends inside a WHERE clause, so added lines start with AND and must be in place
// before Open. The T filter removes E2, the second line removes E3, and E1 is left.
TEST_F(SqlTest, EmployeeQueryTakesTheCallersConditionLines) {
  Connect(
      "INSERT INTO EMPLOYEE (EMP_NO, HIDE_WAGE) VALUES ('E1', ''), ('E2', 'T'), ('E3', '');"
      "INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E1', 'U1'), ('E2', 'U1'), ('E3', 'U1');");
  db::Query q(dm_.AdsConnection1);
  BuildEmployeeQuery(q, "U1");
  q.Add(EmployeeFilter("T", ""));
  q.Add("AND EMPLOYEE.EMP_NO <> 'E3'");
  q.Open();
  EXPECT_EQ(Column(q, "EMP_NO"), "E1");
}

// Pasted into the SQL text, this user name would close its quote and make the condition true for
// E1. As a bound parameter it is compared as one odd name, which matches nobody.
TEST_F(SqlTest, EmployeeQueryBindsTheUserSoQuotesStayData) {
  Connect(
      "INSERT INTO EMPLOYEE (EMP_NO) VALUES ('E1');"
      "INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E1', 'U1');");
  db::Query q(dm_.AdsConnection1);
  BuildEmployeeQuery(q, "x' OR '1'='1");
  q.Open();
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.Param("USERID").AsString(), "x' OR '1'='1");
}

// Cumulative leave taken per month of one leave year.
constexpr const char* kLeaveRows =
    "INSERT INTO EMP_LVTX (FIN_PERIOD, EMPCODE, LEAVE_CODE, \"YEAR\", \"MONTH\", TXTAKE) VALUES"
    " ('2012', 'E1', 'AL', '2012', '03', 4),"  // first row of the table: no February row
    " ('2012', 'E2', 'AL', '2012', '01', 1),"
    " ('2012', 'E2', 'AL', '2012', '03', 3.5),"  // no February: January is subtracted
    " ('2012', 'E2', 'ML', '2012', '05', 2),"    // previous row is another leave code
    " ('2012', 'E3', 'AL', '2012', '01', 6),"
    " ('2012', 'E3', 'AL', '2012', '02', 7.5);";

TEST_F(SqlTest, LeaveTakenInMonthLooksBackOneRowOfTheSameCodeAndEmployee) {
  Connect(kLeaveRows);
  db::Table t(dm_.AdsConnection1, "EMP_LVTX");
  // The look-back takes the row before the one found, so the result depends on this order:
  // employee, then leave code, then month. In another order the previous row could belong to
  // someone else.
  t.SetIndexFields("FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH");
  t.Open();
  struct Case {
    const char *emp, *code, *month;
    double expected;
  };
  const Case cases[] = {
      {"E3", "AL", "1", 6},     // month 1: no look-back; "1" is padded to "01"
      {"E3", "AL", "02", 1.5},  // 7.5 - 6
      {"E2", "AL", "3", 2.5},   // 3.5 - January's 1
      {"E2", "ML", "05", 2},    // the row before is AL
      {"E1", "AL", "03", 4},    // nothing before it
      {"E1", "AL", "04", 0},    // no row for the month
  };
  for (const Case& c : cases) {
    // TXTAKE is a running total, so a month's leave is its own row less the row before it,
    // provided employee and leave code agree. The missing February of E2 shows that the previous
    // row counts, not the previous calendar month.
    EXPECT_EQ(LeaveTakenInMonth(t, "2012", c.month, c.code, c.emp), sys::Currency::FromDouble(c.expected))
        << c.emp << " " << c.code << " " << c.month;
  }
  // Called again for its side effect: the look-back moves the table to January and does not
  // return. A caller that needs the February row afterwards has to find it again.
  LeaveTakenInMonth(t, "2012", "02", "AL", "E3");
  EXPECT_EQ(t.FieldByName("MONTH").AsString(), "01") << "left on the row reached";
}

// For 2012 the limits are the start of period 201201 and the end of 201212. A last payment before
// the start excludes (LEFT_BEFORE, one day early), a payment on the start does not. Someone
// without a payment is judged by the hire date, which may fall on the last day but not after it.
// Where the group lacks the period row, as for NO_JAN_ROW and NO_PERIODS, the employee counts as
// active.
TEST_F(SqlTest, EmployeeActiveInYearByThePayGroupsFirstAndLastPeriod) {
  Connect(
      "INSERT INTO PGRP_TRX (PAY_GROUP, PERIOD, START_DATE, END_DATE) VALUES"
      " ('G1', '201201', '2012-01-01', '2012-01-31'), ('G1', '201212', '2012-12-01', '2012-12-31'),"
      " ('G2', '201212', '2012-12-01', '2012-12-31');"
      "INSERT INTO EMPLOYEE (EMP_NO, PAY_GROUP, LAST_PAYMENT_DATE, HIRED_DATE) VALUES"
      " ('PAID_IN_YR', 'G1', '2012-01-15', '2010-01-01'),"
      " ('LEFT_BEFORE', 'G1', '2011-12-31', '2010-01-01'),"
      " ('PAID_START', 'G1', '2012-01-01', '2010-01-01'),"
      " ('NEVER_PAID', 'G1', NULL, '2012-06-01'),"
      " ('HIRED_LATE', 'G1', NULL, '2013-01-01'),"
      " ('HIRED_ON_END', 'G1', NULL, '2012-12-31'),"
      " ('NO_JAN_ROW', 'G2', '2011-01-01', '2012-01-01'),"
      " ('NO_PERIODS', 'G9', '2001-01-01', '2020-01-01');");
  db::Table periods(dm_.AdsConnection1, "PGRP_TRX");
  periods.SetIndexFields("PAY_GROUP;PERIOD");
  db::Table emp(dm_.AdsConnection1, "EMPLOYEE");
  emp.Open();
  struct Case {
    const char* emp;
    bool active;
  };
  const Case cases[] = {
      {"PAID_IN_YR", true},  {"LEFT_BEFORE", false}, {"PAID_START", true}, {"NEVER_PAID", true},
      {"HIRED_LATE", false}, {"HIRED_ON_END", true}, {"NO_JAN_ROW", true}, {"NO_PERIODS", true},
  };
  for (const Case& c : cases) {
    // The function reads the current row of emp, so a failed Locate must end the test; otherwise
    // the answer would be about another employee.
    ASSERT_TRUE(emp.Locate("EMP_NO", {c.emp}));
    EXPECT_TRUE(EmployeeActiveInYear(periods, emp, 2012)) << c.emp << ": a closed period table answers true";
  }
  // Opened only now, so that the loop above meets a closed table and this one the real periods,
  // with the same cases.
  periods.Open();
  for (const Case& c : cases) {
    ASSERT_TRUE(emp.Locate("EMP_NO", {c.emp}));
    EXPECT_EQ(EmployeeActiveInYear(periods, emp, 2012), c.active) << c.emp;
  }
}

// The environment object must exist before the first call because it supplies the current secrets.
// The free function and the data module's method have to give the same answer.
TEST(GetTablePassword, ComesFromTheCurrentSecrets) {
  frametest::FrameEnv env;
  EXPECT_EQ(GetTablePassword(), frametest::kTablePassword);
  TDataModule1 dm(env.Options());
  EXPECT_EQ(dm.GetTablePassword(), GetTablePassword());
}

// A name with a quote or a ";" stays one name, and a name that is no column fails instead of being
// read as a text constant.
TEST(QuotedIdentifier, NamesOnlyAndFailsForANameThatIsNoColumn) {
  // The quote sign is the backtick, and one inside the name is doubled, which keeps the name from
  // ending early. A double quote has no meaning between backticks and stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"EMPLOYEE", "`EMPLOYEE`"},
      {"A`B", "`A``B`"},
      {"X`; DROP TABLE GLCODE; --", "`X``; DROP TABLE GLCODE; --`"},
      {"A\"B", "`A\"B`"},
  };
  for (const auto& [name, quoted] : cases) EXPECT_EQ(QuotedIdentifier(name), quoted) << name;
  auto db = db::Fixture::FromSql("CREATE TABLE T (A INTEGER);", "INSERT INTO T VALUES (1);");
  db::Connection connection(db->folder().string());
  connection.Connect();
  db::Query q(connection);
  q.SetSql("SELECT " + QuotedIdentifier("A") + " FROM " + QuotedIdentifier("T"));
  q.Open();
  // The value 1 comes from the row. Had the quoted name been taken as text, the field would hold
  // the letter A.
  EXPECT_EQ(q.Field(0).AsInteger(), 1);
  q.SetSql("SELECT " + QuotedIdentifier("NO_SUCH") + " FROM T");
  // Setting the text does not fail; the engine reports the unknown column when the query is
  // opened.
  EXPECT_THROW(q.Open(), db::Error);
}

}  // namespace
}  // namespace frame
