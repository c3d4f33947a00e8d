// The casual staff journal of company DREMOS: each assignment's amount on its cost centre and date, the
// employer's costs spread over the cost centres by the hours worked there, the net pay and levies as
// credits per account and pay run. Amounts keep the sign the payroll tables hold.
#include <string>
#include <string_view>
#include <vector>

#include "frame/numbers.h"
#include "glengine/build/cost_centre_split.h"
#include "glengine/core/build_status.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/progress_loop.h"
#include "glengine/core/work_tables.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/sys/format.h"

namespace glengine {
namespace {

constexpr const char* kCasualLineIndex =
    "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;EMPCODE;COST_CENTRE_DESC";
constexpr const char* kMissing = "ERR";

// The OT_TRANS rows of the employee's pay run of the period.
void OpenForEmployeeRun(db::Query& query, const std::string& period, const std::string& emp_code,
                        const std::string& run) {
  query.Close();
  query.ClearParams();
  query.SetParam("PERIOD", db::Value(period));
  query.SetParam("EMPCODE", db::Value(emp_code));
  query.SetParam("CYCLE", db::Value(run));
  query.Open();
}

// One cost centre of an employee's run: the hours worked there and its share of them (0 to 1).
struct CasualShare {
  std::string CostCentre;
  double Hours = 0;
  double Share = 0;
};

// The shares of the hours: each but the last rounded to cents of one, the last what the others leave,
// so they add up to one. Hours that add up to nothing give the last cost centre the whole.
void ShareHours(std::vector<CasualShare>& rows, double total) {
  double before = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool last = i + 1 == rows.size();
    if (total == 0) {
      rows[i].Share = last ? 1 : 0;
    } else if (last) {
      rows[i].Share = (total - before) / total;
    } else {
      rows[i].Share = frame::RoundDec(rows[i].Hours / total, 2);
    }
    before += rows[i].Hours;
  }
}

}  // namespace

void TDataGL1::BuildCasualStaffJournal() {
  RunRecordedBuild(*this, {"GLCOST"}, [this] {
    // 1.
    wwTableGLCOST.Close();
    wwTableGLCOST.SetIndexFields(kCasualLineIndex);
    for (db::Table* table : {&wwTableCode, &wwTableGLline, &AdsTable1, &wwTableGLheader}) {
      table->Close();
      table->Open();
    }
    AdsQuerySupport.Close();
    AdsQuerySupport.SetSql("SELECT * FROM OT_EVENT ORDER BY E_ID ");
    AdsQuerySupport.SetIndexFields("E_ID");
    AdsQuerySupport.Open();
    // 2.
    DeleteUserRows({Connection(), "GLCOST", RunUserId()});
    wwTableGLCOST.SetParam("USERID", db::Value(RunUserId()));
    wwTableGLCOST.Open();
    // 3.
    adsqry1.Close();
    adsqry1.SetSql(
        "SELECT emp_no,CDATE,COST_CENTRE_CODE,TOTAL_AMT AS AMOUNT,E_ID FROM OT_TRANS WHERE PAYPERIOD=:PERIOD "
        "and emp_no=:EMPCODE AND PAYCYCLE=:CYCLE ");
    adsqry2.Close();
    adsqry2.SetSql(
        "SELECT COST_CENTRE_CODE, SUM(NORMAL_HRS) AS HOURS FROM OT_TRANS WHERE PAYPERIOD=:PERIOD "
        "AND emp_no=:EMPCODE AND PAYCYCLE=:CYCLE GROUP BY COST_CENTRE_CODE ORDER BY COST_CENTRE_CODE");
    // 4.
    RunPeriod = std::to_string(DataModule.CallerParams.Period);
    // 5.
    db::Query& employees = wwQueryHTRX;
    employees.Close();
    employees.Clear();
    employees.Add("SELECT P_HTRX.EMPCODE AS EMPCODE, P_HTRX.PERIOD AS PERIOD, P_HTRX.CYCLE AS CYCLE,");
    employees.Add("  P_HTRX.TOTAL_CPF AS TOTAL_CPF, P_HTRX.SDF AS SDF, P_HTRX.FWL AS FWL,");
    employees.Add("  P_HTRX.BANKAMT AS BANKAMT, P_HTRX.CHEQAMT + P_HTRX.CASHAMT AS CHEQAMT");
    employees.Add("FROM P_HTRX, EMPLOYEE, EMPSERV");
    employees.Add("WHERE P_HTRX.EMPCODE = EMPLOYEE.EMP_NO AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO");
    employees.Add("  AND EMPSERV.USERID = :USERID AND P_HTRX.PERIOD = :PERIOD");
    if (!DataModule.CallerParams.EmpFilterSQL.empty()) employees.Add(DataModule.CallerParams.EmpFilterSQL);
    employees.Add("ORDER BY P_HTRX.EMPCODE, P_HTRX.CYCLE");
    employees.ClearParams();
    employees.SetParam("USERID", db::Value(RunUserId()));
    employees.SetParam("PERIOD", db::Value(RunPeriod));
    employees.Open();
    // 6.
    const bool completed = ForEachRowInProgress(employees, "Processing Casual record!", [this, &employees] {
      PostCasualEmployee(CurrentText(employees, "EMPCODE"), CurrentText(employees, "PERIOD"),
                         CurrentText(employees, "CYCLE"));
    });
    // The totals, reports and exports read each line's amount from its side's column; the lines keep the
    // payroll's signs, and so do the columns.
    glengine::FillDebitCreditColumns({Connection(), "GLCOST", RunUserId()}, /*keep_sign=*/true);
    ShowErrorListing();
    return completed ? BuildOutcome::kDone : BuildOutcome::kCancelled;
  });
}

void TDataGL1::PostCasualEmployee(const std::string& emp_code, const std::string& period,
                                  const std::string& run) {
  CurrentEmpCode = emp_code;
  const db::Dataset& pay = wwQueryHTRX;
  // 1.
  db::Query& assignments = adsqry1;
  OpenForEmployeeRun(assignments, RunPeriod, emp_code, run);
  const bool assigned = !assignments.IsEmpty();
  for (assignments.First(); !assignments.Eof(); assignments.Next()) {
    const auto worked = assignments.FieldByName("CDATE").AsDate();
    const std::string date = worked ? sys::FormatDateTime("dd/mm/yyyy", *worked) : std::string();
    const std::string code = CurrentText(assignments, "COST_CENTRE_CODE");
    const std::string text = CodeFieldValue("CST", code, "APY_MSG");
    const std::string description =
        OtEventText(assignments.FieldByName("E_ID").AsInteger(), "E_DESC").value_or(text);
    AddCasualLine("D", CodeFieldValue("CST", code, "MAPCODE"), CasualGLValue("D", "BASIC", "GLCODE"), date,
                  "CL_" + text + "_" + date, emp_code, description,
                  assignments.FieldByName("AMOUNT").AsCurrency());
  }
  // 2.
  const auto credit = [&](std::string_view pay_code, sys::Currency amount) {
    if (amount.IsZero()) return;
    AddCasualLine("C", "", CasualGLValue("C", pay_code, "GLCODE"), "", "", "",
                  CasualGLValue("C", pay_code, "DESC") + "_" + run, amount);
  };
  credit("NETT_BANK", pay.FieldByName("BANKAMT").AsCurrency());
  credit("NETT_CHEQ", pay.FieldByName("CHEQAMT").AsCurrency());
  // 3.
  BuildCasualCostCentres(emp_code, period, run);
  // 4. Without assignments there are no hours to share the employer's costs by: they are debited without
  // cost centre (SplitCasualAmount), so that each keeps the debit its credit answers, and the employee is
  // named.
  if (!assigned) {
    for (const char* amount : {"BANKAMT", "CHEQAMT", "TOTAL_CPF", "SDF", "FWL"}) {
      if (pay.FieldByName(amount).AsCurrency().IsZero()) continue;
      LogError("Employee# " + emp_code + " has no assignments in pay run " + run + "!");
      break;
    }
  }
  for (const char* cost : {"TOTAL_CPF", "SDF", "FWL"}) {
    const sys::Currency amount = pay.FieldByName(cost).AsCurrency();
    if (amount.IsZero()) continue;
    SplitCasualAmount(amount);
    credit(cost, amount);
  }
}

void TDataGL1::BuildCasualCostCentres(const std::string& emp_code, const std::string& period,
                                      const std::string& run) {
  db::Query& hours = adsqry2;
  OpenForEmployeeRun(hours, period, emp_code, run);
  std::vector<CasualShare> rows;
  sys::Currency total;  // hours to four decimals, as the table's rows are totalled
  for (hours.First(); !hours.Eof(); hours.Next()) {
    rows.push_back({CurrentText(hours, "COST_CENTRE_CODE"), hours.FieldByName("HOURS").AsFloat(), 0});
    total += sys::Currency::FromDouble(rows.back().Hours);
  }
  ShareHours(rows, total.ToDouble());
  if (!rows.empty() && total.IsZero()) LogError("Employee# " + emp_code + " Total normal hours is zero!");
  // The employee's rows of the period are replaced whole, in one transaction.
  db::Connection& connection = Connection();
  const bool own = !connection.InTransaction();
  if (own) connection.BeginTransaction();
  try {
    db::Query write(connection);
    write.SetSql("DELETE FROM COSTCTR WHERE EMPCODE = :EMPCODE AND PERIOD = :PERIOD");
    write.SetParam("EMPCODE", db::Value(emp_code));
    write.SetParam("PERIOD", db::Value(period));
    write.ExecSQL();
    write.SetSql(
        "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, HOURS, PERCENT) "
        "VALUES (:EMPCODE, :PERIOD, :COST_CENTRE, :HOURS, :PERCENT)");
    for (const CasualShare& row : rows) {
      write.ClearParams();
      write.SetParam("EMPCODE", db::Value(emp_code));
      write.SetParam("PERIOD", db::Value(period));
      write.SetParam("COST_CENTRE", db::Value(row.CostCentre));
      write.SetParam("HOURS", db::Value(row.Hours));
      write.SetParam("PERCENT", db::Value(row.Share));
      write.ExecSQL();
    }
    if (own) connection.Commit();
  } catch (...) {
    if (own) connection.Rollback();
    throw;
  }
}

void TDataGL1::SplitCasualAmount(sys::Currency amount) {
  db::Query rows(Connection());
  rows.SetSql(
      "SELECT COST_CENTRE, PERCENT FROM COSTCTR WHERE EMPCODE = :EMPCODE AND PERIOD = :PERIOD "
      "ORDER BY COST_CENTRE");
  rows.SetParam("EMPCODE", db::Value(CurrentEmpCode));
  rows.SetParam("PERIOD", db::Value(RunPeriod));
  rows.Open();
  std::vector<std::string> cost_centres;
  std::vector<sys::Currency> percents;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    cost_centres.push_back(CurrentText(rows, "COST_CENTRE"));
    percents.push_back(sys::Currency::FromDouble(rows.FieldByName("PERCENT").AsFloat() * 100));
  }
  if (cost_centres.empty()) {
    cost_centres.emplace_back();
    percents.push_back(sys::Currency::FromUnits(100));
  }
  const std::vector<sys::Currency> parts = SplitShares(amount, percents);
  // The employer's costs carry no date or analysis text: the lines of one account and cost centre
  // add up over the employees.
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string text = CodeFieldValue("CST", cost_centres[i], "APY_MSG");
    AddCasualLine("D", CodeFieldValue("CST", cost_centres[i], "MAPCODE"),
                  CasualGLValue("D", "CFIELD", "GLCODE"), "", "", "", "CL_" + text + "_", parts[i]);
  }
}

void TDataGL1::AddCasualLine(std::string_view side, std::string_view cost_centre, std::string_view account,
                             std::string_view char1, std::string_view char2, std::string_view emp_code,
                             std::string_view cost_centre_desc, sys::Currency amount) {
  LineWrite write;
  write.Key = {db::Value(side),  db::Value(cost_centre), db::Value(account),         db::Value(char1),
               db::Value(char2), db::Value(emp_code),    db::Value(cost_centre_desc)};
  write.Amount = amount;
  AddToLine(wwTableGLCOST, write);
}

std::string TDataGL1::CasualGLValue(std::string_view side, std::string_view pay_code,
                                    std::string_view field) {
  UseIndex(AdsTable1, kGLBodyItemIndex);
  if (!AdsTable1.FindKey({db::Value(pay_code), db::Value(side)})) {
    LogError("Unable to locate GLBODY. PAYCODE : " + std::string(pay_code) + " DR/CR " + std::string(side));
    return kMissing;
  }
  const std::string line = CurrentText(AdsTable1, "LINE");
  if (field == "DESC") {
    UseIndex(wwTableGLline, kGLLineIndex);
    return wwTableGLline.FindKey({db::Value(side), db::Value(line)}) ? CurrentText(wwTableGLline, "DESC")
                                                                     : kMissing;
  }
  UseIndex(wwTableGLheader, kGLHeaderLookupIndex);
  if (!wwTableGLheader.FindKey({db::Value(side), db::Value(kDefaultCategoryKey), db::Value(line)})) {
    LogError("Unable to locate GLHEADER. PAYCODE : " + std::string(pay_code) + " DR/CR " + std::string(side));
    return kMissing;
  }
  return CurrentText(wwTableGLheader, "GLCODE");
}

std::optional<std::string> TDataGL1::OtEventText(int64_t event_id, std::string_view field) {
  if (!AdsQuerySupport.Active() || !AdsQuerySupport.FindKey({db::Value(event_id)})) return std::nullopt;
  return CurrentText(AdsQuerySupport, field);
}

std::string TDataGL1::CodeFieldValue(std::string_view category, std::string_view code,
                                     std::string_view field) {
  return CodeText(category, code, field).value_or("");
}

}  // namespace glengine
