// Tests of the shared date routines.
#include "frame/dates.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace frame {
namespace {

using sys::Date;

// Takes year, month, day. MakeDate below takes month, year, day and DaysInMonth takes month, year,
// so check the order when adding cases.
Date Ymd(int y, int m, int d) { return Date::FromYmd(y, m, d); }

// Restores the program-wide short date format after a test that changes it.
class ShortDateFormatGuard {
 public:
  // Saves the format current at construction, so the guard must be declared before the first
  // SetShortDateFormat. The destructor restores it even when a failed assertion leaves the test
  // early.
  ShortDateFormatGuard() : saved_(ShortDateFormat()) {}
  ~ShortDateFormatGuard() { SetShortDateFormat(saved_); }

 private:
  std::string saved_;
};

TEST(LeapYearTest, CenturiesAreLeapOnlyEveryFourHundredYears) {
  struct Case {
    int year;
    bool leap;
  };
  // 1900 divides by 100 but not by 400 and is no leap year; 2000 divides by 400 and is one. Zero
  // and negative years follow the same divisions: -4 and -400 are leap, -100 is not.
  const std::vector<Case> cases = {{1900, false}, {2000, true}, {2012, true}, {2011, false},
                                   {2100, false}, {2400, true}, {0, true},    {-4, true},
                                   {-100, false}, {-400, true}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(LeapYearTest(c.year), c.leap) << c.year;
}

TEST(MonthLength, FebruaryFollowsTheLeapRule) {
  EXPECT_EQ(MonthLength(1900, 2), 28);
  EXPECT_EQ(MonthLength(2000, 2), 29);
  EXPECT_EQ(MonthLength(2012, 2), 29);
  EXPECT_EQ(MonthLength(2011, 4), 30);
  EXPECT_EQ(MonthLength(2011, 12), 31);
  // A month outside 1 to 12 raises an error here, while DaysInMonth answers 0 for it.
  EXPECT_THROW(MonthLength(2011, 13), sys::ConvertError);
  EXPECT_THROW(MonthLength(2011, 0), sys::ConvertError);
}

TEST(DaysInMonth, OutOfRangeMonthsGiveZero) {
  EXPECT_EQ(DaysInMonth(13, 2012), 0);
  EXPECT_EQ(DaysInMonth(0, 2012), 0);
  EXPECT_EQ(DaysInMonth(-1, 2012), 0);
  EXPECT_EQ(DaysInMonth(2, 2100), 28);
  EXPECT_EQ(DaysInMonth(2, 2012), 29);
  EXPECT_EQ(DaysInMonth(7, 2012), 31);
}

// Day 0 becomes 29 in February 2012 and 28 in February 2011. It does not excuse a bad month: month
// 13 still raises an error.
TEST(MakeDate, DayZeroMeansTheLastDayOfTheMonth) {
  EXPECT_EQ(MakeDate(2, 2012, 0), Ymd(2012, 2, 29));
  EXPECT_EQ(MakeDate(2, 2011, 0), Ymd(2011, 2, 28));
  EXPECT_EQ(MakeDate(4, 2012, 30), Ymd(2012, 4, 30));
  EXPECT_THROW(MakeDate(4, 2012, 31), sys::ConvertError);
  EXPECT_THROW(MakeDate(13, 2012, 0), sys::ConvertError);
}

TEST(Dates, PartsLastDayAndAddDays) {
  const Date d = Ymd(2012, 2, 15);
  EXPECT_EQ(DayOfDate(d), 15);
  EXPECT_EQ(MonthOfDate(d), 2);
  EXPECT_EQ(YearOfDate(d), 2012);
  EXPECT_EQ(LastDayOfMonth(d), Ymd(2012, 2, 29));
  EXPECT_EQ(LastDayOfMonth(Ymd(2011, 12, 1)), Ymd(2011, 12, 31));
  // From 15 February, 14 days reach the leap day and the fifteenth reaches 1 March. Going back, 15
  // days reach 31 January and 31 more reach 31 December, 46 in all.
  EXPECT_EQ(AddDays(d, 15), Ymd(2012, 3, 1));
  EXPECT_EQ(AddDays(d, -46), Ymd(2011, 12, 31));
}

TEST(YearPeriodEnd, EndsTheDayBeforeTheSameDateNextYear) {
  struct Case {
    Date start, end;
  };
  // A start on 29 February has no same date in the next year, and its period ends on 28 February
  // 2013. A start on 1 March 2011 ends on 29 February because 2012 is a leap year.
  const std::vector<Case> cases = {
      {Ymd(2011, 3, 15), Ymd(2012, 3, 14)},  {Ymd(2012, 2, 29), Ymd(2013, 2, 28)},
      {Ymd(2011, 1, 1), Ymd(2011, 12, 31)},  {Ymd(2011, 3, 1), Ymd(2012, 2, 29)},
      {Ymd(2011, 12, 1), Ymd(2012, 11, 30)}, {Ymd(2012, 3, 1), Ymd(2013, 2, 28)},
      {Ymd(2011, 1, 31), Ymd(2012, 1, 30)},  {Ymd(2011, 12, 31), Ymd(2012, 12, 30)},
  };
  for (const Case& c : cases) EXPECT_EQ(YearPeriodEnd(c.start).ToIso(), c.end.ToIso()) << c.start.ToIso();
}

TEST(MonthNames, EnglishInThreeFormsAndEmptyOutsideTheYear) {
  EXPECT_EQ(MonthNameLong(1), "January");
  EXPECT_EQ(MonthNameLong(12), "December");
  EXPECT_EQ(MonthNameLong(13), "");
  EXPECT_EQ(MonthNameLong(0), "");
  EXPECT_EQ(MonthAbbrUpper(9), "SEP");
  EXPECT_EQ(MonthAbbrUpper(-1), "");
  // The short and long forms of May are equal, so April is needed to show that the flag has an
  // effect.
  EXPECT_EQ(MonthNameEx(5, true), "May");
  EXPECT_EQ(MonthNameEx(5, false), "May");
  EXPECT_EQ(MonthNameEx(4, true), "Apr");
  EXPECT_EQ(MonthNameEx(4, false), "April");
  EXPECT_EQ(MonthNameEx(13, true), "");
}

TEST(NormalizeDateText, SingleCharacterPartsBeforeASlashGetAZero) {
  struct Case {
    std::string in, want;
  };
  // Only a part of exactly one character with a slash after it is padded: in 12/3/5 the 3 becomes
  // 03 and the final 5 stays. Empty parts stay empty, and letters are padded like digits.
  const std::vector<Case> cases = {
      {"1/2/2011", "01/02/2011"}, {"12/3/5", "12/03/5"}, {"2011", "2011"}, {"", ""}, {"//1", "//1"},
      {"a/bc/d", "0a/bc/d"},      {"1/", "01/"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeDateText(c.in), c.want) << c.in;
}

TEST(DateToJulian, CenturyYearAndThreeDigitDayOfYear) {
  ShortDateFormatGuard guard;
  SetShortDateFormat("dd/mm/yyyy");
  struct Case {
    std::string text, want;
  };
  // The result is the year less 1900, unpadded, then the day of the year in three digits.
  // 05/01/2012 gives 112 and 005; 1/3/1900 gives 0 and 060, since 31 + 28 + 1 is 60. Surrounding
  // blanks are ignored.
  const std::vector<Case> cases = {
      {"05/01/2012", "112005"},   {"31/12/1999", "99365"}, {"01/01/2000", "100001"},
      {" 31/12/2012 ", "112366"}, {"1/3/1900", "0060"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateToJulian(c.text), c.want) << c.text;
  EXPECT_THROW(DateToJulian("2012-13-01"), sys::ConvertError);
}

TEST(DateToJulian, ReadsInTheProgramsShortDateFormat) {
  ShortDateFormatGuard guard;
  SetShortDateFormat("MM-DD-YYYY");
  EXPECT_EQ(DateToJulian("01-05-2012"), "112005");
  // With the month first, 31 is read as a month and refused.
  EXPECT_THROW(DateToJulian("31-12-1999"), sys::ConvertError);
}

TEST(StrToDate, FieldOrderComesFromTheFormat) {
  ShortDateFormatGuard guard;
  struct Case {
    std::string format, text;
    Date want;
  };
  // The format decides the order of the parts, not the separator: 1-2-2012 is read under
  // dd/mm/yyyy. Two-digit years up to 49 fall in the 2000s and from 50 in the 1900s, even under
  // yyyy, while the four digits 0912 mean the year 912.
  const std::vector<Case> cases = {
      {"dd/mm/yyyy", "30/04/2012", Ymd(2012, 4, 30)}, {"dd/mm/yyyy", "1-2-2012", Ymd(2012, 2, 1)},
      {"dd/mm/yyyy", "1.2.12", Ymd(2012, 2, 1)},      {"MM/DD/YYYY", "04/30/2012", Ymd(2012, 4, 30)},
      {"MM-DD-YYYY", "4/30/2012", Ymd(2012, 4, 30)},  {"yyyy-mm-dd", "2012-04-30", Ymd(2012, 4, 30)},
      {"dd/mm/yy", "30/04/49", Ymd(2049, 4, 30)},     {"dd/mm/yy", "30/04/50", Ymd(1950, 4, 30)},
      {"dd/mm/yyyy", "30/04/00", Ymd(2000, 4, 30)},   {"dd/mm/yyyy", "30/04/99", Ymd(1999, 4, 30)},
      {"dd/mm/yyyy", "29/02/2000", Ymd(2000, 2, 29)}, {"dd/mm/yyyy", "30/04/0912", Ymd(912, 4, 30)},
  };
  for (const Case& c : cases) {
    SetShortDateFormat(c.format);
    EXPECT_EQ(StrToDate(c.text).ToIso(), c.want.ToIso()) << c.format << " " << c.text;
  }
}

TEST(StrToDate, UnreadableTextsRaiseAConversionError) {
  ShortDateFormatGuard guard;
  SetShortDateFormat("dd/mm/yyyy");
  // The texts cover missing, extra and empty parts, days and months that do not exist, overlong
  // numbers, blanks as separators, a trailing time, letters and year 0.
  for (const std::string text : {"", "30/04", "30/04/2012/1", "31/04/2012", "29/02/2011", "00/01/2012",
                                 "1/13/2012", "30//2012", "/04/2012", "30/04/", "30/04/12345", "300/04/2012",
                                 "30 04 2012", "30/04/2012 10:00", "a/b/c", "30/04/0000"}) {
    EXPECT_THROW(StrToDate(text), sys::ConvertError) << text;
  }
  try {
    StrToDate("31/04/2012");
    // Reached only when nothing was thrown; without it a silent success would pass the test.
    FAIL();
  } catch (const sys::ConvertError& e) {
    EXPECT_STREQ(e.what(), "'31/04/2012' is not a valid date");
  }
}

TEST(ShortDateFormat, DefaultsToDayMonthYearAndRefusesIncompleteFormats) {
  ShortDateFormatGuard guard;
  // Holds only while tests that change the format put it back, because the setting is shared by
  // the whole program.
  EXPECT_EQ(ShortDateFormat(), "dd/mm/yyyy");
  EXPECT_THROW(SetShortDateFormat("mm/yyyy"), std::invalid_argument);
  // The refused format, which lacks a day, must leave the earlier one in force.
  EXPECT_EQ(ShortDateFormat(), "dd/mm/yyyy");
  SetShortDateFormat("MM-DD-YYYY");
  EXPECT_EQ(ShortDateFormat(), "MM-DD-YYYY");
}

}  // namespace
}  // namespace frame
