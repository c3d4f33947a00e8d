// Money: exact fixed-point amounts in ten-thousandths, the type every amount of the system is held in.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// A signed amount with four decimals, stored as a 64-bit count of ten-thousandths.
// Addition, subtraction and comparison are exact. Everything that leaves the exact
// domain (conversion from double, multiplication or division by a factor) rounds
// once, to the nearest ten-thousandth with halves away from zero, computed in long
// double on the double's value. Rounding to cents is not done here: callers round
// with RoundDec where the business rules say so.
class Currency {
 public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;

  static constexpr Currency FromRaw(int64_t ten_thousandths) { return Currency(ten_thousandths); }
  static constexpr Currency FromUnits(int64_t whole) { return Currency(whole * kScale); }
  // Nearest ten-thousandth, halves away from zero. Throws std::out_of_range when the value
  // is not finite or does not fit.
  static Currency FromDouble(double value);
  // Reads a plain decimal text ("-1234.5", "0.0001", " 12 "): optional sign, digits, optional
  // point and up to four decimals (more decimals are rounded half away from zero).
  // No thousands separators. Returns nullopt for anything else.
  static std::optional<Currency> Parse(std::string_view text);

  constexpr int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / kScale; }
  long double ToLongDouble() const { return static_cast<long double>(raw_) / kScale; }
  constexpr bool IsZero() const { return raw_ == 0; }
  constexpr bool IsNegative() const { return raw_ < 0; }
  constexpr Currency Abs() const { return Currency(raw_ < 0 ? -raw_ : raw_); }

  // Plain text with exactly four decimals and a point, no separators ("-12.3400"), for SQL and logs.
  std::string ToPlainString() const;

  constexpr Currency operator-() const { return Currency(-raw_); }
  constexpr Currency operator+(Currency o) const { return Currency(raw_ + o.raw_); }
  constexpr Currency operator-(Currency o) const { return Currency(raw_ - o.raw_); }
  constexpr Currency& operator+=(Currency o) {
    raw_ += o.raw_;
    return *this;
  }
  constexpr Currency& operator-=(Currency o) {
    raw_ -= o.raw_;
    return *this;
  }
  // Exact for whole multipliers.
  constexpr Currency operator*(int64_t n) const { return Currency(raw_ * n); }
  // One rounding to the nearest ten-thousandth (halves away from zero).
  Currency operator*(double factor) const;
  // One rounding as above. Division by zero throws std::domain_error.
  Currency operator/(double divisor) const;

  constexpr auto operator<=>(const Currency&) const = default;
  constexpr bool operator==(const Currency&) const = default;

 private:
  constexpr explicit Currency(int64_t raw) : raw_(raw) {}
  int64_t raw_ = 0;
};

}  // namespace sys
