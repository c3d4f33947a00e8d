// How a build runs on its own work rows and records how it ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "glengine/core/data_module.h"
#include "glengine/core/journal_balance.h"

namespace glengine {

// What a build says while a payroll recalculation holds the payroll, and when it stops waiting for it.
inline constexpr const char* kWaitingForRecalculation = "Waiting for the payroll recalculation to finish...";
inline constexpr const char* kRecalculationRunning =
    "The payroll is being recalculated. Run the GL again when the recalculation has finished.";

// Runs build while no payroll recalculation runs (waiting for one that does, frame::WaitForRunLock), on
// the build's own copies of the user's rows of tables (RunWorkRows) and records its end in
// LastBuild. The journal is published when the build ends as a run describes its ends (the outcome build
// answers, or a BuildError with the lines written so far); a build that breaks off on anything else
// publishes nothing and the user's previous journal stays. The publish also empties the user's rows of
// the tables the creation left to empty (WorkTablesToEmpty). Failures are raised again after recording.
// Before the publish the journal's lines (GLCOST, GLCOST2) are brought to whole cents; a money journal's
// lines on no account are logged as problems (CheckJournalAccounts); the error listing the build asked
// for, or that its problems call for, is shown once. Failures are raised again after recording.
void RunRecordedBuild(TDataGL1& data, std::vector<std::string> tables,
                      const std::function<TDataGL1::BuildOutcome()>& build,
                      JournalNature nature = JournalNature::kMoney);

}  // namespace glengine
