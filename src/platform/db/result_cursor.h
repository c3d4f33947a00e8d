// Layer internals: a query result fetched once, ordered by an optional index, read-only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/db/cursor.h"

namespace db::detail {

// The rows of a result packed one after another, each value a tag byte and its bytes, in blocks that
// never move: a row of 8 short columns takes about 60 bytes where a row of Stored values took 360.
class PackedRows {
 public:
  explicit PackedRows(size_t columns) : columns_(columns) {}

  size_t Columns() const { return columns_; }
  size_t Size() const { return starts_.size(); }

  // A row is given value by value, Columns() of them, then ended.
  void AddNull();
  void AddInteger(int64_t value);
  void AddReal(double value);
  void AddText(std::string_view text);
  void EndRow();

  // One value of a row, read in place.
  StoredView Get(size_t row, size_t column) const;
  // Reads values of one row in place, going on from the last one read when the next lies after it.
  class Reader {
   public:
    explicit Reader(const char* start) : start_(start), p_(start) {}
    StoredView At(size_t column);

   private:
    const char* start_;
    const char* p_;
    size_t next_ = 0;
    StoredView v_;
  };
  Reader ReaderOf(size_t row) const { return Reader(starts_[row]); }
  // The whole row, into `into` (its texts' buffers are reused).
  void Decode(size_t row, std::vector<Stored>& into) const;

 private:
  // Reads the value at p into v and answers the byte after it.
  static const char* Read(const char* p, StoredView& v);

  size_t columns_;
  std::string building_;  // the row being added
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t block_used_ = 0, block_size_ = 0;
  std::vector<const char*> starts_;
};

class ResultCursor : public Cursor {
 public:
  ResultCursor(std::vector<ColumnDef> columns, PackedRows rows);

  const std::vector<ColumnDef>& Columns() const override { return columns_; }
  bool HasRow() const override { return pos_ >= 0; }
  // The row is unpacked when first asked for after a move.
  const std::vector<Stored>& Row() const override;
  bool MoveFirst() override;
  bool MoveLast() override;
  bool MoveNext() override;
  bool MovePrior() override;
  bool Seek(const std::vector<Stored>& key, bool nearest) override;
  bool Locate(const std::vector<int>& columns, const std::vector<Stored>& values, bool no_case,
              bool partial) override;
  int64_t Count() override { return static_cast<int64_t>(visible_.size()); }
  void SetIndex(std::vector<int> columns) override;
  const std::vector<int>& Index() const override { return index_; }
  std::vector<int> NamedIndex(const std::string& name) const override;
  void SetRange(std::vector<Stored> low, std::vector<Stored> high) override;
  void CancelRange() override;
  bool Writable() const override { return false; }
  void Insert(const std::vector<Stored>&) override { ReadOnly(); }
  void Update(const std::vector<Stored>&, const std::vector<char>&) override { ReadOnly(); }
  bool Remove() override { ReadOnly(); }

 private:
  [[noreturn]] static void ReadOnly();
  // Compares the leading key.size() index fields of a row with the key.
  // from: the leading key fields already known equal.
  int CompareKey(int row, const std::vector<Stored>& key, size_t from = 0) const;
  void Rebuild(int keep_row);

  std::vector<ColumnDef> columns_;
  PackedRows rows_;
  std::vector<int> index_;
  std::vector<int> order_;    // every row, in index order
  std::vector<int> visible_;  // the rows inside the range, in index order
  std::vector<Stored> low_, high_;
  bool has_range_ = false;
  int pos_ = -1;  // position in visible_
  mutable std::vector<Stored> row_;
  mutable int unpacked_ = -1;  // the row in row_
  // The rows of visible_ [lo, hi) whose first index field is `first`, as the last seek found them: a
  // caller seeks one employee's rows many times in a row.
  struct FirstFieldRows {
    bool known = false;
    std::vector<Stored> first;  // one value
    size_t lo = 0, hi = 0;
    std::vector<StoredView> second;  // the second index field of each row in the window, read in place
  } window_;
};

}  // namespace db::detail
