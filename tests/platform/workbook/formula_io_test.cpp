// Formulas that stay formulas through reading and saving: .xls tokens decoded or kept as they are, shared
// formulas, .xlsx formula text, rows inserted above what formulas refer to, and the functions templates use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "oracle.h"
#include "platform/workbook/formula.h"
#include "platform/workbook/internal.h"
#include "platform/workbook/workbook.h"
#include "support/test_paths.h"

namespace workbook {
namespace {

using detail::ExpandSharedTokens;
using detail::FormulaFromXls;
using detail::XlsFormulaTables;
using testing::HasSubstr;

std::string Hex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    while (hex[i] == ' ') ++i;
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

// Global tables of a file whose EXTERNSHEET entries 0 and 1 are the sheets Data and "Other Sheet", entry 3
// the second sheet again, and whose first NAME record is Rates.
XlsFormulaTables Tables() {
  XlsFormulaTables t;
  t.sheet_index = [](uint16_t ixti) -> std::optional<int> {
    if (ixti == 0) return 0;
    if (ixti == 1 || ixti == 3) return 1;
    return std::nullopt;
  };
  t.sheet_name = [](uint16_t ixti) -> std::optional<std::string> {
    if (ixti == 0) return "Data";
    if (ixti == 1 || ixti == 3) return "Other Sheet";
    return std::nullopt;
  };
  t.name = [](uint16_t index) -> std::optional<std::string> {
    if (index == 1) return "Rates";
    return std::nullopt;
  };
  return t;
}

TEST(XlsFormulaTokens, DecodedKeptOrRefused) {
  struct Case {
    const char* tokens;
    const char* expected;  // formula text; "kept <hex>" for tokens kept as they are; "" for refused
  };
  const Case cases[] = {
      // Brackets a writer left out because its own order made them unneeded.
      {"240000 00c0 240100 00c0 03 240200 00c0 05", "=(A1+A2)*A3"},
      {"240000 00c0 240100 00c0 240200 00c0 04 04", "=A1-(A2-A3)"},
      {"240000 00c0 13 240100 00c0 05", "=-A1*A2"},
      // SUM of one argument as an attribute, spacing and IF jumps that do not change the meaning.
      {"194001 00 250000 0200 00c0 00c0 191000 00", "=SUM(A1:A3)"},
      {"440000 00c0 190207 00 1e0100 190803 00 1e0200 190803 00 420301 00", "=IF(A1,1,2)"},
      {"440400 0000 411800", "=ABS($A$5)"},
      {"1f9a99999999 99b93f", "=0.1"},
      {"170300 61 22 62", "=\"a\"\"b\""},
      {"3a0100 0400 0040 2301000000 03", "='Other Sheet'!A$5+Rates"},
      // Outside our subset: kept as tokens, sheet references renumbered to the sheets' own positions.
      {"440000 00c0 411400", "kept 440000 00c0 411400"},
      {"5a0300 0400 00c0 411400", "kept 5a0100 0400 00c0 411400"},
      {"1c07", "kept 1c07"},
      // Names, other workbooks and tokens we cannot step through cannot be carried over.
      {"430100 0000 411400", ""},
      {"5a0200 0400 00c0 411400", ""},
      {"18", ""},
      {"240000", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    const std::shared_ptr<Formula> f = FormulaFromXls(Hex(c.tokens), "", Tables());
    const std::string expected = c.expected;
    if (expected.empty()) {
      EXPECT_EQ(f, nullptr);
    } else if (expected.rfind("kept ", 0) == 0) {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->root, nullptr);
      EXPECT_EQ(f->xls_tokens, Hex(expected.substr(5)));
    } else {
      ASSERT_NE(f, nullptr);
      EXPECT_NE(f->root, nullptr);
      EXPECT_EQ(f->text, expected);
    }
  }
}

TEST(XlsFormulaTokens, SharedFormulaMovesItsRelativeReferencesToEachCell) {
  // As a spreadsheet program writes C1:C10 = A*B+$A$1: relative offsets -2 and -1 columns, same row.
  const std::string shared = Hex("4c0000 fec0 4c0000 ffc0 05 440000 0000 03");
  struct Case {
    int row, col;
    const char* text;
  };
  for (const Case& c : {Case{0, 2, "=A1*B1+$A$1"}, Case{4, 2, "=A5*B5+$A$1"}, Case{9, 3, "=B10*C10+$A$1"}}) {
    const auto tokens = ExpandSharedTokens(shared, c.row, c.col);
    ASSERT_TRUE(tokens.has_value());
    const auto f = FormulaFromXls(*tokens, "", Tables());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->text, c.text);
  }
  // A row offset back up, and an area.
  const auto up = ExpandSharedTokens(Hex("2dffff 0000 0080 0180"), 4, 2);
  ASSERT_TRUE(up.has_value());
  EXPECT_EQ(FormulaFromXls(*up, "", Tables())->text, "=$A4:$B5");
  EXPECT_FALSE(ExpandSharedTokens(Hex("010000 0000"), 0, 0).has_value());
}

TEST(XlsFormulas, EveryFormulaWeWriteReadsBackAsItsText) {
  struct Case {
    const char* formula;
    const char* read;  // when it reads back differently spelled
  };
  const Case cases[] = {
      {"=SUM(A1:A4)", nullptr},
      {"=$A$1+A$2*$B3", nullptr},
      {"=(A1+A2)*A3", nullptr},
      {"=-A1/2.5", nullptr},
      {"=A1&\"x\"\"y\"", nullptr},
      {"=IF(A1>=2,\"big\",\"small\")", nullptr},
      {"=ROUND(A4/3,2)", nullptr},
      {"=ABS(A1-10)", nullptr},
      {"=AVERAGE(A1:A4)", nullptr},
      {"=MIN(A1:A4,0)", nullptr},
      {"=MAX(A1:A4)", nullptr},
      {"=COUNT(A1:B4)", nullptr},
      {"=SUMIF(A1:A4,\">1\",A1:A4)", nullptr},
      {"=VLOOKUP(2,'Other Sheet'!A1:B3,2,FALSE)", nullptr},
      {"=SUM(Rates)*Data!$A$1", "=SUM(Rates)*'Data'!$A$1"},
      {"=A1<>A2", nullptr},
      {"=TRUE", nullptr},
      {"=0.1+1E+20", "=0.1+1e+20"},
  };
  Workbook book;
  Sheet& s = book.AddSheet("Data");
  Sheet& other = book.AddSheet("Other Sheet");
  for (int r = 0; r < 4; ++r) s.SetNumber(r, 0, r + 1);
  s.SetText(0, 1, "text");
  other.SetNumber(1, 0, 2);
  other.SetText(1, 1, "two");
  book.DefineName("Rates", 0, ParseRange("A1:A2"));
  for (size_t i = 0; i < std::size(cases); ++i) s.SetFormula(static_cast<int>(i), 3, cases[i].formula);
  const std::string bytes = book.SaveToBytes(SaveFormat::kXls);
  const Workbook back = Workbook::FromXlsBytes(bytes);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].formula);
    const int r = static_cast<int>(i);
    EXPECT_EQ(back.sheet(0).FormulaText(r, 3), cases[i].read ? cases[i].read : cases[i].formula);
    EXPECT_EQ(back.sheet(0).Get(r, 3), s.Get(r, 3));
  }
}

// Values of the functions templates total with, as a spreadsheet computes them.
TEST(XlsFormulas, FunctionsOfTemplatesComputeAsASpreadsheetDoes) {
  struct Case {
    const char* formula;
    Value value;
    // False where LibreOffice differs from the format's own program, whose results we follow: it counts
    // truth values in areas as numbers and has error codes of its own.
    bool libreoffice_agrees = true;
  };
  const Case cases[] = {
      {"=ROUND(2.675,2)", Value::Number(2.68)},
      {"=ROUND(-2.5,0)", Value::Number(-3)},
      {"=ROUND(1234.5,-2)", Value::Number(1200)},
      {"=ROUND(A1,0)", Value::Number(2)},
      {"=ABS(A2)", Value::Number(2.5)},
      {"=AVERAGE(A1:A5)", Value::Number(1)},
      {"=AVERAGE(A3:A4)", Value::Err(CellError::kDiv0)},
      {"=MIN(A1:A5)", Value::Number(-2.5)},
      {"=MAX(A3:A4)", Value::Number(0)},
      {"=COUNT(A1:A5)", Value::Number(3)},
      {"=COUNT(A1:A5,\"7\",A4,\"x\")", Value::Number(4)},
      {"=SUM(A1:A6)", Value::Err(CellError::kDiv0)},
      {"=COUNT(A6)", Value::Number(0)},
      {"=COUNT(A1:B1)", Value::Number(1), false},
      {"=MAX(B1:B2)", Value::Number(0), false},
      {"=MIN(A1,\"x\")", Value::Err(CellError::kValue), false},
  };
  testsupport::TempDir dir;
  Workbook book;
  Sheet& s = book.AddSheet("F");
  s.SetNumber(0, 0, 1.5);
  s.SetNumber(1, 0, -2.5);
  s.SetText(2, 0, "text");
  s.SetNumber(4, 0, 4);
  s.SetFormula(5, 0, "=1/0");
  s.SetBoolean(0, 1, true);
  for (size_t i = 0; i < std::size(cases); ++i) s.SetFormula(static_cast<int>(i), 2, cases[i].formula);
  book.Recalculate();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].formula);
    EXPECT_EQ(s.Get(static_cast<int>(i), 2), cases[i].value);
  }
  if (!wbtest::HaveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (!cases[i].libreoffice_agrees) s.Clear(static_cast<int>(i), 2);
  }
  book.Save(dir / "f.xls", SaveFormat::kXls);
  EXPECT_EQ(wbtest::LibreOfficeDisagreements(dir / "f.xls"), "compared 19\n");
}

TEST(XlsFormulas, FormulasOfAnotherWriterStayFormulas) {
  testsupport::TempDir dir;
  const std::string out = wbtest::Python(
      "import sys, xlwt\n"
      "b = xlwt.Workbook()\n"
      "s = b.add_sheet('Lines')\n"
      "for r in range(3): s.write(r, 0, r + 1)\n"
      "s.write(3, 0, xlwt.Formula('SUM(A1:A3)'))\n"
      "s.write(4, 0, xlwt.Formula('SQRT(A1*4)'))\n"
      "s.write(5, 0, xlwt.Formula('ROUND(A4/7,2)&\" total\"'))\n"
      "b.add_sheet('Head').write(0, 0, xlwt.Formula('Lines!A4*2'))\n"
      "s.write(6, 0, xlwt.Formula('SUM(Lines:Head!A1)'))\n"
      "b.save(sys.argv[1])\n"
      "print('ok')\n",
      {(dir / "other.xls").string()});
  ASSERT_EQ(out, "ok\n");
  Workbook book = Workbook::Open(dir / "other.xls");
  Sheet& lines = book.sheet(0);
  EXPECT_EQ(lines.FormulaText(3, 0), "=SUM(A1:A3)");
  EXPECT_EQ(lines.FormulaText(5, 0), "=ROUND(A4/7,2)&\" total\"");
  EXPECT_EQ(book.sheet(1).FormulaText(0, 0), "='Lines'!A4*2");
  ASSERT_NE(lines.FormulaAt(4, 0), nullptr);  // SQRT: kept as its tokens
  EXPECT_EQ(lines.FormulaAt(6, 0), nullptr);  // over several sheets: only its result
  const Value sqrt_before = lines.Get(4, 0);
  lines.SetNumber(0, 0, 9);
  book.Save(dir / "saved.xls", SaveFormat::kXls);
  const std::string d = wbtest::XlrdDump(dir / "saved.xls");
  EXPECT_THAT(d, HasSubstr("A4 number 14.0 "));
  EXPECT_THAT(d, HasSubstr("A6 text 2 total "));
  EXPECT_THAT(d, HasSubstr("A1 number 28.0 "));
  // The formula we cannot compute keeps the result it came with...
  EXPECT_EQ(Workbook::Open(dir / "saved.xls").sheet(0).Get(4, 0), sqrt_before);
  if (!wbtest::HaveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  // ... and is still a formula: LibreOffice computes it again from the new input, and agrees with every
  // other result we stored.
  EXPECT_EQ(wbtest::LibreOfficeDisagreements(dir / "saved.xls"),
            "Lines!A5 file=" + sqrt_before.ToText() + " libreoffice=6\ncompared 8\n");
}

TEST(XlsFormulas, SharedFormulasOfASpreadsheetProgramAreExpanded) {
  if (!wbtest::HaveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  testsupport::TempDir dir;
  const std::string out = wbtest::Python(
      "import sys, subprocess, openpyxl\n"
      "b = openpyxl.Workbook()\n"
      "s = b.active\n"
      "s.title = 'S'\n"
      "for r in range(1, 11):\n"
      "    s.cell(r, 1, r)\n"
      "    s.cell(r, 2, 2 * r)\n"
      "    s.cell(r, 3, '=A%d*B%d+$A$1' % (r, r))\n"
      "    s.cell(r, 4, '=A%d&\"x\"' % r)\n"
      "b.save(sys.argv[1] + '/sh.xlsx')\n"
      "subprocess.run(['soffice', '-env:UserInstallation=file://' + sys.argv[1] + '/profile', '--headless',\n"
      "                '--convert-to', 'xls', '--outdir', sys.argv[1], sys.argv[1] + '/sh.xlsx'],\n"
      "               check=True, capture_output=True)\n"
      "print('ok')\n",
      {dir.path().string()});
  ASSERT_EQ(out, "ok\n");
  Workbook book = Workbook::Open(dir / "sh.xls");
  Sheet& s = book.sheet(0);
  EXPECT_EQ(s.FormulaText(0, 2), "=A1*B1+$A$1");
  EXPECT_EQ(s.FormulaText(4, 2), "=A5*B5+$A$1");
  EXPECT_EQ(s.FormulaText(9, 2), "=A10*B10+$A$1");
  // Text results: the STRING record comes after the shared formula's record.
  EXPECT_EQ(s.FormulaText(0, 3), "=A1&\"x\"");
  EXPECT_EQ(s.FormulaText(6, 3), "=A7&\"x\"");
  s.SetNumber(0, 0, 100);
  book.Save(dir / "saved.xls", SaveFormat::kXls);
  const std::string d = wbtest::XlrdDump(dir / "saved.xls");
  EXPECT_THAT(d, HasSubstr("C1 number 300.0 "));
  EXPECT_THAT(d, HasSubstr("C5 number 150.0 "));
  EXPECT_THAT(d, HasSubstr("D1 text 100x "));
  EXPECT_EQ(wbtest::LibreOfficeDisagreements(dir / "saved.xls"), "compared 40\n");
}

TEST(XlsxFormulas, FormulaTextAndSharedFormulasAreRead) {
  testsupport::TempDir dir;
  const auto path = dir / "f.xlsx";
  const std::string out = wbtest::HandMadeXlsx(
      path,
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>10</v></c>"
      "<c r=\"C1\"><f t=\"shared\" ref=\"C1:C3\" si=\"0\">A1*B1+$B$1</f><v>20</v></c>"
      "<c r=\"D1\"><f>SQRT(B1)</f><v>3.16</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><v>20</v></c>"
      "<c r=\"C2\"><f t=\"shared\" si=\"0\"/><v>50</v></c>"
      "<c r=\"D2\"><f t=\"shared\" si=\"7\"/><v>5</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><v>30</v></c>"
      "<c r=\"C3\"><f t=\"shared\" si=\"0\"/><v>100</v></c>"
      "<c r=\"D3\"><f t=\"array\" ref=\"D3\">SUM(A1:A3*B1:B3)</f><v>140</v></c></row>"
      "<row r=\"4\"><c r=\"C4\"><f>SUM(C1:C3)</f><v>170</v></c></row>"
      "</sheetData></worksheet>");
  ASSERT_EQ(out, "ok\n");
  Workbook book = Workbook::Open(path);
  Sheet& s = book.sheet(0);
  EXPECT_EQ(s.FormulaText(0, 2), "=A1*B1+$B$1");
  EXPECT_EQ(s.FormulaText(1, 2), "=A2*B2+$B$1");
  EXPECT_EQ(s.FormulaText(2, 2), "=A3*B3+$B$1");
  EXPECT_EQ(s.FormulaText(3, 2), "=SUM(C1:C3)");
  // Outside the subset the text stays, but the result is what the file had; a shared formula whose first
  // cell is missing and an array formula stay results.
  EXPECT_EQ(s.FormulaText(0, 3), "=SQRT(B1)");
  EXPECT_EQ(s.FormulaText(1, 3), "");
  EXPECT_EQ(s.FormulaText(2, 3), "");
  s.SetNumber(0, 1, 100);
  book.Recalculate();
  EXPECT_EQ(s.Get("C1"), Value::Number(200));
  EXPECT_EQ(s.Get("C2"), Value::Number(140));
  EXPECT_EQ(s.Get("C4"), Value::Number(530));
  EXPECT_EQ(s.Get("D1"), Value::Number(3.16));
  EXPECT_EQ(s.Get("D3"), Value::Number(140));
}

// One formula in F30 of sheet "This", rows inserted into "This" before 1-based row `before`.
struct InsertCase {
  const char* formula;
  int before;
  int count;
  const char* moved;
};

TEST(InsertRows, ReferencesMoveAsInASpreadsheet) {
  const InsertCase cases[] = {
      {"=SUM(A2:A20)", 20, 1, "=SUM(A2:A21)"},  // inside: the area grows
      {"=SUM(A2:A20)", 2, 3, "=SUM(A5:A23)"},   // at its first row: it moves
      {"=SUM(A2:A20)", 21, 1, "=SUM(A2:A20)"},  // below: unchanged
      {"=$A$5*2+A$5+$A5", 5, 1, "=$A$6*2+A$6+$A6"},
      {"=A1+B4", 5, 1, "=A1+B4"},
      {"=\"A5\"&A5", 5, 2, "=\"A5\"&A7"},
      {"=Other!A5+A5+'This'!B9", 5, 1, "=Other!A5+A6+'This'!B10"},
      {"=SUM(Rates)+ROUND(A10,2)", 1, 1, "=SUM(Rates)+ROUND(A11,2)"},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.formula);
    Workbook book;
    Sheet& s = book.AddSheet("This");
    book.AddSheet("Other");
    book.DefineName("Rates", 0, ParseRange("B2:B3"));
    s.SetFormula(29, 5, c.formula);
    s.InsertRows(c.before - 1, c.count);
    EXPECT_EQ(s.FormulaText(29 + c.count, 5), c.moved);
    EXPECT_EQ(s.FormulaAt(29, 5), nullptr);
  }
}

TEST(InsertRows, CellsHeightsMergesNamesAndOtherSheetsMoveToo) {
  Workbook book;
  Sheet& lines = book.AddSheet("Lines");
  Sheet& head = book.AddSheet("Head");
  for (int r = 1; r <= 3; ++r) lines.SetNumber(r, 2, r * 10);
  lines.SetFormula(19, 2, "=SUM(C2:C19)");
  lines.SetRowHeight(9, 30);
  lines.Merge(ParseRange("C6:D6"));
  lines.Merge(ParseRange("A1:B1"));
  book.DefineName("Total", 0, ParseRange("C20"));
  head.SetFormula(0, 0, "=Lines!C20*2+SUM(C2:C3)");
  head.SetFormula(1, 0, "=Total");
  lines.InsertRows(3, 2);  // before row 4
  EXPECT_EQ(lines.Get("C4"), Value());
  EXPECT_EQ(lines.Get("C6"), Value::Number(30));
  EXPECT_EQ(lines.FormulaText(21, 2), "=SUM(C2:C21)");
  EXPECT_EQ(lines.row_heights(), (std::map<int, double>{{11, 30}}));
  EXPECT_EQ(lines.merges(), (std::vector<Range>{ParseRange("C8:D8"), ParseRange("A1:B1")}));
  EXPECT_EQ(book.FindName("Total")->area, ParseRange("C22"));
  EXPECT_EQ(head.FormulaText(0, 0), "=Lines!C22*2+SUM(C2:C3)");
  lines.SetNumber(3, 2, 5);
  book.Recalculate();
  EXPECT_EQ(head.Get("A1"), Value::Number(130));
  EXPECT_EQ(head.Get("A2"), Value::Number(65));
}

TEST(InsertRows, KeptTokensMoveAndAReferencePastTheLastRowChangesNothing) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  // SQRT(A5), kept as tokens.
  s.PutFormula(0, 1, FormulaFromXls(Hex("440400 00c0 411400"), "", Tables()));
  ASSERT_NE(s.FormulaAt(0, 1), nullptr);
  s.InsertRows(2, 3);
  EXPECT_EQ(s.FormulaAt(0, 1)->xls_tokens, Hex("440700 00c0 411400"));

  s.SetFormula(0, 0, "=A65535+A3");
  s.SetNumber(3, 0, 1);
  EXPECT_THROW(s.InsertRows(2, 2), Error);
  EXPECT_EQ(s.FormulaText(0, 0), "=A65535+A3");
  EXPECT_EQ(s.Get("A4"), Value::Number(1));
  EXPECT_EQ(s.FormulaAt(0, 1)->xls_tokens, Hex("440700 00c0 411400"));
}

TEST(DeleteRows, RowsBelowMoveUpAndReferencesFollow) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  Sheet& other = book.AddSheet("Other");
  for (int r = 0; r < 6; ++r) s.SetNumber(r, 0, r + 1);
  s.SetFormula(7, 1, "=SUM(A5:A6)+A2");
  s.SetRowHeight(3, 30);
  s.SetRowHeight(5, 40);
  s.Merge(ParseRange("C2:D3"));  // loses its deleted row
  s.Merge(ParseRange("E3:E4"));  // all deleted
  s.Merge(ParseRange("C6:D6"));
  book.DefineName("Below", 0, ParseRange("A5:A6"));
  book.DefineName("Across", 0, ParseRange("A2:A5"));
  book.DefineName("Gone", 0, ParseRange("A3:A4"));
  other.SetFormula(0, 0, "=S!B8");
  // SQRT(A5), kept as tokens.
  other.PutFormula(1, 0, FormulaFromXls(Hex("440400 00c0 411400"), "", Tables()));
  s.DeleteRows(2, 2);  // rows 3 and 4
  EXPECT_EQ(s.Get("A3"), Value::Number(5));
  EXPECT_EQ(s.FormulaText(5, 1), "=SUM(A3:A4)+A2");
  EXPECT_EQ(other.FormulaText(0, 0), "=S!B6");
  EXPECT_EQ(other.FormulaAt(1, 0)->xls_tokens, Hex("440400 00c0 411400"));  // another sheet's A5
  EXPECT_EQ(s.row_heights(), (std::map<int, double>{{3, 40}}));
  EXPECT_EQ(s.merges(), (std::vector<Range>{ParseRange("C2:D2"), ParseRange("C4:D4")}));
  EXPECT_EQ(book.FindName("Below")->area, ParseRange("A3:A4"));
  EXPECT_EQ(book.FindName("Across")->area, ParseRange("A2:A3"));
  EXPECT_EQ(book.FindName("Gone"), nullptr);
  book.Recalculate();
  EXPECT_EQ(other.Get("A1"), Value::Number(13));
}

TEST(DeleteRows, AFormulaOnADeletedRowIsRefusedAndChangesNothing) {
  for (const char* formula : {"=A3*2", "=SUM(A3:A9)", "=SUM(A1:A3)"}) {
    SCOPED_TRACE(formula);
    Workbook book;
    Sheet& s = book.AddSheet("S");
    s.SetNumber(4, 0, 7);
    s.SetFormula(9, 1, formula);
    EXPECT_THROW(s.DeleteRows(2, 1), Error);
    EXPECT_EQ(s.FormulaText(9, 1), formula);
    EXPECT_EQ(s.Get("A5"), Value::Number(7));
  }
}

}  // namespace
}  // namespace workbook
