// Client profile KY: a mid-month advance run beside the end-month one, every line's account also under
// category "CST" (where the column map and the giro credits look them up) and reserved column-map rows;
// its journal carries the net pay as giro lines, and its column map and cost-centre matrix are what the
// generator expects from its own rows.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  AddMidMonthAdvances(db, options);
  AddEmployeeCpfLine(db);
  AddCategoryHeaders(db, "CST");
  AddReservedColumnMapRows(db);
}

void Files(sqlite3* db, const CompanyOptions& options, std::map<std::string, std::string>& files) {
  files["EXCELMAP"] = ExpectedColumnMap(db, options, "KY");
  files["RP_HTRX"] = ExpectedCostCentreMatrix(db, options, true);
  files["RP_HTRX after export"] = ExpectedCostCentreMatrix(db, options, false);
}

}  // namespace

const ClientProfile& KyProfile() {
  static const ClientProfile profile{"KY", Write, nullptr, ExpectGiroCompany, nullptr, Files};
  return profile;
}

}  // namespace gen::detail
