// The connection layer against real drivers: SQLite (libsqliteodbc) and PostgreSQL (psqlODBC).
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pg_server.h"
#include "platform/odbc/columns.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement.h"
#include "platform/odbc/table_record.h"
#include "support/odbc_env.h"
#include "support/test_paths.h"

namespace {

using odbc::Connection;
using odbc::Statement;
using odbc::TableRecord;
using odbc::Value;
using sys::Currency;
using sys::Date;
using sys::DateTime;

// Runs the connection, statement, column and record classes against live databases, with most
// tests repeated for SQLite and PostgreSQL. SetUp gives each repeated test a connected conn_ and
// an empty GL.GL_INTERFACE; a test then creates what else it needs, writes through a Statement or
// TableRecord and reads back through another Statement. Where the servers differ in messages or
// abilities, the test branches on the driver. The transaction tests rely on conn_ being in
// autocommit outside Begin. The ConnectTest cases at the end make their own connections and check
// that errors and descriptions hide passwords.
enum class Driver { kSqlite, kPostgres };

// Becomes the end of the test name, so a filter can select one driver.
std::string DriverName(const ::testing::TestParamInfo<Driver>& info) {
  return info.param == Driver::kSqlite ? "SQLite" : "PostgreSQL";
}

// The interface table an accounting system offers, in a schema GL on both servers.
constexpr const char* kGlInterface = R"(CREATE TABLE GL.GL_INTERFACE (
  STATUS VARCHAR(20), SET_OF_BOOKS_ID INTEGER, USER_JE_SOURCE_NAME VARCHAR(25),
  USER_JE_CATEGORY_NAME VARCHAR(25), ACCOUNTING_DATE DATE, CURRENCY_CODE VARCHAR(15),
  DATE_CREATED TIMESTAMP, CREATED_BY VARCHAR(15) NOT NULL DEFAULT '0', ACTUAL_FLAG CHAR(1),
  SEGMENT1 VARCHAR(25), SEGMENT2 VARCHAR(25), SEGMENT3 VARCHAR(25), SEGMENT4 VARCHAR(25),
  SEGMENT5 VARCHAR(25), SEGMENT6 VARCHAR(25), SEGMENT7 VARCHAR(25), SEGMENT8 VARCHAR(25),
  ENTERED_DR DOUBLE PRECISION, ENTERED_CR DOUBLE PRECISION, REFERENCE1 VARCHAR(100),
  REFERENCE2 VARCHAR(100), REFERENCE4 VARCHAR(100), REFERENCE5 VARCHAR(100),
  REFERENCE10 VARCHAR(100), ledger_id INTEGER))";

// The name is joined into the SQL, so callers pass only fixed names. COUNT(*) returns one row even
// for an empty table, which is why a failed Fetch counts as an error.
int64_t CountRows(Connection& connection, const std::string& table) {
  Statement s(connection);
  s.Prepare("SELECT COUNT(*) AS N FROM " + table);
  s.Execute();
  EXPECT_TRUE(s.Fetch());
  return s.GetInt("N");
}

class DriverTest : public ::testing::TestWithParam<Driver> {
 protected:
  void SetUp() override {
    if (GetParam() == Driver::kPostgres) {
      odbctest::PgServer* server = odbctest::Postgres();
      // A fatal failure in SetUp keeps the test body from running on an unconnected conn_.
      if (server == nullptr) GTEST_FAIL() << odbctest::PostgresStartError();
      conn_.Connect(server->ConnectionString(), server->login());
      // Every test starts from empty schemas on the one server of the process.
      conn_.Execute("DROP SCHEMA IF EXISTS GL CASCADE");
      // CASCADE takes the tables of the previous test along, so more than one test can create
      // LINES.
      conn_.Execute("DROP SCHEMA IF EXISTS public CASCADE");
      conn_.Execute("CREATE SCHEMA public");
      conn_.Execute("CREATE SCHEMA GL");
    } else {
      // dir_ stays null for PostgreSQL, so only the SQLite branches may use it.
      dir_ = std::make_unique<testsupport::TempDir>();
      conn_.Connect("Driver=SQLite3;Database=" + (dir_->path() / "acct.db").string());
      // SQLite has no schemas, but an attached database is addressed the same way, so
      // GL.GL_INTERFACE is valid on both.
      conn_.Execute("ATTACH DATABASE '" + (dir_->path() / "gl.db").string() + "' AS GL");
    }
    conn_.Execute(kGlInterface);
  }

  bool IsPostgres() const { return GetParam() == Driver::kPostgres; }

  int64_t Count(const std::string& table) { return CountRows(conn_, table); }

  // Declared before conn_ and so destroyed after it: the connection lets go of its files before
  // the folder object goes.
  std::unique_ptr<testsupport::TempDir> dir_;
  Connection conn_;
};

INSTANTIATE_TEST_SUITE_P(Drivers, DriverTest, ::testing::Values(Driver::kSqlite, Driver::kPostgres),
                         DriverName);

TEST_P(DriverTest, PreparedInsertOfEveryValueTypeReadsBack) {
  conn_.Execute(
      "CREATE TABLE VALS (ID INTEGER, TXT VARCHAR(40), BIG BIGINT, DBL DOUBLE PRECISION, AMT NUMERIC(19,4),"
      " D DATE, TS TIMESTAMP, NOTE VARCHAR(10))");
  Statement insert(conn_);
  insert.Prepare(
      "INSERT INTO VALS (ID, TXT, BIG, DBL, AMT, D, TS, NOTE)\nVALUES (?, :TXT, :BIG, :DBL, :AMT, :D, :TS, "
      ":NOTE)");
  // One bare ? and seven named markers.
  ASSERT_EQ(insert.ParameterCount(), 8);
  const DateTime stamp(Date::FromYmd(2012, 4, 30), 13, 14, 15, 123);
  // Positions start at 1; the bare ? has no name to bind by.
  insert.Bind(1, 1);
  insert.Bind("TXT", "Caf\u00e9 \u2013 \u6771\u4eac");
  // Neither the leading colon nor the letter case matters when a name is looked up.
  insert.Bind(":big", int64_t{9007199254740993});
  insert.Bind("DBL", 0.1);
  insert.Bind("AMT", Currency::FromRaw(12345678));
  insert.Bind("D", Date::FromYmd(2012, 2, 29));
  insert.Bind("TS", stamp);
  insert.Bind("NOTE", odbc::Null{});
  insert.Execute();
  EXPECT_EQ(insert.RowsAffected(), 1);

  Statement select(conn_);
  select.Prepare("SELECT * FROM VALS WHERE ID = :ID");
  select.Bind("ID", 1);
  select.Execute();
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetText("txt"), "Caf\u00e9 \u2013 \u6771\u4eac");
  // This is 2 to the 53rd plus 1, which a double cannot hold, so the value must not pass through
  // one on either way.
  EXPECT_EQ(select.GetInt("Big"), 9007199254740993);
  EXPECT_EQ(select.GetDouble("DBL"), 0.1);
  EXPECT_EQ(select.GetCurrency("AMT"), Currency::FromRaw(12345678));
  EXPECT_EQ(select.GetDate("D"), Date::FromYmd(2012, 2, 29));
  EXPECT_EQ(select.GetDateTime("TS"), stamp);
  EXPECT_TRUE(select.IsNull("NOTE"));
  // A null read as text is empty, so only IsNull tells it from a stored empty text.
  EXPECT_EQ(select.GetText("NOTE"), "");
  EXPECT_FALSE(select.Fetch());
}

TEST_P(DriverTest, CurrencyRoundTripsExactly) {
  conn_.Execute("CREATE TABLE MONEY (ID INTEGER, AMT NUMERIC(19,4))");
  // The values run down to the smallest step, 0.0001. The fifteen digits of 99999999999.9999 are
  // as many as a double is sure to keep, which matters because SQLite stores such decimals as
  // doubles.
  const Currency amounts[] = {Currency::FromRaw(12345678), Currency::FromRaw(-1), Currency(),
                              Currency::FromRaw(999999999999999), Currency::FromRaw(-12345678900)};
  Statement insert(conn_);
  insert.Prepare("INSERT INTO MONEY (ID, AMT) VALUES (:ID, :AMT)");
  for (int i = 0; i < static_cast<int>(std::size(amounts)); ++i) {
    // The statement is prepared once; binding again replaces the values of the row before.
    insert.Bind("ID", i);
    insert.Bind("AMT", amounts[i]);
    insert.Execute();
  }
  Statement select(conn_);
  select.Prepare("SELECT ID, AMT FROM MONEY ORDER BY ID");
  select.Execute();
  for (const Currency& expected : amounts) {
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(select.GetCurrency("AMT"), expected) << expected.ToPlainString();
  }
}

TEST_P(DriverTest, LongTextIsReadWhole) {
  conn_.Execute("CREATE TABLE MEMO (BODY VARCHAR(20000))");
  std::string body;
  // The text ends up just over 12000 bytes. The numbered lines would show a piece lost or read
  // twice, and the two-byte accented letter would show a character cut between pieces.
  for (int i = 0; body.size() < 12000; ++i) body += "line " + std::to_string(i) + " \u00e9\n";
  Statement insert(conn_);
  insert.Prepare("INSERT INTO MEMO (BODY) VALUES (?)");
  insert.Bind(1, body);
  insert.Execute();
  Statement select(conn_);
  select.Prepare("SELECT BODY FROM MEMO");
  select.Execute();
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetText("BODY"), body);
}

// An account without LANG runs under the "C" locale; psqlODBC then refused every non-ASCII text.
TEST_P(DriverTest, NonAsciiTextIsStoredUnderALocaleWithoutCharacterSet) {
  // The process as such an account starts it: no locale variables, the "C" character type.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  // Only variables that are set are remembered, so the others stay unset after the restore.
  std::vector<std::pair<std::string, std::string>> variables;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    if (const char* value = std::getenv(name)) variables.emplace_back(name, value);
    unsetenv(name);
  }
  // Restoring in a destructor also covers the early return of ASSERT_TRUE. The object is declared
  // before the connection and statements below, so these are gone before the locale changes back.
  // The locale name is held as a string because a later setlocale may overwrite the buffer an
  // earlier call returned.
  struct Restore {
    std::string locale;
    std::vector<std::pair<std::string, std::string>> variables;
    ~Restore() {
      for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(name);
      for (const auto& [name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
      std::setlocale(LC_CTYPE, locale.c_str());
    }
  } restore{saved, variables};
  std::setlocale(LC_CTYPE, "C");
  // conn_ was opened in SetUp under the old locale, so only a new connection meets the "C" locale
  // from its start.
  Connection plain;
  if (GetParam() == Driver::kPostgres) {
    plain.Connect(odbctest::Postgres()->ConnectionString(), odbctest::Postgres()->login());
  } else {
    plain.Connect("Driver=SQLite3;Database=" + (dir_->path() / "acct.db").string());
  }
  const std::string text = "Caf\u00e9 \u00a3 \u20ac";
  plain.Execute("CREATE TABLE NAMES (NAME VARCHAR(40))");
  Statement insert(plain);
  insert.Prepare("INSERT INTO NAMES (NAME) VALUES (?)");
  insert.Bind(1, text);
  insert.Execute();
  Statement select(plain);
  select.Prepare("SELECT NAME FROM NAMES");
  select.Execute();
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetText("NAME"), text);
}

TEST_P(DriverTest, ResultColumnsAreFoundWithoutRegardToCaseAndTheFirstDuplicateWins) {
  Statement s(conn_);
  // The first two names differ only in case; reading 1 shows that the first was taken, 2 would be
  // the second.
  s.Prepare("SELECT 1 AS Amount, 2 AS AMOUNT, 'x' AS Code");
  s.Execute();
  ASSERT_TRUE(s.Fetch());
  EXPECT_EQ(s.GetInt("amount"), 1);
  EXPECT_EQ(s.GetText("CODE"), "x");
  EXPECT_THROW(s.GetText("MISSING"), odbc::Error);
}

TEST_P(DriverTest, ANameUsedTwiceIsBoundAtBothPlaces) {
  conn_.Execute("CREATE TABLE PAIRS (A INTEGER, B INTEGER)");
  Statement insert(conn_);
  insert.Prepare("INSERT INTO PAIRS (A, B) VALUES (:V, :V)");
  // One Bind fills both markers; if it filled only the first, Execute would fail on an unbound
  // parameter.
  insert.Bind("v", 5);
  insert.Execute();
  Statement select(conn_);
  select.Prepare("SELECT A, B FROM PAIRS WHERE A = :V AND B = :V");
  select.Bind("V", 5);
  select.Execute();
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select.GetInt("B"), 5);
}

TEST_P(DriverTest, ParameterisedDeleteReportsTheRowsItRemoved) {
  conn_.Execute("INSERT INTO GL.GL_INTERFACE (REFERENCE2) VALUES ('EXTERNAL PAYROLL - Apr-12')");
  conn_.Execute("INSERT INTO GL.GL_INTERFACE (REFERENCE2) VALUES ('EXTERNAL PAYROLL - Apr-12')");
  conn_.Execute("INSERT INTO GL.GL_INTERFACE (REFERENCE2) VALUES ('EXTERNAL PAYROLL - May-12')");
  Statement del(conn_);
  del.Prepare("DELETE FROM GL.GL_INTERFACE WHERE REFERENCE2 = :PAYDESC");
  del.Bind("PAYDESC", "EXTERNAL PAYROLL - Apr-12");
  del.Execute();
  EXPECT_EQ(del.RowsAffected(), 2);
  // The binding of the first run is still in place, so the same text is looked for again.
  del.Execute();  // nothing left to delete is no failure
  EXPECT_EQ(del.RowsAffected(), 0);
  EXPECT_EQ(Count("GL.GL_INTERFACE"), 1);
}

TEST_P(DriverTest, UnboundOrUnknownParameterIsAnError) {
  conn_.Execute("CREATE TABLE P (A INTEGER, B INTEGER)");
  Statement insert(conn_);
  insert.Prepare("INSERT INTO P (A, B) VALUES (:A, :B)");
  insert.Bind("A", 1);
  try {
    // A missing value is not quietly sent as null: column B would accept it, and the count at the
    // end would be 1.
    insert.Execute();
    ADD_FAILURE() << "executed with :B unbound";
  } catch (const odbc::Error& e) {
    EXPECT_NE(std::string(e.what()).find(":B"), std::string::npos) << e.what();
  }
  EXPECT_THROW(insert.Bind("C", 1), odbc::Error);
  EXPECT_EQ(Count("P"), 0);
}

TEST_P(DriverTest, FailedStatementNamesItsFirstLineAndCarriesTheDriverText) {
  Statement s(conn_);
  // Prepare and Execute share the try because a driver may report the missing table at either
  // step.
  try {
    s.Prepare("SELECT *\nFROM NO_SUCH_TABLE");
    s.Execute();
    ADD_FAILURE() << "no error";
  } catch (const odbc::Error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("SELECT *"), std::string::npos) << what;
    // Only the first line of the SQL is quoted; the table name checked next comes from the
    // driver's own text.
    EXPECT_EQ(what.find("FROM NO_SUCH"), std::string::npos) << what;
    // PostgreSQL folds unquoted names to lower case, while SQLite repeats them as written.
    EXPECT_NE(what.find(IsPostgres() ? "no_such_table" : "NO_SUCH_TABLE"), std::string::npos) << what;
    ASSERT_FALSE(e.records().empty());
    if (IsPostgres()) {
      EXPECT_EQ(e.sqlstate(), "42P01");
    }
  }
}

TEST_P(DriverTest, MetadataComesFromAnEmptyQueryOnASchemaQualifiedTable) {
  auto columns = odbc::TableColumns::Read(conn_, "GL.GL_INTERFACE");
  // The number of columns in kGlInterface; a column added there changes it.
  EXPECT_EQ(columns.columns().size(), 25u);
  EXPECT_EQ(columns.Get("set_of_books_id").kind(), odbc::ColumnKind::kInteger);
  EXPECT_EQ(columns.Get("Accounting_Date").kind(), odbc::ColumnKind::kDate);
  EXPECT_EQ(columns.Get("DATE_CREATED").kind(), odbc::ColumnKind::kTimestamp);
  EXPECT_EQ(columns.Get("ENTERED_DR").kind(), odbc::ColumnKind::kDouble);
  EXPECT_EQ(columns.Get("REFERENCE1").kind(), odbc::ColumnKind::kText);
  EXPECT_EQ(columns.Get("REFERENCE1").size, 100u);
  EXPECT_EQ(columns.Get("LEDGER_ID").kind(), odbc::ColumnKind::kInteger);
  // The NOT NULL of CREATED_BY is expected only from PostgreSQL; nothing is asserted for SQLite.
  if (IsPostgres()) {
    EXPECT_FALSE(columns.Get("CREATED_BY").nullable);
  }
  EXPECT_TRUE(columns.Get("STATUS").nullable);
  EXPECT_EQ(columns.Find("NO_SUCH"), nullptr);
  EXPECT_EQ(Count("GL.GL_INTERFACE"), 0);
}

TEST_P(DriverTest, MetadataRefusesATableNameThatIsNotAName) {
  EXPECT_THROW(odbc::TableColumns::Read(conn_, "GL.GL_INTERFACE; DROP TABLE GL.GL_INTERFACE"), odbc::Error);
  // That the count still works shows the table was not dropped.
  EXPECT_EQ(Count("GL.GL_INTERFACE"), 0);
}

TEST_P(DriverTest, RecordTextsAreStoredInTheColumnsTypesWithMonthFirstDates) {
  TableRecord record(conn_, "GL.GL_INTERFACE");
  record.Set("status", "NEW");
  // Each text is converted by its column's type: this one becomes 7 despite the space and the
  // empty ENTERED_CR becomes null, while SEGMENT5 is a text column and keeps the zero of 012.
  record.Set("SET_OF_BOOKS_ID", " 7");
  // Reads as the fifth of April, not the fourth of May.
  record.Set("ACCOUNTING_DATE", "04-05-2012");
  record.Set("DATE_CREATED", "04-30-2012 13:14:15");
  record.Set("ENTERED_DR", "1234.50");
  record.Set("ENTERED_CR", "");
  record.Set("SEGMENT5", "012");
  record.Set("LEDGER_ID", "2021");
  EXPECT_EQ(record.Text("segment5"), "012");
  EXPECT_TRUE(record.IsAssigned("Ledger_Id"));
  EXPECT_FALSE(record.IsAssigned("SEGMENT6"));
  record.Post();
  // Post clears the assignments, so no value carries over into a next row.
  EXPECT_FALSE(record.IsAssigned("STATUS"));

  Statement s(conn_);
  s.Prepare("SELECT * FROM GL.GL_INTERFACE");
  s.Execute();
  ASSERT_TRUE(s.Fetch());
  EXPECT_EQ(s.GetText("STATUS"), "NEW");
  EXPECT_EQ(s.GetInt("SET_OF_BOOKS_ID"), 7);
  EXPECT_EQ(s.GetDate("ACCOUNTING_DATE"), Date::FromYmd(2012, 4, 5));
  EXPECT_EQ(s.GetDateTime("DATE_CREATED"), DateTime(Date::FromYmd(2012, 4, 30), 13, 14, 15));
  // ENTERED_DR is a double column read as currency: 1234.50 is 12345000 ten-thousandths.
  EXPECT_EQ(s.GetCurrency("ENTERED_DR"), Currency::FromRaw(12345000));
  EXPECT_TRUE(s.IsNull("ENTERED_CR"));
  EXPECT_EQ(s.GetText("SEGMENT5"), "012");
  EXPECT_EQ(s.GetInt("ledger_id"), 2021);
  // CREATED_BY was not assigned, so the insert leaves it out and the column's default applies. A
  // null sent in its place would break NOT NULL.
  EXPECT_EQ(s.GetText("CREATED_BY"), "0");
}

TEST_P(DriverTest, RecordWithAColumnListInsertsUnassignedColumnsAsNull) {
  TableRecord record(conn_, "GL.GL_INTERFACE");
  record.Set("STATUS", "NEW");
  record.Set("SEGMENT1", "ignored: not in the list");
  // With a column list, a listed column without a value is sent as null and its default does not
  // step in, so this NOT NULL column has to be assigned.
  record.Set("CREATED_BY", "0");
  record.Post({"STATUS", "SET_OF_BOOKS_ID", "ACCOUNTING_DATE", "DATE_CREATED", "CREATED_BY", "ENTERED_DR"});
  Statement s(conn_);
  s.Prepare("SELECT * FROM GL.GL_INTERFACE");
  s.Execute();
  ASSERT_TRUE(s.Fetch());
  EXPECT_EQ(s.GetText("STATUS"), "NEW");
  EXPECT_TRUE(s.IsNull("SET_OF_BOOKS_ID"));
  EXPECT_TRUE(s.IsNull("ACCOUNTING_DATE"));
  EXPECT_TRUE(s.IsNull("DATE_CREATED"));
  EXPECT_TRUE(s.IsNull("ENTERED_DR"));
  EXPECT_TRUE(s.IsNull("SEGMENT1"));
}

TEST_P(DriverTest, RecordRefusesABadValueOrAnUnknownColumnByName) {
  TableRecord record(conn_, "GL.GL_INTERFACE");
  try {
    // The conversion happens in Set, so the error comes before Post. The refused value is not
    // kept, which is why Post below finds nothing assigned.
    record.Set("SET_OF_BOOKS_ID", "ABC");
    ADD_FAILURE() << "ABC accepted";
  } catch (const sys::ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("'ABC'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("SET_OF_BOOKS_ID"), std::string::npos) << e.what();
  }
  EXPECT_THROW(record.Set("ACCOUNTING_DATE", "30-04-2012"), sys::ConvertError);
  try {
    record.Set("NO_SUCH_COLUMN", "x");
    ADD_FAILURE() << "unknown column accepted";
  } catch (const odbc::Error& e) {
    EXPECT_NE(std::string(e.what()).find("NO_SUCH_COLUMN"), std::string::npos) << e.what();
  }
  EXPECT_THROW(record.Post(), odbc::Error);  // nothing assigned
  EXPECT_EQ(Count("GL.GL_INTERFACE"), 0);
}

TEST_P(DriverTest, RollbackLeavesNoRow) {
  conn_.Execute("CREATE TABLE LINES (N INTEGER)");
  conn_.Begin();
  EXPECT_TRUE(conn_.InTransaction());
  conn_.Execute("INSERT INTO LINES (N) VALUES (1)");
  // The transaction sees its own row, so the 0 after Rollback is the work of the rollback and not
  // of a failed insert.
  EXPECT_EQ(Count("LINES"), 1);
  conn_.Rollback();
  EXPECT_FALSE(conn_.InTransaction());
  EXPECT_EQ(Count("LINES"), 0);
  // Autocommit is back on after the transaction.
  conn_.Execute("INSERT INTO LINES (N) VALUES (2)");
  // A second connection sees only committed rows, so its count of 1 proves that the last insert
  // was not left in an open transaction.
  Connection other;
  if (IsPostgres()) {
    other.Connect(odbctest::Postgres()->ConnectionString(), odbctest::Postgres()->login());
  } else {
    other.Connect("Driver=SQLite3;Database=" + (dir_->path() / "acct.db").string());
  }
  EXPECT_EQ(CountRows(other, "LINES"), 1);
}

TEST_P(DriverTest, CheckFailureInsideATransactionRaisesAndEarlierCommittedBatchesStay) {
  conn_.Execute("CREATE TABLE LINES (N INTEGER, AMT NUMERIC(19,4) CHECK (AMT >= 0))");
  Statement insert(conn_);
  insert.Prepare("INSERT INTO LINES (N, AMT) VALUES (:N, :AMT)");
  // Amounts are raw ten-thousandths: 10000 is 1.0000, and -1 is -0.0001, just enough to break the
  // CHECK. The one prepared statement serves both transactions.
  auto post = [&](int n, int64_t raw) {
    insert.Bind("N", n);
    insert.Bind("AMT", Currency::FromRaw(raw));
    insert.Execute();
  };
  conn_.Begin();
  post(1, 10000);
  post(2, 20000);
  conn_.Commit();

  conn_.Begin();
  post(3, 30000);
  try {
    // Row 3 is already in when this fails. SQLite undoes just the failed statement and would still
    // commit row 3, so there the refusal of Commit has to come from the connection.
    post(4, -1);
    ADD_FAILURE() << "the CHECK constraint let a negative amount through";
  } catch (const odbc::Error& e) {
    EXPECT_NE(std::string(e.what()).find(IsPostgres() ? "check constraint" : "CHECK constraint"),
              std::string::npos)
        << e.what();
    if (IsPostgres()) {
      EXPECT_EQ(e.sqlstate(), "23514");
    }
  }
  // The batch cannot be committed after one of its statements failed: it is rolled back.
  EXPECT_THROW(conn_.Commit(), odbc::Error);
  // The failed Commit has ended the transaction itself; a Rollback after it would be an error of
  // its own.
  EXPECT_FALSE(conn_.InTransaction());
  // Rows 1 and 2 were committed earlier, and row 3 went with the failed batch.
  EXPECT_EQ(Count("LINES"), 2);
}

TEST_P(DriverTest, FailedCommitIsRolledBackAndRaised) {
  if (IsPostgres()) {
    conn_.Execute("CREATE TABLE HEAD (K INTEGER PRIMARY KEY)");
    conn_.Execute(
        "CREATE TABLE LINE (K INTEGER REFERENCES HEAD (K) DEFERRABLE INITIALLY DEFERRED, N INTEGER)");
  } else {
    conn_.Execute("PRAGMA foreign_keys = ON");
    conn_.Execute("CREATE TABLE HEAD (K INTEGER PRIMARY KEY)");
    conn_.Execute(
        "CREATE TABLE LINE (K INTEGER REFERENCES HEAD (K) DEFERRABLE INITIALLY DEFERRED, N INTEGER)");
  }
  conn_.Begin();
  conn_.Execute("INSERT INTO LINE (K, N) VALUES (99, 1)");  // checked only at commit
  try {
    conn_.Commit();
    ADD_FAILURE() << "a commit that breaks a deferred key succeeded";
  } catch (const odbc::Error& e) {
    // The message must hold both the step that failed and the driver's reason.
    EXPECT_NE(std::string(e.what()).find("commit"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(IsPostgres() ? "foreign key" : "FOREIGN KEY"), std::string::npos)
        << e.what();
  }
  // SQLite keeps a transaction open when its commit fails on a deferred key, so Commit has to roll
  // back before it throws.
  EXPECT_FALSE(conn_.InTransaction());
  EXPECT_EQ(Count("LINE"), 0);
}

TEST_P(DriverTest, TransactionMisuseIsAnError) {
  // SetUp leaves no transaction open, so there is nothing to commit or roll back.
  EXPECT_THROW(conn_.Commit(), odbc::Error);
  EXPECT_THROW(conn_.Rollback(), odbc::Error);
  conn_.Begin();
  EXPECT_THROW(conn_.Begin(), odbc::Error);
  // The refused second Begin leaves the first transaction open, so this call succeeds.
  conn_.Rollback();
}

TEST_P(DriverTest, ReadCommittedIsSetWhereTheDriverOffersIt) {
  if (!IsPostgres()) {
    EXPECT_FALSE(conn_.ReadCommitted());  // SQLite offers serializable only
    return;
  }
  EXPECT_TRUE(conn_.ReadCommitted());
  Statement s(conn_);
  // Asks the server for the level in force, so the answer does not depend on what the connection
  // reports about itself.
  s.Prepare("SELECT current_setting('transaction_isolation') AS LEVEL");
  s.Execute();
  ASSERT_TRUE(s.Fetch());
  EXPECT_EQ(s.GetText("level"), "read committed");
}

TEST(ConnectTest, UnknownDriverErrorCarriesTheDriverManagerTextAndHidesThePassword) {
  Connection c;
  try {
    c.Connect("Driver=NoSuchDriver;Database=x", {"someone", "Hidden-Pass-77"});
    ADD_FAILURE() << "connected";
  } catch (const odbc::Error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("NoSuchDriver"), std::string::npos) << what;
    // The string passed in holds no PWD, so the masked key shows that the login was added to it
    // before the message was built.
    EXPECT_NE(what.find("PWD=***"), std::string::npos) << what;
    EXPECT_EQ(what.find("Hidden-Pass-77"), std::string::npos) << what;
    // No driver was loaded, so these records come from the driver manager.
    EXPECT_FALSE(e.records().empty());
  }
  EXPECT_FALSE(c.IsConnected());
}

TEST(ConnectTest, SqliteOpenFailureCarriesTheDriverTextAndHidesThePassword) {
  Connection c;
  try {
    // SQLite creates a missing file but not a missing folder, so the open fails. Here the password
    // stands in the string itself and not in a login.
    c.Connect("Driver=SQLite3;Database=/no/such/folder/x.db;PWD=Hidden-Pass-77");
    ADD_FAILURE() << "connected";
  } catch (const odbc::Error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("connect"), std::string::npos) << what;
    EXPECT_EQ(what.find("Hidden-Pass-77"), std::string::npos) << what;
    EXPECT_FALSE(e.records().empty());
  }
}

TEST(ConnectTest, PostgresWrongPasswordCarriesTheServerTextAndHidesThePassword) {
  odbctest::PgServer* server = odbctest::Postgres();
  // Ends the test here, because the pointer is used without a check from now on.
  if (server == nullptr) GTEST_FAIL() << odbctest::PostgresStartError();
  Connection c;
  const std::string wrong = "Wrong-" + server->login().password.substr(0, 6);
  try {
    c.Connect(server->ConnectionString(), {"gltest", wrong});
    ADD_FAILURE() << "connected with a wrong password";
  } catch (const odbc::Error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("password authentication failed"), std::string::npos) << what;
    // 08001 is the standard state for a connection that could not be established.
    EXPECT_EQ(e.sqlstate(), "08001");
    EXPECT_EQ(what.find(wrong), std::string::npos) << what;
    EXPECT_NE(what.find("PWD=***"), std::string::npos) << what;
  }
  // A failed Connect leaves the object usable, so the same one can try again with the right login.
  c.Connect(server->ConnectionString(), server->login());
  EXPECT_TRUE(c.IsConnected());
  EXPECT_EQ(c.Description().find(server->login().password), std::string::npos);
}

TEST(ConnectTest, StoredAdoSettingReachesItsDataSourceWithTheLoginFromSecrets) {
  auto target =
      odbc::TranslateAdoSettings(std::string("Provider=MSDASQL.1;Password=stored;Persist Security Info=True;"
                                             "User ID=qiint_hr;Data Source=") +
                                 odbctest::kSqliteDsn);
  Connection c;
  // The stored password was dropped in the translation; the user comes from the setting and the
  // password is supplied beside it.
  c.Connect(target.connection_string, {target.user, "from-secrets"});
  EXPECT_TRUE(c.IsConnected());
  // The login follows the DSN as UID and PWD, with the password masked.
  EXPECT_EQ(c.Description(), std::string("DSN=") + odbctest::kSqliteDsn + ";UID=qiint_hr;PWD=***;");
  // Running a statement shows that the data source really opens. IF NOT EXISTS lets this pass when
  // the table is already there from an earlier run.
  c.Execute("CREATE TABLE IF NOT EXISTS PROBE (N INTEGER)");
}

}  // namespace
