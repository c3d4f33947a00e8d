// The Export Program window: file names, the "Generate File" dispatch, failures, and the workbooks of the
// table-driven, automation-route and default layouts read back by xlrd.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "frame/data_module.h"
#include "frame/progress.h"
#include "frame/secrets.h"
#include "glengine/core/run_state.h"
#include "glexport/form_glexcel2.h"
#include "glexport/workbook_routines.h"
#include "platform/db/fixture.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/desktop.h"
#include "platform/ui/files.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/windows.h"
#include "platform/workbook/oracle.h"
#include "program_env.h"
#include "support/test_paths.h"
#include "support/write_faults.h"

namespace {

using glexport::TFormGLexcel2;
using programtest::FileStart;
using programtest::Layout;
using programtest::Param;
using programtest::ProgramEnv;
using testing::HasSubstr;
using testing::Not;

// ---- dispatch ----

struct RouteCase {
  const char* layout;
  bool stdexcel;
  // Two names joined by "+" stand for a route that runs two routines one after the other, as YU
  // does for its header file and its line file.
  const char* routine;
};

// The first route that matches wins, so the position in the table is part of the behaviour. GRENO
// keeps its own routine even with STDEXCEL set to YES, whereas DULMAR, which stands after the
// template rule, goes to WriteTemplateWorkbook with the parameter and to DODULMAR without it.
// Moving a route across that rule changes what a client gets.
TEST(ExportProgramDispatch, EachLayoutIdTakesItsRouteInTableOrder) {
  const RouteCase cases[] = {
      {"GRENO", true, "DOGRENO"},  // the four fixed layouts come before the template rule
      {"PUVANE", false, "DOPUVANE"},
      {"YU", true, "WriteHeaderWorkbook+WriteLineWorkbook"},
      {"TURMOLEV", true, "WriteHeaderWorkbook+WriteTemplateWorkbook"},
      {"DULMAR", true, "WriteTemplateWorkbook"},
      {"DULMAR", false, "DODULMAR"},
      {"SELUK", false, "DOSELUK"},
      {"SELUKGL", false, "DOSELUKGL"},
      {"BRUNALKO", false, "WriteFourHeaderWorkbook"},
      {"BRUNALKO", true, "WriteTemplateWorkbook"},
      {"VORT2", false, "DOEMPJOURNAL"},
      {"BOSKAVEN", false, "WriteTitledWorkbook"},
      {"ILDRAV", false, "DOILDRAV"},
      {"TOZ", false, "DOTOZ"},
      {"DRUMON", false, "DODRUMON"},
      {"TUK", false, "DOTUK"},
      {"TUK", true, "WriteTemplateWorkbook"},
      {"BOLTAR", false, "WriteHeadcountFile"},
      {"VOZ", false, "DODOCUMENTUPLOAD"},
      {"TOLV", false, "DOJOURNALTEMPLATE"},
      {"UROK", false, "ExportAutomationWorkbook"},
      {"ZU-MA", false, "ExportAutomationWorkbook"},
      {"PORTIVAN", false, "ExportAutomationWorkbook+ExportSecondAutomationWorkbook"},
      {"XXX", false, "GenerateExcelReport"},
      {"GUMRA", false, "WriteDefaultWorkbook"},
      {"GUMRA", true, "WriteTemplateWorkbook"},
      {"YU ", false, "WriteDefaultWorkbook"},  // ids are compared exactly
  };
  for (const RouteCase& c : cases) {
    // A new environment for each case keeps the STDEXCEL row of one layout from being seen by the
    // next. The parameter is stored under the layout id itself, and a case without it gets no row.
    ProgramEnv env(c.stdexcel ? Param(c.layout, "STDEXCEL", "YES") : "");
    env.form->ClientCode = c.layout;
    // ChooseRoute is called directly here and not through the button, so the table with the
    // STDEXCEL row is opened by hand first.
    env.form->AdsTableGLPARA.Open();
    EXPECT_EQ(env.form->ChooseRoute().Routine, c.routine) << c.layout << " stdexcel=" << c.stdexcel;
  }
}

TEST(ExportProgramDispatch, OnlyTheFirstFourRoutesShowTheCommonCompletionMessage) {
  // Routes can be read without a window. An empty Completion means that the route does not use the
  // common text; the default route, for instance, reports "File successfully generated in" and the
  // path instead.
  for (const TFormGLexcel2::Route& route : TFormGLexcel2::Routes()) {
    const bool first_four =
        route.Id == "GRENO" || route.Id == "PUVANE" || route.Id == "YU" || route.Id == "TURMOLEV";
    EXPECT_EQ(route.Completion, first_four ? "-Export file completed -" : "") << route.Routine;
  }
}

TEST(ExportProgramDispatch, TheGroupCodeOfTheColumnMapLayoutComesFromItsParameter) {
  // The window has no group code of its own at this point; the run for layout XXX has to read it
  // from GROUPCODE. The test looks at the code alone and not at what the run writes.
  ProgramEnv env(Param("XXX", "GROUPCODE", "PAYROLL"));
  env.Generate("XXX", "out.xls");
  EXPECT_EQ(env.form->GroupCode, "PAYROLL");
}

// Layout XXX: the group's columns of its first table (a second table's rows are ignored) in
// COLUMN_ORDER under their titles, typed cells, in the program's folder under the group's name, opened.
TEST(ColumnMapWorkbook, AGroupWritesItsSheetIntoTheExportFolderAndOpensIt) {
  // The map rows are stored out of order on purpose: sorting by COLUMN_ORDER puts EMP_NO in A,
  // EMP_NAME in B and DAY_WORK_PERWEEK in C. YEAR has the lowest order, 0, and still stays out
  // because it belongs to PAYPARA1, so COLUMN_ORDER sorts the columns but does not pick the table.
  // The doubled quote is SQL's escape for the one in the title.
  const std::string rows =
      "DELETE FROM EMPLOYEE;"
      "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, DAY_WORK_PERWEEK) VALUES ('E1', 'Tan', 5.5), ('E2', 'Lim', 6);"
      "INSERT INTO COLUMN_TO_XLS_MAP_SETUP (GROUP_CODE, TABLE_NAME, COLUMN_NAME, EXCEL_COLUMN_NAME, "
      "COLUMN_ORDER) "
      "VALUES ('EMP', 'EMPLOYEE', 'EMP_NAME', 'Name', 2), ('EMP', 'PAYPARA1', 'YEAR', 'Year', 0), "
      "('EMP', 'EMPLOYEE', 'DAY_WORK_PERWEEK', 'Days', 3), ('EMP', 'EMPLOYEE', 'EMP_NO', 'Staff''s no', 1),"
      "('BAD', 'EMPLOYEE', 'NO_SUCH', 'X', 1), ('NONE', 'MANUAL_GL', 'PAYCODE', 'Pay', 1);";
  ProgramEnv env(rows);
  // The group is set directly, because no GROUPCODE row is stored here. The file takes its name
  // from this code, and the name typed in the window has no effect.
  env.form->GroupCode = "EMP";
  env.Generate("XXX", "unused.xls");
  // The program's folder is often not writable: the workbook goes where every export goes.
  const std::filesystem::path file = env.ExportDir() / "EMP.xls";
  EXPECT_FALSE(std::filesystem::exists(frame::ExecutableDir() / "EMP.xls"));
  ASSERT_TRUE(std::filesystem::exists(file)) << testing::PrintToString(env.messages.Texts());
  const std::string d = wbtest::XlrdDump(file);
  std::filesystem::remove(file);
  EXPECT_TRUE(env.messages.Records().empty()) << env.messages.Texts().front();
  EXPECT_EQ(env.desktop.Opened(), std::vector<std::string>{file.string()});
  // One title row and two employees make three rows. The 5.5 days must arrive as a number while
  // the codes and names are text, so a reader can calculate with the column.
  EXPECT_THAT(d, HasSubstr("sheet EMP rows=3"));
  EXPECT_THAT(d, HasSubstr("A1 text Staff's no"));
  EXPECT_THAT(d, HasSubstr("B1 text Name"));
  EXPECT_THAT(d, HasSubstr("C1 text Days"));
  EXPECT_THAT(d, HasSubstr("A2 text E1"));
  EXPECT_THAT(d, HasSubstr("B3 text Lim"));
  EXPECT_THAT(d, HasSubstr("C2 number 5.5"));
  EXPECT_THAT(d, Not(HasSubstr("Year")));

  // A group with no rows, and a table without rows (no title row, nothing else), and a column that is
  // no column of the table (the database's error shown, the titles still written).
  struct Case {
    const char* group;
    const char* message;  // part of the one error shown; empty: none
    const char* dump;     // part of the workbook's dump; empty: no file
  };
  // NOGROUP fails before a workbook is saved. NONE has a mapping but MANUAL_GL holds no rows,
  // which leaves an empty sheet without titles and is no error. BAD writes its title X, then the
  // query for NO_SUCH fails; the message is shown and the file with the title still exists.
  const Case cases[] = {{"NOGROUP", "Excel group mapping not found!", ""},
                        {"NONE", "", "sheet NONE rows=0"},
                        {"BAD", "NO_SUCH", "A1 text X"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    // The environment is shared by the three groups, so the messages of the group before must go
    // or the count below would be wrong.
    env.messages.Clear();
    env.form->GroupCode = c.group;
    env.Generate("XXX", "unused.xls");
    const std::filesystem::path out = env.ExportDir() / (std::string(c.group) + ".xls");
    // An empty dump text stands for "no file", so this one comparison checks both that a file
    // exists where one is expected and that none exists otherwise.
    EXPECT_EQ(std::filesystem::exists(out), *c.dump != '\0');
    if (std::filesystem::exists(out)) {
      EXPECT_THAT(wbtest::XlrdDump(out), HasSubstr(c.dump));
      std::filesystem::remove(out);
    }
    if (*c.message == '\0') {
      EXPECT_TRUE(env.messages.Records().empty());
    } else {
      ASSERT_EQ(env.messages.Records().size(), 1u);
      EXPECT_THAT(env.messages.Records()[0].text, HasSubstr(c.message));
    }
  }
}

// "Generate File" deletes nothing: the earlier files stay until complete new ones replace them, so a run
// that fails for the folder, the disk or its own data, or a routine not in this version, leaves them as
// they were, with no temporary file, and the error names the file and the cause. The user has agreed to
// replace them.
TEST(ExportProgramDispatch, AFailedRunKeepsTheEarlierFiles) {
  using testsupport::WriteFault;
  struct Case {
    const char* name;
    const char* layout;
    // Without a value the run fails through its own data and not through the folder, and then no
    // question about replacing is expected.
    std::optional<WriteFault> fault;
    const char* error;
  };
  // The three folder faults leave error empty, because their text is built below from the file
  // name and the cause that the folder reports. PERVA fails on a column that does not exist,
  // before it gets to saving.
  const Case cases[] = {
      {"disk full", "GUMRA", WriteFault::kDiskFull, ""},
      {"read-only folder", "GUMRA", WriteFault::kReadOnly, ""},
      {"file size limit", "GUMRA", WriteFault::kFileSizeLimit, ""},
      {"fails half-way", "PERVA", std::nullopt, "NO_SUCH_COLUMN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder needs some kind of fault even for the case that has none. It has no effect there,
    // because Arm is called only when the case names a fault.
    testsupport::FaultyFolder folder(c.fault.value_or(WriteFault::kFileSizeLimit));
    if (!folder.Available()) continue;  // no tmpfs for this process
    ProgramEnv env(Layout("GUMRA", {{{"D10", "A", "ACT#", "", ""}}}) +
                   Layout("PERVA", {{{"D10", "A", "FIELD", "NO_SUCH_COLUMN", ""}}}));
    // Both earlier files are written before the fault is armed; afterwards the folder would refuse
    // them as well.
    std::ofstream(folder / "old.xls") << "earlier workbook";
    std::ofstream(folder / "old2.xls") << "earlier second workbook";
    env.form->ClientCode = c.layout;
    env.form->Edit1->setText(QString::fromStdString((folder / "old.xls").string()));
    env.form->EditName->setText(QString::fromStdString((folder / "old2.xls").string()));
    // A folder fault strikes at the save, and by then the window has asked whether old.xls may be
    // replaced. The Yes is queued so that the run gets past the question and meets the fault.
    if (c.fault) {
      env.messages.QueueAnswer(ui::Answer::kYes);
      folder.Arm();
    }
    env.form->Button1Click();
    // Disarmed before the checks, so that they read the folder in its normal state.
    folder.Disarm();
    // A routine that fails before its save asks nothing.
    ASSERT_EQ(env.messages.Records().size(), c.fault ? 2u : 1u);
    if (c.fault) {
      EXPECT_EQ(env.messages.Records()[0].kind, ui::MessageKind::kConfirm);
    }
    EXPECT_EQ(env.messages.Records().back().kind, ui::MessageKind::kError);
    const std::string& error = env.messages.Records().back().text;
    if (c.fault) {
      // The error has to name the file the user asked for. If it named a temporary file written on
      // the way, the user could not tell which export failed.
      EXPECT_EQ(error, "Cannot write the file " + (folder / "old.xls").string() + ": " + folder.Cause());
    } else {
      EXPECT_THAT(error, HasSubstr(c.error));
    }
    EXPECT_EQ(testsupport::ReadFile(folder / "old.xls"), "earlier workbook");
    EXPECT_EQ(testsupport::ReadFile(folder / "old2.xls"), "earlier second workbook");
    // The full list of names is compared, not just the two files: a half-written temporary file
    // would show up as a third entry.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"old.xls", "old2.xls"}));
  }
}

TEST(ExportProgramDispatch, ShownThroughTheWindowServiceItGeneratesClosesAndHandsBackTheButtons) {
  ProgramEnv env(Layout("GUMRA", {{{"D10", "A", "ACT#", "", ""}}}));
  int reenabled = 0;
  // The opener learns through OnClose that the window has closed and can enable its buttons again;
  // a second call would be as wrong as none, hence the count.
  env.form->OnClose = [&] { ++reenabled; };
  env.form->ClientCode = "GUMRA";
  env.form->Edit1->setText(QString::fromStdString(env.Path("g.xls")));
  // ShowModal returns with the file written, because the window service of the test environment
  // does what a user would do. No file name parameter is stored, so showing the window leaves the
  // typed name as it is.
  env.form->ShowModal();
  EXPECT_EQ(env.windows.Shown(), std::vector<std::string>{"Export Program"});
  EXPECT_TRUE(std::filesystem::exists(env.Path("g.xls")));
  EXPECT_EQ(reenabled, 1);
  // The run state holds a plain pointer to a query that the form owns. The form's destructor must
  // clear it, or later users of the state would follow a pointer to a destroyed object.
  EXPECT_EQ(env.state.ExportJournal, &env.form->AdsQueryGL);
  env.form.reset();
  EXPECT_EQ(env.state.ExportJournal, nullptr);
}

// No button of the window is its default one: Enter in a file name presses nothing (neither "Generate
// File" nor a save dialog's "..."); a button that has the focus takes Enter as a press.
TEST(ExportProgramKeys, EnterPressesOnlyTheFocusedButton) {
  ProgramEnv env(Layout("GUMRA", {{{"D10", "A", "ACT#", "", ""}}}));
  ui::ScriptedFileDialogs files;
  // With the scripted dialogs in place, a press on a "..." button would be recorded in Requests
  // instead of opening a real dialog that waits for a user.
  ui::ScopedService<ui::FileDialogs> use_files(&files);
  env.form->ClientCode = "GUMRA";
  env.form->Edit1->setText(QString::fromStdString(env.Path("g.xls")));
  // show and not ShowModal: control comes back to the test with the window open, so that it can
  // send the keys itself.
  env.form->show();
  // Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter, so
  // both are tried.
  for (auto key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(env.form->Edit1, key);
  EXPECT_FALSE(std::filesystem::exists(env.Path("g.xls")));
  EXPECT_TRUE(files.Requests().empty());
  EXPECT_TRUE(env.form->isVisible());
  env.form->Button1->setFocus();
  // The same key that did nothing in the file name now writes the file, which shows that focus
  // decides and that the earlier keys were not simply lost. No file dialog is opened by it either.
  QTest::keyClick(env.form->Button1, Qt::Key_Return);
  EXPECT_TRUE(std::filesystem::exists(env.Path("g.xls")));
  EXPECT_TRUE(files.Requests().empty());
}

// ---- file names when shown ----

TEST(ExportProgramNames, FilenameTemplateIsExpandedAndCleaned) {
  // The parameter belongs to the company ACME while the layout is GUMRA, so the name is looked up
  // by company. The outer blanks go, the company tag becomes A1 and the year tag 2012, and the
  // hyphen is dropped while the underscore stays: A1GL_2012.xls.
  ProgramEnv env(Param("ACME", "FILENAME", "  C:\\OUT\\<#COMPANY>-GL_<#YYYY>.xls "));
  env.state.CompanyText = "A1";
  env.form->ClientCode = "GUMRA";
  env.form->FormShow();
  EXPECT_EQ(env.form->Edit1->text().toStdString(), "C:\\OUT\\A1GL_2012.xls");
}

// A company id of "../victim/pwn" fills a name, never a folder: the workbook lands in the chosen folder
// and the file it pointed at is left alone.
TEST(ExportProgramNames, NamesFromDataStayInsideTheChosenFolder) {
  struct Case {
    const char* filename;
    const char* folder;
  };
  // The first name has no folder and lands in the company's export folder. The second has one on
  // drive D, which must still be used, so cleaning the tag's text may not touch the folder part of
  // the template.
  const Case cases[] = {{"<#COMID>.xls", "export/ACME"}, {"D:\\gl\\<#COMID>.xls", "gl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filename);
    // COMID is changed by UPDATE because the environment already holds a row for it. The value
    // reaches the name through the tag and is cleaned there.
    ProgramEnv env(
        Param("ACME", "FILENAME", c.filename) +
        "UPDATE GLPARA SET PARAMETER = '../victim/pwn' WHERE CODE = 'ACME' AND \"KEY\" = 'COMID';" +
        Layout("GUMRA", {{{"D10", "A", "ACT#", "", ""}}}));
    std::filesystem::create_directories(env.dir / "victim");
    std::filesystem::create_directories(env.dir / "gl");
    std::ofstream(env.dir / "victim" / "pwn.xls") << "not yours";
    // Drive letters are mapped to folders of this machine: with D standing for the test's folder,
    // "D:\gl\" is its subfolder gl. From there the uncleaned value would lead exactly to
    // victim/pwn.xls, the file planted above.
    env.form->Drives = {{'D', env.dir.path().string()}};
    env.form->ClientCode = "GUMRA";
    env.form->FormShow();
    // Dots and slashes of the value are removed and the rest is joined, so "../victim/pwn" becomes
    // "victimpwn".
    EXPECT_THAT(env.form->Edit1->text().toStdString(), testing::EndsWith("victimpwn.xls"));
    env.form->Button1Click();
    EXPECT_EQ(testsupport::ReadFile(env.dir / "victim" / "pwn.xls"), "not yours");
    // Leading dots go too: a dot name would hide the file.
    EXPECT_TRUE(std::filesystem::exists(env.dir / c.folder / "victimpwn.xls"));
    EXPECT_THAT(env.Dump(std::string(c.folder) + "/victimpwn.xls"), HasSubstr("sheet Journal"));
  }
}

TEST(ExportProgramNames, SecondFileLayoutsShowTheSecondNameAndTakeTheirKeys) {
  // Keys of both kinds are stored together, so the test shows that TURMOLEV picks FILENAME1 and
  // FILENAME2 and passes over FILE1 and FILE2.
  ProgramEnv env(
      Param("ACME", "FILENAME1", "C:\\T\\<#YYYY>.xls") + Param("ACME", "FILENAME2", "C:\\T\\two.xls") +
          Param("ACME", "FILE1", " C:\\Y\\JN_YYYYMMDD.xls ") + Param("ACME", "FILE2", "C:\\Y\\LN.xls"),
      "ACME", 2024, 2);
  env.form->ClientCode = "TURMOLEV";
  env.form->FormShow();
  // isHidden and not isVisible: the window itself is not shown in this test, and Qt reports
  // children of an unshown window as not visible, whatever was set on them.
  EXPECT_FALSE(env.form->EditName->isHidden());
  EXPECT_EQ(env.form->Edit1->text().toStdString(), "C:\\T\\<#YYYY>.xls");  // no tags for these keys
  EXPECT_EQ(env.form->EditName->text().toStdString(), "C:\\T\\two.xls");

  ProgramEnv yu(Param("ACME", "FILE1", " C:\\Y\\JN_YYYYMMDD.xls ") + Param("ACME", "FILE2", "C:\\Y\\LN.xls"),
                "ACME", 2024, 2);
  yu.form->ClientCode = "YU";
  yu.form->FormShow();
  // For YU the outer blanks are trimmed and YYYYMMDD becomes the last day of the run's month. The
  // run is February 2024, a leap year, hence 20240229.
  EXPECT_EQ(yu.form->Edit1->text().toStdString(), "C:\\Y\\JN_20240229.xls");
  EXPECT_EQ(yu.form->EditName->text().toStdString(), "C:\\Y\\LN.xls");
}

TEST(ExportProgramNames, VobTakesTheFileOfItsReportType) {
  ProgramEnv env(Param("ACME", "FILE3", " C:\\V\\third.xls"));
  env.form->ClientCode = "VOB";
  // The report type counts from 0, so item 2 takes the third file, FILE3.
  env.state.ReportTypeItem = 2;
  env.form->FormShow();
  EXPECT_EQ(env.form->Edit1->text().toStdString(), "C:\\V\\third.xls");
  env.state.ReportTypeItem = 7;
  // No name is stored that item 7 could take. The text typed before must then survive, where an
  // unconditional assignment would blank it.
  env.form->Edit1->setText("kept");
  env.form->FormShow();
  EXPECT_EQ(env.form->Edit1->text().toStdString(), "kept");
}

TEST(ExportProgramNames, TrimmedLayoutIdsSetFolderCsvNameAndPayDate) {
  ProgramEnv env;
  // Showing the window trims the id before comparing it, so the trailing blanks do no harm here.
  // The choice of the route is stricter: there "YU " is not YU and falls to the default workbook.
  env.form->ClientCode = "ILDRAV  ";
  env.form->FormShow();
  EXPECT_TRUE(env.form->Edit1->isHidden());
  // This layout asks for a folder instead of a file, so the name field gives way to the folder
  // field and the label changes with it.
  EXPECT_FALSE(env.form->DirectoryEdit1->isHidden());
  EXPECT_EQ(env.form->Label1->text().toStdString(), "Folder ");

  ProgramEnv tuk;
  tuk.form->ClientCode = "TOZ";
  tuk.form->FormShow();
  EXPECT_EQ(tuk.form->Edit1->text().toStdString(), "C:\\GLREPORT.CSV");

  ProgramEnv portivan;
  portivan.form->ClientCode = "PORTIVAN";
  portivan.form->FormShow();
  EXPECT_FALSE(portivan.form->wwDBDtpPayDate->isHidden());
  EXPECT_FALSE(portivan.form->EditName->isHidden());
  // The pay date starts at today's date and not at the run's month, so a test that needs a fixed
  // date must set it after FormShow.
  EXPECT_EQ(portivan.form->wwDBDtpPayDate->date(), QDate::currentDate());
}

TEST(ExportProgramNames, GroupListOnlyForItsCompany) {
  // ClientCode is left alone in both windows, so the difference comes from the company and its ID
  // row and not from the layout.
  ProgramEnv env(Param("U3O", "ID", "U3O"), "U3O");
  env.form->FormShow();
  EXPECT_FALSE(env.form->cbb1->isHidden());
  ProgramEnv other;
  other.form->FormShow();
  EXPECT_TRUE(other.form->cbb1->isHidden());
}

// ---- where files go and what is said after a write ----

// A layout with its rows and both file names as typed (no folder added).
struct TypedRun {
  const char* layout;
  std::string rows;
  const char* first;
  const char* second;
};

// A window on the run's rows with its names typed, before "Generate File" is pressed.
std::unique_ptr<ProgramEnv> Typed(const TypedRun& run) {
  // FormShow is not called, so nothing replaces or expands the names: the run sees them exactly as
  // typed. The environment is built on the heap so that it can be handed to the caller without
  // being moved.
  auto env = std::make_unique<ProgramEnv>(run.rows);
  env->form->ClientCode = run.layout;
  env->form->Edit1->setText(QString::fromStdString(run.first));
  env->form->EditName->setText(QString::fromStdString(run.second));
  return env;
}

const std::string kOneColumn = Layout("GUMRB", {{{"D10", "A", "ACT#", "", ""}}});
// The H row feeds the first file of YU and the D row the second, so both workbooks have a cell to
// show.
const std::string kYuLayout = Layout("YU", {{{"H10", "A", "TOTCR", "", ""}}, {{"D10", "A", "ACT#", "", ""}}});
const std::string kUrokLayout = Layout("UROK", {{{"D10", "A", "ACT#", "", ""}}});

TEST(ExportProgramFiles, BareNamesLandInTheExportFolderAndTheSuccessMessageNamesEveryFullPath) {
  struct Case {
    TypedRun run;
    const char* text;                // the system's own text
    const char* before_path;         // what stands before each full path
    std::vector<std::string> files;  // in the export folder
  };
  // The three runs take different routes, and these word their messages differently. The default
  // route puts the path straight after its text, the other two put each path on a line of its own.
  // The blanks around l.xls must be gone in both the file name and the message.
  const Case cases[] = {
      {{"GUMRB", kOneColumn, "g.xls", ""}, "File successfully generated in ", "", {"g.xls"}},
      {{"YU", kYuLayout, "h.xls", " l.xls "}, "-Export file completed -", "\n", {"h.xls", "l.xls"}},
      {{"UROK", kUrokLayout, "u.xls", ""}, "- EXPORT EXCEL FILE COMPLETED -", "\n", {"u.xls"}},
  };
  for (const Case& c : cases) {
    const auto env = Typed(c.run);
    env->form->Button1Click();
    std::string expected = c.text;
    // The expected message is put together from the full paths while the files are checked, so the
    // message cannot name a path other than the one where the workbook lies.
    for (const std::string& file : c.files) {
      const std::string path = (env->ExportDir() / file).string();
      expected += c.before_path + path;
      ASSERT_TRUE(std::filesystem::exists(path)) << c.run.layout << ": " << path;
      EXPECT_THAT(wbtest::XlrdDump(path), HasSubstr("sheet ")) << c.run.layout;
    }
    EXPECT_THAT(env->messages.Texts(), testing::ElementsAre(expected)) << c.run.layout;
  }
}

// Generate File replaced the file of an earlier run without a word. No keeps it and says nothing was
// written; Yes replaces it and the completion names the file.
TEST(ExportProgramFiles, AFileOfAnEarlierRunIsReplacedOnlyOnYes) {
  struct Case {
    ui::Answer answer;
    bool replaced;
  };
  // The No case comes with its own environment, so the Yes case again starts from an earlier file
  // and an unanswered question.
  for (const Case& c : {Case{ui::Answer::kNo, false}, Case{ui::Answer::kYes, true}}) {
    const auto env = Typed({"GUMRB", kOneColumn, "g.xls", ""});
    const std::string path = (env->ExportDir() / "g.xls").string();
    // The earlier file has to be in place before the button is pressed, so the test creates the
    // export folder itself.
    std::filesystem::create_directories(env->ExportDir());
    std::ofstream(path) << "earlier run";
    env->messages.QueueAnswer(c.answer);
    env->form->Button1Click();
    const std::string asked = "The file " + path + " already exists. Replace it?";
    if (c.replaced) {
      EXPECT_THAT(wbtest::XlrdDump(path), HasSubstr("sheet "));
      EXPECT_THAT(env->messages.Texts(),
                  testing::ElementsAre(asked, "File successfully generated in " + path));
    } else {
      EXPECT_EQ(testsupport::ReadFile(path), "earlier run");
      EXPECT_THAT(env->messages.Texts(),
                  testing::ElementsAre(asked, "The file " + path + " was kept; nothing was written."));
      // The current workbook is shared by the export routines and outlives a single window. After
      // a No it must be dropped, or the next run could start with the cells of this one.
      EXPECT_FALSE(glexport::HasCurrentWorkbook());
    }
    ASSERT_FALSE(env->messages.Records().empty());
    EXPECT_EQ(env->messages.Records()[0].kind, ui::MessageKind::kConfirm);
  }
}

// Two companies' exports of one name both stay: each lands in its company's folder.
TEST(ExportProgramFiles, TheSameNameOfTwoCompaniesIsTwoFiles) {
  std::vector<std::string> paths;
  for (const char* company : {"ACME", "BETA"}) {
    const auto env = Typed({"GUMRB", kOneColumn, "g.xls", ""});
    // The export folder follows the company code, so the code is set before the press and
    // ExportDir is asked afterwards.
    env->data_module->CompanyCode = company;
    env->form->Button1Click();
    paths.push_back((env->ExportDir() / "g.xls").string());
    // A single message also means that the second company was not asked about replacing a file of
    // the first.
    EXPECT_THAT(env->messages.Texts(),
                testing::ElementsAre("File successfully generated in " + paths.back()));
  }
  EXPECT_NE(paths[0], paths[1]);
}

TEST(ExportProgramFiles, BlankFileNameWarnsAndNothingElseIsSaidOrLeft) {
  // The four layouts take four different routes, since each has to stop at a blank name by itself.
  // Blanks count as blank, and for YU a good first name does not make up for an empty second one.
  const TypedRun runs[] = {
      {"GUMRB", kOneColumn, "  ", ""},
      {"YU", kYuLayout, "h.xls", " "},  // the second file of two
      {"UROK", kUrokLayout, "", ""},
      {"BRUNALKO", Layout("BRUNALKO", {{{"D10", "A", "ACT#", "", ""}}}), "", ""},
  };
  for (const TypedRun& run : runs) {
    const auto env = Typed(run);
    // The progress window is opened beforehand, so that the check below proves the stopped run
    // closes it and does not merely find it closed.
    env->progress.ShowProgress(3, "busy");
    env->form->Button1Click();
    ASSERT_EQ(env->messages.Records().size(), 1u)
        << run.layout << testing::PrintToString(env->messages.Texts());
    EXPECT_EQ(env->messages.Records()[0].kind, ui::MessageKind::kWarn) << run.layout;
    EXPECT_EQ(env->messages.Records()[0].text, "File path cannot blank") << run.layout;
    EXPECT_FALSE(env->progress.Visible()) << run.layout;
    EXPECT_FALSE(glexport::HasCurrentWorkbook()) << run.layout;
  }
}

TEST(ExportProgramFiles, SaveAsStartsInTheExportFolderUnlessTheNamesFolderIsHere) {
  ProgramEnv env;
  ui::ScriptedFileDialogs files;
  ui::ScopedService<ui::FileDialogs> files_guard(&files);
  const std::string folder = env.ExportDir().string() + "/";
  struct Case {
    std::string typed;
    std::string proposed;
  };
  // The folder of the first name does not exist on this machine, so the dialog starts in the
  // export folder with just the file name kept. A bare name goes the same way, and a name whose
  // folder exists is proposed unchanged.
  const Case cases[] = {
      {"C:\\KALVERIN\\GLREPORT.XLS", folder + "GLREPORT.XLS"},  // the window's own default
      {"mine.xls", folder + "mine.xls"},
      {env.Path("chosen.xls"), env.Path("chosen.xls")},
  };
  for (const Case& c : cases) {
    env.form->Edit1->setText(QString::fromStdString(c.typed));
    env.form->EditName->setText(QString::fromStdString(c.typed));
    // An answer without a value is a cancelled dialog, and the two buttons need one each.
    // Cancelling leaves the fields alone, so the requests are the thing to look at.
    files.QueueAnswer(std::nullopt);
    files.QueueAnswer(std::nullopt);
    env.form->SpeedButton1Click();
    env.form->SpeedButton2Click();
    // Requests grows over the cases, so the last two entries belong to this one. The size is
    // checked first because the index size() - 2 would wrap around with fewer entries.
    ASSERT_GE(files.Requests().size(), 2u);
    EXPECT_EQ(files.Requests()[files.Requests().size() - 2].dir, c.proposed) << c.typed;
    EXPECT_EQ(files.Requests().back().dir, c.proposed) << c.typed;
  }
}

// ---- table-driven layouts ----

TEST(TemplateRoute, HeaderAndDetailCellsWithTheirTypesAndFormats) {
  // EXCELHD makes the header cells bare column letters on row 1, and POS puts the first detail row
  // at 5. Three journal lines then fill rows 5 to 7, which gives the sheet seven rows with an
  // empty gap between header and details.
  const std::string rows = Param("ACMEX", "STDEXCEL", "YES") + Param("ACMEX", "EXCELHD", "T") +
                           Param("ACMEX", "POS", "5") +
                           Layout("ACMEX", {{{"H10", "A", "TOTDR", "", ""}},
                                            {{"H11", "B", "JNDES", "", ""}},
                                            {{"H12", "C", "FDESC", "Pay-<#MMMYY>", ""}},
                                            {{"H13", "D", "REFD", "", ""}},
                                            {{"H14", "E", "SOMETHING", "", "Fallback"}},
                                            {{"H15", "F", "COUNT", "", ""}},
                                            {{"D10", "A", "TRN", "", ""}},
                                            {{"D11", "B", "LINE", "", ""}},
                                            {{"D12", "C", "ACT#", "", ""}},
                                            {{"D13", "D", "DR", "", ""}},
                                            {{"D14", "E", "CR", "", ""}},
                                            {{"D15", "F", "PCTR", "none", ""}},
                                            {{"D16", "G", "PYDES", "", ""}},
                                            {{"D17", "H", "COID", "", ""}},
                                            {{"D18", "I", "NOSUCH", "", ""}},
                                            {{"D19", "J", "ACCTY", "", ""}},
                                            {{"D20", "K", "AMT-", "", ""}}});
  ProgramEnv env(rows);
  env.form->CompanyId = "ZZ";
  env.Generate("ACMEX", "t.xls");
  EXPECT_THAT(env.messages.Texts(),
              testing::ElementsAre("File successfully generated in " + env.Path("t.xls")));
  const std::string d = env.Dump("t.xls");
  EXPECT_THAT(d, HasSubstr("sheet Journal rows=7"));
  // Header totals are stored as text with two decimals: the debits 100 and 50.5 give "150.50", and
  // the count of three lines reads "3.00". The amounts in the detail rows are numbers.
  EXPECT_THAT(d, HasSubstr("A1 text 150.50 fmt=General"));
  EXPECT_THAT(d, HasSubstr("B1 text Oct 2012-GL PAYROLL"));
  // The month tag becomes "OCT 12" and the hyphen before it is dropped, as it is when a file name
  // is cleaned.
  EXPECT_THAT(d, HasSubstr("C1 text PayOCT 12"));
  EXPECT_THAT(d, HasSubstr("D1 text REF/01"));
  // SOMETHING is no known header code, so the cell takes the layout row's last text instead.
  EXPECT_THAT(d, HasSubstr("E1 text Fallback"));
  EXPECT_THAT(d, HasSubstr("F1 text 3.00"));
  // Details from row 5 in DEBIT_CREDIT, GLCODE order: 2000 (C), 5000 (D), 5100 (D); the other user's line
  // is not there.
  EXPECT_THAT(d, HasSubstr("A5 text 20 "));
  EXPECT_THAT(d, HasSubstr("B5 text 2 "));
  EXPECT_THAT(d, HasSubstr("A6 text 60 "));
  EXPECT_THAT(d, HasSubstr("B6 text 4 "));
  EXPECT_THAT(d, HasSubstr("C5 text 2000"));
  // The first detail line is the credit, so its debit cell holds a real 0 and not an empty cell.
  // The default layout differs here: it leaves the cell of the other side out.
  EXPECT_THAT(d, HasSubstr("D5 number 0.0 fmt=#,##0.00"));
  EXPECT_THAT(d, HasSubstr("E5 number 150.5 fmt=#,##0.00"));
  EXPECT_THAT(d, HasSubstr("D6 number 100.0 fmt=#,##0.00"));
  EXPECT_THAT(d, HasSubstr("F5 text PC1"));
  // This line has no profit centre, so the layout row's own text "none" stands in for it; the line
  // above has PC1 and ignores that text.
  EXPECT_THAT(d, HasSubstr("F6 text none"));
  EXPECT_THAT(d, HasSubstr("G6 text Oct 2012-Salary-Finance"));
  EXPECT_THAT(d, HasSubstr("G7 text Oct 2012-CPF Employer fmt"));
  // A known code whose parameter is not stored gives "NO FOUND!", and an unknown detail code gives
  // "ERRR". Both are written into the cell and do not stop the run.
  EXPECT_THAT(d, HasSubstr("H5 text NO FOUND!"));
  EXPECT_THAT(d, HasSubstr("I5 text ERRR"));
  EXPECT_THAT(d, HasSubstr("J5 text Customer"));
  EXPECT_THAT(d, HasSubstr("J6 text Vendor"));
  // AMT- turns the sign of a credit, so 150.5 on side C becomes -150.5. It has no number format of
  // its own, unlike the DR and CR cells.
  EXPECT_THAT(d, HasSubstr("K5 number -150.5 fmt=General"));
  EXPECT_THAT(d, Not(HasSubstr("9999")));
  EXPECT_FALSE(env.progress.Visible());
}

TEST(TemplateRoute, WithoutHeaderRowParameterTheHeaderCellsAreFullAddresses) {
  // Neither EXCELHD nor POS is stored. "C3" is therefore used as it stands, and the details start
  // in row 1, above the header cell; the two parts do not push each other down.
  ProgramEnv env(Param("ACMEX", "STDEXCEL", "YES") +
                 Layout("ACMEX", {{{"H10", "C3", "FIX", "Journal", ""}}, {{"D10", "A", "GLDES", "", ""}}}));
  env.Generate("ACMEX", "t.xls");
  const std::string d = env.Dump("t.xls");
  EXPECT_THAT(d, HasSubstr("C3 text Journal"));
  EXPECT_THAT(d, HasSubstr("A1 text Salary Payable"));  // details from row 1
}

TEST(TemplateRoute, UpperCaseCsvNameIsUnicodeCsvLowerCaseIsAWorkbook) {
  ProgramEnv env(Param("ACMEX", "STDEXCEL", "YES") + Layout("ACMEX", {{{"D10", "A", "ACT#", "", ""}}}));
  env.Generate("ACMEX", "OUT.CSV");
  // Read as raw bytes, because the file is no workbook and its encoding is the point of the test.
  const std::string csv = FileStart(env.Path("OUT.CSV"), 12);
  ASSERT_GE(csv.size(), 4u);
  // FF FE is the byte-order mark of little-endian UTF-16, followed by the "2" of account 2000 in
  // two bytes. The literal is split because "2" would otherwise be read as a further hex digit of
  // the escape, and the length is given because the text contains a zero byte.
  EXPECT_EQ(csv.substr(0, 4), std::string("\xFF\xFE"
                                          "2\0",
                                          4));
  env.Generate("ACMEX", "out.csv");
  // These four bytes open an OLE compound file, the container of an .xls workbook. The lower-case
  // ending thus changes nothing but the name.
  EXPECT_EQ(FileStart(env.Path("out.csv"), 4), "\xD0\xCF\x11\xE0");
}

TEST(TemplateRoute, TemplateLayoutWithoutItsTemplateRowWritesNothing) {
  // ACMEX runs on the same route without a template, but SAPO is a layout that needs one. The
  // missing TEMPLATE row must stop it, since a workbook without the client's own sheets would look
  // like a finished export.
  ProgramEnv env(Param("SAPO", "STDEXCEL", "YES") + Layout("SAPO", {{{"D10", "A", "ACT#", "", ""}}}));
  env.Generate("SAPO", "s.xls");
  EXPECT_THAT(env.messages.Texts(), testing::ElementsAre("Unable to locate Template : TEMPLATE"));
  EXPECT_FALSE(std::filesystem::exists(env.Path("s.xls")));
}

TEST(TemplateRoute, MissingTemplateFileStopsTheRun) {
  // Here the TEMPLATE row exists but its file does not, so the message names the file and not the
  // parameter. No layout rows are stored, which shows that the template is looked for before they
  // matter.
  ProgramEnv env(Param("TANGOMER", "STDEXCEL", "YES") + Param("TANGOMER", "TEMPLATE", "/nonexistent/t.xls"));
  env.Generate("TANGOMER", "s.xls");
  EXPECT_THAT(env.messages.Texts(), testing::ElementsAre("Unable to locate filename : /nonexistent/t.xls"));
  EXPECT_FALSE(std::filesystem::exists(env.Path("s.xls")));
}

// A template named without a folder is read from the shared export folder, where it was kept before each
// company had a folder of its own; the export still goes where it is named.
TEST(TemplateRoute, TemplateWorkbookIsLoadedAndDetailsGoToItsSecondSheet) {
  for (const bool bare : {false, true}) {
    SCOPED_TRACE(bare ? "bare template name" : "template with its folder");
    ProgramEnv env(Param("SAPO", "STDEXCEL", "YES") +
                   Layout("SAPO", {{{"H10", "A1", "FIX", "Top", ""}}, {{"D10", "B", "ACTCS", "", ""}}}));
    // The bare name is looked up in "export" itself and not in the company's folder below it.
    const std::string template_path = bare ? env.Path("export/tpl.xls") : env.Path("tpl.xls");
    std::filesystem::create_directories(env.dir / "export");
    env.database->connection();
    {
      workbook::Workbook tpl;
      // Row and column count from 0, so this is cell D1. No layout row writes there, and finding
      // the text in the export shows that the template was loaded and not rebuilt.
      tpl.AddSheet("Head").SetText(0, 3, "kept");
      tpl.AddSheet("Lines");
      tpl.Save(template_path, 2);
    }
    db::Query q(env.data_module->AdsConnection1);
    // The row is inserted after the environment exists, because the template's path lies in the
    // folder that the environment creates. The path is bound as a parameter, so its characters
    // need no quoting.
    q.SetSql("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('SAPO','TEMPLATE',:P)");
    q.SetParam("P", db::Value(bare ? "tpl.xls" : template_path));
    q.ExecSQL();
    env.state.CompanyCode = "SAPO";
    env.Generate("SAPO", "s.xls");
    const std::string d = env.Dump("s.xls");
    EXPECT_THAT(d, HasSubstr("sheet Head"));
    EXPECT_THAT(d, HasSubstr("D1 text kept"));
    EXPECT_THAT(d, HasSubstr("sheet Lines"));
    // SAPO order: DEBIT_CREDIT, COST_CENTRE, GLLINE; its ACTCS carries CHAR1.
    EXPECT_THAT(d, HasSubstr("B2 text 2000A"));
    EXPECT_THAT(d, HasSubstr("B3 text 5000C01A"));
  }
}

// A client template with totals under the detail area and on its first sheet; the sample amount 12 in C2
// is what the cached totals hold before a run.
void WriteTotalsTemplate(const std::filesystem::path& path) {
  // The .xlsx template is made by openpyxl, so the program has to cope with a file it did not
  // write itself. The .xls template comes from the program's own workbook class.
  if (path.extension() == ".xlsx") {
    const std::string out = wbtest::Python(
        "import sys, openpyxl\n"
        "b = openpyxl.Workbook()\n"
        "h = b.active\n"
        "h.title = 'Head'\n"
        "h['A1'] = 'Journal'\n"
        "h['B3'] = '=Lines!C20-Lines!D20'\n"
        "h['B4'] = '=ROUND(AVERAGE(Lines!C2:C19),2)'\n"
        "s = b.create_sheet('Lines')\n"
        "s['C2'] = 12\n"
        "s['C20'] = '=SUM(C2:C19)'\n"
        "s['D20'] = '=SUM(D2:D19)'\n"
        "s['E20'] = '=COUNT(C2:C19)'\n"
        "s['F20'] = '=IF(C20=D20,\"balanced\",\"check\")'\n"
        "b.save(sys.argv[1])\n"
        "print('ok')\n",
        {path.string()});
    // ASSERT_EQ needs a function that returns nothing, and it ends only this helper; the calling
    // test goes on.
    ASSERT_EQ(out, "ok\n");
    return;
  }
  workbook::Workbook tpl;
  workbook::Sheet& head = tpl.AddSheet("Head");
  workbook::Sheet& lines = tpl.AddSheet("Lines");
  head.SetText(0, 0, "Journal");
  // The first sheet refers to cells of the second, and B3 depends on C20 and D20, which are
  // formulas themselves. Recalculating thus has to cross sheets and follow a chain, not just add
  // up a column.
  head.SetFormula("B3", "=Lines!C20-Lines!D20");
  head.SetFormula("B4", "=ROUND(AVERAGE(Lines!C2:C19),2)");
  lines.SetNumber(1, 2, 12);
  lines.SetFormula("C20", "=SUM(C2:C19)");
  lines.SetFormula("D20", "=SUM(D2:D19)");
  lines.SetFormula("E20", "=COUNT(C2:C19)");
  lines.SetFormula("F20", "=IF(C20=D20,\"balanced\",\"check\")");
  tpl.Save(path, workbook::SaveFormat::kXls);
}

TEST(TemplateRoute, TotalsOfTheTemplateFollowTheDetailRows) {
  // Lives outside the loop: each environment removes its folder at the end of its turn, while the
  // comparison at the end needs the workbooks of both turns.
  testsupport::TempDir saved;
  for (const std::string name : {"tpl.xls", "tpl.xlsx"}) {
    SCOPED_TRACE(name);
    // The TEMPLATE row is stored empty and filled in below, once the environment's folder and with
    // it the template's path are known.
    ProgramEnv env(Param("SAPO", "STDEXCEL", "YES") + Param("SAPO", "TEMPLATE", "") +
                   Layout("SAPO", {{{"D10", "C", "DR", "", ""}}, {{"D11", "D", "CR", "", ""}}}));
    WriteTotalsTemplate(env.Path(name));
    db::Query q(env.data_module->AdsConnection1);
    q.SetSql("UPDATE GLPARA SET PARAMETER=:P WHERE CODE='SAPO' AND \"KEY\"='TEMPLATE'");
    q.SetParam("P", env.Path(name));
    q.ExecSQL();
    // Asked for the .xlsx alone, since openpyxl does not read .xls files.
    if (name == "tpl.xlsx") {
      // Our reading of the template's formulas is what openpyxl reads.
      const workbook::Workbook tpl = workbook::Workbook::Open(env.Path(name));
      EXPECT_EQ(wbtest::Python("import sys, openpyxl\n"
                               "b = openpyxl.load_workbook(sys.argv[1])\n"
                               "print(b['Head']['B4'].value, b['Lines']['F20'].value)\n",
                               {env.Path(name)}),
                tpl.sheet(0).FormulaText(3, 1) + " " + tpl.sheet(1).FormulaText(19, 5) + "\n");
    }
    env.state.CompanyCode = "SAPO";
    env.Generate("SAPO", "s.xls");
    ASSERT_THAT(env.messages.Texts(),
                testing::ElementsAre("File successfully generated in " + env.Path("s.xls")));
    // Details from row 2 in DEBIT_CREDIT order: the credit 150.5, then the debits 100 and 50.5.
    const std::string d = env.Dump("s.xls");
    // The credit line comes first, so its debit of 0 replaces the sample 12. The debit column then
    // holds 0, 100 and 50.5: the sum is 150.5, the count 3 and the average 50.1666, rounded to
    // 50.17. A total that was not recalculated would still rest on the 12.
    EXPECT_THAT(d, HasSubstr("C2 number 0.0 "));
    EXPECT_THAT(d, HasSubstr("C20 number 150.5 "));
    EXPECT_THAT(d, HasSubstr("D20 number 150.5 "));
    EXPECT_THAT(d, HasSubstr("E20 number 3.0 "));
    // Debits and credits are both 150.5, so the comparison gives "balanced" and the difference on
    // the first sheet is 0.
    EXPECT_THAT(d, HasSubstr("F20 text balanced "));
    EXPECT_THAT(d, HasSubstr("B3 number 0.0 "));
    EXPECT_THAT(d, HasSubstr("B4 number 50.17 "));
    // Still formulas in the file written.
    const workbook::Workbook out = workbook::Workbook::Open(env.Path("s.xls"));
    EXPECT_EQ(out.sheet(1).FormulaText(19, 2), "=SUM(C2:C19)");
    // Both turns write s.xls, so the copy is named after the template to keep the two apart.
    std::filesystem::copy_file(env.Path("s.xls"), saved / (name + ".xls"));
  }
  // Placed after the loop, so the checks above have run in any case and the skip concerns the
  // comparison with LibreOffice alone.
  if (!wbtest::HaveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  // LibreOffice recalculating the files finds the results we stored.
  for (const std::string name : {"tpl.xls", "tpl.xlsx"}) {
    EXPECT_EQ(wbtest::LibreOfficeDisagreements(saved / (name + ".xls")), "compared 13\n") << name;
  }
}

TEST(TemplateRoute, FailureMidRoutineLeavesNoProgressNoFileAndNoSuccessMessage) {
  ProgramEnv env(Param("ACMEX", "STDEXCEL", "YES") +
                 Layout("ACMEX", {{{"D10", "A", "FIELD", "NO_SUCH_COLUMN", ""}}}));
  // The progress window is open before the run, as it would be in the middle of a long one, so the
  // failure itself has to close it.
  env.progress.ShowProgress(3, "busy");
  env.Generate("ACMEX", "t.xls");
  // One message in total: the error is shown once, and no success message follows it.
  ASSERT_EQ(env.messages.Records().size(), 1u);
  EXPECT_EQ(env.messages.Records()[0].kind, ui::MessageKind::kError);
  EXPECT_THAT(env.messages.Records()[0].text, HasSubstr("NO_SUCH_COLUMN"));
  EXPECT_FALSE(env.progress.Visible());
  EXPECT_FALSE(std::filesystem::exists(env.Path("t.xls")));
  // The failed routine had begun a workbook. Leaving it as the current one would let its cells
  // slip into the next export.
  EXPECT_FALSE(glexport::HasCurrentWorkbook());
}

TEST(TableLayouts, YuWritesAHeaderWorkbookAndALineWorkbook) {
  // The A, B and H rows fill the header file, the C, F and D rows the line file. In the header
  // file A and B give full addresses, while H10 gives a bare column and is put on row 3. In the
  // line file C and F fill row 1.
  ProgramEnv env(Layout("YU", {{{"A10", "A1", "FIX", "Company", ""}},
                               {{"B10", "A2", "PRD", "", ""}},
                               {{"H10", "B", "TOTCR", "", ""}},
                               {{"C10", "A1", "COM", "", ""}},
                               {{"F10", "B1", "YR", "", ""}},
                               {{"D10", "A", "JDTNM", "", ""}},
                               {{"D11", "B", "ACT#", "", ""}}}) +
                 Param("YU", "POS", "9"));
  env.Generate("YU", "h.xls", "l.xls");
  EXPECT_THAT(env.messages.Texts(), testing::ElementsAre("-Export file completed -\n" + env.Path("h.xls") +
                                                         "\n" + env.Path("l.xls")));
  const std::string h = env.Dump("h.xls");
  EXPECT_THAT(h, HasSubstr("A1 text Company"));
  // The period is year and month in one text: October 2012 is 201210.
  EXPECT_THAT(h, HasSubstr("A2 text 201210"));
  EXPECT_THAT(h, HasSubstr("B3 text 150.50"));
  const std::string l = env.Dump("l.xls");
  EXPECT_THAT(l, HasSubstr("A1 text Payroll SG"));
  EXPECT_THAT(l, HasSubstr("B1 text 2012"));
  // LINE, JDTNUM order from row 3 whatever POS says; JDTNM counts from 0.
  EXPECT_THAT(l, HasSubstr("A3 text 0 "));
  EXPECT_THAT(l, HasSubstr("B3 text 5000"));
  EXPECT_THAT(l, HasSubstr("A5 text 2 "));
  EXPECT_THAT(l, HasSubstr("B5 text 2000"));
}

TEST(TableLayouts, FourHeaderLayoutWritesItsBlocksAndSapSides) {
  // The four header blocks take rows 1 to 4 in the order H, K, I, J, which is not alphabetical,
  // and the details follow from row 5. A FORMAT of R with the width 6 pads on the right, so TRN
  // gives "20" and four blanks. FORMAT is set by UPDATE after the rows are stored.
  ProgramEnv env(Layout("BRUNALKO", {{{"H10", "A", "FIX", "h", ""}},
                                     {{"K10", "A", "FIX", "k", ""}},
                                     {{"I10", "A", "FIX", "i", ""}},
                                     {{"J10", "A", "MTH", "", ""}},
                                     {{"D10", "A", "DR_CR", "", ""}},
                                     {{"D11", "B", "TRN", "6", ""}}}) +
                 "UPDATE OUTGL_D SET \"FORMAT\"='R' WHERE FIELDTYPE='D11';");
  env.Generate("BRUNALKO", "b.xls");
  const std::string d = env.Dump("b.xls");
  EXPECT_THAT(d, HasSubstr("A1 text h"));
  EXPECT_THAT(d, HasSubstr("A2 text k"));
  EXPECT_THAT(d, HasSubstr("A3 text i"));
  EXPECT_THAT(d, HasSubstr("A4 text 10"));
  // The sides are written as SAP posting keys, 50 for a credit and 40 for a debit. The credit
  // comes first because the lines are sorted by side.
  EXPECT_THAT(d, HasSubstr("A5 text 50"));
  EXPECT_THAT(d, HasSubstr("A6 text 40"));
  EXPECT_THAT(d, HasSubstr("B5 text 20    "));
  EXPECT_THAT(env.messages.Texts(),
              testing::ElementsAre("File successfully generated in " + env.Path("b.xls")));
}

TEST(TableLayouts, TitledLayoutWritesTitlesOfItsOwnLayoutAndThenDetails) {
  ProgramEnv env(
      Layout("BOSKAVEN", {{{"D10", "A", "COMID", "", "Company"}}, {{"D11", "B", "DR_CR", "", "Side"}}}));
  // Set to show that it is not used: in this layout COMID gives the layout id BOSKAVEN. The
  // default workbook treats the same code differently and writes the window's CompanyId.
  env.form->CompanyId = "other";
  env.Generate("BOSKAVEN", "k.xls");
  const std::string d = env.Dump("k.xls");
  EXPECT_THAT(d, HasSubstr("A1 text Company"));
  EXPECT_THAT(d, HasSubstr("B1 text Side"));
  EXPECT_THAT(d, HasSubstr("A2 text BOSKAVEN"));
  EXPECT_THAT(d, HasSubstr("B2 text C"));
}

TEST(TableLayouts, ChartOfAccountsLookupIsWrittenAsFormulaText) {
  // The path is split for Excel's notation: the folder stays in front and the file name goes into
  // square brackets, followed by the sheet. The formula looks at the cell to the left of its own,
  // so column C on row 1 refers to B1.
  ProgramEnv env(Param("ACMEX", "STDEXCEL", "YES") + Param("ACMEX", "COAFILE", "\\\\srv\\gl\\COA.xls") +
                 Layout("ACMEX", {{{"D10", "C", "EXCEL", "", ""}}}));
  env.Generate("ACMEX", "t.xls");
  EXPECT_THAT(
      env.Dump("t.xls"),
      HasSubstr(
          "C1 text =IF(B1=\"\",\"\",VLOOKUP(B1,'\\\\srv\\gl\\[COA.xls]Chart of Accounts'!$E$7:$F$9000,2,"
          "FALSE)) "));
}

// ---- automation-route and default layouts ----

TEST(AutomationRoute, UrokDetailsFooterAndSideTotalsWithCachedResults) {
  // The details start on row 15 and fill rows 15 to 17; the footer follows on row 19 after one
  // empty row. The texts are entered as Excel would take them from the keyboard, so 2012 becomes a
  // number.
  ProgramEnv env(Layout("UROK", {{{"H10", "B2", "JNDT", "", ""}},
                                 {{"H11", "C2", "YEAR", "", ""}},
                                 {{"H12", "D2", "FIELD", "GLDESC", ""}},
                                 {{"D10", "A", "LN", "", ""}},
                                 {{"D11", "N", "DR_CR", "", ""}},
                                 {{"D12", "T", "AMT+", "", ""}},
                                 {{"D13", "U", "AMT", "", ""}},
                                 {{"D14", "V", "FIX", "''007", ""}},
                                 {{"F10", "A", "FIX", "End", ""}},
                                 {{"F11", "B", "ACT#", "", ""}}}));
  int closed = 0;
  env.form->OnClose = [&] { ++closed; };
  env.Generate("UROK", "u.xls");
  EXPECT_THAT(env.messages.Texts(),
              testing::ElementsAre("- EXPORT EXCEL FILE COMPLETED -\n" + env.Path("u.xls")));
  // This route closes the window itself after a successful run, which the default route does not
  // do.
  EXPECT_EQ(closed, 1);
  const std::string d = env.Dump("u.xls");
  EXPECT_THAT(d, HasSubstr("sheet Journal 1"));
  EXPECT_THAT(d, HasSubstr("sheet Sheet4"));
  EXPECT_THAT(d, HasSubstr("B2 text 31/10/2012"));  // typed like a person: a date text stays text
  EXPECT_THAT(d, HasSubstr("C2 number 2012.0"));
  EXPECT_THAT(d, HasSubstr("D2 text Salary"));
  // LINE order: 5000 (line 1), 5100, 2000. LN counts cells: the first of five cells of each row.
  EXPECT_THAT(d, HasSubstr("A15 number 1.0"));
  // The count runs on over the cells of the rows: five cells fill row 15 as 1 to 5, so row 16
  // starts at 6.
  EXPECT_THAT(d, HasSubstr("A16 number 6.0"));
  EXPECT_THAT(d, HasSubstr("N15 number 40.0"));
  EXPECT_THAT(d, HasSubstr("N17 number 50.0"));
  // On the credit line AMT+ gives the amount without a sign and AMT gives it as negative.
  EXPECT_THAT(d, HasSubstr("T17 number 150.5"));
  EXPECT_THAT(d, HasSubstr("U17 number -150.5"));
  // A leading quote marks the entry as text, as in Excel, and is not part of the value. Without it
  // 007 would become the number 7.
  EXPECT_THAT(d, HasSubstr("V15 text 007"));
  EXPECT_THAT(d, HasSubstr("A19 text End"));
  // The footer is written after the last journal line, so a code that needs a line's account
  // leaves its cell empty.
  EXPECT_THAT(d, Not(HasSubstr("B19")));
  // S4 and T4 hold the totals of the two sides. They agree because the journal balances: 100 and
  // 50.5 against 150.5.
  EXPECT_THAT(d, HasSubstr("S4 number 150.5"));
  EXPECT_THAT(d, HasSubstr("T4 number 150.5"));
  EXPECT_FALSE(env.progress.Visible());
}

TEST(AutomationRoute, SumifFormulasNameTheDetailRowsUpToTheFooter) {
  // The layout fills just the side column N and the amount column T, which is enough for the
  // totals of the two sides.
  ProgramEnv env(Layout("UROK", {{{"D10", "N", "DR_CR", "", ""}}, {{"D11", "T", "AMT+", "", ""}}}));
  env.Generate("UROK", "u.xls");
  const std::string formulas = wbtest::Python(
      "import sys,xlrd\n"
      "b=xlrd.open_workbook(sys.argv[1])\n"
      "s=b.sheet_by_index(0)\n"
      "print(s.cell_value(3,18), s.cell_value(3,19))\n",
      {env.Path("u.xls")});
  // xlrd returns the stored results and not the text of the formulas. Its rows and columns count
  // from 0, so row 3 with columns 18 and 19 means S4 and T4. A program that does not recalculate
  // sees these values too.
  EXPECT_EQ(formulas, "150.5 150.5\n");
}

TEST(AutomationRoute, PortivanWritesItsSecondFileFromTheSecondJournal) {
  // The second file has a layout id of its own, PORTIVA2, so the two files can differ in columns.
  // The window is still run with PORTIVAN.
  ProgramEnv env(Layout("PORTIVAN", {{{"D10", "A", "ACT#", "", ""}}}) +
                 Layout("PORTIVA2", {{{"H10", "A", "ANY", "Account", ""}},
                                     {{"D10", "A", "FIELD", "GLCODE", ""}},
                                     {{"D11", "B", "FIELD", "AMOUNT", ""}},
                                     {{"D12", "C", "SNAME", "", ""}},
                                     {{"D13", "D", "ALIAS", "", ""}},
                                     {{"D14", "E", "DATE", "", ""}},
                                     {{"D15", "F", "FIX", "00", ""}},
                                     {{"D16", "G", "BATCH_NO", "", ""}}}));
  env.form->ClientCode = "PORTIVAN";
  env.form->FormShow();
  // Must come after FormShow, which sets the date to today. The fixed date then returns in E2 of
  // the second file, written as year, month and day.
  env.form->wwDBDtpPayDate->setDate(QDate(2012, 10, 28));
  env.Generate("PORTIVAN", "p1.xls", "p2.xls");
  // The two files are saved by different routines, so there are two messages with different
  // wording, in the order of the files.
  EXPECT_THAT(env.messages.Texts(),
              testing::ElementsAre("- EXPORT EXCEL FILE COMPLETED -\n" + env.Path("p1.xls"),
                                   "File successfully generated in " + env.Path("p2.xls")));
  EXPECT_THAT(env.Dump("p1.xls"), HasSubstr("A4 number 2000.0"));
  const std::string d = env.Dump("p2.xls");
  EXPECT_THAT(d, HasSubstr("A1 text Account"));
  EXPECT_THAT(d, HasSubstr("A2 number 2000.0"));
  EXPECT_THAT(d, HasSubstr("B3 number 120.0"));
  // SNAME takes the first word of the employee's name and ALIAS the rest.
  EXPECT_THAT(d, HasSubstr("C2 text TAN"));
  EXPECT_THAT(d, HasSubstr("D2 text Ah Kow"));
  EXPECT_THAT(d, HasSubstr("E2 text 2012/10/28"));
  // Unlike the other fixed digits in the first file, "00" needs no leading quote here to stay
  // text: the second file does not read its cells as typed input.
  EXPECT_THAT(d, HasSubstr("F2 text 00"));
  EXPECT_THAT(d, HasSubstr("G2 text B7"));
}

TEST(AutomationRoute, TemplateNamedByExcelParameterIsTheStartingWorkbook) {
  ProgramEnv env(Layout("BUSKALE", {{{"D10", "B", "ACT#", "", ""}}}));
  {
    workbook::Workbook tpl;
    tpl.AddSheet("Upload").SetText(0, 0, "Header from template");
    tpl.Save(env.Path("tpl.xls"), 2);
  }
  db::Query q(env.data_module->AdsConnection1);
  // The blanks around the path are stored on purpose. They must be trimmed, or the template would
  // not be found.
  q.SetSql("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('BUSKALE','EXCEL',' " +
           env.Path("tpl.xls") + " ')");
  q.ExecSQL();
  // The table was opened before the row was inserted, so it is closed and opened again to make it
  // read the new row.
  env.glpara->Close();
  env.glpara->Open();
  env.Generate("BUSKALE", "b.xls");
  const std::string d = env.Dump("b.xls");
  // The template's sheet was called Upload and appears as "Journal 1", so the sheet is renamed
  // while its cells stay. The details start below the template's heading, on row 2.
  EXPECT_THAT(d, HasSubstr("sheet Journal 1"));
  EXPECT_THAT(d, HasSubstr("A1 text Header from template"));
  EXPECT_THAT(d, HasSubstr("B2 number 2000.0"));
}

TEST(AutomationRoute, FailureMidRoutineClosesTheProgressAndWritesNoFile) {
  ProgramEnv env(Layout("PERVA", {{{"D10", "A", "FIELD", "NO_SUCH_COLUMN", ""}}}));
  int closed = 0;
  env.form->OnClose = [&] { ++closed; };
  env.Generate("PERVA", "p.xls");
  ASSERT_EQ(env.messages.Records().size(), 1u);
  EXPECT_EQ(env.messages.Records()[0].kind, ui::MessageKind::kError);
  EXPECT_FALSE(env.progress.Visible());
  EXPECT_FALSE(std::filesystem::exists(env.Path("p.xls")));
  EXPECT_EQ(closed, 0);  // the window stays for another attempt
  // The next press starts on a fresh workbook.
  env.form->ClientCode = "GUMRA";
  // The name of the failed run is still in the window, so this press writes p.xls, now with
  // another layout. It works only if the failed run left no half-built workbook behind.
  env.form->Button1Click();
  EXPECT_TRUE(std::filesystem::exists(env.Path("p.xls")));
}

TEST(DefaultWorkbook, CodesAndRowsOfTheDefaultLayout) {
  // The header rows use the code X, which has no meaning, so each cell shows the last text of its
  // row. The code UNKNOWN in the details has no such text and stands for a misspelt code.
  ProgramEnv env(Layout("GUMRB", {{{"H10", "A1", "X", "", "Account"}},
                                  {{"H11", "B1", "X", "", "Desc"}},
                                  {{"D10", "A", "ACT#", "", ""}},
                                  {{"D11", "B", "DESCC", "", ""}},
                                  {{"D12", "C", "ACTC", "", ""}},
                                  {{"D13", "D", "CST", "", ""}},
                                  {{"D14", "E", "DR", "", ""}},
                                  {{"D15", "F", "CR", "", ""}},
                                  {{"D16", "G", "LOC", "", ""}},
                                  {{"D17", "H", "CSTDR", "", ""}},
                                  {{"D18", "I", "DMY", "", ""}},
                                  {{"D19", "J", "COMID", "", ""}},
                                  {{"D20", "K", "UNKNOWN", "", ""}}}) +
                 "UPDATE OUTGL_D SET \"FORMAT\"='yyyymmdd' WHERE FIELDTYPE='D18';");
  env.form->CompanyId = "CID9";
  env.Generate("GUMRB", "g.xls");
  EXPECT_THAT(env.messages.Texts(),
              testing::ElementsAre("File successfully generated in " + env.Path("g.xls")));
  const std::string d = env.Dump("g.xls");
  EXPECT_THAT(d, HasSubstr("A1 text Account"));
  EXPECT_THAT(d, HasSubstr("A2 text 2000"));
  EXPECT_THAT(d, HasSubstr("B2 text Salary Payable"));
  EXPECT_THAT(d, HasSubstr("B3 text CLEARANCE"));
  EXPECT_THAT(d, HasSubstr("C2 text 2000"));
  EXPECT_THAT(d, HasSubstr("C3 text 99999"));
  EXPECT_THAT(d, HasSubstr("D3 text C01"));
  // In this layout amounts are texts with two decimals. The credit line has no entry in E, where
  // the template route would write a 0.
  EXPECT_THAT(d, HasSubstr("E3 text 100.00"));
  EXPECT_THAT(d, Not(HasSubstr("E2 ")));
  EXPECT_THAT(d, HasSubstr("F2 text 150.50"));
  EXPECT_THAT(d, HasSubstr("G3 text 007"));
  EXPECT_THAT(d, HasSubstr("H3 text Finance"));
  EXPECT_THAT(d, Not(HasSubstr("H4 ")));
  // DMY gives the last day of the run's month in the row's own format, so October 2012 with
  // yyyymmdd reads 20121031.
  EXPECT_THAT(d, HasSubstr("I2 text 20121031"));
  EXPECT_THAT(d, HasSubstr("J2 text CID9"));
  // An unknown code leaves its cell empty here. The template route and the employee journal write
  // "ERRR" for the same mistake, so the routes cannot share this step without changing a file.
  EXPECT_THAT(d, Not(HasSubstr("K2")));
  EXPECT_THAT(d, Not(HasSubstr("A5 ")));  // the other user's line is not written
}

TEST(DefaultWorkbook, GumraStartsItsDetailsOnTheHeaderRow) {
  ProgramEnv env(Layout("GUMRA", {{{"H10", "A1", "X", "", "Account"}},
                                  {{"H11", "B1", "X", "", "Kept"}},
                                  {{"D10", "A", "ACT#", "", ""}}}));
  env.Generate("GUMRA", "g.xls");
  const std::string d = env.Dump("g.xls");
  // The first detail row falls on the header's row, so account 2000 replaces the title "Account".
  // B1 survives because no detail column writes to B.
  EXPECT_THAT(d, HasSubstr("A1 text 2000"));
  EXPECT_THAT(d, HasSubstr("B1 text Kept"));
}

// ---- fixed-column workbooks ----

// The journal of user U3 (the tests switch the run to U3, so the fixture's U1 and U2 lines are other
// users'): employees E1 (2 lines, balanced), E2 (1 line) and E3 (4 lines), and the second journal.
const std::string kStaff = R"SQL(
INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLDESC, AMOUNT, DEBIT, CREDIT, CHAR1, CHAR2, "LINE", EMPCODE,
                    COST_CENTRE, COST_CENTRE_DESC) VALUES
  ('U3', 'D', '5000', 'Salary', 100, 100, 0, 'E1', 'P1', 1, 'E1', 'C01', 'Finance'),
  ('U3', 'C', '2000', 'Salary Payable', 100, 0, 100, 'E1', 'P1', 2, 'E1', 'C01', 'Finance'),
  ('U3', 'D', '5100', 'CPF Employer', 1234.5, 1234.5, 0, 'E2', 'P2', 3, 'E2', 'C02', 'Sales'),
  ('U3', 'D', '5000', 'Salary', 200, 200, 0, 'E3', 'P3', 4, 'E3', 'C01', 'Finance'),
  ('U3', 'D', '5100', ' cpf employer ', 1234.4, 1234.4, 0, 'E3', 'P3', 5, 'E3', 'C01', 'Finance'),
  ('U3', 'C', '2000', 'Salary Payable', 300, 0, 300, 'E3', 'P3', 6, 'E3', 'C01', 'Finance'),
  ('U3', 'D', '5200', 'Bonus', 10.25, 10.25, 0, 'E3', 'P3', 7, 'E3', 'C01', 'Finance');
ALTER TABLE GLCOST2 ADD COLUMN "EMP_NAME" CHAR(40) NOT NULL DEFAULT '';
INSERT INTO GLCOST2 (USERID, DEBIT_CREDIT, GLCODE, GLDESC, AMOUNT, EMPCODE, EMP_NAME, CHAR1) VALUES
  ('U3', 'D', '5000', 'Salary', 1234.5, 'E2', 'Lim', 'X2'),
  ('U3', 'C', '2000', 'Salary Payable', 1234.5, 'E2', 'Lim', 'X2'),
  ('U3', 'D', '5100', 'CPF Employer', 10, 'E1', 'Tan', 'X1');
)SQL";

// A window on kStaff and the given rows, run as user U3 in the given month.
std::unique_ptr<ProgramEnv> StaffRun(const std::string& rows = {}, int month = 10) {
  // The user is changed after the environment is built and before the run. The lines of the other
  // users stay in the tables, so a routine that forgets to filter by user fails these tests.
  auto env = std::make_unique<ProgramEnv>(kStaff + rows, "ACME", 2012, month);
  env->data_module->CallerParams.UserId = "U3";
  return env;
}

// Every fact stands in xlrd's reading of the workbook.
void ExpectFacts(const std::string& dump, std::initializer_list<const char*> facts) {
  // EXPECT and not ASSERT, so a single run reports the whole set of missing cells.
  for (const char* fact : facts) EXPECT_THAT(dump, HasSubstr(fact));
}

TEST(JournalHeadersWorkbook, OneHeaderPerEmployeeAndDetailsNumberedByTheirHeader) {
  const auto env = StaffRun();
  env->Generate("SELUKGL", "s.xls");
  // One progress step per header and per detail group, out of the number of headers.
  EXPECT_EQ(env->progress.Messages(), std::vector<std::string>(6, "Progressing... Please Wait"));
  EXPECT_EQ(env->progress.ProgressMax, 3);
  EXPECT_FALSE(env->progress.Visible());
  EXPECT_THAT(env->messages.Texts(),
              testing::ElementsAre("File successfully generated in " + env->Path("s.xls")));
  const std::string d = env->Dump("s.xls");
  // E1 balances: 0 in R.
  ExpectFacts(d, {"sheet Journal_Headers rows=4 cols=24",
                  "A2 text 000001 ",
                  "A3 text 000002 ",
                  "A4 text 000003 ",
                  "B2 text  fmt",
                  "F2 text 2012 ",
                  "G2 number 10.0 ",
                  "J2 text Salary on October ",
                  "K2 number 100.0 ",
                  "L2 number 100.0 ",
                  "N2 text 05/11/2012 ",
                  "R2 number 0.0 ",
                  "W2 number 2.0 ",
                  "X2 text 2 ",
                  "K3 number 1234.5 ",
                  "L3 number 0.0 ",
                  "R3 number 1234.5 ",
                  "W3 number 1.0 ",
                  "X3 text 1 ",
                  "K4 number 1444.65 ",
                  "L4 number 300.0 ",
                  "R4 number 1144.65 ",
                  "W4 number 4.0 ",
                  "X4 text 4 ",
                  "sheet Journal_Details rows=8 cols=27",
                  "A2 text 000001 ",
                  "A3 text 000001 ",
                  "A4 text 000002 ",
                  "A5 text 000003 ",
                  "A8 text 000003 ",
                  "C2 text 1 ",
                  "C8 text 7 ",
                  "F3 text 2000 ",
                  "H3 number 100.0 ",
                  "K4 number 1234.5 ",
                  "O2 text 05/11/2012 ",
                  "R2 number 10.0 ",
                  "T8 text Bonus ",
                  "U4 text P2 ",
                  "V2 text 05/11/2012 ",
                  "AA8 text  fmt"});
  // The fixture's own lines belong to other users and must not reach either sheet.
  EXPECT_THAT(d, Not(HasSubstr("Other user")));
  EXPECT_THAT(d, Not(HasSubstr("999")));
}

TEST(JournalHeadersWorkbook, MonthIsTextBeforeOctoberAndLinesWithoutEmployeeAreTheFirstGroupInBothSheets) {
  struct Case {
    int month;
    const char* header_month;
    const char* detail_month;
    const char* month_name;
  };
  // March has one digit and is written as the text "03" to keep its zero; December is written as a
  // number. The change comes at October, the first month with two digits.
  const Case cases[] = {{3, "G2 text 03 ", "R2 text 03 ", "Salary on March"},
                        {12, "G2 number 12.0 ", "R2 number 12.0 ", "Salary on December"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    // Two more lines have an employee code of nothing and of two blanks. They must count as one
    // group: 5 and 6 give 11 on a single header with two lines, and E1 to E3 move up to numbers 2
    // to 4.
    const auto env = StaffRun(
        "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT, DEBIT, CHAR1, \"LINE\") VALUES "
        "('U3', 'D', '6000', 5, 5, '', 8), ('U3', 'D', '6000', 6, 6, '  ', 9);",
        c.month);
    env->Generate("SELUKGL", "s.xls");
    const std::string d = env->Dump("s.xls");
    // Both sheets have a cell A2, so the dump is cut where the second sheet begins. Without the
    // cut a value in one sheet could satisfy a check meant for the other.
    const size_t details = d.find("sheet Journal_Details");
    ASSERT_NE(details, std::string::npos);
    const std::string headers = d.substr(0, details);
    const std::string lines = d.substr(details);
    EXPECT_THAT(headers, HasSubstr(c.header_month));
    EXPECT_THAT(headers, HasSubstr(c.month_name));
    EXPECT_THAT(lines, HasSubstr(c.detail_month));
    // The lines without an employee (blank and empty alike) open both sheets as group 000001.
    EXPECT_THAT(headers, HasSubstr("A2 text 000001 "));
    EXPECT_THAT(headers, HasSubstr("K2 number 11.0 "));
    EXPECT_THAT(headers, HasSubstr("W2 number 2.0 "));
    EXPECT_THAT(headers, HasSubstr("A5 text 000004 "));
    EXPECT_THAT(headers, Not(HasSubstr("A6 ")));
    EXPECT_THAT(lines, HasSubstr("A2 text 000001 "));
    EXPECT_THAT(lines, HasSubstr("H2 number 5.0 "));
    EXPECT_THAT(lines, HasSubstr("A3 text 000001 "));
    EXPECT_THAT(lines, HasSubstr("A4 text 000002 "));  // E1, its header's number
    // Nine lines fill rows 2 to 10, and the last belongs to E3, header 000004. The same order of
    // groups in both sheets is what makes a detail point to its header.
    EXPECT_THAT(lines, HasSubstr("A10 text 000004 "));
    EXPECT_THAT(lines, Not(HasSubstr("000000")));
  }
}

// The run is started as VORT2 but takes its rows from VORT3. VORT2 gets one row of its own, which
// must not be used, so that a mix-up shows. The parameter replaces the column of D12 for the tests
// with a bad cell.
std::string Vort3(const char* cell_c = "C") {
  return Layout("VORT3", {{{"D10", "A", "EMPCODE", "", ""}},
                          {{"D11", "B ", "ACT#", "", ""}},  // stored with a trailing blank
                          {{"D12", cell_c, "AMT-", "", ""}},
                          {{"D13", "D", "JNDT", "", ""}},
                          {{"D14", "E", "FIELD", "EMP_NAME", ""}},
                          {{"D15", "F", "FIX", "K1", ""}},
                          {{"D16", "G", "DR_CR", "", ""}},
                          {{"D17", "H", "NOSUCH", "", ""}}}) +
         Layout("VORT2", {{{"D10", "I", "FIX", "own row", ""}}});
}

TEST(EmployeeJournalWorkbook, TextsOfTheSecondJournalByEmployeeThenGlCode) {
  struct Case {
    const char* name;
    const char* user;
    const char* rows;
    std::vector<std::string> facts;
    std::vector<std::string> absent;
  };
  // E1 comes first, then the two lines of E2 by account: 2000 is the credit and gives -1234.50,
  // 5000 the debit. Without a JNDT parameter the date cell stays empty, and a user without lines
  // still gets a workbook with its fifteen titles.
  const Case cases[] = {
      {"lines",
       "U3",
       "",
       {"sheet Order rows=4 cols=15", "A1 text EMPID ", "D1 text Doc Date ", "O1 text XREF3 ", "A2 text E1 ",
        "B2 text 5100 ", "C2 text 10.00 ", "D2 text 31/10/2012 ", "E2 text Tan ", "F2 text K1 ", "G2 text D ",
        "H2 text ERRR ", "A3 text E2 ", "B3 text 2000 ", "C3 text -1234.50 ", "B4 text 5000 ",
        "C4 text 1234.50 "},
       {"own row", "I2", "-120", "120.00"}},
      {"no journal date", "U3", "DELETE FROM GLPARA WHERE \"KEY\" = 'JNDT';", {"C2 text 10.00 "}, {"D2"}},
      {"no lines", "U9", "", {"sheet Order rows=1 cols=15", "O1 text XREF3 "}, {"A2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto env = StaffRun(Vort3() + c.rows);
    env->data_module->CallerParams.UserId = c.user;
    env->Generate("VORT2", "e.xls");
    EXPECT_THAT(env->messages.Texts(),
                testing::ElementsAre("File successfully generated in " + env->Path("e.xls")));
    // The routine works under another layout id while it runs, so the window's own id has to be
    // back afterwards, or the next press would take another route.
    EXPECT_EQ(env->form->ClientCode, "VORT2");
    const std::string d = env->Dump("e.xls");
    for (const std::string& fact : c.facts) EXPECT_THAT(d, HasSubstr(fact));
    for (const std::string& fact : c.absent) EXPECT_THAT(d, Not(HasSubstr(fact)));
  }
}

TEST(EmployeeJournalWorkbook, BadLayoutRowsStopBeforeAnythingIsWritten) {
  struct Case {
    std::string rows;
    const char* error;
  };
  // The bad cells are no letters, a digit before the letter, a digit after it, and IW, which is
  // one column past the last one of an .xls sheet. In the last case the blanks around the column
  // name are trimmed before it is looked up and reported.
  const Case cases[] = {
      {Vort3(""), "Layout VORT3 row D12: the cell \"\" is not a column from A to IV."},
      {Vort3("1C"), "Layout VORT3 row D12: the cell \"1C\" is not a column from A to IV."},
      {Vort3("C2"), "Layout VORT3 row D12: the cell \"C2\" is not a column from A to IV."},
      {Vort3("IW"), "Layout VORT3 row D12: the cell \"IW\" is not a column from A to IV."},
      {Layout("VORT3", {{{"D10", "A", "FIX", "x", ""}}, {{"D11", "B", "FIELD", " NO_COLUMN ", ""}}}),
       "Layout VORT3 row D11: GLCOST2 has no column \"NO_COLUMN\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const auto env = StaffRun(c.rows);
    env->Generate("VORT2", "e.xls");
    ASSERT_EQ(env->messages.Records().size(), 1u);
    EXPECT_EQ(env->messages.Records()[0].kind, ui::MessageKind::kError);
    EXPECT_THAT(env->messages.Records()[0].text, HasSubstr(c.error));
    EXPECT_FALSE(std::filesystem::exists(env->Path("e.xls")));
    // The id must be put back after a failure as well, not just at the end of a good run.
    EXPECT_EQ(env->form->ClientCode, "VORT2");
  }
}

// The same row check guards the detail blocks of the layouts built before.
TEST(ExportProgramDispatch, ADetailRowWithoutAColumnStopsEveryLayoutRoutine) {
  // The three layouts stand for the default, the four-header and the automation route. The first
  // row is good and the second holds a cell address instead of a column, so the check has to cover
  // more than the first row.
  for (const char* layout : {"GUMRB", "BRUNALKO", "PERVA"}) {
    SCOPED_TRACE(layout);
    ProgramEnv env(Layout(layout, {{{"D10", "A", "ACT#", "", ""}}, {{"D11", "B7", "ACT#", "", ""}}}));
    env.Generate(layout, "g.xls");
    ASSERT_EQ(env.messages.Records().size(), 1u);
    EXPECT_EQ(env.messages.Records()[0].text,
              "Layout " + std::string(layout) + " row D11: the cell \"B7\" is not a column from A to IV.");
    EXPECT_FALSE(std::filesystem::exists(env.Path("g.xls")));
    EXPECT_FALSE(env.progress.Visible());
  }
}

TEST(EmployeeJournalWorkbook, TheLastColumnIsIv) {
  // IV is column 256, where an .xls sheet ends. The small letters show that the case of the column
  // does not matter.
  const auto env = StaffRun(Layout("VORT3", {{{"D10", "iv", "EMPCODE", "", ""}}}));
  env->Generate("VORT2", "e.xls");
  EXPECT_THAT(env->Dump("e.xls"), HasSubstr("IV2 text E1 "));
}

TEST(GlReportWorkbook, PostingLinesWithCpfEmployerInWholeDollars) {
  const auto env = StaffRun();
  env->Generate("OLUK", "o.xls");
  EXPECT_THAT(env->messages.Texts(),
              testing::ElementsAre("File successfully generated in " + env->Path("o.xls")));
  const std::string d = env->Dump("o.xls");
  // Ordered by GLDESC: " cpf employer ", "Bonus", "CPF Employer", "Salary", "Salary", "Salary Payable" x2.
  ExpectFacts(d, {"sheet GLREPORT rows=8 cols=14",
                  "A1 text Debit/Credit ",
                  "K1 text Profit Centre/Interoder ",
                  "N1 text City(One time) ",
                  "A2 text Debit ",
                  "B2 text 05/11/12 ",
                  "C2 text SGD ",
                  "D2 text 5100 ",
                  "E2 text P3 ",
                  "F2 text E3 ",
                  "G2 number 1234.0 ",
                  "H2 text cpf employer ",
                  "I2 text  fmt",
                  "J2 text E3 ",
                  "K2 text Finance ",
                  "G3 number 10.25 ",
                  "G4 number 1235.0 ",
                  "H4 text CPF Employer ",
                  "A7 text Credit ",
                  "G7 number 100.0 "});
  EXPECT_THAT(d, Not(HasSubstr("L2 ")));
  EXPECT_THAT(d, Not(HasSubstr("Other user")));
}

TEST(GlReportWorkbook, PostingDateAndCurrencyFromTheCompanyParameters) {
  struct Case {
    const char* name;
    std::string rows;
    const char* date;
    const char* currency;
  };
  // A missing and an empty POSTDATE both fall back to the computed date. The currency is treated
  // differently: a missing row gives SGD, whereas an empty one is taken at its word and leaves the
  // cell blank.
  const Case cases[] = {
      {"no rows", "", "B2 text 05/11/12 ", "C2 text SGD "},
      {"empty rows", Param("ACME", "POSTDATE", "") + Param("ACME", "CUR", ""), "B2 text 05/11/12 ",
       "C2 text  fmt"},
      {"given", Param("ACME", "POSTDATE", "15/10/2012") + Param("ACME", "CUR", " USD "), "B2 text 15/10/12 ",
       "C2 text USD "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto env = StaffRun(c.rows);
    env->Generate("OLUK", "o.xls");
    const std::string d = env->Dump("o.xls");
    EXPECT_THAT(d, HasSubstr(c.date));
    EXPECT_THAT(d, HasSubstr(c.currency));
  }
}

TEST(GlReportWorkbook, APostingDateThatIsNoDateStopsBeforeAnythingIsWritten) {
  // The parameter is expected as day, month and year with slashes. A value that cannot be read
  // must stop the run, because the fallback date would put the postings on a day nobody chose.
  const auto env = StaffRun(Param("ACME", "POSTDATE", "2012-31-10"));
  env->Generate("OLUK", "o.xls");
  ASSERT_EQ(env->messages.Records().size(), 1u);
  EXPECT_EQ(env->messages.Records()[0].kind, ui::MessageKind::kError);
  EXPECT_THAT(env->messages.Records()[0].text, HasSubstr("2012-31-10"));
  EXPECT_FALSE(std::filesystem::exists(env->Path("o.xls")));
  EXPECT_FALSE(env->progress.Visible());
}

// Time cards (LINE 7, E2) of 2 lines and (LINE 3, E1) of 3 lines; the other users' lines share LINE 3.
const std::string kCards = R"SQL(
INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT, CHAR1, CHAR2, "LINE", EMPCODE, COST_CENTRE,
                    COST_CENTRE_DESC) VALUES
  ('U3', 'D', '5000', 1.5, 'K7', 'T7', 7, 'E2', 'C07', 'Project 7'),
  ('U3', 'D', '5100', 2, 'K7', 'T7', 7, 'E2', 'C07', 'Project 7'),
  ('U3', 'D', '5000', 10, 'K3', 'T3', 3, 'E1', 'C03', 'Project 3'),
  ('U3', 'D', '5100', 20, 'K3', 'T3', 3, 'E1', 'C03', 'Project 3'),
  ('U3', 'D', '5200', 30.25, 'K3', 'T3', 3, 'E1', 'C03', 'Project 3'),
  ('U2', 'D', '5000', 77, 'K3', 'T3', 3, 'E1', 'C03', 'Project 3');
)SQL";

TEST(TimeCardWorkbook, CardsByLineThenEmployeeAndTheirDetailLinesNumberedAcross) {
  struct Case {
    std::string rows;
    const char* date;
  };
  // REFD is stored under the layout id. Without it the date cell is still written, as an empty
  // text.
  const Case cases[] = {{Param("SELUK", "REFD", "31/10/2012"), "C2 text 31/10/2012 "}, {"", "C2 text  fmt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    auto env = std::make_unique<ProgramEnv>(kCards + c.rows);
    env->data_module->CallerParams.UserId = "U3";
    env->Generate("SELUK", "t.xls");
    EXPECT_THAT(env->messages.Texts(),
                testing::ElementsAre("File successfully generated in " + env->Path("t.xls")));
    const std::string d = env->Dump("t.xls");
    EXPECT_THAT(d, HasSubstr(c.date));
    // The cards follow the line number, 3 before 7, although 7 was stored first. Card 3 sums 10,
    // 20 and 30.25 to 60.25, and card 7 gives 3.5. The line of user U2 has the same card and
    // employee, so without the filter the sum would be 137.25. The details count on across cards:
    // card 7 starts at 4, and column B is that number times 100.
    ExpectFacts(d, {"sheet TimeCard rows=3 cols=9",
                    "A1 text Sequence Number fmt=General font=0000FF fill=FFFF00",
                    "I1 text Currency fmt=General font=0000FF fill=FFFF00",
                    "A2 number 1.0 ",
                    "B2 text 3 ",
                    "D2 text E1 ",
                    "E2 text  fmt",
                    "F2 text  fmt",
                    "G2 number 1.0 ",
                    "H2 number 60.25 ",
                    "I2 text SGD ",
                    "A3 number 2.0 ",
                    "B3 text 7 ",
                    "D3 text E2 ",
                    "H3 number 3.5 ",
                    "sheet TimeCard_Time_Detail rows=6 cols=13",
                    "M1 text Comments fmt=General font=0000FF fill=FFFF00",
                    "A2 number 1.0 ",
                    "B2 number 100.0 ",
                    "C2 text 3 ",
                    "D2 text C03 ",
                    "E2 text Project 3 ",
                    "F2 text T3 ",
                    "G2 number 2.0 ",
                    "H2 number 1.0 ",
                    "I2 number 10.0 ",
                    "J2 number 10.0 ",
                    "K2 text 5000 ",
                    "L2 text K3 ",
                    "M2 text  fmt",
                    "I4 number 30.25 ",
                    "A5 number 4.0 ",
                    "B5 number 400.0 ",
                    "C5 text 7 ",
                    "A6 number 5.0 ",
                    "B6 number 500.0 ",
                    "J6 number 2.0 "});
    EXPECT_THAT(d, Not(HasSubstr("77.0")));
    EXPECT_THAT(d, Not(HasSubstr("A7 ")));
  }
}

// Whatever the routine, a blank name or a cancel in the progress window leaves no file and no
// completion message; a normal run saves and says so.
TEST(ExportProgramFiles, BlankNameAndCancelLeaveNoFileAndNoCompletion) {
  struct Case {
    const char* layout;
    const char* name;  // "" for a blank name
    bool cancel;
    std::vector<std::string> messages;
  };
  // OLUK builds its workbook in a routine of its own and PERVA takes the automation route, so both
  // ways of saving are covered. A cancel says nothing, because the user already knows.
  const Case cases[] = {
      {"OLUK", "", false, {"File path cannot blank"}},
      {"OLUK", "o.xls", true, {}},
      {"OLUK", "o.xls", false, {"File successfully generated in "}},
      {"PERVA", "", false, {"File path cannot blank"}},
      {"PERVA", "o.xls", true, {}},
      {"PERVA", "o.xls", false, {"- EXPORT EXCEL FILE COMPLETED -\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " '" + c.name + "' cancel=" + std::to_string(c.cancel));
    const auto env = StaffRun(Layout("PERVA", {{{"D10", "A", "ACT#", "", ""}}}));
    int closed = 0;
    env->form->OnClose = [&] { ++closed; };
    // The cancel comes at the first progress step, while the workbook is being built and nothing
    // has been saved.
    if (c.cancel) env->progress.CancelAfter(1);
    env->form->ClientCode = c.layout;
    env->form->Edit1->setText(QString::fromStdString(*c.name ? env->Path(c.name) : std::string("  ")));
    env->form->Button1Click();
    ASSERT_EQ(env->messages.Texts().size(), c.messages.size())
        << testing::PrintToString(env->messages.Texts());
    for (size_t i = 0; i < c.messages.size(); ++i) {
      // The warning stands alone, while a completion text is followed by the full path.
      const std::string expected =
          c.messages[i] == "File path cannot blank" ? c.messages[i] : c.messages[i] + env->Path(c.name);
      EXPECT_EQ(env->messages.Texts()[i], expected);
    }
    const bool saved = !c.messages.empty() && c.messages[0] != "File path cannot blank";
    EXPECT_EQ(std::filesystem::exists(env->Path("o.xls")), saved);
    EXPECT_FALSE(env->progress.Visible());
    EXPECT_FALSE(glexport::HasCurrentWorkbook());
    // The window closes by itself in one case only, a saved run on the automation route. After a
    // blank name or a cancel it stays open so that the user can try again.
    EXPECT_EQ(closed, c.layout == std::string("PERVA") && saved ? 1 : 0);
    if (saved) continue;
    // The next press starts afresh and writes its file.
    env->form->Edit1->setText(QString::fromStdString(env->Path("o.xls")));
    env->form->Button1Click();
    EXPECT_TRUE(std::filesystem::exists(env->Path("o.xls")));
  }
}

}  // namespace
