// Client profile JOV2: the WBS claims journal. Claim codes GP and DENTAL belong in it (CODE "MED" map code
// "CLAIM"), SPEC does not; every third claim carries a WBS element. Expense lines are net of GST and carry
// it (their tax code, GLCOST.GST_AMOUNT), the bank line is gross.
#include "client_profiles.h"

namespace gen::detail {
namespace {

struct WbsSetup {
  std::string_view claim_code;
  std::string_view map_code;
  std::string_view debit_account;
};
const std::vector<WbsSetup>& Setups() {
  static const std::vector<WbsSetup> setups = {
      {"GP", "CLAIM", "6300"}, {"DENTAL", "CLAIM", "6310"}, {"SPEC", "OTHER", "6320"}};
  return setups;
}
constexpr std::string_view kBankAccount = "2100";

void Write(sqlite3* db, const CompanyOptions& options) {
  AddStaffClaims(db, options);
  Execute(db, "ALTER TABLE GLCOST ADD COLUMN POSTINGKEY CHAR(4) NOT NULL DEFAULT ''");
  Execute(db, "ALTER TABLE GLCOST ADD COLUMN TAXCODE CHAR(4) NOT NULL DEFAULT ''");
  Execute(db, "ALTER TABLE GLCOST ADD COLUMN GST_AMOUNT MONEY NOT NULL DEFAULT 0");
  AddPlAccount(db, "6310", "Staff dental expense");
  AddPlAccount(db, "6320", "Specialist claims");
  for (const WbsSetup& s : Setups()) {
    Execute(db, "UPDATE CODE SET MAPCODE = ? WHERE CATEGORY = 'MED' AND CODE = ?",
            {s.map_code, s.claim_code});
    Execute(
        db,
        "INSERT INTO GLHEADER_CLM (ALLOW_CODE, DR_KEY, DR_GL, CR_KEY, CR_GL) VALUES (?, '40', ?, '50', ?)",
        {s.claim_code, s.debit_account, kBankAccount});
  }
  Execute(db, "UPDATE MEDICAL SET AC_CODE = 'WBS-' || EMPCODE WHERE rowid % 3 = 0");
}

void Tables(sqlite3* db, const CompanyOptions&, std::map<std::string, std::string>& tables) {
  std::map<std::pair<std::string, std::string>, int64_t> lines;
  std::map<std::pair<std::string, std::string>, int64_t> carried;
  for (const auto& row :
       ReadRows(db, "SELECT MEDICAL_CODE, CLAIM_AMOUNT, GST_AMOUNT FROM MEDICAL ORDER BY rowid")) {
    for (const WbsSetup& s : Setups()) {
      if (s.claim_code != row[0] || s.map_code != "CLAIM") continue;
      lines[{"D", std::string(s.debit_account)}] += Hundredths(row[1]) - Hundredths(row[2]);
      if (const int64_t gst = Hundredths(row[2]); gst != 0)
        carried[{"D", std::string(s.debit_account)}] += gst;
      lines[{"C", std::string(kBankAccount)}] += Hundredths(row[1]);
    }
  }
  tables["GLCOST"] = SideAccountText(lines);
  tables["GLCOST.GST_AMOUNT"] = SideAccountText(carried);
}

}  // namespace

const ClientProfile& Jov2Profile() {
  static const ClientProfile profile{"JOV2", Write, nullptr, nullptr, nullptr, Tables};
  return profile;
}

}  // namespace gen::detail
