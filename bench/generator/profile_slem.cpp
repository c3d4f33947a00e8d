// Client profile SLEM: GL-file pairs through the currency writer without conversion. Summary items by the
// employee's classification, pay items under the group NONE (the fallback of the item lookup); foreign
// staff's pay in USD credited to their bank source's account; balance-sheet credit lines on cost centre
// "10000"; claims post whole on the claim's cost centre.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  WriteForeignCurrencyPay(db, options);
  WriteGLFileCompany(db, options, {"LOCAL", "FOREIGN"}, {}, true, "NONE");
}

void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  GLFileExpectation rules;
  rules.class_column = "CLASSIFICATION_CODE";
  rules.claims_unsplit = true;
  rules.bank_account = BankAccount;
  ExpectGLFileJournal(db, options, rules, movements);
}

}  // namespace

const ClientProfile& SlemProfile() {
  static const ClientProfile profile{"SLEM", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
