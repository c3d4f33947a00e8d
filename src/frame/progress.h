// The frame's progress routines: ShowProgress, StepProgress and CloseProgress on the one FormMsg instance.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/ui/progress.h"

namespace frame {

// The progress window of the running module: the Qt TFormMsg, or a headless form in tests and batch
// runs. The caller that enters a module makes it before the module and frees it after (EnterModule).
inline ui::Progress* FormMsg = nullptr;

// Delegate to FormMsg; calling them while there is none is a programming error (std::logic_error).
// Shows the window with a maximum (taken over when it becomes visible) and a message.
void ShowProgress(int max, const std::string& msg);
// Starts a counted stage of total steps: the window shows "N of M" and a bar that fills once.
void ShowCount(int total, const std::string& msg);
// Lets pending events run and advances; false once the user confirmed "Terminate processing ?", and
// from then on until CloseProgress.
bool StepProgress();
// Clears the stop request and hides the window.
void CloseProgress();
// CloseProgress when the module has a progress window (a step that may run without one).
void CloseProgressIfAny();

// The step of work that learns its total as it starts: the first call starts a counted stage of total
// steps with the message, every call steps it. False once the user stopped.
class CountedStage {
 public:
  explicit CountedStage(std::string msg) : msg_(std::move(msg)) {}
  bool operator()(int64_t total) {
    if (!started_) ShowCount(static_cast<int>(total), msg_);
    started_ = true;
    return StepProgress();
  }

 private:
  std::string msg_;
  bool started_ = false;
};

// The progress window of one piece of work: closed on every path out of it (a return, a failure, a
// cancel), so that no modal progress window outlives the loop that could close it. Close() closes it
// earlier, before the work's closing message.
class ProgressScope {
 public:
  ProgressScope() = default;
  // Shows the window (ShowProgress) when the work starts.
  ProgressScope(int max, const std::string& msg) { ShowProgress(max, msg); }
  ~ProgressScope() { Close(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

  void Close() { CloseProgressIfAny(); }
};

}  // namespace frame
