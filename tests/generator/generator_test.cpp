// The demo company generator: the database it writes loads, is consistent, and is the same for a seed.
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "company_gen.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "support/test_paths.h"

namespace {

using testsupport::SourceDir;
using testsupport::TempDir;

// Makes demo payroll databases with gen::MakeCompany and inspects them from outside: with plain
// SQL on the file, through the database layer, and through the command line tool. Sql returns
// query results as text, and NoRows turns a query that selects violations into a test result, so a
// consistency rule is written as a query that must find nothing. The GeneratedCompany tests share
// one database and must leave it unchanged; the CompanyGenerator tests make their own in temporary
// folders. The summary returned by MakeCompany carries the expected journal, which is compared
// with sums taken from the tables. Schema names the folder handed to each MakeCompany call.
std::filesystem::path Schema() { return SourceDir() / "schema"; }

// Read-only SQL over a generated file; every value as text.
class Sql {
 public:
  // Opening read-only without the create flag makes a missing file an error; otherwise SQLite
  // would make an empty database and the queries would fail later with less telling messages.
  explicit Sql(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      throw std::runtime_error("cannot open " + file.string());
    }
  }
  ~Sql() { sqlite3_close(db_); }
  // A query that cannot be prepared throws with the engine's message and its own text, which fails
  // the test and shows the SQL at fault. A query that finds nothing gives an empty list.
  std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
    }
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        // SQLite gives a null pointer for an SQL NULL; it is written as "<null>" to keep it apart
        // from an empty text. The text must be copied here, because the pointer is no longer valid
        // after the next step.
        const unsigned char* text = sqlite3_column_text(stmt, i);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "<null>");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
  }
  // No row gives an empty text. COUNT(*) without grouping yields a row even when nothing matches,
  // so such checks compare with "0".
  std::string One(const std::string& sql) const {
    const auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? "" : rows[0][0];
  }
  std::vector<std::string> Column(const std::string& sql) const {
    std::vector<std::string> values;
    for (const auto& row : Rows(sql)) values.push_back(row[0]);
    return values;
  }

 private:
  // Owned by this object and closed in its destructor. Helpers take Sql by reference, since a copy
  // would share the handle.
  sqlite3* db_ = nullptr;
};

// Passes when the query finds nothing; otherwise names how many rows it found and the first one.
::testing::AssertionResult NoRows(const Sql& sql, const std::string& query) {
  // The query has to select the offending rows, not the good ones. Just the first is quoted,
  // enough to find the case without flooding the output.
  const auto rows = sql.Rows(query);
  if (rows.empty()) return ::testing::AssertionSuccess();
  std::string first;
  for (const std::string& v : rows[0]) first += v + " ";
  return ::testing::AssertionFailure() << rows.size() << " rows, first: " << first;
}

// One company of 300 employees shared by the consistency tests (made once; the tests only read it).
class GeneratedCompany : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, when no fixture object exists yet, hence the
  // static pointers. The fixed seed makes a failure repeatable.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    gen::CompanyOptions options;
    options.employees = 300;
    options.seed = 7;
    // Company, user and period are left at their defaults, which the tests below spell out as
    // DEMO, ADMIN and 202403. A changed default would break those queries.
    summary_ = new gen::CompanySummary(gen::MakeCompany(*dir_ / "demo.db", options, Schema()));
  }
  static void TearDownTestSuite() {
    delete summary_;
    delete dir_;
  }
  static std::filesystem::path File() { return *dir_ / "demo.db"; }
  static const gen::CompanySummary& Summary() { return *summary_; }

  // Amounts are compared as text so that a failing check prints them readably.
  static std::string Money(sys::Currency c) { return c.ToPlainString(); }
  // An SQL money sum as the database layer reads it back: rounded to four decimals.
  static sys::Currency SumOf(const std::string& sql) {
    db::Connection connection(File().string());
    connection.Connect();
    db::Query q(connection);
    q.SetSql(sql);
    q.Open();
    // Queries passed to SumOf have to name their sum S.
    return q.FieldByName("S").AsCurrency();
  }
  // An account that is not in the journal counts as zero on both sides. A wrong account code
  // therefore shows up as a difference from the table sum, not as an error of its own.
  static sys::Currency Expected(const std::string& account, bool debit) {
    for (const gen::ExpectedAccount& a : Summary().journal.accounts) {
      if (a.glcode == account) return debit ? a.debit : a.credit;
    }
    return {};
  }

 private:
  static TempDir* dir_;
  static gen::CompanySummary* summary_;
};

TempDir* GeneratedCompany::dir_ = nullptr;
gen::CompanySummary* GeneratedCompany::summary_ = nullptr;

// The count is taken over two joins, so 300 says more than the number of headers: a missing
// employee or user row would lower it, and a doubled one would raise it. Going through db::Query
// with parameters also shows that the database layer can load the file.
TEST_F(GeneratedCompany, LoadsThroughTheDatabaseLayerWithOneHeaderPerEmployee) {
  db::Connection connection(File().string());
  connection.Connect();
  db::Query q(connection);
  q.SetSql(
      "SELECT COUNT(*) AS N FROM P_HTRX JOIN EMPLOYEE ON EMPLOYEE.EMP_NO = P_HTRX.EMPCODE "
      "JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO WHERE EMPSERV.USERID = :USERID AND P_HTRX.PERIOD = "
      ":PERIOD "
      "AND P_HTRX.CYCLE = 'E'");
  q.SetParam("USERID", "ADMIN");
  q.SetParam("PERIOD", "202403");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 300);
  EXPECT_EQ(Summary().employees, 300);
}

TEST_F(GeneratedCompany, EveryPayItemOfThePeriodHasAGlBodyMapping) {
  Sql sql(File());
  // Pay items without a mapping could not be posted. The second query then looks at signs: an item
  // marked '+' must not be negative and one marked '-' must not be positive, while an item without
  // a mark may be either. Its LEFT JOIN keeps items that have no row for 2024, so these are
  // reported too.
  EXPECT_TRUE(NoRows(sql,
                     "SELECT DISTINCT ALLW_DED_CODE FROM P_DTRXAW WHERE ALLW_DED_CODE NOT IN "
                     "(SELECT ALLOW_DED_CODE FROM GLBODY)"));
  // ... and has its ALLOWNCE row of the year with the sign it normally carries.
  EXPECT_TRUE(NoRows(sql,
                     "SELECT DISTINCT d.ALLW_DED_CODE FROM P_DTRXAW d LEFT JOIN ALLOWNCE a ON "
                     "a.ALLOW_CODE = d.ALLW_DED_CODE AND a.YEAR = '2024' WHERE a.ALLOW_CODE IS NULL OR "
                     "(a.GL_IDENTIFIER = '+' AND d.AMOUNT < 0) OR (a.GL_IDENTIFIER = '-' AND d.AMOUNT > 0)"));
}

TEST_F(GeneratedCompany, CommunityFundsCarryNoSignSoTheirCreditLineKeepsItsSide) {
  // A line's sum is posted after its last item and takes that item's sign rule: the fund line's sum of
  // absolute values is positive, so a '-' on its last item would swap it onto the debit side.
  Sql sql(File());
  // DISTINCT leaves a single entry when all matched items agree, so comparing with a list of one
  // empty text catches both a different mark and a join that finds nothing.
  EXPECT_EQ(sql.Column("SELECT DISTINCT a.GL_IDENTIFIER FROM ALLOWNCE a JOIN GLBODY b ON "
                       "b.ALLOW_DED_CODE = a.ALLOW_CODE WHERE b.DEBIT_CREDIT = 'C'"),
            (std::vector<std::string>{""}));
  // Makes sure that the period really holds negative fund items; without them the rule above would
  // be about unused setup.
  EXPECT_NE(
      sql.One("SELECT COUNT(*) FROM P_DTRXAW WHERE ALLW_DED_CODE IN ('CDAC','MOSQ','SINDA','EUCF','COMC') "
              "AND AMOUNT < 0"),
      "0");
}

// Follows the way a posting takes: pay item to GLBODY, from there by side and line to GLLINE, then
// to GLHEADER, and by its account to GLCODE. Each query keeps the left side of one step and
// reports rows whose right side is missing, so the first failing query tells where the road is
// broken.
TEST_F(GeneratedCompany, MappingRoadIsCompleteFromPayItemToAccount) {
  Sql sql(File());
  // Every body row's line exists; every line has its "NONE" header; every header account exists.
  EXPECT_TRUE(NoRows(sql,
                     "SELECT b.DEBIT_CREDIT, b.LINE FROM GLBODY b LEFT JOIN GLLINE l ON "
                     "l.DEBIT_CREDIT = b.DEBIT_CREDIT AND l.LINE = b.LINE WHERE l.LINE IS NULL"));
  EXPECT_TRUE(NoRows(sql,
                     "SELECT l.DEBIT_CREDIT, l.LINE FROM GLLINE l LEFT JOIN GLHEADER h ON "
                     "h.DEBIT_CREDIT = l.DEBIT_CREDIT AND h.LINE = l.LINE AND h.CATEGORY = 'NONE' "
                     "WHERE h.LINE IS NULL"));
  EXPECT_TRUE(NoRows(sql, "SELECT GLCODE FROM GLHEADER WHERE GLCODE NOT IN (SELECT GLCODE FROM GLCODE)"));
  // The claims posting needs the run's category key "CST" on the claim line itself.
  EXPECT_EQ(sql.One("SELECT GLCODE FROM GLHEADER WHERE CATEGORY = 'CST' AND DEBIT_CREDIT = 'D' AND "
                    "LINE IN (SELECT LINE FROM GLBODY WHERE ALLOW_DED_CODE = 'MEDCLM')"),
            "6300");
  // A positive item on a credit line would be a setup error: credit lines list only summary
  // columns and the community funds, which are stored negative.
  EXPECT_EQ(sql.One("SELECT COUNT(*) FROM P_DTRXAW d JOIN GLBODY b ON b.ALLOW_DED_CODE = d.ALLW_DED_CODE "
                    "WHERE b.DEBIT_CREDIT = 'C' AND d.AMOUNT > 0"),
            "0");
}

TEST_F(GeneratedCompany, NetPayIsGrossLessDeductionsEmployeeCpfAndFundsExactly) {
  Sql sql(File());
  // Checks the sums per employee. Gross is basic, unpaid leave, overtime, shift and rest pay plus
  // the positive items. Net adds the negative items and the employee's CPF, both stored below
  // zero: 3000 gross, -100 of deductions and -600 CPF leave 2300. Net must also equal bank, cash
  // and cheque together. COALESCE matters for employees without items, since a NULL sum would make
  // the comparison unknown and hide the row. Rounding to four places removes the small remainders
  // of floating point sums.
  EXPECT_TRUE(NoRows(
      sql,
      "SELECT h.EMPCODE FROM P_HTRX h LEFT JOIN (SELECT EMPCODE, "
      "SUM(CASE WHEN AMOUNT > 0 THEN AMOUNT ELSE 0 END) AS PLUS, "
      "SUM(CASE WHEN AMOUNT < 0 THEN AMOUNT ELSE 0 END) AS MINUS "
      "FROM P_DTRXAW GROUP BY EMPCODE) d ON d.EMPCODE = h.EMPCODE WHERE "
      "ROUND(h.GROSS_WAGE - (h.BASIC + h.TOTAL_NPL + h.OTAMT + h.SHIFTAMT + h.RESTAMT + "
      "COALESCE(d.PLUS, 0)), 4) <> 0 "
      "OR ROUND(h.NETT_WAGE - (h.GROSS_WAGE + COALESCE(d.MINUS, 0) + h.CPFEMPEE), 4) <> 0 "
      "OR ROUND(h.NETT_WAGE - (h.BANKAMT + h.CASHAMT + h.CHEQAMT), 4) <> 0 OR h.NETT_WAGE <= 0 "
      "OR ROUND(h.TOTAL_CPF - ABS(h.CPFEMPEE) - h.CPFEMPER, 4) <> 0 OR h.CPFEMPEE > 0 "
      "OR EXISTS (SELECT 1 FROM YTDEMPL y WHERE y.EMPCODE = h.EMPCODE AND y.EMPLOYEECPF <> h.CPFEMPEE)"));
  // The employee's CPF is stored negative, as the payroll tables hold it.
  EXPECT_NE(sql.One("SELECT COUNT(*) FROM P_HTRX WHERE CPFEMPEE < 0"), "0");
}

TEST_F(GeneratedCompany, CostCentreSharesAddUpTo100AndIncludeTheHomeCostCentre) {
  Sql sql(File());
  // Grouped by employee and period, because the shares of one period have to make 100 on their
  // own.
  EXPECT_TRUE(NoRows(
      sql, "SELECT EMPCODE FROM COSTCTR GROUP BY EMPCODE, PERIOD HAVING ROUND(SUM(PERCENT), 4) <> 100"));
  // The home cost centre is the one in EMPSERV. It must be among the employee's shares of the
  // period, even when the pay is split.
  EXPECT_TRUE(NoRows(sql,
                     "SELECT s.EMP_NO FROM EMPSERV s WHERE NOT EXISTS (SELECT 1 FROM COSTCTR c WHERE "
                     "c.EMPCODE = s.EMP_NO AND c.PERIOD = '202403' AND c.COST_CENTRE = s.COST_CENTRE)"));
  // Some employees are shared between cost centres, and every cost centre has its journal text.
  EXPECT_NE(
      sql.One("SELECT COUNT(*) FROM (SELECT EMPCODE FROM COSTCTR GROUP BY EMPCODE HAVING COUNT(*) > 1)"),
      "0");
  EXPECT_TRUE(NoRows(sql,
                     "SELECT DISTINCT COST_CENTRE FROM COSTCTR WHERE COST_CENTRE NOT IN "
                     "(SELECT CODE FROM CTRSETUP WHERE COSTCTR <> '')"));
}

TEST_F(GeneratedCompany, DetailRowsAddUpToTheirHeaderColumns) {
  Sql sql(File());
  // An employee without overtime rows counts as zero through COALESCE, so a header amount with no
  // detail behind it is reported, not skipped.
  EXPECT_TRUE(
      NoRows(sql,
             "SELECT h.EMPCODE FROM P_HTRX h LEFT JOIN (SELECT EMPCODE, SUM(OTAMT) AS S FROM P_DTRXOT "
             "GROUP BY EMPCODE) o ON o.EMPCODE = h.EMPCODE WHERE ROUND(h.OTAMT - COALESCE(o.S, 0), 4) <> 0"));
  // The same rule for shift pay, against its own detail table.
  EXPECT_TRUE(NoRows(sql,
                     "SELECT h.EMPCODE FROM P_HTRX h LEFT JOIN (SELECT EMPCODE, SUM(SHIFTAMT) AS S FROM "
                     "P_DTRXSF GROUP BY EMPCODE) f ON f.EMPCODE = h.EMPCODE "
                     "WHERE ROUND(h.SHIFTAMT - COALESCE(f.S, 0), 4) <> 0"));
  // Approved claims of the period carry exactly the claim item paid in the payroll.
  EXPECT_TRUE(
      NoRows(sql,
             "SELECT d.EMPCODE FROM P_DTRXAW d LEFT JOIN (SELECT EMPCODE, SUM(EMPLOYER_AMOUNT) AS S FROM "
             "MEDICAL WHERE CLAIM_APPROVED = 1 AND PERIOD_TO_TRANSFER = '202403' AND CYCLE = 'E' "
             "GROUP BY EMPCODE) m ON m.EMPCODE = d.EMPCODE WHERE d.ALLW_DED_CODE = 'MEDCLM' AND "
             "ROUND(d.AMOUNT - COALESCE(m.S, 0), 4) <> 0"));
  // Shows that some claims carry GST, so the split of a claim between two accounts is really
  // exercised by this data.
  EXPECT_NE(sql.One("SELECT COUNT(*) FROM MEDICAL WHERE GST_AMOUNT > 0"), "0");
  // Cheque payments have their cheque rows.
  EXPECT_TRUE(NoRows(sql,
                     "SELECT h.EMPCODE FROM P_HTRX h WHERE h.CHEQAMT <> 0 AND NOT EXISTS (SELECT 1 FROM "
                     "CHEQUETRX c WHERE c.EMPCODE = h.EMPCODE AND ROUND(c.AMOUNT - h.CHEQAMT, 4) = 0)"));
}

// In the query N counts an employee's bank rows, FIXED adds their amounts and OTHER counts those
// paid by cash or cheque. With two rows FIXED must lie strictly between zero and the bank amount:
// 500 fixed out of 2000 leaves 1500 for the other account. A cash or cheque employee has no bank
// amount, and for anyone else it is the whole net pay.
TEST_F(GeneratedCompany, BankSplitsGiveEachEmployeeExactlyTheBankPartOfTheNetPay) {
  Sql sql(File());
  // One account takes the whole bank amount; with two, a fixed amount below the net pay goes to one and
  // the other takes the rest, so no rounding is left over.
  EXPECT_TRUE(
      NoRows(sql,
             "SELECT h.EMPCODE FROM P_HTRX h JOIN (SELECT EMP_CODE, COUNT(*) AS N, SUM(AMOUNT) AS FIXED, "
             "SUM(CASE WHEN BANK_ID IN ('CASH','CHEQ') THEN 1 ELSE 0 END) AS OTHER "
             "FROM EMP_BNK GROUP BY EMP_CODE) b ON b.EMP_CODE = h.EMPCODE "
             "WHERE (b.N = 2 AND (b.FIXED <= 0 OR b.FIXED >= h.BANKAMT)) OR b.N > 2 "
             "OR (b.OTHER = 1 AND h.BANKAMT <> 0) OR (b.OTHER = 0 AND h.BANKAMT <> h.NETT_WAGE)"));
  // The query above starts from a plain join, which silently leaves out employees without bank
  // rows. They are looked for here.
  EXPECT_EQ(sql.One("SELECT COUNT(*) FROM EMPLOYEE WHERE EMP_NO NOT IN (SELECT EMP_CODE FROM EMP_BNK)"), "0");
}

TEST_F(GeneratedCompany, ExpectedJournalBalancesAndMatchesThePayrollTotals) {
  const gen::ExpectedJournal& journal = Summary().journal;
  EXPECT_EQ(Money(journal.total_debit), Money(journal.total_credit));
  // An empty journal would balance as well, so the total must be above zero.
  EXPECT_GT(journal.total_debit, sys::Currency());
  // Totals taken straight from the payroll tables, independently of the generator's own sums.
  struct Case {
    std::string account;
    bool debit;
    std::string sql;
  };
  // Stored signs explain the formulas. The employee's CPF is negative, so subtracting it adds it
  // to the employer's part: 510 - (-600) is 1110. Loans and funds are negative too and are turned
  // round by the leading minus. A claim is split, so one of 107 with 7 GST gives 7 to account 1400
  // and 100 to account 6300. The SDF sum appears twice, once as a debit and once as the matching
  // credit.
  const std::vector<Case> cases = {
      {"6100", true, "SELECT SUM(BASIC + TOTAL_NPL) AS S FROM P_HTRX"},
      {"6110", true, "SELECT SUM(OTAMT) AS S FROM P_HTRX"},
      {"6200", true, "SELECT SUM(CPFEMPER) AS S FROM P_HTRX"},
      {"2200", false, "SELECT SUM(CPFEMPER - CPFEMPEE) AS S FROM P_HTRX"},
      {"2100", false, "SELECT SUM(BANKAMT) AS S FROM P_HTRX"},
      {"2110", false, "SELECT SUM(CHEQAMT) AS S FROM P_HTRX"},
      {"6210", true, "SELECT SUM(SDF) AS S FROM P_HTRX"},
      {"2220", false, "SELECT SUM(SDF) AS S FROM P_HTRX"},
      {"2210", false,
       "SELECT -SUM(AMOUNT) AS S FROM P_DTRXAW WHERE ALLW_DED_CODE IN ('CDAC','MOSQ','SINDA','EUCF','COMC')"},
      {"1300", false, "SELECT -SUM(AMOUNT) AS S FROM P_DTRXAW WHERE ALLW_DED_CODE IN ('LOAN','ADV')"},
      {"1400", true, "SELECT SUM(GST_AMOUNT) AS S FROM MEDICAL"},
      {"6300", true, "SELECT SUM(EMPLOYER_AMOUNT - GST_AMOUNT) AS S FROM MEDICAL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Money(Expected(c.account, c.debit)), Money(SumOf(c.sql))) << c.account;
    // These accounts are posted on one side. An amount on the other would not show in the check
    // above, and could even cancel out in the totals.
    EXPECT_TRUE(Expected(c.account, !c.debit).IsZero()) << c.account;
  }
}

TEST_F(GeneratedCompany, TwoVariantsRouteToTheDefaultWorkbookAndToTheTextLayout) {
  Sql sql(File());
  EXPECT_EQ(Summary().text_company, "DEMOTXT");
  EXPECT_EQ(sql.One("SELECT PARAMETER FROM GLPARA WHERE CODE = 'DEMO' AND KEY = 'ID'"), "DEMO");
  EXPECT_EQ(sql.One("SELECT PARAMETER FROM GLPARA WHERE CODE = 'DEMO' AND KEY = 'EXPORT'"), "YES");
  EXPECT_EQ(sql.One("SELECT PARAMETER FROM GLPARA WHERE CODE = 'DEMOTXT' AND KEY = 'ID'"), "DEMOTXT");
  // The text variant is marked by what it lacks: none of these keys may exist for it, while the
  // main company has EXPORT set to YES.
  EXPECT_EQ(
      sql.One("SELECT COUNT(*) FROM GLPARA WHERE CODE = 'DEMOTXT' AND KEY IN ('EXPORT','FORMAT','ARCPATH')"),
      "0");
  // The text layout's header and trailer switches are its own 10th fields; it has no body record.
  EXPECT_EQ(
      sql.Column("SELECT FIELDTYPE FROM OUTGL_D WHERE CODE = 'DEMOTXT' AND FIELDTYPE IN ('H10','B10','T10') "
                 "ORDER BY FIELDTYPE"),
      (std::vector<std::string>{"H10", "T10"}));
  // Fixed-width fields follow each other without gaps within each record.
  const auto fields =
      sql.Rows("SELECT FIELDTYPE, COL_FROM, COL_TO FROM OUTGL_D WHERE CODE = 'DEMOTXT' ORDER BY FIELDTYPE");
  // Without this stop an empty layout would pass the loop below, and the missing fields would go
  // unnoticed.
  ASSERT_FALSE(fields.empty());
  // Keyed by the record letter, the first character of FIELDTYPE; the value is the column where
  // that record's next field has to start.
  std::map<char, int> next;
  for (const auto& f : fields) {
    const int from = std::stoi(f[1]);
    const int to = std::stoi(f[2]);
    // A record's first field must start in column 1. After a field from 1 to 8 the next must start
    // at 9, so both a gap and an overlap fail. The rows arrive sorted by FIELDTYPE, which this
    // running check depends on.
    EXPECT_EQ(from, next.count(f[0][0]) ? next[f[0][0]] : 1) << f[0];
    EXPECT_GE(to, from) << f[0];
    next[f[0][0]] = to + 1;
  }
  EXPECT_EQ(sql.One("SELECT COUNT(*) FROM OUTGL_D WHERE CODE = 'DEMO' AND FIELDTYPE LIKE 'D%'"), "5");
}

// SQLite accepts a text of any length in a CHAR(n) column, so widths have to be checked against
// the declared types. The tables are read from the database itself, leaving out SQLite's own, so a
// new table in the schema is covered without a change here.
void ExpectNoTextWiderThanItsColumn(const Sql& sql) {
  for (const std::string& table : sql.Column("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                             "name NOT LIKE 'sqlite%'")) {
    // A table_info row holds the column's name at index 1 and its declared type at index 2.
    for (const auto& column : sql.Rows("PRAGMA table_info(\"" + table + "\")")) {
      const std::string& type = column[2];
      if (type.rfind("CHAR(", 0) != 0) continue;
      // Cuts the number out of the type: "CHAR(10)" has 8 characters, so 8 - 6 = 2 are taken from
      // position 5, giving "10".
      const std::string width = type.substr(5, type.size() - 6);
      // Counts texts that are too long and also those with trailing blanks. NULL values make both
      // conditions unknown and are not counted.
      EXPECT_EQ(sql.One("SELECT COUNT(*) FROM \"" + table + "\" WHERE LENGTH(\"" + column[1] + "\") > " +
                        width + " OR \"" + column[1] + "\" <> RTRIM(\"" + column[1] + "\")"),
                "0")
          << table << "." << column[1];
    }
  }
}

TEST_F(GeneratedCompany, NoTextIsWiderThanItsColumn) { ExpectNoTextWiderThanItsColumn(Sql(File())); }

// Every row of every table, in one sorted text per table.
std::map<std::string, std::vector<std::string>> Dump(const std::filesystem::path& file) {
  Sql sql(file);
  std::map<std::string, std::vector<std::string>> dump;
  for (const std::string& table : sql.Column("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                             "name NOT LIKE 'sqlite%'")) {
    auto& rows = dump[table];
    for (const auto& row : sql.Rows("SELECT * FROM \"" + table + "\"")) {
      std::string text;
      for (const std::string& v : row) text += v + "|";
      // The mark after each value keeps neighbours apart; without it "AB" and "C" would read like
      // "A" and "BC".
      rows.push_back(text);
    }
    // SQL promises no row order without ORDER BY. Sorting makes two dumps equal when they hold the
    // same rows, duplicates included.
    std::sort(rows.begin(), rows.end());
  }
  return dump;
}

// Compares contents and not file bytes, and the printed journal as well, since that is derived
// outside the tables. For the other seed one table is enough to show that the seed has an effect.
TEST(CompanyGenerator, SameSeedGivesTheSameRowsAndAnotherSeedOthers) {
  TempDir dir;
  gen::CompanyOptions options;
  options.employees = 60;
  options.seed = 42;
  const gen::CompanySummary a = gen::MakeCompany(dir / "a.db", options, Schema());
  const gen::CompanySummary b = gen::MakeCompany(dir / "b.db", options, Schema());
  EXPECT_EQ(Dump(dir / "a.db"), Dump(dir / "b.db"));
  EXPECT_EQ(gen::FormatExpectedJournal(a.journal), gen::FormatExpectedJournal(b.journal));
  options.seed = 43;
  gen::MakeCompany(dir / "c.db", options, Schema());
  EXPECT_NE(Dump(dir / "a.db")["P_HTRX"], Dump(dir / "c.db")["P_HTRX"]);
}

// Sets every option that the SQL below can see. February 2024 is used because a leap year shows
// that the period's end is worked out from the calendar: the last day must be the 29th.
TEST(CompanyGenerator, OptionsChooseCompanyUserAndPeriod) {
  TempDir dir;
  gen::CompanyOptions options;
  options.employees = 5;
  options.company = "ACME";
  options.user = "PAYCLERK";
  options.period = "202402";
  const gen::CompanySummary summary = gen::MakeCompany(dir / "acme.db", options, Schema());
  // The text variant's code is derived from the chosen company, so both codes must appear in
  // GLPARA.
  EXPECT_EQ(summary.text_company, "ACMETXT");
  Sql sql(dir / "acme.db");
  EXPECT_EQ(sql.One("SELECT COUNT(*) FROM EMPSERV WHERE USERID = 'PAYCLERK'"), "5");
  EXPECT_EQ(sql.One("SELECT COUNT(*) FROM P_HTRX WHERE PERIOD = '202402' AND CYCLE = 'E'"), "5");
  EXPECT_EQ(sql.One("SELECT END_DATE FROM PGRP_TRX WHERE PERIOD = '202402'"), "2024-02-29");
  EXPECT_EQ(sql.One("SELECT COUNT(*) FROM GLPARA WHERE CODE IN ('ACME','ACMETXT') AND KEY = 'ID'"), "2");
  EXPECT_EQ(sql.One("SELECT YEAR FROM PAYPARA1"), "2024");
}

TEST(CompanyGenerator, RefusesOptionsThatCannotMakeACompany) {
  struct Case {
    std::string what;
    gen::CompanyOptions options;
  };
  // Starts from the default options and changes a single one, so an exception can be put down to
  // that value.
  auto with = [](auto change) {
    gen::CompanyOptions o;
    change(o);
    return o;
  };
  const std::vector<Case> cases = {
      {"no employees", with([](gen::CompanyOptions& o) { o.employees = 0; })},
      {"month 13", with([](gen::CompanyOptions& o) { o.period = "202413"; })},
      {"short period", with([](gen::CompanyOptions& o) { o.period = "2024"; })},
      {"long company", with([](gen::CompanyOptions& o) { o.company = "TOOLONGCODE"; })},
      {"company quote", with([](gen::CompanyOptions& o) { o.company = "A'B"; })},
      {"no text code", with([](gen::CompanyOptions& o) { o.company = "ABCDETXT"; })},
      {"empty user", with([](gen::CompanyOptions& o) { o.user = ""; })},
  };
  // Calls the check directly, which needs no folder or database. Bad options have to raise an
  // invalid_argument, not just any error.
  for (const Case& c : cases) EXPECT_THROW(gen::CheckOptions(c.options), std::invalid_argument) << c.what;
}

// A client code adds its profile: the rows stay within their columns and the journal balances; GANDERO's
// profit-and-loss lines post to five-character accounts (the claims account keeps its code).
TEST(CompanyGenerator, ClientProfilesKeepTheCompanyConsistent) {
  // The list is compared in its order, so a profile that is added, renamed or moved must be
  // changed here as well.
  EXPECT_EQ(gen::ClientProfileCodes(),
            (std::vector<std::string>{
                "GANDERO", "PORTIVAN", "FOLBAT",   "JEV",    "DAVRI2", "CPFDIST", "BOLTAR", "VUNT",
                "PUVANE",  "VOB",      "615KLOMB", "DREMOS", "GRUVIT", "VORT",    "OLUK",   "TUK",
                "VORT2",   "BUSKALE",  "DULMAR",   "QI",     "UROK",   "DRUMON",  "LUP",    "BAMILTO",
                "JOV2",    "JIB",      "KY",       "KAF",    "KESTOL", "TORVELI", "GRENO",  "U3O",
                "KALDORA", "SLEM",     "DETAIL",   "YU",     "TOZ",    "DAVRI1",  "VALDRU2"}));
  for (const std::string& code : gen::ClientProfileCodes()) {
    // A new folder for each code, because the file name is the same each time and MakeCompany
    // refuses a file that exists.
    TempDir dir;
    gen::CompanyOptions options;
    options.employees = 20;
    options.company = code;
    const gen::CompanySummary summary = gen::MakeCompany(dir / "client.db", options, Schema());
    EXPECT_EQ(summary.client_profile, code);
    EXPECT_EQ(summary.journal.total_debit, summary.journal.total_credit) << code;
    ExpectNoTextWiderThanItsColumn(Sql(dir / "client.db"));
    // A blank follows each account, so a search for "6100 " does not hit "61000 ". That is how the
    // checks below tell a four-character account from its five-character form.
    std::string accounts;
    for (const gen::ExpectedAccount& a : summary.journal.accounts) accounts += a.glcode + " ";
    if (code == "GANDERO") {
      EXPECT_NE(accounts.find("61000 "), std::string::npos) << accounts;
      EXPECT_NE(accounts.find("6300 "), std::string::npos) << accounts;
      EXPECT_EQ(accounts.find("6100 "), std::string::npos) << accounts;
      EXPECT_EQ(
          Sql(dir / "client.db").One("SELECT GLCODE FROM GLHEADER WHERE LINE = 'SAL' AND CATEGORY = 'NONE'"),
          "61000-XXXX-XXXX-XXX-XXX");
    }
  }
  gen::CompanyOptions plain;
  // A company code outside the list must still work and leave the profile name empty.
  plain.employees = 2;
  TempDir dir;
  EXPECT_EQ(gen::MakeCompany(dir / "plain.db", plain, Schema()).client_profile, "");
}

// The first call has to succeed, as it creates the file that the second one meets. Any exception
// will do; its type is not part of the rule.
TEST(CompanyGenerator, RefusesAnExistingFile) {
  TempDir dir;
  gen::CompanyOptions options;
  options.employees = 1;
  gen::MakeCompany(dir / "one.db", options, Schema());
  EXPECT_ANY_THROW(gen::MakeCompany(dir / "one.db", options, Schema()));
}

// Goes well beyond the 300 employees used above, so the journal has to balance over many more
// amounts, and the number of employees must match the request exactly.
TEST(CompanyGenerator, BuildsACompanyOf2000Employees) {
  TempDir dir;
  gen::CompanyOptions options;
  options.employees = 2000;
  const gen::CompanySummary summary = gen::MakeCompany(dir / "big.db", options, Schema());
  EXPECT_EQ(summary.journal.total_debit, summary.journal.total_credit);
  Sql sql(dir / "big.db");
  EXPECT_EQ(sql.One("SELECT COUNT(*) FROM EMPLOYEE"), "2000");
}

// Runs the real program, so option parsing, exit codes and printed text are covered along with the
// generator. Bad calls must end with code 2 and leave no file behind.
TEST(CompanyGenerator, ToolWritesTheDatabaseAndPrintsTheBalancedJournal) {
  TempDir dir;
  std::string out;
  const int code = testsupport::RunProgram(
      {GL_MAKE_COMPANY, "--out", (dir / "cli.db").string(), "--employees", "25", "--seed", "3"}, &out);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("ACCOUNT\tDESCRIPTION\tDEBIT\tCREDIT"), std::string::npos) << out;
  const size_t total = out.find("TOTAL\t\t");
  ASSERT_NE(total, std::string::npos) << out;
  // "TOTAL" and two tabs are 7 characters, so the rest of the line is the debit, a tab and the
  // credit: from "TOTAL\t\t100.00\t100.00" the halves "100.00" and "100.00" are compared as text.
  const std::string line = out.substr(total + 7, out.find('\n', total) - total - 7);
  const size_t tab = line.find('\t');
  EXPECT_EQ(line.substr(0, tab), line.substr(tab + 1)) << line;
  EXPECT_TRUE(std::filesystem::exists(dir / "cli.db"));

  // The first call leaves out the number of employees and the second gives a word for it; both
  // must be refused before anything is written.
  EXPECT_EQ(testsupport::RunProgram({GL_MAKE_COMPANY, "--out", (dir / "x.db").string()}, &out), 2);
  EXPECT_EQ(testsupport::RunProgram({GL_MAKE_COMPANY, "--out", (dir / "x.db").string(), "--employees", "ten"},
                                    &out),
            2);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.db"));
}

// UROK's run reads its accrual workbook under the name PARA3 stores: the tool writes it into the run's
// folder, the rows as the profile gives them on the fourth worksheet, as xlrd reads them.
TEST(CompanyGenerator, ToolWritesTheInputWorkbookOfTheRunIntoItsFolder) {
  TempDir dir;
  std::string out;
  ASSERT_EQ(testsupport::RunProgram({GL_MAKE_COMPANY, "--out", (dir / "urok.db").string(), "--employees", "4",
                                     "--company", "UROK", "--run-folder", (dir / "run").string()},
                                    &out),
            0)
      << out;
  // The name in the run folder must be the one that PARA3 holds, since the run finds its workbook
  // through that parameter. The query below checks the other end of this link.
  const auto file = dir / "run" / "VACATION.XLS";
  EXPECT_NE(out.find("Run input " + file.string() + "\n"), std::string::npos) << out;
  EXPECT_EQ(
      Sql(dir / "urok.db").One("SELECT PARAMETER FROM GLPARA WHERE CODE = 'UROK' AND \"KEY\" = 'PARA3'"),
      "VACATION.XLS");
  // An independent reader opens the workbook. It prints the number of sheets, then from the fourth
  // one (index 3) each row where the first or the twelfth cell is filled, with the row number
  // counted from 1. Numbers are printed with two decimals so that they can be compared with the
  // profile's text.
  const char* script =
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1])\n"
      "s = b.sheet_by_index(3)\n"
      "print(b.nsheets)\n"
      "for r in range(s.nrows):\n"
      "    a, l = s.cell_value(r, 0), s.cell_value(r, 11) if s.ncols > 11 else ''\n"
      "    if a != '' or l != '':\n"
      "        print('%d\\t%s\\t%s' % (r + 1, a, ('%.2f' % l) if isinstance(l, float) else l))\n";
  std::string rows;
  ASSERT_EQ(testsupport::RunProgram({testsupport::kSystemPython, "-c", script, file.string()}, &rows), 0)
      << rows;
  // Makes the same company through the library to get the rows the workbook should hold. Neither
  // call sets a seed, so the comparison relies on the tool and CompanyOptions having the same
  // default.
  gen::CompanyOptions options;
  options.employees = 4;
  options.company = "UROK";
  TempDir again;
  // Begins with the sheet count, the first line that the script prints.
  std::string expected = "4\n";
  std::istringstream lines(gen::MakeCompany(again / "urok.db", options, Schema()).files.at("PARA3"));
  for (std::string line; std::getline(lines, line);) {
    // As typed: a leading apostrophe keeps a text, and the text keeps its blanks.
    const size_t l = line.rfind('\t');
    std::string amount = line.substr(l + 1);
    // The apostrophe marks an amount as text and is not part of the cell's value: a line ending in
    // "'12" is expected back from the workbook as "12". Just the first one is removed.
    if (amount.starts_with("'")) amount.erase(0, 1);
    expected += line.substr(0, l + 1) + amount + "\n";
  }
  EXPECT_EQ(rows, expected);
}

}  // namespace
