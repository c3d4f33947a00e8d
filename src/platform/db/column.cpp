// Declared column types and the conversion of values to and from their stored form.
#include "platform/db/column.h"
#include "platform/sys/format.h"

#include <cmath>
#include <cstdlib>

namespace db {
namespace {

// Maps declared SQL types to column kinds, converts values between their stored and program forms,
// and compares stored values. ColumnFromDeclType picks the kind that steers FromStored on reading
// and ToStored or StoreInto on writing; conversion failures are reported with the field's name.
// The comparison functions at the end work on stored forms alone, so cursors can order, seek and
// match rows without converting them. AppendKeyValues encodes keys in line with those comparisons,
// so numerically equal whole numbers share one encoding.
[[noreturn]] void WrongType(const ColumnDef& column, std::string_view what) {
  throw Error("field " + column.name + ": " + std::string(what));
}

// Raw is converted to double before the division, which keeps the fraction of the amount.
double MoneyStored(sys::Currency c) { return static_cast<double>(c.Raw()) / sys::Currency::kScale; }

// An empty text counts as blank, as does one of only spaces and tabs.
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

// Tests the upper-cased type for contained words, and the first hit wins, so the order matters:
// DATETIME also contains DATE and must be tested earlier. A type that matches nothing keeps the
// default kind of ColumnDef.
ColumnDef ColumnFromDeclType(std::string name, std::string_view decl_type, bool not_null, bool row_key) {
  ColumnDef c;
  c.name = std::move(name);
  c.nullable = !not_null;
  std::string t = ToUpper(decl_type);
  auto has = [&](std::string_view w) { return t.find(w) != std::string::npos; };
  // Only a row key whose type begins with INT becomes kAutoInc; other INT types reach the integer
  // test further down.
  if (row_key && t.rfind("INT", 0) == 0) {
    c.kind = ColumnKind::kAutoInc;
  } else if (has("CHAR") && !has("MEMO")) {
    c.kind = ColumnKind::kText;
    // For VARCHAR(30) atoi starts after the parenthesis and stops at the closing one, giving 30.
    // Without a parenthesis the default width stays.
    if (auto open = t.find('('); open != std::string::npos) c.width = std::atoi(t.c_str() + open + 1);
  } else if (has("MEMO") || has("TEXT") || has("CLOB")) {
    c.kind = ColumnKind::kMemo;
  } else if (has("MONEY") || has("CURRENCY")) {
    c.kind = ColumnKind::kMoney;
  } else if (has("LOGICAL") || has("BOOL")) {
    c.kind = ColumnKind::kLogical;
  } else if (has("TIMESTAMP") || has("DATETIME")) {
    c.kind = ColumnKind::kTimestamp;
  } else if (has("DATE")) {
    c.kind = ColumnKind::kDate;
  } else if (has("INT")) {
    c.kind = ColumnKind::kInteger;
  } else if (has("DOUB") || has("REAL") || has("FLOA")) {
    c.kind = ColumnKind::kDouble;
  }
  return c;
}

Value FromStored(const Stored& stored, const ColumnDef& column, DateFormat format) {
  Value v;
  // The index is the alternative held: 0 null, 1 integer, 2 real, 3 text. Null leaves v as
  // constructed.
  switch (stored.index()) {
    case 0:
      break;
    case 1: {
      int64_t i = std::get<int64_t>(stored);
      switch (column.kind) {
        case ColumnKind::kMoney:
          v = sys::Currency::FromUnits(i);
          break;
        case ColumnKind::kDouble:
          v = static_cast<double>(i);
          break;
        case ColumnKind::kLogical:
          v = i != 0;
          break;
        default:
          v = i;
      }
      break;
    }
    case 2: {
      double d = std::get<double>(stored);
      // Amounts that are not finite, or reach 9e14 in size, stay floating-point instead of
      // becoming Currency.
      if (column.kind == ColumnKind::kMoney && std::isfinite(d) && std::fabs(d) < 9e14) {
        v = sys::Currency::FromDouble(d);
      } else if (column.kind == ColumnKind::kLogical) {
        v = d != 0.0;
      } else {
        v = d;
      }
      break;
    }
    default: {
      const std::string& s = std::get<std::string>(stored);
      if (column.kind == ColumnKind::kDate) {
        // A text that does not parse as a date falls through to the plain assignment below, so the
        // reader still gets what was stored. The timestamp branch does the same.
        if (auto d = sys::Date::FromIso(s)) {
          v = *d;
          break;
        }
      } else if (column.kind == ColumnKind::kTimestamp) {
        if (auto t = sys::DateTime::FromIso(s)) {
          v = *t;
          break;
        }
      }
      v = s;
    }
  }
  // Set on every value, whatever its type, so a date turned into text later uses the caller's
  // format.
  v.set_date_format(format);
  return v;
}

namespace {

// Keys are sought by the thousand and mostly fit their width with no blank at the end: kept as they are.
bool StoredAsItIs(std::string_view text, const ColumnDef& column) {
  // Only kText columns have a limit, and a width of 0 or less means none. At width 5, "ABC" is
  // kept, while "ABCDEF" and "AB " go through CutToWidth; memo text keeps its length and trailing
  // blanks.
  return column.kind != ColumnKind::kText ||
         ((column.width <= 0 || text.size() <= static_cast<size_t>(column.width)) &&
          (text.empty() || text.back() != ' '));
}

}  // namespace

// Gives the same result as ToStored, but text that needs no cutting is copied straight into out,
// reusing the string already held there.
void StoreInto(Stored& out, const Value& value, const ColumnDef& column, DateFormat format) {
  const std::string* text = value.TextIf();
  const bool as_is = text != nullptr && (column.kind == ColumnKind::kText || column.kind == ColumnKind::kMemo) &&
                     StoredAsItIs(*text, column);
  if (!as_is) {
    out = ToStored(value, column, format);
  } else if (auto* held = std::get_if<std::string>(&out)) {
    held->assign(*text);
  } else {
    out.emplace<std::string>(*text);
  }
}

// The column kind decides the stored form and which value types are refused. Null becomes zero in
// money, double, integer and logical columns, but stays null in auto-increment, date, timestamp
// and kAny columns.
Stored ToStored(const Value& value, const ColumnDef& column, DateFormat format) {
  using T = Value::Type;
  const T type = value.type();
  switch (column.kind) {
    case ColumnKind::kText:
    case ColumnKind::kMemo: {
      if (type == T::kBoolean) WrongType(column, "a logical value cannot be written into a text field");
      std::string s;
      if (type == T::kDate || type == T::kDateTime) {
        // The format is set on a copy because the caller's value is const.
        Value v = value;
        v.set_date_format(format);
        s = v.AsString();
      } else {
        s = value.AsString();  // only a date's text depends on the format
      }
      if (StoredAsItIs(s, column)) return s;
      return CutToWidth(s, column.width);
    }
    case ColumnKind::kMoney:
      if (type == T::kNull) return 0.0;
      if (type == T::kDate || type == T::kDateTime || type == T::kBoolean) WrongType(column, "not a number");
      // Blank text counts as zero here and in the other numeric kinds, so an empty entry is not an
      // error.
      if (type == T::kText && IsBlank(value.AsString())) return 0.0;
      try {
        return MoneyStored(value.AsCurrency());
      } catch (const Error& e) {
        // Rethrows with the field's name added. WrongType does not return, so control cannot run
        // on into the next case.
        WrongType(column, e.what());
      }
    case ColumnKind::kDouble:
      if (type == T::kNull) return 0.0;
      if (type == T::kDate || type == T::kDateTime || type == T::kBoolean) WrongType(column, "not a number");
      if (type == T::kText && IsBlank(value.AsString())) return 0.0;
      try {
        return value.AsFloat();
      } catch (const Error& e) {
        WrongType(column, e.what());
      }
    case ColumnKind::kInteger:
    case ColumnKind::kAutoInc:
      // SQLite assigns the next number itself when an INTEGER PRIMARY KEY is inserted as null; a 0
      // would be taken as the key.
      if (type == T::kNull) return column.kind == ColumnKind::kAutoInc ? Stored() : Stored(int64_t{0});
      if (type == T::kDate || type == T::kDateTime) WrongType(column, "a date is not an integer");
      if (type == T::kText && IsBlank(value.AsString())) return int64_t{0};
      try {
        return value.AsInteger();
      } catch (const Error& e) {
        WrongType(column, e.what());
      }
    case ColumnKind::kLogical: {
      if (type == T::kNull) return int64_t{0};
      if (type == T::kDate || type == T::kDateTime) WrongType(column, "a date is not a logical value");
      if (type == T::kText) {
        // Case and trailing blanks do not matter: "yes " gives 1 and blank text gives 0. A leading
        // blank is not removed, so " Y" is refused.
        std::string s = ToUpper(RightTrim(value.AsString()));
        if (s == "T" || s == "Y" || s == "TRUE" || s == "YES" || s == "1") return int64_t{1};
        if (s.empty() || s == "F" || s == "N" || s == "FALSE" || s == "NO" || s == "0") return int64_t{0};
        WrongType(column, "'" + sys::CutForMessage(value.AsString()) + "' is not a logical value");
      }
      return int64_t{value.AsBoolean() ? 1 : 0};
    }
    case ColumnKind::kDate:
    case ColumnKind::kTimestamp: {
      if (type == T::kNull) return Stored();
      if (type != T::kText && type != T::kDate && type != T::kDateTime) WrongType(column, "not a date");
      Value v = value;
      // Must come before AsDateTime, which reads text dates according to this format.
      v.set_date_format(format);
      if (type == T::kText && IsBlank(value.AsString())) return Stored();
      std::optional<sys::DateTime> t;
      try {
        t = v.AsDateTime();
      } catch (const Error& e) {
        WrongType(column, e.what());
      }
      if (!t) WrongType(column, "'" + sys::CutForMessage(value.AsString()) + "' is not a valid date");
      // A date column drops the time of day; a timestamp column keeps it.
      return column.kind == ColumnKind::kDate ? t->date().ToIso() : t->ToIso();
    }
    case ColumnKind::kAny:
      break;
  }
  // Reached only for kAny, where the value's own type chooses the stored form.
  switch (type) {
    case T::kNull:
      return Stored();
    case T::kText:
      return value.AsString();
    case T::kInteger:
      return value.AsInteger();
    case T::kFloat:
      return value.AsFloat();
    case T::kCurrency:
      return MoneyStored(value.AsCurrency());
    case T::kDate:
      return value.AsDate()->ToIso();
    case T::kDateTime:
      return value.AsDateTime()->ToIso();
    case T::kBoolean:
      return int64_t{value.AsBoolean() ? 1 : 0};
  }
  return Stored();
}

// Gives the starting value of a field in a new row. For the numeric, logical, date and
// auto-increment kinds it equals what ToStored makes of null, so an untouched field and one set to
// null look alike.
Stored NewRowValue(const ColumnDef& column) {
  switch (column.kind) {
    case ColumnKind::kText:
    case ColumnKind::kMemo:
      return std::string();
    case ColumnKind::kMoney:
    case ColumnKind::kDouble:
      return 0.0;
    case ColumnKind::kInteger:
    case ColumnKind::kLogical:
      return int64_t{0};
    default:
      return Stored();
  }
}

// Orders null before numbers and numbers before text, as SQLite does. Integers and reals are
// compared by value, so 2 comes before 2.5 and equals 2.0.
int CompareStored(const StoredView& a, const StoredView& b) {
  auto rank = [](const StoredView& s) { return s.kind == 0 ? 0 : s.kind == 3 ? 2 : 1; };
  int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) return 0;
  if (ra == 2) {
    int c = a.text.compare(b.text);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  auto num = [](const StoredView& s) {
    return s.kind == 1 ? static_cast<long double>(s.integer) : static_cast<long double>(s.real);
  };
  long double x = num(a), y = num(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Each value gets a type letter and then its bytes. The size ahead of a text keeps neighbours
// apart: "a","bc" and "ab","c" encode differently. count must not exceed key.size(). The bytes
// follow the machine's own layout, so the result suits lookups in memory, not ordering.
void AppendKeyValues(std::string& out, const std::vector<Stored>& key, size_t count) {
  auto append = [&out](const auto& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  for (size_t i = 0; i < count; ++i) {
    const Stored& v = key[i];
    // A whole real is written as an integer, so 5.0 and 5 give the same key, just as they compare
    // equal. The 9.0e18 limit keeps the cast inside int64_t and excludes infinity.
    if (const auto* d = std::get_if<double>(&v); d && std::trunc(*d) == *d && std::fabs(*d) < 9.0e18) {
      out += 'i';
      append(static_cast<int64_t>(*d));
    } else if (d) {
      out += 'r';
      append(*d);
    } else if (const auto* n = std::get_if<int64_t>(&v)) {
      out += 'i';
      append(*n);
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      out += 't';
      append(s->size());
      out += *s;
    } else {
      out += 'n';
    }
  }
}

namespace {

// Keys are mostly texts: two of them are compared without a view of each.
int CompareField(const Stored& a, const Stored& b) {
  const auto* x = std::get_if<std::string>(&a);
  const auto* y = std::get_if<std::string>(&b);
  if (x == nullptr || y == nullptr) return CompareStored(a, b);
  const int c = x->compare(*y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

// The first differing field decides. 0 means equal on all index fields, or an empty index, and
// leaves the tie to the caller.
int CompareOnIndex(const std::vector<Stored>& a, const std::vector<Stored>& b,
                   const std::vector<int>& index) {
  for (int c : index)
    if (int r = CompareField(a[static_cast<size_t>(c)], b[static_cast<size_t>(c)]); r != 0) return r;
  return 0;
}

// A key shorter than the index compares leading fields only: key "A" equals a row holding "A", 7.
// Key values beyond the index are ignored.
int CompareKey(const std::vector<Stored>& row, const std::vector<int>& index,
               const std::vector<Stored>& key) {
  for (size_t i = 0; i < key.size() && i < index.size(); ++i)
    if (int c = CompareField(row[static_cast<size_t>(index[i])], key[i]); c != 0) return c;
  return 0;
}

bool LocateMatches(const Stored& field, const Stored& value, bool no_case, bool partial) {
  // Options for text apply only when both sides are text; otherwise the values must compare equal,
  // so 5 matches 5.0.
  if (field.index() != 3 || value.index() != 3) return CompareStored(field, value) == 0;
  const std::string& f = std::get<std::string>(field);
  const std::string& v = std::get<std::string>(value);
  // A partial match needs a field at least as long as the value, whose head is then compared: "SM"
  // matches "SMITH". An empty partial value matches every text.
  if (partial ? f.size() < v.size() : f.size() != v.size()) return false;
  const std::string_view head = std::string_view(f).substr(0, v.size());
  return no_case ? EqualsNoCase(head, v) : head == v;
}

// An inner quote is doubled, so a"b becomes "a""b" and stays one SQL identifier.
std::string QuoteName(std::string_view name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

}  // namespace db
