// The program: the "Utility" launcher, or with --batch the GL run of a database without windows.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>

#include "app/batch.h"
#include "app/gl_entry.h"
#include "app/launcher.h"

namespace {

// Printed with exit status 2. Only statuses 1 and 2 are set in this file; 3 and 4 can only come
// from app::RunGlBatchCommand, whose result RunBatch hands on unchanged, so this text has to be
// kept in step with it.
constexpr const char* kUsage =
    "usage: utility [--db FILE [--company CODE] [--period YYYYMM] [--user ID]] [--batch --out DIR]\n"
    "  no options: the launcher; its modules run on the database typed into its folder field\n"
    "  --db FILE:  the launcher on a payroll database; every module runs with --company, --period and\n"
    "              --user (default: the database's first company, latest period and its run user)\n"
    "  --batch:    the GL run of --db without windows; reports and export go to --out (default: a new\n"
    "              folder COMPANY-PERIOD-TIME of the run's own in gl-output)\n"
    "exit status of --batch: 0 the journal balances, 1 the run failed or wrote no export file, 2 usage, "
    "3 the journal does not "
    "balance, 4 it balances but payroll money was left out or posted on no account (the error listing names "
    "each amount)\n";

// A text left empty means the option was not given.
struct Options {
  std::string db;
  std::string company;
  std::string period;
  std::string user;
  std::string out;  // empty: a folder of the run's own in gl-output
  bool batch = false;
};

// An option that needs a value but stands last falls through to the final branch, so "--batch
// --db" gives nullopt and the usage text. An option given twice keeps its last value.
std::optional<Options> Parse(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--batch") {
      o.batch = true;
    } else if (a == "--db" && has_value) {
      o.db = args[++i];
    } else if (a == "--company" && has_value) {
      o.company = args[++i];
    } else if (a == "--period" && has_value) {
      o.period = args[++i];
    } else if (a == "--user" && has_value) {
      o.user = args[++i];
    } else if (a == "--out" && has_value) {
      o.out = args[++i];
    } else {
      return std::nullopt;
    }
  }
  // Company, period and user only select within a database, and a batch run has no folder field to
  // type one into, so each of these needs --db.
  if (o.db.empty() && (o.batch || !o.company.empty() || !o.period.empty() || !o.user.empty()))
    return std::nullopt;
  return o;
}

int RunBatch(const Options& o) {
  app::BatchOptions batch;
  batch.Database = o.db;
  batch.OutDir = o.out.empty() ? "gl-output" : o.out;
  // Without --out each run gets a folder of its own below gl-output; a folder named with --out is
  // used as it is.
  batch.FolderPerRun = o.out.empty();
  batch.Company = o.company;
  batch.Period = o.period;
  batch.UserId = o.user;
  return app::RunGlBatchCommand(batch, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments are read before QApplication sees them, so Qt's own command-line options count
  // as unknown here and end in the usage text.
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto options = Parse(args);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  // Without a display the batch run is the only thing that can be done.
  const bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
  // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
  // before that. A platform the user has already chosen stays.
  if ((options->batch || headless) && std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  try {
    // With no display, "--db FILE" alone also becomes a batch run and writes to a new folder in
    // gl-output.
    if (options->batch || headless) {
      if (options->db.empty()) {
        std::cerr << "No display: give --db FILE for the GL run without windows.\n" << kUsage;
        return 2;
      }
      return RunBatch(*options);
    }
    std::optional<app::GlRunValues> values;
    // Without --db the values stay unset and the launcher reads them from its folder field. A
    // database that cannot be read throws here, before a window is shown, and ends with status 1.
    if (!options->db.empty())
      values = app::DatabaseGlValues(options->db, options->company, options->period, options->user);
    // The launcher is declared after the application and so destroyed before it, as Qt requires of
    // widgets.
    TFormSH launcher(values);
    launcher.show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    std::cerr << "utility: " << e.what() << '\n';
    return 1;
  }
}
