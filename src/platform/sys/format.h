// Formatting numbers, amounts and dates by picture: the one place every report, file and workbook uses.
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/currency.h"
#include "platform/sys/date.h"

namespace sys {

// A value quoted in a message: its first 60 characters, then "..." when it was longer (a cell may hold a
// megabyte). Never cuts a UTF-8 character in two.
std::string CutForMessage(std::string_view s, size_t limit = 60);

// Number pictures. Output is always English: '.' decimal point, ',' thousands separator.
//   0      a digit, written even when it is a leading or trailing zero
//   #      a digit, written only when significant
//   .      the decimal point (the first one counts); written only when decimals follow
//   ,      thousands grouping of the whole part when it stands before the point; never printed
//   "x" 'x' literal text; any other character is literal too
//   ;      separates up to three sections: positive;negative;zero. The negative section is
//          written without a minus sign; with one section a negative value gets '-' in front.
// Whole digits beyond the picture's placeholders are all written at the first one.
// Values are rounded half away from zero on their exact decimal value to the section's
// decimals. A value that rounds to zero is written with the zero section (or the first
// section) and loses its sign: -0.004 with "0.00" gives "0.00".
// An empty picture (or empty first section) gives up to 15 significant digits.
// Scientific pictures ("0.00E+00") are not supported and throw std::invalid_argument.
std::string FormatFloat(std::string_view picture, double value);
// The same pictures on an amount, exactly from its ten-thousandths (no double in between).
std::string FormatCurrency(std::string_view picture, Currency value);

// Date pictures, letters in either case:
//   d dd ddd dddd   day, two-digit day, "Mon", "Monday"
//   m mm mmm mmmm   month, two-digit month, "Apr", "April"; m and mm are minutes right after
//                   an hour (h/hh), as in "hh:mm"
//   yy yyyy         two- or four-digit year
//   h hh n nn s ss  hour, minute, second, plain or two-digit
//   z zzz           milliseconds, plain or three-digit
//   am/pm a/p       "am"/"pm" or "a"/"p" in the picture's own letter case; the hours before
//                   them count 1 to 12
//   / :             the date and time separators '/' and ':'
//   "x" 'x'         literal text; any other character is literal too
// English names whatever the locale.
std::string FormatDateTime(std::string_view picture, const DateTime& value);
std::string FormatDateTime(std::string_view picture, Date value);

// English month names, "Jan" / "January"; the empty text outside 1..12.
std::string_view ShortMonthName(int month);
std::string_view LongMonthName(int month);

}  // namespace sys
