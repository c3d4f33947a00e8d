// GLPARA readings: existence, flags, integer counters, seeded rows and the AUTO number.
#include "gldialog/glpara.h"

#include <gtest/gtest.h>

#include "gldialog/qrjn_test_env.h"
#include "platform/db/table.h"

namespace {

using qrjntest::Column;

// Adds five ACME rows to what DialogDb already holds. The AUTO number tested at the end is not
// among these inserts, so it comes from DialogDb itself.
class GlparaTest : public ::testing::Test {
 protected:
  GlparaTest()
      : db_(qrjntest::DialogDb(
            "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES "
            "('ACME', 'EXRATE', 'yes'), ('ACME', 'COSTCTR', 'YES'), ('ACME', 'CSTREP', ''),"
            "('ACME', 'APPAYROLL_MID', 'M'), ('ACME', 'APPAYROLL_END', 'E');")),
        table_(db_->connection(), "GLPARA") {
    // Rows are indexed by company code first, so a range given one value, as in the seeding test,
    // limits the table by CODE alone.
    table_.SetIndexFields("CODE;KEY");
    table_.Open();
  }

  // Declared before table_, which is built on its connection; members are destroyed in reverse
  // order, so the table goes first.
  std::unique_ptr<db::Fixture> db_;
  db::Table table_;
};

TEST_F(GlparaTest, ARowCountsAsSetWhateverItsValueAndAFlagOnlyWhenItIsYes) {
  // CSTREP is stored with an empty value: the row exists here, yet it is no flag in the checks
  // below.
  EXPECT_TRUE(gldialog::ParamExists(table_, "ACME", "CSTREP"));
  EXPECT_FALSE(gldialog::ParamExists(table_, "ACME", "FWLOPT"));
  EXPECT_FALSE(gldialog::ParamExists(table_, "acme", "CSTREP"));  // codes compare exactly
  EXPECT_TRUE(gldialog::ParamFlag(table_, "ACME", "COSTCTR"));
  EXPECT_FALSE(gldialog::ParamFlag(table_, "ACME", "EXRATE"));  // "yes" is not "YES"
  EXPECT_FALSE(gldialog::ParamFlag(table_, "ACME", "CSTREP"));
  EXPECT_FALSE(gldialog::ParamFlag(table_, "ACME", "MISSING"));
}

TEST_F(GlparaTest, KeysLongerThanEightCharactersStayApart) {
  EXPECT_EQ(glengine::FindParam(table_, "ACME", "APPAYROLL_MID").value_or(""), "M");
  EXPECT_EQ(glengine::FindParam(table_, "ACME", "APPAYROLL_END").value_or(""), "E");
  // APPAYROLL is the common start of both stored keys and finds neither, so a key is matched whole
  // and not by its beginning.
  EXPECT_FALSE(glengine::FindParam(table_, "ACME", "APPAYROLL").has_value());
}

TEST_F(GlparaTest, SeedingAppendsOnlyAMissingRow) {
  const gldialog::SeedRow row{11, "PARA6", "STARTING ROWS OF CURRENT YTD"};
  // The range shows ACME's rows alone while a UROK row is seeded. The second call must still see
  // the row added by the first, although it lies outside this range.
  table_.SetRange({db::Value("ACME")}, {db::Value("ACME")});
  EXPECT_TRUE(gldialog::SeedParameterRow(table_, "UROK", row));
  EXPECT_FALSE(gldialog::SeedParameterRow(table_, "UROK", row));
  // The trailing comma shows that PARAMETER is stored empty and not NULL, because joining with
  // NULL would make the whole text NULL.
  EXPECT_EQ(Column(db_->connection(),
                   "SELECT CODE || ',' || ID || ',' || \"DESC\" || ',' || PARAMETER AS V FROM GLPARA "
                   "WHERE \"KEY\"='PARA6'"),
            "UROK,11,STARTING ROWS OF CURRENT YTD,");
}

TEST_F(GlparaTest, TheAutoNumberIsRaisedOnlyWhereItsRowExists) {
  // The raised number is returned, not the old one: the stored 41 gives 42, then 43.
  EXPECT_EQ(gldialog::IncrementAutoNumber(table_, "ACME"), 42);
  EXPECT_EQ(gldialog::IncrementAutoNumber(table_, "ACME"), 43);
  // BARE has no AUTO row and gets none: the query below reads the AUTO rows of all companies and
  // finds ACME's alone.
  EXPECT_EQ(gldialog::IncrementAutoNumber(table_, "BARE"), std::nullopt);
  EXPECT_EQ(
      Column(db_->connection(), "SELECT CODE || '=' || PARAMETER AS V FROM GLPARA WHERE \"KEY\"='AUTO'"),
      "ACME=43");
}

}  // namespace
