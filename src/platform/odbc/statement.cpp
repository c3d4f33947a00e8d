// Prepared statements: marker translation, parameter binding, fetching typed rows.
#include "platform/odbc/statement.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/odbc/connection.h"
#include "platform/odbc/handles.h"
#include "platform/odbc/text.h"
#include "platform/sys/codepage.h"
#include "platform/sys/format.h"

namespace odbc {
namespace {

using detail::Upper;

// Runs SQL over one ODBC statement handle. Prepare turns named markers into '?' and keeps one
// Param per marker, Bind only stores values, and Execute hands them to the driver and describes
// the result. Fetch copies a whole row into row_, which the getters convert by column name. The
// order is Prepare, Bind, Execute, then Fetch until it returns false; Execute may be repeated
// without a new Prepare. Fail turns a driver error on the handle into odbc::Error with its
// diagnostics.
constexpr SQLULEN kCurrencyPrecision = 19;
// Together with the precision this gives DECIMAL(19,4): 15 digits before the point and four after.
constexpr SQLSMALLINT kCurrencyScale = 4;

SQLHSTMT Stmt(void* h) { return static_cast<SQLHSTMT>(h); }

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// One pass that copies the text and replaces markers: "a = :p AND b = ?" gives "a = ? AND b = ?"
// with names {"P", ""}. A colon before a digit, as in 12:30, is copied as it stands.
TranslatedSql TranslateMarkers(std::string_view sql) {
  TranslatedSql out;
  size_t i = 0;
  // Copies through the end mark, or to the end of the text when the mark is missing, so an
  // unclosed quote or comment cannot run past the input.
  auto copy_until = [&](std::string_view end) {
    size_t stop = sql.find(end, i);
    stop = stop == std::string_view::npos ? sql.size() : stop + end.size();
    out.sql.append(sql.substr(i, stop - i));
    i = stop;
  };
  while (i < sql.size()) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      // A doubled quote inside is two quoted pieces back to back, which this reads the same way.
      out.sql += c;
      ++i;
      copy_until(std::string_view(&c, 1));
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      copy_until("\n");
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      out.sql += "/*";
      i += 2;
      copy_until("*/");
    } else if (c == '?') {
      out.names.emplace_back();
      out.sql += '?';
      ++i;
    } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
      out.sql += "::";
      // Both colons are consumed at once; otherwise the second one in "x::date" would start a
      // marker named DATE.
      i += 2;
    } else if (c == ':' && i + 1 < sql.size() && IsNameStart(sql[i + 1])) {
      size_t end = i + 1;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      out.names.push_back(Upper(sql.substr(i + 1, end - i - 1)));
      out.sql += '?';
      i = end;
    } else {
      out.sql += c;
      ++i;
    }
  }
  return out;
}

// One marker position with its value. The driver is given the addresses of these members, so
// params_ must not be resized between BindAll and SQLExecute.
struct Statement::Param {
  std::string name;
  Value value;
  bool bound = false;
  // Buffers the driver reads at execution; they live as long as the binding.
  std::string bytes;
  int64_t integer = 0;
  double number = 0;
  SQL_DATE_STRUCT date{};
  SQL_TIMESTAMP_STRUCT stamp{};
  SQLLEN indicator = 0;
};

Statement::Statement(Connection& connection) : connection_(connection) {
  if (!connection.IsConnected()) throw Error("prepare", "not connected");
  SQLHSTMT h = SQL_NULL_HSTMT;
  // No statement handle exists yet when the allocation fails, so the diagnostics are read from the
  // connection handle.
  detail::Check(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connection.handle()), &h),
                SQL_HANDLE_DBC, connection.handle(), "prepare", connection.secret());
  stmt_ = h;
}

Statement::~Statement() {
  if (stmt_ != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, Stmt(stmt_));
}

// ODBC drops a handle's diagnostics at the next call on it, so make no other call on stmt_ between
// the failing one and this. The action often quotes the SQL and is therefore masked too.
void Statement::Fail(const std::string& action) {
  connection_.NoteStatementFailure();
  auto records = detail::Diagnostics(SQL_HANDLE_STMT, stmt_, connection_.secret());
  throw Error(detail::Mask(action, connection_.secret()), std::move(records));
}

void Statement::Close() {
  // SQL_CLOSE discards the open cursor and its unread rows but keeps the prepared statement; with
  // no cursor open it does nothing.
  SQLFreeStmt(Stmt(stmt_), SQL_CLOSE);
  has_result_ = false;
  on_row_ = false;
  row_.clear();
}

void Statement::Prepare(std::string_view sql) {
  Close();
  // Detach the driver from the old Param buffers before params_.clear() frees them.
  SQLFreeStmt(Stmt(stmt_), SQL_RESET_PARAMS);
  // Stays false until the driver accepts the new text, so after a failed Prepare an Execute is
  // refused instead of running the former statement.
  prepared_ = false;
  columns_.clear();
  params_.clear();
  rows_affected_ = 0;
  first_line_ = detail::FirstLine(sql);
  TranslatedSql translated = TranslateMarkers(sql);
  SQLRETURN rc = SQLPrepare(Stmt(stmt_), reinterpret_cast<SQLCHAR*>(translated.sql.data()),
                            static_cast<SQLINTEGER>(translated.sql.size()));
  if (!SQL_SUCCEEDED(rc)) Fail("prepare: " + first_line_);
  params_.resize(translated.names.size());
  for (size_t i = 0; i < params_.size(); ++i) params_[i].name = std::move(translated.names[i]);
  prepared_ = true;
}

int Statement::ParameterCount() const { return static_cast<int>(params_.size()); }

std::vector<std::string> Statement::ParameterNames() const {
  std::vector<std::string> names;
  for (const auto& p : params_) names.push_back(p.name);
  return names;
}

void Statement::Bind(int index, const Value& value) {
  if (index < 1 || index > ParameterCount())
    throw Error("bind: " + first_line_, "there is no parameter " + std::to_string(index));
  // The value is only stored here; its conversion for the driver waits for BindAll.
  params_[static_cast<size_t>(index - 1)].value = value;
  params_[static_cast<size_t>(index - 1)].bound = true;
}

void Statement::Bind(std::string_view name, const Value& value) {
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  const std::string key = Upper(name);
  bool found = false;
  for (auto& p : params_) {
    // Positions made by '?' have an empty name, so without the key test an empty name or a lone
    // ":" would match them all. The loop runs on after a match because a name may stand at several
    // positions.
    if (!key.empty() && p.name == key) {
      p.value = value;
      p.bound = true;
      found = true;
    }
  }
  if (!found) throw Error("bind: " + first_line_, "the statement has no parameter :" + std::string(name));
}

void Statement::ClearBindings() {
  for (auto& p : params_) {
    p.value = Value();
    p.bound = false;
  }
}

// Binds afresh at each Execute, because a new value can change the type, the size and the address
// of the buffer.
void Statement::BindAll() {
  SQLHSTMT h = Stmt(stmt_);
  SQLFreeStmt(h, SQL_RESET_PARAMS);
  for (size_t i = 0; i < params_.size(); ++i) {
    Param& p = params_[i];
    // A value bound as NULL counts as bound; only a position never set, or cleared since, is
    // refused.
    if (!p.bound) {
      throw Error("execute: " + first_line_, "parameter " + std::to_string(i + 1) +
                                                 (p.name.empty() ? "" : " (:" + p.name + ")") +
                                                 " has no value");
    }
    SQLSMALLINT c_type = SQL_C_CHAR;
    SQLSMALLINT sql_type = SQL_VARCHAR;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = nullptr;
    SQLLEN buffer_length = 0;
    p.indicator = 0;
    const Value& v = p.value;
    if (v.IsNull()) {
      // NULL goes out as VARCHAR with no data pointer. The size is 1 because drivers may refuse a
      // zero column size.
      size = 1;
      p.indicator = SQL_NULL_DATA;
    } else if (v.Is<std::string>()) {
      // UTF-16 (SQLWCHAR is two bytes under unixODBC) keeps every character whatever the
      // driver's client code page is.
      p.bytes = sys::Utf8ToUtf16Le(v.As<std::string>(), false);
      c_type = SQL_C_WCHAR;
      sql_type = SQL_WVARCHAR;
      // The column size counts UTF-16 units while the buffer length counts bytes: "abc" has size 3
      // and length 6. Empty text gets size 1 but indicator 0, which keeps it distinct from NULL.
      size = std::max<SQLULEN>(1, p.bytes.size() / 2);
      data = p.bytes.data();
      buffer_length = static_cast<SQLLEN>(p.bytes.size());
      p.indicator = buffer_length;
    } else if (v.Is<int64_t>()) {
      p.integer = v.As<int64_t>();
      c_type = SQL_C_SBIGINT;
      sql_type = SQL_BIGINT;
      size = 19;
      data = &p.integer;
    } else if (v.Is<double>()) {
      p.number = v.As<double>();
      c_type = SQL_C_DOUBLE;
      sql_type = SQL_DOUBLE;
      size = 15;
      data = &p.number;
    } else if (v.Is<sys::Currency>()) {
      // Decimal text keeps the four places exactly; no binary floating point on the way.
      p.bytes = v.As<sys::Currency>().ToPlainString();
      sql_type = SQL_DECIMAL;
      size = kCurrencyPrecision;
      digits = kCurrencyScale;
      data = p.bytes.data();
      buffer_length = static_cast<SQLLEN>(p.bytes.size());
      p.indicator = buffer_length;
    } else if (v.Is<sys::Date>()) {
      sys::YearMonthDay ymd = v.As<sys::Date>().Ymd();
      p.date = {static_cast<SQLSMALLINT>(ymd.year), static_cast<SQLUSMALLINT>(ymd.month),
                static_cast<SQLUSMALLINT>(ymd.day)};
      c_type = SQL_C_TYPE_DATE;
      sql_type = SQL_TYPE_DATE;
      // Length of yyyy-mm-dd.
      size = 10;
      data = &p.date;
    } else {
      // DateTime is the one kind left after the tests above.
      const sys::DateTime& t = v.As<sys::DateTime>();
      sys::YearMonthDay ymd = t.date().Ymd();
      // The ODBC fraction is in nanoseconds, so 250 ms becomes 250000000.
      p.stamp = {static_cast<SQLSMALLINT>(ymd.year),
                 static_cast<SQLUSMALLINT>(ymd.month),
                 static_cast<SQLUSMALLINT>(ymd.day),
                 static_cast<SQLUSMALLINT>(t.Hour()),
                 static_cast<SQLUSMALLINT>(t.Minute()),
                 static_cast<SQLUSMALLINT>(t.Second()),
                 static_cast<SQLUINTEGER>(t.Millisecond()) * 1000000u};
      c_type = SQL_C_TYPE_TIMESTAMP;
      sql_type = SQL_TYPE_TIMESTAMP;
      // Length of yyyy-mm-dd hh:mm:ss.fff: 19 characters, the point and the three digits declared
      // below.
      size = 23;
      digits = 3;
      data = &p.stamp;
    }
    // The driver keeps the addresses of the data and the indicator and reads them only in
    // SQLExecute, so both must lie in the Param and not in locals.
    SQLRETURN rc = SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, c_type, sql_type,
                                    size, digits, data, buffer_length, &p.indicator);
    if (!SQL_SUCCEEDED(rc)) Fail("bind: " + first_line_);
  }
}

void Statement::Execute() {
  if (!prepared_) throw Error("execute", "no statement is prepared");
  // A cursor still open from the last run would make the driver refuse to execute again.
  Close();
  BindAll();
  SQLRETURN rc = SQLExecute(Stmt(stmt_));
  // ODBC 3 reports SQL_NO_DATA for an UPDATE or DELETE that matched no row; that is a success with
  // zero rows.
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) Fail("execute: " + first_line_);
  SQLLEN count = 0;
  // Drivers give -1 when the count is unknown, which becomes 0 here.
  rows_affected_ = SQL_SUCCEEDED(SQLRowCount(Stmt(stmt_), &count)) && count > 0 ? count : 0;
  DescribeResult();
}

void Statement::DescribeResult() {
  SQLSMALLINT count = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(Stmt(stmt_), &count))) Fail("execute: " + first_line_);
  // A statement without result columns, such as an INSERT, leaves this false, and Fetch then
  // throws.
  has_result_ = count > 0;
  columns_.clear();
  for (SQLSMALLINT i = 1; i <= count; ++i) {
    char name[512] = {};
    SQLSMALLINT name_length = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    SQLRETURN rc = SQLDescribeCol(Stmt(stmt_), static_cast<SQLUSMALLINT>(i), reinterpret_cast<SQLCHAR*>(name),
                                  sizeof name, &name_length, &type, &size, &digits, &nullable);
    if (!SQL_SUCCEEDED(rc)) Fail("describe: " + first_line_);
    // Only a definite SQL_NO_NULLS makes the column not nullable; an unknown answer counts as
    // nullable.
    columns_.push_back({name, type, size, digits, nullable != SQL_NO_NULLS});
  }
}

// Reads one column of the row SQLFetch stands on. Numbers and dates take a single call into a
// fixed buffer; the other kinds loop until the value is complete.
Value Statement::ReadColumn(int index, const ColumnInfo& column) {
  SQLHSTMT h = Stmt(stmt_);
  auto column_no = static_cast<SQLUSMALLINT>(index);
  SQLLEN indicator = 0;
  auto check = [&](SQLRETURN rc) {
    if (!SQL_SUCCEEDED(rc)) Fail("read column " + column.name + ": " + first_line_);
  };
  switch (column.kind()) {
    case ColumnKind::kInteger: {
      SQLBIGINT n = 0;
      check(SQLGetData(h, column_no, SQL_C_SBIGINT, &n, sizeof n, &indicator));
      // Test the indicator before using the buffer: for NULL the driver puts no value there.
      if (indicator == SQL_NULL_DATA) return Null{};
      return static_cast<int64_t>(n);
    }
    case ColumnKind::kDouble: {
      double d = 0;
      check(SQLGetData(h, column_no, SQL_C_DOUBLE, &d, sizeof d, &indicator));
      if (indicator == SQL_NULL_DATA) return Null{};
      return d;
    }
    case ColumnKind::kDate: {
      SQL_DATE_STRUCT d{};
      check(SQLGetData(h, column_no, SQL_C_TYPE_DATE, &d, sizeof d, &indicator));
      if (indicator == SQL_NULL_DATA) return Null{};
      return sys::Date::FromYmd(d.year, d.month, d.day);
    }
    case ColumnKind::kTimestamp: {
      SQL_TIMESTAMP_STRUCT t{};
      check(SQLGetData(h, column_no, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator));
      if (indicator == SQL_NULL_DATA) return Null{};
      // Nanoseconds are cut to whole milliseconds: 123456789 gives 123.
      return sys::DateTime(sys::Date::FromYmd(t.year, t.month, t.day), t.hour, t.minute, t.second,
                           static_cast<int>(t.fraction / 1000000u));
    }
    default:
      break;
  }
  // Everything else is read in pieces: text as UTF-16, binary as bytes, decimals as digits.
  const bool wide = column.kind() != ColumnKind::kBinary && column.kind() != ColumnKind::kDecimal;
  const SQLSMALLINT c_type =
      column.kind() == ColumnKind::kBinary ? SQL_C_BINARY : (wide ? SQL_C_WCHAR : SQL_C_CHAR);
  // For character types the driver ends each piece with a terminator inside the buffer, and those
  // bytes are not data.
  const size_t terminator = column.kind() == ColumnKind::kBinary ? 0 : (wide ? 2 : 1);
  std::string bytes;
  char buffer[4096];
  // A text of 3000 UTF-16 units has 6000 bytes: the first call reports 6000 and yields 4094, the
  // second reports the remaining 1906 and ends the loop.
  for (;;) {
    SQLRETURN rc = SQLGetData(h, column_no, c_type, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    check(rc);
    if (indicator == SQL_NULL_DATA) return Null{};
    size_t available = sizeof buffer - terminator;
    // The indicator tells the bytes left before this call, not the bytes delivered, so a larger
    // number or SQL_NO_TOTAL means the buffer was filled and more may follow.
    if (indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) <= available) {
      bytes.append(buffer, static_cast<size_t>(indicator));
      break;
    }
    // An even count keeps a UTF-16 unit whole. Conversion waits for the joined bytes, so a
    // surrogate pair may span two pieces.
    bytes.append(buffer, wide ? available & ~size_t{1} : available);
  }
  if (column.kind() == ColumnKind::kDecimal) {
    auto amount = sys::Currency::Parse(bytes);
    size_t point = bytes.find('.');
    // Up to four decimals become a Currency, as with 12.50. A value like 0.12345, or one Parse
    // refuses, stays text so that no digit is lost.
    if (amount && (point == std::string::npos || bytes.size() - point - 1 <= 4)) return *amount;
    return bytes;
  }
  return wide ? sys::Utf16LeToUtf8(bytes) : bytes;
}

bool Statement::Fetch() {
  if (!has_result_) throw Error("fetch: " + first_line_, "the statement returned no result");
  SQLRETURN rc = SQLFetch(Stmt(stmt_));
  if (rc == SQL_NO_DATA) {
    on_row_ = false;
    row_.clear();
    return false;
  }
  if (!SQL_SUCCEEDED(rc)) Fail("fetch: " + first_line_);
  row_.clear();
  // Columns are read once and in ascending order, which many drivers require of SQLGetData. The
  // getters use the copy and may be called in any order, repeatedly.
  for (size_t i = 0; i < columns_.size(); ++i)
    row_.push_back(ReadColumn(static_cast<int>(i + 1), columns_[i]));
  on_row_ = true;
  return true;
}

size_t Statement::ColumnIndex(std::string_view column) const {
  // Comes first because row_ is empty before the first Fetch and after the last row.
  if (!on_row_) throw Error("read column " + std::string(column), "there is no current row");
  const ColumnInfo* info = FindColumn(columns_, column);
  if (info == nullptr) throw Error("read column " + std::string(column), "the result has no such column");
  // row_ has the order of columns_, so the position of the found entry also indexes the value.
  return static_cast<size_t>(info - columns_.data());
}

bool Statement::IsNull(std::string_view column) const { return row_[ColumnIndex(column)].IsNull(); }

// The reference points into row_ and is invalid after the next Fetch, Execute or Prepare.
const Value& Statement::Get(std::string_view column) const { return row_[ColumnIndex(column)]; }

std::string Statement::GetText(std::string_view column) const { return Get(column).ToText(); }

namespace {

[[noreturn]] void NotA(std::string_view column, const Value& v, const char* what) {
  throw Error("read column " + std::string(column), "'" + sys::CutForMessage(v.ToText()) + "' is not " + what);
}

}  // namespace

int64_t Statement::GetInt(std::string_view column) const {
  const Value& v = Get(column);
  if (v.IsNull()) return 0;
  if (v.Is<int64_t>()) return v.As<int64_t>();
  // Accepts 3.0 but not 3.5. The bound lies just under 2^63, beyond which the cast is undefined;
  // it also stops infinity, while NaN fails the comparison with itself.
  if (v.Is<double>() && std::trunc(v.As<double>()) == v.As<double>() && std::abs(v.As<double>()) < 9.2e18)
    return static_cast<int64_t>(v.As<double>());
  // Raw counts fractions of a unit, so only an amount without a remainder is whole: 12.00 gives
  // 12, 12.50 is refused.
  if (v.Is<sys::Currency>() && v.As<sys::Currency>().Raw() % sys::Currency::kScale == 0)
    return v.As<sys::Currency>().Raw() / sys::Currency::kScale;
  if (v.Is<std::string>())
    if (auto n = detail::ParseInt(v.As<std::string>())) return *n;
  NotA(column, v, "a whole number");
}

double Statement::GetDouble(std::string_view column) const {
  const Value& v = Get(column);
  if (v.IsNull()) return 0;
  if (v.Is<double>()) return v.As<double>();
  // Integers beyond 2^53 may be rounded.
  if (v.Is<int64_t>()) return static_cast<double>(v.As<int64_t>());
  if (v.Is<sys::Currency>()) return v.As<sys::Currency>().ToDouble();
  if (v.Is<std::string>())
    if (auto d = detail::ParseDouble(v.As<std::string>())) return *d;
  NotA(column, v, "a number");
}

sys::Currency Statement::GetCurrency(std::string_view column) const {
  const Value& v = Get(column);
  if (v.IsNull()) return sys::Currency();
  if (v.Is<sys::Currency>()) return v.As<sys::Currency>();
  if (v.Is<int64_t>()) return sys::Currency::FromUnits(v.As<int64_t>());
  // An amount too large for Currency raises std::out_of_range; catching it leads to NotA, so the
  // caller gets an error that names the column.
  try {
    if (v.Is<double>()) return sys::Currency::FromDouble(v.As<double>());
    if (v.Is<std::string>()) {
      if (auto c = sys::Currency::Parse(v.As<std::string>())) return *c;
      // Text that Parse refuses gets a second chance as a double, which admits exponents such as
      // 1.5e2. If it is no number either, GetDouble throws its own error.
      return sys::Currency::FromDouble(GetDouble(column));
    }
  } catch (const std::out_of_range&) {
  }
  NotA(column, v, "an amount");
}

std::optional<sys::Date> Statement::GetDate(std::string_view column) const {
  const Value& v = Get(column);
  if (v.IsNull()) return std::nullopt;
  if (v.Is<sys::Date>()) return v.As<sys::Date>();
  // The time of day is dropped.
  if (v.Is<sys::DateTime>()) return v.As<sys::DateTime>().date();
  if (v.Is<std::string>())
    if (auto d = sys::Date::FromIso(detail::Trim(v.As<std::string>()))) return d;
  NotA(column, v, "a date");
}

std::optional<sys::DateTime> Statement::GetDateTime(std::string_view column) const {
  const Value& v = Get(column);
  if (v.IsNull()) return std::nullopt;
  if (v.Is<sys::DateTime>()) return v.As<sys::DateTime>();
  if (v.Is<sys::Date>()) return sys::DateTime(v.As<sys::Date>());
  if (v.Is<std::string>())
    if (auto t = sys::DateTime::FromIso(detail::Trim(v.As<std::string>()))) return t;
  NotA(column, v, "a date and time");
}

}  // namespace odbc
