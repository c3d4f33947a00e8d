// A table held in memory is read again after every kind of change, by this connection or another.
#include <functional>

#include <gtest/gtest.h>

#include "platform/db/db_test_util.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

namespace {

using dbtest::Walk;

// Walks a cached table, changes the data underneath it and walks it again, expecting the new rows
// each time. The changes come from the table's own connection, from a second connection to the
// same file, through transactions and savepoints that are undone, and through another table
// object. Further tests move through rows that are being changed and drop a table.
constexpr const char* kRows = "INSERT INTO GLPARA (CODE, ID) VALUES ('A', 1), ('B', 2), ('C', 3);";

std::string WalkAll(db::Table& t) {
  t.First();
  return Walk(t, "CODE");
}

TEST(CachedTableTest, SeesEveryWayTheTableChanges) {
  struct Case {
    const char* name;
    std::function<void(db::Fixture&, db::Table&)> change;
    const char* after;
  } cases[] = {
      {"insert",
       [](db::Fixture& f, db::Table&) {
         f.connection().ExecScript("INSERT INTO GLPARA (CODE) VALUES ('D')");
       },
       "A|B|C|D"},
      {"update",
       [](db::Fixture& f, db::Table&) {
         f.connection().ExecScript("UPDATE GLPARA SET CODE = 'Z' WHERE ID = 1");
       },
       "B|C|Z"},
      {"delete without a condition",
       [](db::Fixture& f, db::Table&) { f.connection().ExecScript("DELETE FROM GLPARA"); }, ""},
      {"another connection's commit",
       [](db::Fixture& f, db::Table&) {
         // SQLite's update and commit hooks belong to one connection, so the table's own
         // connection gets no call for this delete.
         db::Connection other(f.file().string());
         other.Connect();
         other.ExecScript("DELETE FROM GLPARA WHERE CODE = 'B'");
       },
       "A|C"},
      {"a rolled-back transaction read while open",
       [](db::Fixture& f, db::Table& t) {
         f.connection().BeginTransaction();
         f.connection().ExecScript("DELETE FROM GLPARA WHERE CODE = 'A'");
         // This walk reads the uncommitted state, so rows kept from it must not outlive the
         // rollback below.
         EXPECT_EQ(WalkAll(t), "B|C");
         f.connection().Rollback();
       },
       "A|B|C"},
      {"a savepoint rolled back",
       [](db::Fixture& f, db::Table& t) {
         // Outside a transaction SAVEPOINT opens one. ROLLBACK TO undoes the update but leaves the
         // savepoint standing; only RELEASE ends it and, with it, the transaction.
         f.connection().ExecScript("SAVEPOINT s; UPDATE GLPARA SET CODE = 'X'");
         EXPECT_EQ(WalkAll(t), "X|X|X");
         f.connection().ExecScript("ROLLBACK TO s; RELEASE s");
       },
       "A|B|C"},
      {"another connection's commit after a transaction ended by a plain COMMIT",
       [](db::Fixture& f, db::Table& t) {
         f.connection().BeginTransaction();
         EXPECT_EQ(WalkAll(t), "A|B|C");
         // The script ends the transaction behind the back of the connection's own methods. A
         // plain BEGIN takes no snapshot until the first read, so the row committed next by the
         // other connection is visible inside it.
         f.connection().ExecScript("COMMIT; BEGIN");
         db::Connection other(f.file().string());
         other.Connect();
         other.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('0')");
         EXPECT_EQ(WalkAll(t), "0|A|B|C");
         f.connection().ExecScript("COMMIT");
       },
       "0|A|B|C"},
      {"another connection's commit after a temp transaction that only read",
       [](db::Fixture& f, db::Table& t) {
         f.connection().BeginTempTransaction();
         EXPECT_EQ(WalkAll(t), "A|B|C");
         f.connection().ExecScript("COMMIT");  // nothing written: no commit hook runs
         db::Connection other(f.file().string());
         other.Connect();
         other.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('0')");
         f.connection().BeginTempTransaction();
         // This first read fixes the snapshot: '0' was committed before it and shows, '1' comes
         // after it and stays hidden until the Commit.
         EXPECT_EQ(WalkAll(t), "0|A|B|C");
         other.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('1')");
         EXPECT_EQ(WalkAll(t), "0|A|B|C");  // the transaction's snapshot
         f.connection().Commit();
       },
       "0|1|A|B|C"},
      {"an edit through a second table object",
       [](db::Fixture& f, db::Table&) {
         db::Table other(f.connection(), "GLPARA");
         other.SetCached(true);
         other.Open();
         // No move comes before Edit, so it changes the row that Open stands on, A, which then
         // sorts last as Q.
         other.Edit();
         other.SetField("CODE", "Q");
         other.Post();
       },
       "B|C|Q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fx = dbtest::MakeDb(kRows);
    db::Table t(fx->connection(), "GLPARA");
    t.SetCached(true);
    t.SetIndexFields("CODE");
    t.Open();
    // Reads the rows into memory before the change; without this walk the next one would be a
    // first read and prove nothing.
    ASSERT_EQ(WalkAll(t), "A|B|C");
    c.change(*fx, t);
    EXPECT_EQ(WalkAll(t), c.after);
  }
}

TEST(CachedTableTest, AWalkGoesOnByKeyWhenRowsChangeUnderIt) {
  auto fx = dbtest::MakeDb("INSERT INTO GLPARA (CODE, ID) VALUES ('A', 1), ('C', 3), ('E', 5);");
  db::Table t(fx->connection(), "GLPARA");
  t.SetCached(true);
  t.SetIndexFields("CODE");
  t.Open();
  ASSERT_TRUE(t.FindKey({"A"}));
  fx->connection().ExecScript(
      "INSERT INTO GLPARA (CODE, ID) VALUES ('B', 2); DELETE FROM GLPARA WHERE CODE = 'C'");
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 1);  // the row read stays current until a move
  t.Next();
  EXPECT_EQ(t.FieldByName("CODE").AsString(), "B");
  fx->connection().ExecScript("DELETE FROM GLPARA WHERE CODE = 'B'");
  t.Next();  // from the deleted row's key
  EXPECT_EQ(t.FieldByName("CODE").AsString(), "E");
  // B and C are both gone by now, so the row before E is A.
  t.Prior();
  EXPECT_EQ(t.FieldByName("CODE").AsString(), "A");
}

TEST(CachedTableTest, TablesCanStillBeDroppedAndCreated) {
  auto fx = dbtest::MakeDb(kRows);
  fx->connection().ExecScript("CREATE TABLE T2 (X TEXT); INSERT INTO T2 VALUES ('1'); DROP TABLE T2");
  db::Query q(fx->connection());
  // A count returns one row even when nothing matches, so N can be read after the drop.
  q.SetSql("SELECT count(*) AS N FROM sqlite_schema WHERE name = 'T2'");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
}

}  // namespace
