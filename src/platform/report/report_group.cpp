// Run-time set-up of one report group.
#include "platform/report/report_group.h"

namespace report {

// Applies the user's choices for one group to the group itself, to its header and footer bands and
// to the report's summary. This form only resolves the handler name, before anything is changed,
// and passes on to the second form, which does the work.
void SetupReportGroup(Group& group, bool new_page, const std::string& break_field,
                      const std::string& footer_caption, bool grand_total, bool subtotal, int level,
                      Report& report, const std::string& get_text_handler, const Handlers& owner) {
  auto it = owner.get_text.find(get_text_handler);
  if (it == owner.get_text.end()) throw ReportError("Report text handler not found: " + get_text_handler);
  SetupReportGroup(group, new_page, break_field, footer_caption, grand_total, subtotal, level, report,
                   it->second);
}

void SetupReportGroup(Group& group, bool new_page, const std::string& break_field,
                      const std::string& footer_caption, bool grand_total, bool subtotal, int level,
                      Report& report, const GetTextHandler& handler) {
  const bool breaks = break_field != kNoBreakField;
  // Without a break field there is nothing to start a new page on, so new_page is ignored.
  group.NewPage = breaks && new_page;
  group.BreakField = breaks ? break_field : std::string();
  for (const auto& c : report.GroupHeader(level).Components()) {
    c->Visible = breaks;
    if (c->Kind() != ComponentKind::kDataText) continue;
    c->DataField = breaks ? break_field : std::string();
    // Cleared as well as set, so a later call can undo an earlier choice.
    c->OnGetText = breaks ? handler : GetTextHandler();
  }
  for (const auto& c : report.GroupFooter(level).Components()) {
    c->Visible = breaks && subtotal;
    if (c->Tag == 1) c->Caption = footer_caption;
  }
  // The summary belongs to the whole report: when several levels are set up, the last call
  // decides.
  for (const auto& c : report.Summary.Components()) c->Visible = grand_total;
}

}  // namespace report
