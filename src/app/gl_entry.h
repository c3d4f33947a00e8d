// The "GL" module entry shared by the launcher and the batch run: run values, the dialog and the export
// window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "frame/module_entry.h"

class TQRJNDia;

namespace app {

// Company, period, user and employee filter of one GL run.
struct GlRunValues {
  std::string ConnectPath;
  std::string Company;
  int32_t Year = 0;
  int32_t Month = 0;
  std::string UserId;
  std::string EmpFilterSQL;
  std::string SystemName;  // the system label of the record (reports' headings)
  char PayRun = 'E';       // cycle letter of the run to pick in the dialog
};

// The values of a payroll database: company (the given one, else the first company with a GL layout
// id), the given period (YYYYMM, else the latest period with a pay run) and its last pay run, the given
// user (else the first run user of EMPSERV; a user must have employees in EMPSERV), no employee filter,
// and the program's own system label (the database names no system).
// std::runtime_error naming what is malformed or missing.
GlRunValues DatabaseGlValues(const std::filesystem::path& database, const std::string& company = {},
                             const std::string& period = {}, const std::string& user = {});

// The dialog's "Select Period" item of a cycle letter (M, B, S, E); -1 for any other letter.
int PayRunItem(char cycle);
// Its item "All Pay Run", the dialog's own choice.
inline constexpr int kAllPayRunsItem = 5;

struct GlEntryHooks {
  // Progress window of the entry; empty: the Qt window.
  std::function<std::unique_ptr<ui::Progress>()> MakeProgress;
  frame::DataModuleOptions DataModule;
  // What is done with the dialog once it is made and filled (default: shown modally).
  std::function<void(TQRJNDia&)> RunDialog;
  // After the dialog is gone: the journal-export window (default: shown modally and destroyed, for a
  // company with an accounting target only).
  std::function<void(frame::TDataModule1&)> AfterDialog;
};

// Enters the GL module: the shared data module on values.ConnectPath, the dialog filled with the
// values, run, destroyed; then the journal-export window.
void EnterGl(const GlRunValues& values, const GlEntryHooks& hooks = {});

}  // namespace app
