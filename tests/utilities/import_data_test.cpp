// The import utility: its window, the run through a column map in every mode and target kind, the checks
// made before anything changes, and the leave balance import.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "import_fixture.h"
#include "platform/db/table.h"
#include "platform/grid/data_grid.h"
#include "platform/workbook/workbook.h"
#include "support/test_paths.h"
#include "utilities/import_data_form.h"
#include "utilities/import_rules.h"
#include "utilities/import_run.h"
#include "utilities_test_util.h"

namespace {

using utilities::TFormIMPORT_DATA;

// Seed rows that the expected values below depend on. E1 has an EMPMISC row and E2 has none;
// MEDICAL holds two claims in batch B1 and one in B2; PSMAPCODE holds two categories, so that a
// replaced one can be told from an untouched one; CODE holds a single row, which lets a count of 1
// prove that a failed run left no codes. A row added or changed here changes those results.
constexpr const char* kRows =
    "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, BANK_ID, BANK_AC_NO, BANK_BRANCH_CODE) VALUES "
    "('E1', 'ONE', '7171', '111', '001'), ('E2', 'TWO', '1234', '222', '002');\n"
    "INSERT INTO EMPMISC (EMP_NO, CHAR1, CHAR2) VALUES ('E1', 'old', 'keep');\n"
    "INSERT INTO MEDICAL (EMPCODE, BATCH, CLAIM_AMOUNT) VALUES ('E1', 'B1', 10.5), ('E2', 'B1', 2), "
    "('E2', 'B2', 7);\n"
    "INSERT INTO PSMAPCODE (CATEGORY, PSCODE) VALUES ('C1', 'OLD'), ('C2', 'OTHER');\n"
    "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('DEP', 'D1', 'Sales');\n"
    "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\") VALUES ('TRANS', '2010', 'old');\n";

// Hands the seed rows to the shared fixture. The leave balance tests derive from this class, so
// they start from the same tables. Googletest builds a fresh fixture object for each test, so no
// test may rely on what an earlier one imported.
class ImportDataTest : public utiltest::ImportFixture {
 protected:
  ImportDataTest() : ImportFixture(kRows) {}
};

// The sheet brings E1, which is in EMPMISC, and E9, which is not. Mode 0 appends both, so E1 ends
// up with two rows; mode 1 updates the found key and skips the new one; mode 2 updates E1 and
// appends E9; mode 3 leaves E1 as it was and appends E9.
TEST_F(ImportDataTest, EveryModeOfAnEmployeeTargetOnAFoundAndANewKey) {
  struct Case {
    // The value put into the mode argument of Import, which picks what happens to found and to new
    // keys.
    int mode;
    const char* rows;  // EMPMISC afterwards
    const char* log;
  } cases[] = {
      {0, "E1|new|;E1|old|keep;E9|new9|", ""},
      {1, "E1|new|keep", "Unable to locate Employee : E9 skipped !"},
      {2, "E1|new|keep;E9|new9|", ""},
      {3, "E1|old|keep;E9|new9|", "located Employee : E1 skipped !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The template rows must go too, because Map is called again for each case and the column map
    // would otherwise hold every field twice. EMPMISC is put back to its one row since mode 0
    // leaves a second E1 behind.
    env_.connection().ExecScript(
        "DELETE FROM EMPMISC; DELETE FROM EXCELTEMPLATE;"
        "INSERT INTO EMPMISC (EMP_NO, CHAR1, CHAR2) VALUES ('E1', 'old', 'keep');");
    env_.messages.Clear();
    Map("EMPMISC", {{"A", "EMP_NO"}, {"B", "CHAR1"}, {"C", "CHAR2"}});
    auto form = Form();
    // The empty cell C never blanks the column.
    Import(*form, "EMPMISC", "[['NO', 'CHAR1', 'CHAR2'], ['E1', 'new', None], ['E9', 'new9', None]]", c.mode);
    // Sorting by CHAR1 as well fixes the order of the two E1 rows of mode 0: "new" comes before
    // "old". Their third field shows the blank cell's effect: empty on the appended row, still
    // "keep" on the row updated in modes 1 and 2.
    EXPECT_EQ(env_.Rows("SELECT EMP_NO, CHAR1, CHAR2 FROM EMPMISC ORDER BY EMP_NO, CHAR1"), c.rows);
    const std::string log = form->FormInit->Memo1->toPlainText().toStdString();
    EXPECT_EQ(log, c.log);
    EXPECT_TRUE(Texts().front().starts_with("Total Record Count : 2\n")) << Texts().front();
    // A run that logged nothing ends with two messages, the totals and then the completion text. A
    // run with log lines ends with the totals alone and shows the log window in place of the
    // second message.
    EXPECT_EQ(Texts().size(), std::string(c.log).empty() ? 2u : 1u);
    if (std::string(c.log).empty()) {
      EXPECT_EQ(Texts().back(), utilities::kImportComplete);
    }
  }
  // Two of the four cases write a log, modes 1 and 3, so the log window is shown twice over the
  // whole loop.
  EXPECT_EQ(env_.windows.Shown(), (std::vector<std::string>{"FormInit", "FormInit"}));
}

// The run lets events through at every row: a press of IMPORT or Close arriving then does nothing, and
// the run's count and log stay whole.
TEST_F(ImportDataTest, APressDuringTheRunDoesNothing) {
  // Mode 1 is used below with one known employee and three unknown ones, so that the run both
  // stores and logs. A second run started from inside it would show up in the row count, the
  // skipped count or the log lines.
  Map("EMPMISC", {{"A", "EMP_NO"}, {"B", "CHAR1"}});
  auto form = Form();
  int finished = 0;
  QObject::connect(form.get(), &QDialog::finished, [&] { ++finished; });
  int steps = 0;
  std::vector<bool> enabled;  // IMPORT, Setup and Close at the first step
  // The progress bar gives the test a way into the middle of the run: its valueChanged signal is
  // handled synchronously, while the import loop is still on the stack. Four data rows give four
  // steps.
  QObject::connect(form->ProgressBar1, &QProgressBar::valueChanged, [&] {
    // Later steps are counted but do nothing more, so the presses happen once, at the first row,
    // with three rows still to be read.
    if (++steps != 1) return;
    enabled = {form->BitBtn1->isEnabled(), form->Button1->isEnabled(), form->BitBtn2->isEnabled()};
    EXPECT_TRUE(form->Importing());
    // Calling the handler directly gets past the disabled button and so tests the handler's own
    // check. The click on the next line tests the disabled state, since Qt ignores click() on a
    // disabled button, and reject() stands for closing the window, which would otherwise emit
    // finished.
    form->BitBtn1Click();
    form->BitBtn1->click();
    form->reject();
  });
  Import(*form, "EMPMISC", "[['NO', 'C'], ['E1', 'a'], ['E7', 'b'], ['E8', 'c'], ['E9', 'd']]", 1);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Total Record Count : 4\n1 row stored, none refused. 3 rows "
                                              "skipped. 1 heading row not imported. The log window lists "
                                              "3 lines."});
  EXPECT_EQ(form->FormInit->Memo1->toPlainText().toStdString(),
            "Unable to locate Employee : E7 skipped !\nUnable to locate Employee : E8 skipped !\n"
            "Unable to locate Employee : E9 skipped !");
  // The running state must end with the run, or IMPORT and Close would stay dead for the rest of
  // the window's life.
  EXPECT_FALSE(form->Importing());
  EXPECT_TRUE(form->BitBtn1->isEnabled());
  EXPECT_TRUE(form->BitBtn2->isEnabled());
}

// One window runs several targets in a row, so this also covers state carried from one run to the
// next. Each target has its own way of finding a row: by key, by key within a category, or by
// several fields together.
TEST_F(ImportDataTest, TargetsWithoutRulesAreFoundByTheirKeysOrAppended) {
  Map("GLCODE", {{"A", "GLCODE"}, {"B", "DESC"}, {"C", "DUMMY"}});
  Map("CODE", {{"A", "CODE"}, {"B", "DESC"}});
  Map("ALLOWNCE", {{"A", "ALLOW_CODE"}, {"B", "DESC"}});
  Map("SETUP", {{"A", "EMPID"}});
  Map("EXRATE", {{"A", "CURR"}, {"B", "PERIOD"}, {"C", "EXCODE"}, {"D", "EX_RATE"}});
  Map("IRDX8A", {{"A", "EMPCODE"}, {"B", "YEAR"}, {"C", "REC_ID"}});
  // Gives the DUMMY map row a value that the GLCODE import could overwrite. It is still "earlier"
  // afterwards although column C holds "x", so a DUMMY field is neither stored nor shown in the
  // map.
  env_.connection().ExecScript("UPDATE EXCELTEMPLATE SET \"VALUE\" = 'earlier' WHERE FIELD_CODE = 'DUMMY'");
  auto form = Form();
  // The second data row has an empty key, which ends the sheet there; its description reaches no
  // row. GLTYPE is not in the map, yet the stored row has P in it, so the import fills it in for a
  // new account.
  Import(*form, "GLCODE", "[['GL', 'DESC'], ['4000', 'Wages', 'x'], ['', 'after the end']]");
  EXPECT_EQ(env_.Rows("SELECT GLCODE, \"DESC\", GLTYPE FROM GLCODE"), "4000|Wages|P");
  EXPECT_EQ(env_.Value("SELECT \"VALUE\" FROM EXCELTEMPLATE WHERE FIELD_CODE = 'DUMMY'"), "earlier");
  // The target name is typed in lower case and still finds its map. The batch field carries the
  // category: D1 exists under DEP and gets the new description, D2 is appended to the same
  // category.
  Import(*form, "code", "[['C', 'D'], ['D1', 'Sales dept'], ['D2', 'Stores']]", 0, "DEP");
  EXPECT_EQ(env_.Rows("SELECT CODE, \"DESC\" FROM CODE WHERE CATEGORY = 'DEP' ORDER BY CODE"),
            "D1|Sales dept;D2|Stores");
  // TRANS is found by its code although its year is 2010, and keeps that year; the new MEAL gets
  // 2012 and F in both flags. The flags of TRANS are NULL, and since NULL joined with || gives
  // NULL, its last field prints empty.
  Import(*form, "ALLOWNCE", "[['A', 'D'], ['TRANS', 'transport'], ['MEAL', 'meal']]");
  EXPECT_EQ(
      env_.Rows("SELECT ALLOW_CODE, \"YEAR\", \"DESC\", IS_VOL || IS_GRP FROM ALLOWNCE ORDER BY ALLOW_CODE"),
      "MEAL|2012|meal|FF;TRANS|2010|transport|");
  // IRDX8A: found by employee, the year of the second map row and "O"; the field loop starts at the third.
  Import(*form, "IRDX8A", "[['E', 'Y', 'R'], ['E1', '2012', 'O'], ['E1', '2012', 'O'], ['E1', '2011', 'O']]");
  EXPECT_EQ(env_.Rows("SELECT EMPCODE, \"YEAR\", REC_ID FROM IRDX8A ORDER BY 2"), "E1|2011|O;E1|2012|O");
  env_.messages.Clear();
  Import(*form, "SETUP", "[['ID'], ['S1']]");
  EXPECT_EQ(form->FormInit->Memo1->toPlainText().toStdString(), "Unable to locate Employee : S1 skipped !");
  EXPECT_EQ(Texts(), std::vector<std::string>{"Total Record Count : 1\n0 rows stored, none refused. 1 row "
                                              "skipped. 1 heading row not imported. The log window lists "
                                              "1 line."});
  // A sheet whose first key is empty imports nothing.
  env_.messages.Clear();
  Import(*form, "GLCODE", "[['GL'], ['']]");
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"Total Record Count : 0\n0 rows stored, none refused. 1 heading "
                                      "row not imported. Nothing was logged.",
                                      utilities::kImportComplete}));
  // Every run leaves a NONE code in each of the fourteen categories.
  EXPECT_EQ(env_.Value("SELECT COUNT(*) FROM CODE WHERE CODE = 'NONE' AND \"DESC\" = 'NONE'"), "14");
  // EXRATE: the currency becomes a code, the date cell the period.
  env_.connection().SetDateFormat(db::DateFormat::kCcyyMmDd);
  // The date 2012-03-05 becomes period 201203: the day is dropped. USD is entered in category CUR
  // with its own code as the description, as the sheet has no text for it.
  Import(*form, "EXRATE", "[['C', 'P', 'X', 'R'], ['USD', datetime.date(2012, 3, 5), 'BUY', 1.25]]");
  EXPECT_EQ(env_.Rows("SELECT CURR, PERIOD, EXCODE, EX_RATE FROM EXRATE"), "USD|201203|BUY|1.25");
  EXPECT_EQ(env_.Value("SELECT \"DESC\" FROM CODE WHERE CATEGORY = 'CUR' AND CODE = 'USD'"), "USD");
  env_.messages.Clear();
  // The period cell cannot be read as a date, so the row fails. The currency code that goes with
  // it must not survive on its own, which the count of EUR checks.
  Import(*form, "EXRATE", "[['C', 'P', 'X', 'R'], ['EUR', 'soon', 'BUY', 1]]");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("'soon' is not a valid date"), std::string::npos) << Texts()[0];
  EXPECT_EQ(env_.Value("SELECT COUNT(*) FROM CODE WHERE CODE = 'EUR'"), "0");
}

// A date cell goes into a date column under the connection's format, here the upload's CCYY-MM-DD.
TEST_F(ImportDataTest, ADateCellEntersADateColumnUnderTheConnectionsFormat) {
  env_.connection().SetDateFormat(db::DateFormat::kCcyyMmDd);
  Map("EMP_ALW", {{"A", "EMP_NO"}, {"B", "EFFDATE"}, {"C", "AMT"}, {"D", "REF_NO"}});
  auto form = Form();
  // Two date cells go to columns of different kinds: EFFDATE is a date column, while REF_NO is
  // plain text and receives the date written out in the same format, 2012-04-01.
  Import(*form, "EMP_ALW",
         "[['E', 'D', 'A', 'R'], ['E1', datetime.date(2012, 3, 5), 12.5, datetime.date(2012, 4, 1)]]");
  EXPECT_EQ(env_.Rows("SELECT EMP_NO, EFFDATE, AMT, REF_NO FROM EMP_ALW"), "E1|2012-03-05|12.5|2012-04-01");
}

// An import into a category replaces that category's rows rather than adding to them: OLD gives
// way to X and Y, and these give way to Z. Rows of C2 stay through both runs.
TEST_F(ImportDataTest, ACategoryImportedTwiceKeepsTheSecondRows) {
  Map("PSMAPCODE", {{"A", "PSCODE"}});
  auto form = Form();
  Import(*form, "PSMAPCODE", "[['P'], ['X'], ['Y']]", 0, "C1");
  Import(*form, "PSMAPCODE", "[['P'], ['Z']]", 0, "C1");
  EXPECT_EQ(env_.Rows("SELECT CATEGORY, PSCODE FROM PSMAPCODE ORDER BY CATEGORY, PSCODE"), "C1|Z;C2|OTHER");
}

// Bad input is refused before anything changes: the category to be replaced stays.
TEST_F(ImportDataTest, BadTargetsMapsAndFilesChangeNothing) {
  // The second map row's column is no column letters: the run stops after the category's delete.
  Map("PSMAPCODE", {{"A", "PSCODE"}, {"1", "PSCODE"}});
  Map("EMPMISC", {{"A", "EMP_NO"}, {"B", "NOT_THERE"}});
  Map("EMP_ALW", {{"A", "EMP_NO"}, {"B", "AMT"}});
  const std::string sheet = "[['P', 'N'], ['X', 'abc']]";
  // The cases run from what is refused at the outset (unknown table, bad map field, no map,
  // missing category or batch, missing file) to failures in the middle of the run. The tables are
  // compared after each one, and one window serves them all.
  struct Case {
    const char* target;
    const char* batch;
    bool good_file;
    const char* message;  // a part of the message
  } cases[] = {
      {"NOPE", "C1", true, "Target is not a table of the database : NOPE"},
      {"sqlite_sequence", "C1", true, "Target is not a table of the database : sqlite_sequence"},
      {"EMPMISC", "", true, "Template field is not a column of EMPMISC : NOT_THERE (SEQ_NO 2)"},
      {"GLCODE", "", true, "Template is empty!"},
      {"PSMAPCODE", "", true, utilities::kInvalidCategory},
      {"MEDICAL", "", true, utilities::kInvalidBlankBatch},
      {"PSMAPCODE", "C1", false, " Filename : "},
      {"PSMAPCODE", "C1", true, "\"12\" is not a cell reference"},
      {"EMP_ALW", "", true, "Value 'abc' for column AMT is not a number File : "},
  };
  auto form = Form();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    env_.messages.Clear();
    // The missing file is given with an opening quote and no closing one, so the name reaches the
    // file check through the quote handling as well. The extra brackets around the sheet are
    // needed because the workbook literal is a list of sheets.
    form->FilenameEdit1->setText(
        QString::fromStdString(c.good_file ? env_.Workbook("in.xls", "[" + sheet + "]").string()
                                           : "\"" + (env_.dir / "none.xls").string()));
    form->TargetFile->setEditText(c.target);
    form->EditBatch->setText(c.batch);
    form->BitBtn1->click();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(c.message), std::string::npos) << Texts()[0];
    EXPECT_EQ(env_.Rows("SELECT CATEGORY, PSCODE FROM PSMAPCODE ORDER BY CATEGORY"), "C1|OLD;C2|OTHER");
    // The count of 1 is the seed row. A completed run would have added its NONE codes, so this
    // shows that a run which stops midway takes those back too, along with the deleted category.
    EXPECT_EQ(env_.Value("SELECT COUNT(*) FROM CODE"), "1");
    EXPECT_EQ(env_.Value("SELECT COUNT(*) FROM EMP_ALW"), "0");
  }
  // "Setup" checks the target too.
  form->TargetFile->setEditText("sqlite_master");
  // The handler is called directly, not through the button, so that the exception reaches the
  // test. The table name for the setup grid must stay unset, or the grid would be bound to a table
  // that was refused.
  EXPECT_THROW(form->Button1Click(), db::Error);
  EXPECT_TRUE(form->SetupTable().empty());
}

// Number cells enter their column exactly: exponent form is read, a value the column cannot hold stops
// the run with the file, row and cell, and an empty file name says that no file was chosen.
TEST_F(ImportDataTest, NumberCellsAreReadExactlyOrRefusedWithTheirCell) {
  Map("EMP_ALW", {{"A", "EMP_NO"}, {"B", "AMT"}, {"C", "START_MTH"}});
  // Accepted and refused cells share one table: an empty message means the row is stored, an empty
  // stored value means it is refused. AMT keeps four decimals, so 12.34565 becomes 12.3457 and
  // 5.68E-14 becomes 0; START_MTH takes whole numbers, so 2.5 is refused rather than rounded.
  struct Case {
    const char* name;
    const char* cells;   // columns B and C of sheet row 2, Python literals
    const char* stored;  // AMT|START_MTH, or empty when refused
    const char* message;
  } cases[] = {
      {"exponent text", "'5.6843418860808E-14', 3", "0|3", ""},
      {"exponent number", "5.6843418860808E-14, 3", "0|3", ""},
      {"exponent of a whole amount", "'1.5E2', '3'", "150|3", ""},
      {"a negative amount", "-50, 3", "-50|3", ""},
      {"plain decimals keep their rounding", "'12.34565', 3", "12.3457|3", ""},
      {"far too large", "'1e300', 3", "", "Value '1e300' for column AMT is too large"},
      {"wider than the column", "99999999999, 3", "", "for column AMT is too large"},
      {"not a number", "'12abc', 3", "", "Value '12abc' for column AMT is not a number"},
      {"hexadecimal", "'0x1A', 3", "", "is not a number"},
      {"a part of a month", "1, 2.5", "", "Value '2.5' for column START_MTH is not a whole number"},
  };
  auto form = Form();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a refused case would still find the row stored by the case before it, and its
    // empty expectation would fail.
    env_.connection().ExecScript("DELETE FROM EMP_ALW");
    env_.messages.Clear();
    Import(*form, "EMP_ALW", std::string("[['E', 'A', 'M'], ['E1', ") + c.cells + "]]");
    EXPECT_EQ(env_.Rows("SELECT AMT, START_MTH FROM EMP_ALW"), c.stored);
    ASSERT_FALSE(Texts().empty());
    if (*c.message == '\0') continue;
    EXPECT_NE(Texts()[0].find(c.message), std::string::npos) << Texts()[0];
    // The message must give the full path, then the sheet row. The heading is row 1, so the single
    // data row is row 2; the cell's column depends on which of the two values was refused.
    EXPECT_NE(Texts()[0].find(" File : " + (env_.dir / "in.xls").string() + " Row : 2 Cell : "),
              std::string::npos)
        << Texts()[0];
  }
  // A long refused value is cut in the message.
  env_.messages.Clear();
  // Seventy nines are too large for the column, and the message quotes the first sixty followed by
  // three dots, so that a huge cell cannot swamp the text.
  Import(*form, "EMP_ALW", "[['E', 'A'], ['E1', '" + std::string(70, '9') + "']]");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("'" + std::string(60, '9') + "...' for column AMT"), std::string::npos)
      << Texts()[0];
  env_.messages.Clear();
  form->FilenameEdit1->setText("");
  form->BitBtn1->click();
  EXPECT_EQ(Texts(), std::vector<std::string>{utilities::kNoFileChosen});
}

// A row that cannot be stored is refused with the code row its map wrote, and the rows around it are not
// kept either: the message names its row and key cell.
TEST_F(ImportDataTest, AKeyClashImportsNothing) {
  // The four-part map row says that column B goes to COSTCTR and is also entered as a code of
  // category DEP, described by column C. Each sheet row therefore writes to two tables, and both
  // have to be undone when a row is refused.
  Map("CTRSETUP", {{"A", "CODE"}, {"B", "COSTCTR", "C", "DEP"}});
  auto form = Form();
  // A1 stands in sheet rows 2 and 4, and CODE is unique in CTRSETUP. The clash appears at the
  // third data row, when two rows and their codes have already been written.
  Import(*form, "CTRSETUP",
         "[['C', 'D', 'N'], ['A1', 'X1', 'x one'], ['B1', 'X2', 'x two'], ['A1', 'X3', 'x three']]");
  EXPECT_EQ(env_.Rows("SELECT CODE, COSTCTR FROM CTRSETUP ORDER BY CODE"), "");
  // D1 comes from the seed rows. None of X1, X2 and X3 may remain, since a code without its cost
  // centre row would be half of an import.
  EXPECT_EQ(env_.Rows("SELECT CODE FROM CODE WHERE CATEGORY = 'DEP' ORDER BY CODE"), "D1");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_TRUE(
      Texts()[0].starts_with("Total Record Count : 3\nNothing was imported: 1 row refused, 2 rows not "
                             "stored with it. 1 heading row not imported. The log window lists 1 "
                             "line; the first refusal: "))
      << Texts()[0];
  EXPECT_NE(Texts()[0].find(" Row : 4 Cell : A4 Value : A1"), std::string::npos) << Texts()[0];
  EXPECT_EQ(env_.windows.Shown(), std::vector<std::string>{"FormInit"});
}

// The column map shows the values of the last row a run stored, its code descriptions too; a run that
// refuses a row stores nothing, the map's values included.
TEST_F(ImportDataTest, TheColumnMapShowsTheLastStoredRowsValues) {
  // The first run stores A1 and B1, and the map then shows B1, X2 and the description "x two" from
  // the last row. The second run brings C1, which would fit, and A1, which clashes, so the tables
  // and the map must read exactly as before it.
  Map("CTRSETUP", {{"A", "CODE"}, {"B", "COSTCTR", "C", "DEP"}});
  const std::string shown = "SELECT FIELD_CODE, \"VALUE\", MAPDESC FROM EXCELTEMPLATE ORDER BY SEQ_NO";
  auto form = Form();
  Import(*form, "CTRSETUP", "[['C', 'D', 'N'], ['A1', 'X1', 'x one'], ['B1', 'X2', 'x two']]");
  EXPECT_EQ(env_.Rows("SELECT CODE, COSTCTR FROM CTRSETUP ORDER BY CODE"), "A1|X1;B1|X2");
  EXPECT_EQ(env_.Rows(shown), "CODE|B1|;COSTCTR|X2|x two");
  Import(*form, "CTRSETUP", "[['C', 'D', 'N'], ['C1', 'X3', 'x three'], ['A1', 'X4', 'x four']]");
  EXPECT_EQ(env_.Rows("SELECT CODE, COSTCTR FROM CTRSETUP ORDER BY CODE"), "A1|X1;B1|X2");
  EXPECT_EQ(env_.Rows(shown), "CODE|B1|;COSTCTR|X2|x two");
}

// A column-map file is stored whole or not at all: a text longer than its column (stored cut, it would
// be another value, a key another row's) or holding a NUL is refused like a bad number, every refusal names
// its file, row and cell, and the end message says what was stored, refused and logged.
TEST_F(ImportDataTest, AColumnMapFileIsStoredWholeOrRefusedWithItsCell) {
  Map("EMP_ALW", {{"A", "EMP_NO"}, {"B", "ALLOW_CODE"}, {"C", "AMT"}});
  // An empty stored text marks a refused file and decides which half of the loop body applies. For
  // a stored file the cell is left empty and is not looked at.
  struct Case {
    const char* name;
    std::string rows;    // sheet rows below the heading, Python literals
    const char* stored;  // EMP_NO|ALLOW_CODE|AMT afterwards
    std::string said;    // a part of the end message
    const char* cell;    // where the first refusal is
  };
  const std::string long_key(70, 'E');
  // Widths used here are 12 for EMP_NO and 8 for ALLOW_CODE. "TRANS" with five trailing blanks has
  // 10 characters and still fits, because the blanks are dropped first. Twelve accented letters
  // take 24 bytes in UTF-8 and fit the 12 characters. "TRANSPORT" has 9 characters and is refused,
  // not cut to "TRANSPOR".
  const Case cases[] = {
      {"two rows", "['E1', 'TRANS', 10], ['E2', 'MEAL', 5]", "E1|TRANS|10;E2|MEAL|5",
       "Total Record Count : 2\n2 rows stored, none refused. 1 heading row not imported. Nothing was "
       "logged.",
       ""},
      {"trailing blanks are never stored, so they fit", "['E1          ', 'TRANS     ', 10]", "E1|TRANS|10",
       "1 row stored, none refused.", ""},
      {"a width counts characters, not bytes", "['ÉÉÉÉÉÉÉÉÉÉÉÉ', 'TRANS', 10]", "ÉÉÉÉÉÉÉÉÉÉÉÉ|TRANS|10",
       "1 row stored, none refused.", ""},
      {"a key longer than its column", "['E1', 'TRANS', 10], ['E1234567890123456789', 'MEAL', 5]", "",
       "Value 'E1234567890123456789' for column EMP_NO is longer than the column's 12 characters File : ",
       "Row : 3 Cell : A3"},
      {"a text longer than its column", "['E1', 'TRANSPORT', 10]", "",
       "Value 'TRANSPORT' for column ALLOW_CODE is longer than the column's 8 characters",
       "Row : 2 Cell : B2"},
      {"a NUL byte", "['E1', 'TR\\x00NS', 10]", "", "Value 'TR\\0NS' for column ALLOW_CODE holds a NUL byte",
       "Row : 2 Cell : B2"},
      {"a long value cut in the message", "['" + long_key + "', 'T', 1]", "",
       "Value '" + long_key.substr(0, 60) + "...' for column EMP_NO is longer than the column's 12",
       "Row : 2 Cell : A2"},
      {"a bad number after a good row", "['E1', 'TRANS', 10], ['E2', 'MEAL', 'x']", "",
       "Nothing was imported: 1 row refused, 1 row not stored with it. 1 heading row not imported. The log "
       "window lists 1 line; the first refusal: Value 'x' for column AMT is not a number",
       "Row : 3 Cell : C3"},
      {"every refusal is logged, the first said", "['E1', 'TRANSPORT', 1], ['E2', 'MEAL', 'x']", "",
       "Nothing was imported: 2 rows refused. 1 heading row not imported. The log window lists 2 lines; the "
       "first refusal: Value 'TRANSPORT'",
       "Row : 2 Cell : B2"},
  };
  auto form = Form();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.connection().ExecScript("DELETE FROM EMP_ALW");
    env_.messages.Clear();
    Import(*form, "EMP_ALW", "[['E', 'A', 'M'], " + c.rows + "]");
    EXPECT_EQ(env_.Rows("SELECT EMP_NO, ALLOW_CODE, AMT FROM EMP_ALW ORDER BY EMP_NO"), c.stored);
    ASSERT_FALSE(env_.messages.Records().empty());
    const ui::MessageRecord said = env_.messages.Records().front();
    EXPECT_NE(said.text.find(c.said), std::string::npos) << said.text;
    // A stored file ends with a plain notice and has no cell to look for. A refused one is a
    // warning, and its cell must stand both in the message and in the log.
    if (*c.stored) {
      EXPECT_EQ(said.kind, ui::MessageKind::kInform);
      continue;
    }
    EXPECT_EQ(said.kind, ui::MessageKind::kWarn);
    EXPECT_NE(said.text.find(" File : " + (env_.dir / "in.xls").string() + " " + c.cell), std::string::npos)
        << said.text;
    const std::string log = form->FormInit->Memo1->toPlainText().toStdString();
    EXPECT_NE(log.find(c.cell), std::string::npos) << log;
  }
}

// A target appended to without row rules is stored by one prepared insert: each row as the dataset stores
// the same cells checked the same way (widths, blank and filled dates, amounts, whole numbers read without
// their text, the columns the map leaves out), whatever the connection's date format.
TEST_F(ImportDataTest, APreparedInsertStoresWhatTheDatasetStores) {
  // Eight fields are mapped. START_YEAR, END_MTH and END_YEAR are left out on purpose, so that the
  // comparison covers columns the insert says nothing about.
  const std::vector<utiltest::MapLine> map = {{"A", "EMP_NO"},    {"B", "ALLOW_CODE"}, {"C", "ID"},
                                              {"D", "REF_NO"},    {"E", "EFFDATE"},    {"F", "ENDDATE"},
                                              {"G", "START_MTH"}, {"H", "AMT"}};
  Map("EMP_ALW", map);
  // Each row holds different edge values: a date cell beside a blank one, a key of exactly 12
  // characters, trailing blanks, a date given as text, exponent forms, a negative zero and the
  // largest whole and decimal amounts tried.
  const std::string sheet =
      "[['E', 'A', 'I', 'R', 'D', 'X', 'M', 'T'], "
      "['E1', 'TRANS', 7, 'R-1', datetime.date(2012, 3, 5), '', 3, 12.5], "
      "['E123456789AB', 'MEAL    ', '', '', '', '2012-12-31', '', '12.34565'], "
      "['E2', '', '1.5E2', 'ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ', datetime.date(1999, 12, 31), datetime.date(2000, 1, 1), 12, "
      "-0.005], "
      "['E3', 'X', 2, 'R', '', '', 1, '5.6843418860808E-14'], "
      "['E4', 'Y', -0.0, '', '', '', 999999999, -999999999.99]]";
  // SQLite's quote() writes NULL, an empty text and a number differently, whereas the plain row
  // output shows NULL and an empty text alike. Ordering by rowid keeps the order of insertion, so
  // the two lists can be compared row by row.
  const std::string stored =
      "SELECT quote(EMP_NO), quote(ALLOW_CODE), quote(ID), quote(REF_NO), quote(EFFDATE), quote(ENDDATE), "
      "quote(START_MTH), quote(START_YEAR), quote(END_MTH), quote(END_YEAR), quote(AMT) FROM EMP_ALW "
      "ORDER BY rowid";
  auto form = Form();
  for (const db::DateFormat format :
       {db::DateFormat::kDdMmCcyy, db::DateFormat::kMmDdCcyy, db::DateFormat::kCcyyMmDd}) {
    SCOPED_TRACE(db::DateFormatName(format));
    env_.connection().SetDateFormat(format);
    env_.connection().ExecScript("DELETE FROM EMP_ALW");
    env_.messages.Clear();
    Import(*form, "EMP_ALW", sheet);
    ASSERT_FALSE(Texts().empty());
    EXPECT_NE(Texts()[0].find("5 rows stored, none refused."), std::string::npos) << Texts()[0];
    const std::string imported = env_.Rows(stored);

    // The same cells through the dataset, as the run stores a target with rules.
    env_.connection().ExecScript("DELETE FROM EMP_ALW");
    // The same file the import has just read is opened again, so both ways of storing start from
    // identical cells. The picture matches the connection's format, because a date cell is turned
    // into text before it is checked and set.
    const workbook::Workbook book = workbook::Workbook::Open((env_.dir / "in.xls").string());
    const std::string picture = db::DatePicture(format);
    db::Table t(env_.connection(), "EMP_ALW");
    t.Open();
    const std::string file = (env_.dir / "in.xls").string();
    // Sheet rows 2 to 6 are the five data rows; row 1 is the heading. A row added to the sheet
    // needs this bound and the count of five stored rows changed with it.
    for (int row = 2; row <= 6; ++row) {
      t.Append();
      for (const utiltest::MapLine& m : map) {
        const std::string cell = m.column + std::to_string(row);
        const std::string value =
            utilities::ImportCellValue(t, m.field, book.sheet(0).Text(cell, picture), {file, row, cell});
        // An empty value is not set at all, which leaves the column NULL. Setting it would store
        // an empty text in some columns and break the match with the imported rows.
        if (!value.empty()) t.SetField(m.field, value);
      }
      t.Post();
    }
    EXPECT_EQ(imported, env_.Rows(stored));
    // Keeps the comparison from passing for the wrong reason: unmapped columns have to show up as
    // NULL, so their absence would mean that the query no longer tells NULL from other values.
    EXPECT_NE(imported.find("NULL"), std::string::npos) << imported;
  }
}

// A row whose one write is the prepared insert is refused by the store as the dataset's insert is, and
// the rows before it are not kept.
TEST_F(ImportDataTest, APreparedInsertRefusedByTheStoreKeepsNothing) {
  Map("CTRSETUP", {{"A", "CODE"}, {"B", "COSTCTR"}});
  auto form = Form();
  // The clash is at the third data row, yet the fourth is read as well: the message counts one
  // refused row and three that were not stored with it.
  Import(*form, "CTRSETUP", "[['C', 'D'], ['A1', 'X1'], ['B1', 'X2'], ['A1', 'X3'], ['C1', 'X4']]");
  EXPECT_EQ(env_.Value("SELECT COUNT(*) FROM CTRSETUP"), "0");
  // The dataset's own insert of the clashing key says what the refusal says.
  std::string clash;
  {
    // Provokes the same failure without the import, to learn the store's own wording. The first A1
    // posts, the second is refused, and its text is kept for the comparison, so the test does not
    // have to spell out a database message.
    db::Transaction transaction(env_.connection());
    db::Table t(env_.connection(), "CTRSETUP");
    t.Open();
    for (const char* code : {"A1", "A1"}) {
      t.Append();
      t.SetField("CODE", code);
      try {
        t.Post();
      } catch (const db::Error& e) {
        clash = e.what();
      }
    }
  }
  // An empty text would make the search below look for less than it means to, so the test stops
  // here if the second insert went through.
  ASSERT_FALSE(clash.empty());
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("Nothing was imported: 1 row refused, 3 rows not stored with it. 1 heading row "
                            "not imported. The log window lists 1 line; the first refusal: " +
                            clash + " File : "),
            std::string::npos)
      << Texts()[0];
  EXPECT_NE(Texts()[0].find(" Row : 4 Cell : A4 Value : A1"), std::string::npos) << Texts()[0];
}

// A tool that writes formulas without computing them leaves cells with no value: one the workbook layer
// cannot compute is refused with its cell, never taken as 0, and nothing of the file is stored.
TEST_F(ImportDataTest, AFormulaCellWithoutAValueIsRefusedNotTakenAsZero) {
  Map("EMP_ALW", {{"A", "EMP_NO"}, {"B", "ALLOW_CODE"}, {"C", "AMT"}});
  const auto file = env_.dir / "formulas.xlsx";
  // The library saves formulas as text with no computed result beside them. Cell C2 needs plain
  // arithmetic only, while C3 depends on the current day; the refusal is expected at C3, so E1's
  // row is lost because of its neighbour and not because of its own formula.
  const std::string script =
      "import sys, openpyxl\n"
      "b = openpyxl.Workbook()\n"
      "s = b.active\n"
      "for row in (['E', 'A', 'M'], ['E1', 'TRANS', '=4*2.5'], ['E2', 'MEAL', '=TODAY()']):\n"
      "    s.append(row)\n"
      "b.save(sys.argv[1])\n";
  std::string out;
  // The script finds the target path in sys.argv[1]. The test needs the Python interpreter at this
  // path with the openpyxl module; if either is missing, it fails here and prints what the script
  // wrote.
  ASSERT_EQ(testsupport::RunProgram({"/usr/bin/python3", "-c", script, file.string()}, &out), 0) << out;
  auto form = Form();
  form->FilenameEdit1->setText(QString::fromStdString(file.string()));
  form->TargetFile->setEditText("EMP_ALW");
  form->BitBtn1->click();
  EXPECT_EQ(env_.Rows("SELECT EMP_NO, ALLOW_CODE, AMT FROM EMP_ALW ORDER BY EMP_NO"), "");
  ASSERT_FALSE(env_.messages.Records().empty());
  const std::string said = env_.messages.Texts().front();
  EXPECT_NE(said.find("Nothing was imported"), std::string::npos) << said;
  EXPECT_NE(said.find("C3"), std::string::npos) << said;
}

TEST_F(ImportDataTest, TheEmployeesBankRowAndBranchFollowTheEmployee) {
  // Gives E2 a bank row that differs from the employee record, while E1 has none, so the loop
  // below meets both an insert and an update.
  env_.connection().ExecScript(
      "INSERT INTO EMP_BNK (EMP_CODE, BANK_CODE, BANK_ID, PERCENT) VALUES ('E2', 'X', '1', 40)");
  auto form = Form();
  utilities::ImportContext& c = form->Context();
  c.AdsTable1.SetTableName("EMPLOYEE");
  c.AdsTable1.SetIndexFields("EMP_NO");
  c.AdsTable1.Open();
  for (const char* emp : {"E1", "E2"}) {
    // UpdateEmployeeBank takes the employee from the record this table stands on, so the key must
    // be found first. E1 gets a new row with its own number as bank code and 100 percent; E2 keeps
    // code X and 40 percent, and its bank, account and branch are brought into line.
    ASSERT_TRUE(c.AdsTable1.FindKey({emp}));
    utilities::UpdateEmployeeBank(c);
  }
  EXPECT_EQ(
      env_.Rows(
          "SELECT EMP_CODE, BANK_CODE, BANK_ID, BANK_AC_NO, BANK_BRANCH, PERCENT FROM EMP_BNK ORDER BY 1"),
      "E1|E1|7171|111|001|100;E2|X|1234|222|002|40");
  // Each bank used by an employee has been entered in the bank list too. The name is filled for
  // 7171 and stays empty for 1234.
  EXPECT_EQ(env_.Rows("SELECT BANK_ID, BANK_BRANCH, BANK_NAME FROM PAY_BANK ORDER BY 1"),
            "1234|002|;7171|001|DBS BANK");
}

class LeaveBalanceTest : public ImportDataTest {
 protected:
  // Runs one leave balance import for a month of 2012 in a window of its own and returns the log,
  // which has to be read before the window goes out of scope. Columns A to G are employee, leave
  // code, brought forward, entitlement, total, taken and balance. The period is built from the
  // month, so month 3 gives 201203.
  std::string ImportMonth(int month, const std::string& rows) {
    frame::TCallerParams params;
    params.Year = 2012;
    params.Month = month;
    params.Period = 201200 + month;
    TFormIMPORT_DATA form(env_.connection(), params, "2012");
    form.FilenameEdit1->setText(
        QString::fromStdString(env_.Workbook("lv.xls", "[[['A'], " + rows + "]]").string()));
    form.TargetFile->setEditText("emplvtx");
    form.BitBtn1->click();
    // The log window is shown during the import and must be closed again when the click returns.
    EXPECT_TRUE(form.FormInit->isHidden());
    return form.FormInit->Memo1->toPlainText().toStdString();
  }
  // Lists the balances of 2012 by month, the amounts in sheet order except for the days brought
  // forward, which come last: the row 2, 14, 16, 1, 15 reads back as 14|16|1|15|2.
  std::string Balances() {
    return env_.Rows(
        "SELECT EMPCODE, LEAVE_CODE, \"MONTH\", TXENTITLE, TXTOTAL, TXTAKE, TXBALANCE, TXBF FROM EMP_LVTX "
        "WHERE FIN_PERIOD = '2012' AND \"YEAR\" = '2012' ORDER BY \"MONTH\"");
  }
};

// Follows one employee through January, March without a February, and March with one. Besides the
// monthly balance, each import keeps one entitlement row in EMPENT with the days brought forward.
TEST_F(LeaveBalanceTest, TakenDaysAddThePreviousMonthOnce) {
  EXPECT_EQ(ImportMonth(1, "['E1', 'AL', 2, 14, 16, 1, 15]"), " Process Employee : E1");
  EXPECT_EQ(Balances(), "E1|AL|01|14|16|1|15|2");
  EXPECT_EQ(env_.Rows("SELECT EMPCODE, FIN_PERIOD, LEAVE_CODE, BF FROM EMPENT"), "E1|2012|AL|2");
  // March without February: column F alone.
  ImportMonth(3, "['E1', 'AL', 2, 14, 16, 1.5, 13.5]");
  EXPECT_EQ(env_.Value("SELECT TXTAKE FROM EMP_LVTX WHERE \"MONTH\" = '03'"), "1.5");
  // With February's 2 taken, and imported twice: the previous month is added once.
  env_.connection().ExecScript(
      "INSERT INTO EMP_LVTX (FIN_PERIOD, EMPCODE, LEAVE_CODE, \"YEAR\", \"MONTH\", TXTAKE) "
      "VALUES ('2012', 'E1', 'AL', '2012', '02', 2)");
  // March takes 1.5 from the sheet plus February's 2, which makes 3.5. Repeating the import must
  // start from the sheet's figure again; adding to the stored 3.5 would give 5.5.
  ImportMonth(3, "['E1', 'AL', 2, 14, 16, 1.5, 13.5]");
  ImportMonth(3, "['E1', 'AL', 2, 14, 16, 1.5, 13.5]");
  EXPECT_EQ(env_.Value("SELECT TXTAKE FROM EMP_LVTX WHERE \"MONTH\" = '03'"), "3.5");
  // January, February and March, one row each: a repeated import finds its month's row and does
  // not append another.
  EXPECT_EQ(env_.Value("SELECT COUNT(*) FROM EMP_LVTX"), "3");
  EXPECT_EQ(env_.Value("SELECT COUNT(*) FROM EMPENT"), "1");
  EXPECT_EQ(env_.messages.Texts(),
            std::vector<std::string>(4,
                                     "1 row stored, none refused. 1 heading row not imported. The log "
                                     "window lists 1 line."));
}

TEST_F(LeaveBalanceTest, BlankCellsCountAsZeroAndAnEmptyEmployeeEndsTheSheet) {
  // The blank text in column C and the empty cell in F both store 0. The second row has no
  // employee and ends the sheet, so E3 below it is not read although it is complete.
  ImportMonth(1, "['E2', 'SL', '  ', 14, 14, None, 14], ['', 'AL', 1], ['E3', 'AL', 1]");
  EXPECT_EQ(Balances(), "E2|SL|01|14|14|0|14|0");
  EXPECT_EQ(env_.Rows("SELECT EMPCODE, BF FROM EMPENT"), "E2|0");
  // A sheet that ends at its first data row logs nothing and leaves the entitlement of E2 from the
  // import before it as the one row.
  EXPECT_EQ(ImportMonth(1, "['', 'AL', 1]"), "");
  EXPECT_EQ(env_.Value("SELECT COUNT(*) FROM EMPENT"), "1");
  // The day rows' dataset is never switched to the balances.
  TFormIMPORT_DATA form(env_.connection(), {}, "2012");
  EXPECT_EQ(form.Context().AdsTableLVTX.TableName(), "LEAV_TRX");
}

TEST_F(LeaveBalanceTest, NumberCellsAreReadExactlyOrRefusedWithTheirCell) {
  // The first row gives its numbers as text in exponent form: 2E0, 1.5e0 and 1.45E1 are stored as
  // 2, 1.5 and 14.5. The other two spoil one number each and expect no balance at all.
  struct Case {
    const char* name;
    const char* row;
    const char* balances;
    const char* message;
  } cases[] = {
      {"exponent form", "['E1', 'AL', '2E0', 14, 16, '1.5e0', '1.45E1']", "E1|AL|01|14|16|1.5|14.5|2", ""},
      {"too many days", "['E1', 'AL', 2, '1e300', 16, 1, 15]", "",
       "Value '1e300' for column TXENTITLE is too large File : "},
      {"no number", "['E1', 'AL', 2, 14, 16, 1, 'ten']", "",
       "Value 'ten' for column TXBALANCE is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.connection().ExecScript("DELETE FROM EMP_LVTX; DELETE FROM EMPENT");
    env_.messages.Clear();
    ImportMonth(1, c.row);
    EXPECT_EQ(Balances(), c.balances);
    ASSERT_EQ(env_.messages.Texts().size(), 1u);
    if (*c.message == '\0') {
      EXPECT_TRUE(env_.messages.Texts()[0].starts_with("1 row stored")) << env_.messages.Texts()[0];
      continue;
    }
    ASSERT_EQ(env_.messages.Texts().size(), 1u);
    EXPECT_NE(env_.messages.Texts()[0].find(c.message), std::string::npos) << env_.messages.Texts()[0];
    EXPECT_NE(env_.messages.Texts()[0].find("lv.xls Row : 2 Cell : "), std::string::npos)
        << env_.messages.Texts()[0];
  }
}

// The leave balances are stored all or none (a refused row no longer keeps the rows before it), a refusal
// names its row and cell, and the end message and the log window say what was done.
TEST_F(LeaveBalanceTest, AFileIsStoredWholeOrRefusedWithItsCell) {
  // An empty balances text marks a refused file, which then also has to leave EMPENT empty and end
  // with a warning instead of a notice.
  struct Case {
    const char* name;
    std::string rows;
    const char* balances;  // EMPCODE|LEAVE_CODE of EMP_LVTX afterwards
    const char* said;
    const char* cell;  // where the first refusal is
  };
  // The log holds one line for each employee read and one for each refusal, so the bad number in
  // the second row gives three lines. Keys are checked against their columns like numbers: 14
  // characters do not fit the 12 of EMPCODE, nor 11 the 8 of LEAVE_CODE.
  const Case cases[] = {
      {"two rows", "['E1', 'AL', 2, 14, 16, 1, 15], ['E2', 'SL', 0, 14, 14, 0, 14]", "E1|AL;E2|SL",
       "2 rows stored, none refused. 1 heading row not imported. The log window lists 2 lines.", ""},
      {"a bad number after a good row", "['E1', 'AL', 2, 14, 16, 1, 15], ['E2', 'SL', 0, 14, 14, 0, 'x']", "",
       "Nothing was imported: 1 row refused, 1 row not stored with it. 1 heading row not imported. The log "
       "window lists 3 lines; the first refusal: Value 'x' for column TXBALANCE is not a number File : ",
       "lv.xls Row : 3 Cell : G3"},
      {"an employee longer than its column", "['E1', 'AL', 2], ['E1234567890123', 'AL', 2]", "",
       "Value 'E1234567890123' for column EMPCODE is longer than the column's 12 characters File : ",
       "lv.xls Row : 3 Cell : A3"},
      {"a leave code longer than its column", "['E1', 'ANNUALLEAVE', 2]", "",
       "Value 'ANNUALLEAVE' for column LEAVE_CODE is longer than the column's 8 characters File : ",
       "lv.xls Row : 2 Cell : B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.connection().ExecScript("DELETE FROM EMP_LVTX; DELETE FROM EMPENT");
    env_.messages.Clear();
    // The list of shown windows grows over all the cases, so each case compares with the length it
    // started from.
    const size_t shown = env_.windows.Shown().size();
    const std::string log = ImportMonth(1, c.rows);
    EXPECT_EQ(env_.Rows("SELECT EMPCODE, LEAVE_CODE FROM EMP_LVTX ORDER BY EMPCODE"), c.balances);
    if (!*c.balances) {
      EXPECT_EQ(env_.Value("SELECT COUNT(*) FROM EMPENT"), "0");
    }
    ASSERT_EQ(env_.messages.Records().size(), 1u);
    const ui::MessageRecord said = env_.messages.Records()[0];
    EXPECT_EQ(said.kind, *c.balances ? ui::MessageKind::kInform : ui::MessageKind::kWarn);
    EXPECT_NE(said.text.find(c.said), std::string::npos) << said.text;
    EXPECT_NE(said.text.find(c.cell), std::string::npos) << said.text;
    // The log is shown after the message: the employees read and the refusal.
    ASSERT_EQ(env_.windows.Shown().size(), shown + 1);
    EXPECT_EQ(env_.windows.Shown().back(), "FormInit");
    EXPECT_TRUE(log.starts_with(" Process Employee : E1")) << log;
    EXPECT_NE(log.find(c.cell), std::string::npos) << log;
  }
}

// The batch field, the claim list button and the mode choice depend on the target. The batch field
// serves MEDICAL as a batch and CODE and PSMAPCODE as a category; the mode is offered for employee
// targets such as EMPMISC and SETUP.
TEST_F(ImportDataTest, TheWindowsControlsFollowTheTarget) {
  auto form = Form();
  EXPECT_EQ(form->windowTitle().toStdString(), utilities::kImportDataCaption);
  EXPECT_EQ(form->TargetFile->currentText().toStdString(), "MEDICAL");
  EXPECT_EQ(form->EditBatch->maxLength(), 8);  // MEDICAL.BATCH
  struct Case {
    const char* target;
    bool batch, claims, mode;
  } cases[] = {{"MEDICAL", true, true, false},    {"CODE", true, false, false},
               {"PSMAPCODE", true, false, false}, {"EXRATE", false, false, false},
               {"EMPMISC", false, false, true},   {"SETUP", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    form->TargetFile->setEditText(c.target);
    // The window itself is not shown here, so isVisible() would be false for every control.
    // isHidden() tells whether the control was hidden on its own account.
    EXPECT_EQ(!form->EditBatch->isHidden(), c.batch);
    EXPECT_EQ(!form->Label1->isHidden(), c.batch);
    EXPECT_EQ(!form->BitBtn3->isHidden(), c.claims);
    EXPECT_EQ(!form->wwDBComboBox1->isHidden(), c.mode);
    EXPECT_EQ(!form->Label3->isHidden(), c.mode);
  }
}

TEST_F(ImportDataTest, SetupShowsTheTargetsColumnMapAndANewRowBelongsToIt) {
  Map("EMPMISC", {{"A", "EMP_NO"}});
  auto form = Form();
  form->TargetFile->setEditText("empmisc");
  form->Button1->click();
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(form->SetupTable(), "EMPMISC");
  EXPECT_EQ(form->wwDBGrid1->Model().rowCount(), 1);
  // The grid needs to be shown and its events handled before the column widths and the scroll bar
  // have their real state; without this the check below would pass whatever the widths are.
  form->show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(form->wwDBGrid1->horizontalScrollBar()->isVisible()) << "every column of the map fits";
  EXPECT_TRUE(form->wwDBGrid1->InsertRow());
  // The test sets the sequence number and nothing else. The new row's table name has to come from
  // the setup itself, or the row would belong to no target and drop out of the map.
  form->Context().wwTableTEMPLATE.SetField("SEQ_NO", 2);
  form->Context().wwTableTEMPLATE.Post();
  EXPECT_EQ(env_.Rows("SELECT TABLENAME, SEQ_NO FROM EXCELTEMPLATE ORDER BY SEQ_NO"), "EMPMISC|1;EMPMISC|2");
}

// Each window drawn offscreen, and the claim batch list shown through the window service.
class GrabbingWindows : public ui::WindowService {
 public:
  // Takes the place of a real modal loop, which would wait for a user. The window is found among
  // the top-level widgets by its object name, drawn and checked, and then run by its script, so
  // control returns to the caller.
  int ShowModal(ui::ModalWindow& window) override {
    shown.push_back(window.WindowName());
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName().toStdString() != window.WindowName()) continue;
      utiltest::CheckGrab(*w);
      // The claim list is closed when this call returns, so its amounts are collected here. They
      // are the grid's display texts from the third column, formatted as the user sees them.
      if (auto* grid = w->findChild<grid::DataGrid*>(); grid && window.WindowName() == "wwLookupDialog1") {
        for (int r = 0; r < grid->Model().rowCount(); ++r)
          amounts.push_back(grid->Model().index(r, 2).data().toString().toStdString());
      }
    }
    return window.RunScripted();
  }
  std::vector<std::string> shown;
  std::vector<std::string> amounts;  // the claim list's AMOUNT column as shown
};

TEST_F(ImportDataTest, TheWindowsDrawOffscreenAndTheClaimBatchesAreListed) {
  // This service must outlive the guard that installs it; declared first, it is destroyed last.
  // While it is installed, windows are recorded here and not in the fixture's own list.
  GrabbingWindows windows;
  ui::ScopedService<ui::WindowService> guard(&windows);
  auto form = Form();
  form->ShowModal();
  form->FormInit->Memo1->setPlainText("Unable to locate Employee : E9 skipped !");
  form->FormInit->ShowModal();
  form->BitBtn3->click();
  EXPECT_EQ(windows.shown, (std::vector<std::string>{"FormIMPORT_DATA", "FormInit", "wwLookupDialog1"}));
  // Claims are summed by batch: 10.5 and 2 make 12.50 for B1, and B2 has its single 7.00. The grid
  // shows two decimals, while the query's own rows further down read 12.5 and 7.
  EXPECT_EQ(windows.amounts, (std::vector<std::string>{"12.50", "7.00"}));
  // The claim query is closed once the list is done, so that pressing the button again reads the
  // claims afresh.
  EXPECT_FALSE(form->Context().AdsQueryClaim.Active());
  form->Context().AdsQueryClaim.Open();
  EXPECT_EQ(env_.Rows(form->Context().AdsQueryClaim.Sql()), "B1|2|12.5;B2|1|7");
}

}  // namespace
