// The "ERROR LOG REPORT": the listing of the run user's ERRORLOG rows at the end of a build.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/report/page_model.h"

namespace glengine {

inline constexpr const char* kErrorLogTitle = "ERROR LOG REPORT";

// The MSG of the user's ERRORLOG rows, in the order they were written.
std::vector<std::string> ErrorLogMessages(db::Connection& connection, std::string_view user_id);

// The listing laid out: title, the column heading "MSG", one detail line per message, the print
// date and time and the page number in the footer; letter paper, 6.35 mm margins.
report::Document ErrorLogDocument(const std::vector<std::string>& messages,
                                  const std::string& title = kErrorLogTitle);

// Previews the listing through the window service when the user has ERRORLOG rows; a clean run
// shows nothing. Answers whether a listing was shown.
bool ShowErrorListing(db::Connection& connection, std::string_view user_id);

}  // namespace glengine
