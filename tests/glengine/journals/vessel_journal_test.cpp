// The vessel cost journal of company VALDRU2, run through the build choice as the dialog runs it.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/engine_test_util.h"

namespace {

using Outcome = glengine::TDataGL1::BuildOutcome;

// The VALDRU2 company of vessel_company.sql with further rows, run for category CREW.
class VesselRun : public enginetest::ChosenBuildRun {
 public:
  explicit VesselRun(const std::string& rows = {})
      : ChosenBuildRun({"vessel_company"}, rows, "VALDRU2", 2012, 10) {
    env.state.CategoryValue = "CREW ";
  }

  glengine::BuildChoice Run() { return ChosenBuildRun::Run(0); }
  Outcome LastOutcome() { return Data().LastBuild.Outcome; }
  // "side cost-centre account line department amount" of each line ("-": empty).
  std::vector<std::string> Lines() {
    return Rows(
        "SELECT DEBIT_CREDIT || ' ' || CASE COST_CENTRE WHEN '' THEN '-' ELSE COST_CENTRE END || ' ' || "
        "GLCODE "
        "|| ' ' || GLLINE || ' ' || CASE DEPARTMENT WHEN '' THEN '-' ELSE DEPARTMENT END || ' ' || "
        "printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERA' ORDER BY rowid");
  }
};

const std::vector<std::string> kCrewLines = {
    "D CC10 5000 BASIC D100 1800.00", "C - 2000 BASIC D100 1800.00",   "C - 2000 MEAL D100 50.00",
    "D CC10 5200 MEAL D100 50.00",    "D CC10 5300 PETTY$ D100 20.00", "C - 2300 BF$ D100 40.00",
    "D - 5400 BACK - 40.00",          "C - 2000 BACK D100 40.00",
};

TEST(VesselCostJournal, PostsEachAmountOfTheCategorysCrewOnItsVesselsAccounts) {
  VesselRun run;
  EXPECT_EQ(run.Run().Method, "BuildVesselCostJournal");
  EXPECT_EQ(run.LastOutcome(), Outcome::kDone);
  // Two crew members of SHIP1 merge; the allotments of 100 and -100 post nothing; SUSPENSE writes no
  // line on its side; the refund of a "+" deduction lands on the other sides, positive; the account
  // missing from the chart gets no department of the amount before.
  EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(kCrewLines));
  EXPECT_EQ(run.Log(),
            "Paycode : BF$ Employee# V2 negative amount posted on its own side (no pay item)|"
            "#101 Unable to locate GL Header record. Paycode : CF$ Employee# V2|"
            "Unable to locate GLcode : 5400");
  EXPECT_EQ(run.SideColumnFaults(), "0");
  EXPECT_EQ(run.Q("SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = 'USERA' AND CHAR2 <> 'USD'"), "0");
  EXPECT_EQ(run.Q("SELECT DESCR || '/' || GLDESC AS V FROM GLCOST WHERE USERID = 'USERA' AND GLLINE IN "
                  "('BASIC', 'BACK') ORDER BY GLLINE, DEBIT_CREDIT"),
            "Back pay for 201210/Crew wages payable|Back pay for 201210/|Basic pay for 201210/Crew wages "
            "payable|Basic pay for 201210/Crew basic pay");
}

TEST(VesselCostJournal, ARerunGivesTheSameLines) {
  VesselRun run;
  run.Run();
  const auto first = run.Lines();
  run.Run();
  EXPECT_EQ(run.Lines(), first);
  EXPECT_THAT(first, testing::UnorderedElementsAreArray(kCrewLines));
}

TEST(VesselCostJournal, TheCategorySelectsTheCrewAndTheCallersLinesNarrowIt) {
  struct Case {
    const char* Category;
    const char* Filter;
    std::vector<std::string> Lines;
  };
  const Case cases[] = {
      {"", "", {}},
      {"OFF", "", {"D CC20 5000 BASIC D200 500.00", "C - 2000 BASIC D200 500.00"}},
      {"CREW",
       "AND EMPLOYEE.EMP_NO = 'V1'",
       {"D CC10 5000 BASIC D100 1000.00", "C - 2000 BASIC D100 1000.00", "C - 2000 MEAL D100 50.00",
        "D CC10 5200 MEAL D100 50.00", "D CC10 5300 PETTY$ D100 20.00", "C - 2300 BF$ D100 30.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Category);
    VesselRun run;
    run.env.state.CategoryValue = c.Category;
    run.env.state.CallerParams.EmpFilterSQL = c.Filter;
    run.Run();
    EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(c.Lines));
  }
}

TEST(VesselCostJournal, AnFwlIndicatorOtherThanYOrNStopsBeforeAnythingIsWritten) {
  struct Case {
    const char* Indicator;
    Outcome Expected;
  };
  for (const Case& c : {Case{"N", Outcome::kDone}, Case{"X", Outcome::kFailed}, Case{"", Outcome::kFailed}}) {
    SCOPED_TRACE(c.Indicator);
    VesselRun run(std::string("UPDATE GLPARA SET PARAMETER = '") + c.Indicator +
                  "' WHERE \"KEY\" = 'FWLOPT';");
    // An earlier run of the window left the line below: the creation's emptying is behind it.
    run.Data().EmptyWorkTablesWithoutBuild();
    run.db->connection().ExecScript(
        "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT) VALUES ('USERA', 'D', 'OLD', 1)");
    if (c.Expected == Outcome::kFailed) {
      EXPECT_THROW(
          {
            try {
              run.Run();
            } catch (const glengine::BuildError& e) {
              EXPECT_STREQ(e.what(), "FWL indicator must be either 'Y' or 'N' ");
              throw;
            }
          },
          glengine::BuildError);
      EXPECT_EQ(run.Lines(), std::vector<std::string>{"D - OLD  - 1.00"});
    } else {
      run.Run();
      EXPECT_THAT(run.Lines(), testing::UnorderedElementsAreArray(kCrewLines));
    }
    EXPECT_EQ(run.LastOutcome(), c.Expected);
  }
}

TEST(VesselCostJournal, EscEndsTheLoopAndReportsCancelled) {
  VesselRun run;
  run.progress.CancelAfter(1);
  run.Run();
  EXPECT_EQ(run.LastOutcome(), Outcome::kCancelled);
  EXPECT_FALSE(run.progress.Visible());
}

}  // namespace
