// .csv files opened as a workbook of one sheet of text cells, written by Python's csv module.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/workbook/workbook.h"
#include "support/test_paths.h"

namespace workbook {
namespace {

// Writes rows (a Python literal) with csv.writer in the given encoding ("utf-8-sig" or "cp1252").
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

TEST(CsvRead, QuotedFieldsAndBothEncodingsGiveTextCells) {
  testsupport::TempDir dir;
  const std::string rows =
      "[['E1', '05/03/2012', '2.5'], ['a,b', 'say \"hi\"', 'two\\nlines'], [], ['', 'Caf\\u00e9']]";
  for (const std::string encoding : {"utf-8-sig", "cp1252"}) {
    SCOPED_TRACE(encoding);
    const Workbook book = Workbook::Open(WriteCsv(dir, encoding, rows));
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
    EXPECT_EQ(s.Text("B4"), "Caf\xC3\xA9");
  }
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
