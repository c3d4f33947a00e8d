// Client profile OLUK: GL line control letters that make employee lines (A: named, N: named with the
// employee, L: with the employee).
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions&) {
  Execute(db, "ALTER TABLE GLLINE ADD COLUMN \"CONTROL\" CHAR(1) NOT NULL DEFAULT ''");
  Execute(db, "UPDATE GLLINE SET CONTROL = 'A' WHERE DEBIT_CREDIT = 'D' AND LINE = 'OT'");
  Execute(db, "UPDATE GLLINE SET CONTROL = 'N' WHERE DEBIT_CREDIT = 'D' AND LINE = 'ALW'");
  Execute(db, "UPDATE GLLINE SET CONTROL = 'L' WHERE DEBIT_CREDIT = 'D' AND LINE = 'DED'");
}

}  // namespace

const ClientProfile& OlukProfile() {
  static const ClientProfile profile{"OLUK", Write};
  return profile;
}

}  // namespace gen::detail
