// The default Export Program workbook: the layout's H and D blocks over the run user's journal.
#include <QLineEdit>

#include "frame/dates.h"
#include "frame/strings.h"
#include "glexport/form_glexcel2.h"
#include "glexport/workbook_routines.h"
#include "platform/sys/format.h"

namespace glexport {

namespace {

// Drops the sign, so -12.5 gives "12.50"; the side must be read from the DR and CR columns or
// another cell.
std::string Money(sys::Currency amount) {
  return sys::FormatCurrency("0.00", amount < sys::Currency() ? -amount : amount);
}

}  // namespace

// Gives the text of one detail cell for the current journal line. A leading apostrophe may be part
// of the result, and WriteDefaultWorkbook strips it. With write false the cell is not set.
std::string TFormGLexcel2::DefaultDetailValue(const LayoutCell& cell, bool& write) {
  const std::string& code = cell.FormulaCode;
  db::Dataset& gl = AdsQueryGL;
  const auto field = [&](std::string_view name) { return gl.FieldByName(name).AsString(); };
  const std::string side = frame::AllTrim(field("DEBIT_CREDIT"));
  write = true;
  if (code == "DMY") {
    const std::string picture = frame::AllTrim(cell.Format);
    // The layout row's Format is the date picture; a blank one falls back to the short date
    // format.
    return sys::FormatDateTime(picture.empty() ? frame::ShortDateFormat() : picture, MonthEnd());
  }
  if (code == "FIX") return cell.Value;
  if (code == "ACT#") return field("GLCODE");
  if (code == "COMID") return CompanyId;
  // DESCC and DESCD, like ACTC and ACTD, form a pair in which the line's own side shows its
  // account and the other a fixed value: a "D" line with GLCODE 4100 gives ACTC 99999 and ACTD
  // 4100.
  if (code == "DESCC") return side == "D" ? "CLEARANCE" : field("GLDESC");
  if (code == "DESCD") return side == "C" ? "CLEARANCE" : field("GLDESC");
  if (code == "ACTC") return side == "D" ? "99999" : field("GLCODE");
  if (code == "ACTD") return side == "C" ? "99999" : field("GLCODE");
  if (code == "FIELD") return field(frame::AllTrim(cell.Value));
  if (code == "DESC") return field("GLDESC");
  if (code == "CHAR1") return field("CHAR1");
  if (code == "DIV") return "'" + field("DIVISION");
  if (code == "LOC") return "'" + field("LOCATION");
  if (code == "CST") return "'" + field("COST_CENTRE");
  if (code == "CSTDR") {
    // A cost centre missing from the code table falls through to write = false and leaves the cell
    // blank.
    if (AdsTableCode.FindKey({db::Value("CST"), db::Value(field("COST_CENTRE"))})) {
      return "'" + AdsTableCode.FieldByName("DESC").AsString();
    }
  } else {
    const sys::Currency amount = gl.FieldByName("AMOUNT").AsCurrency();
    if (code == "AMT") return Money(amount);
    // A line of the other side matches neither test, so its cell stays blank and not zero.
    if (code == "DR" && side == "D") return Money(amount);
    if (code == "CR" && side == "C") return Money(amount);
  }
  write = false;
  return {};
}

void TFormGLexcel2::WriteDefaultWorkbook() {
  const std::string file_name = Edit1->text().toStdString();
  NewWorkbook();
  AddSheets({"Journal"});
  workbook::Sheet& sheet = CurrentSheet();
  // CSTDR cells search AdsTableCode, so it must be open before the detail loop.
  AdsTableCode.Close();
  AdsTableCode.Open();
  AdsTableGLcode.Close();
  AdsTableGLcode.Open();
  OpenJournal("SELECT * FROM GLCOST WHERE USERID=:USERID ORDER BY GLCODE ");
  // Header cells hold a full reference and take Desc whatever their formula code, while detail
  // cells hold a column only.
  for (const LayoutCell& cell : ReadBlock(ClientCode, "H"))
    sheet.Set(cell.Cell, workbook::Value::Text(cell.Desc));

  const std::vector<LayoutCell> detail = ReadBlock(ClientCode, "D");
  CheckColumnCells(detail);
  // For these two clients data starts on row 1, so a detail cell replaces a header text set there
  // in the same column.
  int row = ClientCode == "GUMRA" || ClientCode == "SKOLDA" ? 1 : 2;
  // The loop below has no First(), so it relies on this fresh open to start at the first line.
  OpenJournal("select * from glcost where USERID=:USERID order by glcode");
  for (; !AdsQueryGL.Eof(); AdsQueryGL.Next()) {
    for (const LayoutCell& cell : detail) {
      bool write = false;
      const std::string value = DefaultDetailValue(cell, write);
      if (!write) continue;
      // Every value is text; a leading apostrophe only says so, as it does for a person typing.
      const std::string text = !value.empty() && value[0] == '\'' ? value.substr(1) : value;
      sheet.Set(cell.Cell + std::to_string(row), workbook::Value::Text(text));
    }
    ++row;
  }
  SaveByName(file_name, false);
  ShowCompleted(file_name);
  FreeWorkbook();
}

}  // namespace glexport
