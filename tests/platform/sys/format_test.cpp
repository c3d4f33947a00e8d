// Tests of picture formatting for numbers, amounts and dates.
#include "platform/sys/format.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sys {
namespace {

struct NumberCase {
  std::string picture;
  double value;
  std::string want;
};

const std::vector<NumberCase>& NumberCases() {
  static const std::vector<NumberCase> cases = {
      // Amounts as reports and files write them.
      {"0.00", 1234.5, "1234.50"},
      {"0.00", 0, "0.00"},
      {"0.00", -1234.5, "-1234.50"},
      {"0.00", 0.125, "0.13"},  // an exact half goes away from zero
      {"0.00", -0.125, "-0.13"},
      {"0.00", 2.675, "2.67"},  // the double lies below the half: no rounding on a nearby decimal
      {"0.00", 1.005, "1.00"},
      {"0.00", 0.995, "0.99"},
      {"0.00", 9.995, "9.99"},
      {"0.00", 99.999, "100.00"},
      {"0.00", -0.004, "0.00"},   // a negative value that rounds to zero loses its sign
      {"0.00", -0.005, "-0.01"},  // the double is just above 0.005 in magnitude
      {"0.00", -0.0, "0.00"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -1234567.891, "-1,234,567.89"},
      {"#,##0.00", 999.995, "1,000.00"},  // the double lies above the half; the carry adds a group
      {"#,##0.00", 0.5, "0.50"},
      {"#,##0.00", 100, "100.00"},
      {"#,##0.00", 123456789012.0, "123,456,789,012.00"},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0", 999, "999"},
      {"#,##0", 1000, "1,000"},
      {"#,##0", -1000.5, "-1,001"},
      {"#,##0", 0.4, "0"},
      {"0.00000", 1.234565, "1.23456"},  // the double lies just below the half
      {"0.00000", 1.234585, "1.23459"},  // and this one just above it
      {"0.00", 1.455, "1.46"},
      {"0.00000", 1.234564999, "1.23456"},
      {"0.00000", 0.000001, "0.00000"},
      {"0.00000", 0.000005, "0.00001"},
      {"0.000000", 1.3456785, "1.345678"},
      {"###0.00", 1234.5, "1234.50"},
      {"###0.00", 0.5, "0.50"},
      {"###0.00", 12345.678, "12345.68"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", 0.49, "0"},
      {"0", 123456789, "123456789"},
      {"0", 1e20, "100000000000000000000"},
      {"0", 123456.7, "123457"},
      // Optional digits, points and literals.
      {"#.##", 0.5, ".5"},
      {"#.##", 0, ""},
      {"0.##", 5, "5"},
      {"0.##", 5.1, "5.1"},
      {"0.##", 5.126, "5.13"},
      {"0.0#", 5, "5.0"},
      {"00000", 42, "00042"},
      {"#", 0, ""},
      {"0+", 1234, "1234+"},
      {"0-", 1234, "1234-"},
      {"-0.00", 12.3, "-12.30"},
      {"\"$\"#,##0.00", 1234.5, "$1,234.50"},
      {"\"$\"#,##0.00", -1234.5, "-$1,234.50"},
      {"0.00 'CR'", 5, "5.00 CR"},
      {"'a;b'0", 7, "a;b7"},  // a quoted ';' does not split sections
      {"00-00", 1234, "12-34"},
      {"00-00", 123456, "1234-56"},
      {"0,0", 1234567, "1,234,567"},
      {"0.00,", 1234.5, "1234.50"},  // a comma after the point groups nothing
      {"0.0 x", 3.25, "3.3 x"},
      // Sections.
      {"0.00;(0.00)", 5, "5.00"},
      {"0.00;(0.00)", -5, "(5.00)"},
      {"0.00;(0.00)", -0.004, "0.00"},
      {"0.00;(0.00);zero", 0, "zero"},
      {"0.00;(0.00);zero", -0.004, "zero"},
      {"0.00;(0.00);zero", 0.001, "zero"},
      {"0.00;;zero", -5, "-5.00"},  // an empty negative section falls back to the first
      {"0.00;(0.00);", 0, "0.00"},
      {"0.00;(0)", -0.4, "0.00"},  // rounds to zero with the negative section's decimals
      {"0.00;(0);zero;ignored", 0, "zero"},
      // An empty picture writes up to 15 significant digits.
      {"", 1234.5, "1234.5"},
      {"", 0, "0"},
      {"", -0.1, "-0.1"},
      {"", 0.1 + 0.2, "0.3"},
      {"", 1e15, "1E15"},
      {"", 123456789012345.0, "123456789012345"},
      {"", 0.00001, "0.00001"},
      {"", 0.0000015, "1.5E-6"},
      {"", 2.0 / 3.0, "0.666666666666667"},
  };
  return cases;
}

TEST(FormatFloat, Pictures) {
  for (const NumberCase& c : NumberCases()) {
    EXPECT_EQ(FormatFloat(c.picture, c.value), c.want) << "picture '" << c.picture << "' value " << c.value;
  }
}

TEST(FormatFloat, NonFiniteValuesAreNamed) {
  EXPECT_EQ(FormatFloat("0.00", NAN), "NAN");
  EXPECT_EQ(FormatFloat("0.00", INFINITY), "INF");
  EXPECT_EQ(FormatFloat("0.00", -INFINITY), "-INF");
}

TEST(FormatFloat, TinyAndHugeValuesUseTheirFullExpansion) {
  EXPECT_EQ(FormatFloat("0.00", 4.9e-324), "0.00");
  EXPECT_EQ(FormatFloat("0.00", -4.9e-324), "0.00");
  const std::string max = FormatFloat("0", 1.7976931348623157e308);
  EXPECT_EQ(max.size(), 309u);
  EXPECT_EQ(max.substr(0, 17), "17976931348623157");
}

TEST(FormatFloat, ScientificPicturesAreRefused) {
  EXPECT_THROW(FormatFloat("0.00E+00", 1.0), std::invalid_argument);
  EXPECT_THROW(FormatFloat("0e-0", 1.0), std::invalid_argument);
  EXPECT_EQ(FormatFloat("0 'E+'", 1.0), "1 E+");
}

TEST(FormatCurrency, ExactFromTheTenThousandths) {
  struct Case {
    std::string picture;
    int64_t raw;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"0.00", 12345000, "1234.50"},
      {"0.00", 26750, "2.68"},  // 2.675 exactly: the half goes up, unlike the double 2.675
      {"0.00", -26750, "-2.68"},
      {"0.00", 26749, "2.67"},
      {"0.00", -40, "0.00"},  // -0.004 loses its sign
      {"0.00", -50, "-0.01"},
      {"0.00", 0, "0.00"},
      {"#,##0.00", 12345678910, "1,234,567.89"},
      {"#,##0.00", -9999950, "-1,000.00"},
      {"0.0000", 1, "0.0001"},
      {"0", 5000, "1"},
      {"0", 4999, "0"},
      {"0.00;(0.00);nil", -12345000, "(1234.50)"},
      {"0.00;(0.00);nil", 49, "nil"},
      {"###0.00", 9223372036854775807, "922337203685477.58"},
      {"0.0000", INT64_MIN, "-922337203685477.5808"},
      {"", 12345000, "1234.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatCurrency(c.picture, Currency::FromRaw(c.raw)), c.want)
        << "picture '" << c.picture << "' raw " << c.raw;
  }
}

TEST(FormatDateTime, Pictures) {
  const DateTime afternoon(Date::FromYmd(2012, 4, 30), 13, 5, 9, 7);  // a Monday
  const DateTime morning(Date::FromYmd(2012, 1, 5), 0, 30, 0, 250);   // a Thursday
  struct Case {
    std::string picture;
    DateTime value;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"MMM YY", afternoon, "Apr 12"},
      {"MMM-YY", afternoon, "Apr-12"},
      {"dd/mm/yyyy", afternoon, "30/04/2012"},
      {"DD/MM/YYYY", afternoon, "30/04/2012"},
      {"d/m/yy", morning, "5/1/12"},
      {"yyyy-mm-dd hh:nn:ss.z", afternoon, "2012-04-30 13:05:09.7"},
      {"yyyy-mm-dd hh:nn:ss.zzz", afternoon, "2012-04-30 13:05:09.007"},
      {"hh:nn:ss.z", morning, "00:30:00.250"},
      {"hh:mm", afternoon, "13:05"},  // m after h is minutes
      {"h:m:s", afternoon, "13:5:9"},
      {"hh mm", afternoon, "13 05"},  // with only literals in between, still minutes
      {"mm hh:mm", afternoon, "04 13:05"},
      {"hh dd mm", afternoon, "13 30 04"},  // a day in between: month again
      {"ddd dddd", afternoon, "Mon Monday"},
      {"ddd, d mmmm yyyy", morning, "Thu, 5 January 2012"},
      {"mmmm", Date::FromYmd(2012, 9, 1), "September"},
      {"yyyymmdd", afternoon, "20120430"},
      {"YYYY/MM/DD", Date::FromYmd(2024, 1, 31), "2024/01/31"},
      {"y", afternoon, "12"},
      {"yyy", afternoon, "2012"},
      {"h:nn am/pm", afternoon, "1:05 pm"},
      {"hh:nn AM/PM", morning, "12:30 AM"},
      {"h a/p", afternoon, "1 p"},
      {"h A/P", morning, "12 A"},
      {"hh 'am/pm'", afternoon, "13 am/pm"},  // quoted: no 12-hour clock
      {"hh \"dd\" dd", afternoon, "13 dd 30"},
      {"'Period' mmm", afternoon, "Period Apr"},
      {"\"x'y\" d", afternoon, "x'y 30"},
      {"dd.mm.yyyy", afternoon, "30.04.2012"},
      {"Dax q: d", afternoon, "30ax q: 30"},  // unlisted letters are literal; D is still a day
      {"", afternoon, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDateTime(c.picture, c.value), c.want) << "picture '" << c.picture << "'";
  }
}

TEST(FormatDateTime, DateOverloadIsMidnight) {
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", Date::FromYmd(2012, 4, 30)), "30/04/2012 00:00");
}

TEST(MonthNames, EnglishAndEmptyOutsideTheYear) {
  EXPECT_EQ(ShortMonthName(4), "Apr");
  EXPECT_EQ(LongMonthName(12), "December");
  EXPECT_EQ(ShortMonthName(0), "");
  EXPECT_EQ(LongMonthName(13), "");
}

}  // namespace
}  // namespace sys

namespace {

// A megabyte cell value was quoted whole in an error message.
TEST(CutForMessage, KeepsSixtyCharactersAndNeverHalfACharacter) {
  const std::string sixty(60, 'x');
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", ""},
      {sixty, sixty},
      {sixty + "y", sixty + "..."},
      {std::string(1 << 20, 'x'), sixty + "..."},
      {std::string(59, 'x') + "\xC3\xA9" + "zz", std::string(59, 'x') + "\xC3\xA9" + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(sys::CutForMessage(c.text), c.shown) << c.text.size();
}

}  // namespace
