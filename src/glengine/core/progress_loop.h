// A loop over the rows of a dataset under the module's progress window, which the user may cancel.
#pragma once

#include <functional>
#include <string>

#include "frame/progress.h"
#include "platform/db/dataset.h"

namespace glengine {

// Shows the progress window (when the module has one) with the number of rows and the message, calls
// each for every row while the window lets it go on, and closes the window. False when cancelled.
inline bool ForEachRowInProgress(db::Dataset& rows, const std::string& message,
                                 const std::function<void()>& each) {
  const bool window = frame::FormMsg != nullptr;
  if (window) frame::ShowProgress(static_cast<int>(rows.RecordCount()), message);
  bool completed = true;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (window && !frame::StepProgress()) {
      completed = false;
      break;
    }
    each();
  }
  frame::CloseProgressIfAny();
  return completed;
}

}  // namespace glengine
