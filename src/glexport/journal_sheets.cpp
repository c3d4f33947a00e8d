// Journal sheets of the Export Program typed into the automation-route workbook: the journal upload
// template (TOLV), the document upload sheet (VOZ) and the layout worksheet whose cells a company
// parameter can fix, with its debit and credit totals (GRUVIT).
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QLineEdit>

#include "frame/progress.h"
#include "frame/strings.h"
#include "glexport/form_glexcel2.h"
#include "glexport/layout_rows.h"
#include "glexport/workbook_routines.h"
#include "platform/sys/format.h"

namespace glexport {

namespace {

constexpr const char* kProgressing = "Progressing... Please Wait";

// The absolute amount of a line on its own side, "0.00" as typed; nothing on the other side.
DetailCode SideAmount(std::string_view code, std::string side) {
  // The closure takes over side because the code table outlives this call; code stays a view, so
  // callers must pass text that lives as long as the table, as the literals below do. An AMOUNT of
  // -12.5 on a D line gives 12.50 under the D entry and leaves the C entry's cell untouched
  // instead of typing a zero.
  return {code,
          [side = std::move(side)](db::Dataset& line, int, const LayoutCell&) -> CellValue {
            if (Side(line) != side) return std::nullopt;
            return sys::FormatCurrency("0.00", Abs(Amount(line)));
          },
          kAmountFormat};
}

}  // namespace

// The journal, the GL code table and the checked layout come first, and only then is the sheet
// started. Rows 1 to 15 hold fixed text, the journal lines start at row 17 and the totals follow
// them.
void TFormGLexcel2::DOJOURNALTEMPLATE() {
  const std::string file_name = Edit1->text().toStdString();
  OpenJournal(kJournalByGlCode);
  AdsTableGLcode.Close();
  AdsTableGLcode.Open();
  std::vector<LayoutCell> layout = ReadLayout(ClientCode);
  // WriteLayoutRows builds its references from Cell, so the stored cell must replace it before the
  // check, which then sees the columns really used.
  for (LayoutCell& cell : layout) cell.Cell = cell.StoredCell;
  CheckColumnCells(layout);

  // The segment of a line's GL code: "000" for a bank account on a credit line, else the other value.
  const auto segment = [this](db::Dataset& line, const char* other) -> CellValue {
    // GLTYPE comes from the GL code table's current row, so a caller must have just found the
    // line's code there. The leading apostrophe makes a spreadsheet keep the entry as text, so 000
    // does not shrink to 0.
    const bool bank_credit = frame::AllTrim(Field(AdsTableGLcode, "GLTYPE")) == "B" && Side(line) == "C";
    return std::string(bank_credit ? "'000" : other);
  };
  // Several entries capture locals and this by reference, so the table must not be kept beyond
  // this call. The first entry that names a code wins.
  const DetailCodes codes = {
      Column("ACT#", "GLCODE"),
      {"SEG",
       [&](db::Dataset& line, int, const LayoutCell&) -> CellValue {
         // A missing GL code ends the whole run here, before the save at the end, while ACT below
         // only leaves its cell empty.
         if (!FindGlCode(AdsTableGLcode, line))
           throw std::runtime_error("Unable to Locate GLcode# " + Field(line, "GLCODE"));
         return segment(line, "'990");
       }},
      {"ACT",
       [&](db::Dataset& line, int, const LayoutCell&) -> CellValue {
         if (!FindGlCode(AdsTableGLcode, line)) return std::nullopt;
         return segment(line, "'999");
       }},
      {"FIX", Fix},
      {"COMID", [this](db::Dataset&, int, const LayoutCell&) -> CellValue { return CompanyId; }},
      Column("DESC", "GLDESC"),
      {"CST",
       [](db::Dataset& line, int, const LayoutCell&) -> CellValue {
         // The trimmed copy only decides whether the centre is blank; a filled one is typed with
         // its own spaces. The apostrophe keeps leading zeros in both cases.
         const std::string centre = Field(line, "COST_CENTRE");
         return "'" + (frame::AllTrim(centre).empty() ? std::string("0000") : centre);
       }},
      SideAmount("DR", "D"),
      SideAmount("CR", "C")};

  workbook::Sheet& sheet = StartAutomationSheet();
  PutTyped(sheet, "A1", "2");
  PutTyped(sheet, "B1", "JOURNAL");
  PutTyped(
      sheet, "C1",
      "Do not delete these values! They are critical to the operation of the Journal Template. Leave row 1 "
      "hidden.");
  PutTyped(sheet, "F1", "US");
  static constexpr std::pair<const char*, const char*> kTemplate[] = {
      {"Template Type:", "Functional Journal"},
      {"Template Style", "Single Journal Entry"},
      {"Set of Books:", "Kolxxx Primary CHF"},
      {"Database:", "TRUMOL"}};
  // The four pairs take rows 3 to 6, with titles in B and values in G.
  int row = 3;
  for (const auto& [title, value] : kTemplate) {
    PutTyped(sheet, "B" + std::to_string(row), title, {}, true);
    PutTyped(sheet, "G" + std::to_string(row), value, {}, true);
    ++row;
  }
  struct Setting {
    const char* Title;
    const char* Kind;
    // Owns its text because the accounting date comes from the form's JournalDate and not from a
    // literal.
    std::string Value;
  };
  const Setting settings[] = {
      {"Currency", "List - Text:", "SGD"},           {"Source", "List - Text:", "Spreadsheet"},
      {"Category", "List - Text:", "Payroll"},       {"Accounting Date", "List - Date:", JournalDate},
      {"Journal Name", "Text:", "Payroll template"}, {"Journal Description", "Text:", "Payroll template"}};
  row = 8;
  for (const Setting& setting : settings) {
    const std::string r = std::to_string(row++);
    PutTyped(sheet, "B" + r, setting.Title, {}, true);
    PutTyped(sheet, "I" + r, setting.Kind, {}, true);
    PutTyped(sheet, "J" + r, setting.Value, {}, true);
  }
  // Twelve headings run from B to M, which puts DR in K and CR in L. The sums below are fixed on
  // those two columns, so the layout has to send its DR and CR codes there as well.
  std::string column = "B";
  for (const char* heading :
       {"Upl", "CORP", "DIV", "ACCT", "DEPT", "PROD", "CNTY", "STAT", "FUTURE", "DR", "CR", "DESCRIPTION"}) {
    PutTyped(sheet, column + "15", heading, {}, true);
    column = frame::ShiftExcelColumn(column, 1);
  }

  // The nullopt leaves cells with unknown codes empty instead of marking them ERRR. No callback is
  // passed, so every journal line is written without a stop check.
  const int empty_row =
      WriteLayoutRows(AdsQueryGL, layout, codes, TypedSetter(sheet), {}, {17, std::nullopt});
  // The sums run from the first line down to the empty row; the page break of the last total is left out.
  const std::string totals = std::to_string(empty_row + 1);
  // With three lines in rows 17 to 19 the empty row is 20, the sums cover 17 to 20 and the totals
  // stand in row 21. With no lines the range is row 17 alone and the totals go to row 18.
  const std::string end = std::to_string(empty_row) + ")";
  PutTyped(sheet, "B" + totals, "Totals:", {}, true);
  PutTyped(sheet, "K" + totals, "=SUM(K$17:K$" + end, kAmountFormat, true);
  PutTyped(sheet, "L" + totals, "=SUM(L$17:L$" + end, kAmountFormat, true);
  sheet.AutoFitColumn(workbook::ParseCellRef("L" + totals).col);

  CurrentWorkbook().RenameSheet(0, "Journal 1");
  SaveAutomationSheet(file_name);
}

// Uses fixed columns instead of a layout: each journal line becomes one row, and its side decides
// whether the debit or the credit columns get the account and cost centre.
void TFormGLexcel2::DODOCUMENTUPLOAD() {
  const std::string file_name = Edit1->text().toStdString();
  OpenJournal(kJournalByGlCode);
  const std::string reference = CompanyParamText("REF");
  workbook::Sheet& sheet = StartAutomationSheet();
  // The 22 headings run from A to V, and the letters used in the loop below depend on this order.
  // A heading added or moved shifts every column after it.
  std::string column = "A";
  for (const char* heading : {"NEW DOCUMENT? [X = CREATE A NEW DOCUMENT]",
                              "DOCUMENT TYPE (BKPF-BLART)",
                              "DOCUMENT DATE (BKPF-BLDAT)",
                              "REFERENCE (BKPF-XBLNR)",
                              "POSTING KEY [RF05A-NEWBS]",
                              "ACCOUNT (DEBIT) [BSEG-HKONT]",
                              "COST CENTER (DEBIT) [BSEG-KOSTL]",
                              "ORDER (DEBIT) [COBL-AUFNR]",
                              "TAX CODE [BSEG-MWSKZ]",
                              "TAX AMOUNT [BSEG-MWSKZ]",
                              "ACCOUNT (CREDIT) [BSEG-HKONT]",
                              "COST CENTER (CREDIT) [BSEG-KOSTL]",
                              "ORDER (CREDIT) [COBL-AUFNR]",
                              "AMOUNT IN LOCAL CURRENCY [BSEG-WRBTR]",
                              "TEXT DESCRIPTION [BSEG-SGTXT]",
                              "ASSIGNMENT [BSEG-ZUONR]",
                              "PROFIT CENTER(DEBIT) [BSEG-PRCTR]",
                              "PROFIT CENTER(CREDIT) [BSEG-PRCTR]",
                              "TRADING PARTNER [BSEG-VBUND]",
                              "Currency [BKPF-WAERS]",
                              "Exchange Rate [BKPF-KURSF]",
                              "G/L Indicator [BSEG-UMSKZ]"}) {
    PutTyped(sheet, column + "1", heading);
    column = frame::ShiftExcelColumn(column, 1);
  }

  const int total = static_cast<int>(AdsQueryGL.RecordCount());
  int row = 2;
  // The empty texts of H, I, J, M and P to V leave their cells empty, as typing nothing does.
  for (AdsQueryGL.First(); !AdsQueryGL.Eof() && Step(); AdsQueryGL.Next(), ++row) {
    const std::string r = std::to_string(row);
    // Only the first line carries the document's type, date and reference. The X that asks for a
    // new document must not be repeated, or later lines would each ask for one too.
    if (row == 2) {
      PutTyped(sheet, "A2", "X");
      PutTyped(sheet, "B2", "SA");
      PutTyped(sheet, "C2", sys::FormatDateTime("yyyymmdd", Today));
      PutTyped(sheet, "D2", reference);
    }
    const std::string side = Side(AdsQueryGL);
    // Formats with thousands separators, so 1234.5 is typed as 1,234.50.
    const auto money = [&](std::string_view column_name) {
      return sys::FormatCurrency(kAmountFormat, AdsQueryGL.FieldByName(column_name).AsCurrency());
    };
    // A line that is neither D nor C gets no posting key, account or cost centre, yet its amount,
    // taken from CREDIT, and its description are still typed.
    if (side == "D" || side == "C") {
      const std::string account = side == "D" ? "F" : "K";
      const std::string centre = side == "D" ? "G" : "L";
      PutTyped(sheet, "E" + r, side == "D" ? "40" : "50");
      PutTyped(sheet, account + r, Field(AdsQueryGL, "GLCODE"));
      PutTyped(sheet, centre + r, Field(AdsQueryGL, "COST_CENTRE"));
    }
    PutTyped(sheet, "N" + r, money(side == "D" ? "DEBIT" : "CREDIT"));
    PutTyped(sheet, "O" + r, Field(AdsQueryGL, "GLDESC"));
    frame::ShowProgress(total, kProgressing);
  }
  // When Step ends the loop early, control still comes here, and the rows typed so far are saved.
  frame::CloseProgressIfAny();
  SaveAutomationSheet(file_name);
  ShowCompleted(file_name);
}

void TFormGLexcel2::DOGRUVIT() {
  const std::string file_name = Edit1->text().toStdString();
  std::vector<LayoutCell> layout = OpenLayoutJournal(true);
  workbook::Sheet& sheet = StartAutomationSheet();
  // The headings are typed before TakeCompanyOverrides receives the layout, so whatever it changes
  // affects the detail rows and totals but not row 1.
  for (const LayoutCell& cell : layout) PutTyped(sheet, cell.Cell + "1", cell.Desc);
  TakeCompanyOverrides(layout);

  // The columns of the totals: those of the last D_AMT and C_AMT rows written.
  std::optional<std::string> debit_column;
  std::optional<std::string> credit_column;
  // Each entry notes the column it writes to through a reference, so both optionals must outlive
  // the table.
  const auto side_column = [](std::string_view code, std::string_view amount_column,
                              std::optional<std::string>& total_column) -> DetailCode {
    return {code,
            [amount_column, &total_column](db::Dataset& line, int, const LayoutCell& cell) -> CellValue {
              // Overwritten on every write, so the last layout row with the code wins: with D_AMT
              // in E and then in G, both columns are filled but the total goes under G.
              total_column = cell.Cell;
              return sys::FormatCurrency("0.00", line.FieldByName(amount_column).AsCurrency());
            },
            kAmountFormat};
  };
  const DetailCodes codes = {
      {"DDATE",
       [](db::Dataset& line, int, const LayoutCell&) -> CellValue { return "'" + Field(line, "CHAR1"); }},
      Column("DESC", "DESCR"),
      Column("GLDES", "GLDESC"),
      Column("ACT#", "GLCODE"),
      {"FIX", Fix},
      side_column("D_AMT", "DEBIT", debit_column),
      side_column("C_AMT", "CREDIT", credit_column)};

  const int total = static_cast<int>(AdsQueryGL.RecordCount());
  sys::Currency debit;
  sys::Currency credit;
  // The callback runs just before a line is written and adds to the sums only after Step agrees,
  // so a stopped run has totals that match exactly the rows on the sheet.
  const int empty_row = WriteLayoutRows(AdsQueryGL, layout, codes, TypedSetter(sheet), [&] {
    if (!Step()) return false;
    frame::ShowProgress(total, kProgressing);
    debit += AdsQueryGL.FieldByName("DEBIT").AsCurrency();
    credit += AdsQueryGL.FieldByName("CREDIT").AsCurrency();
    return true;
  });
  // One row stays free above the totals: three lines fill rows 2 to 4, the empty row is 5 and the
  // totals go to row 6.
  const std::string totals = std::to_string(empty_row + 1);
  // A total whose column no D_AMT or C_AMT row named is left out.
  if (debit_column)
    PutTyped(sheet, *debit_column + totals, sys::FormatCurrency("0.00", debit), kAmountFormat);
  if (credit_column) {
    PutTyped(sheet, *credit_column + totals, sys::FormatCurrency("0.00", credit), kAmountFormat);
  }
  frame::CloseProgressIfAny();
  // Comes after the total is typed so that the fitted width takes it into account.
  if (credit_column) sheet.AutoFitColumn(workbook::ParseCellRef(*credit_column + totals).col);
  SaveAutomationSheet(file_name);
  ShowCompleted(file_name);
}

}  // namespace glexport
