// Running numbers kept as text in GLPARA rows (entry counters of the journal import workbooks).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace glexport {

// Reads the PARAMETER of the GLPARA row (code, key) and raises it by one, both in one immediate
// transaction, so two exports running at once never take the same number. Gives the text read (nullopt
// when there is no such row). A PARAMETER that is no whole number is shown in an error box naming the row
// and stays as it is; the text read is still given. Database errors propagate.
std::optional<std::string> TakeParamCounter(db::Connection& connection, std::string_view code,
                                            std::string_view key);

}  // namespace glexport
