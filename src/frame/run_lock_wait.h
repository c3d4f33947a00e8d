// Waiting for the run lock that keeps a payroll recalculation and GL builds apart (db::RunLock).
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/db/run_lock.h"

namespace frame {

// How long a run waits for the lock before it gives up. With a progress window the user can stop
// waiting earlier (Esc); a batch run has no one to ask, so the limit ends its wait.
inline std::chrono::milliseconds RunLockWaitLimit{std::chrono::minutes(10)};

// A run without a window (the batch) has no progress window to show that it waits: when set, the message
// is handed here at once when a wait starts and again every RunLockNoticeEvery while it lasts.
inline std::function<void(const std::string& message)> RunLockWaitNotice;
inline std::chrono::milliseconds RunLockNoticeEvery{std::chrono::minutes(1)};

// Takes the lock; while another run holds it, shows message in the progress window (when there is one),
// hands it to RunLockWaitNotice (when set) and tries again until it is taken, the user stops or
// RunLockWaitLimit has passed. Answers whether the lock was taken.
bool WaitForRunLock(db::RunLock& lock, const std::string& message);

}  // namespace frame
