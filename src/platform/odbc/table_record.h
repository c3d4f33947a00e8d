// A record appended to a table, its values assigned as texts and converted to the columns' types.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/odbc/columns.h"
#include "platform/odbc/value.h"

namespace odbc {

class Connection;
class Statement;

// The columns come from the table itself (TableColumns), so any column a layout names can be
// assigned and a name the table lacks is an error. Column names compare without regard to case
// and reach the SQL only as the driver reported them, in identifier quotes.
class TableRecord {
 public:
  TableRecord(Connection& connection, std::string_view table);
  ~TableRecord();
  TableRecord(const TableRecord&) = delete;
  TableRecord& operator=(const TableRecord&) = delete;

  const TableColumns& columns() const { return columns_; }

  // Converts the text to the column's type now (ConvertText), so a bad value fails at its
  // assignment: sys::ConvertError naming the column and the value. An unknown column raises
  // odbc::Error. A later assignment to the same column replaces the earlier one.
  void Set(std::string_view column, std::string_view text);
  void SetValue(std::string_view column, const Value& value);
  bool IsAssigned(std::string_view column) const;
  // The assigned value (NULL when unassigned) and its plain text.
  Value Get(std::string_view column) const;
  std::string Text(std::string_view column) const { return Get(column).ToText(); }
  // Forgets every assignment.
  void Clear() { values_.clear(); }

  // Inserts the assigned columns; the record is cleared after a successful insert.
  void Post();
  // Inserts exactly these columns, in this order; a column not assigned is inserted as NULL.
  void Post(const std::vector<std::string>& column_list);

 private:
  void Insert(const std::vector<const ColumnInfo*>& columns);

  Connection& connection_;
  TableColumns columns_;
  std::vector<std::pair<const ColumnInfo*, Value>> values_;  // in order of first assignment
  std::map<std::string, std::unique_ptr<Statement>> inserts_;
};

}  // namespace odbc
