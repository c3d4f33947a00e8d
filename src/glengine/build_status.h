// How a build runs on its own work rows and records how it ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "glengine/data_module.h"

namespace glengine {

// Runs build on the build's own copies of the user's rows of tables (RunWorkRows) and records its end in
// LastBuild. The journal is published when the build ends as a run describes its ends (the outcome build
// answers, or a BuildError with the lines written so far); a build that breaks off on anything else
// publishes nothing and the user's previous journal stays. Failures are raised again after recording.
void RunRecordedBuild(TDataGL1& data, std::vector<std::string> tables,
                      const std::function<TDataGL1::BuildOutcome()>& build);

}  // namespace glengine
