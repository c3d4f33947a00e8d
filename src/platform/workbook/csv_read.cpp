// A comma-separated file read as a workbook of one sheet of text cells.
#include <string>

#include "platform/sys/codepage.h"
#include "platform/workbook/internal.h"
#include "platform/workbook/workbook.h"

namespace workbook::detail {

Workbook ReadCsv(std::string_view bytes) {
  // UTF-8 says so with its byte-order mark; anything else is the Windows code page the sheets are saved in.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::string text;
  if (bytes.starts_with(kBom)) {
    text = std::string(bytes.substr(kBom.size()));
  } else {
    text = sys::Cp1252ToUtf8(bytes);
  }
  Workbook book;
  Sheet& sheet = book.AddSheet("Sheet1");
  int row = 0, col = 0;
  std::string cell;
  bool quoted = false, was_quoted = false;
  const auto end_cell = [&] {
    if (!cell.empty() || was_quoted) sheet.SetText(row, col, cell);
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
