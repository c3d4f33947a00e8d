// Set-up of the line writer tests.
#include "glengine/writer_test_env.h"

#include "platform/db/query.h"

namespace enginetest {
namespace {

// The user must stay USERA, because Rows and Log below select on that name.
std::unique_ptr<EngineEnv> MakeEngine(db::Fixture& db, const std::string& company) {
  return std::make_unique<EngineEnv>(db, company, "USERA");
}

}  // namespace

// The ID row is inserted only if the fixtures have none for this company, so a company they
// already define is not doubled. The caller's rows come last and can therefore change or delete
// what the fixtures loaded.
WriterEnv::WriterEnv(const std::string& company, std::string_view rows, std::string_view summary_columns)
    : db(PayrollDb({"company", "mapping", "line_writer"},
                   "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) SELECT '" + company + "', 'ID', '" +
                       company + "' WHERE NOT EXISTS (SELECT 1 FROM GLPARA WHERE CODE = '" + company +
                       "' AND \"KEY\" = 'ID');\n" + std::string(rows))),
      engine(MakeEngine(*db, company)),
      env(*engine) {
  ctrsetup = std::make_unique<db::Table>(connection(), "CTRSETUP");
  ctrsetup->SetIndexFields("CODE");
  ctrsetup->Open();
  // The state receives a plain pointer; WriterEnv keeps the ownership, so the table must stay
  // alive while the engine uses it.
  env.state.CostCentreTable = ctrsetup.get();
  auto& d = env.MakeDataModule();
  // Columns given first win over the defaults of the same name.
  std::string select = "SELECT ";
  if (!summary_columns.empty()) select += std::string(summary_columns) + ", ";
  select +=
      "'ACME' AS COMPANY_CODE, 'S1' AS SECTION_CODE, 'E1' AS EMPCODE, 'CC9' AS cost_centre_code, "
      "'DEP1' AS DEPARTMENT_CODE, 'DIV1' AS DIVISION_CODE, 'BR1' AS BRANCH_CODE, 'CAT1' AS CATEGORY_CODE, "
      "'CL1' AS CLASSIFICATION_CODE, '' AS costcente, '' AS buz_type_new, '' AS Fcurr_code, 0 AS CPFWAGE";
  // The select has no FROM, so it yields exactly one row of constants. Its centre CC9 differs from
  // the CC1 of the cost table, which lets a test tell the two sources apart.
  d.wwQueryHTRX.SetSql(select);
  d.wwQueryHTRX.Open();
  d.CurrentEmpCode = "E1";
  d.RunPeriod = "201210";
  d.CategoryKey = "OFFICE";
  d.wwTableCostTable.FindKey({db::Value("E1"), db::Value("201210"), db::Value("CC1")});
  d.wwTableEmp.FindKey({db::Value("E1")});
  OnLine("D", "SAL");
}

// The index has to be set before the search, because the two key values are matched against its
// two fields.
void WriterEnv::OnLine(const char* side, const char* line) {
  auto& d = data();
  d.wwTableGLline.SetIndexFields("DEBIT_CREDIT;LINE");
  d.wwTableGLline.FindKey({db::Value(side), db::Value(line)});
  d.CurrentSide = side;
}

// "GLLINE,AMOUNT" becomes COALESCE(GLLINE, '') || '|' || printf('%.4f', AMOUNT). The COALESCE is
// needed because one NULL would turn the whole joined text into NULL.
std::string WriterEnv::Rows(std::string_view columns, std::string_view table) {
  std::string expr;
  size_t start = 0;
  // The last column has no comma after it: its end is set to the text's length, and the start then
  // passes that length and ends the loop.
  while (start <= columns.size()) {
    size_t end = columns.find(',', start);
    if (end == std::string_view::npos) end = columns.size();
    std::string column(columns.substr(start, end - start));
    if (!expr.empty()) expr += " || '|' || ";
    expr += column == "AMOUNT" ? "printf('%.4f', AMOUNT)" : "COALESCE(" + column + ", '')";
    start = end + 1;
  }
  return Column(connection(), "SELECT " + expr + " AS V FROM " + std::string(table) +
                                  " WHERE USERID = 'USERA' ORDER BY rowid");
}

std::string WriterEnv::Log() {
  return Column(connection(), "SELECT MSG AS V FROM ERRORLOG WHERE USERID = 'USERA' ORDER BY rowid");
}

void WriterEnv::AddRows(std::string_view sql) {
  connection().ExecScript(sql);
  auto& d = data();
  for (db::Dataset* table :
       {static_cast<db::Dataset*>(&d.wwTableGLCOST), static_cast<db::Dataset*>(&d.wwTaBleGLcost3)}) {
    // Open tables are closed and opened again so that they read the new rows; a table that is not
    // open stays that way.
    if (!table->Active()) continue;
    table->Close();
    table->Open();
  }
}

}  // namespace enginetest
