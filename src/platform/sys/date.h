// Calendar dates and timestamps as value types, counted as the payroll database and workbooks count them.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sys {

// Raised when a text or a day/month/year does not make a date.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct YearMonthDay {
  int year = 0;
  int month = 0;
  int day = 0;
};

// A proleptic Gregorian date held as a serial day number: day 0 is 30 December 1899, the
// epoch of the original platform's date values and of spreadsheet serial dates, so a
// serial converts to a workbook date cell as it is.
class Date {
 public:
  constexpr Date() = default;
  static constexpr Date FromSerial(int32_t serial) { return Date(serial); }
  // Throws ConvertError for a month outside 1..12 or a day outside the month.
  static Date FromYmd(int year, int month, int day);
  static bool IsValidYmd(int year, int month, int day);
  // 'YYYY-MM-DD' (a trailing time part is ignored); nullopt when not a valid date.
  static std::optional<Date> FromIso(std::string_view text);
  static Date Today();

  constexpr int32_t Serial() const { return serial_; }
  YearMonthDay Ymd() const;
  int Year() const { return Ymd().year; }
  int Month() const { return Ymd().month; }
  int Day() const { return Ymd().day; }
  // 1 = Sunday .. 7 = Saturday, as the original platform numbers week days.
  int DayOfWeek() const;
  std::string ToIso() const;

  constexpr Date operator+(int32_t days) const { return Date(serial_ + days); }
  constexpr Date operator-(int32_t days) const { return Date(serial_ - days); }
  constexpr int32_t operator-(Date o) const { return serial_ - o.serial_; }
  constexpr auto operator<=>(const Date&) const = default;

 private:
  constexpr explicit Date(int32_t serial) : serial_(serial) {}
  int32_t serial_ = 0;
};

// A date with a time of day, to the millisecond.
class DateTime {
 public:
  constexpr DateTime() = default;
  DateTime(Date date, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
  static DateTime Now();
  // 'YYYY-MM-DD HH:MM:SS[.zzz]' or 'YYYY-MM-DD' (midnight); nullopt when not valid.
  static std::optional<DateTime> FromIso(std::string_view text);
  // From a spreadsheet-style serial (days and fraction since the epoch), rounded to the millisecond.
  static DateTime FromSerial(double serial);

  Date date() const { return date_; }
  int Hour() const { return ms_ / 3600000; }
  int Minute() const { return ms_ / 60000 % 60; }
  int Second() const { return ms_ / 1000 % 60; }
  int Millisecond() const { return ms_ % 1000; }
  int32_t MillisecondOfDay() const { return ms_; }
  double ToSerial() const { return date_.Serial() + ms_ / 86400000.0; }
  // 'YYYY-MM-DD HH:MM:SS', the stored form of timestamps.
  std::string ToIso() const;

  auto operator<=>(const DateTime&) const = default;

 private:
  Date date_;
  int32_t ms_ = 0;
};

}  // namespace sys
