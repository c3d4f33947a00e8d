// Cell texts of the data grid: pick-list displays, number/money/date pictures, header lines.
#include "platform/grid/column.h"

#include <algorithm>

#include "platform/sys/format.h"

namespace grid {

std::string HeaderText(const std::string& title) {
  std::string text = title;
  std::replace(text.begin(), text.end(), '~', '\n');
  return text;
}

std::string DisplayText(const Column& column, const db::Value& value) {
  if (value.IsNull()) return {};
  if (!column.pick_list.empty()) {
    // Only the stored text is trimmed, so a field text "B  " still finds the item whose value is
    // "B". A value with no matching item falls through to the picture or its plain text and stays
    // visible.
    std::string stored = db::RightTrim(value.AsString());
    for (const PickItem& item : column.pick_list)
      if (item.value == stored) return item.display.empty() ? item.value : item.display;
  }
  const std::string& picture = column.display_format;
  if (!picture.empty()) {
    switch (value.type()) {
      case db::Value::Type::kCurrency:
        return sys::FormatCurrency(picture, value.AsCurrency());
      case db::Value::Type::kInteger:
      case db::Value::Type::kFloat:
        return sys::FormatFloat(picture, value.AsFloat());
      // For both date types the optional can be dereferenced: AsDate gives nullopt only for NULL,
      // which has returned above, and for an empty text, which has the text type.
      case db::Value::Type::kDate:
        return sys::FormatDateTime(picture, *value.AsDate());
      case db::Value::Type::kDateTime:
        return sys::FormatDateTime(picture, *value.AsDateTime());
      // Texts and booleans have no picture form and drop to their plain text below.
      default:
        break;
    }
  }
  return value.AsString();
}

bool IsNumericKind(db::ColumnKind kind) {
  switch (kind) {
    case db::ColumnKind::kMoney:
    case db::ColumnKind::kDouble:
    case db::ColumnKind::kInteger:
    case db::ColumnKind::kAutoInc:
      return true;
    default:
      return false;
  }
}

}  // namespace grid
