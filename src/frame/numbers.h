// Number routines shared by every module: the one rounding routine for amounts, powers of ten, choices.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace frame {

// value rounded to decimals places (0..9), halves away from zero, as the posting rules round.
// The scaled value t = value * 10^decimals +/- 0.5 (computed in long double, then rounded to
// double) is brought to two decimals on its exact decimal value before its fraction is dropped,
// so the effective threshold is 0.495 of the last kept unit: 2.4951 to 0 decimals gives 3 and
// 2.675 (stored just below the half) gives 2.68. Results within 1e-8 of zero are exactly 0.
// Throws std::out_of_range for decimals outside 0..9 and sys::ConvertError for a value that is
// not a finite number.
double RoundDec(long double value, int32_t decimals);

// base raised to exponent as a 32-bit integer that wraps on overflow; 1 for exponent 0.
int32_t IntegerPower(int32_t base, uint16_t exponent);
// 10^n; exact for n from 0 to 9.
int32_t PowerOfTen(uint16_t n);
// True when x lies strictly between -1e-8 and 1e-8.
bool IsNearZero(long double x);

std::string IIF(bool cond, std::string_view if_true, std::string_view if_false);

// The choice for any other value type (numbers, dates, amounts, std::variant values):
// a copy of if_true when cond holds, else of if_false. A template rather than one variant
// type, so that each caller keeps its own static type.
template <typename T>
T VarIIF(bool cond, const T& if_true, const T& if_false) {
  return cond ? if_true : if_false;
}

}  // namespace frame
