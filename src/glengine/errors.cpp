// The engine's error types.
#include "glengine/errors.h"

#include <exception>

namespace glengine {

// Raises NotBuiltError for a named step and lets a catch-all handler pass on that error alone,
// absorbing the others.
NotBuiltError::NotBuiltError(std::string step)
    : std::logic_error("This step of the GL engine is not built yet: " + step), step_(std::move(step)) {}

void RaiseNotBuilt(std::string_view step) { throw NotBuiltError(std::string(step)); }

void RethrowIfNotBuilt() {
  try {
    // Needs an exception in flight: outside a handler a bare throw ends the program.
    throw;
  } catch (const NotBuiltError&) {
    throw;
  } catch (...) {
  }
}

}  // namespace glengine
