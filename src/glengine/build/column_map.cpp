// KY and KAF: the pay-item column map EXCELMAP, the per-cost-centre matrix and head counts of RP_HTRX,
// and the giro credit lines of the net pay.
#include <string>
#include <vector>

#include "frame/sql.h"
#include "frame/strings.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/pay_run.h"
#include "platform/db/query.h"

namespace glengine {

namespace {

// Seeks on this index pass side, category and line in exactly this order.
constexpr const char* kGLHeaderIndex = "DEBIT_CREDIT;CATEGORY;LINE";

// The fixed and amount entries of the map after the pay items, in their order. column: the P_HTRX total
// that must not be 0 (empty: always); company: the one company that has the entry (empty: both).
struct FixedEntry {
  const char* PayItem;
  // ITEM is the first field of the order in which BuildExcelMap hands out columns, so this value
  // decides where the entry lands in the sheet.
  const char* Item;
  const char* ItemType;
  // A name given here must also be one of the sums in BuildExcelMap's totals query, which is read
  // by this name.
  const char* Column;
  const char* Company;
};

const std::vector<FixedEntry>& FixedEntries() {
  // Built on the first call and shared afterwards. The members point to string literals, so they
  // stay valid for the whole run.
  static const std::vector<FixedEntry> entries = {
      {"BASIC", "A", "A", "", ""},
      {"TOTAL_CPF", "Z", "C", "", ""},
      {"CPFEMPER", "Z", "C", "", ""},
      {"BO", "Z", "C", "", "KY"},
      {"OTAMT", "CPFWAGE", "A", "OTAMT", ""},
      {"SHIFTAMT", "CPFWAGE", "A", "SHIFTAMT", ""},
      {"RESTAMT", "CPFWAGE", "A", "RESTAMT", ""},
      {"TOTAL_NPL", "CPFWAGE", "D", "TOTAL_NPL", ""},
      {"SDF", "Z", "C", "SDF", ""},
      {"CPFEMPEE", "Z", "C", "CPFEMPEE", ""},
      {"FWL", "Z", "C", "FWL", ""},
      {"NETT_WAGE", "", "C", "BANKAMT", ""},
      {"NETT_CASH", "", "C", "CASHAMT", ""},
      {"NETT_CHEQ", "", "C", "CHEQAMT", ""},
  };
  return entries;
}

// The payment modes of the giro credits: the GL line of the mode's credit header and its amount column.
struct PaymentMode {
  // The same text serves as LINE in both GLHEADER and GLLINE.
  const char* Line;
  const char* Column;
};

// The amount columns must appear in the SELECT of PostGiroCredits, which reads them by these
// names.
constexpr PaymentMode kPaymentModes[] = {{"BANK", "BANKAMT"}, {"CASH", "CASHAMT"}, {"CHEQ", "CHEQAMT"}};

void Reopen(db::Dataset& ds) {
  ds.Close();
  ds.Open();
}

// The run user's RP_HTRX rows on their cost-centre index, open.
db::Query& UserMatrix(TDataGL1& d) {
  db::Query& matrix = d.AdsReportExcel;
  // The query stays open across the many single adds and is opened again only when it is closed or
  // still holds another user's rows.
  if (!matrix.Active() || matrix.Param("USERID").AsString() != d.RunUserId()) {
    matrix.Close();
    matrix.SetParam("USERID", db::Value(d.RunUserId()));
    matrix.Open();
  }
  return matrix;
}

// Adds amount to the column of the run user's row of the cost centre; a new row starts at 0 everywhere.
void AddToCostCentreRow(TDataGL1& d, const std::string& cost_centre, const std::string& description,
                        const std::string& column, sys::Currency amount) {
  // The description is stored only when the row is created; a later call with another description
  // leaves the first one in place.
  db::Query& matrix = UserMatrix(d);
  if (matrix.FindKey({db::Value(cost_centre)})) {
    matrix.Edit();
  } else {
    matrix.Append();
    matrix.SetField("USERID", db::Value(d.RunUserId()));
    matrix.SetField("COSTCENTE", db::Value(cost_centre));
    matrix.SetField("CST_DESC", db::Value(description));
  }
  // A failed field write or Post must not leave the row in edit state for the next add, so the
  // change is cancelled and the error passed on.
  try {
    const db::Value now = matrix.FieldByName(column);
    // Money columns are summed in Currency, which avoids the binary drift of repeated
    // floating-point adds; other kinds of column are summed as doubles.
    matrix.SetField(column, matrix.FieldDef(matrix.FieldIndex(column)).kind == db::ColumnKind::kMoney
                                ? db::Value(now.AsCurrency() + amount)
                                : db::Value(now.AsFloat() + amount.ToDouble()));
    matrix.Post();
  } catch (...) {
    matrix.Cancel();
    throw;
  }
}

// "D" for the first column of the map, then "E" ... "Z", "AA" ... "AZ", "BA" ...
std::string ExcelColumnLabel(int index) {
  // Index 0 gives 3 and so D, index 22 gives Z, index 23 gives AA and index 49 gives BA. Two
  // letters last up to index 698, which is ZZ.
  const int letter = index + 3;
  if (letter < 26) return std::string(1, static_cast<char>('A' + letter));
  const int two = letter - 26;
  return {static_cast<char>('A' + two / 26), static_cast<char>('A' + two % 26)};
}

}  // namespace

// Books an amount in the matrix column that BuildExcelMap assigned to the current side and the
// given line, so the map must be built first. CurrentSide and SettlementCostCentre are read from
// the object and must be set by then.
void TDataGL1::AddCostCentreMatrixAmount(std::string_view line, std::string_view cost_centre,
                                         sys::Currency amount) {
  UseIndex(AdsQueryTbl, "DEBIT_CREDIT;LINE");
  if (!AdsQueryTbl.Active()) AdsQueryTbl.Open();
  // A side and line without a map entry has no column in the sheet, so the amount is left out
  // without an error.
  if (!AdsQueryTbl.FindKey({db::Value(CurrentSide), db::Value(std::string(line))})) return;
  const std::string column = CurrentText(AdsQueryTbl, "FIELDNAME");
  std::string target(cost_centre);
  std::string description;
  // The lookup goes by SettlementCostCentre, not by the cost_centre argument. The argument remains
  // the target when there is no setup text or only blanks.
  if (const auto mapped = CtrSetupText(SettlementCostCentre, "COSTCTR")) {
    description = CodeText("CST", SettlementCostCentre, "DESC").value_or("");
    if (!frame::AllTrim(*mapped).empty()) target = *mapped;
  }
  // The column comes from a setup table: only an amount column of the table itself is written.
  if (!UserMatrix(*this).HasField(column) || column.rfind("FIELD_NO", 0) != 0)
    throw BuildError("EXCELMAP column " + column + " is not an amount column of RP_HTRX");
  // A FIELDNAME of PERCENT does not pass the prefix test above, so money cannot end up in the
  // head-count column.
  AddToCostCentreRow(*this, target, description, column, amount);
}

// Counts heads as fractions: an employee split 60 and 40 adds 0.6 to one centre and 0.4 to the
// other, one head in total. It walks wwQueryHTRX as it stands, which must be open and supply
// gross_wage and NETT_WAGE.
void TDataGL1::AccumulateHeadcountShares() {
  db::Query& employees = wwQueryHTRX;
  UseIndex(wwTableCostTable, "EMPCODE;PERIOD;COST_CENTRE");
  for (employees.First(); !employees.Eof(); employees.Next()) {
    // An employee is left out only when both wages are zero; one of them is enough to count.
    if (employees.FieldByName("gross_wage").AsCurrency().IsZero() &&
        employees.FieldByName("NETT_WAGE").AsCurrency().IsZero()) {
      continue;
    }
    const std::string emp_code = CurrentText(employees, "empcode");
    // Two of the three index fields are given, so the seek lands on the employee's first row of
    // the period and the loop below runs on from there.
    if (!wwTableCostTable.FindKey({db::Value(emp_code), db::Value(RunPeriod)})) continue;
    for (; !wwTableCostTable.Eof(); wwTableCostTable.Next()) {
      // The index keeps the employee's rows of a period together, so the first row that differs
      // ends them.
      if (CurrentText(wwTableCostTable, "EMPCODE") != emp_code ||
          CurrentText(wwTableCostTable, "PERIOD") != RunPeriod)
        break;
      std::string cost_centre = CurrentText(wwTableCostTable, "cost_centre");
      const auto mapped = CtrSetupText(cost_centre, "COSTCTR");
      // Centres that map to the same setup text add up in one matrix row.
      if (mapped && !mapped->empty()) cost_centre = *mapped;
      const sys::Currency share =
          sys::Currency::FromDouble(wwTableCostTable.FieldByName("PERCENT").AsFloat() / 100.0);
      AddToCostCentreRow(*this, cost_centre, "", "PERCENT", share);
    }
  }
}

// Relies on the state set by BuildExcelMap: the map open on PAYITEM, the header and body tables on
// their seek indexes, and CategoryKey filled. A row that is already there keeps its ITEM and
// ITEMTYPE and has only its mark and GL data renewed.
void TDataGL1::UpsertExcelMapItem(std::string_view pay_item, std::string_view item,
                                  std::string_view item_type) {
  db::Table& map = AdsQueryTbl;
  if (map.FindKey({db::Value(std::string(pay_item))})) {
    map.Edit();
  } else {
    map.Append();
    map.SetField("PAYITEM", db::Value(std::string(pay_item)));
    map.SetField("ITEM", db::Value(std::string(item)));
    map.SetField("ITEMTYPE", db::Value(std::string(item_type)));
  }
  // BuildExcelMap blanks this mark on the rows it keeps, so afterwards a 1 shows that the item was
  // met in this build.
  map.SetField("ISVALUE", db::Value("1"));
  const auto take_header = [&](const std::string& side, const std::string& line) {
    // Without a header for the category, GLCODE and DEBIT_CREDIT keep what the row had before.
    if (!wwTableGLheader.FindKey({db::Value(side), db::Value(CategoryKey), db::Value(line)})) return;
    map.SetField("GLCODE", db::Value(CurrentText(wwTableGLheader, "GLCODE")));
    map.SetField("DEBIT_CREDIT", db::Value(side));
  };
  if (pay_item != "BO") {
    // On the body's index the credit row of an item set up on both sides comes first.
    if (AdsTable1.FindKey({db::Value(std::string(pay_item))})) {
      const std::string line = CurrentText(AdsTable1, "LINE");
      map.SetField("LINE", db::Value(line));
      take_header(CurrentText(AdsTable1, "DEBIT_CREDIT"), line);
    }
  } else {
    // BO is not looked up in the GL body; its line and its debit side are fixed.
    map.SetField("LINE", db::Value("BO"));
    take_header("D", "BO");
  }
  map.Post();
}

void TDataGL1::BuildExcelMap() {
  // UpsertExcelMapItem seeks the headers under this category.
  CategoryKey = "CST";
  UseIndex(wwTableGLheader, kGLHeaderIndex);
  UseIndex(AdsTable1, kGLBodyItemIndex);
  UseIndex(AdsQueryTbl, "PAYITEM");
  Reopen(wwTableGLheader);
  Reopen(AdsTable1);
  // Closed while plain SQL changes the table beneath it; opening it again below shows the
  // remaining rows.
  AdsQueryTbl.Close();
  {
    db::Query clear(Connection());
    // Rows with a RESV value survive from build to build; those with NULL or an empty text are
    // dropped and built anew.
    clear.SetSql("DELETE FROM EXCELMAP WHERE COALESCE(RESV, '') = ''");
    clear.ExecSQL();
    clear.SetSql("UPDATE EXCELMAP SET ISVALUE = ''");
    clear.ExecSQL();
  }
  AdsQueryTbl.Open();
  const std::string period = std::to_string(DataModule.CallerParams.Period);
  adsqryAW.Close();
  // Period 202403 gives YEAR 2024.
  adsqryAW.SetParam("YEAR", db::Value(period.substr(0, 4)));
  adsqryAW.SetParam("PERIOD", db::Value(period));
  for (adsqryAW.Open(); !adsqryAW.Eof(); adsqryAW.Next()) {
    // IS_FUND decides the group, where anything but N counts as CPFWAGE, and the sign decides the
    // type: above zero is A, zero or below is D.
    UpsertExcelMapItem(CurrentText(adsqryAW, "ALLOW_CODE"),
                       CurrentText(adsqryAW, "IS_FUND") == "N" ? "NONCPFWAGE" : "CPFWAGE",
                       adsqryAW.FieldByName("AMOUNT").AsCurrency() > sys::Currency() ? "A" : "D");
  }
  adsqryAW.Close();
  db::Query totals(Connection());
  totals.SetSql(
      "SELECT SUM(CPFEMPEE) AS CPFEMPEE, SUM(BASIC) AS BASIC, SUM(OTAMT) AS OTAMT, SUM(TOTAL_NPL) AS "
      "TOTAL_NPL, "
      "SUM(SHIFTAMT) AS SHIFTAMT, SUM(RESTAMT) AS RESTAMT, SUM(FWL) AS FWL, SUM(SDF) AS SDF, "
      "SUM(BANKAMT) AS BANKAMT, SUM(CHEQAMT) AS CHEQAMT, SUM(CASHAMT) AS CASHAMT FROM P_HTRX WHERE "
      "PERIOD=:PERIOD");
  totals.SetParam("PERIOD", db::Value(period));
  totals.Open();
  for (const FixedEntry& entry : FixedEntries()) {
    // The first character is tested: an empty text starts with the terminating zero, so the
    // condition is skipped for it.
    if (*entry.Company && RunState.CompanyCode != entry.Company) continue;
    if (*entry.Column && totals.FieldByName(entry.Column).AsCurrency().IsZero()) continue;
    UpsertExcelMapItem(entry.PayItem, entry.Item, entry.ItemType);
  }
  // The columns are numbered in this order. The loop writes only FIELDNAME and EXCEL_COL, which
  // are not index fields, so a row keeps its place while the table is walked.
  UseIndex(AdsQueryTbl, "ITEM;GLCODE;ITEMTYPE");
  int index = 0;
  for (AdsQueryTbl.First(); !AdsQueryTbl.Eof(); AdsQueryTbl.Next(), ++index) {
    AdsQueryTbl.Edit();
    // The PERCENT row keeps its name but still uses up a position. The third row gets FIELD_NO3
    // and column F; if it is the PERCENT row, it stands in F and FIELD_NO3 is not given out.
    if (CurrentText(AdsQueryTbl, "FIELDNAME") != "PERCENT")
      AdsQueryTbl.SetField("FIELDNAME", db::Value("FIELD_NO" + std::to_string(index + 1)));
    AdsQueryTbl.SetField("EXCEL_COL", db::Value(ExcelColumnLabel(index)));
    AdsQueryTbl.Post();
  }
  // Leaves the map on the index by which AddCostCentreMatrixAmount seeks.
  UseIndex(AdsQueryTbl, "DEBIT_CREDIT;LINE");
}

void TDataGL1::PostGiroCredits() {
  const std::string category = RunState.CompanyCode == "KY" ? "CST" : "NONE";
  adsqryTblCHEQTRX.Close();
  adsqryTblCHEQTRX.SetParam("PERIOD", db::Value(RunPeriod));
  adsqryTblCHEQTRX.Open();
  db::Query& q = wwQueryHTRX;
  // Replaces the text of the shared wwQueryHTRX. The new SELECT has no gross_wage, so
  // AccumulateHeadcountShares cannot work on this result.
  q.Close();
  q.Clear();
  q.Add(
      "SELECT EMPLOYEE.COST_CENTRE_CODE AS COST_CENTRE_CODE, EMPLOYEE.CATEGORY_CODE AS CATEGORY_CODE, "
      "P_HTRX.EMPCODE AS EMPCODE, P_HTRX.CYCLE AS CYCLE, SUM(NETT_WAGE) AS NETT_WAGE, "
      "SUM(BANKAMT) AS BANKAMT, SUM(CHEQAMT) AS CHEQAMT, SUM(CASHAMT) AS CASHAMT");
  q.Add("FROM P_HTRX, EMPLOYEE, EMPSERV");
  q.Add("WHERE (EMPLOYEE.EMP_NO = P_HTRX.EMPCODE) AND (P_HTRX.PERIOD = :PERIOD)");
  q.Add("  AND (EMPSERV.USERID = :USERID) AND (P_HTRX.EMPCODE = EMPSERV.EMP_NO)");
  const auto& caller = RunState.CallerParams;
  // The optional conditions extend the WHERE clause, so they must all be added before GROUP BY.
  const std::string filter =
      frame::EmployeeFilter(DataModule.CallerParams.HideWageMode, caller.CustomFilterSQL);
  if (!filter.empty()) q.Add(filter);
  const std::string run = PayRunCondition("P_HTRX.CYCLE", RunState.PeriodItem, RunState.CompanyCode);
  if (!run.empty()) q.Add(run);
  if (!caller.EmpFilterSQL.empty()) q.Add(caller.EmpFilterSQL);
  if (!caller.EmpFilterSQL2.empty()) q.Add(caller.EmpFilterSQL2);
  q.Add("GROUP BY EMPLOYEE.COST_CENTRE_CODE, EMPLOYEE.CATEGORY_CODE, P_HTRX.EMPCODE, P_HTRX.CYCLE");
  q.Add("ORDER BY P_HTRX.EMPCODE, P_HTRX.CYCLE");
  q.ClearParams();
  q.SetParam("PERIOD", db::Value(RunPeriod));
  q.SetParam("USERID", db::Value(caller.UserId));
  q.Open();
  UseIndex(wwTableGLheader, kGLHeaderIndex);
  UseIndex(wwTableGLline, "DEBIT_CREDIT;LINE");
  for (q.First(); !q.Eof(); q.Next()) {
    CurrentPayItem = "BANKAMT";
    CurrentEmpCode = CurrentText(q, "EMPCODE");
    // The side carries the sign and the amounts are passed as absolute values: a net wage of
    // -50.00 is handed on as 50.00 with side D. A net wage of zero also gives D.
    CurrentSide = q.FieldByName("NETT_WAGE").AsCurrency() > sys::Currency() ? "C" : "D";
    const std::string giro = CurrentText(q, "CYCLE") == "M" ? "MGIRO" : "EGIRO";
    for (const PaymentMode& mode : kPaymentModes) {
      // The account comes from the credit header even when CurrentSide is D. A payment mode
      // without such a header is skipped.
      if (!wwTableGLheader.FindKey({db::Value("C"), db::Value(category), db::Value(mode.Line)})) continue;
      // Moves GLLINE to the mode's line before posting; the result of the seek is not checked.
      wwTableGLline.FindKey({db::Value("C"), db::Value(mode.Line)});
      PostSettlementLine("", "", CurrentText(wwTableGLheader, "GLCODE"), giro,
                         q.FieldByName(mode.Column).AsCurrency().Abs());
    }
  }
}

}  // namespace glengine
