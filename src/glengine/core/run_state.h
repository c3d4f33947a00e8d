// TGLRunState: the parameters of one GL run, filled by the dialog and read by the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/caller_params.h"
#include "platform/db/dataset.h"
#include "platform/sys/currency.h"

namespace glengine {

// One record per open dialog. The dialog fills it (FillShowTimeFields when it is shown,
// RefreshBuildTimeFields before each build); the engine holds a reference for as long as the GL
// data module lives, reads it field by field and writes back only UnmappedStop and CompanyText.
struct TGLRunState {
  sys::Currency TotalDebit;
  sys::Currency TotalCredit;
  frame::TCallerParams CallerParams;
  bool ExportFlag = false;
  bool DetailFlag = false;
  bool IncludeFlag = false;
  bool PivotFlag = false;
  bool ExRateFlag = false;
  bool CostCtrFlag = false;
  bool CpfDistFlag = false;
  std::string GSTCode;
  std::string DetailLevel;
  std::string AllowCt;
  std::string CompanyText;  // written by the engine: company of the last line written
  std::string Para3;
  std::string Para2;
  std::string Para1;
  std::string GLLineParam;
  std::string TrialBalance;
  std::string GLID;
  std::string PeriodText;  // YYYYMM
  std::string CompanyCode = "MIR";
  double CurRate = 0;

  // Values of the dialog's controls at the moment of reading.
  int32_t PeriodItem = 5;  // "Select Period"; TOLMAR's weeks open on 0
  int32_t ReportTypeItem = 0;
  std::string ReportTypeValue = "0";
  int32_t CategoryItem = 0;
  std::string CategoryValue;
  int32_t ExcludeEmpItem = 0;
  bool TrialCheck = false;
  int32_t RunButtonTag = 0;  // 2 Preview, 1 Export
  int32_t UnmappedStop = 0;  // written by the engine: 1 when the build stopped on unmapped pay items
  // Further controls the dialog's run reads: order item, cheque printing box, quit request.
  int32_t OrderItem = 0;
  bool CheckPrintingRpt = false;
  int32_t QuitFlag = 0;

  // The dialog's open lookup tables (not owned): GLPARA on CODE;KEY, CTRSETUP on CODE, CODE.
  db::Dataset* ParamTable = nullptr;
  db::Dataset* CostCentreTable = nullptr;
  db::Dataset* CodeTable = nullptr;
  // The Export Program window's journal query while that window exists (not owned); the file-name
  // tags DESCR and GLDESC read its current line.
  db::Dataset* ExportJournal = nullptr;
};

inline constexpr int32_t kRunButtonPreview = 2;
inline constexpr int32_t kRunButtonExport = 1;

// PARAMETER of the GLPARA row (company, key) in table (index CODE;KEY is set when another is
// current); nullopt when there is no such row.
std::optional<std::string> FindParam(db::Dataset& table, std::string_view company, std::string_view key);
// FindParam on the run state's ParamTable and CompanyCode (BuildError when no table is set).
std::optional<std::string> RunParam(const TGLRunState& state, std::string_view key);

// The year of the record and the month with a leading "0" below 10: "201203".
std::string PeriodTextOf(const frame::TCallerParams& params);

// The text raised when the company has no GLPARA ID row: company code + " GLID not found !".
std::string GlidNotFoundText(std::string_view company);

// What the dialog fills when it is shown: GLID (BuildError when the ID row is missing), PeriodText,
// ExportFlag, PivotFlag, TrialBalance, Para1 to Para3. A missing row leaves a value as it was,
// except PivotFlag, which tells whether the row exists.
void FillShowTimeFields(TGLRunState& state);

// What the dialog refreshes before each build, in its order: IncludeFlag, GSTCode, ExRateFlag,
// CurRate, GLLineParam, GLID (BuildError when missing; nothing after it is read), UnmappedStop := 0,
// DetailLevel and DetailFlag, CpfDistFlag, CostCtrFlag, AllowCt. Flags are true for "YES"; which
// values reset on a missing row and which keep their value is pinned in the source.
void RefreshBuildTimeFields(TGLRunState& state);

// Fills a run state the way the dialog does, for tests and batch runs until the dialog exists.
class TGLRunStateBuilder {
 public:
  TGLRunStateBuilder& Company(std::string code);
  // Year, month and Period (YYYYMM) of the caller's record.
  TGLRunStateBuilder& Period(int32_t year, int32_t month);
  TGLRunStateBuilder& User(std::string user_id);
  TGLRunStateBuilder& Tables(db::Dataset* param_table, db::Dataset* cost_centre_table,
                             db::Dataset* code_table);
  TGLRunStateBuilder& PeriodItem(int32_t item);
  TGLRunStateBuilder& ReportType(int32_t item, std::string value);
  TGLRunStateBuilder& Category(int32_t item, std::string value);
  TGLRunStateBuilder& Trial(bool trial);
  TGLRunStateBuilder& RunButton(int32_t tag);
  // Writes into the state: the values set above, then, with a ParamTable, the show-time and the
  // build-time fields from GLPARA (BuildError when the company has no ID row).
  void FillInto(TGLRunState& state) const;

 private:
  TGLRunState values_;
};

}  // namespace glengine
