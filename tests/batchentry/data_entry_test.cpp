// The batch entry window offscreen: rights on its controls, a clerk keying, correcting and deleting
// through the grids and buttons, the duplicate-day dialog, and the export read back by other readers.
#include "batchentry/data_entry.h"

#include <fstream>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "batchentry/cost_split.h"
#include "batchentry/entry_export.h"
#include "entry_test_env.h"
#include "platform/grid/data_grid.h"
#include "platform/ui/files.h"
#include "platform/ui/windows.h"
#include "support/test_paths.h"

namespace {

using entrytest::EntryEnv;

// Each test calls Make first, because until then the environment, the data module and the form are
// null. The scripted windows and file dialogs are in place from construction, so nothing waits for
// a person.
class DataEntryTest : public ::testing::Test {
 protected:
  // The order matters: the environment makes the database folder, the data module connects to it,
  // and the form is built on the connected module. The caller's parameters are set before FormShow
  // is called by hand.
  void Make(const std::string& rows, const std::string& super_user, bool optional_columns = false) {
    env_ = std::make_unique<EntryEnv>(rows, super_user, optional_columns);
    dm_ = std::make_unique<frame::TDataModule1>(frame::DataModuleOptions{dir_ / "VARDO.Ini"});
    dm_->AdsConnection1.SetConnectPath(env_->db->folder().string());
    dm_->AdsConnection1.Connect();
    form_ = std::make_unique<TDataEntry>(*dm_);
    form_->CallerParams = env_->params;
    form_->FormShow();
  }
  void TearDown() override {
    // The form goes first because it holds a reference to the data module, which is connected to
    // the environment's folder. Doing this here, and not in the destructor, also means the
    // scripted services are still installed while the form is destroyed.
    form_.reset();
    dm_.reset();
    env_.reset();
  }
  // Types a value into the current row's cell of a field, as the grid's editor does.
  void Type(grid::DataGrid* grid, const std::string& field, const std::string& text) {
    grid::DatasetModel& m = grid->Model();
    const int column = m.ColumnOf(field);
    // A field without a column ends only this helper, not the calling test. The result of setData
    // is not looked at, so a test that expects a refusal reads it from Errors().
    ASSERT_GE(column, 0) << field;
    m.setData(m.index(m.CurrentRow(), column), QString::fromStdString(text), Qt::EditRole);
  }
  // Questions and plain notices are left out. The list covers the whole test in order of
  // appearance, which is why later checks often look only at the last entry.
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const ui::MessageRecord& r : env_->messages.Records())
      if (r.kind == ui::MessageKind::kError) out.push_back(r.text);
    return out;
  }

  testsupport::TempDir dir_;
  std::unique_ptr<EntryEnv> env_;
  std::unique_ptr<frame::TDataModule1> dm_;
  std::unique_ptr<TDataEntry> form_;
  ui::ScriptedWindows windows_;
  // Declared after the object it installs, so it is destroyed before that object. The file dialogs
  // below follow the same order.
  ui::ScopedService<ui::WindowService> windows_guard_{&windows_};
  ui::ScriptedFileDialogs files_;
  ui::ScopedService<ui::FileDialogs> files_guard_{&files_};
};

TEST_F(DataEntryTest, RightsDisableTheirTabsButtonsAndCommandsAndTheHandlersRefuseToo) {
  // 'F' withholds overtime and allowances, while the empty shift value grants. No super-user id is
  // given, so the row alone decides.
  Make("INSERT INTO PASS (ID, ENABLED_OT, ENABLED_SHIFT, ENABLED_ALLOW) VALUES ('U1', 'F', '', 'F');", "");
  TDataEntry& f = *form_;
  EXPECT_EQ(f.windowTitle().toStdString(), "BATCH ENTRY FOR PERIOD 201109 END MONTH");
  EXPECT_FALSE(f.TabSheetOT->isEnabled());
  EXPECT_TRUE(f.TabSheetShift->isEnabled());
  EXPECT_FALSE(f.TabSheetAllowance->isEnabled());
  // These four act on the current tab. The window opens on overtime, whose right is withheld, so
  // they start disabled and come back on the shift tab below.
  for (QPushButton* b : {f.ButtonNew, f.Button3, f.Button4, f.BitBtnCancel}) EXPECT_FALSE(b->isEnabled());
  for (QPushButton* b : {f.BitBtn1, f.BitBtn7, f.BitBtn8})
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  EXPECT_FALSE(f.Import1->isEnabled());
  // Export and preview write no entry data, so they stay available without the overtime right.
  EXPECT_TRUE(f.Export1->isEnabled());
  EXPECT_TRUE(f.Button1->isEnabled());
  // isVisibleTo answers whether the button would show if the form did, so the form itself need not
  // be on screen.
  EXPECT_FALSE(f.Button_UPDATE->isVisibleTo(&f));  // no stored COST_CENTRE

  f.PageControl1->setCurrentIndex(1);  // "Shift/NPL": its right is granted
  for (QPushButton* b : {f.ButtonNew, f.Button3, f.Button4, f.BitBtnCancel}) EXPECT_TRUE(b->isEnabled());
  // A disabled control's handler still refuses.
  EXPECT_THROW(f.BitBtn1Click(), batchentry::Refusal);
  EXPECT_THROW(f.Import1Click(), batchentry::Refusal);
  EXPECT_THROW(f.BitBtn8Click(), batchentry::Refusal);
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM OTSHIFTREST"), "0");
  // The refusal comes before any question is put to the user.
  EXPECT_TRUE(env_->messages.Records().empty());
}

// The progress of a run lets events through: another run's button, or closing the window, does nothing
// until it ends.
TEST_F(DataEntryTest, APressDuringARunDoesNothing) {
  // U1 is the super user here, so every button tested starts enabled and only the run can disable
  // it.
  Make("", "U1");
  TDataEntry& f = *form_;
  int finished = 0;
  QObject::connect(&f, &QDialog::finished, [&] { ++finished; });
  std::vector<bool> enabled;  // Create, Delete, Close and Import during the run
  // The callback is run from inside the run's progress step, where a real window would let a press
  // through.
  env_->progress.AtNextStep([&] {
    enabled = {f.BitBtn1->isEnabled(), f.BitBtn7->isEnabled(), f.BitBtnClose->isEnabled(),
               f.Import1->isEnabled()};
    EXPECT_TRUE(f.Running());
    // During a run the handlers return quietly. An exception here would pass up through the run in
    // progress.
    f.BitBtn1Click();
    f.BitBtn7Click();
    f.reject();
  });
  env_->messages.QueueAnswer(ui::Answer::kYes);
  f.BitBtn1->click();
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false}));
  // QDialog emits finished when reject really closes it, so 0 shows that the reject made during
  // the run was dropped.
  EXPECT_EQ(finished, 0);
  // Asked once and told once: the presses inside the run started nothing.
  EXPECT_EQ(env_->messages.Texts(),
            (std::vector<std::string>{batchentry::kAskCreate, std::string("3") + batchentry::kCreatedRows}));
  // Three of the five employees get a row, and a second run would not show in this count, since
  // existing rows are skipped. The message list above is what proves there was one run.
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM OTSHIFTREST"), "3");
  for (QPushButton* b : {f.BitBtn1, f.BitBtn7, f.BitBtnClose}) EXPECT_TRUE(b->isEnabled());
  EXPECT_TRUE(f.Import1->isEnabled());
}

TEST_F(DataEntryTest, AClerkKeysCorrectsAndDeletesAllowances) {
  Make("", "U1");
  TDataEntry& f = *form_;
  // The tabs are 0 overtime, 1 shift, 2 allowances and 3 the pay run selector.
  f.PageControl1->setCurrentIndex(2);
  f.ButtonNew->click();
  Type(f.wwDBGrid3, "EMP_NO", "E1");
  Type(f.wwDBGrid3, "ALLW_CODE", "TRANS");
  Type(f.wwDBGrid3, "DAY", "2");
  f.Button3->click();
  // The code TRANS brings the rate 12.345, so 2 days give 2 * 12.345 = 24.69. The name is filled
  // in from the employee number.
  EXPECT_EQ(env_->Value(
                "SELECT EMP_NAME || ' ' || \"DAY\" || ' ' || TOTAL_UNIT_AMT || ' ' || AMOUNT FROM ALLOW_TRX"),
            "Ann 2 24.69 0");
  // The saved row is still current, so this edits it and adds no second one. An amount excludes
  // units, so the day and the total go back to 0.
  Type(f.wwDBGrid3, "AMOUNT", "50");
  f.Button3->click();
  EXPECT_EQ(env_->Value("SELECT \"DAY\" || ' ' || TOTAL_UNIT_AMT || ' ' || AMOUNT FROM ALLOW_TRX"), "0 0 50");
  // The description is not typed by the clerk but follows from the allowance code.
  EXPECT_EQ(f.wwDBGrid3->Model().CellText(0, f.wwDBGrid3->Model().ColumnOf("DESC")), "Transport");

  // A wrong code is refused with its message and the row stays in edit.
  f.ButtonNew->click();
  Type(f.wwDBGrid3, "EMP_NO", "E3");
  Type(f.wwDBGrid3, "ALLW_CODE", "NOPE");
  // E3 is a known employee, so the only error is the one about the code.
  EXPECT_EQ(Errors(), std::vector<std::string>{batchentry::kInvalidAllowance});
  EXPECT_TRUE(f.wwDBGrid3->Model().Editing());
  // Cancel drops the unsaved row, which leaves the first allowance as the only one.
  f.BitBtnCancel->click();
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM ALLOW_TRX"), "1");

  // Delete asks first, so the answer must be queued before the click.
  env_->messages.QueueAnswer(ui::Answer::kYes);
  f.Button4->click();
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM ALLOW_TRX"), "0");
}

TEST_F(DataEntryTest, OvertimeRowsTheShiftTabMayNotDeleteAndTheDuplicateDayDialog) {
  // The two rows of E1 belong to other users, another period and another pay run, because a
  // duplicate is sought by employee and day alone. The PPARA_OT row gives the overtime grid its
  // OT1 column, without which Type would find no cell.
  Make(
      "INSERT INTO OTSHIFTREST (USERID, PERIOD, CYCLE, EMP_NO, \"DATE\") VALUES ('U7', '201001', 'M', 'E1', "
      "'2011-09-05'), ('U8', '201001', 'M', 'E1', '2011-09-05');"
      "INSERT INTO PPARA_OT (\"YEAR\", OTTYPE, OT_DESC, OT_RATE) VALUES ('2011', 1, 'OT 1.5', 1.5);",
      "U1");
  TDataEntry& f = *form_;
  f.ButtonNew->click();
  Type(f.wwDBGrid1, "EMP_NO", "NOPE");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Invalid Employee# !NOPE"});
  Type(f.wwDBGrid1, "EMP_NO", "E1");
  // The text is read day first, as 5 September, the day of the two rows above.
  Type(f.wwDBGrid1, "DATE", "05/09/2011");
  // Shown once: the employee number, set while the row still had its first date, raised no dialog.
  EXPECT_EQ(windows_.Shown(), std::vector<std::string>{"DuplicatedRecordDialog"});
  Type(f.wwDBGrid1, "OT1", "2.5");
  f.Button3->click();
  EXPECT_EQ(env_->Value("SELECT EMP_NAME || ' ' || OT1 FROM OTSHIFTREST WHERE USERID = 'U1'"), "Ann 2.5");

  // Both tabs work on the same OTSHIFTREST row. It now has 2.5 hours in OT1, so the shift tab may
  // not delete it, even after a Yes.
  f.PageControl1->setCurrentIndex(1);
  env_->messages.QueueAnswer(ui::Answer::kYes);
  f.Button4->click();
  // The first error, about NOPE, is still in the list, so only the last one is compared.
  EXPECT_EQ(Errors().back(), batchentry::kOtNotZero);
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM OTSHIFTREST WHERE USERID = 'U1'"), "1");

  f.Button1->click();  // "Preview": its window is not in this build and says so
  EXPECT_NE(Errors().back().find("TOTReport1"), std::string::npos);
}

// After "&New" the clerk types into the new row's first field; its day lies in the period keyed; a row
// without a known employee is refused by "&Save" and by closing, and nothing of it is stored.
TEST_F(DataEntryTest, NewRowTakesTheFocusAndSaveRefusesARowWithoutAKnownEmployee) {
  Make("", "U1");
  TDataEntry& f = *form_;
  // Overtime and allowances each have their own grid, and both must take the focus.
  for (const auto& [tab, grid] : {std::pair{0, f.wwDBGrid1}, std::pair{2, f.wwDBGrid3}}) {
    f.PageControl1->setCurrentIndex(tab);
    // click() from code does not move the focus, so it is put on the button as a mouse press
    // would. The check then proves that the handler moved it to the grid.
    f.ButtonNew->setFocus();
    f.ButtonNew->click();
    EXPECT_EQ(f.focusWidget(), grid) << tab;
    EXPECT_EQ(grid->currentIndex().column(), grid->Model().ColumnOf("EMP_NO")) << tab;
    // Without the cancel, the new row would still be in edit when the next tab is chosen.
    f.BitBtnCancel->click();
  }

  f.PageControl1->setCurrentIndex(0);
  f.ButtonNew->click();
  // Today lies outside 201109, so the new row gets the last day of the period.
  EXPECT_EQ(f.Model().Ot().FieldByName("DATE").AsDate()->ToIso(), "2011-09-30");
  Type(f.wwDBGrid1, "EMP_NO", "YYY");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Invalid Employee# !YYY"});  // the field rule
  EXPECT_EQ(f.wwDBGrid1->Model().CellText(0, 0), "");                      // and the number is not kept
  Type(f.wwDBGrid1, "P_REST_DAY_1", "2");
  f.Button3->click();
  // The refused number was cleared, so the save complains of a missing employee, not of YYY.
  EXPECT_EQ(Errors().back(), batchentry::kEmployeeRequired);
  // Closing asks; a Yes that the rules refuse keeps the window open, and nothing is stored.
  env_->messages.QueueAnswer(ui::Answer::kYes);
  f.reject();
  const std::vector<std::string> texts = env_->messages.Texts();
  // The last two texts are the question and then the refusal, so the question is second from the
  // end.
  EXPECT_EQ(texts.end()[-2], grid::kSaveOnCloseQuestion);
  EXPECT_EQ(Errors().back(), batchentry::kEmployeeRequired);
  // The row is still in edit, so the clerk can correct it or cancel.
  EXPECT_TRUE(f.wwDBGrid1->Model().Editing());
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM OTSHIFTREST"), "0");
  f.BitBtnCancel->click();

  // "&Create OT Entry" says how many rows it made.
  env_->messages.QueueAnswer(ui::Answer::kYes);
  f.BitBtn1->click();
  // The environment has five employees, and two of them are passed over.
  EXPECT_EQ(env_->messages.Records().back().text, std::string("3") + batchentry::kCreatedRows);
  EXPECT_EQ(f.wwDBGrid1->Model().rowCount(), 3);
}

TEST_F(DataEntryTest, PayRunSelectorCostCentreButtonAndClosingPostsTheEdit) {
  // Bob's row belongs to the mid-month run, while the window opens on the end-month run. It must
  // therefore stay hidden until the selector changes.
  Make(
      "INSERT INTO OTSHIFTREST (USERID, PERIOD, CYCLE, EMP_NO, EMP_NAME) VALUES ('U1', '201109', 'M', 'E2', "
      "'Bob');",
      "U1", true);
  TDataEntry& f = *form_;
  EXPECT_TRUE(f.Button_UPDATE->isVisibleTo(&f));  // the table stores COST_CENTRE
  EXPECT_EQ(f.wwDBGrid1->Model().rowCount(), 0);
  f.PageControl1->setCurrentIndex(3);
  f.wwDBComboBox1->setCurrentIndex(0);  // "Mid Month"
  // Setting the index from code does not close the list, so the handler for that is called by
  // hand.
  f.wwDBComboBox1CloseUp();
  EXPECT_EQ(f.Model().CycleCode, 'M');
  EXPECT_EQ(f.windowTitle().toStdString(), "BATCH ENTRY FOR PERIOD 201109 END MONTH");  // the caption stays
  // The grid on the first tab now shows the new run's rows, although the run was changed on
  // another tab.
  f.PageControl1->setCurrentIndex(0);
  EXPECT_EQ(f.wwDBGrid1->Model().CellText(0, 0), "E2");

  f.Button_UPDATE->click();  // E2's pay type begins with "S": passed over
  EXPECT_EQ(env_->messages.Records().back().text, batchentry::kCostSplitCompleted);
  // Completion is reported even when no employee got a split.
  EXPECT_EQ(env_->Value("SELECT COUNT(*) FROM COSTCTR"), "0");

  // An employee picked in the overtime grid brings the cost centre; closing saves the edit on Yes.
  f.ButtonNew->click();
  // E1's own cost centre, CC1, is copied into the row when the number is entered.
  Type(f.wwDBGrid1, "EMP_NO", "E1");
  EXPECT_EQ(f.Model().Ot().FieldByName("COST_CENTRE").AsString(), "CC1");
  env_->messages.QueueAnswer(ui::Answer::kYes);
  f.reject();
  // The row took the run chosen in the selector, M, and not E, with which the window opened.
  EXPECT_EQ(env_->Value("SELECT CYCLE || ' ' || COST_CENTRE FROM OTSHIFTREST WHERE EMP_NO = 'E1'"), "M CC1");
}

TEST_F(DataEntryTest, ExportWritesTheRangesRowsForEachReader) {
  // The ampersand and the braces have a meaning in HTML and RTF, so the name comes back whole only
  // if the export escapes them. The row of U2 must not be exported.
  Make(
      "INSERT INTO ALLOW_TRX (USERID, PERIOD, CYCLE, EMP_NO, ALLW_CODE, AMOUNT, EMP_NAME) VALUES"
      " ('U1', '201109', 'E', 'E1', 'TRANS', 12.5, 'Ann & {Co}'), ('U2', '201109', 'E', 'E2', 'TRANS', 99, "
      "'Bob');",
      "U1");
  TDataEntry& f = *form_;
  f.PageControl1->setCurrentIndex(2);
  const std::string python = testsupport::kSystemPython;
  struct Case {
    const char* file;
    std::vector<std::string> reader;  // the file's path is appended
  };
  // Prints the sheet count and name, the row count, the fourth column's heading and value, the
  // next to last value and the heading's fill colour. Two rows mean the heading and the one row of
  // U1.
  const std::string xls_check =
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
      "s = b.sheet_by_index(0)\n"
      "xf = b.xf_list[s.cell_xf_index(0, 0)]\n"
      "print(b.nsheets, s.name, s.nrows, s.cell_value(0, 3), s.cell_value(1, 3), s.cell_value(1, s.ncols - "
      "2),\n"
      "      b.colour_map[xf.background.pattern_colour_index])\n";
  // HTMLParser turns character references back into text by default, so an escaped ampersand is
  // compared as a plain one. The table name is dropped to leave the cells.
  const std::string html_check =
      "import sys\nfrom html.parser import HTMLParser\n"
      "class P(HTMLParser):\n"
      "  def __init__(s):\n    super().__init__(); s.cells = []\n"
      "  def handle_data(s, d):\n    s.cells.append(d)\n"
      "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
      "print('|'.join(c for c in p.cells if c.strip() and c != 'ALLOW_TRX'))\n";
  const Case cases[] = {
      {"out.xls", {python, "-c", xls_check}},
      {"out.html", {python, "-c", html_check}},
      {"out.rtf", {"/usr/bin/unrtf", "--text", "--nopict"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Cleared for each file, so that the single completion message belongs to this export.
    env_->messages.Clear();
    const std::filesystem::path path = dir_ / c.file;
    // The export takes its path from the file dialog, and the extension selects the format.
    files_.QueueAnswer(path.string());
    f.Export1Click();
    EXPECT_EQ(env_->messages.Texts(), std::vector<std::string>{batchentry::kExportCompleted});
    std::vector<std::string> argv = c.reader;
    argv.push_back(path.string());
    std::string out;
    // A reader that fails ends the test here, with its output shown, since nothing after this
    // could be judged.
    ASSERT_EQ(testsupport::RunProgram(argv, &out), 0) << out;
    const std::string ext = path.extension().string();
    // The workbook script prints fixed values, so its output is compared whole. The other two
    // readers lay text out in their own way, so only the values are looked for.
    if (ext == ".xls") {
      EXPECT_EQ(out, "1 ALLOW_TRX 2 EMP_NO E1 Ann & {Co} (192, 192, 192)\n");
    } else {
      EXPECT_NE(out.find("EMP_NO"), std::string::npos) << out;
      EXPECT_NE(out.find("Ann & {Co}"), std::string::npos) << out;
      EXPECT_NE(out.find("12.5"), std::string::npos) << out;
      EXPECT_EQ(out.find("Bob"), std::string::npos) << out;  // another user's row
    }
  }
}

// An .xls sheet holds 65536 rows. The heading takes one, so 65535 of the 65537 records fit on the
// first sheet, and the second has its own heading and the last 2, which makes 3 rows.
TEST(EntryExport, RowsPastASheetGoOnToAFurtherSheet) {
  std::string rows =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 65537)"
      " INSERT INTO PASS (ID) SELECT printf('U%d', i) FROM n;";
  EntryEnv env(rows);
  db::Table pass(env.db->connection(), "PASS");
  pass.Open();
  testsupport::TempDir dir;
  batchentry::ExportRows(pass, "PASS", dir / "many");  // no extension: .xls
  std::string out;
  ASSERT_EQ(
      testsupport::RunProgram({testsupport::kSystemPython, "-c",
                               "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                               "print([(s.name, s.nrows, s.cell_value(s.nrows - 1, 0)) for s in b.sheets()])",
                               (dir / "many.xls").string()},
                              &out),
      0)
      << out;
  EXPECT_EQ(out, "[('PASS', 65536, 'U65535'), ('PASS_2', 3, 'U65537')]\n");
}

}  // namespace
