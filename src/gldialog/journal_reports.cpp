// Built-in layouts and handlers of the dialog's reports, and the trial, error and headcount printing.
#include "gldialog/journal_reports.h"

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "frame/dates.h"
#include "frame/numbers.h"
#include "frame/progress.h"
#include "frame/secrets.h"
#include "frame/sql.h"
#include "frame/work_matrix.h"
#include "gldialog/qrjn_dialog.h"
#include "gldialog/report_queries.h"
#include "glengine/core/run_state.h"
#include "platform/report/db_source.h"
#include "platform/report/preview.h"
#include "platform/report/report_group.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace gldialog {

// ---- Texts.

std::string PeriodLineText(std::string_view period_text, int period_item) {
  // The order must match the items of RadioGroup1, whose index is passed in. Item 1 gives " (
  // Bonus Run)"; an index outside 0 to 4, such as -1 for no choice, gives " ( Full Month)".
  static constexpr std::array<const char*, 5> kRuns = {
      " ( Mid Month Run)", " ( Bonus Run)", " ( Special Run)", " ( End Month)", " ( Mid & End Month)"};
  const char* run =
      period_item >= 0 && period_item < 5 ? kRuns[static_cast<size_t>(period_item)] : " ( Full Month)";
  return " Period : " + std::string(period_text) + run;
}

std::string CompanyNameText(std::string_view company_name, std::string_view company_code) {
  return std::string(company_name.empty() ? company_code : company_name);
}

std::string QueryLineText(std::string_view filter_caption) {
  // A caption of spaces alone counts as no filter, as an empty one does.
  const bool blank = filter_caption.find_first_not_of(' ') == std::string_view::npos;
  return blank ? "Query : All" : "Query : " + std::string(filter_caption);
}

// Joins cost centre and GL code, turns a letter pair into one digit and cuts the part the tag asks
// for. For "12AS" and "34567" the joined "12AS34567" becomes "12034567"; tag 1 gives "12", tag 2
// "034" and tag 3 "567". Because joining comes first, a pair split across the two codes is
// replaced too.
std::string AccountSegmentText(std::string_view cost_centre, std::string_view gl_code, int tag) {
  std::string text = std::string(cost_centre) + std::string(gl_code);
  static constexpr std::array<std::pair<const char*, const char*>, 6> kPairs = {
      {{"AS", "0"}, {"AB", "2"}, {"PS", "0"}, {"PB", "2"}, {"CS", "1"}, {"CB", "3"}}};
  for (const auto& [pair, digit] : kPairs) {
    if (text.find(pair) == std::string::npos) continue;
    // The digit is one character shorter than the pair, so at + 1 is the first character after it
    // and none is skipped.
    for (size_t at = text.find(pair); at != std::string::npos; at = text.find(pair, at + 1)) {
      text.replace(at, 2, digit);
    }
    // Only the first pair of the table that occurs is replaced, at all its places; later pairs
    // stay as they are.
    break;
  }
  // Gives an empty text when the code is too short for the segment; substr would throw on a start
  // beyond the end.
  auto cut = [&text](size_t from, size_t count) {
    return from < text.size() ? text.substr(from, count) : "";
  };
  switch (tag) {
    case 1:
      return cut(0, 2);
    case 2:
      return cut(2, 3);
    case 3:
      return cut(5, 6);
    default:
      return text;
  }
}

// A value other than D or C passes through unchanged.
std::string SideText(std::string_view side) {
  if (side == "D") return "DR";
  if (side == "C") return "CR";
  return std::string(side);
}

std::string DetailedJournalTitle(int month, int year, bool credit_side) {
  return "Detailed Payroll Journal for the month of " + frame::MonthNameLong(month) + "/" +
         std::to_string(year) + (credit_side ? " (CREDIT)" : " (DEBIT)");
}

// Compares to the cent: 100.004 against 100.00 is balanced, 100.01 against 100.00 is not.
bool EntriesNotBalanced(sys::Currency debit, sys::Currency credit) {
  return frame::RoundDec(debit.ToLongDouble(), 2) != frame::RoundDec(credit.ToLongDouble(), 2);
}

// ---- Layout helpers: one row of texts 5 mm high.

namespace {

using layout::AddColumns;
using layout::Column;
using layout::Count;
using layout::Field;
using layout::Sum;
using layout::Text;
using layout::Var;

// The debit and credit sums of a footer or summary band, side by side with one width and format.
void SumDebitCredit(report::Band& band, std::string debit_name, std::string credit_name, double debit_x,
                    double credit_x, double w, const std::string& format) {
  Sum(band, std::move(debit_name), "DEBIT", debit_x, w, format);
  Sum(band, std::move(credit_name), "CREDIT", credit_x, w, format);
}

// The look-up throws when the name is not installed, so InstallReportHandlers has to run before
// the layouts are built.
const report::GetTextHandler& Handler(TQRJNDia& d, const std::string& name) {
  return d.ReportHandlers.get_text.at(name);
}

// Names of the heading components of one report: prefix + "Company", "DateLabel", "Date" and "Page",
// and the report's own names of its system label, title and period lines.
struct HeadingNames {
  // Put before the names of the parts that need no name of their own; the other three are spelled
  // out in full because the reports name those lines differently.
  std::string prefix;
  std::string system_label;
  std::string title;
  std::string period;
};

// Heading lines of a report, one under the other at the top of every page, in the page header band so
// that the column titles printed after them stand below: the system label, the company, the title and
// the period. "Date :" and the date stand at the right of the first line and "Page N of M" under them;
// right is where the report's columns end. Returns where the next line of the page header goes.
double Heading(TQRJNDia& d, report::Report& r, const HeadingNames& names, const std::string& title,
               double right) {
  report::Band& h = r.PageHeader;
  // The captions "System", "Company" and "Period" only hold the place; the handlers put in the
  // real texts while the report prints.
  Text(h, names.system_label, "System", 0, 120, 0, true).OnGetText = Handler(d, "ppReport1Label8GetText");
  Text(h, names.prefix + "Company", "Company", 0, 120, 5, true).OnGetText = Handler(d, kCompanyNameHandler);
  Text(h, names.title, title, 0, 140, 10, true);
  Text(h, names.period, "Period", 0, 120, 15).OnGetText = Handler(d, "ppLabel81GetText");
  // The label is 12 mm wide and ends where the 25 mm date begins: with right at 256 it runs from
  // 219 to 231 and the date from 231 to 256.
  Text(h, names.prefix + "DateLabel", "Date :", right - 37, 12);
  Var(h, names.prefix + "Date", report::SystemVar::kDate, right - 25, 25);
  Var(h, names.prefix + "Page", report::SystemVar::kPageNOfM, right - 25, 25, 5);
  // Four lines at 0, 5, 10 and 15, each 5 mm high, end at 20.
  return 20;
}

// Reads the row being printed. A field that is absent or does not hold text gives an empty string,
// so comparing the result with "C" or "D" is then simply false.
std::string FieldText(const report::Report& r, const char* field) {
  const report::Row& row = r.CurrentRow();
  if (!row.Has(field)) return {};
  const report::Value& v = row.Get(field);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

// DESC of the CODE row (category, code) when there is one.
std::optional<std::string> CodeDesc(TQRJNDia& d, std::string_view category, std::string_view code) {
  // Opened on first use and left open, since the handlers ask once per printed text. The search
  // moves the cursor of the dialog's own table. No result means there is no row; a row with an
  // empty DESC gives an empty text, and callers treat the two differently.
  db::Table& t = d.AdsTableCode;
  if (!t.Active()) t.Open();
  if (!t.FindKey({db::Value(std::string(category)), db::Value(std::string(code))})) return std::nullopt;
  return t.FieldByName("DESC").AsString();
}

void BuildReport1(TQRJNDia& d) {
  report::Report& r = d.ppReport1;
  // The built-in layout has no name of its own; a loaded template names it.
  r.PaperSize = report::Paper::kLetter;
  r.PageOrientation = report::Orientation::kLandscape;
  const double y = Heading(d, r, {"ppReport1", "ppReport1Label8", "ppReport1Title", "ppLabel81"},
                           "PAYROLL ACCOUNTING ENTRIES REPORT", 256);
  Text(r.PageHeader, "plbl1", "Query :", 0, 120, y).OnGetText = Handler(d, "plbl1GetText");
  Text(r.PageHeader, "ppLabelCURR", "CURRENCY : ", 0, 120, y + 5).OnGetText =
      Handler(d, "ppLabelCURRGetText");
  // Heading ends at 20, the query line stands at 20 and the currency line at 25, so the column
  // titles go at 31.
  const double columns_y = y + 11;
  struct Col {
    const char* label;
    const char* name;
    const char* field;
    double x, w;
    const char* handler;
  };
  // Each column starts 1 mm after the one before it ends (11 + 22 + 1 = 34), and the last ends at
  // 256, the right edge given to Heading. COST_CENTRE is there twice: once as the code and once,
  // through a handler, as its description.
  static constexpr std::array<Col, 9> kCols = {{
      {"NO", "ppDBCalcNo", "", 0, 10, ""},
      {"COST CENTRE ", "ppDBText39", "COST_CENTRE", 11, 22, ""},
      {"", "ppDBText40", "COST_CENTRE", 34, 45, "ppDBText40GetText"},
      {"DEPARTMENT", "ppDBText42", "DEPARTMENT", 80, 35, "ppDBText42GetText"},
      {"ACC#", "ppDBText43", "GLCODE", 116, 28, ""},
      {"DESCRIPTION", "ppDBText44", "GLDESC", 145, 50, ""},
      {"D/C", "ppDBText41", "DEBIT_CREDIT", 196, 8, ""},
      {"DR-AMOUNT", "ppReport1DBText5", "DEBIT", 205, 25, "ppReport1DBText5GetText"},
      {"CR-AMOUNT", "ppReport1DBText6", "CREDIT", 231, 25, "ppReport1DBText6GetText"},
  }};
  for (const Col& c : kCols) {
    // The department title has a name of its own; the other titles add "Label" to the name of
    // their field.
    const std::string label_name =
        std::string(c.name) == "ppDBText42" ? "ppLabelDEPT" : std::string(c.name) + "Label";
    Text(r.PageHeader, label_name, c.label, c.x, c.w, columns_y, true);
    // An empty field name marks the running number, which is counted and not read from the data.
    if (std::string(c.field).empty()) {
      Count(r.Detail, c.name, c.x, c.w);
      continue;
    }
    const bool money = std::string(c.field) == "DEBIT" || std::string(c.field) == "CREDIT";
    report::Component& f = Field(r.Detail, c.name, c.field, c.x, c.w, money ? "#####0.00" : "");
    // An empty handler name leaves the field's text as the data gives it.
    if (*c.handler) f.OnGetText = Handler(d, c.handler);
  }
  report::Group& g = r.AddGroup("ppGroup3");
  // Group 0, being the first one added; the footer calls below address it by that index.
  g.BreakField = "COST_CENTRE";
  r.GroupFooter(0).Visible = false;  // the subtotal box shows it
  Text(r.GroupFooter(0), "ppLabelSubTotal", "Sub Total", 145, 40, 0, true).Tag = 1;
  SumDebitCredit(r.GroupFooter(0), "ppDBCalcSubDR", "ppDBCalcSubCR", 205, 231, 25, "#####0.00");
  Text(r.Summary, "ppLabelGrandTotal", "Grand Total", 145, 40, 0, true);
  SumDebitCredit(r.Summary, "ppDBCalcDR", "ppDBCalcCR", 205, 231, 25, "#####0.00");
}

void BuildReport3(TQRJNDia& d) {
  report::Report& r = d.ppReport3;
  r.Name = "ppReport3";
  r.PaperSize = report::Paper::kLetter;
  const double y = Heading(d, r, {"ppReport3", "ppReport3Label8", "ppReport3Title", "ppReport3Period"},
                           "CHECKING REPORT", 195) +
                   1;
  Text(r.PageHeader, "ppReport3No", "NO", 0, 8, y, true);
  Count(r.Detail, "ppReport3Count", 0, 8);
  static constexpr std::array<const char*, 3> kSeg = {"PROGRAM", "OBJECT", "ACCOUNT#"};
  // Three columns show parts of one account text, at 9, 25 and 41. The tag tells the shared
  // handler which part to return. The field is bound to GLCODE, but the handler ignores that text
  // and builds its own from COST_CENTRE and GLCODE.
  for (int tag = 1; tag <= 3; ++tag) {
    const double x = 9 + (tag - 1) * 16.0;
    Text(r.PageHeader, "ppReport3SegLabel" + std::to_string(tag), kSeg[static_cast<size_t>(tag - 1)], x, 15,
         y, true);
    report::Component& seg = Field(r.Detail, "ppReport3Seg" + std::to_string(tag), "GLCODE", x, 15);
    seg.Tag = tag;
    seg.OnGetText = Handler(d, "ppReport1DBText3GetText");
  }
  Text(r.PageHeader, "ppReport3ProjLabel", "PROJECT", 58, 20, y, true);
  Field(r.Detail, "ppReport3Proj", "DEPARTMENT", 58, 20);
  Text(r.PageHeader, "ppReport3DescLabel", "DESCRIPTION", 79, 40, y, true);
  Field(r.Detail, "ppReport3Desc", "GLDESC", 79, 40);
  Text(r.PageHeader, "ppReport3ItemLabel", "ALLW/DEDU", 120, 20, y, true);
  // In the rows of this report EMPCODE is shown as the pay item, as it is in the error report.
  Field(r.Detail, "ppReport3Item", "EMPCODE", 120, 20);
  Text(r.PageHeader, "ppReport3SideLabel", "D/C", 141, 8, y, true);
  Field(r.Detail, "ppReport3Side", "DEBIT_CREDIT", 141, 8);
  Text(r.PageHeader, "ppReport3DRLabel", "DR-AMOUNT", 150, 22, y, true);
  Field(r.Detail, "ppReport3DR", "DEBIT", 150, 22, "#####0.00");
  Text(r.PageHeader, "ppReport3CRLabel", "CR-AMOUNT", 173, 22, y, true);
  Field(r.Detail, "ppReport3CR", "CREDIT", 173, 22, "####0.00");
  Text(r.Summary, "ppReport3Grand", "Grand Total", 120, 25, 0, true);
  SumDebitCredit(r.Summary, "ppReport3SumDR", "ppReport3SumCR", 150, 173, 22, "0.00");
}

void BuildReportA4(TQRJNDia& d) {
  report::Report& r = d.ppReportA4;
  r.Name = "ppReportA4";
  const double y = Heading(d, r, {"ppReportA4", "ppReportA4Label8", "ppReportA4Title", "ppReportA4Period"},
                           "CHECKING REPORT", 187) +
                   1;
  Text(r.PageHeader, "ppReportA4NoLabel", "NO", 0, 8, y, true);
  Count(r.Detail, "ppReportA4No", 0, 8);
  // Each entry gives title, field, left edge, width and number format. The last column ends at 159
  // + 28 = 187, the right edge given to Heading.
  static constexpr std::array<Column, 6> kCols = {{{"ACC#", "GLCODE", 9, 28, ""},
                                                   {"COST CENTER", "COST_CENTRE", 38, 22, ""},
                                                   {"DESCRIPTION", "GLDESC", 61, 55, ""},
                                                   {"DR/CR", "DEBIT_CREDIT", 117, 12, ""},
                                                   {"DR-AMOUNT", "DEBIT", 130, 28, "#####0.00"},
                                                   {"CR-AMOUNT", "CREDIT", 159, 28, "#####0.00"}}};
  AddColumns(r, "ppReportA4Label", "ppReportA4", kCols, y);
  // Subtotals go by GL code here, where ppReport1 groups by cost centre.
  r.AddGroup("ppGroup1").BreakField = "GLCODE";
  Text(r.GroupFooter(0), "ppReportA4Sub", "Sub Total ", 61, 30, 0, true);
  SumDebitCredit(r.GroupFooter(0), "ppReportA4SubDR", "ppReportA4SubCR", 130, 159, 28, "#####0.00");
  Text(r.Summary, "ppReportA4Grand", "Grand Total ", 61, 30, 0, true);
  SumDebitCredit(r.Summary, "ppReportA4SumDR", "ppReportA4SumCR", 130, 159, 28, "#####0.00");
}

void BuildReportOth(TQRJNDia& d) {
  report::Report& r = d.ppReport_OTH;
  r.Name = "ppReport_OTH";
  Heading(d, r, {"ppReport_OTH", "ppReport_OTHLabel8", "ppLabel112", "ppReport_OTHPeriod"},
          "Detailed Payroll Journal", 187);
  // Replaces the fixed title with one naming month, year and side. It can name a single side
  // because the side group below starts a new page, so debit and credit never share one.
  r.ComponentNamed("ppLabel112").OnGetText = Handler(d, "ppLabel112GetText");
  // Added first, so it is group 0 and the outer one; cost centre is group 1 inside it. Swapping
  // the two would move the headers and footers addressed by index below.
  report::Group& side = r.AddGroup("ppGroup4");
  side.BreakField = "DEBIT_CREDIT";
  side.NewPage = true;
  r.AddGroup("ppGroup5").BreakField = "COST_CENTRE";
  struct Col {
    const char* label;
    const char* field;
    double x, w;
  };
  static constexpr std::array<Col, 4> kCols = {{{"DR/CR", "DEBIT_CREDIT", 12, 12},
                                                {"Account No#", "GLCODE", 25, 30},
                                                {"Account Description", "GLDESC", 56, 80},
                                                {"AMOUNT", "AMOUNT", 137, 30}}};
  // The column titles stand in the header of the side group, not in the page header as in the
  // other reports.
  Text(r.GroupHeader(0), "ppReport_OTHNoLabel", "No#", 0, 10, 0, true);
  for (const Col& c : kCols)
    Text(r.GroupHeader(0), std::string("ppReport_OTHLabel") + c.field, c.label, c.x, c.w, 0, true);
  Count(r.Detail, "ppReport_OTHNo", 0, 10, 0, 0);
  Field(r.Detail, "ppDBText45", "DEBIT_CREDIT", 12, 12).OnGetText = Handler(d, "ppDBText45GetText");
  Field(r.Detail, "ppReport_OTHGL", "GLCODE", 25, 30);
  Field(r.Detail, "ppReport_OTHDesc", "GLDESC", 56, 80);
  Field(r.Detail, "ppReport_OTHAmount", "AMOUNT", 137, 30, "####0.00");
  Field(r.GroupHeader(1), "ppDBText48", "COST_CENTRE", 0, 120).OnGetText = Handler(d, "ppDBText48GetText");
  Text(r.GroupFooter(1), "ppReport_OTHSub", "Sub Total ", 56, 30, 0, true);
  Sum(r.GroupFooter(1), "ppReport_OTHSubAmount", "AMOUNT", 137, 30, "####0.00");
  // In the footer of the side group and not in the summary: debits and credits each close with a
  // total of their own, and the two are never added together.
  Text(r.GroupFooter(0), "ppReport_OTHGrand", "Grand Total ", 56, 30, 0, true);
  Sum(r.GroupFooter(0), "ppReport_OTHGrandAmount", "AMOUNT", 137, 30, "####0.00");
}

// Lists pay items with their GL code and no amounts, so it needs no group and no totals.
void BuildErrorReport(TQRJNDia& d) {
  report::Report& r = d.prprtERROR;
  r.Name = "prprtERROR";
  r.PaperSize = report::Paper::kLetter;
  const double y = Heading(d, r, {"prprtERROR", "prprtERRORLabel8", "prprtERRORTitle", "prprtERRORPeriod"},
                           "ERROR CHECKING REPORT", 177) +
                   1;
  Text(r.PageHeader, "prprtERRORNoLabel", "NO", 0, 10, y, true);
  Text(r.PageHeader, "prprtERRORItemLabel", "ALLOWANCE/DEDUCTION CODE", 11, 60, y, true);
  Text(r.PageHeader, "prprtERRORGLLabel", "GLCODE", 72, 40, y, true);
  Count(r.Detail, "prprtERRORNo", 0, 10);
  Field(r.Detail, "prprtERRORItem", "EMPCODE", 11, 60);
  Field(r.Detail, "prprtERRORGL", "GLCODE", 72, 40);
}

void BuildGLCheckReports(TQRJNDia& d) {
  report::Report& r = d.ppReportGLCHECK;
  r.Name = "ppReportGLCHECK";
  r.PageOrientation = report::Orientation::kLandscape;
  const double y =
      Heading(d, r,
              {"ppReportGLCHECK", "ppReportGLCHECKLabel8", "ppReportGLCHECKTitle", "ppReportGLCHECKPeriod"},
              "GL Checking Report", 262) +
      1;
  // The pay items column is 1 mm wide and hidden below: it keeps its place in the list without
  // printing anything.
  static constexpr std::array<Column, 10> kCols = {{{"EMPCODE", "EMPCODE", 0, 22, ""},
                                                    {"NAME", "CHAR2", 23, 45, ""},
                                                    {"COSTCTR", "COST_CENTRE", 69, 20, ""},
                                                    {"GLCODE", "GLCODE", 90, 28, ""},
                                                    {"DEPARTMENT", "DEPARTMENT", 119, 22, ""},
                                                    {"PAY ITEMS", "CHAR1", 142, 1, ""},
                                                    {"DEBIT", "DEBIT", 144, 25, "0.00"},
                                                    {"CREDIT", "CREDIT", 170, 25, "0.00"},
                                                    {"DESCR", "GLDESC", 196, 50, ""},
                                                    {"LINE", "GLLINE", 247, 15, ""}}};
  // The callback sees every column as it is added, with its title and its data field, and hides
  // both for CHAR1.
  AddColumns(r, "ppGLCHECKLabel", "ppGLCHECK", kCols, y,
             [](const Column& c, report::Component& label, report::Component& field) {
               if (std::string(c.field) == "CHAR1") label.Visible = field.Visible = false;
             });
  // Only the starting value: PrintTrialCheck sets the break field again before printing, to suit
  // the query it has just prepared.
  r.AddGroup("ppGroup2").BreakField = "empcode";
  report::Band& footer = r.GroupFooter(0);
  SumDebitCredit(footer, "ppDBCalcDebit", "ppDBCalcCredit", 144, 170, 25, "0.00");
  // Left empty here; the footer's handler writes the not-balanced text into it or clears it for
  // each group.
  Text(footer, "ppLabel13", "", 196, 50, 0, true);
  // The handler finds the two sums and the mark by their names, so renaming ppDBCalcDebit,
  // ppDBCalcCredit or ppLabel13 here means renaming them there too.
  footer.BeforeGenerate = d.ReportHandlers.before_generate.at("ppGroupFooterBand2BeforeGenerate");

  // A full report with its own heading, group and totals, linked into the first one by pointer. It
  // belongs to the dialog like the first, and it needs a data source of its own before printing.
  report::Report& s = d.ppSubReportGLSUM;
  s.Name = "ppSubReportGLSUM";
  s.PageOrientation = report::Orientation::kLandscape;
  Heading(d, s, {"ppGLSUM", "ppGLSUMLabel8", "ppGLSUMTitle", "ppGLSUMPeriod"},
          "GL Checking Report  By Summary", 262);
  static constexpr std::array<Column, 6> kSum = {{{"COSTCTR", "COST_CENTRE", 0, 20, ""},
                                                  {"GLCODE", "GLCODE", 21, 28, ""},
                                                  {"PAY ITEMS", "CHAR1", 50, 20, ""},
                                                  {"DEBIT", "DEBIT", 71, 25, "##,##0.00"},
                                                  {"CREDIT", "CREDIT", 97, 25, "##,##0.00"},
                                                  {"DESCR", "GLDESC", 123, 60, ""}}};
  // Uses the height worked out for the first report; Heading returns 20 for each report, so 21 is
  // right here as well.
  AddColumns(s, "ppGLSUMLabel", "ppGLSUM", kSum, y);
  s.AddGroup("ppGroupGLSUM").BreakField = "COST_CENTRE";
  Text(s.GroupFooter(0), "ppGLSUMSub", "Sub total  ", 21, 28, 0, true);
  SumDebitCredit(s.GroupFooter(0), "ppGLSUMSubDR", "ppGLSUMSubCR", 71, 97, 25, "##,##0.00");
  Text(s.Summary, "ppGLSUMGrand", "Grand Total", 21, 28, 0, true);
  SumDebitCredit(s.Summary, "ppGLSUMGrandDR", "ppGLSUMGrandCR", 71, 97, 25, "##,##0.00");
  // The summary and its grand total print after the lines, in the same preview and file.
  r.Sections.push_back(&s);

  report::Report& c = d.ppReportCheck;
  c.Name = "ppReportCheck";
  Heading(d, c, {"ppReportCheck", "ppReportCheckLabel8", "ppReportCheckTitle", "ppReportCheckPeriod"},
          "Trial Balance Error  - Employee Listing         ", 190);
  Text(c.PageHeader, "ppReportCheckLabel", "EMPLOYEE#", 0, 40, y, true);
  // "Name" is not a database field: it must match the column title PrintTrialCheck gives to its
  // list in memory.
  Field(c.Detail, "ppReportCheckName", "Name", 0, 40);
}

void BuildHeadcountReport(TQRJNDia& d) {
  report::Report& r = d.ppReportKESTOLHEADCOUNT;
  r.Name = "ppReportKESTOLHEADCOUNT";
  r.PaperSize = report::Paper::kLetter;
  const double y =
      Heading(d, r, {"ppHeadcount", "ppHeadcountLabel8", "ppHeadcountTitle", "ppHeadcountPeriod"},
              "Head Count Checking Report", 195) +
      1;
  Text(r.PageHeader, "ppHeadcountEmpLabel", "EMPCODE", 0, 25, y, true);
  Text(r.PageHeader, "ppHeadcountOccLabel", "OCCUPATION", 91, 40, y, true);
  Text(r.PageHeader, "ppHeadcountCstLabel", "COST CTR", 132, 40, y, true);
  Field(r.Detail, "ppHeadcountEmp", "EMP_CODE", 0, 25);
  // The name has no column title above it; it fills the gap between EMPCODE and OCCUPATION.
  Field(r.Detail, "ppHeadcountName", "EMP_NAME", 26, 64);
  report::Component& occ = Field(r.Detail, "ppHeadcountOcc", "CAT_CODE", 91, 40);
  // Three fields share one handler and the tag tells them apart: 1 is the department, which is
  // replaced by its description, while 2 and 3 keep their codes.
  occ.Tag = 2;
  occ.OnGetText = Handler(d, "ppDBText35GetText");
  report::Component& cst = Field(r.Detail, "ppHeadcountCst", "CST_CODE", 132, 40);
  cst.Tag = 3;
  cst.OnGetText = Handler(d, "ppDBText35GetText");
  // Relies on the query of PrintHeadcountReport, which sorts by DEPT_CODE so that the rows of a
  // department come together.
  r.AddGroup("ppGroupKestol").BreakField = "DEPT_CODE";
  report::Component& dept = Field(r.GroupHeader(0), "ppDBText35", "DEPT_CODE", 0, 120);
  dept.Tag = 1;
  dept.OnGetText = Handler(d, "ppDBText35GetText");
  Text(r.GroupFooter(0), "ppHeadcountSub", "Subtotal ", 0, 25, 0, true);
  Count(r.GroupFooter(0), "ppHeadcountSubCount", 26, 20, 0, report::kResetWithBand);
  Text(r.Summary, "ppHeadcountGrand", "Grand Total", 0, 25, 0, true);
  Count(r.Summary, "ppHeadcountGrandCount", 26, 20, 0, report::kResetWithBand);
}

}  // namespace

// Fills the table of handlers by name, from which the layouts take theirs. The handlers hold a
// reference to the dialog and read its fields when a text is printed, so they show the values of
// that moment, and the dialog must outlive any printing.
void InstallReportHandlers(TQRJNDia& d) {
  auto& h = d.ReportHandlers.get_text;
  h["ppReport1Label8GetText"] = [&d](report::Component&, std::string& t) {
    t = d.DataModule.CallerParams.SystemName;
  };
  h[kCompanyNameHandler] = [&d](report::Component&, std::string& t) {
    t = CompanyNameText(d.CompanyName, d.CompanyCode);
  };
  h["ppLabel81GetText"] = [&d](report::Component&, std::string& t) {
    t = PeriodLineText(d.PeriodText, d.RadioGroup1->ItemIndex());
  };
  h["plbl1GetText"] = [&d](report::Component&, std::string& t) {
    t = QueryLineText(d.CallerParams.FilterCaption);
  };
  h["ppLabelCURRGetText"] = [&d](report::Component&, std::string& t) {
    // Without the parameter the caption of the layout, "CURRENCY : ", stays as it is.
    if (const auto iso = glengine::RunParam(d, "ISOCUR")) t = "CURRENCY : " + *iso;
  };
  h["ppReport1DBText5GetText"] = [&d](report::Component&, std::string& t) {
    // Blanks the debit cell on a credit row, which would otherwise print a zero there. Only the
    // text changes; the sums read the field and are not affected. The next handler does the same
    // for the other side.
    if (FieldText(d.ppReport1, "DEBIT_CREDIT") == "C") t.clear();
  };
  h["ppReport1DBText6GetText"] = [&d](report::Component&, std::string& t) {
    if (FieldText(d.ppReport1, "DEBIT_CREDIT") == "D") t.clear();
  };
  h["ppDBText40GetText"] = [&d](report::Component&, std::string& t) {
    // A blank cost centre stays blank for every company, including those treated apart below.
    if (t.empty()) return;
    // The description of the cost centre comes first, and the code itself stays when there is
    // none. Two companies then look up the code held in COST_CENTRE_DESC instead and keep the
    // first result if that is not found. Two others take CST_DESC straight from the row, even when
    // it is empty.
    if (const auto desc = CodeDesc(d, "CST", t)) t = *desc;
    if (d.CompanyCode == "GARVIL" || d.CompanyCode == "ZEB") {
      if (const auto desc = CodeDesc(d, "CST", FieldText(d.ppReport1, "COST_CENTRE_DESC"))) t = *desc;
    } else if (d.CompanyCode == "KY" || d.CompanyCode == "DAVRI1") {
      t = FieldText(d.ppReport1, "CST_DESC");
    }
  };
  h["ppDBText42GetText"] = [&d](report::Component&, std::string& t) {
    // Keeps the code both when the department has no row and when its description is empty, so the
    // column does not go blank.
    if (const auto desc = CodeDesc(d, "DEP", t)) t = desc->empty() ? t : *desc;
  };
  h["ppReport1DBText3GetText"] = [&d](report::Component& c, std::string& t) {
    // Takes both codes from the current row and not from the text passed in, since the segments
    // are cut from the two joined together.
    t = AccountSegmentText(FieldText(d.ppReport3, "COST_CENTRE"), FieldText(d.ppReport3, "GLCODE"), c.Tag);
  };
  h["ppDBText45GetText"] = [](report::Component&, std::string& t) { t = SideText(t); };
  h["ppDBText48GetText"] = [&d](report::Component&, std::string& t) {
    // A code without a row prints alone, without the words around it.
    if (const auto desc = CodeDesc(d, "CST", t)) t = "Cost Centre (" + *desc + ")";
  };
  h["ppLabel112GetText"] = [&d](report::Component&, std::string& t) {
    // The side comes from the row being printed, so the title changes when the side group starts
    // its new page.
    t = DetailedJournalTitle(d.CallerParams.Month, d.CallerParams.Year,
                             FieldText(d.ppReport_OTH, "DEBIT_CREDIT") == "C");
  };
  h["ppDBText35GetText"] = [&d](report::Component& c, std::string& t) {
    // Occupation and cost centre show the CODE of their row, which is the code itself.
    if (c.Tag != 1) return;
    if (const auto desc = CodeDesc(d, "MAP", t)) t = *desc;
  };
  // Each total serves two handler names, so labels of either name print the same figure.
  auto debit = [&d](report::Component&, std::string& t) { t = sys::FormatCurrency("0.00", d.TotalDebit); };
  auto credit = [&d](report::Component&, std::string& t) { t = sys::FormatCurrency("0.00", d.TotalCredit); };
  h["ppLabel1GetText"] = debit;
  h["ppLabelDR2GetText"] = debit;
  h["ppLabel2GetText"] = credit;
  h["ppLabelCR1GetText"] = credit;
  h["ppLabelPeriodGetText"] = [&d](report::Component&, std::string& t) {
    t = " for the Period : " + d.PeriodText;
  };
  h["ppDBText15GetText"] = [&d](report::Component&, std::string& t) {
    // Pay items are kept per year, so the look-up needs the code and the year, the latter as text.
    // An item without a row for the payroll year prints its code.
    db::Table& allw = d.AdsTableAllw;
    if (!allw.Active()) allw.Open();
    if (allw.FindKey({db::Value(t), db::Value(std::to_string(d.CallerParams.Year))}))
      t = allw.FieldByName("DESC").AsString();
  };
  d.ReportHandlers.before_generate["ppGroupFooterBand2BeforeGenerate"] = [&d](report::Band&) {
    // Runs before each group footer, when the sums of that group are ready to be read.
    report::Component& dr = d.ppReportGLCHECK.ComponentNamed("ppDBCalcDebit");
    report::Component& cr = d.ppReportGLCHECK.ComponentNamed("ppDBCalcCredit");
    report::Component& mark = d.ppReportGLCHECK.ComponentNamed("ppLabel13");
    const bool off = EntriesNotBalanced(dr.CalcValue(), cr.CalcValue());
    // Both colours are set every time, because the same components print every footer: without the
    // black case, one group that is off would leave all later ones red. With 1500.00 against
    // 1499.99 the sums turn red and the mark appears; in the next balanced group both are undone.
    dr.TextColor = cr.TextColor = off ? report::kRed : report::kBlack;
    mark.TextColor = off ? report::kRed : report::kBlack;
    mark.Caption = off ? kNotBalancedText : "";
  };
}

// Runs once for a dialog and after InstallReportHandlers: the builders look their handlers up by
// name, and they add components without clearing earlier ones.
void BuildReportLayouts(TQRJNDia& d) {
  BuildReport1(d);
  BuildReport3(d);
  BuildReportA4(d);
  BuildReportOth(d);
  BuildErrorReport(d);
  BuildGLCheckReports(d);
  BuildHeadcountReport(d);
  d.ppReportJournal.Name = "ppReportJournal";  // its bands come from the template loaded into it
}

// Attaches the data, generates the whole document, shows it and then keeps it in PrintedReports.
// The caller opens the dataset and keeps the source alive until this returns; the report itself
// lives on in the dialog, ready for the next print.
void PrintReport(TQRJNDia& d, report::Report& r, const std::string& name, report::DataSource& source,
                 const std::string& caption) {
  // Pipeline and progress belong to this print only, whichever way it ends.
  struct Printing {
    // A destructor does the clean-up, so it also happens on the early return below and when
    // Generate throws something else. The report would otherwise keep pointing at the caller's
    // source after that is gone.
    report::Report& r;
    ~Printing() {
      r.SetPipeline(nullptr);
      r.OnProgress = nullptr;
    }
  } printing{r};
  r.SetPipeline(&source);
  frame::ProgressScope progress;
  // Without a message window there is nothing to show progress in, and the report generates
  // without a callback. Otherwise the callback owns its stage, so every print starts counting
  // anew.
  if (frame::FormMsg != nullptr) {
    r.OnProgress = [stage = frame::CountedStage("Preparing " + caption + "... ")](long, long total) mutable {
      return stage(total);
    };
  }
  PrintedReport printed{name, caption, {}};
  try {
    // Only a stop by the user ends quietly; other errors pass on to the caller.
    printed.Doc = r.Generate();
  } catch (const report::GenerationStopped&) {
    return;  // the user stopped it: there is nothing to show
  }
  // Closed before the preview opens, so that the progress message does not stay up while the user
  // reads the report.
  progress.Close();
  report::ShowPreview(printed.Doc, caption, report::PreviewSize::kMaximised);
  // Last, because the preview still needs the document before it is moved away. A print that was
  // stopped never gets here and leaves no entry.
  d.PrintedReports.push_back(std::move(printed));
}

// The query has to be set before the table is opened; it is made for the current user's id.
void PrintErrorReport(TQRJNDia& d) {
  SetErrorReportQuery(d.wwTableGL, d.CallerParams.UserId);
  d.wwTableGL.Open();
  report::DatasetSource source(d.wwTableGL);
  PrintReport(d, d.prprtERROR, "prprtERROR", source, "Checking Report");
}

void PrintTrialCheck(TQRJNDia& d) {
  const JournalQueryInput in{d.CompanyCode, d.wwDBComboBox1->Value(), d.wwDBComboBox1->ItemIndex(),
                             d.CallerParams.UserId};
  // Chooses between two checks: the full listing with its summary, for runs marked "Y", three
  // companies and privileged users, or else just the employees who do not balance.
  const bool checking_report = d.TrialBalance == "Y" || d.CompanyCode == "QI" || d.CompanyCode == "PEW" ||
                               d.CompanyCode == "KESTOL" || frame::IsPrivilegedUser(d.CallerParams.UserId);
  if (checking_report) {
    // Prepares both queries and returns the field the lines are to be grouped by, so the footers,
    // and with them the balance check, follow the query chosen.
    d.ppReportGLCHECK.GroupAt(0).BreakField = SetGLCheckQueries(d.wwQueryGL, d.AdsQueryGLSUM, in);
    d.wwQueryGL.Open();
    // With no lines only a message appears, but the queries are still closed and the user's lines
    // still deleted below.
    if (d.wwQueryGL.IsEmpty()) {
      ui::Messages().Inform("Information", "No data generated!");
    } else {
      report::DatasetSource lines(d.wwQueryGL, {"DEBIT", "CREDIT"});
      report::DatasetSource summary(d.AdsQueryGLSUM, {"DEBIT", "CREDIT"});
      // The summary is a section of the report: it prints after the lines, in the same document.
      struct SummaryPipeline {
        // PrintReport clears the source of the main report only, so the section needs a guard of
        // its own. It is declared after the summary source and therefore runs before that source
        // is destroyed.
        report::Report& section;
        ~SummaryPipeline() { section.SetPipeline(nullptr); }
      } summary_pipeline{d.ppSubReportGLSUM};
      d.ppSubReportGLSUM.SetPipeline(&summary);
      PrintReport(d, d.ppReportGLCHECK, "ppReportGLCHECK", lines);
    }
    d.wwQueryGL.Close();
    d.AdsQueryGLSUM.Close();
  } else {
    // Employees whose debits and credits differ to the cent; the list is the run's own, so no shared
    // table is emptied for it.
    SetEmployeeBalanceQuery(d.wwQueryGL, d.CallerParams.UserId);
    d.wwQueryGL.Open();
    // Collected in memory, so the query can be closed before the report is printed from the list.
    std::vector<std::vector<report::Value>> rows;
    for (d.wwQueryGL.First(); !d.wwQueryGL.Eof(); d.wwQueryGL.Next()) {
      const double dr = d.wwQueryGL.FieldByName("DEBIT").AsFloat();
      const double cr = d.wwQueryGL.FieldByName("CREDIT").AsFloat();
      // Compares the amounts as text with two decimals, so the tiny error of a floating-point sum
      // lists nobody: 0.1 + 0.2 and 0.3 both read "0.30". A difference of one cent does list the
      // employee.
      if (sys::FormatFloat("0.00", dr) != sys::FormatFloat("0.00", cr))
        rows.push_back({d.wwQueryGL.FieldByName("EMPCODE").AsString()});
    }
    d.wwQueryGL.Close();
    if (rows.empty()) {
      ui::Messages().Inform("Information", "Trial balance checking is OK. No invalid record found!");
    } else {
      report::TableSource list({"Name"}, std::move(rows));
      PrintReport(d, d.ppReportCheck, "ppReportCheck", list);
    }
  }
  // Both branches end here with wwQueryGL closed, which leaves it free for this. The lines go even
  // when the print was stopped or nothing was found, so another check needs them generated again.
  DeleteUserLines(d.wwQueryGL, d.CallerParams.UserId);
}

void PrintHeadcountReport(TQRJNDia& d) {
  // Reopened so that the department descriptions looked up while printing come from the codes as
  // they are stored now.
  d.AdsTableCode.Close();
  d.AdsTableCode.Open();
  d.AdsQuery1.Close();
  // AdsQuery1 is a general query of the dialog, so parameters left from an earlier statement are
  // dropped before this one is set.
  d.AdsQuery1.ClearParams();
  // The order matters to the layout: departments must come together for the group and its
  // subtotal, and within them the rows go by occupation, cost centre and employee.
  d.AdsQuery1.SetSql(
      "SELECT * FROM P_HIST3 WHERE USERID=:USERID ORDER BY USERID,DEPT_CODE,CAT_CODE,CST_CODE,EMP_CODE,ID");
  // Reads the rows stored under the shared marker, not under the current user's id as the trial
  // and error reports do.
  d.AdsQuery1.SetParam("USERID", db::Value(frame::SharedRowsMarkerUser()));
  d.AdsQuery1.Open();
  report::DatasetSource source(d.AdsQuery1);
  PrintReport(d, d.ppReportKESTOLHEADCOUNT, "ppReportKESTOLHEADCOUNT", source);
  d.AdsQuery1.Close();
}

}  // namespace gldialog
