// The e-mail row check of the launcher's "CHECK" button.
#include "app/email_check.h"

#include "platform/db/query.h"
#include "platform/sys/date.h"

namespace app {

// Lets one INSERT from a SELECT find and add the rows. An EMAIL row of whatever period keeps an
// employee out, so a repeated run adds nobody twice; an error before Commit leaves without
// committing.
int AddMissingEmailRows(db::Connection& connection) {
  db::Transaction transaction(connection);
  db::Query add(connection);
  add.SetSql(
      "INSERT INTO EMAIL (EMP_NO, PERIOD, E_PASS) "
      "SELECT e.EMP_NO, :PERIOD, e.E_PASS FROM EMPLOYEE e "
      "WHERE e.HIRED_DATE >= :HIRED AND NOT EXISTS (SELECT 1 FROM EMAIL m WHERE m.EMP_NO = e.EMP_NO) "
      "ORDER BY e.EMP_NO");
  add.SetParam("PERIOD", db::Value("201202"));
  add.SetParam("HIRED", db::Value(sys::Date::FromYmd(2012, 1, 1)));
  const int added = add.ExecSQL();
  transaction.Commit();
  return added;
}

}  // namespace app
