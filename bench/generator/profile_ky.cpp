// Client profile KY: the giro company's rows (column_map_rows.cpp); its journal carries the net pay as
// giro lines, and its column map and cost-centre matrix are what the generator expects from its own rows.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Files(sqlite3* db, const CompanyOptions& options, std::map<std::string, std::string>& files) {
  files["EXCELMAP"] = ExpectedColumnMap(db, options, "KY");
  files["RP_HTRX"] = ExpectedCostCentreMatrix(db, options, true);
  files["RP_HTRX after export"] = ExpectedCostCentreMatrix(db, options, false);
}

}  // namespace

const ClientProfile& KyProfile() {
  static const ClientProfile profile{"KY", WriteGiroCompany, nullptr, ExpectGiroCompany, nullptr, Files};
  return profile;
}

}  // namespace gen::detail
