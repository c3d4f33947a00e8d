// The GL listing: JOURNAL.xls from the example template (tests/fixtures/glexport/gl_listing_template.xlsx)
// read back by xlrd, the report parameters and folders of the edge cases, and the summary template of KY.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "frame/data_module.h"
#include "frame/secrets.h"
#include "glengine/core/run_state.h"
#include "glexport/form_glpivot.h"
#include "platform/db/fixture.h"
#include "platform/db/table.h"
#include "platform/sys/date.h"
#include "platform/workbook/oracle.h"
#include "support/test_paths.h"

namespace {

using glexport::TFormGLPivot;

// Company ACME (folder name "A/B\C Pte"), April 2012; journal lines of the run user U1 and of U2.
constexpr const char* kRows = R"sql(
INSERT INTO PAYPARA1 ("YEAR", COMPANY) VALUES ('2012', 'A/B\C Pte');
INSERT INTO GLCOST (USERID, EMPCODE, GLCODE, GLDESC, DEBIT, CREDIT, AMOUNT) VALUES
  ('U1', 'E2', '6000', 'Salary', 1500.5, 0, 1500.5),
  ('U1', 'E1', '6000', 'Salary', 1000, 0, 1000),
  ('U1', 'E3', '2100', 'Net pay', 0, 2500.5, -2500.5),
  ('U2', 'E9', '6000', 'Salary', 777, 0, 777);
)sql";

// Holds what one listing run needs, in a temporary folder. Members are destroyed in reverse order:
// the data module with its connection goes before the database, the guard before the secrets it
// points to, and the folder last, so keep this order. Forms from Form() are given the state and
// the data module, so let them go before this object.
class PivotEnv {
 public:
  // The initialisers put the passwords in force before the body builds the database and connects
  // to it.
  explicit PivotEnv(const std::string& rows_sql, std::string category = "Staff")
      : secrets(frame::Secrets::FromValues({{"DB_PASSWORD", "Db-Pass-1"}, {"TABLE_PASSWORD", "Tbl-Pass-2"}})),
        secrets_guard(&secrets) {
    // The rows of the test run after the shared ones, in one script, so they can add to them; an
    // empty string adds nothing.
    database = db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema", std::string(kRows) + rows_sql);
    data_module = std::make_unique<frame::TDataModule1>(frame::DataModuleOptions{dir / "VARDO.Ini"});
    data_module->AdsConnection1.SetConnectPath(database->folder().string());
    data_module->AdsConnection1.Connect();
    data_module->CompanyCode = "ACME";
    data_module->GLCategoryValue = std::move(category);
    data_module->YearText = "2012";
    // Period 2012, 4 gives "April2012" in the title and 201204 in the journal folder; user U1
    // decides which GLCOST lines are listed.
    glengine::TGLRunStateBuilder().Company("ACME").Period(2012, 4).User("U1").FillInto(state);
    // The {{COMPANY}} mark of the KY and KAF templates is filled with this name, not with the
    // company name of PAYPARA1.
    state.CallerParams.SystemName = "Payroll SG";
    std::filesystem::create_directories(dir / "prog/RPT");
    std::filesystem::create_directories(dir / "c");  // the drive C: of the stored paths
    std::filesystem::copy_file(testsupport::SourceDir() / "tests/fixtures/glexport/gl_listing_template.xlsx",
                               dir / "prog/RPT/listing.xlsx");
  }
  // Each call makes a new form, so Params and OutputPath of an earlier listing are not carried
  // over, while the database and the files are. Drives turns a stored path such as C:\TEMPL into
  // dir/c/TEMPL.
  std::unique_ptr<TFormGLPivot> Form() {
    auto form = std::make_unique<TFormGLPivot>(state, *data_module);
    form->ProgramFolder = dir / "prog";
    form->Drives = {{'C', (dir / "c").string()}};
    return form;
  }
  // The company 'A/B\C Pte' loses its slash and backslash and becomes "ABC Pte"; year 2012 and
  // month 4 give 201204. The name ends in .xls even when the template is an .xlsx.
  std::filesystem::path Journal() const { return dir / "c/REPORTS/ABC Pte/201204/JOURNAL.xls"; }

  testsupport::TempDir dir;
  frame::Secrets secrets;
  frame::ScopedSecrets secrets_guard;
  std::unique_ptr<db::Fixture> database;
  std::unique_ptr<frame::TDataModule1> data_module;
  glengine::TGLRunState state;
};

// BUSSID is stored for OTHER, not for ACME, so the listing of ACME must show NONE in its place.
constexpr const char* kGlpara = R"sql(
INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES
  ('ACME', 'DOC', '30/04/2012'), ('ACME', 'CURR', 'USD'), ('ACME', 'REF', 'PAY-APR'),
  ('ACME', 'SA', 'SA9'), ('ACME', 'COMID', 'C01'), ('OTHER', 'BUSSID', 'B77');
)sql";

// E2 is inserted before E1 but listed after it, and E3 comes last despite its lower GL code: the
// order is by employee. The 777 of U2 stays out, so the debits are 1000 + 1500.5 = 2500.5, equal
// to the one credit, and the difference is 0.
TEST(GLListing, TheRunUsersLinesFillTheTemplateReadBackByXlrd) {
  PivotEnv env(kGlpara);
  env.Form()->ExportGLListing("ACME", "listing.xlsx");
  // The script numbers rows from 1 as the sheet does and skips empty ones, which is why 5 and 11
  // are missing from the expected text.
  EXPECT_EQ(wbtest::Python(R"py(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_name("Pivot")
for r in range(s.nrows):
    row = [repr(v) for v in s.row_values(r) if v != ""]
    if row:
        print(r + 1, " ".join(row))
)py",
                           {env.Journal().string()}),
            "1 'GL Listing for Staff  April2012'\n"
            "2 'Document date 30.04.2012, reference PAY-APR, payroll reference PAY-APR'\n"
            "3 '20120430,USD, CR(-2500.50) ,DR(-2500.50)'\n"
            "4 'USD / SA9 / C01 / NONE'\n"
            "6 'Employee' 'GL code' 'Description' 'Debit' 'Credit'\n"
            "7 'E1' '6000' 'Salary' 1000.0 0.0\n"
            "8 'E2' '6000' 'Salary' 1500.5 0.0\n"
            "9 'E3' '2100' 'Net pay' 0.0 2500.5\n"
            "10 'Total' 2500.5 2500.5\n"
            "12 'Difference' 0.0\n");
}

TEST(GLListing, EdgeCasesOfParametersAndFolders) {
  struct Case {
    const char* what;
    std::string glpara;
    std::string category;
    std::function<void(PivotEnv&, TFormGLPivot&)> check;
  };
  // The title puts one blank before the category and two after it, so an empty category leaves
  // three blanks in a row.
  const std::vector<Case> cases = {
      {"no DOC: the zero date", "", "Staff",
       [](PivotEnv&, TFormGLPivot& f) {
         // Without a DOC row the date is day zero, 30 December 1899; DESC writes the same day as
         // 18991230.
         EXPECT_EQ(f.Params["DocumentDate"], "30.12.1899");
         EXPECT_EQ(f.Params["DESC"], "18991230,SGD, CR(-2500.50) ,DR(-2500.50)");  // no CURR: SGD
         EXPECT_EQ(f.Params["Reference"], "Ref");
         EXPECT_EQ(f.Params["PAYROLLREF"], "NONE");
       }},
      {"empty category", "", "",
       [](PivotEnv&, TFormGLPivot& f) { EXPECT_EQ(f.Params["TITLE"], "GL Listing for   April2012"); }},
      {"slash and backslash leave the company folder", "", "Staff",
       [](PivotEnv& env, TFormGLPivot& f) {
         EXPECT_EQ(f.OutputPath, env.Journal());
         EXPECT_TRUE(std::filesystem::exists(env.Journal()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty glpara must give no statement at all, because VALUES without a row is not valid
    // SQL.
    PivotEnv env(
        c.glpara.empty() ? "" : "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES " + c.glpara + ";",
        c.category);
    // The form is kept in a variable because the checks read its Params and OutputPath after the
    // export.
    auto form = env.Form();
    form->ExportGLListing("ACME", "listing.xlsx");
    c.check(env, *form);
  }
}

// Sums ending in half a cent (2500.625 is exact in binary): printf's half-to-even wrote 2500.62.
TEST(GLListing, TotalsRoundHalfCentsAwayFromZeroLikeEveryOtherAmount) {
  // Each side gains 0.125, so both totals become 2500.5 + 0.125 = 2500.625 and must be written as
  // 2500.63.
  PivotEnv env(
      "INSERT INTO GLCOST (USERID, EMPCODE, GLCODE, GLDESC, DEBIT, CREDIT, AMOUNT) VALUES "
      "('U1', 'E4', '6000', 'Bonus', 0.125, 0, 0.125), ('U1', 'E5', '2100', 'Net pay', 0, 0.125, -0.125);");
  auto form = env.Form();
  form->ExportGLListing("ACME", "listing.xlsx");
  EXPECT_EQ(form->Params["DESC"], "18991230,SGD, CR(-2500.63) ,DR(-2500.63)");
}

TEST(GLListing, AnEarlierJournalIsReplacedAndFailuresNameTheirCause) {
  PivotEnv env("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'DOC', '31/13/2012');");
  // An output stream does not create folders, so the folder must exist before the earlier file can
  // be written.
  std::filesystem::create_directories(env.Journal().parent_path());
  std::ofstream(env.Journal()) << "an earlier journal";
  // A DOC that is no date stops the listing with the conversion error; the earlier file stays.
  try {
    env.Form()->ExportGLListing("ACME", "listing.xlsx");
    ADD_FAILURE() << "no error";
  } catch (const sys::ConvertError& e) {
    EXPECT_STREQ(e.what(), "'31/13/2012' is not a valid date");
  }
  {
    // The inner block closes this stream before a later listing replaces the file.
    std::ifstream kept(env.Journal());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an earlier journal");
  }
  // GLPARA holds just the bad DOC row, so deleting the current row after Open leaves the table
  // empty, and the next listing runs with the zero date.
  db::Table glpara(env.data_module->AdsConnection1, "GLPARA");
  glpara.Open();
  glpara.Delete();
  env.Form()->ExportGLListing("ACME", "listing.xlsx");
  // The file was plain text before, so finding the sheet Pivot in it proves that the listing
  // replaced it.
  EXPECT_NE(wbtest::XlrdDump(env.Journal()).find("sheet Pivot"), std::string::npos);
  // A template that cannot be read, or does not follow the convention: the error names the file.
  workbook::Workbook no_pivot;
  no_pivot.AddSheet("Sheet1");
  no_pivot.Save(env.dir / "prog/RPT/nopivot.xls", workbook::SaveFormat::kXls);
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"missing.xlsx", "Cannot open " + (env.dir / "prog/RPT/missing.xlsx").string() + ": "},
      {"nopivot.xls", "The template " + (env.dir / "prog/RPT/nopivot.xls").string() +
                          " cannot be filled: the template has no sheet \"Pivot\""}};
  for (const auto& [name, error] : bad) {
    try {
      env.Form()->ExportGLListing("ACME", name);
      ADD_FAILURE() << name << ": no error";
    } catch (const workbook::Error& e) {
      // Just the start of the message is compared, because the reason after "Cannot open ...: " is
      // not fixed by this test.
      EXPECT_EQ(std::string(e.what()).substr(0, error.size()), error);
    }
  }
  // The journal of the listing that worked is still there.
  EXPECT_NE(wbtest::XlrdDump(env.Journal()).find("sheet Pivot"), std::string::npos);
}

// KY: EXCELMAP joined with GLLINE gives the template's columns; RP_HTRX rows fill it.
constexpr const char* kSummaryRows = R"sql(
INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('ACME', 'TEMP', 'C:\TEMPL');
INSERT INTO GLLINE (DEBIT_CREDIT, "LINE", "DESC") VALUES ('D', 'L1', 'Basic pay'), ('D', 'L2', 'Overtime');
INSERT INTO EXCELMAP ("LINE", DEBIT_CREDIT, GLCODE, FIELDNAME, EXCEL_COL) VALUES
  ('L1', 'D', '6000', 'FIELD_NO1', 'C'), ('L2', 'D', '6100', 'FIELD_NO2', 'D'), ('L9', 'D', '6900', 'FIELD_NO9', 'E');
INSERT INTO RP_HTRX (COSTCENTE, CATEGORY, FIELD_NO1, FIELD_NO2) VALUES
  ('CC2', 'B', 20, 2), ('CC1', 'A', 10, 1);
)sql";

// Rows and columns count from 0 here, so (8, 0) is A9. SourceRange takes in that detail row and
// row 10 below it, where the KY run puts its SUM cells.
void WriteSummaryBase(const std::filesystem::path& path) {
  workbook::Workbook book;
  workbook::Sheet& pivot = book.AddSheet("Pivot");
  pivot.SetText(0, 0, "{{COMPANY}}");
  pivot.SetText(8, 0, "=qryAll_COSTCENTE");
  book.DefineName("SourceRange", 0, workbook::ParseRange("A9:A10"));
  book.AddSheet("Notes");
  book.Save(path, workbook::SaveFormat::kXls);
}

// The RP_HTRX rows carry their user U1 (a schema without the column gets it here), and another user's row
// is added, which no listing shows.
void GiveRowsTheirUser(PivotEnv& env) {
  // WHERE 1=0 returns no rows but still the column list, which is enough to ask for USERID. The
  // query is closed before the table is altered.
  db::Query columns(env.data_module->AdsConnection1);
  columns.SetSql("SELECT * FROM RP_HTRX WHERE 1=0");
  columns.Open();
  const bool has_user = columns.HasField("USERID");
  columns.Close();
  db::Query sql(env.data_module->AdsConnection1);
  if (!has_user) {
    sql.SetSql("ALTER TABLE RP_HTRX ADD COLUMN USERID CHAR(8) NOT NULL DEFAULT ''");
    sql.ExecSQL();
  }
  // The order matters: the UPDATE hands the rows present so far to U1, and if the row of U2 were
  // inserted first it would become U1's too. Call this after the test's own RP_HTRX rows are in.
  sql.SetSql(
      "UPDATE RP_HTRX SET USERID = 'U1'; "
      "INSERT INTO RP_HTRX (USERID, COSTCENTE, CATEGORY, FIELD_NO1, FIELD_NO2) VALUES ('U2', 'CC0', 'A', 5, "
      "5)");
  sql.ExecSQL();
}

// L9 is in EXCELMAP but not in GLLINE, so the join drops it and column E stays empty. CC2 is
// inserted first, yet CC1 must be listed first, and the CC0 row of U2 must not appear.
TEST(GLListing, KyBuildsItsTemplateFromTheColumnMapEachRun) {
  PivotEnv env(kSummaryRows);
  GiveRowsTheirUser(env);
  WriteSummaryBase(env.dir / "prog/RPT/ky.xls");
  std::filesystem::create_directories(env.dir / "c/TEMPL");
  env.Form()->ExportGLListing("KY", "ky.xls");
  const auto summary = env.dir / "c/TEMPL/KY_EXCEL.XLS";
  // Prints each filled cell with its value and the marks "wrap" and "double". The letters come
  // from "ABCDE", so a filled cell beyond column E would stop the script.
  const std::string cells = R"py(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = book.sheet_by_index(0)
for r in range(s.nrows):
    for c in range(s.ncols):
        cell = s.cell(r, c)
        if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
            continue
        xf = book.xf_list[cell.xf_index]
        extra = " wrap" if xf.alignment.text_wrapped else ""
        if xf.border.top_line_style == 6 and xf.border.bottom_line_style == 6:
            extra += " double"
        print("%s%d %r%s" % ("ABCDE"[c], r + 1, cell.value, extra))
)py";
  EXPECT_EQ(wbtest::Python(cells, {summary.string()}),
            "A1 '{{COMPANY}}'\n"
            "C7 '6000' wrap\nD7 '6100' wrap\n"
            "C8 'Basic pay' wrap\nD8 'Overtime' wrap\n"
            "A9 '=qryAll_COSTCENTE'\nC9 '=qryAll_FIELD_NO1'\nD9 '=qryAll_FIELD_NO2'\n"
            "C10 'SUM' double\nD10 'SUM' double\n");
  // Two records fill rows 9 and 10 and push the SUM row of the template from 10 to 11, with 10 +
  // 20 = 30 in C and 1 + 2 = 3 in D.
  EXPECT_EQ(wbtest::Python(cells, {env.Journal().string()}),
            "A1 'Payroll SG'\n"
            "C7 '6000' wrap\nD7 '6100' wrap\n"
            "C8 'Basic pay' wrap\nD8 'Overtime' wrap\n"
            "A9 'CC1'\nC9 10.0\nD9 1.0\n"
            "A10 'CC2'\nC10 20.0\nD10 2.0\n"
            "C11 30.0 double\nD11 3.0 double\n");
  // The second run starts again from the dialog's template: a column taken out of the map is gone.
  db::Query drop(env.data_module->AdsConnection1);
  // FIELD_NO2 was the source of column D. If the second run built on KY_EXCEL.XLS of the first,
  // the old D cells would still be there.
  drop.SetSql("DELETE FROM EXCELMAP WHERE FIELDNAME = 'FIELD_NO2'");
  drop.ExecSQL();
  env.Form()->ExportGLListing("KY", "ky.xls");
  EXPECT_EQ(wbtest::Python(cells, {summary.string()}),
            "A1 '{{COMPANY}}'\n"
            "C7 '6000' wrap\nC8 'Basic pay' wrap\n"
            "A9 '=qryAll_COSTCENTE'\nC9 '=qryAll_FIELD_NO1'\nC10 'SUM' double\n");
}

// The added row is inserted last but has category '0', which sorts before 'A', so 1000 must come
// ahead of 10 within CC1. CC2 follows with 20, and the total is 1030.
TEST(GLListing, KafListsByCostCentreThenCategory) {
  PivotEnv env(std::string(kSummaryRows) +
               "INSERT INTO RP_HTRX (COSTCENTE, CATEGORY, FIELD_NO1) VALUES ('CC1', '0', 1000);");
  GiveRowsTheirUser(env);
  WriteSummaryBase(env.dir / "prog/RPT/kaf.xls");
  std::filesystem::create_directories(env.dir / "c/TEMPL");
  env.Form()->ExportGLListing("KAF", "kaf.xls");
  EXPECT_EQ(wbtest::Python(R"py(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_name("Pivot")
print(s.cell_value(0, 0), [s.cell_value(r, 2) for r in range(8, 12)])
)py",
                           {env.Journal().string()}),
            "Payroll SG [1000.0, 10.0, 20.0, 1030.0]\n");
}

}  // namespace
