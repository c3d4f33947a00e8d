// Dataset behaviour shared by tables and queries: state, navigation flags, fields and editing.
#include "platform/db/dataset.h"

#include <cstring>

#include "platform/db/cursor.h"

namespace db {

// The connection keeps a raw pointer to each open dataset and closes those left on Disconnect, so
// an open one must leave that set before it dies.
Dataset::~Dataset() {
  if (Active()) connection_.Unregister(this);
}

detail::Cursor& Dataset::cursor() const {
  if (!cursor_) throw Error("dataset is not open");
  return *cursor_;
}

// Opening twice does nothing. The cursor is built into a local first, so a failure in MakeCursor
// leaves the dataset closed with its old column list.
void Dataset::Open() {
  if (Active()) return;
  if (!connection_.IsConnected()) throw Error("database is not connected");
  std::unique_ptr<detail::Cursor> made = MakeCursor();
  defs_ = made->Columns();
  source_columns_ = defs_.size();
  // Calculated fields follow the source columns: a position below source_columns_ is the cursor's,
  // one at or above it indexes calc_values_ after subtracting source_columns_.
  for (const auto& [name, kind] : calc_specs_) defs_.push_back(ColumnDef{name, kind, 0, true});
  by_name_.clear();
  for (size_t i = 0; i < defs_.size(); ++i) by_name_.emplace(defs_[i].name, static_cast<int>(i));
  // Remembered look-ups hold positions in the previous column list, misses included, so they must
  // not outlive it.
  for (NameHit& hit : name_hits_) hit.known = false;
  calc_values_.assign(calc_specs_.size(), Value());
  cursor_ = std::move(made);
  has_range_ = false;
  if (remember_seeks_) cursor_->RememberSeeks();
  ++open_count_;
  state_ = State::kBrowse;
  connection_.Register(this);
  // The dataset is registered and in browse state by now, because ApplyIndex and First require
  // that. A failure in any later step, the handler included, therefore has to undo it through
  // Close.
  try {
    ApplyIndex();
    if (auto table = PasswordTable(); !table.empty()) connection_.HandTablePassword(table);
    First();
    if (on_after_open_) on_after_open_(*this);
  } catch (...) {
    Close();
    throw;
  }
}

// Drops an edit in progress without writing it. The column list and its name look-up stay until
// the next Open.
void Dataset::Close() {
  if (!Active()) return;
  connection_.Unregister(this);
  cursor_.reset();
  state_ = State::kInactive;
  eof_ = bof_ = true;
  buffer_.clear();
  dirty_.clear();
}

// Raises on a closed dataset too, through cursor(), which is why callers use cursor_ directly
// after this check.
void Dataset::CheckBrowse(const char* what) const {
  cursor();
  if (state_ == State::kEdit || state_ == State::kInsert)
    throw Error(std::string("cannot ") + what + " while a row is being edited; post or cancel it first");
}

// Runs after the dataset comes to stand on a row. Values are blanked first, so a field the handler
// skips does not keep the previous row's value; the flag is lowered even when the handler raises.
void Dataset::Landed() {
  if (!on_calc_ || calc_values_.empty()) return;
  for (auto& v : calc_values_) v = Value();
  calculating_ = true;
  try {
    on_calc_(*this);
  } catch (...) {
    calculating_ = false;
    throw;
  }
  calculating_ = false;
}

// On an empty source both flags end up true; with one or more rows only bof_ does.
void Dataset::First() {
  CheckBrowse("move");
  bool found = cursor_->MoveFirst();
  bof_ = true;
  eof_ = !found;
  if (found) Landed();
}

void Dataset::Last() {
  CheckBrowse("move");
  bool found = cursor_->MoveLast();
  eof_ = true;
  bof_ = !found;
  if (found) Landed();
}

void Dataset::Next() {
  CheckBrowse("move");
  // A move that finds nothing leaves the cursor on its row, so after passing the last row eof_ is
  // true while that row's fields still read. bof_ is left alone here.
  if (!cursor_->HasRow() || !cursor_->MoveNext()) {
    eof_ = true;
    return;
  }
  eof_ = bof_ = false;
  Landed();
}

void Dataset::Prior() {
  CheckBrowse("move");
  if (!cursor_->HasRow() || !cursor_->MovePrior()) {
    bof_ = true;
    return;
  }
  eof_ = bof_ = false;
  Landed();
}

bool Dataset::IsEmpty() {
  if (!Active()) return true;
  // Counting is the fallback: a row in hand already proves the source is not empty.
  return !cursor_->HasRow() && RecordCount() == 0;
}

int64_t Dataset::RecordCount() { return cursor().Count(); }

// Shares index_spec_ with SetIndexFields, so the later call wins. On a closed dataset the choice
// waits for Open.
void Dataset::SetIndexName(std::string_view name) {
  index_by_name_ = true;
  index_spec_ = std::string(name);
  if (Active()) ApplyIndex();
}

void Dataset::SetIndexFields(std::string_view fields) {
  index_by_name_ = false;
  index_spec_ = std::string(fields);
  if (Active()) ApplyIndex();
}

void Dataset::ApplyIndex() {
  CheckBrowse("change the index");
  std::vector<int> columns;
  if (index_by_name_ && !index_spec_.empty()) {
    columns = cursor_->NamedIndex(index_spec_);
  } else {
    size_t start = 0;
    // "NAME; DEPT;" gives "NAME" (start 0), " DEPT" trimmed (start 5), then an empty piece at
    // start 11 that is skipped. An empty spec yields no columns, which means natural order.
    while (start <= index_spec_.size() && !index_spec_.empty()) {
      size_t end = index_spec_.find(';', start);
      if (end == std::string::npos) end = index_spec_.size();
      std::string name = index_spec_.substr(start, end - start);
      while (!name.empty() && name.front() == ' ') name.erase(name.begin());
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (!name.empty()) {
        int pos = FieldIndex(name);
        // A calculated field has a position but no column in the source, so the cursor could not
        // order by it.
        if (pos < 0 || static_cast<size_t>(pos) >= source_columns_)
          throw Error("index field not found: " + name);
        columns.push_back(pos);
      }
      start = end + 1;
    }
  }
  cursor_->SetIndex(std::move(columns));
  has_range_ = false;
  index_fields_.clear();
  for (int c : cursor_->Index()) {
    if (!index_fields_.empty()) index_fields_ += ';';
    index_fields_ += defs_[static_cast<size_t>(c)].name;
  }
}

const std::string& Dataset::IndexFields() const {
  static const std::string kNone;
  // While closed, a named index has no known columns, since only the cursor can resolve the name.
  // The static string keeps the returned reference valid.
  if (!Active()) return index_by_name_ ? kNone : index_spec_;
  return index_fields_;
}

// Converts each value to the form of the index column at the same place; fewer values than columns
// make a leading-part key. The result is a shared buffer that the next call overwrites.
const std::vector<Stored>& Dataset::SeekKey(const std::vector<Value>& key) const {
  const auto& index = cursor_->Index();
  if (key.size() > index.size())
    throw Error("the key has more values (" + std::to_string(key.size()) + ") than the index has fields (" +
                std::to_string(index.size()) + ")");
  seek_key_.resize(key.size());
  for (size_t i = 0; i < key.size(); ++i)
    StoreInto(seek_key_[i], key[i], defs_[static_cast<size_t>(index[i])], connection_.GetDateFormat());
  return seek_key_;
}

std::vector<Stored> Dataset::KeyValues(const std::vector<Value>& key) const { return SeekKey(key); }

// A miss leaves the row, the flags and the calculated values as they were.
bool Dataset::FindKey(const std::vector<Value>& key) {
  CheckBrowse("search");
  if (!cursor_->Seek(SeekKey(key), false)) return false;
  eof_ = bof_ = false;
  Landed();
  return true;
}

void Dataset::FindNearest(const std::vector<Value>& key) {
  CheckBrowse("search");
  if (cursor_->Seek(SeekKey(key), true)) {
    eof_ = bof_ = false;
    Landed();
  } else {
    // No row is at or after the key, so the dataset stands on the last one with eof_ set.
    Last();
  }
}

void Dataset::SetRange(const std::vector<Value>& start, const std::vector<Value>& end) {
  CheckBrowse("set a range");
  // Both keys need their own copy: two SeekKey results would refer to the same buffer, and both
  // ends would read as whichever was converted last.
  cursor_->SetRange(KeyValues(start), KeyValues(end));
  has_range_ = true;
  First();
}

void Dataset::CancelRange() {
  CheckBrowse("cancel a range");
  cursor_->CancelRange();
  has_range_ = false;
  First();
}

// Fields are separated by ';' and matched to values by place, so "A;B" needs exactly two values.
// Names are looked up as written, without the trimming ApplyIndex does.
bool Dataset::Locate(std::string_view fields, const std::vector<Value>& values, LocateOptions options) {
  CheckBrowse("search");
  std::vector<int> columns;
  std::vector<Stored> stored;
  size_t start = 0;
  while (start < fields.size()) {
    size_t end = fields.find(';', start);
    if (end == std::string_view::npos) end = fields.size();
    std::string name(fields.substr(start, end - start));
    int pos = FieldIndex(name);
    if (pos < 0 || static_cast<size_t>(pos) >= source_columns_) throw Error("field not found: " + name);
    columns.push_back(pos);
    start = end + 1;
  }
  if (columns.size() != values.size()) throw Error("Locate needs one value per field");
  for (size_t i = 0; i < columns.size(); ++i)
    stored.push_back(
        ToStored(values[i], defs_[static_cast<size_t>(columns[i])], connection_.GetDateFormat()));
  if (!cursor_->Locate(columns, stored, options.case_insensitive, options.partial_key)) return false;
  eof_ = bof_ = false;
  Landed();
  return true;
}

RowMark Dataset::MarkRow() const {
  if (!Active() || !cursor_->HasRow()) return {};
  return cursor_->MarkCurrent();
}

void Dataset::RememberSeeks() {
  if (remember_seeks_) return;
  // The wish is kept as well as passed on, because each Open makes a new cursor that has to be
  // told again.
  remember_seeks_ = true;
  if (cursor_) cursor_->RememberSeeks();
}

// An invalid mark, such as MarkRow gives when there is no row, returns false and moves nothing.
bool Dataset::GoToMark(const RowMark& mark) {
  CheckBrowse("move");
  if (!mark.valid) return false;
  cursor_->Restore(mark);
  eof_ = bof_ = false;
  Landed();
  return true;
}

std::optional<std::vector<RowMark>> Dataset::MarksFrom(const std::vector<Value>& key, size_t limit) {
  CheckBrowse("read");
  return cursor_->MarksFrom(SeekKey(key), limit);
}

size_t Dataset::NoCaseHash::operator()(std::string_view name) const {
  // FNV-1a over the ASCII upper case, matching EqualsNoCase.
  uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // The unsigned byte keeps characters above 127 from being sign-extended. 'a' (97) becomes 65,
    // so "Ab" and "AB" hash alike, as a case-insensitive look-up requires.
    h = (h ^ static_cast<uint64_t>(u >= 'a' && u <= 'z' ? u - 32 : u)) * 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

// A direct-mapped cache in front of by_name_. It writes its slots, and SeekKey its buffer, from
// const methods, so concurrent reads of one dataset are not independent.
int Dataset::FieldIndex(std::string_view name) const {
  // Column names differ in their length, first or last bytes: those pick the slot without a loop.
  uint64_t head = 0, tail = 0;
  const size_t n = name.size();
  if (n >= 8) {
    std::memcpy(&head, name.data(), 8);
    std::memcpy(&tail, name.data() + n - 8, 8);
  } else if (n >= 4) {
    // Two words that overlap hold every byte; the length tells the names apart.
    uint32_t low = 0, high = 0;
    std::memcpy(&low, name.data(), 4);
    std::memcpy(&high, name.data() + n - 4, 4);
    head = low | (uint64_t{high} << 32);
  } else if (n > 0) {
    const auto byte = [&name](size_t i) { return uint64_t{static_cast<unsigned char>(name[i])}; };
    // For one to three bytes these picks cover the whole name: length 2 takes bytes 0, 1, 1 and
    // length 3 takes 0, 1, 2.
    head = byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
  }
  const uint64_t mixed = ((head * 0x9E3779B97F4A7C15ull) ^ tail ^ n) * 0xC2B2AE3D27D4EB4Full;
  // Shifting 64 bits right by 57 leaves 7, so slots run from 0 to 127 and name_hits_ needs at
  // least 128 entries.
  NameHit& hit = name_hits_[mixed >> 57];
  // Up to 16 bytes, head, tail and length identify the name fully. At 17, head covers bytes 0 to 7
  // and tail 9 to 16, so byte 8 is seen only by comparing the text.
  if (hit.known && hit.head == head && hit.tail == tail && hit.size == n && (n <= 16 || hit.text == name))
    return hit.index;
  auto it = by_name_.find(name);
  hit.known = true;
  hit.head = head;
  hit.tail = tail;
  hit.size = n;
  if (n > 16) hit.text.assign(name);
  // Misses are remembered as -1 too. Another spelling in different case has its own key but finds
  // the same position.
  hit.index = it == by_name_.end() ? -1 : it->second;
  return hit.index;
}

Value Dataset::FieldByName(std::string_view name) const {
  int index = FieldIndex(name);
  if (index < 0) {
    if (!Active()) throw Error("dataset is not open");
    throw Error("field not found: " + std::string(name));
  }
  return Field(index);
}

std::string Dataset::FieldTextByName(std::string_view name) const {
  const int index = FieldIndex(name);
  // An unknown name goes through FieldByName only to raise its error.
  return index < 0 ? FieldByName(name).AsString() : FieldText(index);
}

// Null means either a calculated field or no current row; callers tell them apart by position. A
// negative index turns into a huge unsigned value and fails the range check.
const Stored* Dataset::StoredOf(int index) const {
  size_t i = static_cast<size_t>(index);
  if (!Active() || i >= defs_.size()) throw Error("field not found: #" + std::to_string(index));
  if (i >= source_columns_) return nullptr;
  // While editing, a field not changed is the row in hand's, which a source may read on demand.
  if (state_ == State::kInsert || (state_ == State::kEdit && dirty_[i])) return &buffer_[i];
  if (!cursor_->HasRow()) return nullptr;
  return &cursor_->Column(i);
}

Value Dataset::Field(int index) const {
  // Called before the calculated case because it is what checks that the dataset is open and the
  // index in range.
  const Stored* stored = StoredOf(index);
  const auto i = static_cast<size_t>(index);
  if (i >= source_columns_) return calc_values_[i - source_columns_];
  if (stored == nullptr) return Value().set_date_format(connection_.GetDateFormat());
  return FromStored(*stored, defs_[i], connection_.GetDateFormat());
}

// Text and memo columns are copied straight from the stored string, skipping the Value in between.
// Anything else, a null text included, takes the route through Field.
std::string Dataset::FieldText(int index) const {
  const Stored* stored = StoredOf(index);
  const ColumnKind kind = defs_[static_cast<size_t>(index)].kind;
  if (stored != nullptr && (kind == ColumnKind::kText || kind == ColumnKind::kMemo))
    if (const auto* text = std::get_if<std::string>(stored)) return *text;
  return Field(index).AsString();
}

void Dataset::SetField(std::string_view name, const Value& value) {
  int index = FieldIndex(name);
  if (index < 0) throw Error("field not found: " + std::string(name));
  SetField(index, value);
}

void Dataset::SetField(int index, const Value& value) {
  size_t i = static_cast<size_t>(index);
  if (!Active() || i >= defs_.size()) throw Error("field not found: #" + std::to_string(index));
  // Calculated fields accept a value in any open state, which lets the handler run by Landed fill
  // them while browsing.
  if (i >= source_columns_) {
    Value v = value;
    calc_values_[i - source_columns_] = v.set_date_format(connection_.GetDateFormat());
    return;
  }
  if (state_ != State::kEdit && state_ != State::kInsert)
    throw Error("field " + defs_[i].name + " cannot be changed: the dataset is not in edit or insert mode");
  // Converted before being marked, so a value that raises here does not mark the field as changed.
  buffer_[i] = ToStored(value, defs_[i], connection_.GetDateFormat());
  dirty_[i] = 1;
}

void Dataset::Append() {
  CheckBrowse("append");
  if (!cursor_->Writable()) throw Error("the dataset is read-only");
  buffer_.clear();
  for (size_t i = 0; i < source_columns_; ++i) buffer_.push_back(NewRowValue(defs_[i]));
  dirty_.assign(source_columns_, 0);
  // Stamping comes before the handler, so on_new_record_ sees those values, and the insert state
  // is set first because SetField requires it.
  cursor_->StampNewRow(buffer_);
  state_ = State::kInsert;
  for (auto& v : calc_values_) v = Value();
  if (on_new_record_) on_new_record_(*this);
}

void Dataset::Edit() {
  CheckBrowse("edit");
  if (!cursor_->Writable()) throw Error("the dataset is read-only");
  if (!cursor_->HasRow()) throw Error("there is no row to edit");
  // Only the changed fields are written or read from the buffer; the others are the row in hand's, so
  // what the buffer held before is left where it is (a build edits lines thousands of times).
  if (buffer_.size() != source_columns_) buffer_.resize(source_columns_);
  dirty_.assign(source_columns_, 0);
  state_ = State::kEdit;
}

// If the cursor raises, the state and buffer stay, so the caller can correct the row and post
// again or cancel. In browse state it does nothing.
void Dataset::Post() {
  cursor();
  if (state_ == State::kInsert) {
    cursor_->Insert(buffer_);
  } else if (state_ == State::kEdit) {
    cursor_->Update(buffer_, dirty_);
  } else {
    return;
  }
  // Must precede Landed: in browse state the handler reads the cursor's row instead of the edit
  // buffer.
  state_ = State::kBrowse;
  eof_ = bof_ = false;
  Landed();
}

void Dataset::Cancel() {
  if (state_ != State::kEdit && state_ != State::kInsert) return;
  state_ = State::kBrowse;
  buffer_.clear();
  // Append blanked the calculated values without moving the cursor, so they are worked out again
  // for the row still in hand.
  if (cursor_->HasRow()) Landed();
}

void Dataset::Delete() {
  CheckBrowse("delete");
  if (!cursor_->Writable()) throw Error("the dataset is read-only");
  // Eof and Bof together also stand on the only row after a Next past it; HasRow tells them apart.
  if (!cursor_->HasRow()) throw Error("there is no row to delete");
  // Remove already stands on the following row, so a deleting loop must not also call Next. Of
  // rows 1, 2, 3, deleting 2 lands on 3; deleting 3 then falls back to 1 with eof_ set, which ends
  // such a loop.
  if (cursor_->Remove()) {
    eof_ = bof_ = false;
    Landed();
  } else {
    bool found = cursor_->MoveLast();
    eof_ = true;
    bof_ = !found;
    if (found) Landed();
  }
}

void Dataset::AddCalcField(std::string name, ColumnKind kind) {
  // Open appends these to the column list and sizes calc_values_ from them, so a later addition
  // would have no slot.
  if (Active()) throw Error("calculated fields are declared before the dataset is opened");
  calc_specs_.emplace_back(std::move(name), kind);
}

}  // namespace db
