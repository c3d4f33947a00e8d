// A workbook save that fails, in every format: the earlier file stays, no temporary file is left, and the
// error names the file and the cause; a save that works replaces the file whole.
#include <fstream>

#include <gtest/gtest.h>

#include "oracle.h"
#include "platform/workbook/workbook.h"
#include "support/write_faults.h"

namespace workbook {
namespace {

using testsupport::WriteFault;

Workbook Journal() {
  Workbook book;
  Sheet& s = book.AddSheet("Journal");
  for (int row = 0; row < 200; ++row) {
    s.SetText(row, 0, "GL" + std::to_string(1000 + row));
    s.SetNumber(row, 1, row * 1.25);
  }
  return book;
}

const SaveFormat kFormats[] = {SaveFormat::kXls,     SaveFormat::kHtml,       SaveFormat::kCsvAnsi,
                               SaveFormat::kTsvAnsi, SaveFormat::kCsvUnicode, SaveFormat::kTsvUnicode};

class WorkbookSaveFaults : public ::testing::TestWithParam<WriteFault> {};

TEST_P(WorkbookSaveFaults, EveryFormatKeepsTheEarlierFileAndNamesTheFileAndCause) {
  testsupport::FaultyFolder folder(GetParam());
  if (!folder.Available()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const auto path = folder / "journal.xls";
  std::ofstream(path) << "earlier workbook";
  Workbook book = Journal();
  for (SaveFormat format : kFormats) {
    SCOPED_TRACE(static_cast<int>(format));
    folder.Arm();
    std::string error;
    try {
      book.Save(path, format);
    } catch (const Error& e) {
      error = e.what();
    }
    folder.Disarm();
    EXPECT_EQ(error, "Cannot write the file " + path.string() + ": " + folder.Cause());
    EXPECT_EQ(testsupport::ReadFile(path), "earlier workbook");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"journal.xls"});
  }
  // Once the fault is gone the same folder takes the workbook, read back whole by xlrd.
  book.Save(path, SaveFormat::kXls);
  const std::string dump = wbtest::XlrdDump(path);
  EXPECT_NE(dump.find("A200 text GL1199"), std::string::npos) << dump;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"journal.xls"});
}

INSTANTIATE_TEST_SUITE_P(Faults, WorkbookSaveFaults,
                         ::testing::Values(WriteFault::kDiskFull, WriteFault::kReadOnly,
                                           WriteFault::kFileSizeLimit));

}  // namespace
}  // namespace workbook
