// Tests of the .xlsx reader on workbooks made by openpyxl, and on damaged packages.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "oracle.h"
#include "peak_memory.h"
#include "platform/workbook/internal.h"
#include "platform/workbook/workbook.h"
#include "support/test_paths.h"

namespace workbook {
namespace {

// A sheet of several megabytes is read in pieces of whole rows: rows counted without numbers, a shared
// formula met in the first piece and used in the last, a row longer than a piece, and what stands before
// and after the rows (widths, merged areas) all read as from one document.
TEST(XlsxRead, LargeSheetReadInPiecesOfRows) {
  // Row and column arguments of Get, StyleAt, FormulaText and ColumnWidth count from 0, while the
  // r attributes in the XML and the A1 names count from 1, so row="40002" is index 40001 and the
  // column with min="2" is index 1.
  testsupport::TempDir dir;
  const auto path = dir / "large.xlsx";
  // This is a Python expression, not XML: the literal pieces are joined with + and ''.join, and it
  // goes to HandMadeXlsx as the fifth argument. That way Python builds the megabytes of rows. The
  // first 40,000 rows carry no r, so their position must be counted on from one piece to the next.
  // Row 0 stands apart because it holds the shared formula's master in C1, to which the later
  // cells refer by si="0" alone.
  const std::string sheet =
      "'<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<x:cols><x:col min=\"2\" max=\"2\" width=\"30\"/></x:cols><x:sheetData>"
      "<x:row><x:c><x:v>0</x:v></x:c><x:c t=\"inlineStr\"><x:is><x:t>line 0</x:t></x:is></x:c>"
      "<x:c><x:f t=\"shared\" ref=\"C1:C40000\" si=\"0\">A1*2</x:f><x:v>0</x:v></x:c></x:row>' + "
      "''.join('<x:row><x:c><x:v>%d</x:v></x:c><x:c t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\">"
      "line %d &amp; more </x:t></x:is></x:c><x:c><x:f t=\"shared\" si=\"0\"/><x:v>%d</x:v></x:c></x:row>'"
      " % (i, i, 2 * i) for i in range(1, 40000)) + "
      "'<x:row r=\"40002\"><x:c r=\"A40002\" t=\"inlineStr\"><x:is><x:t>' + 'w' * 3000000 + "
      "'</x:t></x:is></x:c></x:row><x:row r=\"40003\"/></x:sheetData>"
      "<x:mergeCells count=\"1\"><x:mergeCell ref=\"D1:E1\"/></x:mergeCells></x:worksheet>'";
  // The second argument, which takes ready sheet XML in other tests, stays empty here because the
  // sheet comes from the Python expression. "ok\n" is what the script prints at its end, so the
  // test stops if the file was not made.
  ASSERT_EQ(wbtest::HandMadeXlsx(path, "", "", "", sheet), "ok\n");
  const Workbook book = Workbook::Open(path);
  const Sheet& s = book.sheet(0);
  // The last cell stands in r="40002". The empty row r="40003" after it holds no cell and must not
  // raise the count.
  EXPECT_EQ(s.RowCount(), 40002);
  // The samples take the row with the formula's master (0), its neighbour, two rows well inside
  // the sheet and the last counted row (39999), which is also the end of the shared range
  // C1:C40000.
  for (const int row : {0, 1, 9999, 25000, 39999}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(s.Get(row, 0), Value::Number(row));
    // Rows after the first have an escaped ampersand and a blank at the end. The entity must come
    // back as "&" and the blank must survive, as xml:space="preserve" asks.
    EXPECT_EQ(s.Get(row, 1), Value::Text(row == 0 ? "line 0" : "line " + std::to_string(row) + " & more "));
    EXPECT_EQ(s.Get(row, 2), Value::Number(2 * row));
    // The master's text A1*2 is moved down by the distance to the using cell: index 25000 is row
    // 25001, so its formula reads =A25001*2.
    EXPECT_EQ(s.FormulaText(row, 2), "=A" + std::to_string(row + 1) + "*2");
  }
  // The numbering jumps from the counted row 40000 to r="40002", so index 40000 was never written.
  // A reader that went on counting and ignored r would put the long text here.
  EXPECT_TRUE(s.Get(40000, 0).IsEmpty());
  EXPECT_EQ(s.Get(40001, 0).text().size(), 3000000u);
  // The widths stand before sheetData and the merged areas after it, so these two checks cover
  // what surrounds the pieces of rows.
  EXPECT_DOUBLE_EQ(*s.ColumnWidth(1), 30);
  EXPECT_EQ(s.merges(), std::vector<Range>{ParseRange("D1:E1")});
}

// The rows are found by the sheetData tag whatever its form; a sheet whose rows never end is damaged.
TEST(XlsxRead, SheetDataTagForms) {
  const std::string ns = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  // The merged area comes after the rows, so finding it shows that the reader picked up the
  // document again at the right place behind sheetData.
  const std::string merge = "<mergeCells><mergeCell ref=\"A3:B3\"/></mergeCells></worksheet>";
  // The part is read 64 KB at a time: this puts the tag's name across the first boundary.
  std::string far = ns + "<!--";
  // far already ends in "<!--" here. The padding brings it to 65536 - 4 - 1 - 3 = 65528 bytes, and
  // "-->" to 65531. The "<" is then byte 65531 counted from 0, "shee" fills the last 4 bytes of
  // the first 64 KB, and "tData>" begins the next. Any change to the text before the tag is made
  // up for by far.size().
  far += std::string(65536 - 4 - 1 - far.size() - 3, 'x') + "--><sheetData>";
  struct Case {
    std::string xml;
    int rows;  // -1: damaged
  };
  // In turn: the tag across a read boundary, a self-closed tag, no tag at all, white space inside
  // the start and end tags, a longer name that merely begins with sheetData, and two documents cut
  // off, one after a whole row and one inside a row. In the fourth case the empty second row adds
  // nothing to the count of 1.
  const Case cases[] = {
      {far + "<row><c><v>1</v></c></row></sheetData>" + merge, 1},
      {ns + "<sheetData/>" + merge, 0},
      {ns + merge, 0},
      {ns + "<sheetData\n><row><c><v>1</v></c></row><row/></sheetData >" + merge, 1},
      {ns + "<sheetDataX/><sheetData><row><c><v>1</v></c></row></sheetData>" + merge, 1},
      {ns + "<sheetData><row><c><v>1</v></c></row>", -1},
      {ns + "<sheetData><row><c><v>1</v></c>", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // The directory is made anew for each case, so no case can open the workbook of the one
    // before.
    testsupport::TempDir dir;
    const auto path = dir / "tag.xlsx";
    ASSERT_EQ(wbtest::HandMadeXlsx(path, c.xml), "ok\n");
    if (c.rows < 0) {
      try {
        Workbook::Open(path);
        // Reached only when Open returns, which a cut-off sheet must not allow. ADD_FAILURE
        // records the failure and lets the remaining cases run.
        ADD_FAILURE() << "opened";
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("the file is damaged"), std::string::npos) << e.what();
      }
      continue;
    }
    const Workbook book = Workbook::Open(path);
    EXPECT_EQ(book.sheet(0).RowCount(), c.rows);
    // The cases with 0 rows have no first cell to compare, but their merged area is still checked
    // below.
    if (c.rows > 0) {
      EXPECT_EQ(book.sheet(0).Get(0, 0), Value::Number(1));
    }
    EXPECT_EQ(book.sheet(0).merges(), std::vector<Range>{ParseRange("A3:B3")});
  }
}

// One workbook from openpyxl covers each kind of value, the number formats, the styles, a merged
// area, a column width and a second sheet. The cells of row 2 differ in type so that a mix-up
// between number, date and logical value shows.
TEST(XlsxRead, WorkbookMadeByOpenpyxl) {
  testsupport::TempDir dir;
  const auto path = dir / "book.xlsx";
  const std::string out = wbtest::Python(
      "import sys, datetime, openpyxl\n"
      "from openpyxl.styles import Font, PatternFill, Alignment\n"
      "b = openpyxl.Workbook()\n"
      "s = b.active\n"
      "s.title = 'Leave'\n"
      "s['A1'] = 'EMPCODE'\n"
      "s['A2'] = 'E001'\n"
      "s['B2'] = 12.5\n"
      "s['C2'] = 3\n"
      "s['D2'] = datetime.date(2012, 3, 5)\n"
      "s['D2'].number_format = 'dd/mm/yyyy'\n"
      "s['E2'] = False\n"
      "s['F2'] = 1234.5\n"
      "s['F2'].number_format = '#,##0.00'\n"
      "s['A3'] = 'Caf\\u00e9 \\u4e2d'\n"
      "s['A4'] = 'head'\n"
      "s['A4'].font = Font(bold=True, color='FFFF0000')\n"
      "s['A4'].fill = PatternFill('solid', fgColor='FFFFFF00')\n"
      "s['A4'].alignment = Alignment(horizontal='center', wrap_text=True)\n"
      "s.merge_cells('A6:C6')\n"
      "s.column_dimensions['B'].width = 25\n"
      "s2 = b.create_sheet('Second')\n"
      "s2['B3'] = 'two'\n"
      "b.save(sys.argv[1])\n"
      "print('ok')\n",
      {path.string()});
  ASSERT_EQ(out, "ok\n");
  Workbook book = Workbook::Open(path);
  // Fatal on purpose: sheet(1) is read further down and must exist.
  ASSERT_EQ(book.SheetCount(), 2);
  const Sheet& s = book.sheet(0);
  EXPECT_EQ(s.name(), "Leave");
  EXPECT_EQ(s.Get("A1"), Value::Text("EMPCODE"));
  EXPECT_EQ(s.Get("B2"), Value::Number(12.5));
  EXPECT_EQ(s.Text("C2"), "3");
  // Row 1, column 3 is D2. The file stores a date as a plain number, so only the cell's number
  // format dd/mm/yyyy tells that it is one.
  EXPECT_TRUE(s.IsDate(1, 3));
  // Text applies the number format: 5 March 2012 is written day first, as 05/03/2012, not
  // 03/05/2012.
  EXPECT_EQ(s.Text("D2"), "05/03/2012");
  EXPECT_EQ(s.Get("E2"), Value::Boolean(false));
  // F2 also has a format of its own, #,##0.00, but one without date parts, so having a custom
  // format must not be enough to make a date.
  EXPECT_FALSE(s.IsDate(1, 5));
  EXPECT_EQ(s.StyleAt(1, 5).number_format, "#,##0.00");
  // Texts are held as UTF-8: U+00E9 is the two bytes C3 A9 and U+4E2D the three bytes E4 B8 AD.
  EXPECT_EQ(s.Get("A3").text(), "Caf\xC3\xA9 \xE4\xB8\xAD");
  EXPECT_TRUE(s.StyleAt(3, 0).bold);
  // The file gives colours as alpha, red, green, blue, while the style holds them with red in the
  // lowest byte. FFFF0000 (red) becomes 0x0000FF and FFFFFF00 (yellow) becomes 0x00FFFF; the alpha
  // byte is dropped.
  EXPECT_EQ(s.StyleAt(3, 0).font_colour, 0x0000FFu);
  EXPECT_EQ(s.StyleAt(3, 0).fill_colour, 0x00FFFFu);
  EXPECT_EQ(s.StyleAt(3, 0).align, HAlign::kCenter);
  EXPECT_TRUE(s.StyleAt(3, 0).wrap);
  EXPECT_EQ(s.merges(), std::vector<Range>{ParseRange("A6:C6")});
  EXPECT_DOUBLE_EQ(*s.ColumnWidth(1), 25);
  EXPECT_EQ(book.sheet(1).Get("B3"), Value::Text("two"));
  EXPECT_TRUE(book.sheet(1).Get("A1").IsEmpty());
}

TEST(XlsxRead, FormulaCachedValuesAndInlineStrings) {
  // openpyxl stores no cached results, so the sheet XML is written here as a spreadsheet program saves it.
  testsupport::TempDir dir;
  const auto path = dir / "cached.xlsx";
  // The arguments after the path are the sheet's XML, the defined names and the shared string
  // entries. The sheet uses the prefix x: for its elements and the shared strings use none, so
  // both ways of naming the namespace are read. The second row and its cells carry no r and must
  // be placed by counting, as A2, B2 and C2.
  const std::string out = wbtest::HandMadeXlsx(
      path,
      "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
      "<x:row r=\"1\"><x:c r=\"A1\"><x:v>2</x:v></x:c><x:c r=\"B1\"><x:f>A1*2</x:f><x:v>4</x:v></x:c>"
      "<x:c r=\"C1\" t=\"str\"><x:f>\"a\"&amp;A1</x:f><x:v>a2</x:v></x:c>"
      "<x:c r=\"D1\" t=\"b\"><x:f>A1&gt;1</x:f><x:v>1</x:v></x:c>"
      "<x:c r=\"E1\" t=\"e\"><x:f>1/0</x:f><x:v>#DIV/0!</x:v></x:c></x:row>"
      "<x:row><x:c t=\"inlineStr\"><x:is><x:t>inline</x:t></x:is></x:c><x:c><x:v>7</x:v></x:c><x:c "
      "t=\"s\"><x:v>0</x:v></x:c></x:row>"
      "</x:sheetData></x:worksheet>",
      "<definedName name=\"Area\">S!$A$1:$B$2</definedName>",
      "<si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r><rPh><t>x</t></rPh></si>");
  ASSERT_EQ(out, "ok\n");
  Workbook book = Workbook::Open(path);
  const Sheet& s = book.sheet(0);
  // Each type of result a formula cell can carry is taken from the file: a number without t, then
  // text (str), logical (b) and error (e).
  EXPECT_EQ(s.Get("B1"), Value::Number(4));
  EXPECT_EQ(s.Get("C1"), Value::Text("a2"));
  EXPECT_EQ(s.Get("D1"), Value::Boolean(true));
  EXPECT_EQ(s.Get("E1"), Value::Err(CellError::kDiv0));
  EXPECT_EQ(s.Get("A2"), Value::Text("inline"));
  EXPECT_EQ(s.Get("B2"), Value::Number(7));
  EXPECT_EQ(s.Get("C2"), Value::Text("rich"));  // runs joined, phonetic text left out
  ASSERT_EQ(book.names().size(), 1u);
  // The name is defined as S!$A$1:$B$2; the sheet and the dollar signs are parted from the area,
  // which equals plain A1:B2.
  EXPECT_EQ(book.names()[0].area, ParseRange("A1:B2"));
}

// openpyxl writes formulas without results: those the evaluator knows are computed on reading, the others
// (and those using them) refuse to be read or saved rather than read as empty or 0. Saved by LibreOffice,
// the same workbook carries results, which are read as they are.
TEST(XlsxRead, FormulasWithoutResultsAreComputedOrRefused) {
  testsupport::TempDir dir;
  const auto path = dir / "formulas.xlsx";
  // The sheet keeps openpyxl's default title, Sheet, which the error messages below repeat. A1 = 2
  // leads to B1 = 4, C1 = 2 + 4 = 6 and D1 = "n2". E1 cannot be computed, F1 uses it directly, and
  // A2 uses it through the range A1:G1.
  ASSERT_EQ(wbtest::OpenpyxlSaved(path,
                                  "s['A1'] = 2\n"
                                  "s['B1'] = '=A1*2'\n"
                                  "s['C1'] = '=SUM(A1:B1)'\n"
                                  "s['D1'] = '=\"n\"&A1'\n"
                                  "s['E1'] = '=TODAY()'\n"
                                  "s['F1'] = '=E1+1'\n"
                                  "s['G1'] = '=IF(A1>1,\"\",1)'\n"
                                  "s['A2'] = '=SUM(A1:G1)'\n"),
            "ok\n");
  {
    Workbook book = Workbook::Open(path);
    const Sheet& s = book.sheet(0);
    EXPECT_EQ(s.Get("B1"), Value::Number(4));
    EXPECT_EQ(s.Get("C1"), Value::Number(6));
    EXPECT_EQ(s.Get("D1"), Value::Text("n2"));
    // Since 2 > 1, IF yields "". A computed empty text is a value of its own and must not turn
    // into an empty cell.
    EXPECT_EQ(s.Get("G1"), Value::Text(""));
    // Only the result is refused; the formula itself stays readable.
    EXPECT_EQ(s.FormulaText(0, 4), "=TODAY()");
    for (const std::string cell : {"E1", "F1", "A2"}) {
      SCOPED_TRACE(cell);
      const std::string message = "Cell " + cell + " of sheet Sheet holds a formula without a computed value";
      // The same cell is asked for by name, as formatted text and by index, since each way of
      // reading must refuse with the same message.
      const CellRef at = ParseCellRef(cell);
      EXPECT_EQ(wbtest::ErrorText([&] { s.Get(cell); }), message);
      EXPECT_EQ(wbtest::ErrorText([&] { s.Text(cell); }), message);
      EXPECT_EQ(wbtest::ErrorText([&] { s.Get(at.row, at.col); }), message);
    }
    // Saving must fail too, or the new file would hold a made-up result for E1, F1 and A2.
    EXPECT_NE(wbtest::ErrorText([&] {
                book.Save(dir / "again.xls", SaveFormat::kXls);
              }).find("holds a formula without a computed value"),
              std::string::npos);
  }
  // The skip ends the test here, after the checks above have run; only the part that needs
  // LibreOffice is left out.
  if (!wbtest::HaveLibreOffice()) GTEST_SKIP() << "no LibreOffice";
  for (const std::string format : {"xlsx", "xls"}) {
    SCOPED_TRACE(format);
    const auto saved = wbtest::LibreOfficeSaved(path, format, dir / format);
    // An empty path stands for a conversion that produced no file, so there would be nothing to
    // open.
    ASSERT_FALSE(saved.empty());
    const Workbook book = Workbook::Open(saved);
    const Sheet& s = book.sheet(0);
    EXPECT_EQ(s.Get("B1"), Value::Number(4));
    EXPECT_EQ(s.Get("D1"), Value::Text("n2"));
    EXPECT_EQ(s.Get("G1"), Value::Text(""));
    // TODAY() is no formula of ours: its result can only have come from the file.
    const Value today = s.Get("E1");
    ASSERT_TRUE(today.IsNumber());
    // Dates are day numbers, and 40000 falls in July 2009, so today is above it on any machine
    // with a sensible clock, while a result read as 0 is caught.
    EXPECT_GT(today.number(), 40000);
    // Comparing with E1 of the same file, and not with the current day, keeps the check right when
    // midnight passes during the test.
    EXPECT_EQ(s.Get("F1"), Value::Number(today.number() + 1));
  }
}

// Long chains of formulas without results, each using the next or the one before: computed through, or
// refused in every link when the chain ends in a formula we cannot compute.
TEST(XlsxRead, ChainsOfFormulasWithoutResults) {
  testsupport::TempDir dir;
  struct Case {
    std::string name;
    std::string python;  // the cell XML of rows 1 to 2000 (r), column A
    std::string cell;
    std::string value;  // Text of the cell, or the error
  };
  // Python fragments that give one cell per row, with an empty <v/> where the result would be. In
  // down each formula uses the row above, which has already been read; in up it uses the row
  // below, so the value it needs comes later in the file.
  const std::string down = "'<c r=\"A%d\"><f>A%d+1</f><v/></c>' % (r, r - 1)";
  const std::string up = "'<c r=\"A%d\"><f>A%d+1</f><v/></c>' % (r, r + 1)";
  // The chain has 2000 cells and so 1999 additions. Down from 1, A2000 is 1 + 1999 = 2000; up from
  // 5, A1 is 5 + 1999 = 2004. The cell checked is always the one farthest from the chain's start,
  // so a result or a refusal has to pass through every link.
  const Case cases[] = {
      {"down from a number", "'<c r=\"A1\"><v>1</v></c>' if r == 1 else " + down, "A2000", "2000"},
      {"down from TODAY()", "'<c r=\"A1\"><f>TODAY()</f><v/></c>' if r == 1 else " + down, "A2000",
       "Cell A2000 of sheet S holds a formula without a computed value"},
      {"up to a number", "'<c r=\"A2000\"><v>5</v></c>' if r == 2000 else " + up, "A1", "2004"},
      {"up to TODAY()", "'<c r=\"A2000\"><f>TODAY()</f><v/></c>' if r == 2000 else " + up, "A1",
       "Cell A1 of sheet S holds a formula without a computed value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "chain.xlsx";
    // The brackets around c.python are needed because Python's + binds tighter than if/else.
    // Without them the row's start tag would belong to the first branch only and its end tag to
    // the second only.
    ASSERT_EQ(wbtest::HandMadeXlsx(
                  path, "", "", "",
                  "'<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                  "<sheetData>' + ''.join('<row r=\"%d\">' % r + (" +
                      c.python + ") + '</row>' for r in range(1, 2001)) + '</sheetData></worksheet>'"),
              "ok\n");
    const Workbook book = Workbook::Open(path);
    std::string text;
    // ErrorText gives "no error" when nothing was thrown, so one string can be compared for both
    // outcomes: the text if the cell could be read, the message if not.
    const std::string error = wbtest::ErrorText([&] { text = book.sheet(0).Text(c.cell); });
    EXPECT_EQ(error == "no error" ? text : error, c.value);
  }
}

// Blanks at the ends of a text, or a text of nothing but blanks, are easily lost in XML reading.
// Both ways of storing text are tried, inline and shared.
TEST(XlsxRead, TextKeepsItsBlanks) {
  testsupport::TempDir dir;
  // openpyxl writes its texts as inline strings.
  const auto inline_path = dir / "inline.xlsx";
  ASSERT_EQ(wbtest::Python("import sys, openpyxl\n"
                           "b = openpyxl.Workbook()\n"
                           "s = b.active\n"
                           "s['A1'] = '   '\n"
                           "s['A2'] = '  lead and trail  '\n"
                           "s['A3'] = '\\n'\n"
                           "b.save(sys.argv[1])\n"
                           "print('ok')\n",
                           {inline_path.string()}),
            "ok\n");
  const Workbook inline_book = Workbook::Open(inline_path);
  EXPECT_EQ(inline_book.sheet(0).Get("A1"), Value::Text("   "));
  EXPECT_EQ(inline_book.sheet(0).Get("A2"), Value::Text("  lead and trail  "));
  EXPECT_EQ(inline_book.sheet(0).Get("A3"), Value::Text("\n"));

  // Shared strings, with a run of blanks between rich runs, as a spreadsheet program saves them.
  const auto shared_path = dir / "shared.xlsx";
  // The script reads every part into memory and closes the archive before opening the same path
  // for writing, which empties it. It then replaces the string table and the sheet and writes the
  // other parts back as they were, so the package stays complete.
  ASSERT_EQ(
      wbtest::Python(
          "import sys, zipfile, openpyxl\n"
          "b = openpyxl.Workbook()\n"
          "b.active['A1'] = 'placeholder'\n"
          "b.save(sys.argv[1])\n"
          "src = zipfile.ZipFile(sys.argv[1])\n"
          "parts = {n: src.read(n) for n in src.namelist()}\n"
          "src.close()\n"
          "ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'\n"
          "parts['xl/sharedStrings.xml'] = ('<sst xmlns=\"%s\"><si><t xml:space=\"preserve\"> </t></si>'\n"
          "  '<si><r><t>GL</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">  </t></r>'\n"
          "  '<r><t xml:space=\"preserve\">code </t></r></si></sst>' % ns).encode()\n"
          "parts['xl/worksheets/sheet1.xml'] = ('<worksheet xmlns=\"%s\"><sheetData><row r=\"1\">'\n"
          "  '<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>'\n"
          "  '</row></sheetData></worksheet>' % ns).encode()\n"
          "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
          "  for n, data in parts.items(): z.writestr(n, data)\n"
          "print('ok')\n",
          {shared_path.string()}),
      "ok\n");
  const Workbook shared_book = Workbook::Open(shared_path);
  EXPECT_EQ(shared_book.sheet(0).Get("A1"), Value::Text(" "));
  // The three runs "GL", two blanks and "code " are joined as they stand. The middle run consists
  // of blanks alone, and dropping it would give "GLcode ".
  EXPECT_EQ(shared_book.sheet(0).Get("B1"), Value::Text("GL  code "));
}

// An .xlsx sheet holds 1,048,576 rows: all of them read (and are read by their A1 names), though an .xls save
// cannot hold them; a cell past the rows or the 256 columns is a clear error.
TEST(XlsxRead, RowsUpToTheFormatsLimit) {
  testsupport::TempDir dir;
  const auto path = dir / "long.xlsx";
  // Only two cells are written, so the sheet is long but nearly empty. A70000 lies past the 65536
  // rows of .xls, B1048576 in the very last row of .xlsx.
  ASSERT_EQ(wbtest::OpenpyxlSaved(path, "s['A70000'] = 1\ns['B1048576'] = 'last'\n"), "ok\n");
  Workbook book = Workbook::Open(path);
  const Sheet& s = book.sheet(0);
  EXPECT_EQ(s.RowCount(), 1048576);
  EXPECT_EQ(s.Text("A70000"), "1");
  EXPECT_EQ(s.Get("B1048576"), Value::Text("last"));
  EXPECT_EQ(s.Get(1048575, 1), Value::Text("last"));
  // The row limit of .xls applies on saving only: the workbook above has opened and read in full.
  EXPECT_NE(wbtest::ErrorText([&] {
              book.Save(dir / "long.xls", SaveFormat::kXls);
            }).find("more rows than the 65536 an .xls file can hold"),
            std::string::npos);

  const std::string ns = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  struct Case {
    std::string rows;
    std::string error;
  };
  // IW is column 9 * 26 + 23 = 257, the first past the 256 columns, and row 1048577 is the first
  // past the rows. The second cell has no r, so its message speaks of cells in general and names
  // none.
  const Case cases[] = {
      {"<row r=\"1\"><c r=\"IW1\"><v>1</v></c></row>",
       "has a cell IW1 beyond the 1048576 rows and 256 columns"},
      {"<row r=\"1048577\"><c><v>1</v></c></row>", "has cells beyond the 1048576 rows and 256 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    const auto beyond = dir / "beyond.xlsx";
    ASSERT_EQ(wbtest::HandMadeXlsx(beyond, ns + "<sheetData>" + c.rows + "</sheetData></worksheet>"), "ok\n");
    const std::string error = wbtest::ErrorText([&] { Workbook::Open(beyond); });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The message must also tell which file was refused, not only what is wrong in it.
    EXPECT_NE(error.find(beyond.string()), std::string::npos) << error;
  }
}

// One long shared string used by 20,000 cells is held once: the read takes the cells' memory, not 20,000
// copies of the string (650 MB). A limit below what the cells take is refused with the limit named.
TEST(XlsxRead, ASharedStringIsHeldOnce) {
  testsupport::TempDir dir;
  const auto path = dir / "shared.xlsx";
  // The eight columns A to H in 2500 rows make the 20,000 cells, and each of them points to string
  // 0.
  const std::string sheet =
      "'<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>' + "
      "''.join('<row r=\"%d\">' % r + ''.join('<c r=\"%s%d\" t=\"s\"><v>0</v></c>' % (c, r) "
      "for c in 'ABCDEFGH') + '</row>' for r in range(1, 2501)) + '</sheetData></worksheet>'";
  // 32767 characters is the longest text a spreadsheet cell takes, so this is the largest string a
  // real file could share; 20,000 copies of it would come to about 655 million bytes.
  ASSERT_EQ(wbtest::HandMadeXlsx(path, "", "", "<si><t>" + std::string(32767, 'x') + "</t></si>", sheet),
            "ok\n");
  wbtest::ExpectOneSharedStringReadOnce(path);
}

TEST(XlsxRead, DamagedPackagesNameTheFile) {
  testsupport::TempDir dir;
  const auto good = dir / "good.xlsx";
  wbtest::Python("import sys, openpyxl\nb = openpyxl.Workbook()\nb.active['A1'] = 'x'\nb.save(sys.argv[1])\n",
                 {good.string()});
  std::ifstream in(good, std::ios::binary);
  // The extra brackets around the first iterator are needed: without them the line would declare a
  // function named bytes and not a string.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto no_sheet = dir / "nosheet.xlsx";
  // Copies the package without the entries that have sheet1 in their name. It remains a valid zip
  // whose workbook part still lists the sheet, so the damage shows only when the sheet is looked
  // up.
  wbtest::Python(
      "import sys, zipfile\n"
      "src = zipfile.ZipFile(sys.argv[1])\n"
      "dst = zipfile.ZipFile(sys.argv[2], 'w')\n"
      "for n in src.namelist():\n"
      "    if 'sheet1' not in n: dst.writestr(n, src.read(n))\n"
      "dst.close()\n",
      {good.string(), no_sheet.string()});
  struct Case {
    std::string name;
    std::string bytes;
  };
  // A zip keeps its directory at the end, so half the file has lost it; the other two have never
  // been a zip.
  std::vector<Case> cases = {
      {"empty.xlsx", ""}, {"half.xlsx", bytes.substr(0, bytes.size() / 2)}, {"text.xlsx", "<workbook/>"}};
  // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
  // before Open reads them.
  for (const Case& c : cases) std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
  // Added after the writing loop on purpose: that loop would overwrite the package made by Python
  // with an empty file.
  cases.push_back({"nosheet.xlsx", ""});
  for (const Case& c : cases) {
    const auto path = dir / c.name;
    try {
      Workbook::Open(path);
      ADD_FAILURE() << c.name;
    } catch (const Error& e) {
      // Only the path is looked for, since the reason given may differ between the kinds of
      // damage. An exception of another type is not caught here and fails the test.
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace workbook
