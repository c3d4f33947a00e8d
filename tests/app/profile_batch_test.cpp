// Every client profile of the generator through the batch entry (the path of utility --batch) on a small
// generated company: the run ends without an error, writes its export, and its journal totals are the
// ones the profile expects, balanced.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/batch.h"
#include "company_gen.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "run_secrets.h"
#include "support/gpg_home.h"
#include "support/test_paths.h"

namespace {

// Profiles whose expected journal takes every pay run of the period (bonus, special or mid-month runs
// beside the end-month one): their run takes the dialog's own choice "All Pay Run".
bool ExpectsAllPayRuns(const std::string& code) {
  static const std::vector<std::string> all = {"BOLTAR", "VUNT", "PUVANE", "TOZ", "KY", "KAF"};
  return std::find(all.begin(), all.end(), code) != all.end();
}

// Which of the profile's expected journals the batch's choices build, where it is not the general build:
// the journal of a work table (files["GLCOST"], lines "side ... amount" joined by '|') or the first of
// its other builds.
// KESTOL's general build keeps its lines as posted (a deduction stays a negative debit), so its totals are
// the sides' signed sums and the profile's journal is compared account by account, as nets.
enum class Journal { kGeneral, kWorkTable, kReportJournal, kAsPosted };
Journal BatchJournal(const std::string& code) {
  static const std::map<std::string, Journal> builds = {
      {"DREMOS", Journal::kWorkTable},   // the casual staff journal of the first report type
      {"BAMILTO", Journal::kWorkTable},  // the claims journals, whatever the report type
      {"JOV2", Journal::kWorkTable},
      {"JIB", Journal::kWorkTable},  // the profile's switch sends the run to the vendor claims journal
      {"VALDRU2", Journal::kReportJournal},  // the vessel journal, whatever the report type
      {"KESTOL", Journal::kAsPosted},
  };
  const auto it = builds.find(code);
  return it == builds.end() ? Journal::kGeneral : it->second;
}

long long Cents(const sys::Currency& c) { return std::llround(std::stod(c.ToPlainString()) * 100); }

struct Totals {
  long long debit = 0;
  long long credit = 0;
};

Totals ExpectedTotals(const std::string& code, const gen::CompanySummary& summary) {
  switch (BatchJournal(code)) {
    case Journal::kGeneral:
      return {Cents(summary.journal.total_debit), Cents(summary.journal.total_credit)};
    case Journal::kReportJournal: {
      const gen::ExpectedJournal& journal = summary.report_journals.begin()->second;
      return {Cents(journal.total_debit), Cents(journal.total_credit)};
    }
    case Journal::kWorkTable:
    case Journal::kAsPosted:
      break;
  }
  // Each side's lines, and the GST that tax-coded lines carry on their side (JOV2), which the balance
  // rule counts with them.
  std::vector<std::string> texts = {summary.files.at("GLCOST")};
  if (const auto carried = summary.files.find("GLCOST.GST_AMOUNT"); carried != summary.files.end())
    texts.push_back(carried->second);
  Totals totals;
  for (const std::string& text : texts) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line, '|');) {
      const long long cents = std::llround(std::stod(line.substr(line.rfind(' ') + 1)) * 100);
      (line.front() == 'D' ? totals.debit : totals.credit) += cents;
    }
  }
  return totals;
}

// Each account's debits less credits: the journal the run left, and the one the profile expects.
std::map<std::string, long long> PostedNets(const std::filesystem::path& database) {
  db::Connection connection(database.string());
  connection.Connect();
  db::Query lines(connection);
  lines.SetSql(
      "SELECT GLCODE, SUM(CASE DEBIT_CREDIT WHEN 'D' THEN AMOUNT ELSE -AMOUNT END) AS NET FROM GLCOST "
      "GROUP BY GLCODE");
  lines.Open();
  std::map<std::string, long long> nets;
  for (; !lines.Eof(); lines.Next()) {
    const long long net = Cents(lines.FieldByName("NET").AsCurrency());
    if (net != 0) nets[lines.FieldByName("GLCODE").AsString()] = net;
  }
  return nets;
}

std::map<std::string, long long> ExpectedNets(const gen::ExpectedJournal& journal) {
  std::map<std::string, long long> nets;
  for (const gen::ExpectedAccount& account : journal.accounts) {
    const long long net = Cents(account.debit) - Cents(account.credit);
    if (net != 0) nets[account.glcode] = net;
  }
  return nets;
}

bool HasEncryptionSetup(const std::filesystem::path& database) {
  db::Connection connection(database.string());
  connection.Connect();
  db::Query setup(connection);
  setup.SetSql("SELECT COUNT(*) AS N FROM PGPSETUP");
  setup.Open();
  return setup.FieldByName("N").AsInteger() != 0;
}

class ProfileBatchRun : public ::testing::TestWithParam<std::string> {
 private:
  apptest::RunSecrets secrets_;
};

TEST_P(ProfileBatchRun, RunsEndToEndWithTheProfilesBalancedJournal) {
  const std::string& code = GetParam();
  testsupport::TempDir dir;
  gen::CompanyOptions company;
  company.employees = 14;
  company.seed = 11;
  company.company = code;
  const gen::CompanySummary summary =
      gen::MakeCompany(dir / "company.db", company, testsupport::SourceDir() / "schema");
  ASSERT_EQ(summary.client_profile, code);
  // What the run reads lies in the folder it exports to; an encrypted journal's recipient is a test key.
  gen::WriteRunInputs(summary, dir / "out");
  std::optional<testsupport::GpgHome> gpg;
  if (HasEncryptionSetup(dir / "company.db")) {
    gpg.emplace(
        std::vector<testsupport::GpgKey>{{std::string("Payroll test <") + gen::kTestPgpRecipient + ">", ""}},
        gen::kTestPgpRecipient);
  }
  std::ofstream(dir / "VARDO.Ini").close();

  app::BatchOptions options;
  options.Database = dir / "company.db";
  options.Company = code;
  options.AllPayRuns = ExpectsAllPayRuns(code);
  options.OutDir = dir / "out";
  options.DataModule.settings_file = dir / "VARDO.Ini";
  std::ostringstream log;
  options.Log = &log;
  app::BatchResult result;
  try {
    result = app::RunGlBatch(options);
  } catch (const std::exception& e) {
    FAIL() << e.what() << "\n" << log.str();
  }
  if (BatchJournal(code) == Journal::kAsPosted) {
    EXPECT_EQ(PostedNets(dir / "company.db"), ExpectedNets(summary.journal));
    EXPECT_TRUE(app::Balanced(result)) << app::BatchSummary(result);
    EXPECT_FALSE(result.Exports.empty()) << log.str();
    return;
  }
  const Totals expected = ExpectedTotals(code, summary);
  EXPECT_EQ(Cents(result.TotalDebit), expected.debit) << log.str();
  EXPECT_EQ(Cents(result.TotalCredit), expected.credit) << log.str();
  EXPECT_TRUE(app::Balanced(result)) << app::BatchSummary(result);
  EXPECT_FALSE(result.Exports.empty()) << log.str();
}

// A database that lacks a column its client's rules need: the run fails with an error naming the table and
// the column, never SQL, whichever step meets it (KY's journal summary in the Preview, GRENO's report
// order), and exports nothing.
TEST(ProfileBatchRunFails, ADatabaseWithoutTheClientsColumnNamesTheTableAndTheColumn) {
  const apptest::RunSecrets secrets;
  struct Case {
    const char* company;
    const char* column;
  } cases[] = {{"KY", "ITEMTEXT"}, {"GRENO", "JDTNUM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.company);
    testsupport::TempDir dir;
    gen::CompanyOptions company;
    company.employees = 3;
    company.company = c.company;
    gen::MakeCompany(dir / "company.db", company, testsupport::SourceDir() / "schema");
    {
      db::Connection connection((dir / "company.db").string());
      connection.Connect();
      connection.ExecScript(std::string("ALTER TABLE GLCOST DROP COLUMN ") + c.column);
    }
    std::ofstream(dir / "VARDO.Ini").close();
    app::BatchOptions options;
    options.Database = dir / "company.db";
    options.Company = c.company;
    options.OutDir = dir / "out";
    options.DataModule.settings_file = dir / "VARDO.Ini";
    std::ostringstream log, out, err;
    options.Log = &log;
    EXPECT_EQ(app::RunGlBatchCommand(options, out, err), app::kBatchFailed);
    const std::string message =
        std::string("The table GLCOST of the database has no column ") + c.column + ", which this run needs.";
    EXPECT_EQ(err.str(), "utility: The GL run ended with an error: " + message + "\n");
    EXPECT_NE(log.str().find("Error [Error]: " + message), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("SQL"), std::string::npos) << log.str();
    for (const auto& e : std::filesystem::directory_iterator(dir / "out"))
      EXPECT_EQ(e.path().extension(), ".pdf") << e.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileBatchRun, ::testing::ValuesIn(gen::ClientProfileCodes()),
                         [](const auto& info) { return info.param; });

}  // namespace
