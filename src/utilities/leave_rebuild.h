// The leave transaction rebuild: every daily LEAV_TRX row written again from the leave applications in
// EMPLEAVE, on the import utility's datasets with its window unshown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/dataset.h"
#include "platform/db/table.h"
#include "platform/sys/currency.h"
#include "platform/sys/date.h"
#include "utilities/import_context.h"

namespace utilities {

// Empties LEAV_TRX and rebuilds it in one transaction; ends with "PROCESSED RECORDS : " and the count
// (0 when a confirmed Esc or a database error rolled everything back).
void RecalculateLeave(ImportContext& context);

// Writes the day rows of the current EMPLEAVE row (context.AdsTable1).
void RebuildLeaveDays(ImportContext& context, int64_t application_id, const std::string& approval);

// What a leave application (an EMPLEAVE row) asks for.
struct LeaveApplication {
  std::string Employee;
  std::string LeaveCode;
  std::optional<sys::Date> Start, End;
  sys::Currency Days, Hours;
  static LeaveApplication Of(const db::Dataset& row);
  // Hours without days: one day row on the start date carries them.
  bool HoursOnly() const { return Hours > sys::Currency() && Days.IsZero(); }
  // The days a date before the end takes while remaining are left: a whole day, or what is left.
  sys::Currency DaysOn(sys::Date d, sys::Currency remaining) const;
};

// Appends a day row of an application to LEAV_TRX with its employee, leave code, date and id; the caller
// sets the rest and stores it.
void AppendDayRow(db::Table& trx, const std::string& empcode, const std::string& leave_code, sys::Date d,
                  int64_t application_id);

// The LEAVESET row whose START_DATE .. END_DATE holds the first day of the period's month, searched from
// the last row back; nullopt when none does.
struct LeaveYear {
  std::string Period;  // the leave year's name
  sys::Date Start;
};
std::optional<LeaveYear> LeaveYearOfPeriod(db::Dataset& leave_settings, std::string_view period);

// The period's month number within a leave year starting in start_year and start_month, two digits.
std::string LeaveYearMonth(std::string_view period, int start_year, int start_month);

}  // namespace utilities
