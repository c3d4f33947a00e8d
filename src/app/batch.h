// The GL run without windows: what the "GL" button does, with scripted windows and printed messages.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/data_module.h"
#include "glengine/core/journal_balance.h"
#include "platform/sys/currency.h"

namespace app {

struct BatchOptions {
  std::filesystem::path Database;
  std::filesystem::path OutDir;  // reports and export files land here (made when missing)
  // OutDir is shared by runs: each run's files go to a new folder of its own in it,
  // "<company>-<period>-<yyyymmdd-hhmmss>" ("-2", "-3" added when a run of the same second has that name),
  // so no run replaces another's file.
  bool FolderPerRun = false;
  std::string Company;      // empty: the database's first company with a GL layout id
  std::string Period;       // YYYYMM; empty: the latest period with a pay run
  std::string UserId;       // empty: the first run user of EMPSERV
  bool AllPayRuns = false;  // the dialog's "All Pay Run" instead of the period's pay run
  frame::DataModuleOptions DataModule;
  int ReportTypeItem = -1;      // the dialog's Report Type item to run; -1: the item the dialog shows
  std::ostream* Log = nullptr;  // every message box and its scripted answer; nullptr: stderr
};

struct BatchResult {
  std::string Company;
  std::string Period;
  std::string UserId;
  // The debit and credit sums of the journal the Preview built, as the journal stores them.
  sys::Currency TotalDebit;
  sys::Currency TotalCredit;
  // How the balance rule reads the totals (credits stored negative, or a statistical journal).
  glengine::JournalNature Journal = glengine::JournalNature::kMoney;
  std::vector<std::filesystem::path> Reports;  // PDF files of the journal reports
  std::vector<std::filesystem::path> Exports;  // files the export wrote
  // The run was to export a balanced journal and no export file was written.
  bool ExportMissing = false;
  // Payroll amounts the build left out or posted on no account; the journal is then held and not
  // exported. The error listing that names them (its PDF), when one was written.
  int Problems = 0;
  std::filesystem::path Listing;
};

// An error the run showed through its messages; the text is the message's.
class ShownError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Enters the GL module on the database the way the "GL" button does, picks the period's pay run,
// presses Preview and then Export. Reports go to PDF files, the export to its layout's file, both in
// OutDir. A money journal that does not balance is not exported: the question before its export is
// answered No and Export is not pressed; so is Export after a Preview that opened the Export Program (it
// had its export then). A run that shows an error raises ShownError with the error's text; a handler
// that is missing raises std::runtime_error with its text. Reports and Exports list every file the run
// committed, wherever a setting sent it, and the new files of OutDir.
BatchResult RunGlBatch(const BatchOptions& options);

// Exit status of the program's batch run besides 0 (the journal balances).
inline constexpr int kBatchFailed = 1;
inline constexpr int kBatchNotBalanced = 3;
inline constexpr int kBatchProblemsLogged = 4;

// The balance rule on the run's totals.
glengine::JournalBalance BatchBalance(const BatchResult& result);
// Whether the debit and credit totals agree to the cent, as the summary shows them (a statistical
// journal always does).
bool Balanced(const BatchResult& result);
// "GL run of DEMO for 202403 by ADMIN: debit 1,038,229.38, credit 1,038,229.38, balanced" ("statistical
// journal" for one that is exempt; "NOT balanced", then the difference text and "Nothing was exported."),
// then "No export file was written." when the export wrote none, then a line per report and export file.
// A journal held for its problems says "N problems logged: see <listing>" and "Nothing was exported.".
std::string BatchSummary(const BatchResult& result);
// kBatchNotBalanced for a money journal that does not balance, kBatchProblemsLogged for one that balances
// but left payroll money out or posted it on no account, kBatchFailed when its export wrote no file,
// else 0.
int BatchExitStatus(const BatchResult& result);
// The program's batch run: the summary to out and BatchExitStatus; a failed run's text to err (once: an
// error the message log already printed to err is not repeated) and kBatchFailed.
int RunGlBatchCommand(const BatchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
