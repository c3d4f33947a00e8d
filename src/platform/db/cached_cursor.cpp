// A table read once into memory: moves, seeks and ranges in memory, writes through a keyset cursor.
#include "platform/db/cached_cursor.h"

#include <algorithm>

#include <sqlite3.h>

namespace db::detail {

// Serves moves, seeks and scans from rows_, a copy of the table, through order_, which lists row
// positions in index order, and begin_ and end_, which bound the active range. Moves first call
// Refresh, which reloads, sorts and filters when the table has changed. The current row is either
// attached to a place in the order or detached, and then found again by its key and rowid. Writes
// pass through writer_, whose resulting row becomes the detached current row.
CachedTableCursor::CachedTableCursor(Connection& connection, std::shared_ptr<const TableInfo> info)
    : connection_(connection), info_(std::move(info)), writer_(connection, info_) {}

void CachedTableCursor::Load() {
  std::string sql = "SELECT rowid";
  for (const auto& c : info_->columns) sql += "," + QuoteName(c.name);
  sql += " FROM " + QuoteName(info_->name) + " ORDER BY rowid";
  sqlite3_stmt* stmt = connection_.CachedStatement(sql);
  StatementUse use(stmt);
  rows_.clear();
  const int columns = static_cast<int>(info_->columns.size());
  while (Step(stmt)) {
    CachedRow row{sqlite3_column_int64(stmt, 0), {}};
    row.values.reserve(static_cast<size_t>(columns));
    // Column 0 of the statement is the rowid, so table column i - 1 is read from position i.
    for (int i = 1; i <= columns; ++i) row.values.push_back(ReadColumn(stmt, i));
    rows_.push_back(std::move(row));
  }
}

void CachedTableCursor::Order() {
  order_.resize(rows_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // Rows were read in rowid order, so a stable sort leaves ties in rowid order.
  std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
    return CompareOnIndex(rows_[a].values, rows_[b].values, index_) < 0;
  });
}

namespace {

constexpr size_t kMostSeeksKept = 4096;

}  // namespace

void CachedTableCursor::Filter() {
  // Both maps hold places that are valid only for the previous order and range.
  seeks_.clear();
  places_.clear();
  // A range bounds leading index fields, so the rows inside it lie together in index order.
  begin_ = 0;
  end_ = order_.size();
  // The high bound is inclusive: with keys 1, 3, 3, 5 and both bounds 3, begin_ becomes 1 and end_
  // becomes 3. An empty bound leaves its side open.
  if (has_range_) {
    if (!low_.empty())
      begin_ = static_cast<size_t>(
          std::partition_point(order_.begin(), order_.end(),
                               [&](size_t row) { return CompareKey(rows_[row], low_) < 0; }) -
          order_.begin());
    if (!high_.empty())
      end_ = static_cast<size_t>(
          std::partition_point(order_.begin() + static_cast<std::ptrdiff_t>(begin_), order_.end(),
                               [&](size_t row) { return CompareKey(rows_[row], high_) <= 0; }) -
          order_.begin());
    end_ = std::max(begin_, end_);
  }
  // The current row is found again when the copy still holds it unchanged.
  if (!has_row_ || attached_) return;
  auto it = std::partition_point(order_.begin() + begin_, order_.begin() + end_,
                                 [&](size_t row) { return CompareWithCurrent(rows_[row]) < 0; });
  // Rowid and values must both agree; otherwise the row stays detached and later moves go by its
  // old key.
  if (it != order_.begin() + end_ && rows_[*it].rowid == rowid_ && rows_[*it].values == *current_)
    Land(static_cast<size_t>(it - order_.begin()) - begin_);
}

// An unchanged connection token ends the check at once. Otherwise the table's own stamp and
// version decide, so a change elsewhere does not force a reload.
void CachedTableCursor::Refresh() {
  if (loaded_ && checked_ && checked_ == connection_.StateToken()) return;
  const auto [stamp, version] = connection_.StateOf(info_->name);
  checked_ = connection_.StateToken();
  if (loaded_ && stamp == loaded_stamp_ && version == loaded_version_) return;
  Detach();
  // Has to precede Load, which clears rows_ while current_ may still point into it.
  KeepCurrent();
  Load();
  loaded_ = true;
  loaded_stamp_ = stamp;
  loaded_version_ = version;
  // Filter searches order_ by bisection, so the sort must be finished first.
  Order();
  Filter();
}

int CachedTableCursor::CompareKey(const CachedRow& row, const std::vector<Stored>& key) const {
  return db::CompareKey(row.values, index_, key);
}

int CachedTableCursor::CompareWithCurrent(const CachedRow& row) const {
  if (int r = CompareOnIndex(row.values, *current_, index_); r != 0) return r;
  return row.rowid < rowid_ ? -1 : row.rowid > rowid_ ? 1 : 0;
}

// Takes a position counted from begin_, not from the start of order_. The row is not copied:
// current_ points into rows_ until KeepCurrent moves it out.
void CachedTableCursor::Land(size_t position) {
  const CachedRow& row = rows_[order_[begin_ + position]];
  has_row_ = true;
  attached_ = true;
  position_ = position;
  rowid_ = row.rowid;
  current_ = &row.values;
}

void CachedTableCursor::Detach() { attached_ = false; }

void CachedTableCursor::KeepCurrent() {
  if (current_ == &detached_) return;
  // Without a current row there is nothing to copy, but the pointer must still leave rows_.
  if (has_row_) detached_ = *current_;
  current_ = &detached_;
}

bool CachedTableCursor::MoveToEnd(bool last) {
  Refresh();
  // Nothing first means nothing at all (an empty table or range): no row stays current.
  if (begin_ == end_) {
    Detach();
    has_row_ = false;
    return false;
  }
  Land(last ? end_ - begin_ - 1 : 0);
  return true;
}

// At the end it answers false and the current row stays where it was.
bool CachedTableCursor::MoveNext() {
  Refresh();
  if (!has_row_) return false;
  size_t next = position_ + 1;
  // A detached row has no usable position, so the first row strictly after its key and rowid is
  // sought. If a row read with key 5 now has key 8, the move still continues from 5.
  if (!attached_) {
    next = static_cast<size_t>(
        std::partition_point(order_.begin() + begin_, order_.begin() + end_,
                             [&](size_t row) { return CompareWithCurrent(rows_[row]) <= 0; }) -
        order_.begin() - begin_);
  }
  if (next >= end_ - begin_) return false;
  Land(next);
  return true;
}

bool CachedTableCursor::MovePrior() {
  Refresh();
  if (!has_row_) return false;
  // Counts the rows before the current one, so 0 means there is no prior row.
  size_t after = position_;
  if (!attached_) {
    after = static_cast<size_t>(
        std::partition_point(order_.begin() + begin_, order_.begin() + end_,
                             [&](size_t row) { return CompareWithCurrent(rows_[row]) < 0; }) -
        order_.begin() - begin_);
  }
  if (after == 0) return false;
  Land(after - 1);
  return true;
}

// Finds the first row at or after the key; an exact seek also requires the key's fields to be
// equal. With keys 10, 20, 20, 30, a seek of 20 lands on the first 20, and a seek of 15 lands
// there only with nearest. A miss leaves the current row alone.
bool CachedTableCursor::Seek(const std::vector<Stored>& key, bool nearest) {
  if (key.empty()) return MoveFirst();
  Refresh();
  // Exact and nearest seeks of one key can differ, so the letter keeps their answers apart.
  seek_key_.assign(1, nearest ? 'n' : 'e');
  AppendKeyValues(seek_key_, key, key.size());
  auto known = seeks_.find(seek_key_);
  if (known == seeks_.end()) {
    auto it = std::partition_point(order_.begin() + begin_, order_.begin() + end_,
                                   [&](size_t row) { return CompareKey(rows_[row], key) < 0; });
    const bool found = it != order_.begin() + end_ && (nearest || CompareKey(rows_[*it], key) == 0);
    if (seeks_.size() >= kMostSeeksKept) seeks_.clear();
    // Misses are remembered too, as -1; a hit is a place in order_, so begin_ is subtracted before
    // landing.
    known = seeks_.emplace(seek_key_, found ? it - order_.begin() : -1).first;
  }
  if (known->second < 0) return false;
  Land(static_cast<size_t>(known->second) - begin_);
  return true;
}

RowMark CachedTableCursor::MarkCurrent() const {
  RowMark mark;
  if (!has_row_) return mark;
  mark.valid = true;
  mark.rowid = rowid_;
  mark.row = *current_;
  return mark;
}

void CachedTableCursor::Restore(const RowMark& mark) {
  Refresh();
  // Filter empties this map, so it is rebuilt once for each new order or range.
  if (places_.empty()) {
    for (size_t p = begin_; p < end_; ++p) places_.emplace(rows_[order_[p]].rowid, p - begin_);
  }
  if (auto place = places_.find(mark.rowid); place != places_.end()) {
    Land(place->second);
    return;
  }
  // The marked row is gone or outside the range: its saved values become current, and the next
  // move starts from their key.
  Detach();
  detached_ = mark.row;
  current_ = &detached_;
  rowid_ = mark.rowid;
  has_row_ = true;
}

bool CachedTableCursor::Locate(const std::vector<int>& columns, const std::vector<Stored>& values,
                               bool no_case, bool partial) {
  Refresh();
  // Scans from the start of the range, not from the current row, so the first match in index order
  // wins. No match leaves the current row unchanged.
  for (size_t p = 0; p < end_ - begin_; ++p) {
    const CachedRow& row = rows_[order_[begin_ + p]];
    bool match = true;
    for (size_t i = 0; i < columns.size() && match; ++i)
      match = LocateMatches(row.values[static_cast<size_t>(columns[i])], values[i], no_case, partial);
    if (match) {
      Land(p);
      return true;
    }
  }
  return false;
}

int64_t CachedTableCursor::Count() {
  Refresh();
  return static_cast<int64_t>(end_ - begin_);
}

void CachedTableCursor::SetIndex(std::vector<int> columns) {
  // The writer takes its copy before columns is moved from below.
  writer_.SetIndex(columns);
  Detach();
  index_ = std::move(columns);
  has_range_ = false;
  low_.clear();
  high_.clear();
  Order();
  Filter();
}

void CachedTableCursor::SetRange(std::vector<Stored> low, std::vector<Stored> high) {
  writer_.SetRange(low, high);
  Detach();
  low_ = std::move(low);
  high_ = std::move(high);
  has_range_ = true;
  Filter();
}

void CachedTableCursor::CancelRange() {
  writer_.CancelRange();
  Detach();
  has_range_ = false;
  low_.clear();
  high_.clear();
  Filter();
}

// The written row is not put into rows_; the cursor stands on a copy of it until a later move
// refreshes the table.
void CachedTableCursor::TakeWriterRow() {
  Detach();
  detached_ = writer_.Row();
  current_ = &detached_;
  rowid_ = writer_.CurrentRowid();
  has_row_ = writer_.HasRow();
}

void CachedTableCursor::Insert(const std::vector<Stored>& row) {
  writer_.Insert(row);
  TakeWriterRow();
}

void CachedTableCursor::Update(const std::vector<Stored>& row, const std::vector<char>& dirty) {
  // Moves of this cursor do not move the writer, so it must be placed on the current row before it
  // changes anything.
  writer_.SetCurrent(rowid_, *current_);
  writer_.Update(row, dirty);
  TakeWriterRow();
}

bool CachedTableCursor::Remove() {
  writer_.SetCurrent(rowid_, *current_);
  const bool found = writer_.Remove();
  TakeWriterRow();
  return found;
}

}  // namespace db::detail
