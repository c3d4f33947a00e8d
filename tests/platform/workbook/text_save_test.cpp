// Tests of the text savers: golden bytes of CSV/TSV in Windows-1252 and UTF-16LE, and the HTML table.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/workbook/workbook.h"
#include "support/test_paths.h"

namespace workbook {
namespace {

// Small workbooks are built in memory, saved as CSV, TSV, HTML or RTF, and the output is compared
// with exact bytes or searched for fragments. Sample gives several tests the same two-sheet book:
// its second sheet is the active one and so the one saved, and the text on the first must stay out
// of the output. The HTML and RTF results also go through a file in a temporary folder to an
// outside parser, so the markup is not judged by string searches alone.
Workbook Sample() {
  Workbook book;
  book.AddSheet("Other").SetText(0, 0, "not saved");
  Sheet& s = book.AddSheet("Journal");
  s.SetText(0, 0, "GL code");
  s.SetText(0, 1, "Amount");
  s.SetText(0, 2, "Note");
  s.SetText(1, 0, "6000");
  s.SetNumber(1, 1, 1234.5);
  s.SetText(1, 2, "say \"hi\", ok");
  s.SetBoolean(2, 0, true);
  s.SetNumber(2, 1, -0.01);
  s.SetText(2, 2, "line\nbreak");
  s.SetBoolean(3, 0, false);
  s.SetText(3, 2, "Caf\xC3\xA9");  // row 4 leaves B empty
  return book;
}

TEST(TextSave, CsvAnsiQuotesBlanksCommasQuotesAndBreaks) {
  Workbook book = Sample();
  // A blank is enough to quote a field, and an inner quote is doubled. The break inside the note
  // stays a lone LF while rows end in CR LF. The empty B4 still gets its comma, so the note keeps
  // its column.
  EXPECT_EQ(book.SaveToBytes(SaveFormat::kCsvAnsi),
            "\"GL code\",Amount,Note\r\n"
            "6000,1234.5,\"say \"\"hi\"\", ok\"\r\n"
            "True,-0.01,\"line\nbreak\"\r\n"
            "False,,Caf\xE9\r\n");
}

TEST(TextSave, TsvAnsiUsesTabsAndQuotesOnTabsNotCommas) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  s.SetText(0, 0, "a,b");
  s.SetText(0, 1, "c\td");
  s.SetText(0, 2, "x y");
  EXPECT_EQ(book.SaveToBytes(SaveFormat::kTsvAnsi), "a,b\t\"c\td\"\t\"x y\"\r\n");
}

TEST(TextSave, UnicodeFormatsAreUtf16LeWithByteOrderMark) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  s.SetText(0, 0, "\xE2\x82\xAC");  // euro sign
  s.SetNumber(0, 1, 2);
  const std::string csv = book.SaveToBytes(SaveFormat::kCsvUnicode);
  // The explicit length of 12 is needed because the text holds NULs, where a plain C string would
  // stop. The literal is split before the 2 because \0 followed by a digit would be read as one
  // octal escape.
  EXPECT_EQ(csv, std::string("\xFF\xFE\xAC\x20,\0"
                             "2\0\r\0\n\0",
                             12));
  const std::string tsv = book.SaveToBytes(SaveFormat::kTsvUnicode);
  EXPECT_EQ(tsv, std::string("\xFF\xFE\xAC\x20\t\0"
                             "2\0\r\0\n\0",
                             12));
}

TEST(TextSave, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  Workbook book;
  // One character of three UTF-8 bytes gives one question mark, not three.
  book.AddSheet("S").SetText(0, 0, "\xE4\xB8\xAD");
  EXPECT_EQ(book.SaveToBytes(SaveFormat::kCsvAnsi), "?\r\n");
}

TEST(TextSave, FormulaCellsWriteTheirResults) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  s.SetNumber(0, 0, 2);
  s.SetFormula(0, 1, "=A1*3");
  s.SetFormula(0, 2, "=\"x\"&A1");
  EXPECT_EQ(book.SaveToBytes(SaveFormat::kCsvAnsi), "2,6,x2\r\n");
}

TEST(TextSave, EmptyTextSavesAsEmptyField) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  // An empty text is written without quotes, so the row starts with the separator.
  s.SetText(0, 0, "");
  s.SetText(0, 1, "z");
  EXPECT_EQ(book.SaveToBytes(SaveFormat::kCsvAnsi), ",z\r\n");
}

TEST(TextSave, HtmlTableEscapesAndColours) {
  Workbook book;
  Sheet& s = book.AddSheet("S");
  s.SetText(0, 0, "a<b & c");
  // Colours are given as blue, green, red from the high byte down, and CSS wants the reverse: fill
  // 0x00FFFF becomes #FFFF00 and font 0xFF0000 becomes #0000FF.
  s.SetColours(ParseRange("A1"), 0x00FFFF, 0xFF0000);
  s.SetNumber(0, 1, 3);
  const std::string html = book.SaveToBytes(SaveFormat::kHtml);
  EXPECT_NE(html.find("<td style=\"color:#0000FF;background-color:#FFFF00;\">a&lt;b &amp; c</td>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<td style=\"text-align:right;\">3</td>"), std::string::npos);
  // Python's own HTML parser accepts it and sees the same cells.
  testsupport::TempDir dir;
  const auto path = dir / "t.html";
  book.Save(path, 3);
  std::string out;
  testsupport::RunProgram({testsupport::kSystemPython, "-c",
                           "import sys, html.parser\n"
                           "class P(html.parser.HTMLParser):\n"
                           "  def handle_data(self, d): print(d.strip()) if d.strip() else None\n"
                           "P().feed(open(sys.argv[1], encoding='utf-8').read())\n",
                           path.string()},
                          &out);
  // The parser decodes the entities, so the escaped text comes back as typed; the leading S is the
  // sheet's name.
  EXPECT_EQ(out, "S\na<b & c\n3\n");
}

TEST(TextSave, RtfTableEscapesControlsAndNonAsciiAndKeepsTheFill) {
  Workbook book = Sample();  // the active sheet "Journal" is saved
  Sheet& s = book.ActiveSheet();
  // Braces and the backslash are RTF syntax, so a backslash must go before each of them in the
  // output.
  s.SetText(4, 0, "x{a}\\b");
  s.SetColours(ParseRange("A1:C1"), 0x00C0C0C0, std::nullopt);
  const std::string rtf = book.SaveToBytes(SaveFormat::kRtf);
  EXPECT_NE(rtf.find("\\red192\\green192\\blue192;"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\clcbpat1\\cellx1800"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\pard\\intbl Caf\\u233?\\cell"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\pard\\intbl x\\{a\\}\\\\b\\cell"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("not saved"), std::string::npos);
  // unrtf reads the table back cell by cell (its HTML form keeps the cells and the accent).
  testsupport::TempDir dir;
  const auto path = dir / "t.rtf";
  book.Save(path, SaveFormat::kRtf);
  std::string out;
  ASSERT_EQ(testsupport::RunProgram({"/usr/bin/unrtf", "--html", "--nopict", path.string()}, &out), 0);
  for (const char* text : {"<td>GL code</td>", "<td>1234.5</td>", "<td>say &quot;hi&quot;, ok</td>",
                           "<td>Caf&eacute;</td>", "<td>x{a}\\b</td>"})
    EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
  // No layout numbers the RTF table.
  EXPECT_THROW(book.Save(dir / "t2.rtf", static_cast<int>(SaveFormat::kRtf)), Error);
}

TEST(TextSave, SaveByNumberWritesTheFileAndRejectsUnknownFormats) {
  testsupport::TempDir dir;
  Workbook book = Sample();
  book.Save(dir / "j.csv", 5);
  std::ifstream in(dir / "j.csv", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, book.SaveToBytes(SaveFormat::kCsvAnsi));
  // Layout number 4 is refused, while 5 above is the ANSI CSV; a missing folder is an error too,
  // not something Save creates.
  EXPECT_THROW(book.Save(dir / "j.x", 4), Error);
  EXPECT_THROW(book.Save(dir / "no/such/folder/j.csv", 5), Error);
}

}  // namespace
}  // namespace workbook
