// The employee posting paths of the general build: by GL line, by GL file, by classified GL file.
#include <string>
#include <utility>
#include <vector>

#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"

namespace glengine {
namespace {

// Posts one employee's pay to the general ledger in three ways that share the cursors and fields
// of TDataGL1. PostEmployee goes by the GL lines and calls PostPayItems with the cursor on the
// line. The two GL-file paths instead put the item in CurrentPayItem and its money in LineAmount,
// then call SplitGLFileByCostCentre. Both handle the summary items first and then the employee's
// pay items, taken from a list read beforehand.
constexpr const char* kClassifiedSummaryItems[] = {
    "BASIC", "TOTAL_NPL", "CPFEMPER", "CPFEMPEE", "OTAMT", "SHIFTAMT", "RESTAMT", "SDF", "FWL", "ANLV_BAL"};

// A column the query lacks counts as zero, so its summary item is skipped like one without money.
sys::Currency SummaryColumn(const TDataGL1& d, std::string_view column) {
  if (!d.wwQueryHTRX.HasField(column)) return {};
  return d.wwQueryHTRX.FieldByName(column).AsCurrency();
}

// The employee's rows of the pay-item query: (item, amount), read before posting moves the query.
std::vector<std::pair<std::string, sys::Currency>> EmployeePayItems(TDataGL1& d) {
  std::vector<std::pair<std::string, sys::Currency>> items;
  db::Query& q = d.wwQueryHTRXAW;
  if (!q.Active() || !q.FindKey({db::Value(d.CurrentEmpCode)})) return items;
  // The walk stops at the first row of another employee, so the query's order must keep an
  // employee's rows together.
  for (; !q.Eof() && TDataGL1::CurrentText(q, "EMP_NO") == d.CurrentEmpCode; q.Next()) {
    items.emplace_back(TDataGL1::CurrentText(q, "ALLW_DED_CODE"), q.FieldByName("AMOUNT").AsCurrency());
  }
  return items;
}

}  // namespace

void TDataGL1::PostEmployee() {
  if (RunState.CompanyCode == "TOLMAR") OpenPayItemQuery("D", CurrentText(wwQueryHTRX, "CYCLE"));
  UseIndex(wwTableGLline, kGLLineIndex);
  const std::shared_ptr<const JournalLines> lines = LinesOfJournal();
  for (const LineItem& line : lines->Lines) {
    // Set again on each pass, because the posting of the line before may have left another index
    // in use, and the fallback seek by side and code needs this one.
    UseIndex(wwTableGLline, kGLLineIndex);
    // A step before may have changed the lines: their marks hold only while GLLINE is as it was read.
    const bool marked = StateOfTable(wwTableGLline, journal_lines_table_) == lines->State &&
                        wwTableGLline.GoToMark(line.Mark);
    // Without a usable mark the line is sought by its key; a line that is gone by now is passed
    // over.
    if (!marked && !wwTableGLline.FindKey({db::Value(line.Side), db::Value(line.Code)})) continue;
    PostPayItems();
  }
}

// Gives the list of GL lines, read anew when the table's state differs from the kept one. The
// caller holds a shared pointer, so its list survives even if journal_lines_ is replaced during
// posting.
std::shared_ptr<const TDataGL1::JournalLines> TDataGL1::LinesOfJournal() {
  const db::Connection::TableState state = StateOfTable(wwTableGLline, journal_lines_table_);
  // A range another step left on the table hides lines: walk under it, as the table stands.
  if (journal_lines_ && journal_lines_->State == state && !wwTableGLline.HasRange()) return journal_lines_;
  auto read = std::make_shared<JournalLines>();
  read->State = state;
  for (wwTableGLline.First(); !wwTableGLline.Eof(); wwTableGLline.Next()) {
    read->Lines.push_back(
        {CurrentText(wwTableGLline, "LINE"), CurrentText(wwTableGLline, "DEBIT_CREDIT"), {}});
  }
  // Marks are taken in a second pass through FindKey, not during the walk. Two rows with the same
  // side and code thus get the mark of the row the key finds, which is also where the fallback
  // seek in PostEmployee lands.
  for (LineItem& line : read->Lines) {
    if (wwTableGLline.FindKey({db::Value(line.Side), db::Value(line.Code)}))
      line.Mark = wwTableGLline.MarkRow();
  }
  // A list read under a range may be incomplete, so it serves this call and is not kept.
  if (!wwTableGLline.HasRange()) journal_lines_ = read;
  return read;
}

void TDataGL1::PostEmployeeGLFile() {
  GLFileRowFound = true;  // this path posts only items it found a row for
  JournalNo = 0;
  JournalLineNo = 0;
  if (!AdsTableGLFile.Active()) AdsTableGLFile.Open();
  for (AdsTableGLFile.First(); !AdsTableGLFile.Eof(); AdsTableGLFile.Next()) {
    LineAmount = sys::Currency();
    CurrentPayItem = CurrentText(AdsTableGLFile, "allow_ded_code");
    // Renamed before the summary test, so both the test and the posting see ANLV_BAL.
    if (CurrentPayItem == "MSO") CurrentPayItem = "ANLV_BAL";
    if (IsSummaryPayItem(CurrentPayItem)) {
      AddSummaryItemAmount();
      if (!LineAmount.IsZero()) SplitGLFileByCostCentre();
    }
  }
  for (const auto& [item, amount] : EmployeePayItems(*this)) {
    CurrentPayItem = item;
    LineAmount = sys::Currency();
    UseIndex(AdsTableGLFile, "ALLOW_DED_CODE");
    if (!AdsTableGLFile.FindKey({db::Value(item)})) {
      // An item without a GLFILE row is reported when it carries money; a zero item is dropped
      // silently.
      if (!amount.IsZero()) LogItemProblem(CurrentEmpCode, item, amount, "has no GLFILE row: not posted");
      continue;
    }
    LineAmount = amount;
    if (!LineAmount.IsZero()) SplitGLFileByCostCentre();
  }
}

void TDataGL1::PostEmployeeGLFile1() {
  const std::string emp_code = CurrentEmpCode;
  ClassFieldName = CategoryParam == "CAT" ? "CATEGORY_CODE" : "CLASSIFICATION_CODE";
  const std::string employee_class = CurrentText(wwQueryHTRX, ClassFieldName);
  // A blank class is looked up under kNoCategory, while employee_class stays blank for the later
  // tests.
  ClassificationCode = employee_class.empty() ? std::string(kNoCategory) : employee_class;
  UseIndex(AdsTableGLFile, "ALLOW_DED_CODE;GROUP_CODE");
  // Sets the index itself because the posting between two calls may change it, and records the
  // outcome in GLFileRowFound as well as returning it.
  const auto find_file = [&](std::string_view group) {
    UseIndex(AdsTableGLFile, "ALLOW_DED_CODE;GROUP_CODE");
    GLFileRowFound = AdsTableGLFile.FindKey({db::Value(CurrentPayItem), db::Value(group)});
    return GLFileRowFound;
  };
  const auto missing_text = [&](std::string_view group) {
    return "#101 Unable to locate GL Header record for Classification Code : " + std::string(group) +
           " Paycode : " + CurrentPayItem + " Employee# " + emp_code;
  };
  // 2. Summary items.
  for (const char* column : kClassifiedSummaryItems) {
    CurrentPayItem = column;
    LineAmount = sys::Currency();
    GLFileDesc = CurrentText(wwQueryHTRX, "FCURR_CODE");
    LineAmount = SummaryColumn(*this, column);
    if (LineAmount.IsZero()) continue;
    // A missing row is logged and control still goes on to the split, with GLFileRowFound false.
    if (!find_file(ClassificationCode)) LogError(missing_text(employee_class));
    SplitGLFileByCostCentre();
  }
  // 3. Pay items.
  const std::string year = RunPeriod.substr(0, 4);
  for (const auto& [item, amount] : EmployeePayItems(*this)) {
    CurrentPayItem = item;
    UseIndex(AdsTableAllw, "ALLOW_CODE;YEAR");
    AdsTableAllw.FindKey({db::Value(item), db::Value(year)});
    LineAmount = sys::Currency();
    GLFileDesc = CurrentText(wwQueryHTRX, "FCURR_CODE");
    // The list holds just code and amount, so the query is put back on the item's row to read its
    // currency. A blank one leaves the employee's FCURR_CODE in place.
    if (LocatePayItemRow(emp_code, item)) {
      const std::string currency = CurrentText(wwQueryHTRXAW, "CURR_CODE");
      if (!currency.empty()) GLFileDesc = currency;
    }
    if (!CategoryParam.empty() || RunState.CompanyCode == "KALDORA") {
      if (!find_file(ClassificationCode)) LogError(missing_text(ClassificationCode));
    } else if (!find_file(employee_class) && !find_file(kNoCategory)) {
      LogError("#102 Unable to locate GL Header record for Classification Code : NONE Paycode : " + item +
               " Employee# " + emp_code);
    }
    // A claim of the employee posts with its GST through the GL-file writers.
    if (AdsQueryMedical.Active() && AdsQueryMedical.FindKey({db::Value(emp_code), db::Value(item)})) {
      // The claim is handed over with the full amount while LineAmount is still zero; the continue
      // keeps the item from being posted again below.
      PostGLFileClaims(amount);
      continue;
    }
    LineAmount = amount;
    if (!LineAmount.IsZero()) SplitGLFileByCostCentre();
  }
}

}  // namespace glengine
