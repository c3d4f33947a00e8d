// Test set-up of the journal export: payroll and target databases (the ODBC drivers and the PostgreSQL
// server are support/odbc_env.h's).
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

namespace exporttest {

// The payroll database of the tests: the schema, the shared journal fixture and extra rows.
std::unique_ptr<db::Fixture> PayrollDatabase(std::string_view extra_rows = {});

// The accounting tables' schema, for PostgreSQL (types translated, the journal interface table in the
// schema GL) or SQLite (that table unqualified, or in the attached schema GL when gl_schema).
void LoadAccountingSchema(odbc::Connection& connection, bool postgres, bool gl_schema = false);

// Empties the PostgreSQL server: fresh public and GL schemas, no login "apps".
void ResetPostgres(odbc::Connection& connection);

// A SQLite target database file reached through the SQLite3 ODBC driver.
std::string SqliteConnectionString(const std::filesystem::path& file);
// The same with the file gl.db of the same folder attached as the schema GL on every connect.
std::string SqliteWithGlConnectionString(const std::filesystem::path& file);

// The secrets every export needs, plus the given ones.
frame::Secrets Secrets(std::map<std::string, std::string, std::less<>> extra = {});

}  // namespace exporttest
