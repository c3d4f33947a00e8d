// The GL run without windows, end to end on a generated company: balance, report PDF and workbook read back.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/batch.h"
#include "company_gen.h"
#include "frame/run_lock_wait.h"
#include "glengine/core/build_status.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/run_lock.h"
#include "run_secrets.h"
#include "support/test_paths.h"

namespace {

using testsupport::RunProgram;

std::string Money(const sys::Currency& c) { return c.ToPlainString(); }
// Two decimals, as reports show amounts.
std::string Shown(const sys::Currency& c) {
  const std::string plain = c.ToPlainString();
  return plain.substr(0, plain.size() - 2);
}

// Account to [debit, credit] in cents, from rows "account<TAB>debit<TAB>credit".
std::map<std::string, std::pair<long long, long long>> SumByAccount(const std::string& rows) {
  std::map<std::string, std::pair<long long, long long>> sums;
  std::istringstream in(rows);
  std::string account, debit, credit;
  while (std::getline(in, account, '\t') && std::getline(in, debit, '\t') && std::getline(in, credit)) {
    sums[account].first += std::llround(std::stod(debit.empty() ? "0" : debit) * 100);
    sums[account].second += std::llround(std::stod(credit.empty() ? "0" : credit) * 100);
  }
  return sums;
}

long long Cents(const sys::Currency& c) { return std::llround(std::stod(c.ToPlainString()) * 100); }

// The batch run on a generated company in a temporary folder, with the secrets every run needs.
class BatchRun {
 public:
  explicit BatchRun(const gen::CompanyOptions& company)
      : summary(gen::MakeCompany(dir / "company.db", company, testsupport::SourceDir() / "schema")) {
    std::ofstream(dir / "VARDO.Ini").close();
  }
  app::BatchOptions Options(const std::string& company_code = {}) {
    app::BatchOptions options;
    options.Database = dir / "company.db";
    options.Company = company_code;
    options.OutDir = dir / "out";
    options.DataModule.settings_file = dir / "VARDO.Ini";
    options.Log = &log;
    return options;
  }
  app::BatchResult Run(const std::string& company_code = {}) {
    return app::RunGlBatch(Options(company_code));
  }
  void Exec(const std::string& sql) {
    db::Connection connection((dir / "company.db").string());
    connection.Connect();
    db::Query query(connection);
    query.SetSql(sql);
    query.ExecSQL();
  }

  testsupport::TempDir dir;
  gen::CompanySummary summary;
  std::ostringstream log;

 private:
  apptest::RunSecrets secrets_;
};

TEST(GlBatchRun, DemoCompanyJournalBalancesAndReportAndWorkbookReadBack) {
  gen::CompanyOptions company;
  company.employees = 12;
  company.seed = 7;
  BatchRun run(company);
  const app::BatchResult result = run.Run();
  const gen::CompanySummary& summary = run.summary;
  const testsupport::TempDir& dir = run.dir;
  const std::ostringstream& log = run.log;

  EXPECT_EQ(result.Company, "DEMO");
  EXPECT_EQ(result.Period, "202403");
  EXPECT_EQ(Money(result.TotalDebit), Money(result.TotalCredit));
  EXPECT_EQ(Money(result.TotalDebit), Money(summary.journal.total_debit));

  // The journal left in the work table balances.
  db::Connection connection((dir / "company.db").string());
  connection.Connect();
  db::Query sides(connection);
  sides.SetSql(
      "SELECT SUM(CASE WHEN DEBIT_CREDIT = 'D' THEN AMOUNT ELSE 0 END) AS D, "
      "SUM(CASE WHEN DEBIT_CREDIT = 'C' THEN AMOUNT ELSE 0 END) AS C, COUNT(*) AS N "
      "FROM GLCOST WHERE USERID = 'ADMIN' AND AMOUNT <> 0");
  sides.Open();
  EXPECT_EQ(sides.FieldByName("D").AsString(), sides.FieldByName("C").AsString());
  const int64_t lines = sides.FieldByName("N").AsInteger();

  // The report reads back with its grand totals.
  ASSERT_FALSE(result.Reports.empty()) << log.str();
  std::string text;
  ASSERT_EQ(RunProgram({"/usr/bin/pdftotext", "-layout", result.Reports.front().string(), "-"}, &text), 0);
  EXPECT_NE(text.find("Grand Total"), std::string::npos);
  EXPECT_NE(text.find(Shown(summary.journal.total_debit)), std::string::npos) << text;
  // The heading opens with the system label, which a database run has from the program itself, then the
  // company's name from its payroll parameters.
  std::istringstream heading(text.substr(text.find_first_not_of(" \n")));
  std::string first, second, third;
  std::getline(heading, first);
  std::getline(heading, second);
  std::getline(heading, third);
  EXPECT_EQ(first.substr(0, first.find(' ')), "VARDO") << text;
  EXPECT_EQ(second.substr(0, second.find("  ")), "Demo Trading Pte Ltd") << text;
  EXPECT_NE(third.find("PAYROLL ACCOUNTING ENTRIES REPORT"), std::string::npos) << text;

  // The workbook reads back with the journal's lines: per account the expected debit and credit.
  ASSERT_EQ(result.Exports.size(), 1u) << log.str();
  const char* script =
      "import sys, xlrd\n"
      "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
      "for r in range(1, s.nrows):\n"
      "    v = s.row_values(r)\n"
      "    if str(v[0]).strip():\n"
      "        print('%s\\t%s\\t%s' % (str(v[0]).strip(), v[3], v[4]))\n";
  std::string rows;
  ASSERT_EQ(RunProgram({testsupport::kSystemPython, "-c", script, result.Exports.front().string()}, &rows),
            0);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), lines);
  const auto sums = SumByAccount(rows);
  ASSERT_EQ(sums.size(), summary.journal.accounts.size()) << rows;
  for (const gen::ExpectedAccount& account : summary.journal.accounts) {
    const auto it = sums.find(account.glcode);
    ASSERT_NE(it, sums.end()) << account.glcode;
    EXPECT_EQ(it->second.first, Cents(account.debit)) << account.glcode;
    EXPECT_EQ(it->second.second, Cents(account.credit)) << account.glcode;
  }
}

TEST(GlBatchRun, ChosenPeriodAndUserAreTheRunsNotTheLatestPeriodAndFirstUser) {
  gen::CompanyOptions company;
  company.employees = 5;
  BatchRun run(company);
  // A later period without payroll, and a second user who sees the same employees.
  run.Exec("INSERT INTO CYCLE (PERIOD, CYCLE) VALUES ('202404', 'E')");
  run.Exec(
      "CREATE TEMP TABLE S AS SELECT * FROM EMPSERV WHERE USERID = 'ADMIN'; UPDATE S SET USERID = 'CLERK1'; "
      "INSERT INTO EMPSERV SELECT * FROM S");
  app::BatchOptions options = run.Options();
  options.Period = "202403";
  options.UserId = "CLERK1";
  std::ostringstream out, err;
  ASSERT_EQ(app::RunGlBatchCommand(options, out, err), 0) << err.str() << run.log.str();

  EXPECT_EQ(out.str().rfind("GL run of DEMO for 202403 by CLERK1: debit ", 0), 0u) << out.str();
  EXPECT_NE(out.str().find(", balanced\n"), std::string::npos) << out.str();
  db::Connection connection((run.dir / "company.db").string());
  connection.Connect();
  db::Query lines(connection);
  lines.SetSql(
      "SELECT SUM(CASE WHEN USERID = 'CLERK1' THEN 1 ELSE 0 END) AS CLERK, "
      "SUM(CASE WHEN USERID = 'ADMIN' THEN 1 ELSE 0 END) AS ADMIN, "
      "SUM(CASE WHEN USERID = 'CLERK1' AND DEBIT_CREDIT = 'D' THEN AMOUNT ELSE 0 END) AS D FROM GLCOST");
  lines.Open();
  EXPECT_GT(lines.FieldByName("CLERK").AsInteger(), 0);
  EXPECT_EQ(lines.FieldByName("ADMIN").AsInteger(), 0);
  EXPECT_EQ(Cents(sys::Currency::FromDouble(lines.FieldByName("D").AsFloat())),
            Cents(run.summary.journal.total_debit));
}

TEST(GlBatchRun, MalformedPeriodOrUnknownPeriodUserOrCompanyFailsNamingIt) {
  gen::CompanyOptions company;
  company.employees = 2;
  BatchRun run(company);
  struct Case {
    const char* company;
    const char* period;
    const char* user;
    const char* error;
  } cases[] = {
      {"", "2024-3", "", "The period 2024-3 is not a month written YYYYMM."},
      {"", "202413", "", "The period 202413 is not a month written YYYYMM."},
      {"", "20243", "", "The period 20243 is not a month written YYYYMM."},
      {"", "202402", "", "The database has no pay run in period 202402."},
      {"", "", "NOBODY", "The database has no employees selected for user NOBODY in EMPSERV."},
      {"", "", "ADMIN' OR '1'='1",
       "The database has no employees selected for user ADMIN' OR '1'='1 in EMPSERV."},
      {"NOPE", "", "", "The database has no company NOPE with a GL layout id."},
  };
  for (const Case& c : cases) {
    app::BatchOptions options = run.Options(c.company);
    options.Period = c.period;
    options.UserId = c.user;
    std::ostringstream out, err;
    EXPECT_EQ(app::RunGlBatchCommand(options, out, err), app::kBatchFailed) << c.error;
    EXPECT_EQ(err.str(), std::string("utility: ") + c.error + "\n");
    EXPECT_EQ(out.str(), "");
  }
}

TEST(GlBatchSummary, AmountsWithTwoDecimalsAndSeparatorsAndWhetherTheJournalBalances) {
  using glengine::JournalNature;
  using sys::Currency;
  struct Case {
    Currency debit;
    Currency credit;
    const char* line;
    int status;
    JournalNature journal = JournalNature::kMoney;
    const char* difference = nullptr;  // the lines that follow an unbalanced one
  } cases[] = {
      {Currency::FromRaw(10382293800), Currency::FromRaw(10382293800),
       "debit 1,038,229.38, credit 1,038,229.38, balanced", 0},
      {Currency::FromRaw(10382293800), Currency::FromRaw(10382293700),
       "debit 1,038,229.38, credit 1,038,229.37, NOT balanced", app::kBatchNotBalanced, JournalNature::kMoney,
       "The journal does not balance: debit 1,038,229.38, credit 1,038,229.37, difference 0.01"},
      {Currency::FromRaw(9999900), Currency::FromRaw(10000000), "debit 999.99, credit 1,000.00, NOT balanced",
       app::kBatchNotBalanced, JournalNature::kMoney,
       "The journal does not balance: debit 999.99, credit 1,000.00, difference -0.01"},
      {Currency::FromRaw(10040), Currency::FromRaw(10000), "debit 1.00, credit 1.00, balanced", 0},
      {Currency(), Currency(), "debit 0.00, credit 0.00, balanced", 0},
      {Currency::FromRaw(-12345000), Currency::FromRaw(12345000),
       "debit -1,234.50, credit 1,234.50, NOT balanced", app::kBatchNotBalanced, JournalNature::kMoney,
       "The journal does not balance: debit -1,234.50, credit 1,234.50, difference -2,469.00"},
      // A journal that keeps its credits negative shows them as the amounts they stand for.
      {Currency::FromRaw(60765000), Currency::FromRaw(-60765000), "debit 6,076.50, credit 6,076.50, balanced",
       0, JournalNature::kMoneyCreditsNegative},
      // Hours are no money: exempt from the rule.
      {Currency::FromRaw(400000), Currency::FromRaw(380000), "debit 40.00, credit 38.00, statistical journal",
       0, JournalNature::kStatistical},
  };
  for (const Case& c : cases) {
    app::BatchResult result;
    result.Company = "DEMO";
    result.Period = "202403";
    result.UserId = "ADMIN";
    result.TotalDebit = c.debit;
    result.TotalCredit = c.credit;
    result.Journal = c.journal;
    const std::string after = c.difference ? std::string(c.difference) + "\nNothing was exported.\n" : "";
    EXPECT_EQ(app::BatchSummary(result),
              std::string("GL run of DEMO for 202403 by ADMIN: ") + c.line + "\n" + after);
    EXPECT_EQ(app::BatchExitStatus(result), c.status) << c.line;
  }
  app::BatchResult files;
  files.Reports = {"/out/journal.pdf"};
  files.Exports = {"/out/DEMOGL.XLS"};
  const std::string summary = app::BatchSummary(files);
  EXPECT_EQ(summary.substr(summary.find('\n') + 1), "report: /out/journal.pdf\nexport: /out/DEMOGL.XLS\n");
}

TEST(GlBatchRun, TextUploadCompanyWritesItsFileIntoTheOutputFolder) {
  gen::CompanyOptions company;
  company.employees = 5;
  BatchRun run(company);
  const app::BatchResult result = run.Run("DEMOTXT");
  const testsupport::TempDir& dir = run.dir;
  const std::ostringstream& log = run.log;

  // The upload file's save dialog is answered with its proposed name in the output folder, and said so.
  ASSERT_EQ(result.Exports.size(), 1u) << log.str();
  EXPECT_EQ(result.Exports.front(), dir / "out" / "DEMOGL.TXT");
  EXPECT_NE(log.str().find("File dialog [Save As]: answered " + (dir / "out" / "DEMOGL.TXT").string()),
            std::string::npos)
      << log.str();

  db::Connection connection((dir / "company.db").string());
  connection.Connect();
  db::Query count(connection);
  count.SetSql("SELECT COUNT(*) AS N FROM GLCOST WHERE USERID = 'ADMIN' AND AMOUNT <> 0");
  count.Open();
  std::ifstream in(result.Exports.front());
  std::string line, first, last;
  int64_t details = 0;
  while (std::getline(in, line)) {
    if (first.empty()) first = line;
    last = line;
    if (line.rfind("DTL", 0) == 0) ++details;
  }
  EXPECT_EQ(first.substr(0, 3), "HDR");
  EXPECT_EQ(last.substr(0, 3), "TRL");
  EXPECT_EQ(details, count.FieldByName("N").AsInteger());
}

// One employee paid 10^12 more: the upload file's 15-wide amount cannot hold that line. The run says which
// record and field, writes no file (an earlier one stays) and ends with the failed status.
TEST(GlBatchRun, TextUploadWithAnAmountWiderThanItsFieldWritesNoFileAndFails) {
  gen::CompanyOptions company;
  company.employees = 3;
  BatchRun run(company);
  run.Exec(
      "UPDATE P_HTRX SET BASIC = BASIC + 1e12, GROSS_WAGE = GROSS_WAGE + 1e12, NETT_WAGE = NETT_WAGE + 1e12, "
      "BANKAMT = BANKAMT + 1e12 WHERE rowid = (SELECT MIN(rowid) FROM P_HTRX WHERE BANKAMT > 0)");
  std::filesystem::create_directories(run.dir / "out");
  std::ofstream(run.dir / "out" / "DEMOGL.TXT") << "earlier upload";
  std::ostringstream out, err;
  EXPECT_EQ(app::RunGlBatchCommand(run.Options("DEMOTXT"), out, err), app::kBatchFailed)
      << out.str() << err.str() << run.log.str();
  EXPECT_NE(run.log.str().find("does not fit field D06 (AMT, width 15) of detail record"), std::string::npos)
      << run.log.str();
  EXPECT_EQ(out.str().find("export:"), std::string::npos) << out.str();
  std::ifstream earlier(run.dir / "out" / "DEMOGL.TXT");
  std::string text((std::istreambuf_iterator<char>(earlier)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "earlier upload");
}

// Pay headers whose bank amounts no longer match the pay items: the credit side is 12.34 larger. The
// run previews the journal, says the difference, exports nothing and ends with the not-balanced status.
TEST(GlBatchRun, UnbalancedJournalIsNotExportedAndTheRunSaysByHowMuch) {
  gen::CompanyOptions company;
  company.employees = 3;
  BatchRun run(company);
  run.Exec(
      "UPDATE P_HTRX SET BANKAMT = BANKAMT + 12.34 WHERE rowid = (SELECT MIN(rowid) FROM P_HTRX WHERE "
      "BANKAMT > 0)");
  std::ostringstream out, err;
  ASSERT_EQ(app::RunGlBatchCommand(run.Options(), out, err), app::kBatchNotBalanced)
      << err.str() << run.log.str();
  const sys::Currency debit = run.summary.journal.total_debit;
  const sys::Currency credit = run.summary.journal.total_credit + *sys::Currency::Parse("12.34");
  const std::string difference = "The journal does not balance: debit " + glengine::ShownAmount(debit) +
                                 ", credit " + glengine::ShownAmount(credit) + ", difference -12.34";
  EXPECT_NE(out.str().find(", NOT balanced\n" + difference + "\nNothing was exported.\n"), std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("export:"), std::string::npos) << out.str();
  // The preview said it first; the question before the Export Program was answered No.
  EXPECT_NE(run.log.str().find("[Warning]: " + difference), std::string::npos) << run.log.str();
  EXPECT_NE(run.log.str().find("answered No to: " + difference), std::string::npos) << run.log.str();
  for (const auto& e : std::filesystem::recursive_directory_iterator(run.dir / "out"))
    EXPECT_EQ(e.path().extension(), ".pdf") << e.path();
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// An export the run was to write and did not: the run printed "File path cannot blank" twice, then
// "balanced", and exited 0. Now each message is printed once (the log and the error text share stderr
// in the program), and the exit status says the run failed.
TEST(GlBatchRun, AnExportFileNotWrittenFailsTheRunAndEachMessageIsPrintedOnce) {
  struct Case {
    const char* file_name;  // DEMO's FILENAME
    std::string message;
    bool summary;  // the run ends with its summary (a warning), else with the error
  } cases[] = {
      {"", "Warning [Warning]: File path cannot blank", true},
      {"../../DEMOGL.XLS", "leads out of the folder", false},
      {"/proc/nosuchfolder/DEMOGL.XLS",
       "Cannot write the file /proc/nosuchfolder/DEMOGL.XLS: No such file or directory", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name);
    gen::CompanyOptions company;
    company.employees = 2;
    BatchRun run(company);
    run.Exec(std::string("UPDATE GLPARA SET PARAMETER = '") + c.file_name +
             "' WHERE CODE = 'DEMO' AND \"KEY\" = 'FILENAME'");
    app::BatchOptions options = run.Options();
    std::ostringstream out, err;
    options.Log = &err;  // as in the program: messages and errors on one stream
    EXPECT_EQ(app::RunGlBatchCommand(options, out, err), app::kBatchFailed) << err.str();
    EXPECT_EQ(Occurrences(err.str(), c.message), 1u) << err.str();
    EXPECT_EQ(out.str().find("export:"), std::string::npos) << out.str();
    if (c.summary) {
      EXPECT_NE(out.str().find(", balanced\nNo export file was written.\n"), std::string::npos) << out.str();
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(run.dir / "out"))
      EXPECT_EQ(e.path().extension(), ".pdf") << e.path();
  }
}

// A setting that sends the export outside the output folder: the summary still lists it.
TEST(GlBatchRun, TheSummaryListsAnExportWrittenOutsideTheOutputFolder) {
  gen::CompanyOptions company;
  company.employees = 2;
  BatchRun run(company);
  // Folders of a stored name are cleaned like names: this one has no character cleaning drops.
  const std::filesystem::path elsewhere =
      std::filesystem::temp_directory_path() / ("glbatchelsewhere" + std::to_string(::getpid()));
  std::filesystem::create_directory(elsewhere);
  const std::filesystem::path file = elsewhere / "DEMOGL.XLS";
  run.Exec("UPDATE GLPARA SET PARAMETER = '" + file.string() +
           "' WHERE CODE = 'DEMO' AND \"KEY\" = 'FILENAME'");
  std::ostringstream out, err;
  ASSERT_EQ(app::RunGlBatchCommand(run.Options(), out, err), 0) << err.str() << run.log.str();
  EXPECT_NE(out.str().find("\nexport: " + file.string() + "\n"), std::string::npos) << out.str();
  EXPECT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove_all(elsewhere);
}

// The output folder is the run's own: a second run into it writes its export there again (no company
// folder) and is never asked whether to replace the first run's file, which a batch run would answer No.
TEST(GlBatchRun, ASecondRunIntoTheSameOutputFolderReplacesItsExportUnasked) {
  gen::CompanyOptions company;
  company.employees = 2;
  BatchRun run(company);
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    std::ostringstream out, err;
    ASSERT_EQ(app::RunGlBatchCommand(run.Options(), out, err), 0) << err.str() << run.log.str();
    EXPECT_NE(out.str().find("\nexport: " + (run.dir / "out" / "DEMOGL.XLS").string() + "\n"),
              std::string::npos)
        << out.str();
  }
  EXPECT_EQ(run.log.str().find("Replace it?"), std::string::npos) << run.log.str();
}

// The program's default output folder is shared by its runs: each run writes into a new folder of its own
// there, named by company, period and time (another name for a run of the same second), so a second run
// leaves the first run's export as it was.
TEST(GlBatchRun, RunsIntoASharedOutputFolderEachWriteAFolderOfTheirOwn) {
  gen::CompanyOptions company;
  company.employees = 2;
  BatchRun run(company);
  app::BatchOptions options = run.Options();
  options.FolderPerRun = true;
  std::vector<std::filesystem::path> exports;
  std::filesystem::file_time_type mark;
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    const app::BatchResult result = app::RunGlBatch(options);
    ASSERT_EQ(result.Exports.size(), 1u) << run.log.str();
    const std::filesystem::path& file = result.Exports[0];
    EXPECT_EQ(file.filename(), "DEMOGL.XLS");
    EXPECT_EQ(file.parent_path().parent_path(), std::filesystem::absolute(run.dir / "out"));
    EXPECT_EQ(file.parent_path().filename().string().rfind("DEMO-" + result.Period + "-", 0), 0u) << file;
    exports.push_back(file);
    // The first run's file, marked: the second run must leave it.
    if (pass == 1) {
      mark = std::filesystem::last_write_time(file) - std::chrono::hours(24);
      std::filesystem::last_write_time(file, mark);
    }
  }
  EXPECT_NE(exports[0].parent_path(), exports[1].parent_path());
  EXPECT_EQ(std::filesystem::last_write_time(exports[0]), mark);
  EXPECT_EQ(run.log.str().find("Replace it?"), std::string::npos) << run.log.str();
}

// A statistical journal (VOB's leave taken in dollars) is exempt: its run exits 0 and says what it is.
TEST(GlBatchRun, StatisticalJournalIsExemptAndSaysSo) {
  gen::CompanyOptions company;
  company.employees = 4;
  company.company = "VOB";
  BatchRun run(company);
  ASSERT_EQ(run.summary.report_journals.count(1), 1u);
  app::BatchOptions options = run.Options("VOB");
  options.ReportTypeItem = 1;
  std::ostringstream out, err;
  ASSERT_EQ(app::RunGlBatchCommand(options, out, err), 0) << err.str() << run.log.str();
  const gen::ExpectedJournal& journal = run.summary.report_journals.at(1);
  EXPECT_EQ(out.str().rfind("GL run of VOB for 202403 by ADMIN: debit " +
                                glengine::ShownAmount(journal.total_debit) + ", credit " +
                                glengine::ShownAmount(journal.total_credit) + ", statistical journal\n",
                            0),
            0u)
      << out.str();
}

// A build that stops on a pay item without GL mapping has no journal: the run fails and says so, never
// "balanced" on totals of 0.00.
TEST(GlBatchRun, BuildStoppedOnAnUnmappedPayItemFailsAndExportsNothing) {
  gen::CompanyOptions company;
  company.employees = 3;
  BatchRun run(company);
  run.Exec("DELETE FROM GLBODY WHERE ALLOW_DED_CODE = 'TPT'");
  std::ostringstream out, err;
  EXPECT_EQ(app::RunGlBatchCommand(run.Options(), out, err), app::kBatchFailed) << out.str() << run.log.str();
  EXPECT_NE(err.str().find("stopped on pay items without a GL mapping; nothing was exported"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(out.str().find("balanced"), std::string::npos) << out.str();
  for (const auto& e : std::filesystem::recursive_directory_iterator(run.dir / "out"))
    EXPECT_EQ(e.path().extension(), ".pdf") << e.path();
}

// Payroll money a build leaves out, or posts on no account known to the GL code table, holds the journal
// as a difference does: each amount is named in the error listing, the run exports nothing and its status
// says why. Each of these ran "balanced" with exit 0 and an export before.
TEST(GlBatchRun, MoneyLeftOutOrOnNoAccountHoldsTheJournal) {
  // The first employee paid to the bank.
  const std::string banked = "(SELECT MIN(EMPCODE) FROM P_HTRX WHERE BANKAMT > 0)";
  struct Case {
    const char* name;
    std::string sql;
    int status;
    const char* logged;
  } cases[] = {
      {"EmployeeWithoutCostCentreRows", "DELETE FROM COSTCTR WHERE EMPCODE = " + banked,
       app::kBatchProblemsLogged, "has no cost-centre rows for period 202403: not posted"},
      {"PayHeaderWithoutEmployeeRecord", "DELETE FROM EMPLOYEE WHERE EMP_NO = " + banked,
       app::kBatchProblemsLogged, "has no employee record: not posted"},
      {"HeaderAccountNotInTheGLCodeTable",
       "UPDATE GLHEADER SET GLCODE = '9999' WHERE rowid = (SELECT MIN(rowid) FROM GLHEADER WHERE "
       "DEBIT_CREDIT = 'D')",
       app::kBatchProblemsLogged, "is posted on GL account 9999, which is not in the GL code table"},
      {"BankRecordSaysCashForPayToTheBank", "UPDATE EMP_BNK SET BANK_ID = 'CASH' WHERE EMP_CODE = " + banked,
       app::kBatchProblemsLogged, "was paid to the bank, but the employee's bank record says CASH"},
      // The net pay has nowhere to go: the journal does not balance either, which its status says first.
      {"NoBankRecordForPayToTheBank", "DELETE FROM EMP_BNK WHERE EMP_CODE = " + banked,
       app::kBatchNotBalanced, "has no bank record (EMP_BNK): not posted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gen::CompanyOptions company;
    company.employees = 4;
    BatchRun run(company);
    run.Exec(c.sql);
    std::ostringstream out, err;
    EXPECT_EQ(app::RunGlBatchCommand(run.Options(), out, err), c.status) << out.str() << run.log.str();
    db::Connection connection((run.dir / "company.db").string());
    connection.Connect();
    db::Query log(connection);
    log.SetSql("SELECT MSG FROM ERRORLOG WHERE USERID = 'ADMIN' ORDER BY rowid");
    log.Open();
    std::string messages;
    for (; !log.Eof(); log.Next()) messages += log.FieldByName("MSG").AsString() + "\n";
    EXPECT_NE(messages.find(c.logged), std::string::npos) << messages;
    EXPECT_NE(out.str().find("Nothing was exported.\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("export:"), std::string::npos) << out.str();
    if (c.status == app::kBatchProblemsLogged) {
      EXPECT_NE(out.str().find(", balanced, NOT complete\n"), std::string::npos) << out.str();
      // The summary names the listing, and the listing names the amount.
      const std::string see = " logged: see ";
      const size_t at = out.str().find(see);
      ASSERT_NE(at, std::string::npos) << out.str();
      const std::string listing =
          out.str().substr(at + see.size(), out.str().find('\n', at) - at - see.size());
      std::string text;
      ASSERT_EQ(RunProgram({"/usr/bin/pdftotext", "-layout", listing, "-"}, &text), 0) << listing;
      EXPECT_NE(text.find(c.logged), std::string::npos) << text;
      // The windows' question before an export is asked and answered No.
      EXPECT_NE(run.log.str().find("answered No to: The journal leaves payroll money out"), std::string::npos)
          << run.log.str();
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(run.dir / "out"))
      EXPECT_EQ(e.path().extension(), ".pdf") << e.path();
  }
}

// Amounts with a part of a cent: each posting takes whole cents as it reaches its line, so the workbook's
// lines, read back, add up to the totals the run prints. The half cent went to the export unrounded and
// its lines added up to cents other than the summary's.
TEST(GlBatchRun, SubCentAmountsExportTheCentsTheRunSays) {
  gen::CompanyOptions company;
  company.employees = 4;
  BatchRun run(company);
  const std::string banked = "(SELECT MIN(EMPCODE) FROM P_HTRX WHERE BANKAMT > 0)";
  run.Exec(
      "UPDATE P_DTRXAW SET AMOUNT = AMOUNT + 0.005 WHERE rowid = (SELECT MIN(rowid) FROM P_DTRXAW WHERE "
      "AMOUNT > 0 AND EMPCODE = " +
      banked + ")");
  run.Exec("UPDATE P_HTRX SET BANKAMT = BANKAMT + 0.005, NETT_WAGE = NETT_WAGE + 0.005 WHERE EMPCODE = " +
           banked);
  std::ostringstream out, err;
  ASSERT_EQ(app::RunGlBatchCommand(run.Options(), out, err), 0) << out.str() << err.str() << run.log.str();
  const app::BatchResult result = run.Run();
  ASSERT_EQ(result.Exports.size(), 1u) << run.log.str();
  const char* script =
      "import sys, xlrd\n"
      "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
      "n = lambda x: float(x) if str(x).strip() else 0.0\n"
      "d = c = 0\n"
      "for r in range(1, s.nrows):\n"
      "    v = s.row_values(r)\n"
      "    if not str(v[0]).strip(): continue\n"
      "    for x in (n(v[3]), n(v[4])):\n"
      "        if abs(x * 100 - round(x * 100)) > 1e-6: print('part of a cent', x)\n"
      "    d += round(n(v[3]) * 100); c += round(n(v[4]) * 100)\n"
      "print(d, c)\n";
  std::string read;
  ASSERT_EQ(RunProgram({testsupport::kSystemPython, "-c", script, result.Exports.front().string()}, &read),
            0);
  EXPECT_EQ(read, std::to_string(Cents(result.TotalDebit)) + " " + std::to_string(Cents(result.TotalCredit)) +
                      "\n");
  EXPECT_EQ(Cents(result.TotalDebit), Cents(run.summary.journal.total_debit) + 1);
}

// A batch run that finds a recalculation running says at once, where its messages go, that it waits, and
// again while it waits; when it stops waiting it fails with the recalculation's message and exports
// nothing. It used to wait in silence, up to ten minutes, with its text in a progress nobody sees.
TEST(GlBatchRun, AWaitForARecalculationIsSaidAtOnceAndAgain) {
  gen::CompanyOptions company;
  company.employees = 2;
  BatchRun run(company);
  db::Connection connection((run.dir / "company.db").string());
  connection.Connect();
  db::RunLock recalculation(connection, db::RunLock::Mode::kExclusive);
  ASSERT_TRUE(recalculation.TryLock());
  const auto limit = frame::RunLockWaitLimit;
  const auto every = frame::RunLockNoticeEvery;
  frame::RunLockWaitLimit = std::chrono::milliseconds(1500);
  frame::RunLockNoticeEvery = std::chrono::milliseconds(100);
  std::ostringstream out, err;
  const int status = app::RunGlBatchCommand(run.Options(), out, err);
  frame::RunLockWaitLimit = limit;
  frame::RunLockNoticeEvery = every;
  EXPECT_EQ(status, app::kBatchFailed) << out.str() << err.str();
  const std::string waiting = std::string("utility: ") + glengine::kWaitingForRecalculation + "\n";
  EXPECT_EQ(run.log.str().rfind(waiting, 0), 0u) << run.log.str();
  EXPECT_GE(Occurrences(run.log.str(), waiting), 2u) << run.log.str();
  EXPECT_EQ(Occurrences(run.log.str(), glengine::kRecalculationRunning), 1u) << run.log.str();
  EXPECT_FALSE(frame::RunLockWaitNotice);
  for (const auto& e : std::filesystem::recursive_directory_iterator(run.dir / "out"))
    EXPECT_EQ(e.path().extension(), ".pdf") << e.path();
}

// A database another user is writing: the run says so once and ends. It used to show the busy error of the
// GL module's start, go on, wait again and show it a second time.
TEST(GlBatchRun, ABusyDatabaseIsSaidOnceAndTheRunEnds) {
  gen::CompanyOptions company;
  company.employees = 2;
  BatchRun run(company);
  db::Connection writer((run.dir / "company.db").string());
  writer.Connect();
  writer.ExecScript("BEGIN EXCLUSIVE");
  std::ostringstream out, err;
  const int status = app::RunGlBatchCommand(run.Options(), out, err);
  writer.ExecScript("ROLLBACK");
  EXPECT_EQ(status, app::kBatchFailed) << out.str();
  const std::string busy = "The payroll database is busy (another user is writing); try again.";
  EXPECT_EQ(Occurrences(run.log.str() + err.str(), busy), 1u) << run.log.str() << err.str();
  EXPECT_EQ(out.str().find("balanced"), std::string::npos) << out.str();
}

}  // namespace
