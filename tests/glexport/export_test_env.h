// Test set-up of the journal export: private ODBC drivers, the PostgreSQL server, payroll and target
// databases.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "frame/secrets.h"
#include "platform/db/fixture.h"
#include "platform/odbc/connection.h"
#include "support/test_paths.h"

namespace odbctest {
class PgServer;
}

namespace exporttest {

// The server of this test process (started when a selected test has "Postgres" in its name), or nullptr;
// PostgresError() says why there is none.
odbctest::PgServer* Postgres();
const std::string& PostgresError();
// The folder of the private odbcinst.ini (the variable ODBCSYSINI points there).
const std::filesystem::path& OdbcIniDir();

// The payroll database of the tests: the schema, the shared journal fixture and extra rows.
std::unique_ptr<db::Fixture> PayrollDatabase(std::string_view extra_rows = {});

// The accounting tables' schema, for PostgreSQL (types translated, the journal interface table in the
// schema GL) or SQLite (that table unqualified).
void LoadAccountingSchema(odbc::Connection& connection, bool postgres);

// Empties the PostgreSQL server: fresh public and GL schemas, no login "apps".
void ResetPostgres(odbc::Connection& connection);

// A SQLite target database file reached through the SQLite3 ODBC driver.
std::string SqliteConnectionString(const std::filesystem::path& file);

// The secrets every export needs, plus the given ones.
frame::Secrets Secrets(std::map<std::string, std::string, std::less<>> extra = {});

}  // namespace exporttest
