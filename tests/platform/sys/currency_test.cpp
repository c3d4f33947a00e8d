/*
 * Checks sys::Currency as a whole number of ten-thousandths, so that one unit is 10000 raw.
 * Comparing raw counts pins each rounding exactly, with no tolerance.
 */
#include "platform/sys/currency.h"

#include <gtest/gtest.h>

using sys::Currency;

TEST(Currency, AddingTenThousandCentsIsExact) {
  // 0.01 is not exact in binary; summing it in doubles drifts, in Currency it must not.
  Currency sum;
  // Each 0.01 becomes exactly 100 raw, and 10000 of them make 1000000, which is 100 units.
  for (int i = 0; i < 10000; ++i) sum += Currency::FromDouble(0.01);
  EXPECT_EQ(sum, Currency::FromUnits(100));
}

TEST(Currency, FromDoubleRoundsToFourDecimalsHalfAwayFromZero) {
  struct Case {
    double in;
    int64_t raw;
  };
  // 1.23456 is 12345.6 ten-thousandths and gives 12346; 0.00004 is 0.4 of one and gives 0.
  for (Case c : {Case{1.23456, 12346}, Case{-1.23456, -12346}, Case{0.00005, 1}, Case{-0.00005, -1},
                 Case{0.00004, 0}, Case{1234.5, 12345000}}) {
    EXPECT_EQ(Currency::FromDouble(c.in).Raw(), c.raw) << c.in;
  }
}

TEST(Currency, MultiplyAndDivideRoundOnce) {
  EXPECT_EQ((Currency::FromUnits(10) / 3.0).Raw(), 33333);
  // Nearest, not downwards: flooring would give -33334.
  EXPECT_EQ((Currency::FromUnits(-10) / 3.0).Raw(), -33333);
  EXPECT_EQ((Currency::FromRaw(5) * 0.5).Raw(), 3);  // 2.5 ten-thousandths away from zero
  EXPECT_EQ(Currency::FromUnits(7) * int64_t{3}, Currency::FromUnits(21));
  EXPECT_THROW(Currency::FromUnits(1) / 0.0, std::domain_error);
}

TEST(Currency, ParseAcceptsPlainDecimalsOnly) {
  EXPECT_EQ(Currency::Parse("-1234.5")->Raw(), -12345000);
  EXPECT_EQ(Currency::Parse(" 0.0001 ")->Raw(), 1);
  // A fifth decimal is rounded, not refused: 10000.5 becomes 10001.
  EXPECT_EQ(Currency::Parse("1.00005")->Raw(), 10001);
  EXPECT_EQ(Currency::Parse(".5")->Raw(), 5000);
  for (const char* bad : {"", " ", "1,000.00", "12a", "-", ".", "1.2.3"})
    EXPECT_FALSE(Currency::Parse(bad).has_value()) << bad;
}

TEST(Currency, PlainStringKeepsFourDecimals) {
  EXPECT_EQ(Currency::FromRaw(-123400).ToPlainString(), "-12.3400");
  // The whole part is 0 here, so the sign cannot come from it.
  EXPECT_EQ(Currency::FromRaw(-1).ToPlainString(), "-0.0001");
  EXPECT_EQ(Currency().ToPlainString(), "0.0000");
}
