// The CPF rules every payroll module shares: whole dollars of a ratio, years between months, the CPF year
// and rate table of a period.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "payroll/cpf_amounts.h"
#include "payroll/cpf_rates.h"

namespace {

using payroll::WholeDollars;
using sys::Currency;

// Checks three shared CPF rules against tables of cases: the product of two amounts over a third,
// cut to whole dollars; the years between a date and a run month; and the CPF year, rate table and
// rate column chosen for a period. Each parameterized test takes one row, calls the payroll
// function and compares the answer with the value expected in that row. Dollar and year results
// are compared as Currency, not as floating point.
Currency Amount(double value) { return Currency::FromDouble(value); }

struct WholeCase {
  double a, b, c, expected;
};

class WholeDollarsTable : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeDollarsTable, TruncatesTheExactQuotientTowardZero) {
  const WholeCase& c = GetParam();
  EXPECT_EQ(WholeDollars(Amount(c.a), Amount(c.b), Amount(c.c)), Amount(c.expected));
}

// The last row tells cutting from rounding on a large amount: 12345678.9 x 99.9999 / 100 is
// 12345666.55.., which must give 12345666 and not 12345667.
INSTANTIATE_TEST_SUITE_P(Cases, WholeDollarsTable,
                         testing::Values(WholeCase{300, 340, 2000,
                                                   51},  // 300 / 2000 x 340 is 50.999.. in a double
                                         WholeCase{-300, 340, 2000, -51},  // toward zero, not down
                                         WholeCase{200, 17, 100, 34},      // 200 at 17 %
                                         WholeCase{999.99, 17, 100, 169},  // 169.9983
                                         WholeCase{1000, 0.33, 1, 330},    // four-decimal factors stay exact
                                         WholeCase{12345678.9, 99.9999, 100, 12345666}));

TEST(WholeDollars, ZeroDivisorRaises) {
  EXPECT_THROW(WholeDollars(Amount(1), Amount(1), Currency()), std::domain_error);
}

struct YearsCase {
  const char* date;  // empty: no date
  int year, month;
  double expected;
};

class YearsSinceDateTable : public testing::TestWithParam<YearsCase> {};

TEST_P(YearsSinceDateTable, WholeMonthsAsYearsToTwoDecimals) {
  const YearsCase& c = GetParam();
  const auto date = *c.date ? sys::Date::FromIso(c.date) : std::nullopt;
  EXPECT_EQ(payroll::YearsSinceDate(date, c.year, c.month), Amount(c.expected));
}

// Here the result is rounded, not cut: 539 / 12 is 44.9166.. and gives 44.92. From 2011-09 to
// 2012-10 is 13 months, and 13 / 12 = 1.083.. gives 1.08.
INSTANTIATE_TEST_SUITE_P(
    Cases, YearsSinceDateTable,
    testing::Values(YearsCase{"1970-06-30", 2015, 5, 44.92},  // 539 months; the day is ignored
                    YearsCase{"2011-10-01", 2012, 10, 1.00}, YearsCase{"2011-09-28", 2012, 10, 1.08},
                    YearsCase{"2010-10-15", 2012, 10, 2.00}, YearsCase{"2010-09-15", 2012, 10, 2.08},
                    YearsCase{"2012-11-01", 2012, 10, -0.08},  // a date after the run month
                    YearsCase{"", 2012, 10, 112.83}));         // from December 1899

struct PeriodCase {
  const char* period;
  int32_t cpf_year;
  const char* table;
  const char* column;
};

class CpfPeriodTable : public testing::TestWithParam<PeriodCase> {};

TEST_P(CpfPeriodTable, YearTableAndRateColumnOfThePeriod) {
  const PeriodCase& c = GetParam();
  EXPECT_EQ(payroll::CpfYearOfPeriod(c.period), c.cpf_year);
  const auto& source = payroll::CpfRateSourceOf(std::stoi(c.period));
  // The fields are compared by their text; EXPECT_EQ on two char pointers would compare addresses.
  EXPECT_STREQ(source.Table, c.table);
  EXPECT_STREQ(source.RateColumn, c.column);
  EXPECT_EQ(payroll::CpfRateTableName(std::stoi(c.period)), c.table);
}

// The rows stand on both sides of each change. The CPF year is 2012 from 201103, 2013 from 201109,
// 2014 from 201209 and 2015 from 201401; the periods before 201103 and from 201501 give 2016.
// Table and column change on their own dates, at 200707 and at 201009.
INSTANTIATE_TEST_SUITE_P(
    Edges, CpfPeriodTable,
    testing::Values(
        PeriodCase{"201102", 2016, "CPFNEW2", "S5_ER_OW"}, PeriodCase{"201103", 2012, "CPFNEW2", "S5_ER_OW"},
        PeriodCase{"201108", 2012, "CPFNEW2", "S5_ER_OW"}, PeriodCase{"201109", 2013, "CPFNEW2", "S5_ER_OW"},
        PeriodCase{"201208", 2013, "CPFNEW2", "S5_ER_OW"}, PeriodCase{"201209", 2014, "CPFNEW2", "S5_ER_OW"},
        PeriodCase{"201312", 2014, "CPFNEW2", "S5_ER_OW"}, PeriodCase{"201401", 2015, "CPFNEW2", "S5_ER_OW"},
        PeriodCase{"201412", 2015, "CPFNEW2", "S5_ER_OW"}, PeriodCase{"201501", 2016, "CPFNEW2", "S5_ER_OW"},
        PeriodCase{"201012", 2016, "CPFNEW2", "S5_ER_OW"}, PeriodCase{"201009", 2016, "CPFNEW2", "S5_ER_OW"},
        PeriodCase{"201008", 2016, "CPFNEW", "S5_AW_ER"}, PeriodCase{"200707", 2016, "CPFNEW", "S5_AW_ER"},
        PeriodCase{"201210", 2014, "CPFNEW2", "S5_ER_OW"}, PeriodCase{"200706", 2016, "CPF", "EMP_R%4"},
        PeriodCase{"199912", 2016, "CPF", "EMP_R%4"}));

}  // namespace
