// Client profile VUNT: the employer CPF on header line "BO", from which each bonus and special pay run's
// part (per cost-centre share, the run's CPF against the employee's whole CPF, in whole dollars) goes to
// the account its GLBONUCPFER row of the run names.
#include "client_profiles.h"

namespace gen::detail {
namespace {

struct RunAccount {
  std::string_view run;
  std::string_view item;
  std::string_view glcode;
  std::string_view description;
};
const std::vector<RunAccount>& RunAccounts() {
  static const std::vector<RunAccount> accounts = {
      {"B", "BONUS", "6260", "Employer CPF on bonus"},
      {"S", "COMM", "6270", "Employer CPF on commission"},
  };
  return accounts;
}

void Write(sqlite3* db, const CompanyOptions& options) {
  AddBonusRuns(db, options);
  AddEmpMiscRows(db);  // its line writer reads every employee's analysis texts
  // Its headers are keyed by the employee's classification, the claims' exactly.
  Execute(db, "UPDATE EMPLOYEE SET CLASSIFICATION_CODE = 'PERM'");
  Execute(db,
          "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) "
          "SELECT 'PERM', DEBIT_CREDIT, GLCODE, LINE FROM GLHEADER WHERE CATEGORY = 'CST'");
  for (const char* table : {"GLLINE", "GLBODY", "GLHEADER"}) {
    Execute(db, std::string("UPDATE ") + table + " SET LINE = 'BO' WHERE LINE = 'CPFER'");
  }
  for (const RunAccount& a : RunAccounts()) {
    AddPlAccount(db, a.glcode, a.description);
    Execute(db, "INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE, \"TYPE\") VALUES (?, ?, ?)",
            {a.item, a.glcode, a.run});
  }
}

void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  ExpectBonusRuns(db, options, movements);
  const auto percents = CostCentrePercents(db, options.period);
  std::map<std::string, std::map<std::string, int64_t>> run_cpf;  // employee, run
  for (const auto& row : ReadRows(db, "SELECT EMPCODE, PERIOD, CYCLE, CPFEMPER FROM P_HTRX")) {
    if (row[1] == options.period) run_cpf[row[0]][row[2]] += Hundredths(row[3]);
  }
  for (const auto& [employee, runs] : run_cpf) {
    int64_t total = 0;
    for (const auto& [run, cpf] : runs) total += cpf;
    if (total == 0) continue;
    const std::vector<int64_t>& shares = percents.at(employee);
    const std::vector<int64_t> amounts = SplitCents(total, shares);
    for (size_t i = 0; i < shares.size(); ++i) {
      for (const RunAccount& a : RunAccounts()) {
        const auto found = runs.find(std::string(a.run));
        if (found == runs.end()) continue;
        // A run whose share of the cost centre comes to nothing is left on the CPF line.
        if (shares[i] != 10000 && WholeDollarsCents(found->second, shares[i], 10000) == 0) continue;
        const int64_t part = WholeDollarsCents(amounts[i], found->second, total);
        MoveExpected(movements, "6200", a.glcode, part);
      }
    }
  }
}

}  // namespace

const ClientProfile& VuntProfile() {
  static const ClientProfile profile{"VUNT", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
