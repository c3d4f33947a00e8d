// Journal sheets of the Export Program typed into the automation-route workbook: the journal upload
// template (TOLV), the document upload sheet (VOZ) and the layout worksheet whose cells a company
// parameter can fix, with its debit and credit totals (GRUVIT).
#include <functional>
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

// Writes cells of a sheet through the window's typing, the number format or bold set first.
class TypedCells {
 public:
  using Typing = std::function<void(workbook::Sheet&, const std::string& ref, const std::string& text)>;
  TypedCells(Typing typing, workbook::Sheet& sheet) : typing_(std::move(typing)), sheet_(sheet) {}
  void Put(const std::string& ref, const std::string& text, bool bold = false, std::string_view format = {}) {
    if (bold || !format.empty()) {
      sheet_.Format(workbook::ParseRange(ref), [&](workbook::Style& style) {
        if (bold) style.bold = true;
        if (!format.empty()) style.number_format = std::string(format);
      });
    }
    typing_(sheet_, ref, text);
  }
  CellSetter Setter() {
    return [this](const std::string& ref, const db::Value& value, std::string_view format) {
      Put(ref, value.AsString(), false, format);
    };
  }

 private:
  Typing typing_;
  workbook::Sheet& sheet_;
};

// The absolute amount of a line on its own side, "0.00" as typed; nothing on the other side.
DetailCode SideAmount(std::string_view code, std::string side) {
  return {code,
          [side = std::move(side)](db::Dataset& line, int, const LayoutCell&) -> CellValue {
            if (Side(line) != side) return std::nullopt;
            return sys::FormatCurrency("0.00", Abs(Amount(line)));
          },
          kAmountFormat};
}

}  // namespace

void TFormGLexcel2::DOJOURNALTEMPLATE() {
  const std::string file_name = Edit1->text().toStdString();
  OpenJournal(kJournalByGlCode);
  AdsTableGLcode.Close();
  AdsTableGLcode.Open();
  std::vector<LayoutCell> layout = ReadLayout(ClientCode);
  for (LayoutCell& cell : layout) cell.Cell = cell.StoredCell;
  CheckColumnCells(layout);

  // The segment of a line's GL code: "000" for a bank account on a credit line, else the other value.
  const auto segment = [this](db::Dataset& line, const char* other) -> CellValue {
    const bool bank_credit = frame::AllTrim(Field(AdsTableGLcode, "GLTYPE")) == "B" && Side(line) == "C";
    return std::string(bank_credit ? "'000" : other);
  };
  const DetailCodes codes = {
      Column("ACT#", "GLCODE"),
      {"SEG",
       [&](db::Dataset& line, int, const LayoutCell&) -> CellValue {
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
         const std::string centre = Field(line, "COST_CENTRE");
         return "'" + (frame::AllTrim(centre).empty() ? std::string("0000") : centre);
       }},
      SideAmount("DR", "D"),
      SideAmount("CR", "C")};

  automation_template_.clear();
  ConnectAutomation();
  workbook::Sheet& sheet = CurrentWorkbook().sheet(0);
  TypedCells cells([this](auto& s, const auto& ref, const auto& text) { SetTyped(s, ref, text); }, sheet);
  cells.Put("A1", "2");
  cells.Put("B1", "JOURNAL");
  cells.Put(
      "C1",
      "Do not delete these values! They are critical to the operation of the Journal Template. Leave row 1 "
      "hidden.");
  cells.Put("F1", "US");
  static constexpr std::pair<const char*, const char*> kTemplate[] = {
      {"Template Type:", "Functional Journal"},
      {"Template Style", "Single Journal Entry"},
      {"Set of Books:", "Kolxxx Primary CHF"},
      {"Database:", "TRUMOL"}};
  int row = 3;
  for (const auto& [title, value] : kTemplate) {
    cells.Put("B" + std::to_string(row), title, true);
    cells.Put("G" + std::to_string(row), value, true);
    ++row;
  }
  struct Setting {
    const char* Title;
    const char* Kind;
    std::string Value;
  };
  const Setting settings[] = {
      {"Currency", "List - Text:", "SGD"},           {"Source", "List - Text:", "Spreadsheet"},
      {"Category", "List - Text:", "Payroll"},       {"Accounting Date", "List - Date:", JournalDate},
      {"Journal Name", "Text:", "Payroll template"}, {"Journal Description", "Text:", "Payroll template"}};
  row = 8;
  for (const Setting& setting : settings) {
    const std::string r = std::to_string(row++);
    cells.Put("B" + r, setting.Title, true);
    cells.Put("I" + r, setting.Kind, true);
    cells.Put("J" + r, setting.Value, true);
  }
  std::string column = "B";
  for (const char* heading :
       {"Upl", "CORP", "DIV", "ACCT", "DEPT", "PROD", "CNTY", "STAT", "FUTURE", "DR", "CR", "DESCRIPTION"}) {
    cells.Put(column + "15", heading, true);
    column = frame::ShiftExcelColumn(column, 1);
  }

  const int empty_row = WriteLayoutRows(AdsQueryGL, layout, codes, cells.Setter(), {}, {17, std::nullopt});
  // The sums run from the first line down to the empty row; the page break of the last total is left out.
  const std::string totals = std::to_string(empty_row + 1);
  const std::string end = std::to_string(empty_row) + ")";
  cells.Put("B" + totals, "Totals:", true);
  cells.Put("K" + totals, "=SUM(K$17:K$" + end, true, kAmountFormat);
  cells.Put("L" + totals, "=SUM(L$17:L$" + end, true, kAmountFormat);
  sheet.AutoFitColumn(workbook::ParseCellRef("L" + totals).col);

  CurrentWorkbook().SetActiveSheet(0);
  CurrentWorkbook().RenameSheet(0, "Journal 1");
  SaveByName(file_name, false);
  DisconnectAutomation();
}

void TFormGLexcel2::DODOCUMENTUPLOAD() {
  const std::string file_name = Edit1->text().toStdString();
  OpenJournal(kJournalByGlCode);
  const std::string reference = CompanyParamText("REF");
  automation_template_.clear();
  ConnectAutomation();
  workbook::Sheet& sheet = CurrentWorkbook().sheet(0);
  TypedCells cells([this](auto& s, const auto& ref, const auto& text) { SetTyped(s, ref, text); }, sheet);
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
    cells.Put(column + "1", heading);
    column = frame::ShiftExcelColumn(column, 1);
  }

  const int total = static_cast<int>(AdsQueryGL.RecordCount());
  int row = 2;
  // The empty texts of H, I, J, M and P to V leave their cells empty, as typing nothing does.
  for (AdsQueryGL.First(); !AdsQueryGL.Eof() && Step(); AdsQueryGL.Next(), ++row) {
    const std::string r = std::to_string(row);
    if (row == 2) {
      cells.Put("A2", "X");
      cells.Put("B2", "SA");
      cells.Put("C2", sys::FormatDateTime("yyyymmdd", Today));
      cells.Put("D2", reference);
    }
    const std::string side = Side(AdsQueryGL);
    const auto money = [&](std::string_view column_name) {
      return sys::FormatCurrency(kAmountFormat, AdsQueryGL.FieldByName(column_name).AsCurrency());
    };
    if (side == "D" || side == "C") {
      const std::string account = side == "D" ? "F" : "K";
      const std::string centre = side == "D" ? "G" : "L";
      cells.Put("E" + r, side == "D" ? "40" : "50");
      cells.Put(account + r, Field(AdsQueryGL, "GLCODE"));
      cells.Put(centre + r, Field(AdsQueryGL, "COST_CENTRE"));
    }
    cells.Put("N" + r, money(side == "D" ? "DEBIT" : "CREDIT"));
    cells.Put("O" + r, Field(AdsQueryGL, "GLDESC"));
    frame::ShowProgress(total, kProgressing);
  }
  frame::CloseProgressIfAny();
  CurrentWorkbook().SetActiveSheet(0);
  SaveByName(file_name, false);
  DisconnectAutomation();
  ShowCompleted(file_name);
}

void TFormGLexcel2::DOGRUVIT() {
  const std::string file_name = Edit1->text().toStdString();
  std::vector<LayoutCell> layout = OpenLayoutJournal(true);
  automation_template_.clear();
  ConnectAutomation();
  workbook::Sheet& sheet = CurrentWorkbook().sheet(0);
  TypedCells cells([this](auto& s, const auto& ref, const auto& text) { SetTyped(s, ref, text); }, sheet);
  for (const LayoutCell& cell : layout) cells.Put(cell.Cell + "1", cell.Desc);
  TakeCompanyOverrides(layout);

  // The columns of the totals: those of the last D_AMT and C_AMT rows written.
  std::optional<std::string> debit_column;
  std::optional<std::string> credit_column;
  const auto side_column = [](std::string_view code, std::string_view amount_column,
                              std::optional<std::string>& total_column) -> DetailCode {
    return {code,
            [amount_column, &total_column](db::Dataset& line, int, const LayoutCell& cell) -> CellValue {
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
  const int empty_row = WriteLayoutRows(AdsQueryGL, layout, codes, cells.Setter(), [&] {
    if (!Step()) return false;
    frame::ShowProgress(total, kProgressing);
    debit += AdsQueryGL.FieldByName("DEBIT").AsCurrency();
    credit += AdsQueryGL.FieldByName("CREDIT").AsCurrency();
    return true;
  });
  const std::string totals = std::to_string(empty_row + 1);
  // A total whose column no D_AMT or C_AMT row named is left out.
  if (debit_column)
    cells.Put(*debit_column + totals, sys::FormatCurrency("0.00", debit), false, kAmountFormat);
  if (credit_column) {
    cells.Put(*credit_column + totals, sys::FormatCurrency("0.00", credit), false, kAmountFormat);
  }
  frame::CloseProgressIfAny();
  if (credit_column) sheet.AutoFitColumn(workbook::ParseCellRef(*credit_column + totals).col);
  CurrentWorkbook().SetActiveSheet(0);
  SaveByName(file_name, false);
  DisconnectAutomation();
  ShowCompleted(file_name);
}

}  // namespace glexport
