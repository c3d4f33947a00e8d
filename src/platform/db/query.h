// An SQL query of the payroll database: built line by line, named parameters, result or execute.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dataset.h"

namespace db {

// SQL text with named parameters (":USERID"), bound by name without regard to case. Open gives
// a result; ExecSQL runs a statement and answers the rows it changed.
//
// A result is fetched once and is read-only; it may still be given an index (fields "A;B") to
// seek in. A live query (SetLive) of the form "SELECT * FROM T [WHERE ...] [ORDER BY ...]" is a
// table cursor confined to its WHERE instead: Append/Edit/Post/Delete go to the table, a new row
// is given the values of the WHERE's "COL = :PARAM" terms, and a row that would leave the WHERE
// is refused. Live SQL of any other form gives a read-only result, as the original did.
class Query : public Dataset {
 public:
  explicit Query(Connection& connection);
  ~Query() override;

  // Changing the SQL closes the query; parameter values are kept.
  void Clear();
  void Add(std::string_view line);
  void SetSql(std::string_view sql);
  std::string Sql() const;

  void SetParam(std::string_view name, const Value& value);
  Value Param(std::string_view name) const;
  void ClearParams() { params_.clear(); }

  void SetLive(bool live);
  bool RequestedLive() const { return live_; }
  // Whether the open result is editable.
  bool IsLive() const { return opened_live_; }

  // Runs the SQL (every statement of it); answers the rows changed by the last statement.
  int64_t ExecSQL();

  // Free-table passwords for the query and its tables; accepted, nothing more (see Connection).
  void SetTablePassword(std::string_view table, std::string_view password) {
    (void)table;
    (void)password;
  }

 protected:
  std::unique_ptr<detail::Cursor> MakeCursor() override;
  std::string PasswordTable() const override { return live_table_; }

 private:
  struct NamedValue {
    std::string upper_name;
    Value value;
  };
  const Value* FindParam(std::string_view name_without_colon) const;
  void BindAll(sqlite3_stmt* stmt, std::string_view sql) const;

  std::vector<std::string> lines_;
  std::vector<NamedValue> params_;
  bool live_ = false;
  bool opened_live_ = false;
  std::string live_table_;
};

}  // namespace db
