// The row lookups the line writers share: EMPMISC, GLCODE, EMPLOYEE, CTRSETUP and CODE.
#include "glengine/data_module.h"
#include "glengine/lookups.h"

namespace glengine {

// Seeks rows of shared tables by key and reads their columns as text; a closed dataset or an
// absent column reads as empty. SeekEmpMisc and SeekAccount keep their result in a flag that
// EmpMiscText and AccountText check, so the seek must come first, and a later seek changes what
// they return.
std::string TDataGL1::CurrentText(const db::Dataset& ds, std::string_view column) {
  if (!ds.Active()) return {};
  const int index = ds.FieldIndex(column);
  return index < 0 ? std::string() : ds.FieldText(index);
}

db::Connection::TableState TDataGL1::StateOfTable(const db::Table& table, std::string& name) {
  // The caller's string caches the resolved name, so each table needs its own: a filled one is
  // used without looking at the table.
  if (name.empty()) name = Connection().GetTableInfo(table.TableName())->name;
  return Connection().StateOf(name);
}

bool TDataGL1::SeekEmpMisc(std::string_view emp_code) {
  UseIndex(AdsTableEmpMisc, "EMP_NO");
  emp_misc_found_ = AdsTableEmpMisc.FindKey({db::Value(emp_code)});
  return emp_misc_found_;
}

std::string TDataGL1::EmpMiscText(std::string_view column) const {
  return emp_misc_found_ ? CurrentText(AdsTableEmpMisc, column) : std::string();
}

bool TDataGL1::SeekAccount(std::string_view gl_code) {
  UseIndex(wwTableGLcode, "GLCODE");
  account_found_ = wwTableGLcode.FindKey({db::Value(gl_code)});
  return account_found_;
}

std::string TDataGL1::AccountText(std::string_view column) const {
  return account_found_ ? CurrentText(wwTableGLcode, column) : std::string();
}

bool TDataGL1::SeekEmployee(std::string_view emp_code) {
  UseIndex(wwTableEmp, "EMP_NO");
  return wwTableEmp.FindKey({db::Value(emp_code)});
}

// No value means no table or no row; a found row that lacks the column gives an empty string
// instead.
std::optional<std::string> TDataGL1::CtrSetupText(std::string_view code, std::string_view column) {
  db::Dataset* table = RunState.CostCentreTable;
  if (table == nullptr) return std::nullopt;
  UseIndex(*table, "CODE");
  if (!table->FindKey({db::Value(code)})) return std::nullopt;
  return CurrentText(*table, column);
}

std::optional<std::string> TDataGL1::CodeText(std::string_view category, std::string_view code,
                                              std::string_view column) {
  // The key values below follow the field order of this index.
  UseIndex(wwTableCode, "CATEGORY;CODE");
  if (!wwTableCode.FindKey({db::Value(category), db::Value(code)})) return std::nullopt;
  return CurrentText(wwTableCode, column);
}

}  // namespace glengine
