// Client profile DETAIL: the GL-file company without a pair writer of its own (GLPARA DETAIL "YES"). Its
// build sums every cost-centre share into marker lines and turns them into pairs after the loop, where the
// supplementary accounts of GLSUPP replace a GLFILE account for a cost centre (letter case ignored, the
// first row in cost-centre and account order).
#include <algorithm>

#include "client_profiles.h"

namespace gen::detail {
namespace {

struct Supplementary {
  std::string_view cost_centre;
  std::string_view standard;
  std::string_view supplementary;
  std::string_view description;
};

// "OPS" sorts before "ops", so the operations' salaries go to 6101, never to 6109.
constexpr Supplementary kSupplementary[] = {
    {"OPS", "6100", "6101", "Salaries - operations"},
    {"ops", "6100", "6109", "Salaries - operations (old)"},
    {"whs", "6130", "6131", "Allowances - warehouse"},
};

void Write(sqlite3* db, const CompanyOptions& options) {
  AddGlParameter(db, options, "DETAIL", "GL file detail", "YES");
  WriteGLFileCompany(db, options, {"NONE"});
  Inserter supp(db, "GLSUPP", {"COST_CENTRE", "STD_GL", "SUPP_GL"});
  for (const Supplementary& s : kSupplementary) {
    AddPlAccount(db, s.supplementary, s.description);
    supp.Row({s.cost_centre, s.standard, s.supplementary});
  }
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  const auto rows =
      ReadRows(db, "SELECT COST_CENTRE, STD_GL, SUPP_GL FROM GLSUPP ORDER BY COST_CENTRE, STD_GL");
  GLFileExpectation rules;
  rules.side_rule = false;
  rules.account_of = [&rows](const std::string& centre, const std::string& account) {
    for (const auto& row : rows) {
      if (Upper(row[0]) == Upper(centre) && Upper(row[1]) == Upper(account)) return row[2];
    }
    return account;
  };
  ExpectGLFileJournal(db, options, rules, movements);
}

}  // namespace

const ClientProfile& DetailProfile() {
  static const ClientProfile profile{"DETAIL", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
