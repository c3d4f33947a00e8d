// The user-visible error that ends a run.
#pragma once

#include <stdexcept>

namespace payroll {

// A problem that ends a run (a GL build, a parameter that is not a number); the text is what the window
// shows in its message box.
class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace payroll
