// The "IMPORT" run of the import utility: the first sheet of a workbook into the target table through
// its column map, or the fixed-layout leave balances; on an ImportContext, with or without the window.
#pragma once

#include <functional>
#include <string>

#include "utilities/import_context.h"

namespace workbook {
class Workbook;
}

namespace utilities {

inline constexpr const char* kInvalidBlankBatch = "Invalid Blank Batch No!";
inline constexpr const char* kInvalidCategory = "Invalid Category!";
inline constexpr const char* kTotalRecordCount = "Total Record Count : ";
inline constexpr const char* kTotalClaim = " Total Claim $ ";
inline constexpr const char* kImportComplete = "- IMPORT COMPLETE -";
inline constexpr const char* kLeaveBalanceTarget = "EMPLVTX";
inline constexpr const char* kNotATable = "Target is not a table of the database : ";

struct ImportRunHooks {
  std::function<void()> Step;  // once per sheet row read (the progress bar)
  // Leave balance import: the log window shown without waiting while it runs, and closed after.
  std::function<void()> ShowLog;
  std::function<void()> CloseLog;
};

// The end message of a run and whether it refused rows (then nothing was stored).
struct ImportSummary {
  std::string text;
  bool refused = false;
};

// The target table named by a user, in the schema's spelling; raises naming the name when it is no table
// of the database (an sqlite_ table never is).
std::string ResolveTarget(db::Connection& connection, const std::string& typed);

// The whole run: checks the target, the column map, the batch or category and the workbook before anything
// changes, then writes in one transaction, committed only when no row was refused (each refusal is a log
// line naming its file, row and cell). Returns the end message ("Total Record Count : ..." and what was
// stored, refused and logged).
ImportSummary RunImport(ImportContext& context, const ImportRunHooks& hooks = {});

// The employee's first EMP_BNK row and the PAY_BANK branch, from the stored EMPLOYEE row of AdsTable1.
void UpdateEmployeeBank(ImportContext& context);

// The fixed-layout leave balances of the opened workbook into EMPENT and EMP_LVTX, all rows or none.
ImportSummary ImportLeaveBalances(ImportContext& context, const workbook::Workbook& book,
                                  const ImportRunHooks& hooks = {});
// Taken days of the previous payroll month's EMP_LVTX row ("0" in month 1 or without the row).
sys::Currency PreviousMonthTaken(ImportContext& context, db::Table& balances, const std::string& employee,
                                 const std::string& leave);

}  // namespace utilities
