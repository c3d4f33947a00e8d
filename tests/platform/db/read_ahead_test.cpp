// Walks that read rows ahead: every change made meanwhile, by anyone, shows in the rows walked after it,
// as a plain statement would read them then; other moves, index, range and column changes mid-walk.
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

// E01..E40 under one key prefix, AMOUNT n, CHAR1 "Cn" (whose order is not EMPCODE's).
std::unique_ptr<db::Fixture> FortyRows() {
  return dbtest::MakeDb(
      "INSERT INTO GLCOST (DEBIT_CREDIT, COST_CENTRE, GLCODE, EMPCODE, AMOUNT, CHAR1, USERID) "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
      "SELECT 'D', 'CC1', '5000', printf('E%02d', i), i, 'C' || i, 'ANN' FROM n;");
}

std::vector<db::Value> Key(const char* emp_code) { return {"D", "CC1", "5000", emp_code}; }

// A field of count rows from the current one on.
std::string Fields(db::Dataset& ds, const char* field, int count) {
  std::string out;
  for (int i = 0; i < count; ++i, ds.Next()) out += ds.FieldByName(field).AsString() + " ";
  return out;
}

// "EMPCODE:AMOUNT" of every row from the current one to Eof.
std::string Rows(db::Dataset& ds) {
  std::string out;
  for (; !ds.Eof(); ds.Next())
    out += ds.FieldByName("EMPCODE").AsString() + ":" + ds.FieldByName("AMOUNT").AsString() + " ";
  return out;
}

// The rows after emp_code in index order as one plain statement reads them now.
std::string RowsAfter(db::Connection& c, const std::string& emp_code) {
  db::Query q(c);
  q.SetSql("SELECT EMPCODE, AMOUNT FROM GLCOST WHERE EMPCODE > :E ORDER BY EMPCODE, rowid");
  q.SetParam("E", db::Value(emp_code));
  q.Open();
  return Rows(q);
}

void AppendRow(db::Dataset& t, const char* emp_code) {
  const std::pair<const char*, const char*> fields[] = {{"DEBIT_CREDIT", "D"},
                                                        {"COST_CENTRE", "CC1"},
                                                        {"GLCODE", "5000"},
                                                        {"EMPCODE", emp_code},
                                                        {"USERID", "ANN"}};
  t.Append();
  for (const auto& [field, value] : fields) t.SetField(field, db::Value(value));
  t.Post();
}

void EditOn(db::Dataset& t, const char* field, const db::Value& value) {
  t.Edit();
  t.SetField(field, value);
  t.Post();
}

// Another dataset on the connection, on the row of emp_code.
void EditOther(db::Connection& c, const char* emp_code, const char* field, const db::Value& value) {
  db::Table other(c, "GLCOST");
  other.SetIndexFields(kIndex);
  other.Open();
  ASSERT_TRUE(other.FindKey(Key(emp_code)));
  EditOn(other, field, value);
}

TEST(ReadAheadTest, AWalkSeesEveryChangeMadeAfterItReadAhead) {
  struct Case {
    const char* name;
    std::function<void(db::Connection&)> before;  // before the walk starts
    std::function<void(db::Connection&, db::Dataset&)> change;
  } cases[] = {
      {"nothing", {}, [](db::Connection&, db::Dataset&) {}},
      {"its own amount",
       {},
       [](db::Connection&, db::Dataset& t) { EditOn(t, "AMOUNT", Currency::FromUnits(9)); }},
      {"its own edit moving the row on",
       {},
       [](db::Connection&, db::Dataset& t) { EditOn(t, "EMPCODE", db::Value("E10A")); }},
      {"its own new row", {}, [](db::Connection&, db::Dataset& t) { AppendRow(t, "E20A"); }},
      {"its own delete", {}, [](db::Connection&, db::Dataset& t) { t.Delete(); }},
      {"another dataset's edit of a row ahead",
       {},
       [](db::Connection& c, db::Dataset&) { EditOther(c, "E05", "AMOUNT", Currency::FromUnits(555)); }},
      {"another dataset's edit moving a row ahead away",
       {},
       [](db::Connection& c, db::Dataset&) { EditOther(c, "E05", "EMPCODE", db::Value("E50")); }},
      {"another dataset's new row",
       {},
       [](db::Connection& c, db::Dataset&) {
         db::Table other(c, "GLCOST");
         other.Open();
         AppendRow(other, "E04A");
       }},
      {"a statement",
       {},
       [](db::Connection& c, db::Dataset&) {
         c.ExecScript(
             "DELETE FROM GLCOST WHERE EMPCODE = 'E05'; UPDATE GLCOST SET AMOUNT = 7 WHERE EMPCODE = 'E06'");
       }},
      {"a rollback",
       [](db::Connection& c) {
         c.BeginTransaction();
         c.ExecScript(
             "INSERT INTO GLCOST (DEBIT_CREDIT, COST_CENTRE, GLCODE, EMPCODE, USERID) "
             "VALUES ('D', 'CC1', '5000', 'E04A', 'ANN'); UPDATE GLCOST SET AMOUNT = 0 WHERE EMPCODE = "
             "'E05'");
       },
       [](db::Connection& c, db::Dataset&) { c.Rollback(); }},
      {"another connection's commit",
       {},
       [](db::Connection& c, db::Dataset&) {
         db::Connection other(c.ConnectPath());
         other.Connect();
         other.ExecScript("UPDATE GLCOST SET AMOUNT = 66 WHERE EMPCODE = 'E06'");
       }},
  };
  // The walk reads ahead from a First after a walk, or from a seek after seeks that walked on.
  const std::function<void(db::Dataset&)> starts[] = {
      [](db::Dataset& t) {
        for (t.First(); !t.Eof();) t.Next();
        t.First();
        t.Next();
        t.Next();
      },
      [](db::Dataset& t) {
        for (const char* emp_code : {"E01", "E02"}) {
          ASSERT_TRUE(t.FindKey(Key(emp_code)));
          for (int i = 0; i < 3; ++i) t.Next();
        }
        ASSERT_TRUE(t.FindKey(Key("E03")));
      },
  };
  for (const bool live : {false, true}) {
    for (size_t start = 0; start < std::size(starts); ++start) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (live ? ", live query" : ", table") + ", start " +
                     std::to_string(start));
        auto fx = FortyRows();
        db::Connection& connection = fx->connection();
        dbtest::GlCostDataset either(connection, live);
        db::Dataset& t = either.t;
        t.SetIndexFields(kIndex);
        t.Open();
        t.FieldByName("AMOUNT");  // selected by the moves from now on, so read ahead too
        if (c.before) c.before(connection);
        starts[start](t);
        ASSERT_EQ(t.FieldByName("EMPCODE").AsString(), "E03");
        t.Next();  // a row read ahead
        c.change(connection, t);
        const std::string expected = RowsAfter(connection, t.FieldByName("EMPCODE").AsString());
        t.Next();
        EXPECT_EQ(Rows(t), expected);
      }
    }
  }
}

// Another dataset's amounts held back on a temp copy are written before the walk takes a row read ahead.
TEST(ReadAheadTest, AWalkSeesAmountsAnotherDatasetHoldsBack) {
  auto fx = FortyRows();
  db::Connection& c = fx->connection();
  dbtest::CopyGlCostToTemp(c, "1");
  c.BeginTempTransaction();
  db::Table t(c, "GLCOST");
  t.SetIndexFields(kIndex);
  t.Open();
  t.FieldByName("AMOUNT");
  for (t.First(); !t.Eof();) t.Next();
  t.First();
  t.Next();
  db::Table holder(c, "GLCOST");
  holder.SetIndexFields(kIndex);
  holder.RememberSeeks();
  holder.Open();
  ASSERT_TRUE(holder.FindKey(Key("E04")));
  EditOn(holder, "AMOUNT", Currency::FromUnits(44));
  t.Next();
  EXPECT_EQ(Rows(t).substr(0, 14), "E03:3 E04:44 E");
}

// A walk that reads ahead, then turns another way.
TEST(ReadAheadTest, AnIndexRangeOrColumnChangeOrAnotherMoveMidWalkGoesByTheTableAsItIs) {
  struct Case {
    const char* name;
    std::function<std::string(db::Connection&, db::Table&)> walk;
    std::string expected;
  } cases[] = {
      {"an index change",
       [](db::Connection&, db::Table& t) {
         t.SetIndexFields("CHAR1");
         t.Next();
         return Fields(t, "EMPCODE", 4);
       },
       "E40 E05 E06 E07 "},
      {"a range",
       [](db::Connection&, db::Table& t) {
         t.SetRange(Key("E10"), Key("E13"));
         return Rows(t);
       },
       "E10:10 E11:11 E12:12 E13:13 "},
      {"a range cancelled",
       [](db::Connection&, db::Table& t) {
         t.SetRange(Key("E10"), Key("E13"));
         t.Next();
         t.CancelRange();
         t.Next();
         return Fields(t, "EMPCODE", 3);
       },
       "E02 E03 E04 "},
      {"a column asked for the first time",
       [](db::Connection&, db::Table& t) { return Fields(t, "CHAR1", 4); }, "C4 C5 C6 C7 "},
      {"back with Prior",
       [](db::Connection&, db::Table& t) {
         std::string out;
         for (int i = 0; i < 3; ++i, t.Prior()) out += t.FieldByName("EMPCODE").AsString() + " ";
         t.Next();
         return out + t.FieldByName("EMPCODE").AsString();
       },
       "E04 E03 E02 E02"},
      {"a failed seek",
       [](db::Connection&, db::Table& t) {
         EXPECT_FALSE(t.FindKey(Key("E04A")));
         EXPECT_FALSE(t.FindKey({"D", "CC2"}));
         t.Next();
         return t.FieldByName("EMPCODE").AsString();
       },
       "E05"},
      {"the last row",
       [](db::Connection&, db::Table& t) {
         t.Last();
         t.Next();
         return t.FieldByName("EMPCODE").AsString() + (t.Eof() ? " Eof" : "");
       },
       "E40 Eof"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fx = FortyRows();
    db::Table t(fx->connection(), "GLCOST");
    t.SetIndexFields(kIndex);
    t.Open();
    for (t.First(); !t.Eof();) t.Next();
    t.First();
    for (int i = 0; i < 3; ++i) t.Next();
    ASSERT_EQ(t.FieldByName("EMPCODE").AsString(), "E04");
    EXPECT_EQ(c.walk(fx->connection(), t), c.expected);
  }
}

// Seeks that read on from the key find what an exact seek finds and nothing else.
TEST(ReadAheadTest, ASeekReadingAheadFindsExactlyTheKeysRowsAndAMissDoesNotMove) {
  auto fx = FortyRows();
  db::Table t(fx->connection(), "GLCOST");
  t.SetIndexFields(kIndex);
  t.Open();
  for (const char* emp_code : {"E01", "E02"}) {
    ASSERT_TRUE(t.FindKey(Key(emp_code)));
    t.Next();
    t.Next();
  }
  struct Case {
    std::vector<db::Value> key;
    bool nearest;
    bool found;
    const char* rows;  // the current row after the seek and after a Next
  } cases[] = {
      {Key("E10"), false, true, "E10 E11"},    {Key("E09A"), false, false, "E21 E22"},
      {Key("E1"), false, false, "E21 E22"},    {Key("E40"), false, true, "E40 E40"},
      {Key("E99"), false, false, "E21 E22"},   {{"D", "CC1", "5000"}, false, true, "E01 E02"},
      {{"D", "CC0"}, false, false, "E21 E22"}, {{"D", "CC2"}, false, false, "E21 E22"},
      {Key("E09A"), true, true, "E10 E11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.back().AsString() + (c.nearest ? " nearest" : ""));
    ASSERT_TRUE(t.FindKey(Key("E20")));
    t.Next();
    if (c.nearest) {
      t.FindNearest(c.key);
    } else {
      EXPECT_EQ(t.FindKey(c.key), c.found);
    }
    const std::string row = t.FieldByName("EMPCODE").AsString();
    t.Next();
    EXPECT_EQ(row + " " + t.FieldByName("EMPCODE").AsString(), c.rows);
  }
}

// An employee's rows after a seek, and the next employee's first, cost one statement once walks are seen.
TEST(ReadAheadTest, ASeekAndTheWalkAfterItAreOneStatement) {
  auto fx = FortyRows();
  db::Table t(fx->connection(), "GLCOST");
  t.SetIndexFields(kIndex);
  t.Open();
  ASSERT_TRUE(t.FindKey(Key("E01")));
  t.Next();
  t.Next();
  dbtest::StatementCount count(fx->connection());
  ASSERT_TRUE(t.FindKey(Key("E10")));
  t.Next();
  t.Next();
  EXPECT_EQ(t.FieldByName("EMPCODE").AsString(), "E12");
  EXPECT_EQ(count.selects, 1);
}

}  // namespace
