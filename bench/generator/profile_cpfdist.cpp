// Profile of a company with the CPF split by overtime (GLPARA CPFDIST "YES"): the overtime's part of
// each employer CPF share goes to the account of the category's "OT" header.
#include "client_profiles.h"

namespace gen::detail {
namespace {

constexpr std::string_view kOvertimeCpfAccount = "6240";

void Write(sqlite3* db, const CompanyOptions& options) {
  AddGlParameter(db, options, "CPFDIST", "Employer CPF split by overtime", "YES");
  // The split seeks its account under header line "OT", the generic company's overtime pay line.
  for (const char* table : {"GLLINE", "GLBODY", "GLHEADER"}) {
    Execute(db, std::string("UPDATE ") + table + " SET LINE = 'OVT' WHERE LINE = 'OT'");
  }
  AddCpfSplitAccount(db, "OT", kOvertimeCpfAccount, "Employer CPF on overtime");
  MapCpfCreditThroughTotal(db);
}

// Per cost-centre share of CPFEMPER: Int(OTAMT x share / CPF wage) in whole dollars.
void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  const auto percents = CostCentrePercents(db, options.period);
  int64_t overtime_cpf = 0;
  for (const auto& row : ReadRows(db, "SELECT EMPCODE, CPFEMPER, OTAMT, CPF_WAGE, PERIOD FROM P_HTRX")) {
    const int64_t overtime = Hundredths(row[2]);
    if (row[4] != options.period || overtime == 0 || Hundredths(row[3]) == 0) continue;
    for (const int64_t share : SplitCents(Hundredths(row[1]), percents.at(row[0]))) {
      overtime_cpf += WholeDollarsCents(overtime, share, Hundredths(row[3]));
    }
  }
  MoveExpected(movements, "6200", kOvertimeCpfAccount, overtime_cpf);
}

}  // namespace

const ClientProfile& CpfDistProfile() {
  static const ClientProfile profile{"CPFDIST", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
