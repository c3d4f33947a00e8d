// Layer internals: a table held in memory for the small tables a run seeks thousands of times.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/cursor.h"
#include "platform/db/table_cursor.h"

namespace db::detail {

// Moves exactly as the keyset cursor does (index order, then rowid; ranges; a move from a row
// that has since changed goes by the key the row had), but from a copy of the table read in one
// statement. The copy is read again before any move once the table has changed: through this
// connection (any statement, rollbacks included) or by another connection's commit. Writes go
// through a keyset cursor on the same table.
class CachedTableCursor : public Cursor {
 public:
  CachedTableCursor(Connection& connection, std::shared_ptr<const TableInfo> info);

  const std::vector<ColumnDef>& Columns() const override { return info_->columns; }
  bool HasRow() const override { return has_row_; }
  const std::vector<Stored>& Row() const override { return *current_; }
  bool MoveFirst() override { return MoveToEnd(false); }
  bool MoveLast() override { return MoveToEnd(true); }
  bool MoveNext() override;
  bool MovePrior() override;
  bool Seek(const std::vector<Stored>& key, bool nearest) override;
  bool Locate(const std::vector<int>& columns, const std::vector<Stored>& values, bool no_case,
              bool partial) override;
  int64_t Count() override;
  void SetIndex(std::vector<int> columns) override;
  const std::vector<int>& Index() const override { return index_; }
  std::vector<int> NamedIndex(const std::string& name) const override { return writer_.NamedIndex(name); }
  void SetRange(std::vector<Stored> low, std::vector<Stored> high) override;
  void CancelRange() override;
  bool Writable() const override { return true; }
  void Insert(const std::vector<Stored>& row) override;
  void Update(const std::vector<Stored>& row, const std::vector<char>& dirty) override;
  bool Remove() override;
  RowMark MarkCurrent() const override;
  // Stands on the marked row by its rowid when the copy holds it inside the range, else on the marked
  // row as it was (as the keyset cursor does).
  void Restore(const RowMark& mark) override;

 private:
  struct CachedRow {
    int64_t rowid;
    std::vector<Stored> values;
  };
  // Reads the table again when it changed since it was read; the current row is kept as a copy.
  void Refresh();
  void Load();
  void Order();
  void Filter();
  // Compares the leading key.size() index fields of a row with the key.
  int CompareKey(const CachedRow& row, const std::vector<Stored>& key) const;
  // Compares a row with the current row by index fields, then rowid.
  int CompareWithCurrent(const CachedRow& row) const;
  bool MoveToEnd(bool last);
  void Land(size_t position);
  // The current row leaves its place in the order; it still points into the copy, which stays as it is
  // until read again (KeepCurrent copies it out first).
  void Detach();
  void KeepCurrent();
  void TakeWriterRow();

  Connection& connection_;
  std::shared_ptr<const TableInfo> info_;
  TableCursor writer_;
  std::vector<CachedRow> rows_;
  std::vector<size_t> order_;   // rows_ in index order, then rowid
  size_t begin_ = 0, end_ = 0;  // the part of order_ inside the range
  bool loaded_ = false;
  uint64_t loaded_stamp_ = 0;
  int64_t loaded_version_ = 0;
  std::optional<Connection::StateMark> checked_;  // the connection's state when the copy was last found current
  std::vector<int> index_;
  std::vector<Stored> low_, high_;
  bool has_range_ = false;
  // The current row: a row of the copy at order_[begin_ + position_], or a copy of its own (detached_)
  // once the copy was read again, or the row lies outside the range.
  bool has_row_ = false;
  bool attached_ = false;
  size_t position_ = 0;
  int64_t rowid_ = 0;
  std::vector<Stored> detached_;
  const std::vector<Stored>* current_ = &detached_;
  // Seeks answered under the present copy, order and range: the key (encoded, with nearest) and the place
  // in order_ it found, -1 for none. A run seeks the same few keys of a small table over and over.
  std::unordered_map<std::string, std::ptrdiff_t> seeks_;
  std::string seek_key_;
  // The place of each row inside the range by rowid, for restoring marks; made at the first restore.
  std::unordered_map<int64_t, size_t> places_;
};

}  // namespace db::detail
