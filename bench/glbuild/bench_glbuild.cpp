// Times the GL general build per employee on generated companies and compares it with one SQL aggregate.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>

#include "app/gl_entry.h"
#include "bench_args.h"
#include "company_gen.h"
#include "frame/secrets.h"
#include "gldialog/qrjn_dialog.h"
#include "glengine/run_state.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The lower bound: the period's pay items summed by account and cost centre in one statement.
double AggregateSeconds(const std::filesystem::path& file, const std::string& period) {
  db::Connection connection(file.string());
  connection.Connect();
  db::Query query(connection);
  query.SetSql(
      "SELECT H.GLCODE, C.COST_CENTRE, SUM(A.AMOUNT * C.PERCENT / 100) AS AMOUNT FROM P_DTRXAW A "
      "JOIN GLBODY B ON B.ALLOW_DED_CODE = A.ALLW_DED_CODE "
      "JOIN GLHEADER H ON H.DEBIT_CREDIT = B.DEBIT_CREDIT AND H.\"LINE\" = B.\"LINE\" AND H.CATEGORY = 'NONE' "
      "JOIN COSTCTR C ON C.EMPCODE = A.EMPCODE AND C.PERIOD = A.PERIOD "
      "WHERE A.PERIOD = '" + period + "' GROUP BY H.GLCODE, C.COST_CENTRE");
  const auto start = Clock::now();
  query.Open();
  for (query.First(); !query.Eof(); query.Next()) {
  }
  return Seconds(start);
}

// The general build the "GL" button runs, entered the same way, timed around the build alone.
double BuildSeconds(const std::filesystem::path& file, const std::filesystem::path& settings) {
  app::GlRunValues values = app::DatabaseGlValues(file);
  app::GlEntryHooks hooks;
  hooks.MakeProgress = [] { return std::make_unique<ui::HeadlessProgress>(); };
  hooks.DataModule.settings_file = settings;
  hooks.AfterDialog = [](frame::TDataModule1&) {};
  double seconds = 0;
  hooks.RunDialog = [&](TQRJNDia& dialog) {
    dialog.FormShow();
    dialog.RadioGroup1->SetItemIndex(app::PayRunItem(values.PayRun));
    dialog.ReadControls();
    glengine::RefreshBuildTimeFields(dialog);
    const auto start = Clock::now();
    dialog.DataGL1->BuildPayrollJournal();
    seconds = Seconds(start);
  };
  app::EnterGl(values, hooks);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const std::vector<int> sizes = bench::CompanySizes(argc, argv, {2000, 10000, 40000});
  const frame::Secrets secrets = bench::RunSecrets();
  frame::ScopedSecrets secrets_guard(&secrets);
  ui::BatchMessages messages(true);
  ui::ScriptedWindows windows;
  ui::ScopedService<ui::MessageService> messages_guard(&messages);
  ui::ScopedService<ui::WindowService> windows_guard(&windows);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "gl_bench_glbuild";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "VARDO.Ini").close();
  std::printf("%10s %12s %14s %14s %8s\n", "employees", "build s", "build us/emp", "aggregate s", "ratio");
  for (int employees : sizes) {
    gen::CompanyOptions options;
    options.employees = employees;
    const auto file = dir / ("company-" + std::to_string(employees) + ".db");
    gen::MakeCompany(file, options, GL_SCHEMA_DIR);
    const double build = BuildSeconds(file, dir / "VARDO.Ini");
    const double aggregate = AggregateSeconds(file, options.period);
    std::printf("%10d %12.3f %14.1f %14.3f %8.1f\n", employees, build, build * 1e6 / employees, aggregate,
                build / aggregate);
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
