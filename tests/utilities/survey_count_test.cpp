// The labour market survey's counting into the user's P_HIST3 cells, on eight employees whose cells
// are worked out by hand.
#include "utilities/survey_count.h"

#include <gtest/gtest.h>

#include "utilities_test_util.h"

namespace utilities {
namespace {

// Survey year 2012: reference date 31.03.12, period 01.04.12 to 30.06.12.
//  E1 citizen hired on the reference date, full-time, 5.5 days, overtime, sick leave, age 40
//  E2 PR approved after the reference date, hired on the period start, 6.5 days of leave, age 55
//  E3 PR, part-time, hospitalised, overtime amount 0, age 62
//  E4 citizen leaver in the period, retrenched (C4); E5 citizen leaver on the period end, resigned (C1)
//  E6 PR terminated after the period end, no EMPLOYMT row, age 39.5
//  E7 foreigner hired in the period with an occupation code missing from "OCU", pay group unmapped
//  E8 foreigner, full-time, no overtime row
//  E9 belongs to another user's selection; E10 left before the period; E11 joins after it
constexpr const char* kRows =
    "INSERT INTO EMPLOYEE (EMP_NO, OCCUPATION_CODE, FUND_LEVY, PR_APPROVE_DATE, HIRED_DATE, TERMINATION_DATE,"
    " REASON_TERMINATE_CODE, PAY_GROUP, LEAVE_SCHEME, DAY_WORK_PERWEEK) VALUES"
    " ('E1', 'PRO', 'CLASS1', NULL, '2012-03-31', NULL, '', 'G5', 'S1', 5.5),"
    " ('E2', 'CLK', 'PR', '2012-05-01', '2012-04-01', NULL, '', 'G6', 'S2', 5),"
    " ('E3', 'OPR', 'PR_ER', '2001-01-01', '2010-01-01', NULL, '', 'G5', 'S1', 3),"
    " ('E4', 'PRO', 'CLASS1', NULL, '2008-01-01', '2012-05-15', 'RET', 'G5', 'S1', 5),"
    " ('E5', 'CLK', 'CLASS1', NULL, '2011-01-01', '2012-06-30', 'RES', 'G5', 'S1', 5),"
    " ('E6', 'OPR', 'PR', '2000-01-01', '2005-06-01', '2012-07-15', 'RES', 'G5', 'S1', 6),"
    " ('E7', 'ZZZ', 'SP', NULL, '2012-05-01', NULL, '', 'G9', '', 0),"
    " ('E8', 'CLK', 'WP', NULL, '2011-01-01', NULL, '', 'G5', 'S1', 5),"
    " ('E9', 'PRO', 'CLASS1', NULL, '2011-01-01', NULL, '', 'G5', 'S1', 5),"
    " ('E10', 'PRO', 'CLASS1', NULL, '2011-01-01', '2012-03-15', 'RES', 'G5', 'S1', 5),"
    " ('E11', 'PRO', 'CLASS1', NULL, '2012-07-01', NULL, '', 'G5', 'S1', 5);"
    "INSERT INTO EMPSERV (EMP_NO, USERID, AGE) VALUES ('E1', 'U1', 40), ('E2', 'U1', 55), ('E3', 'U1', 62),"
    " ('E4', 'U1', 62), ('E5', 'U1', 30), ('E6', 'U1', 39.5), ('E7', 'U1', 30), ('E8', 'U1', 45),"
    " ('E9', 'U2', 30), ('E10', 'U1', 30), ('E11', 'U1', 30);"
    "INSERT INTO EMPLOYMT (EMP_NO, TENURE_SERV) VALUES ('E1', 'FT'), ('E2', 'FT'), ('E3', 'PT'), ('E8', "
    "'FT');"
    "INSERT INTO CODE (CATEGORY, CODE, APY_MSG, N1CLAIM) VALUES"
    " ('OCU', 'PRO', 'COL_VAL1', 'COL_VAL1'), ('OCU', 'CLK', 'COL_VAL2', 'COL_VAL2'),"
    " ('OCU', 'OPR', 'COL_VAL3', 'COL_VAL2'), ('TER', 'RES', 'C1', ''), ('TER', 'RET', 'C4', ''),"
    " ('TEN', 'FT', 'COL_VAL1', ''), ('TEN', 'PT', 'COL_VAL2', ''), ('GR#', 'G5', '2', ''), ('GR#', 'G6', "
    "'6', '');"
    "INSERT INTO LEAVESET (PERIOD, SCHEME, START_DATE, END_DATE, CATEGORY) VALUES"
    " ('2012', 'A', '2012-01-01', '2012-12-31', 'L'), ('2012', 'B', '2012-01-01', '2012-12-31', 'C');"
    // S1: 7 days up to 2 years, 14 from 3 years on; the sick leave row is no annual leave.
    "INSERT INTO ALLOCATE (CODE, \"FROM\", \"TO\", ENTILEMENT, LEAVE_CODE) VALUES ('S1', 0, 2, 7, ''),"
    " ('S1', 3, 0, 14, 'ANNU'), ('S1', 0, 99, 30, 'SICK'), ('S2', 0, 99, 6.5, '');"
    "INSERT INTO LEAV_TRX (EMPCODE, LEAVE_CODE, \"DATE\", \"DAY\", APPROVED) VALUES"
    " ('E1', 'SICK', '2012-05-02', 1.5, 'Y'), ('E1', 'SICK', '2012-05-20', 0.5, 'Y'),"
    " ('E1', 'SICK', '2012-05-21', 1, 'N'), ('E1', 'SICK', '2012-07-05', 1, 'Y'), ('E3', 'HOSP', "
    "'2012-06-10', 3, 'Y');"
    "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, OTAMT) VALUES ('201206', 'M', 'E1', 50), ('201206', 'E', "
    "'E1', 50),"
    " ('201205', 'E', 'E8', 80), ('201206', 'E', 'E3', 0);"
    "INSERT INTO P_DTRXOT (PERIOD, CYCLE, EMPCODE, OTHRS) VALUES ('201206', 'M', 'E1', 3.5), ('201206', 'E', "
    "'E1', 1.25),"
    " ('201206', 'E', 'E2', 9);"
    "INSERT INTO P_HIST3 (USERID, DEPT_CODE, CAT_CODE, COL_VAL1) VALUES ('OTHER', 'PART1_a', 'C', 5), "
    "('SURV', 'OLD', '', 9);"
    "INSERT INTO ERRORLOG (USERID, MSG) VALUES ('OTHER', 'kept'), ('SURV', 'old');";

// DEPT|CAT|CST|COL_VAL1|COL_VAL2|COL_VAL3|COL_VAL4 of every row of SURV, in key order.
constexpr const char* kExpectedCells =
    "F|F||0|1|0|0;"
    "L|L||1|3|0|0;"
    "L40|L||0|1|0|0;"
    "L55|L||1|0|0|0;"
    "L62|L||0|1|0|0;"
    "L63|L||0|1|0|0;"
    "PART1_a|C||2|1|0|3;"
    "PART1_a|F||0|1|0|1;"
    "PART1_a|L||0|0|2|2;"
    "PART1_a|T||2|2|2|6;"
    "PART1_b|F||0|1|0|1;"
    "PART1_b|T||0|1|0|1;"
    "PART1_c|C||1|1|0|2;"
    "PART1_c|C1|C|0|1|0|1;"
    "PART1_c|C4|C|1|0|0|1;"
    "PART1_c|T||1|1|0|2;"
    "PART1_c1|C1|L|0|1|0|1;"
    "PART1_c1|L||0|1|0|1;"
    "PART1_c1|T||0|1|0|1;"
    "PART1_c4|C||1|0|0|1;"
    "PART1_c4|C4|C|1|0|0|1;"
    "PART1_c4|T||1|0|0|1;"
    "PART1_d|||1|2|2|5;"
    "PART2_a|||5|1|0|0;"
    "PART2_b|||172|24|0|0;"
    "PART2_c|||1|0|0|0;"
    "PART2_d|||4.75|0|0|0;"
    "PART4_1|2||1|1|2|4;"
    "PART4_1|6||0|1|0|1;"
    "PART4_2|3||1|1|1|3;"
    "PART4_a1|||1|0|0|0;"
    "PART4_a2|||2|0|0|0;"
    "PART4_b1|||0|0|1|0;"
    "PART4_b2|||0|0|3|0;"
    "T|T||1|4|0|0";

constexpr const char* kCellsSql =
    "SELECT DEPT_CODE, CAT_CODE, CST_CODE, COL_VAL1, COL_VAL2, COL_VAL3, COL_VAL4 FROM P_HIST3"
    " WHERE USERID = 'SURV' ORDER BY DEPT_CODE, CAT_CODE, CST_CODE";

class SurveyCountTest : public ::testing::Test {
 protected:
  void SetUp() override { env_ = std::make_unique<utiltest::UtilitiesEnv>(kRows); }

  SurveyRun Run2012() const {
    SurveyRun run;
    run.UserId = "SURV";
    run.SelectionUserId = "U1";
    run.Dates = InitialSurveyDates(2012);
    run.Dates.LeaveFrom = sys::Date::FromYmd(2012, 4, 1);
    run.Dates.LeaveTo = sys::Date::FromYmd(2012, 6, 30);
    return run;
  }
  int64_t Count(const SurveyRun& run) {
    SurveyCount count(env_->connection(), run);
    int64_t employees = -1;
    last_ = count.Run([&](int64_t n) { employees = n; });
    return employees;
  }
  SurveyCountResult last_;

  std::unique_ptr<utiltest::UtilitiesEnv> env_;
};

TEST_F(SurveyCountTest, InitialDatesAreTheSecondQuarter) {
  const SurveyDates d = InitialSurveyDates(2012);
  EXPECT_EQ(d.Reference, sys::Date::FromYmd(2012, 3, 31));
  EXPECT_EQ(d.PeriodStart, sys::Date::FromYmd(2012, 4, 1));
  EXPECT_EQ(d.PeriodEnd, sys::Date::FromYmd(2012, 6, 30));
  EXPECT_EQ(d.LeaveYearDate, d.PeriodEnd);
  EXPECT_FALSE(d.LeaveFrom.has_value());
}

TEST_F(SurveyCountTest, TheSelectionIsCountedIntoTheCellsOfEveryPart) {
  EXPECT_EQ(Count(Run2012()), 8);
  EXPECT_EQ(env_->Rows(kCellsSql), kExpectedCells);
  EXPECT_EQ(env_->progress.Steps(), 8);
  EXPECT_FALSE(env_->progress.Visible());
  // Another user's cells and problems stay; the user's old ones are gone.
  EXPECT_EQ(env_->Rows("SELECT DEPT_CODE, COL_VAL1 FROM P_HIST3 WHERE USERID = 'OTHER'"), "PART1_a|5");
  EXPECT_EQ(env_->Rows("SELECT MSG FROM ERRORLOG WHERE USERID <> 'SURV'"), "kept");

  // A second run starts from an empty matrix.
  Count(Run2012());
  EXPECT_EQ(env_->Rows(kCellsSql), kExpectedCells);
}

TEST_F(SurveyCountTest, AProblemIsLoggedOncePerEmployeeAndNeverStopsTheRun) {
  // E8 shares E7's missing occupation code: the lines without an employee number repeat for him.
  env_->connection().ExecScript("UPDATE EMPLOYEE SET OCCUPATION_CODE = 'ZZZ' WHERE EMP_NO = 'E8';");
  EXPECT_EQ(Count(Run2012()), 8);
  EXPECT_EQ(env_->Rows("SELECT MSG FROM ERRORLOG WHERE USERID = 'SURV' ORDER BY rowid"),
            "Unable to locate Occupation Code : ZZZ Employee# E7;"
            "Unable to locate pay group Code : G9;"
            "Undefined mapping code. Section : 2 Part PART4_2;"
            "Undefined mapping code. occuption Section  Part PART1_d;"
            "Unable to locate Occupation Age Code : ZZZ Employee# E7;"
            "Unable to locate Occupation Code : ZZZ Employee# E8;"
            "Undefined mapping code. Section : 2 Part PART4_1;"
            "Undefined mapping code. Section : 3 Part PART4_2;"
            "Undefined mapping code. occuption Section  Part PART1_d;"
            "Unable to locate Occupation Age Code : ZZZ Employee# E8");
}

TEST_F(SurveyCountTest, UnmappedLeaverReasonsAndClassificationsAreLogged) {
  env_->connection().ExecScript(
      "UPDATE EMPLOYEE SET REASON_TERMINATE_CODE = 'NONE' WHERE EMP_NO = 'E4';"
      "UPDATE CODE SET APY_MSG = '' WHERE CATEGORY = 'TER' AND CODE = 'RES';"
      "UPDATE CODE SET APY_MSG = 'NOTE1' WHERE CATEGORY = 'OCU' AND CODE = 'OPR';"
      "DELETE FROM EMPLOYEE WHERE EMP_NO IN ('E1', 'E2', 'E3', 'E7', 'E8');");
  Count(Run2012());
  EXPECT_EQ(env_->Rows("SELECT MSG FROM ERRORLOG WHERE USERID = 'SURV' ORDER BY rowid"),
            // E4: no "TER" row for its reason.
            "Unable to locate Resignation Code : NONE Employee# E4;"
            "Unable to locate Resignation Code or invalid mapping code : NONE Employee# E4;"
            // E5: its reason has no class.
            "Unable to locate Resignation Classification Code : RES;"
            "Unable to locate Resignation Code or invalid mapping code : RES Employee# E5;"
            // E6: a group that is none of the three columns, once however many passes check it.
            "Unable to locate Occupation Classification Code : OPR Employee# E6;"
            "Undefined mapping code. Section : 2 Part PART4_1;"
            "Undefined mapping code. Section : 3 Part PART4_2;"
            "Undefined mapping code. occuption Section  Part PART1_d");
  // E4 still counts as a leaver without a reason row: (PART1_c, "", "C").
  EXPECT_EQ(env_->Value("SELECT COL_VAL1 FROM P_HIST3 WHERE USERID = 'SURV' AND DEPT_CODE = 'PART1_c'"
                        " AND CAT_CODE = '' AND CST_CODE = 'C'"),
            "1");
}

TEST_F(SurveyCountTest, FilterLinesNarrowTheSelectionAndACancelStopsTheCount) {
  SurveyRun run = Run2012();
  run.EmpFilterSQL = "AND EMPLOYEE.EMP_NO <> 'E8'";
  run.EmpFilterSQL2 = "AND EMPLOYEE.EMP_NO <> 'E7'";
  EXPECT_EQ(Count(run), 6);
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM P_HIST3 WHERE USERID = 'SURV' AND DEPT_CODE = 'F'"), "0");

  EXPECT_FALSE(last_.Cancelled);
  EXPECT_EQ(last_.Counted, 6);

  // The result tells a stopped count from a whole one: how many of how many were counted.
  const struct {
    int cancel_after;
    int64_t counted;
    bool cancelled;
  } cases[] = {{0, 0, true}, {3, 3, true}, {8, 8, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancel_after);
    env_->progress.CancelAfter(c.cancel_after);
    EXPECT_EQ(Count(Run2012()), 8);
    EXPECT_EQ(last_.Employees, 8);
    EXPECT_EQ(last_.Counted, c.counted);
    EXPECT_EQ(last_.Cancelled, c.cancelled);
    EXPECT_FALSE(env_->progress.Visible());
  }
  env_->progress.CancelAfter(0);
  Count(Run2012());
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM P_HIST3 WHERE USERID = 'SURV'"), "0");
}

TEST(SurveyRules, ResidencyLettersAgeAndLeaveBands) {
  const sys::Date ref = sys::Date::FromYmd(2012, 3, 31);
  const std::optional<sys::Date> late = sys::Date::FromYmd(2012, 4, 1);
  const std::optional<sys::Date> early = ref;
  struct Case {
    const char* levy;
    std::optional<sys::Date> approved;
    bool apart;
    const char* part;
    const char* reason;
    const char* age;
  };
  const Case cases[] = {
      {"CLASS1", std::nullopt, true, "C", "C", "L"},
      {"CLASS1", std::nullopt, false, "L", "L", "L"},
      {"PR", late, true, "F", "L", "L"},
      {"PR_ER", early, true, "L", "L", "L"},
      {"PR", std::nullopt, true, "L", "L", "L"},
      {"SP", std::nullopt, true, "F", "F", "F"},
      {"", std::nullopt, true, "F", "F", "F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levy);
    EXPECT_EQ(ResidencyLetter(c.levy, c.approved, ref, ResidencyUse::kPart, c.apart), c.part);
    EXPECT_EQ(ResidencyLetter(c.levy, c.approved, ref, ResidencyUse::kReason, c.apart), c.reason);
    EXPECT_EQ(ResidencyLetter(c.levy, c.approved, ref, ResidencyUse::kAge, c.apart), c.age);
  }
  const std::pair<double, const char*> ages[] = {{39.99, "L40"}, {40, "L55"}, {55, "L62"}, {62, "L63"}};
  for (const auto& [age, band] : ages) EXPECT_EQ(AgeBand(age), band) << age;
  const std::pair<double, const char*> leave[] = {{0, "2"},   {6, "2"},  {6.5, ""}, {7, "3"},   {14, "3"},
                                                  {14.5, ""}, {15, "4"}, {21, "4"}, {21.5, "5"}};
  for (const auto& [days, band] : leave) EXPECT_EQ(LeaveBand(days), band) << days;
}

}  // namespace
}  // namespace utilities
