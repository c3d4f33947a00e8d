// Lines two companies add for each employee after his pay items: BUSKALE's public-holiday accrual and
// DULMAR's worked hours on the debit line "1000" of the employee's cost centre.
#include <string>
#include <string_view>
#include <vector>

#include "frame/numbers.h"
#include "frame/strings.h"
#include "glengine/build/cost_centre_split.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"
#include "glengine/journals/employee_rates.h"

namespace glengine {
namespace {

constexpr const char* kHolidayLine = "PH";
constexpr const char* kHolidayCreditLine = "A1";
constexpr const char* kHolidayDebitLine = "A2";
constexpr const char* kHoursLine = "1000";
constexpr double kHoursPerPayDay = 8.8;

// The account of a GL line for a category: the header's GL code, the line's description and control.
struct LineAccount {
  bool Found = false;
  std::string GLCode;
  std::string Description;
  std::string Control;
};

LineAccount AccountOfLine(TDataGL1& d, std::string_view side, std::string_view category,
                          std::string_view line) {
  LineAccount account;
  UseIndex(d.AdsTableGLHeader2, kGLHeaderLookupIndex);
  if (!d.AdsTableGLHeader2.FindKey({db::Value(side), db::Value(category), db::Value(line)})) return account;
  account.Found = true;
  account.GLCode = TDataGL1::CurrentText(d.AdsTableGLHeader2, "GLCODE");
  // The posting loop walks wwTableGLline; the second line table leaves its row alone.
  UseIndex(d.wwTableGLline1, kGLLineIndex);
  if (d.wwTableGLline1.FindKey({db::Value(side), db::Value(line)})) {
    account.Description = TDataGL1::CurrentText(d.wwTableGLline1, "DESC");
    account.Control = TDataGL1::CurrentText(d.wwTableGLline1, "CONTROL");
  }
  return account;
}

// Adds amount to column of the line (side, cost centre, GL code, no analysis codes, GL line), appended
// with the description when there is none.
void AddToPassLine(TDataGL1& d, std::string_view description, std::string_view gl_code, std::string_view side,
                   std::string_view gl_line, std::string_view cost_centre, const char* column,
                   sys::Currency amount) {
  UseIndex(d.wwTableGLCOST, kGLCostLineIndex);
  LineWrite write;
  write.Key = {db::Value(side), db::Value(cost_centre), db::Value(gl_code),
               db::Value(""),   db::Value(""),          db::Value(gl_line)};
  const std::string desc(description);
  const bool to_amount = std::string_view(column) == "AMOUNT";
  write.Amount = to_amount ? amount : sys::Currency();
  write.Fill = [&desc](db::Dataset& row, bool new_line) {
    if (new_line) row.SetField("GLDESC", db::Value(desc));
  };
  if (!to_amount) {
    write.AfterAmount = [column, amount](db::Dataset& row, bool) {
      row.SetField(column, db::Value(row.FieldByName(column).AsCurrency() + amount));
    };
  }
  AddToLine(d.wwTableGLCOST, write);
}

void AddHolidayLine(TDataGL1& d, std::string_view description, std::string_view gl_code,
                    std::string_view side, std::string_view gl_line, std::string_view cost_centre,
                    sys::Currency amount) {
  AddToPassLine(d, description, gl_code, side, gl_line, cost_centre, "AMOUNT", amount);
}

void AddHoursLine(TDataGL1& d, std::string_view description, std::string_view gl_code, std::string_view side,
                  std::string_view gl_line, std::string_view cost_centre, sys::Currency hours) {
  AddToPassLine(d, description, gl_code, side, gl_line, cost_centre, "FAMOUNT", hours);
}

// The employee's overtime hours of the period and pay run, from the overtime sums query.
sys::Currency SumOvertimeHours(TDataGL1& d, const std::string& emp_code) {
  sys::Currency hours;
  db::Query& overtime = d.adsqryOTAMT;
  if (!overtime.Active()) return hours;
  for (overtime.First(); !overtime.Eof(); overtime.Next()) {
    if (TDataGL1::CurrentText(overtime, "EMPCODE") != emp_code) continue;
    const db::Value value = overtime.FieldByName("OTHRS");
    if (value.IsNull()) continue;
    hours += value.AsCurrency();
  }
  return hours;
}

}  // namespace

void TDataGL1::PostHolidayAccrual() {
  const db::Query& summary = wwQueryHTRX;
  if (PublicHolidayCount == 0 || CurrentText(summary, "PAY_TYPE").starts_with('H')) return;
  const std::string emp_code = CurrentText(summary, "EMPCODE");
  const std::string department = CurrentText(summary, "DEPARTMENT_CODE");
  LineAccount debit = AccountOfLine(*this, "D", CategoryKey, kHolidayLine);
  LineAccount credit = AccountOfLine(*this, "C", CategoryKey, kHolidayLine);
  // A control line charges the employee's own account, under his department.
  std::string cost_centre;
  for (LineAccount* side : {&debit, &credit}) {
    if (side->Control != "X") continue;
    side->GLCode = CurrentText(summary, "cost_centre_code");
    cost_centre = department;
  }
  // A week of no working days has no daily rate.
  const double days_per_week =
      SeekEmployee(emp_code) ? wwTableEmp.FieldByName("DAY_WORK_PERWEEK").AsCurrency().ToDouble() : 0;
  const auto daily_rate = DailyRate(summary.FieldByName("NEW_SALARY").AsCurrency(), days_per_week, 6);
  if (!daily_rate) {
    LogError("Empcode " + emp_code + " Invalid working days per week!");
    return;
  }
  const sys::Currency holiday_pay = sys::Currency::FromDouble(
      frame::RoundDec(static_cast<long double>(*daily_rate) * PublicHolidayCount, 2));
  // The cost-centre rows only split the rounding: each side receives the whole holiday pay.
  std::vector<sys::Currency> percents;
  for (const CostCentreShare& row : EmployeeCostCentreRows(emp_code)) percents.push_back(row.Percent);
  if (percents.empty()) LogNoCostCentreRows(emp_code, kHolidayLine, holiday_pay);
  for (const sys::Currency share : SplitShares(holiday_pay, percents)) {
    AddHolidayLine(*this, credit.Description, credit.GLCode, "C", kHolidayCreditLine, cost_centre, share);
    AddHolidayLine(*this, debit.Description, debit.GLCode, "D", kHolidayDebitLine, cost_centre, share);
  }
  if (!IsWholePercent(percents)) LogError("Empcode " + emp_code + " CostCtr must be 100% !");
}

void TDataGL1::PostWorkedHours() {
  const db::Query& summary = wwQueryHTRX;
  const std::string emp_code = CurrentText(summary, "EMPCODE");
  const std::string cost_centre_code = frame::AllTrim(CurrentText(summary, "COST_CENTRE_CODE"));
  const sys::Currency hours = sys::Currency::FromDouble(
      frame::RoundDec(summary.FieldByName("PAYDAY").AsCurrency().ToLongDouble() * kHoursPerPayDay +
                          SumOvertimeHours(*this, emp_code).ToLongDouble(),
                      6));
  const LineAccount account = AccountOfLine(*this, "D", cost_centre_code, kHoursLine);
  if (!account.Found) return;
  std::string cost_centre = cost_centre_code;
  if (!cost_centre.empty()) {
    const auto mapped = CtrSetupText(cost_centre, "COSTCTR");
    if (mapped && !mapped->empty()) cost_centre = *mapped;
  }
  AddHoursLine(*this, account.Description, frame::AllTrim(account.GLCode), "D", kHoursLine, cost_centre,
               hours);
}

}  // namespace glengine
