// Prepared statements with bound parameters and typed reading of result rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/columns.h"
#include "platform/odbc/value.h"

namespace odbc {

class Connection;

// Parameters are marked with '?' or with a name (:PERIOD). Named markers become '?' before
// the driver sees the text; a name used twice is bound at both places. Markers inside quoted
// texts, quoted names and comments are left alone, and "::" (a type cast) is no marker.
// Parameters are numbered from 1 in the order their markers appear, named or not.
// A statement belongs to the connection it was made on and must not outlive its connect.
class Statement {
 public:
  explicit Statement(Connection& connection);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Prepare(std::string_view sql);
  int ParameterCount() const;
  // Name of each parameter position (upper case, empty for '?').
  std::vector<std::string> ParameterNames() const;

  // Values stay bound until changed, so a statement can be executed again with some changed.
  void Bind(int index, const Value& value);
  // Every marker with this name (without regard to case; a leading ':' is allowed).
  void Bind(std::string_view name, const Value& value);
  void ClearBindings();

  // Runs the statement; raises odbc::Error when a parameter is unbound or the driver fails.
  void Execute();
  // Rows changed by the last Execute (0 when none or the driver does not know).
  int64_t RowsAffected() const { return rows_affected_; }

  // Result of the last Execute (empty when it returned no rows).
  const std::vector<ColumnInfo>& Columns() const { return columns_; }
  // Moves to the next row; false at the end.
  bool Fetch();

  // Column values of the current row by name, without regard to case. NULL reads as the
  // empty text or zero, and as nullopt for dates. A value that is not of the asked type
  // raises odbc::Error naming the column.
  bool IsNull(std::string_view column) const;
  const Value& Get(std::string_view column) const;
  std::string GetText(std::string_view column) const;
  int64_t GetInt(std::string_view column) const;
  double GetDouble(std::string_view column) const;
  sys::Currency GetCurrency(std::string_view column) const;
  std::optional<sys::Date> GetDate(std::string_view column) const;
  std::optional<sys::DateTime> GetDateTime(std::string_view column) const;

 private:
  struct Param;
  void Close();
  void BindAll();
  void DescribeResult();
  Value ReadColumn(int index, const ColumnInfo& column);
  size_t ColumnIndex(std::string_view column) const;
  [[noreturn]] void Fail(const std::string& action);

  Connection& connection_;
  void* stmt_ = nullptr;
  std::string first_line_;
  bool prepared_ = false;
  bool has_result_ = false;
  std::vector<Param> params_;
  std::vector<ColumnInfo> columns_;
  std::vector<Value> row_;
  bool on_row_ = false;
  int64_t rows_affected_ = 0;
};

// The statement with named markers replaced by '?', and the name of each marker in order.
struct TranslatedSql {
  std::string sql;
  std::vector<std::string> names;
};
TranslatedSql TranslateMarkers(std::string_view sql);

}  // namespace odbc
