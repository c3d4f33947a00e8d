/*
 * Turns doubles and decimal text into a 64-bit count of ten-thousandths, and that count back into
 * text. Operations that go through floating point share one helper for rounding and range checks,
 * while parsing and printing stay in integers and so add no binary rounding error.
 */
#include "platform/sys/currency.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace sys {
namespace {

int64_t RoundScaled(long double scaled) {
  if (!std::isfinite(scaled)) throw std::out_of_range("amount is not a finite number");
  // Working on the magnitude sends halves away from zero: -2.5 gives -floor(3.0) = -3.
  long double r = scaled < 0 ? -std::floor(-scaled + 0.5L) : std::floor(scaled + 0.5L);
  if (r > static_cast<long double>(std::numeric_limits<int64_t>::max()) ||
      r < static_cast<long double>(std::numeric_limits<int64_t>::min()))
    throw std::out_of_range("amount out of range");
  return static_cast<int64_t>(r);
}

}  // namespace

Currency Currency::FromDouble(double value) {
  return Currency(RoundScaled(static_cast<long double>(value) * kScale));
}

std::optional<Currency> Currency::Parse(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  if (i == n) return std::nullopt;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') {
    negative = text[i] == '-';
    ++i;
  }
  int64_t whole = 0;
  int digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    // Keeps whole at or below 922337203685469, so that scaling by 10000 and adding the decimals
    // and a carry still fits in 64 bits.
    if (whole > (std::numeric_limits<int64_t>::max() / kScale - 9) / 10) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  int64_t frac = 0;
  int frac_digits = 0;
  bool round_up = false;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
      if (frac_digits < 4) {
        frac = frac * 10 + (text[i] - '0');
      } else if (frac_digits == 4) {
        // Only the fifth decimal decides: 1.23456 gives 10000 + 2345 + 1 = 12346.
        round_up = text[i] >= '5';
      }
      ++frac_digits;
      ++digits;
      ++i;
    }
  }
  if (i != n || digits == 0) return std::nullopt;
  for (int k = frac_digits; k < 4; ++k) frac *= 10;
  int64_t raw = whole * kScale + frac + (round_up ? 1 : 0);
  return Currency(negative ? -raw : raw);
}

// Adding 1 before the negation and again after it avoids negating the lowest 64-bit value, which
// has no positive counterpart.
std::string Currency::ToPlainString() const {
  // Built from the integer so no rounding can creep in.
  uint64_t mag = raw_ < 0 ? static_cast<uint64_t>(-(raw_ + 1)) + 1 : static_cast<uint64_t>(raw_);
  std::string frac = std::to_string(mag % kScale);
  // Restores leading zeros: raw 5 prints as 0.0005.
  frac.insert(0, 4 - frac.size(), '0');
  return (raw_ < 0 ? "-" : "") + std::to_string(mag / kScale) + "." + frac;
}

Currency Currency::operator*(double factor) const {
  // raw_ is already scaled, so the factor is applied without kScale.
  return Currency(RoundScaled(static_cast<long double>(raw_) * factor));
}

Currency Currency::operator/(double divisor) const {
  if (divisor == 0) throw std::domain_error("division of an amount by zero");
  return Currency(RoundScaled(static_cast<long double>(raw_) / divisor));
}

}  // namespace sys
