// The export's payroll and target databases.
#include "export_test_env.h"

#include <regex>

namespace exporttest {
namespace fs = std::filesystem;

std::unique_ptr<db::Fixture> PayrollDatabase(std::string_view extra_rows) {
  std::string rows = db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/glexport/journal.sql");
  // The line break keeps the first extra row apart from whatever ends journal.sql, even a trailing
  // "--" comment, which would otherwise swallow it.
  rows += "\n";
  rows += extra_rows;
  return db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema", rows);
}

void LoadAccountingSchema(odbc::Connection& connection, bool postgres, bool gl_schema) {
  // The three scripts run in the order listed, each read, translated and executed before the next.
  for (const char* file : {"10_gl_interface.sql", "20_oas_link.sql", "30_temp_journal.sql"}) {
    std::string sql = db::ReadTextFile(testsupport::SourceDir() / "schema/accounting" / file);
    // Comments go before the split below, since a semicolon inside one would cut a statement in
    // two.
    sql = std::regex_replace(sql, std::regex("--[^\n]*"), "");
    if (postgres) {
      // PostgreSQL's CHAR pads with blanks and it has no DOUBLE or four-decimal MONEY.
      sql = std::regex_replace(sql, std::regex("\\bCHAR\\("), "VARCHAR(");
      sql = std::regex_replace(sql, std::regex("\\bDOUBLE\\b"), "DOUBLE PRECISION");
      sql = std::regex_replace(sql, std::regex("\\bMONEY\\b"), "NUMERIC(19,4)");
    }
    // Only this table moves to GL, so that schema must exist by now: ResetPostgres creates it, and
    // on SQLite the attached file provides it.
    if (postgres || gl_schema)
      sql = std::regex_replace(sql, std::regex("CREATE TABLE GL_INTERFACE"), "CREATE TABLE GL.GL_INTERFACE");
    size_t start = 0;
    // A statement counts only once its semicolon is found; text after the last one is not
    // executed.
    for (size_t end; (end = sql.find(';', start)) != std::string::npos; start = end + 1) {
      std::string statement = sql.substr(start, end - start);
      if (statement.find_first_not_of(" \n\r\t") != std::string::npos) connection.Execute(statement);
    }
  }
}

// The schemas go before the role because PostgreSQL refuses to drop a role that still owns objects
// or holds privileges on them.
void ResetPostgres(odbc::Connection& connection) {
  connection.Execute("DROP SCHEMA IF EXISTS GL CASCADE");
  connection.Execute("DROP SCHEMA IF EXISTS public CASCADE");
  connection.Execute("DROP ROLE IF EXISTS apps");
  connection.Execute("CREATE SCHEMA public");
  connection.Execute("CREATE SCHEMA GL");
}

std::string SqliteConnectionString(const fs::path& file) {
  return "Driver=SQLite3;Database=" + file.string();
}

std::string SqliteWithGlConnectionString(const fs::path& file) {
  return SqliteConnectionString(file) + ";LoadExt=" GL_SQLITE_ATTACH_GL;
}

frame::Secrets Secrets(std::map<std::string, std::string, std::less<>> extra) {
  std::map<std::string, std::string, std::less<>> values = {{"DB_PASSWORD", "payroll-db"},
                                                            {"TABLE_PASSWORD", "tables"}};
  // An extra secret with the name of a default replaces it, so a test can override DB_PASSWORD.
  for (auto& [name, value] : extra) values[name] = value;
  return frame::Secrets::FromValues(std::move(values));
}

}  // namespace exporttest
