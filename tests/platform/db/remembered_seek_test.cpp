// Seeks a writer repeats: answered from the row found before while nothing but the dataset's own posts
// changed the table, and sought again after any other change; the data version read once per transaction;
// amounts merged into a temp copy's lines held until something reads the copy.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/db/db_test_util.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

namespace {

using sys::Currency;

constexpr const char* kIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE";

void PostNew(db::Dataset& t, const char* emp_code) {
  t.Append();
  t.SetField("DEBIT_CREDIT", db::Value("D"));
  t.SetField("COST_CENTRE", db::Value("CC1"));
  t.SetField("GLCODE", db::Value("5000"));
  t.SetField("EMPCODE", db::Value(emp_code));
  t.SetField("USERID", db::Value("ANN"));
  t.Post();
}

void SetOn(db::Dataset& t, const std::vector<db::Value>& key, const char* field, const db::Value& value) {
  ASSERT_TRUE(t.FindKey(key));
  t.Edit();
  t.SetField(field, value);
  t.Post();
}

// Adds one to the amount of a line found by its whole key, as the journal writers merge a posting.
void AddOne(db::Dataset& t, const char* emp_code) {
  ASSERT_TRUE(t.FindKey({"D", "CC1", "5000", emp_code}));
  t.Edit();
  t.SetField("AMOUNT", db::Value(t.FieldByName("AMOUNT").AsCurrency() + Currency::FromUnits(1)));
  t.Post();
}

TEST(RememberedSeekTest, AnyChangeButTheDatasetsOwnPostsIsSoughtAgain) {
  const std::vector<db::Value> first = {"D", "CC1", "5000"};
  struct Case {
    const char* name;
    std::function<void(db::Fixture&, db::Dataset&)> change;
    const char* first_after;  // the first row under D/CC1/5000 afterwards: EMPCODE AMOUNT
    bool e2_found;
  } cases[] = {
      {"its own amount",
       [&](db::Fixture&, db::Dataset& t) { SetOn(t, first, "AMOUNT", Currency::FromUnits(101)); }, "E1 101",
       true},
      {"its own new row first under the key", [](db::Fixture&, db::Dataset& t) { PostNew(t, "E0"); }, "E0 0",
       true},
      {"its own new row later under the key", [](db::Fixture&, db::Dataset& t) { PostNew(t, "E5"); },
       "E1 100", true},
      {"its own edit moving the row away",
       [&](db::Fixture&, db::Dataset& t) { SetOn(t, first, "GLCODE", "7000"); }, "E2 50.25", true},
      {"its own delete",
       [&](db::Fixture&, db::Dataset& t) {
         ASSERT_TRUE(t.FindKey(first));
         t.Delete();
       },
       "E2 50.25", true},
      {"another dataset on the connection",
       [](db::Fixture& f, db::Dataset&) {
         db::Table other(f.connection(), "GLCOST");
         other.SetIndexFields(kIndex);
         other.Open();
         SetOn(other, {"D", "CC1", "5000", "E1"}, "AMOUNT", Currency::FromUnits(5));
       },
       "E1 5", true},
      {"a statement on the connection",
       [](db::Fixture& f, db::Dataset&) {
         f.connection().ExecScript("UPDATE GLCOST SET EMPCODE = 'E4' WHERE EMPCODE = 'E2'");
       },
       "E1 100", false},
      {"another connection's commit",
       [](db::Fixture& f, db::Dataset&) {
         db::Connection other(f.file().string());
         other.Connect();
         other.ExecScript(
             "INSERT INTO GLCOST (DEBIT_CREDIT, COST_CENTRE, GLCODE, EMPCODE, USERID) "
             "VALUES ('D', 'CC1', '5000', 'E0', 'ANN')");
       },
       "E0 0", true},
      {"its own amount rolled back to a savepoint",
       [&](db::Fixture& f, db::Dataset& t) {
         f.connection().ExecScript("SAVEPOINT s");
         SetOn(t, first, "AMOUNT", Currency::FromUnits(7));
         f.connection().ExecScript("ROLLBACK TO s; RELEASE s");
       },
       "E1 100", true},
  };
  for (const bool live : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (live ? " (live query)" : " (table)"));
      auto fx = dbtest::MakeDb(dbtest::GlRows());
      dbtest::GlCostDataset either(fx->connection(), live);
      db::Dataset& t = either.t;
      t.SetIndexFields(kIndex);
      t.RememberSeeks();
      t.Open();
      ASSERT_TRUE(t.FindKey(first));
      ASSERT_TRUE(t.FindKey({"D", "CC1", "5000", "E2"}));
      c.change(*fx, t);
      // Twice: the second answer may come from what the first remembered.
      for (int i = 0; i < 2; ++i) {
        t.Last();
        ASSERT_TRUE(t.FindKey(first));
        EXPECT_EQ(t.FieldByName("EMPCODE").AsString() + " " + t.FieldByName("AMOUNT").AsString(),
                  c.first_after);
        EXPECT_EQ(t.FindKey({"D", "CC1", "5000", "E2"}), c.e2_found);
      }
    }
  }
}

// A build's copy of its rows, made as the shared table is, opened as the journal writers open it, in the
// temp transaction the build writes it in.
struct TempCopy {
  TempCopy();
  std::unique_ptr<db::Fixture> fx = dbtest::MakeDb(dbtest::GlRows());
  db::Connection& c = fx->connection();
  db::Table t{c, "GLCOST"};
};

TempCopy::TempCopy() {
  dbtest::CopyGlCostToTemp(c, "USERID = 'ANN'");
  t.SetIndexFields(kIndex);
  t.RememberSeeks();
  t.Open();
  c.BeginTempTransaction();
}

std::string AmountsOf5000(db::Connection& c) {
  db::Query q(c);
  q.SetSql(
      "SELECT group_concat(AMOUNT, '|') AS V FROM (SELECT AMOUNT FROM GLCOST WHERE GLCODE = '5000' ORDER BY "
      "EMPCODE)");
  q.Open();
  return q.FieldByName("V").AsString();
}

TEST(RememberedSeekTest, MergingIntoKnownLinesOfACopyRunsNoStatementAndReadsTheVersionOncePerTransaction) {
  TempCopy copy;
  db::Connection& c = copy.c;
  db::Table& t = copy.t;
  AddOne(t, "E1");
  AddOne(t, "E2");
  c.Commit();
  c.BeginTempTransaction();
  {
    dbtest::StatementCount count(c);
    for (int i = 0; i < 3; ++i) {
      AddOne(t, "E1");
      AddOne(t, "E2");
    }
    EXPECT_TRUE(c.InTransaction());
    EXPECT_EQ(count.selects, 0);
    EXPECT_EQ(count.updates, 0);   // the amounts are held until something reads the table
    EXPECT_EQ(count.versions, 1);  // nobody else's commit can show inside the transaction
    // A statement on another table leaves them held; one reading GLCOST has them written, a row once.
    db::Query other(c);
    other.SetSql("SELECT COUNT(*) AS N FROM GLPARA");
    other.Open();
    EXPECT_EQ(count.updates, 0);
    EXPECT_EQ(AmountsOf5000(c), "104|54.25|70");
    EXPECT_EQ(count.updates, 2);
  }
  c.Commit();
  EXPECT_EQ(AmountsOf5000(c), "104|54.25|70");
}

// Lines merged into in turn are stood on from memory; whatever move comes between, each keeps its amount.
TEST(RememberedSeekTest, MergesIntoLinesInTurnKeepEachAmountWhateverMovesBetween) {
  struct Case {
    const char* name;
    std::function<void(db::Table&)> move;
  } cases[] = {
      {"none", [](db::Table&) {}},
      {"next", [](db::Table& t) { t.Next(); }},
      {"first", [](db::Table& t) { t.First(); }},
      {"last", [](db::Table& t) { t.Last(); }},
      {"a seek of a line not merged into",
       [](db::Table& t) {
         EXPECT_TRUE(t.FindKey({"D", "CC2", "5000", "E3"}));
       }},
      {"a seek that finds nothing",
       [](db::Table& t) {
         EXPECT_FALSE(t.FindKey({"D", "CC9"}));
       }},
      {"a mark gone back to",
       [](db::Table& t) {
         const db::RowMark mark = t.MarkRow();
         t.Last();
         EXPECT_TRUE(t.GoToMark(mark));
       }},
      {"an edit of the line in hand",
       [](db::Table& t) {
         t.Edit();
         t.SetField("CHAR1", db::Value(t.FieldByName("EMPCODE").AsString() + " merged"));
         t.Post();
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TempCopy copy;
    db::Table& t = copy.t;
    AddOne(t, "E1");
    AddOne(t, "E2");
    for (int i = 0; i < 3; ++i) {
      AddOne(t, "E1");
      k.move(t);
      AddOne(t, "E2");
      k.move(t);
    }
    ASSERT_TRUE(t.FindKey({"D", "CC1", "5000", "E1"}));
    EXPECT_EQ(t.FieldByName("AMOUNT").AsString(), "104");
    ASSERT_TRUE(t.FindKey({"D", "CC1", "5000", "E2"}));
    EXPECT_EQ(t.FieldByName("AMOUNT").AsString(), "54.25");
    EXPECT_EQ(AmountsOf5000(copy.c), "104|54.25|70");
  }
}

// Every way the table can be read or its transaction ended sees the amounts held back before it.
TEST(RememberedSeekTest, HeldAmountsAreWrittenBeforeAnythingReadsTheCopy) {
  const auto seek_e1 = [](db::Connection& c, bool cached) {
    db::Table other(c, "GLCOST");
    other.SetCached(cached);
    other.SetIndexFields(kIndex);
    other.Open();
    EXPECT_TRUE(other.FindKey({"D", "CC1", "5000", "E1"}));
    return other.FieldByName("AMOUNT").AsString();
  };
  struct Case {
    const char* name;
    std::function<std::string(db::Connection&, db::Table&)> read;
    const char* expected;
  } cases[] = {
      {"a query", [](db::Connection& c, db::Table&) { return AmountsOf5000(c); }, "102|51.25|70"},
      {"another dataset's seek", [&](db::Connection& c, db::Table&) { return seek_e1(c, false); }, "102"},
      {"a table held in memory", [&](db::Connection& c, db::Table&) { return seek_e1(c, true); }, "102"},
      {"a statement adding to the amount after them",
       [](db::Connection& c, db::Table&) {
         c.ExecScript("UPDATE GLCOST SET AMOUNT = AMOUNT + 1000 WHERE EMPCODE = 'E1'");
         return AmountsOf5000(c);
       },
       "1102|51.25|70"},
      {"the holder's own walk",
       [](db::Connection&, db::Table& t) {
         std::string out;
         for (t.First(); !t.Eof(); t.Next()) out += t.FieldByName("AMOUNT").AsString() + "|";
         return out;
       },
       "300|102|51.25|10|70|"},
      {"the holder closed", [](db::Connection& c, db::Table& t) { t.Close(); return AmountsOf5000(c); },
       "102|51.25|70"},
      {"the commit", [](db::Connection& c, db::Table&) { c.Commit(); return AmountsOf5000(c); },
       "102|51.25|70"},
      {"a savepoint taken after them and rolled back",
       [](db::Connection& c, db::Table&) {
         c.ExecScript("SAVEPOINT s; ROLLBACK TO s; RELEASE s");
         return AmountsOf5000(c);
       },
       "102|51.25|70"},
      {"the rollback", [](db::Connection& c, db::Table&) { c.Rollback(); return AmountsOf5000(c); },
       "100|50.25|70"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TempCopy copy;
    db::Connection& c = copy.c;
    db::Table& t = copy.t;
    AddOne(t, "E1");
    AddOne(t, "E1");
    AddOne(t, "E2");
    EXPECT_EQ(k.read(c, t), k.expected);
  }
}

// Another connection reads the shared table: an edit of it is never held back.
TEST(RememberedSeekTest, EditsOfTheSharedTableAreWrittenAtOnce) {
  auto fx = dbtest::MakeDb(dbtest::GlRows());
  db::Table t(fx->connection(), "GLCOST");
  t.SetIndexFields(kIndex);
  t.RememberSeeks();
  t.Open();
  AddOne(t, "E1");
  AddOne(t, "E1");
  db::Connection other(fx->file().string());
  other.Connect();
  EXPECT_EQ(AmountsOf5000(other), "102|50.25|70|999");
}

}  // namespace
