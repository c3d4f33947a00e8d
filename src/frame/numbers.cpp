// Number routines shared by every module.
#include "frame/numbers.h"

#include <cmath>
#include <stdexcept>

#include "platform/sys/date.h"

namespace frame {

double RoundDec(long double value, int32_t decimals) {
  if (decimals < 0 || decimals > 9) {
    throw std::out_of_range("RoundDec: decimals must be 0 to 9, not " + std::to_string(decimals));
  }
  if (!std::isfinite(value)) throw sys::ConvertError("RoundDec: the value is not a finite number");
  const int32_t p = PowerOfTen(static_cast<uint16_t>(decimals));
  // Negative zero takes the first branch: it is not below zero.
  const double t = static_cast<double>(value >= 0 ? value * p + 0.5L : value * p - 0.5L);

  // t brought to two decimals half away from zero, then truncated: the whole part of |t| goes
  // up by one exactly when its fraction is at least 0.995. The fraction of a double is exact,
  // and fraction * 200 (at most 58 significant bits) is exact in long double, so the comparison
  // is made on the exact decimal value, never on a rounded one.
  const double magnitude = std::fabs(t);
  double whole = std::floor(magnitude);
  const long double fraction = static_cast<long double>(magnitude - whole);
  if (fraction * 200 >= 199) whole += 1;
  const double r = t < 0 ? -whole : whole;

  const double result = r / p;
  return IsNearZero(result) ? 0.0 : result;
}

int32_t IntegerPower(int32_t base, uint16_t exponent) {
  // Unsigned arithmetic wraps without undefined behaviour; the cast back is modular in C++20.
  uint32_t result = 1;
  for (uint16_t i = 0; i < exponent; ++i) result *= static_cast<uint32_t>(base);
  return static_cast<int32_t>(result);
}

int32_t PowerOfTen(uint16_t n) { return IntegerPower(10, n); }

bool IsNearZero(long double x) { return x > -1e-8L && x < 1e-8L; }

std::string IIF(bool cond, std::string_view if_true, std::string_view if_false) {
  return std::string(cond ? if_true : if_false);
}

}  // namespace frame
