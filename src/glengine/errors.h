// The engine's error types: the user-visible build error and the "step not built yet" error.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace glengine {

// A problem that ends a build; the text is what the dialog shows in its message box.
class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A step of the engine that has not been written yet. It names the step, and no handler of the
// engine swallows it: a build that reaches such a step fails instead of leaving a partial journal.
class NotBuiltError : public std::logic_error {
 public:
  explicit NotBuiltError(std::string step);
  const std::string& Step() const { return step_; }

 private:
  std::string step_;
};

// Raises NotBuiltError for the named step.
[[noreturn]] void RaiseNotBuilt(std::string_view step);

// For handlers that catch posting errors to show them and go on: call inside the catch block first.
// Re-raises the current exception when it is a NotBuiltError; returns otherwise.
void RethrowIfNotBuilt();

}  // namespace glengine
