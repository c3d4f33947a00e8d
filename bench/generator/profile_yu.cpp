// Client profile YU: the claims post themselves with their GST when the pay-item loop meets the claim item,
// every claims row on its own cost centre (every other claim is split over two cost centres), net on the
// claims line's account and GST on the input-tax account. The claims mode after the loop is off (no GLPARA
// MEDICAL), so the SDF rounding takes the levy's cents instead.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  Execute(db, "DELETE FROM GLPARA WHERE CODE = ? AND \"KEY\" = 'MEDICAL'", {std::string_view(options.company)});
  // Its journal's lines are numbered in JDTNUM; its line writer reads the employee's analysis texts.
  Execute(db, "ALTER TABLE GLCOST ADD COLUMN \"JDTNUM\" INTEGER NOT NULL DEFAULT 0");
  AddEmpMiscRows(db);
  const auto claims = ReadRows(db, "SELECT ROWID, COST_CENTRE, EMPLOYER_AMOUNT, GST_AMOUNT FROM MEDICAL ORDER BY ROWID");
  for (size_t i = 0; i < claims.size(); i += 2) {
    const auto& c = claims[i];
    const int64_t amount = Hundredths(c[2]);
    const int64_t gst = Hundredths(c[3]);
    const std::string_view other = c[1] == "ADM" ? "FIN" : "ADM";
    const int64_t rowid = std::stoll(c[0]);
    Execute(db, "CREATE TEMP TABLE CLAIM_PART AS SELECT * FROM MEDICAL WHERE ROWID = ?", {rowid});
    Execute(db, "UPDATE CLAIM_PART SET COST_CENTRE = ?, CLAIM_AMOUNT = ?, EMPLOYER_AMOUNT = ?, GST_AMOUNT = ?",
            {other, Cents{amount / 2}, Cents{amount / 2}, Cents{gst / 2}});
    Execute(db, "INSERT INTO MEDICAL SELECT * FROM CLAIM_PART");
    Execute(db, "DROP TABLE CLAIM_PART");
    Execute(db, "UPDATE MEDICAL SET CLAIM_AMOUNT = ?, EMPLOYER_AMOUNT = ?, GST_AMOUNT = ? WHERE ROWID = ?",
            {Cents{amount - amount / 2}, Cents{amount - amount / 2}, Cents{gst - gst / 2}, rowid});
  }
}

void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  TakeSdfCents(db, options, "6210", "2220", movements);
}

}  // namespace

const ClientProfile& YuProfile() {
  static const ClientProfile profile{"YU", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
