// Staff claims posted with their GST: YU's net and GST lines (by GL line and by GL file), JIB's lines
// keyed by posting key and tax code, TOLMAR's GST line per business type.
#include "glengine/writers/claim_postings.h"

#include <string>
#include <vector>

#include "glengine/build/cost_centre_split.h"
#include "glengine/core/data_module.h"
#include "glengine/core/journal_balance.h"
#include "glengine/core/lookups.h"
#include "glengine/core/run_state.h"
#include "glengine/core/work_tables.h"

namespace glengine {
namespace {

struct ClaimTaxCodeRow {
  const char* claim_code;
  const char* tax_code;
};
// Codes the accounting system knows; anything else that is no GST rate posts as B0.
constexpr ClaimTaxCodeRow kClaimTaxCodes[] = {
    {"5%", "P5"}, {"7%", "P7"}, {"BO", "B0"}, {"B0", "B0"}, {"NO", "PX"}, {"ZERO", "P0"},
};
constexpr const char* kDefaultTaxCode = "B0";

constexpr const char* kClaimKeyIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE";
constexpr const char* kClaimGSTIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT;PROJECT";

struct ClaimRow {
  std::string CostCentre;
  std::string TaxCode;
  sys::Currency EmployerAmount;
  sys::Currency GST;
};

// The claims rows of (employee, item), read before posting so that no writer moves the query under the walk.
std::vector<ClaimRow> ClaimRows(TDataGL1& d, const std::string& emp_code, const std::string& item) {
  std::vector<ClaimRow> rows;
  db::Query& claims = d.AdsQueryMedical;
  if (!SeekClaimRows(claims, emp_code, item)) return rows;
  for (; OnClaimRow(claims, emp_code, item); claims.Next()) {
    rows.push_back({TDataGL1::CurrentText(claims, "COST_CENTRE"), TDataGL1::CurrentText(claims, "string2"),
                    claims.FieldByName("ERAMT").AsCurrency(), claims.FieldByName("GST_AMOUNT").AsCurrency()});
  }
  return rows;
}

sys::Currency PayItemAmountInHand(TDataGL1& d) {
  if (!d.LocatePayItemRow(d.CurrentEmpCode, d.CurrentPayItem)) return {};
  return d.wwQueryHTRXAW.FieldByName("AMOUNT").AsCurrency();
}

void LogUntallied(TDataGL1& d, sys::Currency total, sys::Currency pay_item_amount) {
  if (total == pay_item_amount) return;
  d.LogError("Field# " + d.CurrentPayItem + " Employee# " + d.CurrentEmpCode +
             " claim amount not tally with the payroll amount!");
}

// The COSTCTR cost centre that stands in for a claim without one (empty, logged, when there is no row).
std::string EmployeeCostCentre(TDataGL1& d, std::string* department = nullptr) {
  if (!d.HasCostCentreRow()) {
    d.LogError("Unable to locate COSTCTR Employee#" + d.CurrentEmpCode);
    return {};
  }
  if (department != nullptr) *department = TDataGL1::CurrentText(d.wwTableCostTable, "DEPARTMENT");
  return TDataGL1::CurrentText(d.wwTableCostTable, "COST_CENTRE");
}

}  // namespace

std::vector<ClaimSum> ReadClaimSums(db::Query& claims) {
  std::vector<ClaimSum> rows;
  if (!claims.Active()) return rows;
  for (claims.First(); !claims.Eof(); claims.Next()) {
    rows.push_back({TDataGL1::CurrentText(claims, "cost_centre"), TDataGL1::CurrentText(claims, "empcode"),
                    TDataGL1::CurrentText(claims, "ALLW_DED_CODE"), claims.FieldByName("ERAMT").AsCurrency(),
                    claims.FieldByName("GST_AMOUNT").AsCurrency()});
  }
  return rows;
}

std::optional<std::string> ClaimTaxCode(std::string_view claim_code) {
  for (const auto& row : kClaimTaxCodes) {
    if (claim_code == row.claim_code) return std::string(row.tax_code);
  }
  if (!claim_code.empty() && claim_code.back() == '%') return std::nullopt;
  return std::string(kDefaultTaxCode);
}

std::string PostedClaimTaxCode(TDataGL1& d, std::string_view claim_code, std::string_view emp_code,
                               std::string_view claim) {
  if (std::optional<std::string> code = ClaimTaxCode(claim_code)) return *code;
  d.LogError("Employee# " + std::string(emp_code) + " Claim#" + std::string(claim) + " GST rate " +
             std::string(claim_code) + " has no tax code, " + kDefaultTaxCode + " posted");
  return kDefaultTaxCode;
}

void TDataGL1::PostClaimsWithGST() {
  const sys::Currency pay_item_amount = PayItemAmountInHand(*this);
  const std::string own_centre = EmployeeCostCentre(*this);
  const std::string gl_code = CurrentText(wwTableGLheader, "GLCODE");
  const std::string line = CurrentText(wwTableGLline, "LINE");
  const std::string line_desc = CurrentText(wwTableGLline, "DESC");
  // The side of the claims line, not the one a line posted before it left behind.
  CurrentSide = CurrentText(wwTableGLline, "DEBIT_CREDIT");
  sys::Currency total;
  for (const ClaimRow& row : ClaimRows(*this, CurrentEmpCode, CurrentPayItem)) {
    const std::string centre = row.CostCentre.empty() ? own_centre : row.CostCentre;
    // Each non-zero part has its line: a claim that is all GST still debits its GST, since the net
    // pay credits the whole claim.
    const sys::Currency net = row.EmployerAmount - row.GST;
    if (!net.IsZero()) WriteGLCostLine(centre, gl_code, line, line_desc, net);
    if (!row.GST.IsZero()) WriteGLCostLine(centre, RunState.GSTCode, "GST", "GST Input Tax", row.GST);
    total += row.EmployerAmount;
  }
  LogUntallied(*this, total, pay_item_amount);
}

void TDataGL1::PostGLFileClaims(sys::Currency pay_item_amount) {
  std::string department;
  const std::string own_centre = EmployeeCostCentre(*this, &department);
  const bool yu = RunState.CompanyCode == "YU";
  sys::Currency total;
  for (const ClaimRow& row : ClaimRows(*this, CurrentEmpCode, CurrentPayItem)) {
    const std::string centre = row.CostCentre.empty() ? own_centre : row.CostCentre;
    total += row.EmployerAmount;
    if (!yu) {
      if (!row.EmployerAmount.IsZero()) PostCurrencyGLFileLines(centre, department, row.EmployerAmount);
      continue;
    }
    // As on the GL line path: a claim that is all GST posts its GST pair alone.
    const sys::Currency net = row.EmployerAmount - row.GST;
    if (!net.IsZero()) PostGLFileLines(centre, "", net);
    if (row.GST.IsZero()) continue;
    // The GST goes on the accounts of the GST$ row; the item's own row serves the next claim again.
    const std::string item_code = CurrentText(AdsTableGLFile, "ALLOW_DED_CODE");
    const std::string item_group = CurrentText(AdsTableGLFile, "GROUP_CODE");
    UseIndex(AdsTableGLFile, "ALLOW_DED_CODE;GROUP_CODE");
    if (AdsTableGLFile.FindKey({db::Value("GST$"), db::Value(ClassificationCode)})) {
      const bool item_found = GLFileRowFound;
      GLFileRowFound = true;
      PostGLFileLines(centre, "", row.GST);
      GLFileRowFound = item_found;
    } else {
      LogError("Employee# " + CurrentEmpCode +
               " Unable to locate [GST$]  Classification Code : " + ClassificationCode);
      LogProblem("Employee# " + CurrentEmpCode + " pay item " + item_code + " GST " + ShownAmount(row.GST) +
                 " has no GST$ GLFILE row: not posted");
    }
    AdsTableGLFile.FindKey({db::Value(item_code), db::Value(item_group)});
  }
  LogUntallied(*this, total, pay_item_amount);
}

void TDataGL1::PostKeyedClaims() {
  const std::string emp_code = CurrentEmpCode;
  const std::string item = CurrentPayItem;
  const sys::Currency pay_item_amount = PayItemAmountInHand(*this);
  const std::vector<ClaimRow> rows = ClaimRows(*this, emp_code, item);
  sys::Currency total;
  for (const ClaimRow& row : rows) total += row.EmployerAmount;
  if (total != pay_item_amount) {
    LogError("Employee# " + emp_code + " Claim#" + item + " amount is not tally with payment amount!");
  }
  SeekEmployee(emp_code);
  const std::string own_centre = CurrentText(wwTableEmp, "COST_CENTRE_CODE");
  for (const ClaimRow& row : rows) {
    FindGLHeader();
    CurrentSide = CurrentText(wwTableGLline, "DEBIT_CREDIT");
    const std::string centre = row.CostCentre.empty() ? own_centre : row.CostCentre;
    const std::string tax_code = PostedClaimTaxCode(*this, row.TaxCode, emp_code, item);
    PostClaimKeyLine(tax_code, centre, CurrentText(wwTableGLheader, "GLCODE"), row.EmployerAmount);
  }
}

void TDataGL1::PostClaimKeyLine(std::string_view tax_code, std::string_view cost_centre,
                                std::string_view gl_code, sys::Currency amount) {
  // 1.
  if (!SeekAccount(gl_code)) {
    LogError("Unable to locate GLcode :" + std::string(gl_code));
    LogUnknownAccount(gl_code, amount);
  }
  const std::string account_type = AccountText("GLTYPE");
  const std::string account_desc = AccountText("DESC");
  // 2. A negative claim on a debit line is a credit of its absolute amount, keyed for the credit side.
  if (amount < sys::Currency() && CurrentSide == "D") {
    CurrentSide = "C";
    amount = amount.Abs();
  }
  // 3.
  std::string profit_centre = CurrentText(wwTableGLheader, "PROFIT_CENTER");
  std::string io_code = CurrentText(wwTableGLheader, "IOCODE");
  const std::string posting_key = PostingKeyOf(CurrentSide, account_type);
  // 5.
  if (FindParam(DataModule.adstblGLPARA, "JIB", "MAPCODE").value_or("") == "YES") {
    profit_centre = CtrSetupText(CostCentreCode, "PROFIT_CENTER").value_or("");
    io_code = CtrSetupText(CostCentreCode, "IOCODE").value_or("");
    if (gl_code == "240100" || gl_code == "240130") {
      profit_centre = FindParam(DataModule.adstblGLPARA, RunState.CompanyCode, "PCTR").value_or("");
      io_code.clear();
    } else if (cost_centre.empty()) {
      io_code.clear();
    }
  }
  // 6.
  const std::string line_desc = CurrentText(wwTableGLline, "DESC");
  const bool line_desc_as_gl = RunState.CompanyCode == "JIB" && RunState.AllowCt == "YES";
  UseIndex(wwTableGLCOST, kClaimKeyIndex);
  LineWrite write;
  write.Key = {db::Value(CurrentSide), db::Value(cost_centre),   db::Value(gl_code),
               db::Value(io_code),     db::Value(profit_centre), db::Value(tax_code)};
  write.Amount = amount;
  // A trial run checks each employee's lines on their own: there each claim line is the employee's.
  write.ForceNew = RunState.TrialCheck;
  write.Fill = [&](db::Dataset& line, bool new_line) {
    if (!new_line) return;
    if (RunState.TrialCheck) line.SetField("EMPCODE", db::Value(CurrentEmpCode));
    line.SetField("LOCATION", db::Value(tax_code));
    line.SetField("FORMAT_AMOUNT", db::Value(posting_key));
    line.SetField("GLDESC", db::Value(line_desc_as_gl ? line_desc : account_desc));
    line.SetField("DESCR", db::Value(line_desc));
  };
  AddToLine(wwTableGLCOST, write);
}

void TDataGL1::PostClaimGSTLine(std::string_view business_type) {
  const sys::Currency gst = AdsQueryMedical.FieldByName("GST_AMOUNT").AsCurrency();
  std::string department(business_type);
  UseIndex(ADS_INVOICE_TYPE_NEW, "INVOICE_TYPE_NEW_ID");
  if (!ADS_INVOICE_TYPE_NEW.Active()) ADS_INVOICE_TYPE_NEW.Open();
  if (ADS_INVOICE_TYPE_NEW.FindKey({db::Value(department)})) {
    department = CurrentText(ADS_INVOICE_TYPE_NEW, "GL_CODE");
  }
  const std::string project = CurrentText(wwQueryHTRX, "costcente");
  SeekAccount(RunState.GSTCode);
  const std::string desc = AccountText("DESC");
  UseIndex(wwTableGLCOST, kClaimGSTIndex);
  LineWrite write;
  write.Key = {db::Value("D"), db::Value(""), db::Value(RunState.GSTCode), db::Value(department),
               db::Value(project)};
  write.Amount = gst;
  // A trial run checks each employee's lines on their own: there the GST line is the employee's.
  write.ForceNew = RunState.TrialCheck;
  write.Fill = [&](db::Dataset& line, bool new_line) {
    if (!new_line) return;
    line.SetField("EMPCODE", db::Value(RunState.TrialCheck ? CurrentEmpCode : std::string()));
    line.SetField("GLDESC", db::Value(desc));
    line.SetField("DESCR", db::Value(desc));
    line.SetField("USERID", db::Value(RunUserId()));
  };
  AddToLine(wwTableGLCOST, write);
}

}  // namespace glengine
