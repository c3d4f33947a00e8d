// Times the GL run a person makes (the dialog in its event loop, Preview and Export clicked, the Qt
// progress window stepped per employee) against the batch run of the same company.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "app/batch.h"
#include "app/gl_entry.h"
#include "bench_args.h"
#include "company_gen.h"
#include "frame/secrets.h"
#include "gldialog/qrjn_dialog.h"
#include "platform/report/preview.h"
#include "platform/ui/files.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsOf(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The dialog runs in its own event loop as for a person; the windows it opens (preview, Export
// Program) do what they do in a batch run, so both runs produce the same files.
class DialogInteractiveWindows : public ui::WindowService {
 public:
  int ShowModal(ui::ModalWindow& window) override {
    return window.WindowName() == "QRJNDia" ? window.RunInteractive() : window.RunScripted();
  }
};

bool HasExportFile(const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() != ".pdf") return true;
  return false;
}

// Preview clicked, then Export when the preview wrote no export file, then Close: the batch run's
// steps, made through the buttons while the dialog's event loop runs.
void RunWindowed(const std::filesystem::path& database, const std::filesystem::path& out,
                 const std::filesystem::path& settings, std::ostream& log) {
  std::filesystem::create_directories(out);
  const app::GlRunValues values = app::DatabaseGlValues(database);
  ui::BatchMessages messages(true, &log);
  DialogInteractiveWindows windows;
  ui::BatchFileDialogs files(out, &log);
  ui::ScopedService<ui::MessageService> messages_guard(&messages);
  ui::ScopedService<ui::WindowService> windows_guard(&windows);
  ui::ScopedService<ui::FileDialogs> files_guard(&files);
  report::SetScriptedPreviewFolder(out.string());
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(out);
  app::GlEntryHooks hooks;  // no progress maker: the Qt progress window
  hooks.DataModule.settings_file = settings;
  hooks.RunDialog = [&](TQRJNDia& dialog) {
    QTimer::singleShot(0, &dialog, [&] {
      dialog.RadioGroup1->SetItemIndex(app::PayRunItem(values.PayRun));
      dialog.BitBtn2->click();
      if (!HasExportFile(out)) dialog.BitBtn3->click();
      dialog.BitBtn1->click();
    });
    dialog.ShowModal();
  };
  app::EnterGl(values, hooks);
  std::filesystem::current_path(previous);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const std::vector<int> sizes = bench::CompanySizes(argc, argv, {6000, 40000});
  const frame::Secrets secrets = bench::RunSecrets();
  frame::ScopedSecrets secrets_guard(&secrets);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "gl_bench_windowed";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path settings = dir / "VARDO.Ini";
  std::ofstream(settings).close();
  std::printf("%10s %10s %12s %8s\n", "employees", "batch s", "windowed s", "ratio");
  for (int employees : sizes) {
    gen::CompanyOptions options;
    options.employees = employees;
    const auto file = dir / ("company-" + std::to_string(employees) + ".db");
    gen::MakeCompany(file, options, GL_SCHEMA_DIR);
    std::ostringstream log;
    app::BatchOptions batch;
    batch.Database = file;
    batch.OutDir = dir / ("batch-" + std::to_string(employees));
    batch.DataModule.settings_file = settings;
    batch.Log = &log;
    const double batch_s = SecondsOf([&] { app::RunGlBatch(batch); });
    const double windowed_s =
        SecondsOf([&] { RunWindowed(file, dir / ("windowed-" + std::to_string(employees)), settings, log); });
    std::printf("%10d %10.2f %12.2f %8.2f\n", employees, batch_s, windowed_s, windowed_s / batch_s);
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
