// Queries: SQL lines, named parameters, results, result indexes, calculated and live results.
#include "platform/db/query.h"

#include <gtest/gtest.h>

#include "platform/db/db_test_util.h"
#include "platform/db/table.h"

namespace {

using dbtest::Walk;
using sys::Currency;

class QueryTest : public ::testing::Test {
 protected:
  // Each test gets its own database, so the counts below start from the same rows: five of ANN's
  // and two of BOB's.
  void SetUp() override { fx_ = dbtest::MakeDb(dbtest::GlRows()); }
  db::Connection& c() { return fx_->connection(); }
  std::unique_ptr<db::Fixture> fx_;
};

TEST_F(QueryTest, SqlIsBuiltLineByLineAndParametersBindByNameWithoutRegardToCase) {
  db::Query q(c());
  q.Add("SELECT EMPCODE FROM GLCOST");
  q.Add("WHERE USERID = :UserId AND AMOUNT > :min");
  q.Add("ORDER BY EMPCODE");
  EXPECT_EQ(q.Sql(),
            "SELECT EMPCODE FROM GLCOST\nWHERE USERID = :UserId AND AMOUNT > :min\nORDER BY EMPCODE");
  q.SetParam("USERID", "ANN");
  // A leading colon in the name is accepted too. The limit of 60 lets through ANN's 300, 100 and
  // 70 and drops 50.25 and 10.
  q.SetParam(":MIN", Currency::FromUnits(60));
  q.Open();
  EXPECT_EQ(q.RecordCount(), 3);
  // The leading bar comes from the 300 row, whose EMPCODE is empty and sorts first.
  EXPECT_EQ(Walk(q, "empcode"), "|E1|E3");
  // Clear closes the result as well as emptying the SQL. The value left over for MIN, which the
  // next SQL does not name, does not stop Open.
  q.Clear();
  EXPECT_FALSE(q.Active());
  q.Add("SELECT count(*) AS N FROM GLCOST WHERE USERID = :USERID");
  q.Open();  // the value given before the SQL changed is kept
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 5);
}

TEST_F(QueryTest, EveryValueTypeBindsAndAMissingParameterRaises) {
  db::Query q(c());
  q.SetSql("SELECT :T AS T, :I AS I, :C AS C, :F AS F, :D AS D, :S AS S, :B AS B, :N IS NULL AS N");
  q.SetParam("T", "x");
  q.SetParam("I", 42);
  // Raw units are ten-thousandths, so this is 0.0015 and shows that the fourth decimal survives
  // binding.
  q.SetParam("C", Currency::FromRaw(15));
  q.SetParam("F", 0.5);
  q.SetParam("D", sys::Date::FromYmd(2012, 10, 31));
  q.SetParam("S", sys::DateTime(sys::Date::FromYmd(2012, 10, 31), 23, 59, 58));
  q.SetParam("B", true);
  EXPECT_THROW(q.Open(), db::Error);  // :N has no value
  // An explicit null counts as a value, unlike a parameter that was not set, and the failed Open
  // leaves the query usable.
  q.SetParam("N", db::Value::Null());
  q.Open();
  EXPECT_EQ(q.FieldByName("T").AsString(), "x");
  EXPECT_EQ(q.FieldByName("I").AsInteger(), 42);
  EXPECT_EQ(q.FieldByName("C").AsCurrency(), Currency::FromRaw(15));
  EXPECT_EQ(q.FieldByName("F").AsFloat(), 0.5);
  EXPECT_EQ(q.FieldByName("D").AsString(), "2012-10-31");  // an expression: stored text as it is
  EXPECT_EQ(q.FieldByName("D").AsDate(), sys::Date::FromYmd(2012, 10, 31));
  EXPECT_EQ(q.FieldByName("S").AsString(), "2012-10-31 23:59:58");
  EXPECT_EQ(q.FieldByName("B").AsInteger(), 1);
  EXPECT_TRUE(q.FieldByName("N").AsBoolean());
}

TEST_F(QueryTest, ExecSqlAnswersTheRowsChangedAndOpenRefusesStatementsWithoutResult) {
  db::Query q(c());
  q.SetSql("DELETE FROM GLCOST WHERE USERID = :USERID");
  q.SetParam("userid", "BOB");
  EXPECT_EQ(q.ExecSQL(), 2);
  // The second run keeps the bound value but finds BOB's two rows already gone.
  EXPECT_EQ(q.ExecSQL(), 0);
  EXPECT_THROW(q.Open(), db::Error);
}

// A statement run again and again (one per row) is prepared once; every run takes its own values, and
// scripts, many texts, a table made again and a new connection all still run as written.
TEST_F(QueryTest, ExecSqlRunAgainTakesEachRunsValuesWhateverCameBetween) {
  c().ExecScript("CREATE TEMP TABLE T (K INTEGER, V TEXT)");
  db::Query insert(c());
  insert.SetSql("INSERT INTO T (K, V) VALUES (:K, :V)");
  // Reads the table through a new query each time, giving "K=V" pairs in K order, so a check does
  // not depend on the state of the queries under test.
  const auto values = [&] {
    db::Query q(c());
    q.SetSql("SELECT group_concat(K || '=' || V, ',') AS S FROM (SELECT K, V FROM T ORDER BY K)");
    q.Open();
    return q.FieldByName("S").AsString();
  };
  for (int k = 1; k <= 3; ++k) {
    insert.SetParam("K", k);
    insert.SetParam("V", "v" + std::to_string(k));
    EXPECT_EQ(insert.ExecSQL(), 1);
  }
  EXPECT_EQ(values(), "1=v1,2=v2,3=v3");

  db::Query script(c());  // two statements, both run every time
  script.SetSql("UPDATE T SET V = V || 'a' WHERE K = :K; UPDATE T SET V = V || 'b' WHERE K = :K;");
  script.SetParam("K", 2);
  // Each run appends "ab" to row 2, with the one value of K serving both statements; two runs turn
  // v2 into v2abab.
  script.ExecSQL();
  script.ExecSQL();
  EXPECT_EQ(values(), "1=v1,2=v2abab,3=v3");

  for (int k = 0; k < 100; ++k) {  // more texts than are kept, each with its value in it
    db::Query q(c());
    q.SetSql("UPDATE T SET V = '" + std::to_string(k) + "' WHERE K = 3");
    q.ExecSQL();
  }
  EXPECT_EQ(values(), "1=v1,2=v2abab,3=99");

  // The new T has the same name but another column, so a statement prepared against the old table
  // must not be used as it was.
  c().ExecScript("DROP TABLE T; CREATE TEMP TABLE T (K INTEGER, V TEXT, W TEXT)");
  insert.SetParam("K", 7);
  insert.SetParam("V", "again");
  EXPECT_EQ(insert.ExecSQL(), 1);
  EXPECT_EQ(values(), "7=again");

  // Reconnecting drops the temp table and ends the statements prepared on the old connection. T
  // has to be made again, while the insert runs with the values 7 and "again" that its query
  // object still holds.
  c().Disconnect();
  c().Connect();
  c().ExecScript("CREATE TEMP TABLE T (K INTEGER, V TEXT)");
  EXPECT_EQ(insert.ExecSQL(), 1);
  EXPECT_EQ(values(), "7=again");
  db::Query broken(c());
  broken.SetSql("UPDATE T SET NOPE = 1");
  EXPECT_THROW(broken.ExecSQL(), db::Error);
  // The second failure matters: a statement that could not be prepared must not be remembered as
  // one that can run.
  EXPECT_THROW(broken.ExecSQL(), db::Error);
}

TEST_F(QueryTest, ResultFieldsAreTypedByTheirColumnsAndTheFirstOfTwoNamesWins) {
  // The code ANN joins this one row to ANN's five GLCOST rows.
  c().ExecScript("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ANN', 'K', 'first')");
  db::Query q(c());
  // The renamed PARAMETER stands ahead of C.*, so a look-up that takes the first match reads
  // 'first'. TOTAL is a window sum, repeated on every row.
  q.SetSql(
      "SELECT G.PARAMETER AS CODE, C.* , SUM(C.AMOUNT) OVER () AS TOTAL FROM GLPARA G JOIN GLCOST C ON "
      "C.USERID = G.CODE ORDER BY C.rowid");
  q.Open();
  EXPECT_EQ(q.FieldByName("code").AsString(), "first");
  EXPECT_EQ(q.FieldByName("AMOUNT").AsCurrency(), Currency::FromUnits(300));
  EXPECT_EQ(q.FieldDef(q.FieldIndex("AMOUNT")).kind, db::ColumnKind::kMoney);
  // ANN's amounts add up to 530.25, which is 5302500 in raw units. TOTAL is an expression rather
  // than a table column, yet still reads exactly as money.
  EXPECT_EQ(q.FieldByName("TOTAL").AsCurrency(), Currency::FromRaw(5302500));
  EXPECT_THROW(q.Append(), db::Error);  // a result is read-only
}

// Field look-ups remember the answer per name text: one buffer holding another name later, or the same
// name after the query was opened again with other columns, must not get the old answer.
TEST_F(QueryTest, AFieldNameIsLookedUpAgainWhenItsTextOrTheColumnsChange) {
  db::Query q(c());
  q.SetSql("SELECT 'x' AS A, 'y' AS B, 'z' AS C");
  q.Open();
  std::string name = "B";
  EXPECT_EQ(q.FieldIndex(name), 1);
  // Changing the letter in place keeps the buffer's address and length, so a remembered answer can
  // only be told stale by comparing the text itself.
  name[0] = 'C';
  EXPECT_EQ(q.FieldIndex(name), 2);
  name[0] = 'D';
  EXPECT_EQ(q.FieldIndex(name), -1);
  name[0] = 'c';
  EXPECT_EQ(q.FieldByName(name).AsString(), "z");
  q.Close();
  // B moves from position 1 to 0 and C is gone, so positions remembered from the first result
  // would now give wrong fields.
  q.SetSql("SELECT 'y' AS B, 'x' AS A, 'w' AS D");
  q.Open();
  EXPECT_EQ(q.FieldIndex(name), -1);
  name[0] = 'D';
  EXPECT_EQ(q.FieldByName(name).AsString(), "w");
  EXPECT_EQ(q.FieldByName("B").AsString(), "y");
}

// More names than the look-ups keep, many alike in length and first and last letters, asked over and
// over in an order that sends them to each other's places: every answer is the column's.
TEST_F(QueryTest, ManyAlikeFieldNamesEachFindTheirColumn) {
  std::string select = "SELECT ";
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    // Long names alike at both ends, names of 9 to 16 bytes alike at both ends, and short ones (three
    // bytes alike at both ends among them).
    const std::string number = std::to_string(1000 + i);
    // The short names do not repeat: i runs over 2, 5 .. 77, and those 26 values give 26 different
    // middle letters, such as XCZ for 2 and XDZ for 29.
    names.push_back(i % 3 == 0   ? "COLUMN_" + number + "_OF_THE_RESULT_" + std::to_string(i % 7)
                    : i % 3 == 1 ? "COL_" + number + "_AB"
                    : i < 78     ? std::string{'X', static_cast<char>('A' + i % 26), 'Z'}
                                 : "C" + std::to_string(i * 3701));
    // Each column's value is its own position, so reading a field also proves which column was
    // found.
    select += std::string(i ? ", " : "") + std::to_string(i) + " AS " + names.back();
  }
  db::Query q(c());
  q.SetSql(select);
  q.Open();
  for (int round = 0; round < 3; ++round) {
    for (size_t k = 0; k < names.size(); ++k) {
      // 7 and 300 share no factor, so a round asks for every name once while jumping about; round
      // 1 starts at 31, then 38, 45 and so on.
      const size_t i = (k * 7 + static_cast<size_t>(round) * 31) % names.size();
      ASSERT_EQ(q.FieldIndex(names[i]), static_cast<int>(i)) << names[i];
      ASSERT_EQ(q.FieldByName(names[i]).AsInteger(), static_cast<int64_t>(i));
    }
  }
  // Column 4 is COL_1004_AB, found in either case. The two misses after it closely resemble real
  // names, so a match on length and end letters alone would be caught.
  EXPECT_EQ(q.FieldIndex("col_1004_ab"), 4);
  EXPECT_EQ(q.FieldIndex("COL_1004_AC"), -1);
  EXPECT_EQ(q.FieldIndex("C3000"), -1);
}

TEST_F(QueryTest, SqlSumsOfMoneyComeBackExact) {
  db::Table t(c(), "GLCOST");
  t.Open();
  {
    // One transaction around the loop spares a commit for each of the 10000 rows.
    db::Transaction tr(c());
    for (int i = 0; i < 10000; ++i) {
      t.Append();
      t.SetField("USERID", "SUM");
      t.SetField("AMOUNT", Currency::FromRaw(100 + i % 7));  // 0.0100 .. 0.0106
      t.Post();
    }
    tr.Commit();
  }
  db::Query q(c());
  q.SetSql(
      "SELECT SUM(AMOUNT) AS S, ROUND(SUM(AMOUNT) - 103.0, 4) = 0 AS Z FROM GLCOST WHERE USERID = 'SUM'");
  q.Open();
  int64_t raw = 0;
  // The expected sum is made in whole ten-thousandths, where nothing is rounded: 1029994, or
  // 102.9994. An error of a single unit fails the test.
  for (int i = 0; i < 10000; ++i) raw += 100 + i % 7;
  EXPECT_EQ(q.FieldByName("S").AsCurrency(), Currency::FromRaw(raw));
}

TEST_F(QueryTest, AResultCanBeGivenAnIndexToSeekIn) {
  db::Query q(c());
  q.SetSql("SELECT DEBIT_CREDIT, COST_CENTRE, EMPCODE, AMOUNT FROM GLCOST");
  // The SQL has no ORDER BY; the order of the walk comes from these fields. Three rows have an
  // empty EMPCODE, hence the three leading bars.
  q.SetIndexFields("EMPCODE;COST_CENTRE");
  q.Open();
  EXPECT_EQ(Walk(q, "EMPCODE"), "|||E1|E2|E3|E9");
  // A key may give just the leading index fields. The walk left the query at Eof, and the seek
  // still finds a row before that point.
  EXPECT_TRUE(q.FindKey({"E3"}));
  EXPECT_EQ(q.FieldByName("AMOUNT").AsString(), "70");
  EXPECT_FALSE(q.FindKey({"E4"}));
  EXPECT_TRUE(q.FindKey({"", "CC9"}));
  q.Prior();
  EXPECT_EQ(q.FieldByName("COST_CENTRE").AsString(), "CC1");
  // Both ends of the range are included, which leaves the E1 and E2 rows.
  q.SetRange({"E1"}, {"E2"});
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_TRUE(q.Locate("EMPCODE", {"e2"}, {.case_insensitive = true}));
  EXPECT_THROW(q.SetIndexName("X"), db::Error);
}

// Seeks one after another, as a build makes them for one employee's items and then the next employee's,
// land where a search of the whole result would, exact or nearest, also after a range moved the rows.
TEST_F(QueryTest, SeeksInARowLandWhereASearchOfTheWholeResultWould) {
  db::Query q(c());
  q.Add("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59)");
  // Three rows share each G, with H0, H2 and H4, and every seventh i is left out to make gaps.
  // G05/H4 would be i = 17, which is missing, so an exact seek fails and the nearest row is
  // G06/H0, i = 18.
  q.Add("SELECT printf('G%02d', i / 3) AS G, printf('H%d', (i % 3) * 2) AS H, i AS I FROM n WHERE i % 7 <> 3");
  q.SetIndexFields("G;H");
  q.Open();
  // The row a search of the walked rows finds: the first at or after the key, or none.
  const auto expected = [&](const std::string& g, const std::string& h, bool nearest) -> int {
    for (q.First(); !q.Eof(); q.Next()) {
      const std::string rg = q.FieldByName("G").AsString(), rh = q.FieldByName("H").AsString();
      if (rg > g || (rg == g && rh >= h)) {
        return nearest || (rg == g && rh == h) ? static_cast<int>(q.FieldByName("I").AsInteger()) : -1;
      }
    }
    return nearest ? -2 : -1;  // -2: past the end, where the nearest search stands on the last row
  };
  const struct {
    const char* g;
    const char* h;
  } keys[] = {{"G05", "H2"}, {"G05", "H0"}, {"G05", "H4"}, {"G05", "H3"}, {"G05", "H9"}, {"G01", "H2"},
              {"G01", "H2"}, {"G00", "H0"}, {"G03", "H0"}, {"G03", "H1"}, {"G19", "H4"}, {"G19", "H5"},
              {"G25", "H0"}, {"G02", "H0"}, {"", "H0"},   {"G07", ""},   {"G07", "H2"}, {"G10", "H2"}};
  for (bool ranged : {false, true}) {
    // Keys outside the range must behave as if their rows were absent: G02/H0 exists as i = 6, but
    // here an exact seek misses it and the nearest one gives G03/H0, i = 9. A short key as the
    // upper end takes in all of G09.
    if (ranged) q.SetRange({"G03"}, {"G09"});
    for (bool nearest : {false, true}) {
      for (const auto& k : keys) {
        SCOPED_TRACE(std::string(k.g) + "/" + k.h + (nearest ? " nearest" : "") + (ranged ? " ranged" : ""));
        const int want = expected(k.g, k.h, nearest);
        q.First();
        if (nearest) {
          q.FindNearest({k.g, k.h});
          if (want == -2) {
            // For a key past the end, such as G25/H0, the expected row is whatever Last gives, so
            // the seek is made again after Last has moved the cursor.
            q.Last();
            const int64_t last = q.FieldByName("I").AsInteger();
            q.FindNearest({k.g, k.h});
            EXPECT_EQ(q.FieldByName("I").AsInteger(), last);
          } else {
            EXPECT_EQ(q.FieldByName("I").AsInteger(), want);
          }
        } else {
          const bool found = q.FindKey({k.g, k.h});
          EXPECT_EQ(found, want >= 0);
          if (found) {
            EXPECT_EQ(q.FieldByName("I").AsInteger(), want);
          }
        }
      }
    }
  }
}

// Results are kept packed: every kind of value, texts of every length (one longer than a block of rows)
// and many rows come back as they were read, in SQLite's order of kinds when indexed.
TEST_F(QueryTest, AResultKeepsEveryKindOfValueOverManyRowsAndOrdersKindsAsSqlite) {
  db::Query q(c());
  q.Add("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)");
  // BIG soon outgrows 32 bits, and quarters are exact in binary, so F can be compared with plain
  // equality. E is an empty text beside the null N: the two must not be mixed up.
  q.Add("SELECT i AS I, -i * 1000000000000 AS BIG, i / 4.0 AS F, NULL AS N, '' AS E, 'E' || i AS T,");
  // hex writes two digits per byte, so 35000 zero bytes become 70000 characters, and the 150 bytes
  // for row 8 become 300.
  q.Add("  CASE i WHEN 7 THEN replace(hex(zeroblob(35000)), '0', 'x')");
  q.Add("    WHEN 8 THEN replace(hex(zeroblob(150)), '0', 'y') ELSE 'z' END AS L,");
  q.Add("  CASE i % 5 WHEN 0 THEN 'b' WHEN 1 THEN 2 WHEN 2 THEN NULL WHEN 3 THEN 1.5 ELSE 'a' END AS K");
  q.Add("FROM n");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 20000);
  for (int i = 1; i <= 20000; ++i, q.Next()) {
    ASSERT_EQ(q.FieldByName("I").AsInteger(), i);
    ASSERT_EQ(q.FieldByName("BIG").AsInteger(), -i * int64_t{1000000000000});
    ASSERT_EQ(q.FieldByName("F").AsFloat(), i / 4.0);
    ASSERT_TRUE(q.FieldByName("N").IsNull());
    ASSERT_EQ(q.FieldByName("E").AsString(), "");
    ASSERT_EQ(q.FieldByName("T").AsString(), "E" + std::to_string(i));
    const std::string long_text = i == 7 ? std::string(70000, 'x') : i == 8 ? std::string(300, 'y') : "z";
    ASSERT_EQ(q.FieldByName("L").AsString(), long_text);
  }
  EXPECT_TRUE(q.Eof());
  // Eof leaves the last row current, so one step back gives row 19999 and not 20000.
  q.Prior();
  EXPECT_EQ(q.FieldByName("T").AsString(), "E19999");
  // The result is still open: the new index reorders the rows already read.
  q.SetIndexFields("L");
  EXPECT_TRUE(q.FindKey({std::string(70000, 'x')}));
  EXPECT_EQ(q.FieldByName("I").AsInteger(), 7);
  q.SetIndexFields("K;I");
  const struct {
    int first_i;
    const char* k;
  } kinds[] = {{2, ""}, {3, "1.5"}, {1, "2"}, {4, "a"}, {5, "b"}};
  q.First();
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.k);
    EXPECT_EQ(q.FieldByName("I").AsInteger(), kind.first_i);
    EXPECT_EQ(q.FieldByName("K").AsString(), kind.k);
    // Moves to the first row of the next kind; after the fifth group this has passed all 20000
    // rows and reaches Eof.
    for (int n = 0; n < 4000; ++n) q.Next();
  }
  EXPECT_TRUE(q.Eof());
}

TEST_F(QueryTest, CalculatedFieldsAreFilledOnEveryFetch) {
  db::Query q(c());
  q.SetSql("SELECT EMPCODE, AMOUNT FROM GLCOST WHERE USERID = 'ANN' AND EMPCODE <> '' ORDER BY EMPCODE");
  // Calculated fields have to be added before Open, as the refusal of LATE at the end shows.
  q.AddCalcField("DOUBLED", db::ColumnKind::kMoney);
  int calls = 0;
  // The handler may set its field without Edit, although the result itself is read-only.
  q.SetOnCalcFields([&](db::Dataset& ds) {
    ++calls;
    ds.SetField("DOUBLED", ds.FieldByName("AMOUNT").AsCurrency() * int64_t{2});
  });
  q.Open();
  EXPECT_EQ(q.FieldByName("doubled").AsCurrency(), Currency::FromUnits(200));
  q.Next();
  EXPECT_EQ(q.FieldByName("DOUBLED").AsString(), "100.5");
  // One call for each row reached, E1 and E2; reading DOUBLED again does not run the handler.
  EXPECT_EQ(calls, 2);
  EXPECT_THROW(q.AddCalcField("LATE", db::ColumnKind::kMoney), db::Error);
}

class LiveQueryTest : public QueryTest {
 protected:
  // Opens a writable query on one user's rows, in the order of the line key that the tests seek
  // by. The parameter and the live flag are set before Open.
  std::unique_ptr<db::Query> Live(const char* user) {
    auto q = std::make_unique<db::Query>(c());
    q->Add("SELECT * FROM GLCOST");
    q->Add("WHERE USERID = :USERID");
    q->SetParam("USERID", user);
    q->SetLive(true);
    q->SetIndexFields("DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
    q->Open();
    return q;
  }
};

TEST_F(LiveQueryTest, ALiveQuerySeesOnlyItsWhereAndWritesGoToTheTable) {
  auto ann = Live("ANN");
  EXPECT_TRUE(ann->IsLive());
  EXPECT_EQ(ann->RecordCount(), 5);
  // DEBIT_CREDIT leads the index, so the two rows with an empty EMPCODE are not side by side.
  EXPECT_EQ(Walk(*ann, "EMPCODE"), "|E1|E2||E3");
  EXPECT_FALSE(ann->FindKey({"D", "CC1", "5000", "E9"}));  // BOB's row
  ASSERT_TRUE(ann->FindKey({"D", "CC1", "5000", "E2"}));
  ann->Edit();
  ann->SetField("AMOUNT", ann->FieldByName("AMOUNT").AsCurrency() + Currency::FromUnits(1));
  ann->Post();
  // A separate query reads the table, so the new amount, 50.25 plus 1, is seen to be stored and
  // not just held in the live query.
  db::Query check(c());
  check.SetSql("SELECT AMOUNT FROM GLCOST WHERE EMPCODE = 'E2'");
  check.Open();
  EXPECT_EQ(check.FieldByName("AMOUNT").AsString(), "51.25");
}

TEST_F(LiveQueryTest, AnAppendIsStampedWithTheWhereAndARowLeavingItIsRefused) {
  auto ann = Live("ANN");
  ann->Append();
  // USERID = :USERID is a plain equality, so the new row gets its value before any field is set.
  EXPECT_EQ(ann->FieldByName("USERID").AsString(), "ANN");
  ann->SetField("DEBIT_CREDIT", "D");
  ann->SetField("GLCODE", "7000");
  ann->Post();
  EXPECT_EQ(ann->RecordCount(), 6);

  ann->Append();
  ann->SetField("USERID", "BOB");
  // SetField accepts the foreign user and Post refuses it. The row stays pending after the
  // failure, so Cancel is needed before moving on.
  EXPECT_THROW(ann->Post(), db::Error);
  ann->Cancel();
  // COST_CENTRE was not set on the new row, and an empty key value matches it.
  ASSERT_TRUE(ann->FindKey({"D", "", "7000"}));
  ann->Edit();
  ann->SetField("USERID", "BOB");
  EXPECT_THROW(ann->Post(), db::Error);
  ann->Cancel();
  auto bob = Live("BOB");
  // Neither refused write reached BOB, who still has his two rows.
  EXPECT_EQ(bob->RecordCount(), 2);
}

TEST_F(LiveQueryTest, TwoUsersRowsAreKeptApart) {
  auto ann = Live("ANN");
  auto bob = Live("BOB");
  // Both post the same line key; each accumulates into its own row.
  for (auto* q : {ann.get(), bob.get()}) {
    // The first pass appends the line and the second finds and edits it. ANN ends with 1 + 1 = 2
    // and BOB with 10 + 10 = 20, where a shared row would have mixed the amounts.
    for (int i = 0; i < 2; ++i) {
      if (q->FindKey({"D", "CC5", "5000"})) {
        q->Edit();
      } else {
        q->Append();
        q->SetField("DEBIT_CREDIT", "D");
        q->SetField("COST_CENTRE", "CC5");
        q->SetField("GLCODE", "5000");
      }
      // On a newly appended row AMOUNT reads as zero, so the same addition serves both branches.
      q->SetField("AMOUNT",
                  q->FieldByName("AMOUNT").AsCurrency() + Currency::FromUnits(q == ann.get() ? 1 : 10));
      q->Post();
    }
  }
  ASSERT_TRUE(ann->FindKey({"D", "CC5", "5000"}));
  EXPECT_EQ(ann->FieldByName("AMOUNT").AsString(), "2");
  ASSERT_TRUE(bob->FindKey({"D", "CC5", "5000"}));
  EXPECT_EQ(bob->FieldByName("AMOUNT").AsString(), "20");
  // Deleting all of ANN's rows leaves BOB's.
  ann->First();
  while (!ann->Eof()) ann->Delete();
  // Delete moves on to the following row, so the loop above needs no Next. BOB keeps his two rows
  // and the CC5 line.
  EXPECT_EQ(bob->RecordCount(), 3);
  db::Table all(c(), "GLCOST");
  all.Open();
  EXPECT_EQ(all.RecordCount(), 3);
}

TEST_F(LiveQueryTest, AWhereBeyondSimpleTermsIsCheckedAfterTheWrite) {
  db::Query q(c());
  // A new row can take USERID from the equality, but AMOUNT < 200 gives no value to fill in and
  // can only be tested on the finished row.
  q.SetSql("SELECT * FROM GLCOST WHERE USERID = :U AND AMOUNT < 200 ORDER BY EMPCODE");
  q.SetParam("U", "ANN");
  q.SetLive(true);
  q.Open();
  EXPECT_EQ(Walk(q, "EMPCODE"), "|E1|E2|E3");
  q.First();
  q.Edit();
  q.SetField("AMOUNT", 500);
  EXPECT_THROW(q.Post(), db::Error);
  q.Cancel();
  db::Query check(c());
  // The refused edit must leave no trace in the table, so no row may hold 500.
  check.SetSql("SELECT COUNT(*) FROM GLCOST WHERE AMOUNT = 500");
  check.Open();
  EXPECT_EQ(check.Field(0).AsInteger(), 0);
  q.Append();
  EXPECT_EQ(q.FieldByName("USERID").AsString(), "ANN");
  q.SetField("AMOUNT", 5);
  q.Post();
  // The four rows below 200 plus the appended one; its amount of 5 meets the condition.
  EXPECT_EQ(q.RecordCount(), 5);
}

TEST_F(LiveQueryTest, LiveSqlThatIsNotOneTableGivesAReadOnlyResult) {
  db::Query q(c());
  q.SetSql("SELECT USERID, SUM(AMOUNT) AS S FROM GLCOST GROUP BY USERID");
  q.SetLive(true);
  q.Open();
  // Asking for a live result here is not an error: Open succeeds and IsLive tells the caller that
  // writing is not possible.
  EXPECT_FALSE(q.IsLive());
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_THROW(q.Edit(), db::Error);
}

}  // namespace
