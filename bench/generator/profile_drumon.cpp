// Client profile DRUMON: dated employee lines with the employee's analysis text (EMPMISC CHAR10), and
// manual GL rows (MANUAL_GL) that stand in for the payroll of the employee who has them. Its CSV journal
// is encrypted for a test recipient (PGPSETUP): gpg from PATH, the pass phrase, if the signing key has
// one, from the secrets (PGP_PASSPHRASE), never stored.
#include "client_profiles.h"

namespace gen::detail {
namespace {

// A copy of the first employee, with his payroll of the period, whose journal comes from manual rows.
constexpr std::string_view kModel = "E000001";
constexpr std::string_view kManualEmployee = "M000001";
constexpr std::string_view kSalaryAccount = "6100";
constexpr std::string_view kBankAccount = "2100";

void Write(sqlite3* db, const CompanyOptions&) {
  AddCompanyTaxColumns(db);
  CopyEmployee(db, kModel, kManualEmployee);
  AddEmpMiscRows(db);
  Execute(db, "UPDATE EMPMISC SET CHAR10 = 'AN-' || SUBSTR(EMP_NO, -3)");
  Execute(
      db,
      "INSERT INTO PGPSETUP (PGPEXEPATH, CLIENTPUBLICKEYID, OUTPUTTO, SENDERPASSPHRASE) VALUES ('gpg', ?, ?, "
      "'')",
      {std::string_view(kTestPgpRecipient), std::string_view(kTestPgpOutput)});
  // The manual rows pay the copy's basic salary to the bank: a balanced pair of his own.
  Execute(db,
          "INSERT INTO MANUAL_GL (EMP_NO, PAYCODE, D_GL_CODE, C_GL_CODE, AMOUNT) SELECT EMPCODE, 'BASIC', ?, "
          "'', BASIC "
          "FROM P_HTRX WHERE EMPCODE = ?",
          {kSalaryAccount, kManualEmployee});
  Execute(db,
          "INSERT INTO MANUAL_GL (EMP_NO, PAYCODE, D_GL_CODE, C_GL_CODE, AMOUNT) SELECT EMPCODE, 'NETPAY', "
          "'', ?, BASIC "
          "FROM P_HTRX WHERE EMPCODE = ?",
          {kBankAccount, kManualEmployee});
  // A row holding both accounts is a balanced entry by itself: a transport refund paid to the bank.
  Execute(
      db,
      "INSERT INTO MANUAL_GL (EMP_NO, PAYCODE, D_GL_CODE, C_GL_CODE, AMOUNT) VALUES (?, 'TRANSPORT', ?, ?, "
      "45.5)",
      {kManualEmployee, kSalaryAccount, kBankAccount});
}

// The manual rows are posted as they stand, a debit on a debit account and a credit on a credit account
// (a row without a debit account is a credit); the copy's payroll is not.
void Expect(sqlite3* db, const CompanyOptions&, Movements& movements) {
  for (const auto& row : ReadRows(db, "SELECT D_GL_CODE, C_GL_CODE, AMOUNT FROM MANUAL_GL ORDER BY rowid")) {
    const int64_t amount = Hundredths(row[2]);
    if (!row[0].empty()) movements[row[0]] += amount;
    if (row[0].empty() || !row[1].empty()) movements[row[1]] -= amount;
  }
}

}  // namespace

const ClientProfile& DrumonProfile() {
  static const ClientProfile profile{"DRUMON", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
