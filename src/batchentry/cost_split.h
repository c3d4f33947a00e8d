// The cost-centre split of a period's employees from the hours of their overtime entry rows.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace batchentry {

inline constexpr const char* kCostSplitCompleted = "- COMPLETED - ";

// For each employee with entry rows in the period (pay types beginning with "S" passed over): the
// latest entry's cost centre goes to EMPLOYEE and to the latest career row, and COSTCTR gets one row
// per cost centre with the share of the hours. Each employee's changes are one transaction; a
// database error ends the run, the employees before keep their new split. Stops when the progress
// window is told to.
void UpdateCostCentres(db::Connection& connection, std::string_view period);

}  // namespace batchentry
