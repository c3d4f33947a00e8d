// After the employee loop: the claims mode, the project line numbers and the SDF rounding.
#include <cstdint>
#include <string>
#include <vector>

#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"
#include "glengine/writers/claim_postings.h"
#include "platform/db/column.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"

namespace glengine {
namespace {

// The remainder keeps the sign of the amount: 12.34 gives 0.34 and -12.34 gives -0.34, so
// subtracting the result leaves 12 or -12. Applying it to its own result changes nothing.
sys::Currency BelowWholeDollar(sys::Currency amount) {
  // The whole-dollar part cuts the cents off toward zero.
  return sys::Currency::FromRaw(amount.Raw() % sys::Currency::kScale);
}

// The order in which the rounding walks the table: GLCOST in the order of the GL cost dataset's index
// (the lines the run walks from its first), GLCOST2 in table order.
std::string WalkOrder(const TDataGL1& d, const std::string& table) {
  // The result goes straight after ORDER BY. Index fields "A;B" become the quoted A, the quoted B
  // and then rowid; rowid settles ties, so the same row comes first on every run over the same
  // data.
  std::string order;
  if (table == "GLCOST") {
    const std::string fields = d.wwTableGLCOST.IndexFields();
    size_t start = 0;
    while (start < fields.size()) {
      size_t end = fields.find(';', start);
      // The last field has no semicolon after it, so it runs to the end of the text; start then
      // lies past the end and the loop stops.
      if (end == std::string::npos) end = fields.size();
      if (end > start) order += db::QuoteName(fields.substr(start, end - start)) + ", ";
      start = end + 1;
    }
  }
  return order + "rowid";
}

// Takes amount off the first of the user's rows of table that match the condition (WalkOrder).
bool TakeOffFirstRow(TDataGL1& d, const std::string& table, const std::string& condition,
                     sys::Currency amount,
                     std::initializer_list<std::pair<const char*, std::string>> params = {}) {
  // Table and condition are joined into the SQL text, so callers pass fixed text there and hand
  // the values over in params. USERID and TAKE are bound here for all of them.
  db::Query q(d.Connection());
  q.SetSql("UPDATE " + table + " SET AMOUNT = ROUND(AMOUNT - :TAKE, 4) WHERE rowid = (SELECT rowid FROM " +
           table + " WHERE USERID = :USERID AND " + condition + " ORDER BY " + WalkOrder(d, table) +
           " LIMIT 1)");
  q.SetParam("TAKE", db::Value(amount.ToDouble()));
  q.SetParam("USERID", db::Value(d.RunUserId()));
  for (const auto& [name, value] : params) q.SetParam(name, db::Value(value));
  // False means that no row matched, which lets the caller try another condition or count a
  // failure.
  return q.ExecSQL() > 0;
}

// The claims' category key by the employee (EMPLOYEE row of the claim).
std::string ClaimCategoryKey(TDataGL1& d, const std::string& emp_code) {
  // SeekEmployee also leaves wwTableEmp on the employee's row, and PostClaims reads the cost
  // centre from that row after this call. The tests below run from company to GL type to mode and
  // the first match wins: company JIB with GL type OCCP is keyed by the employee code, not by the
  // occupation.
  if (!d.SeekEmployee(emp_code)) return kDefaultCategoryKey;
  const auto emp = [&](std::string_view column) { return TDataGL1::CurrentText(d.wwTableEmp, column); };
  const std::string& company = d.RunState.CompanyCode;
  const std::string& gl_type = d.DataModule.GLType;
  if (company == "VUNT") return emp("CLASSIFICATION_CODE");
  if (company == "JIB") return emp_code;
  if (gl_type == "OCCP") return emp("OCCUPATION_CODE");
  // For these two GL types the setting is itself the name of the EMPLOYEE column.
  if (gl_type == "CLASSIFICATION_CODE" || gl_type == "SECTION_CODE") return emp(gl_type);
  if (d.DataModule.JobGradeMode) return emp("JOB_GRADE_CODE");
  if (d.DataModule.GLTypeMode) return emp("category_code");
  if (d.DataModule.ClassMode) return emp("DIVISION_CODE");
  return kDefaultCategoryKey;
}

}  // namespace

void TDataGL1::PostClaims() {
  if (!AdsQueryMedical.Active()) return;
  const std::vector<ClaimSum> claims = ReadClaimSums(AdsQueryMedical);
  // 1. Items by side, not limited to one GL line; the lines' own index comes back afterwards.
  const GLBodyByItem by_item(wwTableGLdetail);
  // With a GST account set, a claim becomes two lines, net and GST; without one it becomes a
  // single line.
  const bool gst_mode = !RunState.GSTCode.empty();
  // A trial run checks each employee's lines on their own, so there every claim line stands apart and
  // carries its employee, as the pay-item lines do.
  const bool trial = RunState.TrialCheck;
  const auto description_of = [&](const std::string& gl_code) {
    return SeekAccount(gl_code) ? AccountText("DESC") : std::string();
  };
  // The claim lines go to the build's TEMP copies: slices of them commit together, not line by line.
  db::WriteSlices writes(Connection(), /*temp_only=*/true);
  for (const ClaimSum& claim : claims) {
    // Starts and Done bracket one whole claim, so the net and GST lines of a claim fall within the
    // same bracket.
    writes.Starts();
    // 2.1-2.2
    std::string cost_centre = claim.CostCentre;
    // Kept apart from cost_centre because step 2.5 may blank that one on the credit side, while
    // this copy still holds the centre to restore.
    std::string alloc_cost_centre = claim.CostCentre;
    std::string gl_code;
    std::string item_key;
    // Must come before employee_centre is read, because this call is what moves wwTableEmp to the
    // claim's employee.
    CategoryKey = ClaimCategoryKey(*this, claim.EmpCode);
    const std::string employee_centre = CurrentText(wwTableEmp, "cost_centre_code");
    // 2.3
    if (!wwTableGLdetail.FindKey({db::Value(claim.Item)})) {
      throw BuildError("Glcode undefined for item " + claim.Item);
    }
    // Side and line of the item's body row, together with CategoryKey, identify the header row
    // that holds the account. Both are copied as text before other tables are moved.
    const std::string side = CurrentText(wwTableGLdetail, "DEBIT_CREDIT");
    const std::string line = CurrentText(wwTableGLdetail, "LINE");
    UseIndex(wwTableGLheader, kGLHeaderLookupIndex);
    if (!wwTableGLheader.FindKey({db::Value(side), db::Value(CategoryKey), db::Value(line)})) {
      throw BuildError("Glcode undefined for item " + claim.Item);
    }
    // 2.4
    UseIndex(AdsTableGLTYPE, kGLTypeCostCentreIndex);
    // A GLTYPE row with a blank item applies to the cost centre as a whole, and its account and
    // centre replace those of the header. The header must exist even then, since its seek comes
    // first and throws on a miss.
    if (AdsTableGLTYPE.FindKey({db::Value(cost_centre), db::Value("")})) {
      gl_code = CurrentText(AdsTableGLTYPE, "GLCODE");
      cost_centre = alloc_cost_centre = CurrentText(AdsTableGLTYPE, "USE_COSTCENTRE");
      // With the item in the key, two items on the same centre and account stay on separate lines;
      // with an empty item_key they share one. The GST branch does not use it.
      if (CurrentText(AdsTableGLTYPE, "BREAKITEM") == "T") item_key = claim.Item;
    } else {
      gl_code = CurrentText(wwTableGLheader, "GLCODE");
    }
    // 2.5
    if (side == "C") cost_centre = AllowanceDetailFlag ? alloc_cost_centre : std::string();
    // The claims lines search on the general build's index.
    UseIndex(wwTableGLCOST, kGLCostDefaultIndex);
    if (gst_mode) {
      // 2.6 Net line: sought on the GST account, so each claim appends a line of its own.
      const std::string net_desc = description_of(gl_code);
      LineWrite net;
      net.Key = {db::Value(side), db::Value(employee_centre), db::Value(RunState.GSTCode),
                 db::Value(claim.CostCentre)};
      // Net and GST add up to the employer amount: 107.00 with 7.00 GST gives lines of 100.00 and
      // 7.00.
      net.Amount = claim.EmployerAmount - claim.Gst;
      net.ForceNew = trial;
      net.Fill = [&](db::Dataset& row, bool new_line) {
        if (!new_line) return;
        // The line is stored under the claim's own account instead of the GST account it was
        // sought on, which keeps the next claim from finding it.
        row.SetField("GLCODE", db::Value(gl_code));
        row.SetField("GLDESC", db::Value(net_desc));
        row.SetField("EMPCODE", db::Value(trial ? claim.EmpCode : ""));
        row.SetField("DEPARTMENT", db::Value("0000"));
        row.SetField("PROJECT", db::Value(claim.CostCentre));
      };
      AddToLine(wwTableGLCOST, net);
      const std::string gst_desc = description_of(RunState.GSTCode);
      LineWrite gst;
      // The centre is blank here, so outside a trial run the GST of many claims gathers on one
      // line per side.
      gst.Key = {db::Value(side), db::Value(""), db::Value(RunState.GSTCode)};
      gst.Amount = claim.Gst;
      gst.ForceNew = trial;
      gst.Fill = [&](db::Dataset& row, bool new_line) {
        if (!new_line) return;
        row.SetField("EMPCODE", db::Value(trial ? claim.EmpCode : ""));
        row.SetField("PROJECT", db::Value("000"));
        row.SetField("GLDESC", db::Value(gst_desc));
        row.SetField("DEPARTMENT", db::Value("0000"));
      };
      AddToLine(wwTableGLCOST, gst);
    } else {
      // 2.7
      const std::string desc = description_of(gl_code);
      LineWrite write;
      write.Key = {db::Value(side), db::Value(cost_centre), db::Value(gl_code), db::Value(item_key)};
      write.Amount = claim.EmployerAmount;
      write.ForceNew = trial;
      write.Fill = [&](db::Dataset& row, bool new_line) {
        // A line that already exists keeps its texts and only takes the amount.
        if (!new_line) return;
        row.SetField("GLDESC", db::Value(desc));
        if (trial) row.SetField("EMPCODE", db::Value(claim.EmpCode));
      };
      AddToLine(wwTableGLCOST, write);
    }
    writes.Done();
  }
}

void TDataGL1::NumberLinesByProject() {
  db::Query projects(Connection());
  projects.SetSql("SELECT PROJECT FROM GLCOST WHERE USERID=:USERID GROUP BY PROJECT ORDER BY PROJECT");
  projects.SetParam("USERID", db::Value(RunUserId()));
  projects.Open();
  // The codes are collected and the query is closed before the updates start, because both work on
  // GLCOST.
  std::vector<std::string> codes;
  for (projects.First(); !projects.Eof(); projects.Next()) codes.push_back(CurrentText(projects, "PROJECT"));
  projects.Close();
  uint16_t number = 0;
  db::Query update(Connection());
  update.SetSql("update GLCOST SET LINE=:LINE WHERE PROJECT=:PROJECT AND USERID=:USERID");
  for (const auto& code : codes) {
    ++number;
    update.SetParam("LINE", db::Value(static_cast<int64_t>(number)));
    update.SetParam("PROJECT", db::Value(code));
    update.SetParam("USERID", db::Value(RunUserId()));
    update.ExecSQL();
  }
}

// Cuts SdfTotal down to its cents (1234.56 becomes 0.56) and takes them off one debit and one
// credit SDF line, so that both sides fall by the same amount. The reduced total stays in the
// member, where PostSDFItems would reduce it again without effect.
void TDataGL1::RoundSDFLines() {
  // 1.
  SdfTotal = BelowWholeDollar(SdfTotal);
  // 2. VORT2: the cents of each (side, CHAR2) group of GLCOST and then GLCOST2.
  if (RunState.CompanyCode == "VORT2") {
    // Here the cents come from each group's own sum instead of SdfTotal, and the two tables are
    // rounded independently of each other.
    for (const char* table : {"GLCOST", "GLCOST2"}) {
      db::Query groups(Connection());
      groups.SetSql(std::string("SELECT DEBIT_CREDIT, CHAR2, SUM(AMOUNT) AS AMOUNT FROM ") + table +
                    " WHERE USERID=:USERID AND GLLINE='SDF' GROUP BY DEBIT_CREDIT, CHAR2");
      groups.SetParam("USERID", db::Value(RunUserId()));
      groups.Open();
      struct Group {
        std::string Side, Char2;
        sys::Currency Cents;
      };
      // The groups are read to the end before a row is changed, since the updates write to the
      // table that the query sums.
      std::vector<Group> found;
      for (groups.First(); !groups.Eof(); groups.Next()) {
        found.push_back({CurrentText(groups, "DEBIT_CREDIT"), CurrentText(groups, "CHAR2"),
                         BelowWholeDollar(groups.FieldByName("AMOUNT").AsCurrency())});
      }
      for (const auto& g : found) {
        // A whole-dollar group needs no change. Otherwise the first row takes it all: rows of
        // 10.30 and 5.25 sum to 15.55, 0.55 comes off the first, and 9.75 plus 5.25 makes 15.00.
        if (g.Cents.IsZero() || g.Char2.empty()) continue;
        TakeOffFirstRow(*this, table, "CHAR2 = :CHAR2 AND DEBIT_CREDIT = :SIDE AND GLLINE = 'SDF'", g.Cents,
                        {{"CHAR2", g.Char2}, {"SIDE", g.Side}});
      }
    }
    return;
  }
  // 3-4.
  const std::string condition = "GLLINE = 'SDF' AND ROUND(AMOUNT, 4) <> 0 AND DEBIT_CREDIT = :SIDE";
  // Counts the sides of GLCOST on which a row was found; 2 is the full result.
  int adjusted = 0;
  for (const char* side : {"D", "C"}) {
    // A side without a nonzero SDF row is skipped together with its GLCOST2 step, and stays
    // uncounted.
    if (!TakeOffFirstRow(*this, "GLCOST", condition, SdfTotal, {{"SIDE", side}})) continue;
    ++adjusted;
    if (RunState.CompanyCode == "PUVANE") {
      for (const char* heading : {"1.Payroll - P&L", "2.Payroll - Balance Sheet"}) {
        // The result is not counted: a heading without a matching row in GLCOST2 raises no
        // message.
        TakeOffFirstRow(*this, "GLCOST2", "COST_CENTRE = :CC AND GLLINE = 'SDF' AND CHAR1 = :HEADING",
                        SdfTotal, {{"CC", SdfSection}, {"HEADING", heading}});
      }
    }
  }
  // 5.
  if (adjusted == 2 || SdfTotal.IsZero()) return;
  // Reached with cents to move and fewer than two sides found: one side gives code 101, none gives
  // code 100.
  ui::Messages().Inform("Information", adjusted == 1 ? "ERROR :101 SDF Round Function fails!"
                                                     : "ERROR :100 SDF Round Function fails!");
}

// Takes the cents of SdfTotal off lines found by GL code rather than by GLLINE. With DetailFlag
// set, one line on account SDF takes them; otherwise a debit and a credit line are sought through
// the SDF item's GL setup.
void TDataGL1::PostSDFItems() {
  // 1.
  SdfTotal = BelowWholeDollar(SdfTotal);
  // 2.
  if (RunState.DetailFlag) {
    TakeOffFirstRow(*this, "GLCOST", "GLCODE = 'SDF' AND ROUND(AMOUNT, 4) <> 0", SdfTotal);
    return;
  }
  const bool per_item = RunState.DetailLevel == "PAYITEM";
  // Lists the accounts that the setup gives the SDF item on one side, limited to accounts on which
  // the user has a nonzero line. An account used by several categories appears once for each.
  const auto sdf_codes = [&](const char* side) {
    db::Query& q = AdsQuerySDFGL;
    q.Close();
    // Per category and GL code, in that order: the first code is the first category's.
    q.SetSql(
        "SELECT GLHEADER.CATEGORY AS CATEGORY, GLHEADER.GLCODE AS GLCODE FROM GLHEADER, GLBODY "
        "WHERE GLBODY.ALLOW_DED_CODE = 'SDF' AND GLBODY.LINE = GLHEADER.LINE "
        "AND GLBODY.DEBIT_CREDIT = GLHEADER.DEBIT_CREDIT AND GLHEADER.DEBIT_CREDIT = :DEBIT_CREDIT "
        "AND GLHEADER.GLCODE IN (SELECT GLCODE FROM GLCOST WHERE USERID = :USERID AND ROUND(AMOUNT, 4) <> 0) "
        "GROUP BY GLHEADER.CATEGORY, GLHEADER.GLCODE ORDER BY GLHEADER.CATEGORY, GLHEADER.GLCODE");
    q.SetParam("DEBIT_CREDIT", db::Value(side));
    q.SetParam("USERID", db::Value(RunUserId()));
    q.Open();
    std::vector<std::string> codes;
    for (q.First(); !q.Eof(); q.Next()) codes.push_back(CurrentText(q, "GLCODE"));
    q.Close();
    return codes;
  };
  // 3. Debit side: the first code with a qualifying row.
  std::string debit_rule = "DEBIT_CREDIT <> 'C' AND GLCODE = :CODE";
  // The pay-item test comes first, so at level PAYITEM the company's own rule is not applied.
  if (per_item) {
    debit_rule += " AND EMPCODE = 'SDF'";
  } else if (RunState.CompanyCode == "BOLTAR") {
    debit_rule += " AND GLLINE = :LINE";
  }
  // A listed code may still have no row that meets debit_rule, so the codes are tried in turn
  // until one row has taken the cents.
  for (const auto& code : sdf_codes("D")) {
    if (TakeOffFirstRow(*this, "GLCOST", debit_rule, SdfTotal, {{"CODE", code}, {"LINE", LineOverride}}))
      break;
  }
  // 4. Credit side: the first code only.
  const auto credit_codes = sdf_codes("C");
  if (credit_codes.empty()) return;
  std::string credit_rule = "DEBIT_CREDIT <> 'D' AND GLCODE = :CODE";
  if (per_item) {
    credit_rule += " AND EMPCODE = 'SDF'";
  } else if (RunState.GLID == "BEK") {
    credit_rule += " AND SDFITEM = 'Y'";
  }
  // Unlike the debit side, no second code is tried when the first has no row that meets
  // credit_rule.
  TakeOffFirstRow(*this, "GLCOST", credit_rule, SdfTotal, {{"CODE", credit_codes.front()}});
}

}  // namespace glengine
