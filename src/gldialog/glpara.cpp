// GLPARA look-ups, seeded rows and the AUTO counter.
#include "gldialog/glpara.h"

#include "glengine/core/run_state.h"

namespace gldialog {
namespace {

// SeedParameterRow sets this index before it searches, since rows are found by code and key.
constexpr const char* kParamIndex = "CODE;KEY";

}  // namespace

bool ParamExists(db::Dataset& table, std::string_view code, std::string_view key) {
  return glengine::FindParam(table, code, key).has_value();
}

// "Yes" or "Y" reads as false, just like a missing row.
bool ParamFlag(db::Dataset& table, std::string_view code, std::string_view key) {
  const auto value = glengine::FindParam(table, code, key);
  return value && *value == "YES";
}

const std::vector<SeedRow>& PluvSeedRows() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. CONTROL and CONTROL2 share ID 10: rows are told apart by key, not by ID.
  static const std::vector<SeedRow> rows = {
      {10, "CONTROL", "ACCRUAL GLCODE1"}, {10, "CONTROL2", "ACCRUAL GLCODE2"}, {11, "DR1", "DEBIT GLCODE 1"},
      {12, "CR1", "CREDIT GLCODE 1"},     {13, "DR2", "DEBIT GLCODE 2"},       {14, "CR2", "CREDIT GLCODE 2"},
  };
  return rows;
}

const std::vector<SeedRow>& UrokSeedRows() {
  static const std::vector<SeedRow> rows = {
      {10, "PARA5", "ENDING ROWS OF PREV YTD"},
      {11, "PARA6", "STARTING ROWS OF CURRENT YTD"},
      {12, "PARA7", "ENDING ROWS OF CURRENT YTD"},
  };
  return rows;
}

bool SeedParameterRow(db::Dataset& table, std::string_view code, const SeedRow& row) {
  // Setting the index again drops a range the window may have put on the table.
  table.SetIndexFields(kParamIndex);
  // An existing row is left untouched, so a value already entered survives repeated seeding.
  if (ParamExists(table, code, row.key)) return false;
  table.Append();
  table.SetField("CODE", db::Value(code));
  table.SetField("ID", db::Value(static_cast<int64_t>(row.id)));
  table.SetField("KEY", db::Value(row.key));
  table.SetField("DESC", db::Value(row.desc));
  table.SetField("PARAMETER", db::Value(""));
  table.Post();
  return true;
}

std::optional<int32_t> IncrementAutoNumber(db::Dataset& table, std::string_view code) {
  // Edit below works on the current row, so it relies on this look-up having left the table on the
  // AUTO row.
  const auto value = glengine::FindParam(table, code, "AUTO");
  if (!value) return std::nullopt;
  const int32_t next = ParamInteger(*value) + 1;
  table.Edit();
  table.SetField("PARAMETER", db::Value(std::to_string(next)));
  // Stored before the number is returned: "41" becomes "42" and the caller gets 42, which is used
  // up even if the caller then goes no further.
  table.Post();
  return next;
}

}  // namespace gldialog
