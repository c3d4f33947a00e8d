// The month-end accrual journals of companies DAVRI1 and DAVRI2: the value of the annual leave still due
// and the bonus earned so far in the year, each with the employer CPF that will fall due on it, spread
// over the employee's cost centres of the period.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/dates.h"
#include "frame/numbers.h"
#include "frame/progress.h"
#include "frame/secrets.h"
#include "frame/strings.h"
#include "glengine/core/build_status.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/journal_balance.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"
#include "glengine/journals/employee_rates.h"
#include "payroll/cpf_amounts.h"
#include "platform/db/value.h"
#include "platform/ui/messages.h"

namespace glengine {
namespace {

constexpr const char* kAccrualChar1 = "4000";
constexpr const char* kCPFChar1 = "5000";
constexpr const char* kTotalChar1 = "6000";

// The months of service in the run's year (Y) and the months served up to the run's month (S).
struct ServiceMonths {
  int InYear = 12;
  int ToMonth = 0;
};

// A hire up to the 15th counts its month, a later one starts with the next month; a hire before the
// run's year counts the whole year.
ServiceMonths ServiceOf(sys::Date hired, int run_year, int run_month) {
  ServiceMonths s{12, run_month};
  if (hired.Year() == run_year) {
    s.InYear = hired.Day() <= 15 ? 13 - hired.Month() : 12 - hired.Month();
    s.ToMonth = std::max(0, run_month - (12 - s.InYear));
  }
  return s;
}

sys::Currency Cents(long double value) { return sys::Currency::FromDouble(frame::RoundDec(value, 2)); }

// An accrual the setup gives no line to: neither side takes it, and the listing names it.
void LogAccrualNotPosted(TDataGL1& d, const std::string& emp_code, std::string_view line,
                         sys::Currency amount, const std::string& reason) {
  d.LogProblem("Employee# " + emp_code + " accrual " + std::string(line) + " amount " + ShownAmount(amount) +
               " not posted: " + reason);
}

// The shared frame of both builds: the journal emptied, the source walked under the progress window,
// the window closed on every way out and the listing shown at a normal end.
class AccrualRun {
 public:
  explicit AccrualRun(TDataGL1& d) : d_(d) {
    const auto& caller = d.RunState.CallerParams;
    month_end_ = frame::MakeDate(caller.Month, caller.Year, 0);
    d.JournalNo = 0;
    d.CategoryKey = "CAT";
    d.RunPeriod = std::to_string(caller.Period);
    d.wwTableGLCOST.Close();
    DeleteUserRows({d.Connection(), "GLCOST", d.RunUserId()});
    d.wwTableGLCOST.SetParam("USERID", db::Value(d.RunUserId()));
    d.wwTableGLCOST.SetIndexFields(kGLCostLineIndex);
    d.wwTableGLCOST.Open();
  }
  ~AccrualRun() { frame::CloseProgressIfAny(); }
  AccrualRun(const AccrualRun&) = delete;
  AccrualRun& operator=(const AccrualRun&) = delete;

  sys::Date MonthEnd() const { return month_end_; }

  // Opens adsqry1 on the user's employees not terminated by the month's end: the conditions, the
  // caller's two selection lines as they are, grouped and ordered.
  void OpenSource(const std::string& select, const std::string& from, const std::string& conditions,
                  const std::string& group, const std::string& order,
                  const std::vector<std::pair<std::string, db::Value>>& params) {
    db::Query& q = d_.adsqry1;
    const auto& caller = d_.RunState.CallerParams;
    q.Close();
    q.Clear();
    q.Add("SELECT " + select + ", EMPLOYEE.EMP_NO AS EMP_NO, EMPLOYEE.NEW_SALARY AS NEW_SALARY,");
    q.Add("  EMPLOYEE.DAY_WORK_PERWEEK AS DAY_WORK_PERWEEK, EMPLOYEE.HIRED_DATE AS HIRED_DATE,");
    q.Add("  EMPSERV.CATEGORY AS CATEGORY_CODE, EMPSERV.SECTION AS SECTION_CODE,");
    q.Add("  EMPSERV.COST_CENTRE AS COST_CENTRE_CODE");
    q.Add("FROM " + from);
    q.Add("WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND EMPSERV.USERID = :USERID");
    q.Add("  AND (COALESCE(EMPLOYEE.TERMINATION_DATE, '') = '' OR EMPLOYEE.TERMINATION_DATE > :MONTH_END)");
    q.Add(conditions);
    if (!caller.EmpFilterSQL.empty()) q.Add(caller.EmpFilterSQL);
    if (!caller.EmpFilterSQL2.empty()) q.Add(caller.EmpFilterSQL2);
    q.Add("GROUP BY " + group + ", EMPLOYEE.EMP_NO, EMPLOYEE.NEW_SALARY, EMPLOYEE.DAY_WORK_PERWEEK,");
    q.Add("  EMPLOYEE.HIRED_DATE, EMPSERV.CATEGORY, EMPSERV.SECTION, EMPSERV.COST_CENTRE");
    q.Add("ORDER BY " + order);
    q.ClearParams();
    q.SetParam("USERID", db::Value(d_.RunUserId()));
    q.SetParam("MONTH_END", db::Value(month_end_));
    for (const auto& [name, value] : params) q.SetParam(name, value);
    q.Open();
  }

  // Each row of the source under the progress message; false once the user cancelled.
  bool ForEachRow(const std::string& message, const std::function<void()>& row) {
    db::Query& q = d_.adsqry1;
    const bool window = frame::FormMsg != nullptr;
    if (window) frame::ShowProgress(static_cast<int>(q.RecordCount()), message);
    for (q.First(); !q.Eof(); q.Next()) {
      if (window && !frame::StepProgress()) return false;
      row();
    }
    return true;
  }

  // Whether the GLLINE row (side, line) exists; it is the current row then.
  bool SeekLine(const char* side, const char* line) {
    UseIndex(d_.wwTableGLline, kGLLineIndex);
    return d_.wwTableGLline.FindKey({db::Value(side), db::Value(line)});
  }
  // As SeekLine, stopping the build without the row.
  void RequireLine(const char* side, const char* line) {
    if (!SeekLine(side, line)) {
      throw BuildError("Unable to locate GLLINE [" + std::string(line) + "]  DR/CR : [" + side + "]");
    }
  }

  // The employer CPF on amount of the employee CurrentEmpCode: whole dollars; 0 without his row.
  sys::Currency EmployerCPF(sys::Currency amount) {
    if (!d_.SeekEmployee(d_.CurrentEmpCode)) return {};
    d_.LookupEmployerCPFRate();
    return sys::Currency::FromDouble(
        frame::RoundDec(amount.ToLongDouble() * d_.EmployerCPFRate.ToLongDouble() / 100, 0));
  }

  // Allocates amount over the employee's COSTCTR rows of the period and writes one line per row on the
  // account of the GL header found for the current GLLINE row; returns what the lines took (nothing
  // without rows, which the allocation logs).
  sys::Currency Spread(sys::Currency amount, const char* char1, const char* side, const char* line) {
    const std::string gl_code = TDataGL1::CurrentText(d_.wwTableGLheader, "GLCODE");
    db::Table& rows = d_.wwTableCostTable;
    UseIndex(rows, "EMPCODE;PERIOD;COST_CENTRE");
    const std::vector<db::Value> range = {db::Value(d_.CurrentEmpCode), db::Value(d_.RunState.PeriodText)};
    rows.SetRange(range, range);
    d_.AllocateToCostCentres(amount);
    sys::Currency posted;
    bool any_row = false;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      const sys::Currency share = rows.FieldByName("AMOUNT").AsCurrency();
      d_.PostAccrualLine("", TDataGL1::CurrentText(rows, "COST_CENTRE"), char1, side, gl_code, line, share,
                         "");
      posted += Cents(share.ToLongDouble());
      any_row = true;
    }
    rows.CancelRange();
    if (!any_row) d_.LogNoCostCentreRows(d_.CurrentEmpCode, line, amount);
    return posted;
  }

 private:
  TDataGL1& d_;
  sys::Date month_end_;
};

}  // namespace

void TDataGL1::BuildAccruedLeaveJournal() {
  RunRecordedBuild(*this, {"GLCOST"}, [this] {
    AccrualRun run(*this);
    const auto& caller = RunState.CallerParams;
    run.OpenSource("EMP_LVTX.EMPCODE AS EMPCODE, EMP_LVTX.TXBALANCE AS TXBALANCE",
                   "EMP_LVTX, EMPLOYEE, EMPSERV",
                   "  AND EMP_LVTX.EMPCODE = EMPLOYEE.EMP_NO AND EMP_LVTX.\"YEAR\" = :RUN_YEAR"
                   " AND EMP_LVTX.\"MONTH\" = :RUN_MONTH AND EMP_LVTX.LEAVE_CODE = 'ANNU'",
                   "EMP_LVTX.EMPCODE, EMP_LVTX.TXBALANCE", "EMP_LVTX.EMPCODE",
                   {{"RUN_YEAR", db::Value(std::to_string(caller.Year))},
                    {"RUN_MONTH", db::Value(frame::PadL(std::to_string(caller.Month), 2, '0'))}});
    const bool done = run.ForEachRow("Process LEAVE data...", [&] {
      CurrentEmpCode = CurrentText(adsqry1, "EMPCODE");
      const auto rate = DailyRate(adsqry1.FieldByName("NEW_SALARY").AsCurrency(),
                                  adsqry1.FieldByName("DAY_WORK_PERWEEK").AsFloat());
      if (!rate) {
        LogError("Empcode " + CurrentEmpCode + " Invalid working days per week!");
        return;
      }
      const sys::Currency value = Cents(static_cast<long double>(*rate) *
                                        adsqry1.FieldByName("TXBALANCE").AsCurrency().ToLongDouble());
      if (value.IsZero()) return;
      CategoryKey = CurrentText(adsqry1, "CATEGORY_CODE");
      // The credit is what the debits took, so that a debit the setup or the cost centres refused (each
      // logged, but for a missing debit line) leaves the journal balanced.
      sys::Currency debits;
      if (run.SeekLine("D", "ANLV")) {
        if (FindGLHeader()) {
          debits += run.Spread(value, kAccrualChar1, "D", "ANLV");
        } else {
          LogError("ERROR #102 Empcode : " + CurrentEmpCode + " Unable to locate Category line " +
                   CategoryKey);
          LogAccrualNotPosted(*this, CurrentEmpCode, "ANLV", value,
                              "no GL header for category " + CategoryKey);
        }
      } else {
        LogAccrualNotPosted(*this, CurrentEmpCode, "ANLV", value, "no debit GL line ANLV");
      }
      const sys::Currency cpf = run.EmployerCPF(value);
      if (!run.SeekLine("D", "ALCPF")) {
        LogError("ERROR #103 Empcode : " + CurrentEmpCode + " Unable to locate Category line " + CategoryKey);
        if (!cpf.IsZero()) LogAccrualNotPosted(*this, CurrentEmpCode, "ALCPF", cpf, "no debit GL line ALCPF");
      } else if (!cpf.IsZero()) {
        if (FindGLHeader()) {
          debits += run.Spread(cpf, kCPFChar1, "D", "ALCPF");
        } else {
          LogAccrualNotPosted(*this, CurrentEmpCode, "ALCPF", cpf,
                              "no GL header for category " + CategoryKey);
        }
      }
      if (run.SeekLine("C", "ANLV") && !debits.IsZero() && FindGLHeader()) {
        run.Spread(debits, kTotalChar1, "C", "ANLV");
      }
    });
    frame::CloseProgressIfAny();
    ShowErrorListing();
    return done ? BuildOutcome::kDone : BuildOutcome::kCancelled;
  });
}

void TDataGL1::BuildAccruedBonusJournal(std::string_view group_field) {
  RunRecordedBuild(*this, {"GLCOST"}, [this, group = std::string(group_field)] {
    AccrualRun run(*this);
    const auto& caller = RunState.CallerParams;
    // Employees without a hire date stay in the source only to be named in the error log: the months
    // they served are not known, and they accrue nothing.
    run.OpenSource("EMPLOYEE.COMPANY_CODE AS COMPANY_CODE", "EMPLOYEE, EMPSERV",
                   "  AND (EMPLOYEE.HIRED_DATE IS NULL OR EMPLOYEE.HIRED_DATE <= :MONTH_END)",
                   "EMPLOYEE.COMPANY_CODE", "EMPLOYEE.EMP_NO", {});
    const bool super_user = frame::IsConfiguredUser(frame::secret::kSuperUserId, RunUserId());
    const bool done = run.ForEachRow("Process Accrual Bonus data...", [&] {
      const std::optional<sys::Date> hired = adsqry1.FieldByName("HIRED_DATE").AsDate();
      if (!hired) {
        CurrentEmpCode = CurrentText(adsqry1, "EMP_NO");
        LogError("Empcode " + CurrentEmpCode + " has no hire date! No bonus accrued.");
        return;
      }
      CategoryKey = CurrentText(adsqry1, "CATEGORY_CODE");
      if (group != "CATEGORY_CODE") {
        CategoryKey +=
            "-" + CurrentText(adsqry1, "SECTION_CODE") + "-" + CurrentText(adsqry1, "COST_CENTRE_CODE");
      }
      const ServiceMonths service = ServiceOf(*hired, caller.Year, caller.Month);
      sys::Currency bonus;
      if (service.ToMonth != 0) {
        const double months = BonusMonthsOfCategory(CategoryKey).ToDouble();
        const double salary = adsqry1.FieldByName("NEW_SALARY").AsCurrency().ToDouble();
        const double in_year = service.InYear;
        bonus = Cents(months * salary * (in_year / 12) * service.ToMonth / in_year);
      }
      CurrentEmpCode = CurrentText(adsqry1, "EMP_NO");
      if (bonus.IsZero()) return;
      if (super_user) {
        ui::Messages().Inform("Information", "BONUS$ " + payroll::ShortDecimalText(bonus) +
                                                 " SERVICE FACTOR " + std::to_string(service.ToMonth));
      }
      // The credit is what the debits took: an employee without cost-centre rows of the period (the
      // allocation logs him) or a category without a debit header adds nothing to either side.
      run.RequireLine("D", "ACCB");
      sys::Currency total;
      if (FindGLHeader()) total += run.Spread(bonus, kAccrualChar1, "D", "ACCB");
      const sys::Currency cpf = run.EmployerCPF(bonus);
      run.RequireLine("D", "BCPF");
      if (!cpf.IsZero() && FindGLHeader()) total += run.Spread(cpf, kCPFChar1, "D", "BCPF");
      run.RequireLine("C", "ACCB");
      if (!total.IsZero() && FindGLHeader()) {
        // The credit has no cost centre; a controlled account takes the department of the employee's
        // last cost-centre row of the period.
        db::Table& rows = wwTableCostTable;
        UseIndex(rows, "EMPCODE;PERIOD;COST_CENTRE");
        const std::vector<db::Value> range = {db::Value(CurrentEmpCode), db::Value(RunState.PeriodText)};
        rows.SetRange(range, range);
        rows.Last();
        PostAccrualLine("", "", kTotalChar1, "C", CurrentText(wwTableGLheader, "GLCODE"), "ACCB", total, "");
        rows.CancelRange();
      }
    });
    frame::CloseProgressIfAny();
    ShowErrorListing();
    return done ? BuildOutcome::kDone : BuildOutcome::kCancelled;
  });
}

sys::Currency TDataGL1::BonusMonthsOfCategory(std::string_view key) {
  const sys::Currency months =
      CodeText("CAT", key, "DAY") ? wwTableCode.FieldByName("DAY").AsCurrency() : sys::Currency();
  if (months.IsZero()) {
    throw BuildError("Category : " + std::string(key) +
                     "  is zero value!. Please update the provisional Bonus month!");
  }
  return months;
}

void TDataGL1::PostAccrualLine(std::string description, std::string cost_centre, std::string char1,
                               std::string_view side, std::string_view gl_code, std::string_view line_code,
                               sys::Currency amount, std::string_view suffix) {
  if (amount.IsZero()) return;
  const std::string cost_centre_given = cost_centre;
  std::string char2;
  if (wwTableGLheader.HasField("ASSIGNMENT")) char2 = CurrentText(wwTableGLheader, "ASSIGNMENT");
  if (RunState.CompanyCode == "DAVRI2" && SeekEmployee(CurrentEmpCode)) {
    if (auto map = CodeText("COM", CurrentText(wwTableEmp, "COMPANY_CODE"), "MAPCODE")) char2 = *map;
  }
  if (SeekAccount(gl_code)) {
    const std::string type = AccountText("GLTYPE");
    if (type == "B") {
      cost_centre.clear();
    } else {
      char2 = cost_centre;
      if (!cost_centre.empty() && CodeText("CST", cost_centre, "DESC")) {
        description = cost_centre + " " + std::string(suffix);
      }
    }
    if (type == "P") {
      if (auto text = CtrSetupText(cost_centre, "COSTCTR"); text && !text->empty()) cost_centre = *text;
    }
    if (AccountText("CONTROL") == "X") char1 = CurrentText(wwTableCostTable, "DEPARTMENT");
  } else {
    LogError("Unable to locate GLcode :" + std::string(gl_code));
  }
  description += " " + CurrentText(wwTableGLline, "DESC");
  const std::optional<std::string> cost_centre_text =
      cost_centre_given.empty() ? std::nullopt : CodeText("CST", cost_centre_given, "DESC");
  WriteStatLine({db::Value(side), db::Value(cost_centre), db::Value(gl_code), db::Value(char1),
                 db::Value(char2), db::Value(line_code), db::Value("")},
                amount, description, side, [&](db::Dataset& line) {
                  if (cost_centre_text) line.SetField("CST_DESC", db::Value(*cost_centre_text));
                });
}

}  // namespace glengine
