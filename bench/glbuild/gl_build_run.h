// What the GL-build benchmarks share: the services of a headless run and the general build timed alone.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/gl_entry.h"
#include "bench_args.h"
#include "frame/secrets.h"
#include "gldialog/qrjn_dialog.h"
#include "glengine/build/build_choice.h"
#include "glengine/core/run_state.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/windows.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// A folder of this process's own under the temporary folder: other runs of the benchmark may be going on.
inline std::filesystem::path ScratchDir(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
}

inline double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The secrets, messages and windows a run without a person needs, for as long as this lives.
class HeadlessRun {
 public:
  HeadlessRun()
      : secrets_(RunSecrets()),
        secrets_guard_(&secrets_),
        messages_(true),
        messages_guard_(&messages_),
        windows_guard_(&windows_) {}

 private:
  frame::Secrets secrets_;
  frame::ScopedSecrets secrets_guard_;
  ui::BatchMessages messages_;
  ui::ScriptedWindows windows_;
  ui::ScopedService<ui::MessageService> messages_guard_;
  ui::ScopedService<ui::WindowService> windows_guard_;
};

// The general build the "GL" button runs for `user` (empty: the database's first run user), entered the
// same way, timed around the build alone. Failures of the build propagate.
inline double BuildSeconds(const std::filesystem::path& file, const std::filesystem::path& settings,
                           const std::string& user = {}) {
  app::GlRunValues values = app::DatabaseGlValues(file, {}, {}, user);
  app::GlEntryHooks hooks;
  hooks.MakeProgress = [] { return std::make_unique<ui::HeadlessProgress>(); };
  hooks.DataModule.settings_file = settings;
  hooks.AfterDialog = [](frame::TDataModule1&) {};
  double seconds = 0;
  hooks.RunDialog = [&](TQRJNDia& dialog) {
    dialog.FormShow();
    dialog.RadioGroup1->SetItemIndex(app::PayRunItem(values.PayRun));
    dialog.ReadControls();
    // As the Preview button does: the run flags (claims mode and the like) are read here.
    glengine::PrepareBuild(dialog, *dialog.DataGL1, glengine::kRunButtonPreview);
    const auto start = Clock::now();
    dialog.DataGL1->BuildPayrollJournal();
    seconds = Seconds(start);
  };
  app::EnterGl(values, hooks);
  return seconds;
}

}  // namespace bench
