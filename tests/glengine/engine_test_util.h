// Shared set-up of the engine tests: a payroll database, the shared data module and a run state.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/data_module.h"
#include "frame/secrets.h"
#include "glengine/build/build_choice.h"
#include "glengine/core/data_module.h"
#include "glengine/core/run_state.h"
#include "platform/db/fixture.h"
#include "platform/db/table.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/windows.h"
#include "support/test_paths.h"

namespace enginetest {

// A database of the full schema with the rows of the named fixture files (tests/fixtures/glengine,
// without ".sql") and then rows_sql.
std::unique_ptr<db::Fixture> PayrollDb(std::initializer_list<const char*> fixtures,
                                       std::string_view rows_sql = {});

// One field of every row of a query, in its order, joined by "|".
std::string Column(db::Connection& connection, std::string_view sql, std::string_view field = "V");

// The user's GLCOST journal per account and side: "GLCODE SIDE sum" with two decimals, by account and
// side. JournalTotals: "debits/credits/rows not positive".
std::string JournalByAccount(db::Connection& connection, std::string_view user);
std::string JournalTotals(db::Connection& connection, std::string_view user);

// Secrets, scripted messages and windows, the shared data module connected to the database, the
// dialog's GLPARA table and a run state filled as the dialog does when it is shown.
class EngineEnv {
 public:
  // company: the run's company; user: the run user.
  EngineEnv(db::Fixture& db, std::string company, std::string user, int year = 2012, int month = 10);
  // The same on the database of connect_path (a database file or its folder).
  EngineEnv(const std::filesystem::path& connect_path, std::string company, std::string user, int year,
            int month);
  ~EngineEnv();

  // Makes the GL data module (its creation runs).
  glengine::TDataGL1& MakeDataModule();

  testsupport::TempDir dir;
  frame::Secrets secrets;
  ui::ScriptedMessages messages;
  ui::ScriptedWindows windows;
  std::unique_ptr<frame::TDataModule1> data_module;
  std::unique_ptr<db::Table> glpara;
  glengine::TGLRunState state;
  std::unique_ptr<glengine::TDataGL1> data;

 private:
  std::unique_ptr<frame::ScopedSecrets> secrets_guard_;
  std::unique_ptr<ui::ScopedService<ui::MessageService>> messages_guard_;
  std::unique_ptr<ui::ScopedService<ui::WindowService>> windows_guard_;
};

// One company of fixture files (with rows) run by user USERA as the dialog runs it: through the build
// choice, under a progress window, the listings previewed into a scratch folder.
class ChosenBuildRun {
 public:
  ChosenBuildRun(std::initializer_list<const char*> fixtures, std::string_view rows, std::string company,
                 int year, int month);
  ~ChosenBuildRun();
  ChosenBuildRun(const ChosenBuildRun&) = delete;
  ChosenBuildRun& operator=(const ChosenBuildRun&) = delete;

  glengine::TDataGL1& Data() { return env.data ? *env.data : env.MakeDataModule(); }
  // The build of the Report Type item, chosen and run after the dialog's preparation for Preview.
  glengine::BuildChoice Run(int report_type_item);
  std::string Q(const std::string& sql) { return Column(db->connection(), sql); }
  // The field V of every row of the query, in its order.
  std::vector<std::string> Rows(const std::string& sql);
  std::string Log() { return Q("SELECT MSG AS V FROM ERRORLOG WHERE USERID = 'USERA' ORDER BY rowid"); }
  std::string Totals() { return JournalTotals(db->connection(), "USERA"); }
  // How many of the user's lines do not hold their amount in the DEBIT or CREDIT column of their side.
  std::string SideColumnFaults() {
    return Q(
        "SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = 'USERA' AND ((DEBIT_CREDIT = 'D' AND (DEBIT <> "
        "AMOUNT OR CREDIT <> 0)) OR (DEBIT_CREDIT = 'C' AND (CREDIT <> AMOUNT OR DEBIT <> 0)))");
  }

  testsupport::TempDir pdf_dir;
  std::unique_ptr<db::Fixture> db;
  EngineEnv env;
  ui::HeadlessProgress progress;
};

}  // namespace enginetest
