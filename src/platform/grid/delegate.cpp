// Cell editors of the data grid and the hand-over of the grid keys from an open editor.
#include "platform/grid/delegate.h"

#include <algorithm>

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>

#include "platform/grid/data_grid.h"
#include "platform/grid/dataset_model.h"

namespace grid {

namespace {

// Creates, fills and reads back the grid's cell editors. A pick list wins over a look-up, and a
// column with neither gets a plain line edit. Both drop-downs are combo boxes and are told apart
// later only by whether they are editable, so that flag decides how a value is loaded and written
// back. Keys pressed in an open editor pass through the event filter, which commits or drops the
// cell first and then calls the grid.
const DatasetModel* ModelOf(const QModelIndex& index) {
  return qobject_cast<const DatasetModel*>(index.model());
}

QComboBox* PickListEditor(const Column& column, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  // A scrolling list of at most 16 items: some styles otherwise open a long list (the columns of a
  // table) over the whole screen.
  combo->setStyleSheet("QComboBox { combobox-popup: 0; }");
  combo->setMaxVisibleItems(16);
  // A pick_source replaces the fixed list when both are set, and it is asked again for each editor
  // opened.
  const std::vector<PickItem> items = column.pick_source ? column.pick_source() : column.pick_list;
  // The stored value travels as item data, apart from the text shown. An item with value "A" and
  // an empty display shows "A".
  for (const PickItem& item : items)
    combo->addItem(QString::fromStdString(item.display.empty() ? item.value : item.display),
                   QString::fromStdString(item.value));
  return combo;
}

// An editable drop-down whose list shows the look-up source's columns under their titles; the key
// (first column) is what goes into the cell, and a key typed by hand is kept as typed.
QComboBox* LookupEditor(const DatasetModel& model, int column, const DataGrid& grid, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  // Without this, Enter on a typed key could add that text to the drop-down list.
  combo->setInsertPolicy(QComboBox::NoInsert);
  SetLookupList(*combo, model.LookupColumns(column), model.LookupRows(column),
                [&grid](int chars) { return grid.CharsToPixels(chars); });
  return combo;
}

}  // namespace

int HeaderTitlePixels(const QHeaderView& header, const QString& title) {
  QFont font = header.font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const QString& line : title.split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  // The header margin counts once on each side: a 50-pixel line with a margin of 4 gives 50 + 8 +
  // 4 = 62.
  return widest + 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header) + 4;
}

void SetLookupList(QComboBox& combo, const std::vector<LookupField>& fields,
                   const std::vector<std::vector<std::string>>& rows,
                   const std::function<int(int)>& chars_to_pixels) {
  // Owned by the combo, so a later call with new rows replaces and frees it.
  auto* items =
      new QStandardItemModel(static_cast<int>(rows.size()), static_cast<int>(fields.size()), &combo);
  for (size_t c = 0; c < fields.size(); ++c)
    items->setHeaderData(static_cast<int>(c), Qt::Horizontal, QString::fromStdString(fields[c].title));
  // Texts beyond the titled columns are dropped, and a shorter row leaves its last cells empty.
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size() && c < fields.size(); ++c)
      items->setItem(static_cast<int>(r), static_cast<int>(c),
                     new QStandardItem(QString::fromStdString(rows[r][c])));
  auto* list = new QTableView(&combo);
  combo.setModel(items);  // deletes a list model the combo owned before
  combo.setMaxVisibleItems(16);
  // The view takes over the combo's model here, so the column widths below can only be set after
  // this step.
  combo.setView(list);
  combo.setModelColumn(0);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->verticalHeader()->hide();
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  int width = 0;
  for (size_t c = 0; c < fields.size(); ++c) {
    // As in the grid, a column is never narrower than its title.
    int pixels =
        std::max(chars_to_pixels(fields[c].width),
                 HeaderTitlePixels(*list->horizontalHeader(), QString::fromStdString(fields[c].title)));
    list->setColumnWidth(static_cast<int>(c), pixels);
    width += pixels;
  }
  // Lets the list open wider than a narrow cell: columns of 60 and 120 pixels give at least 184.
  list->setMinimumWidth(width + 4);
}

CellDelegate::CellDelegate(DataGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const DatasetModel* model = ModelOf(index);
  if (model == nullptr) return QStyledItemDelegate::createEditor(parent, option, index);
  const Column& column = model->column(index.column());
  if (!column.pick_list.empty() || column.pick_source) return PickListEditor(column, parent);
  if (column.lookup) {
    QComboBox* combo = LookupEditor(*model, index.column(), *grid_, parent);
    // The view filters the combo itself; this also catches keys sent to the line edit inside it.
    combo->lineEdit()->installEventFilter(const_cast<CellDelegate*>(this));
    return combo;
  }
  auto* line = new QLineEdit(parent);
  line->setFrame(false);
  if (db::Dataset* ds = model->dataset()) {
    int field = ds->FieldIndex(column.field);
    // Only text fields with a known width limit the typing; an unknown field (-1) or another kind
    // leaves the length alone.
    if (field >= 0 && ds->FieldDef(field).kind == db::ColumnKind::kText && ds->FieldDef(field).width > 0)
      line->setMaxLength(ds->FieldDef(field).width);
  }
  if (!column.edit_pattern.empty())
    line->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString::fromStdString(column.edit_pattern)), line));
  return line;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  QString value = index.data(Qt::EditRole).toString();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (combo->isEditable()) {
      combo->setEditText(value);
    } else {
      // Looks the cell up by stored value, not by the text shown.
      int at = combo->findData(value);
      if (at >= 0) combo->setCurrentIndex(at);
    }
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // A look-up commits its text, typed or chosen; a pick list commits the value behind the item.
    model->setData(index, combo->isEditable() ? combo->currentText() : combo->currentData(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QStyledItemDelegate::eventFilter(object, event);
  auto* editor = qobject_cast<QWidget*>(object);
  if (editor == nullptr) return QStyledItemDelegate::eventFilter(object, event);
  // The view knows the combo as the editor, not its inner line edit, so the signals below must
  // name the combo.
  if (auto* combo = qobject_cast<QComboBox*>(editor->parentWidget()); combo && combo->lineEdit() == editor)
    editor = combo;
  auto* key = static_cast<QKeyEvent*>(event);
  // Enter on the numeric keypad carries the keypad modifier and must still count as plain; Shift
  // or Ctrl combinations keep their usual handling.
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return QStyledItemDelegate::eventFilter(object, event);
  int k = key->key();
  if (k == Qt::Key_Escape) {
    // Closes without a commit, so the typed text never reaches the model before the row is
    // cancelled.
    emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    grid_->CancelRow();
    grid_->setFocus();
    return true;
  }
  bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
  if (!enter && k != Qt::Key_Insert && k != grid_->DeleteKey())
    return QStyledItemDelegate::eventFilter(object, event);
  // The value must be in the model before the grid moves, inserts or deletes. NoHint keeps the
  // view from opening a neighbouring editor by itself.
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  grid_->setFocus();
  if (enter)
    grid_->NextField();
  else if (k == Qt::Key_Insert)
    grid_->InsertRow();
  else
    grid_->DeleteRow();
  return true;
}

}  // namespace grid
