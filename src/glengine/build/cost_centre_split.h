// Shares of an amount by percentages, and the posting keys of the keyed layouts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/currency.h"

namespace glengine {

// Each share is the amount x its percentage / 100 rounded to cents, half away from zero; the last
// share takes what the others leave, so the shares always add up to the amount.
std::vector<sys::Currency> SplitShares(sys::Currency amount, const std::vector<sys::Currency>& percents);

// The sum of the percentages, and whether it is exactly 100.
sys::Currency PercentTotal(const std::vector<sys::Currency>& percents);
bool IsWholePercent(const std::vector<sys::Currency>& percents);

// Posting key of a keyed line by its side and the account's GLTYPE: debit "25" for 'V', "70" for 'F',
// else "40"; credit "31", "75", else "50".
std::string PostingKeyOf(std::string_view side, std::string_view account_type);

}  // namespace glengine
