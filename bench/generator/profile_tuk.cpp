// Client profile TUK: VORT's department descriptions, and cost-centre map codes as the lines'
// cost-centre descriptions.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions&) {
  AddProjectDepartments(db);
  AddMapCodes(db, {"CST"});
}

}  // namespace

const ClientProfile& TukProfile() {
  static const ClientProfile profile{"TUK", Write};
  return profile;
}

}  // namespace gen::detail
