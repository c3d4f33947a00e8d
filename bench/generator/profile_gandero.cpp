// Client profile GANDERO: composite accounts whose segments the employee's map codes fill.
#include "client_profiles.h"

#include <algorithm>

namespace gen::detail {
namespace {

// The account of the claims line keeps its plain code: the claims posting writes it as it stands.
bool IsComposite(const Account& account) {
  const auto& lines = Lines();
  const auto claims = std::find_if(lines.begin(), lines.end(), [](const LineDef& l) { return l.line == "CLM"; });
  return account.type == 'P' && (claims == lines.end() || claims->glcode != account.glcode);
}

const Account* FindAccount(std::string_view code) {
  const auto& accounts = Accounts();
  const auto found =
      std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.glcode == code; });
  return found == accounts.end() ? nullptr : &*found;
}

// "6100" gives the five-character account "61000"; each XXXX/XXX segment takes the employee's value.
std::string CompositeAccount(std::string_view account) { return std::string(account) + "0-XXXX-XXXX-XXX-XXX"; }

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
