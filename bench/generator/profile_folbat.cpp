// Client profile FOLBAT: company and tax codes on the journal lines, the department's map code and the
// profit centre as analysis texts, dated descriptions.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions&) {
  AddCompanyTaxColumns(db);
  AddMapCodes(db, {"COM", "DEP"});
  Execute(db, "UPDATE GLCODE SET TAX_CODE = ? WHERE GLTYPE = 'P'", {std::string_view("SR")});
  // Balance-sheet lines take their profit centre from the account.
  Execute(db, "UPDATE GLCODE SET PROFIT_CENTER = ? WHERE GLTYPE = 'B'", {std::string_view("PC-SG")});
}

}  // namespace

const ClientProfile& FolbatProfile() {
  static const ClientProfile profile{"FOLBAT", Write};
  return profile;
}

}  // namespace gen::detail
