// Connection to a payroll database: a dictionary file or a folder of free tables, over SQLite.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/column.h"
#include "platform/db/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Dataset;

// Writes a cursor holds back (amounts merged into a work table's lines, docs/db.md): the connection has
// them written before anything may read the table.
class HeldWrites {
 public:
  virtual ~HeldWrites() = default;
  virtual void WriteHeld() = 0;
};

struct IndexDef {
  std::string name;          // the SQLite name: "T.NAME", or "T.COL1+COL2" for an unnamed one
  std::vector<int> columns;  // positions in TableInfo::columns
};

// A table as the schema declares it, learnt once per connection.
struct TableInfo {
  std::string name;
  std::vector<ColumnDef> columns;
  std::vector<IndexDef> indexes;
  std::unordered_map<std::string, int> by_upper_name;
  // Position of the column by name, case-insensitively; -1 when the table has none.
  int Find(std::string_view column) const;
};

// The layer's connection. A connect path naming a file is a dictionary connection on that file;
// a path naming a folder is a free-table connection on <folder>/payroll.db. Nothing is ever
// created by connecting: a missing file or folder is an error naming the path (CreateDatabase
// makes new databases). Several processes may share one file: WAL journal, busy timeout.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::string connect_path) : connect_path_(std::move(connect_path)) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void SetConnectPath(std::string path);
  const std::string& ConnectPath() const { return connect_path_; }
  void Connect();
  // Closes every dataset still open on the connection, then the database.
  void Disconnect();
  bool IsConnected() const { return db_ != nullptr; }
  bool IsDictionary() const { return dictionary_; }
  const std::filesystem::path& DatabaseFile() const { return file_; }

  void SetDateFormat(DateFormat format) { date_format_ = format; }
  void SetDateFormat(std::string_view format) { date_format_ = ParseDateFormat(format); }
  DateFormat GetDateFormat() const { return date_format_; }

  // Free tables are given their table password on every open; the hook supplies it. SQLite does
  // not encrypt, so the password is taken and nothing more is done with it.
  void SetTablePasswordHook(std::function<std::string()> hook) { password_hook_ = std::move(hook); }
  void HandTablePassword(std::string_view table);

  // For loaders and bulk writers. Begin raises when a transaction is already open.
  void BeginTransaction();
  // A transaction for writes to this connection's TEMP tables: it takes no lock on the shared
  // database, so other connections write while it is open. Before a write to a shared table it is
  // committed, and that write runs on its own with the busy wait: a write inside it would otherwise
  // fail at once whenever another connection committed since it first read.
  void BeginTempTransaction();
  // Called by the layer before it writes to table (empty: a statement whose tables are not known).
  void BeforeWrite(std::string_view table);
  // Whether table is one of this connection's TEMP tables (asked once until a table is made or dropped).
  bool IsTempTable(std::string_view table);
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // Runs one or more statements without parameters; returns the rows changed by the last one.
  int64_t ExecScript(std::string_view sql) { return RunStatements(sql, nullptr); }
  // The same, with bind called on each prepared statement before it runs.
  int64_t RunStatements(std::string_view sql, const std::function<void(sqlite3_stmt*)>& bind);
  // RunStatements for a text run again and again (an UPDATE per row): a text of one statement is prepared
  // once and kept, a few texts at a time, while the connection lasts.
  int64_t RunKept(const std::string& sql, const std::function<void(sqlite3_stmt*)>& bind);

  // Layer internals: the schema of a table (cached until the schema changes), prepared statements
  // cached by their text for the life of the connection, and the datasets open on it.
  std::shared_ptr<const TableInfo> GetTableInfo(std::string_view table);
  // Whether '=' on the column compares its bytes (no collation but BINARY declared on it); false when the
  // column is not there or SQLite cannot tell.
  bool ComparesBytes(std::string_view table, std::string_view column);
  // Whether no two rows of the table hold the same bytes in the column: ComparesBytes, and a unique index
  // on the column alone, byte-wise and over every row.
  bool HoldsEachValueOnce(std::string_view table, std::string_view column);
  sqlite3_stmt* CachedStatement(const std::string& sql);
  // Every statement the layer steps is prepared and finalized here: the tables it touches are noted as it
  // is prepared, so that writes held back on one of them are written before its first step.
  sqlite3_stmt* Prepare(const char* sql, size_t size, const char** tail, unsigned flags = 0);
  void Finalize(sqlite3_stmt* stmt);
  // Held writes: registered by a cursor that holds writes to a temp table back; written (and forgotten)
  // before a statement touching the table first steps, before any transaction or savepoint statement,
  // and when StateOf(table) is asked by anyone but the holder.
  void Hold(const std::string& table, HeldWrites* writer);
  void Unhold(HeldWrites* writer);
  // Writes the held writes of table (all tables when empty) except those of except.
  void WriteHeld(std::string_view table, const HeldWrites* except = nullptr);
  // Called before a statement's first step.
  static void BeforeFirstStep(sqlite3_stmt* stmt);
  sqlite3* handle() const;
  void Register(Dataset* dataset) { open_datasets_.insert(dataset); }
  // For tables held in memory: a stamp that grows with every change this connection makes to the
  // table (and with every rollback or schema change), and PRAGMA data_version, which grows with
  // other connections' commits. A copy read when both were the same as now is current.
  uint64_t ChangeStamp(const std::string& table) const;
  int64_t DataVersion();
  // Both of the above in one value: something read from the table while the state was the same is current.
  struct TableState {
    uint64_t Stamp = 0;
    int64_t Version = 0;
    bool operator==(const TableState&) const = default;
  };
  // Held writes of the table (other than except's) are written first, so the state covers them.
  TableState StateOf(const std::string& table, const HeldWrites* except = nullptr) {
    if (!held_.empty()) WriteHeld(table, except);
    return {ChangeStamp(table), DataVersion()};
  }
  void Unregister(Dataset* dataset) { open_datasets_.erase(dataset); }
  // While StateToken() gives a token equal to one it gave before, StateOf answers for every table what it
  // answered then: nothing changed or rolled back here, no writes newly held, and still inside the
  // transaction whose data version was read. For a copy that asks before every move.
  struct StateMark {
    uint64_t Changes = 0, Epoch = 0;
    bool operator==(const StateMark&) const = default;
  };
  std::optional<StateMark> StateToken() const {
    if (!version_known_ || !InTransaction()) return std::nullopt;
    return StateMark{changes_, state_epoch_};
  }

 private:
  void ClearCaches();
  static void RowChanging(void* self, sqlite3* db, int operation, const char* database, const char* table,
                          long long old_rowid, long long new_rowid);
  static void RolledBack(void* self);
  static int Committing(void* self);
  static int Authorize(void* self, int action, const char* first, const char* second, const char* database,
                       const char* trigger);

  std::string connect_path_;
  std::filesystem::path file_;
  bool dictionary_ = false;
  sqlite3* db_ = nullptr;
  DateFormat date_format_ = DateFormat::kDdMmCcyy;
  std::function<std::string()> password_hook_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  std::unordered_map<std::string, sqlite3_stmt*> kept_runs_;  // RunKept's statements
  bool running_kept_ = false;
  std::unordered_map<std::string, std::shared_ptr<const TableInfo>> tables_;
  int64_t schema_version_ = -1;
  // Clears what was learnt of the schema (tables_, values_once_) when it changed since.
  void ForgetSchemaIfChanged();
  std::unordered_map<std::string, bool> values_once_;  // HoldsEachValueOnce's answers by table and column
  std::set<Dataset*> open_datasets_;
  uint64_t changes_ = 0;                                     // counts change events
  uint64_t everything_changed_ = 0;                          // changes_ at the last rollback or schema change
  std::unordered_map<std::string, uint64_t> table_changed_;  // table -> changes_ at its last change
  bool holds_write_lock_ = false;                            // inside BeginTransaction's transaction
  bool temp_work_ = false;                                   // inside BeginTempTransaction's transaction
  bool version_known_ = false;
  uint64_t state_epoch_ = 0;  // grows when writes are held and when the data version is forgotten
  void ForgetVersion() {
    version_known_ = false;
    ++state_epoch_;
  }                               // data_version_ read in this transaction
  int64_t data_version_ = 0;
  struct TempTableCheck {
    uint64_t at = 0;  // everything_changed_ + 1 when asked
    bool temp = false;
  };
  std::unordered_map<std::string, TempTableCheck> temp_tables_;  // IsTempTable's answers
  // The last table asked about, answered without a look-up: a cursor asks twice per row it writes.
  std::string last_temp_name_;
  TempTableCheck last_temp_;
  // The tables a prepared statement touches (reads, updates, deletes, drops or alters; an insert does
  // not read what is held back), upper-cased; all: a transaction or savepoint statement, or one of
  // unknown reach. A statement not noted here counts as all.
  struct Reach {
    bool all = false;
    std::vector<std::string> tables;
  };
  std::unordered_map<sqlite3_stmt*, Reach> reach_;
  Reach* noting_ = nullptr;  // the statement being prepared
  std::vector<std::pair<std::string, HeldWrites*>> held_;
};

// A transaction that rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) { connection_.BeginTransaction(); }
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

// Commits a long loop's writes in time slices instead of once per unit: a sync per slice, and other
// users get in between slices. Each unit calls Starts() before its writes and Done() after them; a slice
// is committed once it has been open for `slice`. Whatever was written is committed on every way out
// (units that must be whole put a Savepoint around their writes). Does nothing inside a transaction
// the caller opened. temp_only: the loop writes this connection's TEMP tables only, and takes no lock
// on the shared database (BeginTempTransaction).
class WriteSlices {
 public:
  static constexpr std::chrono::milliseconds kSlice{100};

  WriteSlices(Connection& connection, bool temp_only, std::chrono::milliseconds slice = kSlice)
      : connection_(connection), own_(!connection.InTransaction()), temp_only_(temp_only), slice_(slice) {}
  ~WriteSlices();
  WriteSlices(const WriteSlices&) = delete;
  WriteSlices& operator=(const WriteSlices&) = delete;
  void Starts();
  void Done();
  // Slices committed so far.
  int Commits() const { return commits_; }

 private:
  Connection& connection_;
  bool own_;
  bool temp_only_;
  std::chrono::milliseconds slice_;
  std::chrono::steady_clock::time_point opened_;
  int commits_ = 0;
};

// A nested unit of work: inside a transaction a SAVEPOINT that Commit releases and the destructor rolls
// back to (the enclosing transaction goes on); outside one it is a transaction of its own (BEGIN
// IMMEDIATE, so its first write never fails on another connection's commit). Either way, what was
// written inside it and not committed is gone when it unwinds.
class Savepoint {
 public:
  explicit Savepoint(Connection& connection);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void Commit();

 private:
  Connection& connection_;
  std::string name_;  // empty: the savepoint is a transaction of its own
  bool done_ = false;
};

// Makes a new database file from every *.sql file of schema_dir in name order. Raises when the
// file already exists or a statement fails (the half-made file is removed).
void CreateDatabase(const std::filesystem::path& file, const std::filesystem::path& schema_dir);

namespace detail {
// Raises Error with the engine's message and the first line of the SQL.
[[noreturn]] void ThrowEngineError(sqlite3* db, std::string_view sql);
void Bind(sqlite3_stmt* stmt, int index, const Stored& value);
// Bind without copying a text: the value must stay as it is until the statement's use has ended
// (StatementUse clears the bindings).
void BindKept(sqlite3_stmt* stmt, int index, const Stored& value);
Stored ReadColumn(sqlite3_stmt* stmt, int column);
// Reads a column into a value of a row read before: a text column keeps the text's buffer.
void ReadColumnInto(sqlite3_stmt* stmt, int column, Stored& into);
// Resets a statement and clears its bindings when the scope ends.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse();
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};
// Steps once: true for a row, false when done; raises on failure.
bool Step(sqlite3_stmt* stmt);
}  // namespace detail

}  // namespace db
