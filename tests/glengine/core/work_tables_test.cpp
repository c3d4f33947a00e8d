// The GLCOST write rule, 'X' rows, user-scoped deletes, the sign normalisation and the debit/credit fill.
#include "glengine/core/work_tables.h"

#include <gtest/gtest.h>

#include "glengine/engine_test_util.h"
#include "platform/db/query.h"

namespace {

using glengine::LineWrite;
using glengine::UserRows;
using sys::Currency;

Currency Money(double value) { return Currency::FromDouble(value); }

// The user's GLCOST rows as the engine's dataset sees them.
struct CostRows {
  // The query is live and limited to one user, and the handler stamps that user on each new row,
  // so what a test appends stays within the filter it was opened with. The parameter has to be set
  // before Open.
  explicit CostRows(db::Connection& connection, const char* user = "USERA") : query(connection), user(user) {
    query.SetLive(true);
    query.SetSql("SELECT * FROM GLCOST WHERE USERID=:USERID");
    query.SetParam("USERID", db::Value(user));
    query.SetIndexFields(glengine::kGLCostDefaultIndex);
    // The handler captures this, so a CostRows must stay where it was constructed; it reads the
    // member user, since the parameter of the same name ends with the constructor.
    query.SetOnNewRecord([this](db::Dataset& ds) { ds.SetField("USERID", db::Value(this->user)); });
    query.Open();
  }
  // Names the same user's rows for the steps that work on the table beside the dataset.
  UserRows Rows() { return {query.connection(), "GLCOST", user}; }
  // Writes one line on the default index: side, cost centre, GL code.
  void Post(const char* side, const char* cost_centre, const char* gl_code, double amount) {
    LineWrite write;
    // The fourth key value is always blank, so two posts share a line exactly when side, cost
    // centre and GL code agree.
    write.Key = {db::Value(side), db::Value(cost_centre), db::Value(gl_code), db::Value("")};
    write.Amount = Money(amount);
    glengine::AddToLine(query, write);
  }
  db::Query query;
  std::string user;
};

// Ordering by rowid gives the order of writing, not that of an index, so a test sees which row was
// appended and that an update stayed in place. The rows are joined with '|', no rows give an empty
// string, and extra is SQL appended to the text of each row.
std::string Lines(db::Connection& c, const char* user = "USERA", const char* extra = "") {
  return enginetest::Column(
      c, std::string("SELECT DEBIT_CREDIT || ' ' || GLCODE || ' ' || printf('%.2f', AMOUNT)") + extra +
             " AS V FROM GLCOST WHERE USERID='" + user + "' ORDER BY rowid");
}

// 100 and 50.25 meet on CC1 as 150.25. The 7 goes to CC2 and gets its own row although the GL code
// is the same, so the cost centre is part of the key.
TEST(AddToLine, SameKeyAccumulatesNewKeyAppendsStampedRow) {
  auto db = enginetest::PayrollDb({});
  CostRows cost(db->connection());
  cost.Post("D", "CC1", "6100", 100);
  cost.Post("D", "CC1", "6100", 50.25);
  cost.Post("D", "CC2", "6100", 7);
  EXPECT_EQ(Lines(db->connection()), "D 6100 150.25|D 6100 7.00");
  EXPECT_EQ(enginetest::Column(db->connection(), "SELECT DISTINCT USERID AS V FROM GLCOST"), "USERA");
}

// Each posting reaches its line in whole cents, half away from zero on the exact amount: 2.675 is 2.68
// (a double near it would give 2.67), and three postings of 0.004 add nothing.
TEST(AddToLine, EachPostingTakesWholeCents) {
  auto db = enginetest::PayrollDb({});
  CostRows cost(db->connection());
  cost.query.SetIndexFields(glengine::kGLCostDefaultIndex);
  for (int i = 0; i < 3; ++i) cost.Post("D", "CC1", "6100", 0.004);
  cost.Post("D", "CC2", "6100", 2.675);
  cost.Post("C", "CC2", "2100", -2.675);
  cost.Post("C", "CC3", "2100", 0.005);
  // Four decimals are shown because two would hide the fault looked for: the three postings of
  // 0.004 would add up to 0.012 if they were stored unrounded.
  EXPECT_EQ(enginetest::Column(db->connection(),
                               "SELECT GLCODE || ' ' || ROUND(AMOUNT, 4) AS V FROM GLCOST ORDER BY rowid"),
            "6100 0.0|6100 2.68|2100 -2.68|2100 0.01");
}

// Lines a pass wrote outside the write rule are brought to whole cents, every money column of them; other
// users' rows stay as they are.
TEST(RoundLinesToCents, TheUsersLinesTakeWholeCentsInEveryMoneyColumn) {
  // GL_AMOUNT is not in the fixture's table, so it is added here to show that a money column only
  // some databases have is rounded too.
  auto db = enginetest::PayrollDb({}, R"(
    ALTER TABLE GLCOST ADD COLUMN "GL_AMOUNT" MONEY NOT NULL DEFAULT 0;
    INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT, DEBIT, CREDIT, GL_AMOUNT) VALUES
      ('USERA', 'D', 'A1', 1.005, 1.005, 0, 1.005), ('USERA', 'C', 'A2', -2.675, 0, 2.675, -2.675),
      ('USERA', 'D', 'A3', 7.25, 7.25, 0, 7.25), ('USERB', 'D', 'B1', 0.125, 0, 0, 0);)");
  // The result counts the rows that changed: A1 and A2. A3 already holds whole cents, and B1 keeps
  // its 0.125 because it is another user's.
  EXPECT_EQ(glengine::RoundLinesToCents({db->connection(), "GLCOST", "USERA"}), 2);
  EXPECT_EQ(
      enginetest::Column(db->connection(),
                         "SELECT GLCODE || ' ' || ROUND(AMOUNT, 4) || ' ' || ROUND(DEBIT, 4) || ' ' || "
                         "ROUND(CREDIT, 4) || ' ' || ROUND(GL_AMOUNT, 4) AS V FROM GLCOST ORDER BY rowid"),
      "A1 1.01 1.01 0.0 1.01|A2 -2.68 0.0 2.68 -2.68|A3 7.25 7.25 0.0 7.25|B1 0.125 0.0 0.0 0.0");
}

TEST(AddToLine, SearchesOnTheIndexThePreviousWriterLeft) {
  auto db = enginetest::PayrollDb({});
  CostRows cost(db->connection());
  cost.query.SetIndexFields("DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT");
  LineWrite write;
  write.Key = {db::Value("D"), db::Value("CC1"), db::Value("6100"), db::Value("D1")};
  write.Amount = Money(10);
  // Key values are matched to the index fields by position, so "D1" is the department here. This
  // first call finds nothing and creates the row.
  glengine::AddToLine(cost.query, write);
  // A writer that sets no index searches on the department index still in place.
  EXPECT_TRUE(glengine::AddToLine(cost.query, write));
  write.Key.back() = db::Value("D2");
  // False means that a new row was appended. A search without the department would have merged
  // this posting into the D1 row and made it 30.
  EXPECT_FALSE(glengine::AddToLine(cost.query, write));
  EXPECT_EQ(enginetest::Column(
                db->connection(),
                "SELECT DEPARTMENT || ' ' || printf('%.2f', AMOUNT) AS V FROM GLCOST ORDER BY rowid"),
            "D1 20.00|D2 10.00");
}

TEST(AddToLine, ForcedNewLineNeverMergesAndFillSeesNewRows) {
  auto db = enginetest::PayrollDb({});
  CostRows cost(db->connection());
  std::vector<bool> seen;
  LineWrite write;
  // Three values are enough for the search; the key may be shorter than the one Post builds.
  write.Key = {db::Value("C"), db::Value(""), db::Value("2100")};
  write.Amount = Money(5);
  // Fill runs on each write, merged or new, and its flag tells the two apart, so a caller can set
  // some fields on new rows only.
  write.Fill = [&](db::Dataset& ds, bool new_line) {
    seen.push_back(new_line);
    ds.SetField("GLDESC", db::Value("Net pay"));
  };
  glengine::AddToLine(cost.query, write);
  glengine::AddToLine(cost.query, write);
  // A matching line of 10.00 exists by now; the forced write leaves it alone and appends its own
  // 5.00.
  write.ForceNew = true;
  glengine::AddToLine(cost.query, write);
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(Lines(db->connection()), "C 2100 10.00|C 2100 5.00");
}

// The row borrows the ordinary columns: 'X' stands in both the side and the cost centre, the
// description in GLCODE and the item code in EMPCODE. Since the side is neither D nor C, such a
// row belongs to no side of the journal. The two Transport amounts meet as 30 + 12.50 = 42.50.
TEST(AddToUnmappedRow, AccumulatesPerDescriptionWithTheItemCode) {
  auto db = enginetest::PayrollDb({});
  CostRows cost(db->connection());
  glengine::AddToUnmappedRow(cost.query, "Transport", "TRP", Money(30));
  glengine::AddToUnmappedRow(cost.query, "Transport", "TRP", Money(12.5));
  glengine::AddToUnmappedRow(cost.query, "Meal", "MEAL", Money(4));
  EXPECT_EQ(
      enginetest::Column(db->connection(),
                         "SELECT DEBIT_CREDIT || COST_CENTRE || ' ' || GLCODE || ' ' || EMPCODE || ' ' || "
                         "printf('%.2f', AMOUNT) AS V FROM GLCOST ORDER BY rowid"),
      "XX Transport TRP 42.50|XX Meal MEAL 4.00");
}

// The count returned is that of the deleted rows, two here, and USERB's row remains.
TEST(DeleteUserRows, RemovesOnlyTheUsersRows) {
  auto db = enginetest::PayrollDb({}, R"(
    INSERT INTO GLCOST (USERID, GLCODE) VALUES ('USERA', 'A1'), ('USERB', 'B1'), ('USERA', 'A2');)");
  EXPECT_EQ(glengine::DeleteUserRows({db->connection(), "GLCOST", "USERA"}), 2);
  EXPECT_EQ(enginetest::Column(db->connection(), "SELECT GLCODE AS V FROM GLCOST"), "B1");
}

// One normalisation case: rows (side, amount) before, the lines after.
struct NormaliseCase {
  const char* name;
  // The rows get the GL codes G1, G2 and so on in this order, so the expected text shows which of
  // them survived and where.
  std::vector<std::pair<const char*, double>> rows;
  const char* after;  // "side glcode amount" in row order
};

class Normalise : public testing::TestWithParam<NormaliseCase> {};

TEST_P(Normalise, TurnsSignsIntoSidesAndDropsZeros) {
  const auto& c = GetParam();
  auto db = enginetest::PayrollDb({});
  CostRows cost(db->connection());
  int n = 0;
  for (const auto& [side, amount] : c.rows) {
    // A code of its own for each row keeps AddToLine from merging rows that share a side before
    // the normalisation sees them.
    cost.Post(side, "CC", ("G" + std::to_string(++n)).c_str(), amount);
  }
  glengine::NormaliseLines(cost.query, cost.Rows());
  EXPECT_EQ(Lines(db->connection()), c.after);
}

// A flip changes side and sign together: C -1 becomes D 1.00, and D -5 becomes C 5.00. The row is
// updated in place, so the expected rows keep their order of writing, and in the last case G5 is
// absent because its amount was zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normalise,
    testing::Values(NormaliseCase{"NegativeCreditBecomesDebit", {{"C", -100}}, "D G1 100.00"},
                    NormaliseCase{"NegativeDebitBecomesCredit", {{"D", -100}}, "C G1 100.00"},
                    NormaliseCase{
                        "PositiveRowsKeepTheirSide", {{"D", 12.34}, {"C", 0.01}}, "D G1 12.34|C G2 0.01"},
                    NormaliseCase{"ZeroRowIsDeleted", {{"D", 0}, {"C", 5}}, "C G2 5.00"},
                    // Every row flips: a walk along the side index would meet them again after the flip.
                    NormaliseCase{"ManyFlipsAreEachVisitedOnce",
                                  {{"C", -1}, {"C", -2}, {"D", -3}, {"C", -4}, {"D", 0}, {"D", -5}},
                                  "D G1 1.00|D G2 2.00|C G3 3.00|D G4 4.00|C G6 5.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second posting merges into the first and leaves a single row of 60 - 60 = 0, which the
// normalisation deletes like a row posted as zero.
TEST(NormaliseLines, PlusAndMinusOfOneKeyCancelAndTheRowGoes) {
  auto db = enginetest::PayrollDb({});
  CostRows cost(db->connection());
  cost.Post("D", "CC", "6100", 60);
  cost.Post("D", "CC", "6100", -60);
  glengine::NormaliseLines(cost.query, cost.Rows());
  EXPECT_EQ(Lines(db->connection()), "");
}

// The columns follow the side after the flip: G2 was posted as C -20 and ends with 20.00 in DEBIT
// and 0.00 in CREDIT.
TEST(NormaliseLines, FillsDebitAndCreditColumns) {
  auto db = enginetest::PayrollDb({});
  CostRows cost(db->connection());
  cost.Post("D", "CC", "G1", 10);
  cost.Post("C", "CC", "G2", -20);
  cost.Post("C", "CC", "G3", 30);
  glengine::NormaliseLines(cost.query, cost.Rows());
  EXPECT_EQ(
      enginetest::Column(db->connection(),
                         "SELECT DEBIT_CREDIT || ' ' || printf('%.2f/%.2f', DEBIT, CREDIT) AS V FROM GLCOST "
                         "ORDER BY rowid"),
      "D 10.00/0.00|D 20.00/0.00|C 0.00/30.00");
}

TEST(NormaliseLines, WithoutDebitCreditOrPostingKeyColumnsWritesSideAndAmountOnly) {
  // The columns are dropped before CostRows opens its SELECT *, so the dataset never knows them
  // and the normalisation has to do without. POSTINGKEY is absent from the fixture's table as
  // well.
  auto db = enginetest::PayrollDb({}, R"(
    ALTER TABLE GLCOST DROP COLUMN DEBIT;
    ALTER TABLE GLCOST DROP COLUMN CREDIT;)");
  CostRows cost(db->connection());
  cost.Post("C", "CC", "G1", -7);
  glengine::NormaliseLines(cost.query, cost.Rows());
  EXPECT_EQ(Lines(db->connection()), "D G1 7.00");
}

// The key is taken from the final side: G2, posted as a negative debit, ends as a credit with 50,
// and G3, a negative credit, ends as a debit with 40.
TEST(NormaliseLines, PostingKeyIs40ForDebitsAnd50Otherwise) {
  auto db =
      enginetest::PayrollDb({}, R"(ALTER TABLE GLCOST ADD COLUMN "POSTINGKEY" CHAR(4) NOT NULL DEFAULT '';)");
  CostRows cost(db->connection());
  cost.Post("D", "CC", "G1", 10);
  cost.Post("D", "CC", "G2", -10);
  cost.Post("C", "CC", "G3", -10);
  glengine::NormaliseLines(cost.query, cost.Rows());
  EXPECT_EQ(Lines(db->connection(), "USERA", " || ' ' || POSTINGKEY"),
            "D G1 10.00 40|C G2 10.00 50|D G3 10.00 40");
}

TEST(NormaliseLines, NumbersLinesFromZeroInTheFinalIndexOrder) {
  auto db =
      enginetest::PayrollDb({}, R"(ALTER TABLE GLCOST ADD COLUMN "JDTNUM" INTEGER NOT NULL DEFAULT 0;)");
  CostRows cost(db->connection());
  cost.Post("D", "CC", "G1", 10);
  cost.Post("C", "CC", "G2", -10);  // becomes a debit: numbered among the debits
  cost.Post("C", "CC", "G3", 5);
  cost.Post("D", "CC", "G4", 0);  // deleted: takes no number
  int32_t next = 0;
  // The options switch the numbering on, pass the counter by pointer and leave the step empty.
  // Numbering has to wait until the flips and deletions are done: G3 is the only credit left and
  // gets 0, then the debits G1 and G2 get 1 and 2. The counter is left at 3, the next free number.
  glengine::NormaliseLines(cost.query, cost.Rows(), {true, &next, {}});
  EXPECT_EQ(
      enginetest::Column(db->connection(),
                         "SELECT DEBIT_CREDIT || GLCODE || ' ' || \"LINE\" || ' ' || JDTNUM AS V FROM GLCOST "
                         "ORDER BY DEBIT_CREDIT, COST_CENTRE, GLCODE"),
      "CG3 0 1|DG1 1 1|DG2 2 1");
  EXPECT_EQ(next, 3);
}

TEST(NormaliseLines, AStepThatAnswersFalseStopsAtThatRowKeepingTheRowsDone) {
  auto db = enginetest::PayrollDb({});
  CostRows cost(db->connection());
  cost.Post("C", "CC", "G1", -1);
  cost.Post("C", "CC", "G2", -2);
  cost.Post("C", "CC", "G3", -3);
  std::vector<size_t> seen;
  glengine::NormaliseOptions options;
  // The step is asked before each row is changed and is given the total number of rows, 3 each
  // time, not the progress. The third answer is false, so G3 is left as C -3.00.
  options.Step = [&](size_t rows) {
    seen.push_back(rows);
    return seen.size() < 3;
  };
  EXPECT_FALSE(glengine::NormaliseLines(cost.query, cost.Rows(), options));
  EXPECT_EQ(seen, (std::vector<size_t>{3, 3, 3}));
  EXPECT_EQ(Lines(db->connection()), "D G1 1.00|D G2 2.00|C G3 -3.00");
  // Stopping early must also close the transaction, or the connection would go on holding it with
  // the two finished rows inside.
  EXPECT_FALSE(db->connection().InTransaction());
}

// USERB has one row to flip and one to delete, so a normalisation that missed the user filter
// would show in either.
TEST(NormaliseLines, LeavesAnotherUsersRowsUntouched) {
  auto db = enginetest::PayrollDb({});
  CostRows b(db->connection(), "USERB");
  b.Post("C", "CC", "B1", -5);
  b.Post("D", "CC", "B2", 0);
  CostRows a(db->connection(), "USERA");
  a.Post("C", "CC", "A1", -5);
  a.Post("D", "CC", "A2", 0);
  glengine::NormaliseLines(a.query, a.Rows());
  EXPECT_EQ(Lines(db->connection(), "USERA"), "D A1 5.00");
  EXPECT_EQ(Lines(db->connection(), "USERB"), "C B1 -5.00|D B2 0.00");
}

// GL_AMOUNT carries the sign, negative for a credit, while DEBIT and CREDIT hold positive amounts:
// the C row of 12.50 gives -12.50, 0.00 and 12.50. The X row gets zero in all three, and USERB's
// row keeps its defaults.
TEST(FillDebitCreditColumns, SignedGLAmountAndAbsoluteSidesForTheUserOnly) {
  auto db = enginetest::PayrollDb({}, R"(
    ALTER TABLE GLCOST ADD COLUMN "GL_AMOUNT" MONEY NOT NULL DEFAULT 0;
    INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT) VALUES
      ('USERA', 'C', 'A1', 12.5), ('USERA', 'D', 'A2', 7), ('USERA', 'X', 'A3', 3), ('USERB', 'C', 'B1', 9);)");
  glengine::FillDebitCreditColumns({db->connection(), "GLCOST", "USERA"});
  EXPECT_EQ(
      enginetest::Column(db->connection(),
                         "SELECT GLCODE || ' ' || printf('%.2f %.2f %.2f', GL_AMOUNT, DEBIT, CREDIT) AS V "
                         "FROM GLCOST ORDER BY rowid"),
      "A1 -12.50 0.00 12.50|A2 7.00 7.00 0.00|A3 0.00 0.00 0.00|B1 0.00 0.00 0.00");
}

TEST(RunWorkRows, AnAutoIncrementKeyIsGivenAnewOnPublishSoAnotherUsersRowsWrittenMeanwhileStay) {
  auto db = enginetest::PayrollDb(
      {}, "INSERT INTO P_HIST3 (USERID, EMP_CODE) VALUES ('USERA', 'OLD'), ('USERB', 'B1');");
  auto& c = db->connection();
  const std::string rows = "SELECT USERID || ' ' || EMP_CODE AS V FROM P_HIST3 ORDER BY ID";
  {
    // During the run this connection works on a temporary copy that begins with the user's shared
    // rows, OLD among them; SQLite resolves a plain table name to the temp schema first, so
    // ordinary SQL reaches the copy. A listed table that does not exist is passed over.
    glengine::RunWorkRows run(c, "USERA", {"P_HIST3", "NO_SUCH_TABLE"});
    c.ExecScript("INSERT INTO P_HIST3 (USERID, EMP_CODE) VALUES ('USERA', 'E1'), ('USERA', 'E2')");
    // A second connection to the same file has no access to the first one's temp tables, so it
    // sees the shared rows as another user would: without E1 and E2 until the publish.
    db::Connection other(db->file().string());
    other.Connect();
    other.ExecScript("INSERT INTO P_HIST3 (USERID, EMP_CODE) VALUES ('USERB', 'B2'), ('USERB', 'B3')");
    EXPECT_EQ(enginetest::Column(other, rows), "USERA OLD|USERB B1|USERB B2|USERB B3");
    run.Publish();
  }
  // USERA's rows now come last by ID, OLD included, because the publish deletes them and inserts
  // them again under new keys. Had E1 and E2 kept the IDs of the copy, they could have met those
  // of B2 and B3.
  EXPECT_EQ(enginetest::Column(c, rows), "USERB B1|USERB B2|USERB B3|USERA OLD|USERA E1|USERA E2");
  // Once the run has ended no temporary table may remain, or later statements on this connection
  // would still reach the copy instead of the shared table. The filter skips SQLite's own tables,
  // such as the one that keeps the AUTOINCREMENT counters.
  EXPECT_EQ(
      enginetest::Column(c, "SELECT count(*) AS V FROM temp.sqlite_master WHERE name NOT LIKE 'sqlite%'"),
      "0");
}

// A publish goes in batches that a stop can end: the shared rows are then as before, and a publish
// that runs through writes every row in the order it was written.
TEST(RunWorkRows, APublishStoppedBetweenBatchesKeepsTheSharedRowsAndAWholeOneKeepsTheOrder) {
  auto db = enginetest::PayrollDb({}, "INSERT INTO P_HIST3 (USERID, EMP_CODE) VALUES ('USERA', 'OLD');");
  auto& c = db->connection();
  const std::string summary =
      "SELECT count(*) || ' ' || min(EMP_CODE) || ' ' || max(EMP_CODE) AS V FROM P_HIST3 "
      "WHERE USERID = 'USERA'";
  // Joins each row to the one with the next ID and counts the pairs whose codes go down, so 0
  // means that the order was kept. The codes are padded with zeros to make the text comparison
  // agree with the numeric one.
  const std::string in_order =
      "SELECT count(*) AS V FROM P_HIST3 a JOIN P_HIST3 b ON b.ID = a.ID + 1 "
      "WHERE a.USERID = 'USERA' AND b.USERID = 'USERA' AND b.EMP_CODE < a.EMP_CODE";
  // Must be called while a RunWorkRows exists: it then deletes and writes in the run's copy, and
  // the shared OLD row stays until a publish.
  const auto fill = [&] {
    c.ExecScript(
        "DELETE FROM P_HIST3 WHERE USERID = 'USERA';"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
        "INSERT INTO P_HIST3 (USERID, EMP_CODE) SELECT 'USERA', printf('E%06d', i) FROM n;");
  };
  {
    glengine::RunWorkRows run(c, "USERA", {"P_HIST3"});
    fill();
    std::vector<int64_t> seen;
    // The callback is given the total number of batches, 4 each time, and its second answer is
    // false, so the publish is cut off after some work has already been done.
    EXPECT_FALSE(run.Publish([&](int64_t batches) {
      seen.push_back(batches);
      return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (std::vector<int64_t>{4, 4}));  // one batch deletes OLD, three insert
    // The stop rolls the batches back as one transaction, which is why OLD is found again below
    // although a batch had deleted it.
    EXPECT_FALSE(c.InTransaction());
  }
  EXPECT_EQ(enginetest::Column(c, summary), "1 OLD OLD");
  {
    // The unpublished rows went with the first run, so the second starts again from OLD and has to
    // be filled anew.
    glengine::RunWorkRows run(c, "USERA", {"P_HIST3"});
    fill();
    int steps = 0;
    // The condition is true on each call; it is there to count the steps, which must equal the 4
    // batches announced before.
    EXPECT_TRUE(run.Publish([&](int64_t) { return ++steps > 0; }));
    EXPECT_EQ(steps, 4);
  }
  EXPECT_EQ(enginetest::Column(c, summary), "12000 E000001 E012000");
  EXPECT_EQ(enginetest::Column(c, in_order), "0");
}

}  // namespace
