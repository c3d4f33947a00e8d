// Connections: connect paths, creating databases, transactions, engine errors and passwords.
#include "platform/db/connection.h"

#include <filesystem>
#include <fstream>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "platform/db/db_test_util.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Exercises connections against real SQLite files in temporary folders: opening and creating
// databases, schema questions, the wording of errors, transactions, savepoints, write slices,
// password hooks and disconnecting. Failures are mostly caught as text, with a fixed marker when
// nothing was thrown, so a test can search the message. Many tests open a second connection to the
// same file, which shows what is really committed and what is still private to the first. Scope
// matters throughout: transactions, savepoints and slices finish their work in their destructors,
// so the inner braces decide when that happens.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const db::Error& e) {
    return e.what();
  }
  return "(no error)";
}

// The first row's V of a query.
std::string Column(db::Connection& connection, const std::string& sql) {
  // The caller's SQL has to name its result column V, since the value is looked up by that name.
  db::Query q(connection);
  q.SetSql(sql);
  q.Open();
  return q.FieldByName("V").AsString();
}

TEST(ConnectionTest, AMissingPathIsAnErrorNamingItAndNothingIsCreated) {
  testsupport::TempDir tmp;
  const fs::path cases[] = {tmp / "no-such-folder", tmp / "missing.add",
                            tmp.path()};  // the last: no payroll.db
  for (const auto& path : cases) {
    db::Connection c(path.string());
    std::string error = ErrorOf([&] { c.Connect(); });
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_FALSE(c.IsConnected());
  }
  // SQLite creates a missing file when it is opened with its default flags; an empty folder after
  // the three attempts shows that Connect does not.
  EXPECT_TRUE(fs::is_empty(tmp.path()));
  EXPECT_NE(ErrorOf([] { db::Connection().Connect(); }), "(no error)");
}

TEST(ConnectionTest, AFileIsADictionaryConnectionAndAFolderFreeTables) {
  auto fx = dbtest::MakeDb();
  EXPECT_FALSE(fx->connection().IsDictionary());
  db::Connection dictionary(fx->file().string());
  dictionary.Connect();
  EXPECT_TRUE(dictionary.IsDictionary());
  EXPECT_EQ(db::Query(dictionary).Sql(), "");
  db::Query q(dictionary);
  // Write-ahead logging lets one connection commit while another holds an open read. The temp
  // transaction tests below depend on it, because with a rollback journal the second connection
  // would have to wait.
  q.SetSql("PRAGMA journal_mode");
  q.Open();
  EXPECT_EQ(q.Field(0).AsString(), "wal");
}

TEST(ConnectionTest, AFileThatIsNotADatabaseIsRefused) {
  testsupport::TempDir tmp;
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before Connect looks at it.
  std::ofstream(tmp / "junk.add") << "this is not a database, only some text that is long enough";
  db::Connection c((tmp / "junk.add").string());
  // Opening a file in SQLite does not yet read its content, so Connect has to read from it for the
  // junk to be noticed here and not at the first query.
  EXPECT_NE(ErrorOf([&] { c.Connect(); }).find("junk.add"), std::string::npos);
}

TEST(ConnectionTest, CreateDatabaseRunsTheSchemaFilesInNameOrderAndRefusesAnExistingFile) {
  testsupport::TempDir tmp;
  fs::create_directory(tmp / "schema");
  // 20 refers to the table of 10: only name order makes it work.
  std::ofstream(tmp / "schema/20_b.sql") << "CREATE INDEX \"A.X\" ON A (X);";
  std::ofstream(tmp / "schema/10_a.sql") << "CREATE TABLE A (X CHAR(4) NOT NULL DEFAULT '');";
  // Running this text as SQL would fail, so the creation succeeds only if files without the .sql
  // ending are passed over.
  std::ofstream(tmp / "schema/notes.txt") << "not sql";
  db::CreateDatabase(tmp / "new.db", tmp / "schema");
  db::Connection c((tmp / "new.db").string());
  c.Connect();
  EXPECT_EQ(c.GetTableInfo("a")->indexes.size(), 1u);
  EXPECT_THROW(db::CreateDatabase(tmp / "new.db", tmp / "schema"), db::Error);
}

TEST(ConnectionTest, AFailingSchemaFileNamesTheFileAndLeavesNoDatabase) {
  testsupport::TempDir tmp;
  fs::create_directory(tmp / "schema");
  // The first statement is good and the second fails, so a table already exists at that moment.
  // The message must quote the failing statement, and the half-made file must go.
  std::ofstream(tmp / "schema/10_bad.sql") << "CREATE TABLE A (X CHAR(4));\nCREATE TABLEX B (Y);";
  std::string error = ErrorOf([&] { db::CreateDatabase(tmp / "new.db", tmp / "schema"); });
  EXPECT_NE(error.find("10_bad.sql"), std::string::npos) << error;
  EXPECT_NE(error.find("CREATE TABLEX B"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(tmp / "new.db"));
}

// A column holds each value once only when a unique index on it alone covers every row and both the
// column and the index compare bytes.
TEST(ConnectionTest, AColumnHoldsEachValueOnceOnlyUnderAWholeByteWiseUniqueIndexOfItsOwn) {
  // Uniqueness that leaves a gap does not count. An index on (K, O) admits K 'A' with O 1 and
  // again with O 2; one limited to O > 0 admits 'A' twice with O 0. With a column that ignores
  // case, 'ab' and 'AB' both fit a byte-wise index, yet a search for K = 'ab' finds two rows.
  struct Case {
    const char* name;
    const char* table;  // made in an empty database, as T
    const char* index;  // run after it
    bool compares_bytes;
    bool once;
  } cases[] = {
      {"unique index", "CREATE TABLE T (K CHAR(4), O INTEGER)", "CREATE UNIQUE INDEX TK ON T (K)", true, true},
      {"index in another case", "CREATE TABLE T (k CHAR(4), O INTEGER)", "CREATE UNIQUE INDEX TK ON T (K)",
       true, true},
      {"unique constraint", "CREATE TABLE T (K CHAR(4) UNIQUE, O INTEGER)", "", true, true},
      {"text primary key", "CREATE TABLE T (K CHAR(4) PRIMARY KEY, O INTEGER)", "", true, true},
      {"no index", "CREATE TABLE T (K CHAR(4), O INTEGER)", "", true, false},
      {"index not unique", "CREATE TABLE T (K CHAR(4), O INTEGER)", "CREATE INDEX TK ON T (K)", true, false},
      {"unique with another column", "CREATE TABLE T (K CHAR(4), O INTEGER)",
       "CREATE UNIQUE INDEX TK ON T (K, O)", true, false},
      {"unique over some rows", "CREATE TABLE T (K CHAR(4), O INTEGER)",
       "CREATE UNIQUE INDEX TK ON T (K) WHERE O > 0", true, false},
      {"index ignoring case", "CREATE TABLE T (K CHAR(4), O INTEGER)",
       "CREATE UNIQUE INDEX TK ON T (K COLLATE NOCASE)", true, false},
      {"column ignoring case", "CREATE TABLE T (K CHAR(4) COLLATE NOCASE, O INTEGER)",
       "CREATE UNIQUE INDEX TK ON T (K COLLATE BINARY)", false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto fx = dbtest::MakeDb();
    db::Connection& c = fx->connection();
    c.ExecScript(std::string(k.table) + ";" + k.index);
    EXPECT_EQ(c.ComparesBytes("T", "K"), k.compares_bytes);
    EXPECT_EQ(c.HoldsEachValueOnce("T", "K"), k.once);
    // An unknown column or table is answered with false and not with an exception, so a caller can
    // ask without checking the schema first.
    EXPECT_FALSE(c.HoldsEachValueOnce("T", "NOPE"));
    EXPECT_FALSE(c.ComparesBytes("NO_SUCH_TABLE", "K"));
    EXPECT_FALSE(c.HoldsEachValueOnce("NO_SUCH_TABLE", "K"));
  }
  // The answer follows the schema as it changes on one connection.
  auto fx = dbtest::MakeDb();
  db::Connection& c = fx->connection();
  c.ExecScript("CREATE TABLE T (K CHAR(4))");
  EXPECT_FALSE(c.HoldsEachValueOnce("T", "K"));
  c.ExecScript("CREATE UNIQUE INDEX TK ON T (K)");
  EXPECT_TRUE(c.HoldsEachValueOnce("T", "K"));
  c.ExecScript("DROP INDEX TK");
  EXPECT_FALSE(c.HoldsEachValueOnce("t", "k"));
}

TEST(ConnectionTest, AFailedStatementCarriesTheEngineTextAndTheFirstLineOfItsSql) {
  auto fx = dbtest::MakeDb();
  db::Query q(fx->connection());
  q.Add("SELECT GLCODE");
  q.Add("FROM NO_SUCH_TABLE");
  std::string error = ErrorOf([&] { q.Open(); });
  EXPECT_NE(error.find("no such table: NO_SUCH_TABLE"), std::string::npos) << error;
  EXPECT_NE(error.find("SELECT GLCODE"), std::string::npos) << error;
  // The engine's own text holds the table name but not the word FROM, so this search finds only a
  // quoted second line of the statement.
  EXPECT_EQ(error.find("FROM NO_SUCH_TABLE"), std::string::npos) << error;
}

// A column the database lacks (a client's optional column) is named with its table, never as SQL; a
// wrong expression that no table explains keeps the engine's text.
TEST(ConnectionTest, AColumnTheTableLacksIsNamedWithItsTableWithoutTheStatement) {
  auto fx = dbtest::MakeDb();
  auto& c = fx->connection();
  // SQLite names the column but seldom its table: the first case reports only JDTNUM, the third
  // G.ASSIGNMENT with the alias. The table has to come from the statement, so the cases cover a
  // plain FROM, an alias, a quoted name, a join, an UPDATE and an INSERT.
  struct Case {
    const char* sql;
    const char* table;
    const char* column;
  } cases[] = {
      {"SELECT * FROM GLCOST WHERE USERID = 'A' ORDER BY CHAR1,LINE,JDTNUM", "GLCOST", "JDTNUM"},
      {"SELECT DEBIT_CREDIT,ITEMTEXT,SUM(AMOUNT) AS A FROM GLCOST GROUP BY DEBIT_CREDIT,ITEMTEXT", "GLCOST",
       "ITEMTEXT"},
      {"SELECT P.\"KEY\" FROM GLPARA P, \"GLCOST\" G WHERE G.ASSIGNMENT = ''", "GLCOST", "ASSIGNMENT"},
      {"SELECT GLCOST.GLCODE FROM GLPARA JOIN GLCOST ON GLCOST.POSTINGKEY = ''", "GLCOST", "POSTINGKEY"},
      {"UPDATE GLCOST SET TAXCODE = 'SR'", "GLCOST", "TAXCODE"},
      {"INSERT INTO GLCOST (GLCODE, COMPANY) VALUES ('6100', 'SG')", "GLCOST", "COMPANY"},
  };
  for (const Case& k : cases) {
    db::Query q(c);
    q.SetSql(k.sql);
    try {
      // Statements that return rows go through Open, the others through ExecSQL; the same error
      // type is expected from both paths.
      if (std::string(k.sql).starts_with("SELECT")) {
        q.Open();
      } else {
        q.ExecSQL();
      }
      ADD_FAILURE() << "no error: " << k.sql;
    } catch (const db::MissingColumnError& e) {
      EXPECT_EQ(e.Table(), k.table) << k.sql;
      EXPECT_EQ(e.Column(), k.column) << k.sql;
      EXPECT_EQ(std::string(e.what()), std::string("The table ") + k.table +
                                           " of the database has no column " + k.column +
                                           ", which this run needs.");
    }
  }
  // An alias the statement never made is the statement's own fault: the engine's text stays.
  db::Query alias(c);
  alias.SetSql("SELECT X.GLCODE FROM GLCOST G");
  const std::string error = ErrorOf([&] { alias.Open(); });
  EXPECT_NE(error.find("no such column: X.GLCODE"), std::string::npos) << error;
}

// Another user holds the write lock past the busy timeout: the user reads what happened and which table,
// not "database is locked [SQL: ...]".
TEST(ConnectionTest, ABusyDatabaseIsSaidInTheUsersWordsWithTheTable) {
  auto fx = dbtest::MakeDb();
  db::Connection writer(fx->file().string());
  writer.Connect();
  // The insert below takes the write lock, and the open transaction keeps it until the Rollback at
  // the end of the test.
  writer.BeginTransaction();
  writer.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('HELD')");
  auto& c = fx->connection();
  sqlite3_busy_timeout(c.handle(), 0);  // no wait: the lock is not given back within the test
  const std::string busy = "The payroll database is busy (another user is writing); try again.";
  // SQLite locks the whole database file for writing, not single tables. GLCOST is therefore
  // refused although the writer touched only GLPARA, and the message names the table of the
  // refused statement, not the one being written.
  EXPECT_EQ(ErrorOf([&] { c.ExecScript("INSERT INTO GLCOST (GLCODE) VALUES ('6100')"); }), busy + " Table: GLCOST");
  db::Query update(c);
  update.SetSql("UPDATE GLPARA SET PARAMETER = 'X' WHERE CODE = :CODE");
  update.SetParam("CODE", "A");
  EXPECT_EQ(ErrorOf([&] { update.ExecSQL(); }), busy + " Table: GLPARA");
  writer.Rollback();
}

TEST(ConnectionTest, ATempTransactionLetsOthersWriteAndEndsBeforeItsOwnSharedWrite) {
  auto fx = dbtest::MakeDb();
  auto& c = fx->connection();
  // SQLite looks up an unqualified name in the temp schema first, so from here on GLCOST means
  // this private copy on this connection. WHERE 0 copies the columns without rows.
  c.ExecScript("CREATE TEMP TABLE GLCOST AS SELECT * FROM main.GLCOST WHERE 0");
  c.BeginTempTransaction();
  db::Table work(c, "GLCOST");
  work.Open();
  work.Append();
  work.SetField("GLCODE", db::Value("6100"));
  work.Post();
  db::Table para(c, "GLPARA");
  para.Open();
  // The read also fixes this transaction's snapshot of the shared file, which is what makes the
  // other connection's later commit matter.
  EXPECT_EQ(para.RecordCount(), 0);  // a read of the shared database inside the transaction
  EXPECT_TRUE(c.InTransaction());    // the temp write kept it open

  db::Connection other(fx->file().string());
  other.Connect();
  other.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('OTHER')");  // no wait for the open transaction

  // A write inside would fail at once: the other commit came after this transaction's read.
  para.Append();
  para.SetField("CODE", db::Value("OWN"));
  para.Post();
  // Post on a shared table first commits the temp transaction and then writes on its own, so none
  // is open afterwards and OWN is already visible to the other connection.
  EXPECT_FALSE(c.InTransaction());
  EXPECT_EQ(Column(other, "SELECT group_concat(CODE, '|') AS V FROM (SELECT CODE FROM GLPARA ORDER BY CODE)"),
            "OTHER|OWN");
  // The other connection cannot see the temp copy, so it counts the shared GLCOST, which the work
  // row never reached.
  EXPECT_EQ(Column(other, "SELECT count(*) AS V FROM GLCOST"), "0");
  EXPECT_EQ(Column(c, "SELECT GLCODE AS V FROM GLCOST"), "6100");
}

TEST(ConnectionTest, ATempTransactionTellsACopyFromTheSharedTableAfterTheCopyIsMadeOrDropped) {
  auto fx = dbtest::MakeDb();
  auto& c = fx->connection();
  db::Table work(c, "GLCOST");
  // Returns whether the transaction was still open after the Post: true means the row went to a
  // temp copy, false that it was a shared write, which ends the transaction first.
  auto write = [&](const char* code) {
    c.BeginTempTransaction();
    work.Open();
    work.Append();
    work.SetField("GLCODE", db::Value(code));
    work.Post();
    // Closing makes the next call open the table anew, under whatever GLCOST means by then.
    work.Close();
    const bool open = c.InTransaction();
    // A transaction left open here would still be running when the next call begins its own.
    if (open) c.Commit();
    return open;
  };
  EXPECT_FALSE(write("SHARED1"));  // committed before the shared write
  c.ExecScript("CREATE TEMP TABLE GLCOST AS SELECT * FROM main.GLCOST WHERE 0");
  EXPECT_TRUE(write("COPY"));
  // With the copy gone the same name means the shared table again. The row COPY disappears with
  // it, which is why the final list holds only the two shared rows.
  c.ExecScript("DROP TABLE temp.GLCOST");
  EXPECT_FALSE(write("SHARED2"));
  EXPECT_EQ(
      Column(c, "SELECT group_concat(GLCODE, '|') AS V FROM (SELECT GLCODE FROM GLCOST ORDER BY GLCODE)"),
      "SHARED1|SHARED2");
}

TEST(ConnectionTest, RolledBackTransactionLeavesNoRowsAndCommittedKeepsThem) {
  auto fx = dbtest::MakeDb();
  auto& c = fx->connection();
  auto count = [&] {
    db::Table t(c, "GLPARA");
    t.Open();
    return t.RecordCount();
  };
  {
    db::Transaction tr(c);
    c.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('A')");
    // Transactions do not nest. The refused call leaves the outer one alone, so the insert is
    // still undone when the scope ends.
    EXPECT_THROW(c.BeginTransaction(), db::Error);
  }  // not committed
  EXPECT_EQ(count(), 0);
  {
    db::Transaction tr(c);
    c.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('A')");
    tr.Commit();
  }
  EXPECT_EQ(count(), 1);
  EXPECT_FALSE(c.InTransaction());
}

// A savepoint undoes only its own writes: inside a transaction the enclosing work goes on and commits;
// alone it is a transaction of its own. A table held in memory sees the undone rows gone.
// A long loop commits per slice, not per unit; a unit that fails leaves the units before it, which are
// committed on the way out; inside a caller's transaction the slices leave the commit to the caller.
TEST(ConnectionTest, WriteSlicesCommitPerSliceAndKeepWhatWasDoneOnEveryWayOut) {
  // A slice of zero is over at each Done, so the ten good units make ten commits. A slice of an
  // hour is never over within the loop, so no commit is counted there and the destructor has to
  // keep the rows.
  struct Case {
    std::chrono::milliseconds slice;
    int commits;  // of 10 units
  } cases[] = {{std::chrono::milliseconds(0), 10}, {std::chrono::hours(1), 0}};
  for (const Case& c : cases) {
    auto fx = dbtest::MakeDb();
    auto& conn = fx->connection();
    {
      db::WriteSlices writes(conn, /*temp_only=*/false, c.slice);
      try {
        for (int unit = 0; unit < 12; ++unit) {
          writes.Starts();
          // The savepoint is declared after the slices and inside the loop, so when a unit throws,
          // it is undone first and the commit on the way out no longer contains it.
          db::Savepoint whole(conn);
          conn.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('U" + std::to_string(unit) + "')");
          if (unit == 10) throw db::Error("unit 10 fails");
          // The savepoint must be finished before Done, because a COMMIT there would end open
          // savepoints along with the transaction.
          whole.Commit();
          writes.Done();
        }
      } catch (const db::Error&) {
      }
      // Read while the slices still exist, so the commit made by their destructor is not in the
      // count.
      EXPECT_EQ(writes.Commits(), c.commits);
    }
    EXPECT_FALSE(conn.InTransaction());
    db::Query q(conn);
    q.SetSql("SELECT COUNT(*) AS N FROM GLPARA WHERE CODE LIKE 'U%'");
    q.Open();
    // Units 0 to 9 remain for both slice lengths; unit 10 was undone and unit 11 never ran.
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 10) << c.slice.count();
  }
  auto fx = dbtest::MakeDb();
  auto& conn = fx->connection();
  db::Transaction caller(conn);
  {
    db::WriteSlices writes(conn, /*temp_only=*/false, std::chrono::milliseconds(0));
    writes.Starts();
    conn.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('X')");
    writes.Done();
    // Even a slice of zero, which would otherwise commit at this Done, must not end the caller's
    // transaction.
    EXPECT_EQ(writes.Commits(), 0);
  }
  EXPECT_TRUE(conn.InTransaction());
}

TEST(ConnectionTest, SavepointUndoesOnlyItsOwnWritesInsideATransactionOrAlone) {
  auto fx = dbtest::MakeDb();
  auto& c = fx->connection();
  // One cached table stays open through the whole test, so each count also checks that rows held
  // in memory follow the undone writes.
  db::Table cached(c, "GLPARA");
  cached.SetCached(true);
  cached.Open();
  auto count = [&] { return cached.RecordCount(); };
  {
    db::Transaction tr(c);
    c.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('A')");
    {
      db::Savepoint kept(c);
      c.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('B')");
      kept.Commit();
    }
    try {
      db::Savepoint undone(c);
      c.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('C')");
      // The count sees A, B and the uncommitted C. After the throw only C is gone, as B's
      // savepoint was already kept.
      EXPECT_EQ(count(), 3);
      throw db::Error("midway");
    } catch (const db::Error&) {
    }
    EXPECT_TRUE(c.InTransaction());
    EXPECT_EQ(count(), 2);
    tr.Commit();
  }
  EXPECT_EQ(count(), 2);
  {
    // With no transaction around it the savepoint opens one itself; leaving the scope without
    // Commit undoes D and closes that transaction too.
    db::Savepoint alone(c);
    EXPECT_TRUE(c.InTransaction());
    c.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('D')");
  }
  EXPECT_FALSE(c.InTransaction());
  EXPECT_EQ(count(), 2);
  {
    db::Savepoint alone(c);
    c.ExecScript("INSERT INTO GLPARA (CODE) VALUES ('D')");
    alone.Commit();
  }
  EXPECT_FALSE(c.InTransaction());
  EXPECT_EQ(count(), 3);
}

TEST(ConnectionTest, TablePasswordIsAskedOnEveryFreeTableOpenOnly) {
  auto fx = dbtest::MakeDb();
  int asked = 0;
  fx->connection().SetTablePasswordHook([&] {
    ++asked;
    return std::string("secret");
  });
  db::Table t(fx->connection(), "GLPARA.ADT");
  t.Open();
  t.Close();
  t.Open();
  // The counter goes up at each Open, also when the same table object is opened again, so the
  // password is not remembered between opens.
  EXPECT_EQ(asked, 2);

  db::Connection dictionary(fx->file().string());
  dictionary.Connect();
  dictionary.SetTablePasswordHook([&] {
    ++asked;
    return std::string("secret");
  });
  db::Table d(dictionary, "GLPARA");
  d.Open();
  // The count stays at 2 because a dictionary connection opens its tables without calling the
  // hook.
  EXPECT_EQ(asked, 2);
}

TEST(ConnectionTest, DisconnectClosesTheDatasetsStillOpen) {
  auto fx = dbtest::MakeDb(dbtest::GlRows());
  db::Table t(fx->connection(), "GLCOST");
  t.Open();
  fx->connection().Disconnect();
  // The table object outlives the disconnect: it is closed, refuses to open while there is no
  // connection, and opens again once Connect has run.
  EXPECT_FALSE(t.Active());
  EXPECT_THROW(t.Open(), db::Error);
  fx->connection().Connect();
  t.Open();
  EXPECT_EQ(t.RecordCount(), 7);
}

TEST(ConnectionTest, TwoConnectionsShareOneFile) {
  auto fx = dbtest::MakeDb();
  // This connection is given the folder and not the file, and still reaches the same database.
  db::Connection other(fx->folder().string());
  other.Connect();
  fx->connection().ExecScript("INSERT INTO GLPARA (CODE) VALUES ('A')");
  db::Table t(other, "GLPARA");
  t.Open();
  EXPECT_EQ(t.FieldByName("CODE").AsString(), "A");
}

}  // namespace
