// The line writers of the client layouts that keep a line's value in DEBIT and CREDIT besides the signed
// AMOUNT: GRUVIT, VORT, OLUK, TOZ, DRUMON and TUK.
#include <functional>
#include <string>
#include <vector>

#include "frame/dates.h"
#include "frame/strings.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/work_tables.h"
#include "glengine/writers/line_rules.h"
#include "platform/sys/format.h"

namespace glengine {
namespace {

// The order of the columns fixes the order of the key values: side, cost centre, account, CHAR1,
// CHAR2, line code. A writer that uses this index must build its key in the same order, or the
// search compares values with the wrong columns.
constexpr const char* kLineIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE";
constexpr const char* kEmployeeLineIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE;EMPCODE";

// Text columns go through SetLineColumn with the run's company code; only the money columns in
// WriteColumnLine are set on the dataset directly.
void Put(TDataGL1& d, db::Dataset& line, std::string_view column, std::string_view value) {
  SetLineColumn(line, d.RunState.CompanyCode, column, db::Value(value));
}

// Steps every writer takes before its key: the account (logged when missing) and the line value. A
// posting's line value starts empty, so what another writer left never enters this line's key.
void BeginColumnLine(TDataGL1& d, std::string_view gl_code, std::string_view line) {
  // A missing account is logged and the posting still goes on. The writers read AccountText after
  // this call because it depends on the account row sought here.
  if (!d.SeekAccount(gl_code)) d.LogError("Unable to locate GLcode :" + std::string(gl_code));
  // Only with GLLineParam "T" does the line code separate lines. With another value it is empty,
  // so postings that agree in the rest of the key add up on one line.
  d.ItemText = d.RunState.GLLineParam == "T" ? std::string(line) : std::string();
}

// Detail lines (report type "0") carry the employee in the key where the writer searches with it.
bool DetailReport(const TDataGL1& d) { return d.RunState.ReportTypeValue == "0"; }

// The index is chosen again for each posting, because the writers share wwTableGLCOST and some of
// them set other indexes on it.
void UseReportIndex(TDataGL1& d) {
  UseIndex(d.wwTableGLCOST, DetailReport(d) ? kEmployeeLineIndex : kLineIndex);
}

// Search, edit or append, the writer's columns, AMOUNT and the debit or credit column, post.
void WriteColumnLine(TDataGL1& d, std::vector<db::Value> key, sys::Currency amount,
                     std::function<void(db::Dataset&, bool new_line)> fill,
                     std::function<void(db::Dataset&)> before_post = nullptr) {
  LineWrite write;
  write.Key = std::move(key);
  // ItemText and ControlFlag must be set before this call. "CH" can only be met with GLLineParam
  // "T", since ItemText is empty otherwise.
  write.ForceNew = d.ItemText == "CH" || d.ControlFlag == "Y";
  write.Amount = RoundToCents(amount);
  // Both callbacks hold references to this function's parameters, so they are valid only until it
  // returns.
  write.Fill = [&](db::Dataset& line, bool new_line) {
    // A line found by the search already has this GLLINE, as it is part of the key, so only a new
    // line needs it.
    if (new_line) Put(d, line, "GLLINE", d.ItemText);
    if (fill) fill(line, new_line);
  };
  write.AfterAmount = [&](db::Dataset& line, bool) {
    // DEBIT and CREDIT hold unsigned values that accumulate, and the side tells which one grows.
    // Postings of 100.00 and 25.50 on side "D" leave DEBIT 125.50 and CREDIT 0. The side is read
    // when the callback runs, not when it is built.
    const sys::Currency value = RoundToCents(amount.Abs());
    const bool debit = d.CurrentSide == "D";
    const char* grows = debit ? "DEBIT" : "CREDIT";
    line.SetField(grows, db::Value(line.FieldByName(grows).AsCurrency() + value));
    line.SetField(debit ? "CREDIT" : "DEBIT", db::Value(sys::Currency()));
    // This hook runs after the fill and the amount, so a column it sets replaces what the fill put
    // there.
    if (before_post) before_post(line);
  };
  AddToLine(d.wwTableGLCOST, write);
}

// The first four characters of the period; a bonus item belongs to the year before.
std::string YearText(const TDataGL1& d) {
  // A period starting with 2024 gives "2024", or "2023" for pay item BONU. The subtraction needs
  // digits: for BONU, std::stoi throws on an empty or non-numeric period, while other items pass
  // the text through unchanged.
  const std::string year = d.RunPeriod.substr(0, 4);
  if (d.CurrentPayItem != "BONU") return year;
  return std::to_string(std::stoi(year) - 1);
}

// PROJECT-DIVISION-LOCATION-DEPARTMENT from the department text on profit and loss accounts.
void PutDepartmentParts(TDataGL1& d, db::Dataset& line, std::string_view department) {
  // The order matches the parts of the text: "P1-D2-L3-HR" puts P1 in PROJECT, D2 in DIVISION, L3
  // in LOCATION and HR in DEPARTMENT. On type "B" accounts the columns are written blank rather
  // than skipped, which also clears earlier text.
  static const char* const kParts[] = {"PROJECT", "DIVISION", "LOCATION", "DEPARTMENT"};
  const bool balance_sheet = d.AccountText("GLTYPE") == "B";
  const auto parts = frame::SplitText(department, '-');
  for (size_t i = 0; i < 4; ++i) Put(d, line, kParts[i], balance_sheet ? std::string() : parts[i]);
  Put(d, line, "COST_CENTRE_DESC",
      balance_sheet ? std::string() : TDataGL1::CurrentText(d.wwQueryHTRX, "EMP_NAME"));
}

std::string LineDescription(const TDataGL1& d) { return TDataGL1::CurrentText(d.wwTableGLline, "DESC"); }

sys::Date RunMonthStart(const TDataGL1& d) {
  return frame::MakeDate(d.DataModule.CallerParams.Month, d.DataModule.CallerParams.Year, 1);
}

}  // namespace

// Month 2 of 2024 gives texts for 2024-02-01 and 2024-02-29. In the picture "mm" is the month, so
// the minutes are written "nn".
std::pair<std::string, std::string> TDataGL1::RunMonthDayTexts() const {
  constexpr const char* kPicture = "yyyy-mm-dd hh:nn:ss.z";
  const sys::Date month_start = RunMonthStart(*this);
  return {sys::FormatDateTime(kPicture, month_start),
          sys::FormatDateTime(kPicture, frame::LastDayOfMonth(month_start))};
}

void TDataGL1::PostCostCentreSuffixLine(std::string_view cost_centre, std::string_view gl_code,
                                        std::string_view line, sys::Currency amount) {
  // 1.
  const std::string month_end =
      sys::FormatDateTime("yyyy-mm-dd", frame::LastDayOfMonth(RunMonthStart(*this)));
  // The account row found here supplies CONTROL, GLTYPE and DESC below. CONTROL goes into
  // ControlFlag, where "Y" makes WriteColumnLine ask for a new line.
  if (!SeekAccount(gl_code)) LogError("Unable to locate GLcode :" + std::string(gl_code));
  // 2.
  ControlFlag = AccountText("CONTROL");
  const bool profit_and_loss = AccountText("GLTYPE") == "P";
  // A blank cost centre on a profit and loss debit is reported, but the amount is still posted so
  // the journal keeps it.
  if (profit_and_loss && CurrentSide == "D" && cost_centre.empty()) {
    LogError(" Invalid blank Cost Centre Employee# " + CurrentEmpCode + " GLline : " + std::string(line) +
             " GLcode " + std::string(gl_code) + " Field " + CurrentPayItem);
  }
  // 3.
  std::string centre;
  if (profit_and_loss) {
    // An absent or empty mapping falls back to the cost centre as passed. Accounts of other types
    // keep an empty centre, so their postings are not split by cost centre.
    const auto mapped = CtrSetupText(cost_centre, "COSTCTR");
    centre = mapped && !mapped->empty() ? *mapped : std::string(cost_centre);
  }
  // 4.
  std::string account(gl_code);
  std::string description = AccountText("DESC");
  if (profit_and_loss) {
    // The code is looked up with the mapped centre. Account "5000" with map code "10" becomes
    // "5000.10", and this longer account is what the key searches, so centres with different codes
    // get separate accounts.
    const std::string map_code = frame::AllTrim(CodeText("CST", centre, "MAPCODE").value_or(""));
    if (!map_code.empty()) account += "." + map_code;
    const std::string centre_text = CodeText("CST", centre, "DESC").value_or("");
    if (!frame::AllTrim(centre_text).empty()) description = AccountText("DESC") + " - " + centre_text;
  }
  // 5-6.
  ItemText = RunState.GLLineParam == "T" ? std::string(line) : std::string();
  // Four columns, matching the four key values below. CHAR1 is left out because it only carries
  // the month end here.
  UseIndex(wwTableGLCOST, "DEBIT_CREDIT;COST_CENTRE;GLCODE;GLLINE");
  WriteColumnLine(*this, {db::Value(CurrentSide), db::Value(centre), db::Value(account), db::Value(ItemText)},
                  amount, [&](db::Dataset& row, bool new_line) {
                    // The texts come from the posting that opened the line; later postings change
                    // only the amounts.
                    if (!new_line) return;
                    Put(*this, row, "DESCR", LineDescription(*this));
                    Put(*this, row, "GLDESC", description);
                    Put(*this, row, "CHAR1", month_end);
                  });
}

void TDataGL1::PostYearSplitLine(std::string_view cost_centre, std::string_view department,
                                 std::string_view gl_code, sys::Currency amount, std::string_view emp_code,
                                 std::string_view line) {
  BeginColumnLine(*this, gl_code, line);
  UseReportIndex(*this);
  // The year is part of the key, so a bonus in a 2024 period goes to a 2023 line, apart from the
  // other items of the same account.
  const std::string year = YearText(*this);
  std::vector<db::Value> key = {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code),
                                db::Value(year),        db::Value(""),          db::Value(ItemText)};
  // UseReportIndex asks the same DetailReport question, so the seventh value is present exactly
  // when the index has EMPCODE.
  if (DetailReport(*this)) key.emplace_back(emp_code);
  WriteColumnLine(*this, std::move(key), amount, [&](db::Dataset& row, bool) {
    PutDepartmentParts(*this, row, department);
    Put(*this, row, "EMPCODE", AccountText("GLTYPE") != "B" ? emp_code : std::string_view());
    // This must be the year used in the key; another value would keep the next posting of that
    // year from finding the line.
    Put(*this, row, "CHAR1", year);
    Put(*this, row, "GLDESC", LineDescription(*this));
  });
}

void TDataGL1::PostControlCodedLine(std::string_view cost_centre, std::string_view /*category_key*/,
                                    std::string_view gl_code, sys::Currency amount,
                                    std::string_view account_type, std::string_view line_control,
                                    std::string_view emp_code, std::string_view line) {
  const std::string control = frame::AllTrim(line_control);
  // These codes ask for a line of their own for each posting. Any other code leaves ControlFlag as
  // it was.
  if (control == "A" || control == "N" || control == "L") ControlFlag = "Y";
  BeginColumnLine(*this, gl_code, line);
  UseIndex(wwTableGLCOST, "DEBIT_CREDIT;COST_CENTRE;GLCODE;GLLINE;DEPARTMENT");
  const std::string line_text = LineDescription(*this);
  const std::string name = SeekEmployee(emp_code) ? CurrentText(wwTableEmp, "EMP_NAME") : std::string();
  WriteColumnLine(*this,
                  {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code), db::Value(ItemText),
                   db::Value("")},
                  amount, [&](db::Dataset& row, bool) {
                    // "A" shows the employee only by name in the description, "L" only by code in
                    // EMPCODE, and "N" does both.
                    Put(*this, row, "GLDESC",
                        control == "A" || control == "N" ? line_text + "-" + name : line_text);
                    if (control == "L" || control == "N") {
                      Put(*this, row, "CHAR2", "V");
                      Put(*this, row, "EMPCODE", emp_code);
                    }
                    if (account_type != "B") {
                      // Centre "P100" gives "I" and "P100SG01". An empty centre takes the "C"
                      // branch, as substr(0, 1) of an empty view is valid.
                      Put(*this, row, "CHAR1", cost_centre.substr(0, 1) == "P" ? "I" : "C");
                      Put(*this, row, "COST_CENTRE_DESC", std::string(cost_centre) + "SG01");
                    } else {
                      Put(*this, row, "CHAR1", "P");
                      Put(*this, row, "COST_CENTRE_DESC", "RCT009");
                    }
                  });
}

void TDataGL1::PostPayCodeLine(std::string_view cost_centre, std::string_view /*department*/,
                               std::string_view gl_code, sys::Currency amount, std::string_view /*emp_code*/,
                               std::string_view line) {
  BeginColumnLine(*this, gl_code, line);
  UseReportIndex(*this);
  WriteColumnLine(*this,
                  {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code), db::Value(""),
                   db::Value(""), db::Value(ItemText)},
                  amount, [&](db::Dataset& row, bool) {
                    // PAYCODE is not in the key, so when several pay items share a line it shows
                    // the one posted last.
                    Put(*this, row, "PAYCODE", CurrentPayItem);
                    Put(*this, row, "GLDESC", LineDescription(*this));
                  });
}

void TDataGL1::PostDatedEmployeeLine(std::string_view cost_centre, std::string_view /*department*/,
                                     std::string_view gl_code, sys::Currency amount,
                                     std::string_view emp_code, std::string_view line) {
  // 1.
  const auto [first_day, last_day] = RunMonthDayTexts();
  const std::string analysis = SeekEmpMisc(emp_code) ? EmpMiscText("CHAR10") : std::string();
  // The company comes from the current summary row, not from the run's CompanyCode.
  const std::string company = CurrentText(wwQueryHTRX, "COMPANY_CODE");
  // 2.
  BeginColumnLine(*this, gl_code, line);
  UseReportIndex(*this);
  std::string employee(emp_code);
  // Needs the account row sought by BeginColumnLine. Only balance sheet credits lose the employee
  // code; balance sheet debits keep it.
  if (AccountText("GLTYPE") == "B" && CurrentSide == "C") employee.clear();
  // 3-5.
  WriteColumnLine(*this,
                  {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code), db::Value(""),
                   db::Value(""), db::Value(ItemText)},
                  amount, [&](db::Dataset& row, bool) {
                    Put(*this, row, "PAYCODE", CurrentPayItem);
                    Put(*this, row, "EMPCODE", employee);
                    Put(*this, row, "COMPANY", company);
                    Put(*this, row, "CHAR2", analysis);
                    Put(*this, row, "HEADER", first_day);
                    Put(*this, row, "CST_DESC", last_day);
                    Put(*this, row, "GLDESC", LineDescription(*this));
                  });
}

void TDataGL1::PostYearSplitMapLine(std::string_view cost_centre, std::string_view department,
                                    std::string_view gl_code, sys::Currency amount,
                                    std::string_view /*emp_code*/, std::string_view line) {
  BeginColumnLine(*this, gl_code, line);
  UseReportIndex(*this);
  const std::string year = YearText(*this);
  const auto map_code = CodeText("CST", cost_centre, "MAPCODE");
  WriteColumnLine(
      *this,
      {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code), db::Value(year), db::Value(""),
       db::Value(ItemText)},
      amount,
      [&](db::Dataset& row, bool) {
        PutDepartmentParts(*this, row, department);
        Put(*this, row, "EMPCODE", "");
        Put(*this, row, "CHAR1", year);
        Put(*this, row, "GLDESC", LineDescription(*this));
      },
      [&](db::Dataset& row) {
        // PutDepartmentParts has already filled this column with the employee name or a blank. A
        // map code, even an empty one, replaces that; without a value the earlier text stays.
        if (map_code) Put(*this, row, "COST_CENTRE_DESC", *map_code);
      });
}

}  // namespace glengine
