// Waiting for the run lock: the message while another run holds it, the user's stop and the limit.
#include "frame/run_lock_wait.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frame/progress.h"
#include "platform/db/fixture.h"
#include "platform/ui/progress.h"

namespace frame {
namespace {

using Mode = db::RunLock::Mode;

// A progress window that runs `at_step` once, at the given step.
class StepHook : public ui::HeadlessProgress {
 public:
  int step = 0;
  std::function<void()> at_step;
  bool StepProgress() override {
    if (at_step && Steps() + 1 == step) std::exchange(at_step, nullptr)();
    return HeadlessProgress::StepProgress();
  }
};

struct Held {
  std::unique_ptr<db::Fixture> db = db::Fixture::FromSql("CREATE TABLE T (A INTEGER);");
  std::unique_ptr<db::RunLock> holder = std::make_unique<db::RunLock>(db->connection(), Mode::kExclusive);
  db::RunLock wanted{db->connection(), Mode::kShared};
  StepHook form;
  std::chrono::milliseconds saved = RunLockWaitLimit;
  Held() {
    EXPECT_TRUE(holder->TryLock());
    FormMsg = &form;
  }
  ~Held() {
    FormMsg = nullptr;
    RunLockWaitLimit = saved;
  }
};

TEST(WaitForRunLock, WaitsWithTheMessageUntilTheOtherRunEnds) {
  Held h;
  h.form.step = 2;
  h.form.at_step = [&] { h.holder.reset(); };
  EXPECT_TRUE(WaitForRunLock(h.wanted, "Waiting..."));
  EXPECT_TRUE(h.wanted.Locked());
  ASSERT_FALSE(h.form.Messages().empty());
  EXPECT_EQ(h.form.Messages().front(), "Waiting...");
}

TEST(WaitForRunLock, TheUsersStopEndsTheWaitAndClosesTheWindow) {
  Held h;
  h.form.CancelAfter(1);
  EXPECT_FALSE(WaitForRunLock(h.wanted, "Waiting..."));
  EXPECT_FALSE(h.wanted.Locked());
  EXPECT_FALSE(h.form.Visible());
}

TEST(WaitForRunLock, WithoutAWindowTheLimitEndsTheWait) {
  Held h;
  FormMsg = nullptr;
  RunLockWaitLimit = std::chrono::milliseconds(0);
  EXPECT_FALSE(WaitForRunLock(h.wanted, "Waiting..."));
  h.holder.reset();
  EXPECT_TRUE(WaitForRunLock(h.wanted, "Waiting..."));
}

// A batch run has no window: it says at once that it waits, and again while the wait lasts.
TEST(WaitForRunLock, ANoticeSaysSoAtOnceAndAgainWhileTheWaitLasts) {
  Held h;
  FormMsg = nullptr;
  std::vector<std::string> notices;
  RunLockWaitNotice = [&](const std::string& message) { notices.push_back(message); };
  const auto every = RunLockNoticeEvery;
  RunLockNoticeEvery = std::chrono::milliseconds(100);
  RunLockWaitLimit = std::chrono::milliseconds(1500);
  EXPECT_FALSE(WaitForRunLock(h.wanted, "Waiting..."));
  RunLockWaitNotice = nullptr;
  RunLockNoticeEvery = every;
  ASSERT_GE(notices.size(), 2u);
  EXPECT_EQ(notices.front(), "Waiting...");
  // A lock that is free at once is no wait: nothing is said.
  notices.clear();
  RunLockWaitNotice = [&](const std::string& message) { notices.push_back(message); };
  h.holder.reset();
  EXPECT_TRUE(WaitForRunLock(h.wanted, "Waiting..."));
  RunLockWaitNotice = nullptr;
  EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace frame
