// Client profile KALDORA: classified GL-file pairs through the currency writer. Foreign staff are paid in
// USD from an SGD bank account, so their amounts reach the journal converted at the period's rate; earnings
// are credited to the bank source's account ("BANK"); claims post whole on the claim's cost centre.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  WriteForeignCurrencyPay(db, options);
  WriteGLFileCompany(db, options, {"LOCAL", "FOREIGN"}, {}, true);
}

void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  GLFileExpectation rules;
  rules.class_column = "CLASSIFICATION_CODE";
  rules.none_fallback = false;
  rules.claims_unsplit = true;
  rules.convert = ToBankCurrency;
  rules.bank_account = BankAccount;
  ExpectGLFileJournal(db, options, rules, movements);
}

}  // namespace

const ClientProfile& KaldoraProfile() {
  static const ClientProfile profile{"KALDORA", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
