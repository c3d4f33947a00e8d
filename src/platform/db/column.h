// Column kinds and widths as the schema declares them, and the stored form of each kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/db/value.h"

namespace db {

// Learnt from a column's declared type: CHAR(n), MEMO, MONEY, DOUBLE, INTEGER (AUTOINCREMENT when
// it is the row key), LOGICAL, DATE, TIMESTAMP. kAny is a result column without a declared type
// (an expression, a sum): its value keeps SQLite's own storage type.
enum class ColumnKind {
  kText,
  kMemo,
  kMoney,
  kDouble,
  kInteger,
  kAutoInc,
  kLogical,
  kDate,
  kTimestamp,
  kAny
};

struct ColumnDef {
  std::string name;
  ColumnKind kind = ColumnKind::kAny;
  int width = 0;  // characters, text columns only
  bool nullable = true;
};

// Kind and width from a declared type; unknown types follow SQLite's affinity rules.
ColumnDef ColumnFromDeclType(std::string name, std::string_view decl_type, bool not_null, bool row_key);

// A value as SQLite stores it: NULL, integer, real or text.
using Stored = std::variant<std::monostate, int64_t, double, std::string>;

// A copy of a row and its place, to stand on it again without reading it (Dataset::GoToMark).
struct RowMark {
  bool valid = false;
  int64_t rowid = 0;
  std::vector<Stored> row;
  std::vector<char> read;  // which columns of row were read (empty: all)
};

// The typed value of a stored one in a column of this kind.
Value FromStored(const Stored& stored, const ColumnDef& column, DateFormat format);
// The stored form of a value written into a column of this kind: text right-trimmed and cut to the
// width, money as a REAL of at most four decimals, logical 0/1, dates ISO, empty dates NULL, an
// empty (NULL) number 0. A value of a type the column cannot hold raises Error naming the column.
Stored ToStored(const Value& value, const ColumnDef& column, DateFormat format);
// ToStored into out, reusing the text out holds: for keys built by the thousand.
void StoreInto(Stored& out, const Value& value, const ColumnDef& column, DateFormat format);
// The value a new row starts with: '' texts, 0 numbers, NULL dates.
Stored NewRowValue(const ColumnDef& column);

// A stored value read where it lies (a packed result row's), without copying its text.
struct StoredView {
  size_t kind = 0;  // Stored's alternative: 0 NULL, 1 integer, 2 real, 3 text
  int64_t integer = 0;
  double real = 0;
  std::string_view text;
};
inline StoredView ViewOf(const Stored& stored) {
  StoredView v;
  v.kind = stored.index();
  if (const auto* i = std::get_if<int64_t>(&stored)) {
    v.integer = *i;
  } else if (const auto* d = std::get_if<double>(&stored)) {
    v.real = *d;
  } else if (const auto* t = std::get_if<std::string>(&stored)) {
    v.text = *t;
  }
  return v;
}

// SQLite's order of stored values (NULL < numbers < text, text binary), for sorting results.
int CompareStored(const StoredView& a, const StoredView& b);
inline int CompareStored(const Stored& a, const Stored& b) { return CompareStored(ViewOf(a), ViewOf(b)); }

// In-memory cursors: rows compared on index fields (positions in the row) as SQLite orders them.
// Compares two rows on every index field.
int CompareOnIndex(const std::vector<Stored>& a, const std::vector<Stored>& b, const std::vector<int>& index);
// Compares a row's leading key.size() index fields with the key.
int CompareKey(const std::vector<Stored>& row, const std::vector<int>& index, const std::vector<Stored>& key);
// Appends the key's first count values as SQL compares them (1 and 1.0 are one key): the text of a seek
// kept to be answered again.
void AppendKeyValues(std::string& out, const std::vector<Stored>& key, size_t count);
// Whether a field matches a Locate value: texts optionally without regard to case (ASCII, as SQLite's
// NOCASE) and optionally on the field's start only; other values equal.
bool LocateMatches(const Stored& field, const Stored& value, bool no_case, bool partial);

// "NAME" quoted for SQL.
std::string QuoteName(std::string_view name);

}  // namespace db
