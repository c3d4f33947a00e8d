// ExportRows: an entry table's rows into a workbook file.
#include "batchentry/entry_export.h"

#include <algorithm>
#include <cctype>

#include "platform/workbook/workbook.h"

namespace batchentry {

namespace {

// The extension is compared in lower case, so ".HTML" and ".html" choose the same format. The path
// comes in by reference because a missing extension is filled in here: "ot" becomes "ot.xls". An
// unlisted extension such as ".txt" keeps its name and gets xls content.
workbook::SaveFormat FormatOf(std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".html" || ext == ".htm") return workbook::SaveFormat::kHtml;
  if (ext == ".rtf") return workbook::SaveFormat::kRtf;
  if (ext.empty()) path += ".xls";
  return workbook::SaveFormat::kXls;
}

// The number is taken before the sheet is added, so the first sheet keeps the bare name and the
// second ends in "_2". Row 0 takes the field names; data starts at row 1.
workbook::Sheet& StartSheet(workbook::Workbook& book, const db::Dataset& ds, const std::string& name) {
  const int number = book.SheetCount() + 1;
  workbook::Sheet& sheet = book.AddSheet(number == 1 ? name : name + "_" + std::to_string(number));
  for (int c = 0; c < ds.FieldCount(); ++c) sheet.SetText(0, c, ds.FieldName(c));
  sheet.SetColours({{0, 0}, {0, ds.FieldCount() - 1}}, kButtonFace, std::nullopt);
  return sheet;
}

void PutValue(workbook::Sheet& sheet, int row, int col, const db::Value& v) {
  switch (v.type()) {
    case db::Value::Type::kNull:
      break;
    case db::Value::Type::kInteger:
    case db::Value::Type::kFloat:
      sheet.SetNumber(row, col, v.AsFloat());
      break;
    case db::Value::Type::kCurrency:
      sheet.SetCurrency(row, col, v.AsCurrency());
      break;
    case db::Value::Type::kDate:
    case db::Value::Type::kDateTime:
      // Null values have left through their own case, so the date is dereferenced without a test.
      sheet.SetDate(row, col, *v.AsDate());
      break;
    case db::Value::Type::kBoolean:
      sheet.SetText(row, col, v.AsString());
      break;
    case db::Value::Type::kText:
      sheet.SetText(row, col, v.AsString());
      break;
  }
}

}  // namespace

void ExportRows(db::Dataset& dataset, const std::string& table_name, std::filesystem::path path) {
  const workbook::SaveFormat format = FormatOf(path);
  workbook::Workbook book;
  workbook::Sheet* sheet = &StartSheet(book, dataset, table_name);
  int row = 0;
  for (dataset.First(); !dataset.Eof(); dataset.Next()) {
    // Tested before the row is counted, so a further sheet starts only when another row exists:
    // exactly 65535 rows stay on one sheet.
    if (row == kRowsPerSheet) {
      sheet = &StartSheet(book, dataset, table_name);
      row = 0;
    }
    ++row;
    for (int c = 0; c < dataset.FieldCount(); ++c) PutValue(*sheet, row, c, dataset.Field(c));
  }
  book.SetActiveSheet(0);
  book.Save(path, format);
}

}  // namespace batchentry
