// Names a user or a template gives for tables and columns, checked against the open database before
// they reach any SQL text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"

namespace utilities {

// Whether table names a table of the database, any case; the engine's own sqlite_ tables never do.
bool IsSchemaTable(db::Connection& connection, std::string_view table);
// The table's name as the schema spells it; empty when IsSchemaTable is false.
std::string SchemaTableName(db::Connection& connection, std::string_view table);
// The table's column names in table order; empty when IsSchemaTable is false.
std::vector<std::string> SchemaColumns(db::Connection& connection, std::string_view table);
// Whether column names a column of the table, any case.
bool IsSchemaColumn(db::Connection& connection, std::string_view table, std::string_view column);

}  // namespace utilities
