// The one table of client profiles and the pieces they share.
#include "client_profiles.h"

#include <algorithm>

namespace gen::detail {

const std::vector<const ClientProfile*>& ClientProfiles() {
  static const std::vector<const ClientProfile*> profiles = {&GanderoProfile(), &PortivanProfile(),
                                                             &FolbatProfile(), &JevProfile(), &Davri2Profile()};
  return profiles;
}

const ClientProfile* FindClientProfile(std::string_view company) {
  const auto& profiles = ClientProfiles();
  const auto found = std::find_if(profiles.begin(), profiles.end(),
                                  [&](const ClientProfile* p) { return p->code == company; });
  return found == profiles.end() ? nullptr : *found;
}

void AddGlParameter(sqlite3* db, const CompanyOptions& options, std::string_view key, std::string_view desc,
                    std::string_view value) {
  Execute(db,
          "INSERT INTO GLPARA (CODE, ID, \"KEY\", \"DESC\", PARAMETER) "
          "SELECT ?, COALESCE(MAX(ID), 0) + 1, ?, ?, ? FROM GLPARA WHERE CODE = ?",
          {std::string_view(options.company), key, desc, value, std::string_view(options.company)});
}

void AddCompanyTaxColumns(sqlite3* db) {
  for (const char* table : {"GLCOST", "GLCOST2"}) {
    const std::string t(table);
    Execute(db, "ALTER TABLE " + t + " ADD COLUMN \"COMPANY\" CHAR(8) NOT NULL DEFAULT ''");
    Execute(db, "ALTER TABLE " + t + " ADD COLUMN \"TAXCODE\" CHAR(4) NOT NULL DEFAULT ''");
  }
  Execute(db,
          "CREATE INDEX \"GLCOST.DEBIT_CREDIT+COST_CENTRE+GLCODE+CHAR1+CHAR2+GLLINE+COMPANY+TAXCODE\" ON GLCOST "
          "(DEBIT_CREDIT, COST_CENTRE, GLCODE, CHAR1, CHAR2, GLLINE, COMPANY, TAXCODE)");
}

void AddEmpMiscRows(sqlite3* db) { Execute(db, "INSERT INTO EMPMISC (EMP_NO) SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO"); }

void AddMapCodes(sqlite3* db, const std::vector<std::string_view>& categories) {
  for (std::string_view category : categories) {
    Execute(db, "UPDATE CODE SET MAPCODE = SUBSTR(CATEGORY, 1, 1) || SUBSTR(CODE, 1, 7) WHERE CATEGORY = ?",
            {category});
  }
}

}  // namespace gen::detail
