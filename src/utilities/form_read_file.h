// TFormReadFile, the payroll recalculation window: rebuilds pay headers and CPF wage rows from their pay
// items, loads pay history from a workbook, and carries two one-off conversions.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "platform/db/connection.h"
#include "platform/db/run_lock.h"
#include "platform/db/table.h"
#include "platform/sys/currency.h"
#include "platform/sys/date.h"
#include "utilities/import_rules.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace workbook {
class Workbook;
}

namespace utilities {

// The window's caption, also the caption of its messages.
inline constexpr const char* kReadFileCaption = "Re-Calculate Payroll";
// What the recalculation says while a GL run reads the payroll, and when it stops waiting for it.
inline constexpr const char* kWaitingForGLRun = "Waiting for the GL run to finish...";
inline constexpr const char* kGLRunReading =
    "A GL run is reading the payroll. Try again when it has finished.";

// What one recalculation did. A pay header is named by its period, pay run and employee.
struct PayHeaderKey {
  std::string Period, Cycle, Empcode;
};
struct RecalculationResult {
  int Headers = 0;       // in the run's range
  int Recalculated = 0;  // rewritten by the main pass, in index order
  // The header the main pass stopped at (the user's Esc or a database error): it and the headers after
  // it keep their totals.
  std::optional<PayHeaderKey> StoppedAt;
  int AdjustedWageRows = 0;  // CPF wage rows whose additional wage paid the second pass corrected
  int Problems = 0;          // lines logged
};

class TFormReadFile : public QDialog {
 public:
  // Works on the connection of the running module.
  explicit TFormReadFile(db::Connection& connection, QWidget* parent = nullptr);
  ~TFormReadFile() override;
  TFormReadFile(const TFormReadFile&) = delete;
  TFormReadFile& operator=(const TFormReadFile&) = delete;

  // Shows the window modally through the window service.
  int ShowModal();

  // ---- Recalculation. Both periods given: only the pay headers of that range (inclusive); otherwise
  // every header. The company code is not used: pay headers carry none. No GL build runs meanwhile
  // (HoldPayroll).
  RecalculationResult RecalculatePayroll(const std::string& company_code, const std::string& from_period,
                                         const std::string& to_period);
  // How long the recalculation keeps a slice of its header rewrites open before committing it (default
  // db::WriteSlices::kSlice); 0 commits after every header, as the recalculation once did (benchmarks).
  void SetCommitSlice(std::chrono::milliseconds slice) { commit_slice_ = slice; }
  // The launcher's command: asks first with the range and the number of pay headers (No writes nothing),
  // runs, closes the progress window and reports what was done, where an Esc stopped included. A
  // database error is raised with the same account of what was done. False when nothing ran.
  bool RecalculatePayrollAsked(const std::string& company_code, const std::string& from_period,
                               const std::string& to_period);
  // Answers how many CPF wage rows it corrected.
  int AdjustActualAWPaid();
  // For the current pay header and employee: the employee rate; EmployerRate keeps the employer's.
  sys::Currency LookupAWRates();
  // Years from the date's month to the current pay header's period, to two decimals.
  sys::Currency YearsBeforePeriod(std::optional<sys::Date> date) const;
  sys::Currency EmployeeRate;
  sys::Currency EmployerRate;

  // ---- Pay history import ("Process"): the load and its recalculation under one HoldPayroll.
  void Button1Click();
  // Stores the lines of the workbook's first sheet and answers what it did with them. A line it refuses
  // is logged with its file, row and cell and the lines after it are still read; then it raises the
  // end message, so that the caller's transaction keeps nothing.
  ImportTally ImportHistoryWorkbook(const workbook::Workbook& book);
  void ImportHistoryAmount(const std::string& code, const std::string& period,
                           const std::string& amount_text);
  // Sets every floating-point and currency column of the pay header being appended to 0.
  void ZeroNumericColumns();

  // ---- One-off conversions: bank details from a workbook sheet, internal orders and GL control flags.
  void Button2Click();
  void Button3Click();

  // ---- Controls.
  QLineEdit* Edit1;           // workbook file
  QPushButton* BrowseButton;  // chooses Edit1 through the file-dialog service
  QLineEdit* Edit2;           // year
  QCheckBox* CheckBox1;       // "Clear Transaction?"
  QPlainTextEdit* RichEdit1;  // log
  QPushButton* Button1;       // "Process"
  QPushButton* Button2;       // hidden: bank conversion
  QPushButton* Button3;       // hidden: "GL" conversion
  QLineEdit* Edit3;           // hidden: worksheet of the bank conversion, counted from 0

  bool HasLog() const;
  void Log(const std::string& line);

 private:
  // The payroll held alone (db::RunLock) for the window's outermost command, so that no GL build reads
  // pay headers it is rewriting: waits for running builds, raises kGLRunReading when it stops waiting. A
  // command inside another (the import's recalculation) holds nothing more.
  class PayrollHold {
   public:
    explicit PayrollHold(TFormReadFile& form);
    ~PayrollHold();
    PayrollHold(const PayrollHold&) = delete;
    PayrollHold& operator=(const PayrollHold&) = delete;

   private:
    TFormReadFile& form_;
    std::unique_ptr<db::RunLock> lock_;
  };
  bool holding_payroll_ = false;
  std::chrono::milliseconds commit_slice_ = db::WriteSlices::kSlice;
  struct HeaderWages;
  HeaderWages ReadPayItems();
  // The header loop of RecalculatePayroll: run_ says how far it came.
  void RecalculateHeaders();
  void RewriteHeader(const HeaderWages& wages);
  void FindOrAppendYtd(const std::string& empcode, const std::string& period, const std::string& cycle);
  bool AdjustCurrentRow();
  // Takes the range, opens the tables on it and answers the number of pay headers in it.
  int SelectHeaders(const std::string& from_period, const std::string& to_period);
  void SetPeriodRange();
  void OpenWorkTables();
  std::string FileName() const;

  db::Connection& connection_;
  db::Table P_HTRX_;
  db::Table P_DTRXAW_;
  db::Table ALLOWNCE_;
  db::Table YTDEMPL_;
  db::Table EMPLOYEE_;
  db::Table CYCLE_;
  db::Table CpfRates_;
  std::string from_period_, to_period_;  // range of the run; empty: every header
  int period_year_ = 0, period_month_ = 0;
  std::string employee_;    // employee of the history line being stored
  std::string allow_code_;  // its pay item master row
  std::string allow_paycode_;
  int logged_ = 0;           // lines logged since the window was made
  RecalculationResult run_;  // of the running or last recalculation
};

}  // namespace utilities
