// Tests of the rounding routine and the small number helpers.
#include "frame/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sys/date.h"

namespace frame {
namespace {

// Replays the rounding steps in exact decimal arithmetic: scale and add or subtract one half
// as the routine does, write the resulting double out as its complete decimal expansion,
// round that text to two decimals half away from zero by hand, drop the decimals, read the
// whole number back and divide.
double ReferenceRoundDec(long double value, int decimals) {
  int64_t p = 1;
  for (int i = 0; i < decimals; ++i) p *= 10;
  const long double scaled = value * static_cast<long double>(p);
  const double t = static_cast<double>(value >= 0 ? scaled + 0.5L : scaled - 0.5L);

  // Every double has a finite decimal expansion of at most 1074 decimals.
  char buf[1500];
  const auto res = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed, 1100);
  std::string text(buf, res.ptr);
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  const size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  const std::string decimals_text = text.substr(point + 1);
  // Two decimals, rounded half away from zero: the whole part goes up when the first two
  // decimals are 99 and the third is 5 or more.
  if (decimals_text[0] == '9' && decimals_text[1] == '9' && decimals_text[2] >= '5') {
    int i = static_cast<int>(whole.size()) - 1;
    while (i >= 0 && whole[i] == '9') whole[i--] = '0';
    if (i < 0) {
      whole.insert(whole.begin(), '1');
    } else {
      ++whole[i];
    }
  }
  double r = std::strtod(whole.c_str(), nullptr);
  if (negative) r = -r;
  const double result = r / static_cast<double>(p);
  return (result > -1e-8 && result < 1e-8) ? 0.0 : result;
}

TEST(RoundDec, KnownCases) {
  struct Case {
    double value;
    int decimals;
    double want;
  };
  const std::vector<Case> cases = {
      {2.5, 0, 3},
      {-2.5, 0, -3},
      {0.125, 2, 0.13},
      {2.675, 2, 2.68},
      {-2.675, 2, -2.68},
      {2.4951, 0, 3},
      {2.4949, 0, 2},
      {1.0049999, 2, 1.01},
      {1.0049, 2, 1.00},
      {1234.5678, 2, 1234.57},
      {0.0049, 2, 0},
      {-0.004, 2, 0},
      {0.0, 2, 0},
      {-0.0, 2, 0},
      {1.5, 0, 2},
      {-1.4949, 0, -1},
      {-1.4951, 0, -2},
      {0.49, 0, 0},
      {0.4951, 0, 1},
      {1e-9, 9, 0},
      {1.23456789012, 9, 1.234567890},
      {123456789.125, 2, 123456789.13},
      {-99.995, 2, -100.0},
      {1e15 + 0.5, 0, 1e15 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.decimals));
    EXPECT_EQ(RoundDec(c.value, c.decimals), c.want);
  }
}

TEST(RoundDec, DiffersFromPlainRoundingBelowTheHalf) {
  // Plain rounding would give 2 and 1.00: the two-decimal text step moves the threshold.
  EXPECT_NE(RoundDec(2.4951, 0), std::round(2.4951));
  EXPECT_EQ(RoundDec(1.0049999, 2), 1.01);
}

TEST(RoundDec, ResultsNearZeroAreNeverNegativeZero) {
  for (double v : {-0.004, -0.0049, -0.0, -1e-12, -0.4}) {
    const double r = RoundDec(v, v == -0.4 ? 0 : 2);
    EXPECT_EQ(r, 0.0) << v;
    EXPECT_FALSE(std::signbit(r)) << v;
  }
}

TEST(RoundDec, ExtendedInputsKeepTheirExtraPrecision) {
  // 2.675L lies above the half in long double, while the double 2.675 lies below it.
  EXPECT_EQ(RoundDec(2.675L, 2), 2.68);
  EXPECT_EQ(RoundDec(static_cast<double>(2.675L), 2), 2.68);
  EXPECT_EQ(RoundDec(0.5L - 1e-19L, 0), 1.0);
}

TEST(RoundDec, DecimalsOutsideTheRangeAreRefused) {
  EXPECT_THROW(RoundDec(1.0, -1), std::out_of_range);
  EXPECT_THROW(RoundDec(1.0, 10), std::out_of_range);
  EXPECT_THROW(RoundDec(NAN, 2), sys::ConvertError);
  EXPECT_THROW(RoundDec(INFINITY, 2), sys::ConvertError);
}

TEST(RoundDec, MatchesTheExactDecimalReplayOnRandomValues) {
  std::mt19937_64 rng(20120430);
  std::uniform_int_distribution<int> decimals_dist(0, 9);
  std::uniform_int_distribution<int> magnitude_dist(0, 9);
  std::uniform_int_distribution<int> kind_dist(0, 7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Offsets in units of the last kept decimal: exact halves, the 0.495 threshold, and values
  // a hair either side of both.
  const double offsets[] = {0.5, 0.495, 0.4949999, 0.4950001, 0.5 - 1e-12, 0.5 + 1e-12, 0.49, 0.994999};

  int mismatches = 0;
  for (int i = 0; i < 6000; ++i) {
    const int decimals = decimals_dist(rng);
    const double unit_size = std::pow(10.0, -decimals);
    const double magnitude = std::pow(10.0, magnitude_dist(rng) - 3);
    const double base = std::floor(unit(rng) * magnitude / unit_size) * unit_size;
    const int kind = kind_dist(rng);
    long double value;
    if (kind == 7) {
      value = unit(rng) * magnitude;
    } else {
      value = base + offsets[kind] * unit_size;
    }
    if (i % 2 == 1) value = -value;
    if (i % 5 == 0) value += static_cast<long double>(unit(rng)) * 1e-17L * magnitude;  // extended-only bits

    const double want = ReferenceRoundDec(value, decimals);
    const double got = RoundDec(value, decimals);
    if (got != want || std::signbit(got) != std::signbit(want)) {
      ++mismatches;
      ADD_FAILURE() << "value " << static_cast<double>(value) << " decimals " << decimals << ": got " << got
                    << ", exact replay gives " << want;
      if (mismatches > 10) break;
    }
  }
}

TEST(IntegerPower, WrapsLikeA32BitInteger) {
  EXPECT_EQ(IntegerPower(7, 0), 1);
  EXPECT_EQ(IntegerPower(0, 0), 1);
  EXPECT_EQ(IntegerPower(-2, 3), -8);
  EXPECT_EQ(IntegerPower(2, 31), INT32_MIN);
  EXPECT_EQ(IntegerPower(2, 32), 0);
  EXPECT_EQ(IntegerPower(10, 10), 1410065408);  // 10^10 modulo 2^32
  EXPECT_EQ(PowerOfTen(0), 1);
  EXPECT_EQ(PowerOfTen(9), 1000000000);
}

TEST(IsNearZero, BoundsAreExcluded) {
  EXPECT_FALSE(IsNearZero(1e-8L));
  EXPECT_FALSE(IsNearZero(-1e-8L));
  EXPECT_FALSE(IsNearZero(1e-8));
  EXPECT_TRUE(IsNearZero(9.99e-9L));
  EXPECT_TRUE(IsNearZero(-9.99e-9L));
  EXPECT_TRUE(IsNearZero(0));
}

TEST(Choices, FalseConditionGivesTheThirdArgument) {
  EXPECT_EQ(IIF(false, "yes", "no"), "no");
  EXPECT_EQ(IIF(true, "yes", "no"), "yes");
  EXPECT_EQ(VarIIF(false, 1.5, 2.5), 2.5);
  using V = std::variant<int, std::string>;
  EXPECT_EQ(VarIIF(true, V{"a"}, V{3}), V{"a"});
  EXPECT_EQ(VarIIF(false, V{"a"}, V{3}), V{3});
}

}  // namespace
}  // namespace frame
