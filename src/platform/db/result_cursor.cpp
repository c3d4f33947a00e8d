// A fetched query result: moves, index order, range and seeks in memory.
#include "platform/db/result_cursor.h"

#include <algorithm>
#include <numeric>

namespace db::detail {

ResultCursor::ResultCursor(std::vector<ColumnDef> columns, std::vector<std::vector<Stored>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {
  Rebuild(-1);
}

void ResultCursor::ReadOnly() { throw Error("the query result is read-only"); }

int ResultCursor::CompareKey(int row, const std::vector<Stored>& key) const {
  return db::CompareKey(rows_[static_cast<size_t>(row)], index_, key);
}

void ResultCursor::Rebuild(int keep_row) {
  order_.resize(rows_.size());
  std::iota(order_.begin(), order_.end(), 0);
  if (!index_.empty()) {
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
      return CompareOnIndex(rows_[static_cast<size_t>(a)], rows_[static_cast<size_t>(b)], index_) < 0;
    });
  }
  visible_.clear();
  for (int row : order_) {
    if (has_range_ &&
        ((!low_.empty() && CompareKey(row, low_) < 0) || (!high_.empty() && CompareKey(row, high_) > 0)))
      continue;
    visible_.push_back(row);
  }
  pos_ = -1;
  if (keep_row >= 0) {
    auto it = std::find(visible_.begin(), visible_.end(), keep_row);
    if (it != visible_.end()) pos_ = static_cast<int>(it - visible_.begin());
  }
}

bool ResultCursor::MoveFirst() {
  if (visible_.empty()) {
    pos_ = -1;
    return false;
  }
  pos_ = 0;
  return true;
}

bool ResultCursor::MoveLast() {
  if (visible_.empty()) {
    pos_ = -1;
    return false;
  }
  pos_ = static_cast<int>(visible_.size()) - 1;
  return true;
}

bool ResultCursor::MoveNext() {
  if (pos_ < 0 || pos_ + 1 >= static_cast<int>(visible_.size())) return false;
  ++pos_;
  return true;
}

bool ResultCursor::MovePrior() {
  if (pos_ <= 0) return false;
  --pos_;
  return true;
}

bool ResultCursor::Seek(const std::vector<Stored>& key, bool nearest) {
  auto it = std::lower_bound(visible_.begin(), visible_.end(), key,
                             [&](int row, const std::vector<Stored>& k) { return CompareKey(row, k) < 0; });
  if (it == visible_.end() || (!nearest && CompareKey(*it, key) != 0)) return false;
  pos_ = static_cast<int>(it - visible_.begin());
  return true;
}

bool ResultCursor::Locate(const std::vector<int>& columns, const std::vector<Stored>& values, bool no_case,
                          bool partial) {
  for (size_t p = 0; p < visible_.size(); ++p) {
    const auto& row = rows_[static_cast<size_t>(visible_[p])];
    bool match = true;
    for (size_t i = 0; i < columns.size() && match; ++i)
      match = LocateMatches(row[static_cast<size_t>(columns[i])], values[i], no_case, partial);
    if (match) {
      pos_ = static_cast<int>(p);
      return true;
    }
  }
  return false;
}

void ResultCursor::SetIndex(std::vector<int> columns) {
  int keep = pos_ >= 0 ? visible_[static_cast<size_t>(pos_)] : -1;
  index_ = std::move(columns);
  has_range_ = false;
  low_.clear();
  high_.clear();
  Rebuild(keep);
}

std::vector<int> ResultCursor::NamedIndex(const std::string& name) const {
  throw Error("a query result has no index named " + name + "; give its fields instead");
}

void ResultCursor::SetRange(std::vector<Stored> low, std::vector<Stored> high) {
  low_ = std::move(low);
  high_ = std::move(high);
  has_range_ = true;
  Rebuild(-1);
}

void ResultCursor::CancelRange() {
  has_range_ = false;
  low_.clear();
  high_.clear();
  Rebuild(-1);
}

}  // namespace db::detail
