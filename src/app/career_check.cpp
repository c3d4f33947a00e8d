// The salary-history check of the launcher's "CAREER" button.
#include "app/career_check.h"

#include "platform/db/query.h"
#include "platform/sys/currency.h"

namespace app {

// Walks EMPLOYEE once and reruns one history query for each employee, with the number bound anew;
// the date order makes the last row read the latest salary. Salaries 2000, 2100, 2250 with
// increments 0, 100, 150 give 2000 + 250 = 2250 and no line; a latest salary of 2300 would be
// listed.
std::vector<std::string> CareerCheckLines(db::Connection& connection) {
  std::vector<std::string> lines;
  db::Query employees(connection);
  employees.SetSql("select * from employee ");
  employees.Open();
  db::Query history(connection);
  history.SetSql("select * from emp_pros where  EMP_CODE=:EMP_NO ORDER BY PAY_EFFECTIVE_DATE");
  int count = 0;
  for (employees.First(); !employees.Eof(); employees.Next()) {
    const std::string emp_no = employees.FieldByName("EMP_NO").AsString();
    history.Close();
    history.SetParam("EMP_NO", db::Value(emp_no));
    history.Open();
    sys::Currency latest, base, increments;
    bool have_base = false;
    for (history.First(); !history.Eof(); history.Next()) {
      const sys::Currency salary = history.FieldByName("NEW_SALARY").AsCurrency();
      latest = salary;
      // Leading zero salaries are passed over, so the base is the first salary that is not zero.
      if (!have_base && !salary.IsZero()) {
        base = salary;
        have_base = true;
      }
      increments += history.FieldByName("INCREMENT_AMT").AsCurrency();
    }
    // The base is still zero when there are no history rows or only zero salaries; such an
    // employee gets no line.
    if (!base.IsZero() && latest != base + increments) {
      ++count;
      lines.push_back(std::to_string(count) + " employee : " + emp_no);
    }
  }
  return lines;
}

}  // namespace app
