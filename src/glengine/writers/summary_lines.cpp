// The GLCOST2 summary writers: the cost-centre report's lines and the numbered lines of the GL-file mode.
#include <string>

#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/work_tables.h"

namespace glengine {
namespace {

// A report line sums the postings that agree in heading, cost centre, GL line, report line and
// description: exactly the rows the cost-centre report adds up, so its totals stay as they are.
constexpr const char* kSummaryLineIndex = "USERID;CHAR1;COST_CENTRE;GLLINE;LINE;GLDESC";
constexpr const char* kNumberedLineIndex = "USERID;CHAR1;COST_CENTRE;GLLINE;LINE";

// The report line of a GL line without a sequence number files under "999": SEQNO 0 is the column's
// default (and a NULL reads as 0), so "0" and the employer CPF line after it ("0.1") are numbers never
// set; filed as such they would sort before every numbered line.
std::string ReportLineNumber(std::string_view line_no) {
  if (line_no.empty() || line_no == "0") return "999";
  if (line_no.substr(0, 2) == "0.") return "999" + std::string(line_no.substr(1));
  return std::string(line_no);
}

}  // namespace

void TDataGL1::PostGLCost2Line(std::string_view heading, std::string_view description, sys::Currency amount,
                               std::string_view cost_centre, std::string_view code_category,
                               std::string_view line_no) {
  const std::string number = ReportLineNumber(line_no);
  UseIndex(wwTaBleGLcost3, kSummaryLineIndex);
  LineWrite write;
  write.Key = {db::Value(RunUserId()), db::Value(heading),
               db::Value(cost_centre), db::Value(CurrentText(wwTableGLline, "LINE")),
               db::Value(number),      db::Value(description)};
  write.Amount = amount;
  write.Fill = [&](db::Dataset& line, bool new_line) {
    if (!new_line) return;
    if (const auto desc = CodeText(code_category, cost_centre, "DESC")) {
      line.SetField("CST_DESC", db::Value(*desc));
    }
  };
  AddToLine(wwTaBleGLcost3, write);
}

void TDataGL1::PostGLCost2LineNumbered(std::string_view sequence, std::string_view gl_code,
                                       sys::Currency amount, std::string_view cost_centre,
                                       std::string_view gl_line, std::string_view line_no,
                                       std::string description, std::string heading) {
  (void)sequence;  // callers pass "8000", "9000" or nothing; the line number identifies the row
  if (!wwTaBleGLcost3.Active()) wwTaBleGLcost3.Open();
  // The account in hand as the last seek found it: a missing account is no controlled account.
  if (AccountText("CONTROL") == "T") {
    heading = CurrentPayItem;
    description += " - " + CurrentText(AdsTableGLFile, "DESCR");
  }
  if (line_no.empty()) throw BuildError("Undefined Line#. GLcode : " + std::string(gl_code));
  UseIndex(wwTaBleGLcost3, kNumberedLineIndex);
  LineWrite write;
  write.Key = {db::Value(RunUserId()), db::Value(heading), db::Value(cost_centre), db::Value(gl_line),
               db::Value(line_no)};
  write.Amount = amount;
  write.Fill = [&](db::Dataset& line, bool new_line) {
    if (!new_line) return;
    line.SetField("GLDESC", db::Value(description));
    line.SetField("GLCODE", db::Value(gl_code));
    if (const auto desc = CodeText("CST", cost_centre, "DESC")) line.SetField("CST_DESC", db::Value(*desc));
  };
  AddToLine(wwTaBleGLcost3, write);
}

}  // namespace glengine
