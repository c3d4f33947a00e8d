// Client profile GRUVIT: the cost centre's map code suffixed to every profit-and-loss account.
#include "client_profiles.h"

namespace gen::detail {
namespace {

constexpr const char* kCentreMapCode = "77";

void Write(sqlite3* db, const CompanyOptions&) {
  // Lines keep the raw cost centre, whose CST code row carries the map code.
  Execute(db, "UPDATE CTRSETUP SET COSTCTR = ''");
  Execute(db, "UPDATE CODE SET MAPCODE = ? WHERE CATEGORY = 'CST'", {std::string_view(kCentreMapCode)});
}

// The claims posting writes its account as it stands.
std::string JournalAccount(std::string_view account) {
  for (const LineDef& l : Lines()) {
    if (l.line == "CLM" && l.glcode == account) return std::string(account);
  }
  for (const Account& a : Accounts()) {
    if (a.glcode == account && a.type == 'P') return std::string(account) + "." + kCentreMapCode;
  }
  return std::string(account);
}

}  // namespace

const ClientProfile& GruvitProfile() {
  static const ClientProfile profile{"GRUVIT", Write, JournalAccount};
  return profile;
}

}  // namespace gen::detail
