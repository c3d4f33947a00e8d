// The build choice table of the GL run.
#include "glengine/build/build_choice.h"

#include <algorithm>

#include "glengine/core/data_module.h"

namespace glengine {
namespace {

using In = BuildChoiceInput;
using S = CompanySource;

// Condition for rows that take whatever is left for their company. Such a row must stand after
// that company's narrower rows, or they would never be reached.
std::function<bool(const In&)> Always() {
  return [](const In&) { return true; };
}
// The list is captured by value because the returned function lives on in the static table, long
// after the argument is gone.
std::function<bool(const In&)> ReportType(std::vector<int32_t> items) {
  return [items](const In& in) {
    return std::find(items.begin(), items.end(), in.ReportTypeItem) != items.end();
  };
}

// Fills a choice with no argument and no change of order. The two rows that need one of these,
// accrued bonus and vendor claim, write out all four fields instead.
BuildChoice Build(BuildKind kind, std::string method) { return {kind, std::move(method), "", false}; }

}  // namespace

// Built at the first call and kept, so the reference stays valid. Order carries meaning: the rows
// on the shared company code come first, and the last row accepts any company. The kNone rows stop
// the search, so DREMOS with report type 2 builds nothing instead of reaching the payroll journal
// at the end. JIB without its switch and 615KLOMB with a pay run item other than 0 have no such
// stop and do get the payroll journal.
const std::vector<BuildRule>& BuildRules() {
  static const std::vector<BuildRule> rules = {
      {S::kSharedDataModule,
       {"DREMOS"},
       "report type 0 or 1",
       ReportType({0, 1}),
       Build(BuildKind::kCasualStaffJournal, "BuildCasualStaffJournal")},
      {S::kSharedDataModule, {"DREMOS"}, "other report type", Always(), Build(BuildKind::kNone, "")},
      {S::kSharedDataModule,
       {"DAVRI1", "DAVRI2"},
       "report type 0",
       ReportType({0}),
       Build(BuildKind::kPayrollJournal, "BuildPayrollJournal")},
      {S::kSharedDataModule,
       {"DAVRI1", "DAVRI2"},
       "report type 1",
       ReportType({1}),
       {BuildKind::kAccruedBonusJournal, "BuildAccruedBonusJournal", "CATEGORY_CODE", false}},
      {S::kSharedDataModule,
       {"DAVRI1", "DAVRI2"},
       "other report type",
       Always(),
       Build(BuildKind::kAccruedLeaveJournal, "BuildAccruedLeaveJournal")},
      {S::kRunState,
       {"VOB"},
       "report type 0",
       ReportType({0}),
       Build(BuildKind::kPayrollJournal, "BuildPayrollJournal")},
      {S::kRunState,
       {"VOB"},
       "report type 1",
       ReportType({1}),
       Build(BuildKind::kStatJournalPY50B, "BuildStatJournalPY50B")},
      {S::kRunState,
       {"VOB"},
       "report type 2",
       ReportType({2}),
       Build(BuildKind::kStatJournalPY51A, "BuildStatJournalPY51A")},
      {S::kRunState,
       {"VOB"},
       "report type 3",
       ReportType({3}),
       Build(BuildKind::kStatJournalPY51B, "BuildStatJournalPY51B")},
      {S::kRunState,
       {"VOB"},
       "report type 4",
       ReportType({4}),
       Build(BuildKind::kStatJournalPY51BComputed, "BuildStatJournalPY51BComputed")},
      {S::kRunState,
       {"VOB"},
       "report type 5",
       ReportType({5}),
       Build(BuildKind::kStatJournalPY52, "BuildStatJournalPY52")},
      {S::kRunState,
       {"VOB"},
       "report type 6",
       ReportType({6}),
       Build(BuildKind::kStatJournalPY53, "BuildStatJournalPY53")},
      {S::kRunState, {"VOB"}, "other report type", Always(), Build(BuildKind::kNone, "")},
      {S::kRunState,
       {"VALDRU2"},
       "any report type",
       Always(),
       Build(BuildKind::kVesselCostJournal, "BuildVesselCostJournal")},
      {S::kRunState,
       {"JIB"},
       "CUSTOM switch PELURDAN_CLAIM is T",
       [](const In& in) { return in.VendorClaimSwitch && in.VendorClaimSwitch(); },
       {BuildKind::kVendorClaimJournal, "BuildVendorClaimJournal", "", true}},
      {S::kRunState,
       {"615KLOMB"},
       "pay run item 0",
       [](const In& in) { return in.PeriodItem == 0; },
       Build(BuildKind::kPayrollJournalFile, "WritePayrollJournalFile")},
      {S::kRunState, {"JOV2"}, "", Always(), Build(BuildKind::kWbsClaimJournal, "BuildWbsClaimJournal")},
      {S::kRunState,
       {"BAMILTO"},
       "",
       Always(),
       Build(BuildKind::kCurrencyClaimJournal, "BuildCurrencyClaimJournal")},
      {S::kRunState, {}, "any other", Always(), Build(BuildKind::kPayrollJournal, "BuildPayrollJournal")},
  };
  return rules;
}

// Walks the table from the top and returns the first row that fits. With shared code DAVRI1 and
// report type 1, the DREMOS rows fail on company and the report type 0 row on its condition, so
// the accrued bonus row is taken. If the shared code is DREMOS and the dialog's is VOB, DREMOS
// decides, because its rows come first.
BuildChoice ChooseBuild(const BuildChoiceInput& input) {
  for (const auto& rule : BuildRules()) {
    const std::string& company =
        rule.Source == S::kSharedDataModule ? input.SharedCompanyCode : input.DialogCompanyCode;
    const bool company_matches =
        rule.Companies.empty() ||
        std::find(rule.Companies.begin(), rule.Companies.end(), company) != rule.Companies.end();
    // The company is tested first, so a condition runs only for its own companies. This keeps the
    // vendor claim switch from being looked up for anyone but JIB.
    if (company_matches && rule.Applies(input)) return rule.Choice;
  }
  // The last row of the table matches everything, so this is reached only if that row is removed
  // or narrowed. The default choice is kNone.
  return {};
}

// Maps each kind to its method of data. There is no default case, so a kind added to the enum
// needs a case here or it would do nothing. Only the accrued bonus build reads Argument, and
// SetsDrCrOrder is left to the caller.
void RunBuild(TDataGL1& data, const BuildChoice& choice) {
  switch (choice.Kind) {
    case BuildKind::kNone:
      // No journal for this choice: the user's previous one must not pass for it.
      return data.EmptyWorkTablesWithoutBuild();
    case BuildKind::kPayrollJournal:
      return data.BuildPayrollJournal();
    case BuildKind::kAccruedBonusJournal:
      return data.BuildAccruedBonusJournal(choice.Argument);
    case BuildKind::kAccruedLeaveJournal:
      return data.BuildAccruedLeaveJournal();
    case BuildKind::kStatJournalPY50B:
      return data.BuildStatJournalPY50B();
    case BuildKind::kStatJournalPY51A:
      return data.BuildStatJournalPY51A();
    case BuildKind::kStatJournalPY51B:
      return data.BuildStatJournalPY51B();
    case BuildKind::kStatJournalPY51BComputed:
      return data.BuildStatJournalPY51BComputed();
    case BuildKind::kStatJournalPY52:
      return data.BuildStatJournalPY52();
    case BuildKind::kStatJournalPY53:
      return data.BuildStatJournalPY53();
    case BuildKind::kVesselCostJournal:
      return data.BuildVesselCostJournal();
    case BuildKind::kVendorClaimJournal:
      return data.BuildVendorClaimJournal();
    case BuildKind::kPayrollJournalFile:
      return data.WritePayrollJournalFile();
    case BuildKind::kWbsClaimJournal:
      return data.BuildWbsClaimJournal();
    case BuildKind::kCurrencyClaimJournal:
      return data.BuildCurrencyClaimJournal();
    case BuildKind::kCasualStaffJournal:
      return data.BuildCasualStaffJournal();
  }
}

// The tag and QuitFlag are set before the refresh, so they are already changed if the refresh
// throws. In that case the run flags are not read.
void PrepareBuild(TGLRunState& state, TDataGL1& data, int32_t run_button_tag) {
  state.RunButtonTag = run_button_tag;
  state.QuitFlag = 0;
  RefreshBuildTimeFields(state);
  data.ReadRunFlags();
}

// Copies the codes and items from the data module and the run state, so the choice itself needs no
// access to either.
BuildChoice RunChosenBuild(TDataGL1& data) {
  BuildChoiceInput input;
  input.SharedCompanyCode = data.DataModule.CompanyCode;
  input.DialogCompanyCode = data.RunState.CompanyCode;
  input.ReportTypeItem = data.RunState.ReportTypeItem;
  input.PeriodItem = data.RunState.PeriodItem;
  // Passed as a function so that the parameter is looked up only if the JIB row asks. It holds
  // data by reference, which is enough because input does not outlive this call.
  input.VendorClaimSwitch = [&data] { return data.DataModule.HasCustomParameter("PELURDAN_CLAIM") == "T"; };
  BuildChoice choice = ChooseBuild(input);
  RunBuild(data, choice);
  // Returned after the build so the caller can act on SetsDrCrOrder. If the build throws, the
  // caller gets no choice.
  return choice;
}

// Compares GLID, where the choice table compares company codes. The table's 615KLOMB row wants pay
// run item 0 and this wants 3, so one run never meets both conditions.
bool WantsCpfJournalFiles(const TGLRunState& state) {
  return state.RunButtonTag == kRunButtonExport && state.GLID == "615KLOMB" && state.PeriodItem == 3;
}

void WriteCpfJournalFiles(TDataGL1& data) {
  data.WriteCpfJournalFile("M");
  // Esc in the first file stops the step: the user asked for no more files.
  if (data.LastBuild.Outcome == TDataGL1::BuildOutcome::kCancelled) return;
  data.WriteCpfJournalFile("E");
}

}  // namespace glengine
