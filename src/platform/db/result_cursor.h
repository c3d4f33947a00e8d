// Layer internals: a query result fetched once, ordered by an optional index, read-only.
#pragma once

#include <vector>

#include "platform/db/cursor.h"

namespace db::detail {

class ResultCursor : public Cursor {
 public:
  ResultCursor(std::vector<ColumnDef> columns, std::vector<std::vector<Stored>> rows);

  const std::vector<ColumnDef>& Columns() const override { return columns_; }
  bool HasRow() const override { return pos_ >= 0; }
  const std::vector<Stored>& Row() const override {
    return rows_[static_cast<size_t>(visible_[static_cast<size_t>(pos_)])];
  }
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
  int CompareKey(int row, const std::vector<Stored>& key) const;
  void Rebuild(int keep_row);

  std::vector<ColumnDef> columns_;
  std::vector<std::vector<Stored>> rows_;
  std::vector<int> index_;
  std::vector<int> order_;    // every row, in index order
  std::vector<int> visible_;  // the rows inside the range, in index order
  std::vector<Stored> low_, high_;
  bool has_range_ = false;
  int pos_ = -1;  // position in visible_
};

}  // namespace db::detail
