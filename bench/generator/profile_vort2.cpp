// Client profile VORT2: document lines through the generic writer (layout "T"). The company's map codes, GL
// line control letters for loan (L), reference (R), employee (E) and summed employee (M) lines, the loans'
// allowance rows, the union dues' reference texts, and the document columns of GLCOST and its GLCOST2 detail
// rows.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  // Its postings reach the generic writer, whose K11 row hands them over.
  AddGlParameter(db, options, "GLLINE", "GL line layout", "T");
  for (const char* table : {"GLCOST", "GLCOST2"}) {
    const std::string t(table);
    for (const char* column : {"\"CPTID\" CHAR(13)", "\"DOC_DESC\" CHAR(60)", "\"REC_TYPE\" CHAR(4)"}) {
      Execute(db, "ALTER TABLE " + t + " ADD COLUMN " + column + " NOT NULL DEFAULT ''");
    }
  }
  Execute(db, "ALTER TABLE GLCOST2 ADD COLUMN \"EMP_NAME\" CHAR(40) NOT NULL DEFAULT ''");
  Execute(db, "ALTER TABLE P_DTRXAW ADD COLUMN \"REF_NO\" CHAR(16) NOT NULL DEFAULT ''");
  Execute(db, "ALTER TABLE GLLINE ADD COLUMN \"CONTROL\" CHAR(1) NOT NULL DEFAULT ''");
  AddEmpMiscRows(db);
  AddMapCodes(db, {"COM"});
  const struct {
    const char* line;
    const char* control;
  } controls[] = {{"DED", "L"}, {"UNI", "R"}, {"OT", "E"}, {"ALW", "M"}};
  for (const auto& c : controls) {
    Execute(db, "UPDATE GLLINE SET CONTROL = ? WHERE DEBIT_CREDIT = 'D' AND LINE = ?",
            {std::string_view(c.control), std::string_view(c.line)});
  }
  Execute(db,
          "INSERT INTO EMP_ALW (EMP_NO, ALLOW_CODE, ID, REF_NO) SELECT DISTINCT EMPCODE, ALLW_DED_CODE, 1, "
          "'LN-' || EMPCODE FROM P_DTRXAW WHERE ALLW_DED_CODE = 'LOAN'");
  Execute(db, "UPDATE P_DTRXAW SET REF_NO = 'U1' WHERE ALLW_DED_CODE = 'UNION'");
  Execute(db, "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('REF', 'U1', 'Union dues')");
}

}  // namespace

const ClientProfile& Vort2Profile() {
  static const ClientProfile profile{"VORT2", Write};
  return profile;
}

}  // namespace gen::detail
