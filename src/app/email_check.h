// The launcher's e-mail row check: an EMAIL row for every employee hired since 2012 who has none.
#pragma once

#include "platform/db/connection.h"

namespace app {

// Appends, in one transaction, an EMAIL row (EMP_NO, PERIOD "201202", the employee's E_PASS as EMPLOYEE
// stores it) for each EMPLOYEE hired on or after 1 January 2012 without an EMAIL row. Gives the number
// of rows added. The password is copied, never shown or logged: the mailer reads it from EMAIL.
int AddMissingEmailRows(db::Connection& connection);

}  // namespace app
