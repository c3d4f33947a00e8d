// Amount rules of the employer CPF lines: whole dollars of a ratio worked out exactly, years between
// months, and the short decimal text of an amount in messages.
#pragma once

#include <optional>
#include <string>

#include "platform/sys/currency.h"
#include "platform/sys/date.h"

namespace payroll {

// Int(a x b / c): the whole dollars of the exact quotient, truncated toward zero. Worked out on the raw
// values, never in floating point: 300 x 340 / 2000 is 51, where a double gives 50.999.. and so 50.
// Int(a / b x c) is the same quotient: WholeDollars(a, c, b). Throws std::domain_error when c is 0.
sys::Currency WholeDollars(sys::Currency a, sys::Currency b, sys::Currency c);

// Whole months from the date's year and month (its day ignored) to the run's, as years to two decimals,
// halves away from zero. A missing date counts from day zero of the date system, 30 December 1899.
sys::Currency YearsSinceDate(std::optional<sys::Date> date, int run_year, int run_month);

// The amount in its shortest decimal form: 44.92, 60, -0.5.
std::string ShortDecimalText(sys::Currency amount);

}  // namespace payroll
