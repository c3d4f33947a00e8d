// The data grid every setup and entry window uses: a table view over a dataset with the grid keys.
#pragma once

#include <vector>

#include <QTableView>

#include "platform/grid/column.h"
#include "platform/grid/dataset_model.h"

namespace grid {

class FrozenView;

// A QTableView over a DatasetModel. Keys: Insert appends a row, the delete key (F4 unless changed)
// deletes the current row after the model's question, Esc cancels the pending edit or new row (with
// none pending it is left to the window, which a dialog closes on),
// Enter moves to the next field (and past the last field to the next row, which posts the row).
// Moving to another row (arrows, clicks) moves the dataset's cursor and posts a changed row; when
// the post is refused the grid stays on the row being edited.
//
// Leading columns can be frozen: they are drawn by a second view laid over the first, sharing its
// model and selection, so they stay in place while the others scroll.
class DataGrid : public QTableView {
  Q_OBJECT

 public:
  explicit DataGrid(QWidget* parent = nullptr);
  ~DataGrid() override;

  DatasetModel& Model() { return *model_; }
  const DatasetModel& Model() const { return *model_; }
  void SetDataset(db::Dataset* dataset) { model_->SetDataset(dataset); }
  void SetColumns(std::vector<Column> columns);
  void SetFrozenColumns(int count);
  int FrozenColumns() const { return frozen_count_; }
  void SetDeleteKey(int key) { delete_key_ = key; }
  int DeleteKey() const { return delete_key_; }

  using QTableView::edit;  // the public edit(index) stays visible beside the override below

  // What the keys do; a window's buttons may call them too.
  bool InsertRow();
  bool DeleteRow();
  void CancelRow();
  void NextField();
  // Takes the text of an open cell editor into the row, as leaving the cell does; for close
  // handlers, which must post what was typed last.
  void CommitEditor();

  // For a window's close handler: takes the open editor's text into the row, then settles the
  // pending row as DatasetModel::PostPendingOnClose does. False: the window must stay open.
  bool SettleOnClose();

  // Pixels of a column `chars` characters wide in the grid's font.
  int CharsToPixels(int chars) const;
  // Pixels the title of a column needs in the header.
  int TitlePixels(int column) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void resizeEvent(QResizeEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  void SyncCurrent(int row, int column = -1);
  void ApplyColumnLayout();
  void UpdateFrozenGeometry();
  int FirstVisibleColumn() const;

  DatasetModel* model_;
  FrozenView* frozen_;
  int frozen_count_ = 0;
  int delete_key_ = Qt::Key_F4;
  bool syncing_ = false;
};

}  // namespace grid
