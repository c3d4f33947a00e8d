// The frame's progress routines: ShowProgress, StepProgress and CloseProgress on the one FormMsg instance.
#pragma once

#include <string>

#include "platform/ui/progress.h"

namespace frame {

// The progress window of the running module: the Qt TFormMsg, or a headless form in tests and batch
// runs. The caller that enters a module makes it before the module and frees it after (EnterModule).
inline ui::Progress* FormMsg = nullptr;

// Delegate to FormMsg; calling them while there is none is a programming error (std::logic_error).
// Shows the window with a maximum (taken over when it becomes visible) and a message.
void ShowProgress(int max, const std::string& msg);
// Lets pending events run and advances; false once the user confirmed "Terminate processing ?", and
// from then on until CloseProgress.
bool StepProgress();
// Clears the stop request and hides the window.
void CloseProgress();
// CloseProgress when the module has a progress window (a step that may run without one).
void CloseProgressIfAny();

}  // namespace frame
