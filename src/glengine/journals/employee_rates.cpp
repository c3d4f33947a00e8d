// Daily rate and working hours of an employee.
#include "glengine/journals/employee_rates.h"

#include "frame/numbers.h"
#include "glengine/core/lookups.h"

namespace glengine {

// Works out an employee's daily rate and looks up the pay group's daily hours, testing for a zero
// week before dividing; 2600.00 at 5 days gives 31200 / 260 = 120.00.
std::optional<double> DailyRate(sys::Currency monthly_salary, double days_per_week, int decimals) {
  if (days_per_week == 0) return std::nullopt;
  return frame::RoundDec(monthly_salary.ToLongDouble() * 12 / (static_cast<long double>(days_per_week) * 52),
                         decimals);
}

double HoursPerDay(db::Dataset& pay_groups, std::string_view pay_group, int year) {
  constexpr double kDefaultHours = 8;
  UseIndex(pay_groups, "PAY_GROUP;YEAR");
  if (!pay_groups.FindKey({db::Value(pay_group), db::Value(year)})) return kDefaultHours;
  // The default replaces a missing row only, not a zero in HOURWORK.
  return pay_groups.FieldByName("HOURWORK").AsCurrency().ToDouble();
}

}  // namespace glengine
