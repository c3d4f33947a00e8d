// The pay-run condition of the run state's pay-run choice, shared by the build's queries, and what their
// grouping may leave out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace glengine {

// The condition line on the column (for example P_DTRXAW."CYCLE") for the pay-run item: 0 'M', 1 'B',
// 2 'S', 3 'E', 4 'M' or 'E', 5 none (empty); company 615KLOMB's item 5 takes E, B and S when
// klomb_all_runs is set. The line starts with " AND ".
std::string PayRunCondition(std::string_view column, int32_t period_item, std::string_view company,
                            bool klomb_all_runs = true);

// TOLMAR's week condition: TOLMAR_CYCLE "1" to "6" for items 0 to 5.
std::string TolmarWeekCondition(std::string_view column, int32_t period_item);

// Whether a row joined on EMPLOYEE.EMP_NO = joined_table.joined_column (or the other way round) meets one
// employee at most, so that grouping on the number groups on the employee's own columns too: a unique
// index on EMP_NO alone, and bytes compared on both sides. A grouping that leaves those columns out sorts
// fewer keys into the very same groups and order.
bool OneEmployeePerNumber(db::Connection& connection, std::string_view joined_table,
                          std::string_view joined_column);

}  // namespace glengine
