// The "Utility" launcher offscreen: its module buttons on the database's company, period and user, the GL
// run and the journal export after it, the grid of pay items and a database that is not there.
#include "app/launcher.h"

#include <fstream>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>

#include "batchentry/data_entry.h"
#include "company_gen.h"
#include "export_test_env.h"
#include "frame/progress.h"
#include "gldialog/qrjn_dialog.h"
#include "glexport/form_export.h"
#include "platform/db/query.h"
#include "platform/grid/data_grid.h"
#include "platform/odbc/statement.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"
#include "support/tab_chain.h"
#include "support/test_paths.h"
#include "utilities/form_survey.h"
#include "utilities/import_data_form.h"
#include "utilities/survey_return.h"

namespace {

// The person at the launcher: in the General Ledger Dialog picks the run's pay run and presses
// Preview; in the journal-export window reads the run it shows and presses "Export Journal". Every
// other window (report previews, the Export Program) is closed unused.
class PersonAtTheLauncher : public ui::WindowService {
 public:
  int ShowModal(ui::ModalWindow& window) override {
    const std::string name = window.WindowName();
    shown.push_back(name);
    if (name == "QRJNDia" && QRJNDia != nullptr) {
      dialog_run = QRJNDia->CompanyCode + " " + QRJNDia->GLID + " " + QRJNDia->PeriodText + " " +
                   QRJNDia->CallerParams.UserId;
      QRJNDia->RadioGroup1->SetItemIndex(pay_run);
      if (press_preview) QRJNDia->BitBtn2->click();
    } else if (name == "DataEntry") {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<TDataEntry*>(w)) {
          entry_caption = form->windowTitle().toStdString();
          entry_user = form->Model().UserId;
          if (create_ot_entries) form->BitBtn1->click();
        }
      }
    } else if (name == "FormSurvey") {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<utilities::TFormSurvey*>(w)) {
          survey = form->UserId + " " + form->PeriodText;
          form->BitBtnPreview->click();
        }
      }
    } else if (name == "FormIMPORT_DATA") {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<utilities::TFormIMPORT_DATA*>(w))
          import_date_format = db::DateFormatName(form->Context().connection().GetDateFormat());
      }
    } else if (name == "FormExport") {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<glexport::TFormExport*>(w)) {
          export_run = form->lblRun->text().toStdString();
          if (press_export) form->Button1->click();
        }
      }
    }
    return QDialog::Rejected;
  }
  int pay_run = 3;
  bool press_preview = true;
  bool press_export = true;
  std::vector<std::string> shown;
  std::string dialog_run;  // company, layout id, period and user the dialog was given
  std::string export_run;
  bool create_ot_entries = false;
  std::string entry_caption;  // the batch entry window's caption and user
  std::string entry_user;
  std::string survey;              // the survey window's user and period
  std::string import_date_format;  // the import utility's connection's
};

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() {
    gen::CompanyOptions company;
    company.employees = 6;
    company.seed = 3;
    company.company = "DROMIK";
    gen::MakeCompany(database_, company, testsupport::SourceDir() / "schema");
    std::ofstream(dir_ / "VARDO.Ini").close();
  }

  std::unique_ptr<TFormSH> Launcher(std::optional<app::GlRunValues> values = std::nullopt) {
    auto launcher = std::make_unique<TFormSH>(std::move(values));
    launcher->DataModuleOptions.settings_file = dir_ / "VARDO.Ini";
    return launcher;
  }
  // A shown launcher whose folder field names the generated company (period 202403, run user ADMIN).
  std::unique_ptr<TFormSH> ShownLauncher() {
    auto launcher = Launcher();
    launcher->Edit1->setText(QString::fromStdString(database_.string()));
    launcher->show();
    return launcher;
  }
  void Exec(const std::string& sql) {
    db::Connection connection(database_.string());
    connection.Connect();
    connection.ExecScript(sql);
  }
  std::string Value(const std::string& sql) {
    db::Connection connection(database_.string());
    connection.Connect();
    db::Query query(connection);
    query.SetSql(sql);
    query.Open();
    return query.Field(0).AsString();
  }
  // The generated company's posting target: TEMP_JOURNAL of a SQLite file, two layout fields.
  std::filesystem::path TempJournalTarget(odbc::Connection& target) {
    const std::filesystem::path file = dir_ / "staging.db";
    target.Connect(exporttest::SqliteConnectionString(file));
    exporttest::LoadAccountingSchema(target, false);
    target.Execute("ALTER TABLE TEMP_JOURNAL ADD COLUMN GLCODE CHAR(30)");
    target.Execute("ALTER TABLE TEMP_JOURNAL ADD COLUMN AMOUNT NUMERIC");
    Exec(
        "INSERT INTO GLTBLSPEC (RECTYPE, ID, FIELDNAME, FORMULACODE, DESCR) VALUES "
        "('D','DROMIK','GLCODE','GL#',''), ('D','DROMIK','AMOUNT','AMT','');\n"
        "INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('DROMIK', 90, 'DBPATH', '" +
        exporttest::SqliteConnectionString(file) + "');");
    return file;
  }
  // After every button: no shared data module or progress window is left behind, unless the grid is open.
  void ExpectNothingLeft(const TFormSH& launcher) {
    if (launcher.GridOpen()) return;
    EXPECT_EQ(frame::DataModule1, nullptr);
    EXPECT_EQ(frame::FormMsg, nullptr);
  }

  testsupport::TempDir dir_;
  std::filesystem::path database_ = dir_ / "company.db";
  frame::Secrets secrets_ = exporttest::Secrets({{"SUPER_USER_ID", "ROOT"}, {"MASTER_USER_ID", "ROOT"}});
  frame::ScopedSecrets secrets_guard_{&secrets_};
  ui::ScriptedMessages messages_;
  ui::ScopedService<ui::MessageService> messages_guard_{&messages_};
  PersonAtTheLauncher person_;
  ui::ScopedService<ui::WindowService> windows_guard_{&person_};
};

TEST_F(LauncherTest, GlButtonRunsTheDatabasesPeriodAndTheExportWindowPostsThatRunsJournal) {
  odbc::Connection target;
  TempJournalTarget(target);
  auto launcher = Launcher(app::DatabaseGlValues(database_, "DROMIK"));
  EXPECT_TRUE(launcher->Button4->isVisibleTo(launcher.get()));
  launcher->Button4->click();

  EXPECT_EQ(person_.shown.front(), "QRJNDia");
  EXPECT_EQ(person_.shown.back(), "FormExport");
  EXPECT_EQ(person_.dialog_run, "DROMIK DROMIK 202403 ADMIN");
  EXPECT_EQ(person_.export_run, "Company : DROMIK   Period : 202403   User : ADMIN");
  EXPECT_EQ(launcher->CallerParams.Period, 202403);
  EXPECT_EQ(launcher->CallerParams.UserId, "ADMIN");
  // The run's journal, and only it, reached the target.
  const std::string lines = Value("SELECT COUNT(*) FROM GLCOST WHERE USERID = 'ADMIN' AND AMOUNT <> 0");
  ASSERT_NE(lines, "0");
  odbc::Statement posted(target);
  posted.Prepare("SELECT COUNT(*) AS N, SUM(AMOUNT) AS S FROM TEMP_JOURNAL");
  posted.Execute();
  ASSERT_TRUE(posted.Fetch());
  EXPECT_EQ(std::to_string(posted.GetInt("N")), lines);
  const std::string total = Value("SELECT SUM(ABS(AMOUNT)) FROM GLCOST WHERE USERID = 'ADMIN'");
  EXPECT_DOUBLE_EQ(std::stod(posted.Get("S").ToText()), std::stod(total));
  ASSERT_FALSE(messages_.Texts().empty());
  EXPECT_EQ(messages_.Texts().back().rfind("-- EXPORT COMPLETED --", 0), 0u) << messages_.Texts().back();
  for (const auto& record : messages_.Records())
    EXPECT_NE(record.kind, ui::MessageKind::kError) << record.text;
  ExpectNothingLeft(*launcher);
}

// The launcher is the host: every module it opens is shown, captioned by what it opens; the development
// checks and the second buttons of a module stay hidden.
TEST_F(LauncherTest, EveryModuleButtonIsShownCaptionedByTheWindowItOpens) {
  auto launcher = ShownLauncher();
  const std::vector<std::pair<QPushButton*, std::string>> shown = {
      {launcher->Button4, "General Ledger"},
      {launcher->BitBtn1, "Batch Entry"},
      {launcher->Button1, "Re-Calculate Payroll"},
      {launcher->Button2, "Overtime Import, Recalculate Leave"},
      {launcher->Button3, "MOM Survey"},
      {launcher->Button7, "Import Utility"},
      {launcher->btn6, "OPEN GRID"}};
  for (const auto& [button, caption] : shown) {
    EXPECT_TRUE(button->isVisible()) << caption;
    EXPECT_EQ(button->text().toStdString(), caption);
  }
  for (QPushButton* button :
       {launcher->Button6, launcher->Button8, launcher->btn1, launcher->btn2, launcher->btn3, launcher->btn5,
        launcher->btn4, launcher->BitBtn2, launcher->Button5})
    EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
}

// Tab follows the reading order: the folder field, its button, the module buttons, then the grid (made
// before the buttons, it used to come between the field and them).
TEST_F(LauncherTest, TabFollowsTheReadingOrder) {
  auto launcher = ShownLauncher();
  EXPECT_EQ(testsupport::TabChainNames(launcher.get()),
            (std::vector<std::string>{"Edit1", "btn6", "Button4", "BitBtn1", "Button1", "Button2", "Button3",
                                      "Button7", "wwDBGrid1"}));
}

// Without values from the command line the GL run is of the database in the folder field: its first
// company with a layout, its latest period and run user. A company with no accounting system to post to
// gets no journal-export window, whose "Export Journal" could only fail.
TEST_F(LauncherTest, GlButtonRunsTheFolderFieldsDatabaseAndOpensNoExportWindowWithoutATarget) {
  Exec("INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('ACME', 1, 'ID', 'ACME')");
  person_.press_preview = false;
  auto launcher = ShownLauncher();
  launcher->Button4->click();
  EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
  EXPECT_EQ(person_.dialog_run, "ACME ACME 202403 ADMIN");
  EXPECT_EQ(person_.shown, std::vector<std::string>{"QRJNDia"});
  EXPECT_EQ(launcher->Label2->text().toStdString(), "Company : ACME   Period : 202403   User : ADMIN");
  EXPECT_EQ(launcher->CallerParams.Period, 202403);
  EXPECT_TRUE(launcher->isVisible());
  ExpectNothingLeft(*launcher);
}

// Each module is entered with the database's period and user, never a development period, and closing
// its window leaves the launcher up: no button closes the program.
TEST_F(LauncherTest, EveryModuleRunsWithTheDatabasesPeriodAndUserAndReturnsToTheLauncher) {
  struct Case {
    QPushButton* TFormSH::*button;
    std::string window;  // the first window shown
  };
  const Case cases[] = {{&TFormSH::Button4, "QRJNDia"},         {&TFormSH::BitBtn1, "DataEntry"},
                        {&TFormSH::Button2, "FormImportExcel"}, {&TFormSH::Button3, "FormSurvey"},
                        {&TFormSH::Button7, "FormIMPORT_DATA"}, {&TFormSH::Button1, ""}};
  person_.press_preview = false;
  person_.press_export = false;
  auto launcher = ShownLauncher();
  for (const Case& c : cases) {
    QPushButton* button = (*launcher).*c.button;
    SCOPED_TRACE(button->text().toStdString());
    person_.shown.clear();
    messages_.Clear();
    messages_.QueueAnswer(ui::Answer::kNo);  // the recalculation's question
    button->click();
    for (const auto& record : messages_.Records())
      EXPECT_NE(record.kind, ui::MessageKind::kError) << record.text;
    if (!c.window.empty()) {
      ASSERT_FALSE(person_.shown.empty());
      EXPECT_EQ(person_.shown.front(), c.window);
    }
    EXPECT_EQ(launcher->CallerParams.Period, 202403);
    EXPECT_EQ(launcher->CallerParams.UserId, "ADMIN");
    EXPECT_TRUE(launcher->isVisible());
    ExpectNothingLeft(*launcher);
  }
  EXPECT_EQ(person_.survey, "ADMIN 202403");
  EXPECT_EQ(person_.entry_caption, "BATCH ENTRY FOR PERIOD 202403 END MONTH");
  EXPECT_EQ(person_.entry_user, "ADMIN");
}

TEST_F(LauncherTest, OpenGridListsThePayItemsOfTheDatabaseAndKeepsTheConnection) {
  auto launcher = Launcher();
  launcher->Edit1->setText(QString::fromStdString(database_.string()));
  for (int press = 0; press < 2; ++press) {
    launcher->btn6->click();
    ASSERT_TRUE(launcher->GridOpen()) << (messages_.Texts().empty() ? "" : messages_.Texts().back());
    EXPECT_EQ(std::to_string(launcher->wwDBGrid1->Model().rowCount()),
              Value("SELECT COUNT(*) FROM P_DTRXAW"));
    EXPECT_EQ(frame::DataModule1->CallerParams.Period, 201501);
  }
  EXPECT_TRUE(messages_.Texts().empty());
  launcher->CloseGrid();
  ExpectNothingLeft(*launcher);
}

TEST_F(LauncherTest, GridShowsWholeNumbersUnderLeftAlignedTitles) {
  auto launcher = Launcher();
  launcher->Edit1->setText(QString::fromStdString(database_.string()));
  launcher->btn6->click();
  ASSERT_TRUE(launcher->GridOpen());
  grid::DataGrid& grid = *launcher->wwDBGrid1;
  EXPECT_EQ(grid.horizontalHeader()->defaultAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  // A cell's text is cut short ("202...") when it is wider than the column less the text margins.
  const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
  const int period = 0, no = 4, amount = 5;
  EXPECT_EQ(grid.Model().data(grid.Model().index(0, no), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
  for (int row = 0; row < grid.Model().rowCount(); ++row) {
    for (int column : {period, amount}) {
      const QString text = grid.Model().data(grid.Model().index(row, column)).toString();
      EXPECT_LE(grid.fontMetrics().horizontalAdvance(text) + margins, grid.columnWidth(column))
          << text.toStdString();
    }
  }
}

TEST_F(LauncherTest, OpenGridReadsTheDateFormatOfTheYearsPayrollParameters) {
  auto launcher = Launcher();
  launcher->Edit1->setText(QString::fromStdString(database_.string()));
  Exec("DELETE FROM PAYPARA1 WHERE \"YEAR\" = '2015'");
  launcher->btn6->click();
  ASSERT_TRUE(launcher->GridOpen());
  EXPECT_EQ(frame::DataModule1->AdsConnection1.GetDateFormat(), db::DateFormat::kDdMmCcyy);
  Exec("INSERT INTO PAYPARA1 (\"YEAR\", G_DATEFORMAT) VALUES ('2015', 'MM/DD/YYYY')");
  launcher->btn6->click();
  ASSERT_TRUE(launcher->GridOpen());
  EXPECT_EQ(frame::DataModule1->AdsConnection1.GetDateFormat(), db::DateFormat::kMmDdCcyy);
}

TEST_F(LauncherTest, MissingDatabaseIsNamedAndTheNextPressWorks) {
  auto launcher = Launcher();
  const std::string missing = (dir_ / "no-such-company").string();
  const std::vector<std::pair<QPushButton*, std::string>> cases = {
      {launcher->btn6, "database not found: " + missing},
      {launcher->Button4, "The payroll database " + missing + " does not exist."},
      {launcher->BitBtn1, "The payroll database " + missing + " does not exist."}};
  for (const auto& [button, error] : cases) {
    SCOPED_TRACE(button->text().toStdString());
    messages_.Clear();
    launcher->Edit1->setText(QString::fromStdString(missing));
    button->click();
    ASSERT_EQ(messages_.Records().size(), 1u);
    EXPECT_EQ(messages_.Records()[0].kind, ui::MessageKind::kError);
    EXPECT_EQ(messages_.Records()[0].text, error);
    EXPECT_FALSE(launcher->GridOpen());
    ExpectNothingLeft(*launcher);
  }
  launcher->Edit1->setText(QString::fromStdString(database_.string()));
  launcher->btn6->click();
  EXPECT_TRUE(launcher->GridOpen());
}

// "Re-Calculate Payroll" asks first with the run's period and its number of headers: No changes nothing;
// Yes recalculates the headers of that period, the others keep their totals, and says how many. The
// launcher stays either way.
TEST_F(LauncherTest, RecalculatePayrollAsksThenRunsTheDatabasesPeriodAndKeepsTheLauncher) {
  Exec(
      "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, BASIC, TOTAL_ALLOWANCE) "
      "SELECT p.PERIOD, 'E', h.EMPCODE, h.BASIC, 12345 FROM P_HTRX h, "
      "(SELECT '201005' AS PERIOD UNION SELECT '201101') p WHERE h.PERIOD = '202403';"
      "UPDATE P_HTRX SET TOTAL_ALLOWANCE = 12345;");
  const std::string question =
      "Recalculate 6 pay headers of period 202403?\nTheir totals and CPF wage rows are rewritten from the "
      "pay "
      "items.";
  const std::string untouched =
      "SELECT group_concat(PERIOD || ':' || n) FROM (SELECT PERIOD, count(*) AS n FROM "
      "P_HTRX WHERE TOTAL_ALLOWANCE = 12345 GROUP BY PERIOD ORDER BY PERIOD)";
  auto launcher = ShownLauncher();
  messages_.QueueAnswer(ui::Answer::kNo);
  launcher->Button1->click();
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{question});
  EXPECT_TRUE(launcher->isVisible());
  EXPECT_EQ(Value(untouched), "201005:6,201101:6,202403:6");
  ExpectNothingLeft(*launcher);

  messages_.Clear();
  messages_.QueueAnswer(ui::Answer::kYes);
  launcher->Button1->click();
  EXPECT_EQ(messages_.Texts(),
            (std::vector<std::string>{question,
                                      "Recalculated 6 pay headers of period 202403."
                                      "\nAdditional wage paid corrected on 0 CPF wage rows."}));
  EXPECT_TRUE(launcher->isVisible());
  EXPECT_EQ(Value(untouched), "201005:6,201101:6");
  EXPECT_EQ(launcher->CallerParams.Period, 202403);
  EXPECT_TRUE(person_.shown.empty());
  ExpectNothingLeft(*launcher);
}

// Problems the run logged would be lost with the unshown window: the window is shown with them.
TEST_F(LauncherTest, RecalculatePayrollShowsItsWindowWhenTheRunLoggedProblems) {
  Exec("DELETE FROM P_HTRX; INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE) VALUES ('202403', 'E', 'NOBODY');");
  auto launcher = Launcher();
  launcher->Edit1->setText(QString::fromStdString(database_.string()));
  messages_.QueueAnswer(ui::Answer::kYes);
  launcher->Button1->click();
  EXPECT_EQ(messages_.Texts().back(),
            "Recalculated 1 pay header of period 202403.\nAdditional wage paid corrected on 0 CPF wage "
            "rows.\n1 problem logged.");
  EXPECT_EQ(person_.shown, std::vector<std::string>{"FormReadFile"});
  ExpectNothingLeft(*launcher);
}

// "CHECK": employees hired since 2012 without an EMAIL row get one with their password as stored; an
// existing row, and employees hired before, are left alone; the launcher stays.
TEST_F(LauncherTest, CheckAddsTheMissingEmailRowsOfEmployeesHiredSince2012) {
  Exec(
      "DELETE FROM EMAIL;\n"
      "UPDATE EMPLOYEE SET HIRED_DATE = '2011-12-31', E_PASS = 'before';\n"
      "UPDATE EMPLOYEE SET HIRED_DATE = '2012-01-01', E_PASS = 'pw-' || EMP_NO WHERE EMP_NO IN "
      "(SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO LIMIT 3);\n"
      "INSERT INTO EMAIL (EMP_NO, PERIOD, E_PASS) SELECT MIN(EMP_NO), '201101', 'kept' FROM EMPLOYEE;");
  const std::string first = Value("SELECT MIN(EMP_NO) FROM EMPLOYEE");
  auto launcher = Launcher();
  launcher->Edit1->setText(QString::fromStdString(database_.string()));
  launcher->show();
  launcher->btn3->click();
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{database_.string() + " ok"});
  EXPECT_TRUE(launcher->isVisible());
  EXPECT_EQ(Value("SELECT group_concat(EMP_NO || ' ' || PERIOD || ' ' || E_PASS, ', ') FROM "
                  "(SELECT * FROM EMAIL ORDER BY PERIOD, EMP_NO)"),
            Value("SELECT '" + first +
                  " 201101 kept, ' || group_concat(EMP_NO || ' 201202 pw-' || EMP_NO, ', ') "
                  "FROM (SELECT EMP_NO FROM EMPLOYEE WHERE E_PASS LIKE 'pw-%' AND EMP_NO <> '" +
                  first + "' ORDER BY EMP_NO)"));
  // A second press adds nothing.
  auto again = Launcher();
  again->Edit1->setText(QString::fromStdString(database_.string()));
  again->btn3->click();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM EMAIL"), "3");
  ExpectNothingLeft(*again);
}

// The import utility reads and writes dates as CCYY-MM-DD; closing it returned to no launcher.
TEST_F(LauncherTest, ImportUtilityUsesIsoDatesAndKeepsTheLauncher) {
  auto launcher = ShownLauncher();
  launcher->Button7->click();
  EXPECT_EQ(person_.shown, std::vector<std::string>{"FormIMPORT_DATA"});
  EXPECT_EQ(person_.import_date_format, "CCYY-MM-DD");
  EXPECT_TRUE(messages_.Texts().empty());
  EXPECT_TRUE(launcher->isVisible());
  ExpectNothingLeft(*launcher);
}

// The survey counts and previews for the run user and period.
TEST_F(LauncherTest, SurveyButtonOpensTheSurveyOfTheRunUserAndPreviewsIt) {
  auto launcher = ShownLauncher();
  launcher->Button3->click();
  EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
  ASSERT_FALSE(person_.shown.empty());
  EXPECT_EQ(person_.shown.front(), "FormSurvey");
  EXPECT_EQ(person_.shown.back(), utilities::kSurveyReturnCaption);
  EXPECT_EQ(person_.survey, "ADMIN 202403");
  ExpectNothingLeft(*launcher);
}

TEST_F(LauncherTest, RecalculateLeaveShowsTheOvertimeImportThenRebuildsTheLeaveDays) {
  Exec(
      "DELETE FROM EMPLEAVE; DELETE FROM LEAV_TRX;\n"
      "INSERT INTO LEAV_TRX (EMPCODE, LEAVE_CODE, \"DATE\", ID) VALUES ('OLD', 'AL', '2005-01-01', 7);\n"
      "INSERT INTO EMPLEAVE (EMPCODE, LEAVE_CODE, START_DATE, END_DATE, \"DAY\", APRROVED) VALUES "
      "('E1', 'XL', '2012-01-02', '2012-01-03', 2, '');");
  auto launcher = Launcher();
  launcher->Edit1->setText(QString::fromStdString(database_.string()));
  launcher->Button2->click();
  EXPECT_EQ(person_.shown, std::vector<std::string>{"FormImportExcel"});
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"PROCESSED RECORDS : 1"});
  EXPECT_EQ(
      Value("SELECT group_concat(EMPCODE || ' ' || \"DATE\" || ' ' || \"DAY\" || ' ' || APPROVED, ', ') "
            "FROM (SELECT * FROM LEAV_TRX ORDER BY \"DATE\")"),
      "E1 2012-01-02 1.0 c, E1 2012-01-03 1.0 c");
  ExpectNothingLeft(*launcher);
}

TEST_F(LauncherTest, BatchEntryCreatesTheOvertimeRowsOfTheRunsPeriodForTheRunUser) {
  Exec("INSERT INTO PASS (ID, ENABLED_OT, ENABLED_SHIFT, ENABLED_ALLOW) VALUES ('ADMIN', 'T', 'T', 'T')");
  auto launcher = ShownLauncher();
  person_.create_ot_entries = true;
  messages_.QueueAnswer(ui::Answer::kYes);
  launcher->BitBtn1->click();
  EXPECT_EQ(person_.shown, std::vector<std::string>{"DataEntry"});
  EXPECT_EQ(person_.entry_caption, "BATCH ENTRY FOR PERIOD 202403 END MONTH");
  EXPECT_EQ(person_.entry_user, "ADMIN");
  // One row for every employee of the full list but the self-employed and those gone before March 2024.
  const std::string expected = Value(
      "SELECT COUNT(*) FROM EMPLOYEE WHERE PAY_TYPE <> 'SE' AND (TERMINATION_DATE IS NULL OR "
      "TERMINATION_DATE >= '2024-03-01')");
  ASSERT_NE(expected, "0");
  // The question of "&Create OT Entry" and its count, nothing else.
  EXPECT_EQ(messages_.Texts(),
            (std::vector<std::string>{batchentry::kAskCreate, expected + batchentry::kCreatedRows}));
  EXPECT_EQ(
      Value("SELECT COUNT(*) FROM OTSHIFTREST WHERE USERID = 'ADMIN' AND PERIOD = '202403' AND CYCLE = 'E'"),
      expected);
  ExpectNothingLeft(*launcher);
}

}  // namespace
