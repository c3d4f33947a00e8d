// The data grid's model: row cache over a dataset, cursor sync and the insert/edit/post/delete protocol.
#include "platform/grid/dataset_model.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "platform/db/query.h"
#include "platform/ui/messages.h"

namespace grid {

namespace {

using State = db::Dataset::State;

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasetModel::~DatasetModel() = default;

// Null is accepted: Reload then leaves the grid empty and the signal carries row -1.
void DatasetModel::SetDataset(db::Dataset* dataset) {
  dataset_ = dataset;
  Reload(0);
  Resynced();
}

void DatasetModel::SetColumns(std::vector<Column> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  // The cache runs parallel to columns_ and is indexed by the same column number, so both change
  // inside one reset.
  lookup_cache_.assign(columns_.size(), {});
  endResetModel();
  emit CurrentRowSynced(CurrentRow());
}

int DatasetModel::ColumnOf(std::string_view field) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (db::EqualsNoCase(columns_[i].field, field)) return static_cast<int>(i);
  return -1;
}

// An unknown field raises an error here, while ColumnReadOnly simply reports it as read-only. The
// new setting takes effect when flags is next asked.
void DatasetModel::SetColumnReadOnly(std::string_view field, bool read_only) {
  int c = ColumnOf(field);
  if (c < 0) throw db::Error("the grid has no column " + std::string(field));
  columns_[static_cast<size_t>(c)].read_only = read_only;
}

bool DatasetModel::ColumnReadOnly(std::string_view field) const {
  int c = ColumnOf(field);
  return c < 0 || columns_[static_cast<size_t>(c)].read_only;
}

void DatasetModel::SetDeleteQuestion(std::string caption, std::string text) {
  delete_caption_ = std::move(caption);
  delete_text_ = std::move(text);
}

bool DatasetModel::Writable() const {
  if (dataset_ == nullptr || !dataset_->Active()) return false;
  // A query can be written only while it is live; any other active dataset counts as writable.
  if (auto* query = dynamic_cast<const db::Query*>(dataset_)) return query->IsLive();
  return true;
}

// Gives the dataset's field number for a grid column, or -1. A column whose field is not found
// shows as empty and cannot be edited.
int DatasetModel::FieldOf(int column) const {
  if (dataset_ == nullptr || column < 0 || column >= static_cast<int>(columns_.size())) return -1;
  return dataset_->FieldIndex(columns_[static_cast<size_t>(column)].field);
}

bool DatasetModel::Inserting() const { return new_row_; }

bool DatasetModel::Editing() const {
  if (dataset_ == nullptr) return false;
  // The dataset's own state is asked, so an edit started outside the grid counts as pending too.
  State s = dataset_->state();
  return s == State::kEdit || s == State::kInsert;
}

// A pending new row stands after the cached ones: with 5 rows cached it is row 5, while pos_ still
// names the row that was current before.
int DatasetModel::CurrentRow() const { return new_row_ ? static_cast<int>(rows_.size()) : pos_; }

// A cached row is indexed by dataset field number, not by grid column, so it also holds fields the
// grid does not show. CellValue translates through FieldOf.
DatasetModel::Row DatasetModel::ReadRow() const {
  Row row;
  row.reserve(static_cast<size_t>(dataset_->FieldCount()));
  for (int i = 0; i < dataset_->FieldCount(); ++i) row.push_back(dataset_->Field(i));
  return row;
}

// Relative moves from the counted position; each is one index seek of the dataset.
void DatasetModel::StepTo(int row) {
  // pos_ changes only after a move has succeeded, so it keeps naming the row the cursor is on.
  // Going from 3 to 5 takes two Next calls; if the second meets the end, pos_ stays at 4.
  while (pos_ < row) {
    dataset_->Next();
    if (dataset_->Eof()) break;  // the table shrank under us; stay on its last row
    ++pos_;
  }
  while (pos_ > row) {
    dataset_->Prior();
    if (dataset_->Bof()) break;
    --pos_;
  }
  // A cursor that ran into an end keeps that flag though it stands on a row; land on the first row
  // plainly so that the flags say "on a row" again.
  if (pos_ == 0) dataset_->First();
}

// Reads the rows from the first one, finding first how many rows stand before the cursor's row.
void DatasetModel::Reload(int min_rows) {
  beginResetModel();
  rows_.clear();
  pos_ = -1;
  at_end_ = true;
  new_row_ = false;
  modified_ = false;
  for (auto& cache : lookup_cache_) cache.clear();
  // Reading moves the cursor, which a pending edit forbids. In that case, or without an active
  // dataset, the cache stays empty and pos_ is -1.
  if (dataset_ != nullptr && dataset_->Active() && !Editing()) {
    db::Dataset& ds = *dataset_;
    int before = 0;
    // Both flags together mean an empty dataset. Otherwise Prior is counted until it fails: a
    // cursor on the fourth row gives before = 3.
    if (!(ds.Eof() && ds.Bof())) {
      for (;;) {
        ds.Prior();
        if (ds.Bof()) break;
        ++before;
      }
    }
    ds.First();
    if (!ds.Eof()) {
      // The cursor's own row must be among those read. With a block of 50 and 120 rows before the
      // cursor, 121 rows are read.
      size_t wanted = static_cast<size_t>(std::max({min_rows, before + 1, fetch_block_}));
      rows_.push_back(ReadRow());
      at_end_ = false;
      while (rows_.size() < wanted) {
        ds.Next();
        if (ds.Eof()) {
          at_end_ = true;
          break;
        }
        rows_.push_back(ReadRow());
      }
      // The cursor now stands on the last row read, and pos_ must say so before StepTo counts back
      // from it. The minimum covers a table that has become shorter since the count.
      pos_ = static_cast<int>(rows_.size()) - 1;
      StepTo(std::min(before, pos_));
    }
  }
  endResetModel();
}

// Appends rows to the cache until it holds wanted_rows or the dataset ends, then returns the
// cursor to where it was. It does nothing during an edit, so callers that need more rows must ask
// before starting one.
void DatasetModel::ReadBlock(int wanted_rows) {
  if (at_end_ || Editing() || rows_.empty()) return;
  int back = pos_;
  StepTo(static_cast<int>(rows_.size()) - 1);
  // The new rows are collected first because beginInsertRows needs the exact range, which is known
  // only once the end or the limit is reached.
  std::vector<Row> more;
  while (static_cast<int>(rows_.size() + more.size()) < wanted_rows) {
    dataset_->Next();
    if (dataset_->Eof()) {
      at_end_ = true;
      break;
    }
    more.push_back(ReadRow());
  }
  // The reads have moved the cursor on by this many rows. With 50 rows cached and 20 more read,
  // pos_ goes from 49 to 69, and StepTo counts back from there.
  pos_ += static_cast<int>(more.size());
  if (!more.empty()) {
    int first = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    for (auto& row : more) rows_.push_back(std::move(row));
    endInsertRows();
  }
  StepTo(back);
}

// The shared last step of the operations that move or change the current row. The callback runs
// before the signal, so the view syncs after the window has reacted.
void DatasetModel::Resynced() {
  if (on_row_changed_ && dataset_ != nullptr && dataset_->Active()) on_row_changed_(*dataset_);
  emit CurrentRowSynced(CurrentRow());
}

void DatasetModel::ShowError(const std::string& text) const { ui::Messages().Error(caption_, text); }

// Undoes a refused cell change. An edit that setData had just started is cancelled whole; in an
// older edit or a new row, only the values differing from the snapshot are written back, so what
// was typed earlier survives. The snapshot is empty when Edit itself failed, and nothing is then
// written.
void DatasetModel::PutBack(const Row& before, bool started_edit, bool was_modified) {
  db::Dataset& ds = *dataset_;
  if (started_edit && ds.state() == State::kEdit) {
    ds.Cancel();
  } else if (Editing()) {
    // The field rule may have set other fields before it refused: every one goes back.
    for (int i = 0; i < static_cast<int>(before.size()); ++i) {
      try {
        if (!(ds.Field(i) == before[static_cast<size_t>(i)])) ds.SetField(i, before[static_cast<size_t>(i)]);
      } catch (const db::Error&) {
        // a calculated field: the dataset fills it itself
      }
    }
  }
  // After a cancel nothing is pending and the flag must be false; otherwise it returns to its
  // value before the refused change.
  modified_ = Editing() && was_modified;
  const int row = CurrentRow();
  if (row >= 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  Resynced();
}

void DatasetModel::ReadAll() {
  if (!at_end_) ReadBlock(std::numeric_limits<int>::max());
}

// Compares the pending row's key with the cached rows as right-trimmed, case-sensitive texts. It
// sees only what is cached, which is why Insert and setData call ReadAll before the edit starts.
std::optional<std::string> DatasetModel::DuplicateKey() const {
  if (unique_key_.empty()) return std::nullopt;
  std::vector<int> fields;
  for (const std::string& name : unique_key_) fields.push_back(dataset_->FieldIndex(name));
  const auto key_of = [&fields](const std::function<db::Value(int)>& value) {
    std::vector<std::string> key;
    for (int f : fields) key.push_back(db::RightTrim(value(f).AsString()));
    return key;
  };
  const std::vector<std::string> typed = key_of([this](int f) { return dataset_->Field(f); });
  for (size_t r = 0; r < rows_.size(); ++r) {
    // An edited row still has its old copy in the cache and would clash with itself. A new row has
    // no copy, so every cached row is compared.
    if (!new_row_ && static_cast<int>(r) == pos_) continue;
    if (key_of([&](int f) { return rows_[r].at(static_cast<size_t>(f)); }) != typed) continue;
    // With key columns titled "Pay~Code" and "Period" and the typed values A1 and 7, the message
    // begins "Pay Code A1, Period 7". A key field without a grid column is named by its field
    // name.
    std::string named;
    for (size_t k = 0; k < unique_key_.size(); ++k) {
      const int c = ColumnOf(unique_key_[k]);
      if (k > 0) named += ", ";
      std::string title = c >= 0 ? columns_[static_cast<size_t>(c)].title : unique_key_[k];
      std::replace(title.begin(), title.end(), '~', ' ');
      named += title + " " + typed[k];
    }
    return named + " is already set up; a key is kept once. Change that row instead.";
  }
  return std::nullopt;
}

bool DatasetModel::MoveTo(int row) {
  if (dataset_ == nullptr || row < 0 || row >= rowCount()) return false;
  if (row == CurrentRow()) return true;
  if (Editing()) {
    // The target is copied because a post reloads rows_, after which its number may mean another
    // row.
    Row target = rows_.at(static_cast<size_t>(row));
    bool was_modified = modified_;
    PostPending();
    // The state is asked and not the result of PostPending: a veto that drops the row also returns
    // false, yet leaves the dataset free to move.
    if (Editing()) return false;
    if (was_modified) {
      // The posted row may have moved in index order and shifted the target by one.
      int found = -1;
      // If the posted row moves from row 2 to row 9, a target at row 5 slides to row 4 and is
      // found at delta -1. With no match the same number is used, limited to the last row.
      for (int delta : {0, -1, 1}) {
        int r = row + delta;
        if (r >= 0 && r < static_cast<int>(rows_.size()) && rows_[static_cast<size_t>(r)] == target) {
          found = r;
          break;
        }
      }
      row = found >= 0 ? found : std::min(row, static_cast<int>(rows_.size()) - 1);
    }
    if (row < 0) return false;
  }
  StepTo(row);
  Resynced();
  // StepTo can stop early when the table has become shorter, so success is judged by the row
  // reached.
  return pos_ == row;
}

bool DatasetModel::Insert() {
  if (read_only_ || !insert_allowed_ || !Writable()) return false;
  if (Editing()) {
    PostPending();
    if (Editing()) return false;
  }
  // This has to come before Append, since ReadBlock reads nothing during an edit and DuplicateKey
  // would miss the rows not yet cached.
  if (!unique_key_.empty()) ReadAll();
  try {
    dataset_->Append();
  } catch (const ui::ScriptError&) {
    throw;
  } catch (const std::exception& e) {
    // Append may fail after the dataset has entered its insert state; the cancel keeps it from
    // staying there without a row in the grid.
    if (Editing()) dataset_->Cancel();
    ShowError(e.what());
    return false;
  }
  int r = static_cast<int>(rows_.size());
  beginInsertRows(QModelIndex(), r, r);
  // The new row is not stored in rows_; rowCount adds it through this flag, so the flag changes
  // between the begin and end calls.
  new_row_ = true;
  modified_ = false;
  endInsertRows();
  Resynced();
  return true;
}

void DatasetModel::CancelPending() {
  if (!Editing()) return;
  dataset_->Cancel();
  modified_ = false;
  if (new_row_) {
    int r = static_cast<int>(rows_.size());
    beginRemoveRows(QModelIndex(), r, r);
    new_row_ = false;
    endRemoveRows();
  } else if (pos_ >= 0) {
    // Once the edit is over CellValue reads the cache again, so a repaint is enough to bring the
    // old values back.
    emit dataChanged(index(pos_, 0), index(pos_, columnCount() - 1));
  }
  Resynced();
}

// True means nothing is left pending. The order is the window's check, then the duplicate check,
// then Post, so key values set by the window's check are compared too.
bool DatasetModel::PostPending() {
  if (!Editing()) return true;
  // A row nobody changed is cancelled, not written, so leaving an untouched new row stores
  // nothing.
  if (!modified_) {
    CancelPending();
    return true;
  }
  db::Dataset& ds = *dataset_;
  try {
    if (before_post_) {
      // A veto with an empty message refuses silently. Unless it drops the row, the row stays
      // pending for correction.
      if (std::optional<Veto> veto = before_post_(ds)) {
        if (!veto->message.empty()) ShowError(veto->message);
        if (veto->drop_row) CancelPending();
        return false;
      }
    }
    if (std::optional<std::string> duplicate = DuplicateKey()) {
      ShowError(*duplicate);
      return false;
    }
    ds.Post();
  } catch (const ui::ScriptError&) {
    throw;
  } catch (const std::exception& e) {
    ShowError(e.what());
    return false;
  }
  // One row more than before is asked for, so that a posted new row does not push the last cached
  // one out. Reload finds the cursor's place itself, since the post may have moved the row in the
  // order.
  Reload(static_cast<int>(rows_.size()) + 1);
  if (after_post_) after_post_(ds);
  Resynced();
  return true;
}

bool DatasetModel::PostPendingOnClose() {
  if (!Modified()) {
    CancelPending();
    return true;
  }
  switch (ui::Messages().Confirm(caption_, kSaveOnCloseQuestion, ui::Buttons::kYesNoCancel)) {
    case ui::Answer::kYes:
      // A refused post returns false, so the window stays open just as it does when the user
      // cancels.
      return PostPending();
    case ui::Answer::kNo:
      CancelPending();
      return true;
    default:
      return false;
  }
}

bool DatasetModel::DeleteCurrent() {
  if (read_only_ || !Writable()) return false;
  if (!new_row_ && rows_.empty()) return false;
  if (ui::Messages().Confirm(delete_caption_, delete_text_, ui::Buttons::kYesNo) != ui::Answer::kYes)
    return false;
  // A new row is not in the table yet, so cancelling it is the whole deletion.
  if (new_row_) {
    CancelPending();
    return true;
  }
  if (Editing()) {
    dataset_->Cancel();
    modified_ = false;
  }
  // The count is taken before Reload clears the cache, so the grid keeps about as many rows
  // loaded. Reload runs after a failed delete too, to show what the table really holds.
  int size = static_cast<int>(rows_.size());
  bool deleted = true;
  try {
    dataset_->Delete();
  } catch (const std::exception& e) {
    ShowError(e.what());
    deleted = false;
  }
  Reload(size);
  if (deleted && after_delete_) after_delete_(*dataset_);
  Resynced();
  return deleted;
}

void DatasetModel::Refresh() {
  if (Editing()) {
    // The cursor cannot move while a row is pending; show the buffer as it is.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return;
  }
  Reload(static_cast<int>(rows_.size()));
  Resynced();
}

db::Value DatasetModel::CellValue(int row, int column) const {
  int field = FieldOf(column);
  if (field < 0 || row < 0 || row >= rowCount()) return {};
  // The row being edited is read from the dataset's buffer, because the cache holds its values
  // from before the edit and has no entry for a new row.
  bool pending = Editing() && row == CurrentRow();
  if (pending) return dataset_->Field(field);
  return rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(field));
}

// Finds the description for a key and remembers it by column and key text, so that repainting does
// not search the source again. Without a source or display field the key itself is shown.
std::string DatasetModel::LookupText(int column, const db::Value& key) const {
  const Lookup& lookup = *columns_[static_cast<size_t>(column)].lookup;
  std::string key_text = db::RightTrim(key.AsString());
  if (lookup.source == nullptr || lookup.display_field.empty()) return key_text;
  auto& cache = lookup_cache_[static_cast<size_t>(column)];
  if (auto it = cache.find(key_text); it != cache.end()) return it->second;
  std::string text;
  try {
    if (lookup.source->Active() && lookup.source->Locate(lookup.key_field, {db::Value(key_text)}))
      text = db::RightTrim(lookup.source->FieldByName(lookup.display_field).AsString());
  } catch (const db::Error&) {
    return key_text;  // the source is being edited or lacks the field: show the key
  }
  // A key the source lacks is remembered as an empty text until Reload or SetColumns clears the
  // cache. A failed search returned above without being stored, so it is tried again.
  cache.emplace(key_text, text);
  return text;
}

std::string DatasetModel::CellText(int row, int column) const {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
  db::Value value = CellValue(row, column);
  const Column& col = columns_[static_cast<size_t>(column)];
  // A look-up description takes precedence over pick list and picture. NULL is never searched for;
  // a look-up without a display field is shown like a plain column.
  if (col.lookup && !col.lookup->display_field.empty())
    return value.IsNull() ? "" : LookupText(column, value);
  return DisplayText(col, value);
}

std::vector<LookupField> DatasetModel::LookupColumns(int column) const {
  const Column& col = columns_.at(static_cast<size_t>(column));
  if (!col.lookup) return {};
  if (!col.lookup->list.empty()) return col.lookup->list;
  // Without a list of its own the drop-down shows the key under the column's title and width, then
  // the description untitled and 30 characters wide.
  std::vector<LookupField> fields{{col.lookup->key_field, col.title, col.width}};
  if (!col.lookup->display_field.empty()) fields.push_back({col.lookup->display_field, "", 30});
  return fields;
}

std::vector<std::vector<std::string>> DatasetModel::LookupRows(int column) const {
  const Column& col = columns_.at(static_cast<size_t>(column));
  std::vector<std::vector<std::string>> rows;
  if (!col.lookup || col.lookup->source == nullptr || !col.lookup->source->Active()) return rows;
  db::Dataset& source = *col.lookup->source;
  std::vector<LookupField> fields = LookupColumns(column);
  try {
    for (source.First(); !source.Eof(); source.Next()) {
      std::vector<std::string> texts;
      // The key's text comes first in each row and is skipped in the loop below, wherever the list
      // places it. A list of NAME, CODE with key CODE gives CODE, NAME.
      texts.push_back(db::RightTrim(source.FieldByName(col.lookup->key_field).AsString()));
      for (const LookupField& f : fields)
        if (!db::EqualsNoCase(f.field, col.lookup->key_field))
          texts.push_back(db::RightTrim(source.FieldByName(f.field).AsString()));
      rows.push_back(std::move(texts));
    }
  } catch (const db::Error&) {
    // A source being edited cannot be walked; offer what was read.
  }
  return rows;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(rows_.size()) + (new_row_ ? 1 : 0);
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Column& col = columns_.at(static_cast<size_t>(index.column()));
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(CellText(index.row(), index.column()));
    case Qt::EditRole:
      // The editor gets the stored text without picture or pick-list display: a cell showing
      // "BONUS RUN" is edited as "B".
      return ToQString(db::RightTrim(CellValue(index.row(), index.column()).AsString()));
    case Qt::TextAlignmentRole: {
      if (col.alignment) return QVariant::fromValue(*col.alignment | Qt::AlignVCenter);
      int field = FieldOf(index.column());
      bool numeric = field >= 0 && IsNumericKind(dataset_->FieldDef(field).kind);
      return QVariant::fromValue((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
      return col.background.isValid() ? QVariant(col.background) : QVariant();
    case Qt::ForegroundRole:
      return col.foreground.isValid() ? QVariant(col.foreground) : QVariant();
    default:
      return {};
  }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
    return ToQString(HeaderText(columns_[static_cast<size_t>(section)].title));
  }
  return IsNewRow(section) ? QStringLiteral("*") : QString();
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // The field test also protects setData, which relies on these flags and then uses the field
  // number unchecked.
  if (!read_only_ && Writable() && !columns_.at(static_cast<size_t>(index.column())).read_only &&
      FieldOf(index.column()) >= 0)
    f |= Qt::ItemIsEditable;
  return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable)) return false;
  // Typing into another row first settles the pending one; if that is refused, the typed value is
  // not taken.
  if (!MoveTo(index.row())) return false;
  const Column& col = columns_[static_cast<size_t>(index.column())];
  QString typed = value.toString();
  if (col.upper_case) typed = typed.toUpper();
  std::string text = typed.toStdString();
  int field = FieldOf(index.column());
  db::Dataset& ds = *dataset_;
  // An unchanged text returns before Edit is called, so opening and leaving a cell does not start
  // an edit. Trailing blanks do not count as a change.
  if (db::RightTrim(ds.Field(field).AsString()) == db::RightTrim(text)) return true;
  if (!Editing() && !unique_key_.empty()) ReadAll();
  const bool started_edit = !Editing();
  const bool was_modified = modified_;
  Row before;
  try {
    if (started_edit) {
      ds.Edit();
      modified_ = false;
    }
    // The snapshot is taken after Edit and before SetField, so PutBack can also reverse fields
    // that the field rule changes.
    before = ReadRow();
    ds.SetField(field, db::Value(text));
    modified_ = true;
    if (on_field_changed_) on_field_changed_(ds, col.field);
  } catch (const ui::ScriptError&) {
    throw;
  } catch (const std::exception& e) {
    // A refused value never stays in the row: a later post, or a close, would store it.
    PutBack(before, started_edit, was_modified);
    ShowError(e.what());
    return false;
  }
  int row = CurrentRow();
  // The whole row is repainted because the field rule may have changed other cells.
  emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
  Resynced();
  return true;
}

// No rows are offered during an edit, as fetching them would move the cursor off the pending row.
bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !at_end_ && !Editing() && dataset_ != nullptr && dataset_->Active();
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  ReadBlock(static_cast<int>(rows_.size()) + fetch_block_);
}

}  // namespace grid
