// Per-employee rates the statistical and accrual journals value days and hours with.
#pragma once

#include <optional>
#include <string_view>

#include "platform/db/dataset.h"
#include "platform/sys/currency.h"

namespace glengine {

// The day's pay of a monthly salary: RoundDec(salary x 12 / (days per week x 52), decimals). None for a
// working week of 0 days, which has no daily rate.
std::optional<double> DailyRate(sys::Currency monthly_salary, double days_per_week, int decimals = 2);

// HOURWORK of the pay group's PGRP_HDR row of the year (pay_groups is PGRP_HDR, set here to its key
// PAY_GROUP;YEAR); 8 without a row.
double HoursPerDay(db::Dataset& pay_groups, std::string_view pay_group, int year);

}  // namespace glengine
