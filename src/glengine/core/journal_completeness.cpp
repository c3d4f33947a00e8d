// The completeness rule: money on no account, and the texts of a journal held for its problems.
#include "glengine/core/journal_completeness.h"

#include "glengine/core/data_module.h"
#include "glengine/core/journal_balance.h"
#include "platform/db/query.h"

namespace glengine {

int CheckJournalAccounts(TDataGL1& data) {
  // Only the empty account is checked here: several clients' rules compose the account of a line (a
  // cost-centre suffix, a company prefix, the employee's own account), so a code outside the GL code
  // table is a problem where the posting takes it from the setup, and is logged there.
  db::Query lines(data.Connection());
  lines.SetSql(
      "SELECT DEBIT_CREDIT, GLLINE, GLDESC, EMPCODE, AMOUNT FROM GLCOST WHERE USERID = :USERID "
      "AND DEBIT_CREDIT IN ('D','C') AND ROUND(AMOUNT, 4) <> 0 AND COALESCE(GLCODE,'') = '' "
      "ORDER BY EMPCODE, rowid");
  lines.SetParam("USERID", db::Value(data.RunUserId()));
  lines.Open();
  int found = 0;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    const std::string emp = lines.FieldByName("EMPCODE").AsString();
    const std::string line = lines.FieldByName("GLLINE").AsString();
    const std::string desc = lines.FieldByName("GLDESC").AsString();
    std::string text = emp.empty() ? std::string("Journal line") : "Employee# " + emp;
    text += lines.FieldByName("DEBIT_CREDIT").AsString() == "D" ? " debit" : " credit";
    if (!line.empty()) text += " line " + line;
    if (!desc.empty()) text += " " + desc;
    text +=
        " amount " + ShownAmount(lines.FieldByName("AMOUNT").AsCurrency()) + " is posted on no GL account";
    data.LogProblem(text);
    ++found;
  }
  return found;
}

std::string ProblemsText(int problems) {
  return std::to_string(problems) + (problems == 1 ? " problem logged" : " problems logged");
}

std::string ProblemsHeldText(int problems) {
  return "The journal leaves payroll money out or posts it on no account: " + ProblemsText(problems) +
         " (see the error listing).";
}

std::string ProblemsExportQuestion(int problems) {
  return ProblemsHeldText(problems) + "\nExport it all the same?";
}

}  // namespace glengine
