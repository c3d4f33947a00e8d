// The GL header lookup with its "NONE" fallback, the journal line search and the side by GL identifier.
#include "glengine/core/lookups.h"

#include <gtest/gtest.h>

#include "glengine/core/work_tables.h"
#include "glengine/engine_test_util.h"

namespace {

// The three seeks walk down the fallback. OFFICE has its own D/SAL row and gets 6100-OFF, FACTORY
// has none and gets the 6100 of the "NONE" row, and C/NET has neither, so the answer is false. A
// hit leaves the table on the row found, which is why the code can be read from it directly.
TEST(SeekGLHeader, OwnCategoryThenNoneThenNothing) {
  auto db = enginetest::PayrollDb({"mapping"});
  db::Table header(db->connection(), "GLHEADER");
  EXPECT_TRUE(glengine::SeekGLHeader(header, "D", "OFFICE", "SAL"));
  EXPECT_EQ(header.FieldByName("GLCODE").AsString(), "6100-OFF");
  EXPECT_TRUE(glengine::SeekGLHeader(header, "D", "FACTORY", "SAL"));
  EXPECT_EQ(header.FieldByName("GLCODE").AsString(), "6100");
  EXPECT_FALSE(glengine::SeekGLHeader(header, "C", "FACTORY", "NET"));
}

// The side and the line come from the current row of wwTableGLline and the category from
// CategoryKey; the employee and the pay item serve the message. Column joins rows with '|', so the
// exact text also proves that a single message was logged.
TEST(FindGLHeader, MissLogsOneMessageForTheRunUser) {
  auto db = enginetest::PayrollDb({"company", "mapping"});
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  auto& data = env.MakeDataModule();
  data.wwTableGLline.FindKey({db::Value("C"), db::Value("NET")});
  data.CategoryKey = "FACTORY";
  data.CurrentEmpCode = "E001";
  data.CurrentPayItem = "NETT_WAGE";
  EXPECT_FALSE(data.FindGLHeader());
  EXPECT_EQ(
      enginetest::Column(db->connection(), "SELECT USERID || ': ' || MSG AS V FROM ERRORLOG"),
      "USERA: Employee: E001 Unable to locate Line : NET for Category : FACTORY DR/CR : C Field : NETT_WAGE");
  // CategoryKey is still FACTORY, so this hit comes from the fallback row and shows that a miss
  // leaves nothing behind that spoils the next lookup.
  data.wwTableGLline.FindKey({db::Value("D"), db::Value("SAL")});
  EXPECT_TRUE(data.FindGLHeader());
  EXPECT_EQ(data.wwTableGLheader.FieldByName("GLCODE").AsString(), "6100");
}

TEST(FindGLCostLine, KeptApartLinesMergeOnlyWhenForced) {
  auto db = enginetest::PayrollDb({"company"}, R"(
    INSERT INTO GLCOST (USERID, DEBIT_CREDIT, COST_CENTRE, GLCODE, GLLINE, AMOUNT) VALUES
      ('USERA', 'D', 'CC', '6100', 'CH', 5), ('USERA', 'D', 'CC', '6100', 'SAL', 7);)");
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  auto& data = env.MakeDataModule();
  // Creation emptied the user's rows; write them again through the dataset.
  for (const char* line : {"CH", "SAL"}) {
    data.wwTableGLCOST.Append();
    data.wwTableGLCOST.SetField("DEBIT_CREDIT", db::Value("D"));
    data.wwTableGLCOST.SetField("COST_CENTRE", db::Value("CC"));
    data.wwTableGLCOST.SetField("GLCODE", db::Value("6100"));
    data.wwTableGLCOST.SetField("GLLINE", db::Value(line));
    data.wwTableGLCOST.Post();
  }
  // The search takes its side from this field, so it has to be set before the first call.
  data.CurrentSide = "D";
  // Only force, keep, control and the line vary between the calls; the other key values stay
  // fixed, so a different answer can come only from those four.
  auto find = [&](bool force, const char* keep, const char* control, const char* line) {
    return data.FindGLCostLine(force, keep, control, "D", "CC", "6100", "", "", line, "", "E1");
  };
  // The CH row exists and matches, yet it is refused until force is set. SAL merges by default, a
  // "Y" in either keep or control refuses it, and force overrides both.
  EXPECT_FALSE(find(false, "", "", "CH"));
  EXPECT_TRUE(find(true, "", "", "CH"));
  EXPECT_TRUE(find(false, "", "", "SAL"));
  EXPECT_FALSE(find(false, "Y", "", "SAL"));
  EXPECT_FALSE(find(false, "", "Y", "SAL"));
  EXPECT_TRUE(find(true, "Y", "Y", "SAL"));
  // The search leaves its own index on the dataset, which matters to a later writer that sets
  // none.
  EXPECT_EQ(data.wwTableGLCOST.IndexFields(), glengine::kGLCostLineIndex);
  // The side searched is CurrentSide.
  data.CurrentSide = "C";
  // The lambda still passes "D", so the miss comes from CurrentSide alone: no C row was written.
  EXPECT_FALSE(find(false, "", "", "SAL"));
}

struct SideCase {
  const char* name;
  const char* item;
  const char* side;
  double amount;
  const char* expected;
};

class SideByIdentifier : public testing::TestWithParam<SideCase> {};

// The side changes when the sign of the amount is opposite to the identifier: under '-' an amount
// of 10 moves D to C and C to D, while -10 stays on D. Under '+' it is the negative amount that
// moves, and zero stays where it is.
TEST_P(SideByIdentifier, OppositeSignGoesToTheOtherSide) {
  const auto& c = GetParam();
  auto db = enginetest::PayrollDb({}, R"(
    INSERT INTO ALLOWNCE (ALLOW_CODE, "YEAR", GL_IDENTIFIER) VALUES ('DED', '2012', '-'), ('ERN', '2012', '+'),
      ('OLD', '2011', '-'), ('NONE', '2012', '');)");
  db::Table allownce(db->connection(), "ALLOWNCE");
  EXPECT_EQ(glengine::SideOfPayItem(allownce, c.item, "2012", c.side, sys::Currency::FromDouble(c.amount)),
            c.expected);
}

// An X with an opposite sign lands on C, as a D would. The last three cases keep their side
// because no identifier applies: the row is of 2011, its identifier is empty, or there is no row.
INSTANTIATE_TEST_SUITE_P(Cases, SideByIdentifier,
                         testing::Values(SideCase{"MinusPositiveDebit", "DED", "D", 10, "C"},
                                         SideCase{"MinusNegativeDebit", "DED", "D", -10, "D"},
                                         SideCase{"MinusPositiveCredit", "DED", "C", 10, "D"},
                                         SideCase{"PlusNegativeCredit", "ERN", "C", -10, "D"},
                                         SideCase{"PlusNegativeOtherSide", "ERN", "X", -10, "C"},
                                         SideCase{"PlusPositive", "ERN", "D", 10, "D"},
                                         SideCase{"PlusZero", "ERN", "D", 0, "D"},
                                         SideCase{"RowOfAnotherYear", "OLD", "D", 10, "D"},
                                         SideCase{"NoIdentifier", "NONE", "D", -10, "D"},
                                         SideCase{"NoAllowanceRow", "MISSING", "D", 10, "D"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SideByGLIdentifier, ReadsTheItemOfTheCurrentGLFileRowAndTheRunYear) {
  auto db = enginetest::PayrollDb({"company"}, R"(
    INSERT INTO ALLOWNCE (ALLOW_CODE, "YEAR", GL_IDENTIFIER) VALUES ('DED', '2012', '-');
    INSERT INTO GLFILE (ALLOW_DED_CODE) VALUES ('DED');)");
  enginetest::EngineEnv env(*db, "ACME", "USERA", 2012, 10);
  auto& data = env.MakeDataModule();
  // The item is read from the current GLFILE row, so the table must be open and on a row before
  // the call.
  data.AdsTableGLFile.Open();
  data.AdsTableGLFile.First();
  // DED carries '-' for 2012, the run year given to EngineEnv, so a positive amount moves from D
  // to C.
  EXPECT_EQ(data.SideByGLIdentifier("D", sys::Currency::FromUnits(5)), "C");
}

}  // namespace
