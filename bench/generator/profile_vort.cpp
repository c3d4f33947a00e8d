// Client profile VORT: department descriptions in the form PRJ-DIV-LOC-DEPT, split over the journal
// line's project, division, location and department.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions&) { AddProjectDepartments(db); }

}  // namespace

const ClientProfile& VortProfile() {
  static const ClientProfile profile{"VORT", Write};
  return profile;
}

}  // namespace gen::detail
