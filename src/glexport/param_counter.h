// Running numbers kept as text in GLPARA rows (batch and entry counters of the export layouts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace glexport {

// The PARAMETER of the GLPARA row (code, key) read as a whole number n (blanks around it allowed) and
// set to n + 1 in one immediate transaction, so two runs never take the same number. Gives n, or
// nullopt when there is no such row (nothing is written). A PARAMETER that is no whole number raises
// sys::ConvertError "'x' is not a valid integer value" and the row stays as it was.
std::optional<int64_t> RaiseParamCounter(db::Connection& connection, std::string_view code,
                                         std::string_view key);

// The same step for counters whose text is used as it stands: gives the text read (nullopt when there is
// no such row). A PARAMETER that is no whole number is shown in an error box naming the row and stays as
// it is; the text read is still given. Database errors propagate.
std::optional<std::string> TakeParamCounter(db::Connection& connection, std::string_view code,
                                            std::string_view key);

}  // namespace glexport
