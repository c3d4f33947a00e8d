// Client profile PUVANE: the employer CPF of additional wages (the bonus runs' BONUS item) at the
// employee's rate goes to the item's GLBONUCPFER account; the rest stays on the CPF line.
#include "client_profiles.h"

namespace gen::detail {
namespace {

constexpr std::string_view kBonusCpfAccount = "6500";

void Write(sqlite3* db, const CompanyOptions& options) {
  AddBonusRuns(db, options);
  AddEmployerCpfRates(db, options);
  AddPlAccount(db, kBonusCpfAccount, "Employer CPF on bonus");
  Execute(db, "INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE, \"TYPE\") VALUES ('BONUS', ?, 'B')",
          {kBonusCpfAccount});
}

void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  ExpectBonusRuns(db, options, movements);
  int64_t bonus_cpf = 0;
  for (const auto& row :
       ReadRows(db,
                "SELECT P_DTRXAW.PERIOD, P_DTRXAW.AMOUNT, EMPLOYEE.DOB FROM P_DTRXAW, EMPLOYEE "
                "WHERE P_DTRXAW.EMPCODE = EMPLOYEE.EMP_NO AND ALLW_DED_CODE = 'BONUS' "
                "AND FUND_LEVY = 'CLASS1'")) {
    if (row[0] != options.period) continue;
    bonus_cpf += WholeDollarsCents(Hundredths(row[1]), EmployerCpfRate(row[2], options.period), 10000);
  }
  MoveExpected(movements, "6200", kBonusCpfAccount, bonus_cpf);
}

}  // namespace

const ClientProfile& PuvaneProfile() {
  static const ClientProfile profile{"PUVANE", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
