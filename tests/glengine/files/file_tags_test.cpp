// File-name tags expanded from the run state.
#include "glengine/files/file_tags.h"

#include <gtest/gtest.h>

#include "frame/strings.h"
#include "glengine/engine_test_util.h"
#include "platform/db/query.h"

namespace {

// Expands tags in file names from the run state, the GLPARA parameters and the current row of an
// export query. The fixture fills the tables, hands the state a pointer to the parameter table and
// fixes today's date; tests then alter the state and compare what Expand returns.
class FileTagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = enginetest::PayrollDb({}, R"SQL(
INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('ACME', 'REFD', '31/01/2024'), ('ACME', 'COMID', 'X1'),
  ('OTHER', 'COMID', 'NOT THIS');
INSERT INTO GLCOST (USERID, "LINE", DESCR, GLDESC) VALUES ('U1', 1, 'Wages', 'Salaries'),
  ('U1', 2, 'Bonus', 'Bonuses');
)SQL");
    glpara = std::make_unique<db::Table>(db->connection(), "GLPARA");
    state.CompanyCode = "ACME";
    state.CompanyText = "A1";
    state.CallerParams.CompanyId = "  CO7 ";
    state.CallerParams.Year = 2024;
    state.CallerParams.Month = 1;
    state.ParamTable = glpara.get();
  }
  std::string Expand(std::string_view text) { return glengine::ExpandFileTags(text, state, today); }

  std::unique_ptr<db::Fixture> db;
  std::unique_ptr<db::Table> glpara;
  glengine::TGLRunState state;
  // Differs from the company's REFD of 31/01/2024 to show which date a tag takes: <#DDMMYYYY>
  // gives 31012024, <#YYYYMMDD> gives 20240203.
  sys::Date today = sys::Date::FromYmd(2024, 2, 3);
};

TEST_F(FileTagsTest, ExpandsEveryTag) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Letter case and text after the tag's name are ignored, an unknown tag vanishes, and one
  // without its closing bracket stays as typed. The description tags are empty although GLCOST has
  // rows, because no ExportJournal is set.
  const Case cases[] = {
      {"<#COMPANY>_<#DDMMYYYY>.txt", "A1_31012024.txt"},
      {"<#COMPANYID>", "CO7"},
      {"<#YYYYMMDD>", "20240203"},
      {"<#JNDATE>", "31/01/2024"},
      {"<#COMID>", "X1"},
      {"<#MMM>", "JANUARY"},
      {"<#YYYY>", "2024"},
      {"<#yyyy>", "2024"},
      {"<#Mmm>", "JANUARY"},
      {"<#NOSUCH>x", "x"},
      {"<#YYYY some params>", "2024"},
      {"a<#YYYY", "a<#YYYY"},
      {"<# YYYY>", ""},
      {"no tags", "no tags"},
      {"<#DESCR><#GLDESC>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expected) << c.text;
}

TEST_F(FileTagsTest, CycleFollowsTheSelectedPayRun) {
  const char* letters[] = {"M", "B", "S", "E", "ME", "A", "A"};
  for (int item = 0; item < 7; ++item) {
    state.PeriodItem = item;
    EXPECT_EQ(Expand("<#CYCLE>"), letters[item]) << item;
  }
}

TEST_F(FileTagsTest, MissingParameterRowsGiveEmptyText) {
  state.CompanyCode = "NONE";
  EXPECT_EQ(Expand("[<#JNDATE>][<#COMID>]"), "[][]");
}

TEST_F(FileTagsTest, SlashesOfTheReferenceDateSurviveCleaning) {
  // Expand gives "JN31/01/2024-A1.txt"; cleaning then drops the hyphen.
  EXPECT_EQ(frame::CleanFileName(Expand("JN<#JNDATE>-<#COMPANY>.txt")), "JN31/01/2024A1.txt");
}

TEST_F(FileTagsTest, DescriptionsComeFromTheExportJournalsCurrentLine) {
  db::Query journal(db->connection());
  journal.SetSql("SELECT * FROM GLCOST ORDER BY \"LINE\"");
  journal.Open();
  state.ExportJournal = &journal;
  journal.First();
  // On the second row, "Bonus" proves that the current row is read, not the first.
  journal.Next();
  EXPECT_EQ(Expand("<#DESCR>_<#GLDESC>"), "Bonus_Bonuses");
}

}  // namespace
