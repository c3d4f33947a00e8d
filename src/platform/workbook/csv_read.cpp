// A comma-separated file read as a workbook of one sheet of text cells.
#include <string>

#include "platform/sys/codepage.h"
#include "platform/workbook/internal.h"
#include "platform/workbook/workbook.h"

namespace workbook::detail {

Workbook ReadCsv(std::string_view bytes, size_t limit) {
  ReadBudget budget(bytes.size(), limit);
  // Decided for the whole file: bytes that are all valid UTF-8 are UTF-8 (with or without the byte-order
  // mark); anything else is the Windows code page older files are saved in. A Windows-1252 text is hardly
  // ever valid UTF-8 by chance: an accented letter alone is a broken UTF-8 sequence.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
  const std::string text = sys::IsValidUtf8(bytes) ? std::string(bytes) : sys::Cp1252ToUtf8(bytes);
  Workbook book;
  Sheet& sheet = book.AddSheet("Sheet1");
  int row = 0, col = 0;
  std::string cell;
  bool quoted = false, was_quoted = false;
  const auto end_cell = [&] {
    if (!cell.empty() || was_quoted) {
      CheckTextLength(sheet, row, col, cell);
      budget.TakeText(cell);
      budget.CellAt(sheet, row, col).value = Value::Text(cell);
    }
    cell.clear();
    was_quoted = false;
    ++col;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        cell.push_back(c);
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        cell.push_back('"');
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
      was_quoted = true;
    } else if (c == ',') {
      end_cell();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      end_cell();
      ++row;
      col = 0;
    } else {
      cell.push_back(c);
    }
  }
  if (quoted) throw Error("a quoted field is not closed");
  if (!cell.empty() || was_quoted || col > 0) end_cell();
  return book;
}

}  // namespace workbook::detail
