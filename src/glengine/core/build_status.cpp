// The recorded run of a build on its own work rows.
#include "glengine/core/build_status.h"

#include <algorithm>
#include <exception>

#include "frame/progress.h"
#include "frame/run_lock_wait.h"
#include "glengine/core/errors.h"
#include "glengine/core/journal_completeness.h"
#include "glengine/core/work_tables.h"

namespace glengine {

namespace {

// What a build leaves before its publish: its lines in whole cents, its money on no account logged, and
// the one error listing of the build.
void FinishBuild(TDataGL1& data, const std::vector<std::string>& tables, JournalNature nature, bool done) {
  data.LastBuild.Recorded = false;
  const auto builds = [&](const char* table) {
    return std::find(tables.begin(), tables.end(), table) != tables.end();
  };
  for (const char* table : {"GLCOST", "GLCOST2"})
    if (builds(table)) RoundLinesToCents({data.Connection(), table, data.RunUserId()});
  if (done && builds("GLCOST") && nature != JournalNature::kStatistical) CheckJournalAccounts(data);
  // A money journal's build that logged anything shows what it logged; a statistical one where it asks.
  const bool logged = nature != JournalNature::kStatistical && data.LastBuild.Logged > 0;
  if (data.LastBuild.ListingAsked || data.LastBuild.Problems > 0 || logged) data.ShowErrorListing();
}

}  // namespace

void RunRecordedBuild(TDataGL1& data, std::vector<std::string> tables,
                      const std::function<TDataGL1::BuildOutcome()>& build, JournalNature nature) {
  data.LastBuild = {};
  // The payroll a build reads is never one that a recalculation is rewriting meanwhile.
  db::RunLock payroll(data.Connection(), db::RunLock::Mode::kShared);
  if (!frame::WaitForRunLock(payroll, kWaitingForRecalculation)) {
    data.LastBuild = {TDataGL1::BuildOutcome::kFailed, kRecalculationRunning};
    throw BuildError(kRecalculationRunning);
  }
  // The tables the build writes; what the creation left to empty is emptied by this build's publish, never
  // before it.
  const std::vector<std::string> built = tables;
  for (const std::string& table : data.WorkTablesToEmpty)
    if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
  RunWorkRows rows(data.Connection(), data.RunUserId(), std::move(tables), data.WorkTablesToEmpty);
  // Under a progress window the save is counted and Esc can stop it: the shared tables then keep what they
  // held. A stop during the build asks once; the save that follows can be stopped with a second Esc.
  const auto publish = [&] {
    bool saved = true;
    if (frame::FormMsg != nullptr) {
      frame::CloseProgress();  // a stop of the build is answered; the save starts a stage of its own
      saved = rows.Publish(frame::CountedStage("Saving GL Lines... "));
      frame::CloseProgress();
    } else {
      rows.Publish();
    }
    if (saved) data.WorkTablesToEmpty.clear();
    return saved;
  };
  // Whatever way the build ends, its progress window goes with it.
  frame::ProgressScope progress;
  data.LastBuild.Recorded = true;
  try {
    data.LastBuild.Outcome = build();
  } catch (const BuildError& e) {
    data.LastBuild.Outcome = TDataGL1::BuildOutcome::kFailed;
    data.LastBuild.Message = e.what();
    FinishBuild(data, built, nature, false);
    publish();
    throw;
  } catch (const std::exception& e) {
    data.LastBuild.Outcome = TDataGL1::BuildOutcome::kFailed;
    data.LastBuild.Message = e.what();
    data.LastBuild.Recorded = false;
    throw;
  }
  FinishBuild(data, built, nature, data.LastBuild.Outcome == TDataGL1::BuildOutcome::kDone);
  if (!publish() && data.LastBuild.Outcome == TDataGL1::BuildOutcome::kDone)
    data.LastBuild.Outcome = TDataGL1::BuildOutcome::kCancelled;
}

}  // namespace glengine
