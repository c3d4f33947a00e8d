// Checks that the SQL schema loads and keeps the column, width and index conventions the database layer
// needs.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

using Row = std::vector<std::optional<std::string>>;

// Owns one SQLite connection to an in-memory database, which lives exactly as long as the object.
// Two objects never share tables, which lets a test load the payroll and the accounting schema
// side by side. Failures come out as std::runtime_error with SQLite's own message.
class Db {
 public:
  Db() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
      throw std::runtime_error("cannot open an in-memory database");
  }
  ~Db() { sqlite3_close(db_); }
  // The destructor closes the handle, so a copy would close the same connection twice.
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Runs any number of statements separated by semicolons, as a whole schema file needs, and drops
  // any rows they return. It stops at the first that fails; those before it keep their effect
  // unless the SQL opened a transaction itself.
  void Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      // The message was allocated by SQLite, so it is copied into a string before it is freed and
      // thrown.
      std::string text = err ? err : "unknown error";
      sqlite3_free(err);
      throw std::runtime_error(text);
    }
  }

  // Runs a single statement and returns its rows with each value as text: the number 1 comes back
  // as "1", and an SQL NULL as nullopt, which keeps it apart from an empty text. Callers that need
  // numbers or flags compare or convert the text.
  std::vector<Row> Query(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      Row row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        // The pointer is null for an SQL NULL and stays valid only until the next step, so the
        // text is copied at once.
        const unsigned char* text = sqlite3_column_text(stmt, i);
        row.push_back(text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt);
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    // The loop ends on any code other than a row, and only SQLITE_DONE means that the result is
    // complete. The statement is finalized first so that it is released on the failing path too.
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    return rows;
  }

  // First column of the first row. No row at all and a NULL both give "<null>", so a comparison in
  // a test fails with a readable text and needs no check of its own.
  std::string Scalar(const std::string& sql) {
    auto rows = Query(sql);
    if (rows.empty() || rows[0].empty() || !rows[0][0]) return "<null>";
    return *rows[0][0];
  }

 private:
  sqlite3* db_ = nullptr;
};

// Makes an SQL identifier of a name that would not parse bare, such as 1, REST0.5 or EMP_R%4, or
// that is an SQL word, such as KEY. The name itself must not contain a double quote, as none is
// doubled here.
std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Looks at the folder itself and not below it. This keeps the accounting files, which lie in a
// subfolder of the payroll folder, out of the payroll database.
std::vector<fs::path> SqlFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".sql") files.push_back(entry.path());
  // A directory is listed in no fixed order. Sorting gives the same load order on every machine,
  // so file names decide which file runs first.
  std::sort(files.begin(), files.end());
  return files;
}

// Binary mode leaves line ends as they are in the file. A file that cannot be opened gives an
// empty string, not an exception.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits at "\n" and drops it. A "\r" before it would stay on the line, and the patterns that must
// match a whole line would then fail, so the schema files need plain "\n" ends.
std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

fs::path PayrollFolder() { return testsupport::SourceDir() / "schema"; }
fs::path AccountingFolder() { return testsupport::SourceDir() / "schema" / "accounting"; }

// Runs the files of the folder in sorted order on one connection, so a later file can build on
// tables of an earlier one. The first failure ends the load.
void Load(Db& db, const fs::path& folder) {
  for (const auto& file : SqlFiles(folder)) {
    try {
      db.Exec(ReadFile(file));
    } catch (const std::exception& e) {
      // SQLite's message does not say which file it was working on, so the name is put in front.
      throw std::runtime_error(file.filename().string() + ": " + e.what());
    }
  }
}

// Names in sorted order. SQLite's own tables are left out, such as sqlite_sequence, which it
// creates as soon as a table uses AUTOINCREMENT.
std::vector<std::string> Tables(Db& db) {
  std::vector<std::string> names;
  for (const auto& row : db.Query(
           "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY name"))
    names.push_back(*row[0]);
  return names;
}

struct ColumnInfo {
  std::string name;
  std::string type;
  bool not_null;
  // The default as SQL text, not as a value: an empty text as default is the two characters ''
  // here, and nullopt means that no default is declared.
  std::optional<std::string> default_value;
  bool primary_key;
};

// table_info gives, in this order, position, name, type, not-null flag, default and key position,
// one row per column as declared. The last is 0 outside the primary key and otherwise counts from
// 1, hence the test against "0" and not for "1".
std::vector<ColumnInfo> Columns(Db& db, const std::string& table) {
  std::vector<ColumnInfo> columns;
  for (const auto& r : db.Query("PRAGMA table_info(" + Quoted(table) + ")"))
    columns.push_back({*r[1], *r[2], *r[3] == "1", r[4], *r[5] != "0"});
  return columns;
}

std::optional<ColumnInfo> FindColumn(Db& db, const std::string& table, const std::string& column) {
  for (auto& c : Columns(db, table))
    if (c.name == column) return c;
  return std::nullopt;
}

// The two vectors run in step: descending[i] tells the direction of columns[i], in the order of
// the index key.
struct IndexInfo {
  std::string name;
  bool unique;
  std::vector<std::string> columns;
  std::vector<bool> descending;
};

// index_list names the indexes and tells which are unique; index_xinfo then gives the parts of
// each. The plainer index_info would not do, as it does not tell the direction of a column.
std::vector<IndexInfo> Indexes(Db& db, const std::string& table) {
  std::vector<IndexInfo> indexes;
  for (const auto& r : db.Query("PRAGMA index_list(" + Quoted(table) + ")")) {
    IndexInfo index{*r[1], *r[2] == "1", {}, {}};
    for (const auto& x : db.Query("PRAGMA index_xinfo(" + Quoted(index.name) + ")")) {
      if (*x[5] != "1") continue;  // the rowid that ends every index entry
      // SQLite gives no name for a part that is an expression, so this expects indexes over plain
      // columns.
      index.columns.push_back(*x[2]);
      index.descending.push_back(*x[3] == "1");
    }
    indexes.push_back(std::move(index));
  }
  return indexes;
}

std::optional<IndexInfo> FindIndex(Db& db, const std::string& table, const std::string& name) {
  for (auto& i : Indexes(db, table))
    if (i.name == name) return i;
  return std::nullopt;
}

// GoogleTest builds a new fixture for each test, so each starts from a freshly loaded schema. Rows
// inserted or columns added by one test are never seen by another.
class PayrollSchema : public ::testing::Test {
 protected:
  void SetUp() override { Load(db_, PayrollFolder()); }
  Db db_;
};

TEST(SchemaFiles, PayrollFilesLoadInSortedOrderIntoAFreshDatabase) {
  // Loading an empty folder would succeed without running anything, so the files are checked for
  // first.
  ASSERT_FALSE(SqlFiles(PayrollFolder()).empty());
  Db db;
  ASSERT_NO_THROW(Load(db, PayrollFolder()));
  // The catalog's payroll and GL database holds 98 tables.
  EXPECT_EQ(Tables(db).size(), 98u);
}

TEST(SchemaFiles, AccountingFilesLoadIntoTheirOwnDatabase) {
  Db db;
  ASSERT_NO_THROW(Load(db, AccountingFolder()));
  // The whole list is compared, in the name order Tables returns, so an additional table fails as
  // well as a missing one.
  EXPECT_EQ(Tables(db), (std::vector<std::string>{"GL_INTERFACE", "KULMA_INTERFACE", "OAS_LINKHEAD",
                                                  "OAS_LINKLINE", "TEMP_JOURNAL"}));
}

TEST(SchemaFiles, AccountingTablesAreNotPartOfThePayrollDatabase) {
  Db payroll;
  Load(payroll, PayrollFolder());
  Db accounting;
  Load(accounting, AccountingFolder());
  auto names = Tables(payroll);
  std::set<std::string> payroll_names(names.begin(), names.end());
  for (const auto& table : Tables(accounting)) EXPECT_EQ(payroll_names.count(table), 0u) << table;
}

// Sorts each column by its declared type into one of the groups below and checks the null and
// default rules of that group. The declared type is free text to SQLite, so nothing but this test
// notices a misspelt one.
TEST_F(PayrollSchema, EveryColumnFollowsTheTypeConventions) {
  static const std::regex kChar(R"(CHAR\(([0-9]+)\))");
  for (const auto& table : Tables(db_)) {
    for (const auto& c : Columns(db_, table)) {
      SCOPED_TRACE(table + "." + c.name + " " + c.type);
      std::smatch m;
      if (std::regex_match(c.type, m, kChar)) {
        EXPECT_GT(std::stoi(m[1]), 0);
        EXPECT_TRUE(c.not_null);
        EXPECT_EQ(c.default_value.value_or("<none>"), "''");
      } else if (c.type == "MEMO TEXT") {
        EXPECT_TRUE(c.not_null);
        EXPECT_EQ(c.default_value.value_or("<none>"), "''");
      } else if (c.type == "MONEY" || c.type == "DOUBLE" || c.type == "LOGICAL" ||
                 (c.type == "INTEGER" && !c.primary_key)) {
        // Numbers and logical values start at 0. An INTEGER that is the primary key is kept out of
        // this group, as it gets its value from SQLite; it has a branch of its own below.
        EXPECT_TRUE(c.not_null);
        EXPECT_EQ(c.default_value.value_or("<none>"), "0");
      } else if (c.type == "DATE" || c.type == "TIMESTAMP") {
        // A date has no neutral value as a text or number has, so a missing one is NULL, and the
        // column must allow that.
        EXPECT_FALSE(c.not_null);
        EXPECT_FALSE(c.default_value);
      } else if (c.type == "INTEGER" && c.primary_key) {
        EXPECT_EQ(db_.Scalar("SELECT sql LIKE '%AUTOINCREMENT%' FROM sqlite_master WHERE name=" +
                             ("'" + table + "'")),
                  "1");
      } else {
        // Any other type ends here, so a new type name must be added to the rules before the
        // schema can use it.
        ADD_FAILURE() << "undeclared type";
      }
    }
  }
}

// The previous test reads the declarations; this one lets SQLite apply them to a real row.
TEST_F(PayrollSchema, ANewRowStartsWithEmptyTextsZeroNumbersAndNullDates) {
  for (const auto& table : Tables(db_)) {
    SCOPED_TRACE(table);
    // The insert names no column, so it succeeds only if each NOT NULL column has a default of its
    // own.
    ASSERT_NO_THROW(db_.Exec("INSERT INTO " + Quoted(table) + " DEFAULT VALUES"));
    auto columns = Columns(db_, table);
    // SELECT * returns the columns in the order table_info lists them, so position i means the
    // same column in both.
    auto rows = db_.Query("SELECT * FROM " + Quoted(table));
    ASSERT_EQ(rows.size(), 1u);
    for (size_t i = 0; i < columns.size(); ++i) {
      const auto& c = columns[i];
      const auto& value = rows[0][i];
      if (c.type == "DATE" || c.type == "TIMESTAMP") {
        EXPECT_FALSE(value) << c.name;
      } else if (c.type.rfind("CHAR(", 0) == 0 || c.type == "MEMO TEXT") {
        EXPECT_EQ(value.value_or("<null>"), "") << c.name;
      } else if (!c.primary_key) {
        // A NULL becomes "nan", which stod turns into a value unequal to 0. The check then fails
        // with the column's name where stod would throw on a text that is no number. The key is
        // left out because its first value is 1.
        EXPECT_EQ(std::stod(value.value_or("nan")), 0.0) << c.name;
      }
    }
  }
}

// SQLite converts a value on storing by the affinity it derives from the type name. CHAR in the
// name means text, so '2010' in a CHAR(4) column stays text, where an INTEGER column would turn it
// into the number 2010.
TEST_F(PayrollSchema, StoredValuesKeepTheStorageClassTheLayerReadsBack) {
  struct Case {
    std::string table, column, value, storage;
  };
  const std::vector<Case> cases = {
      {"P_HTRX", "PERIOD", "'202401'", "text"},     // a period of digits stays text
      {"CPF", "YEAR", "'2010'", "text"},            // a year of digits stays text
      {"EMP_CLD", "DATE", "'2024-01-31'", "text"},  // ISO dates stay text
      {"EMPLEAVE", "DAY", "1.5", "real"},           // money
      {"GLCOST", "EX_RATE", "1.234567", "real"},    // six-decimal rate
      {"PGRP_HDR", "YEAR", "2024", "integer"},      // a year kept as a number
      {"GLCOST2", "LINE", "'5.1'", "text"},         // numbered summary line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + "." + c.column);
    // The value is an SQL literal with its own quotes, put in as it stands. Each table occurs once
    // in the list; the query has no WHERE and Scalar takes the first row, so a second case for the
    // same table would look at the wrong one.
    db_.Exec("INSERT INTO " + Quoted(c.table) + " (" + Quoted(c.column) + ") VALUES (" + c.value + ")");
    EXPECT_EQ(db_.Scalar("SELECT typeof(" + Quoted(c.column) + ") FROM " + Quoted(c.table)), c.storage);
  }
  // Reads back the row that the loop put in, to show that the text is unchanged and not only of
  // the right type.
  EXPECT_EQ(db_.Scalar("SELECT \"LINE\" FROM GLCOST2"), "5.1");
}

TEST_F(PayrollSchema, SpotChecksOfWidthsAndTypes) {
  struct Case {
    std::string table, column, type;
  };
  // SQLite does not enforce the width in CHAR(30): a longer text is stored whole. The number
  // matters to those who read the declaration, so it is compared here as part of the type's text.
  const std::vector<Case> cases = {
      // widened where uses disagree
      {"GLCOST", "COST_CENTRE", "CHAR(30)"},
      {"GLCOST", "DEPARTMENT", "CHAR(30)"},
      {"GLCOST", "EMPCODE", "CHAR(30)"},
      {"GLCOST", "GLLINE", "CHAR(9)"},
      {"GLCOST", "EX_RATE", "DOUBLE"},
      {"GLCOST2", "COST_CENTRE", "CHAR(30)"},
      {"GLCOST2", "GLLINE", "CHAR(9)"},
      {"GLCOST2", "LINE", "CHAR(10)"},
      {"GLPARA", "KEY", "CHAR(20)"},
      {"GLLINE", "LINE", "CHAR(9)"},
      {"GLHEADER", "LINE", "CHAR(9)"},
      {"GLBODY", "LINE", "CHAR(9)"},
      {"EXCELMAP", "LINE", "CHAR(9)"},
      {"GLHEADER", "CATEGORY", "CHAR(26)"},
      {"GLTYPE", "GLCODE", "CHAR(30)"},
      {"GLTYPE", "COST_CENTRE_CODE", "CHAR(12)"},
      {"GLTYPE", "ALLOW_DED_CODE", "CHAR(9)"},
      {"GLCODE", "CONTROL", "CHAR(4)"},
      {"OUTGL_D", "FORMULA_CODE", "CHAR(13)"},
      {"EMP_BNK", "BANK_ID", "CHAR(6)"},
      {"EMPLOYEE", "BANK_ID", "CHAR(6)"},
      {"GLMAP", "ACCT", "CHAR(30)"},
      {"OTSHIFTREST", "EMP_NO", "CHAR(20)"},
      {"LEAV_TRX", "YEAR", "CHAR(8)"},
      {"LEAV_TRX", "MONTH", "CHAR(2)"},
      {"LEAV_TRX", "DAY", "DOUBLE"},
      {"LEAV_TRX", "HOUR", "DOUBLE"},
      {"CPF", "YEAR", "CHAR(4)"},
      {"CPFNEW2", "YEAR", "CHAR(4)"},
      {"PGRP_HDR", "YEAR", "INTEGER"},
      {"EMP_OTH", "YEAR", "CHAR(4)"},
      {"OTSHIFTREST", "P_REST_DAY_1", "MONEY"},
      {"OTSHIFTREST", "REST_DAY_2L", "MONEY"},
      // as declared
      {"GLCOST", "CST_DESC", "CHAR(30)"},
      {"GLCOST", "LINE", "INTEGER"},
      {"GLBODY", "ALLOW_DED_CODE", "CHAR(9)"},
      {"CTRSETUP", "COSTCTR", "CHAR(30)"},
      {"GLPARA", "PARAMETER", "CHAR(100)"},
      {"ERRORLOG", "MSG", "CHAR(255)"},
      {"EMPLOYEE", "EMP_NO", "CHAR(12)"},
      {"EMPLOYEE", "EMP_NAME", "CHAR(40)"},
      {"P_HTRX", "CYCLE", "CHAR(1)"},
      {"P_DTRXAW", "AMOUNT", "MONEY"},
      {"P_DTRXGL", "AMOUNT", "DOUBLE"},
      {"GLFILE", "ALLOW_DED_CODE", "CHAR(12)"},
      {"MEDICAL", "CLAIM_APPROVED", "LOGICAL"},
      {"MEDICAL", "MEDICAL_DATE", "DATE"},
      {"REPORTS", "Template", "MEMO TEXT"},
      {"ALLOCATE", "ID", "INTEGER"},
      // quoted and numbered names
      {"OTSHIFTREST", "REST0.5", "DOUBLE"},
      {"OTSHIFTREST", "OT10", "DOUBLE"},
      {"OTSHIFTREST", "SHIFT10", "INTEGER"},
      {"CPF", "EMP_R%4", "MONEY"},
      {"CPF", "Age_from", "MONEY"},
      {"TEMPPAYGROUP", "1", "CHAR(1)"},
      {"TEMPPAYGROUP", "31", "CHAR(1)"},
      {"PGRP_HDR", "SUN_4", "CHAR(1)"},
      {"EMP_OTH", "MON_1", "CHAR(1)"},
      {"RP_HTRX", "FIELD_NO100", "DOUBLE"},
      {"VESSEL_COST", "OTH_EXP_CODE", "CHAR(8)"},
      {"VESSEL_COST", "OTH_EXP_AMOUNT5", "DOUBLE"},
      {"P_HIST3", "COL_DESC12", "CHAR(10)"},
      {"P_HIST3", "COL_VAL65", "MONEY"},
  };
  for (const auto& c : cases) {
    auto column = FindColumn(db_, c.table, c.column);
    // Stops before a missing column is used below, and names the one that is absent.
    ASSERT_TRUE(column) << c.table << "." << c.column;
    EXPECT_EQ(column->type, c.type) << c.table << "." << c.column;
  }
}

TEST_F(PayrollSchema, AutoIncrementColumnsAreTheRowKey) {
  for (const auto& [table, column] : std::vector<std::pair<std::string, std::string>>{
           {"ALLOCATE", "ID"}, {"EMPLEAVE", "AUTOINC"}, {"LOANS", "ID"}, {"P_HIST3", "ID"}}) {
    auto c = FindColumn(db_, table, column);
    ASSERT_TRUE(c) << table;
    EXPECT_TRUE(c->primary_key) << table;
    // Both rows are made of defaults alone, so they differ in nothing but the key, which SQLite
    // hands out as 1 and then 2.
    db_.Exec("INSERT INTO " + table + " DEFAULT VALUES");
    db_.Exec("INSERT INTO " + table + " DEFAULT VALUES");
    EXPECT_EQ(db_.Scalar("SELECT group_concat(" + column + ") FROM " + table), "1,2") << table;
  }
}

// These columns must be absent from the plain schema. The lines marked optional in the schema
// files are run separately, in a later test.
TEST_F(PayrollSchema, OptionalColumnsAreNotDeclared) {
  for (const auto& [table, column] :
       std::vector<std::pair<std::string, std::string>>{{"GLCOST", "POSTINGKEY"},
                                                        {"GLCOST", "COMPANY"},
                                                        {"GLCOST2", "EMP_NAME"},
                                                        {"CTRSETUP", "BUSINESS_AREA"},
                                                        {"GLLINE", "CONTROL"},
                                                        {"GLCODE", "DR_KEY"},
                                                        {"OUTGL_D", "FORMAT"},
                                                        {"OTSHIFTREST", "COST_CENTRE"},
                                                        {"P_HTRX", "TOLMAR_CYCLE"},
                                                        {"EMP_PROS", "OLD_CATEGORY"}}) {
    EXPECT_FALSE(FindColumn(db_, table, column)) << table << "." << column;
  }
}

TEST_F(PayrollSchema, GlcostColumnsKeepTheOrderReportsOfferThemIn) {
  const std::vector<std::string> expected = {"DEBIT_CREDIT",
                                             "COST_CENTRE",
                                             "GLCODE",
                                             "EMPCODE",
                                             "AMOUNT",
                                             "GLDESC",
                                             "LINE",
                                             "FORMAT_AMOUNT",
                                             "CHAR1",
                                             "GLLINE",
                                             "CREDIT",
                                             "DEBIT",
                                             "DEPARTMENT",
                                             "PROJECT",
                                             "DIVISION",
                                             "LOCATION",
                                             "CHAR2",
                                             "DESCR",
                                             "COST_CENTRE_DESC",
                                             "PAYCODE",
                                             "HEADER",
                                             "CST_DESC",
                                             "USERID",
                                             "GL_TYPE",
                                             "GST_TYPE",
                                             "FAMOUNT",
                                             "EX_RATE",
                                             "CLAIM_DATE"};
  // Both tables must have exactly these columns in this order. The comparison covers the whole
  // list, so a column added at the end also has to be entered above.
  for (const std::string table : {"GLCOST", "GLCOST2"}) {
    std::vector<std::string> names;
    for (const auto& c : Columns(db_, table)) names.push_back(c.name);
    EXPECT_EQ(names, expected) << table;
  }
}

TEST_F(PayrollSchema, PHist3ValuesAreStoredInTheirHistoricOrder) {
  std::vector<std::string> tail;
  bool after_name = false;
  for (const auto& c : Columns(db_, "P_HIST3")) {
    // The test for EMP_NAME comes after the push, so the tail begins with the column behind it and
    // leaves out EMP_NAME itself.
    if (after_name) tail.push_back(c.name);
    if (c.name == "EMP_NAME") after_name = true;
  }
  // The values 22 to 65 each occur once, but not in counting order: 31 to 33 stand before 27 and
  // 28, and 29 and 30 follow only after 52. Code that goes by position would read the wrong value
  // if the columns were put in order.
  std::vector<int> order;
  for (int n = 22; n <= 26; ++n) order.push_back(n);
  for (int n : {31, 32, 33, 27, 28}) order.push_back(n);
  for (int n = 34; n <= 52; ++n) order.push_back(n);
  for (int n : {29, 30}) order.push_back(n);
  for (int n = 53; n <= 65; ++n) order.push_back(n);
  std::vector<std::string> expected;
  for (int n : order) expected.push_back("COL_VAL" + std::to_string(n));
  EXPECT_EQ(tail, expected);
}

TEST_F(PayrollSchema, IndexNamesBeginWithTheirTableAndNameTheirColumns) {
  std::set<std::string> seen;
  for (const auto& table : Tables(db_)) {
    // SQLite also lists the indexes it makes by itself for UNIQUE or PRIMARY KEY constraints.
    // Their names begin with sqlite_autoindex, so a table declared with such a constraint fails
    // here; unique keys have to be written as named indexes.
    for (const auto& index : Indexes(db_, table)) {
      SCOPED_TRACE(index.name);
      EXPECT_EQ(index.name.rfind(table + ".", 0), 0u) << "not named after " << table;
      EXPECT_TRUE(seen.insert(index.name).second);
      const std::string suffix = index.name.substr(table.size() + 1);
      // Only a suffix with a plus sign claims to list its columns: CODE.CATEGORY+CODE must be over
      // CATEGORY and CODE in that order. Names such as GLBODY.PRIMARY say nothing about columns
      // and are checked for the table alone.
      if (suffix.find('+') != std::string::npos) {
        std::string joined;
        for (const auto& c : index.columns) joined += (joined.empty() ? "" : "+") + c;
        EXPECT_EQ(suffix, joined);
      }
    }
  }
}

TEST_F(PayrollSchema, SpotChecksOfIndexes) {
  struct Case {
    std::string table, index;
    std::vector<std::string> columns;
    bool unique;
  };
  const std::vector<Case> cases = {
      {"GLBODY", "GLBODY.PRIMARY", {"DEBIT_CREDIT", "LINE", "ALLOW_DED_CODE"}, true},
      {"GLBODY", "GLBODY.GLBODY1", {"ALLOW_DED_CODE", "DEBIT_CREDIT"}, false},
      {"GLLINE", "GLLINE.PRIMARY", {"DEBIT_CREDIT", "LINE"}, true},
      {"GLHEADER", "GLHEADER.GLINDEX1", {"DEBIT_CREDIT", "CATEGORY", "LINE"}, false},
      {"GLPARA", "GLPARA.CODE2", {"CODE", "KEY"}, false},
      {"GLPARA", "GLPARA.ID", {"ID", "KEY"}, false},
      {"CODE", "CODE.CATEGORY+CODE", {"CATEGORY", "CODE"}, false},  // unique only by inference
      {"P_HTRX", "P_HTRX.PERIOD+CYCLE+EMPCODE", {"PERIOD", "CYCLE", "EMPCODE"}, true},
      {"EXRATE", "EXRATE.CURR+PERIOD", {"CURR", "PERIOD"}, false},
      {"EXRATE", "EXRATE.CURR+PERIOD+EXCODE", {"CURR", "PERIOD", "EXCODE"}, true},
      {"GLCOST",
       "GLCOST.DEBIT_CREDIT+COST_CENTRE+GLCODE+EMPCODE",
       {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE"},
       false},
      {"SETUP", "SETUP.Empid", {"EMPID"}, false},
      {"EMP_CLD", "EMP_CLD.EMP_NO+DATE", {"EMP_NO", "DATE"}, true},
  };
  for (const auto& c : cases) {
    auto index = FindIndex(db_, c.table, c.index);
    ASSERT_TRUE(index) << c.index;
    // The order of the columns counts, since an index serves a search only from its first column
    // on.
    EXPECT_EQ(index->columns, c.columns) << c.index;
    EXPECT_EQ(index->unique, c.unique) << c.index;
  }
}

// All three columns run downwards, the employee number included, so within one employee a forward
// walk meets the latest start date first.
TEST_F(PayrollSchema, TheStartDateIndexOfLoansIsWalkedNewestFirst) {
  auto index = FindIndex(db_, "LOANS", "LOANS.BYSTARTDATE");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->columns, (std::vector<std::string>{"EMP_NO", "START_DATE", "ALLOW_CODE"}));
  EXPECT_EQ(index->descending, (std::vector<bool>{true, true, true}));
}

TEST_F(PayrollSchema, AUniqueIndexRejectsASecondRowWithTheSameKey) {
  // These two rows share their CODE and differ in KEY, and both must be accepted. KEY and LINE are
  // quoted in the SQL through the whole test.
  db_.Exec("INSERT INTO GLPARA (CODE, \"KEY\") VALUES ('C1', 'APPAYROLL_MID')");
  db_.Exec("INSERT INTO GLPARA (CODE, \"KEY\") VALUES ('C1', 'APPAYROLL_END')");
  db_.Exec("INSERT INTO GLBODY (DEBIT_CREDIT, \"LINE\", ALLOW_DED_CODE) VALUES ('D', 'MGIRO', 'TOTAL_NPL')");
  // The second row repeats all three columns of the unique index GLBODY.PRIMARY, so SQLite refuses
  // it and Exec throws.
  EXPECT_THROW(
      db_.Exec(
          "INSERT INTO GLBODY (DEBIT_CREDIT, \"LINE\", ALLOW_DED_CODE) VALUES ('D', 'MGIRO', 'TOTAL_NPL')"),
      std::runtime_error);
}

// One statement kept as a comment in a schema file, with where it was found: file serves the
// failure messages, table the check that the line stands behind the table it belongs to.
struct OptionalLine {
  std::string file;
  std::string table;  // the table created last before the line
  std::string sql;
};

// The "-- optional:" and "-- optional index:" lines, with the table each follows.
std::vector<OptionalLine> OptionalLines(const std::string& marker) {
  // Matches a line such as CREATE TABLE "GLCOST" ( with or without the quotes and takes out the
  // name. The line must end at the bracket, so tables have to be opened in this form to be
  // noticed. The literal needs the delimiter re because the pattern itself contains a bracket
  // followed by a quote.
  static const std::regex kCreate(R"re(^CREATE TABLE "?([^" (]+)"? \($)re");
  std::vector<OptionalLine> found;
  for (const auto& file : SqlFiles(PayrollFolder())) {
    // Begins empty for each file, so a line ahead of the first table is not credited to the last
    // table of the file before.
    std::string current;
    for (const auto& line : Lines(file)) {
      std::smatch m;
      if (std::regex_match(line, m, kCreate)) current = m[1];
      // The marker must open the line, and what follows it is the SQL. Neither of the two markers
      // is the beginning of the other, so the column lines and the index lines never mix.
      if (line.rfind(marker, 0) == 0)
        found.push_back({file.filename().string(), current, line.substr(marker.size())});
    }
  }
  return found;
}

TEST_F(PayrollSchema, EveryOptionalColumnLineRunsAfterTheSchema) {
  // The groups are the table, the column, the type and the default clause. The clause may be
  // missing, as it must be for dates.
  static const std::regex kAlter(
      R"re(^ALTER TABLE ([A-Z0-9_]+) ADD COLUMN "([^"]+)" (CHAR\([0-9]+\)|MEMO TEXT|MONEY|DOUBLE|INTEGER|LOGICAL|DATE|TIMESTAMP)( NOT NULL DEFAULT ''| NOT NULL DEFAULT 0)?;$)re");
  auto lines = OptionalLines("-- optional: ");
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    SCOPED_TRACE(line.file + ": " + line.sql);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line.sql, m, kAlter)) << "not in the agreed form";
    EXPECT_EQ(m[1], line.table) << "not right after its table";
    // The column must not exist yet, neither from the schema nor from an earlier optional line, as
    // all lines run on the same database.
    EXPECT_FALSE(FindColumn(db_, m[1], m[2]));
    ASSERT_NO_THROW(db_.Exec(line.sql));
    auto column = FindColumn(db_, m[1], m[2]);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->type, m[3]);
    const bool dated = column->type == "DATE" || column->type == "TIMESTAMP";
    const bool text = column->type.rfind("CHAR(", 0) == 0 || column->type == "MEMO TEXT";
    // The same rules as for declared columns: no clause for dates, '' for texts, 0 for the rest. A
    // group that took no part in the match compares equal to "". SQLite itself accepts a NOT NULL
    // column in ALTER TABLE only with a default that is not NULL.
    EXPECT_EQ(m[4], dated ? "" : text ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0");
  }
  // Indexes over optional columns can be made once those columns exist.
  for (const auto& line : OptionalLines("-- optional index: ")) {
    SCOPED_TRACE(line.file + ": " + line.sql);
    // The index name has to begin with the table's name and a dot, as in the schema proper: for
    // GLCOST the line must contain INDEX "GLCOST.
    EXPECT_NE(line.sql.find("INDEX \"" + line.table + "."), std::string::npos);
    EXPECT_NO_THROW(db_.Exec(line.sql));
  }
}

// Counterpart of the index loop in the test before: the same lines that succeed there must fail on
// the plain schema. An index that needs no optional column would be created here and fail the
// test, as it belongs in the schema itself.
TEST_F(PayrollSchema, AnOptionalIndexNeedsItsOptionalColumnFirst) {
  auto lines = OptionalLines("-- optional index: ");
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_THROW(db_.Exec(line.sql), std::runtime_error) << line.sql;
}

// The payroll conventions are reversed here: no column may be NOT NULL, not even texts and
// numbers. The test loads its own database because the fixture holds the payroll schema.
TEST(AccountingSchema, ColumnsAcceptNullBecauseTheExportInsertsUnassignedColumnsAsNull) {
  Db db;
  Load(db, AccountingFolder());
  for (const auto& table : Tables(db)) {
    for (const auto& c : Columns(db, table)) EXPECT_FALSE(c.not_null) << table << "." << c.name;
    EXPECT_NO_THROW(db.Exec("INSERT INTO " + Quoted(table) + " DEFAULT VALUES"));
  }
  // The accounting columns are written in small letters, and FindColumn compares case, so the
  // names must be given just as declared.
  auto c = FindColumn(db, "GL_INTERFACE", "ledger_id");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->type, "INTEGER");
  c = FindColumn(db, "KULMA_INTERFACE", "type");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->type, "CHAR(1)");
}

}  // namespace
