// UROK's vacation accrual from the fourth worksheet of a workbook the test writes (.xls by our writer,
// .xlsx by openpyxl), reached through the drive map.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "glengine/build_test_env.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/writer_test_env.h"
#include "platform/workbook/workbook.h"
#include "support/test_paths.h"

namespace {

using enginetest::WriterEnv;

// One row of the accrual sheet: column A and column L as a user types them ("'..." a text).
struct SheetRow {
  int row;
  const char* a;
  const char* l;
};

std::string Bounds(const char* first1, const char* last1, const char* first2, const char* last2) {
  std::string sql;
  const char* keys[] = {"PARA4", "PARA5", "PARA6", "PARA7"};
  const char* values[] = {first1, last1, first2, last2};
  for (int i = 0; i < 4; ++i) {
    if (values[i] == nullptr) continue;
    sql += std::string("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('UROK', '") + keys[i] + "', '" +
           values[i] + "');\n";
  }
  return sql;
}

void WriteXls(const std::filesystem::path& path, const std::vector<SheetRow>& rows, int sheets = 4) {
  workbook::Workbook book;
  for (int i = 1; i < sheets; ++i) book.AddSheet("Sheet" + std::to_string(i));
  workbook::Sheet& sheet = book.AddSheet("Accrual");
  for (const SheetRow& r : rows) {
    sheet.SetAsTyped(r.row - 1, 0, r.a);
    sheet.SetAsTyped(r.row - 1, 11, r.l);
    // An amount typed with separators is shown with them, as the accrual sheets format their amounts.
    if (std::string_view(r.l).find(',') != std::string_view::npos) {
      sheet.SetNumberFormat({{r.row - 1, 11}, {r.row - 1, 11}}, "#,##0.00");
    }
  }
  book.Save(path, workbook::SaveFormat::kXls);
}

// The user's lines: side, cost centre, account, line number, description and amount.
std::string Lines(WriterEnv& w) { return w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,LINE,GLDESC,AMOUNT"); }

// The accrual of the workbook H:\accruals\<name>, H: mapped to the test's folder.
class Accrual {
 public:
  explicit Accrual(const std::string& bounds, const std::string& name = "vacation.xls") : w("UROK", bounds) {
    w.env.state.Para1 = "2150";
    w.env.state.Para2 = "2190";
    w.env.state.Para3 = "H:\\accruals\\" + name;
    std::filesystem::create_directories(dir.path() / "accruals");
    file = dir.path() / "accruals" / name;
    w.data().Drives = {{'H', dir.path().string()}};
  }
  void Run() { w.data().PostVacationAccrual(); }

  testsupport::TempDir dir;
  WriterEnv w;
  std::filesystem::path file;
};

constexpr const char* kCostCentreDesc = "Oct12 Vacation and PTO Accrued";
constexpr const char* kTotalDesc = "Oct12 Accrued VAC & PTO";

std::string Line(const char* side, const char* cost_centre, const char* account, const char* amount) {
  const bool total = cost_centre[0] == '\0';
  return std::string(side) + "|" + cost_centre + "|" + account + "|1|" +
         (total ? kTotalDesc : kCostCentreDesc) + "|" + amount;
}

struct BlockCase {
  const char* name;
  std::string bounds;
  std::vector<SheetRow> rows;
  std::string expected;
};

TEST(PostVacationAccrual, ReadsTwoBlocksOfTheFourthWorksheet) {
  const std::vector<SheetRow> ten_blanks = {{2, "C100", "10"}, {13, "C200", "5"}};
  for (const BlockCase& c : {
           // Block 1 credits each cost centre and debits the total; a negative credit turns into a debit.
           // Block 2 the other way round, and it stops at the first cost centre past its last row.
           BlockCase{"TwoBlocks",
                     Bounds("2", "3", "10", "11"),
                     {{2, "C100", "50.00"},
                      {3, "C200", "-20.00"},
                      {10, "C300", "5"},
                      {11, "C350", "-3"},
                      {13, "C400", "7"}},
                     Line("C", "C100", "2150", "50.0000") + "|" + Line("D", "", "2190", "30.0000") + "|" +
                         Line("D", "C200", "2150", "20.0000") + "|" + Line("D", "C300", "2150", "5.0000") +
                         "|" + Line("C", "", "2190", "2.0000") + "|" + Line("C", "C350", "2150", "3.0000")},
           // Ten empty A cells in a row are passed over; the eleventh ends the block.
           BlockCase{"TenBlanksGoOn", Bounds("2", "20", "0", "0"), ten_blanks,
                     Line("C", "C100", "2150", "10.0000") + "|" + Line("D", "", "2190", "15.0000") + "|" +
                         Line("C", "C200", "2150", "5.0000")},
           BlockCase{"ElevenBlanksStop",
                     Bounds("2", "20", "0", "0"),
                     {{2, "C100", "10"}, {14, "C200", "5"}},
                     Line("C", "C100", "2150", "10.0000") + "|" + Line("D", "", "2190", "10.0000")},
           // Block 1 ends on six empty cells: five more at the start of block 2 end it.
           BlockCase{"BlankCountCarriesOver",
                     Bounds("2", "8", "20", "30"),
                     {{2, "C100", "10"}, {25, "C300", "5"}},
                     Line("C", "C100", "2150", "10.0000") + "|" + Line("D", "", "2190", "10.0000")},
           // A row of 0.00 writes nothing but counts as a cost centre: the empty cells start again.
           BlockCase{"ZeroResetsTheBlankCount",
                     Bounds("2", "30", "0", "0"),
                     {{2, "C100", "10"}, {8, "C150", "0.00"}, {19, "C200", "5"}},
                     Line("C", "C100", "2150", "10.0000") + "|" + Line("D", "", "2190", "15.0000") + "|" +
                         Line("C", "C200", "2150", "5.0000")},
           // The workbook's parts of a cent: each amount takes whole cents as it reaches its line, so the
           // total line is the sum of the lines as they stand.
           BlockCase{"PartsOfACent",
                     Bounds("2", "3", "0", "0"),
                     {{2, "C100", "10.004"}, {3, "C200", "2.675"}},
                     Line("C", "C100", "2150", "10.0000") + "|" + Line("D", "", "2190", "12.6800") + "|" +
                         Line("C", "C200", "2150", "2.6800")},
           // A number cell is read by its value whatever it shows; a text is trimmed (empty is 0); a number
           // in
           // column A is its plain text.
           BlockCase{"CellKinds",
                     Bounds("2", "5", "0", "0"),
                     {{2, "100", "1,234.56"}, {3, "' C200 ", "' 12.50 "}, {4, "C300", "' "}},
                     Line("C", "100", "2150", "1234.5600") + "|" + Line("D", "", "2190", "1247.0600") + "|" +
                         Line("C", "C200", "2150", "12.5000")},
       }) {
    Accrual a(c.bounds);
    WriteXls(a.file, c.rows);
    a.Run();
    EXPECT_EQ(Lines(a.w), c.expected) << c.name;
    EXPECT_TRUE(a.w.env.messages.Texts().empty()) << c.name;
  }
}

TEST(PostVacationAccrual, MissingBoundsAreShownAndTheBlocksGoOn) {
  struct Case {
    const char* name;
    std::string bounds;
    std::vector<std::string> messages;
    std::string expected;
  };
  const std::vector<SheetRow> rows = {
      {1, "C100", "10"}, {2, "C200", "20"}, {3, "C300", "30"}, {5, "C500", "50"}};
  for (const Case& c : {
           // Without PARA5 block 1 is empty; without PARA6 block 2 goes on after the row where block 1
           // stopped.
           Case{"NoLastRowNoSecondFirstRow",
                Bounds("2", nullptr, nullptr, "5"),
                {"Unable to locate Row2!", "Unable to locate Row3!"},
                Line("D", "C300", "2150", "30.0000") + "|" + Line("C", "", "2190", "80.0000") + "|" +
                    Line("D", "C500", "2150", "50.0000")},
           // Without PARA4 block 1 starts at row 1; without PARA7 block 2 keeps block 1's last row.
           Case{"NoFirstRowNoSecondLastRow",
                Bounds(nullptr, "2", "5", nullptr),
                {"Unable to locate Row1!", "Unable to locate Row4!"},
                Line("C", "C100", "2150", "10.0000") + "|" + Line("D", "", "2190", "30.0000") + "|" +
                    Line("C", "C200", "2150", "20.0000")},
       }) {
    Accrual a(c.bounds);
    WriteXls(a.file, rows);
    a.Run();
    EXPECT_EQ(Lines(a.w), c.expected) << c.name;
    EXPECT_EQ(a.w.env.messages.Texts(), c.messages) << c.name;
  }
}

TEST(PostVacationAccrual, ReadsAnXlsxWorkbook) {
  Accrual a(Bounds("2", "3", "0", "0"), "vacation.xlsx");
  std::string out;
  const int rc =
      testsupport::RunProgram({testsupport::kSystemPython, "-c",
                               "import sys, openpyxl\n"
                               "b = openpyxl.Workbook()\n"
                               "for n in ('S2', 'S3', 'Accrual'): b.create_sheet(n)\n"
                               "s = b['Accrual']\n"
                               "s['A2'] = 'C100'; s['L2'] = 50\n"
                               "s['A3'] = 'C200'; s['L3'] = -20; s['L3'].number_format = '#,##0.00'\n"
                               "b.save(sys.argv[1])\n",
                               a.file.string()},
                              &out);
  ASSERT_EQ(rc, 0) << out;
  a.Run();
  EXPECT_EQ(Lines(a.w), Line("C", "C100", "2150", "50.0000") + "|" + Line("D", "", "2190", "30.0000") + "|" +
                            Line("D", "C200", "2150", "20.0000"));
}

TEST(PostVacationAccrual, UnreadableWorkbookOrCellStopsTheBuild) {
  struct Case {
    const char* name;
    int sheets;
    std::vector<SheetRow> rows;
    bool write;
    std::string message;  // after the workbook's path
    const char* expected;
  };
  for (const Case& c : {
           Case{"ThreeSheets", 3, {{2, "C100", "10"}}, true, "The workbook {} has no fourth worksheet", ""},
           Case{"NoFile", 4, {}, false, "Cannot open {}", ""},
           // The lines before the bad cell stay.
           Case{"TextAmount",
                4,
                {{2, "C100", "10"}, {3, "C200", "12 USD"}},
                true,
                "'12 USD' is not a valid amount: cell L3 of sheet Accrual of {}",
                "C|C100|2150|1|Oct12 Vacation and PTO Accrued|10.0000|D||2190|1|Oct12 Accrued VAC & "
                "PTO|10.0000"},
       }) {
    Accrual a(Bounds("2", "3", "0", "0"));
    if (c.write) WriteXls(a.file, c.rows, c.sheets);
    std::string expected_message = c.message;
    expected_message.replace(expected_message.find("{}"), 2, a.file.string());
    try {
      a.Run();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const glengine::BuildError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(expected_message)) << c.name << ": " << e.what();
    }
    EXPECT_EQ(Lines(a.w), c.expected) << c.name;
  }
}

// In a whole run the accrual lines join the normalised, balanced journal.
TEST(PostVacationAccrual, GeneralBuildAddsTheAccrualAfterTheEmployees) {
  testsupport::TempDir dir;
  const auto file = dir / "vacation.xls";
  WriteXls(file, {{2, "C100", "50.00"}, {3, "C200", "-20.00"}});
  enginetest::GeneralBuild b(
      std::string(enginetest::kMapUniform) +
          "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('UROK', 'ID', 'UROK'), "
          "('UROK', 'PARA1', '2150'), ('UROK', 'PARA2', '2190'), ('UROK', 'PARA3', '" +
          file.string() + "');\n" + Bounds("2", "3", "0", "0"),
      "UROK");
  const auto status = b.Run();
  ASSERT_EQ(status.Outcome, glengine::TDataGL1::BuildOutcome::kDone) << status.Message;
  EXPECT_EQ(
      b.Q("SELECT DEBIT_CREDIT || ' ' || COST_CENTRE || ' ' || GLCODE || ' ' || printf('%.2f', AMOUNT) AS V "
          "FROM GLCOST WHERE USERID = 'USERA' AND GLCODE IN ('2150', '2190') ORDER BY rowid"),
      "C C100 2150 50.00|D  2190 30.00|D C200 2150 20.00");
  EXPECT_EQ(b.Totals(), "7880.00/7880.00/0");
}

}  // namespace
