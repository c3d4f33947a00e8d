// Client profile JIB: the claims post themselves, keyed, when the pay-item loop meets the claim item: each
// claims row whole (GST included) on the claims line's account, which is of type "F", with the posting key
// of its side and the tax code of the claim's STRING2 code. The claims mode after the loop is off (no
// GLPARA MEDICAL), so the SDF rounding takes the levy's cents instead.
#include "client_profiles.h"

namespace gen::detail {
namespace {

constexpr std::string_view kClaimsAccount = "6300";

// Claim tax codes the client's table knows: each becomes its own line.
constexpr std::string_view kTaxCodes[] = {"7%", "5%", "ZERO", "NO", "B0", ""};

void Write(sqlite3* db, const CompanyOptions& options) {
  Execute(db, "DELETE FROM GLPARA WHERE CODE = ? AND \"KEY\" = 'MEDICAL'", {std::string_view(options.company)});
  Execute(db, "UPDATE GLCODE SET GLTYPE = 'F' WHERE GLCODE = ?", {kClaimsAccount});
  // Its line writer reads the employee's analysis texts.
  AddEmpMiscRows(db);
  // Every claim in parts, one for each tax code: the claims query keeps them apart.
  SplitClaims(db, std::size(kTaxCodes), "STRING2",
              [](size_t, size_t part) { return std::optional<std::string>(kTaxCodes[part]); });
}

// The whole claim stays on the claims account: its GST does not reach the input-tax account.
void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  for (const auto& row : ReadRows(db, "SELECT PERIOD_TO_TRANSFER, CLAIM_APPROVED, GST_AMOUNT FROM MEDICAL")) {
    if (row[0] == options.period && row[1] == "1") MoveExpected(movements, kGstAccount, kClaimsAccount, Hundredths(row[2]));
  }
  TakeSdfCents(db, options, "6210", "2220", movements);
}

}  // namespace

const ClientProfile& JibProfile() {
  static const ClientProfile profile{"JIB", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
