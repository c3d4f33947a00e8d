// Client profile GANDERO: composite accounts whose segments the employee's map codes fill, and shift
// pay by shift status.
#include <algorithm>

#include "client_profiles.h"

namespace gen::detail {
namespace {

// The account of the claims line keeps its plain code: the claims posting writes it as it stands.
bool IsComposite(const Account& account) {
  const auto& lines = Lines();
  const auto claims =
      std::find_if(lines.begin(), lines.end(), [](const LineDef& l) { return l.line == "CLM"; });
  return account.type == 'P' && (claims == lines.end() || claims->glcode != account.glcode);
}

const Account* FindAccount(std::string_view code) {
  const auto& accounts = Accounts();
  const auto found =
      std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.glcode == code; });
  return found == accounts.end() ? nullptr : &*found;
}

// "6100" gives the five-character account "61000"; each XXXX/XXX segment takes the employee's value.
std::string CompositeAccount(std::string_view account) {
  return std::string(account) + "0-XXXX-XXXX-XXX-XXX";
}

void Write(sqlite3* db, const CompanyOptions&) {
  for (const Account& a : Accounts()) {
    if (!IsComposite(a)) continue;
    const std::string composite = CompositeAccount(a.glcode);
    for (const char* table : {"GLCODE", "GLHEADER"}) {
      Execute(db, std::string("UPDATE ") + table + " SET GLCODE = ? WHERE GLCODE = ?",
              {std::string_view(composite), a.glcode});
    }
  }
  // Cost centre from the department, CHAR1 from the job grade, department from the occupation, CHAR2
  // from the category.
  AddMapCodes(db, {"DEP", "JOB", "OCU", "CAT"});
  // The shift pay by shift status: a third of each status-1 row of the payroll moves to status 2; the
  // shift line takes the two pseudo items in place of the summary's SHIFTAMT.
  Execute(
      db,
      "INSERT INTO P_DTRXSF (EMPCODE, PERIOD, CYCLE, SHIFT_STATUS, SHIFTAMT) "
      "SELECT EMPCODE, PERIOD, CYCLE, '2', ROUND(SHIFTAMT / 3, 2) FROM P_DTRXSF WHERE SHIFT_STATUS = '1'");
  Execute(db,
          "UPDATE P_DTRXSF SET SHIFTAMT = SHIFTAMT - (SELECT s.SHIFTAMT FROM P_DTRXSF s "
          "WHERE s.SHIFT_STATUS = '2' AND s.EMPCODE = P_DTRXSF.EMPCODE AND s.PERIOD = P_DTRXSF.PERIOD "
          "AND s.CYCLE = P_DTRXSF.CYCLE) WHERE SHIFT_STATUS = '1'");
  Execute(db, "UPDATE GLBODY SET ALLOW_DED_CODE = '#SHIFT1' WHERE ALLOW_DED_CODE = 'SHIFTAMT'");
  Execute(db,
          "INSERT INTO GLBODY (DEBIT_CREDIT, \"LINE\", ALLOW_DED_CODE) "
          "SELECT DEBIT_CREDIT, \"LINE\", '#SHIFT2' FROM GLBODY WHERE ALLOW_DED_CODE = '#SHIFT1'");
}

std::string JournalAccount(std::string_view account) {
  const Account* a = FindAccount(account);
  return a != nullptr && IsComposite(*a) ? CompositeAccount(account).substr(0, 5) : std::string(account);
}

}  // namespace

const ClientProfile& GanderoProfile() {
  static const ClientProfile profile{"GANDERO", Write, JournalAccount};
  return profile;
}

}  // namespace gen::detail
