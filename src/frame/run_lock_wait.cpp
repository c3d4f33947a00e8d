// WaitForRunLock.
#include "frame/run_lock_wait.h"

#include <thread>

#include "frame/progress.h"

namespace frame {

bool WaitForRunLock(db::RunLock& lock, const std::string& message) {
  if (lock.TryLock()) return true;
  constexpr std::chrono::milliseconds kRetry{200};
  const auto give_up = std::chrono::steady_clock::now() + RunLockWaitLimit;
  ProgressScope progress;
  if (FormMsg != nullptr) ShowProgress(0, message);
  while (std::chrono::steady_clock::now() < give_up) {
    if (FormMsg != nullptr && !StepProgress()) break;
    std::this_thread::sleep_for(kRetry);
    if (lock.TryLock()) return true;
  }
  return false;
}

}  // namespace frame
