// Client profile GRENO: the classified GL-file company. Every pay item posts as a debit and credit pair of
// its GLFILE row for the employee's classification (LOCAL, FOREIGN), foreign staff's basic salary on an
// account of its own; beside the pairs the client keeps its second journal in GLCOST2.
#include "client_profiles.h"

namespace gen::detail {
namespace {

void Write(sqlite3* db, const CompanyOptions& options) {
  AddPlAccount(db, "6101", "Salaries - foreign staff");
  AddJournalNumberColumn(db);  // its report orders the journal by line and journal number
  WriteGLFileCompany(db, options, {"LOCAL", "FOREIGN"}, {{"FOREIGN", "BASIC", "6101"}});
}

void Expect(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  GLFileExpectation rules;
  rules.class_column = "CLASSIFICATION_CODE";
  ExpectGLFileJournal(db, options, rules, movements);
}

}  // namespace

const ClientProfile& GrenoProfile() {
  static const ClientProfile profile{"GRENO", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
