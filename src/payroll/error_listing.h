// The "ERROR LOG REPORT": the listing of the run user's ERRORLOG rows at the end of a build.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/report/page_model.h"

namespace payroll {

inline constexpr const char* kErrorLogTitle = "ERROR LOG REPORT";

// The MSG of the user's ERRORLOG rows, in the order they were written.
std::vector<std::string> ErrorLogMessages(db::Connection& connection, std::string_view user_id);

// What differs between the listings of the modules that print their problems.
struct ErrorListingLayout {
  std::string title = kErrorLogTitle;
  std::string heading = "MSG";
  report::Paper paper = report::Paper::kLetter;
  report::Orientation orientation = report::Orientation::kPortrait;
};

// The listing laid out: title, the column heading, one detail line per message, the print date and
// time and the page number in the footer; 6.35 mm margins.
report::Document ErrorLogDocument(const std::vector<std::string>& messages, const ErrorListingLayout& layout);
// Letter portrait under the heading "MSG".
report::Document ErrorLogDocument(const std::vector<std::string>& messages,
                                  const std::string& title = kErrorLogTitle);

// Previews the listing through the window service when the user has ERRORLOG rows; a clean run
// shows nothing. Answers whether a listing was shown.
bool ShowErrorListing(db::Connection& connection, std::string_view user_id);

}  // namespace payroll
