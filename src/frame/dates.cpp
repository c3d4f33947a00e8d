// Date routines shared by every module.
#include "frame/dates.h"

#include <array>
#include <cctype>
#include <stdexcept>

#include "frame/strings.h"
#include "platform/sys/format.h"

namespace frame {
namespace {

// Guards the table index in MonthLength and the day 0 case in MakeDate.
bool IsMonth(int month) { return month >= 1 && month <= 12; }

// The static is created on first use, so the format can be read even during the start-up of other
// globals. Returning a reference lets the setter write through it.
std::string& ShortDateFormatSetting() {
  static std::string format = "dd/mm/yyyy";
  return format;
}

// The letters 'd', 'm' and 'y' in the order the format first names them; empty when one is missing.
std::string FieldOrder(std::string_view format) {
  std::string order;
  for (char c : format) {
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    // Repeats and other characters are skipped: "dd/mm/yyyy" gives "dmy" and "MM-DD-YYYY" gives
    // "mdy".
    if ((lower == 'd' || lower == 'm' || lower == 'y') && order.find(lower) == std::string::npos) {
      order.push_back(lower);
    }
  }
  return order.size() == 3 ? order : std::string();
}

}  // namespace

// 2012 and 2000 are leap years, 1900 and 2011 are not. A negative year works because only a zero
// remainder is tested.
bool LeapYearTest(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int MonthLength(int32_t year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (!IsMonth(month)) throw sys::ConvertError("Invalid month: " + std::to_string(month));
  return kDays[static_cast<size_t>(month - 1)] + (month == 2 && LeapYearTest(year) ? 1 : 0);
}

int DaysInMonth(int month, int32_t year) { return IsMonth(month) ? MonthLength(year, month) : 0; }

sys::Date LastDayOfMonth(sys::Date d) {
  const sys::YearMonthDay ymd = d.Ymd();
  return sys::Date::FromYmd(ymd.year, ymd.month, MonthLength(ymd.year, ymd.month));
}

sys::Date MakeDate(int month, int year, int day) {
  // Month 2 of 2012 with day 0 becomes 29 February. A bad month keeps day 0 and is left for
  // FromYmd to refuse.
  if (day == 0 && IsMonth(month)) day = MonthLength(year, month);
  return sys::Date::FromYmd(year, month, day);
}

int DayOfDate(sys::Date d) { return d.Day(); }
int MonthOfDate(sys::Date d) { return d.Month(); }
int YearOfDate(sys::Date d) { return d.Year(); }

sys::Date AddDays(sys::Date d, int32_t days) { return d + days; }

sys::Date YearPeriodEnd(sys::Date d) {
  const sys::YearMonthDay ymd = d.Ymd();
  // The day before always exists in the same month a year later: 29 Feb 2012 gives 28 Feb 2013.
  if (ymd.day > 1) return sys::Date::FromYmd(ymd.year + 1, ymd.month, ymd.day - 1);
  // A period from 1 January ends in the same year, so the year is not advanced.
  if (ymd.month == 1) return sys::Date::FromYmd(ymd.year, 12, 31);
  // Day 0 lets MakeDate find the month's length in the following year, which is what gives 29
  // February for 1 Mar 2011.
  return MakeDate(ymd.month - 1, ymd.year + 1, 0);
}

std::string MonthNameLong(int month) { return std::string(sys::LongMonthName(month)); }

std::string MonthAbbrUpper(int month) {
  std::string name(sys::ShortMonthName(month));
  // The cast matters because toupper is undefined for negative char values.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string MonthNameEx(int month, bool short_name) {
  return std::string(short_name ? sys::ShortMonthName(month) : sys::LongMonthName(month));
}

std::string NormalizeDateText(std::string_view s) {
  std::string result;
  std::string part;
  for (char c : s) {
    if (c == '/') {
      // An empty part gets no zero, so "1//2011" becomes "01//2011".
      if (part.size() == 1) result.push_back('0');
      result += part;
      result.push_back('/');
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  return result + part;
}

std::string DateToJulian(std::string_view date_text) {
  const sys::Date date = StrToDate(AllTrim(date_text));
  const int year = date.Year();
  // The difference counts from 0, so 1 is added: 5 January is 4 days after the 1st and gives day
  // 5.
  const int day_of_year = date - sys::Date::FromYmd(year, 1, 1) + 1;
  return std::to_string(year - 1900) + PadL(std::to_string(day_of_year), 3, '0');
}

void SetShortDateFormat(std::string_view format) {
  // Checked before storing, so StrToDate can rely on an order of exactly three letters.
  if (FieldOrder(format).empty()) {
    throw std::invalid_argument("Short date format '" + std::string(format) +
                                "' must name a day, a month and a year");
  }
  ShortDateFormatSetting() = std::string(format);
}

std::string ShortDateFormat() { return ShortDateFormatSetting(); }

sys::Date StrToDate(std::string_view text) {
  const std::string trimmed = AllTrim(text);
  const auto fail = [&]() { return sys::ConvertError("'" + sys::CutForMessage(text) + "' is not a valid date"); };

  // Three runs of digits with one separator between each.
  std::array<std::string, 3> fields;
  size_t field = 0;
  for (char c : trimmed) {
    if (c >= '0' && c <= '9') {
      // The test of field below stops at two separators, which keeps this index within the array.
      // It also refuses an empty field, while mixed separators such as "1/2-2011" pass.
      fields[field].push_back(c);
    } else if ((c == '/' || c == '-' || c == '.') && field < 2 && !fields[field].empty()) {
      ++field;
    } else {
      throw fail();
    }
  }
  if (field != 2 || fields[2].empty()) throw fail();

  const std::string order = FieldOrder(ShortDateFormatSetting());
  int day = 0, month = 0, year = 0;
  for (size_t i = 0; i < 3; ++i) {
    const size_t max_digits = order[i] == 'y' ? 4 : 2;
    // Checked before stoi, so the number cannot overflow. With day first, "2011/03/15" fails here
    // because its first field has four digits.
    if (fields[i].size() > max_digits) throw fail();
    const int value = std::stoi(fields[i]);
    if (order[i] == 'd') day = value;
    if (order[i] == 'm') month = value;
    // The digits typed decide, not the value: "49" gives 2049, "50" gives 1950, but "0011" stays
    // year 11.
    if (order[i] == 'y') year = fields[i].size() <= 2 ? value + (value < 50 ? 2000 : 1900) : value;
  }
  // An impossible date such as 31 February gets the same error text as unreadable input.
  if (year < 1 || year > 9999 || !sys::Date::IsValidYmd(year, month, day)) throw fail();
  return sys::Date::FromYmd(year, month, day);
}

}  // namespace frame
