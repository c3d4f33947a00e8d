// The P_HIST3 passes: the occupation head-count matrix, the company/cost-centre amounts of the "TCPF"
// line and the second journal built from them in GLCOST2.
#include <string>
#include <vector>

#include "frame/dates.h"
#include "frame/strings.h"
#include "frame/work_matrix.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/work_tables.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

namespace glengine {

namespace {

// Takes the place of a department or a category in a total cell: as category it totals a job class
// over its cost centres, as department it totals a cost centre over its job classes.
constexpr const char* kAllRows = "#01";

// The matrix department of a company code: its first three characters, a shorter code padded with '0'.
std::string MatrixDepartment(std::string_view code) {
  // Codes that agree in their first three characters share one department: "ADM1" and "ADM2" both
  // become "ADM", while "7" becomes "007".
  return code.size() > 2 ? std::string(code.substr(0, 3)) : frame::PadL(code, 3, '0');
}

// The run's copy of P_HIST3 holds only the user's rows; the marker rows it rewrites must leave the
// shared table as well, or publishing would add them to the previous run's.
void DeleteSharedMarkerRows(db::Connection& connection) {
  db::Query query(connection);
  // The main. prefix picks the shared table; the plain name used elsewhere here reaches the run's
  // own copy.
  query.SetSql("DELETE FROM main.P_HIST3 WHERE USERID = :USERID");
  query.SetParam("USERID", db::Value(frame::SharedRowsMarkerUser()));
  query.ExecSQL();
}

}  // namespace

// Stores under the shortened department, with "NONE" as category and the cost centre as a fourth
// key. BuildSecondJournal later reads these rows by user and department, so its templates must
// name departments in the three-character form.
void TDataGL1::AddHist3Amount(std::string_view cst_code, std::string_view dept_code, sys::Currency amount) {
  db::Table matrix(Connection(), "P_HIST3");
  frame::AddToWorkMatrixCell(
      matrix, {RunUserId(), MatrixDepartment(dept_code), "NONE", std::string(cst_code)}, "COL_VAL1", amount);
}

// Clears the user's rows first, so amounts put there by AddHist3Amount do not survive this pass.
// Each employee with a gross wage then adds one to three head-count cells and leaves one detail
// row under the marker user.
void TDataGL1::BuildOccupationMatrix() {
  frame::DeleteWorkMatrixRows(Connection(), RunUserId(), frame::MatrixRows::kUserAndMarker);
  DeleteSharedMarkerRows(Connection());
  const std::string marker = frame::SharedRowsMarkerUser();
  db::Table matrix(Connection(), "P_HIST3");
  UseIndex(wwTableCostTable, "EMPCODE;PERIOD;COST_CENTRE");
  db::Query& employees = wwQueryHTRX;
  for (employees.First(); !employees.Eof(); employees.Next()) {
    // Only a wage of exactly zero leaves an employee out; a negative one still counts.
    if (employees.FieldByName("gross_wage").AsCurrency() == sys::Currency()) continue;
    const std::string emp_code = CurrentText(employees, "empcode");
    if (!wwTableCostTable.FindKey({db::Value(emp_code), db::Value(RunPeriod)}))
      throw BuildError("Employee# " + emp_code + " Unable to locate cost centre! ");
    const std::string cost_centre = CurrentText(wwTableCostTable, "cost_centre");
    const std::string occupation = CurrentText(employees, "OCCUPATION_CODE");
    // A code that is not found and one with a blank class both end in the error below.
    const std::string job_class = CodeText("OCU", occupation, "N3CLAIM").value_or("");
    if (job_class.empty())
      throw BuildError("OCCUPATION : " + occupation + " Invalid blank Classification code!");
    // An employee of class "A" in centre "100" adds 1 to (A, 100), (A, #01) and (#01, 100). There
    // is no (#01, #01) cell, and summing all cells would count each head three times.
    for (const auto& [dept, cat] :
         {std::pair{job_class, cost_centre}, std::pair{job_class, std::string(kAllRows)},
          std::pair{std::string(kAllRows), cost_centre}}) {
      frame::AddToWorkMatrixCell(matrix, {RunUserId(), dept, cat}, "COL_VAL1", sys::Currency::FromUnits(1));
    }
    matrix.Append();
    matrix.SetField("USERID", db::Value(marker));
    matrix.SetField("DEPT_CODE", db::Value(job_class));
    // Here the category is the occupation and the cost centre goes to CST_CODE, unlike the
    // head-count cells, which hold the cost centre as category.
    matrix.SetField("CAT_CODE", db::Value(occupation));
    matrix.SetField("CST_CODE", db::Value(cost_centre));
    matrix.SetField("EMP_CODE", db::Value(emp_code));
    if (SeekEmployee(emp_code)) matrix.SetField("EMP_NAME", db::Value(CurrentText(wwTableEmp, "EMP_NAME")));
    matrix.Post();
  }
}

namespace {

struct SecondJournalLine {
  std::string CostCentre;
  std::string Department;
  sys::Currency Amount;
  // When empty, the template's GLCODE is written to CHAR2 instead.
  std::string Char2;
};

// A null department sums all the user's rows. Without GROUP BY the sum yields one row even when
// nothing matches, so no Eof test is needed.
sys::Currency MatrixSum(db::Connection& connection, const std::string& user, const std::string* department) {
  db::Query query(connection);
  query.SetSql(std::string("select sum(COL_VAL1) as COL_VAL1 FROM P_HIST3 WHERE USERID=:USERID") +
               (department ? " AND DEPT_CODE=:DEPT_CODE" : ""));
  query.SetParam("USERID", db::Value(user));
  if (department) query.SetParam("DEPT_CODE", db::Value(*department));
  query.Open();
  return query.FieldByName("COL_VAL1").AsCurrency();
}

// The user's matrix rows whose department is (equal) or is not (!equal) the given one, in table order.
std::vector<SecondJournalLine> MatrixRowsOf(db::Connection& connection, const std::string& user,
                                            const std::string& department, bool equal) {
  db::Query query(connection);
  query.SetSql(
      std::string("select DEPT_CODE,CST_CODE,COL_VAL1 FROM P_HIST3 WHERE USERID=:USERID AND DEPT_CODE") +
      (equal ? "=" : "<>") + ":DEPT_CODE ORDER BY rowid");
  query.SetParam("USERID", db::Value(user));
  query.SetParam("DEPT_CODE", db::Value(department));
  std::vector<SecondJournalLine> rows;
  for (query.Open(); !query.Eof(); query.Next()) {
    rows.push_back({query.FieldByName("CST_CODE").AsString(), query.FieldByName("DEPT_CODE").AsString(),
                    query.FieldByName("COL_VAL1").AsCurrency(), ""});
  }
  return rows;
}

}  // namespace

// Replaces the user's GLCOST2 rows, working through five template groups in order; the amounts
// come from P_HIST3, which must be filled beforehand.
void TDataGL1::BuildSecondJournal() {
  DeleteUserRows({Connection(), "GLCOST2", RunUserId()});
  const auto& caller = DataModule.CallerParams;
  // March 2005 gives " - MAR 05"; the padding keeps the year at two digits.
  const std::string suffix = " - " + frame::MonthAbbrUpper(caller.Month) + " " +
                             frame::PadL(std::to_string(caller.Year % 100), 2, '0');
  db::Table journal(Connection(), "GLCOST2");
  journal.Open();
  db::Query& templates = wwTableGL1;
  // Reads the template's current row at the moment of the call, so a line must be written before
  // the template moves on.
  const auto text = [&](const char* column) { return CurrentText(templates, column); };
  const auto write = [&](const SecondJournalLine& line) {
    journal.Append();
    const auto put = [&](const char* column, const db::Value& value) {
      // Columns the table lacks are skipped without an error, and so is a mistyped name.
      if (journal.HasField(column)) journal.SetField(column, value);
    };
    put("USERID", db::Value(RunUserId()));
    put("DEBIT_CREDIT", db::Value(text("DEBIT_CREDIT")));
    put("GLCODE", db::Value(text("GLCODE")));
    put("POSTINGKEY", db::Value(text("POSTING_KEY")));
    put("ASSIGNMENT", db::Value(text("HEADER")));
    put("ITEMTEXT", db::Value(text("ITEMTEXT") + suffix));
    put("CHAR1", db::Value("00000000"));
    put("CHAR2", db::Value(line.Char2.empty() ? text("GLCODE") : line.Char2));
    put("COST_CENTRE", db::Value(line.CostCentre));
    put("DEPARTMENT", db::Value(line.Department));
    put("AMOUNT", db::Value(line.Amount));
    journal.Post();
  };
  const std::string& user = RunUserId();
  for (const char* group : {"1", "2", "3", "4", "5"}) {
    templates.Close();
    templates.SetParam("LINE", db::Value(group));
    templates.Open();
    const std::string g(group);
    // Groups 1, 2 and 5 take their first template row, or empty values when there is none.
    const bool first_only = g == "1" || g == "2" || g == "5";
    if (!first_only && templates.Eof()) continue;
    // The body runs before any Eof test, which lets groups 1, 2 and 5 work without a template row.
    do {
      if (g == "1") {
        const sys::Currency total = MatrixSum(Connection(), user, nullptr);
        if (total != sys::Currency()) write({text("cost_centre"), text("DEPT"), total, ""});
      } else if (g == "2") {
        // Rows are copied one to one with their own cost centre and department, zero amounts
        // included, whereas groups 1, 3 and 4 drop a zero sum.
        for (const auto& row : MatrixRowsOf(Connection(), user, text("DEPT"), true)) write(row);
      } else if (g == "3" || g == "4") {
        // Group 3 sums the department it posts to; group 4 moves a sum. With SOURCE_DEPT "ADM"
        // holding 300.00 and 200.00 and DEPT "FIN", one line of 500.00 goes to "FIN".
        const std::string source = text(g == "3" ? "DEPT" : "SOURCE_DEPT");
        const sys::Currency sum = MatrixSum(Connection(), user, &source);
        if (sum != sys::Currency())
          write({text("cost_centre"), text("DEPT"), sum, g == "4" ? text("PROFIT_CENTER") : ""});
      } else {
        // Takes the rows of every department but the source one and keeps their own centre and
        // department; only CHAR2 comes from the template.
        for (auto row : MatrixRowsOf(Connection(), user, text("SOURCE_DEPT"), false)) {
          row.Char2 = text("PROFIT_CENTER");
          write(row);
        }
      }
      if (first_only || templates.Eof()) break;
      templates.Next();
    } while (!templates.Eof());
  }
  templates.Close();
  // The module's own GLCOST2 table would still show the rows just deleted.
  if (wwTaBleGLcost3.Active()) {
    wwTaBleGLcost3.Close();
    wwTaBleGLcost3.Open();
  }
}

}  // namespace glengine
