// Display text of a report value through the system's picture formats.
#pragma once

#include <string>

#include "platform/report/source.h"

namespace report {

// Numbers and money through their number picture, dates through a date picture (default dd/mm/yyyy),
// texts as they are, null as the empty text.
std::string FormatValue(const Value& value, const std::string& picture);

}  // namespace report
