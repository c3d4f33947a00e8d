// The import utility's datasets and run state without its window: the import run, the leave balance
// import and the leave rebuild work on it, whether the window is shown or not.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frame/caller_params.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/sys/currency.h"

namespace utilities {

class ImportContext {
 public:
  // The run's payroll year, month and period come from params; year_text is the data module's YearText.
  ImportContext(db::Connection& connection, frame::TCallerParams params, std::string year_text);
  ~ImportContext();
  ImportContext(const ImportContext&) = delete;
  ImportContext& operator=(const ImportContext&) = delete;

  db::Connection& connection() const { return connection_; }

  frame::TCallerParams CallerParams;
  std::string YearText;

  // ---- Datasets, all on the connection; each keeps the index it is given here over Close and Open.
  db::Table AdsTable1;                   // the import target: name and index set per run
  db::Query wwTableTEMPLATE;             // live: the column map of :TEMPLATE in SEQ_NO order
  db::Table AdsTable2;                   // SETCODE: categories offered for MAPCODE
  db::Table AdsTablecode;                // CODE, CATEGORY;CODE: code rows the run writes
  db::Query AdsQuery1;                   // the deletes before a MEDICAL or PSMAPCODE import
  db::Query AdsQueryClaim;               // the claim batch list
  db::Table AdsTableClaim;               // MEDICAL: the width of BATCH
  db::Table AdsTableEmp;                 // EMPLOYEE, EMP_NO
  db::Table wwTableEmpBank;              // EMP_BNK, EMP_CODE;BANK_ID;BANK_AC_NO;CYCLE
  db::Table AdsTableBank;                // PAY_BANK, BANK_ID;BANK_BRANCH
  db::Table AdsTableTRNNO;               // TRNNO: running number of EDUCATE rows
  db::Query wwTableEmpCareer;            // live: the career rows of :EMP_NO
  db::Query AdsQueryTMP;                 // SQL given at run time
  db::Table AdsTableMISC;                // EMPMISC, EMP_NO
  db::Table AdsTableEMPLOYMT;            // EMPLOYMT, EMP_NO
  db::Table AdsTableCareer;              // EMP_PROS, EMP_CODE;PROGRESSION_DATE
  db::Table wwTableCoPayGrpWeeklySetup;  // PGRP_HDR, PAY_GROUP;YEAR
  db::Table wwTableEmpWeeklySetup;       // EMP_OTH, EMP_NO;YEAR
  db::Table wwTableGroup;                // PGRP_TRX, PAY_GROUP;PERIOD (read only)
  db::Table wwTableCalendar;             // EMP_CLD, EMP_NO;DATE
  db::Table TablePH;                     // PUBLIC, FINPERIOD;DATE
  // LEAV_TRX, LEAVE_CODE;EMPCODE;DATE;ID: day rows only. The leave balance import keeps a cursor of its
  // own over EMP_LVTX, so this one always stands on day rows.
  db::Table AdsTableLVTX;
  db::Table AdsTableENT;         // EMPENT, EMPCODE;FIN_PERIOD;LEAVE_CODE
  db::Table AdsTableEmployment;  // EMPLOYMT, EMP_NO
  db::Table AdsTablePH;          // PUBLIC, FINPERIOD;DATE;STATE
  db::Table AdsTableCLD;         // EMP_CLD, EMP_NO;DATE
  db::Table wwTableCode;         // CODE, CATEGORY;CODE
  db::Table wwTableLvset;        // LEAVESET, PERIOD;SCHEME
  db::Table AdsTableMedScheme;   // MEDSCH, SCHEME_CODE;CLAIM_CODE;SUBCLAIM;CLAIMTYPE
  db::Table AdsTableAllocate2;   // MEDTBL, TRNNO;ID
  db::Table wwTableYTDCLAIM;     // MEDICAL, EMPCODE;MEDICAL_CODE;MEDICAL_DATE;DATE_SERIALNUM

  // ---- What the window's controls hold (the window copies them in before a run).
  std::string FileName;   // FilenameEdit1
  std::string Target;     // TargetFile, as typed
  int Mode = 0;           // item index of the mode combo, 0 to 3
  std::string BatchText;  // EditBatch: claim batch number or code category

  // ---- Run state, cleared on creation.
  std::string CellValue;       // text of the cell read last
  uint16_t ClaimRowCount = 0;  // MEDICAL rows stored by the current run
  sys::Currency ClaimTotal;    // their CLAIM_AMOUNT
  int RowNumber = 0;           // sheet row being read; row 1 holds the headings
  std::string CellAddress;     // column letters of a map row and the row number
  std::string KeyValue;        // text of the current row's key cell
  std::string CalendarPeriod;  // payroll year followed by "01"
  std::string PeriodText;      // EXRATE period of the current row
  std::string ExchangeCode;    // EXRATE exchange code of the current row
  std::string ClaimSplit;      // "T" splits MEDICAL rows; nothing sets it
  bool BankColumns = false;    // a map row fed BANK_AC_NO this run
  // Upper-cased columns the field loop gave a value on the current row: a new row's numbers start at 0,
  // so only this tells a value imported as 0 from none.
  std::set<std::string> AssignedColumns;
  // New employees whose pay group has no weekly setup for the year: one message after the run.
  std::vector<std::string> WeeklySetupMissing;

  // ---- The log window's lines; OnLog sees each line as it is added.
  std::vector<std::string> LogLines;
  std::function<void(const std::string&)> OnLog;
  void Log(const std::string& line);
  void ClearLog() { LogLines.clear(); }

 private:
  db::Connection& connection_;
};

// Leaves no row half edited on a dataset that outlives the run.
class PendingRowGuard {
 public:
  explicit PendingRowGuard(db::Dataset& dataset) : dataset_(dataset) {}
  ~PendingRowGuard() { Drop(); }
  PendingRowGuard(const PendingRowGuard&) = delete;
  PendingRowGuard& operator=(const PendingRowGuard&) = delete;
  void Drop() {
    if (dataset_.state() == db::Dataset::State::kEdit || dataset_.state() == db::Dataset::State::kInsert)
      dataset_.Cancel();
  }

 private:
  db::Dataset& dataset_;
};

}  // namespace utilities
