// The general build of a small CPF company with bonus and special pay runs, one case per way its employer
// CPF is split: balanced, and each employee's employer CPF lines add up to his CPFEMPER.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/progress.h"
#include "glengine/build/build_choice.h"
#include "glengine/core/data_module.h"
#include "glengine/engine_test_util.h"
#include "platform/report/preview.h"
#include "platform/ui/progress.h"

namespace {

using Outcome = glengine::TDataGL1::BuildOutcome;

// Routes employer CPF to a line other than BO, so that the bonus CPF lines do not take it.
const char* const kCpfOnOwnLine =
    "UPDATE GLLINE SET LINE = 'CPFER' WHERE LINE = 'BO';"
    "UPDATE GLBODY SET LINE = 'CPFER' WHERE LINE = 'BO';"
    "UPDATE GLHEADER SET LINE = 'CPFER' WHERE LINE = 'BO' AND CATEGORY = 'NONE';";

struct CompanyCase {
  const char* name;
  const char* company;
  const char* rows;
  const char* journal;  // per account and side
};

class CpfCompanyBuild : public testing::TestWithParam<CompanyCase> {};

TEST_P(CpfCompanyBuild, BalancedWithEachEmployeesEmployerCpfLinesAddingUpToHisCpf) {
  const CompanyCase& c = GetParam();
  auto db = enginetest::PayrollDb({"cpf_company"}, c.rows);
  enginetest::EngineEnv env(*db, c.company, "USERA");
  ui::HeadlessProgress progress;
  frame::FormMsg = &progress;
  testsupport::TempDir pdf_dir;
  report::SetScriptedPreviewFolder(pdf_dir.path().string());
  const auto build = [&](const std::string& filter) {
    env.state.CallerParams.EmpFilterSQL = filter;
    auto& d = env.MakeDataModule();
    glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
    return d.RunPayrollJournal();
  };
  const auto q = [&](const std::string& sql) { return enginetest::Column(db->connection(), sql); };
  // All pay runs (the run state's default choice).
  const auto status = build("");
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  EXPECT_EQ(enginetest::JournalByAccount(db->connection(), "USERA"), c.journal);
  EXPECT_EQ(enginetest::JournalTotals(db->connection(), "USERA"), "12636.00/12636.00/0");
  EXPECT_EQ(q("SELECT MSG AS V FROM ERRORLOG WHERE USERID = 'USERA'"), "");
  EXPECT_TRUE(env.messages.Texts().empty());
  // One employee at a time: the debit lines besides salary and bonus are his employer CPF.
  for (const auto& [employee, cpf] : {std::pair{"E1", "1156.00"}, std::pair{"E2", "680.00"}}) {
    const auto one = build(std::string("AND EMPLOYEE.EMP_NO = '") + employee + "'");
    ASSERT_EQ(one.Outcome, Outcome::kDone) << one.Message;
    EXPECT_EQ(
        q("SELECT printf('%.2f', SUM(AMOUNT)) AS V FROM GLCOST WHERE USERID = 'USERA' AND DEBIT_CREDIT = 'D' "
          "AND GLCODE NOT IN ('6100', '6150')"),
        cpf)
        << employee;
  }
  frame::FormMsg = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Companies, CpfCompanyBuild,
    testing::Values(
        // E1: bonus 340 and commission 85 of the bonus and special runs by item, 731 left; E2 at 60 % and
        // 40 %: 102 and 68 of the bonus run's 170 on the bonus item.
        CompanyCase{
            "BonusItems", "CPFCO", "",
            "2100 C 8640.00|2200 C 3996.00|6100 D 7300.00|6150 D 3500.00|6210 D 1241.00|6500 D 510.00|"
            "6600 D 85.00"},
        // Layout BEK: the bonus runs' whole CPF on the bonus-CPF header's account.
        CompanyCase{
            "ByHeaderLayout", "CPFBEK", "",
            "2100 C 8640.00|2200 C 3996.00|6100 D 7300.00|6150 D 3500.00|6210 D 1241.00|6220 D 595.00"},
        // CPF by overtime: E1's 300 of 6800 CPF wages take Int(51.0) of 1156 exactly.
        CompanyCase{
            "OvertimeShare", "CPFOT", kCpfOnOwnLine,
            "2100 C 8640.00|2200 C 3996.00|6100 D 7300.00|6150 D 3500.00|6200 D 1785.00|6230 D 51.00"},
        // The bonus and special runs' CPF on the bonus header's account, the rest on the line's.
        CompanyCase{
            "BonusHeader", "BOLTAR", kCpfOnOwnLine,
            "2100 C 8640.00|2200 C 3996.00|6100 D 7300.00|6150 D 3500.00|6200 D 1241.00|6210 D 595.00"},
        // Additional-wage CPF on the items' accounts: bonus 340 and 170 within the additional wages paid,
        // commission 85 under the ceiling.
        CompanyCase{
            "AdditionalWages", "PUVANE", kCpfOnOwnLine,
            "2100 C 8640.00|2200 C 3996.00|6100 D 7300.00|6150 D 3500.00|6200 D 1241.00|6500 D 510.00|"
            "6600 D 85.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CpfCompanyBuildWithoutRate, EachEmployeeWithoutARateRowGetsOneMessageAndHisCpfStaysWhole) {
  auto db = enginetest::PayrollDb({"cpf_company"},
                                  std::string(kCpfOnOwnLine) + "UPDATE EMPLOYEE SET FUND_LEVY = 'CSM';");
  enginetest::EngineEnv env(*db, "PUVANE", "USERA");
  ui::HeadlessProgress progress;
  frame::FormMsg = &progress;
  testsupport::TempDir pdf_dir;
  report::SetScriptedPreviewFolder(pdf_dir.path().string());
  auto& d = env.MakeDataModule();
  glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
  const auto status = d.RunPayrollJournal();
  frame::FormMsg = nullptr;
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  EXPECT_EQ(env.messages.Texts(),
            (std::vector<std::string>{
                "Error 1000. Unable to locate CPF table!  Employee# E1 CLASS CSM Age 32.75 CPFYEAR 2014",
                "Error 1000. Unable to locate CPF table!  Employee# E2 CLASS CSM Age 37.42 CPFYEAR 2014"}));
  // At rate 0 no item takes CPF: the employer CPF stays on its own line.
  EXPECT_EQ(enginetest::JournalByAccount(db->connection(), "USERA"),
            "2100 C 8640.00|2200 C 3996.00|6100 D 7300.00|6150 D 3500.00|6200 D 1836.00");
}

}  // namespace
