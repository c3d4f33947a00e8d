// TDataGL1: datasets, creation and destruction of the GL data module, and its shared services.
#include "glengine/core/data_module.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

#include "frame/dates.h"
#include "frame/progress.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"
#include "payroll/cpf_rates.h"
#include "payroll/error_listing.h"
#include "payroll/param_values.h"
#include "platform/db/value.h"
#include "platform/ui/messages.h"

namespace glengine {

namespace {

// Sets up the GL engine's datasets, prepares a run and offers the services that builds share. The
// constructor gives the datasets their SQL, indexes and handlers, then calls DataGL1Create, which
// reads company settings and runs RunCreationSteps to open tables and bind the user and period.
// Old journal rows are only noted in WorkTablesToEmpty at that point; a publish or
// EmptyWorkTablesWithoutBuild deals with them later. During a build the services work on the
// datasets' current rows and on fields such as CategoryKey and CurrentSide, which must be set
// beforehand, and they count messages in LastBuild.
const char* const kUserGLCostSql = "SELECT * FROM GLCOST WHERE USERID=:USERID";
const char* const kUserGLCost2Sql = "SELECT * FROM GLCOST2 WHERE USERID=:USERID";

using frame::IsOneOf;

// A dataset that is already open is left untouched, so one table may appear in several lists:
// AdsTable1 is opened by the first list in RunCreationSteps and skipped by a later one.
void OpenIfClosed(std::initializer_list<db::Dataset*> datasets) {
  for (db::Dataset* ds : datasets) {
    if (!ds->Active()) ds->Open();
  }
}

// Closes first even when the dataset is open, so its rows are read afresh; OpenIfClosed would keep
// what was read before.
void Reopen(db::Dataset& ds) {
  ds.Close();
  ds.Open();
}

}  // namespace

// The settings come first because DataGL1Create, the last call, opens datasets that depend on
// them. If that call throws, construction fails and the destructor body does not run; only the
// members already built are destroyed.
TDataGL1::TDataGL1(frame::TDataModule1& data_module, TGLRunState& run_state)
    : DataModule(data_module), RunState(run_state) {
  wwTableGLCOST.SetLive(true);
  wwTableGLCOST.SetSql(kUserGLCostSql);
  wwTableGLCOST.SetIndexFields(kGLCostDefaultIndex);
  // The handler stamps new rows with the user id that the query filters on; without it an added
  // line would fall outside the user's own selection. Capturing this is sound because the class
  // cannot be copied.
  wwTableGLCOST.SetOnNewRecord([this](db::Dataset& ds) { wwTableGLCOSTNewRecord(ds); });
  wwTableCode.SetIndexFields("CATEGORY;CODE");
  wwTableGLline.SetIndexFields(kGLLineIndex);
  wwTableGLcode.SetIndexFields(kGLCodeIndex);
  wwTableCostTable.SetIndexFields("EMPCODE;PERIOD;COST_CENTRE");
  wwTableGLheader.SetIndexFields(kGLHeaderLookupIndex);
  wwTableGLdetail.SetIndexFields(kGLBodyLineIndex);
  wwTableCSTTable.SetIndexFields("EMPCODE;PERIOD;CITY;PRODUCT;SEGMENT;PROJECT");
  wwTableEmp.SetIndexFields("EMP_NO");
  wwTableRep.SetIndexFields("DEBIT_CREDIT;CORP;GL;PROJECT;PRODUCT;CITY;SEGMENT;SECTION;DEPT;ID");
  TableEmpBnk.SetIndexFields("EMP_CODE;BANK_ID;BANK_AC_NO");
  // This column is not stored in a table: the handler set on the next line supplies its value.
  TableEmpTrxHdr.AddCalcField("ActualNettWage", db::ColumnKind::kMoney);
  TableEmpTrxHdr.SetOnCalcFields([this](db::Dataset& ds) { TableEmpTrxHdrCalcFields(ds); });
  AdsTable1.SetIndexFields(kGLBodyItemIndex);
  AdsTableAllw.SetIndexFields("ALLOW_CODE;YEAR");
  AdsTableGLTYPE.SetIndexFields(kGLTypeCostCentreIndex);
  AdsTableGLFile.SetIndexFields("ALLOW_DED_CODE");
  AdsTableSuppGL.SetSql("SELECT * FROM GLSUPP ORDER BY COST_CENTRE,STD_GL ");
  AdsTableGLHeader2.SetIndexFields(kGLHeaderLookupIndex);
  AdsTableEmpMisc.SetIndexFields("EMP_NO");
  AdsTableCPF.SetIndexFields("YEAR;CPF_CAT;CPF_AGE_TYPE");
  AdsQueryCPF.SetSql("SELECT PERIOD, CYCLE, EMPCODE, CPFEMPER FROM P_htrx WHERE PERIOD=:period");
  AdsQueryCPF.SetIndexFields("PERIOD;CYCLE;EMPCODE");
  AdsQueryBONUSKM.SetSql("SELECT * FROM GLBODY ORDER BY ALLOW_DED_CODE,DEBIT_CREDIT");
  ADS_INVOICE_TYPE_NEW.SetIndexFields("INVOICE_TYPE_NEW_ID");
  AdsTableExrate.SetIndexFields("CURR;PERIOD");
  // The mapping and rate tables are small and sought for every employee and pay item: held in memory.
  for (db::Table* table : {&wwTableCode, &wwTableGLline, &wwTableGLcode, &wwTableGLheader, &wwTableGLdetail,
                           &AdsTable1, &AdsTableAllw, &AdsTableGLTYPE, &AdsTableGLFile, &AdsTableGLHeader2,
                           &AdsTableCPF, &AdsTableExrate, &adstblGLBODY, &adstblGLBODY1, &wwTableGLline1})
    table->SetCached(true);
  AdsTableBANKSOURCE.SetIndexFields("COMPANY;BANKID");
  // Each run keeps and lists only its own user's problems.
  AdsQueryLog.SetLive(true);
  AdsQueryLog.SetSql("SELECT * FROM ERRORLOG WHERE USERID=:USERID");
  AdsTableHTRXAW.SetIndexFields("EMPCODE;PERIOD;CYCLE;ALLW_DED_CODE");
  // In table order, as the whole table is walked, so that the last row of a type is defined.
  wwTableGLSETUP.SetSql("SELECT * FROM GLBONUCPFER WHERE TYPE=:TYPE ORDER BY rowid");
  wwTaBleGLcost2.SetLive(true);
  // P_HIST3 is only the starting target. AimCost2AtGLCOST2 replaces the SQL, the parameter and the
  // index when the dataset is needed for GLCOST2.
  wwTaBleGLcost2.SetSql("SELECT * FROM P_HIST3 WHERE USERID=:USERID");
  wwTaBleGLcost2.SetIndexFields("USERID;DEPT_CODE;CAT_CODE;CST_CODE;EMP_CODE;ID");
  wwTableGL1.SetSql("SELECT * FROM GLHEADER2 WHERE LINE=:LINE");
  adsqryTblCHEQTRX.SetSql("SELECT * FROM CHEQUETRX WHERE  PERIOD=:PERIOD ");
  // Each user's matrix is his own: two users' runs no longer overwrite each other's.
  AdsReportExcel.SetLive(true);
  AdsReportExcel.SetSql("SELECT * FROM RP_HTRX WHERE USERID=:USERID");
  AdsReportExcel.SetIndexFields("COSTCENTE");
  // The year condition keeps the join to one year's allowance rows. Without it, an amount of 100
  // whose code is set up for three years would be joined three times and summed as 300.
  adsqryAW.SetSql(
      "SELECT ALLOW_CODE, SUM(P_DTRXAW.AMOUNT) AS AMOUNT, IS_FUND FROM P_DTRXAW JOIN ALLOWNCE ON "
      "ALLOWNCE.ALLOW_CODE = P_DTRXAW.ALLW_DED_CODE WHERE ALLOWNCE.YEAR=:YEAR AND P_DTRXAW.PERIOD=:PERIOD "
      "GROUP BY ALLOW_CODE, IS_FUND");
  adstblGLBODY.SetIndexFields(kGLBodyItemIndex);
  AdsQuery1.SetLive(true);
  AdsQuery1.SetSql(
      "SELECT * FROM GLCOST WHERE USERID=:USERID AND GLLINE='SDF' AND CHAR2=:CHAR2 "
      "AND DEBIT_CREDIT=:DEBIT_CREDIT");
  TableEmpAllowance.SetIndexFields("EMP_NO;ALLOW_CODE;ID");
  TableEmpAllowance.SetOnAfterOpen([this](db::Dataset& ds) { TableEmpAllowanceAfterOpen(ds); });
  adstblGLBODY1.SetIndexFields(kGLBodyItemIndex);
  AdsTableManualGL.SetIndexFields("EMP_NO;PAYCODE");
  adsqryPH.SetSql("SELECT COUNT(*) AS kcount FROM PUBLIC WHERE \"DATE\" >= :DATE1 AND \"DATE\" <= :DATE2");
  AdsQueryTbl.SetIndexFields("PAYITEM");
  AdsEmpLVTX.SetIndexFields("FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH");
  wwTableLVref.SetIndexFields("FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH");
  AdsTableGroup.SetIndexFields("PAY_GROUP;YEAR");
  adstblPGRP.SetIndexFields("PAY_GROUP;YEAR");
  adstblPGRPTRX.SetIndexFields("PAY_GROUP;PERIOD");
  adstblMISC.SetIndexFields("EMP_NO");
  adsqryGLBONUCPFER.SetSql("SELECT * FROM GLBONUCPFER ORDER BY ALLW_DED_CODE");
  wwTableNEWCode.SetIndexFields("CATEGORY;CODE");
  DataGL1Create();
}

TDataGL1::~TDataGL1() {
  // The datasets close with their members; the progress window belongs to the caller.
  if (frame::FormMsg != nullptr) {
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    try {
      frame::CloseProgress();
    } catch (...) {
      // Nothing sensible can be done about a failing progress window while tearing down.
    }
  }
}

void TDataGL1::wwTableGLCOSTNewRecord(db::Dataset& dataset) {
  if (dataset.HasField("USERID")) dataset.SetField("USERID", db::Value(DataModule.CallerParams.UserId));
}

void TDataGL1::TableEmpTrxHdrCalcFields(db::Dataset& dataset) {
  dataset.SetField("ActualNettWage", db::Value(CalcActualNettWage()));
}

// RunCreationSteps calls this by hand just before it opens the query, as the password has to be in
// place by then.
void TDataGL1::AdsQueryCPFBeforeOpen(db::Query& query) {
  if (!Connection().IsDictionary()) query.SetTablePassword("P_HTRX", DataModule.GetTablePassword());
}

void TDataGL1::adsqryAWBeforeOpen(db::Query& query) {
  if (Connection().IsDictionary()) return;
  const std::string password = DataModule.GetTablePassword();
  query.SetTablePassword("P_DTRXAW", password);
  query.SetTablePassword("P_HTRX", password);
}

void TDataGL1::TableEmpAllowanceAfterOpen(db::Dataset& dataset) {
  if (!Connection().IsDictionary()) dataset.EnableEncryption(DataModule.GetTablePassword());
}

// The order matters: CstRepFlag is set before RunCreationSteps, where DeleteWorkRows reads it to
// decide whether GLCOST2 is emptied too.
void TDataGL1::DataGL1Create() {
  // 1. The company's cost report switch, from the shared data module's GLPARA table.
  Reopen(DataModule.adstblGLPARA);
  // The presence of CSTREP decides, not its value. The flag lives in the shared data module, so it
  // outlasts this object.
  DataModule.CstRepFlag = FindParam(DataModule.adstblGLPARA, RunState.CompanyCode, "CSTREP") ? "Y" : "F";
  // 2. Bank charge per employee.
  BankChargeAmount = sys::Currency();
  // Without a BANKTRX parameter the charge stays at the zero set above.
  if (const auto charge = FindParam(DataModule.adstblGLPARA, RunState.CompanyCode, "BANKTRX")) {
    BankChargeAmount = sys::Currency::FromDouble(payroll::ParamNumber(*charge));
  }
  // 3.
  FwlOption = "XXXX";
  Reopen(adstblGLBODY1);
  // 4.
  PeriodEndDate =
      frame::LastDayOfMonth(frame::MakeDate(DataModule.CallerParams.Month, DataModule.CallerParams.Year, 1));
  JournalNo = 0;
  LineCounter = 0;
  DocumentCounter = 0;
  // 5. A failure here is shown and creation still completes with whatever was opened. A database that
  // another user is writing is no such failure: every later step would wait and fail on it again, so the
  // creation ends there and its caller says it once.
  try {
    // Handlers are tried in order, so a BusyError is passed on before the broader handler can turn
    // it into a message.
    RunCreationSteps();
  } catch (const db::BusyError&) {
    throw;
  } catch (const std::exception& e) {
    ui::Messages().Error("Error", e.what());
  }
  // 6.
  if (!wwTableGLline.Active()) wwTableGLline.Open();
  wwTableGLline.SetIndexFields(kGLLineIndex);
  // True when GLLINE has a line BO on the debit side. This runs even after a creation step has
  // failed, which is why the table is opened here if it is still closed.
  HasBonusLine = wwTableGLline.FindKey({db::Value("D"), db::Value("BO")});
}

// An exception skips all the remaining steps. If the first Reopen fails, for example, the user's
// problem list is not cleared and WorkTablesToEmpty gains no names.
void TDataGL1::RunCreationSteps() {
  Reopen(AdsTableHTRXAW);
  PostingMode = "STD";

  // The run user's problem list starts empty; other users' rows stay.
  AdsQueryLog.Close();
  AdsQueryLog.SetParam("USERID", db::Value(RunUserId()));
  // The rows are deleted while the log query is closed, so that it opens on an empty list.
  // LogError writes only while this query is open.
  DeleteUserRows({Connection(), "ERRORLOG", RunUserId()});
  AdsQueryLog.Open();

  OpenIfClosed({&AdsTableGLHeader2, &AdsTableAllw, &AdsTable1, &TableEmpBnk, &AdsTableEmpMisc, &wwTableEmp});
  GiveTablePasswords();
  OpenIfClosed({&wwTableGLheader, &wwTableGLdetail, &wwTableGLcode});

  DeleteWorkRows();

  // Relies on DeleteWorkRows having closed the query, bound USERID and, for PLUV, changed the
  // index.
  wwTableGLCOST.Open();
  OpenIfClosed({&wwTableCostTable, &wwTableGLline, &wwTableCode, &AdsTable1, &AdsTableGLTYPE});

  AdsQueryCPF.Close();
  AdsQueryCPF.SetParam("period", db::Value(std::to_string(DataModule.CallerParams.Period)));
  AdsQueryCPFBeforeOpen(AdsQueryCPF);
  AdsQueryCPF.Open();
  EmployerCPFRate = sys::Currency();

  // The rate table depends on the run's period, so its name can be set only now, before the open.
  AdsTableCPF.SetTableName(payroll::CpfRateTableName(DataModule.CallerParams.Period));
  AdsTableCPF.Open();
  AdsTableExrate.Open();

  if (RunState.CompanyCode == "BUSKALE") {
    OpenIfClosed({&AdsTableGLHeader2});
    // Both bounds are inclusive: for month 2 of 2024 they are 1 and 29 February. COUNT gives one
    // row even without holidays, so the field can always be read.
    const sys::Date first = frame::MakeDate(DataModule.CallerParams.Month, DataModule.CallerParams.Year, 1);
    adsqryPH.Close();
    adsqryPH.SetParam("DATE1", db::Value(first));
    adsqryPH.SetParam("DATE2", db::Value(frame::LastDayOfMonth(first)));
    adsqryPH.Open();
    PublicHolidayCount = static_cast<int32_t>(adsqryPH.FieldByName("kcount").AsInteger());
  }

  DebitParam.clear();
  // A parameter the run lacks leaves its field as it stood; only DebitParam is emptied beforehand.
  if (const auto v = RunParam(RunState, "FUND")) FundParam = *v;
  if (const auto v = RunParam(RunState, "PROJECT")) ProjectParam = *v;
  if (const auto v = RunParam(RunState, "DEBIT")) DebitParam = *v;
  if (const auto v = RunParam(RunState, "FREEFIELD")) FreeFieldParam = *v;
}

// The run user's work rows at creation: GLCOST for every company; GLCOST2 for the companies that
// build a second journal. They are emptied when the next build publishes (WorkTablesToEmpty), so until
// then the user's previous journal stays.
void TDataGL1::DeleteWorkRows() {
  const std::string& company = RunState.CompanyCode;
  // Adds a name once only. VORT2 with CstRepFlag "Y" asks for GLCOST2 twice, and a repeated
  // creation would ask again for both tables.
  const auto empty_at_publish = [this](const char* table) {
    if (std::find(WorkTablesToEmpty.begin(), WorkTablesToEmpty.end(), table) == WorkTablesToEmpty.end())
      WorkTablesToEmpty.emplace_back(table);
  };
  empty_at_publish("GLCOST");
  wwTableGLCOST.Close();
  wwTableGLCOST.SetParam("USERID", db::Value(RunUserId()));
  if (company == "VORT2") {
    empty_at_publish("GLCOST2");
    Reopen(wwTaBleGLcost3);
  }
  if (company == "PLUV") wwTableGLCOST.SetIndexFields(kGLCostPluvIndex);
  if (company == "KAF") {
    // Nothing has been deleted yet, so the dataset opens on whatever GLCOST2 rows the user's
    // previous run left.
    AimCost2AtGLCOST2("DEBIT_CREDIT;COST_CENTRE;DEPARTMENT;GLCODE;GLLINE");
    wwTaBleGLcost2.Open();
  }
  if (IsOneOf(company, {"GRENO", "PUVANE", "KAF", "PORTIVAN"}) || DataModule.CstRepFlag == "Y") {
    empty_at_publish("GLCOST2");
  }
  if (company == "PORTIVAN") {
    AimCost2AtGLCOST2("");
    wwTaBleGLcost2.Open();
  }
}

// The SQL goes in before its USERID parameter. The dataset is left unopened so that
// PointCost2AtGLCOST2 can delete rows first.
void TDataGL1::AimCost2AtGLCOST2(std::string_view index_fields) {
  wwTaBleGLcost2.SetSql(kUserGLCost2Sql);
  wwTaBleGLcost2.SetParam("USERID", db::Value(RunUserId()));
  wwTaBleGLcost2.SetIndexFields(index_fields);
}

// Unlike DeleteWorkRows, this deletes the user's rows at once, before opening, so the dataset
// starts empty.
void TDataGL1::PointCost2AtGLCOST2(std::string_view index_fields) {
  AimCost2AtGLCOST2(index_fields);
  DeleteUserRows({Connection(), "GLCOST2", RunUserId()});
  wwTaBleGLcost2.Open();
}

void TDataGL1::EmptyWorkTablesWithoutBuild() {
  if (WorkTablesToEmpty.empty()) return;
  db::Transaction transaction(Connection());
  for (const std::string& table : WorkTablesToEmpty) DeleteUserRows({Connection(), table, RunUserId()});
  transaction.Commit();
  // The names are dropped only after the commit; if a delete or the commit throws, the list still
  // says what is to be emptied.
  WorkTablesToEmpty.clear();
}

// Runs after the four tables at the end have been opened, but before DeleteWorkRows may open
// wwTaBleGLcost2. Queries take the password per table name, while tables enable encryption on
// themselves. A dictionary connection needs neither.
void TDataGL1::GiveTablePasswords() {
  if (Connection().IsDictionary()) return;
  const std::string password = DataModule.GetTablePassword();
  struct QueryTables {
    db::Query* query;
    std::vector<const char*> tables;
  };
  // Each query is paired with the table names its password is registered under, so TableEmpTrxHdr
  // receives it four times.
  const std::vector<QueryTables> queries = {
      {&AdsQueryMedical, {"EMPLOYEE.ADT", "EMPSERV.ADT", "P_HTRX.ADT"}},
      {&AdsQuerySFH, {"P_DTRXSF"}},
      {&adsqryOTAMT, {"P_DTRXOT"}},
      {&wwQueryHTRXAW, {"EMPLOYEE.ADT", "EMPSERV.ADT", "P_DTRXAW.ADT"}},
      {&wwQueryHTRX, {"EMPLOYEE.ADT", "EMPSERV.ADT", "P_HTRX.ADT"}},
      {&TableEmpTrxHdr, {"EMPLOYEE.ADT", "EMPSERV.ADT", "P_HTRX.ADT", "EMP_BNK.ADT"}},
      {&wwTaBleGLcost2, {"P_HIST3"}},
  };
  for (const auto& q : queries) {
    for (const char* table : q.tables) q.query->SetTablePassword(table, password);
  }
  for (db::Dataset* table :
       std::initializer_list<db::Dataset*>{&AdsTableHTRXAW, &AdsTableEmpMisc, &wwTableEmp, &TableEmpBnk}) {
    table->EnableEncryption(password);
  }
}

void TDataGL1::LogError(std::string_view msg) {
  // Counted before the check for an open log, so a message that cannot be stored still makes
  // FinishBuild ask for the listing of a money journal.
  ++LastBuild.Logged;
  if (!AdsQueryLog.Active()) return;
  frame::WriteErrorLog(AdsQueryLog, msg);
}

void TDataGL1::LogProblem(std::string_view msg) {
  // A problem raises both counters: two plain errors and one problem give Logged 3 and Problems 1.
  ++LastBuild.Problems;
  LogError(msg);
}

// The parts "AB", "C" and "A", "BC" would join to the same text; with the lengths in front they
// differ. The result refers to a shared buffer and holds only until the next call.
const std::string& TDataGL1::KeyOf(std::initializer_list<std::string_view> parts) {
  seek_key_.clear();
  for (std::string_view part : parts) {
    if (part.size() < 255) {
      seek_key_ += static_cast<char>(part.size());
    } else {
      // Lengths up to 254 fit in one byte, which leaves 255 free as a marker: a part of 300
      // characters starts with that byte and then "300:".
      seek_key_ += static_cast<char>(255);
      seek_key_ += std::to_string(part.size()) + ':';
    }
    seek_key_ += part;
  }
  return seek_key_;
}

bool TDataGL1::FindGLHeader() {
  const std::string side = wwTableGLline.FieldTextByName("DEBIT_CREDIT");
  const std::string line = wwTableGLline.FieldTextByName("LINE");
  UseIndex(wwTableGLheader, kGLHeaderLookupIndex);
  // The landing row is kept under the category asked for, even when the seek fell back to "NONE".
  // Misses are kept as well, yet each call that misses still logs its message.
  if (SeekKept(wwTableGLheader, header_seeks_, KeyOf({side, CategoryKey, line}),
               [&] { return SeekGLHeader(wwTableGLheader, side, CategoryKey, line); }))
    return true;
  LogError(HeaderMissingText(CurrentEmpCode, line, CategoryKey, side, CurrentPayItem));
  return false;
}

bool TDataGL1::FindGLCostLine(bool always_seek, std::string_view keep_apart, std::string_view control,
                              std::string_view side, std::string_view cost_centre, std::string_view gl_code,
                              std::string_view char1, std::string_view char2, std::string_view gl_line,
                              std::string_view department, std::string_view emp_code) {
  (void)side;      // callers pass CurrentSide, which is what the search takes
  (void)emp_code;  // no part of the line's identity
  // The values are matched to the fields by position and nearly all are strings, so a swapped pair
  // would compile and search for the wrong line.
  CostLineSearch search{always_seek,
                        std::string(keep_apart),
                        std::string(control),
                        CurrentSide,
                        std::string(cost_centre),
                        std::string(gl_code),
                        std::string(char1),
                        std::string(char2),
                        std::string(gl_line),
                        std::string(department)};
  return SeekGLCostLine(wwTableGLCOST, search);
}

std::string TDataGL1::SideByGLIdentifier(std::string_view side, sys::Currency amount) {
  const std::string item = AdsTableGLFile.FieldByName("allow_ded_code").AsString();
  // The first four characters of PeriodText give the allowance year, so "202403" looks up the 2024
  // row.
  return SideOfPayItem(AdsTableAllw, item, RunState.PeriodText.substr(0, 4), side, amount);
}

bool TDataGL1::NormaliseGLCostLines() {
  NextLineNo = 0;
  NormaliseOptions options;
  options.NumberLines = RunState.CompanyCode == "YU";
  // Passed by address, so the numbering advances the member itself and the last value remains
  // readable afterwards.
  options.NextLineNo = &NextLineNo;
  if (frame::FormMsg != nullptr) {
    // The stage is moved into the callback, which is mutable because calling the stage may change
    // it. Its answer goes back to NormaliseLines, which is how a stop by the user gets through.
    options.Step = [stage = frame::CountedStage("Process GL Lines... ")](size_t rows) mutable {
      return stage(static_cast<int64_t>(rows));
    };
  }
  if (!wwTableGLCOST.Active()) wwTableGLCOST.Open();
  const bool done = NormaliseLines(wwTableGLCOST, {Connection(), "GLCOST", RunUserId()}, options);
  // After a stop the progress window is not closed here.
  if (done) frame::CloseProgressIfAny();
  return done;
}

void TDataGL1::FillDebitCreditColumns() {
  // The namespace is needed: this method hides the free function of the same name and would
  // otherwise be the one looked up.
  glengine::FillDebitCreditColumns({Connection(), "GLCOST", RunUserId()});
  if (wwTableGLCOST.Active()) wwTableGLCOST.First();
}

bool TDataGL1::ShowErrorListing() {
  // While a build is recorded, the request is only noted. FinishBuild clears Recorded before
  // calling this again, so that call gets past this branch.
  if (LastBuild.Recorded) {
    LastBuild.ListingAsked = true;
    return false;
  }
  if (!AdsQueryLog.Active()) return false;
  return payroll::ShowErrorListing(Connection(), RunUserId());
}

void TDataGL1::ReadRunFlags() {
  // Only the exact text "YES" counts; a missing parameter reads as empty and sets the flag to
  // false, replacing any earlier value.
  MedicalFlag = RunParam(RunState, "MEDICAL").value_or("") == "YES";
  AllowanceDetailFlag = RunParam(RunState, "ALWDTL").value_or("") == "YES";
}

}  // namespace glengine
