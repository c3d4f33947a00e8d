// Layer internals: the keyset cursor that moves over one table by index seeks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/cursor.h"

namespace db::detail {

// One table (optionally confined to a fixed WHERE with named parameters, as a live query is).
// The position is the current row's index values and rowid; each move is one prepared
// "... WHERE (index, rowid) > (key) ORDER BY index, rowid LIMIT 1", so nothing is loaded to move.
// A walk reads a few rows ahead and steps through them without a statement while the table stays as it was.
class TableCursor : public Cursor, private HeldWrites {
 public:
  struct Param {
    std::string upper_name;
    Value value;
  };
  // default_index orders the rows while no index is set (a live query's ORDER BY).
  TableCursor(Connection& connection, std::shared_ptr<const TableInfo> info, std::string fixed_where = {},
              std::vector<Param> params = {}, std::vector<int> default_index = {});
  // Writes what it still holds: a failure here has nobody left to tell.
  ~TableCursor() override;
  TableCursor(const TableCursor&) = delete;
  TableCursor& operator=(const TableCursor&) = delete;

  const std::vector<ColumnDef>& Columns() const override { return info_->columns; }
  bool HasRow() const override { return has_row_; }
  const std::vector<Stored>& Row() const override;
  const Stored& Column(size_t column) const override;
  bool MoveFirst() override;
  bool MoveLast() override;
  bool MoveNext() override;
  bool MovePrior() override;
  bool Seek(const std::vector<Stored>& key, bool nearest) override;
  bool Locate(const std::vector<int>& columns, const std::vector<Stored>& values, bool no_case,
              bool partial) override;
  int64_t Count() override;
  void SetIndex(std::vector<int> columns) override;
  const std::vector<int>& Index() const override { return index_; }
  std::vector<int> NamedIndex(const std::string& name) const override;
  void SetRange(std::vector<Stored> low, std::vector<Stored> high) override;
  void CancelRange() override;
  bool Writable() const override { return true; }
  void StampNewRow(std::vector<Stored>& row) override;
  void Insert(const std::vector<Stored>& row) override;
  void Update(const std::vector<Stored>& row, const std::vector<char>& dirty) override;
  bool Remove() override;
  RowMark MarkCurrent() const override;
  void Restore(const RowMark& mark) override;
  std::optional<std::vector<RowMark>> MarksFrom(const std::vector<Stored>& key, size_t limit) override;
  void RememberSeeks() override { memo_.on = true; }

  // Puts the cursor on a row its caller already holds (a cached copy's current row) without reading it.
  void SetCurrent(int64_t rowid, const std::vector<Stored>& row) {
    Placed();
    GiveBack();
    rowid_ = rowid;
    row_ = row;
    loaded_.assign(row_.size(), 1);
    has_row_ = true;
  }
  int64_t CurrentRowid() const { return rowid_; }

 private:
  struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::pair<int, size_t>> named;  // statement parameter -> params_ entry
  };
  enum Op : uint32_t { kFirst, kLast, kNext, kPrior, kSeekEq, kSeekGe, kCount, kSeekFound };

  Prepared& Statement(uint32_t key, const std::function<std::string()>& build);
  Prepared Prepare(const std::string& sql);
  // rows: the LIMIT; found: a column saying whether a row is the key's.
  std::string SelectSql(const std::string& key_condition, bool descending, size_t rows = 1,
                        const std::string& found = {}) const;
  std::string Filters(int first_param) const;
  std::string Compare(size_t count, bool with_rowid, const char* op, int first_param) const;
  // Binds the range and the fixed WHERE, steps once and takes the row when there is one.
  bool Fetch(Prepared& p, const std::vector<Stored>& key, size_t key_params);
  // Fetch that keeps the rows after the first (rows in all, the statement's LIMIT) for the walk's next
  // moves. With flagged, a first row whose found column is 0 is not taken (an exact seek's miss).
  bool FetchAhead(Prepared& p, const std::vector<Stored>& key, size_t key_params, size_t rows, bool flagged);
  // The next row read ahead when the table is as it was; no answer when a statement must tell.
  std::optional<bool> TakeAhead();
  // Every move but a walk's, and every change of what the next rows would be, drops the rows read ahead.
  void DropAhead() { ahead_.kept = false; }
  void Placed() {
    DropAhead();
    reached_ = Reached::kPlaced;
  }
  // A seek or First starts a walk: the walk after the last one that found a row tells how far ahead
  // the next one reads.
  void StartWalk();
  bool Sought(bool found);
  void BindFilters(Prepared& p, int first_param);
  void BindNamed(Prepared& p);
  std::vector<Stored> CurrentKey() const;
  // Reads the selected columns of a move's row (the rowid is column 0).
  void ReadRow(sqlite3_stmt* stmt);
  // Moves select the columns asked for so far; a column asked for the first time is read with the rest
  // of the row by rowid and selected from then on.
  void Want(size_t column);
  void BuildSelectList();
  void LoadRest() const;
  void TakeWholeRow(const std::vector<Stored>& row);
  void CheckStamps(const std::vector<Stored>& row) const;
  bool IsInside(int64_t rowid);
  void Refetch();
  // Runs a write; a live cursor whose WHERE is more than "COL = value" terms checks the row
  // afterwards and undoes the write when it left the WHERE.
  void GuardedWrite(const std::function<void()>& write, const std::function<int64_t()>& rowid);
  // Remembered seeks: forgotten whole when the table's state is not the one after this cursor's last
  // own write or check (someone else wrote it, a rollback, a schema change).
  void SyncMemo();
  // The table's state as StateOf(table, this) answers it, asked again only once the connection's state
  // token moved: a build seeks and posts to its lines thousands of times between changes of others.
  Connection::TableState StateNow();
  void ForgetAll();
  void Remember(std::string key);
  // Keeps the remembered rows right after this cursor's own write (columns: those written).
  void AfterOwnWrite(bool inserted, const std::vector<size_t>& columns);
  // The UPDATE by rowid that sets the flagged columns (then the rowid), prepared once per set.
  sqlite3_stmt* UpdateStatement(const std::string& flags);
  // Held edits: a cursor that remembers seeks holds back its edits of a temp table's columns that are in
  // no index (a line's amount), merged per row, until the connection asks for them (docs/db.md).
  bool MayHold(const std::vector<size_t>& columns);
  void WriteHeld() override;

  Connection& connection_;
  std::optional<Connection::StateMark> state_token_;
  Connection::TableState state_;
  // MayHold's answer for the last set of columns, while the indexes it looked at are the same.
  struct HoldAnswer {
    std::vector<size_t> columns;
    std::vector<int> index;
    size_t memo_indexes = 0;  // memo_indexes_changes_ when answered
    bool in_index = false;    // a column is in an index or a stamp: the write would move the row
    bool known = false;
  } hold_answer_;
  // Update's scratch, kept for the next row.
  size_t memo_indexes_changes_ = 0;
  std::string memo_key_;  // the key of the seek in hand
  // A remembered row the cursor stands on is taken out of the memory rather than copied (a build's
  // postings go from line to line): while borrowed, row_ is the row and its entry holds nothing of it.
  bool borrowed_ = false;
  // Stands on a remembered row by exchanging rows with the memory.
  void Borrow(RowMark& entry);
  // Copies the row back into its entry before the cursor's row changes any other way.
  void GiveBack();
  std::vector<size_t> bound_scratch_;
  std::string flags_scratch_;
  std::vector<std::pair<Stored, char>> saved_scratch_;
  std::shared_ptr<const TableInfo> info_;
  std::string table_sql_;
  std::string select_list_;  // rowid and the wanted columns
  std::string all_columns_;  // rowid and every column
  std::vector<char> wanted_;
  std::vector<size_t> selected_;  // the wanted columns in select order
  std::string fixed_where_;
  std::vector<Param> params_;
  std::vector<Stored> bound_;                   // params_ as bound
  std::vector<std::pair<int, size_t>> stamps_;  // column -> params_/literal entry (COL = :P terms)
  std::vector<Stored> stamp_values_;
  bool where_is_stamps_ = false;
  bool refetch_after_write_ = false;
  std::vector<int> index_;
  std::vector<int> default_index_;
  std::vector<Stored> low_, high_;
  bool has_range_ = false;
  std::unordered_map<uint32_t, Prepared> prepared_;
  std::unordered_map<std::string, Prepared> prepared_by_sql_;
  std::unordered_map<std::string, sqlite3_stmt*> update_by_columns_;  // changed-column flags -> UPDATE
  bool has_row_ = false;
  // Filled on demand by the const readers.
  mutable std::vector<Stored> row_;
  mutable std::vector<char> loaded_;
  int64_t rowid_ = 0;
  struct SeekMemo {
    bool on = false;
    Connection::TableState state;
    std::unordered_map<std::string, int64_t> rowid_by_key;  // index, key -> the first row's rowid
    std::unordered_map<int64_t, RowMark> rows;              // as last read or written here
    std::vector<std::vector<int>> indexes;                  // indexes with remembered keys
  } memo_;
  struct HeldRow {
    std::string flags;           // per column: 1 when held
    std::vector<Stored> values;  // the held columns' values
  };
  std::map<int64_t, HeldRow> held_;  // rowid -> what is held of it
  // How the current row was reached: a MoveNext reads ahead only on a walk (after a seek, First or Next).
  enum class Reached { kPlaced, kSought, kStepped };
  Reached reached_ = Reached::kPlaced;
  size_t walk_ = 0;       // MoveNexts since the last seek or First
  size_t last_walk_ = 0;  // those after the last seek or First that found a row
  bool walk_counts_ = false;
  struct Ahead {
    std::vector<int64_t> rowids;
    std::vector<std::vector<Stored>> rows;  // the selected columns, as ReadRow takes them
    size_t next = 0, count = 0;
    bool kept = false;
    bool last = false;  // no row follows the last one read
    Connection::TableState state;
    std::optional<Connection::StateMark> token;
  } ahead_;
};

}  // namespace db::detail
