// The employee work calendar: the pay group's weekly pattern copied to the employee, and EMP_CLD rows
// built from it (or from the pay group's day calendar) over the pay periods of the rest of a year.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/db/dataset.h"
#include "platform/sys/date.h"

namespace utilities {

// The message when the pay group has no weekly setup for the year (the caller shows it, once per run).
inline constexpr const char* kWeeklySetupMissing = "Weekly Setup in Misc Parameter not defined yet !";

// The four pattern weeks of MON_1 .. SUN_4 and the setting that switches weeks 3 and 4 on.
struct WeekPattern {
  // Codes[week - 1][day], day 0 = Monday .. 6 = Sunday.
  std::array<std::array<std::string, 7>, 4> Codes;
  std::string AdvSetting;
  // The pattern of the current row of a PGRP_HDR or EMP_OTH dataset.
  static WeekPattern FromRow(const db::Dataset& row);
  const std::string& Code(int week, int day) const { return Codes.at(week - 1).at(day); }
};

// The week state of one calendar build; it runs on across months and pay periods.
struct WeekState {
  int Week = 1;
  bool AltSaturday = false;
  int RotatingCounter = 1;
  bool Rotating = false;  // the pattern's SUN_1 is "N": one code per date from MON_1 .. SAT_1
};

// The weekly pattern's code of date d; moves the state on to the next pattern week after a Sunday.
std::string WeeklyPatternCode(sys::Date d, WeekState& state, const WeekPattern& pattern,
                              bool alternate_saturdays);

// The column MON_1 .. SUN_4 of a day (0 = Monday) of a pattern week.
std::string PatternColumn(int day, int week);

// Copies the pay group's pattern of the period's year to the employee's EMP_OTH row of the year and sets
// DAY_WORK_PERWEEK on the employee row (put into edit when it is browsed); the caller stores that row.
// False, and nothing copied, when the pay group has no weekly setup for the year.
bool CopyWeeklySetup(db::Dataset& employee, db::Dataset& pgrp_hdr, db::Dataset& emp_oth,
                     std::string_view period_text, std::string_view year_text);

// Writes the employee's EMP_CLD rows from the period's month to December of the year. Built from the
// employee's own EMP_OTH row of the year; without one nothing is built. Alternate Saturdays: 0 = off.
// Holiday flag "T": public holidays are marked afterwards.
void BuildEmployeeCalendar(std::string_view year_text, db::Dataset& employee, bool show_progress,
                           db::Dataset& emp_oth, db::Dataset& emp_cld, db::Dataset& pgrp_trx,
                           int alternate_saturdays, std::string_view period_text,
                           std::string_view holiday_flag, db::Dataset& public_holidays);

// Every public holiday of the year on which the employee's calendar has a row becomes "O".
void MarkPublicHolidays(std::string_view year_text, std::string_view emp_no, db::Dataset& public_holidays,
                        db::Dataset& emp_cld);

}  // namespace utilities
