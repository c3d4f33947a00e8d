// The Preview and Export run: build outcomes, the error, trial and journal reports, the totals and the
// table of export routes.
#include "gldialog/run_handler.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include "gldialog/qrjn_dialog.h"
#include "gldialog/qrjn_test_env.h"
#include "platform/db/query.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "support/test_paths.h"

namespace {

using gldialog::BuildOutcome;
using gldialog::BuildResult;
using gldialog::Route;
using qrjntest::Column;

// Records every hand-over instead of opening windows or writing files.
class RecordingTargets : public gldialog::TRunTargets {
 public:
  // The log belongs to the caller and is held by reference: it must outlive this object, and the
  // entries of several dialogs gather in it until a test clears it.
  explicit RecordingTargets(std::vector<std::string>& calls) : calls_(calls) {}
  void ShowExportProgram(TQRJNDia& d) override {
    // A call for a dialog with neither the export flag nor a layout that opens the program leaves
    // no entry, so an empty log does not prove that this method was not called.
    if (d.ExportFlag || gldialog::OpensExportProgram(d.GLID)) calls_.push_back("ExportProgram");
  }
  void WriteUploadFile(TQRJNDia&, char mode) override {
    // The mode stands between the brackets: 'H' is logged as "Upload[H]", and a blank mode as
    // "Upload[ ]" with the blank kept.
    calls_.push_back(std::string("Upload[") + mode + "]");
  }
  bool WriteTabPayrollFile(TQRJNDia&, const std::string& path) override {
    calls_.push_back("TabFile");
    // The path varies with the temporary folder, so it is kept apart and the log entry stays the
    // constant "TabFile".
    tab_file = path;
    return true;
  }
  void RunGLListing(TQRJNDia&) override { calls_.push_back("GLListing"); }
  void CallExportLibrary(TQRJNDia&) override { calls_.push_back("POVAK8"); }
  void RunExactProgram(TQRJNDia&) override { calls_.push_back("EXACT"); }
  // Tally checks are counted and not logged, so a test that expects an empty log still passes when
  // the run makes one.
  void CheckClaimTally(TQRJNDia&) override { ++claim_tallies; }
  int claim_tallies = 0;
  std::string tab_file;  // where the tab-separated payroll file was to go

 private:
  std::vector<std::string>& calls_;
};

// Top of the first text a component placed on the first page; -1 when it placed none.
double TopOf(const report::Document& doc, const std::string& component) {
  const report::Page first = doc.PageAt(0);
  for (const auto& t : first.texts)
    if (t.component == component) return t.rect.top;
  return -1;
}

// The components' texts stand one under the other in the given order on the first page.
void ExpectTopToBottom(const report::Document& doc, const std::vector<std::string>& components) {
  for (size_t i = 0; i < components.size(); ++i) {
    // This check is needed beside the comparison below: a missing component has top -1, which
    // would pass as standing above the next one.
    EXPECT_GE(TopOf(doc, components[i]), 0) << components[i] << " printed nothing";
    if (i > 0) {
      // Tops grow down the page and the comparison is strict, so two components on the same height
      // fail. Comparing neighbours is enough to prove the order of the whole list.
      EXPECT_LT(TopOf(doc, components[i - 1]), TopOf(doc, components[i]))
          << components[i - 1] << " above " << components[i];
    }
  }
}

std::string Lines() {
  return db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/gldialog/run_lines.sql");
}

class RunTest : public ::testing::Test {
 protected:
  RunTest() : db_(qrjntest::DialogDb()), env_(*db_) {
    // Previews write their PDF files into the environment's temporary folder, where the tests that
    // read the printed text look for them.
    report::SetScriptedPreviewFolder(env_.dir.path().string());
  }

  // A shown dialog of company whose build posts the fixture lines (and optionally an unmapped item).
  std::unique_ptr<TQRJNDia> Dialog(const std::string& company, BuildResult result = {}) {
    // The company is set before the dialog is made and shown, because both steps work from the
    // shared data module.
    env_.data_module->CompanyCode = company;
    auto d = env_.MakeDialog();
    // The map has to be in place before FormShow so that the show already works with it. An empty
    // map leaves the dialog's own in force.
    if (!drives_.empty()) d->Drives = drives_;
    d->FormShow();
    // The fake builds below write the shared rows themselves: the user's earlier rows go first, as a real
    // build's publish replaces them.
    if (d->DataGL1) d->DataGL1->EmptyWorkTablesWithoutBuild();
    d->Targets = std::make_unique<RecordingTargets>(calls_);
    // result is captured by value because the parameter is gone by the time a button is clicked.
    // The fixture is captured through this, so the dialog must not run a build after the test
    // object ends.
    d->BuildJournal = [this, result](TQRJNDia& dialog) {
      ++builds_;
      Exec(Lines());
      // An unmapped item is imitated by one more row of USER1 with a blank GLCODE and no amounts,
      // together with the UnmappedStop flag. The fixture lines are written in this case too, so
      // the routes after the error report have data to work on.
      if (result.Outcome == BuildOutcome::kUnmappedStop) {
        Exec("INSERT INTO GLCOST (USERID, DEBIT_CREDIT, EMPCODE, GLCODE) VALUES ('USER1', 'X', 'ALW99', '')");
        dialog.UnmappedStop = 1;
      }
      return result;
    };
    return d;
  }
  void Exec(const std::string& sql) { env_.connection().ExecScript(sql); }
  std::vector<std::string> PrintedNames(const TQRJNDia& d) const {
    std::vector<std::string> names;
    for (const auto& p : d.PrintedReports) names.push_back(p.Name);
    return names;
  }
  // The count comes back as text. After one fake build USER1 has "4" and USER2 "1"; the second
  // user is there to show that a run leaves the lines of others alone.
  std::string UserRows(const std::string& user) {
    return Column(env_.connection(), "SELECT COUNT(*) AS V FROM GLCOST WHERE USERID='" + user + "'");
  }

  // Members are built in declaration order and env_ connects to the folder of *db_, so db_ has to
  // stay above env_.
  std::unique_ptr<db::Fixture> db_;
  qrjntest::DialogEnv env_;
  std::vector<std::string> calls_;
  int builds_ = 0;
  sys::DriveMap drives_;  // the drive map of the next dialog (empty: the settings file's)
};

TEST_F(RunTest, PreviewPrintsTheJournalWhoseTotalsAreTheUsersDebitsAndCredits) {
  auto d = Dialog("BARE");
  d->BitBtn2Click(d->BitBtn2);
  ASSERT_EQ(PrintedNames(*d), std::vector<std::string>{"ppReport1"});
  // USER1's debit lines are 1000.25 and 500.00, together 1500.25, and the two credit lines mirror
  // them. USER2's line would change the totals if the run failed to filter by user.
  EXPECT_EQ(d->TotalDebit, sys::Currency::Parse("1500.25"));
  EXPECT_EQ(d->TotalCredit, sys::Currency::Parse("1500.25"));
  const report::Document& doc = d->PrintedReports[0].Doc;
  EXPECT_EQ(doc.TextsOf("ppDBCalcDR"), std::vector<std::string>{"1500.25"});
  EXPECT_EQ(doc.TextsOf("ppDBCalcCR"), std::vector<std::string>{"1500.25"});
  // Debits blank on credit lines and credits on debit lines; the other user's line is not there.
  EXPECT_EQ(doc.TextsOf("ppReport1DBText5"), (std::vector<std::string>{"1000.25", "500.00"}));
  EXPECT_EQ(doc.TextsOf("ppReport1DBText6"), (std::vector<std::string>{"1000.25", "500.00"}));
  EXPECT_EQ(doc.TextsOf("ppReport1Label8"), std::vector<std::string>{"Payroll Test"});
  EXPECT_EQ(doc.TextsOf("plbl1"), std::vector<std::string>{"Query : All"});
  EXPECT_EQ(doc.TextsOf("ppLabel81"), std::vector<std::string>{" Period : 201207 ( Full Month)"});
  EXPECT_TRUE(calls_.empty());
  // 15 is the number of the last row of the route table, the one taken when no earlier row
  // matches.
  EXPECT_EQ(d->LastRoute, 15);
  EXPECT_TRUE(d->BitBtn2->isEnabled());
  EXPECT_TRUE(d->BitBtn3->isEnabled());
}

TEST_F(RunTest, CurrencyLineShowsTheIsoCode) {
  auto d = Dialog("ACME");
  // Without these two rows neither ACME's export flag nor its trial balance setting takes part,
  // which leaves the plain journal preview.
  Exec("DELETE FROM GLPARA WHERE CODE='ACME' AND \"KEY\" IN ('EXPORT','TRIAL_BALANCE')");
  d->BitBtn2Click(d->BitBtn2);
  ASSERT_FALSE(d->PrintedReports.empty());
  EXPECT_EQ(d->PrintedReports[0].Doc.TextsOf("ppLabelCURR"), std::vector<std::string>{"CURRENCY : SGD"});
}

TEST_F(RunTest, JournalHeadingLinesStandInTheirOrderAboveTheColumnTitles) {
  auto d = Dialog("ACME");
  Exec("DELETE FROM GLPARA WHERE CODE='ACME' AND \"KEY\" IN ('EXPORT','TRIAL_BALANCE')");
  d->BitBtn2Click(d->BitBtn2);
  ASSERT_EQ(PrintedNames(*d), std::vector<std::string>{"ppReport1"});
  const report::Document& doc = d->PrintedReports[0].Doc;
  // The order is checked twice: first by the positions in the generated document, then below by
  // the lines of the written PDF, which also shows that headings do not share a line.
  ExpectTopToBottom(doc, {"ppReport1Label8", "ppReport1Company", "ppReport1Title", "ppLabel81", "plbl1",
                          "ppLabelCURR", "ppDBCalcNoLabel", "ppDBCalcNo"});
  // Read back from the PDF: each heading on a line of its own, in this order, the column titles below.
  const std::string pdf = (env_.dir / "journal.pdf").string();
  report::WritePdf(doc, pdf);
  std::string text;
  ASSERT_EQ(testsupport::RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &text), 0);
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Lines of nothing but spaces are dropped, so the index of a heading does not depend on how much
  // vertical space pdftotext reproduces.
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
  const std::vector<std::string> expected = {"Payroll Test",
                                             "Acme Pte Ltd",
                                             "PAYROLL ACCOUNTING ENTRIES REPORT",
                                             "Period : 201207 ( Full Month)",
                                             "Query : All",
                                             "CURRENCY : SGD",
                                             "DR-AMOUNT"};
  // There may be more lines than expected, since the journal's entries follow. Asserting the
  // minimum here keeps the loop below from reading past the end of lines.
  ASSERT_GE(lines.size(), expected.size()) << text;
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << "line " << i << ": " << lines[i] << "\n"
                                                             << text;
  // The date and the page number are printed to the right on the first two heading lines, which is
  // why the loop above searches within a line and does not compare whole lines.
  EXPECT_NE(lines[0].find("Date :"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("Page 1 of 1"), std::string::npos) << lines[1];
}

// Every built-in report heads each page with the system label from the shared data module's record, the
// company's name from the payroll year's parameter row, its title, the period, the date and "Page N of M",
// and prints its column titles below them.
TEST_F(RunTest, ReportHeadingsNameSystemCompanyPeriodDateAndPageAboveTheColumnTitles) {
  auto d = Dialog("BARE");
  // The dialog's own copy gets a different name on purpose: if a heading were read from it and not
  // from the data module, the check for "Payroll Test" would fail.
  d->CallerParams.SystemName = "Dialog copy";
  struct Case {
    report::Report* report;
    std::string prefix;  // of the company, date and page components
    // The positions matter: the checks below take index 0 as the system label and index 2 as the
    // period, with the title between them. Column titles, where a case lists them, come after.
    std::vector<std::string> top_to_bottom;
  };
  // The prefix is given apart from the report because the two need not agree: ppSubReportGLSUM
  // names its components ppGLSUM..., and ppReportKESTOLHEADCOUNT names them ppHeadcount....
  const std::vector<Case> cases = {
      {&d->ppReport1, "ppReport1", {"ppReport1Label8", "ppReport1Title", "ppLabel81", "ppDBCalcNoLabel"}},
      {&d->ppReport3, "ppReport3", {"ppReport3Label8", "ppReport3Title", "ppReport3Period", "ppReport3No"}},
      {&d->ppReportA4,
       "ppReportA4",
       {"ppReportA4Label8", "ppReportA4Title", "ppReportA4Period", "ppReportA4NoLabel"}},
      {&d->ppReport_OTH, "ppReport_OTH", {"ppReport_OTHLabel8", "ppLabel112", "ppReport_OTHPeriod"}},
      {&d->prprtERROR,
       "prprtERROR",
       {"prprtERRORLabel8", "prprtERRORTitle", "prprtERRORPeriod", "prprtERRORNoLabel"}},
      {&d->ppReportGLCHECK,
       "ppReportGLCHECK",
       {"ppReportGLCHECKLabel8", "ppReportGLCHECKTitle", "ppReportGLCHECKPeriod", "ppGLCHECKLabelEMPCODE"}},
      {&d->ppSubReportGLSUM,
       "ppGLSUM",
       {"ppGLSUMLabel8", "ppGLSUMTitle", "ppGLSUMPeriod", "ppGLSUMLabelCOST_CENTRE"}},
      {&d->ppReportCheck,
       "ppReportCheck",
       {"ppReportCheckLabel8", "ppReportCheckTitle", "ppReportCheckPeriod", "ppReportCheckLabel"}},
      {&d->ppReportKESTOLHEADCOUNT,
       "ppHeadcount",
       {"ppHeadcountLabel8", "ppHeadcountTitle", "ppHeadcountPeriod", "ppHeadcountEmpLabel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    std::vector<std::string> order = c.top_to_bottom;
    // The company goes in right after the system label, in a copy, so the indexes into
    // c.top_to_bottom used below still hold. The order checked becomes system, company, title,
    // period, column titles.
    order.insert(order.begin() + 1, c.prefix + "Company");
    // The checking report alone: its summary section would add a page.
    std::vector<report::Report*> sections = std::exchange(c.report->Sections, {});
    const report::Document doc = c.report->Generate();
    c.report->Sections = sections;
    ExpectTopToBottom(doc, order);
    EXPECT_EQ(doc.TextsOf(c.top_to_bottom[0]), std::vector<std::string>{"Payroll Test"});
    EXPECT_EQ(doc.TextsOf(c.prefix + "Company"), std::vector<std::string>{"Acme Pte Ltd"});
    EXPECT_EQ(doc.TextsOf(c.top_to_bottom[2]), std::vector<std::string>{" Period : 201207 ( Full Month)"});
    EXPECT_EQ(doc.TextsOf(c.prefix + "DateLabel"), std::vector<std::string>{"Date :"});
    // The printed date changes from day to day, so the test settles for its being printed exactly
    // once.
    EXPECT_EQ(doc.TextsOf(c.prefix + "Date").size(), 1u);
    EXPECT_EQ(doc.TextsOf(c.prefix + "Page"), std::vector<std::string>{"Page 1 of 1"});
  }
}

// A database whose payroll year has no company name is named by the company code.
TEST_F(RunTest, HeadingsNameTheCompanyCodeWhenThePayrollYearHasNoName) {
  // The two ways of having no name are a blank COMPANY and no row for the year. They run in this
  // order because the second removes the row that the first one updates.
  for (const char* sql : {"UPDATE PAYPARA1 SET COMPANY='' WHERE \"YEAR\"='2012'",
                          "DELETE FROM PAYPARA1 WHERE \"YEAR\"='2012'"}) {
    SCOPED_TRACE(sql);
    Exec(sql);
    auto d = Dialog("BARE");
    EXPECT_EQ(d->ppReport1.Generate().TextsOf("ppReport1Company"), std::vector<std::string>{"BARE"});
  }
}

TEST_F(RunTest, UnmappedItemsPrintTheErrorReportAndStop) {
  auto d = Dialog("BARE", {BuildOutcome::kUnmappedStop, {}});
  // Export is pressed here, so the empty log further down shows that the error report takes the
  // place of the upload file.
  d->BitBtn2Click(d->BitBtn3);
  ASSERT_EQ(PrintedNames(*d), std::vector<std::string>{"prprtERROR"});
  const report::Document& doc = d->PrintedReports[0].Doc;
  EXPECT_EQ(d->PrintedReports[0].Caption, "Checking Report");
  const auto items = doc.TextsOf("prprtERRORItem");
  EXPECT_NE(std::find(items.begin(), items.end(), "ALW99"), items.end());
  // The four fixture lines of USER1 and the added ALW99 row make five; USER2's line is not listed.
  EXPECT_EQ(doc.TextsOf("prprtERRORItem").size(), 5u);  // every line of the user, the unmapped one included
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(d->BitBtn3->isEnabled());
}

TEST_F(RunTest, UnmappedItemsOfLayoutVozStillOpenTheExportProgram) {
  // VOZ needs an ID row of its own, because a run of a company without one ends with "GLID not
  // found". For this layout the unmapped stop prints the error report and then still hands over,
  // unlike BARE above.
  Exec("INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('VOZ', 1, 'ID', 'VOZ')");
  auto d = Dialog("VOZ", {BuildOutcome::kUnmappedStop, {}});
  d->BitBtn2Click(d->BitBtn2);
  EXPECT_EQ(PrintedNames(*d), std::vector<std::string>{"prprtERROR"});
  EXPECT_EQ(calls_, std::vector<std::string>{"ExportProgram"});
}

struct FailureCase {
  const char* name;
  BuildResult result;
  std::vector<std::string> messages;
};

class BuildFailureTest : public RunTest, public ::testing::WithParamInterface<FailureCase> {};

// Both buttons are tried with a fresh dialog each time, since a build that did not finish must end
// the run in the same way for a preview and for an export.
TEST_P(BuildFailureTest, NeverReachesTotalsPreviewOrExport) {
  for (bool export_pressed : {false, true}) {
    env_.messages.Clear();
    auto d = Dialog("BARE", GetParam().result);
    d->BitBtn2Click(export_pressed ? d->BitBtn3 : d->BitBtn2);
    EXPECT_TRUE(d->PrintedReports.empty());
    EXPECT_TRUE(calls_.empty());
    // The totals and the route are still at their starting values, zero and 0, which shows that
    // the run ended before either was worked out.
    EXPECT_EQ(d->TotalDebit, sys::Currency());
    EXPECT_EQ(d->LastRoute, 0);
    EXPECT_EQ(env_.messages.Texts(), GetParam().messages);
    EXPECT_TRUE(d->BitBtn2->isEnabled());
    EXPECT_TRUE(d->BitBtn3->isEnabled());
  }
}

// A failed build has its message shown to the user; a cancelled one ends without a message, as the
// user asked for it.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, BuildFailureTest,
    ::testing::Values(FailureCase{"Failed", {BuildOutcome::kFailed, "Undefined Line#"}, {"Undefined Line#"}},
                      FailureCase{"Cancelled", {BuildOutcome::kCancelled, {}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The run works on the dialog's datasets and fields: while it is under way nothing closes the dialog
// and its Close and Setup buttons are off; both come back on every way out of the run.
TEST_F(RunTest, DialogStaysOpenWhileARunIsUnderWayAndClosesAfterIt) {
  struct Exit {
    const char* name;
    std::function<BuildResult()> build;
    bool stops_with_progress_up;  // a failing build leaves its progress window up; the run closes it
  };
  // These are the four ways out of a build: a normal result, a failure result, a cancel and an
  // exception. The buttons have to come back after each, so code that restores them cannot sit on
  // the normal path alone.
  const std::vector<Exit> exits = {
      {"done", [] { return BuildResult{}; }, false},
      {"failed",
       [] {
         return BuildResult{BuildOutcome::kFailed, "Undefined Line#"};
       },
       true},
      {"cancelled",
       [] {
         return BuildResult{BuildOutcome::kCancelled, {}};
       },
       false},
      {"raised", []() -> BuildResult { throw std::runtime_error("disk I/O error"); }, true},
  };
  for (const Exit& exit : exits) {
    SCOPED_TRACE(exit.name);
    auto d = Dialog("BARE");
    d->show();
    bool close_enabled = true;
    bool setup_enabled = true;
    bool visible = false;
    // The replacement build is a probe: it runs inside the click handler and so sees the dialog in
    // the middle of a run. Capturing by reference works because the click returns before these
    // locals go out of scope.
    d->BuildJournal = [&](TQRJNDia& dialog) {
      close_enabled = dialog.BitBtn1->isEnabled();
      setup_enabled = dialog.BitBtn4->isEnabled();
      // Esc, close() and reject() are separate ways to end a Qt dialog, so all three are tried
      // before visibility is read once. If one of them got through, visible would be false.
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&dialog, &esc);
      dialog.close();
      dialog.reject();
      visible = dialog.isVisible();
      // The window is raised just before the failure or exception, so nothing in the build itself
      // can take it down again and the run has to.
      if (exit.stops_with_progress_up) env_.progress.ShowProgress(4, "Process GL... ");
      return exit.build();
    };
    d->BitBtn2Click(d->BitBtn2);
    EXPECT_FALSE(close_enabled);
    EXPECT_FALSE(setup_enabled);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(d->BitBtn1->isEnabled());
    EXPECT_TRUE(d->BitBtn4->isEnabled());
    // The other two builds never raise the progress window here, so checking it for them would
    // prove nothing.
    if (exit.stops_with_progress_up) {
      EXPECT_FALSE(env_.progress.Visible());
    }
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(d.get(), &esc);
    EXPECT_FALSE(d->isVisible()) << "Esc closes the dialog once the run is over";
  }
}

TEST_F(RunTest, BuildErrorRaisedInsideTheBuildIsShownAndEndsTheRun) {
  auto d = Dialog("BARE");
  // The return type is spelled out because a lambda that only throws is deduced to return void,
  // which does not fit BuildJournal.
  d->BuildJournal = [](TQRJNDia&) -> BuildResult {
    throw std::runtime_error("Unable to locate cost centre!");
  };
  d->BitBtn2Click(d->BitBtn2);
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"Unable to locate cost centre!"});
  EXPECT_TRUE(d->PrintedReports.empty());
}

TEST_F(RunTest, MissingGlidRaisesAndLeavesTheButtonsUsable) {
  auto d = Dialog("BARE");
  // The rows are deleted after the dialog was shown, and the click still notices it: the run looks
  // up the layout id afresh at its start.
  Exec("DELETE FROM GLPARA WHERE CODE='BARE'");
  // The inner handler checks the text and throws again, because EXPECT_THROW looks at the type of
  // an exception but not at its message.
  EXPECT_THROW(
      {
        try {
          d->BitBtn2Click(d->BitBtn2);
        } catch (const std::exception& e) {
          EXPECT_STREQ(e.what(), "BARE GLID not found !");
          throw;
        }
      },
      std::exception);
  // The missing id is found before the build, so no lines are written for a company whose layout
  // is unknown.
  EXPECT_EQ(builds_, 0);
  EXPECT_TRUE(d->BitBtn2->isEnabled());
}

TEST_F(RunTest, TrialCheckPrintsTheCheckingReportAndRemovesOnlyTheUsersLines) {
  auto d = Dialog("ACME");  // TRIAL_BALANCE "Y"
  d->CheckBoxTrial->setChecked(true);
  // The handler is called by hand because setChecked does not emit Qt's clicked signal.
  d->CheckBoxTrialClick();
  d->BitBtn2Click(d->BitBtn2);
  ASSERT_EQ(PrintedNames(*d), (std::vector<std::string>{"ppReportGLCHECK"}));
  const report::Document& doc = d->PrintedReports[0].Doc;
  EXPECT_EQ(doc.TextsOf("ppDBCalcDebit"), (std::vector<std::string>{"1000.25", "500.00"}));
  EXPECT_TRUE(doc.TextsOf("ppLabel13").empty());  // each employee balances
  // The summary prints thousands separators, 1,500.25, while the journal prints the same amount as
  // 1500.25, so the expected texts of the two reports cannot be shared.
  EXPECT_EQ(doc.TextsOf("ppGLSUMGrandDR"), std::vector<std::string>{"1,500.25"});
  // The trial lines go once the report has been made. The document checked above is kept with the
  // dialog and does not need the rows any more.
  EXPECT_EQ(UserRows("USER1"), "0");
  EXPECT_EQ(UserRows("USER2"), "1");
  EXPECT_TRUE(calls_.empty());
}

// The summary by cost centre and its grand total close the checking report in the same preview and PDF
// (they were a second preview), and its pages count in every page's "Page N of M".
TEST_F(RunTest, CheckingReportEndsWithItsSummaryAndGrandTotalInOnePdf) {
  auto d = Dialog("ACME");
  d->CheckBoxTrial->setChecked(true);
  d->CheckBoxTrialClick();
  d->BitBtn2Click(d->BitBtn2);
  ASSERT_EQ(PrintedNames(*d), (std::vector<std::string>{"ppReportGLCHECK"}));
  const report::Document& doc = d->PrintedReports[0].Doc;
  // One page comes from the checking report and one from its summary. Both "of 2" texts depend on
  // the pages being counted after the summary has been joined on.
  ASSERT_EQ(doc.PageCount(), 2);
  EXPECT_EQ(doc.TextsOf("ppReportGLCHECKPage"), std::vector<std::string>{"Page 1 of 2"});
  EXPECT_EQ(doc.TextsOf("ppGLSUMPage"), std::vector<std::string>{"Page 2 of 2"});
  std::vector<std::string> last_page;
  for (const auto& t : doc.PageAt(doc.PageCount() - 1).texts) last_page.push_back(t.component);
  EXPECT_NE(std::find(last_page.begin(), last_page.end(), "ppGLSUMGrandDR"), last_page.end());

  int pdfs = 0;
  for (const auto& e : std::filesystem::directory_iterator(env_.dir.path()))
    pdfs += e.path().extension() == ".pdf";
  // A single PDF proves that there was one preview, and it also makes PdfTextIn below unambiguous,
  // as that helper keeps one file however many there are.
  EXPECT_EQ(pdfs, 1);
  const auto text = qrjntest::PdfTextIn(env_.dir.path());
  ASSERT_TRUE(text);
  std::vector<std::string> pages;
  std::istringstream in(*text);
  // pdftotext ends each page with a form feed, so splitting there gives one string per page. A
  // piece of nothing but blanks and line breaks is not counted as a page.
  for (std::string page; std::getline(in, page, '\f');)
    if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
  ASSERT_EQ(pages.size(), 2u) << *text;
  for (size_t i = 0; i < pages.size(); ++i) {
    // The first four headings must repeat on both pages, and the last one follows the loop: index
    // 0 expects "Page 1 of 2" and index 1 "Page 2 of 2".
    for (const std::string& heading : {std::string("Payroll Test"), std::string("Acme Pte Ltd"),
                                       std::string("Period : 201207 ( Full Month)"), std::string("Date :"),
                                       "Page " + std::to_string(i + 1) + " of 2"})
      EXPECT_NE(pages[i].find(heading), std::string::npos) << "page " << i + 1 << ": " << heading << "\n"
                                                           << pages[i];
  }
  EXPECT_NE(pages[0].find("GL Checking Report"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("By Summary"), std::string::npos) << pages[1];
  EXPECT_NE(pages[1].find("Grand Total"), std::string::npos) << pages[1];
  EXPECT_NE(pages[1].find("1,500.25"), std::string::npos) << pages[1];
}

TEST_F(RunTest, TrialCheckMarksAnEmployeeWhoseSidesDifferInRed) {
  auto d = Dialog("ACME");
  // The extra cent gives E002 debits of 500.01 against credits of 500.00, while E001 still
  // balances. One cent is the smallest difference that two decimals can show, so the check allows
  // no tolerance.
  d->BuildJournal = [this](TQRJNDia&) {
    Exec(Lines() +
         "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, EMPCODE, DEBIT, AMOUNT) VALUES "
         "('USER1', 'D', 'E002', 0.01, 0.01);");
    return BuildResult{};
  };
  d->CheckBoxTrial->setChecked(true);
  d->CheckBoxTrialClick();
  d->BitBtn2Click(d->BitBtn2);
  ASSERT_FALSE(d->PrintedReports.empty());
  const report::Document& doc = d->PrintedReports[0].Doc;
  EXPECT_EQ(doc.TextsOf("ppLabel13"), std::vector<std::string>{"Entries not Balanced!"});
  int red = 0;
  // The search covers every page, because the summary adds pages. A count of exactly one also
  // shows that the balanced employee is not marked.
  for (int i = 0; i < doc.PageCount(); ++i)
    for (const auto& t : doc.PageAt(i).texts)
      if (t.component == "ppLabel13" && t.color == report::kRed) ++red;
  EXPECT_EQ(red, 1);
}

TEST_F(RunTest, PerEmployeeCheckOfBalancedLinesOnlyInforms) {
  auto d = Dialog("BARE");  // no TRIAL_BALANCE row
  d->CheckBoxTrial->setChecked(true);
  // Without a TRIAL_BALANCE row the ticked box leads to the per-employee check and not to the
  // checking report. The lines are removed all the same, though nothing was printed.
  d->BitBtn2Click(d->BitBtn2);
  EXPECT_TRUE(d->PrintedReports.empty());
  EXPECT_EQ(env_.messages.Texts(),
            std::vector<std::string>{"Trial balance checking is OK. No invalid record found!"});
  EXPECT_EQ(UserRows("USER1"), "0");
  EXPECT_EQ(UserRows("USER2"), "1");
}

TEST_F(RunTest, PerEmployeeCheckListsTheEmployeesThatDoNotBalance) {
  auto d = Dialog("BARE");
  // E001 ends with credits of 1000.26 against debits of 1000.25 and is listed; E002 has 500.00 on
  // both sides and is left out.
  d->BuildJournal = [this](TQRJNDia&) {
    Exec(Lines() +
         "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, EMPCODE, CREDIT) VALUES ('USER1', 'C', 'E001', 0.01);");
    return BuildResult{};
  };
  d->CheckBoxTrial->setChecked(true);
  d->BitBtn2Click(d->BitBtn2);
  ASSERT_EQ(PrintedNames(*d), std::vector<std::string>{"ppReportCheck"});
  EXPECT_EQ(d->PrintedReports[0].Doc.TextsOf("ppReportCheckName"), std::vector<std::string>{"E001"});
}

TEST_F(RunTest, UnmappedItemsPrintTheErrorReportThenTheTrialRouteTakesTheLines) {
  Exec(
      "INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('VOZ', 1, 'ID', 'VOZ'), "
      "('VOZ', 2, 'TRIAL_BALANCE', 'Y')");
  for (const char* company : {"ACME", "VOZ"}) {
    SCOPED_TRACE(company);
    calls_.clear();
    // The trial route removes USER1's lines but not USER2's. Without this delete the second
    // company's build would add USER2's line again, and the count below would be "2".
    Exec("DELETE FROM GLCOST");
    auto d = Dialog(company, {BuildOutcome::kUnmappedStop, {}});
    d->CheckBoxTrial->setChecked(true);
    d->CheckBoxTrialClick();
    d->BitBtn2Click(d->BitBtn2);
    // With the trial box ticked, an unmapped stop does not end the run after the error report: the
    // checking report follows it in the same run.
    EXPECT_EQ(PrintedNames(*d), (std::vector<std::string>{"prprtERROR", "ppReportGLCHECK"}));
    EXPECT_EQ(UserRows("USER1"), "0");
    EXPECT_EQ(UserRows("USER2"), "1");
    // The trial route ends the run: no Export Program for VOZ, no totals.
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(d->TotalDebit, sys::Currency());
    EXPECT_TRUE(d->BitBtn2->isEnabled());
  }
}

TEST_F(RunTest, ClaimTallyErrorIsShownAndTheTrialRouteStillRuns) {
  class FailingTally : public RecordingTargets {
   public:
    using RecordingTargets::RecordingTargets;
    void CheckClaimTally(TQRJNDia&) override { throw std::runtime_error("no such column: ERAMT"); }
  };
  auto d = Dialog("BARE", {BuildOutcome::kUnmappedStop, {}});
  // The recorder installed by Dialog is replaced before the click and writes to the same log. Its
  // exception comes out of the run's build block, where the run catches it and shows its text.
  d->Targets = std::make_unique<FailingTally>(calls_);
  d->CheckBoxTrial->setChecked(true);
  d->BitBtn2Click(d->BitBtn2);
  // The rest of the build block, the error report included, is skipped.
  EXPECT_TRUE(PrintedNames(*d).empty());
  // The messages stand in the order of the steps: the tally fails first, then the trial check
  // finds every employee balanced. The added ALW99 row has no amounts, so it does not upset the
  // balance.
  EXPECT_EQ(env_.messages.Texts(),
            (std::vector<std::string>{"no such column: ERAMT",
                                      "Trial balance checking is OK. No invalid record found!"}));
  EXPECT_EQ(UserRows("USER1"), "0");
}

TEST_F(RunTest, ExportLibraryThatCannotBeLoadedIsShownAndTheRunGoesOnToTheRouting) {
  class NoLibrary : public RecordingTargets {
   public:
    using RecordingTargets::RecordingTargets;
    void CallExportLibrary(TQRJNDia& d) override {
      // The attempt is logged before the exception is thrown, so the log can show that the library
      // was tried and what followed it.
      RecordingTargets::CallExportLibrary(d);
      throw std::runtime_error("Unable to load DLL");
    }
  };
  Exec("INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('DROMIK', 1, 'ID', 'DROMIK')");
  auto d = Dialog("DROMIK");
  d->Targets = std::make_unique<NoLibrary>(calls_);
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"Unable to load DLL"});
  // The totals, the route and the upload file all come after the library call, so these values
  // show that its failure ended only that one step.
  EXPECT_EQ(d->TotalDebit, sys::Currency::Parse("1500.25"));
  EXPECT_EQ(d->LastRoute, 15);
  EXPECT_EQ(calls_, (std::vector<std::string>{"POVAK8", "Upload[ ]"}));
}

// DAVRI2's program came from the working folder, and its failure to start and its exit code went
// unseen: an Export could end with no file and no message.
TEST_F(RunTest, ExportProgramStartsFromTheProgramFolderAndItsFailureIsAnError) {
  const std::filesystem::path folder = env_.dir / "programs";
  std::filesystem::create_directory(folder);
  const std::string program = (folder / "EXACT.exe").string();
  env_.data_module->ProgramFolderSetting = folder.string();
  auto d = Dialog("BARE");
  struct Case {
    const char* script;  // nullptr: no program there
    std::string error;
  } cases[] = {
      {nullptr, "The export program " + program + " could not be run: No such file or directory."},
      {"#!/bin/sh\nexit 3\n", "The export program " + program + " ended with exit code 3."},
      {"#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    if (c.script != nullptr) {
      // The temporary stream is closed at the end of the statement. The script has to be complete
      // and no longer open for writing before it is started.
      std::ofstream(program) << c.script;
      // A newly written file has no execute permission, and the start would fail for that reason
      // instead of reaching the script's exit code.
      std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    std::string error;
    try {
      // The real TRunTargets is called here, not the recorder the dialog holds, so a process is
      // actually started.
      gldialog::TRunTargets().RunExactProgram(*d);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    // error stays empty when nothing is thrown, which is what the last case expects of a program
    // that ends with code 0.
    EXPECT_EQ(error, c.error);
  }
  std::ifstream args(folder / "args.txt");
  std::string text((std::istreambuf_iterator<char>(args)), {});
  // The script puts a bar after each argument it receives, so the text shows their number and
  // order: database folder, company, user. An argument split at a blank would show up as an extra
  // bar.
  EXPECT_EQ(text, d->DataModule.AdsConnection1.ConnectPath() + "|" + d->CompanyCode + "|" +
                      d->CallerParams.UserId + "|");
}

TEST_F(RunTest, ExportFinalStepClosesTheProgressWindow) {
  auto d = Dialog("BARE");
  // The fixture's build is copied before the member is overwritten, so the new function can call
  // it; calling d->BuildJournal from inside would call itself.
  auto build = d->BuildJournal;
  d->BuildJournal = [this, build](TQRJNDia& dialog) {
    env_.progress.ShowProgress(4, "Processing");
    return build(dialog);
  };
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(calls_, std::vector<std::string>{"Upload[ ]"});
  // The build leaves the window up and returns normally, so it is up to the export's last step to
  // take it down.
  EXPECT_FALSE(env_.progress.Visible());
}

TEST_F(RunTest, ExportOfAPlainLayoutWritesOneUploadFile) {
  auto d = Dialog("BARE");
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(calls_, std::vector<std::string>{"Upload[ ]"});
  EXPECT_TRUE(d->PrintedReports.empty());
}

TEST_F(RunTest, ExportWithTheExportFlagOpensTheExportProgramBeforeAnyFile) {
  auto d = Dialog("ACME");  // EXPORT "YES", FORMAT "CSV"
  // The trial balance setting is removed so that the export flag decides. ACME's CSV format would
  // match row 6 by itself, but the flag matches row 1 first, so no upload file is written.
  Exec("DELETE FROM GLPARA WHERE CODE='ACME' AND \"KEY\"='TRIAL_BALANCE'");
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(calls_, std::vector<std::string>{"ExportProgram"});
  EXPECT_EQ(d->LastRoute, 1);
}

TEST_F(RunTest, ExportOfLayoutMirWritesHeaderThenDetailFile) {
  auto d = Dialog("MIR");
  d->BitBtn2Click(d->BitBtn3);
  // The header file has to be handed over before the detail file. The log keeps the order of the
  // calls, so swapping the two fails here.
  EXPECT_EQ(calls_, (std::vector<std::string>{"Upload[H]", "Upload[D]"}));
  EXPECT_FALSE(d->HasHeaderLayout);
}

TEST_F(RunTest, AnArchiveFolderOfAnotherLayoutEndsWithFileExist) {
  Exec("INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('BARE', 2, 'ARCPATH', '  /tmp/arc/  ')");
  auto d = Dialog("BARE");
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"File Exist."});
  // The blanks around the stored path are trimmed. The file name is built from month and year, so
  // period 201207 gives 072012.
  EXPECT_EQ(d->ArchivePath, "/tmp/arc/");
  EXPECT_EQ(d->TabFileName, "PAYROLL072012.txt");
}

// The completion named the archive while the file went to the outbound folder, or, without one, to
// wherever the program was started from.
TEST_F(RunTest, MelkorasFileGoesWhereItsCompletionSays) {
  const std::string outbound = env_.dir.path().string() + "/out/";
  struct Case {
    const char* what;
    std::string outbpath;  // empty: no OUTBPATH row
    std::string file;
  };
  const Case cases[] = {
      {"the outbound folder", " " + outbound + " ", outbound + "PAYROLL072012.txt"},
      {"no outbound folder: the company's export folder", "",
       (env_.dir / "export").string() + "/MELKORAS/PAYROLL072012.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows are deleted and written again for each case, so that the OUTBPATH row of the first
    // does not reach the second, which tests its absence.
    Exec(
        "DELETE FROM GLPARA WHERE CODE = 'MELKORAS';"
        "INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('MELKORAS', 1, 'ID', 'MELKORAS'), "
        "('MELKORAS', 2, 'ARCPATH', '" +
        env_.dir.path().string() + "/arc/')" +
        (c.outbpath.empty() ? "" : ", ('MELKORAS', 3, 'OUTBPATH', '" + c.outbpath + "')"));
    calls_.clear();
    env_.messages.Clear();
    auto d = Dialog("MELKORAS");
    d->BitBtn2Click(d->BitBtn3);
    EXPECT_EQ(calls_, std::vector<std::string>{"TabFile"});
    // The cast holds because Dialog installed a RecordingTargets and this test does not replace
    // it. Path and message are compared with the same value, so the two cannot drift apart.
    EXPECT_EQ(static_cast<RecordingTargets&>(*d->Targets).tab_file, c.file);
    EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"Export Completed\n" + c.file});
  }
}

// MELKORAS's payroll file replaced that of an earlier run unasked. No writes nothing and says so.
TEST_F(RunTest, MelkorasFileOfAnEarlierRunIsReplacedOnlyOnYes) {
  const std::string file = (env_.dir / "export").string() + "/MELKORAS/PAYROLL072012.txt";
  Exec(
      "DELETE FROM GLPARA WHERE CODE = 'MELKORAS';"
      "INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('MELKORAS', 1, 'ID', 'MELKORAS'), "
      "('MELKORAS', 2, 'ARCPATH', '" +
      env_.dir.path().string() + "/arc/')");
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  // The file is put where the run will want to write, which makes the run ask. The recorder writes
  // nothing itself, so the file is still there for the second case and the question comes again.
  std::ofstream(file) << "earlier run";
  const std::string asked = "The file " + file + " already exists. Replace it?";
  struct Case {
    ui::Answer answer;
    std::vector<std::string> calls;
    std::string then_said;
  };
  const Case cases[] = {
      {ui::Answer::kNo, {}, "The file " + file + " was kept; nothing was written."},
      {ui::Answer::kYes, {"TabFile"}, "Export Completed\n" + file},
  };
  for (const Case& c : cases) {
    calls_.clear();
    env_.messages.Clear();
    // The answer is queued before the click because the run asks from within it and there is no
    // user to reply.
    env_.messages.QueueAnswer(c.answer);
    auto d = Dialog("MELKORAS");
    d->BitBtn2Click(d->BitBtn3);
    EXPECT_EQ(calls_, c.calls);
    EXPECT_EQ(env_.messages.Texts(), (std::vector<std::string>{asked, c.then_said}));
  }
}

TEST_F(RunTest, Davri2ExportStartsTheExternalProgram) {
  auto d = Dialog("DAVRI2");
  d->BitBtn2Click(d->BitBtn3);
  // The external program is this layout's whole export: no upload file is logged after it.
  EXPECT_EQ(calls_, std::vector<std::string>{"EXACT"});
  EXPECT_TRUE(d->BitBtn3->isEnabled());
}

TEST_F(RunTest, GLListingWithoutATemplateSettingSaysSoAndGoesOnToThePreview) {
  // The program's own GL listing; the other hand-overs recorded.
  struct ListingTargets : RecordingTargets {
    using RecordingTargets::RecordingTargets;
    // The call names the base class of the recorder explicitly, so the real listing code runs
    // while the other hand-overs are still only logged.
    void RunGLListing(TQRJNDia& d) override { gldialog::TRunTargets::RunGLListing(d); }
  };
  auto d = Dialog("ACME");  // PIVOTREP: the preview goes to the GL listing
  d->Targets = std::make_unique<ListingTargets>(calls_);
  d->BitBtn2Click(d->BitBtn2);
  // Row 13 sends the run to the GL listing. Its missing setting is reported and the journal is
  // printed afterwards, so the listing's failure does not cost the user the preview.
  EXPECT_EQ(d->LastRoute, 13);
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"unable to locate the Template setting!"});
  EXPECT_EQ(PrintedNames(*d), std::vector<std::string>{"ppReport1"});
  EXPECT_TRUE(d->BitBtn2->isEnabled());
}

TEST_F(RunTest, NoLinesGiveNoGLDataGenerated) {
  auto d = Dialog("BARE");
  // The build succeeds but writes no rows, which differs from a failed build: here the run itself
  // has to notice that there is nothing to print.
  d->BuildJournal = [](TQRJNDia&) { return BuildResult{}; };
  d->BitBtn2Click(d->BitBtn2);
  EXPECT_TRUE(d->PrintedReports.empty());
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"No GL data generated!"});
}

// A build that leaves the user only lines without an amount (another user's line has one) ends every
// route with "No GL data generated!": nothing is printed, handed over or written.
struct EmptyRunCase {
  const char* company;
  bool export_pressed;
  bool unmapped;
  std::vector<std::string> printed;
};

// GoogleTest finds this function by its name and argument type and uses it to show a case readably
// when the test fails.
void PrintTo(const EmptyRunCase& c, std::ostream* os) {
  *os << c.company << (c.export_pressed ? " Export" : " Preview") << (c.unmapped ? " unmapped" : "");
}

class EmptyRunTest : public RunTest, public ::testing::WithParamInterface<EmptyRunCase> {};

TEST_P(EmptyRunTest, SaysNoGLDataGeneratedAndNothingElse) {
  const EmptyRunCase& c = GetParam();
  // These two companies get an ID row for every case, because a run without one would raise before
  // it could find out that there is no data.
  for (const char* id : {"DROMIK", "VOZ"})
    Exec(std::string("INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('") + id + "', 1, 'ID', '" +
         id + "')");
  Exec("DELETE FROM GLPARA WHERE \"KEY\"='TRIAL_BALANCE'");
  auto d = Dialog(c.company);
  d->BuildJournal = [this, &c](TQRJNDia& dialog) {
    // USER1 does have a line, but with amounts of 0, so counting rows would not be enough. USER2's
    // 77 would hide the empty run if the amounts were not restricted to the user.
    Exec(
        "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT, DEBIT, CREDIT) VALUES "
        "('USER1', 'D', '6000', 0, 0, 0), ('USER2', 'D', '6999', 77, 77, 0)");
    if (!c.unmapped) return BuildResult{};
    dialog.UnmappedStop = 1;
    return BuildResult{BuildOutcome::kUnmappedStop, {}};
  };
  d->BitBtn2Click(c.export_pressed ? d->BitBtn3 : d->BitBtn2);
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"No GL data generated!"});
  EXPECT_TRUE(calls_.empty()) << testing::PrintToString(calls_);
  // For VOZ the error report is printed before the lack of data is found, but the Export Program
  // that normally follows it is not opened.
  EXPECT_EQ(PrintedNames(*d), c.printed);
  EXPECT_TRUE(d->BitBtn2->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    EveryRouteThatWouldWrite, EmptyRunTest,
    ::testing::Values(EmptyRunCase{"BARE", false, false, {}},  // preview
                      EmptyRunCase{"BARE", true, false, {}},   // one upload file
                      EmptyRunCase{"MIR", true, false, {}},    // header and detail files
                      EmptyRunCase{"ACME", true, false, {}},   // the export flag: Export Program
                      EmptyRunCase{"ACME", false, false, {}},  // preview, then the Export Program
                      EmptyRunCase{"DAVRI2", true, false, {}}, EmptyRunCase{"DROMIK", true, false, {}},
                      EmptyRunCase{"VOZ", false, true, {"prprtERROR"}}));

// ---- Routes that print the template journal or hand the user's lines to the Export Program.

// A client journal template: account and employee of each line, the run's debit total.
const char* const kJournalTemplate = R"(
[report]
name = ClientJournal
[band detail]
height = 5
[dbtext Acc]
field = GLCODE
rect = 0 0 30 5
[dbtext Emp]
field = EMPCODE
rect = 30 0 30 5
[band summary]
height = 5
[label TotalDR]
text = x
rect = 0 0 30 5
ongettext = ppLabel1GetText
)";

class TemplateRouteTest : public RunTest {
 protected:
  // Company's FILE row names the client template; GLCOST2 holds a summary line of each user.
  std::unique_ptr<TQRJNDia> TemplateDialog(const std::string& company, int report_type = 0) {
    // The template file and its FILE row have to exist before the dialog is made and shown, so
    // both are written before the call to Dialog.
    const std::string file = (env_.dir.path() / "journal.rtm").string();
    std::ofstream(file) << kJournalTemplate;
    // OR IGNORE keeps rows that are already there, so the helper can be called again for the same
    // company and for one whose ID row came with the fixture.
    Exec("INSERT OR IGNORE INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('" + company + "', 1, 'ID', '" +
         company + "'), ('" + company + "', 9, 'FILE', '" + file + "');");
    auto d = Dialog(company);
    auto build = d->BuildJournal;
    // The summary lines are written as part of the build, next to the detail lines. Their codes
    // start with S, so a test can tell from a GLCODE which of the two tables was read.
    d->BuildJournal = [this, build](TQRJNDia& dialog) {
      Exec(
          "INSERT INTO GLCOST2 (USERID, DEBIT_CREDIT, GLCODE, AMOUNT) VALUES ('USER1', 'D', 'S6000', "
          "1500.25), "
          "('USER2', 'D', 'S6999', 77);");
      return build(dialog);
    };
    d->wwDBComboBox2->SetItemIndex(report_type);
    return d;
  }
  // Sorting takes the order of the printed lines out of the comparison, so these tests check which
  // lines are printed and how often, not their sequence.
  static std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
  }
};

TEST_F(TemplateRouteTest, Vort2AndValdru2PreviewPrintTheUsersJournalThroughTheTemplate) {
  for (const char* company : {"VORT2", "VALDRU2"}) {
    SCOPED_TRACE(company);
    calls_.clear();
    auto d = TemplateDialog(company);
    d->BitBtn2Click(d->BitBtn2);
    EXPECT_EQ(d->LastRoute, std::string(company) == "VORT2" ? 10 : 11);
    ASSERT_EQ(PrintedNames(*d), std::vector<std::string>{"ppReportJournal"});
    const report::Document& doc = d->PrintedReports[0].Doc;
    EXPECT_EQ(Sorted(doc.TextsOf("Emp")), (std::vector<std::string>{"E001", "E001", "E002", "E002"}));
    // The template's own text for this label is "x". Finding 1500.25 shows that the handler named
    // in ongettext was connected and ran after the totals were known.
    EXPECT_EQ(doc.TextsOf("TotalDR"), std::vector<std::string>{"1500.25"});
    EXPECT_TRUE(calls_.empty());
    // The blank after the table name is essential: without it the search would also match GLCOST2.
    EXPECT_NE(d->wwTableGL.Sql().find("FROM GLCOST "), std::string::npos) << d->wwTableGL.Sql();
    EXPECT_TRUE(d->BitBtn2->isEnabled());
  }
}

TEST_F(TemplateRouteTest, Vort2PreviewOfAnotherReportTypeOpensTheExportProgramOnTheUsersSummaryLines) {
  // Report type 1 is what separates this from the test above: the route is the same row 10, but it
  // hands over summary lines and prints no journal.
  auto d = TemplateDialog("VORT2", 1);
  d->BitBtn2Click(d->BitBtn2);
  EXPECT_EQ(d->LastRoute, 10);
  EXPECT_TRUE(PrintedNames(*d).empty());
  EXPECT_EQ(calls_, std::vector<std::string>{"ExportProgram"});
  // Both datasets must have been switched to the summary table and left open, since the Export
  // Program reads from the dialog. One record in each means that USER2's line is filtered out.
  for (db::Query* q : {&d->wwTableGL, &d->wwQueryGL}) {
    EXPECT_NE(q->Sql().find("FROM GLCOST2 "), std::string::npos) << q->Sql();
    ASSERT_TRUE(q->Active());
    q->First();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("GLCODE").AsString(), "S6000");
  }
  EXPECT_TRUE(d->BitBtn3->isEnabled());
}

TEST_F(TemplateRouteTest, TemplateJournalPrintsTheUsersLinesAndOpensTheExportProgramOnlyWithTheExportFlag) {
  // The order false, true is needed: the EXPORT row added in the second pass stays in the database
  // and would spoil a later pass without the flag.
  for (bool export_flag : {false, true}) {
    SCOPED_TRACE(export_flag);
    calls_.clear();
    if (export_flag)
      Exec("INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('BARE', 3, 'EXPORT', 'YES')");
    auto d = TemplateDialog("BARE");
    d->BitBtn2Click(d->BitBtn2);
    EXPECT_EQ(d->LastRoute, 14);
    ASSERT_EQ(PrintedNames(*d), std::vector<std::string>{"ppReportJournal"});
    const report::Document& doc = d->PrintedReports[0].Doc;
    EXPECT_EQ(Sorted(doc.TextsOf("Acc")), (std::vector<std::string>{"2100", "2100", "6000", "6000"}));
    EXPECT_EQ(doc.TextsOf("TotalDR"), std::vector<std::string>{"1500.25"});
    EXPECT_EQ(calls_, export_flag ? std::vector<std::string>{"ExportProgram"} : std::vector<std::string>{});
  }
}

// ---- The route table.

struct RouteCase {
  const char* name;
  gldialog::RouteInput in;
  int number;
  Route target;
};

class RouteTableTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTableTest, FirstMatchingRowWins) {
  // The result is one whole row of the route table, so its number and its target are checked
  // together. A row moved to another place fails by number even if the target is the same.
  const gldialog::RouteRule& rule = gldialog::ChooseRoute(GetParam().in);
  EXPECT_EQ(rule.Number, GetParam().number);
  EXPECT_EQ(rule.Target, GetParam().target);
}

// The defaults mean an empty format and no flags, so a case names just the inputs that its row
// depends on.
gldialog::RouteInput In(bool exp, std::string glid, std::string format = {}, bool export_flag = false,
                        bool pivot = false, bool tmpl = false) {
  return {exp, std::move(glid), std::move(format), export_flag, pivot, tmpl};
}

// The first case matches three rows at once, 1 by flag, 5 by layout and 6 by format, and row 1
// wins by coming first. The pairs for BREKUN and for the export flag show that a row tied to
// Export is skipped on a preview and the run falls through to row 15.
INSTANTIATE_TEST_SUITE_P(
    Rows, RouteTableTest,
    ::testing::Values(
        RouteCase{"ExportFlagBeatsEveryLayout", In(true, "BREKUN", "CSV", true), 1, Route::kExportProgram},
        RouteCase{"ExportFlagOnPreviewIsNoRoute", In(false, "ANY", "", true), 15, Route::kFinalStep},
        RouteCase{"Dulmar", In(true, "DULMAR"), 2, Route::kExportProgram},
        RouteCase{"Tuk", In(true, "TUK"), 3, Route::kExportProgram},
        RouteCase{"Skolda", In(true, "SKOLDA"), 4, Route::kExportProgram},
        RouteCase{"BrekunExport", In(true, "BREKUN"), 5, Route::kUploadFile},
        RouteCase{"BrekunPreview", In(false, "BREKUN"), 15, Route::kFinalStep},
        RouteCase{"CsvFormat", In(true, "NOROUTE", "CSV"), 6, Route::kUploadFile},
        RouteCase{"Portivan", In(true, "PORTIVAN"), 7, Route::kExportProgram},
        RouteCase{"Xxx", In(true, "XXX"), 8, Route::kExportProgram},
        RouteCase{"Vort", In(true, "VORT"), 9, Route::kVortRegroup},
        RouteCase{"Vort2Preview", In(false, "VORT2"), 10, Route::kVort2Journal},
        RouteCase{"Valdru2Preview", In(false, "VALDRU2"), 11, Route::kValdru2Journal},
        RouteCase{"KyPreview", In(false, "KY"), 12, Route::kGLListing},
        RouteCase{"Pivot", In(true, "ANY", "", false, true), 13, Route::kGLListing},
        RouteCase{"Template", In(false, "ANY", "", false, false, true), 14, Route::kTemplateJournal},
        RouteCase{"Otherwise", In(true, "ANY"), 15, Route::kFinalStep}),
    [](const auto& info) { return std::string(info.param.name); });

// Three ids have a step of their own, and "ANY" shows that an id not in the list gets the plain
// file.
TEST(ExportStepTest, ByLayoutId) {
  EXPECT_EQ(gldialog::ChooseExportStep("QI"), gldialog::ExportStep::kExportLibrary);
  EXPECT_EQ(gldialog::ChooseExportStep("PLUV"), gldialog::ExportStep::kUploadHeaderDetail);
  EXPECT_EQ(gldialog::ChooseExportStep("KUV"), gldialog::ExportStep::kReferenceThenFile);
  EXPECT_EQ(gldialog::ChooseExportStep("ANY"), gldialog::ExportStep::kFile);
}

TEST(ExactProgramTest, ArgumentsAreSeparateWords) {
  // The program's path is the first word. The blanks in "/data/pay roll" and "USER 1" stay inside
  // their words without quoting, because the arguments are passed as a list and not as one command
  // line.
  EXPECT_EQ(gldialog::ExactProgramArguments("/opt/gl", "/data/pay roll", "DAVRI2", "USER 1"),
            (std::vector<std::string>{"/opt/gl/EXACT.exe", "/data/pay roll", "DAVRI2", "USER 1"}));
}

}  // namespace

namespace {

// Through the engine's own build: a period without pay items builds nothing to print.
TEST_F(RunTest, RealBuildOfAPeriodWithoutPayItemsGeneratesNoData) {
  env_.data_module->CompanyCode = "BARE";
  // Dialog() is avoided here because it would put the fixture's build in place of the real one.
  auto d = env_.MakeDialog();
  d->FormShow();
  d->Targets = std::make_unique<RecordingTargets>(calls_);
  const BuildResult result = gldialog::RunEngineBuild(*d);
  // A period without pay items counts as a finished build and not as a failure, so it is left to
  // the run to report that there is no data.
  EXPECT_EQ(result.Outcome, BuildOutcome::kDone) << result.Message;
}

// Stored template paths are Windows paths: D: of a migrated company is a folder of this machine.
class StoredTemplateTest : public RunTest {
 protected:
  StoredTemplateTest() {
    // This runs after the constructor of RunTest, so the temporary folder exists. The folder "d"
    // plays the part of drive D:.
    std::filesystem::create_directories(drive_d() / "templates");
    WriteTemplate("j.rtm", "ClientJournal");
    WriteTemplate("s.rtm", "SecondOrder");
  }
  std::filesystem::path drive_d() const { return env_.dir.path() / "d"; }
  // The report name is the one thing that differs between the two files, so the name of a loaded
  // report tells which template was read.
  void WriteTemplate(const std::string& name, const std::string& report) {
    std::ofstream(drive_d() / "templates" / name)
        << "[report]\nname = " << report << "\npaper = A4\n[group CostCentre]\n[band detail]\n"
        << "[dbtext Code]\nfield = GLCODE\n[band groupfooter CostCentre]\n";
  }
  void StoreTemplates(const std::string& company) {
    // The doubled backslashes are C++ escapes; the stored value is D:\templates\j.rtm, which with
    // D mapped leads to templates/j.rtm below drive_d().
    Exec("INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('" + company +
         "', 41, 'FILE', "
         "'D:\\templates\\j.rtm'), ('" +
         company + "', 42, 'FILE2', 'D:\\templates\\s.rtm')");
  }
};

TEST_F(StoredTemplateTest, MappedDriveLoadsTheJournalTemplateOnPreviewAndExport) {
  StoreTemplates("BARE");
  // drives_ takes effect through Dialog, which copies it before the show, so it must be set before
  // the dialog is made.
  drives_ = {{'D', drive_d().string()}};
  for (const bool export_pressed : {false, true}) {
    SCOPED_TRACE(export_pressed ? "Export" : "Preview");
    calls_.clear();
    auto d = Dialog("BARE");
    d->BitBtn2Click(export_pressed ? d->BitBtn3 : d->BitBtn2);
    EXPECT_EQ(d->ppReportJournal.Name, "ClientJournal");
    EXPECT_EQ(d->LastRoute, 14);
    EXPECT_EQ(PrintedNames(*d), std::vector<std::string>{"ppReportJournal"});
    // The template journal is row 14 for both buttons, so even Export prints it and writes no
    // upload file.
    EXPECT_TRUE(calls_.empty());
  }
  EXPECT_TRUE(env_.messages.Texts().empty());
}

TEST_F(StoredTemplateTest, UnmappedDriveNamesThePathLookedAtAndTakesTheStandardRoute) {
  StoreTemplates("BARE");
  // A map without D is used, not an empty one, since an empty one would leave the dialog's own map
  // in place. The drive letter is dropped and the rest looked up from the root, giving
  // /templates/j.rtm.
  drives_ = {{'E', drive_d().string()}};
  auto d = Dialog("BARE");
  d->BitBtn2Click(d->BitBtn2);
  EXPECT_EQ(env_.messages.Texts(),
            std::vector<std::string>{"System unable to locate Template File : /templates/j.rtm"});
  // With the template not loaded, row 14 no longer applies, so the run falls through to row 15 and
  // prints the built-in journal.
  EXPECT_EQ(d->LastRoute, 15);
  EXPECT_EQ(PrintedNames(*d), std::vector<std::string>{"ppReport1"});
}

TEST_F(StoredTemplateTest, LustaveroTakesItsOrderTemplatesThroughTheDriveMap) {
  // CODE is 8 wide: the company's rows are kept under its first eight letters.
  Exec("INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('LUSTAVER', 1, 'ID', 'LUSTAVERO')");
  StoreTemplates("LUSTAVER");
  drives_ = {{'D', drive_d().string()}};
  struct Case {
    int order_item;
    const char* report;
  };
  // Order item 0 takes the FILE template and item 2 the one from FILE2.
  for (const Case c : {Case{0, "ClientJournal"}, Case{2, "SecondOrder"}}) {
    SCOPED_TRACE(c.order_item);
    auto d = Dialog("LUSTAVERO");
    // This layout loads its template into ppReport1 itself. Clearing the name first makes sure
    // that the name read afterwards comes from the template loaded by this run.
    d->ppReport1.Name.clear();
    d->wwDBComboBox1->SetItemIndex(c.order_item);
    d->BitBtn2Click(d->BitBtn2);
    EXPECT_EQ(d->ppReport1.Name, c.report);
  }
  EXPECT_TRUE(env_.messages.Texts().empty());
}

}  // namespace

namespace {

// Company VOB's statistical journals reach the preview and the export as any build's journal does.
TEST(StatJournalRunTest, PreviewAndExportTheStatisticalJournalOfTheReportType) {
  auto db = qrjntest::DialogDb(
      db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/glengine/vob_company.sql"));
  qrjntest::DialogEnv env(*db, "VOB", "USERA");
  report::SetScriptedPreviewFolder(env.dir.path().string());
  // Month and Period are separate fields and are changed together, before MakeDialog copies the
  // record into the dialog.
  env.data_module->CallerParams.Month = 10;
  env.data_module->CallerParams.Period = 201210;
  for (const bool export_pressed : {false, true}) {
    SCOPED_TRACE(export_pressed ? "Export" : "Preview");
    std::vector<std::string> calls;
    auto d = env.MakeDialog();
    d->FormShow();
    d->Targets = std::make_unique<RecordingTargets>(calls);
    d->wwDBComboBox2->SetItemIndex(1);  // "PY50(B) All Other Leave takern ( in $)"
    d->BitBtn2Click(export_pressed ? d->BitBtn3 : d->BitBtn2);
    // No fake build is installed, so the engine builds the lines in both passes. The total is 870
    // again in the second pass, which shows that a build replaces the user's earlier lines and
    // does not add to them.
    EXPECT_EQ(d->TotalDebit, sys::Currency::Parse("870"));
    EXPECT_EQ(d->TotalCredit, sys::Currency::Parse("870"));
    if (export_pressed) {
      EXPECT_EQ(calls, std::vector<std::string>{"Upload[ ]"});
    } else {
      ASSERT_EQ(d->PrintedReports.size(), 1u);
      EXPECT_EQ(d->PrintedReports[0].Name, "ppReport1");
      EXPECT_EQ(d->PrintedReports[0].Doc.TextsOf("ppDBCalcDR"), std::vector<std::string>{"870.00"});
    }
  }
}

}  // namespace

// VORT's export regroups the user's lines in three statements; a failure after the first two must not
// leave the summed lines beside the lines they sum.
TEST_F(RunTest, VortRegroupThatFailsLeavesTheBuiltLinesAsTheyWere) {
  auto d = Dialog("VORT");
  d->wwDBComboBox2->SetItems({{"Summary", "1"}});
  d->wwDBComboBox2->SetItemIndex(0);
  // A preview is used to fill the table because VORT's regrouping belongs to the export route
  // alone, so the lines are still as the build wrote them when they are counted.
  d->BitBtn2Click(d->BitBtn2);
  const std::string built = UserRows("USER1");
  ASSERT_NE(built, "0");
  // The trigger refuses to delete lines with HEADER '*', so the regroup fails at that statement.
  // In SQLite, ABORT undoes just the failing statement and keeps the transaction open, so undoing
  // the earlier ones takes a rollback.
  Exec(
      "CREATE TRIGGER refuse_regroup BEFORE DELETE ON GLCOST WHEN OLD.HEADER = '*' "
      "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  d->BuildJournal = [](TQRJNDia&) { return BuildResult{}; };  // the lines built above stay
  // Unlike an error in the build, a database error in the regroup leaves the click handler as an
  // exception. The next two checks show that the rollback was done by then.
  EXPECT_THROW(d->BitBtn2Click(d->BitBtn3), db::Error);
  EXPECT_EQ(UserRows("USER1"), built);
  EXPECT_EQ(Column(env_.connection(), "SELECT COUNT(*) AS V FROM GLCOST WHERE HEADER = '*'"), "0");
  // Once it can, the regroup sums the same amount into fewer lines.
  const std::string sum = "SELECT SUM(AMOUNT) AS V FROM GLCOST WHERE USERID = 'USER1'";
  const std::string amount = Column(env_.connection(), sum);
  Exec("DROP TRIGGER refuse_regroup;");
  d->BitBtn2Click(d->BitBtn3);
  // The counts are turned into numbers because as texts "10" would come before "9". The comparison
  // of the sum can stay textual, as it is for equality.
  EXPECT_LT(std::stoi(UserRows("USER1")), std::stoi(built));
  EXPECT_EQ(Column(env_.connection(), sum), amount);
}

namespace {

// The run lines with one more debit line of employee E002: the journal is 25.50 short on its credit side.
constexpr const char* kExtraDebit =
    "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, COST_CENTRE, GLCODE, GLDESC, EMPCODE, GLLINE, AMOUNT, DEBIT, "
    "CREDIT) VALUES ('USER1', 'D', 'CC02', '6100', 'Allowance', 'E002', '03', 25.50, 25.50, 0)";
// The fixture's debits of 1,500.25 and the extra 25.50 make 1,525.75; the credits stay at
// 1,500.25.
constexpr const char* kDifference =
    "The journal does not balance: debit 1,525.75, credit 1,500.25, difference 25.50";
constexpr const char* kQuestion =
    "The journal does not balance: debit 1,525.75, credit 1,500.25, difference 25.50\nExport it all the "
    "same?";

class UnbalancedRunTest : public RunTest {
 protected:
  // A dialog whose build leaves the run lines and the extra debit line.
  std::unique_ptr<TQRJNDia> UnbalancedDialog(const std::string& company) {
    auto d = Dialog(company);
    // The capture copies the fixture's build before the assignment replaces it, so the wrapper
    // calls the earlier function and not itself.
    d->BuildJournal = [this, build = d->BuildJournal](TQRJNDia& dialog) {
      BuildResult result = build(dialog);
      Exec(kExtraDebit);
      return result;
    };
    return d;
  }
  // A fresh run of company whose question is answered as given.
  std::unique_ptr<TQRJNDia> RunAnswering(ui::Answer answer, const std::string& company, bool export_pressed) {
    // The trace names the answer when something fails during the run itself; it ends when this
    // function returns.
    SCOPED_TRACE(answer == ui::Answer::kYes ? "Yes" : "No");
    calls_.clear();
    env_.messages.Clear();
    env_.messages.QueueAnswer(answer);
    auto d = UnbalancedDialog(company);
    d->BitBtn2Click(export_pressed ? d->BitBtn3 : d->BitBtn2);
    return d;
  }
  // The hand-overs expected after the answer: the target on Yes, none on No.
  static std::vector<std::string> OnYes(ui::Answer answer, const std::string& target) {
    if (answer == ui::Answer::kYes) return {target};
    return {};
  }
  std::vector<ui::MessageRecord> Messages() const { return env_.messages.Records(); }
  // The text of the error listing the run previewed (pdftotext), empty when it previewed none.
  std::string ErrorListingText() {
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(env_.dir.path())) {
      // Comparing rfind at position 0 with 0 tests for a prefix. It separates the error listing
      // from the journal's PDF, which is written to the same folder.
      if (e.path().filename().string().rfind("ERROR_LOG_REPORT", 0) != 0) continue;
      EXPECT_EQ(testsupport::RunProgram({"/usr/bin/pdftotext", "-layout", e.path().string(), "-"}, &text), 0);
    }
    return text;
  }
};

TEST_F(UnbalancedRunTest, PreviewSaysTheDifferenceThenListsTheEmployeeAndItsLinesThenPrintsTheJournal) {
  auto d = UnbalancedDialog("BARE");
  d->BitBtn2Click(d->BitBtn2);
  // A preview that exports nothing gets a warning and no question, so no answer has to be queued
  // for it.
  EXPECT_EQ(Messages(), (std::vector<ui::MessageRecord>{{ui::MessageKind::kWarn, "Warning", kDifference}}));
  EXPECT_EQ(PrintedNames(*d), std::vector<std::string>{"ppReport1"});
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(d->LastBalance.Balanced());
  // The employee whose own lines differ, with those lines; E001 balances and is not named. The lines
  // are not stored in ERRORLOG, where a later run's listing would show them again.
  const std::string listing = ErrorListingText();
  // E002 has debits of 500.00 and 25.50, together 525.50, against credits of 500.00. The
  // employee's difference equals that of the whole journal because the other employee balances.
  for (const char* line : {kDifference, "Employee E002: debit 525.50, credit 500.00, difference 25.50",
                           "C 2100 line 02 Salary payable 500.00", "D 6000 line 01 Salaries 500.00",
                           "D 6100 line 03 Allowance 25.50"})
    EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
  EXPECT_EQ(listing.find("E001"), std::string::npos) << listing;
  EXPECT_EQ(Column(env_.connection(), "SELECT COUNT(*) AS V FROM ERRORLOG"), "0");
}

TEST_F(UnbalancedRunTest, ExportAsksFirstAndOnlyYesWritesTheFile) {
  for (const ui::Answer answer : {ui::Answer::kNo, ui::Answer::kYes}) {
    auto d = RunAnswering(answer, "BARE", true);
    // The export asks once and gives no separate warning, as the question already contains the
    // difference.
    EXPECT_EQ(Messages(),
              (std::vector<ui::MessageRecord>{{ui::MessageKind::kConfirm, "Confirm", kQuestion}}));
    EXPECT_EQ(calls_, OnYes(answer, "Upload[ ]"));
    EXPECT_TRUE(d->BitBtn2->isEnabled());
    EXPECT_TRUE(d->BitBtn3->isEnabled());
  }
}

// Before the totals: the external program and the export library of their companies are exports too.
TEST_F(UnbalancedRunTest, NoStopsTheExportsThatRunBeforeTheTotals) {
  Exec("INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('DROMIK', 1, 'ID', 'DROMIK')");
  for (const char* company : {"DAVRI2", "DROMIK"}) {
    SCOPED_TRACE(company);
    RunAnswering(ui::Answer::kNo, company, true);
    // One No covers the whole run: for DROMIK neither the library nor the upload file that would
    // follow it is logged.
    EXPECT_TRUE(calls_.empty());
  }
}

TEST_F(UnbalancedRunTest, PreviewThatOpensTheExportProgramAsksBeforeIt) {
  Exec("INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('VOZ', 1, 'ID', 'VOZ')");
  for (const ui::Answer answer : {ui::Answer::kNo, ui::Answer::kYes}) {
    auto d = RunAnswering(answer, "VOZ", false);
    // Here both messages appear, the warning with the preview and the question before the
    // hand-over. The journal is printed on either answer, since the question concerns the export
    // alone.
    EXPECT_EQ(env_.messages.Texts(), (std::vector<std::string>{kDifference, kQuestion}));
    EXPECT_EQ(PrintedNames(*d), std::vector<std::string>{"ppReport1"});
    EXPECT_EQ(calls_, OnYes(answer, "ExportProgram"));
  }
}

// How the rule reads the journal a build leaves: a statistical one is exempt, one that keeps its
// credits negative balances when its debits equal the credits' absolute sum.
TEST_F(RunTest, BalanceRuleReadsTheJournalAsItsBuildStoresIt) {
  using glengine::JournalNature;
  struct Case {
    const char* name;
    JournalNature nature;
    const char* lines;
    std::vector<std::string> messages;
  } cases[] = {
      {"statistical", JournalNature::kStatistical, "('D', 'H1', 40, 40, 0), ('C', 'H2', 38, 0, 38)", {}},
      {"negative credits that balance",
       JournalNature::kMoneyCreditsNegative,
       "('D', '5000', 100, 100, 0), ('C', '1000', -100, 0, -100)",
       {}},
      {"negative credits short by 10",
       JournalNature::kMoneyCreditsNegative,
       "('D', '5000', 100, 100, 0), ('C', '1000', -90, 0, -90)",
       {"The journal does not balance: debit 100.00, credit 90.00, difference 10.00\nExport it all the "
        "same?"}},
      {"positive credits read as negative ones",
       JournalNature::kMoney,
       "('D', '5000', 100, 100, 0), ('C', '1000', -100, 0, -100)",
       {"The journal does not balance: debit 100.00, credit -100.00, difference 200.00\n"
        "Export it all the same?"}},
  };
  // The last two kinds of case turn on the sign. With negative credits, -90 counts as 90 and 100 -
  // 90 leaves 10. Read as plain money, -100 stays negative and 100 - (-100) gives 200.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    env_.messages.Clear();
    // An answer is queued just where a question is expected, so none is left over when the journal
    // is accepted.
    if (!c.messages.empty()) env_.messages.QueueAnswer(ui::Answer::kNo);
    auto d = Dialog("BARE");
    d->BuildJournal = [this, &c](TQRJNDia&) {
      Exec("DELETE FROM GLCOST WHERE USERID='USER1'");
      // column1 to column5 are the names SQLite gives to the columns of a VALUES list. Selecting
      // from it puts USER1 in front of every line, so the cases need not repeat the user.
      Exec(std::string(
               "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT, DEBIT, CREDIT) SELECT 'USER1', "
               "column1, column2, column3, column4, column5 FROM (VALUES ") +
           c.lines + ")");
      return BuildResult{BuildOutcome::kDone, {}, c.nature};
    };
    d->BitBtn2Click(d->BitBtn3);
    EXPECT_EQ(env_.messages.Texts(), c.messages);
    EXPECT_EQ(calls_,
              c.messages.empty() ? std::vector<std::string>{"Upload[ ]"} : std::vector<std::string>{});
    // The nature travels from the build's result into LastBalance, also for the statistical
    // journal that is exempt from the question.
    EXPECT_EQ(d->LastBalance.Nature, c.nature);
  }
}

}  // namespace
