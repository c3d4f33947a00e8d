// Client profile DULMAR: the generic line writer (GLPARA GLLINE "T"), which keeps the GL line code on its
// lines; the salary line is GL line "1000", with a header of its own under every cost centre, so the worked
// hours of each employee (pay days at 8.8 hours and the overtime hours of P_DTRXOT) ride on the salary line
// of his cost centre; the journal's amounts are as generated.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  AddGlParameter(db, options, "GLLINE", "GL line layout", "T");
  AddEmpMiscRows(db);  // the generic writer reads every employee's analysis texts
  for (const char* table : {"GLLINE", "GLBODY", "GLHEADER"}) {
    Execute(db, std::string("UPDATE ") + table +
                    " SET \"LINE\" = '1000' WHERE DEBIT_CREDIT = 'D' AND \"LINE\" = 'SAL'");
  }
  Execute(db,
          "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, \"LINE\") "
          "SELECT CODE, 'D', '6100', '1000' FROM CODE WHERE CATEGORY = 'CST' ORDER BY CODE");
}

}  // namespace

const ClientProfile& DulmarProfile() {
  static const ClientProfile profile{"DULMAR", Write};
  return profile;
}

}  // namespace gen::detail
