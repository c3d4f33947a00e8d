// Client profile LUP: an employee posted from his pay-code rows (RPTRX2) instead of his payroll totals;
// every other employee, without pay-code rows, is posted as the generic company.
#include "client_profiles.h"

namespace gen::detail {
namespace {

constexpr std::string_view kModel = "E000001";
constexpr std::string_view kPayCodeEmployee = "P000001";

// The pay-code rows: salary, overtime codes read as OTAMT, a community fund and an advance repaid, both
// stored negative (the advance's debit line becomes a credit).
struct PayCodeRow {
  std::string_view code;
  int64_t cents;
  std::string_view account;  // where the row posts; credit accounts take the amount as a credit
  bool credit;
};
const std::vector<PayCodeRow>& PayCodeRows() {
  static const std::vector<PayCodeRow> rows = {
      {"BASIC", 300000, "6100", false}, {"OT15", 15000, "6110", false}, {"OT20L", 5000, "6110", false},
      {"CDAC", -1200, "2210", true},    {"ADV", -318800, "1300", true},
  };
  return rows;
}

void Write(sqlite3* db, const CompanyOptions& options) {
  CopyEmployee(db, kModel, kPayCodeEmployee);
  AddEmpMiscRows(db);  // the pay-code writer reads the employee's analysis texts
  Inserter rows(db, "RPTRX2", {"EMPCODE", "PERIOD", "ALLW_DED_CODE", "COST_CENTRE", "AMOUNT"});
  const auto centre = ReadRows(db, "SELECT COST_CENTRE_CODE FROM EMPLOYEE WHERE EMP_NO = 'E000001'");
  for (const PayCodeRow& row : PayCodeRows()) {
    rows.Row({kPayCodeEmployee, std::string_view(options.period), row.code,
              std::string_view(centre.at(0).at(0)), Cents{row.cents}});
  }
}

// The copy's pay-code rows post as they stand, the fund made positive and the advance a credit; his
// payroll totals do not.
void Expect(sqlite3*, const CompanyOptions&, Movements& movements) {
  for (const PayCodeRow& row : PayCodeRows()) {
    const int64_t amount = row.cents < 0 ? -row.cents : row.cents;
    movements[std::string(row.account)] += row.credit ? -amount : amount;
  }
}

}  // namespace

const ClientProfile& LupProfile() {
  static const ClientProfile profile{"LUP", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
