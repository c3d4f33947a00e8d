// Set-up of the general build tests: the small company of general_build.sql with further rows, a headless
// progress window and scripted previews, run as the dialog runs it.
#pragma once

#include <memory>
#include <string>

#include "frame/progress.h"
#include "glengine/build/build_choice.h"
#include "glengine/core/data_module.h"
#include "glengine/engine_test_util.h"
#include "platform/report/preview.h"
#include "platform/ui/progress.h"

namespace enginetest {

// The GLBODY row that maps the one pay item general_build.sql leaves unmapped.
inline constexpr const char* kMapUniform =
    "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('D', 'DED', 'UNIF');\n";

// The general_build.sql journal once every item is mapped, per account and side.
inline constexpr const char* kMappedJournal =
    "1300 C 180.00|2100 C 4224.00|2110 C 1500.00|2200 C 1800.00|2210 C 3.00|2220 C 123.00|"
    "6100 D 6500.00|6130 D 300.00|6200 D 800.00|6210 D 123.00|6300 D 107.00";

class GeneralBuild {
 public:
  explicit GeneralBuild(std::string rows, const std::string& company = "ACME")
      : db(PayrollDb({"company", "general_build"}, rows)), env(*db, company, "USERA") {
    frame::FormMsg = &progress;
    report::SetScriptedPreviewFolder(pdf_dir.path().string());
  }
  ~GeneralBuild() { frame::FormMsg = nullptr; }
  GeneralBuild(const GeneralBuild&) = delete;
  GeneralBuild& operator=(const GeneralBuild&) = delete;

  glengine::TDataGL1::BuildStatus Run() {
    auto& d = env.MakeDataModule();
    glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
    return d.RunPayrollJournal();
  }
  std::string Q(const std::string& sql) { return Column(db->connection(), sql); }
  // Per account and side, the sum of the run user's lines.
  std::string Journal() { return JournalByAccount(db->connection(), "USERA"); }
  std::string Totals() { return JournalTotals(db->connection(), "USERA"); }
  std::string Log() { return Q("SELECT MSG AS V FROM ERRORLOG WHERE USERID = 'USERA' ORDER BY rowid"); }

  testsupport::TempDir pdf_dir;
  std::unique_ptr<db::Fixture> db;
  EngineEnv env;
  ui::HeadlessProgress progress;
};

}  // namespace enginetest
