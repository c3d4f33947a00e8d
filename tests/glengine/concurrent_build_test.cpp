// Builds that overlap on one database file: each build keeps its journal lines to itself until it ends and
// then replaces the user's journal in one step, so other users never wait for a whole build and one user's
// two runs leave one journal. The first build's employee loop is interleaved through its progress steps.
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "frame/data_module.h"
#include "frame/progress.h"
#include "glengine/build_choice.h"
#include "glengine/build_test_env.h"
#include "glengine/data_module.h"
#include "glengine/engine_test_util.h"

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

}  // namespace
