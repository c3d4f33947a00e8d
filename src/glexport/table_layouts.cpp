// Workbook layouts of the Export Program described by OUTGL_D blocks, written with the typed setters.
#include <filesystem>
#include <stdexcept>

#include <QComboBox>
#include <QLineEdit>

#include "frame/strings.h"
#include "glexport/form_glexcel2.h"
#include "glexport/layout_tags.h"
#include "glexport/workbook_routines.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace glexport {

namespace {

// Sorting on DEBIT_CREDIT first puts the C rows ahead of the D rows, each group in GL code order.
// Layouts that need another order or a filter pass their own SQL to OpenJournal and
// WriteDetailRows.
constexpr const char* kStandardSql =
    "SELECT * FROM GLCOST WHERE USERID=:USERID ORDER  BY DEBIT_CREDIT,GLCODE";
constexpr const char* kAmountFormat = "#,##0.00";

// Gives two decimals and no thousands separator, for header totals, which go into the sheet as
// text and not as numbers.
std::string Money(sys::Currency amount) { return sys::FormatCurrency("0.00", amount); }

// The field is trimmed so that a blank-padded column still matches. IsDebit and IsCredit are not
// opposites: a row marked neither D nor C fails both, so code that picks between two results
// depends on which of them it asks.
bool IsDebit(db::Dataset& row) { return frame::AllTrim(row.FieldByName("DEBIT_CREDIT").AsString()) == "D"; }
bool IsCredit(db::Dataset& row) { return frame::AllTrim(row.FieldByName("DEBIT_CREDIT").AsString()) == "C"; }

// Row 0 means that Cell already holds a full address such as C5. With any other row Cell must be a
// bare column, since the number is appended: C with row 7 becomes C7, but C5 with row 7 would
// become C57.
workbook::CellRef Address(const LayoutCell& cell, int row) {
  return workbook::ParseCellRef(row == 0 ? cell.Cell : cell.Cell + std::to_string(row));
}

}  // namespace

// Codes are compared exactly, without trimming, and the first match returns. A code that matches
// nothing yields the cell's Desc, so a plain column title needs no code of its own.
std::string TFormGLexcel2::HeaderValue(const LayoutCell& cell) {
  const std::string& code = cell.FormulaCode;
  const auto& params = state_.CallerParams;
  if (code == "YMD") return sys::FormatDateTime(cell.Value, MonthEnd());
  if (code == "FDESC") {
    // The layout table is moved to this cell's own row before form3_ expands the tags in Value.
    AdsTableOUTGL.FindKey({db::Value(cell.Layout), db::Value(cell.FieldType)});
    return form3_->ExpandTags(cell.Value);
  }
  if (code == "TODAT") return sys::FormatDateTime("dd/mm/yyyy", Today);
  if (code == "JNDES") return sys::FormatDateTime("mmm yyyy", MonthStart()) + "-GL PAYROLL";
  if (code == "TOTCR") return Money(state_.TotalCredit);
  if (code == "COUNT") {
    // A closed query counts as 0 rows instead of being asked for its record count. The count is
    // shown with decimals, so 12 rows read 12.00.
    const int64_t n = AdsQueryGL.Active() ? AdsQueryGL.RecordCount() : 0;
    return sys::FormatFloat("0.00", static_cast<double>(n));
  }
  if (code == "TOTDR") return Money(state_.TotalDebit);
  if (code == "YR") return std::to_string(params.Year);
  if (code == "MTH") return std::to_string(params.Month);
  if (code == "PRD") return std::to_string(params.Period);
  if (code == "COM") return params.SystemName;
  if (code == "TITLE") return ReportTypeText;
  if (code == "FIX") return cell.Value;
  // For these codes the code itself is the key under which the company's text is looked up.
  if (code == "JN" || code == "REFD" || code == "BATCH" || code == "REFC" || code == "COMID") {
    return CompanyParamText(code);
  }
  return cell.Desc;
}

// Headers go to the first sheet, every value as text. The row is handed to Address, so 0 is right
// for blocks whose cells hold full addresses, and a real row number for blocks that name columns.
void TFormGLexcel2::WriteHeaderBlock(const std::string& block, uint16_t row) {
  workbook::Sheet& sheet = CurrentWorkbook().sheet(0);
  for (const LayoutCell& cell : ReadBlock(ClientCode, block)) {
    const workbook::CellRef at = Address(cell, row);
    sheet.SetText(at.row, at.col, HeaderValue(cell));
  }
}

// Writes one cell for the row AdsQueryGL stands on; the caller moves the query. Each matching code
// writes and returns at once, so the order of the tests matters only where the same code could
// match twice. The counter comes in by reference and lives across all rows of one WriteDetailRows
// call.
void TFormGLexcel2::WriteDetailCell(workbook::Sheet& sheet, const LayoutCell& cell, int row,
                                    uint16_t& counter) {
  const workbook::CellRef at = Address(cell, row);
  const std::string& code = cell.FormulaCode;
  db::Dataset& gl = AdsQueryGL;
  const auto text = [&](const std::string& value) { sheet.SetText(at.row, at.col, value); };
  const auto number = [&](sys::Currency value, bool formatted) {
    sheet.SetCurrency(at.row, at.col, value);
    if (formatted) sheet.SetNumberFormat({at, at}, kAmountFormat);
  };
  const auto field = [&](std::string_view name) { return gl.FieldByName(name).AsString(); };
  const auto& params = state_.CallerParams;
  const std::string& company = state_.CompanyCode;
  if (code == "REFD") return text(CompanyParamText("REFD"));
  if (code == "PCTR") {
    // The account is looked up first, and GLTYPE is read only when it was found. Type B takes the
    // company's PCTR text; another type or an unknown account takes the cell's own Value.
    const bool balance = AdsTableGLcode.FindKey({db::Value(field("GLCODE"))}) &&
                         frame::AllTrim(AdsTableGLcode.FieldByName("GLTYPE").AsString()) == "B";
    return text(balance ? CompanyParamText("PCTR") : cell.Value);
  }
  if (code == "YMD") return text(sys::FormatDateTime(cell.Value, MonthEnd()));
  if (code == "FDESC") {
    AdsTableOUTGL.FindKey({db::Value(cell.Layout), db::Value(cell.FieldType)});
    return text(form3_->ExpandTags(cell.Value));
  }
  if (code == "LSDAT") return text(sys::FormatDateTime("dd/mm/yyyy", MonthEnd()));
  if (code == "TODAT") return text(sys::FormatDateTime("dd/mm/yyyy", Today));
  if (code == "JNDES") return text(sys::FormatDateTime("mmm yyyy", MonthStart()) + "-GL PAYROLL");
  // Numbers run in steps of 20: the first cell gets 20, the second 40. Value is read as a width
  // only when Format is R or L, and must then be a number, because stol throws on other text.
  if (code == "TRN") {
    ++counter;
    std::string value = std::to_string(static_cast<int>(counter) * 20);
    const std::string side = frame::AllTrim(cell.Format);
    if (side == "R" || side == "L") {
      value = frame::Justify(value, static_cast<int32_t>(std::stol(frame::AllTrim(cell.Value))), side[0]);
    }
    return text(value);
  }
  // LINE raises the counter before writing and JDTNM after, so alone they start at 1 and at 0.
  // TRN, LINE and JDTNM share one counter: a layout with LINE then JDTNM writes 1 and 1 in its
  // first row, 3 and 3 in the next.
  if (code == "LINE") return text(std::to_string(++counter));
  if (code == "JDTNM") return text(std::to_string(counter++));
  if (code == "EXCEL") {
    // The lookup names another workbook file, whose values this writer cannot compute: the formula
    // goes in as text, as the client's template expects to receive it.
    const std::string coa = ChartOfAccountsFile();
    // Either slash ends the folder, which keeps its last slash because the reference needs the
    // form folder, bracketed file, sheet. F:\GL\coa.xls becomes F:\GL\[coa.xls]Chart of Accounts.
    // A bare file name leaves the folder empty.
    const size_t cut = coa.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? "" : coa.substr(0, cut + 1);
    const std::string file = cut == std::string::npos ? coa : coa.substr(cut + 1);
    // The lookup key is column B of the same row, so the layout has to put the account there.
    const std::string b = "B" + std::to_string(row);
    return text("=IF(" + b + "=\"\",\"\",VLOOKUP(" + b + ",'" + folder + "[" + file +
                "]Chart of Accounts'!$E$7:$F$9000,2,FALSE)) ");
  }
  if (code == "COID") {
    const bool found = AdsTableCode.FindKey({db::Value("COM"), db::Value(CompanyId)});
    return text(found ? AdsTableCode.FieldByName("MAPCODE").AsString() : "NO FOUND!");
  }
  if (code == "COMID") return text(CompanyId);
  if (code == "FIELD") return text(field(frame::AllTrim(cell.Value)));
  if (code == "ACT#") return text(field("GLCODE"));
  if (code == "ACCTY") {
    // An account missing from the table leaves the cell empty; otherwise a CONTROL other than C
    // counts as Vendor.
    if (!AdsTableGLcode.FindKey({db::Value(field("GLCODE"))})) return text("");
    return text(frame::AllTrim(AdsTableGLcode.FieldByName("CONTROL").AsString()) == "C" ? "Customer"
                                                                                        : "Vendor");
  }
  if (code == "YR") return text(std::to_string(params.Year));
  if (code == "ACTCS") {
    // The extra CHAR1 part depends on the company code, whereas the DR_CR choice further down
    // depends on the client code.
    return text(field("GLCODE") + field("COST_CENTRE") + (company == "SAPO" ? field("CHAR1") : ""));
  }
  // Builds month, GL description and, if the cost centre is filled in and known under CST, its
  // description: Jan 2012-Salary-Sales. Without a match the text ends after the GL description.
  if (code == "PYDES") {
    std::string value = sys::FormatDateTime("mmm yyyy", MonthStart()) + "-" + field("GLDESC");
    const std::string cst = field("COST_CENTRE");
    if (!cst.empty() && AdsTableCode.FindKey({db::Value("CST"), db::Value(cst)})) {
      value += "-" + AdsTableCode.FieldByName("DESC").AsString();
    }
    return text(value);
  }
  if (code == "DEP") return text(field("DEPARTMENT"));
  if (code == "CST") return text(field("COST_CENTRE"));
  const sys::Currency amount = gl.FieldByName("AMOUNT").AsCurrency();
  // Credits turn negative here and the cell keeps its default number format, unlike DR, CR and
  // AMT, which get the thousands format.
  if (code == "AMT-") return number(IsCredit(gl) ? -amount : amount, false);
  // A row of the other side still gets a value, so the DR and CR columns are both filled on every
  // line.
  if (code == "DR") return number(IsDebit(gl) ? amount : sys::Currency(), true);
  if (code == "CR") return number(IsCredit(gl) ? amount : sys::Currency(), true);
  if (code == "AMT") return number(amount, true);
  if (code == "JNDT" || code == "BATCH" || code == "JN" || code == "REFT" || code == "REFN" ||
      code == "REF1" || code == "REF2" || code == "REFC") {
    return text(CompanyParamText(code));
  }
  if (code == "CHAR1" || code == "CHAR2" || code == "EMP_NAME" || code == "EMPCODE") return text(field(code));
  if (code == "FIX") return text(cell.Value);
  // The mark depends on the client. Because the tests differ, a row that is neither D nor C gets H
  // for VUNT but 40 for KLOV and BRUNALKO; other clients receive the stored mark unchanged.
  if (code == "DR_CR") {
    if (ClientCode == "VUNT") return text(IsDebit(gl) ? "S" : "H");
    if (ClientCode == "KLOV" || ClientCode == "BRUNALKO") return text(IsCredit(gl) ? "50" : "40");
    return text(field("DEBIT_CREDIT"));
  }
  if (code == "DRCRSH") return text(IsDebit(gl) ? "S" : "H");
  if (code == "SAPDR") return text(IsCredit(gl) ? "50" : "40");
  if (code == "GLDES") return text(field("GLDESC"));
  // An unknown code does not stop the export; it shows up as this text in the sheet.
  text("ERRR");
}

// Opens the journal itself with the given SQL, so a caller's earlier OpenJournal serves only its
// headers. Sheets are counted from 1, and any block other than H is read as D. One sheet row is
// written per journal row, from start_row down.
void TFormGLexcel2::WriteDetailRows(uint16_t sheet_no, const std::string& block, const std::string& sql,
                                    uint16_t start_row) {
  const std::vector<LayoutCell> cells = ReadBlock(ClientCode, block == "H" ? "H" : "D");
  // Address appends a row number to each of these cells, so Cell has to be a bare column. The
  // check comes before the tables are reopened and before a cell is written.
  CheckColumnCells(cells);
  AdsTableCode.Close();
  AdsTableCode.Open();
  AdsTableGLcode.Close();
  AdsTableGLcode.Open();
  OpenJournal(sql);
  AdsTableOUTGL.Close();
  AdsTableOUTGL.Open();
  AdsTableGLPARA.Close();
  AdsTableGLPARA.Open();
  workbook::Workbook& book = CurrentWorkbook();
  // Sheet numbers come from the caller while the sheets may come from a template, so a template
  // with one sheet fails here when details are meant for sheet 2. Testing for 0 also keeps the
  // index below from becoming -1.
  if (sheet_no < 1 || sheet_no > book.SheetCount()) {
    throw workbook::Error("The workbook has no sheet " + std::to_string(sheet_no));
  }
  workbook::Sheet& sheet = book.sheet(sheet_no - 1);
  // Set outside the row loop, so numbering runs on from row to row and starts afresh with each
  // call.
  uint16_t counter = 0;
  int row = start_row;
  for (AdsQueryGL.First(); !AdsQueryGL.Eof(); AdsQueryGL.Next()) {
    for (const LayoutCell& cell : cells) WriteDetailCell(sheet, cell, row, counter);
    ++row;
  }
}

// Fills row 1 of the first sheet with the Desc of each D cell; details must therefore start at row
// 2 or lower.
void TFormGLexcel2::WriteDetailTitles() {
  workbook::Sheet& sheet = CurrentWorkbook().sheet(0);
  for (const LayoutCell& cell : ReadBlock(CompanyId, "D")) {
    const workbook::CellRef at = Address(cell, 1);
    sheet.SetText(at.row, at.col, cell.Desc);
  }
}

// Chooses a template or a new Journal sheet, then the SQL, then the header rows, and last the
// details. A missing template file throws. A missing template name throws for TURMOLEV, but for
// SAPO and TANGOMER it shows a message and returns with nothing saved.
void TFormGLexcel2::WriteTemplateWorkbook(const std::string& template_key, const std::string& file_name) {
  const std::string& code = ClientCode;
  NewWorkbook();
  if (code == "TURMOLEV") {
    // Without its template the workbook would have no sheet to write into: stop with the reason.
    const auto name = LayoutParam(template_key);
    if (!name) throw std::runtime_error("Unable to locate Template : " + template_key);
    const std::string path = TemplatePath(*name);
    if (!std::filesystem::exists(path)) throw std::runtime_error("Unable to locate filename : " + *name);
    SetCurrentWorkbook(workbook::Workbook::Open(path));
  } else if (code == "SAPO" || code == "TANGOMER") {
    const auto name = LayoutParam(template_key);
    if (!name) {
      // This path returns normally, so the workbook made at the top has to be released here.
      FreeWorkbook();
      ui::Messages().Inform("Information", "Unable to locate Template : " + template_key);
      return;
    }
    const std::string path = TemplatePath(*name);
    if (!std::filesystem::exists(path)) throw std::runtime_error("Unable to locate filename : " + *name);
    SetCurrentWorkbook(workbook::Workbook::Open(path));
  } else {
    AddSheets({"Journal"});
  }

  std::string sql = kStandardSql;
  // This test comes first and accepts either the company or the client code, so company U3O gets
  // the CHAR1 filter whatever its client is.
  if (state_.CompanyCode == "U3O" || code == "U3O") {
    sql = "SELECT * FROM GLCOST WHERE USERID=:USERID AND CHAR1=:CHAR1 ORDER  BY DEBIT_CREDIT,GLCODE";
  } else if (code == "VOB") {
    sql = state_.ReportTypeItem == 0
              ? "SELECT * FROM GLCOST WHERE USERID=:USERID ORDER  BY CHAR1,DEBIT_CREDIT,GLLINE"
              : "SELECT * FROM GLCOST WHERE USERID=:USERID ORDER  BY CHAR1,DEBIT_CREDIT,GLDESC";
  } else if (code == "SAPO") {
    sql = "SELECT * FROM GLCOST WHERE USERID=:USERID ORDER  BY DEBIT_CREDIT,COST_CENTRE,GLLINE";
  }
  // The parameter is set for every client although only the U3O query names it. It takes the data
  // stored behind the combo box entry, not the visible text.
  AdsQueryGL.SetParam("CHAR1", db::Value(cbb1->currentData().toString().toStdString()));
  // The journal is open before the headers, so a COUNT cell counts the rows of this export.
  OpenJournal(sql);

  // KIRDAL and ZI write headers in rows 1 to 3 and 2 to 4 while this stays 1, so their details
  // start below the headers only when POS says so.
  int first_row = 1;
  if (code == "TANGOMER") {
    WriteHeaderBlock("H", 2);
  } else if (code == "KIRDAL") {
    WriteHeaderBlock("A", 1);
    WriteHeaderBlock("B", 2);
    WriteHeaderBlock("H", 3);
  } else if (code == "ZI") {
    WriteHeaderBlock("A", 2);
    WriteHeaderBlock("B", 3);
    WriteHeaderBlock("H", 4);
  } else if (code == "DRASK") {
    WriteHeaderBlock("H", 1);
  } else if (code == "SAPO") {
    WriteHeaderBlock("H", 2);
  } else if (code == "ZOLIK") {
    WriteHeaderBlock("H", 1);
    first_row = 2;
  } else if (code != "TURMOLEV") {
    // A missing parameter compares unequal to T and takes the other branch, where the H cells
    // carry full addresses and the details start at row 1 unless POS moves them.
    if (LayoutParam("EXCELHD") == std::optional<std::string>("T")) {
      WriteHeaderBlock("H", 1);
      first_row = 2;
    } else {
      WriteHeaderBlock("H", 0);
    }
  }
  // POS replaces the row chosen above: with EXCELHD giving 2 and POS holding 7, details start at
  // 7. TURMOLEV, TANGOMER and SAPO use fixed rows below, yet the text is parsed for them too and
  // must be a number.
  if (auto pos = LayoutParam("POS")) first_row = static_cast<int>(std::stol(frame::AllTrim(*pos)));

  if (code == "TURMOLEV") {
    WriteDetailRows(1, "D", sql, 3);
  } else if (code == "TANGOMER" || code == "SAPO") {
    // The header went to row 2 of the first sheet and the details go to the second, so the same
    // row number does not collide.
    WriteDetailRows(2, "D", sql, 2);
  } else {
    WriteDetailRows(1, "D", sql, static_cast<uint16_t>(first_row));
  }
  SaveByName(file_name, true);
  ShowCompleted(file_name);
  FreeWorkbook();
}

// Produces a workbook with header blocks and no detail rows. The journal is still opened first,
// because a COUNT cell takes its number from the open query.
void TFormGLexcel2::WriteHeaderWorkbook(const std::string& template_key, const std::string& file_name) {
  NewWorkbook();
  if (ClientCode == "TURMOLEV") {
    const auto name = LayoutParam(template_key);
    if (!name) throw std::runtime_error("Unable to locate Template : " + template_key);
    const std::string path = TemplatePath(*name);
    if (!std::filesystem::exists(path)) throw std::runtime_error("Unable to locate filename : " + *name);
    SetCurrentWorkbook(workbook::Workbook::Open(path));
  } else {
    AddSheets({"Journal"});
  }
  OpenJournal(kStandardSql);
  if (ClientCode == "TURMOLEV") {
    WriteHeaderBlock("H", 3);
  } else if (ClientCode == "YU") {
    // These two blocks hold full addresses, while H names columns and goes to row 3.
    WriteHeaderBlock("A", 0);
    WriteHeaderBlock("B", 0);
    WriteHeaderBlock("H", 3);
  } else {
    WriteHeaderBlock("H", 1);
  }
  SaveByName(file_name, false);
  FreeWorkbook();
}

void TFormGLexcel2::WriteLineWorkbook(const std::string& file_name) {
  const std::string sql = "SELECT * FROM GLCOST WHERE USERID=:USERID ORDER  BY LINE,JDTNUM";
  NewWorkbook();
  AddSheets({"Journal"});
  OpenJournal(sql);
  int first_row = 1;
  if (auto pos = LayoutParam("POS")) first_row = static_cast<int>(std::stol(frame::AllTrim(*pos)));
  // Set after POS was read, so row 3 wins for YU whatever POS holds.
  if (ClientCode == "YU") {
    WriteHeaderBlock("C", 0);
    WriteHeaderBlock("F", 0);
    first_row = 3;
  }
  WriteDetailRows(1, "D", sql, static_cast<uint16_t>(first_row));
  SaveByName(file_name, false);
  FreeWorkbook();
}

// The blocks stack in the order H, K, I, J on rows 1 to 4, which is why the details start at row
// 5.
void TFormGLexcel2::WriteFourHeaderWorkbook() {
  const std::string file_name = Edit1->text().toStdString();
  NewWorkbook();
  AddSheets({"Journal"});
  OpenJournal(kStandardSql);
  WriteHeaderBlock("H", 1);
  WriteHeaderBlock("K", 2);
  WriteHeaderBlock("I", 3);
  WriteHeaderBlock("J", 4);
  WriteDetailRows(1, "D", kStandardSql, 5);
  SaveByName(file_name, false);
  ShowCompleted(file_name);
  FreeWorkbook();
}

void TFormGLexcel2::WriteTitledWorkbook(const std::string& file_name) {
  NewWorkbook();
  AddSheets({"Journal"});
  // Titles use only the layout's own texts, so the journal need not be open yet; WriteDetailRows
  // opens it.
  WriteDetailTitles();
  WriteDetailRows(1, "D", kStandardSql, 2);
  SaveByName(file_name, false);
  ShowCompleted(file_name);
  FreeWorkbook();
}

}  // namespace glexport
