// The frame's progress routines over the FormMsg instance.
#include "frame/progress.h"

#include <stdexcept>

namespace frame {
namespace {

// Forwards progress calls to the window FormMsg points at; Form turns a missing window into
// std::logic_error, so CloseProgressIfAny tests the pointer first and is the one routine here
// usable without a window.
ui::Progress& Form() {
  if (FormMsg == nullptr) throw std::logic_error("progress routine called without a progress window");
  return *FormMsg;
}

}  // namespace

void ShowProgress(int max, const std::string& msg) { Form().ShowProgress(max, msg); }
void ShowCount(int total, const std::string& msg) { Form().ShowCount(total, msg); }
bool StepProgress() { return Form().StepProgress(); }
void CloseProgressIfAny() {
  if (FormMsg != nullptr) CloseProgress();
}

void CloseProgress() { Form().CloseProgress(); }

}  // namespace frame
