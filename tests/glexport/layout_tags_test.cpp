// The Export Program's layout text tags.
#include "glexport/layout_tags.h"

#include <gtest/gtest.h>

#include "glengine/core/run_state.h"
#include "platform/db/fixture.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "support/test_paths.h"

namespace {

class LayoutTags : public testing::Test {
 protected:
  void SetUp() override {
    // B1 has a CODE row with an empty MAPCODE, and layout row D11 has an empty FORMAT. The tests
    // rely on both being empty, as opposed to missing.
    db = db::Fixture::FromSchemaDir(
        testsupport::SourceDir() / "schema",
        "ALTER TABLE OUTGL_D ADD COLUMN \"FORMAT\" CHAR(20) NOT NULL DEFAULT '';\n"
        "INSERT INTO CODE (CATEGORY, CODE, \"DESC\", MAPCODE) VALUES "
        "('COM','A1','A','A1MAP'),('COM','B1','B',''),"
        "('CST','C01','Finance','');\n"
        "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES "
        "('ACME','REFD','2024/01/31'),('ACME','COMID','77');\n"
        "INSERT INTO OUTGL_D (CODE, FIELDTYPE, \"FORMAT\") VALUES ('L','D10','yyyy.mm.dd'),('L','D11','');\n"
        "INSERT INTO GLCOST (USERID, GLDESC, DESCR, COST_CENTRE) VALUES ('U1','Salary','Pay','C01');");
    glpara = std::make_unique<db::Table>(db->connection(), "GLPARA");
    glpara->SetIndexFields("CODE;KEY");
    glpara->Open();
    state.CompanyCode = "ACME";
    state.ParamTable = glpara.get();
    state.CallerParams.Year = 2024;
    state.CallerParams.Month = 1;
    state.CompanyText = "A1";
    state.PeriodItem = 4;
    tags = std::make_unique<glexport::TForm3>(db->connection(), state);
  }

  // Declared first so that it is destroyed last: the table and the tags below both work on its
  // connection.
  std::unique_ptr<db::Fixture> db;
  std::unique_ptr<db::Table> glpara;
  glengine::TGLRunState state;
  std::unique_ptr<glexport::TForm3> tags;
};

TEST_F(LayoutTags, RunDateCompanyAndParameterTags) {
  // A name that is no built-in tag is looked up among the company's GLPARA rows: COMID gives 77,
  // whatever follows the name inside the brackets, and NOSUCH gives nothing. JNDATE shows the REFD
  // parameter as stored.
  const std::pair<const char*, const char*> cases[] = {
      {"<#MMMYY>", "JAN 24"},
      {"<#mmyy>", "0124"},
      {"<#YYMM>", "2401"},
      {"<#DDMMYYYY>", "31/01/2024"},
      {"<#MMM>", "JANUARY"},
      {"<#YYYY>", "2024"},
      {"<#CYCLE>", "ME"},
      {"<#COMPANY>", "A1"},
      {"<#COMPANYID>", "A1MAP"},
      {"<#JNDATE>", "2024/01/31"},
      {"<#COMID x=1>", "77"},
      {"<#NOSUCH>", ""},
      {"Payroll-<#MMMYY>", "PayrollJAN 24"},  // the hyphen goes with the cleaning
      {"<#YYYY", "#YYYY"},                    // no closing bracket: copied, then cleaned
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(tags->ExpandTags(text), want) << text;
}

// Only a missing CODE row brings the fallback: Z9 has none and is returned itself, while the empty
// MAPCODE of B1 is kept. The changes to state after SetUp take effect because the tags read it at
// each call.
TEST_F(LayoutTags, CompanyIdFallsBackToTheCompanyAndKeepsAnEmptyMapCode) {
  state.CompanyText = "Z9";
  EXPECT_EQ(tags->ExpandTags("<#COMPANYID>"), "Z9");
  state.CompanyText = "B1";
  EXPECT_EQ(tags->ExpandTags("<#COMPANYID>"), "");
}

TEST_F(LayoutTags, DateOfTheLayoutRowFormatAndJournalLineTags) {
  db::Table outgl(db->connection(), "OUTGL_D");
  outgl.SetIndexFields("CODE;FIELDTYPE");
  outgl.Open();
  // The tags use the table's current record, so moving it with FindKey is enough to change the
  // date format.
  tags->LayoutTable = &outgl;
  outgl.FindKey({db::Value("L"), db::Value("D10")});
  EXPECT_EQ(tags->ExpandTags("<#DDMMCCYY>"), "2024.01.31");
  outgl.FindKey({db::Value("L"), db::Value("D11")});
  EXPECT_EQ(tags->ExpandTags("<#DDMMCCYY>"), "31/01/2024");  // the short date form

  // Without a journal query the line tags are empty, and the cleaning removes the bars between
  // them.
  EXPECT_EQ(tags->ExpandTags("<#DESCR>|<#GLDESC>|<#CST>"), "");
  db::Query gl(db->connection());
  gl.SetSql("SELECT * FROM GLCOST");
  gl.Open();
  tags->JournalQuery = &gl;
  // CST_DESC looks up the line's cost centre C01 in CODE under the category CST, which gives
  // Finance.
  EXPECT_EQ(tags->ExpandTags("<#DESCR> <#GLDESC> <#CST> <#CST_DESC>"), "Pay Salary C01 Finance");
}

}  // namespace
