// Client profile BOLTAR: bonus and special pay runs whose employer CPF (each cost centre's share of it,
// in whole dollars) goes to the account of the category's "BO" header; the rest stays on the CPF line.
#include "client_profiles.h"

namespace gen::detail {
namespace {

constexpr std::string_view kBonusCpfAccount = "6250";

void Write(sqlite3* db, const CompanyOptions& options) {
  AddBonusRuns(db, options);
  AddEmpMiscRows(db);  // its analysis lines read every employee's analysis texts
  AddCpfSplitAccount(db, "BO", kBonusCpfAccount, "Employer CPF on bonus");
}

void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  ExpectBonusRuns(db, options, movements);
  const auto percents = CostCentrePercents(db, options.period);
  int64_t bonus_cpf = 0;
  for (const auto& [employee, cpf] : BonusRunsEmployerCpf(db, options)) {
    for (const int64_t percent : percents.at(employee)) bonus_cpf += WholeDollarsCents(cpf, percent, 10000);
  }
  MoveExpected(movements, "6200", kBonusCpfAccount, bonus_cpf);
}

}  // namespace

const ClientProfile& BoltarProfile() {
  static const ClientProfile profile{"BOLTAR", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
