// The engine's user-visible build error.
#pragma once

#include "payroll/errors.h"

namespace glengine {

// The payroll modules' run error: a broken parameter read for a build ends it as any build error does.
using payroll::BuildError;

}  // namespace glengine
