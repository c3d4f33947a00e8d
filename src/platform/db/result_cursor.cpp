// A fetched query result: moves, index order, range and seeks in memory.
#include "platform/db/result_cursor.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace db::detail {

namespace {

// Value tags of a packed row.
enum Tag : unsigned char { kNull, kInteger, kReal, kShortText, kLongText };
// Usual size of a block of packed rows; a larger row gets a block of exactly its own size.
constexpr size_t kBlockBytes = 64 * 1024;

// The first element of [from, to) that is not before, for a `before` true up to some point and false
// after it; probes from the front in doubling steps, so an answer near from costs a few probes.
template <class It, class Before>
It GallopTo(It from, It to, Before before) {
  // Probes offsets 0, 2, 6, 14 and so on. For an answer at offset 5, 0 and 2 are before and 6 is
  // not, so only offsets 3 to 6 are left to the binary search.
  std::ptrdiff_t step = 1;
  while (to - from > step && before(*(from + step - 1))) {
    from += step;
    step *= 2;
  }
  return std::partition_point(from, to - from > step ? from + step : to, before);
}

}  // namespace

void PackedRows::AddNull() { building_ += static_cast<char>(kNull); }

void PackedRows::AddInteger(int64_t value) {
  building_ += static_cast<char>(kInteger);
  building_.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PackedRows::AddReal(double value) {
  building_ += static_cast<char>(kReal);
  building_.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length takes one byte up to 255 and four from 256 on: 255 bytes of text take 257 with tag
// and length, 256 take 261.
void PackedRows::AddText(std::string_view text) {
  if (text.size() < 256) {
    building_ += static_cast<char>(kShortText);
    building_ += static_cast<char>(static_cast<unsigned char>(text.size()));
  } else {
    building_ += static_cast<char>(kLongText);
    const auto size = static_cast<uint32_t>(text.size());
    building_.append(reinterpret_cast<const char*>(&size), sizeof size);
  }
  building_ += text;
}

// Copies the finished row into the last block, or a new one if it does not fit. Blocks are never
// resized, so the row addresses in starts_ and the text views into them stay good as more rows are
// added.
void PackedRows::EndRow() {
  const size_t bytes = building_.size();
  if (blocks_.empty() || block_used_ + bytes > block_size_) {
    block_size_ = std::max(kBlockBytes, bytes);
    blocks_.push_back(std::make_unique<char[]>(block_size_));
    block_used_ = 0;
  }
  char* at = blocks_.back().get() + block_used_;
  if (bytes > 0) std::memcpy(at, building_.data(), bytes);
  block_used_ += bytes;
  starts_.push_back(at);
  building_.clear();
}

// Reads one value and returns the address just past it, which is the next column's tag. Numbers
// are copied out by memcpy because they lie unaligned behind their tags; text is only a view into
// the block.
const char* PackedRows::Read(const char* p, StoredView& v) {
  const auto tag = static_cast<unsigned char>(*p++);
  v.text = {};
  switch (tag) {
    case kNull:
      v.kind = 0;
      return p;
    case kInteger:
      v.kind = 1;
      std::memcpy(&v.integer, p, sizeof v.integer);
      return p + sizeof v.integer;
    case kReal:
      v.kind = 2;
      std::memcpy(&v.real, p, sizeof v.real);
      return p + sizeof v.real;
    case kShortText: {
      v.kind = 3;
      const size_t size = static_cast<unsigned char>(*p);
      v.text = {p + 1, size};
      return p + 1 + size;
    }
    default: {
      v.kind = 3;
      uint32_t size = 0;
      std::memcpy(&size, p, sizeof size);
      v.text = {p + sizeof size, size};
      return p + sizeof size + size;
    }
  }
}

// Packed values can only be walked forwards. Column 2 and then 5 reads on from 3, but an earlier
// column, or the same one again, restarts at the row's beginning.
StoredView PackedRows::Reader::At(size_t column) {
  if (column < next_) {
    p_ = start_;
    next_ = 0;
  }
  for (; next_ <= column; ++next_) p_ = Read(p_, v_);
  return v_;
}

StoredView PackedRows::Get(size_t row, size_t column) const { return ReaderOf(row).At(column); }

void PackedRows::Decode(size_t row, std::vector<Stored>& into) const {
  into.resize(columns_);
  const char* p = starts_[row];
  StoredView v;
  for (Stored& out : into) {
    p = Read(p, v);
    switch (v.kind) {
      case 0:
        out = std::monostate();
        break;
      case 1:
        out = v.integer;
        break;
      case 2:
        out = v.real;
        break;
      default:
        // A string already in this slot is assigned to, so its memory can serve row after row.
        if (auto* text = std::get_if<std::string>(&out)) {
          text->assign(v.text);
        } else {
          out = std::string(v.text);
        }
    }
  }
}

ResultCursor::ResultCursor(std::vector<ColumnDef> columns, PackedRows rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {
  Rebuild(-1);
}

// Needs a current row, as pos_ is used unchecked. The decoded row is kept until another one is
// asked for, and that overwrites what the returned reference shows.
const std::vector<Stored>& ResultCursor::Row() const {
  const int row = visible_[static_cast<size_t>(pos_)];
  if (unpacked_ != row) {
    rows_.Decode(static_cast<size_t>(row), row_);
    unpacked_ = row;
  }
  return row_;
}

void ResultCursor::ReadOnly() { throw Error("the query result is read-only"); }

// Negative when the row sorts before the key, positive when after. Only the fields the key holds
// are compared, so key (5) equals both (5,1) and (5,2); from skips leading fields already known to
// be equal.
int ResultCursor::CompareKey(int row, const std::vector<Stored>& key, size_t from) const {
  PackedRows::Reader reader = rows_.ReaderOf(static_cast<size_t>(row));
  for (size_t i = from; i < key.size() && i < index_.size(); ++i) {
    const int c = CompareStored(reader.At(static_cast<size_t>(index_[i])), ViewOf(key[i]));
    if (c != 0) return c;
  }
  return 0;
}

// Works out order_, then visible_, anew. keep_row is a row number, not a position; if the range
// leaves that row out, or it is -1, the cursor stands on no row.
void ResultCursor::Rebuild(int keep_row) {
  // The window holds positions in visible_, which are about to change.
  window_.known = false;
  order_.resize(rows_.Size());
  std::iota(order_.begin(), order_.end(), 0);
  if (!index_.empty()) {
    const auto before = [&](int a, int b) {
      // Rows equal in all index fields compare as neither before the other, so the stable sort
      // leaves them in fetched order.
      for (int c : index_) {
        const auto column = static_cast<size_t>(c);
        const int r = CompareStored(rows_.Get(static_cast<size_t>(a), column),
                                    rows_.Get(static_cast<size_t>(b), column));
        if (r != 0) return r < 0;
      }
      return false;
    };
    // A result is mostly sorted already by its ORDER BY.
    if (!std::is_sorted(order_.begin(), order_.end(), before))
      std::stable_sort(order_.begin(), order_.end(), before);
  }
  visible_.clear();
  // An empty bound leaves its side open. A bound shorter than the index covers everything below
  // it: high (5) still lets (5,9) in.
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

// On the last row it answers false and stays there; without a current row it also answers false,
// so MoveFirst or MoveLast must come first.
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

// Finds the rows sharing the key's first field, remembers them as a window, then searches only
// there for the rest. With first fields 1,1,2,2,2,3, key (2,x) gives lo 2 and hi 5; a following
// key (3) starts looking at 5, and another key with 2 reuses the window as it is.
bool ResultCursor::Seek(const std::vector<Stored>& key, bool nearest) {
  auto from = visible_.begin(), to = visible_.end();
  size_t equal_fields = 0;
  if (!key.empty() && !index_.empty()) {
    // Every row before the first field's rows sorts before the key, every row after them after it.
    const int after_last = window_.known ? CompareStored(key[0], window_.first[0]) : -1;
    if (after_last != 0) {
      // Seeks go on through the keys in order: the next field's rows start where the last one's ended.
      if (after_last > 0) from += static_cast<std::ptrdiff_t>(window_.hi);
      window_.first.assign(1, key[0]);
      const auto lo = GallopTo(from, to, [&](int row) { return CompareKey(row, window_.first) < 0; });
      const auto hi = GallopTo(lo, to, [&](int row) { return CompareKey(row, window_.first) <= 0; });
      // Back to the front, because lo and hi are stored as positions in the whole of visible_.
      from = visible_.begin();
      window_.known = true;
      window_.lo = static_cast<size_t>(lo - from);
      window_.hi = static_cast<size_t>(hi - from);
      window_.second.clear();
      // Keeps the second field of each window row in view, so the search below need not walk the
      // packed rows for it.
      if (index_.size() > 1) {
        for (auto row = lo; row != hi; ++row)
          window_.second.push_back(rows_.Get(static_cast<size_t>(*row), static_cast<size_t>(index_[1])));
      }
    }
    to = visible_.begin() + static_cast<std::ptrdiff_t>(window_.hi);
    from = visible_.begin() + static_cast<std::ptrdiff_t>(window_.lo);
    equal_fields = 1;
  }
  const bool by_second = equal_fields == 1 && key.size() > 1 && index_.size() > 1;
  const int* window_rows = visible_.data() + window_.lo;
  // The row's address gives its place in the window, so the comparison must take row by reference
  // to the element in visible_; a copy would break the subtraction.
  auto it = std::lower_bound(from, to, key, [&](const int& row, const std::vector<Stored>& k) {
    if (!by_second) return CompareKey(row, k, equal_fields) < 0;
    const int c = CompareStored(window_.second[static_cast<size_t>(&row - window_rows)], ViewOf(k[1]));
    return (c != 0 ? c : CompareKey(row, k, 2)) < 0;
  });
  // For a nearest seek, reaching the window's end is still an answer: the first row of the next
  // first-field value follows the key. Only the end of all visible rows fails.
  if (it == visible_.end()) return false;
  if (!nearest) {
    if (equal_fields == 0) {
      if (CompareKey(*it, key) != 0) return false;
    } else if (it == to) {
      return false;  // past the first field's rows
    } else if (by_second) {
      // Inside the window the first field is equal already, and the second is kept in view.
      if (CompareStored(window_.second[static_cast<size_t>(it - from)], ViewOf(key[1])) != 0 ||
          CompareKey(*it, key, 2) != 0) {
        return false;
      }
    } else if (CompareKey(*it, key, 1) != 0) {
      return false;
    }
  }
  // The position changes only here, so a seek that fails leaves the cursor where it was.
  pos_ = static_cast<int>(it - visible_.begin());
  return true;
}

// Scans the visible rows from the first, wherever the cursor stands, so index order and range both
// count. It decodes into its own buffer and leaves the one behind Row alone; values must be at
// least as long as columns.
bool ResultCursor::Locate(const std::vector<int>& columns, const std::vector<Stored>& values, bool no_case,
                          bool partial) {
  std::vector<Stored> row;
  for (size_t p = 0; p < visible_.size(); ++p) {
    rows_.Decode(static_cast<size_t>(visible_[p]), row);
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
  // Remembers the row's number, since its position changes with the order.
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

// The bounds are compared with the current index's fields, so the index must be set first.
// Afterwards the cursor stands on no row until the caller moves it.
void ResultCursor::SetRange(std::vector<Stored> low, std::vector<Stored> high) {
  low_ = std::move(low);
  high_ = std::move(high);
  has_range_ = true;
  Rebuild(-1);
}

// Unlike SetIndex this does not keep the current row.
void ResultCursor::CancelRange() {
  has_range_ = false;
  low_.clear();
  high_.clear();
  Rebuild(-1);
}

}  // namespace db::detail
