// Company JIB's vendor claims journal: the approved claims not yet taken by a period are assigned to the
// run period, then each employee's claims debit the claim code's expense account with a tax code and
// credit the employee's vendor account, keyed by the type of each account.
#include <cstdio>
#include <string>

#include "frame/dates.h"
#include "glengine/build/cost_centre_split.h"
#include "glengine/core/build_status.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/progress_loop.h"
#include "glengine/core/work_tables.h"
#include "glengine/writers/claim_postings.h"
#include "platform/sys/date.h"
#include "platform/ui/messages.h"

namespace glengine {
namespace {

constexpr const char* kVendorLineIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE;EMPCODE";
constexpr const char* kCutOffPayGroup = "EAPP";

// The approval date up to which claims are assigned: the pay group's end date of the period, else the
// last day of the month.
sys::Date ClaimCutOff(TDataGL1& d, const sys::Date& month_start) {
  UseIndex(d.adstblPGRPTRX, "PAY_GROUP;PERIOD");
  if (d.adstblPGRPTRX.FindKey({db::Value(kCutOffPayGroup), db::Value(d.RunPeriod)})) {
    if (const auto end = d.adstblPGRPTRX.FieldByName("END_DATE").AsDate()) return *end;
  }
  return frame::LastDayOfMonth(month_start);
}

// Assigns the approved, unassigned claims of the user's employees still employed at the month's start to
// the run period; false when the user stopped it (the employees not reached keep their claims unassigned).
bool AssignClaimsToPeriod(TDataGL1& d, const sys::Date& month_start, const sys::Date& cut_off) {
  db::Query& employees = d.adsqry2;
  employees.Close();
  employees.Clear();
  employees.Add("SELECT EMPLOYEE.EMP_NO, TERMINATION_DATE FROM EMPLOYEE, EMPSERV");
  employees.Add("WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND EMPSERV.USERID = :USERID");
  employees.Add("  AND (COALESCE(TERMINATION_DATE, '') = '' OR TERMINATION_DATE >= :DATE)");
  if (!d.DataModule.CallerParams.EmpFilterSQL.empty()) employees.Add(d.DataModule.CallerParams.EmpFilterSQL);
  employees.Add("ORDER BY EMPLOYEE.EMP_NO");
  employees.ClearParams();
  employees.SetParam("USERID", db::Value(d.RunUserId()));
  employees.SetParam("DATE", db::Value(month_start));
  employees.Open();
  db::Query assign(d.Connection());
  assign.Add("UPDATE MEDICAL SET PERIOD_TO_TRANSFER = :PERIOD, CYCLE = 'E'");
  assign.Add("WHERE CLAIM_APPROVED = 1 AND APPROVED_DATE IS NOT NULL AND APPROVED_DATE <= :DATE");
  assign.Add("  AND COALESCE(PERIOD_TO_TRANSFER, '') = '' AND EMPCODE = :EMPCODE");
  assign.SetParam("PERIOD", db::Value(d.RunPeriod));
  const bool completed = ForEachRowInProgress(employees, "Update Claim Transaction in progresss!", [&] {
    // A leaver's claims are all due, up to the day of the run.
    const bool leaver = employees.FieldByName("TERMINATION_DATE").AsDate().has_value();
    assign.SetParam("EMPCODE", db::Value(TDataGL1::CurrentText(employees, "EMP_NO")));
    assign.SetParam("DATE", db::Value(leaver ? sys::Date::Today() : cut_off));
    assign.ExecSQL();
  });
  employees.Close();
  return completed;
}

}  // namespace

void TDataGL1::BuildVendorClaimJournal() {
  RunRecordedBuild(*this, {"GLCOST"}, [this] {
    // 1-3.
    StartClaimJournal(*this, kVendorLineIndex, {});
    const frame::TCallerParams& caller = RunState.CallerParams;
    char period[8];
    std::snprintf(period, sizeof period, "%04d%02d", static_cast<int>(caller.Year),
                  static_cast<int>(caller.Month));
    RunPeriod = period;
    const sys::Date month_start = frame::MakeDate(caller.Month, caller.Year, 1);
    // 4-6. Esc here ends the assignment only; the journal takes what was assigned.
    AssignClaimsToPeriod(*this, month_start, ClaimCutOff(*this, month_start));
    // 7-9.
    db::Query& claims = adsqry1;
    OpenRunClaims(
        *this, claims,
        "MEDICAL.COST_CENTRE AS COST_CENTRE, MEDICAL.EMPCODE AS EMPCODE, MEDICAL.MEDICAL_CODE AS "
        "MEDICAL_CODE, SUM(MEDICAL.EMPLOYEE_AMOUNT) AS EEAMT, SUM(MEDICAL.EMPLOYER_AMOUNT) AS ERAMT, "
        "SUM(MEDICAL.GST_AMOUNT) AS GST_AMOUNT, MEDICAL.STRING2 AS STRING2",
        db::Value(RunPeriod),
        {"GROUP BY MEDICAL.EMPCODE, MEDICAL.MEDICAL_CODE, MEDICAL.COST_CENTRE, MEDICAL.STRING2",
         "ORDER BY MEDICAL.EMPCODE, MEDICAL.MEDICAL_CODE, MEDICAL.COST_CENTRE, MEDICAL.STRING2"});
    const bool completed = ForEachRowInProgress(claims, "Process GL in process.", [this] {
      CurrentEmpCode = CurrentText(adsqry1, "EMPCODE");
      PostVendorClaim();
    });
    claims.Close();
    // 10.
    ShowErrorListing();
    return completed ? BuildOutcome::kDone : BuildOutcome::kCancelled;
  });
}

void TDataGL1::PostVendorClaim() {
  // 1-3.
  const bool employee_found = SeekEmployee(CurrentEmpCode);
  if (!SeekEmpMisc(CurrentEmpCode)) {
    ui::Messages().Inform("Information", "Unable to locate EMPMISC Employee# " + CurrentEmpCode);
  }
  const std::string claim_code = CurrentText(adsqry1, "MEDICAL_CODE");
  const std::string description = CodeText("MED", claim_code, "DESC").value_or(claim_code);
  const sys::Currency amount = adsqry1.FieldByName("ERAMT").AsCurrency();
  std::string cost_centre = CurrentText(adsqry1, "COST_CENTRE");
  if (cost_centre.empty() && employee_found) cost_centre = CurrentText(wwTableEmp, "COST_CENTRE_CODE");
  // 4.
  db::Table setup(Connection(), "GLHEADER_CLM");
  UseIndex(setup, "ALLOW_CODE");
  if (!setup.FindKey({db::Value(claim_code)})) {
    // Skipped on both sides; the error listing names it so that its amount is not lost unseen.
    LogClaimNotPosted(*this, CurrentEmpCode, claim_code, amount,
                      claim_code + " CODE is undefined in the GL setup!");
    return;
  }
  // 5.
  CurrentSide = "D";
  const std::string expense_account = CurrentText(setup, "DR_GL");
  if (expense_account.empty()) {
    LogError("ERR1002 " + claim_code + " Claim code is undefined. Employee#" + CurrentEmpCode);
  }
  PostVendorClaimLine(CurrentText(adsqry1, "STRING2"), cost_centre, expense_account, amount, description);
  // 6.
  CurrentSide = "C";
  const std::string vendor = EmpMiscText("CHAR15");
  if (vendor.empty()) LogError("ERR1001 Vendor code is blank. Employee#" + CurrentEmpCode);
  PostVendorClaimLine("", "", vendor, amount, description);
}

void TDataGL1::PostVendorClaimLine(std::string_view gst_code, std::string_view cost_centre,
                                   std::string_view gl_code, sys::Currency amount,
                                   std::string_view description) {
  // 1-2.
  if (!SeekAccount(gl_code)) LogError("Unable to locate GLcode :" + std::string(gl_code));
  const std::string account_type = AccountText("GLTYPE");
  const bool expense_line = CurrentSide == "D";
  if (expense_line && amount < sys::Currency()) {
    CurrentSide = "C";
    amount = amount.Abs();
  }
  // 3.
  std::string char1;
  if (CurrentSide == "D") {
    char1 = EmpMiscText("CHAR14");
    if (char1.empty()) LogError("ERR1001 I/O code is blank. Employee#" + CurrentEmpCode);
  }
  // 4.
  const std::string posting_key = PostingKeyOf(CurrentSide, account_type);
  std::string tax_code;
  if (account_type != "V") {
    tax_code = PostedClaimTaxCode(*this, gst_code, CurrentEmpCode, CurrentText(adsqry1, "MEDICAL_CODE"));
  }
  const std::string line_desc =
      expense_line ? AccountText("DESC")
                   : (SeekEmployee(CurrentEmpCode) ? CurrentText(wwTableEmp, "EMP_NAME") : "");
  // 5-6.
  LineWrite write;
  write.Key = {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code),       db::Value(char1),
               db::Value(""),          db::Value(tax_code),    db::Value(CurrentEmpCode)};
  write.Amount = amount;
  write.Fill = [&](db::Dataset& line, bool new_line) {
    if (!new_line) return;
    line.SetField("LOCATION", db::Value(tax_code));
    line.SetField("FORMAT_AMOUNT", db::Value(posting_key));
    line.SetField("GLDESC", db::Value(line_desc));
    line.SetField("DESCR", db::Value(description));
  };
  write.AfterAmount = [&](db::Dataset& line, bool) {
    const char* column = CurrentSide == "D" ? "DEBIT" : "CREDIT";
    line.SetField(column, db::Value(line.FieldByName(column).AsCurrency() + amount));
  };
  AddToLine(wwTableGLCOST, write);
}

}  // namespace glengine
