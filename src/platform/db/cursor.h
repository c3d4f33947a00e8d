// Layer internals: the row sources behind a dataset (a keyset cursor on a table, a fetched result).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/column.h"

namespace db::detail {

// A source of rows in the order of its current index. Moves return whether a row was found; a
// move that finds none leaves the current row as it was.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual const std::vector<ColumnDef>& Columns() const = 0;
  virtual bool HasRow() const = 0;
  // The whole current row.
  virtual const std::vector<Stored>& Row() const = 0;
  // One column of the current row: a source may read the columns nobody has asked for yet on demand.
  virtual const Stored& Column(size_t column) const { return Row()[column]; }

  virtual bool MoveFirst() = 0;
  virtual bool MoveLast() = 0;
  virtual bool MoveNext() = 0;
  virtual bool MovePrior() = 0;
  // First row whose leading index columns equal (exact) or are at or after (nearest) the key.
  virtual bool Seek(const std::vector<Stored>& key, bool nearest) = 0;
  virtual bool Locate(const std::vector<int>& columns, const std::vector<Stored>& values, bool no_case,
                      bool partial) = 0;
  virtual int64_t Count() = 0;

  // Index columns, positions in Columns(); empty = natural order.
  virtual void SetIndex(std::vector<int> columns) = 0;
  virtual const std::vector<int>& Index() const = 0;
  // Columns of a named index; raises when the source has no index of that name.
  virtual std::vector<int> NamedIndex(const std::string& name) const = 0;
  virtual void SetRange(std::vector<Stored> low, std::vector<Stored> high) = 0;
  virtual void CancelRange() = 0;

  // Writes; a read-only source raises Error.
  virtual bool Writable() const = 0;
  // Values a new row must carry to stay inside the source (a live query's WHERE).
  virtual void StampNewRow(std::vector<Stored>& row) { (void)row; }
  virtual void Insert(const std::vector<Stored>& row) = 0;
  virtual void Update(const std::vector<Stored>& row, const std::vector<char>& dirty) = 0;
  // Removes the current row and moves to the row after its key; false when there is none.
  virtual bool Remove() = 0;

  // The current row as a mark to come back to with Restore; not valid when the source cannot.
  virtual RowMark MarkCurrent() const { return {}; }
  // Stands on a row marked earlier, without reading it.
  virtual void Restore(const RowMark& mark) { (void)mark; }
  // Up to limit rows from the first at or after key in index order, each as a mark holding the whole
  // row, read without moving; no answer where the source cannot mark rows.
  virtual std::optional<std::vector<RowMark>> MarksFrom(const std::vector<Stored>& key, size_t limit) {
    (void)key;
    (void)limit;
    return std::nullopt;
  }
  // Exact seeks answered from the rows found before, while nothing but this source wrote the table
  // (Dataset::RememberSeeks); a source that cannot tell ignores it.
  virtual void RememberSeeks() {}
};

}  // namespace db::detail
