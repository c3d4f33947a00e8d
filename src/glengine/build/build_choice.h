// The choice of the one build a GL run calls, by company, report type and pay run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "glengine/core/run_state.h"

namespace glengine {

class TDataGL1;

enum class BuildKind {
  kNone,  // the company's report type builds nothing
  kPayrollJournal,
  kAccruedBonusJournal,
  kAccruedLeaveJournal,
  kStatJournalPY50B,
  kStatJournalPY51A,
  kStatJournalPY51B,
  kStatJournalPY51BComputed,
  kStatJournalPY52,
  kStatJournalPY53,
  kVesselCostJournal,
  kVendorClaimJournal,
  kPayrollJournalFile,
  kWbsClaimJournal,
  kCurrencyClaimJournal,
  kCasualStaffJournal,
};

// What the choice reads.
struct BuildChoiceInput {
  std::string SharedCompanyCode;  // the shared data module's CompanyCode
  std::string DialogCompanyCode;  // the run state's CompanyCode
  int32_t ReportTypeItem = 0;
  int32_t PeriodItem = 0;
  // The CUSTOM switch "PELURDAN_CLAIM" is "T"; asked only for company JIB.
  std::function<bool()> VendorClaimSwitch;
};

struct BuildChoice {
  BuildKind Kind = BuildKind::kNone;
  std::string Method;    // the data module's method, for messages and tests
  std::string Argument;  // the accrued bonus journal's group field
  // The dialog sets its order item to 5 ("DR/CR") after the build.
  bool SetsDrCrOrder = false;
};

// Which company code a rule compares.
enum class CompanySource { kSharedDataModule, kRunState };

// One row of the choice table: the company codes, the further condition, the build.
struct BuildRule {
  CompanySource Source;
  std::vector<std::string> Companies;  // empty: any company
  const char* Condition;               // as the table reads
  std::function<bool(const BuildChoiceInput&)> Applies;
  BuildChoice Choice;
};

// The table, in order; the first row whose company and condition match wins.
const std::vector<BuildRule>& BuildRules();
BuildChoice ChooseBuild(const BuildChoiceInput& input);

// Calls the chosen build of data (nothing for kNone).
void RunBuild(TDataGL1& data, const BuildChoice& choice);

// What the run handler does before a build: run mode, QuitFlag := 0, the build-time fields of the
// run state (BuildError when the company has no GLID) and the data module's run flags.
void PrepareBuild(TGLRunState& state, TDataGL1& data, int32_t run_button_tag);

// The choice for this run (the switch asked through the shared data module), then the build.
BuildChoice RunChosenBuild(TDataGL1& data);

// After the build: Export with GLID 615KLOMB and the "End month" pay run write the CPF journal files.
bool WantsCpfJournalFiles(const TGLRunState& state);
// WriteCpfJournalFile with "M", then, unless that was cancelled, with "E".
void WriteCpfJournalFiles(TDataGL1& data);

}  // namespace glengine
