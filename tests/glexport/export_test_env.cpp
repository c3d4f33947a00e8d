// Registers the ODBC drivers privately, starts PostgreSQL when asked for, and builds the export's databases.
#include "export_test_env.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "pg_server.h"

namespace exporttest {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<testsupport::TempDir> g_ini_dir;
std::unique_ptr<odbctest::PgServer> g_postgres;
std::string g_postgres_error = "the PostgreSQL server was not started";

fs::path FindDriver(const std::string& file) {
  std::vector<fs::path> folders = {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                                   "/usr/lib/odbc"};
  std::error_code ec;
  for (const auto& folder : folders)
    if (fs::exists(folder / file, ec)) return folder / file;
  throw std::runtime_error(file + " not found (Debian packages libsqliteodbc, odbc-postgresql)");
}

bool PostgresSelected() {
  const auto* unit = ::testing::UnitTest::GetInstance();
  for (int i = 0; i < unit->total_test_suite_count(); ++i) {
    const auto* suite = unit->GetTestSuite(i);
    for (int j = 0; j < suite->total_test_count(); ++j) {
      const auto* info = suite->GetTestInfo(j);
      if (info->should_run() &&
          (std::string(suite->name()) + info->name()).find("Postgres") != std::string::npos)
        return true;
    }
  }
  return false;
}

class ExportEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_ini_dir = std::make_unique<testsupport::TempDir>();
    try {
      std::ofstream(g_ini_dir->path() / "odbcinst.ini")
          << "[SQLite3]\nDriver=" << FindDriver("libsqlite3odbc.so").string()
          << "\n\n[PostgreSQL Unicode]\nDriver=" << FindDriver("psqlodbcw.so").string() << "\n";
    } catch (const std::exception& e) {
      GTEST_FAIL() << e.what();
    }
    std::ofstream(g_ini_dir->path() / "odbc.ini") << "";
    setenv("ODBCSYSINI", g_ini_dir->path().c_str(), 1);
    setenv("ODBCINI", (g_ini_dir->path() / "odbc.ini").c_str(), 1);
    if (!PostgresSelected()) return;
    try {
      g_postgres = odbctest::PgServer::Start();
    } catch (const std::exception& e) {
      g_postgres_error = std::string("the PostgreSQL test server could not start: ") + e.what();
      GTEST_FAIL() << g_postgres_error;
    }
  }
  void TearDown() override {
    g_postgres.reset();
    g_ini_dir.reset();
  }
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ExportEnvironment);

}  // namespace

odbctest::PgServer* Postgres() { return g_postgres.get(); }
const std::string& PostgresError() { return g_postgres_error; }
const fs::path& OdbcIniDir() { return g_ini_dir->path(); }

std::unique_ptr<db::Fixture> PayrollDatabase(std::string_view extra_rows) {
  std::string rows = db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/glexport/journal.sql");
  rows += "\n";
  rows += extra_rows;
  return db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema", rows);
}

void LoadAccountingSchema(odbc::Connection& connection, bool postgres) {
  for (const char* file : {"10_gl_interface.sql", "20_oas_link.sql", "30_temp_journal.sql"}) {
    std::string sql = db::ReadTextFile(testsupport::SourceDir() / "schema/accounting" / file);
    sql = std::regex_replace(sql, std::regex("--[^\n]*"), "");
    if (postgres) {
      // PostgreSQL's CHAR pads with blanks and it has no DOUBLE or four-decimal MONEY.
      sql = std::regex_replace(sql, std::regex("\\bCHAR\\("), "VARCHAR(");
      sql = std::regex_replace(sql, std::regex("\\bDOUBLE\\b"), "DOUBLE PRECISION");
      sql = std::regex_replace(sql, std::regex("\\bMONEY\\b"), "NUMERIC(19,4)");
      sql = std::regex_replace(sql, std::regex("CREATE TABLE GL_INTERFACE"), "CREATE TABLE GL.GL_INTERFACE");
    }
    size_t start = 0;
    for (size_t end; (end = sql.find(';', start)) != std::string::npos; start = end + 1) {
      std::string statement = sql.substr(start, end - start);
      if (statement.find_first_not_of(" \n\r\t") != std::string::npos) connection.Execute(statement);
    }
  }
}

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

frame::Secrets Secrets(std::map<std::string, std::string, std::less<>> extra) {
  std::map<std::string, std::string, std::less<>> values = {{"DB_PASSWORD", "payroll-db"},
                                                            {"TABLE_PASSWORD", "tables"}};
  for (auto& [name, value] : extra) values[name] = value;
  return frame::Secrets::FromValues(std::move(values));
}

}  // namespace exporttest
