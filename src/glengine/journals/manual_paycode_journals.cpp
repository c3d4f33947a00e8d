// Journal sources that stand in for part of the general build: DRUMON's manual GL rows (MANUAL_GL) and
// LUP's pay-code rows (RPTRX2) of each employee.
#include <string>

#include "frame/strings.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"
#include "glengine/writers/line_rules.h"

namespace glengine {
namespace {

// Overtime codes of the pay-code rows that post as the one overtime pay item.
bool IsOvertimeCode(std::string_view code) {
  return frame::IsOneOf(code, {"OT10", "OT15", "OT20", "OT30", "OT10L", "OT15L", "OT20L", "OT30L"});
}

// Community-fund deductions, posted as positive amounts.
bool IsCommunityFund(std::string_view code) {
  return frame::IsOneOf(code, {"CDAC", "MOSQ", "SINDA", "EUCF"});
}

// Pay codes that need no GLBODY row of their own.
bool NeedsNoMapping(std::string_view code) { return frame::IsOneOf(code, {"HEADCOUNT", "CPFEMPEE"}); }

}  // namespace

// Adds the MANUAL_GL rows to GLCOST without emptying it first, so lines already there stay. Each
// account side that ManualGLRowSides reports becomes a line of its own with the row's full amount.
void TDataGL1::PostManualGLJournal() {
  UseIndex(wwTableGLCOST, kGLCostDefaultIndex);
  AdsTableManualGL.Close();
  UseIndex(AdsTableManualGL, "EMP_NO;PAYCODE");
  const auto [first_day, last_day] = RunMonthDayTexts();
  for (AdsTableManualGL.First(); !AdsTableManualGL.Eof(); AdsTableManualGL.Next()) {
    const std::string emp_code = CurrentText(AdsTableManualGL, "EMP_NO");
    const std::string pay_code = CurrentText(AdsTableManualGL, "PAYCODE");
    const std::string debit_account = CurrentText(AdsTableManualGL, "D_GL_CODE");
    const std::string credit_account = CurrentText(AdsTableManualGL, "C_GL_CODE");
    const sys::Currency amount = AdsTableManualGL.FieldByName("AMOUNT").AsCurrency();
    // Employee details are looked up once per row and shared by both sides; an employee without
    // the row gives a blank text and does not stop the posting.
    const std::string analysis = SeekEmpMisc(emp_code) ? EmpMiscText("CHAR10") : std::string();
    const std::string company =
        SeekEmployee(emp_code) ? CurrentText(wwTableEmp, "COMPANY_CODE") : std::string();
    const auto post = [&](const std::string& side, const std::string& gl_code) {
      // An unknown account still gets its line, only without the pay code as GLDESC.
      const bool known_account = SeekAccount(gl_code);
      LineWrite write;
      write.Key = {db::Value(side), db::Value(""), db::Value(gl_code), db::Value(emp_code)};
      write.Amount = amount;
      // Two rows with the same side, account and employee stay two lines. That is why Fill can
      // ignore its flag and set DEBIT or CREDIT to the plain amount instead of a total.
      write.ForceNew = true;
      write.Fill = [&](db::Dataset& line, bool) {
        line.SetField(side == "D" ? "DEBIT" : "CREDIT", db::Value(amount));
        if (known_account) line.SetField("GLDESC", db::Value(pay_code));
        SetLineColumn(line, RunState.CompanyCode, "COMPANY", db::Value(company));
        line.SetField("CHAR2", db::Value(analysis));
        line.SetField("HEADER", db::Value(first_day));
        line.SetField("CST_DESC", db::Value(last_day));
        line.SetField("PAYCODE", db::Value(pay_code));
      };
      AddToLine(wwTableGLCOST, write);
    };
    // A row with both accounts is a whole entry, as the manual GL window counts it: its debit and its
    // credit.
    const ManualGLSides sides = ManualGLRowSides(debit_account, credit_account);
    if (sides.Debit) post("D", debit_account);
    if (sides.Credit) post("C", credit_account);
  }
}

// Needs CurrentEmpCode and RunPeriod set. The result tells whether the employee has RPTRX2 rows in
// the period, not whether a line was written. The methods called below read the current row from
// adsqry2.
bool TDataGL1::PostPayCodeJournal() {
  db::Query& rows = adsqry2;
  rows.Close();
  rows.Clear();
  rows.Add("SELECT * FROM RPTRX2 WHERE EMPCODE=:EMPCODE AND PERIOD=:PERIOD");
  rows.ClearParams();
  rows.SetParam("EMPCODE", db::Value(CurrentEmpCode));
  rows.SetParam("PERIOD", db::Value(RunPeriod));
  rows.Open();
  const bool has_rows = !rows.IsEmpty();
  for (rows.First(); !rows.Eof(); rows.Next()) PostPayCodeRow();
  rows.Close();
  return has_rows;
}

// Finds the GLBODY rows of the pay item and posts each side that exists; one side alone is enough.
// Code OT15L, for instance, is searched as OTAMT under D and then C.
void TDataGL1::PostPayCodeRow() {
  const std::string code = CurrentText(adsqry2, "ALLW_DED_CODE");
  CurrentPayItem = IsOvertimeCode(code) ? "OTAMT" : code;
  UseIndex(adstblGLBODY1, kGLBodyItemIndex);
  bool found = false;
  for (const char* side : {"D", "C"}) {
    if (!adstblGLBODY1.FindKey({db::Value(CurrentPayItem), db::Value(side)})) continue;
    PostPayCodeSide();
    found = true;
  }
  // The message names the code as read from the row, not the shared OTAMT item.
  if (!found && !NeedsNoMapping(code)) LogError("ERROR 1200. Unable to locate PAYCODE : " + code);
}

// Goes from the GLBODY row to its GLLINE row and on to the GL header that gives the account.
// CurrentSide and CategoryKey are set before FindGLHeader, which takes no arguments and works from
// the module's state. If either row is missing, the side is dropped without a message.
void TDataGL1::PostPayCodeSide() {
  CurrentSide = CurrentText(adstblGLBODY1, "DEBIT_CREDIT");
  const std::string cost_centre = CurrentText(adsqry2, "COST_CENTRE");
  sys::Currency amount = adsqry2.FieldByName("AMOUNT").AsCurrency();
  // The row's own code is tested, so a deduction stored as -5.00 is posted as 5.00.
  if (IsCommunityFund(CurrentText(adsqry2, "ALLW_DED_CODE"))) amount = amount.Abs();
  CategoryKey = CurrentText(wwQueryHTRX, "CATEGORY_CODE");
  UseIndex(wwTableGLline, kGLLineIndex);
  if (!wwTableGLline.FindKey({db::Value(CurrentSide), db::Value(CurrentText(adstblGLBODY1, "LINE"))})) return;
  if (!FindGLHeader()) return;
  WritePayCodeLine(cost_centre, CurrentText(wwTableGLheader, "GLCODE"), amount,
                   CurrentText(wwTableGLline, "DESC"), CurrentText(wwTableGLline, "LINE"));
}

void TDataGL1::WritePayCodeLine(std::string_view given_cost_centre, std::string_view gl_code_in,
                                sys::Currency amount, std::string_view description, std::string_view line) {
  // 1-2.
  RunState.CompanyText = CurrentText(wwQueryHTRX, "COMPANY_CODE");
  // These lines are left out of the journal, but the company text above is already set by then.
  if (gl_code_in == "DUMMY" || line == "$FWL") return;
  std::string gl_code(gl_code_in);
  std::string cost_centre(given_cost_centre);
  // 3-4.
  ReadLineAccountAndAnalysis(gl_code);
  // 5-6.
  const std::string account_type = AccountText("GLTYPE");
  // Tested before the mapping below, on the cost centre as the row gave it. The error is only
  // logged; the line is still written.
  if (account_type == "P" && CurrentSide == "D" && cost_centre.empty()) {
    LogError(" Invalid blank Cost Centre Employee# " + CurrentEmpCode + " GLline : " + std::string(line) +
             " GLcode " + gl_code + " Field " + CurrentPayItem);
  }
  if (account_type == "P") {
    const auto mapped = CtrSetupText(cost_centre, "COSTCTR");
    // An empty mapping keeps the given cost centre.
    if (mapped && !mapped->empty()) cost_centre = *mapped;
  } else {
    cost_centre.clear();
  }
  // 7. The trial department takes part in the search only, as on the generic writer's lines.
  std::string department;
  // In a trial run the employee's code and name become part of the search key, so employees get
  // separate lines instead of one shared total.
  if (RunState.TrialCheck) {
    ControlFlag = "Y";
    Char1Value = CurrentEmpCode;
    if (SeekEmployee(CurrentEmpCode)) Char2Value = CurrentText(wwTableEmp, "EMP_NAME").substr(0, 40);
    if (account_type == "P") department = CurrentText(wwTableCostTable, "DEPARTMENT");
  }
  // 8-9: the search of FindGLCostLine, made by the write itself.
  const CostLineSearch search{RunState.TrialCheck, "",        ControlFlag, CurrentSide,
                              cost_centre,         gl_code,   Char1Value,  Char2Value,
                              std::string(line),   department};
  LineWrite write;
  write.Key = CostLineKey(search);
  // Where the search does not apply, a new line is forced; otherwise an amount with the same key
  // joins the line found.
  write.ForceNew = !SeeksCostLine(search);
  write.Amount = amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (!new_line) return;
    row.SetField("DEPARTMENT", db::Value(""));
    if (RunState.TrialCheck) row.SetField("EMPCODE", db::Value(CurrentEmpCode));
    row.SetField("DESCR", db::Value(description));
    row.SetField("GLDESC", db::Value(description));
    // The description is looked up under the given cost centre, not the mapped one that the key
    // uses.
    if (!cost_centre.empty()) {
      if (const auto desc = CodeText("CST", given_cost_centre, "DESC"))
        row.SetField("CST_DESC", db::Value(*desc));
    }
  };
  AddToLine(wwTableGLCOST, write);
}

}  // namespace glengine
