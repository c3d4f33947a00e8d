// Amount rules of the employer CPF lines.
#include "payroll/cpf_amounts.h"

#include <stdexcept>

namespace payroll {

sys::Currency WholeDollars(sys::Currency a, sys::Currency b, sys::Currency c) {
  if (c.IsZero()) throw std::domain_error("division by zero");
  // a x b / c in units is (ra x rb) / (rc x scale); the quotient in whole units is that over one more scale.
  const __int128 numerator = static_cast<__int128>(a.Raw()) * b.Raw();
  const __int128 denominator = static_cast<__int128>(c.Raw()) * sys::Currency::kScale;
  const __int128 whole = numerator / denominator;  // C++ division truncates toward zero
  return sys::Currency::FromUnits(static_cast<int64_t>(whole));
}

sys::Currency YearsSinceDate(std::optional<sys::Date> date, int run_year, int run_month) {
  const sys::Date from = date.value_or(sys::Date::FromSerial(0));
  const int64_t months = (int64_t{run_year} * 12 + run_month) - (int64_t{from.Year()} * 12 + from.Month());
  // months / 12 to two decimals, halves away from zero: hundredths = round(months x 100 / 12).
  const int64_t scaled = months * 100;
  int64_t hundredths = scaled / 12;
  const int64_t rest = scaled % 12;
  if (2 * (rest < 0 ? -rest : rest) >= 12) hundredths += scaled < 0 ? -1 : 1;
  return sys::Currency::FromRaw(hundredths * (sys::Currency::kScale / 100));
}

std::string ShortDecimalText(sys::Currency amount) {
  std::string text = amount.ToPlainString();
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace payroll
