/*
 * Builds databases from the schema folder in the source tree and gives tests short ways to read
 * rows as one string, copy a table to temp and count statements. Both walks move the dataset they
 * are given, so it stands at one end afterwards. The statement counter hooks into the connection
 * when constructed and must be destroyed before that connection closes.
 */
#include "platform/db/db_test_util.h"

#include <cstring>

#include <sqlite3.h>

#include "support/test_paths.h"

namespace dbtest {

std::unique_ptr<db::Fixture> MakeDb(std::string_view rows_sql) {
  return db::Fixture::FromSchemaDir(testsupport::SourceDir() / "tests/fixtures/db/schema", rows_sql);
}

std::string GlRows() { return db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/db/gl_rows.sql"); }

std::string Walk(db::Dataset& ds, std::string_view field) {
  std::string out;
  for (bool first = true; !ds.Eof(); ds.Next(), first = false) {
    if (!first) out += '|';
    out += ds.FieldByName(field).AsString();
  }
  return out;
}

std::string WalkBack(db::Dataset& ds, std::string_view field) {
  std::string out;
  for (ds.Last(); !ds.Bof(); ds.Prior()) out += ds.FieldByName(field).AsString();
  return out;
}

// Both datasets are made whichever is picked, but neither is opened: the caller opens t. Member
// order matters, since t refers to one of the two declared before it.
GlCostDataset::GlCostDataset(db::Connection& c, bool live)
    : table(c, "GLCOST"), query(c), t(live ? static_cast<db::Dataset&>(query) : table) {
  query.SetSql("SELECT * FROM GLCOST WHERE USERID = :USERID");
  query.SetParam("USERID", db::Value("ANN"));
  query.SetLive(true);
}

void CopyGlCostToTemp(db::Connection& c, const std::string& where) {
  db::Query ddl(c);
  ddl.SetSql("SELECT sql AS V FROM sqlite_master WHERE name = 'GLCOST' AND type = 'table'");
  ddl.Open();
  std::string create = ddl.FieldByName("V").AsString();
  // Twelve is the length of "CREATE TABLE"; if the text lacks it, find gives npos and replace
  // throws.
  create.replace(create.find("CREATE TABLE"), 12, "CREATE TEMP TABLE");
  c.ExecScript(create + ";INSERT INTO temp.GLCOST SELECT * FROM main.GLCOST WHERE " + where +
               ";CREATE INDEX temp.\"GLCOST.DEBIT_CREDIT+COST_CENTRE+GLCODE+EMPCODE\" ON GLCOST "
               "(DEBIT_CREDIT, COST_CENTRE, GLCODE, EMPCODE)");
}

StatementCount::StatementCount(db::Connection& c) : db(c.handle()) {
  sqlite3_trace_v2(
      db, SQLITE_TRACE_STMT,
      [](unsigned, void* self, void*, void* sql) {
        auto* me = static_cast<StatementCount*>(self);
        const char* text = static_cast<const char*>(sql);
        if (std::strncmp(text, "SELECT", 6) == 0) ++me->selects;
        if (std::strncmp(text, "UPDATE", 6) == 0) ++me->updates;
        if (std::strncmp(text, "PRAGMA data_version", 19) == 0) ++me->versions;
        return 0;
      },
      this);
}

// Without this the connection would keep calling back into a destroyed object.
StatementCount::~StatementCount() { sqlite3_trace_v2(db, 0, nullptr, nullptr); }

}  // namespace dbtest
