// The dialog's report layouts (journal, checking, error, trial and headcount reports), the texts
// their handlers produce and the printing of a report through the preview.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/listing_pieces.h"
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

// The listing pieces every module's reports share (platform/report), named as the dialog names them.
namespace layout = report::pieces;

}  // namespace gldialog
