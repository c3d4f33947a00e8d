// The one table of client profiles and the pieces they share.
#include "client_profiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <sqlite3.h>

#include "platform/db/connection.h"

namespace gen::detail {

// Gathers the client profiles in one list, finds one by company code, and supplies the steps with
// which a generated payroll database is shaped and its expected postings worked out. Some helpers
// add columns, accounts, runs or claims through SQL; others read the stored rows back and compute
// what they should lead to. Money and percentages are handled as whole hundredths in int64_t, with
// Hundredths turning column text into that form. A step that reads rows, such as the bonus runs or
// the CPF rates, needs those rows to be in the database already.
const std::vector<const ClientProfile*>& ClientProfiles() {
  // The list stores addresses of what the profile functions return by reference and owns none of
  // them. It is built on the first call.
  static const std::vector<const ClientProfile*> profiles = {
      &GanderoProfile(), &PortivanProfile(), &FolbatProfile(),  &JevProfile(),     &Davri2Profile(),
      &CpfDistProfile(), &BoltarProfile(),   &VuntProfile(),    &PuvaneProfile(),  &VobProfile(),
      &KlombProfile(),   &DremosProfile(),   &GruvitProfile(),  &VortProfile(),    &OlukProfile(),
      &TukProfile(),     &Vort2Profile(),    &BuskaleProfile(), &DulmarProfile(),  &QiProfile(),
      &UrokProfile(),    &DrumonProfile(),   &LupProfile(),     &BamiltoProfile(), &Jov2Profile(),
      &JibProfile(),     &KyProfile(),       &KafProfile(),     &KestolProfile(),  &TorveliProfile(),
      &GrenoProfile(),   &U3oProfile(),      &KaldoraProfile(), &SlemProfile(),    &DetailProfile(),
      &YuProfile(),      &TozProfile(),      &Davri1Profile(),  &Valdru2Profile()};
  return profiles;
}

// The code must match exactly, including case. An unknown company gives nullptr, which the caller
// has to test.
const ClientProfile* FindClientProfile(std::string_view company) {
  const auto& profiles = ClientProfiles();
  const auto found = std::find_if(profiles.begin(), profiles.end(),
                                  [&](const ClientProfile* p) { return p->code == company; });
  return found == profiles.end() ? nullptr : *found;
}

// Gives the parameter the next ID within its company: after IDs 1 to 3 it gets 4, and the first
// one gets 1. MAX without GROUP BY yields one row even when the company has none, so the insert
// still takes place. The company is bound twice, as the stored CODE and as the filter.
void AddGlParameter(sqlite3* db, const CompanyOptions& options, std::string_view key, std::string_view desc,
                    std::string_view value) {
  Execute(db,
          "INSERT INTO GLPARA (CODE, ID, \"KEY\", \"DESC\", PARAMETER) "
          "SELECT ?, COALESCE(MAX(ID), 0) + 1, ?, ?, ? FROM GLPARA WHERE CODE = ?",
          {std::string_view(options.company), key, desc, value, std::string_view(options.company)});
}

// Run this once per database, since SQLite rejects a column that exists already. It also refuses
// to add a NOT NULL column without a non-null default, hence the empty string.
void AddCompanyTaxColumns(sqlite3* db) {
  for (const char* table : {"GLCOST", "GLCOST2"}) {
    const std::string t(table);
    Execute(db, "ALTER TABLE " + t + " ADD COLUMN \"COMPANY\" CHAR(8) NOT NULL DEFAULT ''");
    Execute(db, "ALTER TABLE " + t + " ADD COLUMN \"TAXCODE\" CHAR(4) NOT NULL DEFAULT ''");
  }
  Execute(
      db,
      "CREATE INDEX \"GLCOST.DEBIT_CREDIT+COST_CENTRE+GLCODE+CHAR1+CHAR2+GLLINE+COMPANY+TAXCODE\" ON GLCOST "
      "(DEBIT_CREDIT, COST_CENTRE, GLCODE, CHAR1, CHAR2, GLLINE, COMPANY, TAXCODE)");
}

void AddJournalNumberColumn(sqlite3* db) {
  Execute(db, "ALTER TABLE GLCOST ADD COLUMN \"JDTNUM\" INTEGER NOT NULL DEFAULT 0");
}

void AddAnalysisTextColumns(sqlite3* db) {
  for (const char* table : {"GLCOST", "GLCOST2"}) {
    const std::string t(table);
    Execute(db, "ALTER TABLE " + t + " ADD COLUMN \"POSTINGKEY\" CHAR(4) NOT NULL DEFAULT ''");
    Execute(db, "ALTER TABLE " + t + " ADD COLUMN \"ITEMTEXT\" CHAR(50) NOT NULL DEFAULT ''");
    Execute(db, "ALTER TABLE " + t + " ADD COLUMN \"ASSIGNMENT\" CHAR(30) NOT NULL DEFAULT ''");
  }
}

// Copies the employee's rows in five tables under a new number. Going through a temporary table
// lets the key be changed without naming the other columns, and SELECT * keeps them in table order
// for the insert back. Rows in other tables, such as P_DTRXAW, are not copied. An unknown source
// employee copies nothing.
void CopyEmployee(sqlite3* db, std::string_view from, std::string_view to) {
  for (const auto& [table, column] :
       std::vector<std::pair<std::string, std::string>>{{"EMPLOYEE", "EMP_NO"},
                                                        {"EMPSERV", "EMP_NO"},
                                                        {"P_HTRX", "EMPCODE"},
                                                        {"COSTCTR", "EMPCODE"},
                                                        {"EMP_BNK", "EMP_CODE"}}) {
    Execute(db, "CREATE TEMP TABLE EMPLOYEE_COPY AS SELECT * FROM " + table + " WHERE " + column + " = ?",
            {from});
    Execute(db, "UPDATE EMPLOYEE_COPY SET " + column + " = ?", {to});
    Execute(db, "INSERT INTO " + table + " SELECT * FROM EMPLOYEE_COPY");
    // The next table reuses this name, so the copy has to go first.
    Execute(db, "DROP TABLE EMPLOYEE_COPY");
  }
}

void AddEmpMiscRows(sqlite3* db) {
  Execute(db, "INSERT INTO EMPMISC (EMP_NO) SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO");
}

// The map code is the first letter of the category followed by up to seven characters of the code,
// so it never exceeds eight. Category DEP with code DEP12 gives DDEP12. Codes that agree in their
// first seven characters share a map code within the category.
void AddMapCodes(sqlite3* db, const std::vector<std::string_view>& categories) {
  for (std::string_view category : categories) {
    Execute(db, "UPDATE CODE SET MAPCODE = SUBSTR(CATEGORY, 1, 1) || SUBSTR(CODE, 1, 7) WHERE CATEGORY = ?",
            {category});
  }
}

void AddProjectDepartments(sqlite3* db) {
  Execute(db, "UPDATE CODE SET \"DESC\" = 'PRJ-DIV-LOC-' || SUBSTR(CODE, 1, 8) WHERE CATEGORY = 'DEP'");
}

void AddPlAccount(sqlite3* db, std::string_view glcode, std::string_view description) {
  Execute(db, "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, SEQ, CONTROL) VALUES (?, ?, 'P', 900, 'N')",
          {glcode, description});
}

// Debits are positive and credits negative in the movements, and the sum over all accounts is the
// same before and after the move.
void MoveExpected(Movements& movements, std::string_view from, std::string_view to, int64_t amount) {
  movements[std::string(from)] -= amount;
  movements[std::string(to)] += amount;
}

// Each entry yields a line, a header that ties the line to its account, and the account itself.
// Sequence numbers follow the order of the list: starting at 100, three entries get 100, 101 and
// 102.
void AddLineAccounts(sqlite3* db, const std::vector<LineAccount>& accounts, int64_t first_seq) {
  int64_t seq = first_seq;
  for (const LineAccount& a : accounts) {
    Execute(db, "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\", SEQNO) VALUES (?, ?, ?, ?)",
            {a.side, a.line, a.description, seq++});
    Execute(db, "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('NONE', ?, ?, ?)",
            {a.side, a.glcode, a.line});
    Execute(db, "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, SEQ, CONTROL) VALUES (?, ?, ?, 900, 'N')",
            {a.glcode, a.description, a.type});
  }
}

std::string_view LineAccountOf(const std::vector<LineAccount>& accounts, std::string_view side,
                               std::string_view line) {
  for (const LineAccount& a : accounts) {
    if (a.side == side && a.line == line) return a.glcode;
  }
  // Throws instead of returning an empty account, so a line missing from a profile's list stops
  // the run rather than leading to wrong expected figures.
  throw std::logic_error("client profile: no account for line " + std::string(line));
}

void AddCpfSplitAccount(sqlite3* db, std::string_view line, std::string_view glcode,
                        std::string_view description) {
  AddPlAccount(db, glcode, description);
  Execute(db, "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('CST', 'D', ?, ?)",
          {glcode, line});
}

// The old rows for the credit line are deleted first, so that TOTAL_CPF is its only source.
// Calling it again leaves the same single row.
void MapCpfCreditThroughTotal(sqlite3* db) {
  Execute(db, "DELETE FROM GLBODY WHERE DEBIT_CREDIT = 'C' AND LINE = 'CPF'");
  Execute(db, "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('C', 'CPF', 'TOTAL_CPF')");
}

// Adds a bonus run B and a commission run S for some employees paid in the regular run E, together
// with the allowance, account and line that the bonus needs. The regular P_HTRX rows must be there
// before the call.
void AddBonusRuns(sqlite3* db, const CompanyOptions& options) {
  const std::string year = options.period.substr(0, 4);
  Execute(db,
          "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\", IS_FUND, GL_IDENTIFIER, PAYCODE) "
          "VALUES ('BONUS', ?, 'Annual bonus', 'A', '+', 'BONUS')",
          {std::string_view(year)});
  AddPlAccount(db, "6150", "Bonus");
  Execute(db,
          "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\", HEADER, ITEMTEXT, SEQNO) "
          "VALUES ('D', 'BON', 'Bonus', 'Payroll', 'Bonus', 90)");
  Execute(db, "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('D', 'BON', 'BONUS')");
  Execute(db,
          "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('NONE', 'D', '6150', 'BON')");
  MapCpfCreditThroughTotal(db);

  Inserter header(db, "P_HTRX",
                  {"PERIOD", "CYCLE", "EMPCODE", "GROSS_WAGE", "CPF_WAGE", "CPFEMPEE", "CPFEMPER",
                   "TOTAL_CPF", "TOTAL_ALLOWANCE", "NETT_WAGE", "BANKAMT"});
  Inserter item(db, "P_DTRXAW", {"EMPCODE", "PERIOD", "CYCLE", "ALLW_DED_CODE", "NO", "AMOUNT"});
  Inserter ytd(db, "YTDEMPL",
               {"EMPCODE", "PERIOD", "CYCLE", "EMPLOYEECPF", "EMPLOYERCPF", "CPFAWWAGE", "ACTUAL_AW_PAID"});
  // Amounts are drawn only for runs that are added, so changing the conditions below also changes
  // the amounts drawn for later employees.
  Rng rng(options.seed * 7919 + 17);
  int payer = 0;
  // ReadRows returns the complete result before the loop starts, so the runs inserted below are
  // not visited themselves.
  for (const auto& row :
       ReadRows(db,
                "SELECT EMPCODE, PERIOD, CYCLE, CPFEMPER, BANKAMT, CASHAMT, CHEQAMT FROM P_HTRX "
                "ORDER BY EMPCODE")) {
    // Keeps employees of the period's E run who have employer CPF and are paid by bank only, with
    // no cash or cheque part.
    if (row[1] != options.period || row[2] != "E" || Hundredths(row[3]) <= 0 || Hundredths(row[4]) <= 0 ||
        Hundredths(row[5]) != 0 || Hundredths(row[6]) != 0) {
      continue;
    }
    const std::string_view emp = row[0];
    const std::string_view period = options.period;
    const auto add_run = [&](std::string_view run, std::string_view code, int64_t amount) {
      // Employer CPF is 17 percent rounded to a whole dollar, halves up, and employee CPF is 20
      // percent cut to a whole dollar. For 650.00 the employer share is 110.50, which becomes
      // 111.00, and the employee share is 130.00. The employee share is stored negative in
      // CPFEMPEE but counts as positive in TOTAL_CPF, here 241.00, and the net pay is 520.00.
      const int64_t employer = (amount * 17 + 5000) / 10000 * 100;
      const int64_t employee = amount * 20 / 10000 * 100;
      header.Row({period, run, emp, Cents{amount}, Cents{amount}, Cents{-employee}, Cents{employer},
                  Cents{employee + employer}, Cents{amount}, Cents{amount - employee},
                  Cents{amount - employee}});
      item.Row({emp, period, run, code, int64_t{1}, Cents{amount}});
      // Only the bonus counts as additional wage in the YTD row; a commission stores zero in both
      // of those columns.
      const bool additional = code == "BONUS";
      ytd.Row({emp, period, run, Cents{employee}, Cents{employer}, Cents{additional ? amount : 0},
               Cents{additional ? amount : 0}});
    };
    // The pattern repeats every six payers: the first gets both runs, the third and fifth the
    // bonus, the fourth the commission, and the second and sixth neither. The factors are in
    // cents, so 5 times 10000 is a bonus of 500.00.
    if (payer % 2 == 0) add_run("B", "BONUS", rng.Between(5, 40) * 10000);
    if (payer % 3 == 0) add_run("S", "COMM", rng.Between(2, 30) * 5000);
    ++payer;
  }
}

void ExpectBonusRuns(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  for (const auto& row : ReadRows(db, "SELECT PERIOD, CYCLE, NETT_WAGE, TOTAL_CPF, CPFEMPER FROM P_HTRX")) {
    if (row[0] != options.period || (row[1] != "B" && row[1] != "S")) continue;
    movements["2100"] -= Hundredths(row[2]);
    movements["2200"] -= Hundredths(row[3]);
    movements["6200"] += Hundredths(row[4]);
  }
  for (const auto& row : ReadRows(db, "SELECT PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT FROM P_DTRXAW")) {
    if (row[0] != options.period || (row[1] != "B" && row[1] != "S")) continue;
    movements[row[2] == "BONUS" ? "6150" : "6140"] += Hundredths(row[3]);
  }
}

// Adds up both runs of an employee. Someone without a bonus or commission run has no entry, rather
// than a zero.
std::map<std::string, int64_t> BonusRunsEmployerCpf(sqlite3* db, const CompanyOptions& options) {
  std::map<std::string, int64_t> cpf;
  for (const auto& row : ReadRows(db, "SELECT EMPCODE, PERIOD, CYCLE, CPFEMPER FROM P_HTRX")) {
    if (row[1] == options.period && (row[2] == "B" || row[2] == "S")) cpf[row[0]] += Hundredths(row[3]);
  }
  return cpf;
}

// Replaces each claim by `parts` rows whose amounts add up to the employer amount and GST it had;
// `parts` must be at least 1. The source row stays as part 0 and takes the remainder: 100.00 in
// three parts gives two copies of 33.33 and leaves 33.34. CLAIM_AMOUNT is set to the same share as
// EMPLOYER_AMOUNT.
void SplitClaims(sqlite3* db, size_t parts, std::string_view column,
                 const std::function<std::optional<std::string>(size_t claim, size_t part)>& value) {
  // The claims are listed before anything is inserted, so the new copies are not split again.
  const auto claims = ReadRows(db, "SELECT ROWID, EMPLOYER_AMOUNT, GST_AMOUNT FROM MEDICAL ORDER BY ROWID");
  const std::string set =
      "UPDATE MEDICAL SET CLAIM_AMOUNT = ?, EMPLOYER_AMOUNT = ?, GST_AMOUNT = ? WHERE ROWID = ?";
  const std::string mark = "UPDATE MEDICAL SET \"" + std::string(column) + "\" = ? WHERE ROWID = ?";
  for (size_t i = 0; i < claims.size(); ++i) {
    const int64_t rowid = std::stoll(claims[i][0]);
    const int64_t amount = Hundredths(claims[i][1]);
    const int64_t gst = Hundredths(claims[i][2]);
    const int64_t part_amount = amount / static_cast<int64_t>(parts);
    const int64_t part_gst = gst / static_cast<int64_t>(parts);
    for (size_t p = 1; p < parts; ++p) {
      Execute(db, "INSERT INTO MEDICAL SELECT * FROM MEDICAL WHERE ROWID = ?", {rowid});
      // Has to be read straight after the insert, as it is the only handle on the new copy.
      const int64_t copy = sqlite3_last_insert_rowid(db);
      Execute(db, set, {Cents{part_amount}, Cents{part_amount}, Cents{part_gst}, copy});
      if (const auto v = value(i, p)) Execute(db, mark, {std::string_view(*v), copy});
    }
    const int64_t rest = amount - part_amount * static_cast<int64_t>(parts - 1);
    Execute(db, set,
            {Cents{rest}, Cents{rest}, Cents{gst - part_gst * static_cast<int64_t>(parts - 1)}, rowid});
    // Part 0 is marked last, so the copies are taken while the column still holds its old value. A
    // part for which `value` returns nothing keeps that old value.
    if (const auto v = value(i, 0)) Execute(db, mark, {std::string_view(*v), rowid});
  }
}

namespace {

// Employer rates of CPF class "S" by age band (an upper bound of 0 is open), the same in every CPF year a
// period can fall in (2016 for every period from 2015 on).
constexpr std::string_view kCpfYears[] = {"2012", "2013", "2014", "2015", "2016"};
struct RateBand {
  std::string_view type;
  int64_t from;  // years
  int64_t to;
  int64_t rate;  // hundredths of a percent
};
// Neighbouring bands share a bound, and the search takes the first that fits, so their order
// decides who gets 55, 60 and 65.
const std::vector<RateBand>& RateBands() {
  static const std::vector<RateBand> bands = {
      {"1", 0, 55, 1700}, {"2", 55, 60, 1300}, {"3", 60, 65, 900}, {"4", 65, 0, 750}};
  return bands;
}

// Age in years to two decimals from the months between birth and the period, halves away from zero.
int64_t AgeHundredths(const std::string& dob, const std::string& period) {
  // The period is written YYYYMM and the birth date has its month at position 5, after a
  // separator. The day of birth plays no part.
  const int64_t months = std::stoll(period.substr(0, 4)) * 12 + std::stoll(period.substr(4, 2)) -
                         (std::stoll(dob.substr(0, 4)) * 12 + std::stoll(dob.substr(5, 2)));
  const int64_t scaled = months * 100;
  // Integer division drops the fraction, and the remainder decides whether to add one. For 665
  // months, 66500 / 12 is 5541 with remainder 8, which rounds to 5542, or 55.42 years. Negative
  // ages are rounded by the same rule, away from zero.
  return scaled / 12 + (2 * std::llabs(scaled % 12) >= 12 ? (scaled < 0 ? -1 : 1) : 0);
}

}  // namespace

// Reads the payers from P_HTRX, so it has to run after the period's pay rows are stored. It writes
// the same four bands for each of the five years, 20 rows in all.
void AddEmployerCpfRates(sqlite3* db, const CompanyOptions& options) {
  // The CPF payers are citizens of class "S"; the others find no class and no rate.
  Execute(db,
          "UPDATE EMPLOYEE SET FUND_LEVY = 'CLASS1' WHERE EMP_NO IN "
          "(SELECT EMPCODE FROM P_HTRX WHERE PERIOD = ? AND CPFEMPER > 0)",
          {std::string_view(options.period)});
  for (const std::string_view year : kCpfYears) {
    for (const RateBand& band : RateBands()) {
      Execute(db,
              "INSERT INTO CPFNEW2 (\"YEAR\", CPF_CAT, CPF_AGE_TYPE, Age_from, Age_to, S5_ER_OW) "
              "VALUES (?, 'S', ?, ?, ?, ?)",
              {year, band.type, band.from, band.to, Cents{band.rate}});
    }
  }
}

// Expected rate in hundredths of a percent, taken from the same bands that AddEmployerCpfRates
// stores. An age of exactly 55.00 still gets 1700, while 55.08 gets 1300. A birth date after the
// period matches no band and gives 0.
int64_t EmployerCpfRate(const std::string& dob, const std::string& period) {
  const int64_t age = AgeHundredths(dob, period);
  for (const RateBand& band : RateBands()) {
    if (age >= band.from * 100 && (band.to == 0 || age <= band.to * 100)) return band.rate;
  }
  return 0;
}

// Rounds up from a fraction of 0.495 instead of 0.5: 199 / 400 is 0.4975 and gives 1. It expects a
// non-negative a and a positive b; with a negative a the result is merely cut towards zero.
int64_t RoundDiv(int64_t a, int64_t b) {
  const int64_t q = a / b, r = a % b;
  return q + (r * 1000 >= 495 * b ? 1 : 0);
}

// Twelve monthly salaries spread over 52 weeks of working days. The days are scaled by ten so that
// half days such as 5.5 stay whole, and the salary by 120 to match. A salary of 3000.00 at 5 days
// gives 36000000 / 2600, or 138.46. Zero days give -1, which cannot be mistaken for a rate of
// zero.
int64_t DailyRateCents(const std::string& monthly_salary, const std::string& days_per_week) {
  const int64_t week = std::llround(std::stod(days_per_week) * 10);
  return week == 0 ? -1 : RoundDiv(Hundredths(monthly_salary) * 120, week * 52);
}

// Returns the whole result as text, so callers may change the tables while looping over it. NULL
// and an empty string both come back as "". Any SQL error is thrown with the statement in the
// message.
std::vector<std::vector<std::string>> ReadRows(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const std::string text(sql);
  if (sqlite3_prepare_v2(db, text.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    throw db::Error(std::string(sqlite3_errmsg(db)) + " [SQL: " + text + "]");
  }
  std::vector<std::vector<std::string>> rows;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const auto* value = sqlite3_column_text(stmt, i);
      row.emplace_back(value == nullptr ? "" : reinterpret_cast<const char*>(value));
    }
  }
  // Finalized before the check, so a failing query does not leave its statement open when it
  // throws.
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) throw db::Error(std::string(sqlite3_errmsg(db)) + " [SQL: " + text + "]");
  return rows;
}

// Empty text, which is also how ReadRows reports NULL, counts as zero. Rounding is needed because
// 1.15 * 100 falls just below 115 in binary and would be cut to 114.
int64_t Hundredths(const std::string& text) { return text.empty() ? 0 : std::llround(std::stod(text) * 100); }

// Percentages are kept in hundredths, so 33.33 becomes 3333. The sort by cost centre matters,
// because SplitCents gives the remainder to the last one. Employees without rows for the period
// have no entry.
std::map<std::string, std::vector<int64_t>> CostCentrePercents(sqlite3* db, const std::string& period) {
  std::map<std::string, std::vector<int64_t>> percents;
  for (const auto& row :
       ReadRows(db, "SELECT EMPCODE, PERIOD, PERCENT FROM COSTCTR ORDER BY EMPCODE, COST_CENTRE")) {
    if (row[1] == period) percents[row[0]].push_back(Hundredths(row[2]));
  }
  return percents;
}

// The shares always add up to the amount, because the last one takes whatever is left and its own
// percentage is not read. 10.00 over 33.33, 33.33 and 33.34 percent gives 3.33, 3.33 and 3.34. An
// empty list returns no shares.
std::vector<int64_t> SplitCents(int64_t amount, const std::vector<int64_t>& percents) {
  std::vector<int64_t> shares;
  int64_t posted = 0;
  for (size_t i = 0; i < percents.size(); ++i) {
    int64_t share = amount - posted;
    if (i + 1 < percents.size()) {
      const int64_t scaled = amount * percents[i];  // ten-thousandths of a cent
      // A fraction of 0.495 cent or more rounds up, as in RoundDiv, so 1 cent at 49.50 percent
      // becomes a whole cent. Rounding the absolute value makes a negative amount split like the
      // positive one.
      const int64_t whole = std::llabs(scaled) / 10000 + (std::llabs(scaled) % 10000 >= 4950 ? 1 : 0);
      share = scaled < 0 ? -whole : whole;
    }
    posted += share;
    shares.push_back(share);
  }
  return shares;
}

// The sign is written separately because -5 / 100 is 0 and would lose it; -5 gives -0.05.
std::string CentsText(int64_t cents) {
  const int64_t v = std::llabs(cents);
  return std::string(cents < 0 ? "-" : "") + std::to_string(v / 100) + "." + (v % 100 < 10 ? "0" : "") +
         std::to_string(v % 100);
}

void AddStaffClaims(sqlite3* db, const CompanyOptions& options) {
  static const std::vector<std::string_view> kCodes = {"GP", "DENTAL", "SPEC"};
  Inserter claim(db, "MEDICAL",
                 {"EMPCODE", "MEDICAL_CODE", "MEDICAL_DATE", "DATE_SERIALNUM", "COST_CENTRE", "TRANS_NO",
                  "CLAIM_AMOUNT", "EMPLOYER_AMOUNT", "GST_AMOUNT", "GSTRATE", "REMARK", "CLAIM_APPROVED",
                  "APPROVED_DATE", "PERIOD_TO_TRANSFER", "CYCLE", "PAYPERIOD", "PAYCYCLE", "CYEAR"});
  const std::string claim_date = PeriodDate(options.period, 10);
  const std::string approved = PeriodDate(options.period, 25);
  const std::string year = options.period.substr(0, 4);
  int64_t n = 0;
  for (const auto& row : ReadRows(db, "SELECT EMP_NO, COST_CENTRE_CODE FROM EMPLOYEE ORDER BY EMP_NO")) {
    // Each employee's claim is 3.17 more than the one before, starting at 50.00, which makes a
    // swapped or missing claim visible in the totals.
    const int64_t amount = 5000 + n * 317;  // cents, GST included
    // Takes the tax out of an amount that includes it: 9/109 of 50.00 is 4.13, with half the
    // divisor added to round to the nearest cent. The 9 must agree with the 9.00 stored as
    // GSTRATE.
    const int64_t gst = (amount * 9 + 109 / 2) / 109;
    const std::string trans = "CLX" + std::to_string(1000 + n);
    claim.Row({std::string_view(row[0]), kCodes[static_cast<size_t>(n % 3)], std::string_view(claim_date),
               int64_t{2}, std::string_view(row[1]), std::string_view(trans), Cents{amount}, Cents{amount},
               Cents{gst}, Cents{900}, "", int64_t{1}, std::string_view(approved),
               std::string_view(options.period), "E", std::string_view(options.period), "E",
               std::string_view(year)});
    ++n;
  }
}

// Joins the lines as in "C 2100 -12.05|D 6200 12.05". The map keeps its keys sorted, so equal
// contents give equal text whatever order they were added in.
std::string SideAccountText(const std::map<std::pair<std::string, std::string>, int64_t>& lines) {
  std::string text;
  for (const auto& [key, cents] : lines) {
    text += (text.empty() ? "" : "|") + key.first + " " + key.second + " " + CentsText(cents);
  }
  return text;
}

int64_t WholeDollarsCents(int64_t a, int64_t b, int64_t c) {
  if (c == 0) throw std::logic_error("WholeDollarsCents: division by zero");
  // The product is taken in 128 bits, since two int64_t factors can overflow 64. Dividing by a
  // further 100 cuts cents to whole dollars towards zero: 1234.56 times 1/2 is 617.28 and returns
  // 61700.
  const __int128 dollars = static_cast<__int128>(a) * b / (static_cast<__int128>(c) * 100);
  return static_cast<int64_t>(dollars) * 100;
}

}  // namespace gen::detail
