// The GL run without windows: scripted window service, batch messages, headless progress, files in one
// folder.
#include "app/batch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

#include <QPushButton>

#include "app/gl_entry.h"
#include "frame/export_folder.h"
#include "frame/run_lock_wait.h"
#include "gldialog/controls.h"
#include "gldialog/qrjn_dialog.h"
#include "glengine/core/journal_completeness.h"
#include "payroll/error_listing.h"
#include "platform/report/preview.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/date.h"
#include "platform/sys/format.h"
#include "platform/ui/files.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/windows.h"

namespace app {

namespace {

std::set<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::set<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files.insert(e.path());
  return files;
}

// The run works in its output folder, so nothing it writes lands beside the caller; the folder is put back
// on every path.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

constexpr const char* kExportProgramWindow = "Export Program";

// The files the run wrote: every file committed, wherever a setting sent it, and the new files of the
// output folder (an outside program's among them), in that order, each once.
std::vector<std::filesystem::path> NewFiles(const std::vector<std::filesystem::path>& committed,
                                            const std::set<std::filesystem::path>& before,
                                            const std::filesystem::path& out) {
  std::vector<std::filesystem::path> files;
  std::set<std::filesystem::path> seen;
  const auto add = [&](const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec) && seen.insert(file).second) files.push_back(file);
  };
  for (const auto& file : committed) add(file);
  for (const auto& file : FilesIn(out))
    if (before.count(file) == 0) add(file);
  return files;
}

std::vector<std::filesystem::path> ExportFiles(const std::vector<std::filesystem::path>& committed,
                                               const std::set<std::filesystem::path>& before,
                                               const std::filesystem::path& out) {
  std::vector<std::filesystem::path> files = NewFiles(committed, before, out);
  std::erase_if(files, [](const auto& file) { return file.extension() == ".pdf"; });
  return files;
}

// The run's output folder, made: OutDir, or with FolderPerRun a new folder in it that no other run has.
std::filesystem::path OutputFolder(const BatchOptions& options, const std::string& company,
                                   const std::string& period) {
  sys::MakeFolders(options.OutDir);
  const std::filesystem::path base = std::filesystem::absolute(options.OutDir);
  if (!options.FolderPerRun) return base;
  const std::string name = frame::CompanyFolderName(company) + "-" + frame::FileNameInFolder(period) + "-" +
                           sys::FormatDateTime("yyyymmdd-hhnnss", sys::DateTime::Now());
  for (int n = 1;; ++n) {
    const std::filesystem::path dir = base / (n == 1 ? name : name + "-" + std::to_string(n));
    // Made here, not found: a run started in the same second by another process takes the next name.
    if (::mkdir(dir.c_str(), sys::SharedFiles() ? 0777 : 0700) == 0) return dir;
    if (const int error = errno; error != EEXIST)
      throw sys::FileError("Cannot create the folder " + dir.string() + ": " + std::strerror(error),
                           std::strerror(error));
  }
}

}  // namespace

BatchResult RunGlBatch(const BatchOptions& options) {
  GlRunValues values = DatabaseGlValues(std::filesystem::absolute(options.Database), options.Company,
                                        options.Period, options.UserId);
  const std::filesystem::path out =
      OutputFolder(options, values.Company, std::to_string(values.Year * 100 + values.Month));
  const int pay_run = options.AllPayRuns ? kAllPayRunsItem : PayRunItem(values.PayRun);
  if (pay_run < 0)
    throw std::runtime_error(std::string("The pay run '") + values.PayRun +
                             "' is not one the dialog offers.");

  // Questions get Yes, except those whose default is No: the export of a journal that does not balance.
  ui::BatchMessages messages(true, options.Log);
  ui::ScriptedWindows windows;
  ui::ScopedService<ui::MessageService> messages_guard(&messages);
  ui::ScopedService<ui::WindowService> windows_guard(&windows);
  // Nobody sees the headless progress: a run that waits for a recalculation says so where its messages go,
  // at once and every minute.
  std::ostream& log = options.Log != nullptr ? *options.Log : std::cerr;
  frame::RunLockWaitNotice = [&log](const std::string& message) {
    log << "utility: " << message << std::endl;
  };
  struct NoticeGone {
    ~NoticeGone() { frame::RunLockWaitNotice = nullptr; }
  } notice_gone;
  ui::BatchFileDialogs files(out, options.Log);
  ui::ScopedService<ui::FileDialogs> files_guard(&files);
  report::SetScriptedPreviewFolder(out.string());
  const auto before = FilesIn(out);
  const sys::WrittenFiles written;

  BatchResult result;
  bool unmapped = false;
  bool export_asked = false;
  result.Company = values.Company;
  result.Period = std::to_string(values.Year * 100 + values.Month);
  result.UserId = values.UserId;
  {
    WorkingFolder working(out);
    GlEntryHooks hooks;
    hooks.MakeProgress = [] { return std::make_unique<ui::HeadlessProgress>(); };
    hooks.DataModule = options.DataModule;
    hooks.RunDialog = [&](TQRJNDia& dialog) {
      // One run per process and nobody waiting on a window: the run's reads of the main database keep 8 MB
      // of its pages instead of 64 (docs/performance.md), its temp copies keep theirs.
      dialog.DataModule.AdsConnection1.ExecScript("PRAGMA main.cache_size=-8192");
      // Export files named without a folder are results of the run, as the save dialog's answers are.
      dialog.DataModule.ExportFolderSetting = out.string();
      dialog.DataModule.RunOwnsExportFolder = true;
      dialog.FormShow();
      dialog.RadioGroup1->SetItemIndex(pay_run);
      if (options.ReportTypeItem >= 0) dialog.wwDBComboBox2->SetItemIndex(options.ReportTypeItem);
      // Pressed as the window's buttons are: a failure is shown as an error, like every other.
      const auto press = [&dialog](QPushButton* button) {
        gldialog::RunShowingErrors("Error", [&dialog, button] { dialog.BitBtn2Click(button); });
      };
      press(dialog.BitBtn2);
      // A build stopped on unmapped pay items has no journal to total: that is no balanced run.
      if (dialog.UnmappedStop == 1) {
        unmapped = true;
        return;
      }
      // The balance rule's sums, as the journal stores them: they count the lines of a build that left
      // the DEBIT and CREDIT columns (the dialog's totals) empty.
      const glengine::JournalBalance& balance = dialog.LastBalance;
      result.Journal = balance.Nature;
      result.TotalDebit = balance.Debit;
      result.TotalCredit =
          balance.Nature == glengine::JournalNature::kMoneyCreditsNegative ? -balance.Credit : balance.Credit;
      result.Problems = dialog.LastProblems;
      if (!balance.Balanced() || result.Problems > 0) return;
      // A company whose Preview already opens the Export Program has had its export, written or refused:
      // Export would run the build and the same export again.
      const auto& shown = windows.Shown();
      const bool exported = std::find(shown.begin(), shown.end(), kExportProgramWindow) != shown.end() ||
                            !ExportFiles(written.Files(), before, out).empty();
      // A Preview that failed ends the run: nothing is exported after an error.
      const auto& records = messages.Records();
      const bool failed = std::any_of(records.begin(), records.end(), [](const auto& record) {
        return record.kind == ui::MessageKind::kError;
      });
      if (!failed) export_asked = true;
      if (!exported && !failed) press(dialog.BitBtn3);
    };
    EnterGl(values, hooks);
  }
  if (unmapped)
    throw std::runtime_error(
        "The GL run stopped on pay items without a GL mapping; nothing was exported. The error report lists "
        "them.");
  for (const auto& record : messages.Records()) {
    if (record.kind == ui::MessageKind::kError) throw ShownError(record.text);
  }
  for (const auto& file : NewFiles(written.Files(), before, out))
    (file.extension() == ".pdf" ? result.Reports : result.Exports).push_back(file);
  if (result.Problems > 0) {
    // The listing the build showed last names the problems.
    const std::string listing = std::string(payroll::kErrorLogTitle) + "-";
    for (const auto& file : result.Reports) {
      std::string name = file.filename().string();
      std::replace(name.begin(), name.end(), '_', ' ');
      if (name.rfind(listing, 0) == 0) result.Listing = file;
    }
  }
  result.ExportMissing = export_asked && result.Exports.empty();
  return result;
}

glengine::JournalBalance BatchBalance(const BatchResult& result) {
  return glengine::BalanceOfTotals(result.Journal, result.TotalDebit, result.TotalCredit);
}

bool Balanced(const BatchResult& result) { return BatchBalance(result).Balanced(); }

std::string BatchSummary(const BatchResult& result) {
  const glengine::JournalBalance balance = BatchBalance(result);
  std::ostringstream text;
  text << "GL run of " << result.Company << " for " << result.Period << " by " << result.UserId << ": debit "
       << glengine::ShownAmount(balance.Debit) << ", credit " << glengine::ShownAmount(balance.Credit) << ", "
       << (!balance.Money()     ? "statistical journal"
           : balance.Balanced() ? (result.Problems > 0 ? "balanced, NOT complete" : "balanced")
                                : "NOT balanced")
       << '\n';
  if (!balance.Balanced()) text << glengine::UnbalancedText(balance) << '\n';
  if (result.Problems > 0) {
    text << glengine::ProblemsText(result.Problems);
    if (!result.Listing.empty()) text << ": see " << result.Listing.string();
    text << '\n';
  }
  if (!balance.Balanced() || result.Problems > 0) text << "Nothing was exported.\n";
  if (balance.Balanced() && result.Problems == 0 && result.ExportMissing)
    text << "No export file was written.\n";
  for (const auto& f : result.Reports) text << "report: " << f.string() << '\n';
  for (const auto& f : result.Exports) text << "export: " << f.string() << '\n';
  return text.str();
}

int BatchExitStatus(const BatchResult& result) {
  if (!Balanced(result)) return kBatchNotBalanced;
  if (result.Problems > 0) return kBatchProblemsLogged;
  return result.ExportMissing ? kBatchFailed : 0;
}

int RunGlBatchCommand(const BatchOptions& options, std::ostream& out, std::ostream& err) {
  BatchResult result;
  try {
    result = RunGlBatch(options);
  } catch (const ShownError& e) {
    // The message log has printed it already when it goes to the same stream.
    if ((options.Log != nullptr ? options.Log : &std::cerr) != &err)
      err << "utility: The GL run ended with an error: " << e.what() << '\n';
    return kBatchFailed;
  } catch (const std::exception& e) {
    err << "utility: " << e.what() << '\n';
    return kBatchFailed;
  }
  out << BatchSummary(result);
  return BatchExitStatus(result);
}

}  // namespace app
