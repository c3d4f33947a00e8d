// Fixtures of the database layer's tests: the small schema under tests/fixtures/db.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/fixture.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

namespace dbtest {

// A database of the small test schema, with rows SQL run on it.
std::unique_ptr<db::Fixture> MakeDb(std::string_view rows_sql = {});
// The journal lines of tests/fixtures/db/gl_rows.sql.
std::string GlRows();
// One field of every row from the current position to Eof, joined by "|".
std::string Walk(db::Dataset& ds, std::string_view field);
// One field of every row from the last back to Bof, concatenated.
std::string WalkBack(db::Dataset& ds, std::string_view field);

// GLCOST as a table or as a live query on the user ANN's rows: the two must move and write alike.
struct GlCostDataset {
  GlCostDataset(db::Connection& c, bool live);
  db::Table table;
  db::Query query;
  db::Dataset& t;
};

// A temp copy of GLCOST's rows where the condition holds, with its index, as a build copies its work rows.
void CopyGlCostToTemp(db::Connection& c, const std::string& where);

// Counts the statements the connection runs while it lives, by their first word.
struct StatementCount {
  explicit StatementCount(db::Connection& c);
  ~StatementCount();
  StatementCount(const StatementCount&) = delete;
  StatementCount& operator=(const StatementCount&) = delete;
  sqlite3* db;
  int selects = 0, updates = 0, versions = 0;
};

}  // namespace dbtest
