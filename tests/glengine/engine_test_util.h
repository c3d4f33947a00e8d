// Shared set-up of the engine tests: a payroll database, the shared data module and a run state.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "frame/data_module.h"
#include "frame/secrets.h"
#include "glengine/data_module.h"
#include "glengine/run_state.h"
#include "platform/db/fixture.h"
#include "platform/db/table.h"
#include "platform/ui/messages.h"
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

}  // namespace enginetest
