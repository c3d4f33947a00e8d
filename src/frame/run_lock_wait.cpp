// WaitForRunLock.
#include "frame/run_lock_wait.h"

#include <thread>

#include "frame/progress.h"

namespace frame {

// Polls the run lock every 200 ms until it is taken, the user stops or the limit passes; a free
// lock returns before any window or notice appears.
bool WaitForRunLock(db::RunLock& lock, const std::string& message) {
  if (lock.TryLock()) return true;
  constexpr std::chrono::milliseconds kRetry{200};
  const auto start = std::chrono::steady_clock::now();
  const auto give_up = start + RunLockWaitLimit;
  auto next_notice = start;
  // Declared ahead of the loop so that its destructor closes the window on success, stop and
  // timeout alike.
  ProgressScope progress;
  if (FormMsg != nullptr) ShowProgress(0, message);
  while (std::chrono::steady_clock::now() < give_up) {
    if (RunLockWaitNotice && std::chrono::steady_clock::now() >= next_notice) {
      RunLockWaitNotice(message);
      next_notice += RunLockNoticeEvery;
    }
    if (FormMsg != nullptr && !StepProgress()) break;
    std::this_thread::sleep_for(kRetry);
    if (lock.TryLock()) return true;
  }
  return false;
}

}  // namespace frame
