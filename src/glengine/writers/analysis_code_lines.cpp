// QI's journal lines with two analysis codes, for its pay items and its claims.
#include <string>
#include <string_view>
#include <vector>

#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"
#include "glengine/writers/claim_postings.h"

namespace glengine {
namespace {

constexpr const char* kAnalysisLine = "X";
constexpr const char* kNoDepartment = "0000";

// What decides the analysis codes, cost centre and department of one line.
struct AnalysisInputs {
  std::string EmployeeCode1, EmployeeCode2;  // EMPMISC CHAR8, CHAR9
  std::string OwnCostCentre, CostCentre;
  std::string Department;  // of the employee's cost-centre row, for a profit-and-loss account
  std::string HeaderChar1, HeaderChar2, HeaderCostCentre, HeaderDepartment, HeaderProfitCentre;
  std::string AccountType, AccountControl;
  std::string Fund, Project;
};

struct AnalysisKey {
  std::string Code1, Code2, CostCentre, Department;
};

// The header's codes (its second to CHAR1, its first to CHAR2) over the employee's, a control account
// without profit centre takes the company's fund and project, else the employee's codes or "G01"/"000".
// An employee with a first code is charged on his own cost centre; a balance-sheet account has none.
AnalysisKey AnalysisKeyOf(const AnalysisInputs& in) {
  AnalysisKey key{in.EmployeeCode1.empty() ? "G01" : in.EmployeeCode1,
                  in.EmployeeCode2.empty() ? "000" : in.EmployeeCode2,
                  in.EmployeeCode1.empty() ? in.CostCentre : in.OwnCostCentre,
                  in.Department.empty() ? kNoDepartment : in.Department};
  if (!in.HeaderChar1.empty() || !in.HeaderChar2.empty()) {
    key.Code1 = in.HeaderChar2;
    key.Code2 = in.HeaderChar1;
    if (!in.HeaderCostCentre.empty()) key.CostCentre = in.HeaderCostCentre;
    if (!in.HeaderDepartment.empty()) key.Department = in.HeaderDepartment;
  } else if (in.AccountControl == "X" && in.HeaderProfitCentre.empty()) {
    key.Code1 = in.Fund;
    key.Code2 = in.Project;
  }
  if (in.AccountType == "B") key.CostCentre.clear();
  return key;
}

}  // namespace

void TDataGL1::PostAnalysisCodeLine(std::string_view gl_code, std::string_view side,
                                    std::string_view own_cost_centre, std::string_view cost_centre,
                                    std::string_view char1, std::string_view char2, sys::Currency amount) {
  UseIndex(wwTableGLCOST, kGLCostLineIndex);
  const bool account_found = SeekAccount(gl_code);
  AnalysisInputs in;
  in.AccountType = AccountText("GLTYPE");
  in.AccountControl = AccountText("CONTROL");
  const std::string description = AccountText("DESC");
  // Only a row of the employee's period counts: one left from another employee has no department for him.
  if (in.AccountType == "P" && CurrentText(wwTableCostTable, "EMPCODE") == CurrentEmpCode &&
      CurrentText(wwTableCostTable, "PERIOD") == RunPeriod) {
    in.Department = CurrentText(wwTableCostTable, "DEPARTMENT");
  }
  if (!SeekEmpMisc(CurrentEmpCode)) throw BuildError("Unable to locate EMPMISC. Employee#" + CurrentEmpCode);
  in.EmployeeCode1 = EmpMiscText("CHAR8");
  in.EmployeeCode2 = EmpMiscText("CHAR9");
  if (!account_found) LogError("Unable to locate GLcode :" + std::string(gl_code));
  in.OwnCostCentre = own_cost_centre;
  in.CostCentre = cost_centre;
  in.HeaderChar1 = char1;
  in.HeaderChar2 = char2;
  in.HeaderCostCentre = CurrentText(wwTableGLheader, "CHAR3");
  in.HeaderDepartment = CurrentText(wwTableGLheader, "CHAR4");
  in.HeaderProfitCentre = CurrentText(wwTableGLheader, "PROFIT_CENTER");
  in.Fund = FundParam;
  in.Project = ProjectParam;
  const AnalysisKey key = AnalysisKeyOf(in);

  LineWrite write;
  write.Key = {db::Value(side),          db::Value(key.CostCentre), db::Value(gl_code),
               db::Value(key.Code1),     db::Value(key.Code2),      db::Value(kAnalysisLine),
               db::Value(key.Department)};
  write.ForceNew = in.AccountControl == "Y";
  write.Amount = amount;
  const std::string own(own_cost_centre);
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (!new_line) return;
    row.SetField("GLDESC", db::Value(description));
    row.SetField("COST_CENTRE_DESC", db::Value(own));
  };
  AddToLine(wwTableGLCOST, write);
}

void TDataGL1::PostAnalysisClaims() {
  const std::vector<ClaimSum> claims = ReadClaimSums(AdsQueryMedical);
  const GLBodyByItem by_item(wwTableGLdetail);
  for (const ClaimSum& claim : claims) {
    CurrentEmpCode = claim.EmpCode;
    if (SeekEmployee(claim.EmpCode)) CategoryKey = CurrentText(wwTableEmp, "category_code");
    // The writer reads the department of the claim employee's first row of the period; without one,
    // of none.
    std::string cost_centre = claim.CostCentre;
    UseIndex(wwTableCostTable, "EMPCODE;PERIOD;COST_CENTRE");
    const bool has_cost_row = wwTableCostTable.FindKey({db::Value(claim.EmpCode), db::Value(RunPeriod)});
    if (has_cost_row && SeekEmpMisc(claim.EmpCode) && !EmpMiscText("CHAR8").empty()) {
      cost_centre = CurrentText(wwTableCostTable, "COST_CENTRE");
    }
    if (!wwTableGLdetail.FindKey({db::Value(claim.Item)}))
      throw BuildError("Glcode undefined for item " + claim.Item);
    UseIndex(wwTableGLheader, kGLHeaderLookupIndex);
    if (!wwTableGLheader.FindKey({db::Value(CurrentText(wwTableGLdetail, "DEBIT_CREDIT")),
                                  db::Value(CategoryKey), db::Value(CurrentText(wwTableGLdetail, "LINE"))})) {
      throw BuildError("Glcode undefined for item " + claim.Item);
    }
    const std::string gl_code = CurrentText(wwTableGLheader, "GLCODE");
    CurrentSide = CurrentText(wwTableGLheader, "debit_credit");
    const std::string char1 = CurrentText(wwTableGLheader, "CHAR1");
    const std::string char2 = CurrentText(wwTableGLheader, "CHAR2");
    if (RunState.GSTCode.empty()) {
      PostAnalysisCodeLine(gl_code, CurrentSide, cost_centre, cost_centre, char1, char2,
                           claim.EmployerAmount);
    } else {
      PostAnalysisCodeLine(gl_code, CurrentSide, cost_centre, cost_centre, char1, char2,
                           claim.EmployerAmount - claim.Gst);
      PostAnalysisCodeLine(RunState.GSTCode, CurrentSide, "", "", char1, char2, claim.Gst);
    }
  }
}

}  // namespace glengine
