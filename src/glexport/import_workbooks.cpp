// Journal import workbooks of the Export Program whose detail rows come from the layout's D rows: each
// routine gives its heading rows, its order of journal lines and its table of formula codes.
#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QLineEdit>

#include "frame/dates.h"
#include "frame/progress.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "glexport/form_glexcel2.h"
#include "glexport/layout_rows.h"
#include "glexport/param_counter.h"
#include "glexport/workbook_routines.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace glexport {

namespace {

// Writes the run's journal lines into import workbooks, with one routine per target shape. Except
// for DODULMAR, which places its columns itself, a routine reads the layout's D rows through
// OpenLayoutJournal, builds a table from formula codes to functions, and lets WriteLayoutRows
// apply it to AdsQueryGL. DOPOJ and DOVORT write through the automation sheet and its typed
// setter; the others use PutCell or PutOn and end in SaveAndReport. The code functions read lookup
// tables that belong to the form, so those tables have to be open before the rows are written.
constexpr const char* kGeneralJournal = "General Journal";

// GLDES: the description of the line's GL code, an empty text for a code not in the table.
DetailCode GlCodeDescription(db::Dataset& gl_codes) {
  // The table is captured by reference, so it must outlive the code table and be open when rows
  // are written. FindGlCode has to run before DESC is read, because it moves the table to the
  // line's code.
  return {"GLDES", [&gl_codes](db::Dataset& line, int, const LayoutCell&) -> CellValue {
            return FindGlCode(gl_codes, line) ? Field(gl_codes, "DESC") : std::string();
          }};
}

// A new workbook of one sheet with its titles along row 1.
void StartSheet(const std::string& sheet, const std::vector<db::Value>& titles) {
  NewWorkbook();
  AddSheets({sheet});
  std::string last;
  PutRow(sheet, "A1", titles, last, 0);
}

// The two-digit year: characters 3 and 4 of the year.
std::string ShortYear(int year) { return frame::SubStr(std::to_string(year), 3, 2); }

}  // namespace

// Opens the journal in GL code order and returns the client's D rows by value, so a caller may
// change its copy, as DOVORT does. The column check comes last, after any switch to the stored
// references, so that it tests the references the routine will really write to.
std::vector<LayoutCell> TFormGLexcel2::OpenLayoutJournal(bool stored_cells) {
  OpenJournal(kJournalByGlCode);
  std::vector<LayoutCell> layout = ReadBlock(ClientCode, "D");
  if (stored_cells) {
    for (LayoutCell& cell : layout) cell.Cell = cell.StoredCell;
  }
  CheckColumnCells(layout);
  return layout;
}

// ---- fixed columns ----

void TFormGLexcel2::DODULMAR() {
  const std::string file_name = frame::AllTrim(Edit1->text().toStdString());
  // This routine uses its own order instead of the one by GL code: lines are grouped by side
  // first, then by cost centre and GL code.
  OpenJournal("SELECT * FROM GLCOST WHERE USERID=:USERID ORDER BY DEBIT_CREDIT, COST_CENTRE, GLCODE");
  StartSheet(kGeneralJournal, {"Description", "Dept", "G/L Code", "Qty", "DR", "CR", "Crncy", "FTE"});
  // Zero and negative amounts become the number 0, so the cell is filled either way: 12.50 stays
  // 12.50 and -12.50 gives 0.
  const auto positive = [](db::Dataset& line, std::string_view column) {
    const sys::Currency value = line.FieldByName(column).AsCurrency();
    return db::Value(value > sys::Currency() ? value : sys::Currency());
  };
  // Row 1 holds the titles. The loop does not call First, so it relies on OpenJournal leaving the
  // query at its first line; the row number and the query advance together.
  int row = 2;
  for (; !AdsQueryGL.Eof(); AdsQueryGL.Next(), ++row) {
    const std::string r = std::to_string(row);
    const auto put = [&](const char* column, const db::Value& value) {
      // The same reference is given as start and end, which makes the target a single cell.
      PutCell(kGeneralJournal, column + r, column + r, value);
    };
    put("A", Field(AdsQueryGL, "DESCR"));
    put("B", Field(AdsQueryGL, "COST_CENTRE"));
    put("C", Field(AdsQueryGL, "GLCODE"));
    put("D", positive(AdsQueryGL, "FAMOUNT"));
    put("E", positive(AdsQueryGL, "DEBIT"));
    put("F", positive(AdsQueryGL, "CREDIT"));
    put("G", "SGD");
  }
  SaveAndReport(file_name);
}

// ---- native workbooks with layout rows ----

void TFormGLexcel2::DOMOSKARIN() {
  const std::string file_name = frame::AllTrim(Edit1->text().toStdString());
  const std::vector<LayoutCell> layout = OpenLayoutJournal();
  // Resolves a PARA row by the key in its VALUE. Keys outside the accepted set give an empty text.
  const auto para = [this](db::Dataset&, int number, const LayoutCell& cell) -> CellValue {
    const std::string key = frame::AllTrim(cell.Value);
    if (key == "DREF") {
      const std::optional<std::string> ref = CompanyParam(key);
      return ref ? *ref + " " + std::to_string(number) : std::string();
    }
    if (frame::IsOneOf(key, {"CUR", "REF", "PDATE", "BATCHID"})) return CompanyParamText(key);
    return std::string();
  };
  // An amount on its own side, else an empty text (side "X" leaves both empty).
  const auto side_amount = [](std::string side) {
    // The side is captured by value because the returned function is still called after
    // side_amount has ended.
    return [side](db::Dataset& line, int, const LayoutCell&) -> CellValue {
      if (Side(line) != side) return std::string();
      return db::Value(Abs(Amount(line)));
    };
  };
  // A credit keeps its text only when its amount is negative, a debit only when positive.
  const auto amt = [](db::Dataset& line, int, const LayoutCell&) -> CellValue {
    const sys::Currency amount = Amount(line);
    // Every side other than "C" takes the debit test, and zero gives an empty text on both
    // branches. A debit of 25.5 gives "25.50", a credit of -25.5 gives "-25.50", and a credit of
    // 25.5 gives nothing.
    if (Side(line) != "C") return amount > sys::Currency() ? sys::FormatCurrency("###0.00", amount) : "";
    return amount < sys::Currency() ? "-" + sys::FormatCurrency("###0.00", Abs(amount)) : "";
  };
  // GLDES here copies the line's own GLDESC, whereas DOVASKO and DOPIM look the description up in
  // the GL code table under the same formula code.
  const DetailCodes codes = {{"FIX", Fix},
                             {"PARA", para},
                             Column("ACT#", "GLCODE"),
                             {"DAMT", side_amount("D")},
                             {"CAMT", side_amount("C")},
                             Column("GLDES", "GLDESC"),
                             {"AMT", amt}};
  AdsTableGLcode.Close();
  AdsTableGLcode.Open();
  StartSheet(kGeneralJournal, {"GLCODE", "DESCRIPTION", "DR.AMOUNT", "CR.AMOUNT"});
  WriteLayoutRows(AdsQueryGL, layout, codes, PutOn(kGeneralJournal));
  SaveAndReport(file_name);
}

void TFormGLexcel2::DOVASKO() {
  const std::string file_name = frame::AllTrim(Edit1->text().toStdString());
  AdsTableGLcode.Close();
  AdsTableGLcode.Open();
  const std::vector<LayoutCell> layout = OpenLayoutJournal();
  // Read once: neither changes during the run. The counter is raised here, so a second export at the
  // same time takes the next number.
  std::optional<std::string> infix;
  // The infix stays unset when the query fails or finds no row, and the entry number is then built
  // without it.
  if (frame::RunSQL(AdsQuerySupport, "SELECT \"VALUE\" FROM OUTGL_D WHERE CODE='VASKO' AND FIELDTYPE='D11'",
                    0) &&
      !AdsQuerySupport.IsEmpty()) {
    infix = frame::AllTrim(Field(AdsQuerySupport, "VALUE"));
  }
  AdsQuerySupport.Close();
  // Taken before any row is written, and nothing later in this routine gives the number back, so a
  // run that fails further down has still used it up.
  const std::optional<std::string> counter = TakeParamCounter(data_module_.AdsConnection1, "VASKO", "INCR");
  const auto counter_text = [&](int width) {
    // Without a counter the result is empty and not a row of zeros: the entry then ends after the
    // infix and the own reference is just "8".
    return counter ? frame::FitWidth(frame::AllTrim(*counter), width, false, '0', false) : std::string();
  };

  const auto& params = data_module_.CallerParams;
  // The fiscal year starts in April, so January to March belong to the year before. February 2024
  // gives year 2023 and period 11, March gives period 12, and April 2024 gives year 2024 and
  // period 1.
  const bool first_quarter = params.Month <= 3;
  const std::string fiscal_year = std::to_string(first_quarter ? params.Year - 1 : params.Year);
  const std::string fiscal_period = std::to_string(first_quarter ? params.Month + 9 : params.Month - 3);
  const sys::Date month_end = frame::MakeDate(params.Month, params.Year, 0);
  const std::string entry = ShortYear(params.Year) + infix.value_or("") + counter_text(4);
  const std::string own_reference = "8" + counter_text(7);

  // Captures locals by reference, which holds because the rows are written before this routine
  // returns.
  const auto logp = [&](db::Dataset&, int, const LayoutCell& cell) -> CellValue {
    const std::string pattern = frame::AllTrim(cell.Value);
    if (pattern.empty()) return std::string();
    // Only a pattern of exactly YYYY or MM takes the fiscal values. A longer one such as
    // "dd/mm/yyyy" falls through to date formatting and shows the calendar month and year.
    if (pattern == "YYYY") return fiscal_year;
    if (pattern == "MM") return fiscal_period;
    return sys::FormatDateTime(pattern, month_end);
  };
  const auto constant = [](std::string text) {
    // The text is copied into the function, so it does not depend on the argument's lifetime.
    return [text](db::Dataset&, int, const LayoutCell&) -> CellValue { return text; };
  };
  const auto ctrl = [this](db::Dataset& line, int, const LayoutCell&) -> CellValue {
    // The lookup must stand first in the condition: it both tells whether the code exists and
    // moves the table to the row whose CONTROL is read. A code not in the table gives an empty
    // text.
    return FindGlCode(AdsTableGLcode, line) && frame::AllTrim(Field(AdsTableGLcode, "CONTROL")) == "X"
               ? "000002"
               : "";
  };
  const auto cred = [](db::Dataset& line, int, const LayoutCell&) -> CellValue {
    // Decided by the line's GL code alone, without a lookup; a further account of this kind has to
    // be added to the list here.
    return frame::IsOneOf(frame::AllTrim(Field(line, "GLCODE")), {"33300", "33301"}) ? "000002" : "";
  };
  // An amount on its own side, else the number 0 (side "X" gives 0 under both).
  const auto side_amount = [](std::string side) {
    return [side](db::Dataset& line, int, const LayoutCell&) -> CellValue {
      // Both amount columns are filled on each line, unlike in DOMOSKARIN, where the other side
      // stays empty. A debit of 40 gives 40 under DAMT and 0 under CAMT.
      return db::Value(Side(line) == side ? Abs(Amount(line)) : sys::Currency());
    };
  };
  const DetailCodes codes = {{"FIX", Fix},
                             {"LOGP", logp},
                             {"ENTR", constant(entry)},
                             Column("ACT#", "GLCODE"),
                             {"CRED", cred},
                             GlCodeDescription(AdsTableGLcode),
                             {"CTRL", ctrl},
                             {"OREF", constant(own_reference)},
                             {"DAMT", side_amount("D")},
                             {"CAMT", side_amount("C")},
                             Column("CST", "COST_CENTRE")};

  // The titles are fixed here, while the column of each value comes from the layout's D rows.
  // Inserting or moving a title therefore needs the same change in the layout, or values end up
  // under the wrong heading.
  StartSheet(kGeneralJournal, {"Division",
                               "Journal",
                               "Year",
                               "Period",
                               "Date",
                               "CSVDate",
                               "Entry",
                               "GL",
                               "GLDescription",
                               "Description",
                               "Debtor",
                               "DebtorName",
                               "Creditor",
                               "CreditorName",
                               "Resource",
                               "ResourceName",
                               "YourRef",
                               "OurRef",
                               "Currency",
                               "Rate",
                               "Debet",
                               "Credit",
                               "VAT",
                               "CC",
                               "CCName",
                               "CU",
                               "CUName",
                               "Quantity",
                               "SerialNumber",
                               "SerialNumberName",
                               "Classification",
                               "AssetGroup",
                               "AssetGroupName",
                               "AssetPrimaryMethod",
                               "AssetAccount",
                               "AssetAccountBS",
                               "AssetAccountPL",
                               "AssetAccountName",
                               "AssetAccountSubType",
                               "AssetAccountDebCrd",
                               "AssetAccountBSName",
                               "AssetAccountBSSubType",
                               "AssetAccountBSDebCrd",
                               "AssetAccountPLName",
                               "AssetAccountPLSubType",
                               "AssetAccountPLDebCrd",
                               "Item",
                               "ItemName",
                               "ItemAssortment",
                               "ItemAssortmentCode",
                               "ItemAssortmentName",
                               "ItemAssortmentAcc",
                               "ItemAssortmentAccName",
                               "ItemAssortmentAccSubType",
                               "ItemAssortmentAccDebCrd",
                               "Warehouse",
                               "WarehouseName",
                               "WarehouseLocation",
                               "Project",
                               "ProjectName",
                               "ReportDate",
                               "CSVReportDate",
                               "TrsType",
                               "TrsSubType",
                               "Origin",
                               "PostingNumber",
                               "EntryGuid",
                               "TransactionGuid"});
  WriteLayoutRows(AdsQueryGL, layout, codes, PutOn(kGeneralJournal));
  SaveAndReport(file_name);
}

void TFormGLexcel2::DOPIM() {
  const std::string file_name = frame::AllTrim(Edit1->text().toStdString());
  AdsTableGLcode.Close();
  AdsTableGLcode.Open();
  const std::vector<LayoutCell> layout = OpenLayoutJournal();
  // Formatted once before the rows, so each line carries the same posting date text.
  const std::string today = sys::FormatDateTime("dd/mm/yyyy", Today);
  const auto act = [this](db::Dataset& line, int, const LayoutCell&) -> CellValue {
    // A code missing from the table leaves the account type empty, so it is not passed off as a
    // G/L account. A found code is a bank account only when its CONTROL is "B".
    if (!FindGlCode(AdsTableGLcode, line)) return std::string();
    return frame::AllTrim(Field(AdsTableGLcode, "CONTROL")) == "B" ? "Bank Account" : "G/L Account";
  };
  // DATE and DNO do not depend on the line: DATE returns the text made above, while DNO asks for
  // the company's DOCNO again on each call.
  const DetailCodes codes = {
      {"FIX", Fix},
      {"DATE", [&](db::Dataset&, int, const LayoutCell&) -> CellValue { return today; }},
      {"DNO",
       [this](db::Dataset&, int, const LayoutCell&) -> CellValue { return CompanyParamText("DOCNO"); }},
      {"ACT", act},
      Column("ACT#", "GLCODE"),
      {"AMT",
       [](db::Dataset& line, int, const LayoutCell&) -> CellValue {
         return SignedAmount(line, kAmountFormat);
       }},
      GlCodeDescription(AdsTableGLcode)};
  StartSheet(kGeneralJournal,
             {"Posting Date", "Document Type", "Document No.", "Account Type", "Account No.", "Description",
              "Currency Code", "Gen. Posting Type", "Gen. Bus. Posting Group", "Gen. Prod. Posting Group",
              "GST Bus. Posting Group", "GST Prod. Posting Group", "Amount", "Amount (LCY)", "GST Amount",
              "Bal. Account Type", "Bal. Account No.", "Bal. Gen. Bus. Posting Group",
              "Bal. Gen. Prod. Posting Group"});
  WriteLayoutRows(AdsQueryGL, layout, codes, PutOn(kGeneralJournal));
  SaveAndReport(file_name);
}

void TFormGLexcel2::DONEB() {
  const std::string file_name = frame::AllTrim(Edit1->text().toStdString());
  const std::vector<LayoutCell> layout = OpenLayoutJournal();
  const auto cstde = [this](db::Dataset& line, int, const LayoutCell&) -> CellValue {
    // The code table is searched by two key parts, the group "CST" and the cost centre. A miss
    // returns no value at all, which is distinct from an empty text.
    if (!AdsTableCode.FindKey({db::Value("CST"), db::Value(Field(line, "COST_CENTRE"))})) return std::nullopt;
    return Field(AdsTableCode, "DESC");
  };
  const DetailCodes codes = {{"FIX", Fix},
                             Column("CST", "COST_CENTRE"),
                             Column("ACT#", "GLCODE"),
                             {"AMT",
                              [](db::Dataset& line, int, const LayoutCell&) -> CellValue {
                                return SignedAmount(line, kAmountFormat);
                              }},
                             {"CSTDE", cstde}};
  // The functions above only refer to this table and first run in WriteLayoutRows, so opening it
  // after they are defined is early enough.
  AdsTableCode.Close();
  AdsTableCode.Open();
  NewWorkbook();
  AddSheets({"Journal_Headers"});
  // Title and the company's GLPARA key of its value; "JNRLDESC" is the key as the setup spells it.
  struct Header {
    const char* Title;
    const char* Key;
  };
  // The order of the entries is the order of the columns, A to I. Keys have at most eight
  // characters, so longer titles are looked up by a shortened key, as BTCHENTRY by BTCHENTR.
  static constexpr Header kHeaders[] = {
      {"BATCHID", "BATCHID"},    {"BTCHENTRY", "BTCHENTR"}, {"SRCELEDGER", "SRCELEDG"},
      {"SRCETYPE", "SRCETYPE"},  {"FSCSYR", "FSCSYR"},      {"SWEDIT", "SWEDIT"},
      {"SWREVERSE", "SWREVERS"}, {"JRNLDESC", "JNRLDESC"},  {"FSCSPERD", "FSCSPERD"}};
  std::string column = "A";
  for (const Header& header : kHeaders) {
    PutCell("Journal_Headers", column + "1", column + "1", header.Title);
    // A parameter the company does not have leaves row 2 blank, but the column still advances
    // below, so later values stay under their own titles.
    if (const std::optional<std::string> value = CompanyParam(header.Key))
      PutCell("Journal_Headers", column + "2", column + "2", *value);
    column = frame::ShiftExcelColumn(column, 1);
  }
  AddSheets({"Journal_Details"});
  // The titles of the detail sheet come from the layout itself: a D row for column C puts its
  // description in C1, so titles and values follow the same reference.
  for (const LayoutCell& cell : layout)
    PutCell("Journal_Details", cell.Cell + "1", cell.Cell + "1", cell.Desc);
  WriteLayoutRows(AdsQueryGL, layout, codes, PutOn("Journal_Details"));
  SaveAndReport(file_name);
}

// ---- automation-route workbooks ----

void TFormGLexcel2::DOPOJ() {
  // The name is taken as typed; the routines above trim it first.
  const std::string file_name = Edit1->text().toStdString();
  // The cell reference is the stored CELL: one with a leading blank is no column and stops the run.
  const std::vector<LayoutCell> layout = OpenLayoutJournal(true);
  AdsTableCode.Close();
  AdsTableCode.Open();
  const auto& params = data_module_.CallerParams;
  const std::string payroll = frame::MonthNameEx(params.Month, true) + ShortYear(params.Year) + " PAYROLL";
  // The company's parameter under the code's own key, else the row's VALUE; kept as text.
  const auto override_or_value = [this](db::Dataset&, int, const LayoutCell& cell) -> CellValue {
    // A company parameter named like the formula code wins over the layout. For CUR without such a
    // parameter and a VALUE of SGD the result is "'SGD".
    return "'" + CompanyParam(cell.FormulaCode).value_or(cell.Value);
  };
  const auto depm = [this](db::Dataset& line, int, const LayoutCell&) -> CellValue {
    // Searches the group "DEP" by the line's department and gives its MAPCODE, not its
    // description. An unknown department gives no value.
    if (!AdsTableCode.FindKey({db::Value("DEP"), db::Value(Field(line, "DEPARTMENT"))})) return std::nullopt;
    return "'" + Field(AdsTableCode, "MAPCODE");
  };
  // In parentheses on a credit line, which the sheet reads as a negative number.
  const auto amt = [](db::Dataset& line, int, const LayoutCell&) -> CellValue {
    // The stored sign is dropped, so the side alone decides the form: 1250 gives "1250.00" on a
    // debit and "(1250.00)" on a credit.
    const std::string text = sys::FormatCurrency("0.00", Abs(Amount(line)));
    return Side(line) == "C" ? "(" + text + ")" : text;
  };
  DetailCodes codes = {{"LN", [](db::Dataset&, int number, const LayoutCell&) -> CellValue {
                          return std::to_string(number);
                        }}};
  // One function serves all these codes because it reads the code from the layout cell. FIX is
  // among them, so here a company parameter named FIX can replace the fixed value too.
  for (std::string_view key : {"ADDT", "FIX", "JNDT", "CUR", "REFD", "BKID"})
    codes.push_back({key, override_or_value});
  codes.push_back(Column("ACT#", "GLCODE"));
  codes.push_back({"DEPM", depm});
  codes.push_back(Column("DEP", "DEPARTMENT"));
  // The third member gives this code's cells a number format; the other codes added here do not
  // set one.
  codes.push_back({"AMT", amt, kAmountFormat});
  codes.push_back({"DATE", [&](db::Dataset&, int, const LayoutCell&) -> CellValue { return payroll; }});

  workbook::Sheet& sheet = StartAutomationSheet();
  // The titles jump from N to S, so columns O to R get no heading. The table only names headings;
  // which columns receive values is up to the layout.
  static constexpr std::pair<const char*, const char*> kTitles[] = {
      {"A", "Line"},      {"B", "Line #"},    {"C", "Unit"},        {"D", "Ledger"},
      {"E", "Account"},   {"F", "Oper Unit"}, {"G", "Dept ID"},     {"H", "Project"},
      {"I", "Affiliate"}, {"J", "Currency"},  {"K", "Amount"},      {"L", "N/R"},
      {"M", "Rate Type"}, {"N", "Rate"},      {"S", "Description"}, {"T", "Open Item Key"}};
  for (const auto& [column, title] : kTitles) SetTyped(sheet, std::string(column) + "1", title);
  WriteLayoutRows(AdsQueryGL, layout, codes, TypedSetter(sheet));
  SaveAutomationSheet(file_name);
  ShowCompleted(file_name);
}

void TFormGLexcel2::DOVORT() {
  const std::string file_name = Edit1->text().toStdString();
  ui::Messages().Inform("Information", "Create older VORT file!");
  std::vector<LayoutCell> layout = OpenLayoutJournal();
  for (const LayoutCell& cell : layout) {
    // Tested before the sheet is started, so a wrong column name stops the run with the layout and
    // row named. It looks at the layout before company overrides, so a FIELD row needs a real
    // GLCOST column even if a parameter would replace it.
    if (cell.FormulaCode == "FIELD" && !AdsQueryGL.HasField(frame::AllTrim(cell.Value))) {
      throw std::runtime_error("Layout " + cell.Layout + " row " + cell.FieldType +
                               ": GLCOST has no column \"" + frame::AllTrim(cell.Value) + "\".");
    }
  }
  AdsTableMisc.Close();
  AdsTableMisc.Open();
  workbook::Sheet& sheet = StartAutomationSheet();
  const auto typed = TypedSetter(sheet);
  // VALUE serves as the column title in row 1. This must come before TakeCompanyOverrides, which
  // overwrites VALUE with the company's constant; in the other order the constant would appear as
  // the title.
  for (const LayoutCell& cell : layout) typed(cell.Cell + "1", cell.Value, {});
  TakeCompanyOverrides(layout);
  const auto misc = [this](std::string_view column) {
    // The column name is kept as a view, not a copy. That holds for the literals passed below, but
    // a temporary string would be gone by the time the function runs.
    return [this, column](db::Dataset& line, int, const LayoutCell&) -> CellValue {
      if (!AdsTableMisc.FindKey({db::Value(Field(line, "EMPCODE"))})) return std::nullopt;
      return Field(AdsTableMisc, column);
    };
  };
  const auto amount = [](bool parentheses) {
    return [parentheses](db::Dataset& line, int, const LayoutCell&) -> CellValue {
      const std::string text = sys::FormatCurrency("0.00", Abs(Amount(line)));
      if (Side(line) != "C") return text;
      // The same credit can be shown in two ways: 80 gives "(80.00)" for AMT and "-80.00" for
      // AMT-.
      return parentheses ? "(" + text + ")" : "-" + text;
    };
  };
  // Similar codes read different sources: CHAR1 and CHAR2 look the employee up in AdsTableMisc,
  // while FREE and EMPNM take the CHAR1 and CHAR2 columns of the journal line itself.
  const DetailCodes codes = {
      {"LN", [](db::Dataset&, int number, const LayoutCell&) -> CellValue { return std::to_string(number); }},
      Column("ACT#", "GLCODE"),
      Column("DEP", "DEPARTMENT"),
      {"AMT", amount(true), kAmountFormat},
      {"AMT-", amount(false), kAmountFormat},
      {"FIELD",
       [](db::Dataset& line, int, const LayoutCell& cell) -> CellValue {
         return Field(line, frame::AllTrim(cell.Value));
       }},
      Column("GLDES", "GLDESC"),
      {"CHAR1", misc("CHAR1")},
      {"CHAR2", misc("CHAR2")},
      {"FIX", Fix},
      Column("EMPNO", "EMPCODE"),
      Column("EMPNM", "CHAR2"),
      Column("FREE", "CHAR1"),
      Column("PRO", "PROJECT"),
      Column("DIV", "DIVISION"),
      Column("LOC", "LOCATION"),
      {"DR_CR", [](db::Dataset& line, int, const LayoutCell&) -> CellValue {
         const std::string side = Side(line);
         // Passes on only the two real sides; a line with another side gets no value.
         if (side == "C" || side == "D") return side;
         return std::nullopt;
       }}};
  const int total = static_cast<int>(AdsQueryGL.RecordCount());
  sys::Currency balance;
  // The callback runs the progress display and the balance alongside the rows. The returned row is
  // the first one after the lines: with lines in rows 2 to 11 it is 12, and the balance goes to
  // row 13, in the column of the last layout row.
  const int row = WriteLayoutRows(AdsQueryGL, layout, codes, typed, [&] {
    // When Step says no, the callback returns before the line is added to the balance.
    if (!Step()) return false;
    frame::ShowProgress(total, "Progressing... Please Wait");
    // Debits count up and credits down, so a journal with 300 on each side ends at 0.00.
    balance += AdsQueryGL.FieldByName("DEBIT").AsCurrency() - AdsQueryGL.FieldByName("CREDIT").AsCurrency();
    return true;
  });
  // One empty row between the lines and their balance.
  if (!layout.empty())
    typed(layout.back().Cell + std::to_string(row + 1), sys::FormatCurrency("0.00", balance), kAmountFormat);
  frame::CloseProgressIfAny();
  SaveAutomationSheet(file_name);
  ShowCompleted(file_name);
}

// Rewrites the caller's layout in place, so it must run before WriteLayoutRows and after each use
// of the original VALUE.
void TFormGLexcel2::TakeCompanyOverrides(std::vector<LayoutCell>& layout) {
  for (LayoutCell& cell : layout) {
    // Once the code is FIX, the row's own function is no longer called: a DEP row with a company
    // parameter DEP of 100 writes "'100" on each line and not the department. Rows without a
    // parameter stay unchanged.
    if (const std::optional<std::string> constant = CompanyParam(cell.FormulaCode)) {
      cell.FormulaCode = "FIX";
      cell.Value = "'" + *constant;
    }
  }
}

}  // namespace glexport
