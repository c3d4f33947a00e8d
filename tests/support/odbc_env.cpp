// Registers the ODBC drivers privately and starts PostgreSQL once when a selected test needs it.
#include "support/odbc_env.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "pg_server.h"
#include "support/test_paths.h"

namespace odbctest {
namespace {

namespace fs = std::filesystem;

// A global gtest environment, registered during static initialisation, writes private ODBC ini
// files before the tests and starts the server if a selected test's name calls for it. These
// globals carry the results to the accessors at the end of the file. They are filled in SetUp and
// emptied in TearDown, so IniDir may be called only between the two, while Postgres returns null
// outside that span.
std::unique_ptr<testsupport::TempDir> g_ini_dir;
std::unique_ptr<PgServer> g_postgres;
std::string g_postgres_error = "the PostgreSQL server was not started";

// Driver libraries are found where Debian's packages put them, so the tests do not rely on
// what the machine registered in /etc/odbcinst.ini.
fs::path FindDriver(const std::string& file, const std::string& package) {
  std::vector<fs::path> folders = {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                                   "/usr/lib/odbc", "/usr/lib64", "/usr/local/lib"};
  std::error_code ec;
  // With ec, an unreadable /usr/lib gives an empty range instead of an exception. These folders
  // come after the fixed ones, so a driver in a fixed folder wins.
  for (const auto& entry : fs::directory_iterator("/usr/lib", ec))
    if (entry.is_directory(ec)) folders.push_back(entry.path() / "odbc");
  for (const auto& folder : folders)
    if (fs::exists(folder / file, ec)) return folder / file;
  throw std::runtime_error(file + " not found: install the Debian package " + package);
}

void RegisterDrivers() {
  g_ini_dir = std::make_unique<testsupport::TempDir>();
  const fs::path sqlite = FindDriver("libsqlite3odbc.so", "libsqliteodbc");
  const fs::path postgres = FindDriver("psqlodbcw.so", "odbc-postgresql");
  std::ofstream(g_ini_dir->path() / "odbcinst.ini")
      << "[SQLite3]\nDriver=" << sqlite.string() << "\n\n[PostgreSQL Unicode]\nDriver=" << postgres.string()
      << "\n";
  std::ofstream(g_ini_dir->path() / "odbc.ini")
      << "[" << kSqliteDsn << "]\nDriver=SQLite3\nDatabase=" << (g_ini_dir->path() / "dsn.db").string()
      << "\n";
  // ODBCSYSINI takes a folder and ODBCINI a file. Both must be set before the driver manager first
  // looks up a driver or data source.
  setenv("ODBCSYSINI", g_ini_dir->path().c_str(), 1);
  setenv("ODBCINI", (g_ini_dir->path() / "odbc.ini").c_str(), 1);
}

bool PostgresTestSelected() {
  const auto* unit = ::testing::UnitTest::GetInstance();
  for (int i = 0; i < unit->total_test_suite_count(); ++i) {
    const auto* suite = unit->GetTestSuite(i);
    for (int j = 0; j < suite->total_test_count(); ++j) {
      const auto* info = suite->GetTestInfo(j);
      std::string name = std::string(suite->name()) + "." + info->name();
      // should_run already reflects the filter and disabled tests. The match covers suite and test
      // name: PostgresWrite.Inserts starts the server, SqliteWrite.Inserts does not.
      if (info->should_run() && name.find("Postgre") != std::string::npos) return true;
    }
  }
  return false;
}

class OdbcEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    try {
      RegisterDrivers();
    } catch (const std::exception& e) {
      // GTEST_FAIL returns from SetUp, so without drivers no server is tried.
      GTEST_FAIL() << "ODBC drivers: " << e.what();
    }
    if (!PostgresTestSelected()) return;
    try {
      g_postgres = PgServer::Start();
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

// gtest takes ownership of the environment and deletes it.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OdbcEnvironment);

}  // namespace

const fs::path& IniDir() { return g_ini_dir->path(); }

PgServer* Postgres() { return g_postgres.get(); }

const std::string& PostgresStartError() { return g_postgres_error; }

}  // namespace odbctest
