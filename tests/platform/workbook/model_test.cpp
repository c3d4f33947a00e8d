// Tests of the workbook model: references, sheet names, limits, typed and as-typed setters, styles.
#include <gtest/gtest.h>

#include "platform/workbook/workbook.h"

namespace workbook {
namespace {

TEST(CellRefs, ParseAndNameRoundTrip) {
  struct Case {
    const char* text;
    int row, col;
    const char* name;
  };
  for (const Case& c : {Case{"A1", 0, 0, "A1"}, Case{"b12", 11, 1, "B12"}, Case{"$AB$3", 2, 27, "AB3"},
                        Case{"IV65536", 65535, 255, "IV65536"}, Case{"Z9", 8, 25, "Z9"}}) {
    const CellRef r = ParseCellRef(c.text);
    EXPECT_EQ(r.row, c.row) << c.text;
    EXPECT_EQ(r.col, c.col) << c.text;
    EXPECT_EQ(CellName(r.row, r.col), c.name);
  }
}

TEST(CellRefs, BeyondTheFormatLimitsIsAClearError) {
  for (const char* bad : {"IW1", "A65537", "A0", "1A", "", "AB", "A1B"}) {
    EXPECT_THROW(ParseCellRef(bad), Error) << bad;
  }
  Workbook book;
  Sheet& s = book.AddSheet("S");
  try {
    s.SetNumber(65536, 0, 1);
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("65536 rows and 256 columns"), std::string::npos);
  }
  EXPECT_THROW(s.SetNumber(0, 256, 1), Error);
  EXPECT_NO_THROW(s.SetNumber(65535, 255, 1));
}

TEST(CellRefs, ColumnNamesCarryPastZ) {
  EXPECT_EQ(ColumnName(25), "Z");
  EXPECT_EQ(ColumnName(26), "AA");
  EXPECT_EQ(ColumnName(51), "AZ");
  EXPECT_EQ(ColumnName(52), "BA");
  EXPECT_EQ(ColumnName(255), "IV");
}

TEST(SheetNames, FormatRulesAreEnforced) {
  Workbook book;
  book.AddSheet("Journal");
  EXPECT_THROW(book.AddSheet("JOURNAL"), Error);  // unique ignoring case
  EXPECT_THROW(book.AddSheet(""), Error);
  EXPECT_THROW(book.AddSheet(std::string(32, 'x')), Error);
  EXPECT_NO_THROW(book.AddSheet(std::string(31, 'x')));
  for (const char* bad : {"a:b", "a\\b", "a/b", "a?b", "a*b", "a[b", "a]b"}) {
    EXPECT_THROW(book.AddSheet(bad), Error) << bad;
  }
  EXPECT_EQ(book.SheetCount(), 2);
  EXPECT_EQ(book.active_sheet(), 1);
  EXPECT_NE(book.FindSheet("Journal"), nullptr);
  EXPECT_EQ(book.FindSheet("journal"), nullptr);  // lookup by exact name
  book.RenameSheet(0, "JOURNAL");                 // a sheet may change the case of its own name
  EXPECT_EQ(book.sheet(0).name(), "JOURNAL");
}

TEST(TypedSetter, KeepsTheType) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  s.SetText(0, 0, "0012");
  s.SetText(0, 1, "");
  s.SetCurrency(0, 2, sys::Currency::FromRaw(12345000));
  s.SetBoolean(0, 3, true);
  s.SetDate(0, 4, sys::Date::FromYmd(2012, 3, 31));
  EXPECT_TRUE(s.Get(0, 0).IsText());
  EXPECT_EQ(s.Get(0, 0).text(), "0012");
  EXPECT_TRUE(s.Get(0, 1).IsText());
  EXPECT_EQ(s.Get(0, 1).text(), "");
  EXPECT_DOUBLE_EQ(s.Get(0, 2).number(), 1234.5);
  EXPECT_TRUE(s.Get(0, 3).IsBoolean());
  EXPECT_TRUE(s.IsDate(0, 4));
  EXPECT_EQ(s.Text(0, 4), "31/03/2012");
  EXPECT_EQ(s.Text(0, 2), "1234.5");
  EXPECT_EQ(s.Text(0, 3), "True");
  EXPECT_TRUE(s.Get(5, 5).IsEmpty());
}

TEST(AsTypedSetter, FollowsWhatAUserTypes) {
  struct Case {
    const char* input;
    Value expected;
  };
  const Case cases[] = {
      {"'000", Value::Text("000")},
      {"'=A1", Value::Text("=A1")},
      {"1,234.50", Value::Number(1234.5)},
      {"(1,234.50)", Value::Number(-1234.5)},
      {"(12)", Value::Number(-12)},
      {"-100.00", Value::Number(-100)},
      {"+5", Value::Number(5)},
      {"0012", Value::Number(12)},
      {" 42 ", Value::Number(42)},
      {"1E3", Value::Number(1000)},
      {".5", Value::Number(0.5)},
      {"40", Value::Number(40)},
      {"1,23", Value::Text("1,23")},
      {"12,3456", Value::Text("12,3456")},
      {",123", Value::Text(",123")},
      {"1.2.3", Value::Text("1.2.3")},
      {"abc", Value::Text("abc")},
      {"-", Value::Text("-")},
      {"()", Value::Text("()")},
      {"TRUE", Value::Text("TRUE")},
      {"31/12/2012", Value::Text("31/12/2012")},
      {" ", Value::Text(" ")},
  };
  Workbook book;
  Sheet& s = book.AddSheet("S");
  for (const Case& c : cases) {
    s.SetAsTyped(0, 0, c.input);
    EXPECT_EQ(s.Get(0, 0), c.expected) << c.input;
  }
  s.SetAsTyped("B1", "=1+2");
  EXPECT_EQ(s.FormulaText(0, 1), "=1+2");
  s.SetAsTyped("B1", "");
  EXPECT_TRUE(s.Get(0, 1).IsEmpty());
  EXPECT_EQ(s.FormulaText(0, 1), "");
}

TEST(Styles, FormatRangeChangesOnlyTheNamedAttributes) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  s.SetNumber(0, 0, 1);
  s.SetNumberFormat(ParseRange("A1:B1"), "#,##0.00");
  s.SetColours(ParseRange("A1:A2"), 0x00FFFF, 0xFF0000);
  EXPECT_EQ(s.StyleAt(0, 0).number_format, "#,##0.00");
  EXPECT_EQ(s.StyleAt(0, 0).fill_colour, 0x00FFFFu);
  EXPECT_EQ(s.StyleAt(1, 0).number_format, "General");
  EXPECT_EQ(s.StyleAt(0, 1).fill_colour, std::nullopt);
  EXPECT_EQ(s.Get(0, 0).number(), 1);
}

TEST(Merges, OverlapIsRefused) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  s.Merge(ParseRange("A1:C1"));
  EXPECT_THROW(s.Merge(ParseRange("C1:D2")), Error);
  EXPECT_NO_THROW(s.Merge(ParseRange("A2:B2")));
}

TEST(AutoFit, WidensToTheLongestShownText) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  s.SetText(0, 0, "x");
  s.AutoFitColumn(0);
  EXPECT_DOUBLE_EQ(*s.ColumnWidth(0), 8.43);  // never narrower than the default
  s.SetText(1, 0, std::string(30, 'w'));
  s.AutoFitColumn(0);
  EXPECT_GE(*s.ColumnWidth(0), 30);
  s.SetNumber(0, 1, 1234567.5);
  s.SetNumberFormat(ParseRange("B1"), "#,##0.00");
  s.AutoFitColumn(1);
  EXPECT_GE(*s.ColumnWidth(1), 12);  // "1,234,567.50"
}

TEST(Names, AreCheckedAndFoundIgnoringCase) {
  Workbook book;
  book.AddSheet("S");
  book.DefineName("SourceRange", 0, ParseRange("A1:C9"));
  EXPECT_NE(book.FindName("sourcerange"), nullptr);
  EXPECT_THROW(book.DefineName("SOURCERANGE", 0, ParseRange("A1")), Error);
  EXPECT_THROW(book.DefineName("AB12", 0, ParseRange("A1")), Error);
  EXPECT_THROW(book.DefineName("has space", 0, ParseRange("A1")), Error);
  EXPECT_THROW(book.DefineName("x", 3, ParseRange("A1")), Error);
}

TEST(Values, NumberTextIsShortestGeneralForm) {
  EXPECT_EQ(NumberText(1234.5), "1234.5");
  EXPECT_EQ(NumberText(0.1 + 0.2), "0.3");
  EXPECT_EQ(NumberText(-0.01), "-0.01");
  EXPECT_EQ(NumberText(100), "100");
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(1e20), "1E+20");
}

TEST(DateFormats, AreToldApartFromAmountFormats) {
  for (const char* f : {"dd/mm/yyyy", "m/d/yy", "d-mmm-yy", "h:mm", "[h]:mm:ss", "yyyy-mm-dd", "MMM YYYY"}) {
    EXPECT_TRUE(IsDateFormat(f)) << f;
  }
  for (const char* f : {"General", "#,##0.00", "0.00", "###0.00", "\"days\" 0", "@", "0.00E+00"}) {
    EXPECT_FALSE(IsDateFormat(f)) << f;
  }
}

TEST(Open, WrongExtensionAndMissingFileNameTheFile) {
  try {
    Workbook::Open("/tmp/some.csv");
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("/tmp/some.csv"), std::string::npos);
  }
  try {
    Workbook::Open("/nonexistent/book.xls");
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/book.xls"), std::string::npos);
  }
}

}  // namespace
}  // namespace workbook
