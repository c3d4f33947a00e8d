// The pay-run condition of the run state's pay-run choice, shared by the build's queries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace glengine {

// The condition line on the column (for example P_DTRXAW."CYCLE") for the pay-run item: 0 'M', 1 'B',
// 2 'S', 3 'E', 4 'M' or 'E', 5 none (empty); company 615KLOMB's item 5 takes E, B and S when
// klomb_all_runs is set. The line starts with " AND ".
std::string PayRunCondition(std::string_view column, int32_t period_item, std::string_view company,
                            bool klomb_all_runs = true);

// TOLMAR's week condition: TOLMAR_CYCLE "1" to "6" for items 0 to 5.
std::string TolmarWeekCondition(std::string_view column, int32_t period_item);

}  // namespace glengine
