// .csv files opened as a workbook of one sheet of text cells, written by Python's csv module.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/workbook/workbook.h"
#include "support/test_paths.h"

namespace workbook {
namespace {

// Writes rows (a Python literal) with csv.writer in the given encoding ("utf-8-sig", "cp1252", ...).
std::filesystem::path WriteCsv(const testsupport::TempDir& dir, const std::string& encoding,
                               const std::string& rows) {
  const auto path = dir.path() / ("sheet-" + encoding + ".csv");
  const std::string script =
      "import csv, sys\n"
      "with open(sys.argv[1], 'w', newline='', encoding='" +
      encoding +
      "') as f:\n"
      "    csv.writer(f).writerows(" +
      rows + ")\n";
  EXPECT_EQ(testsupport::RunProgram({"/usr/bin/python3", "-c", script, path.string()}, nullptr), 0);
  return path;
}

// The encoding is decided for the whole file: valid UTF-8 (with or without the byte-order mark) is UTF-8,
// anything else Windows-1252.
TEST(CsvRead, QuotedFieldsAndEveryEncodingGiveTextCells) {
  testsupport::TempDir dir;
  struct Case {
    std::string encoding;
    std::string text;      // python literal of the last cell
    std::string expected;  // as UTF-8
  };
  const Case cases[] = {
      {"utf-8-sig", "'Caf\\u00e9 \\u4e2d \\u20ac'", "Caf\xC3\xA9 \xE4\xB8\xAD \xE2\x82\xAC"},
      {"utf-8", "'Jos\\u00e9 \\u4e2d \\u20ac'", "Jos\xC3\xA9 \xE4\xB8\xAD \xE2\x82\xAC"},
      {"cp1252", "'Caf\\u00e9 \\u20ac \\u2019'", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x99"},
      {"latin-1", "'Jos\\u00e9 M\\u00fcller'", "Jos\xC3\xA9 M\xC3\xBCller"},
      {"ascii", "'Jose'", "Jose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    const std::string rows =
        "[['E1', '05/03/2012', '2.5'], ['a,b', 'say \"hi\"', 'two\\nlines'], [], ['', " + c.text + "]]";
    const Workbook book = Workbook::Open(WriteCsv(dir, c.encoding, rows));
    ASSERT_EQ(book.SheetCount(), 1);
    const Sheet& s = book.sheet(0);
    EXPECT_EQ(s.Text("A1"), "E1");
    EXPECT_EQ(s.Text("B1"), "05/03/2012");  // text as written, not a date or number
    EXPECT_EQ(s.Text("C1"), "2.5");
    EXPECT_EQ(s.Text("A2"), "a,b");
    EXPECT_EQ(s.Text("B2"), "say \"hi\"");
    EXPECT_EQ(s.Text("C2"), "two\nlines");
    EXPECT_EQ(s.Text("A3"), "");
    EXPECT_EQ(s.Text("A4"), "");
    EXPECT_EQ(s.Text("B4"), c.expected);
  }
}

// A .csv file has no row limit of its own: rows past the 65,536 of an .xls file read as well.
TEST(CsvRead, RowsPastTheXlsLimitRead) {
  testsupport::TempDir dir;
  const auto path = WriteCsv(dir, "utf-8", "[[str(r)] for r in range(1, 70001)]");
  const Workbook book = Workbook::Open(path);
  EXPECT_EQ(book.sheet(0).RowCount(), 70000);
  EXPECT_EQ(book.sheet(0).Text("A70000"), "70000");
  EXPECT_EQ(book.sheet(0).Text("A70001"), "");
}

TEST(CsvRead, AnUnclosedQuoteIsAnErrorNamingTheFile) {
  testsupport::TempDir dir;
  const auto path = dir.path() / "broken.csv";
  std::ofstream(path) << "a,\"b\n";
  try {
    Workbook::Open(path);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("broken.csv"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace workbook
