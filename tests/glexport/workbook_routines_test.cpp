// The shared workbook routines: cell references, runs of cells with skip markers, skipped columns,
// query dumps, saving and opening.
#include "glexport/workbook_routines.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "frame/progress.h"
#include "platform/db/fixture.h"
#include "platform/db/query.h"
#include "platform/ui/desktop.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/workbook/oracle.h"
#include "support/test_paths.h"

namespace {

using namespace glexport;
using testing::HasSubstr;

// The current workbook and FormMsg outlive a single test, so each test starts with a new workbook
// and sets FormMsg back to null, because progress dies with the fixture. Of the three sheet names
// one is blank and one has blanks to trim.
class WorkbookRoutines : public testing::Test {
 protected:
  void SetUp() override {
    frame::FormMsg = &progress;
    NewWorkbook();
    AddSheets({"  ", " Data ", "Other"});
  }
  void TearDown() override {
    FreeWorkbook();
    frame::FormMsg = nullptr;
  }
  workbook::Sheet& Data() { return *CurrentWorkbook().FindSheet("Data"); }

  ui::HeadlessProgress progress;
  ui::ScriptedMessages messages;
  ui::ScopedService<ui::MessageService> guard{&messages};
  testsupport::TempDir dir;
};

// A reference without a usable row gives -1. 1B2 still yields column B, but it has digits on both
// sides of the letter and no row is read from it.
TEST(CellReferences, ColumnLettersAndRowNumber) {
  struct Case {
    const char* ref;
    const char* column;
    int row;
  } const cases[] = {{"AB12", "AB", 12}, {"AB", "AB", -1}, {"", "", -1}, {"B3", "B", 3}, {"1B2", "B", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CellColumn(c.ref), c.column) << c.ref;
    EXPECT_EQ(CellRow(c.ref), c.row) << c.ref;
  }
}

TEST_F(WorkbookRoutines, BlankSheetNamesAreSkippedAndTheLastAddedIsCurrent) {
  EXPECT_EQ(CurrentWorkbook().SheetCount(), 2);
  EXPECT_EQ(CurrentSheet().name(), "Other");
}

TEST_F(WorkbookRoutines, PutCellKeepsTheTypeAndFillsARange) {
  // The text 00123 keeps its zeros, while money and integers arrive as numbers. B1 to C2 takes one
  // value for the whole block, checked at its far corner.
  PutCell(" Data", "A1", "A1", db::Value("00123"));
  PutCell("Data", "B1", "C2", db::Value(sys::Currency::FromDouble(1.25)));
  PutCell("Data", "D1", "D1", db::Value(int64_t{7}));
  EXPECT_EQ(Data().Get("A1"), workbook::Value::Text("00123"));
  EXPECT_EQ(Data().Get("C2"), workbook::Value::Number(1.25));
  EXPECT_EQ(Data().Get("D1"), workbook::Value::Number(7));
  EXPECT_EQ(CurrentSheet().name(), "Data");
  EXPECT_THROW(PutCell("data", "A1", "A1", db::Value("x")), workbook::Error);  // exact case
}

TEST_F(WorkbookRoutines, PutRowAcrossWithASkipMarker) {
  std::string last;
  // Direction 0 goes to the right. After x in B3 the trimmed marker passes over C3 and D3, so y
  // lands in E3, which is also the cell handed back.
  PutRow("Data", "B3", {db::Value("x"), db::Value(" @SKIP2 "), db::Value("y")}, last, 0);
  EXPECT_EQ(Data().Text("B3"), "x");
  EXPECT_TRUE(Data().Get("C3").IsEmpty());
  EXPECT_EQ(Data().Text("E3"), "y");
  EXPECT_EQ(last, "E3");
}

TEST_F(WorkbookRoutines, PutRowDownAndTheBareMarkerIsText) {
  std::string last;
  PutRow("Data", "C5", {db::Value("a"), db::Value("@SKIP"), db::Value("c")}, last, 1);
  EXPECT_EQ(Data().Text("C6"), "@SKIP");
  EXPECT_EQ(Data().Text("C7"), "c");
  EXPECT_EQ(last, "C7");
  // Direction 2 is neither across nor down: nothing is written, yet last is set to the start cell.
  PutRow("Data", "F1", {db::Value("z")}, last, 2);
  EXPECT_TRUE(Data().Get("F1").IsEmpty());
  EXPECT_EQ(last, "F1");
  EXPECT_THROW(PutRow("Data", "A1", {db::Value("@SKIPx")}, last, 0), sys::ConvertError);
}

TEST(NextFreeColumnTest, PassesRepeatUntilNothingMoves) {
  // The first pass finds D free of a clash, then C moves the column to D; the second pass moves it
  // on to E, and the third changes nothing. A single pass would stop at D.
  EXPECT_EQ(NextFreeColumn("C", {"D", "C"}), "E");
  EXPECT_EQ(NextFreeColumn("A", {}), "A");
  EXPECT_EQ(NextFreeColumn("Z", {" Z "}), "AA");
}

TEST_F(WorkbookRoutines, DumpQueryTypesFieldsReplacesZerosAndBlanksAndNumbersRows) {
  auto db = db::Fixture::FromSql(
      "CREATE TABLE T (NAME CHAR(10) NOT NULL DEFAULT '', AMT MONEY NOT NULL DEFAULT 0, N INTEGER NOT NULL "
      "DEFAULT 0, F DOUBLE NOT NULL DEFAULT 0);",
      "INSERT INTO T VALUES ('0', 0, 3, 1.5), ('', 12.5, 0, 0);");
  // The local variable db does not get in the way: before a double colon the language looks up
  // only namespaces, types and templates.
  db::Query query(db->connection());
  query.SetSql("SELECT * FROM T ORDER BY AMT");
  std::vector<std::string> info{"old", "old", "old"};
  // Column A takes the row number as text and the fields follow from B, stepping over C, so AMT
  // lands in D and the last field in F. G is the next column, and info is replaced as a whole, not
  // appended to. ORDER BY AMT puts the zero amount in row 2.
  DumpQueryToSheet(query, "Data", "A", info, "n/a", "-", {"C"}, 1, 2);
  EXPECT_EQ(info, (std::vector<std::string>{"G", "2"}));
  EXPECT_EQ(Data().Get("A2"), workbook::Value::Text("1"));
  EXPECT_EQ(Data().Get("B2"), workbook::Value::Text("0"));  // a text holding 0 stays
  EXPECT_TRUE(Data().Get("C2").IsEmpty());                  // skipped column
  EXPECT_EQ(Data().Get("D2"), workbook::Value::Text("-"));
  EXPECT_EQ(Data().Get("E2"), workbook::Value::Number(3));
  EXPECT_EQ(Data().Get("F2"), workbook::Value::Number(1.5));
  EXPECT_EQ(Data().Get("B3"), workbook::Value::Text("n/a"));
  EXPECT_EQ(Data().Get("D3"), workbook::Value::Number(12.5));
  EXPECT_FALSE(query.Active());
  EXPECT_FALSE(progress.Visible());
}

TEST_F(WorkbookRoutines, SaveWithBlankPathWarnsAndWritesNothing) {
  SaveWorkbook("   ", 2);
  ASSERT_EQ(messages.Records().size(), 1u);
  EXPECT_EQ(messages.Records()[0].kind, ui::MessageKind::kWarn);
  EXPECT_EQ(messages.Records()[0].text, "File path cannot blank");
}

TEST_F(WorkbookRoutines, SavedWorkbookIsReadByXlrdAndOpenedWithTheDefaultApplication) {
  PutCell("Data", "A1", "A1", db::Value(sys::Currency::FromDouble(2.5)));
  // The first colour is the fill and the second the font, with red in the low byte: 0x0000FF is
  // read back as fill FF0000.
  FormatRange("Data", "A1", "B1", 0x0000FF, 0xFFFFFF);
  const std::string path = (dir / "w.xls").string();
  SaveWorkbook("  " + path + " ", 2);
  const std::string d = wbtest::XlrdDump(path);
  EXPECT_THAT(d, HasSubstr("sheet Data"));
  EXPECT_THAT(d, HasSubstr("A1 number 2.5 fmt=General font=FFFFFF fill=FF0000"));
  ui::ScriptedDesktop desktop;
  ui::ScopedService<ui::Desktop> desktop_guard(&desktop);
  OpenInExcel(" " + path);
  EXPECT_EQ(desktop.Opened(), std::vector<std::string>{path});
}

}  // namespace
