// Column definitions of the data grid and the text a cell shows for a field value.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QColor>

#include "platform/db/dataset.h"

namespace grid {

// One entry of a fixed drop-down: what the user sees and what is stored ("BONUS RUN" -> "B").
// An empty display shows the value itself.
struct PickItem {
  std::string display;
  std::string value;
};

// A column of a look-up drop-down.
struct LookupField {
  std::string field;
  std::string title;
  int width = 10;  // characters
};

// A look-up into another table or query: the cell's value is a key of the source; the cell can
// show the source's description instead, and the editor is a drop-down of the source's rows
// (key typed by hand is stored as typed). The source should be a dataset of its own: the grid
// moves its cursor to find descriptions and to fill the drop-down.
struct Lookup {
  Lookup() = default;
  Lookup(db::Dataset* source_in, std::string key, std::string display = {},
         std::vector<LookupField> columns = {})
      : source(source_in),
        key_field(std::move(key)),
        display_field(std::move(display)),
        list(std::move(columns)) {}

  db::Dataset* source = nullptr;
  std::string key_field;
  std::string display_field;      // shown in the cell; empty: the key itself
  std::vector<LookupField> list;  // drop-down columns; empty: the key, then display_field
};

// A grid column: Column("DAY", "Unit", 6).Format("0.00").Pattern("-?\\d{0,5}(\\.\\d{0,2})?")
struct Column {
  explicit Column(std::string field_name = {}, std::string title_text = {}, int width_chars = 10)
      : field(std::move(field_name)), title(std::move(title_text)), width(width_chars) {}

  Column& ReadOnly(bool on = true) {
    read_only = on;
    return *this;
  }
  Column& PickList(std::vector<PickItem> items) {
    pick_list = std::move(items);
    return *this;
  }
  // A pick list read each time the cell's editor opens (for lists that depend on the window, such
  // as the columns of a table typed elsewhere); the source may show its own message and give none.
  Column& PickListFrom(std::function<std::vector<PickItem>()> source) {
    pick_source = std::move(source);
    return *this;
  }
  Column& LookupInto(Lookup lookup_into) {
    lookup = std::move(lookup_into);
    return *this;
  }
  Column& Align(Qt::Alignment how) {
    alignment = how;
    return *this;
  }
  Column& Format(std::string picture) {
    display_format = std::move(picture);
    return *this;
  }
  Column& Pattern(std::string regex) {
    edit_pattern = std::move(regex);
    return *this;
  }
  Column& UpperCase(bool on = true) {
    upper_case = on;
    return *this;
  }
  Column& Colours(QColor back, QColor fore) {
    background = back;
    foreground = fore;
    return *this;
  }

  std::string field;
  std::string title;  // '~' starts a new title line
  int width = 10;     // characters
  bool read_only = false;
  std::vector<PickItem> pick_list;
  std::function<std::vector<PickItem>()> pick_source;
  std::optional<Lookup> lookup;
  std::optional<Qt::Alignment> alignment;  // default: numbers right, everything else left
  // Picture of sys::FormatFloat / FormatCurrency for numbers and money, of sys::FormatDateTime for
  // dates and timestamps; empty: the field's plain text.
  std::string display_format;
  std::string edit_pattern;  // a regular expression the typed text must match (input mask)
  bool upper_case = false;   // typed text is stored in upper case
  QColor background;         // invalid: the grid's own colours
  QColor foreground;
};

// The title as shown in the header: '~' becomes a line break.
std::string HeaderText(const std::string& title);

// The text a cell shows: the pick-list display of a value, else the value formatted by the column's
// picture, else the value's own text. NULL shows as the empty text.
std::string DisplayText(const Column& column, const db::Value& value);

// Whether the values of a field of this kind are numbers (aligned right by default).
bool IsNumericKind(db::ColumnKind kind);

}  // namespace grid
