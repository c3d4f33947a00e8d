// Times the GL general build per employee on generated companies against the fair lower bound: the same
// postings (pay items, pay totals, CPF, net pay, claims) made by one set-based statement per kind, with
// statistics so the planner drives the joins from the payroll rows. The lower bound's account totals are
// checked against the journal the build wrote.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <sqlite3.h>

#include "company_gen.h"
#include "gl_build_run.h"
#include "glengine/core/mapping.h"
#include "platform/db/connection.h"

namespace {

// The rows of one pay run that the run user may see; every kind starts from here.
constexpr const char* kRunEmployees =
    "RUN AS (SELECT H.* FROM P_HTRX H JOIN EMPSERV S ON S.EMP_NO = H.EMPCODE AND S.USERID = :USER "
    "WHERE H.PERIOD = :PERIOD AND H.CYCLE = :CYCLE)";

// Amounts already split by the employees' cost-centre shares and summed per (item, cost centre), posted
// on each item's line: (account, cost centre, amount with debits positive). Summing per cost centre
// before the mapping keeps the rows the mapping sees to a few hundred.
std::string PostByLine(const std::string& by_centre) {
  return "WITH " + std::string(kRunEmployees) + ", BY_CENTRE(ITEM, COST_CENTRE, AMOUNT) AS (" + by_centre +
         ") SELECT G.GLCODE, X.COST_CENTRE, SUM(CASE B.DEBIT_CREDIT WHEN 'D' THEN 1 ELSE -1 END * X.AMOUNT) "
         "FROM BY_CENTRE X JOIN GLBODY B ON B.ALLOW_DED_CODE = X.ITEM "
         "JOIN GLHEADER G ON G.DEBIT_CREDIT = B.DEBIT_CREDIT AND G.\"LINE\" = B.\"LINE\" AND G.CATEGORY = "
         "'NONE' "
         "GROUP BY G.GLCODE, X.COST_CENTRE";
}

// The employee's share of a cost centre, as a factor.
constexpr const char* kShare = " * C.PERCENT / 100";
constexpr const char* kShares = " JOIN COSTCTR C ON C.EMPCODE = R.EMPCODE AND C.PERIOD = :PERIOD";

// Pay totals kept on the pay header (item, expression of the header row R): every column summed per cost
// centre in one pass, then one row per item and cost centre.
std::string HeaderColumns(const std::vector<std::pair<const char*, const char*>>& columns) {
  std::string items, sums, pick;
  for (size_t i = 0; i < columns.size(); ++i) {
    std::string column("A");
    column += std::to_string(i);
    const std::string item = columns[i].first;
    if (i > 0) items += ", ";
    items.append("('").append(item).append("')");
    sums.append(", SUM(").append(columns[i].second).append(kShare).append(") AS ").append(column);
    pick.append(" WHEN '").append(item).append("' THEN S.").append(column);
  }
  return "SELECT I.ITEM, S.COST_CENTRE, CASE I.ITEM" + pick + " END FROM (SELECT C.COST_CENTRE" + sums +
         " FROM RUN R" + kShares + " GROUP BY C.COST_CENTRE) S, (SELECT column1 AS ITEM FROM (VALUES " +
         items + ")) I";
}

struct Kind {
  const char* name;
  std::string sql;
};

// Approved claims of the run: the claims posting takes their employer part, by the columns given.
std::string Claims(const std::string& by, bool join_run) {
  return "SELECT M.EMPCODE, M.ALLW_DED_CODE AS ITEM, " + by +
         " SUM(M.EMPLOYER_AMOUNT) AS ERAMT, SUM(M.GST_AMOUNT) AS GST FROM MEDICAL M " +
         (join_run ? "JOIN RUN R ON R.EMPCODE = M.EMPCODE " : "") +
         "WHERE M.PAYPERIOD = :PERIOD AND M.PAYCYCLE = :CYCLE AND M.CLAIM_APPROVED = 1 AND M.HOLD_PAYMENT <> "
         "'Y' "
         "GROUP BY " +
         by + " M.EMPCODE, M.ALLW_DED_CODE";
}

std::vector<Kind> LowerBoundKinds() {
  return {
      // Pay items (one row per employee, run and item); funds post their absolute value; a claimed item
      // keeps what the claims posting does not take (the claims are joined to rows of the run already).
      {"pay items",
       PostByLine(
           "SELECT D.ALLW_DED_CODE, C.COST_CENTRE, SUM(CASE WHEN D.ALLW_DED_CODE IN "
           "('COMC','CDAC','SINDA','MOSQ','EUCF') THEN ABS(D.AMOUNT) ELSE D.AMOUNT - COALESCE(M.ERAMT, 0) "
           "END" +
           std::string(kShare) + ") FROM P_DTRXAW D JOIN RUN R ON R.EMPCODE = D.EMPCODE" + kShares +
           " LEFT JOIN (" + Claims("", false) +
           ") M ON M.EMPCODE = D.EMPCODE AND M.ITEM = D.ALLW_DED_CODE "
           "WHERE D.PERIOD = :PERIOD AND D.CYCLE = :CYCLE GROUP BY D.ALLW_DED_CODE, C.COST_CENTRE")},
      {"pay totals", PostByLine(HeaderColumns({{"BASIC", "R.BASIC"},
                                               {"TOTAL_NPL", "R.TOTAL_NPL"},
                                               {"OTAMT", "R.OTAMT"},
                                               {"SHIFTAMT", "R.SHIFTAMT"},
                                               {"RESTAMT", "R.RESTAMT"},
                                               {"SDF", "R.SDF"},
                                               {"FWL", "R.FWL"},
                                               {"ANLV_BAL", "R.ANLV_BAL"}}))},
      {"CPF", PostByLine(HeaderColumns({{"CPFEMPER", "R.CPFEMPER"}, {"CPFEMPEE", "ABS(R.CPFEMPEE)"}}))},
      {"net pay", PostByLine(HeaderColumns(
                      {{"NETT_WAGE", "R.BANKAMT"}, {"NETT_CHEQ", "R.CHEQAMT"}, {"NETT_CASH", "R.CASHAMT"}}))},
      // Claims: the employer part net of GST on the item's account (header of the run's category key),
      // the GST on the GST account, by the claim's cost centre.
      {"claims",
       "WITH " + std::string(kRunEmployees) + ", CLAIMS AS (" + Claims("M.COST_CENTRE,", true) +
           ") SELECT G.GLCODE, M.COST_CENTRE, SUM(CASE B.DEBIT_CREDIT WHEN 'D' THEN 1 ELSE -1 END * "
           "(M.ERAMT - M.GST)) FROM CLAIMS M JOIN GLBODY B ON B.ALLOW_DED_CODE = M.ITEM "
           "JOIN GLHEADER G ON G.DEBIT_CREDIT = B.DEBIT_CREDIT AND G.\"LINE\" = B.\"LINE\" AND "
           "G.CATEGORY = :CLAIMKEY GROUP BY G.GLCODE, M.COST_CENTRE "
           "UNION ALL SELECT P.PARAMETER, M.COST_CENTRE, SUM(CASE B.DEBIT_CREDIT WHEN 'D' THEN 1 ELSE -1 END "
           "* M.GST) "
           "FROM CLAIMS M JOIN GLBODY B ON B.ALLOW_DED_CODE = M.ITEM "
           "JOIN GLPARA P ON P.\"KEY\" = 'GSTCODE' AND P.CODE = :COMPANY GROUP BY P.PARAMETER, "
           "M.COST_CENTRE"},
  };
}

// Net amount per account in cents, debits positive.
using AccountTotals = std::map<std::string, long long>;

long long Cents(double amount) { return std::llround(amount * 100); }

struct LowerBound {
  double seconds = 0;
  std::vector<std::pair<const char*, double>> kinds;  // seconds of each kind
  AccountTotals totals;
};

void Bind(sqlite3_stmt* statement, const char* name, const std::string& value) {
  const int index = sqlite3_bind_parameter_index(statement, name);
  if (index > 0) sqlite3_bind_text(statement, index, value.c_str(), -1, SQLITE_TRANSIENT);
}

LowerBound RunLowerBound(const std::filesystem::path& file, const gen::CompanyOptions& options) {
  db::Connection connection(file.string());
  connection.Connect();
  connection.ExecScript("ANALYZE");  // statistics, so no mapping table drives the joins
  sqlite3* handle = connection.handle();
  LowerBound result;
  std::map<std::string, double> amounts;
  for (const Kind& kind : LowerBoundKinds()) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, kind.sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "lower bound %s: %s\n", kind.name, sqlite3_errmsg(handle));
      std::exit(1);
    }
    Bind(statement, ":USER", options.user);
    Bind(statement, ":PERIOD", options.period);
    Bind(statement, ":CYCLE", "E");
    Bind(statement, ":COMPANY", options.company);
    Bind(statement, ":CLAIMKEY", glengine::kDefaultCategoryKey);
    const auto start = bench::Clock::now();
    while (sqlite3_step(statement) == SQLITE_ROW) {
      amounts[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] +=
          sqlite3_column_double(statement, 2);
    }
    const double seconds = bench::Seconds(start);
    result.seconds += seconds;
    result.kinds.emplace_back(kind.name, seconds);
    sqlite3_finalize(statement);
  }
  for (const auto& [account, amount] : amounts) {
    if (Cents(amount) != 0) result.totals[account] = Cents(amount);
  }
  return result;
}

// The journal the build left for the run user, per account, debits positive.
AccountTotals JournalTotals(const std::filesystem::path& file, const std::string& user) {
  db::Connection connection(file.string());
  connection.Connect();
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(
      connection.handle(),
      "SELECT GLCODE, SUM(CASE DEBIT_CREDIT WHEN 'D' THEN AMOUNT ELSE -AMOUNT END) FROM GLCOST "
      "WHERE USERID = ?1 GROUP BY GLCODE",
      -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, user.c_str(), -1, SQLITE_TRANSIENT);
  AccountTotals totals;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const long long cents = Cents(sqlite3_column_double(statement, 1));
    if (cents != 0) totals[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] = cents;
  }
  sqlite3_finalize(statement);
  return totals;
}

// Prints every account where the two differ; true when none does.
bool SameTotals(const AccountTotals& journal, const AccountTotals& lower) {
  std::map<std::string, std::pair<long long, long long>> both;
  for (const auto& [account, cents] : journal) both[account].first = cents;
  for (const auto& [account, cents] : lower) both[account].second = cents;
  bool same = true;
  for (const auto& [account, pair] : both) {
    if (pair.first == pair.second) continue;
    if (same) std::printf("!!! MISMATCH: the lower bound does not make the build's journal (debit +):\n");
    same = false;
    std::printf("!!!   account %-10s journal %16.2f  lower bound %16.2f\n", account.c_str(),
                static_cast<double>(pair.first) / 100, static_cast<double>(pair.second) / 100);
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const std::vector<int> sizes = bench::CompanySizes(argc, argv, {1000, 10000, 40000, 100000});
  bench::HeadlessRun run;

  const std::filesystem::path dir = bench::ScratchDir("gl_bench_glbuild");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "VARDO.Ini").close();
  std::printf("%10s %10s %13s %14s %13s %8s\n", "employees", "build s", "build us/emp", "lower bound s",
              "lower us/emp", "ratio");
  bool all_same = true;
  double first_per_employee = 0, last_per_employee = 0;
  double ratio_at_40000 = 0;
  for (int employees : sizes) {
    gen::CompanyOptions options;
    options.employees = employees;
    const auto file = dir / ("company-" + std::to_string(employees) + ".db");
    gen::MakeCompany(file, options, GL_SCHEMA_DIR);
    const double build = bench::BuildSeconds(file, dir / "VARDO.Ini");
    const LowerBound lower = RunLowerBound(file, options);
    const double per_employee = build * 1e6 / employees;
    std::printf("%10d %10.3f %13.1f %14.3f %13.2f %8.1f\n", employees, build, per_employee, lower.seconds,
                lower.seconds * 1e6 / employees, build / lower.seconds);
    std::printf("%10s lower bound by kind:", "");
    for (const auto& [name, seconds] : lower.kinds) std::printf("  %s %.3f s", name, seconds);
    std::printf("\n");
    if (!SameTotals(JournalTotals(file, options.user), lower.totals)) all_same = false;
    if (first_per_employee == 0) first_per_employee = per_employee;
    last_per_employee = per_employee;
    if (employees == 40000) ratio_at_40000 = build / lower.seconds;
    std::fflush(stdout);
    std::filesystem::remove(file);
  }
  std::printf("\ntarget: build within 25x of the lower bound at 40,000 employees: ");
  if (ratio_at_40000 > 0) {
    std::printf("%.1fx, %s\n", ratio_at_40000, ratio_at_40000 <= 25 ? "met" : "NOT MET");
  } else {
    std::printf("not run (give 40000)\n");
  }
  if (sizes.size() > 1) {
    const double growth = last_per_employee / first_per_employee;
    std::printf("target: linear from the smallest to the largest size: time per employee x%.2f, %s\n", growth,
                growth <= 1.25 ? "met" : "NOT MET");
  }
  std::filesystem::remove_all(dir);
  if (!all_same) {
    std::printf("!!! the lower bound's totals differ from the build's journal: its time is not comparable\n");
    return 1;
  }
  return 0;
}
