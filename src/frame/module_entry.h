// Entering a module the way the host and the launcher do: progress window, data module, connect, run, tear
// down.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "frame/caller_params.h"
#include "frame/data_module.h"
#include "platform/ui/progress.h"

namespace frame {

struct ModuleEntry {
  std::string ConnectPath;       // database file (dictionary) or folder (free tables)
  TCallerParams CallerParams;    // copied into the data module
  DataModuleOptions DataModule;  // where the settings file is
  // Makes the progress window; empty: the Qt TFormMsg. Tests and batch runs give a headless form.
  std::function<std::unique_ptr<ui::Progress>()> MakeProgress;
  // Writes the data module fields the caller fixes (company code, GL type, mode flags) before the
  // record is copied and the connection made.
  std::function<void(TDataModule1&)> BeforeConnect;
  // Runs right after connecting (development buttons call InitTestParameters here).
  std::function<void(TDataModule1&)> AfterConnect;
};

// Enters a module:
//  1. makes the progress window (FormMsg) and the shared data module (DataModule1);
//  2. disconnects AdsConnection1 and sets its connect path; runs BeforeConnect;
//  3. copies the run parameters and sets YearText; connects; runs AfterConnect;
//  4. sets the date format DD/MM/CCYY, reopens PAYPARA1 (the after-open handler gives free tables
//     their password) and, when the year's row holds "MM/DD/YYYY", switches to MM/DD/CCYY;
//  5. clears JobGradeMode and runs the module (which makes, uses and destroys its own window);
//  6. frees the data module, then the progress window, clearing both references.
// Step 6 runs on every path, so the module's window is always gone before the data module and
// the progress window it uses. A failure is raised again after the teardown; the caller shows it.
// Entering while a module runs is a programming error (std::logic_error).
void EnterModule(const ModuleEntry& entry, const std::function<void(TDataModule1&)>& module);

}  // namespace frame
