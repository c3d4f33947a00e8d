// The general build on a generated company: its journal per account and side is the one the generator
// computes from the payroll rows, and it balances.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "company_gen.h"
#include "frame/progress.h"
#include "glengine/build_choice.h"
#include "glengine/data_module.h"
#include "glengine/engine_test_util.h"
#include "platform/report/preview.h"
#include "platform/ui/progress.h"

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

  testsupport::TempDir dir_;
  testsupport::TempDir pdf_dir_;
  ui::HeadlessProgress progress_;
};

TEST_F(GeneratedCompanyBuild, JournalPerAccountAndSideIsTheExpectedOneAndBalances) {
  gen::CompanyOptions options;
  // A small company whose payroll reaches every account of the mapping: loans, union dues, cheque and
  // cash payees, commission and claims included.
  options.employees = 30;
  options.seed = 3;
  const gen::CompanySummary summary =
      gen::MakeCompany(dir_ / "payroll.db", options, testsupport::SourceDir() / "schema");
  std::string accounts;
  for (const gen::ExpectedAccount& a : summary.journal.accounts) accounts += a.glcode + " ";
  ASSERT_EQ(accounts,
            "1300 1400 2100 2110 2120 2200 2210 2220 2230 2240 2250 6100 6110 6120 6130 6140 6200 6210 6220 "
            "6230 6300 ");

  enginetest::EngineEnv env(dir_.path(), options.company, options.user, 2024, 3);
  auto& d = env.MakeDataModule();
  glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
  const auto status = d.RunPayrollJournal();
  ASSERT_EQ(status.Outcome, TDataGL1::BuildOutcome::kDone) << status.Message;

  db::Connection& c = env.data_module->AdsConnection1;
  EXPECT_EQ(enginetest::JournalByAccount(c, options.user), ExpectedLines(summary.journal));
  EXPECT_EQ(enginetest::JournalTotals(c, options.user), TwoDecimals(summary.journal.total_debit) + "/" +
                                                            TwoDecimals(summary.journal.total_credit) + "/0");
  EXPECT_EQ(summary.journal.total_debit, summary.journal.total_credit);
  EXPECT_EQ(enginetest::Column(c, "SELECT MSG AS V FROM ERRORLOG WHERE USERID = '" + options.user + "'"), "");
}

}  // namespace
