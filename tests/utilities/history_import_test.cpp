// The pay history import ("Process"): workbooks written by xlwt, read into pay items, pay headers and
// CPF wage rows; bad files and errors midway leave the tables as they were.
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "frame/run_lock_wait.h"
#include "platform/db/run_lock.h"
#include "utilities/import_rules.h"
#include "utilities_test_util.h"

namespace {

using utiltest::UtilitiesEnv;

// A deduction and a community fund code that its master also marks as a deduction.
constexpr const char* kMasters = R"(
INSERT INTO ALLOWNCE (ALLOW_CODE, "YEAR", "DESC", IS_FUND, PAYCODE) VALUES
  ('LOAN', '2012', 'Loan', 'N', 'DED'), ('CDAC', '2012', 'CDAC', 'N', 'DFUND');
)";

// Column A is never read; B employee, C code, D description, E to I the months 01 to 05.
constexpr const char* kTitles = "['', 'EMP', 'CODE', 'DESCRIPTION', 'JAN', 'FEB', 'MAR', 'APR', 'MAY']";

TEST(HistoryImport, LinesBecomePayItemsHeaderAmountsAndWageRows) {
  UtilitiesEnv env(kMasters);
  env.form->Edit1->setText(QString::fromStdString(
      "\"" +
      env.Workbook("history.xls", std::string("[[") + kTitles +
                                      ","
                                      "['x', 'E1', 'basic', 'Basic pay', '1,234.50', 1000, None, '', 0],"
                                      "['', 'E1', 'BONUS', 'Bonus (A)', 500, 0],"
                                      "['', 'E1', 'LOAN', 'Loan', 50],"
                                      "['', 'E1', 'CDAC', 'CDAC', -2],"
                                      "['', 'E1', 'CPFEMPEE', 'Employee CPF', 300],"
                                      "['', 'E1', 'CPFEMPEA', 'Employee CPF on AW', 20],"
                                      "['', 'E1', 'TTCPF', 'Total CPF', 999],"
                                      "['', 'E1', 'ADDBS', 'AW base', 500],"
                                      "['', 'E1', 'ORDBS', 'OW base', 1234.5],"
                                      "['', 'E1', 'WORK', 'Worked (DAYS)', 22],"
                                      "['', 'E2', 'mbmf', 'Mosque fund', 3],"
                                      "['', 'E3', 'ALW', 'Transport (O)', 100],"
                                      "['', 'E3', 'LOAN', 'Loan', -50],"
                                      "['', '', 'AFTER', 'not read', 7]]]")
          .string() +
      "\""));
  env.form->Button1->click();

  ASSERT_EQ(env.messages.Texts().size(), 1u);
  EXPECT_TRUE(env.messages.Texts()[0].starts_with(
      "Records : 13\n12 rows stored, none refused. 1 row skipped. 1 heading row not imported. "))
      << env.messages.Texts()[0];
  EXPECT_EQ(
      env.Rows("SELECT EMPCODE, PERIOD, ALLW_DED_CODE, AMOUNT FROM P_DTRXAW ORDER BY EMPCODE, ALLW_DED_CODE"),
      "E1|201201|BONUS|500;E1|201201|CDAC|-2;E1|201201|LOAN|-50;E2|201201|MOSQ|3;E3|201201|ALW|100;"
      "E3|201201|LOAN|-50");
  EXPECT_EQ(env.Rows("SELECT EMPCODE, PERIOD, BASIC, CPFEMPEE, TOTAL_CPF FROM P_HTRX ORDER BY PERIOD"),
            "E1|201201|1234.5|320|320;E1|201202|1000|0|0");
  EXPECT_EQ(
      env.Rows("SELECT EMPCODE, PERIOD, CPFOWWAGE, CPFAWWAGE, ACTUAL_AW_PAID FROM YTDEMPL ORDER BY PERIOD"),
      "E1|201201|1234.5|500|500;E1|201202|0|0|0");
  EXPECT_EQ(env.Rows("SELECT PERIOD, CYCLE FROM CYCLE ORDER BY PERIOD"), "201201|E;201202|E");
  EXPECT_EQ(env.Rows("SELECT ALLOW_CODE, \"YEAR\", IS_FUND FROM ALLOWNCE WHERE ALLOW_CODE IN "
                     "('BONUS', 'ALW', 'MOSQ', 'WORK') ORDER BY ALLOW_CODE"),
            "ALW|2012|O;BONUS|2012|A;MOSQ|2012|N");
}

// A deduction is stored negative whether the sheet gives it with or without its sign; the fund codes
// and other pay items keep the sign they are given. A pay item that is no number is refused with its cell,
// and then nothing of the file is kept.
TEST(HistoryImport, PayItemAmountsAndTheirSigns) {
  struct Case {
    const char* Code;
    const char* Amount;  // the cell, as a Python literal
    const char* Stored;  // AMOUNT of the row; empty: no row
  };
  const Case cases[] = {
      {"LOAN", "50", "-50"},
      {"LOAN", "-50", "-50"},
      {"LOAN", "'-50'", "-50"},
      {"LOAN", "'-1,234.50'", "-1234.5"},
      {"LOAN", "' 12.25 '", "-12.25"},
      {"CDAC", "-2", "-2"},
      {"CDAC", "2", "2"},
      {"BONUS", "-30", "-30"},
      {"BONUS", "30", "30"},
      {"LOAN", "'abc'", ""},
      {"LOAN", "'--50'", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Code) + " " + c.Amount);
    UtilitiesEnv env(kMasters);
    env.form->Edit1->setText(QString::fromStdString(
        env.Workbook("history.xls", std::string("[[") + kTitles + ", ['', 'E1', '" + c.Code + "', 'Item', " +
                                        c.Amount + "], ['', 'E2', 'BASIC', 'Basic', 100]]]")
            .string()));
    env.form->Button1->click();
    EXPECT_EQ(env.Rows("SELECT AMOUNT FROM P_DTRXAW WHERE EMPCODE = 'E1'"), c.Stored);
    ASSERT_EQ(env.messages.Texts().size(), 1u);
    const std::string said = env.messages.Texts()[0];
    EXPECT_TRUE(said.starts_with(*c.Stored ? "Records : 2\n2 rows stored, none refused."
                                           : "Records : 2\nNothing was imported: 1 row refused, 1 row not "
                                             "stored with it."))
        << said;
    if (!*c.Stored) {
      EXPECT_NE(said.find(" Row : 2 Cell : E2"), std::string::npos) << said;
    }
    EXPECT_EQ(env.Rows("SELECT BASIC FROM P_HTRX WHERE EMPCODE = 'E2'"), *c.Stored ? "100" : "");
  }
}

TEST(HistoryImport, TheYearFieldGivesPeriodsAndMasterRowsTheirYear) {
  UtilitiesEnv env;
  env.form->Edit1->setText(QString::fromStdString(
      env.Workbook("history.xls",
                   std::string("[[") + kTitles + ", ['', 'E1', 'BONUS', 'Bonus (A)', 0, 0, 0, 0, 40]]]")
          .string()));
  env.form->Edit2->setText("2013xx");
  env.form->Button1->click();
  EXPECT_EQ(env.Rows("SELECT PERIOD, ALLW_DED_CODE, AMOUNT FROM P_DTRXAW"), "201305|BONUS|40");
  EXPECT_EQ(env.Rows("SELECT ALLOW_CODE, \"YEAR\" FROM ALLOWNCE"), "BONUS|2013");
}

// With "Clear Transaction?" ticked: a file that cannot be read, or an error on a later line, leaves
// every table as it was, and the error names its cause.
TEST(HistoryImport, UnreadableFileOrErrorMidwayLeavesTheTablesUnchanged) {
  struct Case {
    const char* Name;
    std::string Workbook;  // sheets literal; empty: no workbook written
    std::string File;      // name in Edit1
    const char* Named;     // in the error
  };
  const Case cases[] = {
      {"wrong file name", "", "missing.xls", "missing.xls"},
      {"not a workbook", "", "garbage.xls", "garbage.xls"},
      {"a summary amount that is no number",
       std::string("[[") + kTitles +
           ", ['', 'E5', 'BASIC', 'Basic', 100], ['', 'E5', 'NETT', 'Nett', 'abc']]]",
       "bad.xls", "'abc'"},
  };
  const std::string before =
      "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, BASIC) VALUES ('201112', 'E', 'E1', 10);"
      "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES ('E1', '201112', 'E', "
      "'X', 1);"
      "INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE) VALUES ('E1', '201112', 'E', 10);";
  const std::string tables =
      "SELECT (SELECT count(*) FROM P_HTRX), (SELECT count(*) FROM P_DTRXAW), (SELECT count(*) FROM "
      "YTDEMPL), "
      "(SELECT count(*) FROM ALLOWNCE), (SELECT count(*) FROM CYCLE)";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    UtilitiesEnv env(before);
    std::filesystem::path file = env.dir / c.File;
    if (!c.Workbook.empty()) file = env.Workbook(c.File, c.Workbook);
    if (c.File == "garbage.xls") std::ofstream(file) << "not a workbook";
    env.form->Edit1->setText(QString::fromStdString(file.string()));
    env.form->CheckBox1->setChecked(true);
    env.form->Button1->click();
    ASSERT_EQ(env.messages.Texts().size(), 1u);
    EXPECT_NE(env.messages.Texts()[0].find(c.Named), std::string::npos) << env.messages.Texts()[0];
    EXPECT_EQ(env.Rows(tables), "1|1|1|0|0");
    EXPECT_FALSE(env.connection().InTransaction());
  }
}

// A history file is loaded whole or not at all: a line whose text does not fit its column or whose amount
// is no number is refused with its cell, the lines after it are still read and logged, and nothing is kept
// (the cleared history included). The end message says what was stored and that the import recalculated.
TEST(HistoryImport, AFileIsLoadedWholeOrRefusedWithItsCell) {
  struct Case {
    const char* name;
    std::string rows;
    const char* stored;  // EMPCODE|ALLW_DED_CODE|AMOUNT of P_DTRXAW afterwards
    std::string said;    // %F is the file
  };
  const Case cases[] = {
      {"two lines", "['', 'E1', 'BONUS', 'Bonus', 10], ['', 'E2', 'BASIC', 'Basic', 20]", "E1|BONUS|10",
       "Records : 2\n2 rows stored, none refused. 1 heading row not imported. The window's log lists 1 "
       "line.\n"
       "Recalculated 1 pay header of all periods: loaded history is only consistent once its pay headers "
       "are worked out from its pay items, so the import always recalculates."},
      {"an employee longer than its column",
       "['', 'E1', 'BONUS', 'Bonus', 10], ['', 'E1234567890123', 'BONUS', 'Bonus', 20]", "E0|X|1",
       "Records : 2\nNothing was imported: 1 row refused, 1 row not stored with it. 1 heading row not "
       "imported. The window's log lists the refusals; the first: Value 'E1234567890123' for column EMPCODE "
       "is longer than the column's 12 characters File : %F Row : 3 Cell : B3"},
      {"a pay item code longer than its column", "['', 'E1', 'TRANSPORTX', 'Transport', 10]", "E0|X|1",
       "for column ALLOW_CODE is longer than the column's 8 characters File : %F Row : 2 Cell : C2"},
      {"a description longer than its column", "['', 'E1', 'BONUS', '" + std::string(40, 'B') + "', 10]",
       "E0|X|1", "for column DESC is longer than the column's 30 characters File : %F Row : 2 Cell : D2"},
      {"two amounts that are no numbers",
       "['', 'E1', 'BONUS', 'Bonus', 'abc'], ['', 'E2', 'BASIC', 'B', 0, 'x']", "E0|X|1",
       "Nothing was imported: 2 rows refused. 1 heading row not imported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UtilitiesEnv env(
        "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES ('E0', '201112', 'E', "
        "'X', 1);");
    const auto file = env.Workbook("history.xls", std::string("[[") + kTitles + ", " + c.rows + "]]");
    env.form->Edit1->setText(QString::fromStdString(file.string()));
    env.form->CheckBox1->setChecked(true);
    env.form->Button1->click();
    EXPECT_EQ(env.Rows("SELECT EMPCODE, ALLW_DED_CODE, AMOUNT FROM P_DTRXAW ORDER BY EMPCODE"), c.stored);
    ASSERT_EQ(env.messages.Records().size(), 1u);
    const ui::MessageRecord said = env.messages.Records()[0];
    EXPECT_EQ(said.kind, c.stored[1] == '0' ? ui::MessageKind::kError : ui::MessageKind::kInform);
    std::string want = c.said;
    if (const size_t at = want.find("%F"); at != std::string::npos) want.replace(at, 2, file.string());
    EXPECT_NE(said.text.find(want), std::string::npos) << said.text;
  }
  // Every refusal is in the window's log.
  UtilitiesEnv env;
  env.form->Edit1->setText(QString::fromStdString(
      env.Workbook("history.xls",
                   std::string("[[") + kTitles +
                       ", ['', 'E1', 'BONUS', 'Bonus', 'abc'], ['', 'E2', 'BASIC', 'B', 0, 'x']]]")
          .string()));
  env.form->Button1->click();
  const std::string log = env.form->RichEdit1->toPlainText().toStdString();
  EXPECT_NE(log.find("'abc' is not a valid floating point value File : "), std::string::npos) << log;
  EXPECT_NE(log.find(" Row : 2 Cell : E2\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" Row : 3 Cell : F3"), std::string::npos) << log;
  // No name: nothing was chosen, rather than a wrong file type.
  env.messages.Clear();
  env.form->Edit1->setText("");
  env.form->Button1->click();
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{utilities::kNoFileChosen});
}

// While a GL build reads the payroll the import neither loads nor recalculates: a build between the load
// and the recalculation would read headers whose totals are not worked out yet.
TEST(HistoryImport, WhileAGLBuildReadsThePayrollNothingIsLoadedAndTheUserIsTold) {
  UtilitiesEnv env("INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, BASIC) VALUES ('201112', 'E', 'E1', 10);");
  env.form->Edit1->setText(QString::fromStdString(
      env.Workbook("history.xls", std::string("[[") + kTitles + ", ['', 'E5', 'BASIC', 'Basic', 100]]]")
          .string()));
  env.form->CheckBox1->setChecked(true);
  db::RunLock build(env.connection(), db::RunLock::Mode::kShared);
  ASSERT_TRUE(build.TryLock());
  const auto limit = frame::RunLockWaitLimit;
  frame::RunLockWaitLimit = std::chrono::milliseconds(0);
  env.form->Button1->click();
  frame::RunLockWaitLimit = limit;
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{utilities::kGLRunReading});
  EXPECT_EQ(env.Rows("SELECT EMPCODE FROM P_HTRX"), "E1");
}

// A confirmed Esc keeps the lines read so far; the recalculation then runs only its second pass.
TEST(HistoryImport, EscKeepsTheLinesReadBeforeIt) {
  UtilitiesEnv env;
  env.form->Edit1->setText(QString::fromStdString(
      env.Workbook("history.xls",
                   std::string("[[") + kTitles +
                       ", ['', 'E1', 'BASIC', 'Basic', 100], ['', 'E2', 'BASIC', 'Basic', 200]]]")
          .string()));
  env.form->CheckBox1->setChecked(true);
  env.progress.CancelAfter(1);
  env.form->Button1->click();
  ASSERT_EQ(env.messages.Texts().size(), 1u);
  EXPECT_TRUE(env.messages.Texts()[0].starts_with("Records : 1\n1 row stored, none refused."))
      << env.messages.Texts()[0];
  EXPECT_EQ(env.Rows("SELECT EMPCODE, BASIC, CPF_WAGE FROM P_HTRX"), "E1|100|0");
}

}  // namespace
