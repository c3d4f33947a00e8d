// Workbook layouts of the Export Program whose cells are set as a user types them, on four starting
// sheets or a client template, with side totals as SUMIF formulas.
#include <QDateTimeEdit>
#include <QLineEdit>

#include "frame/progress.h"
#include "frame/strings.h"
#include "glexport/form_glexcel2.h"
#include "glexport/workbook_routines.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace glexport {

namespace {

std::string Money(sys::Currency amount) { return sys::FormatCurrency("0.00", amount); }

sys::Currency Abs(sys::Currency amount) { return amount < sys::Currency() ? -amount : amount; }

// Trimmed because callers compare the result exactly with "C" or "D", so a padded column would
// otherwise match neither.
std::string Side(db::Dataset& row) { return frame::AllTrim(row.FieldByName("DEBIT_CREDIT").AsString()); }

}  // namespace

// Opens a workbook only when none is connected; a second call keeps the one being filled.
// automation_template_ must be set or cleared beforehand, since it alone decides between four
// blank sheets and the template file.
void TFormGLexcel2::ConnectAutomation() {
  if (automation_connected_) return;
  if (automation_template_.empty()) {
    NewWorkbook();
    AddSheets({"Sheet1", "Sheet2", "Sheet3", "Sheet4"});
  } else {
    SetCurrentWorkbook(workbook::Workbook::Open(TemplatePath(automation_template_)));
  }
  CurrentWorkbook().SetActiveSheet(0);
  // A template that brings its own CustomerRange keeps it; otherwise the name is put on A1 of the
  // first sheet.
  if (CurrentWorkbook().FindName("CustomerRange") == nullptr) {
    CurrentWorkbook().DefineName("CustomerRange", 0, workbook::ParseRange("A1"));
  }
  // Set last, so an open that throws leaves the flag false and the next call tries again.
  automation_connected_ = true;
}

// The workbook and the flag go together: with the flag left true, the next ConnectAutomation would
// return early without opening a workbook.
void TFormGLexcel2::DisconnectAutomation() {
  FreeWorkbook();
  automation_connected_ = false;
}

// Typed entry is why callers can pass a formula beginning with "=" and put an apostrophe before a
// value that must stay text.
void TFormGLexcel2::SetTyped(workbook::Sheet& sheet, const std::string& cell, const std::string& value) {
  sheet.SetAsTyped(cell, value);
}

// Clears the template name so that a new workbook starts blank. If one is already connected, its
// first sheet is returned instead. The reference belongs to the current workbook and must not be
// used after DisconnectAutomation.
workbook::Sheet& TFormGLexcel2::StartAutomationSheet() {
  automation_template_.clear();
  ConnectAutomation();
  return CurrentWorkbook().sheet(0);
}

// The ref serves both as the range to style and as the cell to fill, so it must name a single
// cell. Without bold or a format the cell's existing style is left alone.
void TFormGLexcel2::PutTyped(workbook::Sheet& sheet, const std::string& ref, const std::string& text,
                             std::string_view format, bool bold) {
  if (bold || !format.empty()) {
    sheet.Format(workbook::ParseRange(ref), [&](workbook::Style& style) {
      if (bold) style.bold = true;
      if (!format.empty()) style.number_format = std::string(format);
    });
  }
  SetTyped(sheet, ref, text);
}

// The returned function holds this form and the sheet by reference, so it may be called only while
// both exist, that is, before SaveAutomationSheet frees the workbook.
std::function<void(const std::string&, const db::Value&, std::string_view)> TFormGLexcel2::TypedSetter(
    workbook::Sheet& sheet) {
  return [this, &sheet](const std::string& ref, const db::Value& value, std::string_view format) {
    PutTyped(sheet, ref, value.AsString(), format);
  };
}

// Counterpart of StartAutomationSheet: it saves and then frees the workbook, so sheet references
// and setters taken earlier end here.
void TFormGLexcel2::SaveAutomationSheet(const std::string& file_name) {
  CurrentWorkbook().SetActiveSheet(0);
  SaveByName(file_name, false);
  DisconnectAutomation();
}

// The write flag separates an unknown code, whose cell is left as the template has it, from a
// known code with an empty value, which is still typed.
std::string TFormGLexcel2::AutomationHeaderValue(const LayoutCell& cell, bool& write) {
  const std::string& code = cell.FormulaCode;
  write = true;
  if (code == "FIELD") {
    // Without a journal line there is no field to read, so the cell is written empty.
    if (!AdsQueryGL.Active() || AdsQueryGL.IsEmpty()) return {};
    return AdsQueryGL.FieldByName(frame::AllTrim(cell.Value)).AsString();
  }
  if (code == "JNDT" || code == "COMID" || code == "DESCR" || code == "REF1" || code == "REF2" ||
      code == "ISOCUR") {
    return CompanyParamText(code);
  }
  if (code == "FIX") return cell.Value;
  if (code == "YEAR") return std::to_string(state_.CallerParams.Year);
  if (code == "MTH") return std::to_string(state_.CallerParams.Month);
  write = false;
  return {};
}

// Reads the journal's current line, so the cursor must stand on a row. As with the header, write
// comes back false for a code not handled here.
std::string TFormGLexcel2::AutomationDetailValue(const LayoutCell& cell, uint16_t counter, bool& write) {
  const std::string& code = cell.FormulaCode;
  db::Dataset& gl = AdsQueryGL;
  write = true;
  if (code == "FIELD") return gl.FieldByName(frame::AllTrim(cell.Value)).AsString();
  if (code == "FIX") return cell.Value;
  if (code == "DEPT") return gl.FieldByName("DEPARTMENT").AsString();
  if (code == "CST") return gl.FieldByName("COST_CENTRE").AsString();
  if (code == "ACT#") return gl.FieldByName("GLCODE").AsString();
  if (code == "DESC") return gl.FieldByName("GLDESC").AsString();
  // Any side other than "C" counts as 40. The SUMIF totals of layout UROK match column N against
  // these two numbers.
  if (code == "DR_CR") return Side(gl) == "C" ? "50" : "40";
  if (code == "LN") return std::to_string(counter);
  const sys::Currency amount = gl.FieldByName("AMOUNT").AsCurrency();
  // The sign comes from the side, not from the stored amount: -25 on a "D" line gives 25.00, and
  // 25 on a "C" line gives -25.00.
  if (code == "AMT") return Money(Side(gl) == "D" ? Abs(amount) : -Abs(amount));
  // A line of the other side gets 0.00 here and in AMT_D, so the cell is filled on every line.
  if (code == "AMT_C") return Side(gl) == "C" ? Money(Abs(amount)) : "0.00";
  if (code == "AMT_D") return Side(gl) == "D" ? Money(Abs(amount)) : "0.00";
  if (code == "AMT+") return Money(Abs(amount));
  if (code == "AMOUNT") return Money(amount);
  write = false;
  return {};
}

void TFormGLexcel2::ExportAutomationWorkbook(const std::string& layout) {
  // With a workbook already connected the template lookup is skipped and that workbook is filled.
  if (!automation_connected_) {
    automation_template_.clear();
    // Only these three layouts can name a template, through their EXCEL parameter; when it is
    // absent the name stays empty and a blank workbook is used.
    if ((layout == "UROK" || layout == "PORTIVAN" || layout == "BUSKALE") && state_.ParamTable != nullptr) {
      if (auto name = glengine::FindParam(*state_.ParamTable, layout, "EXCEL")) {
        automation_template_ = frame::AllTrim(*name);
      }
    }
    ConnectAutomation();
  }
  workbook::Sheet& sheet = CurrentWorkbook().sheet(0);
  // Follows the latest cell written, because its column is the one auto-fitted at the end.
  std::string last_cell = "A1";

  std::string sql = "select * from glcost where USERID=:USERID order by glcode";
  // First detail row. It must stay below the header cells; for UROK it must also equal the 15
  // written in the SUMIF ranges.
  int row = 12;
  if (layout == "UROK") {
    sql = "select * from glcost where USERID=:USERID order by LINE,DEBIT_CREDIT,GLCODE,COST_CENTRE";
    row = 15;
  } else if (layout == "BUSKALE" || layout == "PORTIVAN") {
    sql = "select * from glcost where USERID=:USERID order by DEBIT_CREDIT,GLCODE,COST_CENTRE";
    row = layout == "PORTIVAN" ? 4 : 2;
  }
  // Header FIELD cells read the first line of this export's journal.
  OpenJournal(sql);
  for (const LayoutCell& cell : ReadBlock(layout, "H")) {
    bool write = false;
    const std::string value = AutomationHeaderValue(cell, write);
    if (!write) continue;
    SetTyped(sheet, cell.Cell, value);
    last_cell = cell.Cell;
  }

  const std::vector<LayoutCell> detail = ReadBlock(layout, "D");
  // Detail cells hold only a column, since the row number is appended below: "T" on row 15 becomes
  // "T15".
  CheckColumnCells(detail);
  const int total = static_cast<int>(AdsQueryGL.RecordCount());
  uint16_t counter = 0;
  for (AdsQueryGL.First(); !AdsQueryGL.Eof() && Step(); AdsQueryGL.Next()) {
    for (const LayoutCell& cell : detail) {
      ++counter;
      frame::ShowProgress(total, "Exporting data Rec No : " + std::to_string(counter));
      bool write = false;
      const std::string value = AutomationDetailValue(cell, counter, write);
      if (!write) continue;
      last_cell = cell.Cell + std::to_string(row);
      SetTyped(sheet, last_cell, value);
    }
    ++row;
  }

  if (layout == "UROK") {
    // Leaves one blank row under the data. Two lines from row 15 leave row at 17, so the footer is
    // on 18 and the sums run to 17, which keeps footer text out of them. With no lines the range
    // is just row 15.
    const int footer = row + 1;
    for (const LayoutCell& cell : ReadBlock(layout, "F")) {
      if (cell.FormulaCode != "FIX") continue;
      last_cell = cell.Cell + std::to_string(footer);
      SetTyped(sheet, last_cell, cell.Value);
    }
    const std::string n = std::to_string(footer - 1);
    // S4 adds column T where column N holds 40, and T4 where it holds 50. The dollar signs keep
    // the ranges fixed if the formulas are copied.
    SetTyped(sheet, "S4", "=SUMIF($N$15:$N$" + n + ",\"40\",$T$15:$T$" + n + ")");
    SetTyped(sheet, "T4", "=SUMIF($N$15:$N$" + n + ",\"50\",$T$15:$T$" + n + ")");
    last_cell = "T4";
  }

  frame::CloseProgress();
  sheet.AutoFitColumn(workbook::ParseCellRef(last_cell).col);
  CurrentWorkbook().RenameSheet(0, "Journal 1");
  // SaveByName returns the name actually written, which the message shows instead of the text in
  // the edit box.
  const std::string written = SaveByName(Edit1->text().toStdString(), false);
  DisconnectAutomation();
  ui::Messages().Inform("Information", "- EXPORT EXCEL FILE COMPLETED -\n" + written);
  CloseWindow();
}

// Fills layout PORTIVA2 from GLCOST2, running one EMPLOYEE query per journal line for the columns
// the journal does not supply.
void TFormGLexcel2::ExportSecondAutomationWorkbook() {
  ConnectAutomation();
  workbook::Sheet& sheet = CurrentWorkbook().sheet(0);
  AdsQueryEmp.SetTablePassword("EMPLOYEE", "");
  // Header cells of this layout hold only a column too; the title row is always 1, so detail
  // starts on row 2.
  for (const LayoutCell& cell : ReadBlock("PORTIVA2", "H")) SetTyped(sheet, cell.Cell + "1", cell.Value);

  const std::vector<LayoutCell> detail = ReadBlock("PORTIVA2", "D");
  CheckColumnCells(detail);
  OpenJournal(
      "SELECT * FROM GLCOST2 WHERE USERID=:USERID ORDER BY EMPCODE, DEBIT_CREDIT, GLCODE, COST_CENTRE");
  AdsQueryEmp.SetSql("SELECT SURNAME, EMP_ALIAS,FCURR_CODE,BATCH_NO FROM EMPLOYEE WHERE EMP_NO=:EMP_NO");
  const int total = static_cast<int>(AdsQueryGL.RecordCount());
  const QDate pay_date = wwDBDtpPayDate->date();
  const std::string pay_text = sys::FormatDateTime(
      "yyyy/mm/dd", sys::Date::FromYmd(pay_date.year(), pay_date.month(), pay_date.day()));
  int row = 2;
  for (AdsQueryGL.First(); !AdsQueryGL.Eof() && Step(); AdsQueryGL.Next()) {
    frame::ShowProgress(total, "Exporting data Rec No : " + std::to_string(row));
    // The SQL is set once and only the parameter changes, so the query is closed and reopened to
    // fetch this line's employee.
    AdsQueryEmp.Close();
    AdsQueryEmp.SetParam("EMP_NO", AdsQueryGL.FieldByName("EMPCODE"));
    AdsQueryEmp.Open();
    const bool has_employee = !AdsQueryEmp.IsEmpty();
    // An EMPCODE without an EMPLOYEE row yields empty text, so the line is still exported.
    const auto employee = [&](std::string_view field) {
      return has_employee ? AdsQueryEmp.FieldByName(field).AsString() : std::string();
    };
    for (const LayoutCell& cell : detail) {
      const std::string& code = cell.FormulaCode;
      std::string value;
      if (code == "FIX") {
        // The apostrophe keeps the constant as text; typed plainly, "0010" would turn into the
        // number 10.
        value = "'" + cell.Value;
      } else if (code == "FIELD") {
        const std::string name = frame::AllTrim(cell.Value);
        // AMOUNT alone is reformatted, without its sign: -12.5 is written as 12.50. Other fields
        // go in as stored.
        value = name == "AMOUNT" ? Money(Abs(AdsQueryGL.FieldByName("AMOUNT").AsCurrency()))
                                 : AdsQueryGL.FieldByName(name).AsString();
      } else if (code == "BATCH_NO") {
        value = employee("BATCH_NO");
      } else if (code == "FCURR") {
        value = employee("FCURR_CODE");
      } else if (code == "SNAME") {
        value = employee("SURNAME");
      } else if (code == "ALIAS") {
        value = employee("EMP_ALIAS");
      } else if (code == "DATE") {
        // Kept as text so that the yyyy/mm/dd form survives instead of being converted to a date.
        value = "'" + pay_text;
      } else {
        continue;
      }
      SetTyped(sheet, cell.Cell + std::to_string(row), value);
    }
    ++row;
  }
  frame::CloseProgress();
  const std::string file_name = EditName->text().toStdString();
  SaveByName(file_name, false);
  DisconnectAutomation();
  ShowCompleted(file_name);
}

}  // namespace glexport
