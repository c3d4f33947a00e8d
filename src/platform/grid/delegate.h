// The data grid's cell editors: line edits with masks, pick-list and look-up drop-downs, grid keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QStyledItemDelegate>

#include "platform/grid/column.h"

class QComboBox;
class QHeaderView;

namespace grid {

class DataGrid;

// Pixels a header needs for the widest line of a title, measured bold (a header draws the current
// section's title bold), with the header's own margins.
int HeaderTitlePixels(const QHeaderView& header, const QString& title);

// Makes an editable combo's drop-down a list of rows under column titles (widths in characters,
// measured by chars_to_pixels), sixteen rows high; choosing a row puts its first column into the
// combo's text. Look-up cells use it, and so do windows with a look-up of their own.
void SetLookupList(QComboBox& combo, const std::vector<LookupField>& fields,
                   const std::vector<std::vector<std::string>>& rows,
                   const std::function<int(int)>& chars_to_pixels);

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
