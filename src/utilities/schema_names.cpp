// Table and column names checked against the database's own catalogue.
#include "utilities/schema_names.h"

#include "frame/strings.h"
#include "platform/db/query.h"

namespace utilities {

// Resolves a caller's table name to the catalogue's own spelling with one bound, case-insensitive
// lookup. The other functions test that result before they read any columns, so an unknown name
// ends as an empty string, an empty list or false.
std::string SchemaTableName(db::Connection& connection, std::string_view table) {
  if (table.empty()) return {};
  db::Query q(connection);
  q.SetSql(
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = :NAME COLLATE NOCASE "
      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  q.SetParam("NAME", std::string(table));
  q.Open();
  return q.Eof() ? std::string() : q.Field(0).AsString();
}

bool IsSchemaTable(db::Connection& connection, std::string_view table) {
  return !SchemaTableName(connection, table).empty();
}

std::vector<std::string> SchemaColumns(db::Connection& connection, std::string_view table) {
  std::vector<std::string> out;
  if (!IsSchemaTable(connection, table)) return out;
  for (const db::ColumnDef& c : connection.GetTableInfo(table)->columns) out.push_back(c.name);
  return out;
}

bool IsSchemaColumn(db::Connection& connection, std::string_view table, std::string_view column) {
  // The && order matters: GetTableInfo's result is dereferenced, so it is asked only about a table
  // the catalogue holds.
  return IsSchemaTable(connection, table) && connection.GetTableInfo(table)->Find(column) >= 0;
}

}  // namespace utilities
