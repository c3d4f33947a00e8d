// The formula codes of the interface field layouts: the value of one layout row for the current journal line.
#include <stdexcept>

#include "frame/strings.h"
#include "glexport/form_export.h"
#include "platform/sys/format.h"

namespace glexport {

// Checks the column before the row, so a mistyped layout field fails even on an empty journal,
// where a valid one gives empty text.
std::string TFormExport::LineText(const std::string& field) {
  // A column the journal lacks is an error even when there is no line to read.
  if (!AdsTableGL.HasField(field)) throw db::Error("Field '" + field + "' not found in GLCOST");
  if (AdsTableGL.IsEmpty()) return {};
  return AdsTableGL.FieldByName(field).AsString();
}

sys::Currency TFormExport::LineAmount() {
  if (AdsTableGL.IsEmpty()) return {};
  return AdsTableGL.FieldByName("AMOUNT").AsCurrency();
}

// Exact and untrimmed; any other value counts as debit, also in the totals of RunLines.
bool TFormExport::CreditLine() { return LineText("DEBIT_CREDIT") == "C"; }

// Tests the codes in order and returns at the first match. Period, batch and description codes
// read members that Prologue sets, so it must have run; line codes read the journal's current row.
std::string TFormExport::FormulaValue(const LayoutRow& row) {
  const std::string& code = row.FORMULACODE;
  auto glpara = [&](const std::string& key) { return GLParaValue(key).value_or(std::string()); };
  auto or_default = [](std::string value, const char* fallback) {
    return value.empty() ? std::string(fallback) : value;
  };
  auto amount = [](sys::Currency value) { return sys::FormatCurrency("0.00", value); };

  // Only header rows take the parameter here; a detail row with the same code falls through to
  // GLDESC near the end.
  if (code == "DESCR" && row.RECTYPE == "H") {
    std::optional<std::string> descr = GLParaValue("DESCR");
    return descr ? *descr + " " + sys::FormatDateTime("MMM YY", PeriodEnd) : std::string();
  }
  if (code == "COMID" || code == "DOCCODE" || code == "USERID" || code == "USER" || code == "CURDOC")
    return glpara(code);
  if (code == "BATCH1") return "PAYROLL-" + sys::FormatDateTime("MMM-YY", PeriodEnd);
  if (code == "JOURNAL") return JournalText;
  if (code == "PAYDESC") return PayDesc;
  if (code == "BATCH") return BatchText;
  // PeriodText is year then month, with positions counted from 1: "202403" gives YR 2024, YR12 20,
  // YR32 24 and PRD 03.
  if (code == "YR") return frame::SubStr(PeriodText, 1, 4);
  if (code == "YR12") return frame::SubStr(PeriodText, 1, 2);
  if (code == "YR32") return frame::SubStr(PeriodText, 3, 2);
  if (code == "PRD") return frame::SubStr(PeriodText, 5, 2);
  // DESCR holds the date picture for DATE and DMY; the first formats the current time, the second
  // the period's last day.
  if (code == "DATE") return sys::FormatDateTime(row.DESCR, sys::DateTime::Now());
  if (code == "DMY") return sys::FormatDateTime(row.DESCR, PeriodEnd);
  if (code == "FIX") return row.DESCR;
  // Evaluating this code advances the counter, so call it once per output field.
  if (code == "NUM") return std::to_string(++LineNo);  // 16 bits: 65535 is followed by 0
  if (code == "LINETYPE") return CreditLine() ? "157" : "158";
  if (code == "CR_CR") return CreditLine() ? "160" : "161";
  if (code == "DEPARTMENT") return or_default(LineText("DEPARTMENT"), "0000");
  if (code == "PROJECT") return or_default(LineText("CHAR2"), "000");
  // Agrees with PROJECT's default: an empty CHAR2 gives project "000" and type "N", while "123"
  // gives "P".
  if (code == "PROTYPE") {
    std::string project = frame::AllTrim(LineText("CHAR2"));
    return project == "000" || project.empty() ? "N" : "P";
  }
  if (code == "QIFUND") return or_default(LineText("CHAR1"), "000");
  if (code == "ACT#") {
    std::string glcode = LineText("GLCODE");
    if (!wwTableCst.Active()) wwTableCst.Open();
    // Appends the centre's COSTCTR when found: GLCODE 5000 with 12 becomes 500012. Otherwise the
    // bare GLCODE is returned.
    if (wwTableCst.FindKey({LineText("COST_CENTRE")})) glcode += wwTableCst.FieldByName("COSTCTR").AsString();
    return glcode;
  }
  if (code == "FIXED") return "0000";
  if (code == "FIELD") return frame::AllTrim(LineText(row.DESCR));
  if (code == "CST") {
    std::string centre = frame::AllTrim(LineText("COST_CENTRE"));
    // Only these two clients get zeros for a blank centre; others get empty text.
    if (centre.empty() && (ClientCode == "QI" || ClientCode == "BEK")) return "0000";
    return centre;
  }
  if (code == "GL#") return LineText("GLCODE");
  // The other side yields 0.00, and the stored sign is kept, so -5 on a "D" line gives -5.00.
  if (code == "AMT_DR") return amount(LineText("DEBIT_CREDIT") == "D" ? LineAmount() : sys::Currency());
  if (code == "AMT_CR") return amount(LineText("DEBIT_CREDIT") == "C" ? LineAmount() : sys::Currency());
  if (code == "AMT") return amount(LineAmount());
  if (code == "DESCR") return LineText("GLDESC");
  // WriteHeader reports this per field and carries on, while in a detail line it ends the export
  // and RunLines undoes it.
  throw std::runtime_error("Invalid Code " + code);
}

}  // namespace glexport
