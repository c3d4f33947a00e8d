/*
 * Checks dates as day counts from 1899-12-30, their conversion to and from calendar fields and ISO
 * text, and date-times with milliseconds.
 */
#include "platform/sys/date.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

using sys::Date;
using sys::DateTime;

TEST(Date, SerialMatchesSpreadsheetEpoch) {
  EXPECT_EQ(Date::FromYmd(1899, 12, 30).Serial(), 0);
  // 1900 had no 29 February, so 1 March is 61 days on; spreadsheets that count that day agree from
  // here onwards.
  EXPECT_EQ(Date::FromYmd(1900, 3, 1).Serial(), 61);
  EXPECT_EQ(Date::FromYmd(2012, 1, 5).Serial(), 40913);
  EXPECT_EQ(Date::FromSerial(40913).ToIso(), "2012-01-05");
  EXPECT_EQ(Date::FromYmd(1800, 1, 1).ToIso(), "1800-01-01");
}

// The digits are written by hand for years 0 to 9999; printf's text stays the measure, at those edges too.
TEST(Date, IsoTextIsPrintfsAtEveryYearWidth) {
  const auto printf_text = [](Date d) {
    const sys::YearMonthDay v = d.Ymd();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", v.year, v.month, v.day);
    return std::string(buf);
  };
  // The width in %04d includes the minus sign, so year -1 prints as -001.
  for (const Date d : {Date::FromYmd(0, 1, 1), Date::FromYmd(-1, 12, 31), Date::FromYmd(9, 9, 9),
                       Date::FromYmd(99, 10, 31), Date::FromYmd(999, 2, 28), Date::FromYmd(9999, 12, 31),
                       Date::FromYmd(10000, 1, 1), Date::FromYmd(-12345, 6, 15)})
    EXPECT_EQ(d.ToIso(), printf_text(d));
  // Steps through roughly years -17 to 10113, crossing both ends of the hand-written range. ASSERT
  // stops at the first mismatch.
  for (int32_t serial = -700000; serial <= 3000000; serial += 997) {
    const Date d = Date::FromSerial(serial);
    ASSERT_EQ(d.ToIso(), printf_text(d)) << serial;
  }
}

TEST(Date, InvalidDaysAreRejected) {
  EXPECT_THROW(Date::FromYmd(2011, 2, 29), sys::ConvertError);
  EXPECT_THROW(Date::FromYmd(2012, 13, 1), sys::ConvertError);
  EXPECT_NO_THROW(Date::FromYmd(2000, 2, 29));
  EXPECT_FALSE(Date::FromIso("2011-02-29"));
  EXPECT_FALSE(Date::FromIso("2011/02/01"));
  // A time after the date is accepted and dropped.
  EXPECT_EQ(Date::FromIso("2012-04-30 00:00:00")->ToIso(), "2012-04-30");
}

TEST(Date, DayOfWeekCountsFromSunday) {
  EXPECT_EQ(Date::FromYmd(2026, 12, 17).DayOfWeek(), 5);  // Thursday
  EXPECT_EQ(Date::FromYmd(1899, 12, 30).DayOfWeek(), 7);  // Saturday
  // This is serial -6, where a plain C++ remainder by 7 would be negative.
  EXPECT_EQ(Date::FromYmd(1899, 12, 24).DayOfWeek(), 1);  // Sunday, before the epoch
}

TEST(DateTime, IsoRoundTripAndSerial) {
  auto t = DateTime::FromIso("2012-04-30 13:05:09.25");
  ASSERT_TRUE(t);
  // The fraction is read as a decimal: .25 is 250 milliseconds, not 25.
  EXPECT_EQ(t->Millisecond(), 250);
  EXPECT_EQ(t->ToIso(), "2012-04-30 13:05:09");
  EXPECT_EQ(DateTime::FromSerial(t->ToSerial()), *t);
  EXPECT_FALSE(DateTime::FromIso("2012-04-30 24:00:00"));
}
