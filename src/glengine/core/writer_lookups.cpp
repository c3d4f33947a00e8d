// The row lookups the line writers share: EMPMISC, GLCODE, EMPLOYEE, CTRSETUP and CODE.
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"

namespace glengine {

// Shared seek-and-read helpers over the run's lookup tables. A Seek method selects its index,
// positions the table and reports whether the row exists; the EMPMISC and account seeks also keep
// that answer, so their text readers give empty text after a miss. Account and cost centre seeks
// go through SeekKept, which remembers row marks per key until StateOfTable reports a changed
// table.
std::string TDataGL1::CurrentText(const db::Dataset& ds, std::string_view column) {
  if (!ds.Active()) return {};
  const int index = ds.FieldIndex(column);
  return index < 0 ? std::string() : ds.FieldText(index);
}

db::Connection::TableState TDataGL1::StateOfTable(const db::Table& table, KeptTable& kept) {
  // Taken before asking: writes the asking flushes move the token, so the next call asks again.
  const std::optional<db::Connection::StateMark> token = Connection().StateToken();
  // Without a token the state is asked for anew on each call, since nothing then shows that the
  // table stood still.
  if (token && kept.Checked == token) return kept.State;
  if (kept.Name.empty()) kept.Name = Connection().GetTableInfo(table.TableName())->name;
  kept.State = Connection().StateOf(kept.Name);
  kept.Checked = token;
  return kept.State;
}

bool TDataGL1::SeekEmpMisc(std::string_view emp_code) {
  UseIndex(AdsTableEmpMisc, "EMP_NO");
  emp_misc_found_ = AdsTableEmpMisc.FindKey({db::Value(emp_code)});
  return emp_misc_found_;
}

std::string TDataGL1::EmpMiscText(std::string_view column) const {
  return emp_misc_found_ ? CurrentText(AdsTableEmpMisc, column) : std::string();
}

bool TDataGL1::SeekKept(db::Table& table, KeptSeeks& kept, const std::string& key,
                        const std::function<bool()>& seek) {
  // A range changes which rows a key can find, so remembered positions are bypassed while one is
  // set.
  if (table.HasRange()) return seek();
  const db::Connection::TableState state = StateOfTable(table, kept.Table);
  if (state != kept.State) {
    kept.State = state;
    kept.Rows.clear();
  }
  if (auto known = kept.Rows.find(key); known != kept.Rows.end()) {
    // An invalid mark stands for a remembered miss: false is answered at once and the table stays
    // where it was.
    return known->second.valid && table.GoToMark(known->second);
  }
  const bool found = seek();
  kept.Rows.emplace(key, found ? table.MarkRow() : db::RowMark());
  return found;
}

bool TDataGL1::SeekAccount(std::string_view gl_code) {
  UseIndex(wwTableGLcode, "GLCODE");
  account_found_ = SeekKept(wwTableGLcode, account_seeks_, KeyOf({gl_code}),
                            [&] { return wwTableGLcode.FindKey({db::Value(gl_code)}); });
  return account_found_;
}

std::string TDataGL1::AccountText(std::string_view column) const {
  return account_found_ ? CurrentText(wwTableGLcode, column) : std::string();
}

bool TDataGL1::SeekEmployee(std::string_view emp_code) {
  UseIndex(wwTableEmp, "EMP_NO");
  return wwTableEmp.FindKey({db::Value(emp_code)});
}

std::optional<std::string> TDataGL1::CtrSetupText(std::string_view code, std::string_view column) {
  db::Dataset* table = RunState.CostCentreTable;
  if (table == nullptr) return std::nullopt;
  UseIndex(*table, "CODE");
  const auto seek = [&] { return table->FindKey({db::Value(code)}); };
  auto* kept = dynamic_cast<db::Table*>(table);
  // Marks belong to one table, so they are dropped when the run points at another. A dataset that
  // is not a db::Table gives null here and is searched directly each time.
  if (kept != ctr_setup_table_) {
    ctr_setup_seeks_ = {};
    ctr_setup_table_ = kept;
  }
  // No row gives nullopt, which callers can tell from a row whose column is empty.
  if (!(kept ? SeekKept(*kept, ctr_setup_seeks_, KeyOf({code}), seek) : seek())) return std::nullopt;
  return CurrentText(*table, column);
}

std::optional<std::string> TDataGL1::CodeText(std::string_view category, std::string_view code,
                                              std::string_view column) {
  UseIndex(wwTableCode, "CATEGORY;CODE");
  if (!wwTableCode.FindKey({db::Value(category), db::Value(code)})) return std::nullopt;
  return CurrentText(wwTableCode, column);
}

}  // namespace glengine
