// The statistical journals of company VOB, each run through the build choice as the dialog runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/progress.h"
#include "glengine/build_choice.h"
#include "glengine/data_module.h"
#include "glengine/employee_rates.h"
#include "glengine/engine_test_util.h"
#include "platform/db/query.h"
#include "platform/report/preview.h"
#include "platform/ui/progress.h"

namespace {

using enginetest::Column;

// The VOB company of vob_company.sql with further rows, run by user USERA.
class VobRun {
 public:
  // The month defaults to October. The rows are loaded with the fixture, before the engine
  // environment is built on that database.
  explicit VobRun(const std::string& rows = {}, int month = 10)
      : db(enginetest::PayrollDb({"vob_company"}, rows)), env(*db, "VOB", "USERA", 2012, month) {
    // FormMsg is a global pointer and here points at a member of this object, so it must not
    // outlive the run.
    frame::FormMsg = &progress;
    report::SetScriptedPreviewFolder(pdf_dir.path().string());
  }
  // The destructor body runs before the members are destroyed, so the global pointer is cleared
  // while the progress object still exists.
  ~VobRun() { frame::FormMsg = nullptr; }
  // A copy would share the global progress pointer, and whichever object died first would clear it
  // for the other.
  VobRun(const VobRun&) = delete;
  VobRun& operator=(const VobRun&) = delete;

  // The module is made on first use and kept after that, so several calls on one run work on the
  // same module and see its last build.
  glengine::TDataGL1& Data() { return env.data ? *env.data : env.MakeDataModule(); }
  // Report Type item through the dialog's build choice.
  glengine::BuildChoice Run(int item) {
    // The module is fetched first because both the preparation and the build work on it. The
    // report type travels through the state, since neither call takes it as an argument.
    auto& d = Data();
    env.state.ReportTypeItem = item;
    glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
    return glengine::RunChosenBuild(d);
  }
  // Column answers one text with the rows joined by "|"; Lines splits on that sign, and the
  // expected logs below contain it between messages.
  std::string Q(const std::string& sql) { return Column(db->connection(), sql); }
  // "side cost-centre account statistical-code line amount" of each of the user's lines ("-": no cost centre).
  std::vector<std::string> Lines() {
    // Sorting by rowid gives the lines in the order of their rows in the table. The two fixed
    // decimals let amounts be compared as text, for example 480 as "480.00".
    const std::string all = Q(
        "SELECT DEBIT_CREDIT || ' ' || CASE COST_CENTRE WHEN '' THEN '-' ELSE COST_CENTRE END || ' ' || GLCODE || "
        "' ' || CHAR1 || ' ' || GLLINE || ' ' || printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERA' "
        "ORDER BY rowid");
    std::vector<std::string> out;
    // Without the check for an empty text, a journal with no lines would come back as one empty
    // line instead of an empty list. For "a|b" the first pass takes "a" and moves the start to 2;
    // the second finds no further separator, takes "b" and leaves the loop.
    for (size_t start = 0; !all.empty() && start <= all.size();) {
      const size_t end = all.find('|', start);
      out.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  }
  std::string Totals() { return enginetest::JournalTotals(db->connection(), "USERA"); }
  // Rows whose DEBIT or CREDIT column does not hold the amount of their side.
  std::string SideColumnFaults() {
    // A debit line must hold its amount in DEBIT and zero in CREDIT, and a credit line the
    // reverse. The count comes back as text, so a correct journal gives "0".
    return Q(
        "SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = 'USERA' AND ((DEBIT_CREDIT = 'D' AND (DEBIT <> AMOUNT OR "
        "CREDIT <> 0)) OR (DEBIT_CREDIT = 'C' AND (CREDIT <> AMOUNT OR DEBIT <> 0)))");
  }
  std::string Log() { return Q("SELECT MSG AS V FROM ERRORLOG WHERE USERID = 'USERA' ORDER BY rowid"); }
  std::string Descriptions(const std::string& where) {
    return Q("SELECT DESCR || '/' || GLDESC AS V FROM GLCOST WHERE USERID = 'USERA' AND " + where +
             " ORDER BY rowid");
  }

  // Members are built in this order and destroyed in reverse. The environment is constructed from
  // *db, so the database has to stand before it in the class.
  testsupport::TempDir pdf_dir;
  std::unique_ptr<db::Fixture> db;
  enginetest::EngineEnv env;
  ui::HeadlessProgress progress;
};

// One report type and what its build must leave behind. Totals starts with the sums of the debit
// and the credit side, and Log holds the messages joined by "|", empty when the build has nothing
// to report.
struct JournalCase {
  const char* Name;
  int Item;
  const char* Method;
  const char* Totals;
  std::vector<std::string> Lines;
  const char* Log;
};

class StatJournal : public testing::TestWithParam<JournalCase> {};

// Lines, totals and side columns are checked apart, because a journal can balance and still hold
// an amount on the wrong account or in the wrong column.
TEST_P(StatJournal, BuildsTheBalancedJournalOfItsReportType) {
  const JournalCase& c = GetParam();
  VobRun run;
  EXPECT_EQ(run.Run(c.Item).Method, c.Method);
  // The module is read directly here, which is possible because Run has already created it.
  EXPECT_EQ(run.env.data->LastBuild.Outcome, glengine::TDataGL1::BuildOutcome::kDone);
  // The order of the lines is left open, but their number is not: a line written twice or left
  // unmerged fails the match.
  EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(c.Lines));
  EXPECT_EQ(run.Totals(), c.Totals);
  EXPECT_EQ(run.SideColumnFaults(), "0");
  EXPECT_EQ(run.Log(), c.Log);
}

// The totals follow from the lines. In PY50B the debits 480 + 240 + 150 meet one credit of 870. In
// PY52 the money part is credited by cost centre, C1 with 80 + 150 + 90 = 320 and C2 with 60, and
// the 19 hours bring both sides to 399. In PY53 the sides are 1820 + 1040 + 30.50 = 2890.50. PY50B
// and PY53 also show that a logged complaint about an employee does not stop the build: the
// outcome is still kDone.
INSTANTIATE_TEST_SUITE_P(
    Vob, StatJournal,
    testing::Values(
        JournalCase{"PY50B",
                    1,
                    "BuildStatJournalPY50B",
                    "870.00/870.00/0",
                    {"D C1 9101 4000 MC 480.00", "D C1 9110 4000 NS 240.00", "D C1 9100 4000 MC 150.00",
                     "C - 9190 4000 LVTAKEN 870.00"},
                    "Empcode R2 Invalid working days per week!"},
        JournalCase{"PY51A",
                    2,
                    "BuildStatJournalPY51A",
                    "363.50/363.50/0",
                    {"C - 9290 6000 REGWORK 325.00", "D C1 9200 6000 REGWORK 165.00", "D C2 9200 6000 REGWORK 160.00",
                     "C - 9490 7002 MC 23.00", "D C1 9400 7002 MC 15.00", "C - 9490 7002 NSP 7.50",
                     "D C1 9400 7002 NSP 7.50", "D C2 9400 7002 MC 8.00", "C - 9390 7000 MGTNPL 8.00",
                     "D C2 9300 7000 MGTNPL 8.00"},
                    ""},
        JournalCase{"PY51B",
                    3,
                    "BuildStatJournalPY51B",
                    "329.25/329.25/0",
                    {"C - 9590 1000 OTHRS 310.25", "D C1 9500 1000 PRODHRS 160.25", "D C2 9500 1000 PRODHRS 150.00",
                     "C - 9690 3000 OTHRS 19.00", "D C1 9600 3000 OTHRS3 2.00", "D C1 9600 3000 OTHRS1 10.00",
                     "D C1 9600 3000 OTHRS2 4.00", "D C2 9600 3000 OTHRS4 3.00"},
                    ""},
        JournalCase{"PY51BComputed",
                    4,
                    "BuildStatJournalPY51BComputed",
                    "187.75/187.75/0",
                    {"D C1 9500 061 PRODHRS 168.75", "C - 9590 051 PRODHRS 168.75", "C - 9690 3000 OTHRS 19.00",
                     "D C1 9600 3100 OTHRS3 2.00", "D C1 9600 3100 OTHRS1 10.00", "D C1 9600 3100 OTHRS2 4.00",
                     "D C2 9600 3100 OTHRS4 3.00"},
                    ""},
        JournalCase{"PY52",
                    5,
                    "BuildStatJournalPY52",
                    "399.00/399.00/0",
                    {"D C1 9700 5000 ACC_OT3 2.00", "D C1 9700 5000 ACC_OT1 10.00", "D C1 9700 5000 ACC_OT2 4.00",
                     "D C2 9700 5000 ACC_OT4 3.00", "C - 9790 5000 ACC_OT 19.00", "D C1 9800 5100 ACC_OT$3 80.00",
                     "D C1 9800 5100 ACC_OT$1 150.00", "D C1 9800 5100 ACC_OT$2 90.00",
                     "D C2 9800 5100 ACC_OT$4 60.00", "C C1 9890 5100 ACC_OT$ 320.00",
                     "C C2 9890 5100 ACC_OT$ 60.00"},
                    ""},
        JournalCase{"PY53",
                    6,
                    "BuildStatJournalPY53",
                    "2890.50/2890.50/0",
                    {"D C1 9900 4000 ANLEARN 1820.00", "C - 9990 4000 ANLEARN 1820.00",
                     "D C1 9910 6100 VACATION$ 920.00", "D C2 9910 6100 VACATION$ 120.00",
                     "C - 9991 6100 VACATION$ 1040.00", "D C1 9920 8100 HR 22.50", "D C2 9920 8100 HR 8.00",
                     "C - 9992 8100 HR 30.50"},
                    "Empcode R2 Invalid working days per week!|Employee : R1 Annual Leave taken not tally!. Please "
                    "runs the leave utility to re-calculate the leave entitlement."}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
