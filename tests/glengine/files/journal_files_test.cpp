// The payroll and CPF journal text files of company 615KLOMB, run as the dialog runs them, against golden
// files and read back by Python's csv reader.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/progress.h"
#include "glengine/build/build_choice.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/engine_test_util.h"
#include "platform/sys/atomic_file.h"
#include "platform/ui/progress.h"

namespace {

namespace fs = std::filesystem;
using enginetest::EngineEnv;
using Outcome = glengine::TDataGL1::BuildOutcome;

std::string Golden(const char* name) {
  return db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/glengine" / name);
}

// The company of klomb.sql with its file names in a folder of the test, further rows, and the dialog's
// run state for a pay-run choice.
class KlombRun {
 public:
  explicit KlombRun(int period_item, const std::string& rows = "")
      : db(enginetest::PayrollDb({"klomb"}, FileNames() + rows)), env(*db, "615KLOMB", "USERA", 2013, 7) {
    frame::FormMsg = &progress;
    env.state.PeriodItem = period_item;
  }
  ~KlombRun() { frame::FormMsg = nullptr; }
  KlombRun(const KlombRun&) = delete;
  KlombRun& operator=(const KlombRun&) = delete;

  glengine::TDataGL1& Prepare(int run_button) {
    auto& d = env.MakeDataModule();
    glengine::PrepareBuild(env.state, d, run_button);
    return d;
  }
  fs::path File(const char* name) const { return dir / name; }
  std::string Q(const std::string& sql) { return enginetest::Column(db->connection(), sql); }
  std::string Log() { return Q("SELECT MSG AS V FROM ERRORLOG WHERE USERID = 'USERA' ORDER BY rowid"); }

  testsupport::TempDir dir;
  std::unique_ptr<db::Fixture> db;
  EngineEnv env;
  ui::HeadlessProgress progress;

 private:
  std::string FileNames() const {
    return "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('615KLOMB', 'APPAYROLL', '" +
           (dir / "payroll.txt").string() + "'), ('615KLOMB', 'APPAYROLL_MID', '" +
           (dir / "cpf_mid.txt").string() + "'), ('615KLOMB', 'APPAYROLL_END', '" +
           (dir / "cpf_end.txt").string() + "');\n";
  }
};

// Python's csv reader on the file (delimiter "|", Windows-1252, CR LF): rows, fields per row, and the
// fields asked for as "row,field" pairs.
std::string ReadWithPython(const fs::path& file, const std::string& fields) {
  const std::string script =
      "import csv,sys\n"
      "raw=open(sys.argv[1],'rb').read()\n"
      "assert raw.count(b'\\r\\n')==raw.count(b'\\n'), 'line ends'\n"
      "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter='|'))\n"
      "print(len(rows), sorted(set(len(r) for r in rows)))\n"
      "for p in sys.argv[2].split():\n"
      "  r,f=map(int,p.split(','))\n"
      "  print(ascii(rows[r][f]))\n";
  std::string out;
  EXPECT_EQ(testsupport::RunProgram({testsupport::kSystemPython, "-c", script, file.string(), fields}, &out),
            0);
  return out;
}

bool SaidFileGenerated(const ui::ScriptedMessages& messages) {
  for (const std::string& text : messages.Texts())
    if (text.rfind("File generated", 0) == 0) return true;
  return false;
}

TEST(PayrollJournalFile, MidMonthRunWritesTheGoldenFileReadableAsPipeText) {
  KlombRun run(
      0, "INSERT INTO GLCOST (USERID, GLCODE, AMOUNT) VALUES ('USERA', 'OLD', 1), ('USERB', 'KEEP', 1);");
  auto& d = run.Prepare(glengine::kRunButtonPreview);
  const auto choice = glengine::RunChosenBuild(d);
  EXPECT_EQ(choice.Method, "WritePayrollJournalFile");
  EXPECT_EQ(d.LastBuild.Outcome, Outcome::kDone);

  // Cheque, giro and cash lines; the cash and bank employee once under cash; giro employees on shared
  // lines, cheque employees apart; zero amounts and the employee without net pay write nothing.
  EXPECT_EQ(db::ReadTextFile(run.File("payroll.txt")), Golden("klomb_payroll.txt"));
  EXPECT_EQ(ReadWithPython(run.File("payroll.txt"), "1,3 2,7 3,5"),
            "10 [8]\n'JOS\\xc9 LIM'\n'-800.00'\n'6100-DEPX-CCX'\n");
  EXPECT_EQ(run.env.messages.Texts(),
            (std::vector<std::string>{"ERR 2000. Unable to locate employee : K5 Cost Centre Table!",
                                      "File generated. Filename# " + run.File("payroll.txt").string()}));
  // The pay code without mapping goes to its own account, not to the line of the item before it.
  EXPECT_EQ(run.Log(), "Unable to locate GL Line :");
  EXPECT_EQ(run.Q("SELECT USERID || ' ' || GLCODE AS V FROM GLCOST ORDER BY USERID"), "USERB KEEP");
  EXPECT_EQ(run.Q("SELECT COUNT(*) AS V FROM GLCOST2 WHERE USERID = 'USERA'"), "10");
}

TEST(PayrollJournalFile, TrialRunKeepsEveryPostingOnItsOwnRowWithItsSource) {
  KlombRun run(0);
  run.env.state.TrialCheck = true;
  auto& d = run.Prepare(glengine::kRunButtonPreview);
  glengine::RunChosenBuild(d);
  EXPECT_EQ(run.Q("SELECT EMPCODE || ' ' || PAYCODE || ' ' || COST_CENTRE || ' ' || DEPARTMENT || ' ' || "
                  "printf('%.2f', AMOUNT) AS V FROM GLCOST2 WHERE USERID = 'USERA' AND DEBIT_CREDIT = '2' "
                  "AND GLCODE = '2200' ORDER BY EMPCODE"),
            "K2 CPFEE CCX DEPX -400.00|K3 CPFEE CCX DEPX -400.00");
}

TEST(CpfJournalFiles, ExportOfTheEndMonthRunWritesBothGoldenFiles) {
  KlombRun run(3);
  auto& d = run.Prepare(glengine::kRunButtonExport);
  ASSERT_TRUE(glengine::WantsCpfJournalFiles(run.env.state));
  glengine::WriteCpfJournalFiles(d);
  EXPECT_EQ(d.LastBuild.Outcome, Outcome::kDone);

  // Credits first, each side by account; a credit line is written negative; July gives "2013|7".
  EXPECT_EQ(db::ReadTextFile(run.File("cpf_mid.txt")), Golden("klomb_cpf_mid.txt"));
  EXPECT_EQ(db::ReadTextFile(run.File("cpf_end.txt")), Golden("klomb_cpf_end.txt"));
  EXPECT_EQ(ReadWithPython(run.File("cpf_end.txt"), "0,1 0,2 0,6 4,6 3,5"),
            "7 [7]\n'2013'\n'7'\n'-125.50'\n'125.50'\n'CDAC/SINDA/EUCF/MOSQ Contributions'\n");
  const std::string header_missing = "ERR 2001. Unable to locate AdsTableGLHeader Line Code : CDAC";
  EXPECT_EQ(run.env.messages.Texts(),
            (std::vector<std::string>{
                header_missing, "File generated. Filename# " + run.File("cpf_mid.txt").string(),
                header_missing, "File generated. Filename# " + run.File("cpf_end.txt").string()}));
}

TEST(CpfJournalFiles, MissingLineStopsTheBuildWithoutAFile) {
  KlombRun run(3, "DELETE FROM GLLINE WHERE DEBIT_CREDIT = 'C' AND LINE = '@FWL';");
  auto& d = run.Prepare(glengine::kRunButtonExport);
  try {
    d.WriteCpfJournalFile("M");
    FAIL() << "no error";
  } catch (const glengine::BuildError& e) {
    EXPECT_STREQ(e.what(), "Unable to locate Linecode : @FWLDR/CRC");
  }
  EXPECT_EQ(d.LastBuild.Outcome, Outcome::kFailed);
  EXPECT_FALSE(fs::exists(run.File("cpf_mid.txt")));
}

// Esc in a file build leaves no file (an earlier one stays as it was), no message and the cancelled
// status; in the first CPF file it also spares the second.
TEST(JournalFilesCancel, CancelMidwayWritesNoFileAndSaysNothing) {
  struct Case {
    int period_item;
    const char* file;
    std::function<void(glengine::TDataGL1&)> build;
  };
  const Case cases[] = {
      {0, "payroll.txt", [](glengine::TDataGL1& d) { glengine::RunChosenBuild(d); }},
      {3, "cpf_mid.txt", [](glengine::TDataGL1& d) { glengine::WriteCpfJournalFiles(d); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    KlombRun run(c.period_item);
    sys::WriteFileAtomically(run.File(c.file), "earlier\r\n");
    auto& d = run.Prepare(glengine::kRunButtonExport);
    run.progress.CancelAfter(2);
    c.build(d);
    EXPECT_EQ(d.LastBuild.Outcome, Outcome::kCancelled);
    EXPECT_EQ(db::ReadTextFile(run.File(c.file)), "earlier\r\n");
    EXPECT_FALSE(fs::exists(run.File("cpf_end.txt")));
    EXPECT_FALSE(SaidFileGenerated(run.env.messages));
  }
}

TEST(JournalFilesWrite, StoredWindowsNameGoesThroughTheDriveMap) {
  KlombRun run(0, "UPDATE GLPARA SET PARAMETER = 'X:\\out\\pay.txt' WHERE \"KEY\" = 'APPAYROLL';");
  fs::create_directory(run.File("out"));
  auto& d = run.Prepare(glengine::kRunButtonPreview);
  d.Drives = {{'X', run.dir.path().string()}};
  glengine::RunChosenBuild(d);
  EXPECT_EQ(db::ReadTextFile(run.File("out/pay.txt")), Golden("klomb_payroll.txt"));
  EXPECT_EQ(run.env.messages.Texts().back(), "File generated. Filename# " + run.File("out/pay.txt").string());
}

TEST(JournalFilesWrite, UnwritableFolderRaisesAndLeavesNoFile) {
  KlombRun run(
      0, "UPDATE GLPARA SET PARAMETER = PARAMETER || '.missing/payroll.txt' WHERE \"KEY\" = 'APPAYROLL';");
  auto& d = run.Prepare(glengine::kRunButtonPreview);
  EXPECT_THROW(glengine::RunChosenBuild(d), sys::FileError);
  EXPECT_EQ(d.LastBuild.Outcome, Outcome::kFailed);
  EXPECT_FALSE(SaidFileGenerated(run.env.messages));
  EXPECT_TRUE(fs::is_empty(run.dir.path()));
}

}  // namespace
