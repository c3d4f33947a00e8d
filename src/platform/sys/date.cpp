/*
 * Converts between calendar dates, ISO text and day serials counted from 30 December 1899, and
 * adds a time of day in milliseconds. Calendar conversions in both directions pass through a day
 * count from 1970, shifted by a fixed offset. The text readers check shape and range first and
 * return nothing on bad input, whereas building a value from separate numbers throws. DateTime
 * reuses the Date functions for its day part.
 */
#include "platform/sys/date.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace sys {
namespace {

// Days from 1970-01-01 to the civil date (H. Hinnant's algorithm), valid for all int years.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so the leap day falls at its end; January and February belong
  // to the year before. 1970-01-01 becomes year 1969, day 306, and comes out as 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: splits off 400-year eras of 146097 days, then year, month and day,
// and moves January and February back to the next calendar year.
YearMonthDay CivilFromDays(int64_t z) {
  z += 719468;
  // Division truncates toward zero, so negative counts are shifted to land in the era below.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kEpochOffset = -25569;

// Digits only, so a sign or blank fails; out is written only on success.
bool ReadInt(std::string_view s, size_t pos, size_t len, int* out) {
  if (pos + len > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + len; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

}  // namespace

bool Date::IsValidYmd(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 1900 is not a leap year, 2000 is.
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  int len = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= len;
}

Date Date::FromYmd(int year, int month, int day) {
  if (!IsValidYmd(year, month, day)) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Invalid date: year %d, month %d, day %d", year, month, day);
    throw ConvertError(buf);
  }
  // Subtracting the negative offset makes 1970-01-01 serial 25569.
  return Date(static_cast<int32_t>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset));
}

std::optional<Date> Date::FromIso(std::string_view text) {
  int y, m, d;
  // The length test comes first, as the others index into the text.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !ReadInt(text, 0, 4, &y) ||
      !ReadInt(text, 5, 2, &m) || !ReadInt(text, 8, 2, &d) || !IsValidYmd(y, m, d))
    return std::nullopt;
  if (text.size() > 10 && text[10] != ' ' && text[10] != 'T') return std::nullopt;
  return FromYmd(y, m, d);
}

Date Date::Today() { return DateTime::Now().date(); }

YearMonthDay Date::Ymd() const { return CivilFromDays(static_cast<int64_t>(serial_) + kEpochOffset); }

// The second remainder keeps negative serials in range: -1 gives 6, Friday. Sunday is 1 and
// Saturday 7.
int Date::DayOfWeek() const {
  // Serial 0 (30 Dec 1899) was a Saturday.
  int r = (serial_ % 7 + 7) % 7;  // 0 = Saturday
  return r == 0 ? 7 : r;
}

std::string Date::ToIso() const {
  YearMonthDay v = Ymd();
  // Written digit by digit: every stored date goes through here, and printf is most of its cost.
  if (v.year >= 0 && v.year <= 9999) {
    const auto digit = [](int n) { return static_cast<char>('0' + n % 10); };
    return {digit(v.year / 1000), digit(v.year / 100), digit(v.year / 10), digit(v.year), '-',
            digit(v.month / 10),  digit(v.month),      '-',                 digit(v.day / 10), digit(v.day)};
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", v.year, v.month, v.day);
  return buf;
}

DateTime::DateTime(Date date, int hour, int minute, int second, int millisecond)
    : date_(date), ms_(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    throw ConvertError("Invalid time");
}

DateTime DateTime::Now() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return DateTime(Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), local.tm_hour,
                  local.tm_min, local.tm_sec, ms < 0 ? 0 : ms);
}

std::optional<DateTime> DateTime::FromIso(std::string_view text) {
  auto d = Date::FromIso(text);
  if (!d) return std::nullopt;
  if (text.size() == 10) return DateTime(*d);
  int h, mi, s, ms = 0;
  if (text.size() < 19 || text[13] != ':' || text[16] != ':' || !ReadInt(text, 11, 2, &h) ||
      !ReadInt(text, 14, 2, &mi) || !ReadInt(text, 17, 2, &s))
    return std::nullopt;
  if (text.size() > 19) {
    if (text[19] != '.' || text.size() < 21 || text.size() > 23) return std::nullopt;
    if (!ReadInt(text, 20, text.size() - 20, &ms)) return std::nullopt;
    // Scales a short fraction to milliseconds: .5 is read as 5 and becomes 500.
    for (size_t k = text.size() - 20; k < 3; ++k) ms *= 10;
  }
  // Checked here because the constructor would throw instead of returning nothing.
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  return DateTime(*d, h, mi, s, ms);
}

DateTime DateTime::FromSerial(double serial) {
  // Rounding to whole milliseconds before the split lets a time just short of midnight carry into
  // the next day.
  int64_t total_ms = static_cast<int64_t>(serial * 86400000.0 + (serial < 0 ? -0.5 : 0.5));
  // Days round down, so the time stays non-negative: -0.25 is -21600000 ms, which gives day -1 and
  // 64800000 ms, 18:00.
  int64_t days = total_ms >= 0 ? total_ms / 86400000 : -((-total_ms + 86399999) / 86400000);
  DateTime r;
  r.date_ = Date::FromSerial(static_cast<int32_t>(days));
  r.ms_ = static_cast<int32_t>(total_ms - days * 86400000);
  return r;
}

// Milliseconds are left out, so text read back with FromIso loses them.
std::string DateTime::ToIso() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", date_.ToIso().c_str(), Hour(), Minute(), Second());
  return buf;
}

}  // namespace sys
