// Run-time set-up of one report group from the user's choices (break field, new page, totals).
#pragma once

#include <string>

#include "platform/report/model.h"
#include "platform/report/template.h"

namespace report {

// The break field value that means "no grouping at this level".
inline constexpr const char* kNoBreakField = "NA";

// Configures group `level` of the report (the dialog passes the group and its level):
//  - the new-page flag := new_page; the break field := break_field, or none and no new page when
//    it is "NA";
//  - every component of the group header band is shown (hidden for "NA"); its data texts get
//    the break field as data field and the text handler (both cleared for "NA");
//  - every component of the group footer band is shown when subtotal is set (always hidden for "NA");
//    footer components with Tag 1 get footer_caption as their caption;
//  - every component of the summary band is shown when grand_total is set.
// The handler is looked up by name in the owner's text handlers; a name it lacks raises ReportError, so
// a header never silently loses its description handler. A level outside the report raises too.
void SetupReportGroup(Group& group, bool new_page, const std::string& break_field,
                      const std::string& footer_caption, bool grand_total, bool subtotal, int level,
                      Report& report, const std::string& get_text_handler, const Handlers& owner);

// The same with the handler itself.
void SetupReportGroup(Group& group, bool new_page, const std::string& break_field,
                      const std::string& footer_caption, bool grand_total, bool subtotal, int level,
                      Report& report, const GetTextHandler& handler);

}  // namespace report
