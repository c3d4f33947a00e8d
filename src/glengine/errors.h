// The engine's user-visible build error.
#pragma once

#include <stdexcept>

namespace glengine {

// A problem that ends a build; the text is what the dialog shows in its message box.
class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace glengine
