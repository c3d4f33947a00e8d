// The exported journal-export entry POVAK8 of libPO8VAK.so: arguments in, every failure shown, nothing out.
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include <QApplication>

#include "frame/caller_params.h"
#include "glexport/form_export.h"
#include "glexport/povak8_abi.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/windows.h"

namespace {

// Borrowed pointers, never deleted here. CallServices reads them at the start of each POVAK8 call,
// so the host must keep both objects alive until it replaces or clears them.
ui::MessageService* g_host_messages = nullptr;
ui::WindowService* g_host_windows = nullptr;

// Building a std::string from a null pointer is undefined, so an argument the caller leaves null
// becomes an empty text.
std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Only the exact value "batch" counts. The variable is read at every use, so a host can switch
// modes between two calls.
bool BatchServices() {
  const char* mode = std::getenv(POVAK8_UI_VARIABLE);
  return mode != nullptr && std::string(mode) == "batch";
}

// The message and window services of one call: the caller's, else the batch forms when asked for,
// else the Qt forms.
class CallServices {
 public:
  // The batch forms go in first and the host's services after them, so the host wins. Each service
  // is decided separately: a host that supplies only messages still gets the scripted windows in
  // batch mode.
  CallServices() {
    if (BatchServices()) {
      const char* log = std::getenv(POVAK8_LOG_VARIABLE);
      // Opened for appending, so the messages of successive calls collect in one log. With no
      // name, or a file that cannot be opened, they go to the error stream.
      if (log != nullptr && *log != '\0') log_.open(log, std::ios::app);
      batch_messages_ = std::make_unique<ui::BatchMessages>(false, log_.is_open() ? &log_ : &std::cerr);
      messages_.emplace(batch_messages_.get());
      windows_.emplace(&scripted_windows_);
    }
    if (g_host_messages != nullptr) messages_.emplace(g_host_messages);
    if (g_host_windows != nullptr) windows_.emplace(g_host_windows);
  }

 private:
  // The order of these members matters. They are destroyed from the last to the first, so the
  // scoped services go while the forms they point to, and the log those forms write to, still
  // exist.
  std::ofstream log_;
  std::unique_ptr<ui::BatchMessages> batch_messages_;
  ui::ScriptedWindows scripted_windows_;
  std::optional<ui::ScopedService<ui::MessageService>> messages_;
  std::optional<ui::ScopedService<ui::WindowService>> windows_;
};

// This runs inside the catch handlers of POVAK8, where a second exception would escape through the
// C interface; a message service that throws is therefore replaced by the error stream.
void ShowFailure(const std::string& what) {
  try {
    ui::Messages().Error("Error", glexport::kProcessFunction + what);
  } catch (...) {
    std::cerr << glexport::kProcessFunction << what << '\n';
  }
}

}  // namespace

extern "C" {

// A null argument clears both services, and a null member clears that one; later calls then use
// the batch or Qt forms again.
void POVAK8HostServices(const PO8VAKHostServices* services) {
  g_host_messages = services != nullptr ? static_cast<ui::MessageService*>(services->messages) : nullptr;
  g_host_windows = services != nullptr ? static_cast<ui::WindowService*>(services->windows) : nullptr;
}

void POVAK8(void* AppHandle, intptr_t PrinterIndex, const char* HideWageMode, intptr_t SpareFlag,
            const char* FilterFlag, const char* EmpFilterSQL, const char* EmpFilterSQL2,
            const char* FilterCaption, const char* SpareText, const char* CustomFilterSQL, const char* UserId,
            intptr_t Year, intptr_t Month, intptr_t Spare1, intptr_t Spare2, const char* RunFlag,
            const char* CompanyId, intptr_t Period, intptr_t CycleSelector, const char* SystemName,
            const char* ConnectPath, const char* ClientCode) {
  try {
    // Widgets need an application object; a caller that has one keeps it.
    std::unique_ptr<QApplication> application;
    // QApplication keeps using argc and argv after its constructor returns, so they are static and
    // not temporaries. The name is an array because argv needs writable characters.
    static int argc = 1;
    static char name[] = "PO8VAK";
    static char* argv[] = {name, nullptr};
    // An application made here lasts for this call only. It is declared before the services and so
    // outlives them.
    if (QCoreApplication::instance() == nullptr) application = std::make_unique<QApplication>(argc, argv);
    CallServices services;

    frame::TCallerParams params;
    params.AppHandle = AppHandle;
    params.PrinterIndex = static_cast<int32_t>(PrinterIndex);
    params.HideWageMode = Text(HideWageMode);
    // Only the low byte is kept, so 256 arrives as 0.
    params.SpareFlag = static_cast<uint8_t>(SpareFlag);
    params.FilterFlag = Text(FilterFlag);
    params.EmpFilterSQL = Text(EmpFilterSQL);
    params.EmpFilterSQL2 = Text(EmpFilterSQL2);
    params.FilterCaption = Text(FilterCaption);
    params.SpareText = Text(SpareText);
    params.CustomFilterSQL = Text(CustomFilterSQL);
    params.UserId = Text(UserId);
    params.Year = static_cast<int32_t>(Year);
    params.Month = static_cast<int32_t>(Month);
    params.Spare1 = static_cast<int32_t>(Spare1);
    params.Spare2 = static_cast<int32_t>(Spare2);
    params.RunFlag = Text(RunFlag);
    params.CompanyId = Text(CompanyId);
    params.Period = static_cast<int32_t>(Period);
    params.CycleSelector = static_cast<int32_t>(CycleSelector);
    params.SystemName = Text(SystemName);

    glexport::ExportOptions options;
    // This depends on the batch variable alone, so a batch run has a progress without a window
    // even when the host supplies its own services.
    if (BatchServices()) options.MakeProgress = [] { return std::make_unique<ui::HeadlessProgress>(); };
    glexport::RunJournalExport(params, Text(ConnectPath), Text(ClientCode), options);
  } catch (const std::exception& e) {
    ShowFailure(e.what());
  } catch (...) {
    // Reached by exceptions not derived from std::exception, which carry no text to show.
    ShowFailure("unknown failure");
  }
}

}  // extern "C"
