// Values: text forms of dates, conversions on read, and what each column kind accepts on write.
#include "platform/db/value.h"

#include <gtest/gtest.h>

#include "platform/db/column.h"
#include "platform/sys/format.h"

namespace {

using db::ColumnDef;
using db::ColumnKind;
using db::DateFormat;
using db::Stored;
using db::Value;
using sys::Currency;
using sys::Date;

// Two directions are covered: reading a Value as another type, and turning it into the form a
// column keeps with ToStored, with FromStored as the way back. Most tests walk a table of inputs
// and expected results, so a new case is usually one more row. The write and read-back tests take
// their column from Col, whose field name F the error test then looks for in the message. A
// DateFormat goes with the date text on both sides, while a date column itself holds year-first
// text whatever the format.
TEST(DateFormatTest, DatesBecomeTextInTheConnectionsFormat) {
  // Day 7 and month 3 could be swapped and still make a valid date, 3 July, so comparing with d
  // catches a mixed-up order that a day above 12 would turn into a parse failure.
  const Date d = Date::FromYmd(2012, 3, 7);
  struct Case {
    DateFormat format;
    const char* text;
  } cases[] = {{DateFormat::kDdMmCcyy, "07/03/2012"},
               {DateFormat::kMmDdCcyy, "03/07/2012"},
               {DateFormat::kCcyyMmDd, "2012-03-07"}};
  for (const auto& c : cases) {
    EXPECT_EQ(db::FormatDate(d, c.format), c.text);
    EXPECT_EQ(db::ParseDate(c.text, c.format), d) << c.text;
    // The format travels with the value: AsString takes no argument, so it has to be set before
    // the text is read.
    EXPECT_EQ(Value(d).set_date_format(c.format).AsString(), c.text);
    EXPECT_EQ(db::ParseDateFormat(db::DateFormatName(c.format)), c.format);
    // Text made outside the layer by the format's picture goes back into a date field.
    EXPECT_EQ(db::ParseDate(sys::FormatDateTime(db::DatePicture(c.format), d), c.format), d) << c.text;
    EXPECT_EQ(sys::FormatDateTime(db::DatePicture(c.format), d), c.text);
  }
}

TEST(DateFormatTest, ParsingAcceptsIsoAndShortDaysAndRejectsImpossibleDates) {
  // Year-first text is accepted even when the connection's format puts the day first.
  EXPECT_EQ(db::ParseDate("2012-03-07", DateFormat::kDdMmCcyy), Date::FromYmd(2012, 3, 7));
  EXPECT_EQ(db::ParseDate("7/3/2012", DateFormat::kDdMmCcyy), Date::FromYmd(2012, 3, 7));
  EXPECT_EQ(db::ParseDate("31/02/2012", DateFormat::kDdMmCcyy), std::nullopt);
  // The same impossible day as above, 31 February, written month first.
  EXPECT_EQ(db::ParseDate("02/31/2012", DateFormat::kMmDdCcyy), std::nullopt);
  // The leniency runs one way: slashed text is refused when the format is the year-first one.
  EXPECT_EQ(db::ParseDate("07/03/2012", DateFormat::kCcyyMmDd), std::nullopt);
  // A two-digit year is refused instead of being given a century.
  EXPECT_EQ(db::ParseDate("07/03/12", DateFormat::kDdMmCcyy), std::nullopt);
  // An unknown format name throws, whereas unreadable date text comes back as nullopt, so callers
  // handle the two differently.
  EXPECT_THROW(db::ParseDateFormat("dd.mm.yyyy"), db::Error);
  EXPECT_EQ(db::ParseDateFormat("mm/dd/ccyy"), DateFormat::kMmDdCcyy);
}

TEST(ValueTest, NonNumericTextReadAsANumberRaises) {
  // Empty and blank text raise here too. They do not count as zero the way a NULL value does.
  for (const char* text : {"abc", "12x", "", " ", "1.2.3"}) {
    EXPECT_THROW(Value(text).AsInteger(), db::Error) << text;
    EXPECT_THROW(Value(text).AsCurrency(), db::Error) << text;
    EXPECT_THROW(Value(text).AsFloat(), db::Error) << text;
  }
  EXPECT_EQ(Value(" 42 ").AsInteger(), 42);
  // Raw currency counts ten-thousandths: -1.5 times 10000 is -15000.
  EXPECT_EQ(Value("-1.5").AsCurrency(), Currency::FromRaw(-15000));
  EXPECT_DOUBLE_EQ(Value("2.5e1").AsFloat(), 25.0);
}

TEST(ValueTest, ConversionsBetweenTypes) {
  EXPECT_EQ(Value(Currency::FromRaw(125000)).AsString(), "12.5");
  EXPECT_EQ(Value(Currency::FromUnits(100)).AsString(), "100");
  EXPECT_EQ(Value(Currency::FromRaw(25000)).AsInteger(), 3);  // halves away from zero
  // The rule holds below zero as well: -2.5 becomes -3, not -2.
  EXPECT_EQ(Value(-2.5).AsInteger(), -3);
  // The sum of these doubles lies slightly above 0.3; rounding to four decimals brings it to
  // exactly 3000 raw.
  EXPECT_EQ(Value(0.1 + 0.2).AsCurrency(), Currency::FromRaw(3000));
  EXPECT_EQ(Value(int64_t{7}).AsString(), "7");
  EXPECT_EQ(Value(true).AsString(), "True");
  EXPECT_TRUE(Value("T").AsBoolean());
  EXPECT_TRUE(Value("yes").AsBoolean());
  EXPECT_FALSE(Value("F").AsBoolean());
  // NULL reads as the empty value of the type asked for: false, "", 0 or no date, without raising.
  EXPECT_FALSE(Value().AsBoolean());
  EXPECT_EQ(Value().AsString(), "");
  EXPECT_EQ(Value().AsInteger(), 0);
  EXPECT_EQ(Value().AsDate(), std::nullopt);
  EXPECT_EQ(Value("").AsDate(), std::nullopt);
  // Empty text means no date, but other text that is not a date raises.
  EXPECT_THROW(Value("not a date").AsDate(), db::Error);
  EXPECT_THROW(Value(Date::FromYmd(2020, 1, 1)).AsBoolean(), db::Error);
}

TEST(ColumnTest, DeclaredTypesGiveKindAndWidth) {
  struct Case {
    const char* decl;
    ColumnKind kind;
    int width;
  } cases[] = {{"CHAR(12)", ColumnKind::kText, 12},
               {"MONEY", ColumnKind::kMoney, 0},
               {"DOUBLE", ColumnKind::kDouble, 0},
               {"INTEGER", ColumnKind::kInteger, 0},
               {"LOGICAL", ColumnKind::kLogical, 0},
               {"DATE", ColumnKind::kDate, 0},
               {"TIMESTAMP", ColumnKind::kTimestamp, 0},
               {"MEMO TEXT", ColumnKind::kMemo, 0},
               {"", ColumnKind::kAny, 0}};
  for (const auto& c : cases) {
    ColumnDef def = db::ColumnFromDeclType("X", c.decl, true, false);
    EXPECT_EQ(def.kind, c.kind) << c.decl;
    EXPECT_EQ(def.width, c.width) << c.decl;
  }
  // INTEGER gave kInteger in the loop with the flags true, false; with false, true the same
  // declaration gives kAutoInc.
  EXPECT_EQ(db::ColumnFromDeclType("ID", "INTEGER", false, true).kind, ColumnKind::kAutoInc);
}

ColumnDef Col(ColumnKind kind, int width = 0) { return ColumnDef{"F", kind, width, true}; }

TEST(ColumnTest, TextIsRightTrimmedAndCutToWidthCountingCharacters) {
  const auto f = DateFormat::kDdMmCcyy;
  EXPECT_EQ(db::ToStored("ABC   ", Col(ColumnKind::kText, 8), f), Stored(std::string("ABC")));
  EXPECT_EQ(db::ToStored("TRIAL_BALANCE", Col(ColumnKind::kText, 8), f), Stored(std::string("TRIAL_BA")));
  // The cut to four leaves "AB  ", and the blanks it exposes must go too, so trimming before the
  // cut would not be enough.
  EXPECT_EQ(db::ToStored("AB  CD", Col(ColumnKind::kText, 4), f), Stored(std::string("AB")));
  // The accented letter takes two bytes in UTF-8, so this text is four characters in six bytes.
  // Keeping three characters keeps five bytes; counting bytes would lose the second accented
  // letter.
  EXPECT_EQ(db::ToStored("\xC3\xA9t\xC3\xA9!", Col(ColumnKind::kText, 3), f),
            Stored(std::string("\xC3\xA9t\xC3\xA9")));
  // A text column stores NULL as an empty string, unlike a date column, which keeps it as NULL.
  EXPECT_EQ(db::ToStored(Value(), Col(ColumnKind::kText, 3), f), Stored(std::string()));
  EXPECT_EQ(db::ToStored(Date::FromYmd(2012, 3, 7), Col(ColumnKind::kText, 10), f),
            Stored(std::string("07/03/2012")));
  // A memo keeps its blanks at both ends, and its width of 0 does not cut anything.
  EXPECT_EQ(db::ToStored("  keep  ", Col(ColumnKind::kMemo), f), Stored(std::string("  keep  ")));
}

TEST(ColumnTest, EachKindStoresItsOwnForm) {
  const auto f = DateFormat::kDdMmCcyy;
  struct Case {
    ColumnKind kind;
    Value in;
    Stored out;
  } cases[] = {
      {ColumnKind::kMoney, Currency::FromRaw(12345), 1.2345},
      {ColumnKind::kMoney, 0.1 + 0.2, 0.3},
      {ColumnKind::kMoney, "12.50", 12.5},
      {ColumnKind::kMoney, "", 0.0},
      {ColumnKind::kMoney, Value(), 0.0},
      {ColumnKind::kInteger, "17", int64_t{17}},
      {ColumnKind::kInteger, Value(), int64_t{0}},
      {ColumnKind::kLogical, true, int64_t{1}},
      {ColumnKind::kLogical, "F", int64_t{0}},
      {ColumnKind::kLogical, "Y", int64_t{1}},
      {ColumnKind::kDate, Date::FromYmd(2012, 3, 7), std::string("2012-03-07")},
      {ColumnKind::kDate, "07/03/2012", std::string("2012-03-07")},
      {ColumnKind::kDate, "", Stored()},
      {ColumnKind::kDate, Value(), Stored()},
      {ColumnKind::kTimestamp, sys::DateTime(Date::FromYmd(2012, 3, 7), 13, 5, 9),
       std::string("2012-03-07 13:05:09")},
      {ColumnKind::kTimestamp, Date::FromYmd(2012, 3, 7), std::string("2012-03-07 00:00:00")},
  };
  // Stored doubles are compared exactly, so 0.1 + 0.2 passes as 0.3 only if money is rounded
  // before it is stored.
  for (const auto& c : cases) EXPECT_EQ(db::ToStored(c.in, Col(c.kind), f), c.out) << c.in.AsString();
}

TEST(ColumnTest, AValueOfTheWrongTypeRaisesNamingTheField) {
  const auto f = DateFormat::kDdMmCcyy;
  // Writing is stricter than reading: true reads as the text "True", yet a text column refuses it.
  struct Case {
    ColumnKind kind;
    Value in;
  } cases[] = {{ColumnKind::kMoney, "abc"},       {ColumnKind::kMoney, Date::FromYmd(2020, 1, 1)},
               {ColumnKind::kInteger, "12x"},     {ColumnKind::kInteger, Date::FromYmd(2020, 1, 1)},
               {ColumnKind::kDouble, "n/a"},      {ColumnKind::kLogical, "maybe"},
               {ColumnKind::kDate, "31/02/2020"}, {ColumnKind::kDate, int64_t{5}},
               {ColumnKind::kText, true},         {ColumnKind::kDate, true}};
  for (const auto& c : cases) {
    try {
      db::ToStored(c.in, Col(c.kind), f);
      // Reached when ToStored accepts the value; the failure is recorded and the remaining cases
      // still run.
      ADD_FAILURE() << "no error for " << c.in.AsString();
    } catch (const db::Error& e) {
      EXPECT_NE(std::string(e.what()).find("field F"), std::string::npos) << e.what();
    }
  }
}

TEST(ColumnTest, MoneyIsReadBackRoundedToFourDecimals) {
  ColumnDef money = Col(ColumnKind::kMoney);
  EXPECT_EQ(db::FromStored(Stored(0.1 + 0.2), money, DateFormat::kDdMmCcyy).AsCurrency(),
            Currency::FromRaw(3000));
  // An integer found in a money column counts whole units, so 300 is 300.00 and not 300
  // ten-thousandths.
  EXPECT_EQ(db::FromStored(Stored(int64_t{300}), money, DateFormat::kDdMmCcyy).AsCurrency(),
            Currency::FromUnits(300));
  ColumnDef date = Col(ColumnKind::kDate);
  EXPECT_EQ(db::FromStored(Stored(std::string("2012-03-07")), date, DateFormat::kMmDdCcyy).AsString(),
            "03/07/2012");
  EXPECT_TRUE(db::FromStored(Stored(), date, DateFormat::kMmDdCcyy).IsNull());
}

}  // namespace
