// Client profile QI: every line carries two analysis codes. Every third employee has codes of his own
// (EMPMISC CHAR8/CHAR9), the net-pay account is a control account ('X') that takes the company's FUND and
// PROJECT codes, and the claims line's header carries codes of its own. The claims go through the
// analysis claims pass (net and GST apart), after which the SDF cents come off the SDF lines.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  AddEmpMiscRows(db);
  Execute(db,
          "UPDATE EMPMISC SET CHAR8 = 'F' || SUBSTR(EMP_NO, -1), CHAR9 = 'P7' "
          "WHERE CAST(SUBSTR(EMP_NO, 2) AS INTEGER) % 3 = 0");
  AddGlParameter(db, options, "FUND", "Fund of control accounts", "F00");
  AddGlParameter(db, options, "PROJECT", "Project of control accounts", "P00");
  Execute(db, "UPDATE GLCODE SET CONTROL = 'X' WHERE GLCODE = '2100'");
  // The claims pass looks the claim's header up under the employee's category, without fallback.
  Execute(db,
          "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, \"LINE\") SELECT c.CODE, h.DEBIT_CREDIT, "
          "h.GLCODE, "
          "h.\"LINE\" FROM GLHEADER h, CODE c WHERE h.CATEGORY = 'CST' AND h.\"LINE\" = 'CLM' AND c.CATEGORY "
          "= 'CAT' "
          "ORDER BY c.CODE");
  Execute(db, "UPDATE GLHEADER SET CHAR1 = 'MED', CHAR2 = 'F09' WHERE \"LINE\" = 'CLM'");
}

// The SDF rounding after the claims takes the cents of the period's SDF total off both SDF lines.
void Expect(sqlite3* db, const CompanyOptions&, Movements& movements) {
  int64_t sdf = 0;
  for (const auto& row : ReadRows(db, "SELECT SDF FROM P_HTRX")) sdf += Hundredths(row[0]);
  const int64_t cents = sdf % 100;
  movements["6210"] -= cents;
  movements["2220"] += cents;
}

}  // namespace

const ClientProfile& QiProfile() {
  static const ClientProfile profile{"QI", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
