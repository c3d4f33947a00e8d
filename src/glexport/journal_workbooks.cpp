// Fixed-column workbooks of the Export Program: journal headers and details, the employee journal of
// the second journal table, the GL report and the time cards.
#include <map>
#include <optional>
#include <stdexcept>

#include <QLineEdit>

#include "frame/dates.h"
#include "frame/numbers.h"
#include "frame/progress.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "glexport/form_glexcel2.h"
#include "glexport/workbook_routines.h"
#include "platform/db/query.h"
#include "platform/sys/format.h"

namespace glexport {

namespace {

using frame::TrimmedField;

constexpr const char* kPleaseWait = "Progressing... Please Wait";
// The colour numbers hold blue in the highest byte, then green, then red, the reverse of the usual
// web order.
constexpr uint32_t kTitleFill = 0x00FFFF;  // yellow
constexpr uint32_t kTitleFont = 0xFF0000;  // blue

// Writes one row from column A to last: the given columns with their values, every other one with an
// empty text, as the receiving system expects every column present.
void PutColumns(const std::string& sheet, int row, std::string_view last,
                const std::map<std::string, db::Value>& values) {
  // The loop ends only on an exact match with last, so last must be a capital column name reached
  // by stepping from A, such as X or AA. The test follows the write, so the last column is filled
  // too. Values keyed beyond it are silently left out.
  for (std::string col = "A";; col = frame::ShiftExcelColumn(col, 1)) {
    const auto it = values.find(col);
    const std::string cell = col + std::to_string(row);
    PutCell(sheet, cell, cell, it == values.end() ? db::Value("") : it->second);
    if (col == last) break;
  }
}

// The titles along row 1 from A1, then their colours when given.
void PutTitles(const std::string& sheet, const std::vector<db::Value>& titles, bool coloured) {
  // PutRow hands back the reference of the last title here, which closes the range to be coloured.
  std::string last;
  PutRow(sheet, "A1", titles, last, 0);
  if (coloured) FormatRange(sheet, "A1", last, kTitleFill, kTitleFont);
}

// Gives a double so that the cell becomes a number and not text. Differences are better taken in
// currency before converting, as DOSELUKGL does for its column R.
double Number(db::Dataset& row, std::string_view field) {
  return row.FieldByName(field).AsCurrency().ToDouble();
}

}  // namespace

// The order matters: the workbook is released only after it is saved, and the user is told of the
// file only once the progress window is gone. An exception from the save skips the message.
void TFormGLexcel2::SaveAndReport(const std::string& file_name) {
  SaveByName(file_name, false);
  FreeWorkbook();
  frame::CloseProgressIfAny();
  ShowCompleted(file_name);
}

// Makes two passes over the same journal lines, one grouped for the headers and one line by line
// for the details. The sheets are tied together by the group number in column A, which works only
// while both queries order by the trimmed CHAR1.
void TFormGLexcel2::DOSELUKGL() {
  const std::string file_name = Edit1->text().toStdString();
  const auto& params = data_module_.CallerParams;
  // Months 1 to 9 go as the text "01".."09", the last three as numbers: what the receiving system reads.
  const db::Value month =
      params.Month < 10 ? db::Value("0" + std::to_string(params.Month)) : db::Value(double(params.Month));
  const std::string today = sys::FormatDateTime("dd/mm/yyyy", Today);

  // Groups by the trimmed employee, as the detail pass compares them: a blank and an empty CHAR1 are
  // one group in both sheets.
  OpenJournal(
      "SELECT TRIM(CHAR1) AS EMPCODE, SUM(DEBIT) AS DEBIT, SUM(CREDIT) AS CREDIT, "
      "(SUM(DEBIT) - SUM(CREDIT)) AS BALANCE, COUNT(CHAR1) AS CNT FROM GLCOST WHERE USERID=:USERID "
      "GROUP BY TRIM(CHAR1) ORDER BY TRIM(CHAR1)");
  AdsTableGLPARA.Close();
  AdsTableGLPARA.Open();
  const int headers = static_cast<int>(AdsQueryGL.RecordCount());
  NewWorkbook();
  AddSheets({"Journal_Headers"});
  int number = 0;
  int row = 2;
  for (; !AdsQueryGL.Eof() && Step(); AdsQueryGL.Next()) {
    ++number;
    const int64_t count = AdsQueryGL.FieldByName("CNT").AsInteger();
    const double debit = Number(AdsQueryGL, "DEBIT");
    const double credit = Number(AdsQueryGL, "CREDIT");
    // The group number is padded to six digits, so 7 becomes 000007. Column R subtracts in
    // currency first, which avoids the tiny binary remainders a difference of doubles can leave.
    // The count goes out twice, as a number in W and as text in X.
    PutColumns(
        "Journal_Headers", row, "X",
        {{"A", frame::FitWidth(std::to_string(number), 6, false, '0', true)},
         {"F", std::to_string(params.Year)},
         {"G", month},
         {"J", "Salary on " + frame::MonthNameEx(params.Month, false)},
         {"K", debit},
         {"L", credit},
         {"N", today},
         {"R", (AdsQueryGL.FieldByName("DEBIT").AsCurrency() - AdsQueryGL.FieldByName("CREDIT").AsCurrency())
                   .ToDouble()},
         {"W", static_cast<double>(count)},
         {"X", std::to_string(count)}});
    frame::ShowProgress(headers, kPleaseWait);
    ++row;
  }

  AddSheets({"Journal_Details"});
  // A query of its own, so its USERID has to be bound here before opening.
  db::Query details(data_module_.AdsConnection1);
  details.SetSql(
      "SELECT \"LINE\", GLCODE, AMOUNT, GLDESC, CHAR1, CHAR2 FROM GLCOST WHERE USERID=:USERID "
      "ORDER BY TRIM(CHAR1), \"LINE\"");
  details.SetParam("USERID", db::Value(UserId()));
  details.Open();
  // No group before the first line: the first group is 000001 in both sheets, whatever its CHAR1.
  std::optional<std::string> previous;
  number = 0;
  row = 2;
  for (; !details.Eof(); details.Next()) {
    const std::string group = TrimmedField(details, "CHAR1");
    // An empty optional differs from every string, even an empty one, so the first line always
    // opens a group. Trimmed CHAR1 values of blank, E1, E1, E2 get the numbers 1, 2, 2, 3.
    if (group != previous) {
      ++number;
      // Asked once per group, so a stop falls between two employees and never leaves one with only
      // part of the lines.
      if (!Step()) break;
      frame::ShowProgress(headers, kPleaseWait);
      previous = group;
    }
    const double amount = Number(details, "AMOUNT");
    // The same amount fills H and K, and the columns not named here, up to AA, get empty texts.
    PutColumns("Journal_Details", row, "AA",
               {{"A", frame::FitWidth(std::to_string(number), 6, false, '0', true)},
                {"C", details.FieldByName("LINE").AsString()},
                {"F", details.FieldByName("GLCODE").AsString()},
                {"H", amount},
                {"K", amount},
                {"O", today},
                {"R", month},
                {"T", details.FieldByName("GLDESC").AsString()},
                {"U", details.FieldByName("CHAR2").AsString()},
                {"V", today}});
    ++row;
  }
  details.Close();
  SaveAndReport(file_name);
}

// Each GLCOST2 line becomes one row whose cells the layout decides. All values, amounts included,
// are written as text.
void TFormGLexcel2::DOEMPJOURNAL() {
  const std::string file_name = Edit1->text().toStdString();
  // The layout is always VORT3's, whatever id the window runs under.
  const std::vector<LayoutCell> layout = ReadBlock("VORT3", "D");
  // A row number is appended to each Cell further down, B and 2 giving B2, so the cells must hold
  // column letters alone.
  CheckColumnCells(layout);
  const std::optional<std::string> journal_date = CompanyParam("JNDT");
  OpenJournal("SELECT * FROM GLCOST2 WHERE USERID=:USERID ORDER BY EMPCODE, GLCODE");
  // A FIELD row names its column in free text, so the names are tested against the open query,
  // ahead of creating the workbook. This also reports a bad layout when the journal has no lines.
  for (const LayoutCell& cell : layout) {
    if (cell.FormulaCode == "FIELD" && !AdsQueryGL.HasField(frame::AllTrim(cell.Value))) {
      throw std::runtime_error("Layout VORT3 row " + cell.FieldType + ": GLCOST2 has no column \"" +
                               frame::AllTrim(cell.Value) + "\".");
    }
  }
  NewWorkbook();
  AddSheets({"Order"});
  std::string last;
  PutRow("Order", "A1",
         {"EMPID", "EMP_NAME", "DEAL_REF", "Doc Date", "PAY_CO_CD", "CHG_CO_CD", "POSTING DATE", "DOC CCY",
          "GLCODE", "AMT", "DRCR", "CPTID", "KOSTL", "SGTXT", "XREF3"},
         last, 0);
  const auto field = [this](std::string_view name) { return AdsQueryGL.FieldByName(name).AsString(); };
  int row = 2;
  // Unlike the other exports here, this loop neither asks Step nor shows progress, so it runs
  // through to the last line.
  for (; !AdsQueryGL.Eof(); AdsQueryGL.Next()) {
    for (const LayoutCell& cell : layout) {
      const std::string& code = cell.FormulaCode;
      std::optional<std::string> value;
      if (code == "FIELD") {
        value = field(frame::AllTrim(cell.Value));
      } else if (code == "ACT#") {
        value = field("GLCODE");
      } else if (code == "DEP") {
        value = field("DEPARTMENT");
      } else if (code == "CST") {
        value = field("COST_CENTRE");
      } else if (code == "AMT-") {
        // The stored sign is dropped and the side alone sets the new one: -50 on a D line gives
        // 50.00, and 50 on a C line gives -50.00.
        const sys::Currency amount = AdsQueryGL.FieldByName("AMOUNT").AsCurrency();
        const std::string text = sys::FormatCurrency("0.00", amount < sys::Currency() ? -amount : amount);
        value = (frame::AllTrim(field("DEBIT_CREDIT")) == "C" ? "-" : "") + text;
      } else if (code == "JNDT") {
        value = journal_date;
      } else if (code == "CHAR1") {
        value = field("CHAR1");
      } else if (code == "CHAR2") {
        value = field("CHAR2");
      } else if (code == "FIX") {
        value = cell.Value;
      } else if (code == "EMP_NAME") {
        value = field("EMP_NAME");
      } else if (code == "EMPCODE") {
        value = field("EMPCODE");
      } else if (code == "DR_CR") {
        value = field("DEBIT_CREDIT");
      } else if (code == "GLDES") {
        value = field("GLDESC");
      } else {
        // An unknown code marks its cell and lets the run go on.
        value = "ERRR";
      }
      // Only JNDT can arrive here without a value, when the company has no such parameter; its
      // cell is then not written at all.
      if (!value) continue;
      const std::string at = cell.Cell + std::to_string(row);
      PutCell("Order", at, at, db::Value(*value));
    }
    ++row;
  }
  SaveAndReport(file_name);
}

// Writes one row per journal line, with the posting date and currency settled once for the whole
// report.
void TFormGLexcel2::DOOLUK() {
  const std::string file_name = Edit1->text().toStdString();
  // A posting date that is no date stops the run before anything is written.
  const std::string post = CompanyParam("POSTDATE").value_or("");
  // Without a posting date the form's Today is used.
  const sys::Date post_date = post.empty() ? Today : frame::StrToDate(post);
  const std::string posting = sys::FormatDateTime("dd/mm/yy", post_date);
  const auto cur = CompanyParam("CUR");
  // SGD applies only when no parameter comes back; a blank one is trimmed to an empty currency.
  const std::string currency = cur ? frame::AllTrim(*cur) : "SGD";

  OpenJournal("SELECT * FROM GLCOST WHERE USERID=:USERID ORDER BY GLDESC");
  const int total = static_cast<int>(AdsQueryGL.RecordCount());
  NewWorkbook();
  AddSheets({"GLREPORT"});
  // The titles run to N but the rows below stop at K, so the last three columns hold a title only.
  PutTitles("GLREPORT",
            {"Debit/Credit", "Posting date", "Currency", "GL Account", "Indicator 1",
             "Customer Number/Vendor", "Amount", "Reference", "Invoice Number", "Indicator 2",
             "Profit Centre/Interoder", "Assignment", "Name(One time)", "City(One time)"},
            false);
  int row = 2;
  for (; !AdsQueryGL.Eof() && Step(); AdsQueryGL.Next()) {
    const std::string desc = TrimmedField(AdsQueryGL, "GLDESC");
    double amount = Number(AdsQueryGL, "AMOUNT");
    // The comparison ignores case and outer spaces but needs the whole description. Such a line of
    // 123.60 goes out as 124, while other lines keep their cents.
    if (db::ToUpper(desc) == "CPF EMPLOYER") amount = frame::RoundDec(amount, 0);
    // Any side other than C counts as Debit.
    PutColumns("GLREPORT", row, "K",
               {{"A", TrimmedField(AdsQueryGL, "DEBIT_CREDIT") == "C" ? "Credit" : "Debit"},
                {"B", posting},
                {"C", currency},
                {"D", TrimmedField(AdsQueryGL, "GLCODE")},
                {"E", TrimmedField(AdsQueryGL, "CHAR2")},
                {"F", TrimmedField(AdsQueryGL, "EMPCODE")},
                {"G", amount},
                {"H", desc},
                {"J", TrimmedField(AdsQueryGL, "CHAR1")},
                {"K", AdsQueryGL.FieldByName("COST_CENTRE_DESC").AsString()}});
    frame::ShowProgress(total, kPleaseWait);
    ++row;
  }
  SaveAndReport(file_name);
}

// The grouped query gives one card per LINE and employee. The first pass writes the cards, and the
// second goes through the same query again to fetch the journal lines behind each one.
void TFormGLexcel2::DOSELUK() {
  const std::string file_name = Edit1->text().toStdString();
  OpenJournal(
      "SELECT \"LINE\", EMPCODE, SUM(AMOUNT) AS AMOUNT FROM GLCOST WHERE USERID=:USERID "
      "GROUP BY \"LINE\", EMPCODE ORDER BY \"LINE\", EMPCODE");
  // The route runs only for this id, so the layout's own parameter is SELUK's.
  const std::string transaction_date = LayoutParam("REFD").value_or("");
  const int cards = static_cast<int>(AdsQueryGL.RecordCount());
  NewWorkbook();
  AddSheets({"TimeCard"});
  PutTitles("TimeCard",
            {"Sequence Number", "Timecard Number", "Transaction date", "Employee Number", "Reference",
             "Description", "Total Cost", "Total Hours", "Currency"},
            true);
  int row = 2;
  // The sequence and the row advance together, so card 1 stands in row 2.
  for (int sequence = 1; !AdsQueryGL.Eof() && Step(); AdsQueryGL.Next(), ++sequence) {
    PutColumns("TimeCard", row, "I",
               {{"A", double(sequence)},
                {"B", AdsQueryGL.FieldByName("LINE").AsString()},
                {"C", transaction_date},
                {"D", AdsQueryGL.FieldByName("EMPCODE").AsString()},
                {"G", 1.0},
                {"H", Number(AdsQueryGL, "AMOUNT")},
                {"I", "SGD"}});
    frame::ShowProgress(cards, kPleaseWait);
    ++row;
  }

  AddSheets({"TimeCard_Time_Detail"});
  PutTitles(
      "TimeCard_Time_Detail",
      {"Sequence Number", "Line Number", "Timecard Number", "Contract Number", "Project Name", "Category",
       "Billing Type", "Hours", "Unit Cost", "Total Cost", "Payroll Account", "WIP Account", "Comments"},
      true);
  db::Query details(data_module_.AdsConnection1);
  details.SetSql(
      "SELECT * FROM GLCOST WHERE USERID=:USERID AND EMPCODE=:EMPCODE AND \"LINE\"=:LINE "
      "ORDER BY \"LINE\", EMPCODE");
  row = 2;
  // Counts across all cards without starting again, so the detail lines are numbered through the
  // sheet.
  int running = 0;
  // The first pass left the query at its end, so it must go back to the first card.
  for (AdsQueryGL.First(); !AdsQueryGL.Eof() && Step(); AdsQueryGL.Next()) {
    // One query serves every card: it is closed, given the card's keys and opened again.
    details.Close();
    details.SetParam("USERID", db::Value(UserId()));
    details.SetParam("EMPCODE", db::Value(TrimmedField(AdsQueryGL, "EMPCODE")));
    details.SetParam("LINE", db::Value(AdsQueryGL.FieldByName("LINE").AsInteger()));
    details.Open();
    frame::ShowProgress(cards, kPleaseWait);
    // Step is asked per card, so once a card is begun all its lines are written.
    for (; !details.Eof(); details.Next()) {
      ++running;
      const double amount = Number(details, "AMOUNT");
      // Column B spaces the line numbers by a hundred, the third line getting 300. Hours are fixed
      // at 1, which is why unit cost and total cost hold the same amount.
      PutColumns("TimeCard_Time_Detail", row, "M",
                 {{"A", double(running)},
                  {"B", double(running) * 100},
                  {"C", details.FieldByName("LINE").AsString()},
                  {"D", details.FieldByName("COST_CENTRE").AsString()},
                  {"E", details.FieldByName("COST_CENTRE_DESC").AsString()},
                  {"F", details.FieldByName("CHAR2").AsString()},
                  {"G", 2.0},
                  {"H", 1.0},
                  {"I", amount},
                  {"J", amount},
                  {"K", details.FieldByName("GLCODE").AsString()},
                  {"L", details.FieldByName("CHAR1").AsString()}});
      ++row;
    }
  }
  details.Close();
  SaveAndReport(file_name);
}

}  // namespace glexport
