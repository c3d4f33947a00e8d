// Column metadata by an empty query, and text-to-column-type conversion.
#include "platform/odbc/columns.h"

#include <cctype>

#include <sql.h>
#include <sqlext.h>

#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement.h"
#include "platform/odbc/text.h"
#include "platform/sys/format.h"

namespace odbc {
namespace {

using detail::EqualNoCase;
using detail::Trim;

// Reads 1..max_digits digits at text[*pos]; false when there are none or too many.
bool ReadNumber(std::string_view text, size_t* pos, size_t max_digits, int* value, size_t* digits) {
  // v cannot overflow, because the scan stops at the first digit past max_digits and the callers
  // here allow at most four. *pos may already have moved when false is returned, so callers give
  // up instead of trying another reading from it.
  size_t start = *pos;
  int v = 0;
  while (*pos < text.size() && std::isdigit(static_cast<unsigned char>(text[*pos]))) {
    v = v * 10 + (text[*pos] - '0');
    ++*pos;
    if (*pos - start > max_digits) return false;
  }
  *digits = *pos - start;
  *value = v;
  return *digits > 0;
}

// Does not return, which lets ConvertText dereference its optional right after the call. Callers
// pass the text as it was assigned, not the trimmed copy.
[[noreturn]] void NotConvertible(const ColumnInfo& column, std::string_view text, const char* what) {
  throw sys::ConvertError("'" + sys::CutForMessage(text) + "' is not a valid " + what + " for column " +
                          column.name);
}

}  // namespace

ColumnKind ColumnInfo::kind() const {
  switch (sql_type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_GUID:
      return ColumnKind::kText;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
      return ColumnKind::kInteger;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return ColumnKind::kDouble;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return ColumnKind::kDecimal;
    // The date, time and timestamp kinds each list two codes, since drivers may report either the
    // ODBC 3 code (SQL_TYPE_DATE) or the ODBC 2 one (SQL_DATE).
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return ColumnKind::kDate;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return ColumnKind::kTimestamp;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return ColumnKind::kTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return ColumnKind::kBinary;
    default:
      return ColumnKind::kOther;
  }
}

// The result points into the caller's vector, so it holds only while that vector lives and is not
// changed.
const ColumnInfo* FindColumn(const std::vector<ColumnInfo>& columns, std::string_view name) {
  for (const auto& c : columns)
    if (EqualNoCase(c.name, name)) return &c;
  return nullptr;
}

// Read pastes the name into its SQL text, since a table name cannot be a bound parameter, so
// blanks, quotes and semicolons must be refused here. "GL.GL_INTERFACE" is checked as "GL" and
// then "GL_INTERFACE"; "A..B", "A." and an empty name fail on an empty part.
bool IsPlainTableName(std::string_view table) {
  size_t parts = 0;
  size_t pos = 0;
  for (;;) {
    size_t dot = table.find('.', pos);
    std::string_view part = table.substr(pos, dot == std::string_view::npos ? table.npos : dot - pos);
    if (part.empty() || !(std::isalpha(static_cast<unsigned char>(part[0])) || part[0] == '_')) return false;
    for (char c : part)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#')) return false;
    // Up to three dotted parts pass; a fourth is refused.
    if (++parts > 3) return false;
    if (dot == std::string_view::npos) return true;
    pos = dot + 1;
  }
}

TableColumns TableColumns::Read(Connection& connection, std::string_view table) {
  const std::string action = "read the columns of " + std::string(table);
  if (!IsPlainTableName(table)) throw Error(action, "'" + std::string(table) + "' is not a table name");
  Statement statement(connection);
  // The condition is false for every row, so the server describes the columns without returning
  // data. Columns() is asked only after Prepare and Execute have gone through.
  statement.Prepare("SELECT * FROM " + std::string(table) + " WHERE 1=0");
  statement.Execute();
  TableColumns result;
  result.table_ = std::string(table);
  result.columns_ = statement.Columns();
  // A TableColumns returned by Read therefore has at least one column.
  if (result.columns_.empty()) throw Error(action, "the driver reported no columns");
  return result;
}

const ColumnInfo& TableColumns::Get(std::string_view name) const {
  if (const ColumnInfo* c = Find(name)) return *c;
  throw Error("find column " + std::string(name),
              "the table " + table_ + " has no column " + std::string(name));
}

// Reads the date first, then an optional time, and fails on anything left over. "03/15/2024 2:05
// PM" gives a=3, b=15, c=2024, so 2024-03-15, and then hour 2 becomes 14.
std::optional<sys::DateTime> ParseMdyDateTime(std::string_view text) {
  text = Trim(text);
  size_t pos = 0, digits = 0;
  int a = 0, b = 0, c = 0;
  if (!ReadNumber(text, &pos, 4, &a, &digits)) return std::nullopt;
  // Exactly four digits in the first part decide for year-month-day; otherwise the order is
  // month-day-year.
  const bool year_first = digits == 4;
  if (pos >= text.size() || std::string_view("-/.").find(text[pos]) == std::string_view::npos)
    return std::nullopt;
  const char separator = text[pos++];
  if (!ReadNumber(text, &pos, 2, &b, &digits)) return std::nullopt;
  // Both separators must be the same character, so "2024-03/15" is refused.
  if (pos >= text.size() || text[pos] != separator) return std::nullopt;
  ++pos;
  // The length allowed for the last part depends on the order: a day has one or two digits, a year
  // exactly four. "03/15/24" is refused rather than guessing a century.
  if (!ReadNumber(text, &pos, 4, &c, &digits) || (year_first ? digits > 2 : digits != 4)) return std::nullopt;
  int year = year_first ? a : c, month = year_first ? b : a, day = year_first ? c : b;
  if (!sys::Date::IsValidYmd(year, month, day)) return std::nullopt;
  sys::Date date = sys::Date::FromYmd(year, month, day);

  std::string_view rest = Trim(text.substr(pos));
  if (rest.empty()) return sys::DateTime(date);
  // The time must be set off from the date by white space, so "03/15/2024T10:00" is no date. From
  // here on the time is indexed within rest by p, not by pos.
  if (pos >= text.size() || !std::isspace(static_cast<unsigned char>(text[pos]))) return std::nullopt;
  size_t p = 0;
  int hour = 0, minute = 0, second = 0, millis = 0;
  if (!ReadNumber(rest, &p, 2, &hour, &digits) || p >= rest.size() || rest[p] != ':') return std::nullopt;
  ++p;
  if (!ReadNumber(rest, &p, 2, &minute, &digits) || digits != 2) return std::nullopt;
  if (p < rest.size() && rest[p] == ':') {
    ++p;
    if (!ReadNumber(rest, &p, 2, &second, &digits) || digits != 2) return std::nullopt;
    if (p < rest.size() && rest[p] == '.') {
      ++p;
      if (!ReadNumber(rest, &p, 3, &millis, &digits)) return std::nullopt;
      // The digits are a decimal fraction, so short ones are scaled up to milliseconds: ".5"
      // becomes 500 and ".05" becomes 50.
      for (size_t k = digits; k < 3; ++k) millis *= 10;
    }
  }
  std::string_view suffix = Trim(rest.substr(p));
  if (!suffix.empty()) {
    const bool pm = EqualNoCase(suffix, "PM");
    if (!pm && !EqualNoCase(suffix, "AM")) return std::nullopt;
    if (hour < 1 || hour > 12) return std::nullopt;
    // The remainder turns 12 into 0 before the afternoon is added: 12 AM is 0, 12 PM is 12 and 2
    // PM is 14.
    hour = hour % 12 + (pm ? 12 : 0);
  }
  // Checked after the AM/PM shift, so one test covers both the 12-hour and the 24-hour form.
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return sys::DateTime(date, hour, minute, second, millis);
}

Value ConvertText(const ColumnInfo& column, std::string_view text) {
  const ColumnKind kind = column.kind();
  // These kinds leave before trimming, so their blanks are kept and an empty text stays an empty
  // string instead of becoming Null.
  if (kind == ColumnKind::kText || kind == ColumnKind::kTime || kind == ColumnKind::kBinary ||
      kind == ColumnKind::kOther)
    return std::string(text);
  std::string_view t = Trim(text);
  if (t.empty()) return Null{};
  switch (kind) {
    case ColumnKind::kInteger: {
      auto n = detail::ParseInt(t);
      if (!n) NotConvertible(column, text, "integer value");
      return *n;
    }
    case ColumnKind::kDouble: {
      auto d = detail::ParseDouble(t);
      if (!d) NotConvertible(column, text, "floating point value");
      return *d;
    }
    case ColumnKind::kDecimal: {
      auto amount = sys::Currency::Parse(t);
      if (!amount) NotConvertible(column, text, "decimal value");
      return *amount;
    }
    case ColumnKind::kDate: {
      auto stamp = ParseMdyDateTime(t);
      if (!stamp) NotConvertible(column, text, "date");
      // A time in the text must still be well formed, but is dropped: "03/15/2024 14:05" gives
      // just the date.
      return stamp->date();
    }
    case ColumnKind::kTimestamp: {
      auto stamp = ParseMdyDateTime(t);
      if (!stamp) NotConvertible(column, text, "date and time");
      return *stamp;
    }
    default:
      return std::string(text);
  }
}

}  // namespace odbc
