// Opening payroll databases, transactions, cached statements and table schemas.
#include "platform/db/connection.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

// The system library is built with the pre-update hook; its declaration is behind this switch.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "platform/db/dataset.h"

namespace db {
namespace {

// Connections with held writes: a statement's first step looks its connection up here. The count lets
// every other step pass with one load.
std::mutex holding_mutex;
std::vector<Connection*> holding;
std::atomic<int> holding_count{0};

// SQLite's memory statistics take a global mutex on every allocation; nothing here reads them. Set before
// SQLite first starts (later it answers SQLITE_MISUSE and keeps its default).
void ConfigureSqlite() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

void ListHolding(Connection* connection, bool on) {
  std::lock_guard lock(holding_mutex);
  auto it = std::find(holding.begin(), holding.end(), connection);
  if (on && it == holding.end()) {
    holding.push_back(connection);
    ++holding_count;
  } else if (!on && it != holding.end()) {
    holding.erase(it);
    --holding_count;
  }
}

}  // namespace

namespace detail {

namespace {

bool IdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
}

// A table a statement names after FROM (with its comma list), JOIN, INTO or UPDATE, quotes taken off,
// and the alias it gives it.
struct NamedTable {
  std::string name;
  std::string alias;
};

std::vector<NamedTable> NamedTables(std::string_view sql) {
  std::string upper(sql);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<NamedTable> tables;
  const auto skip_blanks = [&](size_t& i) {
    while (i < upper.size() && std::isspace(static_cast<unsigned char>(upper[i])) != 0) ++i;
  };
  const auto word_at = [&](size_t& i) {
    std::string word;
    if (i < upper.size() && (upper[i] == '"' || upper[i] == '[' || upper[i] == '`')) {
      const char close = upper[i] == '[' ? ']' : upper[i];
      const size_t end = upper.find(close, i + 1);
      if (end == std::string::npos) return word;
      word = upper.substr(i + 1, end - i - 1);
      i = end + 1;
      return word;
    }
    while (i < upper.size() && IdentifierChar(upper[i])) word += upper[i++];
    return word;
  };
  static const std::vector<std::string_view> kNotAlias = {"WHERE", "GROUP", "ORDER", "JOIN",  "LEFT", "INNER",
                                                          "CROSS", "ON",    "LIMIT", "UNION", "SET",  "AS"};
  for (const std::string_view keyword : {"FROM", "JOIN", "INTO", "UPDATE"}) {
    for (size_t at = upper.find(keyword); at != std::string::npos; at = upper.find(keyword, at + 1)) {
      const size_t end = at + keyword.size();
      if ((at > 0 && IdentifierChar(upper[at - 1])) || (end < upper.size() && IdentifierChar(upper[end])))
        continue;
      size_t i = end;
      for (;;) {
        skip_blanks(i);
        NamedTable table{word_at(i), {}};
        if (table.name.empty()) break;
        if (const size_t dot = table.name.find('.'); dot != std::string::npos) table.name.erase(0, dot + 1);
        skip_blanks(i);
        size_t next = i;
        std::string word = word_at(next);
        if (word == "AS") {
          skip_blanks(next);
          word = word_at(next);
        }
        if (!word.empty() && std::find(kNotAlias.begin(), kNotAlias.end(), word) == kNotAlias.end()) {
          table.alias = word;
          i = next;
          skip_blanks(i);
        }
        tables.push_back(std::move(table));
        if (keyword != "FROM" || i >= upper.size() || upper[i] != ',') break;
        ++i;
      }
    }
  }
  return tables;
}

// Whether the table exists on the connection and lacks the column.
bool TableLacks(sqlite3* db, const std::string& table, std::string_view column) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT UPPER(name) FROM pragma_table_info(?)", -1, &stmt, nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(stmt, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  std::string wanted(column);
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool exists = false;
  bool has = false;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    exists = true;
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (name != nullptr && wanted == name) has = true;
  }
  sqlite3_finalize(stmt);
  return exists && !has;
}

// A statement naming a column its table lacks: SQLite's "table T has no column named X" of an insert,
// or its "no such column: [Q.]X", which names no table: the qualifier's table or else the first table
// of the statement that lacks X. Other texts (an alias or expression that is wrong) stay the engine's.
void ThrowIfMissingColumn(sqlite3* db, std::string_view message, std::string_view sql) {
  constexpr std::string_view kInsert = " has no column named ";
  if (message.starts_with("table ") && message.find(kInsert) != std::string_view::npos) {
    const size_t at = message.find(kInsert);
    throw MissingColumnError(std::string(message.substr(6, at - 6)),
                             std::string(message.substr(at + kInsert.size())));
  }
  constexpr std::string_view kNoSuchColumn = "no such column: ";
  if (db == nullptr || !message.starts_with(kNoSuchColumn)) return;
  std::string column(message.substr(kNoSuchColumn.size()));
  std::string qualifier;
  if (const size_t dot = column.rfind('.'); dot != std::string::npos) {
    qualifier = column.substr(0, dot);
    for (char& c : qualifier) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    column.erase(0, dot + 1);
  }
  for (const NamedTable& table : NamedTables(sql)) {
    if (!qualifier.empty() && qualifier != table.name && qualifier != table.alias) continue;
    if (TableLacks(db, table.name, column)) throw MissingColumnError(table.name, column);
  }
}

// The table a statement writes (or else reads first): what a busy database keeps it from.
std::string StatementTable(std::string_view sql) {
  std::string upper(sql);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string_view keyword : {"INTO ", "UPDATE ", "FROM "}) {
    const size_t at = upper.find(keyword);
    if (at == std::string::npos) continue;
    // Read as the first table after FROM, whatever keyword named it.
    const std::vector<NamedTable> tables = NamedTables("FROM " + std::string(sql.substr(at + keyword.size())));
    if (!tables.empty()) return tables.front().name;
  }
  return {};
}

void ThrowIfBusy(int code, std::string_view sql) {
  if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) throw BusyError(StatementTable(sql));
}

}  // namespace

void ThrowEngineError(sqlite3* db, std::string_view sql) {
  std::string message = db ? sqlite3_errmsg(db) : "database is not connected";
  if (db != nullptr) ThrowIfBusy(sqlite3_extended_errcode(db), sql);
  ThrowIfMissingColumn(db, message, sql);
  size_t b = sql.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) b = sql.size();
  std::string first(sql.substr(b, sql.find('\n', b) - b));
  while (!first.empty() && (first.back() == '\r' || first.back() == ' ')) first.pop_back();
  if (!first.empty()) message += " [SQL: " + first + "]";
  throw Error(message);
}

void BindKept(sqlite3_stmt* stmt, int index, const Stored& value) {
  const auto* text = std::get_if<std::string>(&value);
  if (text == nullptr) return Bind(stmt, index, value);
  if (sqlite3_bind_text(stmt, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC) != SQLITE_OK)
    ThrowEngineError(sqlite3_db_handle(stmt), sqlite3_sql(stmt));
}

void Bind(sqlite3_stmt* stmt, int index, const Stored& value) {
  int rc = SQLITE_OK;
  switch (value.index()) {
    case 0:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case 1:
      rc = sqlite3_bind_int64(stmt, index, std::get<int64_t>(value));
      break;
    case 2:
      rc = sqlite3_bind_double(stmt, index, std::get<double>(value));
      break;
    default: {
      const std::string& s = std::get<std::string>(value);
      rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
  }
  if (rc != SQLITE_OK) ThrowEngineError(sqlite3_db_handle(stmt), sqlite3_sql(stmt));
}

Stored ReadColumn(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
      return Stored();
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
    }
  }
}

void ReadColumnInto(sqlite3_stmt* stmt, int column, Stored& into) {
  auto* text_in_place = std::get_if<std::string>(&into);
  if (text_in_place == nullptr || sqlite3_column_type(stmt, column) != SQLITE_TEXT) {
    into = ReadColumn(stmt, column);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  text_in_place->assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

StatementUse::~StatementUse() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

bool Step(sqlite3_stmt* stmt) {
  if (holding_count.load(std::memory_order_relaxed) > 0 && sqlite3_stmt_busy(stmt) == 0)
    Connection::BeforeFirstStep(stmt);
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3* db = sqlite3_db_handle(stmt);
  std::string sql = sqlite3_sql(stmt) ? sqlite3_sql(stmt) : "";
  std::string message = sqlite3_errmsg(db);
  // The code of the step, not of the reset, which reports it again in legacy mode only.
  const int code = sqlite3_extended_errcode(db);
  sqlite3_reset(stmt);
  ThrowIfBusy(code, sql);
  ThrowIfMissingColumn(db, message, sql);
  std::string first = sql.substr(0, sql.find('\n'));
  throw Error(message + (first.empty() ? "" : " [SQL: " + first + "]"));
}

}  // namespace detail

int TableInfo::Find(std::string_view column) const {
  auto it = by_upper_name.find(ToUpper(column));
  return it == by_upper_name.end() ? -1 : it->second;
}

Connection::~Connection() { Disconnect(); }

void Connection::SetConnectPath(std::string path) {
  if (IsConnected() && path != connect_path_) Disconnect();
  connect_path_ = std::move(path);
}

void Connection::Connect() {
  if (IsConnected()) return;
  namespace fs = std::filesystem;
  if (connect_path_.empty()) throw Error("no database path given");
  std::error_code ec;
  fs::path path(connect_path_);
  auto status = fs::status(path, ec);
  if (fs::is_directory(status)) {
    file_ = path / "payroll.db";
    dictionary_ = false;
    if (!fs::is_regular_file(file_, ec)) throw Error("database not found: " + file_.string());
  } else if (fs::is_regular_file(status)) {
    file_ = path;
    dictionary_ = true;
  } else {
    throw Error("database not found: " + connect_path_);
  }
  sqlite3* db = nullptr;
  ConfigureSqlite();
  int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw Error("cannot open database " + file_.string() + ": " + message);
  }
  db_ = db;
  sqlite3_busy_timeout(db_, 10000);
  sqlite3_extended_result_codes(db_, 1);
  // A pre-update hook also keeps DELETE without WHERE row by row, so no change goes unseen.
  sqlite3_preupdate_hook(db_, &Connection::RowChanging, this);
  sqlite3_rollback_hook(db_, &Connection::RolledBack, this);
  sqlite3_commit_hook(db_, &Connection::Committing, this);
  sqlite3_set_authorizer(db_, &Connection::Authorize, this);
  // What was read through an earlier handle is not known to be current: its data version is not this one's.
  everything_changed_ = ++changes_;
  try {
    // A page cache large enough for a company's work tables; the default 2 MB makes every seek a read.
    // The temp schema (a build's copies of its work rows) has a cache of its own.
    ExecScript("PRAGMA journal_mode=WAL; PRAGMA cache_size=-65536; PRAGMA temp.cache_size=-65536");
  } catch (const Error& e) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw Error("cannot open database " + file_.string() + ": " + e.what());
  }
}

void Connection::Disconnect() {
  std::vector<Dataset*> open(open_datasets_.begin(), open_datasets_.end());
  for (Dataset* d : open) d->Close();
  open_datasets_.clear();
  // Whatever is still held lives in temp tables, which go with the handle.
  held_.clear();
  ListHolding(this, false);
  ClearCaches();
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void Connection::RowChanging(void* self, sqlite3*, int, const char*, const char* table, long long,
                             long long) {
  auto* c = static_cast<Connection*>(self);
  c->table_changed_[table] = ++c->changes_;
}

void Connection::RolledBack(void* self) {
  auto* c = static_cast<Connection*>(self);
  c->everything_changed_ = ++c->changes_;
  c->holds_write_lock_ = c->temp_work_ = false;
  c->ForgetVersion();
}

int Connection::Committing(void* self) {
  auto* c = static_cast<Connection*>(self);
  c->holds_write_lock_ = c->temp_work_ = false;
  c->ForgetVersion();
  return 0;
}

// Sees a rollback to a savepoint or a schema change as it is prepared; such statements run at once.
int Connection::Authorize(void* self, int action, const char* first, const char* second, const char*,
                          const char*) {
  auto* c = static_cast<Connection*>(self);
  if (Reach* reach = c->noting_) {
    const auto touches = [reach](const char* table) {
      if (table && std::none_of(reach->tables.begin(), reach->tables.end(),
                                [table](const std::string& t) { return SameName(t, table); }))
        reach->tables.push_back(ToUpper(table));
    };
    switch (action) {
      case SQLITE_READ:
      case SQLITE_UPDATE:
      case SQLITE_DELETE:
      case SQLITE_DROP_TABLE:
      case SQLITE_DROP_TEMP_TABLE:
        touches(first);
        break;
      case SQLITE_ALTER_TABLE:
      case SQLITE_CREATE_INDEX:
      case SQLITE_CREATE_TEMP_INDEX:
      case SQLITE_DROP_INDEX:
      case SQLITE_DROP_TEMP_INDEX:
        touches(second);
        break;
      case SQLITE_PRAGMA: {
        // The pragmas the layer asks before moves read no table's rows.
        static constexpr std::string_view kHarmless[] = {"data_version", "schema_version", "table_info",
                                                         "index_list",   "index_info",     "journal_mode",
                                                         "cache_size",   "index_xinfo"};
        const std::string_view name = first ? first : "";
        if (std::none_of(std::begin(kHarmless), std::end(kHarmless),
                         [name](std::string_view h) { return SameName(h, name); }))
          reach->all = true;
        break;
      }
      case SQLITE_TRANSACTION:
      case SQLITE_SAVEPOINT:
      case SQLITE_ATTACH:
      case SQLITE_DETACH:
      case SQLITE_ANALYZE:
      case SQLITE_REINDEX:
        reach->all = true;
        break;
      default:
        break;
    }
  }
  switch (action) {
    case SQLITE_SAVEPOINT:
      if (first && std::string_view(first) == "ROLLBACK") c->everything_changed_ = ++c->changes_;
      break;
    case SQLITE_DROP_TABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
      c->everything_changed_ = ++c->changes_;
      break;
    default:
      break;
  }
  return SQLITE_OK;
}

uint64_t Connection::ChangeStamp(const std::string& table) const {
  auto it = table_changed_.find(table);
  const uint64_t own = it == table_changed_.end() ? 0 : it->second;
  return std::max(own, everything_changed_);
}

int64_t Connection::DataVersion() {
  // Inside a transaction begun here no other connection's commit can show until it ends: none can commit
  // while this one holds the write lock, and the pragma itself opens a deferred transaction's read
  // snapshot, which holds to its end.
  if (version_known_ && InTransaction()) return data_version_;
  sqlite3_stmt* stmt = CachedStatement("PRAGMA data_version");
  detail::StatementUse use(stmt);
  detail::Step(stmt);
  data_version_ = sqlite3_column_int64(stmt, 0);
  if ((holds_write_lock_ || temp_work_) && InTransaction()) {
    version_known_ = true;
  } else {
    ForgetVersion();
  }
  return data_version_;
}

void Connection::ClearCaches() {
  for (auto& [sql, stmt] : statements_) Finalize(stmt);
  statements_.clear();
  for (auto& [sql, stmt] : kept_runs_) Finalize(stmt);
  kept_runs_.clear();
  tables_.clear();
  values_once_.clear();
  schema_version_ = -1;
}

sqlite3* Connection::handle() const {
  if (!db_) throw Error("database is not connected");
  return db_;
}

void Connection::HandTablePassword(std::string_view) {
  if (dictionary_ || !password_hook_) return;
  // SQLite keeps no encryption: the password is asked for, as on every free-table open, and dropped.
  (void)password_hook_();
}

void Connection::BeginTransaction() {
  if (InTransaction()) throw Error("a transaction is already active");
  // A transaction that wrote nothing ends without the commit hook: what the last one knew is not kept.
  temp_work_ = false;
  ForgetVersion();
  ExecScript("BEGIN IMMEDIATE");
  holds_write_lock_ = true;
}

void Connection::BeginTempTransaction() {
  if (InTransaction()) throw Error("a transaction is already active");
  holds_write_lock_ = false;
  ForgetVersion();
  ExecScript("BEGIN DEFERRED");
  temp_work_ = true;
}

void Connection::BeforeWrite(std::string_view table) {
  if (!temp_work_ || !InTransaction()) return;
  if (!table.empty() && IsTempTable(table)) return;
  Commit();
}

bool Connection::IsTempTable(std::string_view table) {
  // Asked once per table until a table is made or dropped (or a rollback): a build writes its copies
  // row by row.
  if (last_temp_.at == everything_changed_ + 1 && last_temp_name_ == table) return last_temp_.temp;
  TempTableCheck& known = temp_tables_[std::string(table)];
  if (known.at != everything_changed_ + 1) {
    sqlite3_stmt* stmt =
        CachedStatement("SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    detail::StatementUse use(stmt);
    detail::Bind(stmt, 1, std::string(table));
    known = {everything_changed_ + 1, detail::Step(stmt)};
  }
  last_temp_name_.assign(table);
  last_temp_ = known;
  return known.temp;
}

sqlite3_stmt* Connection::Prepare(const char* sql, size_t size, const char** tail, unsigned flags) {
  sqlite3* db = handle();
  Reach reach;
  noting_ = &reach;
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, static_cast<int>(size), flags, &stmt, tail);
  noting_ = nullptr;
  if (rc != SQLITE_OK) detail::ThrowEngineError(db, std::string_view(sql, size));
  if (stmt) reach_[stmt] = std::move(reach);
  return stmt;
}

void Connection::Finalize(sqlite3_stmt* stmt) {
  reach_.erase(stmt);
  sqlite3_finalize(stmt);
}

void Connection::Hold(const std::string& table, HeldWrites* writer) {
  for (const auto& [t, w] : held_)
    if (w == writer && t == table) return;
  held_.emplace_back(table, writer);
  ++state_epoch_;
  ListHolding(this, true);
}

void Connection::Unhold(HeldWrites* writer) {
  std::erase_if(held_, [writer](const auto& h) { return h.second == writer; });
  if (held_.empty()) ListHolding(this, false);
}

void Connection::WriteHeld(std::string_view table, const HeldWrites* except) {
  const auto is_due = [&](const auto& h) {
    return h.second != except && (table.empty() || SameName(h.first, table));
  };
  if (std::none_of(held_.begin(), held_.end(), is_due)) return;
  std::vector<HeldWrites*> due;
  std::erase_if(held_, [&](const auto& h) {
    if (!is_due(h)) return false;
    due.push_back(h.second);
    return true;
  });
  if (held_.empty()) ListHolding(this, false);
  // Each writer forgets what it held whether or not it could write it; the first failure is reported.
  std::exception_ptr failed;
  for (HeldWrites* writer : due) {
    try {
      writer->WriteHeld();
    } catch (...) {
      if (!failed) failed = std::current_exception();
    }
  }
  if (failed) std::rethrow_exception(failed);
}

void Connection::BeforeFirstStep(sqlite3_stmt* stmt) {
  Connection* connection = nullptr;
  {
    std::lock_guard lock(holding_mutex);
    sqlite3* db = sqlite3_db_handle(stmt);
    for (Connection* c : holding)
      if (c->db_ == db) connection = c;
  }
  if (!connection) return;
  auto it = connection->reach_.find(stmt);
  if (it == connection->reach_.end() || it->second.all) {
    connection->WriteHeld({});
    return;
  }
  const auto held = [connection](const std::string& table) {
    return std::any_of(connection->held_.begin(), connection->held_.end(),
                       [&table](const auto& h) { return SameName(h.first, table); });
  };
  if (std::none_of(it->second.tables.begin(), it->second.tables.end(), held)) return;
  // Copied: writing may prepare statements, which rehashes reach_.
  const std::vector<std::string> tables = it->second.tables;
  for (const std::string& table : tables) {
    if (connection->held_.empty()) return;
    connection->WriteHeld(table);
  }
}

void Connection::Commit() {
  if (!InTransaction()) throw Error("no transaction is active");
  ExecScript("COMMIT");
  holds_write_lock_ = temp_work_ = false;
  ForgetVersion();
}

void Connection::Rollback() {
  holds_write_lock_ = temp_work_ = false;
  ForgetVersion();
  if (InTransaction()) ExecScript("ROLLBACK");
}

bool Connection::InTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

int64_t Connection::RunStatements(std::string_view sql, const std::function<void(sqlite3_stmt*)>& bind) {
  sqlite3* db = handle();
  const char* p = sql.data();
  const char* end = sql.data() + sql.size();
  int64_t changes = 0;
  while (p < end) {
    const char* tail = nullptr;
    sqlite3_stmt* stmt = Prepare(p, static_cast<size_t>(end - p), &tail);
    if (!stmt) break;  // only whitespace or comments left
    try {
      if (bind) bind(stmt);
      while (detail::Step(stmt)) {
      }
    } catch (...) {
      Finalize(stmt);
      throw;
    }
    changes = sqlite3_changes64(db);
    Finalize(stmt);
    p = tail;
  }
  return changes;
}

int64_t Connection::RunKept(const std::string& sql, const std::function<void(sqlite3_stmt*)>& bind) {
  // Texts made with their values in them are each kept only until the few places are taken again.
  constexpr size_t kKeptRuns = 32;
  if (running_kept_) return RunStatements(sql, bind);
  auto it = kept_runs_.find(sql);
  if (it == kept_runs_.end()) {
    const char* tail = nullptr;
    sqlite3_stmt* stmt = Prepare(sql.data(), sql.size(), &tail, SQLITE_PREPARE_PERSISTENT);
    const bool one = stmt && std::all_of(tail, sql.data() + sql.size(), [](char c) {
                       return c == ';' || std::isspace(static_cast<unsigned char>(c));
                     });
    if (!one) {
      if (stmt) Finalize(stmt);
      return RunStatements(sql, bind);
    }
    if (kept_runs_.size() >= kKeptRuns) {
      for (auto& [text, kept] : kept_runs_) Finalize(kept);
      kept_runs_.clear();
    }
    it = kept_runs_.emplace(sql, stmt).first;
  }
  sqlite3_stmt* stmt = it->second;
  running_kept_ = true;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_kept_};
  detail::StatementUse use(stmt);
  if (bind) bind(stmt);
  while (detail::Step(stmt)) {
  }
  return sqlite3_changes64(handle());
}

sqlite3_stmt* Connection::CachedStatement(const std::string& sql) {
  if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = Prepare(sql.c_str(), sql.size(), nullptr, SQLITE_PREPARE_PERSISTENT);
  statements_.emplace(sql, stmt);
  return stmt;
}

bool Connection::ComparesBytes(std::string_view table, std::string_view column) {
  const char* collation = nullptr;
  const std::string t(table), c(column);
  return sqlite3_table_column_metadata(handle(), nullptr, t.c_str(), c.c_str(), nullptr, &collation, nullptr,
                                       nullptr, nullptr) == SQLITE_OK &&
         collation != nullptr && EqualsNoCase(collation, "BINARY");
}

bool Connection::HoldsEachValueOnce(std::string_view table, std::string_view column) {
  // Asked again whenever a query is built (once per employee for a client that rebuilds its item query):
  // answered once per table and column while the schema stands.
  ForgetSchemaIfChanged();
  std::string key = ToUpper(table) + '\n' + ToUpper(column);
  if (auto it = values_once_.find(key); it != values_once_.end()) return it->second;
  bool once = false;
  if (ComparesBytes(table, column)) {
    sqlite3_stmt* stmt = CachedStatement(
        "SELECT 1 FROM pragma_index_list(?1) AS l WHERE l.\"unique\" AND NOT l.partial"
        " AND (SELECT COUNT(*) FROM pragma_index_xinfo(l.name) WHERE key) = 1"
        " AND EXISTS (SELECT 1 FROM pragma_index_xinfo(l.name) AS x WHERE x.key"
        " AND x.name = ?2 COLLATE NOCASE AND x.coll = 'BINARY' COLLATE NOCASE)");
    detail::StatementUse use(stmt);
    detail::Bind(stmt, 1, std::string(table));
    detail::Bind(stmt, 2, std::string(column));
    once = detail::Step(stmt);
  }
  values_once_.emplace(std::move(key), once);
  return once;
}

void Connection::ForgetSchemaIfChanged() {
  sqlite3_stmt* version = CachedStatement("PRAGMA schema_version");
  detail::StatementUse use(version);
  detail::Step(version);
  const int64_t v = sqlite3_column_int64(version, 0);
  if (v != schema_version_) {
    tables_.clear();
    values_once_.clear();
    schema_version_ = v;
  }
}

std::shared_ptr<const TableInfo> Connection::GetTableInfo(std::string_view table) {
  ForgetSchemaIfChanged();
  std::string key = ToUpper(table);
  if (auto it = tables_.find(key); it != tables_.end()) return it->second;

  auto info = std::make_shared<TableInfo>();
  sqlite3_stmt* cols = CachedStatement("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
  std::vector<std::pair<int, int>> pk;  // (pk order, column)
  {
    detail::StatementUse use(cols);
    detail::Bind(cols, 1, std::string(table));
    while (detail::Step(cols)) {
      std::string name = reinterpret_cast<const char*>(sqlite3_column_text(cols, 0));
      const unsigned char* type = sqlite3_column_text(cols, 1);
      ColumnDef def = ColumnFromDeclType(name, type ? reinterpret_cast<const char*>(type) : "",
                                         sqlite3_column_int(cols, 2) != 0, false);
      if (int order = sqlite3_column_int(cols, 3); order > 0)
        pk.emplace_back(order, static_cast<int>(info->columns.size()));
      info->by_upper_name.emplace(ToUpper(name), static_cast<int>(info->columns.size()));
      info->columns.push_back(std::move(def));
    }
  }
  if (info->columns.empty()) throw Error("table not found: " + std::string(table));
  if (pk.size() == 1 && info->columns[pk[0].second].kind == ColumnKind::kInteger)
    info->columns[pk[0].second].kind = ColumnKind::kAutoInc;
  {
    sqlite3_stmt* name =
        CachedStatement("SELECT name FROM sqlite_schema WHERE type='table' AND name=?1 COLLATE NOCASE");
    detail::StatementUse use(name);
    detail::Bind(name, 1, std::string(table));
    info->name =
        detail::Step(name) ? reinterpret_cast<const char*>(sqlite3_column_text(name, 0)) : std::string(table);
  }
  std::vector<std::string> index_names;
  {
    sqlite3_stmt* list = CachedStatement("SELECT name FROM pragma_index_list(?1)");
    detail::StatementUse use(list);
    detail::Bind(list, 1, info->name);
    while (detail::Step(list))
      index_names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
  }
  for (const auto& index_name : index_names) {
    IndexDef index{index_name, {}};
    sqlite3_stmt* cols_of = CachedStatement("SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
    detail::StatementUse use(cols_of);
    detail::Bind(cols_of, 1, index_name);
    bool plain = true;
    while (detail::Step(cols_of)) {
      const unsigned char* col = sqlite3_column_text(cols_of, 0);
      int pos = col ? info->Find(reinterpret_cast<const char*>(col)) : -1;
      if (pos < 0) plain = false;
      index.columns.push_back(pos);
    }
    if (plain) info->indexes.push_back(std::move(index));
  }
  tables_.emplace(key, info);
  return info;
}

Transaction::~Transaction() {
  if (!done_) {
    try {
      connection_.Rollback();
    } catch (...) {
      // Rolling back while another error unwinds: the first error is the one to report.
    }
  }
}

void Transaction::Commit() {
  connection_.Commit();
  done_ = true;
}

WriteSlices::~WriteSlices() {
  if (!own_ || !connection_.InTransaction()) return;
  try {
    connection_.Commit();
  } catch (...) {
    // Unwinding already carries the failure that matters; the rows stay as far as SQLite kept them.
  }
}

void WriteSlices::Starts() {
  if (!own_ || connection_.InTransaction()) return;
  if (temp_only_)
    connection_.BeginTempTransaction();
  else
    connection_.BeginTransaction();
  opened_ = std::chrono::steady_clock::now();
}

void WriteSlices::Done() {
  if (own_ && connection_.InTransaction() && std::chrono::steady_clock::now() - opened_ >= slice_) {
    connection_.Commit();
    ++commits_;
  }
}

namespace {

// Savepoints are named by their depth among the thread's open ones, so that a loop's savepoint has the
// same name every time and its SAVEPOINT and RELEASE are prepared once (nested ones still differ).
thread_local int open_savepoints = 0;

void RunCached(Connection& connection, const std::string& sql) {
  sqlite3_stmt* stmt = connection.CachedStatement(sql);
  detail::StatementUse use(stmt);
  detail::Step(stmt);
}

}  // namespace

Savepoint::Savepoint(Connection& connection) : connection_(connection) {
  if (!connection_.InTransaction()) {
    connection_.BeginTransaction();
    return;
  }
  name_ = "gl_savepoint_" + std::to_string(++open_savepoints);
  try {
    RunCached(connection_, "SAVEPOINT " + name_);
  } catch (...) {
    --open_savepoints;
    throw;
  }
}

Savepoint::~Savepoint() {
  if (!name_.empty()) --open_savepoints;
  if (done_) return;
  try {
    if (name_.empty()) {
      connection_.Rollback();
    } else if (connection_.InTransaction()) {
      // Prepared anew: the rollback is seen as it is prepared (Authorize), which marks every table changed.
      connection_.ExecScript("ROLLBACK TO " + name_ + "; RELEASE " + name_);
    }
  } catch (...) {
    // Undoing while another error unwinds: the first error is the one to report.
  }
}

void Savepoint::Commit() {
  if (name_.empty()) {
    connection_.Commit();
  } else {
    RunCached(connection_, "RELEASE " + name_);
  }
  done_ = true;
}

void CreateDatabase(const std::filesystem::path& file, const std::filesystem::path& schema_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(file, ec)) throw Error("database already exists: " + file.string());
  if (!fs::is_directory(schema_dir, ec)) throw Error("schema folder not found: " + schema_dir.string());
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(schema_dir))
    if (entry.is_regular_file() && entry.path().extension() == ".sql") scripts.push_back(entry.path());
  std::sort(scripts.begin(), scripts.end());

  sqlite3* db = nullptr;
  ConfigureSqlite();
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw Error("cannot create database " + file.string() + ": " + message);
  }
  sqlite3_close(db);
  try {
    Connection connection(file.string());
    connection.Connect();
    Transaction transaction(connection);
    for (const auto& script : scripts) {
      std::ifstream in(script, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      try {
        connection.ExecScript(text.str());
      } catch (const Error& e) {
        throw Error(script.filename().string() + ": " + e.what());
      }
    }
    transaction.Commit();
  } catch (...) {
    fs::remove(file, ec);
    fs::remove(file.string() + "-wal", ec);
    fs::remove(file.string() + "-shm", ec);
    throw;
  }
}

}  // namespace db
