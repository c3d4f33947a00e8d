// The recorded run of a build on its own work rows.
#include "glengine/build_status.h"

#include <exception>

#include "glengine/errors.h"
#include "glengine/work_tables.h"

namespace glengine {

// Resets LastBuild, sets up the work rows before build can write, then stores either the returned
// outcome or the exception's text, so callers can read the result from LastBuild even when the
// exception travels on.
void RunRecordedBuild(TDataGL1& data, std::vector<std::string> tables,
                      const std::function<TDataGL1::BuildOutcome()>& build) {
  data.LastBuild = {};
  RunWorkRows rows(data.Connection(), data.RunUserId(), std::move(tables));
  try {
    data.LastBuild.Outcome = build();
  } catch (const BuildError& e) {
    data.LastBuild = {TDataGL1::BuildOutcome::kFailed, e.what()};
    // Publishing comes before the rethrow, because leaving the function destroys rows.
    rows.Publish();
    throw;
  } catch (const std::exception& e) {
    data.LastBuild = {TDataGL1::BuildOutcome::kFailed, e.what()};
    throw;
  }
  rows.Publish();
}

}  // namespace glengine
