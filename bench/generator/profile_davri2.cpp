// Client profile DAVRI2: the generic line writer (GLPARA GLLINE "T") with its line code NONE, the
// company's map code in CHAR2 and journal line numbers in JDTNUM and LINE; and the setup of the two
// month-end accrual journals (Report Type item 1: bonus, 2: leave) with their expected journals, which
// DAVRI1 shares.
#include <algorithm>

#include "client_profiles.h"

namespace gen::detail {
namespace {

// The accrual journals' GL lines.
const std::vector<LineAccount>& AccrualAccounts() {
  static const std::vector<LineAccount> accounts = {
      {"D", "ANLV", "6600", "Accrued annual leave", "P"},
      {"D", "ALCPF", "6610", "CPF on accrued leave", "P"},
      {"C", "ANLV", "2600", "Accrued leave payable", "B"},
      {"D", "ACCB", "6620", "Accrued bonus", "P"},
      {"D", "BCPF", "6630", "CPF on accrued bonus", "P"},
      {"C", "ACCB", "2610", "Accrued bonus payable", "B"},
  };
  return accounts;
}
std::string_view AccrualAccountOf(std::string_view side, std::string_view line) {
  return LineAccountOf(AccrualAccounts(), side, line);
}
// The managers' bonus accrual has a header of its own category.
constexpr std::string_view kManagersBonusAccount = "6621";
constexpr std::string_view kAssignment = "ACCRUAL";

// Provisional bonus months (CODE "CAT" DAY) by category, in hundredths.
const std::map<std::string, int64_t>& BonusMonths() {
  static const std::map<std::string, int64_t> months = {
      {"MGT", 200}, {"EXE", 150}, {"STF", 100}, {"WKR", 50}};
  return months;
}

std::string Year(const CompanyOptions& o) { return o.period.substr(0, 4); }
std::string Month(const CompanyOptions& o) { return o.period.substr(4, 2); }

void Write(sqlite3* db, const CompanyOptions& options) {
  AddGlParameter(db, options, "GLLINE", "GL line layout", "T");
  AddMapCodes(db, {"COM"});
  AddEmpMiscRows(db);  // the generic writer reads every employee's analysis texts
  AddJournalNumberColumn(db);
  Execute(db, "ALTER TABLE GLHEADER ADD COLUMN \"ASSIGNMENT\" CHAR(12) NOT NULL DEFAULT ''");

  // The accrual journals' lines, accounts and headers; the employer CPF rates their CPF lines take.
  AddLineAccounts(db, AccrualAccounts(), 200);
  Execute(db, "UPDATE GLHEADER SET ASSIGNMENT = ? WHERE LINE IN ('ANLV', 'ALCPF', 'ACCB', 'BCPF')",
          {kAssignment});
  Execute(db,
          "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE, ASSIGNMENT) VALUES ('MGT', 'D', ?, "
          "'ACCB', ?)",
          {kManagersBonusAccount, kAssignment});
  AddPlAccount(db, kManagersBonusAccount, "Accrued bonus, management");
  for (const auto& [category, months] : BonusMonths()) {
    Execute(db, "UPDATE CODE SET \"DAY\" = ? WHERE CATEGORY = 'CAT' AND CODE = ?",
            {Cents{months}, std::string_view(category)});
  }
  AddEmployerCpfRates(db, options);

  // Every fourth employee hired in the run's year, on the 15th or the 16th of one of its months up to
  // the run's month; the annual leave still due at the month's end (a quarter-day step, some none), and
  // the month before's balance, which the leave journal must not take.
  const std::string year = Year(options), month = Month(options);
  const int run_month = std::stoi(month);
  Inserter balance(db, "EMP_LVTX", {"FIN_PERIOD", "EMPCODE", "LEAVE_CODE", "YEAR", "MONTH", "TXBALANCE"});
  Rng rng(options.seed * 65537 + 11);
  int i = 0;
  for (const auto& row : ReadRows(db, "SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO")) {
    const std::string_view emp = row[0];
    if (i % 4 == 1) {
      const int hired_month = 1 + (i / 4) % run_month;
      const std::string hired = year + "-" + (hired_month < 10 ? "0" : "") + std::to_string(hired_month) +
                                ((i / 4) % 2 == 0 ? "-15" : "-16");
      Execute(db, "UPDATE EMPLOYEE SET HIRED_DATE = ? WHERE EMP_NO = ?", {std::string_view(hired), emp});
    }
    const int64_t due = i % 10 == 4 ? 0 : rng.Between(1, 120) * 25;
    balance.Row(
        {std::string_view(year), emp, "ANNU", std::string_view(year), std::string_view(month), Cents{due}});
    if (run_month > 1) {
      const std::string before = (run_month <= 10 ? "0" : "") + std::to_string(run_month - 1);
      balance.Row({std::string_view(year), emp, "ANNU", std::string_view(year), std::string_view(before),
                   Cents{due + 100}});
    }
    ++i;
  }
}

struct AccrualEmployee {
  std::string category, salary, week, hired;
  int64_t cpf_rate = 0;  // hundredths of a percent
};

// The run user's employees still employed at the month's end.
std::map<std::string, AccrualEmployee> AccrualEmployees(sqlite3* db, const CompanyOptions& options) {
  const std::string month_end = PeriodDate(options.period, 0);
  std::map<std::string, AccrualEmployee> employees;
  for (const auto& row :
       ReadRows(db,
                "SELECT EMPLOYEE.EMP_NO, EMPSERV.USERID, EMPSERV.CATEGORY, EMPLOYEE.NEW_SALARY, "
                "EMPLOYEE.DAY_WORK_PERWEEK, EMPLOYEE.HIRED_DATE, EMPLOYEE.TERMINATION_DATE, "
                "EMPLOYEE.DOB, EMPLOYEE.FUND_LEVY FROM EMPLOYEE, EMPSERV "
                "WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO")) {
    if (row[1] != options.user || (!row[6].empty() && row[6].substr(0, 10) <= month_end)) continue;
    employees[row[0]] = {row[2], row[3], row[4], row[5].substr(0, 10),
                         row[8] == "CLASS1" ? EmployerCpfRate(row[7], options.period) : 0};
  }
  return employees;
}

// The employer CPF on an amount in cents: whole dollars, rounded.
int64_t EmployerCpfCents(int64_t amount, int64_t rate) { return RoundDiv(amount * rate, 1000000) * 100; }

// Debit the accrual and its CPF on their lines' accounts, credit their sum.
void Accrue(Movements& m, std::string_view accrual_account, std::string_view cpf_line,
            std::string_view credit_line, int64_t accrual, int64_t rate) {
  const int64_t cpf = EmployerCpfCents(accrual, rate);
  m[std::string(accrual_account)] += accrual;
  if (cpf != 0) m[std::string(AccrualAccountOf("D", cpf_line))] += cpf;
  m[std::string(AccrualAccountOf("C", credit_line))] -= accrual + cpf;
}

void ReportJournals(sqlite3* db, const CompanyOptions& options, std::map<int, Movements>& journals) {
  const auto employees = AccrualEmployees(db, options);
  const std::string year = Year(options), month = Month(options);
  const int run_year = std::stoi(year), run_month = std::stoi(month);
  // 1: the bonus earned so far in the year, B x salary x S / 12 with S the months served up to the run's
  // month (a hire after the 15th counts from the next month).
  const std::string month_end = PeriodDate(options.period, 0);
  for (const auto& [emp, e] : employees) {
    if (e.hired > month_end) continue;
    int64_t served = run_month;
    if (std::stoi(e.hired.substr(0, 4)) == run_year) {
      const int hired_month = std::stoi(e.hired.substr(5, 2));
      const int in_year = std::stoi(e.hired.substr(8, 2)) <= 15 ? 13 - hired_month : 12 - hired_month;
      served = std::max(0, run_month - (12 - in_year));
    }
    const int64_t bonus = RoundDiv(BonusMonths().at(e.category) * Hundredths(e.salary) * served, 1200);
    if (bonus == 0) continue;
    Accrue(journals[1], e.category == "MGT" ? kManagersBonusAccount : AccrualAccountOf("D", "ACCB"), "BCPF",
           "ACCB", bonus, e.cpf_rate);
  }
  // 2: the annual leave still due at the month's end at the daily rate.
  for (const auto& row :
       ReadRows(db, "SELECT EMPCODE, \"YEAR\", \"MONTH\", LEAVE_CODE, TXBALANCE FROM EMP_LVTX")) {
    const auto e = employees.find(row[0]);
    if (row[1] != year || row[2] != month || row[3] != "ANNU" || e == employees.end()) continue;
    const int64_t value =
        RoundDiv(DailyRateCents(e->second.salary, e->second.week) * Hundredths(row[4]), 100);
    if (value != 0)
      Accrue(journals[2], AccrualAccountOf("D", "ANLV"), "ALCPF", "ANLV", value, e->second.cpf_rate);
  }
}

}  // namespace

const ClientProfile& Davri2Profile() {
  static const ClientProfile profile{"DAVRI2", Write, nullptr, nullptr, ReportJournals};
  return profile;
}

}  // namespace gen::detail
