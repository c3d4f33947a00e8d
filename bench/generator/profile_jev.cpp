// Client profile JEV: the segment layout (GLPARA GLLINE "JEV"), seven segment columns cut from each
// employee's EMPMISC CHAR10.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  AddGlParameter(db, options, "GLLINE", "GL line layout", "JEV");
  for (const char* table : {"GLCOST", "GLCOST2"}) {
    for (const char* column :
         {"ENTITY", "ACTIVITY", "INTERCO", "COUNTRY", "product", "SERVICE", "REGIONAL"}) {
      Execute(db, std::string("ALTER TABLE ") + table + " ADD COLUMN \"" + column +
                      "\" CHAR(10) NOT NULL DEFAULT ''");
    }
  }
  // ENTITY-ACTIVITY-INTERCO-COUNTRY-product-SERVICE; the activity is the department, padded to six.
  AddEmpMiscRows(db);
  Execute(db,
          "UPDATE EMPMISC SET CHAR10 = ? || (SELECT SUBSTR(DEPARTMENT_CODE || '000000', 1, 6) FROM EMPLOYEE "
          "WHERE EMPLOYEE.EMP_NO = EMPMISC.EMP_NO) || ?",
          {std::string_view("SG1-"), std::string_view("-000-SGP-PAY-HRS")});
}

}  // namespace

const ClientProfile& JevProfile() {
  static const ClientProfile profile{"JEV", Write};
  return profile;
}

}  // namespace gen::detail
