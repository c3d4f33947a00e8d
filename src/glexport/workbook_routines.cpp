// Routines around the workbook model that the client workbook exports share: one current workbook.
#include "glexport/workbook_routines.h"

#include <memory>
#include <optional>

#include "frame/progress.h"
#include "frame/strings.h"
#include "platform/sys/date.h"
#include "platform/ui/desktop.h"
#include "platform/ui/messages.h"
#include "platform/sys/format.h"

namespace glexport {

namespace {

// One workbook is built at a time for the whole program.
std::unique_ptr<workbook::Workbook> g_book;
// Index into g_book's sheets, -1 when none is current. Whatever replaces or drops g_book must set
// this too, since an index left from another book could pass the range check in CurrentSheet and
// pick the wrong sheet.
int g_sheet = -1;

// Moves g_sheet as a side effect, so each PutCell, PutRow cell or FormatRange also changes what
// CurrentSheet returns. Only the requested name is trimmed; a sheet whose own name has outer
// blanks is not found.
workbook::Sheet& SheetNamed(std::string_view name) {
  workbook::Workbook& book = CurrentWorkbook();
  const std::string wanted = frame::AllTrim(name);
  for (int i = 0; i < book.SheetCount(); ++i) {
    if (book.sheet(i).name() == wanted) {
      g_sheet = i;
      return book.sheet(i);
    }
  }
  throw workbook::Error("The workbook has no sheet named \"" + wanted + "\"");
}

// std::stoi takes leading blanks and a sign, so " 3" and "-2" pass. "3x" stops after one of two
// characters and is refused by the length test; empty or out-of-range text throws inside and ends
// in the same ConvertError.
int SkipCount(const std::string& rest) {
  size_t used = 0;
  int n = 0;
  try {
    n = std::stoi(rest, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != rest.size())
    throw sys::ConvertError("'" + sys::CutForMessage(rest) + "' is not a valid integer value");
  return n;
}

// For a declared numeric kind the answer ignores the value, so a null or text in a money column
// still counts as numeric; IsZero must therefore look at the value's own type.
bool IsNumericKind(const db::ColumnDef& def, const db::Value& v) {
  switch (def.kind) {
    case db::ColumnKind::kMoney:
    case db::ColumnKind::kDouble:
    case db::ColumnKind::kInteger:
    case db::ColumnKind::kAutoInc:
      return true;
    case db::ColumnKind::kAny:
      return v.type() == db::Value::Type::kInteger || v.type() == db::Value::Type::kFloat ||
             v.type() == db::Value::Type::kCurrency;
    default:
      return false;
  }
}

// A field as the writer types it: amounts as amounts, floats as floats, integers as integers, the
// rest as its text.
db::Value TypedField(const db::ColumnDef& def, const db::Value& v) {
  // A null in a typed column stays text instead of passing through AsCurrency or AsInteger, so the
  // zero text of DumpQueryToSheet is not applied to it.
  if (v.IsNull() && def.kind != db::ColumnKind::kAny) return db::Value(v.AsString());
  switch (def.kind) {
    case db::ColumnKind::kMoney:
      return db::Value(v.AsCurrency());
    case db::ColumnKind::kDouble:
      return db::Value(v.AsFloat());
    case db::ColumnKind::kInteger:
    case db::ColumnKind::kAutoInc:
      return db::Value(v.AsInteger());
    case db::ColumnKind::kAny:
      if (IsNumericKind(def, v)) return v;
      return db::Value(v.AsString());
    default:
      // Every remaining kind becomes text, so the date and boolean branches of SetCellValue serve
      // values handed directly to PutCell or PutRow, not dumped queries.
      return db::Value(v.AsString());
  }
}

// The comparison is exact: 0.001 is not zero, even if a cell format would show it as 0.00.
bool IsZero(const db::Value& v) {
  switch (v.type()) {
    case db::Value::Type::kInteger:
      return v.AsInteger() == 0;
    case db::Value::Type::kFloat:
      return v.AsFloat() == 0;
    case db::Value::Type::kCurrency:
      return v.AsCurrency() == sys::Currency();
    default:
      return false;
  }
}

void SetCellValue(workbook::Sheet& sheet, int row, int col, const db::Value& value) {
  switch (value.type()) {
    case db::Value::Type::kInteger:
      sheet.SetNumber(row, col, static_cast<double>(value.AsInteger()));
      break;
    case db::Value::Type::kFloat:
      sheet.SetNumber(row, col, value.AsFloat());
      break;
    case db::Value::Type::kCurrency:
      sheet.SetCurrency(row, col, value.AsCurrency());
      break;
    case db::Value::Type::kBoolean:
      sheet.SetBoolean(row, col, value.AsBoolean());
      break;
    case db::Value::Type::kDate:
      sheet.SetDate(row, col, *value.AsDate());
      break;
    default:
      sheet.SetText(row, col, value.AsString());
      break;
  }
}

}  // namespace

// References obtained earlier from CurrentWorkbook or CurrentSheet dangle after this call.
void NewWorkbook() {
  g_book = std::make_unique<workbook::Workbook>();
  g_sheet = -1;
}

void SetCurrentWorkbook(workbook::Workbook book) {
  g_book = std::make_unique<workbook::Workbook>(std::move(book));
  // A template keeps its own active sheet as the current one, so CurrentSheet works without a
  // prior AddSheets.
  g_sheet = g_book->SheetCount() > 0 ? g_book->active_sheet() : -1;
}

workbook::Workbook& CurrentWorkbook() {
  if (!g_book) throw workbook::Error("No workbook is being built");
  return *g_book;
}

bool HasCurrentWorkbook() { return g_book != nullptr; }

void AddSheets(const std::vector<std::string>& names) {
  workbook::Workbook& book = CurrentWorkbook();
  for (const std::string& name : names) {
    const std::string trimmed = frame::AllTrim(name);
    // If all names are blank, the current sheet stays as it was.
    if (trimmed.empty()) continue;
    book.AddSheet(trimmed);
    g_sheet = book.SheetCount() - 1;
  }
}

workbook::Sheet& CurrentSheet() {
  workbook::Workbook& book = CurrentWorkbook();
  if (g_sheet < 0 || g_sheet >= book.SheetCount()) throw workbook::Error("The workbook has no sheet");
  return book.sheet(g_sheet);
}

std::string CellColumn(std::string_view cell) {
  std::string out;
  for (char c : cell) {
    if (c < '0' || c > '9') out += c;
  }
  return out;
}

// CellColumn drops digits wherever they stand, which exposes mixed references: "A1B2" gives "AB",
// the text starts with "A1", and the result is -1.
int CellRow(std::string_view cell) {
  const std::string column = CellColumn(cell);
  // The row is what follows the letters; a reference whose digits are not at its end has none.
  if (cell.size() < column.size() || cell.substr(0, column.size()) != column) return -1;
  const std::string_view rest = cell.substr(column.size());
  // Nine digits at most keep std::stoi within int: 999999999 fits, while ten digits might not.
  if (!frame::IsAllDigits(rest) || rest.size() > 9) return -1;
  return std::stoi(std::string(rest));
}

void PutCell(std::string_view sheet, std::string_view first, std::string_view last, const db::Value& value) {
  workbook::Sheet& target = SheetNamed(sheet);
  const workbook::CellRef a = workbook::ParseCellRef(first);
  const workbook::CellRef b = workbook::ParseCellRef(last);
  // The corners may come in either order: C3 and A1 fill the same nine cells as A1 and C3.
  for (int r = std::min(a.row, b.row); r <= std::max(a.row, b.row); ++r) {
    for (int c = std::min(a.col, b.col); c <= std::max(a.col, b.col); ++c) SetCellValue(target, r, c, value);
  }
}

// The cursor stands one past the last cell written. Across from B2 with x, @SKIP2, y: x goes to
// B2, the cursor moves to C, the skip takes it to E, y goes to E2, and the step back from F gives
// last_cell E2.
void PutRow(std::string_view sheet, std::string_view start, const std::vector<db::Value>& values,
            std::string& last_cell, int direction) {
  const std::string start_col = CellColumn(start);
  const int start_row = CellRow(start);
  std::string col = start_col;
  int row = start_row;
  if (direction == 0 || direction == 1) {
    for (const db::Value& value : values) {
      const std::string t = frame::AllTrim(value.AsString());
      // A bare "@SKIP" has five characters and is written as ordinary text.
      if (t.size() >= 6 && t.compare(0, 5, "@SKIP") == 0) {
        const int n = SkipCount(t.substr(5));
        // Zero and negative counts are consumed without moving, so the cursor never goes back over
        // written cells.
        if (n > 0) {
          if (direction == 0)
            col = frame::ShiftExcelColumn(col, n);
          else
            row += n;
        }
        continue;
      }
      const std::string cell = col + std::to_string(row);
      PutCell(sheet, cell, cell, value);
      if (direction == 0)
        col = frame::ShiftExcelColumn(col, 1);
      else
        ++row;
    }
  }
  // With no values the cursor has not moved, and last_cell is the start cell itself.
  if (col != start_col) col = frame::ShiftExcelColumn(col, -1);
  if (row > start_row) --row;
  last_cell = col + std::to_string(row);
}

void FormatRange(std::string_view sheet, std::string_view first, std::string_view last, uint32_t fill,
                 uint32_t font) {
  workbook::Sheet& target = SheetNamed(sheet);
  workbook::Range range{workbook::ParseCellRef(first), workbook::ParseCellRef(last)};
  target.SetColours(range, fill, font);
}

// One pass is not enough when skip is unordered. From C with skip D, C: the first pass moves C to
// D after D was already checked, the second moves D to E, the third moves nothing and ends the
// loop.
std::string NextFreeColumn(std::string_view column, const std::vector<std::string>& skip) {
  std::string col(column);
  bool moved = true;
  while (moved) {
    moved = false;
    for (const std::string& entry : skip) {
      if (frame::AllTrim(entry) == col) {
        col = frame::ShiftExcelColumn(col, 1);
        moved = true;
      }
    }
  }
  return col;
}

// Starting at A with skip B, row numbers on and two fields, each row puts its number in A and the
// fields in C and D, and info receives E. The query is opened if needed and closed at the end,
// even if the caller had opened it.
void DumpQueryToSheet(db::Dataset& query, std::string_view sheet, std::string_view start_column,
                      std::vector<std::string>& info, std::string_view empty_text, std::string_view zero_text,
                      const std::vector<std::string>& skip, int row_numbers, int start_row) {
  if (!query.Active()) query.Open();
  const std::string zero = std::string(zero_text);
  const std::string empty = std::string(empty_text);
  // Blank replacement texts switch the substitution off.
  const bool use_zero = !frame::AllTrim(zero).empty();
  const bool use_empty = !frame::AllTrim(empty).empty();
  const int64_t count = query.RecordCount();
  std::string reached(start_column);
  int row = start_row;
  int64_t number = 0;
  frame::ProgressScope progress;
  query.First();
  while (!query.Eof() && frame::StepProgress()) {
    frame::ShowProgress(static_cast<int>(count), "Preparing Excel Report... Please Wait");
    std::string col(start_column);
    if (row_numbers == 1) {
      col = NextFreeColumn(col, skip);
      const std::string cell = col + std::to_string(row);
      // Numbering starts at 1 whatever start_row is, and the number is written as text.
      PutCell(sheet, cell, cell, db::Value(std::to_string(++number)));
      col = frame::ShiftExcelColumn(col, 1);
    }
    for (int i = 0; i < query.FieldCount(); ++i) {
      col = NextFreeColumn(col, skip);
      const db::ColumnDef& def = query.FieldDef(i);
      const db::Value raw = query.Field(i);
      db::Value value = TypedField(def, raw);
      // Zero comes before empty: a replaced zero is then non-blank text, which the next test
      // leaves alone.
      if (use_zero && IsNumericKind(def, value) && IsZero(value)) value = db::Value(zero);
      if (use_empty && frame::AllTrim(value.AsString()).empty()) value = db::Value(empty);
      const std::string cell = col + std::to_string(row);
      PutCell(sheet, cell, cell, value);
      col = frame::ShiftExcelColumn(col, 1);
    }
    ++row;
    // Stays at start_column when the query has no rows.
    reached = col;
    query.Next();
  }
  info.assign({reached, std::to_string(count)});
  progress.Close();
  query.Close();
}

bool SaveWorkbook(std::string_view path, int format) {
  const std::string trimmed = frame::AllTrim(path);
  // Tested before CurrentWorkbook, so a blank path warns even when no workbook exists, whereas a
  // usable path without one throws.
  if (trimmed.empty()) {
    ui::Messages().Warn("Warning", "File path cannot blank");
    return false;
  }
  CurrentWorkbook().Save(trimmed, format);
  return true;
}

// Works on the file on disk, not the current workbook, so SaveWorkbook has to come first.
void OpenInExcel(std::string_view path) { ui::OpenWithDefaultApp(frame::AllTrim(path)); }

void FreeWorkbook() {
  g_book.reset();
  g_sheet = -1;
}

}  // namespace glexport
