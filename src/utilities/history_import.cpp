// TFormReadFile: the pay history import ("Process").
#include <stdexcept>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "frame/numbers.h"
#include "frame/progress.h"
#include "frame/strings.h"
#include "platform/db/connection.h"
#include "platform/ui/messages.h"
#include "platform/workbook/workbook.h"
#include "utilities/form_read_file.h"
#include "utilities/import_context.h"
#include "utilities/import_rules.h"

namespace utilities {

namespace {

using sys::Currency;

// The first line of the history sheet below its titles, and its five months' columns (January on).
constexpr int kFirstHistoryRow = 2;
// The position in this array gives the month: column G at index 2 becomes month 3, so for 2024 its
// amounts go to period "202403". The columns must therefore stay in calendar order without gaps.
constexpr const char* kMonthColumns[] = {"E", "F", "G", "H", "I"};
// History is loaded as the end-of-month pay run.
constexpr const char* kHistoryCycle = "E";

// kSet replaces the column of the pay header and kAdd adds to what it already holds. The two kYtd
// actions write to YTDEMPL and never reach the header.
enum class SummaryAction { kSet, kAdd, kYtdOrdinary, kYtdAdditional };
struct SummaryCode {
  const char* Code;
  const char* Column;  // of P_HTRX; empty for the YTDEMPL targets
  SummaryAction Action;
};
// A code not listed here is imported as a pay item. Where codes share a column, the order of the
// sheet's lines matters: CPFEMPEE 100 followed by CPFEMPEA 20 gives 120, but a CPFEE line of 90
// after them leaves 90. Entries must be upper case, since the lookup compares exactly with an
// upper-cased code.
constexpr SummaryCode kSummaryCodes[] = {
    {"BASIC", "BASIC", SummaryAction::kSet},
    {"GROSS", "GROSS_WAGE", SummaryAction::kSet},
    {"GROSS_WAGE", "GROSS_WAGE", SummaryAction::kSet},
    {"NETT", "NETT_WAGE", SummaryAction::kSet},
    {"NETT_WAGE", "NETT_WAGE", SummaryAction::kSet},
    {"CPFBS", "CPF_WAGE", SummaryAction::kSet},
    {"CPFEE", "CPFEMPEE", SummaryAction::kSet},
    {"CPFER", "CPFEMPER", SummaryAction::kSet},
    {"CPFEMPEA", "CPFEMPEE", SummaryAction::kAdd},
    {"CPFEMPEE", "CPFEMPEE", SummaryAction::kAdd},
    {"CPFEMPRA", "CPFEMPER", SummaryAction::kAdd},
    {"CPFEMPER", "CPFEMPER", SummaryAction::kAdd},
    {"TTCPF", "TOTAL_CPF", SummaryAction::kSet},
    {"SDF", "SDF", SummaryAction::kSet},
    {"SDL", "SDF", SummaryAction::kSet},
    {"FWL", "FWL", SummaryAction::kSet},
    {"NPFBS", "ANLV_YTD", SummaryAction::kSet},
    {"ORDBS", "", SummaryAction::kYtdOrdinary},
    {"ADDBS", "", SummaryAction::kYtdAdditional},
};
// Pay items kept with the sign they are given, whatever their master row says.
bool IsSignedFundCode(std::string_view code) {
  // The list holds MOSQ and not MBMF because ImportHistoryWorkbook has already replaced that text
  // when the code gets here.
  return frame::IsOneOf(code, {"NSP", "CDAC", "MOSQ", "SINDA", "EUCF"});
}

const SummaryCode* FindSummary(const std::string& code) {
  for (const auto& row : kSummaryCodes)
    if (code == row.Code) return &row;
  return nullptr;
}

// The exception ends up in the catch block of ImportHistoryWorkbook, so one unreadable amount
// refuses its whole sheet line. Thousands separators must be removed by the caller.
Currency ParseAmount(const std::string& text) {
  const auto amount = Currency::Parse(frame::AllTrim(text));
  if (!amount) throw std::runtime_error("'" + text + "' is not a valid floating point value");
  return *amount;
}

// Deductions are stored negative. A sheet may already give them so ("-50"): the sign is kept, never
// doubled or turned into a refund.
Currency PayItemAmount(const std::string& code, const std::string& paycode, Currency amount) {
  // With a paycode starting with "D", 50 becomes -50 and -50 stays -50. For SINDA, 50 stays 50
  // even with such a paycode.
  const bool deduction = !IsSignedFundCode(code) && paycode.starts_with("D");
  return deduction && !amount.IsNegative() ? -amount : amount;
}

// Used for pay header amounts only; pay items and YTDEMPL wages are stored as parsed.
Currency Cents(Currency amount) { return Currency::FromDouble(frame::RoundDec(amount.ToLongDouble(), 2)); }

// "Records : " counts every line with an employee number, skipped and refused ones too.
std::string HistoryRecords(const utilities::ImportTally& tally) {
  return "Records : " + std::to_string(tally.stored + tally.refused + tally.skipped);
}

}  // namespace

// If the load throws, control leaves before load.Commit(), so the deletions are undone with the
// inserts, and neither the recalculation nor the closing message is reached.
void TFormReadFile::Button1Click() {
  const std::string file = FileName();
  RichEdit1->clear();
  // Read before anything is cleared: a workbook that cannot be read leaves the history as it was.
  const workbook::Workbook book = OpenImportWorkbook(file);
  ImportTally tally;
  RecalculationResult run;
  {
    // No GL build reads the headers between the load and their recalculation.
    const PayrollHold payroll(*this);
    {
      // Clearing and loading stand or fall together.
      db::Transaction load(connection_);
      OpenWorkTables();
      // Without the clearing, pay items already stored are kept as they are, while header columns
      // are set or added to on top of their present values.
      if (CheckBox1->isChecked())
        connection_.ExecScript("DELETE FROM YTDEMPL; DELETE FROM P_DTRXAW; DELETE FROM P_HTRX");
      // The index must list PERIOD before CYCLE, because ImportHistoryAmount looks rows up with
      // the key values in that order.
      CYCLE_.Close();
      CYCLE_.SetIndexFields("PERIOD;CYCLE");
      CYCLE_.Open();
      tally = ImportHistoryWorkbook(book);
      load.Commit();
    }
    // The load is already committed at this point, so an exception from the recalculation does not
    // take the imported rows back.
    run = RecalculatePayroll("", "", "");
  }
  frame::CloseProgress();
  // Not asked, unlike the launcher's recalculation: the loaded headers carry the sheet's totals, not
  // those of the loaded pay items, until they are recalculated.
  ui::Messages().Inform(
      kReadFileCaption,
      HistoryRecords(tally) + "\n" +
          ImportOutcome(tally, HasLog() ? "The window's log lists " + Counted(logged_, "line") + "."
                                        : "Nothing was logged.") +
          "\nRecalculated " + Counted(run.Recalculated, "pay header") +
          " of all periods: loaded history is only consistent once its pay headers are "
          "worked out from its pay items, so the import always recalculates.");
}

// Reads the first sheet line by line and passes each month's cell to ImportHistoryAmount. A
// refused line does not stop the reading, but it makes the method throw at the end, so 40 good
// lines and one refused line store nothing.
ImportTally TFormReadFile::ImportHistoryWorkbook(const workbook::Workbook& book) {
  if (book.SheetCount() == 0) throw std::runtime_error("The workbook has no worksheet");
  const workbook::Sheet& sheet = book.sheet(0);
  const std::string year = Edit2->text().toStdString().substr(0, 4);
  const std::string file = FileName();
  ImportTally tally;
  tally.headings = kFirstHistoryRow - 1;
  std::string first_refusal;
  for (int row = kFirstHistoryRow; frame::StepProgress(); ++row) {
    const auto address = [&](const char* column) { return column + std::to_string(row); };
    const auto cell = [&](const char* column) { return sheet.Text(address(column)); };
    employee_ = cell("B");
    // The first blank employee cell marks the end of the data; lines below such a gap are not
    // read.
    if (employee_.empty()) break;
    frame::ShowProgress(1000, "Employee# " + employee_ + " Updating record in progress!");
    const std::string description = cell("D");
    // Upper-casing comes first so that "mbmf" is replaced as well.
    const std::string code = frame::StrTran(db::ToUpper(cell("C")), "MBMF", "MOSQ");
    // These lines carry quantities, not money. They are passed over before the savepoint and leave
    // no master row behind; the match is case-sensitive.
    if (description.find("(DAYS)") != std::string::npos || description.find("(HOURS)") != std::string::npos) {
      ++tally.skipped;
      continue;
    }
    // A line's master row and its months go in together or not at all.
    db::Savepoint line(connection_);
    // Moved on before each step and declared outside the try block, so that the catch block can
    // name the cell that failed.
    std::string at = address("B");
    try {
      for (db::Table* t : {&P_DTRXAW_, &P_HTRX_, &YTDEMPL_})
        ImportCellValue(*t, "EMPCODE", employee_, {file, row, at});
      at = address("C");
      ImportCellValue(ALLOWNCE_, "ALLOW_CODE", code, {file, row, at});
      at = address("D");
      ImportCellValue(ALLOWNCE_, "DESC", description, {file, row, at});
      // The master row is kept per code and year. An existing one is used unchanged; the sheet's
      // description only fills a new one.
      if (!ALLOWNCE_.FindKey({code, year})) {
        PendingRowGuard pending(ALLOWNCE_);
        ALLOWNCE_.Append();
        ALLOWNCE_.SetField("ALLOW_CODE", code);
        ALLOWNCE_.SetField("YEAR", year);
        ALLOWNCE_.SetField("DESC", description);
        // "(A)" wins when a description holds both marks, and a description with neither gives
        // "N".
        const bool additional = description.find("(A)") != std::string::npos;
        const bool ordinary = description.find("(O)") != std::string::npos;
        ALLOWNCE_.SetField("IS_FUND", additional ? "A" : ordinary ? "O" : "N");
        ALLOWNCE_.Post();
      }
      // The cursor stands on the row just found or posted. ImportHistoryAmount takes the pay
      // item's code and the sign rule from these members, as it does the employee number.
      allow_code_ = ALLOWNCE_.FieldByName("ALLOW_CODE").AsString();
      allow_paycode_ = ALLOWNCE_.FieldByName("PAYCODE").AsString();
      for (size_t month = 0; month < std::size(kMonthColumns); ++month) {
        at = address(kMonthColumns[month]);
        ImportHistoryAmount(code, year + frame::ZeroPad2(static_cast<int32_t>(month + 1)),
                            cell(kMonthColumns[month]));
      }
    } catch (const std::exception& e) {
      // The lines after it are still read, so that the log lists every refusal of the file.
      const std::string refusal = RefusalText(e, {file, row, at});
      // Leaving through continue never commits the savepoint, so when March is refused, the
      // January and February amounts of the same line go too.
      Log(refusal);
      if (first_refusal.empty()) first_refusal = refusal;
      ++tally.refused;
      continue;
    }
    line.Commit();
    ++tally.stored;
  }
  // Throwing instead of returning the tally is what keeps the caller from committing a partly
  // refused file.
  if (tally.refused > 0)
    throw std::runtime_error(
        HistoryRecords(tally) + "\n" +
        ImportOutcome(tally, "The window's log lists the refusals; the first: " + first_refusal));
  return tally;
}

// Routes one amount to P_DTRXAW, YTDEMPL or P_HTRX by its code. It relies on employee_,
// allow_code_ and allow_paycode_ being set for the current line first.
void TFormReadFile::ImportHistoryAmount(const std::string& code_text, const std::string& period_text,
                                        const std::string& amount_given) {
  const std::string code = db::ToUpper(frame::AllTrim(code_text));
  const std::string period = frame::AllTrim(period_text);
  // The zero test works on the text: "0" is treated as no entry, while "0.00" goes on and is
  // stored.
  if (code == "TOTAL" || period == "TOTAL" || amount_given == "0" || frame::AllTrim(amount_given).empty())
    return;
  const std::string amount_text = frame::StrTran(amount_given, ",", "");

  if (!CYCLE_.FindKey({period, kHistoryCycle})) {
    CYCLE_.Append();
    CYCLE_.SetField("PERIOD", period);
    CYCLE_.SetField("CYCLE", kHistoryCycle);
    CYCLE_.Post();
  }

  const SummaryCode* summary = FindSummary(code);
  if (summary == nullptr) {
    // The first amount stored for an employee, period and code wins. A repeat returns before its
    // text is parsed, so it cannot be refused either.
    if (P_DTRXAW_.FindKey({employee_, period, kHistoryCycle, allow_code_})) return;
    const Currency amount = PayItemAmount(code, allow_paycode_, ParseAmount(amount_text));
    PendingRowGuard pending(P_DTRXAW_);
    P_DTRXAW_.Append();
    P_DTRXAW_.SetField("EMPCODE", employee_);
    P_DTRXAW_.SetField("PERIOD", period);
    P_DTRXAW_.SetField("CYCLE", kHistoryCycle);
    P_DTRXAW_.SetField("ALLW_DED_CODE", allow_code_);
    P_DTRXAW_.SetField("AMOUNT", amount);
    P_DTRXAW_.Post();
    return;
  }

  const Currency amount = ParseAmount(amount_text);
  // Any summary code creates the YTDEMPL row, including those whose amount goes to the pay header
  // further down.
  if (!YTDEMPL_.FindKey({employee_, period, kHistoryCycle})) {
    YTDEMPL_.Append();
    YTDEMPL_.SetField("EMPCODE", employee_);
    YTDEMPL_.SetField("PERIOD", period);
    YTDEMPL_.SetField("CYCLE", kHistoryCycle);
    YTDEMPL_.Post();
  }
  // Returning from this branch keeps the empty Column of ORDBS and ADDBS away from the header's
  // SetField calls.
  if (summary->Action == SummaryAction::kYtdAdditional || summary->Action == SummaryAction::kYtdOrdinary) {
    YTDEMPL_.Edit();
    if (summary->Action == SummaryAction::kYtdAdditional) {
      YTDEMPL_.SetField("ACTUAL_AW_PAID", amount);
      YTDEMPL_.SetField("CPFAWWAGE", amount);
    } else {
      YTDEMPL_.SetField("CPFOWWAGE", amount);
    }
    YTDEMPL_.Post();
    return;
  }

  // This key starts with the period, unlike those of P_DTRXAW and YTDEMPL, which start with the
  // employee.
  if (P_HTRX_.FindKey({period, kHistoryCycle, employee_})) {
    P_HTRX_.Edit();
  } else {
    P_HTRX_.Append();
    P_HTRX_.SetField("EMPCODE", employee_);
    P_HTRX_.SetField("PERIOD", period);
    P_HTRX_.SetField("CYCLE", kHistoryCycle);
    // Gives kAdd a zero to start from on a new header.
    ZeroNumericColumns();
  }
  const Currency cents = Cents(amount);
  if (summary->Action == SummaryAction::kAdd) {
    P_HTRX_.SetField(summary->Column, P_HTRX_.FieldByName(summary->Column).AsCurrency() + cents);
  } else {
    P_HTRX_.SetField(summary->Column, cents);
  }
  // Worked out again on each header line. Abs() lets an employee share held as a negative
  // deduction still count towards the total: -200 and 170 give 370.
  P_HTRX_.SetField("TOTAL_CPF", P_HTRX_.FieldByName("CPFEMPEE").AsCurrency().Abs() +
                                    P_HTRX_.FieldByName("CPFEMPER").AsCurrency());
  P_HTRX_.Post();
}

// Needs a row in edit or insert state, so it is called after Append. Columns of other kinds, such
// as the key texts, are left alone.
void TFormReadFile::ZeroNumericColumns() {
  for (int i = 0; i < P_HTRX_.FieldCount(); ++i) {
    const db::ColumnKind kind = P_HTRX_.FieldDef(i).kind;
    if (kind == db::ColumnKind::kMoney || kind == db::ColumnKind::kDouble) P_HTRX_.SetField(i, Currency{});
  }
}

}  // namespace utilities
