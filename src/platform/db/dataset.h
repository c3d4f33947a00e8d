// The dataset of the payroll database layer: navigation, indexes, ranges, fields and editing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/column.h"
#include "platform/db/connection.h"
#include "platform/db/cursor.h"
#include "platform/db/value.h"

namespace db {

struct LocateOptions {
  bool case_insensitive = false;
  bool partial_key = false;  // a value matches the start of the field
};

// What Table and Query have in common, so that the business code can hand either to a routine.
//
// Navigation follows the original cursors: First sets Bof, Last sets Eof; Next past the last row
// sets Eof and stays on that row; Prior before the first sets Bof. FindKey that finds nothing does
// not move. Delete moves to the row after the deleted key (Eof, on the new last row, when there is
// none), so "while not Eof: delete or Next" visits every row once. Field names are matched
// case-insensitively; of two result columns with one name the first wins.
class Dataset {
 public:
  enum class State { kInactive, kBrowse, kEdit, kInsert };

  virtual ~Dataset();
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  void Open();
  void Close();
  bool Active() const { return cursor_ != nullptr; }
  // How many times the dataset has been opened: keeps what a caller works out from its rows to one opening.
  uint64_t OpenCount() const { return open_count_; }
  State state() const { return state_; }
  Connection& connection() const { return connection_; }

  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty();
  int64_t RecordCount();

  // The current index: by name ("T.NAME" in SQLite) or by field list "A;B;C". It stays until
  // changed and survives Close/Open; changing it keeps the current row and drops a range.
  void SetIndexName(std::string_view name);
  void SetIndexFields(std::string_view fields);
  // The current index's fields as "A;B;C" (empty: natural order). Kept as text: callers ask it before
  // every seek to see whether the index needs setting.
  const std::string& IndexFields() const;

  // Exact search on the first key.size() fields of the current index; texts are cut to their
  // field's width first. Found: moves there and answers true; not found: stays.
  bool FindKey(const std::vector<Value>& key);
  // Moves to the first row at or after the key (Eof on the last row when there is none).
  void FindNearest(const std::vector<Value>& key);
  // Limits the rows to those whose leading index fields lie between start and end (inclusive),
  // then moves to the first of them.
  void SetRange(const std::vector<Value>& start, const std::vector<Value>& end);
  void CancelRange();
  // Whether a range set by SetRange still limits the rows (a new index or an open drops it).
  bool HasRange() const { return has_range_; }
  // First row in index order whose fields ("A;B") equal the values; moves there when found.
  bool Locate(std::string_view fields, const std::vector<Value>& values, LocateOptions options = {});

  // The current row as a mark (not valid without a row or where the source keeps no rowids).
  RowMark MarkRow() const;
  // Stands on a marked row again without reading it: for a caller whose own test says the row has
  // not changed since. False, without moving, for a mark that is not valid.
  bool GoToMark(const RowMark& mark);
  // Marks of up to limit rows from the first at or after key (the current index's leading fields, cut as
  // FindKey cuts them) in index order, each holding the whole row, read by one statement without moving:
  // a walk read at once, for a caller that stands on the rows by GoToMark while its own test says the
  // table is unchanged. No answer where the source cannot mark rows.
  std::optional<std::vector<RowMark>> MarksFrom(const std::vector<Value>& key, size_t limit);
  // From now on (over Close and Open too) FindKey answers a key it found before from the row it
  // found, without a statement, as long as nothing but this dataset's own posts changed the table
  // (its change stamp and the data version tell); a post that could change which row comes first for
  // a remembered key forgets that key. For a writer that seeks the same few rows over and over. Only
  // the keyset cursor remembers; on other sources it changes nothing.
  void RememberSeeks();

  int FieldCount() const { return static_cast<int>(defs_.size()); }
  const std::string& FieldName(int index) const { return defs_.at(static_cast<size_t>(index)).name; }
  const ColumnDef& FieldDef(int index) const { return defs_.at(static_cast<size_t>(index)); }
  bool HasField(std::string_view name) const { return FieldIndex(name) >= 0; }
  int FieldIndex(std::string_view name) const;
  // The current row's value (the edit buffer while editing). Raises for an unknown field.
  Value FieldByName(std::string_view name) const;
  Value Field(int index) const;
  // Field(index).AsString(), without the Value in between for a text column's stored text.
  std::string FieldText(int index) const;
  // FieldByName(name).AsString() the same way; raises as FieldByName does.
  std::string FieldTextByName(std::string_view name) const;
  // Writes into the edit buffer (or a calculated field while calculating); raises when the
  // dataset is not in edit or insert state or the value cannot go into the field.
  void SetField(std::string_view name, const Value& value);
  void SetField(int index, const Value& value);

  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();

  // Runs when a new row is started (after its defaults), e.g. to stamp the user.
  void SetOnNewRecord(std::function<void(Dataset&)> hook) { on_new_record_ = std::move(hook); }
  // Runs after every open.
  void SetOnAfterOpen(std::function<void(Dataset&)> hook) { on_after_open_ = std::move(hook); }
  // Calculated fields: declared before Open, filled by the callback each time a row is fetched.
  void AddCalcField(std::string name, ColumnKind kind);
  void SetOnCalcFields(std::function<void(Dataset&)> hook) { on_calc_ = std::move(hook); }

  // Free tables are given their password on open; SQLite does not encrypt, so it is accepted
  // and nothing more is done.
  void EnableEncryption(std::string_view password) { (void)password; }

 protected:
  explicit Dataset(Connection& connection) : connection_(connection) {}
  // Makes the row source; called by Open.
  virtual std::unique_ptr<detail::Cursor> MakeCursor() = 0;
  // The table whose password the connection hands over on open (empty: none).
  virtual std::string PasswordTable() const { return {}; }
  void CloseIfOpen() {
    if (Active()) Close();
  }

 private:
  detail::Cursor& cursor() const;
  void ApplyIndex();
  // The key's values as stored, in a buffer kept for the next key (valid until then); KeyValues copies.
  const std::vector<Stored>& SeekKey(const std::vector<Value>& key) const;
  std::vector<Stored> KeyValues(const std::vector<Value>& key) const;
  // The stored value Field(index) reads: the row in hand's while editing, else the cursor's; null for a
  // calculated field or no row. Raises for a field the open dataset lacks.
  const Stored* StoredOf(int index) const;
  void Landed();  // after a move onto a row: calculated fields
  void CheckBrowse(const char* what) const;

  Connection& connection_;
  std::unique_ptr<detail::Cursor> cursor_;
  State state_ = State::kInactive;
  uint64_t open_count_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  bool has_range_ = false;
  mutable std::vector<Stored> seek_key_;
  bool index_by_name_ = false;
  bool remember_seeks_ = false;
  std::string index_spec_;
  std::string index_fields_;  // the open cursor's index, as IndexFields answers it
  std::vector<ColumnDef> defs_;  // source columns, then calculated fields
  size_t source_columns_ = 0;
  // Looked up on every field read: hashed and compared without regard to case, so a look-up makes
  // no upper-cased copy of the name.
  struct NoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
  };
  std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> by_name_;
  // The answers for the names asked lately, each in a slot chosen by the name's length and its first and
  // last bytes and checked against its text: a look-up neither hashes the whole name nor folds its case,
  // whether the name is a literal or a text made at run time. Forgotten at every Open.
  struct NameHit {
    bool known = false;
    int index = -1;
    // Words that hold every byte of a name up to 16 bytes, with its length: such a name is checked
    // without comparing text.
    uint64_t head = 0, tail = 0;
    size_t size = 0;
    std::string text;  // names longer than 16 bytes
  };
  mutable std::array<NameHit, 128> name_hits_;
  std::vector<std::pair<std::string, ColumnKind>> calc_specs_;
  std::vector<Value> calc_values_;
  bool calculating_ = false;
  std::vector<Stored> buffer_;
  std::vector<char> dirty_;
  std::function<void(Dataset&)> on_new_record_, on_after_open_, on_calc_;
};

}  // namespace db
