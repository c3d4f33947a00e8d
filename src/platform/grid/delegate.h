// The data grid's cell editors: line edits with masks, pick-list and look-up drop-downs, grid keys.
#pragma once

#include <QStyledItemDelegate>

namespace grid {

class DataGrid;

// Makes the editor each column asks for and hands the grid's own keys (Enter, Insert, Esc and the
// delete key) from an open editor to the grid, so they work the same whether a cell is being
// typed into or not.
class CellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  CellDelegate(DataGrid* grid, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  DataGrid* grid_;
};

}  // namespace grid
