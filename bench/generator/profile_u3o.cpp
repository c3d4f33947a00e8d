// Client profile U3O: GL-file pairs by pay item and employee category (GLPARA CATEGORY "CAT"), the managers'
// basic salary on an account of its own, the cost centre's map code as the lines' analysis code. Its pair
// writer takes the SDF cents off the first levy amount, so the after-loop SDF rounding is off (NSDF):
// otherwise the cents would go twice.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  AddGlParameter(db, options, "CATEGORY", "GL file by category", "CAT");
  AddGlParameter(db, options, "NSDF", "No SDF rounding", "YES");
  AddMapCodes(db, {"CST"});
  AddPlAccount(db, "6102", "Salaries - management");
  WriteGLFileCompany(db, options, {"MGT", "EXE", "STF", "WKR"}, {{"MGT", "BASIC", "6102"}});
}

void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  GLFileExpectation rules;
  rules.class_column = "CATEGORY_CODE";
  rules.none_fallback = false;
  ExpectGLFileJournal(db, options, rules, movements);
}

}  // namespace

const ClientProfile& U3oProfile() {
  static const ClientProfile profile{"U3O", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
