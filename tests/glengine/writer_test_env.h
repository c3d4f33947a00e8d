// Set-up of the line writer tests: the engine with one employee in hand, cursors positioned as the
// posting loop leaves them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "glengine/engine_test_util.h"

namespace enginetest {

class WriterEnv {
 public:
  // company: the run's company (a GLPARA ID row is added for it); rows: further fixture rows.
  explicit WriterEnv(const std::string& company, std::string_view rows = {},
                     std::string_view summary_columns = {});

  glengine::TDataGL1& data() { return *env.data; }
  db::Connection& connection() { return db->connection(); }
  // Makes (side, line) the current GLLINE row and the side the current side.
  void OnLine(const char* side, const char* line);
  // The user's GLCOST rows, one text per row in row order: the listed columns joined by "|".
  std::string Rows(std::string_view columns = "DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,GLLINE,AMOUNT",
                   std::string_view table = "GLCOST");
  std::string Log();
  // Work-table rows as earlier steps of a build leave them, written after the module's creation (which
  // deletes the user's rows); GLCOST and GLCOST2 are read again.
  void AddRows(std::string_view sql);

  std::unique_ptr<db::Fixture> db;
  std::unique_ptr<EngineEnv> engine;
  EngineEnv& env;
  std::unique_ptr<db::Table> ctrsetup;
};

}  // namespace enginetest
