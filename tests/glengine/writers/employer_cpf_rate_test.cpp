// The employer CPF rate: the lookup of the employee's rate by class and age band, and the rate column of
// each table generation.
#include <string>

#include <gtest/gtest.h>

#include "glengine/engine_test_util.h"

namespace {

using sys::Currency;

Currency Amount(double value) { return Currency::FromDouble(value); }

// Rate rows of CPF year 2014 (periods 201209 to 201312) in CPFNEW2; the rate is S5_ER_OW.
const char* const kRates2014 = R"(
INSERT INTO CPFNEW2 ("YEAR", CPF_CAT, CPF_AGE_TYPE, Age_from, Age_to, S5_ER_OW) VALUES
  ('2014', 'S', '1', 0, 50, 16), ('2014', 'S', '2', 50.01, 55, 14), ('2014', 'S', '3', 55.01, 0, 6.5),
  ('2014', 'PR1', '1', 0, 0, 4), ('2014', 'PR2', '1', 0, 0, 9), ('2014', 'PR3', '1', 0, 0, 16),
  ('2014', 'COW', '1', 0, 60, 10), ('2014', 'COW', '2', 40, 0, 12),
  ('2013', 'NPE', '1', 0, 0, 3), ('2015', 'NPE', '1', 0, 0, 5), ('2014', 'CSM', '1', 70, 80, 8);
INSERT INTO EMPLOYEE (EMP_NO) VALUES ('E7');
)";

// One employee and the expected outcome. A rate of 0 comes with a message when the class is known
// but no row fits, and without one when the fund levy itself is not recognised.
struct LookupCase {
  const char* name;
  const char* fund_levy;
  const char* dob;  // NULL in SQL when empty
  const char* pr_date;
  double rate;
  const char* message;  // empty: none
};

class LookupEmployerCPFRate : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupEmployerCPFRate, ByClassAgeBandAndCpfYear) {
  const LookupCase& c = GetParam();
  // An empty date must reach the database as NULL without quotes, since a quoted empty string
  // would be a value and not a missing date.
  const auto date = [](const char* iso) { return *iso ? "'" + std::string(iso) + "'" : std::string("NULL"); };
  // The rate script also inserts E7, so it has to run before the UPDATE that fills in the
  // employee.
  auto db = enginetest::PayrollDb({"company"}, std::string(kRates2014) + "UPDATE EMPLOYEE SET FUND_LEVY = '" +
                                                   c.fund_levy + "', DOB = " + date(c.dob) +
                                                   ", PR_APPROVE_DATE = " + date(c.pr_date) + ";");
  // Ages and months of residence are counted up to October 2012 in whole months. A birth in
  // January 1980 gives 32 years and 9 months, the 32.75 of the message.
  enginetest::EngineEnv env(*db, "ACME", "USERA", 2012, 10);
  auto& d = env.MakeDataModule();
  d.CurrentEmpCode = "E7";
  d.RunPeriod = "201210";
  d.EmployerCPFRate = Amount(99);  // a rate left by the employee before
  // The lookup has to overwrite the 99 even when it finds nothing, or one employee's rate would
  // pass to the next.
  d.LookupEmployerCPFRate();
  EXPECT_EQ(d.EmployerCPFRate, Amount(c.rate));
  // The size is asserted first because the next line reads element 0, which must exist.
  if (*c.message) {
    ASSERT_EQ(env.messages.Texts().size(), 1u);
    EXPECT_EQ(env.messages.Texts()[0], c.message);
  } else {
    EXPECT_TRUE(env.messages.Texts().empty());
  }
}

// An upper bound belongs to its band and an Age_to of 0 leaves it open. COW at 52.75 fits both 0
// to 60 and 40 upwards, and the first row gives 10; at 62.75 only the second fits. For PR, 12
// months give PR1, 13 to 24 give PR2 and 25 give PR3. NPE has rows for 2013 and 2015 only, and
// neither stands in for 2014. CSM at 52 lies below its single band of 70 to 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupEmployerCPFRate,
    testing::Values(
        LookupCase{"Citizen", "CLASS1", "1980-01-01", "", 16, ""},
        LookupCase{"AgeEqualToUpperBound", "CLASS1", "1962-10-09", "", 16, ""},  // 50.00
        LookupCase{"AgeJustAboveBound", "CLASS1", "1962-09-30", "", 14, ""},     // 50.08
        LookupCase{"UpperBoundZeroIsOpen", "CLASS1", "1940-01-01", "", 6.5, ""},
        LookupCase{"OverlappingBandsFirstWins", "COW", "1960-01-01", "", 10, ""},
        LookupCase{"OnlyTheLaterBand", "COW", "1950-01-01", "", 12, ""},
        LookupCase{"PrTwelveMonths", "PR", "1980-01-01", "2011-10-20", 4, ""},
        LookupCase{"PrThirteenMonths", "PR_ER", "1980-01-01", "2011-09-20", 9, ""},
        LookupCase{"PrTwentyFourMonths", "PR", "1980-01-01", "2010-10-20", 9, ""},
        LookupCase{"PrTwentyFiveMonths", "PR", "1980-01-01", "2010-09-20", 16, ""},
        LookupCase{"PrWithoutApprovalDate", "PR", "1980-01-01", "", 16, ""},  // from 1899: PR3
        LookupCase{"MissingBirthDateTakesTheOpenBand", "CLASS1", "", "", 6.5, ""},
        LookupCase{"UnknownFundLevy", "FOREIGN", "1980-01-01", "", 0, ""},
        LookupCase{"BlankFundLevy", "", "1980-01-01", "", 0, ""},
        LookupCase{"CaseCounts", "class1", "1980-01-01", "", 0, ""},
        LookupCase{"OnlyOtherCpfYears", "NPE", "1980-01-01", "", 0,
                   "Error 1000. Unable to locate CPF table!  Employee# E7 CLASS NPE Age 32.75 CPFYEAR 2014"},
        LookupCase{"NoBandHoldsTheAge", "CSM", "1960-10-01", "", 0,
                   "Error 1000. Unable to locate CPF table!  Employee# E7 CLASS CSM Age 52 CPFYEAR 2014"}),
    [](const auto& info) { return std::string(info.param.name); });

struct GenerationCase {
  int year, month;
  double rate;
};

class RateColumnByPeriod : public testing::TestWithParam<GenerationCase> {};

TEST_P(RateColumnByPeriod, TableBoundAtCreationAndItsColumn) {
  const GenerationCase& c = GetParam();
  // One row per generation, each holding other values in the columns of the other generations.
  auto db = enginetest::PayrollDb({"company"}, R"(
    INSERT INTO CPFNEW2 ("YEAR", CPF_CAT, S5_ER_OW, S5_AW_ER, "EMP_R%4", "EMP_E%4") VALUES ('2016', 'S', 17, 1, 2, 1);
    INSERT INTO CPFNEW ("YEAR", CPF_CAT, S5_ER_OW, S5_AW_ER, "EMP_R%4", "EMP_E%4") VALUES ('2016', 'S', 1, 14.5, 2, 1);
    INSERT INTO CPF ("YEAR", CPF_CAT, S5_ER_OW, S5_AW_ER, "EMP_R%4", "EMP_E%4") VALUES ('2016', 'S', 1, 2, 33, 20);
    INSERT INTO EMPLOYEE (EMP_NO, FUND_LEVY, DOB) VALUES ('E7', 'CLASS1', '1980-01-01');)");
  // The period goes into the environment before the module is made, because the module binds its
  // rate table at creation. Setting RunPeriod afterwards would be too late to choose the table.
  enginetest::EngineEnv env(*db, "ACME", "USERA", c.year, c.month);
  auto& d = env.MakeDataModule();
  d.CurrentEmpCode = "E7";
  // Year times 100 plus month gives the period text with its leading zero in the month: 2010 and 9
  // become 201009.
  d.RunPeriod = std::to_string(c.year * 100 + c.month);
  d.LookupEmployerCPFRate();
  EXPECT_EQ(d.EmployerCPFRate, Amount(c.rate));
}

// The cases stand on both sides of the two changes. 201009 reads S5_ER_OW of CPFNEW2, 17. 201008
// and 200707 read S5_AW_ER of CPFNEW, 14.5. 200706 takes the difference of the two CPF columns, 33
// - 20 = 13. A right table read through a wrong column would give 1 or 2, or another figure that
// is not expected.
INSTANTIATE_TEST_SUITE_P(Generations, RateColumnByPeriod,
                         testing::Values(GenerationCase{2010, 9, 17}, GenerationCase{2010, 8, 14.5},
                                         GenerationCase{2007, 7, 14.5}, GenerationCase{2007, 6, 13}));

}  // namespace
