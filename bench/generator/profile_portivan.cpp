// Client profile PORTIVAN: company and tax codes on the journal lines, the profit centre in CHAR2 and
// an unsummed detail line in GLCOST2 for every posting.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions&) {
  AddCompanyTaxColumns(db);
  AddMapCodes(db, {"COM"});
  Execute(db, "UPDATE GLCODE SET TAX_CODE = ?, PROFIT_CENTER = ? WHERE GLTYPE = 'P'",
          {std::string_view("SR"), std::string_view("PC-SG")});
  // The detail line's CHAR1.
  Execute(db, "UPDATE GLLINE SET WAGETYPE = \"LINE\"");
}

}  // namespace

const ClientProfile& PortivanProfile() {
  static const ClientProfile profile{"PORTIVAN", Write};
  return profile;
}

}  // namespace gen::detail
