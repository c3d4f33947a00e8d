// The dialog's report layouts (journal, checking, error, trial and headcount reports), the texts
// their handlers produce and the printing of a report through the preview.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/model.h"
#include "platform/report/page_model.h"
#include "platform/sys/currency.h"

class TQRJNDia;

namespace gldialog {

// ---- Texts of the report handlers.
// " Period : " + period + the pay run of the "Select Period" item.
std::string PeriodLineText(std::string_view period_text, int period_item);
// The company as report headings name it: its name, or its code when the name is empty.
std::string CompanyNameText(std::string_view company_name, std::string_view company_code);
// The handler that prints CompanyNameText of the dialog (every built-in heading; templates may name it).
inline constexpr const char* kCompanyNameHandler = "CompanyNameGetText";
// "Query : " + the filter caption, "Query : All" when it is blank.
std::string QueryLineText(std::string_view filter_caption);
// Segment tag (1: characters 1-2, 2: 3-5, 3: 6-11) of cost centre + GL code after the first pair of
// AS/AB/PS/PB/CS/CB found in it is replaced everywhere by its digit.
std::string AccountSegmentText(std::string_view cost_centre, std::string_view gl_code, int tag);
// "D" as "DR", "C" as "CR"; anything else unchanged.
std::string SideText(std::string_view side);
// "Detailed Payroll Journal for the month of " + month name + "/" + year + " (DEBIT)" or " (CREDIT)".
std::string DetailedJournalTitle(int month, int year, bool credit_side);
// Whether the two sums differ once each is rounded to two decimals ("Entries not Balanced!").
bool EntriesNotBalanced(sys::Currency debit, sys::Currency credit);
inline constexpr const char* kNotBalancedText = "Entries not Balanced!";

// The report handlers by name (the table templates bind to) and the built-in layouts of the reports.
// Called once when the dialog is made.
void InstallReportHandlers(TQRJNDia& dialog);
void BuildReportLayouts(TQRJNDia& dialog);

// One report printed by a run: its name and the pages it produced.
struct PrintedReport {
  std::string Name;
  std::string Caption;
  report::Document Doc;
};

// Lays report out over source and shows it in the preview window, maximised at 100 %, with caption
// ("Journal Report", "Checking Report"); the document is also kept, under the report's component name, in the
// dialog's list of printed reports. While it is laid out the progress window counts its rows and Esc can
// stop it; a stopped report is neither shown nor kept.
void PrintReport(TQRJNDia& dialog, report::Report& report, const std::string& name,
                 report::DataSource& source, const std::string& caption = "Journal Report");

// The trial route after a build (the checking report or the per-employee check); removes the run
// user's lines.
void PrintTrialCheck(TQRJNDia& dialog);
// The headcount report of the shared headcount rows.
void PrintHeadcountReport(TQRJNDia& dialog);
// The error report of the lines the build could not map.
void PrintErrorReport(TQRJNDia& dialog);

// Report layout pieces of 5 mm high rows in 8-point type (positions and widths in millimetres): a
// label, a data field (right-aligned when it has a format) and the running sum of a field.
namespace layout {
report::Component& Text(report::Band& band, std::string name, std::string caption, double x, double w,
                        double y = 0, bool bold = false);
report::Component& Field(report::Band& band, std::string name, std::string field, double x, double w,
                         std::string format = {});
report::Component& Sum(report::Band& band, std::string name, std::string field, double x, double w,
                       std::string format);
// The running count of the band's rows, reset by the group numbered reset.
report::Component& Count(report::Band& band, std::string name, double x, double w, double y = 0,
                         int reset = report::kNeverReset);
// A system value (date, time, page number).
report::Component& Var(report::Band& band, std::string name, report::SystemVar var, double x, double w,
                       double y = 0);

// A column of a listing: its title in the page header, its field in the detail band.
struct Column {
  const char* label;
  const char* field;
  double x, w;
  const char* format;
};

// Titles named label_prefix + field (at height label_y) and fields named field_prefix + field; each
// gets the pair to adjust.
template <size_t N>
void AddColumns(report::Report& r, const std::string& label_prefix, const std::string& field_prefix,
                const std::array<Column, N>& columns, double label_y,
                const std::function<void(const Column&, report::Component&, report::Component&)>& each = {}) {
  for (const Column& c : columns) {
    report::Component& label = Text(r.PageHeader, label_prefix + c.field, c.label, c.x, c.w, label_y, true);
    report::Component& field = Field(r.Detail, field_prefix + c.field, c.field, c.x, c.w, c.format);
    if (each) each(c, label, field);
  }
}
}  // namespace layout

}  // namespace gldialog
