// The casual staff journal of company DREMOS: journal lines and the cost-centre shares it stores.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "frame/progress.h"
#include "glengine/build/build_choice.h"
#include "glengine/core/data_module.h"
#include "glengine/engine_test_util.h"
#include "platform/report/preview.h"
#include "platform/ui/progress.h"

namespace {

using enginetest::EngineEnv;
using Outcome = glengine::TDataGL1::BuildOutcome;

class CasualRun {
 public:
  explicit CasualRun(std::initializer_list<const char*> fixtures, const std::string& rows = "")
      : db(enginetest::PayrollDb(fixtures, rows)), env(*db, "DREMOS", "USERA") {
    frame::FormMsg = &progress;
    // The problems are listed in a preview at the end of the build.
    report::SetScriptedPreviewFolder(pdf_dir.path().string());
  }
  ~CasualRun() { frame::FormMsg = nullptr; }
  CasualRun(const CasualRun&) = delete;
  CasualRun& operator=(const CasualRun&) = delete;

  glengine::TDataGL1& Run(int report_type) {
    env.state.ReportTypeItem = report_type;
    auto& d = env.MakeDataModule();
    glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
    EXPECT_EQ(glengine::RunChosenBuild(d).Method, "BuildCasualStaffJournal");
    return d;
  }
  std::string Q(const std::string& sql) { return enginetest::Column(db->connection(), sql); }
  // The user's lines by their key: side, cost centre, account, CHAR1, CHAR2, employee, description, amount.
  std::string Lines(const std::string& where = "") {
    return Q(
        "SELECT DEBIT_CREDIT || '|' || COST_CENTRE || '|' || GLCODE || '|' || CHAR1 || '|' || CHAR2 || '|' "
        "|| "
        "EMPCODE || '|' || COST_CENTRE_DESC || '|' || printf('%.2f', AMOUNT) AS V FROM GLCOST "
        "WHERE USERID = 'USERA'" +
        where + " ORDER BY DEBIT_CREDIT, COST_CENTRE, GLCODE, CHAR1, CHAR2, EMPCODE, COST_CENTRE_DESC");
  }
  std::string CostCentres(const std::string& emp) {
    return Q(
        "SELECT PERIOD || ' ' || COST_CENTRE || ' ' || HOURS || ' ' || round(PERCENT, 6) AS V FROM COSTCTR "
        "WHERE EMPCODE = '" +
        emp + "' ORDER BY PERIOD, COST_CENTRE");
  }
  std::string Log() { return Q("SELECT MSG AS V FROM ERRORLOG WHERE USERID = 'USERA' ORDER BY rowid"); }

  testsupport::TempDir pdf_dir;
  std::unique_ptr<db::Fixture> db;
  EngineEnv env;
  ui::HeadlessProgress progress;
};

class CasualReportType : public testing::TestWithParam<int> {};

TEST_P(CasualReportType, BuildsTheJournalAndTheCostCentreShares) {
  CasualRun run({"dremos_setup", "dremos"});
  auto& d = run.Run(GetParam());
  EXPECT_EQ(d.LastBuild.Outcome, Outcome::kDone);
  // Assignments on their hall and date (the same date, hall and event on one line; a missing event takes
  // the hall's text); employer costs by the hours' shares; credits per account and pay run; SDF without
  // mapping on "ERR"; C4, without assignments, has his CPF debited without cost centre; C9 belongs to
  // another user.
  EXPECT_EQ(run.Lines(),
            "C||2100||||Net pay bank_E|40.00|"
            "C||2100||||Net pay bank_M|500.00|"
            "C||2110||||Net pay cheque_M|25.00|"
            "C||2200||||CPF payable_M|210.00|"
            "C||2230||||FWL payable_M|10.00|"
            "C||ERR||||ERR_M|1.00|"
            "D||5200||||CL__|10.00|"
            "D|MA|5100|03/10/2012|CL_Hall A_03/10/2012|C1|Wedding|150.00|"
            "D|MA|5100|04/10/2012|CL_Hall A_04/10/2012|C1|Wedding|80.00|"
            "D|MA|5100|07/10/2012|CL_Hall A_07/10/2012|C2|Concert|10.00|"
            "D|MA|5100|20/10/2012|CL_Hall A_20/10/2012|C1|Wedding|40.00|"
            "D|MA|5200||||CL_Hall A_|66.63|"
            "D|MB|5100|05/10/2012|CL_Hall B_05/10/2012|C1|Concert|60.00|"
            "D|MB|5100|07/10/2012|CL_Hall B_07/10/2012|C2|Concert|10.00|"
            "D|MB|5200||||CL_Hall B_|66.63|"
            "D|MC|5100|06/10/2012|CL_Hall C_06/10/2012|C1|Hall C|90.00|"
            "D|MC|5100|07/10/2012|CL_Hall C_07/10/2012|C2|Concert|10.00|"
            "D|MC|5200||||CL_Hall C_|77.74");
  // Amounts as the payroll holds them, and in their side's column too, where the totals and exports read
  // them (without, the run showed 0.00 totals and exported a workbook of zeros).
  EXPECT_EQ(
      run.Q("SELECT printf('%.2f/%.2f/%d', SUM(DEBIT), SUM(CREDIT), SUM(DEBIT_CREDIT = 'D' AND CREDIT <> 0 "
            "OR DEBIT_CREDIT = 'C' AND DEBIT <> 0)) AS V FROM GLCOST WHERE USERID = 'USERA'"),
      "671.00/786.00/0");
  // The period's rows are the last pay run's; the month before stays.
  EXPECT_EQ(run.CostCentres("C1"), "201209 A 8.0 100.0|201210 A 3.0 0.3|201210 B 3.0 0.3|201210 C 4.0 0.4");
  EXPECT_EQ(run.CostCentres("C2"), "201210 A 1.0 0.33|201210 B 1.0 0.33|201210 C 1.0 0.333333");
  EXPECT_EQ(run.CostCentres("C4"), "");
  EXPECT_EQ(run.Log(),
            "Unable to locate GLBODY. PAYCODE : SDF DR/CR C|Unable to locate GLBODY. PAYCODE : SDF DR/CR C|"
            "Employee# C4 has no assignments in pay run M!");
}

// An employee without assignments has no hours to share his employer's costs by: each is debited without
// cost centre against its credit, and he is named.
TEST(CasualStaffJournal, CostsOfAnEmployeeWithoutAssignmentsAreDebitedWithoutCostCentre) {
  CasualRun run(
      {"dremos_setup"},
      "INSERT INTO EMPLOYEE (EMP_NO) VALUES ('C6');\n"
      "INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('C6', 'USERA');\n"
      "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, TOTAL_CPF, FWL) VALUES ('201210', 'M', 'C6', 10, 5);\n");
  run.Run(0);
  EXPECT_EQ(run.Lines(),
            "C||2200||||CPF payable_M|10.00|C||2230||||FWL payable_M|5.00|D||5200||||CL__|15.00");
  EXPECT_EQ(run.Log(), "Employee# C6 has no assignments in pay run M!");
}

INSTANTIATE_TEST_SUITE_P(Items, CasualReportType, testing::Values(0, 1));

// One employee's hours over three halls and the split of a CPF amount of 100.00 by their shares.
struct SplitCase {
  const char* name;
  double hours[3];
  const char* shares;
  const char* debits;
  const char* log;
};

class CasualSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(CasualSplit, SharesOfTheHoursSplitTheEmployerCost) {
  const SplitCase& c = GetParam();
  std::string rows =
      "INSERT INTO EMPLOYEE (EMP_NO) VALUES ('C5');\n"
      "INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('C5', 'USERA');\n"
      "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, TOTAL_CPF) VALUES ('201210', 'M', 'C5', 100);\n";
  const char* halls[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    rows +=
        "INSERT INTO OT_TRANS (EMP_NO, PAYPERIOD, PAYCYCLE, CDATE, COST_CENTRE_CODE, NORMAL_HRS) VALUES "
        "('C5', '201210', 'M', '2012-10-01', '" +
        std::string(halls[i]) + "', " + std::to_string(c.hours[i]) + ");\n";
  }
  CasualRun run({"dremos_setup"}, rows);
  run.Run(0);
  EXPECT_EQ(run.Q("SELECT round(PERCENT, 6) AS V FROM COSTCTR WHERE EMPCODE = 'C5' ORDER BY COST_CENTRE"),
            c.shares);
  EXPECT_EQ(run.Q("SELECT printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERA' AND GLCODE = '5200' "
                  "ORDER BY COST_CENTRE"),
            c.debits);
  EXPECT_EQ(run.Log(), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Hours, CasualSplit,
    testing::Values(
        SplitCase{"ThreeThreeFour", {3, 3, 4}, "0.3|0.3|0.4", "30.00|30.00|40.00", ""},
        SplitCase{"Equal", {1, 1, 1}, "0.33|0.33|0.333333", "33.00|33.00|34.00", ""},
        SplitCase{
            "NoHours", {0, 0, 0}, "0|0|1", "0.00|0.00|100.00", "Employee# C5 Total normal hours is zero!"}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(CasualStaffJournal, CancelKeepsWhatWasPostedAndReportsCancelled) {
  CasualRun run({"dremos_setup", "dremos"});
  run.progress.CancelAfter(1);
  auto& d = run.Run(0);
  EXPECT_EQ(d.LastBuild.Outcome, Outcome::kCancelled);
  // Only C1's end-of-month run went through.
  EXPECT_EQ(run.Lines(),
            "C||2100||||Net pay bank_E|40.00|D|MA|5100|20/10/2012|CL_Hall A_20/10/2012|C1|Wedding|40.00");
}

}  // namespace
