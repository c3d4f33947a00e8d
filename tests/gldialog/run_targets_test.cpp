// The run's own targets: the text upload file and the Export Program window, written through the run
// handler from the journal a scripted build posts, and read back.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <QPlainTextEdit>
#include <QPushButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "frame/progress.h"
#include "gldialog/qrjn_dialog.h"
#include "gldialog/qrjn_test_env.h"
#include "gldialog/run_handler.h"
#include "gldialog/viewer.h"
#include "platform/db/query.h"
#include "platform/ui/files.h"
#include "platform/ui/progress.h"
#include "platform/workbook/oracle.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// BARE: one fixed-width file (header, details, trailer). MIR: header file and detail file, the bank
// account's lines marked with the bank id. ACMEGL: the default workbook of the Export Program.
const char* const kLayouts = R"SQL(
INSERT INTO OUTGL_D (CODE, FIELDTYPE, FORMULA_CODE, COL_FROM, COL_TO, "VALUE") VALUES
  ('BARE', 'H01', 'FIX', 1, 3, 'JNL'), ('BARE', 'H10', 'FIX', 4, 9, 'BARE01'),
  ('BARE', 'D01', 'ACT#', 1, 8, ''), ('BARE', 'D02', 'CST', 9, 14, ''), ('BARE', 'D03', 'DR_CR', 15, 15, ''),
  ('BARE', 'D04', 'AMT', 16, 27, ''),
  ('BARE', 'T01', 'FIX', 1, 3, 'END'), ('BARE', 'T10', 'TOTLN', 4, 8, ''),
  ('MIR', 'H10', 'FIX', 1, 2, 'MH'),
  ('MIR', 'D01', 'ACT#', 1, 6, ''), ('MIR', 'D02', 'BKID', 7, 10, '');
INSERT INTO OUTGL_D (CODE, FIELDTYPE, CELL, FORMULA_CODE, "VALUE", "DESC") VALUES
  ('ACMEGL', 'H10', 'A1', '', '', 'Account'), ('ACMEGL', 'H11', 'B1', '', '', 'Amount'),
  ('ACMEGL', 'H12', 'C1', '', '', 'Company'),
  ('ACMEGL', 'D10', 'A', 'ACT#', '', ''), ('ACMEGL', 'D11', 'B', 'AMT', '', ''),
  ('ACMEGL', 'D12', 'C', 'COMID', '', ''), ('ACMEGL', 'D13', 'D', 'DESC', '', '');
INSERT INTO GLPARA (CODE, ID, "KEY", PARAMETER) VALUES
  ('MIR', 2, 'GLBNK', '2100'), ('MIR', 3, 'BKID', 'BK01'),
  ('ACME', 11, 'COMID', 'C042'), ('ACME', 12, 'FILENAME', 'C:\GLJOURNAL.XLS');
DELETE FROM GLPARA WHERE CODE = 'ACME' AND "KEY" = 'TRIAL_BALANCE';
)SQL";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class RunTargetsTest : public ::testing::Test {
 protected:
  RunTargetsTest() : db_(qrjntest::DialogDb(kLayouts)), env_(*db_), files_guard_(&files_) {}

  // A shown dialog of company with the program's own targets, whose build replaces the journal with the
  // fixture lines, as each build does.
  std::unique_ptr<TQRJNDia> Dialog(const std::string& company) {
    env_.data_module->CompanyCode = company;
    auto d = env_.MakeDialog();
    d->FormShow();
    d->BuildJournal = [this](TQRJNDia&) {
      env_.connection().ExecScript(
          "DELETE FROM GLCOST;\n" +
          db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/gldialog/run_lines.sql"));
      return gldialog::BuildResult{};
    };
    return d;
  }
  fs::path Out(const std::string& name) const { return env_.dir.path() / name; }

  std::unique_ptr<db::Fixture> db_;
  qrjntest::DialogEnv env_;
  ui::ScriptedFileDialogs files_;
  ui::ScopedService<ui::FileDialogs> files_guard_;
};

TEST_F(RunTargetsTest, ExportOfAFixedWidthLayoutWritesTheUsersJournalInTheOrderChosen) {
  auto d = Dialog("BARE");
  files_.QueueAnswer(Out("bare.txt").string());
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(d->LastRoute, 15);
  // Ordered by cost centre and account; the other user's line is not counted or written.
  EXPECT_EQ(ReadBytes(Out("bare.txt")),
            "JNLBARE01\r\n"
            "2100    CC01  C000000100025\r\n"
            "6000    CC01  D000000100025\r\n"
            "2100    CC02  C000000050000\r\n"
            "6000    CC02  D000000050000\r\n"
            "END00004\r\n");
  // The counters the writer kept are the dialog's own.
  EXPECT_EQ(d->JournalLineCount, 4);
  EXPECT_EQ(d->DetailLineNo, 4);
  EXPECT_EQ(d->FileDebitTotal, sys::Currency::Parse("1500.25"));
  EXPECT_EQ(d->FileCreditTotal, sys::Currency::Parse("1500.25"));
  EXPECT_EQ(&d->Upload.JournalLineCount, &d->JournalLineCount);
  ASSERT_EQ(d->FormViewer->ScriptedTexts.size(), 1u);
  EXPECT_THAT(d->FormViewer->ScriptedTexts[0], HasSubstr("END00004"));
  EXPECT_TRUE(d->BitBtn2->isEnabled());
  EXPECT_TRUE(d->BitBtn3->isEnabled());
}

TEST_F(RunTargetsTest, SecondExportWritesTheHeaderAgain) {
  auto d = Dialog("BARE");
  files_.QueueAnswer(Out("first.txt").string());
  files_.QueueAnswer(Out("second.txt").string());
  d->BitBtn2Click(d->BitBtn3);
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(ReadBytes(Out("second.txt")), ReadBytes(Out("first.txt")));
}

TEST_F(RunTargetsTest, CancelledSaveDialogWritesNothingAndEndsTheRun) {
  auto d = Dialog("BARE");
  files_.QueueAnswer(std::nullopt);
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"Unable to generate the Export file!"});
  EXPECT_FALSE(fs::exists(Out("bare.txt")));
  EXPECT_TRUE(d->BitBtn3->isEnabled());
}

TEST_F(RunTargetsTest, LayoutMirWritesAHeaderFileThenADetailFileMarkingTheBankAccount) {
  auto d = Dialog("MIR");
  files_.QueueAnswer(Out("mir_h.txt").string());
  files_.QueueAnswer(Out("mir_d.txt").string());
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(d->BankGLCode, "2100");
  // The layout is tab-separated.
  EXPECT_EQ(ReadBytes(Out("mir_h.txt")), "MH\t\r\n");
  EXPECT_EQ(ReadBytes(Out("mir_d.txt")), "2100\tBK01\t\r\n6000\t\t\r\n2100\tBK01\t\r\n6000\t\t\r\n");
  EXPECT_EQ(d->FormViewer->ScriptedTexts.size(), 2u);
}

TEST_F(RunTargetsTest, ExportFlagOpensTheExportProgramWhichWritesTheDefaultWorkbook) {
  auto d = Dialog("ACME");  // EXPORT "YES": the Export Program takes the journal
  d->Drives = {{'C', env_.dir.path().string()}};
  d->BitBtn2Click(d->BitBtn3);
  EXPECT_EQ(d->LastRoute, 1);
  EXPECT_THAT(env_.windows.Shown(), testing::Contains("Export Program"));
  const fs::path file = Out("GLJOURNAL.XLS");
  ASSERT_TRUE(fs::exists(file)) << testing::PrintToString(env_.messages.Texts());
  const std::string dump = wbtest::XlrdDump(file);
  EXPECT_THAT(dump, HasSubstr("A1 text Account"));
  EXPECT_THAT(dump, HasSubstr("C1 text Company"));
  // The user's four lines by account; the company id from GLPARA COMID.
  for (const char* fact :
       {"A2 text 2100", "A3 text 2100", "A4 text 6000", "A5 text 6000", "C2 text C042", "D4 text Salaries"})
    EXPECT_THAT(dump, HasSubstr(fact));
  EXPECT_THAT(dump, Not(HasSubstr("77.00")));
  EXPECT_THAT(dump, HasSubstr("text 1000.25"));
  EXPECT_THAT(dump, HasSubstr("text 500.00"));
  EXPECT_THAT(dump, Not(HasSubstr("A6 ")));
  EXPECT_TRUE(d->BitBtn2->isEnabled());
  EXPECT_TRUE(d->BitBtn3->isEnabled());
}

// The library is not beside the test program, so each call fails to load it after its message.
TEST_F(RunTargetsTest, ExportLibraryTellsOnlyTheSuperUserBeforeLoadingIt) {
  for (const char* super_user : {"USER1", "ADMIN"}) {
    SCOPED_TRACE(super_user);
    const frame::Secrets secrets = frame::Secrets::FromValues(
        {{"DB_PASSWORD", "Db-Pass-1"}, {"TABLE_PASSWORD", "Tbl-Pass-2"}, {"SUPER_USER_ID", super_user}});
    frame::ScopedSecrets use(&secrets);
    env_.messages.Clear();
    auto d = Dialog("BARE");
    gldialog::TRunTargets targets;
    EXPECT_THROW(targets.CallExportLibrary(*d), std::runtime_error);
    EXPECT_EQ(env_.messages.Texts(), std::string(super_user) == "USER1"
                                         ? std::vector<std::string>{"TEST PO8VAK"}
                                         : std::vector<std::string>{});
  }
}

// ---- Empty runs and the export folder -----------------------------------------------------------

// Every file the run could write is there from an earlier run; a run whose journal has no line with an
// amount asks for no file name, writes nothing and leaves them as they were.
TEST_F(RunTargetsTest, EmptyRunLeavesTheEarlierExportFilesAndAsksForNoName) {
  env_.connection().ExecScript(
      "INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('BARE', 20, 'EXPORTFI', 'earlier.txt');");
  const fs::path export_dir = env_.dir.path() / "export" / "BARE";
  fs::create_directories(export_dir);
  for (const fs::path& file : {export_dir / "earlier.txt", Out("GLJOURNAL.XLS")})
    std::ofstream(file, std::ios::binary) << "earlier run";
  for (const char* company : {"BARE", "ACME"}) {
    env_.messages.Clear();
    auto d = Dialog(company);
    d->Drives = {{'C', env_.dir.path().string()}};
    d->BuildJournal = [this](TQRJNDia&) {
      env_.connection().ExecScript(
          "DELETE FROM GLCOST; INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT, DEBIT, CREDIT) "
          "VALUES ('USER1', 'D', '6000', 0, 0, 0)");
      return gldialog::BuildResult{};
    };
    d->BitBtn2Click(d->BitBtn3);
    EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{"No GL data generated!"}) << company;
  }
  EXPECT_TRUE(files_.Requests().empty());
  EXPECT_TRUE(env_.windows.Shown().empty());
  EXPECT_EQ(ReadBytes(export_dir / "earlier.txt"), "earlier run");
  EXPECT_EQ(ReadBytes(Out("GLJOURNAL.XLS")), "earlier run");
}

// A stored name without a folder goes into the company's folder under the export folder of the settings
// file; the save dialog proposes it there.
TEST_F(RunTargetsTest, BareStoredNameIsProposedAndWrittenInTheCompanysExportFolder) {
  env_.connection().ExecScript(
      "INSERT INTO GLPARA (CODE, ID, \"KEY\", PARAMETER) VALUES ('BARE', 20, 'EXPORTFI', 'GLOUT.TXT');");
  auto d = Dialog("BARE");
  const std::string proposed = (env_.dir.path() / "export" / "BARE" / "GLOUT.TXT").string();
  files_.QueueAnswer(proposed);
  d->BitBtn2Click(d->BitBtn3);
  ASSERT_EQ(files_.Requests().size(), 1u);
  EXPECT_EQ(files_.Requests()[0].dir, proposed);
  EXPECT_THAT(ReadBytes(proposed), HasSubstr("END00004"));
}

}  // namespace
