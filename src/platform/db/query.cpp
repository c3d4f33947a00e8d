// Queries: SQL text, named parameters, fetched results and live single-table results.
#include "platform/db/query.h"

#include <regex>

#include <sqlite3.h>

#include "platform/db/result_cursor.h"
#include "platform/db/table.h"
#include "platform/db/table_cursor.h"

namespace db {

Query::Query(Connection& connection) : Dataset(connection) {}

// Once this destructor ends, virtual calls no longer reach Query's overrides, so an open result is
// closed here.
Query::~Query() { CloseIfOpen(); }

void Query::Clear() {
  CloseIfOpen();
  lines_.clear();
}

void Query::Add(std::string_view line) {
  CloseIfOpen();
  lines_.emplace_back(line);
}

void Query::SetSql(std::string_view sql) {
  Clear();
  lines_.emplace_back(sql);
}

// The separator is added only once there is text, so empty lines at the start vanish: "", "SELECT
// 1" gives "SELECT 1".
std::string Query::Sql() const {
  std::string sql;
  for (const auto& line : lines_) {
    if (!sql.empty()) sql += '\n';
    sql += line;
  }
  return sql;
}

// A name is stored without its colon and in upper case, so ":UserId" and "USERID" are one entry
// and the later value replaces the earlier. The date format is set on a copy, leaving the caller's
// value alone.
void Query::SetParam(std::string_view name, const Value& value) {
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  std::string upper = ToUpper(name);
  Value v = value;
  v.set_date_format(connection().GetDateFormat());
  for (auto& p : params_) {
    if (p.upper_name == upper) {
      p.value = v;
      return;
    }
  }
  params_.push_back({upper, v});
}

const Value* Query::FindParam(std::string_view name) const {
  std::string upper = ToUpper(name);
  for (const auto& p : params_)
    if (p.upper_name == upper) return &p.value;
  return nullptr;
}

Value Query::Param(std::string_view name) const {
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  const Value* v = FindParam(name);
  if (!v) throw Error("parameter :" + std::string(name) + " has no value");
  return *v;
}

// MakeCursor picks the kind of cursor from this flag, so an open result must not outlast a change
// of it.
void Query::SetLive(bool live) {
  CloseIfOpen();
  live_ = live;
}

// SQLite gives a name that occurs several times one index, so its value is bound once. Values set
// for names the SQL lacks are ignored; a name without a value raises.
void Query::BindAll(sqlite3_stmt* stmt, std::string_view sql) const {
  int count = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= count; ++i) {
    // The name comes with its prefix character, hence name + 1 below; a bare "?" has no name at
    // all and "?5" starts with "?".
    const char* name = sqlite3_bind_parameter_name(stmt, i);
    if (!name || name[0] == '?')
      throw Error("positional parameters are not supported [SQL: " +
                  std::string(sql.substr(0, sql.find('\n'))) + "]");
    const Value* v = FindParam(name + 1);
    if (!v) throw Error(std::string("parameter ") + name + " has no value");
    detail::Bind(stmt, i, ToStored(*v, ColumnDef{}, connection().GetDateFormat()));
  }
}

int64_t Query::ExecSQL() {
  CloseIfOpen();
  connection().BeforeWrite({});
  const std::string sql = Sql();
  return connection().RunKept(sql, [&](sqlite3_stmt* stmt) { BindAll(stmt, sql); });
}

// Live SQL of the simple form becomes a TableCursor; anything else is stepped to its end into
// packed rows, and the statement is finalized before the cursor is handed out.
std::unique_ptr<detail::Cursor> Query::MakeCursor() {
  const std::string sql = Sql();
  // Reset before anything can throw, so a failed open does not leave the query looking live from
  // the opening before.
  opened_live_ = false;
  live_table_.clear();
  if (live_) {
    // In the pattern below "." does not match a line break, so SQL built line by line must be put
    // on one line first.
    std::string flat = std::regex_replace(sql, std::regex(R"([\r\n\t]+)"), " ");
    static const std::regex kLive(
        R"re(^\s*SELECT\s+\*\s+FROM\s+("[^"]+"|[A-Za-z_][\w.]*)\s*(?:WHERE\s+(.*?))?\s*(?:ORDER\s+BY\s+([\w\s,."]+?))?\s*;?\s*$)re",
        std::regex::icase);
    // Groups are table, WHERE text and ORDER BY list: "SELECT * FROM EMP WHERE A = :P ORDER BY B;"
    // gives EMP, "A = :P" and "B". The WHERE group takes as little as it can, which leaves the
    // ORDER BY to the third group.
    std::smatch m;
    if (std::regex_match(flat, m, kLive)) {
      std::string table = m[1].str();
      if (table.size() > 1 && table.front() == '"') table = table.substr(1, table.size() - 2);
      table = StripTableExtension(table);
      auto info = connection().GetTableInfo(table);
      std::vector<int> order;
      if (m[3].matched) {
        std::string list = m[3].str();
        static const std::regex kName(R"re(\s*"?(\w+)"?(\s+ASC)?\s*)re", std::regex::icase);
        size_t start = 0;
        // Splits at commas: "B, C ASC" gives the columns B and C. For the last part comma is
        // list.size(), so start passes the end and the loop stops.
        while (start <= list.size()) {
          size_t comma = list.find(',', start);
          if (comma == std::string::npos) comma = list.size();
          std::smatch n;
          std::string part = list.substr(start, comma - start);
          int col = std::regex_match(part, n, kName) ? info->Find(n[1].str()) : -1;
          if (col < 0) {
            order.clear();
            break;
          }
          order.push_back(col);
          start = comma + 1;
        }
      }
      std::vector<detail::TableCursor::Param> params;
      for (const auto& p : params_) params.push_back({p.upper_name, p.value});
      auto cursor = std::make_unique<detail::TableCursor>(connection(), info, m[2].matched ? m[2].str() : "",
                                                          std::move(params), std::move(order));
      // Set only after the cursor is built, since its constructor may throw.
      opened_live_ = true;
      live_table_ = info->name;
      return cursor;
    }
  }

  const char* tail = nullptr;
  sqlite3_stmt* stmt = connection().Prepare(sql.c_str(), sql.size(), &tail);
  if (!stmt) throw Error("the query has no SQL");
  std::vector<ColumnDef> columns;
  detail::PackedRows rows(static_cast<size_t>(sqlite3_column_count(stmt)));
  try {
    BindAll(stmt, sql);
    int n = sqlite3_column_count(stmt);
    // Checked before the first step, so a statement such as an UPDATE is refused without having
    // run.
    if (n == 0)
      throw Error(
          "the statement gives no result; run it with ExecSQL [SQL: " + sql.substr(0, sql.find('\n')) + "]");
    for (int i = 0; i < n; ++i) {
      // SQLite has no declared type for an expression such as SUM(X); the null is passed on as an
      // empty type.
      const char* decl = sqlite3_column_decltype(stmt, i);
      columns.push_back(ColumnFromDeclType(sqlite3_column_name(stmt, i), decl ? decl : "", false, false));
    }
    while (detail::Step(stmt)) {
      for (int i = 0; i < n; ++i) {
        // The type is asked for each value, not once per column, because SQLite lets the rows of
        // one column differ in type.
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_NULL:
            rows.AddNull();
            break;
          case SQLITE_INTEGER:
            rows.AddInteger(sqlite3_column_int64(stmt, i));
            break;
          case SQLITE_FLOAT:
            rows.AddReal(sqlite3_column_double(stmt, i));
            break;
          default: {
            // The text is fetched before its byte count, as the fetch may convert the value and so
            // change its size.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            rows.AddText(
                std::string_view(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
          }
        }
      }
      rows.EndRow();
    }
  } catch (...) {
    connection().Finalize(stmt);
    throw;
  }
  connection().Finalize(stmt);
  return std::make_unique<detail::ResultCursor>(std::move(columns), std::move(rows));
}

}  // namespace db
