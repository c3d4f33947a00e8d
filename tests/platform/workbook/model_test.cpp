// Tests of the workbook model: references, sheet names, limits, typed and as-typed setters, styles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(SheetNames, LengthCountsCharactersNotBytes) {
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {
      {Repeat("\xD0\x96", 25), true},           // 25 Cyrillic letters, 50 bytes
      {Repeat("\xD0\x94", 31), true},           // 31 letters, 62 bytes
      {Repeat("\xD0\x9B", 32), false},          // 32 letters
      {Repeat("\xF0\x9D\x90\x80", 15), true},   // outside the BMP: two units each, 30 units
      {Repeat("\xF0\x9D\x90\x81", 16), false},  // 32 units
  };
  for (const Case& c : cases) {
    Workbook book;
    if (c.ok) {
      EXPECT_NO_THROW(book.AddSheet(c.name)) << c.name;
    } else {
      EXPECT_THROW(book.AddSheet(c.name), Error) << c.name;
    }
  }
}

TEST(Numbers, NonFiniteAreRefusedNamingTheCell) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Workbook book;
  Sheet& s = book.AddSheet("Costs");
  const auto expect_names_cell = [](const Error& e, const char* cell) {
    const std::string what = e.what();
    EXPECT_NE(what.find(std::string("cell ") + cell + " of sheet Costs"), std::string::npos) << what;
    EXPECT_NE(what.find("not a finite number"), std::string::npos) << what;
  };
  for (double bad : {nan, inf, -inf}) {
    try {
      s.SetNumber(1, 2, bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      expect_names_cell(e, "C2");
    }
    EXPECT_THROW(s.Set("C2", Value::Number(bad)), Error);
    EXPECT_TRUE(s.Get("C2").IsEmpty());
  }
  // A value that reached the sheet past the setters, as the file readers put theirs, stops every save.
  s.MutableCell(4, 1).value = Value::Number(nan);
  for (SaveFormat format :
       {SaveFormat::kXls, SaveFormat::kHtml, SaveFormat::kCsvAnsi, SaveFormat::kTsvUnicode}) {
    try {
      book.SaveToBytes(format);
      ADD_FAILURE() << static_cast<int>(format);
    } catch (const Error& e) {
      expect_names_cell(e, "B5");
    }
  }
}

TEST(Formulas, LongRunsOfOperatorsEvaluateLeftToRight) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  // A flat sum of 5,000 cells, far deeper than the stack would take as a nested tree.
  std::string sum = "=A1";
  for (int r = 1; r <= 5000; ++r) {
    s.SetNumber(r - 1, 0, r);
    if (r > 1) sum += "+A" + std::to_string(r);
  }
  s.SetFormula("B1", sum);
  // Long enough to overflow an unsanitized stack as well.
  std::string ones = "=1";
  for (int i = 1; i < 200000; ++i) ones += "+1";
  s.SetFormula("B2", ones);
  const std::pair<const char*, Value> cases[] = {
      {"=10-2-3", Value::Number(5)},       {"=24/4/2*3", Value::Number(9)},
      {"=1+2*3-4/2", Value::Number(5)},    {"=\"a\"&1&TRUE", Value::Text("a1TRUE")},
      {"=1<2=TRUE", Value::Boolean(true)}, {"=1/0+A1+NoSuchName", Value::Err(CellError::kDiv0)},
  };
  for (size_t i = 0; i < std::size(cases); ++i) s.SetFormula(static_cast<int>(i), 2, cases[i].first);
  book.Recalculate();
  EXPECT_EQ(s.Get("B1"), Value::Number(5000.0 * 5001 / 2));
  EXPECT_EQ(s.Get("B2"), Value::Number(200000));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(s.Get(static_cast<int>(i), 2), cases[i].second) << cases[i].first;

  const std::string nested = "=" + std::string(300, '(') + "1" + std::string(300, ')');
  try {
    s.SetFormula("D1", nested);
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
  }
}

TEST(Formulas, LongChainsOfCellsUsingEachOtherEvaluate) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  // Each cell uses the one below it: the first is computed through all the others.
  constexpr int kRows = 30000;
  for (int r = 0; r + 1 < kRows; ++r) s.SetFormula(r, 0, "=A" + std::to_string(r + 2) + "+1");
  s.SetNumber(kRows - 1, 0, 1);
  // A running balance uses the one above it.
  s.SetNumber(0, 1, 5);
  for (int r = 1; r < 1000; ++r) s.SetFormula(r, 1, "=B" + std::to_string(r) + "+1");
  book.Recalculate();
  EXPECT_EQ(s.Get("A1"), Value::Number(kRows));
  EXPECT_EQ(s.Get("A100"), Value::Number(kRows - 99));
  EXPECT_EQ(s.Get("B1000"), Value::Number(1004));

  // A cycle through far more cells than are ever computed inside one another is still found.
  Workbook cyclic;
  Sheet& c = cyclic.AddSheet("Loop");
  for (int r = 0; r < 1000; ++r) c.SetFormula(r, 0, "=A" + std::to_string(r + 2 > 1000 ? 1 : r + 2));
  try {
    cyclic.Recalculate();
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("circular reference"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("of sheet Loop"), std::string::npos) << e.what();
  }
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
  EXPECT_EQ(s.Text(0, 4, "yyyy-mm-dd"), "2012-03-31");
  EXPECT_EQ(s.Text("E1", "mm/dd/yyyy"), "03/31/2012");
  EXPECT_EQ(s.Text(0, 2, "yyyy-mm-dd"), "1234.5");  // only dates take the picture
  EXPECT_EQ(s.Text(0, 2), "1234.5");
  EXPECT_EQ(s.Text(0, 3), "True");
  EXPECT_TRUE(s.Get(5, 5).IsEmpty());
}

TEST(TypedSetter, DateKeepsTheCellsStyleAndAnyDateFormat) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  Style bold;
  bold.bold = true;
  Style iso;
  iso.number_format = "yyyy-mm-dd";
  s.SetStyle(0, 1, bold);
  s.SetStyle(0, 2, iso);
  for (int row : {0, 1}) {  // the second row reuses the styles the first made
    if (row == 1) {
      s.SetStyle(1, 1, bold);
      s.SetStyle(1, 2, iso);
    }
    for (int col = 0; col < 3; ++col) s.SetDate(row, col, sys::Date::FromYmd(2012, 4, 30));
  }
  for (int row : {0, 1}) {
    EXPECT_EQ(s.StyleAt(row, 0).number_format, "dd/mm/yyyy");
    EXPECT_FALSE(s.StyleAt(row, 0).bold);
    EXPECT_EQ(s.StyleAt(row, 1).number_format, "dd/mm/yyyy");
    EXPECT_TRUE(s.StyleAt(row, 1).bold);
    EXPECT_EQ(s.StyleAt(row, 2), iso);
  }
  // Default, bold, iso, and the dated default and dated bold.
  EXPECT_EQ(book.styles().size(), 5u);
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

// The fewest digits, 1 to 15, whose "%.*g" text reads back as the number; 15 when none does.
std::string FewestDigitsText(double number) {
  char buf[64];
  int digits = 1;
  for (; digits < 15; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, number);
    if (std::strtod(buf, nullptr) == number) break;
  }
  const double magnitude = std::fabs(number);
  const int whole = magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
  if (whole <= 15) digits = std::max(digits, whole);
  std::snprintf(buf, sizeof buf, "%.*g", digits, number);
  std::string text = buf;
  if (const size_t e = text.find('e'); e != std::string::npos) text[e] = 'E';
  return text;
}

// The search for the fewest digits starts at the shortest text that reads back; the text is the one the
// search from one digit finds, amounts, fractions, powers of two (where the neighbours are not evenly
// spaced) and numbers of more than 15 digits among them.
TEST(Values, NumberTextIsTheFewestDigitsThatReadBack) {
  std::vector<double> numbers = {
      1234.5, 0.1 + 0.2, 2012, 41029, 1e-7, 123456789012345678.0, 1.0 / 3, -2.5e-300, 5e-324, 0.07, 99999.995,
  };
  numbers.push_back(std::numeric_limits<double>::max());
  for (int e = -60; e <= 60; ++e) {
    const double power = std::ldexp(1.0, e);
    numbers.insert(numbers.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300)});
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    numbers.push_back(static_cast<double>(random() % 100000000) / 100);  // amounts
    numbers.push_back(
        std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 100));
  }
  for (const double n : numbers) EXPECT_EQ(NumberText(n), FewestDigitsText(n)) << std::hexfloat << n;
}

// Whole digits are counted only from 10^digits up: at and next to the powers of ten, where the count
// changes, the text is still the one of the search from one digit.
TEST(Values, NumberTextAtAndNextToPowersOfTen) {
  for (int e = -5; e <= 22; ++e) {
    const double power = std::pow(10.0, e);
    for (const double n : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300), power * 9.5,
                           power - 1, power + 1, -power})
      EXPECT_EQ(NumberText(n), FewestDigitsText(n)) << std::hexfloat << n;
  }
}

// A value holds its text or its number, never both: a number reads "" as text and a text 0 as number,
// whatever it held before, and a cell is no larger than its value, flag, style and formula.
TEST(Values, HoldATextOrANumberInOnePlace) {
  Value v = Value::Number(12.5);
  EXPECT_EQ(v.text(), "");
  EXPECT_EQ(v.number(), 12.5);
  v = Value::Text(std::string(40, 't'));
  EXPECT_EQ(v.number(), 0);
  EXPECT_EQ(v.text(), std::string(40, 't'));
  v = Value::Boolean(true);
  EXPECT_TRUE(v.boolean());
  EXPECT_EQ(v.ToText(), "True");
  const Value copy = v;
  EXPECT_EQ(copy, Value::Boolean(true));
  EXPECT_NE(copy, Value::Number(1));
  EXPECT_EQ(Value::Err(CellError::kNA).number(), 0);
  EXPECT_LE(sizeof(Cell), 40u);
}

// The sheet holds the formulas beside its cells: a cell copied elsewhere shares its formula, setting a
// cell drops its own, and rows moved by a delete or an insert take theirs along (a deleted row's go).
TEST(Values, FormulasStayWithTheirCells) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  s.SetFormula(0, 0, "=1+2");
  s.SetFormula(2, 0, "=3");
  s.SetFormula(4, 0, "=4");
  s.PutFormula(0, 1, s.FormulaAt(0, 0));
  EXPECT_EQ(s.FormulaAt(0, 1).get(), s.FormulaAt(0, 0).get());
  s.SetNumber(0, 0, 5);
  EXPECT_EQ(s.FormulaAt(0, 0), nullptr);
  EXPECT_FALSE(s.Find(0, 0)->has_formula);
  EXPECT_EQ(s.FormulaText(0, 1), "=1+2");

  s.DeleteRows(2, 1);
  EXPECT_EQ(s.FormulaText(2, 0), "");
  EXPECT_EQ(s.FormulaText(3, 0), "=4");
  EXPECT_EQ(s.FormulaText(4, 0), "");
  s.InsertRows(1, 2);
  EXPECT_EQ(s.FormulaText(0, 1), "=1+2");
  EXPECT_EQ(s.FormulaText(3, 0), "");
  EXPECT_EQ(s.FormulaText(5, 0), "=4");
  s.Clear(5, 0);
  EXPECT_EQ(s.FormulaAt(5, 0), nullptr);
  book.Recalculate();
  EXPECT_EQ(s.Get(0, 1), Value::Number(3));
}

// A shared text is one string for every value holding it, reads and compares as a text of its own, and
// setting a cell's value leaves what the cell keeps beside it (its style, in the value's padding).
TEST(Values, SharedTextIsOneStringAndLeavesTheCellsStyle) {
  const std::string long_text(40, 'x');
  const auto shared = std::make_shared<const std::string>(long_text);
  Value a = Value::SharedText(shared);
  EXPECT_TRUE(a.IsText());
  EXPECT_EQ(a, Value::Text(long_text));
  Value b = a;
  EXPECT_EQ(b.text().data(), shared->data());
  const Value c = std::move(b);
  EXPECT_EQ(c.text().data(), shared->data());
  EXPECT_EQ(b.text(), long_text);  // moved from, still readable
  b = Value::Number(1);
  EXPECT_EQ(b, Value::Number(1));

  Workbook book;
  Sheet& s = book.AddSheet("S");
  Cell& cell = s.MutableCell(0, 0);
  cell.style = 7;
  cell.no_result = true;
  cell.value = a;
  cell.value = Value::Text("own");
  cell.value = Value::SharedText(shared);
  EXPECT_EQ(cell.style, 7u);
  EXPECT_TRUE(cell.no_result);
  a = Value::Text("own");
  EXPECT_EQ(shared.use_count(), 3);  // shared, c and the cell's value
}

TEST(DateFormats, AreToldApartFromAmountFormats) {
  for (const char* f : {"dd/mm/yyyy", "m/d/yy", "d-mmm-yy", "h:mm", "[h]:mm:ss", "yyyy-mm-dd", "MMM YYYY"}) {
    EXPECT_TRUE(IsDateFormat(f)) << f;
  }
  for (const char* f : {"General", "#,##0.00", "0.00", "###0.00", "\"days\" 0", "@", "0.00E+00"}) {
    EXPECT_FALSE(IsDateFormat(f)) << f;
  }
}

// Whether a style shows dates is kept by style as styles are added, and moves with the workbook.
TEST(DateFormats, AreKnownForEveryStyleAddedAndAfterAMove) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  s.SetNumber(0, 0, 40909);
  s.SetNumber(0, 1, 40909);
  s.SetNumber(0, 2, 40909);
  s.SetNumberFormat(ParseRange("B1"), "#,##0.00");
  s.SetDate(0, 2, sys::Date::FromSerial(40909));
  s.SetNumberFormat(ParseRange("D1"), "yyyy-mm-dd");
  s.SetNumber(0, 3, 40909);
  const auto dates = [](const Sheet& sheet) {
    return std::vector<bool>{sheet.IsDate(0, 0), sheet.IsDate(0, 1), sheet.IsDate(0, 2), sheet.IsDate(0, 3)};
  };
  const std::vector<bool> expected{false, false, true, true};
  EXPECT_EQ(dates(s), expected);
  Workbook moved(std::move(book));
  EXPECT_EQ(dates(moved.sheet(0)), expected);
  Workbook assigned;
  assigned = std::move(moved);
  EXPECT_EQ(dates(assigned.sheet(0)), expected);
  // The moved-from workbook starts again with the default style alone.
  moved.AddSheet("T").SetNumber(0, 0, 1);
  EXPECT_FALSE(moved.sheet(0).IsDate(0, 0));
  moved.sheet(0).SetDate(0, 1, sys::Date::FromSerial(1));
  EXPECT_TRUE(moved.sheet(0).IsDate(0, 1));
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
