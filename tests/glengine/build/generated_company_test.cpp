// The general build on a generated company: its journal per account and side is the one the generator
// computes from the payroll rows, and it balances.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "company_gen.h"
#include "frame/progress.h"
#include "frame/work_matrix.h"
#include "glengine/build/build_choice.h"
#include "glengine/core/data_module.h"
#include "glengine/engine_test_util.h"
#include "platform/report/preview.h"
#include "platform/ui/progress.h"
#include "platform/workbook/workbook.h"
#include "utilities/form_read_file.h"

namespace {

using glengine::TDataGL1;

// Two decimals from the exact amount (the generator's figures are whole cents).
std::string TwoDecimals(sys::Currency amount) {
  const int64_t cents = amount.Raw() / 100;
  const int64_t whole = std::llabs(cents) / 100;
  const int64_t rest = std::llabs(cents) % 100;
  return std::string(cents < 0 ? "-" : "") + std::to_string(whole) + "." + (rest < 10 ? "0" : "") +
         std::to_string(rest);
}

std::string ExpectedLines(const gen::ExpectedJournal& journal) {
  std::string out;
  const auto add = [&](const std::string& line) { out += (out.empty() ? "" : "|") + line; };
  for (const gen::ExpectedAccount& a : journal.accounts) {
    // Sides in the order of the journal query: 'C' before 'D'.
    if (!a.credit.IsZero()) add(a.glcode + " C " + TwoDecimals(a.credit));
    if (!a.debit.IsZero()) add(a.glcode + " D " + TwoDecimals(a.debit));
  }
  return out;
}

class GeneratedCompanyBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    frame::FormMsg = &progress_;
    report::SetScriptedPreviewFolder(pdf_dir_.path().string());
  }
  void TearDown() override { frame::FormMsg = nullptr; }

  // Runs the general build as the dialog does on the generated company and compares its journal per
  // account and side, its totals and its error log with the generator's; then gives the connection to check.
  void ExpectTheGeneratorsJournal(const gen::CompanyOptions& options, const gen::CompanySummary& summary,
                                  const std::function<void(db::Connection&)>& check = {}) {
    enginetest::EngineEnv env(dir_.path(), options.company, options.user, 2024, 3);
    auto& d = env.MakeDataModule();
    glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
    const auto status = d.RunPayrollJournal();
    ASSERT_EQ(status.Outcome, TDataGL1::BuildOutcome::kDone) << status.Message;

    db::Connection& c = env.data_module->AdsConnection1;
    EXPECT_EQ(enginetest::JournalByAccount(c, options.user), ExpectedLines(summary.journal));
    EXPECT_EQ(
        enginetest::JournalTotals(c, options.user),
        TwoDecimals(summary.journal.total_debit) + "/" + TwoDecimals(summary.journal.total_credit) + "/0");
    EXPECT_EQ(summary.journal.total_debit, summary.journal.total_credit);
    EXPECT_EQ(enginetest::Column(c, "SELECT MSG AS V FROM ERRORLOG WHERE USERID = '" + options.user + "'"),
              "");
    // No money on an empty account or on one the GL code table does not know: an account a client's rule
    // composes starts with a known one (a cost-centre suffix), is the head of one (the first segment of a
    // composite code), or is a cost centre's own account.
    EXPECT_EQ(
        enginetest::Column(
            c,
            "SELECT DEBIT_CREDIT || ' ' || GLCODE || ' ' || printf('%.2f', AMOUNT) AS V FROM GLCOST L "
            "WHERE USERID = '" +
                options.user +
                "' AND DEBIT_CREDIT IN ('D','C') AND ROUND(AMOUNT, 4) <> 0 AND (COALESCE(GLCODE, '') = '' "
                "OR (NOT EXISTS (SELECT 1 FROM GLCODE A WHERE SUBSTR(L.GLCODE, 1, LENGTH(A.GLCODE)) = "
                "A.GLCODE OR SUBSTR(A.GLCODE, 1, LENGTH(L.GLCODE)) = L.GLCODE) AND NOT EXISTS (SELECT 1 FROM "
                "CODE WHERE CATEGORY = 'CST' AND CODE = "
                "L.GLCODE))) ORDER BY rowid"),
        "");
    if (check) check(c);
  }

  // A small company whose payroll reaches every account of the mapping: loans, union dues, cheque and
  // cash payees, commission and claims included.
  static gen::CompanyOptions SmallCompany(const std::string& company = "DEMO") {
    gen::CompanyOptions options;
    options.employees = 30;
    options.seed = 3;
    options.company = company;
    return options;
  }
  gen::CompanySummary Generate(const gen::CompanyOptions& options) {
    return gen::MakeCompany(dir_ / "payroll.db", options, testsupport::SourceDir() / "schema");
  }

  // A second user, OTHER, who sees the same employees as the run user.
  static void ServeOtherUser(db::Connection& c) {
    for (const char* sql :
         {"CREATE TEMP TABLE SERVED AS SELECT * FROM EMPSERV", "UPDATE SERVED SET USERID = 'OTHER'",
          "INSERT INTO EMPSERV SELECT * FROM SERVED", "DROP TABLE SERVED"}) {
      db::Query serve(c);
      serve.SetSql(sql);
      serve.ExecSQL();
    }
  }

  testsupport::TempDir dir_;
  testsupport::TempDir pdf_dir_;
  ui::HeadlessProgress progress_;
};

TEST_F(GeneratedCompanyBuild, JournalPerAccountAndSideIsTheExpectedOneAndBalances) {
  const gen::CompanyOptions options = SmallCompany();
  const gen::CompanySummary summary = Generate(options);
  std::string accounts;
  for (const gen::ExpectedAccount& a : summary.journal.accounts) accounts += a.glcode + " ";
  ASSERT_EQ(accounts,
            "1300 1400 2100 2110 2120 2200 2210 2220 2230 2240 2250 6100 6110 6120 6130 6140 6200 6210 6220 "
            "6230 6300 ");

  ExpectTheGeneratorsJournal(options, summary);
}

// A payroll recalculation rewrites the pay headers from their items: afterwards each header's net pay is
// still paid once (bank + cash + cheque), so the build makes the same balanced journal. The recalculation
// used to put the whole net pay into BANKAMT beside the cash and cheque amounts.
TEST_F(GeneratedCompanyBuild, AfterARecalculationTheJournalIsTheSameAndBalances) {
  const gen::CompanyOptions options = SmallCompany();
  const gen::CompanySummary summary = Generate(options);
  {
    db::Connection other(dir_.path().string());  // another workstation's
    other.Connect();
    ASSERT_NE(enginetest::Column(other, "SELECT COUNT(*) AS V FROM P_HTRX WHERE CASHAMT <> 0"), "0");
    ASSERT_NE(enginetest::Column(other, "SELECT COUNT(*) AS V FROM P_HTRX WHERE CHEQAMT <> 0"), "0");
    utilities::TFormReadFile recalculation(other);
    recalculation.RecalculatePayroll(options.company, "", "");
    EXPECT_EQ(enginetest::Column(other,
                                 "SELECT COUNT(*) AS V FROM P_HTRX WHERE "
                                 "ROUND(NETT_WAGE - BANKAMT - CASHAMT - CHEQAMT, 4) <> 0"),
              "0");
    EXPECT_FALSE(recalculation.HasLog());
  }
  ExpectTheGeneratorsJournal(options, summary);
}

// A profile's other builds on a generated company: each Report Type item builds the journal the
// generator expects, with nothing in the error log or the message box, balanced unless a side posts to a
// suspense account; the check's query reads the same after every build.
struct ReportJournalsCase {
  const char* company;
  const char* category;  // the dialog's category choice
  size_t journals;
  bool balanced;
  const char* check;
  const char* query;
};

class GeneratedReportJournals : public GeneratedCompanyBuild,
                                public ::testing::WithParamInterface<ReportJournalsCase> {};

TEST_P(GeneratedReportJournals, EachReportTypeBuildsTheExpectedJournal) {
  const ReportJournalsCase& param = GetParam();
  const gen::CompanyOptions options = SmallCompany(param.company);
  const gen::CompanySummary summary = Generate(options);
  ASSERT_EQ(summary.report_journals.size(), param.journals);
  enginetest::EngineEnv env(dir_.path(), options.company, options.user, 2024, 3);
  env.state.CategoryValue = param.category;
  auto& d = env.MakeDataModule();
  db::Connection& c = env.data_module->AdsConnection1;
  for (const auto& [item, journal] : summary.report_journals) {
    SCOPED_TRACE("Report Type item " + std::to_string(item));
    ASSERT_FALSE(journal.accounts.empty());
    env.state.ReportTypeItem = item;
    glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
    glengine::RunChosenBuild(d);
    ASSERT_EQ(d.LastBuild.Outcome, TDataGL1::BuildOutcome::kDone) << d.LastBuild.Message;
    EXPECT_EQ(enginetest::JournalByAccount(c, options.user), ExpectedLines(journal));
    EXPECT_EQ(enginetest::JournalTotals(c, options.user),
              TwoDecimals(journal.total_debit) + "/" + TwoDecimals(journal.total_credit) + "/0");
    EXPECT_EQ(journal.total_debit == journal.total_credit, param.balanced);
    EXPECT_EQ(enginetest::Column(c, "SELECT MSG AS V FROM ERRORLOG WHERE USERID = '" + options.user + "'"),
              "");
    if (*param.query != '\0') {
      EXPECT_EQ(enginetest::Column(c, param.query), param.check);
    }
  }
  EXPECT_TRUE(env.messages.Texts().empty());
}

// The accrual lines' numbers, the balance-sheet credit's CHAR2 and whether the debit lines' CHAR2 is
// their cost centre.
constexpr const char* kAccrualLines =
    "SELECT (SELECT MIN(JDTNUM) > 0 AND COUNT(DISTINCT JDTNUM) = COUNT(*) AND MIN(LINE) = 1 AND MAX(LINE) = "
    "1 "
    "FROM GLCOST) || '/' || (SELECT GROUP_CONCAT(DISTINCT CHAR2) FROM GLCOST WHERE GLCODE IN ('2600', "
    "'2610')) || "
    "'/' || (SELECT COUNT(DISTINCT CHAR2) = COUNT(DISTINCT COST_CENTRE) FROM GLCOST WHERE DEBIT_CREDIT = "
    "'D') AS V";

INSTANTIATE_TEST_SUITE_P(
    Profiles, GeneratedReportJournals,
    ::testing::Values(
        // The statistical journals from the leave, time and overtime rows.
        ReportJournalsCase{"VOB", "", 6, true, "", ""},
        // The accrued bonus and leave: every line numbered apart (a line added to takes the number of its
        // last posting); the balance-sheet credit's CHAR2 the header's assignment, DAVRI2's the company's
        // map code; a profit-and-loss line's the cost centre.
        ReportJournalsCase{"DAVRI1", "", 2, true, "1/ACCRUAL/1", kAccrualLines},
        ReportJournalsCase{"DAVRI2", "", 2, true, "1/CSG01/1", kAccrualLines},
        // The crew's vessel cost lines (any item): "SUSPENSE" writes no line on its side, and the suspense
        // sides net to nothing, so the journal balances; lines in dollars, under the vessel's department and
        // cost centre (none on a balance-sheet account or for a vessel without its code), the debit and
        // credit columns filled.
        ReportJournalsCase{
            "VALDRU2", "CREW ", 2, true, "0/USD/CC-SHIP1,CC-SHIP2/,VSL1,VSL2/0",
            "SELECT (SELECT COUNT(*) FROM GLCOST WHERE GLCODE = 'SUSPENSE') || '/' || (SELECT "
            "GROUP_CONCAT(DISTINCT CHAR2) FROM GLCOST) || '/' || (SELECT GROUP_CONCAT(c) FROM (SELECT "
            "DISTINCT COST_CENTRE AS c FROM GLCOST WHERE COST_CENTRE <> '' ORDER BY 1)) || '/' || "
            "(SELECT GROUP_CONCAT(d) FROM (SELECT DISTINCT DEPARTMENT AS d FROM GLCOST ORDER BY 1)) || "
            "'/' || (SELECT COUNT(*) FROM GLCOST WHERE AMOUNT <> CASE DEBIT_CREDIT WHEN 'D' THEN DEBIT "
            "ELSE CREDIT END) AS V"}),
    [](const auto& info) { return std::string(info.param.company); });

// 615KLOMB's journal text files on a generated company: the payroll file of the mid-month run and the two
// CPF files of an export of the end-month run hold the bytes the generator expects, without a message
// beside the file names.
TEST_F(GeneratedCompanyBuild, KlombJournalFilesHoldTheExpectedBytes) {
  const gen::CompanyOptions options = SmallCompany("615KLOMB");
  const gen::CompanySummary summary = Generate(options);
  ASSERT_EQ(summary.files.size(), 3U);
  enginetest::EngineEnv env(dir_.path(), options.company, options.user, 2024, 3);
  db::Connection& c = env.data_module->AdsConnection1;
  for (const auto& [key, text] : summary.files) {
    ASSERT_FALSE(text.empty()) << key;
    db::Query name(c);
    name.SetSql("UPDATE GLPARA SET PARAMETER = :PATH WHERE CODE = :CODE AND \"KEY\" = :KEY");
    name.SetParam("PATH", db::Value((pdf_dir_ / (key + ".txt")).string()));
    name.SetParam("CODE", db::Value(options.company));
    name.SetParam("KEY", db::Value(key));
    ASSERT_EQ(name.ExecSQL(), 1) << key;
  }
  const auto file = [&](const std::string& key) { return db::ReadTextFile(pdf_dir_ / (key + ".txt")); };

  env.state.PeriodItem = 0;  // the mid-month run
  auto& payroll = env.MakeDataModule();
  glengine::PrepareBuild(env.state, payroll, glengine::kRunButtonPreview);
  EXPECT_EQ(glengine::RunChosenBuild(payroll).Method, "WritePayrollJournalFile");
  ASSERT_EQ(payroll.LastBuild.Outcome, TDataGL1::BuildOutcome::kDone) << payroll.LastBuild.Message;
  EXPECT_EQ(file("APPAYROLL"), summary.files.at("APPAYROLL"));

  env.state.PeriodItem = 3;  // end month, exported
  auto& cpf = env.MakeDataModule();
  glengine::PrepareBuild(env.state, cpf, glengine::kRunButtonExport);
  ASSERT_TRUE(glengine::WantsCpfJournalFiles(env.state));
  glengine::WriteCpfJournalFiles(cpf);
  ASSERT_EQ(cpf.LastBuild.Outcome, TDataGL1::BuildOutcome::kDone) << cpf.LastBuild.Message;
  EXPECT_EQ(file("APPAYROLL_MID"), summary.files.at("APPAYROLL_MID"));
  EXPECT_EQ(file("APPAYROLL_END"), summary.files.at("APPAYROLL_END"));
  for (const std::string& text : env.messages.Texts())
    EXPECT_EQ(text.rfind("File generated. Filename# ", 0), 0U) << text;
  EXPECT_EQ(enginetest::Column(c, "SELECT MSG AS V FROM ERRORLOG WHERE USERID = '" + options.user + "'"), "");
}

// DREMOS's casual staff journal on a generated company: Report Type items 0 and 1 both give the journal
// lines and the rebuilt COSTCTR rows the generator expects, the second run the same as the first. Each
// line's amount is in its side's column, where the totals and exports read it, and the journal balances.
TEST_F(GeneratedCompanyBuild, DremosCasualJournalGivesTheExpectedLinesAndCostCentreRows) {
  const gen::CompanyOptions options = SmallCompany("DREMOS");
  const gen::CompanySummary summary = Generate(options);
  ASSERT_EQ(summary.files.size(), 2U);
  enginetest::EngineEnv env(dir_.path(), options.company, options.user, 2024, 3);
  db::Connection& c = env.data_module->AdsConnection1;
  for (const int item : {0, 1}) {
    SCOPED_TRACE("Report Type item " + std::to_string(item));
    auto& d = env.MakeDataModule();
    env.state.ReportTypeItem = item;
    glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
    EXPECT_EQ(glengine::RunChosenBuild(d).Method, "BuildCasualStaffJournal");
    ASSERT_EQ(d.LastBuild.Outcome, TDataGL1::BuildOutcome::kDone) << d.LastBuild.Message;
    EXPECT_EQ(enginetest::Column(c,
                                 "SELECT DEBIT_CREDIT || ' ' || COST_CENTRE || ' ' || GLCODE || ' ' || "
                                 "printf('%.2f', SUM(AMOUNT)) AS V FROM GLCOST WHERE USERID = '" +
                                     options.user +
                                     "' GROUP BY DEBIT_CREDIT, COST_CENTRE, GLCODE "
                                     "ORDER BY DEBIT_CREDIT, COST_CENTRE, GLCODE"),
              summary.files.at("GLCOST"));
    EXPECT_EQ(
        enginetest::Column(c,
                           "SELECT EMPCODE || ' ' || COST_CENTRE || ' ' || printf('%.2f', HOURS) || ' ' || "
                           "printf('%.4f', PERCENT) AS V FROM COSTCTR ORDER BY EMPCODE, COST_CENTRE"),
        summary.files.at("COSTCTR"));
    EXPECT_EQ(enginetest::Column(
                  c,
                  "SELECT COUNT(*) || '/' || printf('%.2f', ABS(SUM(DEBIT) - SUM(CREDIT))) AS V FROM "
                  "GLCOST WHERE USERID = '" +
                      options.user +
                      "' AND CASE DEBIT_CREDIT WHEN 'D' THEN DEBIT - AMOUNT + CREDIT ELSE "
                      "CREDIT - AMOUNT + DEBIT END = 0"),
              enginetest::Column(
                  c, "SELECT COUNT(*) || '/0.00' AS V FROM GLCOST WHERE USERID = '" + options.user + "'"));
    EXPECT_EQ(enginetest::Column(c, "SELECT MSG AS V FROM ERRORLOG WHERE USERID = '" + options.user + "'"),
              "");
    // The assignments add up to the net pay, the employer costs' debits to their credits.
    EXPECT_EQ(
        enginetest::Column(c,
                           "SELECT ROUND(SUM(CASE DEBIT_CREDIT WHEN 'D' THEN AMOUNT ELSE -AMOUNT END), 4) "
                           "= 0 AS V FROM GLCOST WHERE USERID = '" +
                               options.user + "'"),
        "1");
  }
}

// UROK's vacation accrual on a generated company: the generator writes the workbook the profile describes
// (its rows as typed, on the fourth worksheet) and the test points PARA3 at it; the journal is the
// generator's.
TEST_F(GeneratedCompanyBuild, UrokAccrualFromTheProfilesWorkbook) {
  const gen::CompanyOptions options = SmallCompany("UROK");
  const gen::CompanySummary summary = Generate(options);
  const auto written = gen::WriteRunInputs(summary, pdf_dir_.path());
  ASSERT_EQ(written.size(), 1U);
  const auto& file = written.front();
  {
    db::Connection c((dir_ / "payroll.db").string());
    c.Connect();
    db::Query name(c);
    name.SetSql("UPDATE GLPARA SET PARAMETER = :PATH WHERE CODE = 'UROK' AND \"KEY\" = 'PARA3'");
    name.SetParam("PATH", db::Value(file.string()));
    ASSERT_EQ(name.ExecSQL(), 1);
  }
  ExpectTheGeneratorsJournal(options, summary, [](db::Connection& c) {
    // Block 2's reversal is a line of its own on the first cost centre, turned to the credit side.
    EXPECT_EQ(enginetest::Column(c,
                                 "SELECT printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE GLCODE = '2270' AND "
                                 "COST_CENTRE = 'ADM' ORDER BY rowid"),
              "100.00|25.00");
  });
}

// The claims journals on generated companies: each builds, twice as Preview and Export would, the journal
// per side and account the generator expects and leaves the claims marked or assigned as it expects.
class GeneratedClaimsJournal : public GeneratedCompanyBuild,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(GeneratedClaimsJournal, JournalAndClaimsAreTheExpectedOnes) {
  const gen::CompanyOptions options = SmallCompany(GetParam());
  const gen::CompanySummary summary = Generate(options);
  ASSERT_EQ(summary.client_profile, options.company);
  enginetest::EngineEnv env(dir_.path(), options.company, options.user, 2024, 3);
  db::Connection& c = env.data_module->AdsConnection1;
  auto& d = env.MakeDataModule();
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
    glengine::RunChosenBuild(d);
    ASSERT_EQ(d.LastBuild.Outcome, TDataGL1::BuildOutcome::kDone) << d.LastBuild.Message;
    EXPECT_EQ(enginetest::Column(
                  c,
                  "SELECT DEBIT_CREDIT || ' ' || GLCODE || ' ' || printf('%.2f', SUM(AMOUNT)) AS V "
                  "FROM GLCOST WHERE USERID = '" +
                      options.user + "' GROUP BY DEBIT_CREDIT, GLCODE ORDER BY DEBIT_CREDIT, GLCODE"),
              summary.files.at("GLCOST"));
    // The GST the tax-coded lines carry (JOV2), per side and account.
    if (const auto carried = summary.files.find("GLCOST.GST_AMOUNT"); carried != summary.files.end()) {
      EXPECT_EQ(
          enginetest::Column(c,
                             "SELECT DEBIT_CREDIT || ' ' || GLCODE || ' ' || printf('%.2f', SUM(GST_AMOUNT)) "
                             "AS V FROM GLCOST WHERE USERID = '" +
                                 options.user +
                                 "' GROUP BY DEBIT_CREDIT, GLCODE HAVING ROUND(SUM(GST_AMOUNT), 4) <> 0 "
                                 "ORDER BY DEBIT_CREDIT, GLCODE"),
          carried->second);
    }
    if (summary.files.count("MEDICAL") != 0) {
      const bool marks = options.company == "BAMILTO";
      EXPECT_EQ(enginetest::Column(c, std::string("SELECT EMPCODE || ' ' || MEDICAL_CODE || ' ' || ") +
                                          (marks ? "GL_INTERFACE" : "PERIOD_TO_TRANSFER || CYCLE") +
                                          " AS V FROM MEDICAL ORDER BY rowid"),
                summary.files.at("MEDICAL"));
    }
    const auto log = summary.files.find("ERRORLOG");
    EXPECT_EQ(enginetest::Column(c, "SELECT MSG AS V FROM ERRORLOG WHERE USERID = '" + options.user + "'"),
              log == summary.files.end() ? "" : log->second);
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, GeneratedClaimsJournal, ::testing::Values("BAMILTO", "JOV2", "JIB"),
                         [](const auto& info) { return std::string(info.param); });

// KY and KAF keep a column map of the period's pay items and a cost-centre matrix beside the journal,
// which carries the net pay of the mid-month and end-month runs as giro lines (cheques from CHEQUETRX).
// Preview, then Export: each builds the generator's journal; the map and the run user's matrix are the
// generator's (head counts after the Preview only). A second user's run leaves the first user's rows.
constexpr const char* kColumnMap =
    "SELECT PAYITEM || ' ' || ITEM || ' ' || ITEMTYPE || ' ' || COALESCE(ISVALUE, '') || ' ' || LINE || ' ' "
    "|| "
    "GLCODE || ' ' || DEBIT_CREDIT || ' ' || FIELDNAME || ' ' || EXCEL_COL || ' ' || RESV AS V FROM EXCELMAP "
    "ORDER BY LENGTH(EXCEL_COL), EXCEL_COL";

std::string UserMatrix(db::Connection& c, const std::string& user) {
  std::string columns = "printf('%.4f', PERCENT)";
  for (int i = 1; i <= 100; ++i) {
    const std::string f = "FIELD_NO" + std::to_string(i);
    columns += " || CASE WHEN " + f + " <> 0 THEN ' " + f + "=' || printf('%.2f', " + f + ") ELSE '' END";
  }
  return enginetest::Column(c, "SELECT COSTCENTE || ' ' || " + columns +
                                   " AS V FROM RP_HTRX WHERE USERID = '" + user + "' ORDER BY COSTCENTE");
}

class GeneratedGiroCompany : public GeneratedCompanyBuild, public ::testing::WithParamInterface<const char*> {
 protected:
  // One general build of all pay runs by the user, with the dialog's cost-centre table.
  void Build(const gen::CompanyOptions& options, const std::string& user, int button) {
    enginetest::EngineEnv env(dir_.path(), options.company, user, 2024, 3);
    db::Table centres(env.data_module->AdsConnection1, "CTRSETUP");
    centres.Open();
    env.state.CostCentreTable = &centres;
    auto& d = env.MakeDataModule();
    glengine::PrepareBuild(env.state, d, button);
    const auto status = d.RunPayrollJournal();
    ASSERT_EQ(status.Outcome, TDataGL1::BuildOutcome::kDone) << status.Message;
    EXPECT_EQ(enginetest::Column(env.data_module->AdsConnection1,
                                 "SELECT MSG AS V FROM ERRORLOG WHERE USERID = '" + user + "'"),
              "");
  }
};

TEST_P(GeneratedGiroCompany, PreviewThenExportBuildTheExpectedJournalMapAndMatrix) {
  const gen::CompanyOptions options = SmallCompany(GetParam());
  const gen::CompanySummary summary = Generate(options);
  ASSERT_EQ(summary.client_profile, options.company);
  ASSERT_EQ(summary.journal.total_debit, summary.journal.total_credit);
  enginetest::EngineEnv view(dir_.path(), options.company, options.user, 2024, 3);
  db::Connection& c = view.data_module->AdsConnection1;
  const auto expect_journal = [&](const char* matrix) {
    EXPECT_EQ(enginetest::JournalByAccount(c, options.user), ExpectedLines(summary.journal));
    EXPECT_EQ(
        enginetest::JournalTotals(c, options.user),
        TwoDecimals(summary.journal.total_debit) + "/" + TwoDecimals(summary.journal.total_credit) + "/0");
    EXPECT_EQ(enginetest::Column(c, kColumnMap), summary.files.at("EXCELMAP"));
    EXPECT_EQ(UserMatrix(c, options.user), summary.files.at(matrix));
    EXPECT_EQ(
        enginetest::Column(c, "SELECT DISTINCT GLLINE AS V FROM GLCOST WHERE USERID = '" + options.user +
                                  "' AND GLCODE IN ('2100', '2110', '2120') ORDER BY GLLINE"),
        "EGIRO|MGIRO");
  };
  {
    SCOPED_TRACE("Preview");
    Build(options, options.user, glengine::kRunButtonPreview);
    expect_journal("RP_HTRX");
  }
  {
    SCOPED_TRACE("Export");
    Build(options, options.user, glengine::kRunButtonExport);
    expect_journal("RP_HTRX after export");
  }
  {
    SCOPED_TRACE("another user's Preview");
    Build(options, "OTHER", glengine::kRunButtonPreview);
    expect_journal("RP_HTRX after export");
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, GeneratedGiroCompany, ::testing::Values("KY", "KAF"),
                         [](const auto& info) { return std::string(info.param); });

// KESTOL's build leaves its lines as posted (no sign normalisation): each account's debits less credits
// are the generator's. Its occupation matrix counts the paid employees by occupation class and first
// cost centre in the user's rows, with the shared detail rows under the marker user; another user's run
// rewrites the shared rows and keeps the first user's own.
TEST_F(GeneratedCompanyBuild, KestolOccupationMatrixIsTheExpectedOne) {
  const gen::CompanyOptions options = SmallCompany("KESTOL");
  const gen::CompanySummary summary = Generate(options);
  ASSERT_EQ(summary.files.size(), 2U);
  std::string net;
  for (const gen::ExpectedAccount& a : summary.journal.accounts) {
    net += (net.empty() ? "" : "|") + a.glcode + " " + TwoDecimals(a.debit - a.credit);
  }
  enginetest::EngineEnv env(dir_.path(), options.company, options.user, 2024, 3);
  db::Connection& c = env.data_module->AdsConnection1;
  const auto user_rows = [&](const std::string& user) {
    return enginetest::Column(c,
                              "SELECT DEPT_CODE || ' ' || CAT_CODE || ' ' || printf('%.2f', COL_VAL1) AS V "
                              "FROM P_HIST3 WHERE USERID = '" +
                                  user +
                                  "' AND CST_CODE = '' AND EMP_CODE = '' "
                                  "ORDER BY DEPT_CODE, CAT_CODE");
  };
  const std::string shared =
      "SELECT DEPT_CODE || ' ' || CAT_CODE || ' ' || CST_CODE || ' ' || EMP_CODE || ' ' || EMP_NAME AS V "
      "FROM P_HIST3 WHERE USERID = '" +
      frame::SharedRowsMarkerUser() + "' ORDER BY DEPT_CODE, CAT_CODE, CST_CODE, EMP_CODE";
  ServeOtherUser(c);
  for (const std::string& user : {options.user, std::string("OTHER")}) {
    SCOPED_TRACE(user);
    enginetest::EngineEnv run(dir_.path(), options.company, user, 2024, 3);
    auto& d = run.MakeDataModule();
    glengine::PrepareBuild(run.state, d, glengine::kRunButtonPreview);
    const auto status = d.RunPayrollJournal();
    ASSERT_EQ(status.Outcome, TDataGL1::BuildOutcome::kDone) << status.Message;
    EXPECT_EQ(enginetest::Column(c,
                                 "SELECT GLCODE || ' ' || printf('%.2f', SUM(CASE DEBIT_CREDIT WHEN 'D' THEN "
                                 "AMOUNT ELSE -AMOUNT END)) AS V FROM GLCOST WHERE USERID = '" +
                                     options.user + "' GROUP BY GLCODE ORDER BY GLCODE"),
              net);
    EXPECT_EQ(user_rows(options.user), summary.files.at("P_HIST3"));
    EXPECT_EQ(user_rows(user), summary.files.at("P_HIST3"));
    EXPECT_EQ(enginetest::Column(c, shared), summary.files.at("P_HIST3 shared"));
    EXPECT_EQ(enginetest::Column(c, "SELECT MSG AS V FROM ERRORLOG WHERE USERID = '" + user + "'"), "");
  }
}

// TORVELI's second journal on a generated company: the employer CPF posted on line TCPF, summed per
// company and cost centre, laid out by the GLHEADER2 groups into the run user's GLCOST2 lines. A second
// user's run writes his own lines and leaves the first user's; the main journal is the generator's.
TEST_F(GeneratedCompanyBuild, TorveliSecondJournalIsTheExpectedOne) {
  const gen::CompanyOptions options = SmallCompany("TORVELI");
  const gen::CompanySummary summary = Generate(options);
  ASSERT_EQ(summary.files.size(), 1U);
  ExpectTheGeneratorsJournal(options, summary);
  enginetest::EngineEnv view(dir_.path(), options.company, options.user, 2024, 3);
  db::Connection& c = view.data_module->AdsConnection1;
  const auto second_journal = [&](const std::string& user) {
    return enginetest::Column(
        c,
        "SELECT DEBIT_CREDIT || ' ' || GLCODE || ' ' || COST_CENTRE || ' ' || DEPARTMENT || "
        "' ' || printf('%.2f', AMOUNT) || ' ' || POSTINGKEY || ' ' || ASSIGNMENT || ' ' || "
        "ITEMTEXT || ' ' || CHAR1 || ' ' || CHAR2 AS V FROM GLCOST2 WHERE USERID = '" +
            user + "' ORDER BY V");
  };
  EXPECT_EQ(second_journal(options.user), summary.files.at("GLCOST2"));
  ServeOtherUser(c);
  enginetest::EngineEnv other(dir_.path(), options.company, "OTHER", 2024, 3);
  auto& d = other.MakeDataModule();
  glengine::PrepareBuild(other.state, d, glengine::kRunButtonPreview);
  ASSERT_EQ(d.RunPayrollJournal().Outcome, TDataGL1::BuildOutcome::kDone);
  EXPECT_EQ(second_journal(options.user), summary.files.at("GLCOST2"));
  EXPECT_EQ(second_journal("OTHER"), summary.files.at("GLCOST2"));
}

// A client profile of the generator: the company builds end to end through its client writer or rules
// and its journal is the generator's.
struct ClientProfileCase {
  const char* company;
  const char* sign;  // what the client's writer or rules leave on its salary lines, as the query reads
  const char* query;
};

// The employer CPF lines of the journal (the CPF profiles name every account of the split "Employer
// CPF ...") add up to CPFEMPER.
constexpr const char* kEmployerCpfAddsUp =
    "SELECT (SELECT ROUND(SUM(AMOUNT), 2) FROM GLCOST WHERE DEBIT_CREDIT = 'D' AND GLCODE IN "
    "(SELECT GLCODE FROM GLCODE WHERE \"DESC\" LIKE 'Employer CPF%')) = "
    "(SELECT ROUND(SUM(CPFEMPER), 2) FROM P_HTRX) AS V";

class GeneratedClientBuild : public GeneratedCompanyBuild,
                             public ::testing::WithParamInterface<ClientProfileCase> {};

TEST_P(GeneratedClientBuild, JournalIsTheProfilesExpectedOneAndBalances) {
  const gen::CompanyOptions options = SmallCompany(GetParam().company);
  const gen::CompanySummary summary = Generate(options);
  ASSERT_EQ(summary.client_profile, options.company);

  const ClientProfileCase& profile = GetParam();
  ExpectTheGeneratorsJournal(options, summary, [&profile](db::Connection& c) {
    EXPECT_EQ(enginetest::Column(c, profile.query), profile.sign);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, GeneratedClientBuild,
    ::testing::Values(
        // Cost centre, CHAR1, CHAR2 and department from the DEP, JOB, CAT and OCU map codes.
        ClientProfileCase{
            "GANDERO", "DJCO",
            "SELECT DISTINCT SUBSTR(COST_CENTRE, 1, 1) || SUBSTR(CHAR1, 1, 1) || SUBSTR(CHAR2, 1, 1) "
            "|| SUBSTR(DEPARTMENT, 1, 1) AS V FROM GLCOST WHERE GLCODE = '61000'"},
        ClientProfileCase{"PORTIVAN", "CSG01/SR/SAL",
                          "SELECT DISTINCT COMPANY || '/' || TAXCODE || '/' || CHAR1 AS V FROM GLCOST2 "
                          "WHERE GLCODE = '6100'"},
        ClientProfileCase{"FOLBAT", "26.03.2024/Payroll Mar 24",
                          "SELECT DISTINCT HEADER || '/' || DESCR AS V FROM GLCOST WHERE GLCODE = '6100'"},
        ClientProfileCase{"JEV", "SG1/000/SGP",
                          "SELECT DISTINCT ENTITY || '/' || INTERCO || '/' || COUNTRY AS V FROM GLCOST "
                          "WHERE GLCODE = '6100'"},
        ClientProfileCase{"DAVRI2", "NONE/1",
                          "SELECT DISTINCT GLLINE || '/' || JDTNUM AS V FROM GLCOST WHERE GLCODE = '6100'"},
        // DAVRI1 numbers no lines of the general build.
        ClientProfileCase{"DAVRI1", "NONE/0",
                          "SELECT DISTINCT GLLINE || '/' || JDTNUM AS V FROM GLCOST WHERE GLCODE = '6100'"},
        // The overtime's part of the employer CPF on its own account; the two add up to CPFEMPER.
        ClientProfileCase{"CPFDIST", "1", kEmployerCpfAddsUp},
        // The bonus and special runs' employer CPF on the bonus header's account.
        ClientProfileCase{"BOLTAR", "1", kEmployerCpfAddsUp},
        // Each bonus and special run's part of the employer CPF on its GLBONUCPFER account.
        ClientProfileCase{"VUNT", "1", kEmployerCpfAddsUp},
        // The additional wages' employer CPF at the employee's rate on the bonus item's account.
        ClientProfileCase{"PUVANE", "1", kEmployerCpfAddsUp},
        // The debit/credit-column writers' own columns.
        ClientProfileCase{"GRUVIT", "2024-03-31/Salaries and wages",
                          "SELECT DISTINCT CHAR1 || '/' || DESCR AS V FROM GLCOST WHERE GLCODE = '6100.77'"},
        ClientProfileCase{
            "VORT", "PRJ/DIV/LOC/2024",
            "SELECT DISTINCT PROJECT || '/' || DIVISION || '/' || LOCATION || '/' || CHAR1 AS V "
            "FROM GLCOST WHERE GLCODE = '6100'"},
        ClientProfileCase{"OLUK", "C/SG01",
                          "SELECT DISTINCT CHAR1 || '/' || SUBSTR(COST_CENTRE_DESC, -4) AS V FROM GLCOST "
                          "WHERE GLCODE = '6100'"},
        ClientProfileCase{"TUK", "/C",
                          "SELECT DISTINCT EMPCODE || '/' || SUBSTR(COST_CENTRE_DESC, 1, 1) AS V FROM GLCOST "
                          "WHERE GLCODE = '6100'"},
        // Dated lines with the analysis text; the manual employee's only salary line is his manual row, and
        // his row holding both accounts gives two lines.
        ClientProfileCase{
            "DRUMON", "2024-03-01 00:00:00.0/AN-001/BASIC,NETPAY,TRANSPORT,TRANSPORT",
            "SELECT DISTINCT HEADER || '/' || CHAR2 || '/' || (SELECT GROUP_CONCAT(PAYCODE) FROM GLCOST "
            "WHERE EMPCODE = 'M000001') AS V FROM GLCOST WHERE GLCODE = '6100' AND EMPCODE = 'E000001'"},
        // The pay-code employee's overtime codes and fund reach the generic accounts.
        ClientProfileCase{
            "LUP", "6110 D",
            "SELECT DISTINCT GLCODE || ' ' || DEBIT_CREDIT AS V FROM GLCOST WHERE GLLINE = 'OT'"},
        // Document lines: each numbered line's detail rows add up to it, numbers are not reused, detail
        // rows are marked "D", the loan line carries the loan's reference (the claims and the levy
        // lines come from writers of their own).
        ClientProfileCase{
            "VORT2", "0/1/0/LN-E000029",
            "SELECT (SELECT COUNT(*) FROM GLCOST g WHERE CST_DESC LIKE 'SG2403CSG0%' AND "
            "ROUND(ABS(AMOUNT) - ABS((SELECT SUM(amount) FROM GLCOST2 d WHERE d.CST_DESC = "
            "g.CST_DESC)), 2) <> 0) || '/' || (SELECT COUNT(DISTINCT CST_DESC) = COUNT(*) FROM GLCOST "
            "WHERE CST_DESC <> '') || '/' || (SELECT COUNT(*) FROM GLCOST2 WHERE REC_TYPE <> 'D') || "
            "'/' || (SELECT GROUP_CONCAT(DOC_DESC) FROM GLCOST WHERE GLCODE = '1300' AND DOC_DESC <> '') "
            "AS V"},
        // Each side of the holiday accrual holds the employees' holiday pay; the control line credits
        // their cost centres.
        ClientProfileCase{
            "BUSKALE", "1",
            "SELECT (SELECT SUM(AMOUNT) FROM GLCOST WHERE GLLINE = 'A2') = (SELECT SUM(AMOUNT) FROM "
            "GLCOST WHERE GLLINE = 'A1' AND GLCODE IN (SELECT CODE FROM CODE WHERE CATEGORY = 'CST')) "
            "AS V"},
        // The worked hours ride on the salary lines: pay days at 8.8 hours and the overtime hours.
        ClientProfileCase{
            "DULMAR", "1",
            "SELECT (SELECT ROUND(SUM(FAMOUNT), 4) FROM GLCOST WHERE GLLINE = '1000') = "
            "(SELECT ROUND(SUM(PAYDAY) * 8.8 + (SELECT SUM(OTHRS) FROM P_DTRXOT), 4) FROM P_HTRX) "
            "AS V"},
        // Analysis codes: an employee's own, the control account's FUND/PROJECT, the claims header's
        // swapped.
        ClientProfileCase{"QI", "F0/P00/F09/G01",
                          "SELECT (SELECT MIN(CHAR1) FROM GLCOST WHERE GLCODE = '6100') || '/' || "
                          "(SELECT DISTINCT CHAR2 FROM GLCOST WHERE GLCODE = '2100') || '/' || "
                          "(SELECT DISTINCT CHAR1 FROM GLCOST WHERE GLCODE = '6300') || '/' || "
                          "(SELECT MAX(CHAR1) FROM GLCOST WHERE GLCODE = '6110') AS V"},
        // GL-file pairs: foreign staff's basic salary on its own account, the second journal beside.
        ClientProfileCase{
            "GRENO", "6100,6101/1",
            "SELECT (SELECT GROUP_CONCAT(DISTINCT GLCODE) FROM (SELECT GLCODE FROM GLCOST WHERE "
            "GLCODE LIKE '610_' AND GLCODE <> '6105' ORDER BY GLCODE)) || '/' || (SELECT COUNT(*) > 0 "
            "FROM GLCOST2 WHERE GLLINE = 'EUCF') AS V"},
        // Pairs by category: the managers' salary account, the cost centre's map code on every line.
        ClientProfileCase{
            "U3O", "6100,6102/CADM",
            "SELECT (SELECT GROUP_CONCAT(DISTINCT GLCODE) FROM (SELECT GLCODE FROM GLCOST WHERE "
            "GLCODE IN ('6100', '6102') ORDER BY GLCODE)) || '/' || (SELECT MIN(CHAR1) FROM GLCOST) "
            "AS V"},
        // Foreign staff's lines at the period's rate into the bank's currency, on their bank's account.
        ClientProfileCase{"KALDORA", "1.35/USD/2101",
                          "SELECT DISTINCT EXRATE || '/' || CHAR2 || '/' || GLCODE AS V FROM GLCOST "
                          "WHERE CHAR2 = 'USD' AND GLCODE = '2101'"},
        // Unconverted; balance-sheet credit lines on "10000" without employee, debit lines without either.
        ClientProfileCase{
            "SLEM", "1.0/10000/0",
            "SELECT (SELECT GROUP_CONCAT(DISTINCT EXRATE) FROM GLCOST) || '/' || (SELECT "
            "GROUP_CONCAT(DISTINCT COST_CENTRE || EMPCODE) FROM GLCOST WHERE DEBIT_CREDIT = 'C' AND "
            "GLCODE LIKE '2%') || '/' || (SELECT COUNT(*) FROM GLCOST WHERE DEBIT_CREDIT = 'D' AND "
            "EMPCODE || DEPARTMENT <> '') AS V"},
        // Marker lines turned into numbered pairs and removed; the supplementary accounts of their cost
        // centres ("whs" matching WHS), the upper-case row first (the test runs without a CTRSETUP table).
        ClientProfileCase{
            "DETAIL", "0/1/OPS/WHS",
            "SELECT (SELECT COUNT(*) FROM GLCOST WHERE DEBIT_CREDIT = 'X') || '/' || (SELECT "
            "MIN(LINE) FROM GLCOST) || '/' || (SELECT GROUP_CONCAT(DISTINCT COST_CENTRE) FROM GLCOST "
            "WHERE GLCODE = '6101') || '/' || (SELECT GROUP_CONCAT(DISTINCT COST_CENTRE) FROM GLCOST "
            "WHERE GLCODE = '6131') AS V"},
        // Each claims row's net on its cost centre: the split claims reach a second cost centre.
        ClientProfileCase{
            "YU", "1",
            "SELECT COUNT(DISTINCT COST_CENTRE) > (SELECT COUNT(DISTINCT COST_CENTRE_CODE) FROM "
            "EMPLOYEE WHERE EMP_NO IN (SELECT EMPCODE FROM MEDICAL)) AS V FROM GLCOST WHERE "
            "GLCODE = '6300'"},
        // Overtime by overtime type: the overtime account gets both types' sums (the company has both).
        ClientProfileCase{
            "VOB", "#OT1,#OT2/1/2",
            "SELECT (SELECT GROUP_CONCAT(ALLOW_DED_CODE) FROM (SELECT ALLOW_DED_CODE FROM GLBODY "
            "WHERE \"LINE\" = 'OT' ORDER BY 1)) || '/' || (SELECT ROUND(SUM(AMOUNT), 2) = "
            "(SELECT ROUND(SUM(OTAMT), 2) FROM P_DTRXOT) FROM GLCOST WHERE GLCODE = '6110') || '/' || "
            "(SELECT COUNT(DISTINCT OTTYPE) FROM P_DTRXOT) AS V"},
        // The bonus runs' employer CPF on the bonus header's account under TOZ's own text; the pay-code
        // writer keeps no employee code.
        ClientProfileCase{
            "TOZ", "CPF EMPLOYER (BONUS)/0",
            "SELECT (SELECT GROUP_CONCAT(DISTINCT GLDESC) FROM GLCOST WHERE GLCODE = '6250') || '/' || "
            "(SELECT COUNT(*) FROM GLCOST WHERE EMPCODE <> '') AS V"},
        // Claims keyed for the debit side of an "F" account, with the tax code of each claim's code; the
        // company's vendor claims switch is on, but this is the payroll journal's path.
        ClientProfileCase{
            "JIB", "70:B0,P0,P5,P7,PX",
            "SELECT GROUP_CONCAT(DISTINCT FORMAT_AMOUNT) || ':' || (SELECT GROUP_CONCAT(LOCATION) FROM "
            "(SELECT DISTINCT LOCATION FROM GLCOST WHERE GLCODE = '6300' ORDER BY LOCATION)) AS V "
            "FROM GLCOST WHERE GLCODE = '6300'"}),
    [](const auto& info) { return std::string(info.param.company); });

// One employee at a time (those whose CPF a split can break: several cost centres, a bonus or special
// run, overtime): the employer CPF lines of a CPF profile's journal add up to his CPFEMPER.
class GeneratedCpfProfile : public GeneratedCompanyBuild,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(GeneratedCpfProfile, EachEmployeesEmployerCpfLinesAddUpToHisCpf) {
  const gen::CompanyOptions options = SmallCompany(GetParam());
  Generate(options);
  enginetest::EngineEnv env(dir_.path(), options.company, options.user, 2024, 3);
  db::Connection& c = env.data_module->AdsConnection1;
  const std::string employees = enginetest::Column(
      c,
      "SELECT EMPCODE AS V FROM P_HTRX GROUP BY EMPCODE HAVING SUM(CPFEMPER) > 0 AND (COUNT(*) > 1 OR "
      "SUM(OTAMT) > 0 OR EMPCODE IN (SELECT EMPCODE FROM COSTCTR GROUP BY EMPCODE HAVING COUNT(*) > 1)) "
      "ORDER BY EMPCODE LIMIT 6");
  ASSERT_FALSE(employees.empty());
  for (size_t start = 0; start <= employees.size();) {
    const size_t end = std::min(employees.find('|', start), employees.size());
    const std::string employee = employees.substr(start, end - start);
    start = end + 1;
    SCOPED_TRACE(employee);
    env.state.CallerParams.EmpFilterSQL = "AND EMPLOYEE.EMP_NO = '" + employee + "'";
    auto& d = env.MakeDataModule();
    glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
    const auto status = d.RunPayrollJournal();
    ASSERT_EQ(status.Outcome, TDataGL1::BuildOutcome::kDone) << status.Message;
    EXPECT_EQ(
        enginetest::Column(c, "SELECT printf('%.2f', SUM(AMOUNT)) AS V FROM GLCOST WHERE USERID = '" +
                                  options.user +
                                  "' AND DEBIT_CREDIT = 'D' AND GLCODE IN (SELECT GLCODE "
                                  "FROM GLCODE WHERE \"DESC\" LIKE 'Employer CPF%')"),
        enginetest::Column(
            c, "SELECT printf('%.2f', SUM(CPFEMPER)) AS V FROM P_HTRX WHERE EMPCODE = '" + employee + "'"));
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, GeneratedCpfProfile,
                         ::testing::Values("CPFDIST", "BOLTAR", "VUNT", "PUVANE", "TOZ"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
