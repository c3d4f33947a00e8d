// Date routines shared by every module: month lengths and ends, period ends, month names, date texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sys/date.h"

namespace frame {

// Gregorian rule, negative years included.
bool LeapYearTest(int32_t year);
// Days of the month; throws sys::ConvertError for a month outside 1..12.
int MonthLength(int32_t year, int month);
// Days of the month; 0 for a month outside 1..12.
int DaysInMonth(int month, int32_t year);
sys::Date LastDayOfMonth(sys::Date d);
// The date year-month-day; day 0 means the last day of the month. Throws sys::ConvertError for
// a month or day that does not make a date.
sys::Date MakeDate(int month, int year, int day);
int DayOfDate(sys::Date d);
int MonthOfDate(sys::Date d);
int YearOfDate(sys::Date d);
sys::Date AddDays(sys::Date d, int32_t days);
// The last day of the one-year period that starts on d: 15 Mar 2011 gives 14 Mar 2012,
// 1 Jan 2011 gives 31 Dec 2011, 1 Mar 2011 gives 29 Feb 2012.
sys::Date YearPeriodEnd(sys::Date d);

// English names whatever the locale; the empty text for a number outside 1..12.
std::string MonthNameLong(int month);                 // "January"
std::string MonthAbbrUpper(int month);                // "JAN"
std::string MonthNameEx(int month, bool short_name);  // "Jan" or "January"

// Every one-character part that is followed by "/" gets a leading "0" ("1/2/2011" gives
// "01/02/2011"); the last part is left as it is ("12/3/5" gives "12/03/5").
std::string NormalizeDateText(std::string_view s);
// The trimmed text read as a date in the short date format, written as (year - 1900) followed
// by the three-digit day of the year: 5 Jan 2012 gives "112005", 31 Dec 1999 gives "99365".
// Throws sys::ConvertError for an unreadable date.
std::string DateToJulian(std::string_view date_text);

// The program-wide short date format that date texts are read with: a picture such as
// "dd/mm/yyyy" (the default) or "MM-DD-YYYY"; only the order of day, month and year matters for
// reading. Not guarded for use from several threads: the program sets it from its GUI thread.
// Throws std::invalid_argument for a format that lacks a day, month or year.
void SetShortDateFormat(std::string_view format);
std::string ShortDateFormat();
// Reads day, month and year in the order of the short date format, separated by "/", "-" or
// ".", blanks around the text ignored. Days and months have one or two digits, years one to
// four; a year of one or two digits is 2000-2049 for 00-49 and 1950-1999 for 50-99. Throws
// sys::ConvertError "'<text>' is not a valid date" for anything else.
sys::Date StrToDate(std::string_view text);

}  // namespace frame
