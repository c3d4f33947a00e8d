// Process-wide set-up of every test binary that reaches databases through ODBC: private driver
// registration and, when a selected test needs it, the PostgreSQL server.
#pragma once

#include <filesystem>
#include <string>

namespace odbctest {

class PgServer;

// The folder of the private odbcinst.ini / odbc.ini (ODBCSYSINI and ODBCINI point there).
const std::filesystem::path& IniDir();

// A data source name registered in the private odbc.ini, on the SQLite3 driver and the file
// IniDir()/dsn.db.
inline constexpr const char* kSqliteDsn = "GLTEST_SQLITE";

// The server of this test process, or nullptr when none runs; StartError() says why not.
PgServer* Postgres();
const std::string& PostgresStartError();

}  // namespace odbctest
