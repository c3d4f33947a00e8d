// The document lines of VORT2: every journal line carries a document number and a counterpart id,
// and every posting leaves a detail row in GLCOST2 under its line.
#include <string>

#include "frame/dates.h"
#include "frame/strings.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/work_tables.h"
#include "platform/sys/format.h"

namespace glengine {
namespace {

// Posts an amount twice: into a GLCOST line, merged or separate as the control letter says, and as
// a detail row of its own. PostDocumentLine settles the company codes, lets AddToLine find or open
// the line, and copies that line's document number, description and counterpart id to the detail
// row, so the line must come first. A new line draws its number from the shared DocumentCounter.
// The loan and reference texts come from the current allowance rows, which must already match the
// posting.
struct DocumentControl {
  bool Merged;          // postings sum into one line
  const char* CptId;    // "EMP_NO": "S" + employee code; empty: the GL header's ASSIGNMENT
  const char* DocDesc;  // description kind of DOC_DESC; empty: none
};

// By the GLLINE control letter; any other letter takes the last row.
DocumentControl ControlOf(std::string_view letter) {
  // "L", "R" and "E" open a line per posting, so each gets its own document number. "M" merges,
  // and its line keeps the employee id of the posting that opened it.
  if (letter == "L") return {false, "", "LOAN"};
  if (letter == "R") return {false, "", "REF_NO"};
  if (letter == "E") return {false, "EMP_NO", ""};
  if (letter == "M") return {true, "EMP_NO", ""};
  return {true, "", ""};
}

// Numbers months without a gap across years: December 2023 is 24288 and January 2024 is 24289, so
// periods compare as plain integers.
int MonthNumber(int year, int month) { return year * 12 + month; }

int64_t IntegerOf(const db::Dataset& ds, std::string_view column) {
  const db::Value value = ds.FieldByName(column);
  return value.IsNull() ? 0 : value.AsInteger();
}

void SetText(db::Dataset& row, std::string_view column, std::string_view value) {
  row.SetField(column, db::Value(value));
}

}  // namespace

// Gives an empty text when the company has no "COM" entry or the column has no value.
std::string TDataGL1::CompanyMapText(std::string_view column) {
  return CodeText("COM", CurrentText(wwQueryHTRX, "COMPANY_CODE"), column).value_or("");
}

void TDataGL1::PostDocumentLine(std::string_view side, std::string_view cost_centre, sys::Currency amount,
                                std::string_view control, std::string_view gl_code) {
  // 1.
  const std::string char1 = CompanyMapText("MAPCODE");
  std::string char2 = frame::AllTrim(CompanyMapText("N1CLAIM"));
  if (char2.empty()) char2 = char1;
  // 2-4.
  const DocumentControl rule = ControlOf(control);
  const sys::Currency posted = RoundToCents(amount);
  const std::string description = CurrentText(wwTableGLline, "DESC");
  std::string document, doc_desc, cpt_id;
  LineWrite write;
  // Six key values and no index chosen here, so their order has to suit the index in use on
  // GLCOST.
  write.Key = {db::Value(side),  db::Value(cost_centre), db::Value(gl_code),
               db::Value(char1), db::Value(char2),       db::Value(ItemText)};
  write.ForceNew = !rule.Merged;
  write.Amount = posted;
  write.Fill = [&](db::Dataset& line, bool new_line) {
    // Numbers are drawn for new lines alone, so merged postings share one document. CPTID starts
    // as the header's ASSIGNMENT and is overwritten if the rule names an employee id.
    if (new_line) {
      SetText(line, "REC_TYPE", "");
      SetText(line, "CST_DESC", NextDocumentNumber());
      SetText(line, "USERID", RunUserId());
      SetText(line, "CPTID", CurrentText(wwTableGLheader, "ASSIGNMENT"));
      if (*rule.DocDesc) SetText(line, "DOC_DESC", DocumentDescription(rule.DocDesc));
      if (*rule.CptId) SetText(line, "CPTID", DocumentDescription(rule.CptId));
    }
    SetText(line, "GLDESC", description);
    SetText(line, "DESCR", description);
    // Read back from the line, because a merged posting has to pass on the number already stored
    // there.
    document = CurrentText(line, "CST_DESC");
    doc_desc = CurrentText(line, "DOC_DESC");
    cpt_id = CurrentText(line, "CPTID");
  };
  AddToLine(wwTableGLCOST, write);
  // 5.
  db::Dataset& detail = wwTaBleGLcost3;
  if (!detail.Active()) detail.Open();
  detail.Append();
  try {
    SetText(detail, "USERID", RunUserId());
    SetText(detail, "CHAR1", char1);
    SetText(detail, "CHAR2", char2);
    SetText(detail, "debit_credit", side);
    SetText(detail, "GLcode", gl_code);
    SetText(detail, "cost_centre", cost_centre);
    SetText(detail, "GLLINE", ItemText);
    detail.SetField("amount", db::Value(posted));
    // The amount column keeps its sign while DEBIT or CREDIT gets the absolute value: -12.50 on
    // side "D" is stored as amount -12.50 and DEBIT 12.50.
    detail.SetField(side != "D" ? "CREDIT" : "DEBIT", db::Value(posted.Abs()));
    SetText(detail, "GLDESC", description);
    SetText(detail, "DESCR", description);
    SetText(detail, "CST_DESC", document);
    SetText(detail, "DOC_DESC", doc_desc);
    SetText(detail, "CPTID", cpt_id);
    SetText(detail, "REC_TYPE", "D");
    SetText(detail, "EMPCODE", CurrentEmpCode);
    if (SeekEmployee(CurrentEmpCode)) SetText(detail, "EMP_NAME", CurrentText(wwTableEmp, "emp_name"));
    detail.Post();
  } catch (...) {
    // Drops the half-filled detail row before the error is passed on, so the table isn't left in
    // the middle of an append.
    detail.Cancel();
    throw;
  }
}

// Each call uses up a number and also sets PeriodEndDate. For March 2024, MAPCODE "ABCDE" and a
// counter at 0, the result is "SG2403ABCD00001".
std::string TDataGL1::NextDocumentNumber() {
  PeriodEndDate =
      frame::LastDayOfMonth(frame::MakeDate(DataModule.CallerParams.Month, DataModule.CallerParams.Year, 1));
  const std::string map_code = CompanyMapText("MAPCODE");
  ++DocumentCounter;
  return "SG" + sys::FormatDateTime("yymm", *PeriodEndDate) + map_code.substr(0, 4) +
         frame::PadL(std::to_string(DocumentCounter), 5, '0');
}

std::string TDataGL1::DocumentDescription(std::string_view kind) {
  if (kind == "LOAN") return LoanReference();
  if (kind == "REF_NO") return ReferenceDescription();
  return "S" + CurrentEmpCode;
}

// The key covers two of the three index columns, so the search lands on the first row for this
// employee and item. The walk stops at the first active row, or returns empty once either column
// changes.
std::string TDataGL1::LoanReference() {
  db::Table& allowances = TableEmpAllowance;
  if (!allowances.Active()) allowances.Open();
  const std::string item = CurrentText(wwQueryHTRXAW, "ALLW_DED_CODE");
  UseIndex(allowances, "EMP_NO;ALLOW_CODE;ID");
  if (!allowances.FindKey({db::Value(CurrentEmpCode), db::Value(item)})) return {};
  for (; !allowances.Eof() && CurrentText(allowances, "emp_no") == CurrentEmpCode &&
         CurrentText(allowances, "ALLOW_CODE") == item;
       allowances.Next()) {
    if (IsAllowanceActive()) return CurrentText(allowances, "ref_no");
  }
  return {};
}

// Tests the row LoanReference stands on. With an effdate, dates decide and a missing enddate means
// December 2999. Otherwise the month columns do, and two zero months mean no limit: November 2023
// to February 2024 is 24287 to 24290, which includes January 2024 at 24289. RunPeriod must start
// with yyyymm digits.
bool TDataGL1::IsAllowanceActive() {
  const db::Dataset& row = TableEmpAllowance;
  const int period = MonthNumber(std::stoi(RunPeriod.substr(0, 4)), std::stoi(RunPeriod.substr(4, 2)));
  const auto month_of = [](sys::Date date) {
    return MonthNumber(frame::YearOfDate(date), frame::MonthOfDate(date));
  };
  if (const auto from = row.FieldByName("effdate").AsDate()) {
    const auto until = row.FieldByName("enddate").AsDate();
    const int to = until ? month_of(*until) : MonthNumber(2999, 12);
    return month_of(*from) <= period && period <= to;
  }
  const int64_t start_month = IntegerOf(row, "START_MTH");
  const int64_t end_month = IntegerOf(row, "END_MTH");
  if (start_month == 0 && end_month == 0) return true;
  return IntegerOf(row, "START_YEAR") * 12 + start_month <= period &&
         period <= IntegerOf(row, "END_YEAR") * 12 + end_month;
}

// A reference "R12" described as "Car" gives "R12 - Car"; without a "REF" entry the bare reference
// is returned.
std::string TDataGL1::ReferenceDescription() {
  const std::string reference = CurrentText(wwQueryHTRXAW, "REF_NO");
  const auto description = CodeText("REF", reference, "DESC");
  return description ? reference + " - " + *description : reference;
}

}  // namespace glengine
