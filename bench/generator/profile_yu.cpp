// Client profile YU: the claims post themselves with their GST when the pay-item loop meets the claim item,
// every claims row on its own cost centre (every claim is split over two cost centres), net on the
// claims line's account and GST on the input-tax account. The claims mode after the loop is off (no GLPARA
// MEDICAL), so the SDF rounding takes the levy's cents instead.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  Execute(db, "DELETE FROM GLPARA WHERE CODE = ? AND \"KEY\" = 'MEDICAL'",
          {std::string_view(options.company)});
  // Its journal's lines are numbered in JDTNUM; its line writer reads the employee's analysis texts.
  AddJournalNumberColumn(db);
  AddEmpMiscRows(db);
  // Every claim in two: the second part on another cost centre.
  const auto centres = ReadRows(db, "SELECT COST_CENTRE FROM MEDICAL ORDER BY ROWID");
  SplitClaims(db, 2, "COST_CENTRE", [&centres](size_t claim, size_t part) -> std::optional<std::string> {
    if (part == 0) return std::nullopt;
    return centres[claim][0] == "ADM" ? "FIN" : "ADM";
  });
}

void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  TakeSdfCents(db, options, "6210", "2220", movements);
}

}  // namespace

const ClientProfile& YuProfile() {
  static const ClientProfile profile{"YU", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
