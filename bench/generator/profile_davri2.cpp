// Client profile DAVRI2: the generic line writer (GLPARA GLLINE "T") with its line code NONE, the
// company's map code in CHAR2 and journal line numbers in JDTNUM and LINE.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  AddGlParameter(db, options, "GLLINE", "GL line layout", "T");
  AddMapCodes(db, {"COM"});
  AddEmpMiscRows(db);  // the generic writer reads every employee's analysis texts
  Execute(db, "ALTER TABLE GLCOST ADD COLUMN \"JDTNUM\" INTEGER NOT NULL DEFAULT 0");
}

}  // namespace

const ClientProfile& Davri2Profile() {
  static const ClientProfile profile{"DAVRI2", Write};
  return profile;
}

}  // namespace gen::detail
