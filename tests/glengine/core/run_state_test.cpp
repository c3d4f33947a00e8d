// Filling the run state from GLPARA: which values reset on a missing row and which keep theirs.
#include "glengine/core/run_state.h"

#include <gtest/gtest.h>

#include "glengine/core/errors.h"
#include "glengine/engine_test_util.h"

namespace {

using glengine::TGLRunState;

// A run state of company ACME over a GLPARA table with the given rows.
struct ParamEnv {
  explicit ParamEnv(std::string_view rows)
      : db(enginetest::PayrollDb({"company"}, rows)), glpara(db->connection(), "GLPARA") {
    // Parameters are found by company and key, so the index has to be in place before a fill
    // searches the table.
    glpara.SetIndexFields("CODE;KEY");
    state.CompanyCode = "ACME";
    // The state keeps a pointer to this struct's own table, so it must not be used after the
    // ParamEnv is gone.
    state.ParamTable = &glpara;
  }
  // Declared before glpara because members are initialised in this order, and the table needs the
  // connection of an existing database.
  std::unique_ptr<db::Fixture> db;
  db::Table glpara;
  TGLRunState state;
};

TEST(PeriodText, MonthBelowTenHasALeadingZero) {
  frame::TCallerParams p;
  p.Year = 2012;
  p.Month = 10;
  EXPECT_EQ(glengine::PeriodTextOf(p), "201210");
  p.Month = 3;
  EXPECT_EQ(glengine::PeriodTextOf(p), "201203");
}

// The "company" fixture supplies a GLID for ACME, which is why other tests can pass no rows at
// all; only an unknown company gets here.
TEST(FillShowTimeFields, MissingGlidRaisesCompanyCodeAndNotFound) {
  ParamEnv env("");
  env.state.CompanyCode = "NOSUCH";
  try {
    glengine::FillShowTimeFields(env.state);
    // Reached only when nothing was thrown; without it a missing exception would pass unnoticed.
    FAIL();
  } catch (const glengine::BuildError& e) {
    EXPECT_STREQ(e.what(), "NOSUCH GLID not found !");
  }
}

// PARA1 has no row, so the text set before the call survives, while the PARA2 row is read into its
// field.
TEST(FillShowTimeFields, ReadsGlidPeriodAndFlags) {
  ParamEnv env(R"(INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('ACME', 'EXPORT', 'YES'),
                  ('ACME', 'PIVOTREP', 'NO'), ('ACME', 'PARA2', 'P2'), ('ACME', 'TRIAL_BALANCE', 'TB');)");
  env.state.CallerParams.Year = 2012;
  env.state.CallerParams.Month = 7;
  env.state.Para1 = "kept";
  glengine::FillShowTimeFields(env.state);
  EXPECT_EQ(env.state.GLID, "ACME");
  EXPECT_EQ(env.state.PeriodText, "201207");
  EXPECT_TRUE(env.state.ExportFlag);
  EXPECT_TRUE(env.state.PivotFlag);  // the row exists, whatever it holds
  EXPECT_EQ(env.state.Para1, "kept");
  EXPECT_EQ(env.state.Para2, "P2");
  EXPECT_EQ(env.state.TrialBalance, "TB");
}

// Both flags start true, so the one that turns false was cleared by the fill and did not merely
// hold its default.
TEST(FillShowTimeFields, MissingRowsKeepExportFlagButClearPivotFlag) {
  ParamEnv env("");
  env.state.ExportFlag = true;
  env.state.PivotFlag = true;
  glengine::FillShowTimeFields(env.state);
  EXPECT_TRUE(env.state.ExportFlag);
  EXPECT_FALSE(env.state.PivotFlag);
}

TEST(RefreshBuildTimeFields, ValuesFromTheRows) {
  ParamEnv env(R"(INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES
      ('ACME', 'INCLUDER', 'YES'), ('ACME', 'GSTCODE', '2200'), ('ACME', 'EXRATE', 'YES'), ('ACME', 'CURRATE', '1.35'),
      ('ACME', 'GLLINE', 'JEV'), ('ACME', 'DETAIL', 'PAYITEM'), ('ACME', 'CPFDIST', 'YES'), ('ACME', 'COSTCTR', 'YES'),
      ('ACME', 'ALLOW_CT', 'CT');)");
  // Starting at 1 makes the 0 below evidence of a reset.
  env.state.UnmappedStop = 1;
  glengine::RefreshBuildTimeFields(env.state);
  const auto& s = env.state;
  EXPECT_TRUE(s.IncludeFlag);
  EXPECT_EQ(s.GSTCode, "2200");
  EXPECT_TRUE(s.ExRateFlag);
  EXPECT_DOUBLE_EQ(s.CurRate, 1.35);
  EXPECT_EQ(s.GLLineParam, "JEV");
  EXPECT_EQ(s.GLID, "ACME");
  EXPECT_EQ(s.UnmappedStop, 0);
  EXPECT_EQ(s.DetailLevel, "PAYITEM");
  EXPECT_FALSE(s.DetailFlag);  // only "YES" sets it
  EXPECT_TRUE(s.CpfDistFlag);
  EXPECT_TRUE(s.CostCtrFlag);
  EXPECT_EQ(s.AllowCt, "CT");
}

// Each field starts with a value other than its default, so reset and kept can be told apart. The
// split does not follow the type: GLLineParam is a text that resets, and CostCtrFlag is a flag
// that stays.
TEST(RefreshBuildTimeFields, MissingRowsResetFlagsButKeepTexts) {
  ParamEnv env("");
  auto& s = env.state;
  s.IncludeFlag = s.ExRateFlag = s.DetailFlag = s.CpfDistFlag = s.CostCtrFlag = true;
  s.GSTCode = "G";
  s.CurRate = 2;
  s.GLLineParam = "JEV";
  s.DetailLevel = "DETAILED";
  s.AllowCt = "A";
  glengine::RefreshBuildTimeFields(s);
  // Reset on a missing row.
  EXPECT_FALSE(s.IncludeFlag);
  EXPECT_FALSE(s.ExRateFlag);
  EXPECT_FALSE(s.DetailFlag);
  EXPECT_FALSE(s.CpfDistFlag);
  EXPECT_EQ(s.GLLineParam, "");
  // Kept.
  EXPECT_TRUE(s.CostCtrFlag);
  EXPECT_EQ(s.GSTCode, "G");
  EXPECT_DOUBLE_EQ(s.CurRate, 2);
  EXPECT_EQ(s.DetailLevel, "DETAILED");
  EXPECT_EQ(s.AllowCt, "A");
}

// The GLID is looked up first, so a build that fails there leaves the stop of the previous run in
// the state.
TEST(RefreshBuildTimeFields, MissingGlidRaisesBeforeUnmappedStopIsReset) {
  ParamEnv env("");
  env.state.CompanyCode = "NOSUCH";
  env.state.UnmappedStop = 1;
  EXPECT_THROW(glengine::RefreshBuildTimeFields(env.state), glengine::BuildError);
  EXPECT_EQ(env.state.UnmappedStop, 1);
}

// The same state object serves both runs, so a stop left by the first must not reach the second.
TEST(RefreshBuildTimeFields, TwoPreviewsInARowResetUnmappedStopEachTime) {
  ParamEnv env("");
  for (int run = 0; run < 2; ++run) {
    env.state.UnmappedStop = 1;
    glengine::RefreshBuildTimeFields(env.state);
    EXPECT_EQ(env.state.UnmappedStop, 0);
  }
}

// A present but unreadable rate ends the refresh with an error, unlike a missing row, which keeps
// the old rate.
TEST(RefreshBuildTimeFields, CurRateThatIsNoNumberRaises) {
  ParamEnv env(R"(INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('ACME', 'CURRATE', 'abc');)");
  try {
    glengine::RefreshBuildTimeFields(env.state);
    FAIL();
  } catch (const glengine::BuildError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
  }
}

TEST(TGLRunStateBuilder, FillsLikeTheDialog) {
  ParamEnv env("");
  TGLRunState state;
  // FillInto also performs the lookup of the show-time fields: the GLID comes from the table and
  // the period is built both as text and as a number, 2013 * 100 + 1 = 201301. The target is a
  // fresh state, so nothing is inherited from env, and the two other tables may be null for this
  // fill.
  glengine::TGLRunStateBuilder()
      .Company("ACME")
      .Period(2013, 1)
      .User("U1")
      .Tables(&env.glpara, nullptr, nullptr)
      .PeriodItem(3)
      .RunButton(glengine::kRunButtonExport)
      .FillInto(state);
  EXPECT_EQ(state.GLID, "ACME");
  EXPECT_EQ(state.PeriodText, "201301");
  EXPECT_EQ(state.CallerParams.Period, 201301);
  EXPECT_EQ(state.CallerParams.UserId, "U1");
  EXPECT_EQ(state.PeriodItem, 3);
  EXPECT_EQ(state.RunButtonTag, 1);
}

}  // namespace
