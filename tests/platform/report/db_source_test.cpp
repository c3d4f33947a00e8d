// Reports over payroll database queries: typed values, group breaks and exact sums, restarts.
#include "platform/report/db_source.h"

#include <gtest/gtest.h>

#include "platform/db/fixture.h"
#include "platform/db/query.h"
#include "platform/report/model.h"
#include "support/test_paths.h"

namespace report {
namespace {

using sys::Currency;
using Texts = std::vector<std::string>;

// Two users' journal lines; ANN's amounts are tenths and hundredths that a double sum gets wrong.
constexpr const char* kRows = R"sql(
INSERT INTO GLCOST (DEBIT_CREDIT, COST_CENTRE, GLCODE, EMPCODE, AMOUNT, "LINE", USERID, EX_RATE, CLAIM_DATE)
VALUES
  ('D', 'CC1', '5000', 'E1', 0.1, 1, 'ANN', 1.5, '2024-03-31'),
  ('D', 'CC1', '5000', 'E2', 0.2, 2, 'ANN', 0, NULL),
  ('D', 'CC1', '6000', 'E3', 0.7, 3, 'ANN', 0, NULL),
  ('D', 'CC2', '5000', 'E4', 1000.01, 4, 'ANN', 0, NULL),
  ('C', 'CC2', '2000', '', 1000.02, 5, 'ANN', 0, NULL),
  ('D', 'CC1', '5000', 'E9', 999, 6, 'BOB', 0, NULL);
INSERT INTO EMP_PROS (EMP_CODE, CONFIRMED, CHANGED_AT) VALUES ('E1', 1, '2024-03-31 08:30:00');
)sql";

// GoogleTest builds a new object of this class and calls SetUp for each test, so no test sees a
// query or fixture left by another. Queries borrow the fixture's connection; as locals of a test
// body they are destroyed before fixture_ is.
class DatasetSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_ = db::Fixture::FromSchemaDir(testsupport::SourceDir() / "tests/fixtures/db/schema", kRows);
  }
  // The user's lines in cost-centre order, not opened.
  std::unique_ptr<db::Query> UserLines() {
    auto q = std::make_unique<db::Query>(fixture_->connection());
    q->Add("SELECT * FROM GLCOST WHERE USERID = :USERID");
    // Group breaks come from a change between neighbouring rows, so the rows must arrive sorted by
    // the break field. LINE fixes the order within a centre, which the expected texts rely on.
    q->Add("ORDER BY COST_CENTRE, \"LINE\"");
    // The name is given in lower case while the SQL says :USERID, so this also exercises parameter
    // matching that ignores case. Without the filter BOB's 999 would land in CC1.
    q->SetParam("userid", "ANN");
    return q;
  }
  std::unique_ptr<db::Fixture> fixture_;
};

TEST_F(DatasetSourceTest, FieldsByNameIgnoringCaseWithTypedValues) {
  auto q = UserLines();
  DatasetSource source(*q);
  source.First();  // opens the query
  ASSERT_FALSE(source.Eof());
  // FieldIndex returns an optional that is dereferenced here without a check, so the helper may be
  // used just for fields the query has. The absent name below is tested on FieldIndex itself.
  auto at = [&](const char* name) { return source.Get(*source.FieldIndex(name)); };
  EXPECT_EQ(at("cost_centre"), Value(std::string("CC1")));
  // Value is a variant, so equality compares the held type as well as the number: an amount read
  // as the double 0.1 would fail here, just as LINE read as Currency would fail below.
  EXPECT_EQ(at("Amount"), Value(*Currency::Parse("0.1")));
  EXPECT_EQ(at("LINE"), Value(1.0));
  EXPECT_EQ(at("ex_rate"), Value(1.5));
  EXPECT_EQ(at("CLAIM_DATE"), Value(sys::Date::FromYmd(2024, 3, 31)));
  source.Next();
  EXPECT_TRUE(IsNull(at("CLAIM_DATE")));
  EXPECT_FALSE(source.FieldIndex("NO_SUCH_FIELD").has_value());
}

TEST_F(DatasetSourceTest, LogicalsAndTimestampsReadAsTheDatasetsText) {
  db::Query q(fixture_->connection());
  q.SetSql("SELECT CONFIRMED, CHANGED_AT FROM EMP_PROS");
  DatasetSource source(q);
  source.First();
  // CONFIRMED is stored as 1 but must arrive as a string, not as the number 1.0. The timestamp
  // likewise stays text with its time, where CLAIM_DATE in the test above becomes a Date.
  EXPECT_EQ(source.Get(0), Value(std::string("True")));
  EXPECT_EQ(source.Get(1), Value(std::string("31/03/2024 08:30:00")));
}

TEST_F(DatasetSourceTest, GroupedReportBreaksPerCostCentreWithExactSums) {
  auto q = UserLines();
  DatasetSource source(*q);
  Report r;
  r.SetPipeline(&source);
  Group& g = r.AddGroup("ppGroup3");
  g.BreakField = "COST_CENTRE";
  g.Header.Add("Head", ComponentKind::kDataText).DataField = "COST_CENTRE";
  Component& line = r.Detail.Add("Line", ComponentKind::kDataText);
  line.DataField = "LINE";
  line.Format = "0";
  Component& sub = g.Footer.Add("SubTotal", ComponentKind::kCalc);
  sub.DataField = "AMOUNT";
  sub.Format = "0.00";
  Component& grand = r.Summary.Add("GrandTotal", ComponentKind::kCalc);
  grand.DataField = "AMOUNT";
  grand.Format = "0.00";
  std::vector<Currency> sums;
  // The footer handler runs after the group's last row has been added and before the sum is reset
  // for the next group. It therefore collects 0.1 + 0.2 + 0.7 = 1, then 1000.01 + 1000.02 =
  // 2000.03.
  g.Footer.BeforeGenerate = [&](Band&) { sums.push_back(sub.CalcValue()); };

  Document doc = r.Generate();
  EXPECT_EQ(doc.AllTexts(), (Texts{"CC1", "1", "2", "3", "1.00", "CC2", "4", "5", "2000.03", "2001.03"}));
  // Comparing the Currency values bypasses the "0.00" format, which could hide a small error by
  // rounding it away in the printed texts above.
  EXPECT_EQ(sums, (std::vector<Currency>{*Currency::Parse("1"), *Currency::Parse("2000.03")}));
  EXPECT_EQ(grand.CalcValue(), *Currency::Parse("2001.03"));
}

TEST_F(DatasetSourceTest, SourceRestartsForASecondGenerationAndTwoPassReports) {
  auto q = UserLines();
  DatasetSource source(*q);
  Report r;
  r.SetPipeline(&source);
  r.Detail.Add("Code", ComponentKind::kDataText).DataField = "EMPCODE";
  r.PageFooter.Add("Pages", ComponentKind::kSystemVar).Var = SystemVar::kPageNOfM;
  const Texts expected{"E1", "E2", "E3", "E4", "Page 1 of 1"};
  EXPECT_EQ(r.Generate().AllTexts(), expected);
  q->Close();  // a closed query is opened again by the report
  EXPECT_EQ(r.Generate().AllTexts(), expected);
}

TEST_F(DatasetSourceTest, SumsOfASummaryQueryAreMoneyWhenNamedSo) {
  db::Query q(fixture_->connection());
  q.Add("SELECT COST_CENTRE, SUM(AMOUNT) AS AMOUNT, COUNT(*) AS N FROM GLCOST");
  q.Add("WHERE USERID = :USERID GROUP BY COST_CENTRE ORDER BY COST_CENTRE");
  q.SetParam("USERID", "ANN");
  DatasetSource plain(q);
  plain.First();
  // AMOUNT here is a computed column, and without a list of money fields its sum is read as a
  // double.
  EXPECT_TRUE(std::holds_alternative<double>(plain.Get(1)));

  // The second argument names the result fields to read as Currency, matched without regard to
  // case. Both sources share q, so plain is not read again once this one restarts the query.
  DatasetSource money(q, {"amount"});
  money.First();
  EXPECT_EQ(money.Get(1), Value(*Currency::Parse("1")));
  EXPECT_EQ(money.Get(2), Value(3.0));  // only the named fields change
  money.Next();
  EXPECT_EQ(money.Get(1), Value(*Currency::Parse("2000.03")));
}

TEST_F(DatasetSourceTest, EmptyResultPrintsNoGroupBands) {
  auto q = UserLines();
  // This replaces the "ANN" set by UserLines and must happen before First() opens the query.
  q->SetParam("USERID", "NOBODY");
  DatasetSource source(*q);
  source.First();
  EXPECT_TRUE(source.Eof());
  // Reading a field with no current row gives null instead of failing.
  EXPECT_TRUE(IsNull(source.Get(0)));

  Report r;
  r.SetPipeline(&source);
  Group& g = r.AddGroup("G");
  g.BreakField = "COST_CENTRE";
  g.Header.Add("Head", ComponentKind::kLabel).Caption = "head";
  r.Summary.Add("End", ComponentKind::kLabel).Caption = "end";
  EXPECT_EQ(r.Generate().AllTexts(), (Texts{"end"}));
}

TEST_F(DatasetSourceTest, FieldMissingFromTheQueryIsAClearError) {
  db::Query q(fixture_->connection());
  q.SetSql("SELECT COST_CENTRE FROM GLCOST");
  DatasetSource source(q);
  Report r;
  r.SetPipeline(&source);
  // Assigning an unknown DataField raises nothing; the name is looked up during Generate, which is
  // why the call in the try block is the one expected to throw.
  r.Detail.Add("Amount", ComponentKind::kDataText).DataField = "AMOUNT";
  try {
    r.Generate();
    FAIL() << "no error";
  } catch (const ReportError& e) {
    EXPECT_STREQ(e.what(), "Field not found in report data: AMOUNT");
  }
}

}  // namespace
}  // namespace report
