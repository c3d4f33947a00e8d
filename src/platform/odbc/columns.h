// Column metadata of a result or target table, and conversion of assigned texts to a column's type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/value.h"

namespace odbc {

class Connection;

// How a column's values travel: the SQL type families this layer reads and writes.
enum class ColumnKind { kText, kInteger, kDouble, kDecimal, kDate, kTimestamp, kTime, kBinary, kOther };

struct ColumnInfo {
  std::string name;  // as the driver reports it
  int sql_type = 0;  // SQL_VARCHAR, SQL_DECIMAL, SQL_TYPE_DATE, ...
  uint64_t size = 0;
  int decimal_digits = 0;
  bool nullable = true;

  ColumnKind kind() const;
};

// Finds a column by name without regard to case; the first of duplicate names wins.
// Returns nullptr when there is none.
const ColumnInfo* FindColumn(const std::vector<ColumnInfo>& columns, std::string_view name);

// The columns of a table, read with "SELECT * FROM <table> WHERE 1=0". The table name may
// be schema-qualified ("GL.GL_INTERFACE"); it must be a plain (dotted) identifier.
class TableColumns {
 public:
  static TableColumns Read(Connection& connection, std::string_view table);

  const std::string& table() const { return table_; }
  const std::vector<ColumnInfo>& columns() const { return columns_; }
  const ColumnInfo* Find(std::string_view name) const { return FindColumn(columns_, name); }
  // As Find, but a missing column raises odbc::Error naming the column and the table.
  const ColumnInfo& Get(std::string_view name) const;

 private:
  std::string table_;
  std::vector<ColumnInfo> columns_;
};

// Converts a text assigned to a column into a value of the column's type, as a typed field
// takes a text: numbers in C-locale digits (surrounding blanks allowed), decimals to four
// places, dates read month-day-year ("MM-DD-YYYY"; '-', '/' or '.' between the parts, or
// year first when the first part has four digits) with an optional time "HH:MM[:SS[.zzz]]"
// and AM/PM. An empty text is NULL for every type but text. A text that does not convert
// raises sys::ConvertError naming the column and the value.
Value ConvertText(const ColumnInfo& column, std::string_view text);

// The month-day-year reading of ConvertText; nullopt when the text is no date.
std::optional<sys::DateTime> ParseMdyDateTime(std::string_view text);

// True for "NAME" or "SCHEMA.NAME" made of letters, digits, '_', '$' and '#'.
bool IsPlainTableName(std::string_view table);

}  // namespace odbc
