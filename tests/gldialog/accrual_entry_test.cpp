// The accrual payment entry of PEW and HUV: the employer CPF of an accrual, the posting of the accrual
// rows into the run user's journal, and their place in the run.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCheckBox>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gldialog/accrual_entry.h"
#include "gldialog/qrjn_dialog.h"
#include "gldialog/qrjn_test_env.h"
#include "gldialog/run_handler.h"
#include "glengine/cpf_amounts.h"
#include "platform/db/query.h"
#include "platform/report/preview.h"

namespace {

using qrjntest::Column;
using testing::ElementsAre;

std::string AccrualRows() {
  return db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/gldialog/accrual.sql");
}

// Each journal line of the user as side|cost centre|GL code|EMPCODE|DEPARTMENT|COST_CENTRE_DESC|GLDESC|
// amount|debit|credit, in the order written.
std::vector<std::string> JournalLines(db::Connection& connection, const std::string& user) {
  db::Query q(connection);
  q.SetSql("SELECT * FROM GLCOST WHERE USERID=:USERID ORDER BY rowid");
  q.SetParam("USERID", db::Value(user));
  q.Open();
  std::vector<std::string> lines;
  for (q.First(); !q.Eof(); q.Next()) {
    std::string line;
    for (const char* column : {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE", "DEPARTMENT",
                               "COST_CENTRE_DESC", "GLDESC"})
      line += q.FieldByName(column).AsString() + "|";
    for (const char* column : {"AMOUNT", "DEBIT", "CREDIT"})
      line += glengine::ShortDecimalText(q.FieldByName(column).AsCurrency()) + (column[0] == 'C' ? "" : "|");
    lines.push_back(line);
  }
  return lines;
}

class AccrualPostingTest : public ::testing::Test {
 protected:
  AccrualPostingTest() : db_(qrjntest::DialogDb(AccrualRows())), env_(*db_) {}

  TFormGLENTRY& Form(const std::string& company) {
    form_ = std::make_unique<TFormGLENTRY>(*env_.data_module);
    form_->CompanyCode = company;
    return *form_;
  }

  std::unique_ptr<db::Fixture> db_;
  qrjntest::DialogEnv env_;
  std::unique_ptr<TFormGLENTRY> form_;
};

struct PostingCase {
  const char* Company;
  const char* PayCode;
  std::vector<std::string> Lines;
};

class AccrualPostingCaseTest : public AccrualPostingTest, public ::testing::WithParamInterface<PostingCase> {};

// E001 and E002 share cost centre CC01 (shown by its CTRSETUP text) and merge; E003 has no cost centre
// in the period and posts without one; balance-sheet accounts carry no cost centre; HUV lines carry no
// department. The other period's row and USER2's line play no part.
TEST_P(AccrualPostingCaseTest, PostsTheAccrualRowsOfThePeriodMergedOnSideCostCentreAccountAndDepartment) {
  const PostingCase& c = GetParam();
  Form(c.Company).ProcessAccrualGL(c.PayCode);
  EXPECT_EQ(JournalLines(env_.connection(), "USER1"), c.Lines);
  EXPECT_THAT(JournalLines(env_.connection(), "USER2"),
              ElementsAre("D|Operations|6100|Operations||||5|5|0"));
}

INSTANTIATE_TEST_SUITE_P(
    Companies, AccrualPostingCaseTest,
    ::testing::Values(PostingCase{"PEW",
                                  "ACLEAVE",
                                  {"D|Operations|6100|Operations|Operations|CC01|Leave accrual|1500|1500|0",
                                   "C||2200|Operations|Operations|CC01|Leave payable|1500|0|1500",
                                   "D|Operations|6200|Operations|Operations|CC01|CPF accrual|170|170|0",
                                   "C||2300|Operations|Operations|CC01|CPF payable|170|0|170",
                                   "D||6100||||Leave accrual|200|200|0", "C||2200||||Leave payable|200|0|200",
                                   "D||6200||||CPF accrual|34|34|0", "C||2300||||CPF payable|34|0|34"}},
                      PostingCase{"HUV",
                                  "ACBONUS",
                                  {"D|Operations|6100|||CC01|Leave accrual|250|250|0",
                                   "C||2200|||CC01|Leave payable|250|0|250",
                                   "D|Operations|6200|||CC01|CPF accrual|42|42|0",
                                   "C||2300|||CC01|CPF payable|42|0|42"}}),
    [](const auto& info) { return std::string(info.param.Company); });

TEST_F(AccrualPostingTest, MissingSetupOrAccountStopsThePostingKeepingTheLinesPostedBefore) {
  try {
    Form("PEW").ProcessAccrualGL("ACNONE");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Undefined GL setup code : ACNONE");
  }
  EXPECT_TRUE(JournalLines(env_.connection(), "USER1").empty());
  try {
    Form("PEW").ProcessAccrualGL("ACBADGL");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unable to Locate GL 9999");
  }
  EXPECT_THAT(JournalLines(env_.connection(), "USER1"),
              ElementsAre("D|Operations|6100|Operations|Operations|CC01|Leave accrual|10|10|0"));
}

// A PEW run with the accrual box: the build replaces the user's lines, the accrual lines join them.
class AccrualRunTest : public AccrualPostingTest {
 protected:
  AccrualRunTest() {
    report::SetScriptedPreviewFolder(env_.dir.path().string());
    env_.data_module->CompanyCode = "PEW";
  }
  std::unique_ptr<TQRJNDia> Dialog() {
    auto d = env_.MakeDialog();
    d->FormShow();
    d->BuildJournal = [this](TQRJNDia&) {
      env_.connection().ExecScript(
          "DELETE FROM GLCOST WHERE USERID='USER1';\n" +
          db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/gldialog/run_lines.sql"));
      return gldialog::BuildResult{};
    };
    d->CheckBoxAccrual->setChecked(true);
    return d;
  }
};

TEST_F(AccrualRunTest, AccrualLinesAreAddedAfterTheBuildAndReachTheTotals) {
  auto d = Dialog();
  d->BitBtn2Click(d->BitBtn2);
  // 1,500.25 of the build, 1,500 + 170 + 200 + 34 of the accrual rows.
  EXPECT_EQ(d->TotalDebit, sys::Currency::Parse("3404.25"));
  EXPECT_EQ(d->TotalCredit, sys::Currency::Parse("3404.25"));
  EXPECT_TRUE(env_.messages.Texts().empty());
}

TEST_F(AccrualRunTest, AccrualErrorIsShownAndEndsTheRunBeforeTheTotals) {
  env_.connection().ExecScript("UPDATE GLPARA SET PARAMETER='ACNONE' WHERE CODE='PEW' AND \"KEY\"='PAYCODE'");
  auto d = Dialog();
  d->BitBtn2Click(d->BitBtn2);
  EXPECT_THAT(env_.messages.Texts(), ElementsAre("Undefined GL setup code : ACNONE"));
  EXPECT_EQ(d->TotalDebit, sys::Currency());
  EXPECT_TRUE(d->PrintedReports.empty());
}

TEST_F(AccrualRunTest, MissingPayCodeIsToldAndTheRunGoesOnWithTheBuild) {
  env_.connection().ExecScript("DELETE FROM GLPARA WHERE CODE='PEW' AND \"KEY\"='PAYCODE'");
  auto d = Dialog();
  d->BitBtn2Click(d->BitBtn2);
  EXPECT_THAT(env_.messages.Texts(), ElementsAre("Unable to locate Paycode!"));
  EXPECT_EQ(d->TotalDebit, sys::Currency::Parse("1500.25"));
}

}  // namespace
