// The trial run end to end on a generated company: the "GL" entry, the dialog's own build and run targets,
// "Check trail balance ?" ticked and Preview pressed.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/gl_entry.h"
#include "company_gen.h"
#include "frame/secrets.h"
#include "gldialog/qrjn_dialog.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/preview.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/windows.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// "1234567.80" as the summary's "##,##0.00" shows it.
std::string Grouped(const sys::Currency& amount) {
  // The last two decimals are cut, then commas go in from the right, so positions further left
  // stay valid. "1234567.8000" becomes "1234567.80" with the point at 7; commas at 4 and then 1
  // give "1,234,567.80". The check for '-' keeps "-123.45" from becoming "-,123.45".
  std::string plain = amount.ToPlainString();
  plain = plain.substr(0, plain.size() - 2);
  for (int at = static_cast<int>(plain.find('.')) - 3; at > 0 && plain[at - 1] != '-'; at -= 3)
    plain.insert(static_cast<size_t>(at), ",");
  return plain;
}

// A test calls MakeCompany, may alter the database through Query, and then calls Run once. Run
// copies what the dialog printed into printed_, grand_ and listed_ while its hook holds the
// dialog; the tests read those, the recorded messages, the PDF folder and the database afterwards.
class TrialRun : public ::testing::Test {
 protected:
  // Seed 10: two of the eight employees have a claim.
  void MakeCompany(uint64_t seed) {
    gen::CompanyOptions options;
    options.employees = 8;
    options.seed = seed;
    summary_ = gen::MakeCompany(dir_ / "company.db", options, testsupport::SourceDir() / "schema");
    std::ofstream(dir_ / "VARDO.Ini").close();
    // Pdfs iterates this folder, and directory_iterator throws if it is absent, so it must exist
    // even for a run that prints nothing.
    fs::create_directories(dir_ / "out");
  }
  std::string PdfText(const fs::path& pdf) {
    std::string text;
    EXPECT_EQ(testsupport::RunProgram({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}, &text), 0);
    return text;
  }

  // The run user ADMIN is the configured super-user or not; the trial box is ticked and Preview pressed.
  void Run(const std::string& super_user) {
    const frame::Secrets secrets = frame::Secrets::FromValues({{"DB_PASSWORD", "db-test"},
                                                               {"TABLE_PASSWORD", "table-test"},
                                                               {"SUPER_USER_ID", super_user},
                                                               {"MASTER_USER_ID", super_user}});
    frame::ScopedSecrets use_secrets(&secrets);
    ui::ScopedService<ui::MessageService> use_messages(&messages_);
    ui::ScopedService<ui::WindowService> use_windows(&windows_);
    // Previews end up as PDF files in the folder that Pdfs lists.
    report::SetScriptedPreviewFolder((dir_ / "out").string());
    const app::GlRunValues values = app::DatabaseGlValues(dir_ / "company.db");
    ASSERT_EQ(values.UserId, "ADMIN");
    app::GlEntryHooks hooks;
    hooks.MakeProgress = [] { return std::make_unique<ui::HeadlessProgress>(); };
    hooks.DataModule.settings_file = dir_ / "VARDO.Ini";
    // Stands in for the person at the dialog. The handlers are called directly and in the order a
    // user would cause them: show, choose the pay run, tick the trial box, Preview.
    hooks.RunDialog = [&](TQRJNDia& dialog) {
      dialog.FormShow();
      dialog.RadioGroup1->SetItemIndex(app::PayRunItem(values.PayRun));
      dialog.CheckBoxTrial->setChecked(true);
      // setChecked does not emit Qt's clicked signal, so the click handler is called by hand.
      dialog.CheckBoxTrialClick();
      dialog.BitBtn2Click(dialog.BitBtn2);
      for (const auto& printed : dialog.PrintedReports) {
        printed_.push_back(printed.Name);
        if (printed.Name == "ppReportGLCHECK") {
          // Debits go in first and credits are appended, so a report with one grand total leaves
          // exactly two entries, debit then credit.
          grand_ = printed.Doc.TextsOf("ppGLSUMGrandDR");
          for (const std::string& credit : printed.Doc.TextsOf("ppGLSUMGrandCR")) grand_.push_back(credit);
        }
        if (printed.Name == "ppReportCheck") listed_ = printed.Doc.TextsOf("ppReportCheckName");
      }
    };
    hooks.AfterDialog = [](frame::TDataModule1&) {};
    app::EnterGl(values, hooks);
  }

  // The statement must return a column named V; a data change meets that with RETURNING 1 AS V.
  // Every row adds its value and a newline, so a count of zero reads "0\n" and no rows give an
  // empty string. The connection is its own and closes on return, before a following Run opens the
  // database.
  std::string Query(const std::string& sql) {
    db::Connection connection((dir_ / "company.db").string());
    connection.Connect();
    db::Query q(connection);
    q.SetSql(sql);
    q.Open();
    std::string out;
    for (q.First(); !q.Eof(); q.Next()) out += q.FieldByName("V").AsString() + "\n";
    return out;
  }
  std::vector<fs::path> Pdfs() const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir_ / "out"))
      if (e.path().extension() == ".pdf") files.push_back(e.path());
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    return files;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const auto& r : messages_.Records())
      if (r.kind == ui::MessageKind::kError) errors.push_back(r.text);
    return errors;
  }

  testsupport::TempDir dir_;
  gen::CompanySummary summary_;
  ui::ScriptedMessages messages_;
  ui::ScriptedWindows windows_;
  std::vector<std::string> printed_;
  std::vector<std::string> grand_;  // the summary's grand debit, then credit
  std::vector<std::string> listed_;
};

TEST_F(TrialRun, SuperUserGetsTheGLCheckingReportAndLosesTheLines) {
  MakeCompany(10);
  Run("ADMIN");
  EXPECT_TRUE(Errors().empty()) << testing::PrintToString(messages_.Texts());
  ASSERT_EQ(printed_, (std::vector<std::string>{"ppReportGLCHECK"}));
  const std::string total = Grouped(summary_.journal.total_debit);
  // The expected debit total serves for both sides, so this also requires the printed summary to
  // balance.
  EXPECT_EQ(grand_, (std::vector<std::string>{total, total}));
  // One file reads back: the lines, then the summary with the grand total on the last page.
  const auto pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string check = PdfText(pdfs[0]);
  EXPECT_NE(check.find("GL Checking Report"), std::string::npos);
  EXPECT_NE(check.find("Demo Trading Pte Ltd"), std::string::npos) << check;
  // Each employee's group balances, the claimants' included: their claim lines carry them.
  EXPECT_EQ(check.find("Entries not Balanced!"), std::string::npos) << check;
  // pdftotext ends each page with a form feed, the last one included. Searching from size - 2
  // skips that final feed and finds the one before the last page: in "A\fB\f" it is at 1, and the
  // page starts at 2. With a single page rfind gives npos, and adding 1 wraps to 0, the whole
  // text.
  const std::string last_page = check.substr(check.rfind('\f', check.size() - 2) + 1);
  EXPECT_NE(last_page.find("By Summary"), std::string::npos) << last_page;
  EXPECT_NE(last_page.find("Grand Total"), std::string::npos) << last_page;
  EXPECT_NE(last_page.find(total), std::string::npos) << last_page;
  // The claims of the generated company tally with their pay items.
  EXPECT_EQ(Query("SELECT COUNT(*) AS V FROM ERRORLOG WHERE MSG LIKE '%tally%'"), "0\n");
  EXPECT_EQ(Query("SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = 'ADMIN'"), "0\n");
}

TEST_F(TrialRun, ClaimThatNoLongerTalliesIsLogged) {
  MakeCompany(10);
  // The claim rises by one while its pay item stays, so the two differ. The run is still expected
  // to show no error message; the mismatch appears as exactly one ERRORLOG row.
  Query(
      "UPDATE MEDICAL SET EMPLOYER_AMOUNT = EMPLOYER_AMOUNT + 1 WHERE EMPCODE = 'E000005' RETURNING 1 AS V");
  Run("ADMIN");
  EXPECT_TRUE(Errors().empty()) << testing::PrintToString(messages_.Texts());
  EXPECT_EQ(Query("SELECT MSG AS V FROM ERRORLOG WHERE USERID = 'ADMIN' AND MSG LIKE '%tally%'"),
            "Employee# E000005 Code# MEDCLM Employer Amount is not tally with Modified pay!\n");
}

// The claims mode's lines carry their employee in a trial run: the two claimants balance on their own lines.
TEST_F(TrialRun, OtherUserGetsThePerEmployeeCheckWithEveryClaimantBalancedAndLosesOnlyTheirLines) {
  MakeCompany(10);
  // A debit of 5 with no credit, owned by another user. If the check looked beyond the run user's
  // lines, it would report X1 as unbalanced; if the cleanup did, the row would be gone at the end.
  Query(
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, EMPCODE, DEBIT, AMOUNT) VALUES ('OTHER', 'D', 'X1', 5, 5) "
      "RETURNING 1 AS V");
  // With BOSS as super-user, the run user ADMIN is an ordinary user and gets the per-employee
  // check in place of the GL Checking Report.
  Run("BOSS");
  EXPECT_TRUE(printed_.empty()) << testing::PrintToString(listed_);
  EXPECT_EQ(messages_.Texts(),
            std::vector<std::string>{"Trial balance checking is OK. No invalid record found!"});
  EXPECT_TRUE(Pdfs().empty());
  EXPECT_EQ(Query("SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = 'ADMIN'"), "0\n");
  EXPECT_EQ(Query("SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = 'OTHER'"), "1\n");
}

// A claim pay item one dollar above its claim debits that dollar more than the employee's net pay credits.
TEST_F(TrialRun, PerEmployeeCheckListsTheEmployeesWhoseLinesDoNotBalance) {
  MakeCompany(10);
  // Here the pay item changes and the claim stays, the reverse of the tally test, and this time
  // the journal lines themselves go out of balance.
  Query(
      "UPDATE P_DTRXAW SET AMOUNT = AMOUNT + 1 WHERE EMPCODE = 'E000005' AND ALLW_DED_CODE = 'MEDCLM' "
      "RETURNING 1 AS V");
  Run("BOSS");
  EXPECT_TRUE(Errors().empty()) << testing::PrintToString(messages_.Texts());
  ASSERT_EQ(printed_, std::vector<std::string>{"ppReportCheck"});
  // The other claimant, whose data is untouched, must not be listed.
  EXPECT_EQ(listed_, (std::vector<std::string>{"E000005"}));
  const auto pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string text = PdfText(pdfs[0]);
  for (const char* expected : {"Trial Balance Error", "E000005"})
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  // The trial lines are removed even when the check has found an imbalance.
  EXPECT_EQ(Query("SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = 'ADMIN'"), "0\n");
}

}  // namespace
