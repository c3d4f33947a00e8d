// Filling the run state from GLPARA, as the dialog does when shown and before each build.
#include "glengine/core/run_state.h"

#include "glengine/core/errors.h"
#include "payroll/param_values.h"

namespace glengine {
namespace {

// Reads a company's settings from the GL parameter table into the run state, and offers a builder
// that prepares such a state through chained calls. Both fill passes go through RunParam, which
// seeks by the state's CompanyCode in its ParamTable, so these two must be set beforehand.
// FillInto assigns the builder's values first, then runs the show-time pass and the build-time
// pass. Fields differ in what a missing row does to them: some are reset, others keep their
// earlier value.
constexpr const char* kParamIndex = "CODE;KEY";

// A missing row counts as no, and the comparison is exact: "yes" in lower case gives false.
bool IsYes(const std::optional<std::string>& value) { return value && *value == "YES"; }

// Keeps the target when the row is missing.
void KeepUnlessMissing(std::string& target, const std::optional<std::string>& value) {
  if (value) target = *value;
}

}  // namespace

std::optional<std::string> FindParam(db::Dataset& table, std::string_view company, std::string_view key) {
  // The two-part key below is matched against the current index, so CODE;KEY has to be in place
  // before the seek. The table is left on this index afterwards.
  if (!db::EqualsNoCase(table.IndexFields(), kParamIndex)) table.SetIndexFields(kParamIndex);
  if (!table.Active()) table.Open();
  if (!table.FindKey({db::Value(company), db::Value(key)})) return std::nullopt;
  return table.FieldByName("PARAMETER").AsString();
}

std::optional<std::string> RunParam(const TGLRunState& state, std::string_view key) {
  if (state.ParamTable == nullptr) throw BuildError("The GL parameter table of the run is not open.");
  return FindParam(*state.ParamTable, state.CompanyCode, key);
}

std::string PeriodTextOf(const frame::TCallerParams& params) {
  std::string month = std::to_string(params.Month);
  if (params.Month < 10) month = "0" + month;
  return std::to_string(params.Year) + month;
}

std::string GlidNotFoundText(std::string_view company) { return std::string(company) + " GLID not found !"; }

namespace {

// Throws before the assignment when the ID row is missing, so GLID then keeps its old value. A row
// with an empty PARAMETER counts as found.
void ReadGlid(TGLRunState& state) {
  const auto id = RunParam(state, "ID");
  if (!id) throw BuildError(GlidNotFoundText(state.CompanyCode));
  state.GLID = *id;
}

}  // namespace

void FillShowTimeFields(TGLRunState& state) {
  ReadGlid(state);
  state.PeriodText = PeriodTextOf(state.CallerParams);
  // Here a missing row keeps the flag, where IsYes would clear it.
  if (const auto v = RunParam(state, "EXPORT")) state.ExportFlag = (*v == "YES");
  // Presence decides, not the text: a PIVOTREP row holding "NO" still gives true.
  state.PivotFlag = RunParam(state, "PIVOTREP").has_value();
  KeepUnlessMissing(state.TrialBalance, RunParam(state, "TRIAL_BALANCE"));
  KeepUnlessMissing(state.Para1, RunParam(state, "PARA1"));
  KeepUnlessMissing(state.Para2, RunParam(state, "PARA2"));
  KeepUnlessMissing(state.Para3, RunParam(state, "PARA3"));
}

void RefreshBuildTimeFields(TGLRunState& state) {
  state.IncludeFlag = IsYes(RunParam(state, "INCLUDER"));
  KeepUnlessMissing(state.GSTCode, RunParam(state, "GSTCODE"));
  state.ExRateFlag = IsYes(RunParam(state, "EXRATE"));
  if (const auto v = RunParam(state, "CURRATE")) state.CurRate = payroll::ParamNumber(*v);
  // Reset to empty without a row, so the value of an earlier build does not linger.
  state.GLLineParam = RunParam(state, "GLLINE").value_or("");
  // When this throws, the fields above are already refreshed, while UnmappedStop and those below
  // still hold their earlier values.
  ReadGlid(state);
  state.UnmappedStop = 0;
  // One read feeds two fields that part ways on a missing row: DetailLevel keeps its text,
  // DetailFlag turns false.
  const auto detail = RunParam(state, "DETAIL");
  KeepUnlessMissing(state.DetailLevel, detail);
  state.DetailFlag = IsYes(detail);
  state.CpfDistFlag = IsYes(RunParam(state, "CPFDIST"));
  // Unlike CpfDistFlag just above, this flag survives a missing row.
  if (const auto v = RunParam(state, "COSTCTR")) state.CostCtrFlag = (*v == "YES");
  KeepUnlessMissing(state.AllowCt, RunParam(state, "ALLOW_CT"));
}

TGLRunStateBuilder& TGLRunStateBuilder::Company(std::string code) {
  values_.CompanyCode = std::move(code);
  return *this;
}

TGLRunStateBuilder& TGLRunStateBuilder::Period(int32_t year, int32_t month) {
  values_.CallerParams.Year = year;
  values_.CallerParams.Month = month;
  // Year 2012 and month 3 give 2012 * 100 + 3 = 201203, the same digits as PeriodText.
  values_.CallerParams.Period = year * 100 + month;
  values_.PeriodText = PeriodTextOf(values_.CallerParams);
  return *this;
}

TGLRunStateBuilder& TGLRunStateBuilder::User(std::string user_id) {
  values_.CallerParams.UserId = std::move(user_id);
  return *this;
}

TGLRunStateBuilder& TGLRunStateBuilder::Tables(db::Dataset* param_table, db::Dataset* cost_centre_table,
                                               db::Dataset* code_table) {
  values_.ParamTable = param_table;
  values_.CostCentreTable = cost_centre_table;
  values_.CodeTable = code_table;
  return *this;
}

TGLRunStateBuilder& TGLRunStateBuilder::PeriodItem(int32_t item) {
  values_.PeriodItem = item;
  return *this;
}

TGLRunStateBuilder& TGLRunStateBuilder::ReportType(int32_t item, std::string value) {
  values_.ReportTypeItem = item;
  values_.ReportTypeValue = std::move(value);
  return *this;
}

TGLRunStateBuilder& TGLRunStateBuilder::Category(int32_t item, std::string value) {
  values_.CategoryItem = item;
  values_.CategoryValue = std::move(value);
  return *this;
}

TGLRunStateBuilder& TGLRunStateBuilder::Trial(bool trial) {
  values_.TrialCheck = trial;
  return *this;
}

TGLRunStateBuilder& TGLRunStateBuilder::RunButton(int32_t tag) {
  values_.RunButtonTag = tag;
  return *this;
}

// Replaces the whole state, so fields the builder never set return to their defaults. Without a
// ParamTable the work ends there and no ID row is needed.
void TGLRunStateBuilder::FillInto(TGLRunState& state) const {
  state = values_;
  if (state.ParamTable == nullptr) return;
  FillShowTimeFields(state);
  RefreshBuildTimeFields(state);
}

}  // namespace glengine
