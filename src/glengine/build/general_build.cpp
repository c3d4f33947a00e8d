// The general build: employees of the period posted through their posting paths into a balanced,
// normalised journal, with the check pass, the claims and SDF steps and the finishing passes.
#include <chrono>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/progress.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "glengine/build/finishing_passes.h"
#include "glengine/core/build_status.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/pay_run.h"
#include "glengine/core/work_tables.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"

namespace glengine {
namespace {

using frame::IsOneOf;

constexpr const char* kSummedColumns[] = {
    "PAYDAY",    "DAILY_RATE", "HOURLY_RATE", "BASIC",   "TOTAL_NPL", "CPFEMPER",  "CPFEMPEE",
    "FWL",       "SDF",        "ANLV_BAL",    "OTAMT",   "SHIFTAMT",  "RESTAMT",   "CPF_WAGE AS CPFWAGE",
    "TOTAL_CPF", "NETT_WAGE",  "CASHAMT",     "CHEQAMT", "BANKAMT",   "GROSS_WAGE"};

// The pay-run line of the employee and bank queries on P_HTRX; 615KLOMB's "all pay runs" leaves out
// the mid-month run in the employee query only (klomb_all_runs).
std::string SummaryRunCondition(const TDataGL1& d, bool klomb_all_runs) {
  const auto& s = d.RunState;
  if (s.CompanyCode == "TOLMAR") return TolmarWeekCondition("P_HTRX.TOLMAR_CYCLE", s.PeriodItem);
  return PayRunCondition("P_HTRX.CYCLE", s.PeriodItem, s.CompanyCode, klomb_all_runs);
}

void AddCallerFilters(const TDataGL1& d, db::Query& q) {
  // The caller's employee selection, as its module hands it over.
  if (!d.RunState.CallerParams.EmpFilterSQL.empty()) q.Add(d.RunState.CallerParams.EmpFilterSQL);
  if (!d.RunState.CallerParams.EmpFilterSQL2.empty()) q.Add(d.RunState.CallerParams.EmpFilterSQL2);
}

// TOLMAR's claims of the week: claims of the pay runs of the week's P_HTRX rows, of every user.
void OpenWeeklyClaimsQuery(TDataGL1& d) {
  db::Query& q = d.AdsQueryMedical;
  q.Clear();
  q.Add("SELECT MEDICAL.EMPCODE AS EMPCODE, MEDICAL.ALLW_DED_CODE AS ALLW_DED_CODE,");
  q.Add("  SUM(MEDICAL.EMPLOYEE_AMOUNT) AS EEAMT, SUM(MEDICAL.EMPLOYER_AMOUNT) AS ERAMT,");
  q.Add("  SUM(MEDICAL.GST_AMOUNT) AS GST_AMOUNT");
  q.Add("FROM MEDICAL, P_HTRX");
  q.Add("WHERE MEDICAL.PAYPERIOD = P_HTRX.PERIOD AND MEDICAL.PAYCYCLE = P_HTRX.CYCLE");
  q.Add("  AND MEDICAL.EMPCODE = P_HTRX.EMPCODE AND MEDICAL.CLAIM_APPROVED = 1");
  q.Add("  AND MEDICAL.HOLD_PAYMENT <> 'Y' AND P_HTRX.PERIOD = :PERIOD");
  q.Add(TolmarWeekCondition("P_HTRX.TOLMAR_CYCLE", d.RunState.PeriodItem));
  q.Add("GROUP BY MEDICAL.EMPCODE, MEDICAL.ALLW_DED_CODE");
  q.Add("ORDER BY MEDICAL.EMPCODE, MEDICAL.ALLW_DED_CODE");
  q.ClearParams();
  q.SetParam("PERIOD", db::Value(d.RunPeriod));
  q.SetIndexFields("EMPCODE;ALLW_DED_CODE");
  q.Open();
}

void OpenClaimsQuery(TDataGL1& d) {
  const auto& s = d.RunState;
  db::Query& q = d.AdsQueryMedical;
  q.Close();
  if (!(d.MedicalFlag || IsOneOf(s.GLID, {"YU", "JIB", "SLEM", "QI", "KALDORA"}))) return;
  if (s.GLID == "TOLMAR") {
    OpenWeeklyClaimsQuery(d);
    return;
  }
  const bool jib = s.CompanyCode == "JIB";
  q.Clear();
  q.Add("SELECT MEDICAL.COST_CENTRE AS COST_CENTRE, MEDICAL.EMPCODE AS EMPCODE,");
  q.Add("  MEDICAL.ALLW_DED_CODE AS ALLW_DED_CODE,");
  if (jib) q.Add("  MEDICAL.STRING2 AS string2,");
  q.Add("  SUM(MEDICAL.EMPLOYEE_AMOUNT) AS EEAMT, SUM(MEDICAL.EMPLOYER_AMOUNT) AS ERAMT,");
  q.Add("  SUM(MEDICAL.GST_AMOUNT) AS GST_AMOUNT");
  q.Add("FROM MEDICAL, EMPLOYEE, EMPSERV");
  q.Add("WHERE MEDICAL.PERIOD_TO_TRANSFER = :PERIOD AND MEDICAL.CLAIM_APPROVED = 1");
  if (s.GLID == "QI") q.Add("  AND ROUND(MEDICAL.GST_AMOUNT, 4) <> 0");
  q.Add("  AND MEDICAL.EMPCODE = EMPLOYEE.EMP_NO AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO");
  q.Add("  AND EMPSERV.USERID = :USERID");
  const std::string run = PayRunCondition("MEDICAL.CYCLE", s.PeriodItem, s.CompanyCode, false);
  if (!run.empty()) q.Add(run);
  AddCallerFilters(d, q);
  const std::string group = std::string("MEDICAL.EMPCODE, MEDICAL.ALLW_DED_CODE, MEDICAL.COST_CENTRE") +
                            (jib ? ", MEDICAL.STRING2" : "");
  q.Add("GROUP BY " + group);
  q.Add("ORDER BY " + group);
  q.ClearParams();
  q.SetParam("PERIOD", db::Value(d.RunPeriod));
  q.SetParam("USERID", db::Value(s.CallerParams.UserId));
  q.SetIndexFields("EMPCODE;ALLW_DED_CODE;COST_CENTRE");
  q.Open();
}

}  // namespace

void TDataGL1::OpenBankQuery(std::string_view run_condition) {
  TDataGL1& d = *this;
  db::Query& q = d.TableEmpTrxHdr;
  q.Close();
  q.Clear();
  q.Add("SELECT P_HTRX.EMPCODE AS EMPCODE, SUM(P_HTRX.BANKAMT) AS nett_wage, EMP_BNK.BANK_ID AS BANK_ID,");
  q.Add(
      "  EMP_BNK.BANK_AC_NO AS BANK_AC_NO, EMP_BNK.BANK_CODE AS BANK_CODE, EMP_BNK.BANK_BRANCH AS "
      "BANK_BRANCH,");
  q.Add("  SUM(EMP_BNK.PERCENT) AS PerCent");
  q.Add("FROM EMPLOYEE, EMP_BNK, P_HTRX, EMPSERV");
  q.Add("WHERE EMPLOYEE.EMP_NO = EMP_BNK.EMP_CODE AND EMPLOYEE.EMP_NO = P_HTRX.EMPCODE");
  q.Add("  AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND EMPSERV.USERID = :USERID AND P_HTRX.PERIOD = :PERIOD");
  if (!run_condition.empty()) q.Add(std::string(run_condition));
  AddCallerFilters(d, q);
  // Ordered as grouped: one sort, not two.
  const std::string group =
      "P_HTRX.EMPCODE, EMP_BNK.BANK_ID, EMP_BNK.BANK_AC_NO, EMP_BNK.BANK_CODE, EMP_BNK.BANK_BRANCH";
  q.Add("GROUP BY " + group);
  q.Add("ORDER BY " + group);
  q.ClearParams();
  q.SetParam("USERID", db::Value(d.RunState.CallerParams.UserId));
  q.SetParam("PERIOD", db::Value(d.RunPeriod));
  q.SetIndexFields("EMPCODE");
  q.Open();
}

namespace {

void OpenEmployeeQuery(TDataGL1& d) {
  const auto& s = d.RunState;
  const bool tolmar = s.CompanyCode == "TOLMAR";
  db::Query& q = d.wwQueryHTRX;
  q.Close();
  q.Clear();
  // EMPCODE leads the grouping so that its sort is also the ORDER BY's: one sort, not two.
  const std::string plain =
      "P_HTRX.EMPCODE, P_HTRX.PERIOD, EMPSERV.DEPARTMENT, EMPSERV.NEW_SALARY, EMPLOYEE.EMP_NAME, "
      "EMPLOYEE.PAY_TYPE, EMPLOYEE.CLASSIFICATION_CODE, EMPLOYEE.LOCATION_CODE, EMPSERV.CATEGORY, "
      "EMPSERV.SECTION, EMPSERV.COST_CENTRE, EMPLOYEE.JOB_GRADE_CODE, EMPLOYEE.DIVISION_CODE, "
      "EMPLOYEE.FCURR_CODE, EMPLOYEE.OCCUPATION_CODE, EMPLOYEE.BRANCH_CODE, EMPLOYEE.COMPANY_CODE";
  q.Add("SELECT P_HTRX.PERIOD AS PERIOD, P_HTRX.EMPCODE AS EMPCODE, EMPSERV.DEPARTMENT AS DEPARTMENT_CODE,");
  q.Add("  EMPSERV.NEW_SALARY AS new_salary, EMPLOYEE.EMP_NAME AS EMP_NAME, EMPLOYEE.PAY_TYPE AS PAY_TYPE,");
  q.Add("  EMPLOYEE.CLASSIFICATION_CODE AS CLASSIFICATION_CODE, EMPLOYEE.LOCATION_CODE AS LOCATION_CODE,");
  q.Add("  EMPSERV.CATEGORY AS CATEGORY_CODE, EMPSERV.SECTION AS SECTION_CODE,");
  q.Add("  EMPSERV.COST_CENTRE AS COST_CENTRE_CODE, EMPLOYEE.JOB_GRADE_CODE AS JOB_GRADE_CODE,");
  q.Add("  EMPLOYEE.DIVISION_CODE AS DIVISION_CODE, EMPLOYEE.FCURR_CODE AS FCURR_CODE,");
  q.Add("  EMPLOYEE.OCCUPATION_CODE AS OCCUPATION_CODE, EMPLOYEE.BRANCH_CODE AS BRANCH_CODE,");
  q.Add("  EMPLOYEE.COMPANY_CODE AS COMPANY_CODE,");
  if (tolmar)
    q.Add("  P_HTRX.COSTCENTE AS COSTCENTE, P_HTRX.BUZ_TYPE_NEW AS BUZ_TYPE_NEW, P_HTRX.CYCLE AS CYCLE,");
  std::string sums;
  for (const char* column : kSummedColumns) {
    std::string text(column);
    const auto as = text.find(" AS ");
    const std::string source = as == std::string::npos ? text : text.substr(0, as);
    const std::string name = as == std::string::npos ? text : text.substr(as + 4);
    if (!sums.empty()) sums += ", ";
    sums += "SUM(P_HTRX." + source + ") AS " + name;
  }
  q.Add("  " + sums);
  q.Add("FROM P_HTRX, EMPLOYEE, EMPSERV");
  q.Add("WHERE P_HTRX.EMPCODE = EMPLOYEE.EMP_NO AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO");
  q.Add("  AND EMPSERV.USERID = :USERID AND P_HTRX.PERIOD = :PERIOD");
  const std::string run = SummaryRunCondition(d, true);
  if (!run.empty()) q.Add(run);
  const std::string filter = frame::EmployeeFilter(d.DataModule.CallerParams.HideWageMode,
                                                   d.DataModule.CallerParams.CustomFilterSQL);
  if (!filter.empty()) q.Add(filter);
  AddCallerFilters(d, q);
  // The period is the one asked for, and the employee's columns go with the number when it is unique: the
  // grouping then sorts the user's columns only.
  const std::string keys =
      OneEmployeePerNumber(d.Connection(), "P_HTRX", "EMPCODE")
          ? "P_HTRX.EMPCODE, EMPSERV.DEPARTMENT, EMPSERV.NEW_SALARY, EMPSERV.CATEGORY, EMPSERV.SECTION, "
            "EMPSERV.COST_CENTRE"
          : plain;
  const std::string group = keys + (tolmar ? ", P_HTRX.COSTCENTE, P_HTRX.CYCLE, P_HTRX.BUZ_TYPE_NEW" : "");
  q.Add("GROUP BY " + group);
  // Employees in number order, and an employee's rows in the order of their group, so that logs and lines
  // come out the same on every run.
  q.Add("ORDER BY " + group);
  q.ClearParams();
  q.SetParam("USERID", db::Value(s.CallerParams.UserId));
  q.SetParam("PERIOD", db::Value(s.PeriodText));
  q.Open();
}

// The employee query joins EMPLOYEE: a pay header of the period whose employee record is gone would be
// left out of the journal without a word. Each is a problem, unless the header belongs to another user's
// employees (EMPSERV).
void LogHeadersWithoutEmployee(TDataGL1& d) {
  db::Query q(d.Connection());
  q.Add("SELECT P_HTRX.EMPCODE AS EMPCODE, SUM(P_HTRX.GROSS_WAGE) AS GROSS, SUM(P_HTRX.NETT_WAGE) AS NETT");
  q.Add("FROM P_HTRX WHERE P_HTRX.PERIOD = :PERIOD");
  const std::string run = SummaryRunCondition(d, true);
  if (!run.empty()) q.Add(run);
  q.Add("  AND NOT EXISTS (SELECT 1 FROM EMPLOYEE WHERE EMPLOYEE.EMP_NO = P_HTRX.EMPCODE)");
  q.Add(
      "  AND (EXISTS (SELECT 1 FROM EMPSERV WHERE EMPSERV.EMP_NO = P_HTRX.EMPCODE AND EMPSERV.USERID = "
      ":USERID)");
  q.Add("    OR NOT EXISTS (SELECT 1 FROM EMPSERV WHERE EMPSERV.EMP_NO = P_HTRX.EMPCODE))");
  q.Add("GROUP BY P_HTRX.EMPCODE ORDER BY P_HTRX.EMPCODE");
  q.SetParam("USERID", db::Value(d.RunState.CallerParams.UserId));
  q.SetParam("PERIOD", db::Value(d.RunState.PeriodText));
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    d.LogProblem("Employee# " + q.FieldByName("EMPCODE").AsString() + " pay of period " +
                 d.RunState.PeriodText + " gross " + ShownAmount(q.FieldByName("GROSS").AsCurrency()) +
                 " net " + ShownAmount(q.FieldByName("NETT").AsCurrency()) +
                 " has no employee record: not posted");
  }
}

// One row per employee and shift status or overtime type of the period and pay run, with the sums.
void OpenEmployeeSums(TDataGL1& d, db::Query& q, const std::string& table, const std::string& key,
                      std::initializer_list<const char*> sums) {
  q.Close();
  q.Clear();
  std::string select = "SELECT EMPCODE," + key;
  for (const char* column : sums) select += std::string(",SUM(") + column + ") AS " + column;
  q.Add(select + " ");
  q.Add("FROM " + table);
  q.Add("where " + table + ".\"PERIOD\" = :PERIOD");
  const std::string run =
      PayRunCondition(table + ".\"CYCLE\"", d.RunState.PeriodItem, d.RunState.CompanyCode, false);
  if (!run.empty()) q.Add(run);
  q.Add("GROUP BY EMPCODE," + key);
  q.Add("ORDER BY EMPCODE," + key);
  q.ClearParams();
  q.SetParam("PERIOD", db::Value(std::to_string(d.DataModule.CallerParams.Period)));
  q.Open();
}

sys::Currency BelowWholeDollar(sys::Currency amount) {
  // The whole-dollar part cuts the cents off toward zero.
  return sys::Currency::FromRaw(amount.Raw() % (100 * 100));
}

bool Step() { return frame::FormMsg == nullptr || frame::StepProgress(); }
void Show(int max, const std::string& msg) {
  if (frame::FormMsg != nullptr) frame::ShowProgress(max, msg);
}
void CloseProgressWindow() {
  if (frame::FormMsg != nullptr) frame::CloseProgress();
}

// The check pass over the pay items of the period; answers whether it wrote an 'X' row.
bool CheckPayItems(TDataGL1& d, bool& cancelled) {
  db::Query& items = d.wwQueryHTRXAW;
  const std::string year = d.RunPeriod.substr(0, 4);
  bool unmapped = false;
  Show(static_cast<int>(items.RecordCount()), "Check Allowance/Deduction...");
  UseIndex(d.adstblGLBODY, kGLBodyItemIndex);
  UseIndex(d.AdsTable1, kGLBodyItemIndex);
  UseIndex(d.wwTableGLline1, kGLLineIndex);
  UseIndex(d.AdsTableAllw, "ALLOW_CODE;YEAR");
  for (items.First(); !items.Eof(); items.Next()) {
    if (!Step()) {
      cancelled = true;
      break;
    }
    const std::string item = TDataGL1::CurrentText(items, "ALLW_DED_CODE");
    if (item.empty()) continue;
    const sys::Currency amount = items.FieldByName("AMOUNT").AsCurrency();
    const bool has_allowance = d.AdsTableAllw.FindKey({db::Value(item), db::Value(year)});
    const bool absent = has_allowance && TDataGL1::CurrentText(d.AdsTableAllw, "IS_ABSENT") == "X";
    if (d.adstblGLBODY.FindKey({db::Value(item)})) {
      const std::string line = TDataGL1::CurrentText(d.adstblGLBODY, "LINE");
      if (!d.wwTableGLline1.FindKey({db::Value("D"), db::Value(line)}) &&
          !d.wwTableGLline1.FindKey({db::Value("C"), db::Value(line)})) {
        d.LogError("Error code : 3000. GLLine undefined : " + line + " pay item : " + item);
      }
    }
    if (amount > sys::Currency() && d.adstblGLBODY.FindKey({db::Value(item), db::Value("C")}) &&
        has_allowance && !absent) {
      d.LogError("Error code : 1000 Invalid Credit setup pay item : " + item + " amount is positive value.");
    }
    if (!d.AdsTable1.FindKey({db::Value(item)})) {
      d.PayItemDesc = has_allowance ? TDataGL1::CurrentText(d.AdsTableAllw, "DESC") : item;
      if (!d.RunState.IncludeFlag && absent) continue;
      if (d.PayItemDesc.find_first_not_of(' ') == std::string::npos) continue;
      AddToUnmappedRow(d.wwTableGLCOST, d.PayItemDesc, item, amount);
      unmapped = true;
    }
  }
  return unmapped;
}

// One posting path: its test, the posting and the progress message.
struct PostingPath {
  const char* Test;
  std::function<bool(TDataGL1&)> Applies;
  std::function<void(TDataGL1&)> Post;
  const char* Message;
};

const std::vector<PostingPath>& PostingPaths() {
  static const std::vector<PostingPath> paths = {
      {"company LUP", [](TDataGL1& d) { return d.RunState.CompanyCode == "LUP"; },
       [](TDataGL1& d) {
         if (!d.PostPayCodeJournal()) d.PostEmployee();
       },
       "Process GLFile1 Employee #"},
      {"company U3O, GRENO or KALDORA, or a CATEGORY parameter",
       [](TDataGL1& d) {
         return IsOneOf(d.RunState.CompanyCode, {"U3O", "GRENO", "KALDORA"}) || !d.CategoryParam.empty();
       },
       [](TDataGL1& d) { d.PostEmployeeGLFile1(); }, "Process GLFile1 Employee #"},
      {"company SLEM", [](TDataGL1& d) { return d.RunState.CompanyCode == "SLEM"; },
       [](TDataGL1& d) { d.PostEmployeeGLFile1(); }, "Process GLFile Employee #"},
      {"DetailFlag", [](TDataGL1& d) { return d.RunState.DetailFlag; },
       [](TDataGL1& d) { d.PostEmployeeGLFile(); }, "Process GLFile Employee #"},
      {"otherwise", [](TDataGL1&) { return true; }, [](TDataGL1& d) { d.PostEmployee(); },
       "Process Employee #"},
  };
  return paths;
}

// The employee's category key by the employee rules; the class mode also sets GLCategoryValue.
void SetEmployeeCategoryKey(TDataGL1& d) {
  const CategoryKeyInput input{
      d.RunState.CompanyCode,
      d.DataModule.GLType,
      d.DataModule.JobGradeMode,
      d.DataModule.GLTypeMode,
      d.DataModule.ClassMode,
      [&d](std::string_view column) { return TDataGL1::CurrentText(d.wwQueryHTRX, column); },
      [&d] { return TDataGL1::CurrentText(d.wwTableCostTable, "DEPARTMENT"); }};
  const auto result = ApplyCategoryKeyRules(EmployeeCategoryKeyRules(), input);
  if (!result || !result->Key) return;
  d.CategoryKey = *result->Key;
  if (result->SetsGLCategoryValue) d.DataModule.GLCategoryValue = d.CategoryKey;
}

// Whether the 615KLOMB employee is passed over by the category choice.
bool KlombPassesOver(TDataGL1& d) {
  switch (d.RunState.CategoryItem) {
    case 0:
      return !d.IsPaidBy("BANK");
    case 1:
      return !d.IsPaidBy("CHEQ");
    default:
      return false;
  }
}

// The employee loop writes in transactions of whole employees (db::WriteSlices), each committed once it has
// been open for a slice: the postings go in a few commits instead of one per row or per employee. The journal
// lines go to the build's own temp copies of the work tables (RunWorkRows), so a slice takes no lock on the
// shared database; a write to a shared table (error log, cost-centre amounts) ends the slice first and runs
// on its own. What is open is committed on every way out, as the single writes were, so nothing written
// before a failure or a cancel (error-log rows included) is lost. A caller's own transaction is left to the
// caller. Answers false when it was cancelled.
bool PostEmployees(TDataGL1& d) {
  const std::string& company = d.RunState.CompanyCode;
  d.LineCounter = 1000;
  db::Query& employees = d.wwQueryHTRX;
  if (frame::FormMsg != nullptr)
    frame::ShowCount(static_cast<int>(employees.RecordCount()), "Process GL... ");
  // The lines go to the build's TEMP copies: the slices lock nothing shared.
  db::WriteSlices writes(d.Connection(), /*temp_only=*/true);
  for (employees.First(); !employees.Eof(); employees.Next()) {
    if (!Step()) return false;
    writes.Starts();
    d.CurrentEmpCode = TDataGL1::CurrentText(employees, "EMPCODE");
    if (company == "DRUMON") {
      UseIndex(d.AdsTableManualGL, "EMP_NO;PAYCODE");
      if (d.AdsTableManualGL.FindKey({db::Value(d.CurrentEmpCode)})) continue;
    }
    if (company == "DROMIK" && !d.HasCostCentreRow()) continue;
    if (company == "615KLOMB" && KlombPassesOver(d)) continue;
    d.SdfTotal += employees.FieldByName("SDF").AsCurrency();
    SetEmployeeCategoryKey(d);
    d.SeekEmployee(d.CurrentEmpCode);
    d.SplitNetPay();
    d.CountCostCentreRows();
    for (const PostingPath& path : PostingPaths()) {
      if (!path.Applies(d)) continue;
      path.Post(d);
      Show(d.LineCounter, path.Message + d.CurrentEmpCode);
      break;
    }
    if (company == "BUSKALE") d.PostHolidayAccrual();
    if (company == "DULMAR") d.PostWorkedHours();
    if (d.BankChargeAmount > sys::Currency()) d.PostBankCharges();
    writes.Done();
  }
  // The count ends with the employees; the steps after it show their own progress.
  frame::CloseProgressIfAny();
  return true;
}

// The claims, project-number and SDF step after the employee loop: the first rule that applies.
void RunClaimsOrSdfStep(TDataGL1& d) {
  const auto& s = d.RunState;
  const auto has_param = [&](const char* key) {
    return FindParam(d.DataModule.adstblGLPARA, s.CompanyCode, key).has_value();
  };
  if (s.CompanyCode == "QI") {
    d.PostAnalysisClaims();
    if (has_param("SDF")) {
      d.RoundSDFLines();
    } else {
      d.PostSDFItems();
    }
  } else if (s.CompanyCode == "TOLMAR") {
    // TOLMAR's detail step has posted each claim whole (net and GST); the claims mode would post it again.
    d.NumberLinesByProject();
  } else if (d.MedicalFlag) {
    d.PostClaims();
  } else if (s.CompanyCode == "KESTOL" || s.TrialCheck || has_param("NSDF")) {
    // no SDF rounding
  } else if (s.DetailLevel == "PAYITEM") {
    d.PostSDFItems();
  } else if (has_param("SDF")) {
    if (!(s.CompanyCode == "YAT" && d.FwlOption == "FWL_CODE_ONLY")) d.RoundSDFLines();
  } else {
    d.PostSDFItems();
  }
}

// Steps 14-21 after the employees; false when the user stopped the normalisation.
bool FinishJournal(TDataGL1& d) {
  const std::string& company = d.RunState.CompanyCode;
  // 14-17.
  if (company == "DRUMON") d.PostManualGLJournal();
  if (company == "UROK") d.PostVacationAccrual();
  d.AdsTableGLTYPE.SetIndexFields(kGLTypeCostCentreIndex);
  // 18-19.
  RunClaimsOrSdfStep(d);
  if (d.RunState.DetailFlag) {
    d.AdsTableSuppGL.Open();
    d.PostSupplementaryGL();
    d.AdsTableSuppGL.Close();
  }
  // 20.
  if (company != "KESTOL" && !d.NormaliseGLCostLines()) return false;
  // 21.
  RunFinishingPasses(d);
  return true;
}

TDataGL1::BuildOutcome GeneralBuild(TDataGL1& d) {
  const auto& s = d.RunState;
  const std::string& company = s.CompanyCode;
  // 1.
  if (FindParam(d.DataModule.adstblGLPARA, company, "FWLOPT")) {
    if (s.ReportTypeItem == 1) {
      d.FwlOption = "FWL_CODE_ONLY";
    } else if (s.ReportTypeItem == 0) {
      d.FwlOption = "EXCLUDE_FWL_CODE";
    } else {
      throw BuildError("Invalid FWL indicator!");
    }
  }
  // 2. Client pre-steps.
  if (company == "KY" || company == "KAF") {
    // Reopened on this run's copy of the user's rows when the matrix is first written.
    d.AdsReportExcel.Close();
    DeleteUserRows({d.Connection(), "RP_HTRX", d.RunUserId()});
    d.BuildExcelMap();
  }
  d.OpenClientSumQueries();
  if (IsOneOf(company, {"TORVELI", "VORT", "VORT2"})) {
    DeleteUserRows({d.Connection(), "P_HIST3", d.RunUserId()});
    if (company == "VORT") DeleteUserRows({d.Connection(), "GLCOST", d.RunUserId()});
  }
  if (company == "BOLTAR") {
    UseIndex(d.AdsTable1, kGLBodyItemIndex);
    if (d.AdsTable1.FindKey({db::Value("SDF"), db::Value("D")})) {
      d.LineOverride = TDataGL1::CurrentText(d.AdsTable1, "LINE");
    }
  }
  // 3. Setup problems are shown and the build goes on.
  try {
    d.CategoryParam = FindParam(d.DataModule.adstblGLPARA, company, "CATEGORY").value_or("");
    d.AdsTableGLFile.Close();
    d.AdsTableGLFile.Open();
    d.AdsTable1.Close();
    d.AdsTable1.SetIndexFields(kGLBodyItemIndex);
    d.AdsTable1.Open();
  } catch (const std::exception& e) {
    ui::Messages().Error("Error", e.what());
  }
  // 4.
  d.wwTableGLCOST.SetIndexFields(kGLCostDefaultIndex);
  if (!d.AdsTableGLTYPE.Active()) d.AdsTableGLTYPE.Open();
  d.HasAllocationRows = !d.AdsTableGLTYPE.IsEmpty();
  d.RunPeriod = s.PeriodText;
  // 5.
  d.OpenRunQueries();
  LogHeadersWithoutEmployee(d);
  // 6. Preview and Export of one dialog take the same SDF cents off.
  d.SdfDeducted = false;
  d.GLFilePairRows.clear();
  if (!d.CategoryParam.empty()) {
    sys::Currency sdf;
    for (d.wwQueryHTRX.First(); !d.wwQueryHTRX.Eof(); d.wwQueryHTRX.Next()) {
      sdf += d.wwQueryHTRX.FieldByName("SDF").AsCurrency();
    }
    d.SdfRoundingDiff = BelowWholeDollar(sdf);
  }
  // 7.
  d.OpenPayItemQuery("S", "0");
  // 8. One statement for the user's rows; other users' rows stay.
  Show(1, "Process GL");
  bool cancelled = !Step();
  d.wwTableGLCOST.Close();
  DeleteUserRows({d.Connection(), "GLCOST", d.RunUserId()});
  d.wwTableGLCOST.SetParam("USERID", db::Value(d.RunUserId()));
  d.wwTableGLCOST.Open();
  // 9-10.
  const bool unmapped = !cancelled && CheckPayItems(d, cancelled);
  if (unmapped && !s.DetailFlag && !IsOneOf(company, {"GRENO", "KALDORA", "SLEM", "VASKO", "DULMAR"})) {
    d.RunState.UnmappedStop = 1;
    return TDataGL1::BuildOutcome::kUnmappedStop;
  }
  d.wwTableGLCOST.Close();
  DeleteUserRows({d.Connection(), "GLCOST", d.RunUserId()});
  d.wwTableGLCOST.Open();
  // 11-12.
  if (company == "PLUV") d.wwTableGLCOST.SetIndexFields(kGLCostPluvIndex);
  d.OpenPayItemQuery("D", "S");
  d.AdsTableGLTYPE.SetIndexFields(company == "WEK" ? kGLTypeCostCentreIndex : kGLTypeItemIndex);
  d.SdfTotal = sys::Currency();
  d.CategoryKey = kDefaultCategoryKey;
  if (company == "DRUMON") {
    d.AdsTableManualGL.Close();
    d.AdsTableManualGL.Open();
  }
  // 13. A stopped build skips the steps after it: its lines stay as posted, and nothing reads them.
  if (!cancelled && !PostEmployees(d)) cancelled = true;
  if (!cancelled && !FinishJournal(d)) cancelled = true;
  // 22-23.
  d.ShowErrorListing();
  CloseProgressWindow();
  return cancelled ? TDataGL1::BuildOutcome::kCancelled : TDataGL1::BuildOutcome::kDone;
}

}  // namespace

void TDataGL1::BuildPayrollJournal() {
  RunRecordedBuild(*this, {"GLCOST", "GLCOST2", "P_HIST3", "RP_HTRX"},
                   [this] { return GeneralBuild(*this); });
}

TDataGL1::BuildStatus TDataGL1::RunPayrollJournal() {
  try {
    BuildPayrollJournal();
  } catch (const std::exception&) {
    // LastBuild holds the failure and its text.
  }
  return LastBuild;
}

void TDataGL1::OpenClientSumQueries() {
  const std::string& company = RunState.CompanyCode;
  if (IsOneOf(company, {"GANDERO", "VOB"}))
    OpenEmployeeSums(*this, AdsQuerySFH, "P_DTRXSF", "SHIFT_STATUS", {"SHIFTAMT"});
  if (company == "VOB") OpenEmployeeSums(*this, adsqryOTAMT, "P_DTRXOT", "OTTYPE", {"OTAMT"});
  if (company == "DULMAR")
    OpenEmployeeSums(*this, adsqryOTAMT, "P_DTRXOT", "OTTYPE", {"OTHRS", "OTRATE", "OTAMT"});
}

void TDataGL1::OpenRunQueries() {
  OpenClaimsQuery(*this);
  OpenBankQuery(SummaryRunCondition(*this, false));
  OpenEmployeeQuery(*this);
}

void TDataGL1::CountCostCentreRows() {
  // The walk the split makes: its rows serve the employee's postings.
  CostCentreRowCount = static_cast<int>(
      EmployeeCostCentreRows(CurrentText(wwQueryHTRX, "EMPCODE"), /*read_again=*/true).size());
}

}  // namespace glengine
