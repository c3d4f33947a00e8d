// Client profile PUVANE: the employer CPF of additional wages (the bonus runs' BONUS item) at the
// employee's rate goes to the item's GLBONUCPFER account; the rest stays on the CPF line.
#include "client_profiles.h"

#include <cstdlib>

namespace gen::detail {
namespace {

constexpr std::string_view kBonusCpfAccount = "6500";

// Employer rates of CPF class "S" by age band (an upper bound of 0 is open), the same in every CPF year a
// period can fall in (2016 for every period from 2015 on).
constexpr std::string_view kCpfYears[] = {"2012", "2013", "2014", "2015", "2016"};
struct RateBand {
  std::string_view type;
  int64_t from;  // years
  int64_t to;
  int64_t rate;  // hundredths of a percent
};
const std::vector<RateBand>& RateBands() {
  static const std::vector<RateBand> bands = {
      {"1", 0, 55, 1700}, {"2", 55, 60, 1300}, {"3", 60, 65, 900}, {"4", 65, 0, 750}};
  return bands;
}

void Write(sqlite3* db, const CompanyOptions& options) {
  AddBonusRuns(db, options);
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
  AddPlAccount(db, kBonusCpfAccount, "Employer CPF on bonus");
  Execute(db, "INSERT INTO GLBONUCPFER (ALLW_DED_CODE, GLCODE, \"TYPE\") VALUES ('BONUS', ?, 'B')", {kBonusCpfAccount});
}

// Age in years to two decimals from the months between birth and the period, halves away from zero.
int64_t AgeHundredths(const std::string& dob, const std::string& period) {
  const int64_t months = std::stoll(period.substr(0, 4)) * 12 + std::stoll(period.substr(4, 2)) -
                         (std::stoll(dob.substr(0, 4)) * 12 + std::stoll(dob.substr(5, 2)));
  const int64_t scaled = months * 100;
  return scaled / 12 + (2 * std::llabs(scaled % 12) >= 12 ? (scaled < 0 ? -1 : 1) : 0);
}

int64_t RateOf(int64_t age) {
  for (const RateBand& band : RateBands()) {
    if (age >= band.from * 100 && (band.to == 0 || age <= band.to * 100)) return band.rate;
  }
  return 0;
}

void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  ExpectBonusRuns(db, options, movements);
  int64_t bonus_cpf = 0;
  for (const auto& row : ReadRows(db,
                                  "SELECT P_DTRXAW.PERIOD, P_DTRXAW.AMOUNT, EMPLOYEE.DOB FROM P_DTRXAW, EMPLOYEE "
                                  "WHERE P_DTRXAW.EMPCODE = EMPLOYEE.EMP_NO AND ALLW_DED_CODE = 'BONUS' "
                                  "AND FUND_LEVY = 'CLASS1'")) {
    if (row[0] != options.period) continue;
    bonus_cpf += WholeDollarsCents(Hundredths(row[1]), RateOf(AgeHundredths(row[2], options.period)), 10000);
  }
  MoveExpected(movements, "6200", kBonusCpfAccount, bonus_cpf);
}

}  // namespace

const ClientProfile& PuvaneProfile() {
  static const ClientProfile profile{"PUVANE", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
