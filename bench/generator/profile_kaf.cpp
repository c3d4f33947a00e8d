// Client profile KAF: the giro company's rows (column_map_rows.cpp); its journal carries the net pay as
// giro lines, one line per posting. Its employer CPF goes through the bonus CPF split, which needs the
// category's "BO" header (no bonus run: all of it stays on the CPF line). It keeps the column map but no
// cost-centre matrix.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  WriteGiroCompany(db, options);
  AddCpfSplitAccount(db, "BO", "6250", "Employer CPF on bonus");
}

void Files(sqlite3* db, const CompanyOptions& options, std::map<std::string, std::string>& files) {
  files["EXCELMAP"] = ExpectedColumnMap(db, options, "KAF");
  files["RP_HTRX"] = "";
  files["RP_HTRX after export"] = "";
}

}  // namespace

const ClientProfile& KafProfile() {
  static const ClientProfile profile{"KAF", Write, nullptr, ExpectGiroCompany, nullptr, Files};
  return profile;
}

}  // namespace gen::detail
