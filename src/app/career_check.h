// The launcher's salary-history check: employees whose latest salary is not their first salary plus the
// increments recorded since.
#pragma once

#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace app {

// One line per employee found, in EMPLOYEE order: the running count, " employee : " and the number. An
// employee whose first salary is zero (or who has no history) is not checked.
std::vector<std::string> CareerCheckLines(db::Connection& connection);

}  // namespace app
