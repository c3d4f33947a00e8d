// Tests of entering a module: the steps around it and the teardown order, also on failure.
#include "frame/module_entry.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame_test_util.h"
#include "frame/progress.h"
#include "frame/sql.h"

namespace frame {
namespace {

// Filled by the destructors of NotingProgress and ModuleWindow while EnterModule unwinds, so a
// test can read the teardown order after the call has returned or thrown. It is a global because
// both helpers are destroyed out of the test's reach. It outlives each test, so SetUp empties it.
std::vector<std::string> events;

// A headless progress form that notes when it is freed and whether the data module was gone then.
class NotingProgress : public ui::HeadlessProgress {
 public:
  // A null DataModule1 is taken as the sign that the data module is gone. The second text is the
  // wrong order and makes the list comparisons in the teardown tests fail.
  ~NotingProgress() override {
    events.push_back(DataModule1 == nullptr ? "progress freed after data module" : "progress freed first");
  }
};

// Stands for a module window: destroyed when the module returns or throws, and closes the progress
// window while doing so, as module windows do.
class ModuleWindow {
 public:
  ~ModuleWindow() {
    // Sampled before anything is closed. DataModule1 is tested first because the last operand
    // dereferences it.
    const bool alive =
        DataModule1 != nullptr && FormMsg != nullptr && DataModule1->AdsConnection1.IsConnected();
    // Works through FormMsg, so a module window has to go while the progress form still exists.
    CloseProgress();
    events.push_back(alive ? "window destroyed while frame alive" : "window destroyed too late");
  }
};

class ModuleEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { events.clear(); }

  // Each call builds a new payroll database and drops the one held in db_, so only the most recent
  // entry has a ConnectPath whose fixture is still alive. The rows_sql statements prepare that
  // database; the default adds none.
  ModuleEntry Entry(std::string_view rows_sql = {}) {
    db_ = frametest::PayrollDb(rows_sql);
    ModuleEntry e;
    e.ConnectPath = db_->folder().string();
    e.CallerParams.Year = 2012;
    e.CallerParams.Month = 10;
    // Year and month in one number: 2012 * 100 + 10.
    e.CallerParams.Period = 201210;
    e.CallerParams.UserId = "U1";
    e.DataModule = env_.Options();
    e.MakeProgress = [] { return std::make_unique<NotingProgress>(); };
    return e;
  }

  // Declared before db_ and therefore destroyed after it.
  frametest::FrameEnv env_;
  std::unique_ptr<db::Fixture> db_;
};

TEST_F(ModuleEntryTest, TheModuleRunsOnAConnectedDataModuleWithTheRunParameters) {
  // On its own this word switches on both JobGradeMode and GLTypeMode when the data module is
  // created. The checks below expect only GLTypeMode to be left when the module starts.
  env_.WriteIni("[SETTING]\nGLTYPE=JOBGRADE\n");
  ModuleEntry e = Entry("INSERT INTO PAYPARA1 (\"YEAR\", G_DATEFORMAT) VALUES ('2012', 'DD/MM/YYYY');");
  // The settings above hold no GLID, so PUVANE can only come from this hook. Finding it in the
  // module shows that connecting does not overwrite what the hook set.
  e.BeforeConnect = [](TDataModule1& dm) { dm.CompanyCode = "PUVANE"; };
  bool ran = false;
  EnterModule(e, [&](TDataModule1& dm) {
    ran = true;
    EXPECT_EQ(DataModule1, &dm);
    EXPECT_NE(FormMsg, nullptr);
    EXPECT_TRUE(dm.AdsConnection1.IsConnected());
    EXPECT_EQ(dm.CallerParams, e.CallerParams);
    EXPECT_EQ(dm.YearText, "2012");
    EXPECT_EQ(dm.CompanyCode, "PUVANE");
    EXPECT_FALSE(dm.JobGradeMode) << "cleared before the module";
    EXPECT_TRUE(dm.GLTypeMode);
    EXPECT_EQ(dm.AdsConnection1.GetDateFormat(), db::DateFormat::kDdMmCcyy);
    EXPECT_TRUE(dm.AdsTablePara.Active());
    EXPECT_EQ(dm.AdsTablePara.FieldByName("YEAR").AsString(), "2012") << "on the year's row";
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(DataModule1, nullptr);
  EXPECT_EQ(FormMsg, nullptr);
}

TEST_F(ModuleEntryTest, DateFormatFollowsTheYearsPayrollParameters) {
  struct Case {
    const char* rows;
    db::DateFormat expected;
  };
  // Entry asks for 2012. The first row matches that year and its format is taken. The second
  // belongs to 2011 and the third is in lower case, so both end at day before month.
  const Case cases[] = {
      {"INSERT INTO PAYPARA1 (\"YEAR\", G_DATEFORMAT) VALUES ('2012', 'MM/DD/YYYY');",
       db::DateFormat::kMmDdCcyy},
      {"INSERT INTO PAYPARA1 (\"YEAR\", G_DATEFORMAT) VALUES ('2011', 'MM/DD/YYYY');",
       db::DateFormat::kDdMmCcyy},
      {"INSERT INTO PAYPARA1 (\"YEAR\", G_DATEFORMAT) VALUES ('2012', 'mm/dd/yyyy');",
       db::DateFormat::kDdMmCcyy},
  };
  for (const Case& c : cases) {
    db::DateFormat seen{};
    EnterModule(Entry(c.rows), [&](TDataModule1& dm) { seen = dm.AdsConnection1.GetDateFormat(); });
    EXPECT_EQ(seen, c.expected) << c.rows;
  }
}

TEST_F(ModuleEntryTest, TeardownFreesWindowThenDataModuleThenProgress) {
  // The window dies at the closing brace of the lambda, before EnterModule gets control back and
  // starts its own teardown.
  EnterModule(Entry(), [](TDataModule1&) { ModuleWindow window; });
  EXPECT_EQ(events, (std::vector<std::string>{"window destroyed while frame alive",
                                              "progress freed after data module"}));
}

TEST_F(ModuleEntryTest, TeardownKeepsItsOrderWhenTheModuleThrowsAndTheFailureReachesTheCaller) {
  EXPECT_THROW(EnterModule(Entry(),
                           [](TDataModule1&) {
                             // Built before the throw, so stack unwinding destroys it on the
                             // exception's way out to EnterModule.
                             ModuleWindow window;
                             throw std::runtime_error("Process GL failed");
                           }),
               std::runtime_error);
  EXPECT_EQ(events, (std::vector<std::string>{"window destroyed while frame alive",
                                              "progress freed after data module"}));
  EXPECT_EQ(DataModule1, nullptr);
  EXPECT_EQ(FormMsg, nullptr);
}

TEST_F(ModuleEntryTest, AFailedConnectTearsDownAndTheNextEntryWorks) {
  ModuleEntry bad = Entry();
  // A folder that was never created, so the entry fails at the connect step, when the progress
  // form already exists.
  bad.ConnectPath = (env_.dir / "no-such-folder").string();
  bool ran = false;
  EXPECT_THROW(EnterModule(bad, [&](TDataModule1&) { ran = true; }), db::Error);
  EXPECT_FALSE(ran);
  // No window event, because the module body never ran.
  EXPECT_EQ(events, (std::vector<std::string>{"progress freed after data module"}));
  EXPECT_EQ(DataModule1, nullptr);
  EXPECT_EQ(FormMsg, nullptr);
  // Entry is refused while a module runs, so this second call also shows that the failed one left
  // no such state behind.
  EnterModule(Entry(), [&](TDataModule1&) { ran = true; });
  EXPECT_TRUE(ran);
}

TEST_F(ModuleEntryTest, AMissingPayrollParameterTableEndsTheEntry) {
  bool ran = false;
  // The database itself is there and only the parameter table is gone, so the error comes from
  // preparing the entry and the module is not called.
  EXPECT_THROW(EnterModule(Entry("DROP TABLE PAYPARA1;"), [&](TDataModule1&) { ran = true; }), db::Error);
  EXPECT_FALSE(ran);
  EXPECT_EQ(DataModule1, nullptr);
}

TEST_F(ModuleEntryTest, DevelopmentValuesAfterConnectStillReachTheModuleConnected) {
  ModuleEntry e = Entry();
  e.AfterConnect = [](TDataModule1& dm) {
    dm.InitTestParameters();
    // Set after InitTestParameters so that this value is the one the module sees. The user id is
    // left as that call set it, which is why U1 is not expected below.
    dm.CallerParams.Period = 201210;
  };
  EnterModule(e, [](TDataModule1& dm) {
    EXPECT_TRUE(dm.AdsConnection1.IsConnected());
    EXPECT_EQ(dm.CallerParams.UserId, frametest::kSuperUserId);
    EXPECT_EQ(dm.CallerParams.Period, 201210);
    EXPECT_EQ(dm.YearText, "2012") << "set from the caller's record before the development values";
  });
}

TEST_F(ModuleEntryTest, EnteringWhileAModuleRunsIsRefused) {
  ModuleEntry e = Entry();
  // The inner call's exception is caught inside the module body, so the outer entry ends normally
  // and still has to clear DataModule1.
  EnterModule(e,
              [&](TDataModule1&) { EXPECT_THROW(EnterModule(e, [](TDataModule1&) {}), std::logic_error); });
  EXPECT_EQ(DataModule1, nullptr);
}

TEST_F(ModuleEntryTest, NoSecretAppearsInTheMessagesOrErrorsOfAFailedEntry) {
  std::vector<std::string> texts;
  try {
    EnterModule(Entry(), [](TDataModule1& dm) {
      // A statement that must fail, so that its error text is among those searched for secrets.
      RunSQL(dm.AdsQuery1, "SELECT * FROM NO_SUCH_TABLE", 0);
      throw std::runtime_error("module failed");
    });
  } catch (const std::exception& e) {
    texts.push_back(e.what());
  }
  // The table password is missing: PAYPARA1 cannot be opened on free tables.
  const Secrets partial = Secrets::FromValues(
      {{"DB_PASSWORD", frametest::kDbPassword}, {"SUPER_USER_ID", frametest::kSuperUserId}});
  // Applies until the end of the test. It is given only the address of partial, which is declared
  // first and so outlives it.
  ScopedSecrets guard(&partial);
  try {
    EnterModule(Entry(), [](TDataModule1&) {});
  } catch (const std::exception& e) {
    texts.push_back(e.what());
  }
  for (const auto& t : env_.messages.Texts()) texts.push_back(t);
  // Each catch adds at most one text, so at least one of the three came from the recorded
  // messages. The exact count also keeps the leak check from passing on an empty list.
  EXPECT_EQ(texts.size(), 3u);
  EXPECT_EQ(frametest::SecretLeak(texts), "");
}

}  // namespace
}  // namespace frame
