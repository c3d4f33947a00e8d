// The table model of the data grid: a row cache over a dataset and the grid's editing protocol.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>

#include "platform/db/dataset.h"
#include "platform/grid/column.h"

namespace grid {

inline constexpr const char* kSaveOnCloseQuestion = "Save the changes to the row being edited?";

// Shows a db::Dataset (a table with its index and range, or a live query) row by row and keeps the
// dataset's cursor on the grid's current row, as the original data-aware grids did:
//
// - Rows are read in blocks as the view scrolls (canFetchMore/fetchMore), never the whole table at
//   once. The dataset has no bookmarks, so the model counts its position: the cursor stands on
//   CurrentRow(), and a move to another row is that many Next/Prior steps (index seeks).
// - Typing into a cell puts the current row into edit; Insert() appends a new row (the dataset's
//   new-record hook runs, e.g. to stamp the company code) shown below the others until it is posted.
// - Moving to another row posts a changed row; a row that was not changed (a new row with nothing
//   typed, an edit put back) is cancelled instead. After a post the rows are read again, so a row
//   whose index fields changed is shown at its new place and stays current.
// - A before-post check may veto: its message is shown as an error and the row stays in edit
//   (or is dropped, when the veto says so); nothing is saved. A failed write is shown the same way.
// - Every message goes through ui::Messages(), so tests answer the delete question by script.
class DatasetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct Veto {
    std::string message;    // shown as an error; empty: the check showed its own messages
    bool drop_row = false;  // cancel the pending edit or new row instead of keeping it
  };
  using BeforePost = std::function<std::optional<Veto>(db::Dataset&)>;
  using DatasetHook = std::function<void(db::Dataset&)>;
  using FieldHook = std::function<void(db::Dataset&, const std::string& field)>;

  explicit DatasetModel(QObject* parent = nullptr);
  ~DatasetModel() override;

  // The dataset shown (nullptr: none); the model reads it again from its current row.
  void SetDataset(db::Dataset* dataset);
  db::Dataset* dataset() const { return dataset_; }
  void SetColumns(std::vector<Column> columns);
  const std::vector<Column>& columns() const { return columns_; }
  const Column& column(int index) const { return columns_.at(static_cast<size_t>(index)); }
  // Position of the column showing the field (case-insensitive); -1 when none does.
  int ColumnOf(std::string_view field) const;
  // Changes a column's read-only mark, e.g. from the row-changed callback.
  void SetColumnReadOnly(std::string_view field, bool read_only);
  bool ColumnReadOnly(std::string_view field) const;
  // A read-only grid shows rows and moves the cursor but edits, inserts and deletes nothing.
  void SetReadOnly(bool read_only) { read_only_ = read_only; }
  bool ReadOnly() const { return read_only_; }
  void SetInsertAllowed(bool allowed) { insert_allowed_ = allowed; }

  // Caption of the error boxes (the window's caption).
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  void SetDeleteQuestion(std::string caption, std::string text);
  const std::string& DeleteQuestion() const { return delete_text_; }
  // Rows read per block (at least 1).
  void SetFetchBlock(int rows) { fetch_block_ = rows < 1 ? 1 : rows; }

  void SetBeforePost(BeforePost check) { before_post_ = std::move(check); }
  // After every move to another row, every typed value and every post, cancel or delete: the
  // place to make a column read-only depending on the row.
  void SetOnRowChanged(DatasetHook hook) { on_row_changed_ = std::move(hook); }
  void SetAfterPost(DatasetHook hook) { after_post_ = std::move(hook); }
  void SetAfterDelete(DatasetHook hook) { after_delete_ = std::move(hook); }
  // After a typed value is put into the field; may raise db::Error to refuse it (shown as an error).
  void SetOnFieldChanged(FieldHook hook) { on_field_changed_ = std::move(hook); }

  // The row the dataset's cursor stands on (the pending new row while inserting); -1: none.
  int CurrentRow() const;
  bool Inserting() const;
  // A pending edit or new row.
  bool Editing() const;
  // The pending row has typed changes.
  bool Modified() const { return Editing() && modified_; }
  bool IsNewRow(int row) const { return new_row_ && row == static_cast<int>(rows_.size()); }
  int CachedRows() const { return static_cast<int>(rows_.size()); }
  bool AllRowsRead() const { return at_end_; }

  // Moves the cursor to the row, posting (or cancelling, when unchanged) a pending row first.
  // False when the pending row could not be posted: the cursor stays where it was.
  bool MoveTo(int row);
  // Appends a new row after posting a pending one; false when not allowed or the post failed.
  bool Insert();
  // Asks the delete question; on Yes deletes the current row (a pending new row is just dropped).
  bool DeleteCurrent();
  // Drops a pending edit or new row.
  void CancelPending();
  // Posts a pending row (an unchanged one is cancelled); false when vetoed or the write failed.
  bool PostPending();
  // For a window's close handler: a pending row with typed changes is saved, dropped or kept open
  // as the user answers kSaveOnCloseQuestion; one with nothing typed is dropped. False when the
  // window must stay open (Cancel, or the post was refused).
  bool PostPendingOnClose();
  // Rows are told apart by these fields within the rows shown (the range): a post that would give
  // a second row the same values is refused with a message naming them. The grid reads all its rows
  // before an edit starts, so that the check sees every one.
  void SetUniqueKey(std::vector<std::string> fields) { unique_key_ = std::move(fields); }
  // Reads the rows again from the dataset's cursor (after the window moved, reopened or changed it).
  void Refresh();

  // Cell access for windows and tests (display text; the edit buffer for the pending row).
  std::string CellText(int row, int column) const;
  db::Value CellValue(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // The drop-down rows of a look-up column: each row's texts in the order of the list fields,
  // the key first when the list is empty. Read from the source each time the editor opens.
  std::vector<std::vector<std::string>> LookupRows(int column) const;
  // Titles of the same columns.
  std::vector<LookupField> LookupColumns(int column) const;

 signals:
  // The cursor's row after the model changed it (insert, post, cancel, delete, refresh); the view
  // makes it current.
  void CurrentRowSynced(int row);

 private:
  using Row = std::vector<db::Value>;

  bool Writable() const;
  int FieldOf(int column) const;
  Row ReadRow() const;
  void StepTo(int row);
  void ReadBlock(int wanted_rows);
  void Reload(int min_rows);
  void Resynced();
  void ShowError(const std::string& text) const;
  void PutBack(const Row& before, bool started_edit, bool was_modified);
  void ReadAll();
  std::optional<std::string> DuplicateKey() const;
  std::string LookupText(int column, const db::Value& key) const;

  db::Dataset* dataset_ = nullptr;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int pos_ = -1;  // cursor row in rows_
  bool at_end_ = true;
  bool modified_ = false;
  bool new_row_ = false;  // the pending new row is shown below the cached rows
  bool read_only_ = false;
  bool insert_allowed_ = true;
  int fetch_block_ = 64;
  std::string caption_;
  std::string delete_caption_ = "Confirmation";
  std::string delete_text_ = "Are you sure to delete this record ?";
  BeforePost before_post_;
  DatasetHook on_row_changed_, after_post_, after_delete_;
  FieldHook on_field_changed_;
  std::vector<std::string> unique_key_;
  mutable std::vector<std::map<std::string, std::string>> lookup_cache_;
};

}  // namespace grid
