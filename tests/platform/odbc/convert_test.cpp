// Parameter markers, and texts converted to column types as a target column takes them.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include "platform/odbc/columns.h"
#include "platform/odbc/statement.h"

namespace {

using odbc::ColumnInfo;
using odbc::ConvertText;
using odbc::Value;

// Checks two conversions of text: named markers rewritten as question marks, and texts turned into
// values of a column's type. Each has a table of cases fed to one parameterised test, and texts
// that must be refused have a table of their own where an error is expected. Column() builds the
// column description that ConvertText needs, so no database is involved. The last test covers
// which texts pass as table names.
struct MarkerCase {
  const char* sql;
  const char* translated;
  std::vector<std::string> names;
};

class MarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerTest, NamedMarkersBecomeQuestionMarksOutsideQuotesAndComments) {
  auto t = odbc::TranslateMarkers(GetParam().sql);
  EXPECT_EQ(t.sql, GetParam().translated);
  // There is one name per question mark, in order: a bare ? gives an empty entry, :b is listed as
  // B, and a repeated :A appears twice.
  EXPECT_EQ(t.names, GetParam().names);
}

// The translation must know where quoted text and comments end: a doubled quote stays inside its
// literal, a line comment stops at the newline so :P is found, and an unclosed literal runs to the
// end. The double colon in A::integer is a cast, not a marker.
INSTANTIATE_TEST_SUITE_P(
    Texts, MarkerTest,
    ::testing::Values(
        MarkerCase{"SELECT * FROM GLCOST WHERE USERID=:UserId AND AMOUNT <> 0",
                   "SELECT * FROM GLCOST WHERE USERID=? AND AMOUNT <> 0",
                   {"USERID"}},
        MarkerCase{
            "INSERT INTO T VALUES (:A, ?, :b, :A)", "INSERT INTO T VALUES (?, ?, ?, ?)", {"A", "", "B", "A"}},
        MarkerCase{
            "SELECT ':X', 'it''s :Y' FROM T WHERE C=:Z", "SELECT ':X', 'it''s :Y' FROM T WHERE C=?", {"Z"}},
        MarkerCase{"SELECT \"odd:name\" FROM T", "SELECT \"odd:name\" FROM T", {}},
        MarkerCase{
            "SELECT 1 -- :NOT here\nFROM T WHERE A=:P", "SELECT 1 -- :NOT here\nFROM T WHERE A=?", {"P"}},
        MarkerCase{"SELECT /* :NO ? */ A::integer FROM T", "SELECT /* :NO ? */ A::integer FROM T", {}},
        MarkerCase{"SELECT 'unclosed :X", "SELECT 'unclosed :X", {}}));

// Size 20 and nullable are fixed, so the cases differ only in type and decimal digits.
ColumnInfo Column(const char* name, int sql_type, int digits = 0) {
  return {name, sql_type, 20, digits, true};
}

struct ConvertCase {
  int sql_type;
  const char* text;
  Value expected;
};

class ConvertTextTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTextTest, TextBecomesTheColumnsType) {
  // Four digits match the scale of Currency, whose raw value counts ten-thousandths: 1234.5678 is
  // 12345678.
  EXPECT_EQ(ConvertText(Column("C", GetParam().sql_type, 4), GetParam().text), GetParam().expected)
      << GetParam().text;
}

sys::DateTime At(int y, int m, int d, int h, int mi, int s = 0, int ms = 0) {
  return sys::DateTime(sys::Date::FromYmd(y, m, d), h, mi, s, ms);
}

// Blank text becomes an empty value in number and date columns but stays text in character
// columns. The BIGINT lies just beyond 2 to the 53rd, so a detour through double would end in 992
// instead of 993. A date column drops the time, .5 means 500 milliseconds, 1:02 PM is 13:02 and
// 12:00 am is hour 0.
INSTANTIATE_TEST_SUITE_P(
    Types, ConvertTextTest,
    ::testing::Values(
        ConvertCase{SQL_VARCHAR, "  kept as is ", Value("  kept as is ")},
        ConvertCase{SQL_WCHAR, "", Value("")}, ConvertCase{SQL_INTEGER, " 42 ", Value(42)},
        ConvertCase{SQL_INTEGER, "+7", Value(7)},
        ConvertCase{SQL_BIGINT, "-9007199254740993", Value(int64_t{-9007199254740993})},
        ConvertCase{SQL_SMALLINT, "", Value()}, ConvertCase{SQL_DOUBLE, "1234.5", Value(1234.5)},
        ConvertCase{SQL_FLOAT, "-1.5e3", Value(-1500.0)},
        ConvertCase{SQL_DECIMAL, "1234.5678", Value(sys::Currency::FromRaw(12345678))},
        ConvertCase{SQL_NUMERIC, "-0.0001", Value(sys::Currency::FromRaw(-1))},
        ConvertCase{SQL_NUMERIC, "   ", Value()},
        // Month first: 04-05 is the fifth of April.
        ConvertCase{SQL_TYPE_DATE, "04-05-2012", Value(sys::Date::FromYmd(2012, 4, 5))},
        ConvertCase{SQL_TYPE_DATE, "4/5/2012", Value(sys::Date::FromYmd(2012, 4, 5))},
        ConvertCase{SQL_TYPE_DATE, "12.31.2012", Value(sys::Date::FromYmd(2012, 12, 31))},
        ConvertCase{SQL_TYPE_DATE, "2012-04-30", Value(sys::Date::FromYmd(2012, 4, 30))},
        ConvertCase{SQL_TYPE_DATE, "04-30-2012 13:14:15", Value(sys::Date::FromYmd(2012, 4, 30))},
        ConvertCase{SQL_TYPE_DATE, "", Value()},
        ConvertCase{SQL_TYPE_TIMESTAMP, "04-30-2012", Value(At(2012, 4, 30, 0, 0))},
        ConvertCase{SQL_TYPE_TIMESTAMP, "04-30-2012 13:14:15.5", Value(At(2012, 4, 30, 13, 14, 15, 500))},
        ConvertCase{SQL_TYPE_TIMESTAMP, "04-30-2012 1:02 PM", Value(At(2012, 4, 30, 13, 2))},
        ConvertCase{SQL_TYPE_TIMESTAMP, "04-30-2012 12:00 am", Value(At(2012, 4, 30, 0, 0))}));

struct BadCase {
  int sql_type;
  const char* text;
};

class ConvertTextFailureTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ConvertTextFailureTest, ErrorNamesTheColumnAndTheValue) {
  try {
    ConvertText(Column("SET_OF_BOOKS_ID", GetParam().sql_type), GetParam().text);
    ADD_FAILURE() << GetParam().text << " converted";
  } catch (const sys::ConvertError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("SET_OF_BOOKS_ID"), std::string::npos) << what;
    EXPECT_NE(what.find(std::string("'") + GetParam().text + "'"), std::string::npos) << what;
  }
}

// 4.2 is refused rather than cut to 4, and the twenty nines exceed 64 bits. Dates need a day that
// exists, a four-digit year and the same separator twice; 13:00 PM mixes the two clocks.
INSTANTIATE_TEST_SUITE_P(
    Types, ConvertTextFailureTest,
    ::testing::Values(BadCase{SQL_INTEGER, "ABC"}, BadCase{SQL_INTEGER, "4.2"},
                      BadCase{SQL_INTEGER, "99999999999999999999"}, BadCase{SQL_DOUBLE, "1,234.50"},
                      BadCase{SQL_DOUBLE, "nan"}, BadCase{SQL_DECIMAL, "12a"},
                      // Day-month order is not read: there is no month 30.
                      BadCase{SQL_TYPE_DATE, "30-04-2012"}, BadCase{SQL_TYPE_DATE, "02-30-2012"},
                      BadCase{SQL_TYPE_DATE, "04-30-12"}, BadCase{SQL_TYPE_DATE, "04-30/2012"},
                      BadCase{SQL_TYPE_TIMESTAMP, "04-30-2012 25:00"},
                      BadCase{SQL_TYPE_TIMESTAMP, "04-30-2012 13:00 PM"},
                      BadCase{SQL_TYPE_TIMESTAMP, "04-30-2012T10:00"}));

// A table name cannot be bound as a parameter and has to stand in the SQL text itself, so the form
// is strict. Up to three dotted parts pass, none empty or starting with a digit, and $ is allowed
// inside a part.
TEST(TableNameTest, OnlyPlainDottedIdentifiersAreTableNames) {
  for (const char* ok : {"GLCOST", "GL.GL_INTERFACE", "oas_linkline", "db.GL.T$1"})
    EXPECT_TRUE(odbc::IsPlainTableName(ok)) << ok;
  for (const char* bad : {"", "GL.", ".T", "T;DROP TABLE X", "T WHERE 1=1", "1T", "a.b.c.d", "\"T\""})
    EXPECT_FALSE(odbc::IsPlainTableName(bad)) << bad;
}

}  // namespace
