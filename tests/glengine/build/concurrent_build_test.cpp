// Builds that overlap on one database file: each build keeps its journal lines to itself until it ends and
// then replaces the user's journal in one step, so other users never wait for a whole build and one user's
// two runs leave one journal. The first build's employee loop is interleaved through its progress steps.
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "frame/data_module.h"
#include "frame/progress.h"
#include "frame/run_lock_wait.h"
#include "glengine/build/build_choice.h"
#include "glengine/build_test_env.h"
#include "glengine/core/build_status.h"
#include "glengine/core/data_module.h"
#include "glengine/engine_test_util.h"
#include "platform/db/run_lock.h"
#include "utilities/form_read_file.h"

namespace {

using enginetest::GeneralBuild;
using enginetest::kMappedJournal;
using enginetest::kMapUniform;
using Outcome = glengine::TDataGL1::BuildOutcome;

// Runs `between` once, at the progress step that follows the first posted employee, with no progress
// window of its own (a build run there is another workstation's).
class SteppedProgress : public ui::HeadlessProgress {
 public:
  std::function<void()> between;
  bool StepProgress() override {
    const auto& shown = Messages();
    if (between && !shown.empty() && shown.back().rfind("Process Employee #", 0) == 0) {
      auto run = std::move(between);
      between = nullptr;
      ui::Progress* own = frame::FormMsg;
      frame::TDataModule1* module = frame::DataModule1;
      frame::FormMsg = nullptr;
      struct Restore {
        ui::Progress* own;
        frame::TDataModule1* module;
        ~Restore() {
          frame::FormMsg = own;
          frame::DataModule1 = module;
        }
      } restore{own, module};
      run();
    }
    return HeadlessProgress::StepProgress();
  }
};

// A whole build of user on its own connection to b's database.
glengine::TDataGL1::BuildStatus RunElsewhere(GeneralBuild& b, const std::string& user) {
  enginetest::EngineEnv env(*b.db, "ACME", user);
  auto& d = env.MakeDataModule();
  glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
  return d.RunPayrollJournal();
}

struct Overlap {
  GeneralBuild b{kMapUniform};
  SteppedProgress progress;
  Overlap() { frame::FormMsg = &progress; }
};

// USERA's build of o, with a whole build of user run on another connection after its first employee; both
// complete.
void RunOverlapping(Overlap& o, const std::string& user) {
  glengine::TDataGL1::BuildStatus other;
  o.progress.between = [&] { other = RunElsewhere(o.b, user); };
  const auto status = o.b.Run();
  ASSERT_EQ(other.Outcome, Outcome::kDone) << other.Message;
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
}

TEST(ConcurrentBuild, AnotherUsersBuildMidwayCompletesAndBothJournalsStand) {
  GeneralBuild alone(kMapUniform);
  ASSERT_EQ(RunElsewhere(alone, "USERB").Outcome, Outcome::kDone);
  const std::string userb = enginetest::JournalByAccount(alone.db->connection(), "USERB");

  Overlap o;
  ASSERT_NO_FATAL_FAILURE(RunOverlapping(o, "USERB"));
  EXPECT_EQ(o.b.Journal(), kMappedJournal);
  EXPECT_EQ(enginetest::JournalByAccount(o.b.db->connection(), "USERB"), userb);
  EXPECT_EQ(o.b.Q("SELECT count(*) AS V FROM temp.sqlite_master WHERE name NOT LIKE 'sqlite%'"),
            "0");  // reports read the shared rows
  EXPECT_NE(userb, "");
}

TEST(ConcurrentBuild, TheSameUsersTwoOverlappingRunsLeaveOneJournal) {
  Overlap o;
  ASSERT_NO_FATAL_FAILURE(RunOverlapping(o, "USERA"));
  EXPECT_EQ(o.b.Journal(), kMappedJournal);
  EXPECT_EQ(o.b.Totals(), "7830.00/7830.00/0");
}

TEST(ConcurrentBuild, ABuildThatBreaksOffLeavesTheUsersPreviousJournal) {
  Overlap o;
  auto& d = o.b.env.MakeDataModule();
  glengine::PrepareBuild(o.b.env.state, d, glengine::kRunButtonPreview);
  ASSERT_EQ(d.RunPayrollJournal().Outcome, Outcome::kDone);
  o.progress.between = [] { throw std::runtime_error("workstation lost"); };
  const auto status = d.RunPayrollJournal();
  EXPECT_EQ(status.Outcome, Outcome::kFailed);
  EXPECT_EQ(status.Message, "workstation lost");
  EXPECT_EQ(o.b.Journal(), kMappedJournal);
  EXPECT_EQ(o.b.Q("SELECT count(*) AS V FROM temp.sqlite_master WHERE name NOT LIKE 'sqlite%'"), "0");
}

TEST(ConcurrentBuild, ACancelledBuildReplacesThePreviousJournalWithWhatItLeft) {
  GeneralBuild fresh(kMapUniform);
  fresh.progress.CancelAfter(7);
  ASSERT_EQ(fresh.Run().Outcome, Outcome::kCancelled);
  const std::string left = fresh.Journal();

  Overlap o;
  auto& d = o.b.env.MakeDataModule();
  glengine::PrepareBuild(o.b.env.state, d, glengine::kRunButtonPreview);
  ASSERT_EQ(d.RunPayrollJournal().Outcome, Outcome::kDone);
  o.progress.CancelAfter(7);
  EXPECT_EQ(d.RunPayrollJournal().Outcome, Outcome::kCancelled);
  EXPECT_EQ(o.b.Journal(), left);
  EXPECT_NE(left, kMappedJournal);
}

// A new run of the user (another dialog, a batch run) keeps the journal the last run left until it
// publishes its own: a run that breaks off leaves it, a completed one replaces it.
TEST(ConcurrentBuild, ANewRunKeepsThePreviousJournalUntilItPublishesItsOwn) {
  Overlap o;
  o.b.db->connection().ExecScript(
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT) VALUES ('USERA', 'D', '9000', 1), "
      "('USERA', 'C', '9001', 1)");
  const std::string previous = "9000 D 1.00|9001 C 1.00";
  auto& d = o.b.env.MakeDataModule();
  EXPECT_EQ(o.b.Journal(), previous);
  glengine::PrepareBuild(o.b.env.state, d, glengine::kRunButtonPreview);
  o.progress.between = [] { throw std::runtime_error("workstation lost"); };
  EXPECT_EQ(d.RunPayrollJournal().Outcome, Outcome::kFailed);
  EXPECT_EQ(o.b.Journal(), previous);
  ASSERT_EQ(d.RunPayrollJournal().Outcome, Outcome::kDone);
  EXPECT_EQ(o.b.Journal(), kMappedJournal);
}

// Runs with no wait for the run lock: a run that finds it held gives up at once.
struct NoLockWait {
  std::chrono::milliseconds saved = frame::RunLockWaitLimit;
  NoLockWait() { frame::RunLockWaitLimit = std::chrono::milliseconds(0); }
  ~NoLockWait() { frame::RunLockWaitLimit = saved; }
};

// The pay headers and wage rows as text.
std::string Payroll(GeneralBuild& b) {
  return b.Q("SELECT EMPCODE || ' ' || GROSS_WAGE || ' ' || NETT_WAGE || ' ' || BANKAMT || ' ' || "
             "TOTAL_CPF AS V FROM P_HTRX ORDER BY EMPCODE") +
         " / " + b.Q("SELECT COUNT(*) AS V FROM YTDEMPL");
}

// A recalculation on another workstation in the middle of a build never rewrites the headers the build
// is reading: it says a GL run reads the payroll and changes nothing, and the build's journal is that of
// the payroll as it was.
TEST(ConcurrentBuild, ARecalculationDuringABuildChangesNothingAndSaysWhy) {
  NoLockWait no_wait;
  Overlap o;
  const std::string before = Payroll(o.b);  // gross wage, total CPF and wage rows not yet worked out
  std::string refusal;
  o.progress.between = [&] {
    db::Connection other(o.b.db->connection().ConnectPath());
    other.Connect();
    utilities::TFormReadFile recalculation(other);
    try {
      recalculation.RecalculatePayroll("ACME", "", "");
    } catch (const std::exception& e) {
      refusal = e.what();
    }
  };
  const auto status = o.b.Run();
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  EXPECT_EQ(refusal, utilities::kGLRunReading);
  EXPECT_EQ(Payroll(o.b), before);
  EXPECT_EQ(o.b.Journal(), kMappedJournal);
}

// A build that starts while a recalculation runs waits for it; one that stops waiting fails with the
// reason and leaves the user's previous journal.
TEST(ConcurrentBuild, ABuildWhileARecalculationRunsFailsWithTheReasonAndKeepsThePreviousJournal) {
  NoLockWait no_wait;
  GeneralBuild b(kMapUniform);
  ASSERT_EQ(b.Run().Outcome, Outcome::kDone);
  db::Connection other(b.db->connection().ConnectPath());
  other.Connect();
  db::RunLock recalculating(other, db::RunLock::Mode::kExclusive);
  ASSERT_TRUE(recalculating.TryLock());
  const auto status = b.Run();
  EXPECT_EQ(status.Outcome, Outcome::kFailed);
  EXPECT_EQ(status.Message, glengine::kRecalculationRunning);
  EXPECT_EQ(b.Journal(), kMappedJournal);
}

}  // namespace
