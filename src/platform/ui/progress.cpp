// Headless form of the progress protocol.
#include "platform/ui/progress.h"

#include <utility>

namespace ui {

// Keeps the progress state in memory, with a step count that runs on across stages because closing
// does not reset it.
void HeadlessProgress::ShowProgress(int max, const std::string& msg) {
  ProgressMax = max;
  messages_.push_back(msg);
  visible_ = true;
}

void HeadlessProgress::ShowCount(int total, const std::string& msg) {
  Counted = true;
  ShowProgress(total, msg);
}

bool HeadlessProgress::StepProgress() {
  // Emptied before it is called, so the event may register another one for the following step.
  if (at_next_step_) std::exchange(at_next_step_, nullptr)();
  if (cancel_at_ && steps_ >= *cancel_at_) {
    Cancelled = true;
    cancel_at_.reset();
  }
  ++steps_;
  return !Cancelled;
}

void HeadlessProgress::CloseProgress() {
  Cancelled = false;
  Counted = false;
  visible_ = false;
}

}  // namespace ui
