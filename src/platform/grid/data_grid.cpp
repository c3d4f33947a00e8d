// The data grid widget: keys, cursor sync with the dataset, column widths and frozen leading columns.
#include "platform/grid/data_grid.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

#include "platform/grid/delegate.h"

namespace grid {

// The overlay that draws the frozen columns; edit() is opened up so that the main view can have
// frozen cells edited here, where they are visible.
class FrozenView : public QTableView {
 public:
  using QTableView::QTableView;
  bool EditFrom(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    return QTableView::edit(index, trigger, event);
  }
};

// Both views show one model. Cursor moves of the user reach the model through currentChanged, and
// the model answers through CurrentRowSynced, so the highlighted row ends up being the row the
// dataset stands on.
DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent), model_(new DatasetModel(this)), frozen_(new FrozenView(this)) {
  setModel(model_);
  setItemDelegate(new CellDelegate(this, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

  frozen_->setModel(model_);
  // This must follow setModel, which gives a view a new selection model of its own. Sharing one
  // makes the current cell and the highlight the same in both views.
  frozen_->setSelectionModel(selectionModel());
  // Each view needs its own delegate: a delegate's commit and close signals go to every view it is
  // set on, and the view without the editor would answer them too.
  frozen_->setItemDelegate(new CellDelegate(this, frozen_));
  // Focus stays with the main view, so keyPressEvent below also handles keys while a frozen cell
  // is current.
  frozen_->setFocusPolicy(Qt::NoFocus);
  frozen_->setEditTriggers(editTriggers());
  frozen_->verticalHeader()->hide();
  frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  frozen_->setFrameShape(QFrame::NoFrame);
  frozen_->hide();
  viewport()->stackUnder(frozen_);

  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    if (column < frozen_count_) {
      frozen_->setColumnWidth(column, size);
      UpdateFrozenGeometry();
    }
  });
  connect(verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
  // The two scroll bars drive each other. This does not loop, because valueChanged is emitted only
  // when the value really changes.
  connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
          &QAbstractSlider::setValue);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
          &QAbstractSlider::setValue);
  // Both views reset their headers with the model; widths and frozen columns are put back after.
  connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::ApplyColumnLayout);
  // The signal carries only the row; SyncCurrent then keeps the column the user is in.
  connect(model_, &DatasetModel::CurrentRowSynced, this, [this](int row) { SyncCurrent(row); });
}

DataGrid::~DataGrid() = default;

void DataGrid::SetColumns(std::vector<Column> columns) {
  model_->SetColumns(std::move(columns));
  ApplyColumnLayout();
}

void DataGrid::SetFrozenColumns(int count) {
  // A negative count means none. A count above the number of columns is kept as given, and the
  // loops that use it stop at the last column.
  frozen_count_ = count < 0 ? 0 : count;
  ApplyColumnLayout();
}

// With digits 8 pixels wide and a focus margin of 2, a column of 6 characters gets 6 * 8 + 2 * 2 +
// 6 = 58 pixels.
int DataGrid::CharsToPixels(int chars) const {
  // A character of a field's width is measured as the digit 0: the average width is narrower than
  // digits in proportional fonts, so a six-digit period in a six-character column was cut short.
  return chars * fontMetrics().horizontalAdvance(QLatin1Char('0')) +
         2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 6;
}

int DataGrid::TitlePixels(int column) const {
  return HeaderTitlePixels(*horizontalHeader(), model_->headerData(column, Qt::Horizontal).toString());
}

// Both views are searched because edit() opens the editor of a frozen cell in the overlay.
// setModelData passes the text on but does not close the editor.
void DataGrid::CommitEditor() {
  for (QTableView* view : {static_cast<QTableView*>(this), static_cast<QTableView*>(frozen_)}) {
    const QModelIndex at = view->currentIndex();
    if (QWidget* editor = at.isValid() ? view->indexWidget(at) : nullptr) {
      view->itemDelegate()->setModelData(editor, model_, at);
    }
  }
}

bool DataGrid::SettleOnClose() {
  // The editor's text must go in first: PostPendingOnClose asks its question only for a modified
  // row, and a last typed value would otherwise be missed.
  CommitEditor();
  return model_->PostPendingOnClose();
}

void DataGrid::ApplyColumnLayout() {
  int count = model_->columnCount();
  for (int c = 0; c < count; ++c) {
    // A column is never narrower than its title, so a one-character field keeps a readable heading.
    int width = std::max(CharsToPixels(model_->column(c).width), TitlePixels(c));
    setColumnWidth(c, width);
    frozen_->setColumnWidth(c, width);
    // The overlay hides the columns that are not frozen, while the main view keeps all of them, so
    // column positions in the main view stay the same underneath.
    frozen_->setColumnHidden(c, c >= frozen_count_);
  }
  frozen_->setVisible(frozen_count_ > 0 && count > 0);
  UpdateFrozenGeometry();
}

void DataGrid::UpdateFrozenGeometry() {
  int width = 0;
  for (int c = 0; c < frozen_count_ && c < model_->columnCount(); ++c) width += columnWidth(c);
  // The overlay starts right of the row headers and covers the header line as well as the cells.
  // Frozen columns of 60 and 90 pixels make it 150 wide.
  frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                       viewport()->height() + horizontalHeader()->height());
}

void DataGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  UpdateFrozenGeometry();
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  QModelIndex current = QTableView::moveCursor(action, modifiers);
  // The base class counts a cell under the overlay as visible. With an overlay of 150 pixels and a
  // cell starting at 120, the scroll value drops by 30 and the cell then starts at 150.
  if (frozen_count_ > 0 && action == MoveLeft && current.column() >= frozen_count_) {
    int frozen_width = frozen_->width();
    int x = visualRect(current).topLeft().x();
    if (x < frozen_width) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozen_width);
  }
  return current;
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (index.column() >= frozen_count_) {
    QTableView::scrollTo(index, hint);
    return;
  }
  // A frozen cell is always in view sideways: scroll rows only.
  int keep = horizontalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  horizontalScrollBar()->setValue(keep);
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Validity is tested first because an invalid index has column -1, which would pass for a frozen
  // one.
  if (index.isValid() && index.column() < frozen_count_) return frozen_->EditFrom(index, trigger, event);
  return QTableView::edit(index, trigger, event);
}

int DataGrid::FirstVisibleColumn() const {
  for (int c = 0; c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) return c;
  // With no visible column, or no columns at all, the answer is 0.
  return 0;
}

// Moves the highlight to a row the dataset already stands on. A negative column keeps the present
// one, and a row outside the model is ignored.
void DataGrid::SyncCurrent(int row, int column) {
  if (row < 0 || row >= model_->rowCount()) return;
  QModelIndex current = currentIndex();
  if (column < 0) column = current.isValid() ? current.column() : FirstVisibleColumn();
  if (current.isValid() && current.row() == row && current.column() == column) return;
  // The flag keeps currentChanged from moving the dataset again. The old value is restored instead
  // of false, so a nested call does not end the outer call's protection.
  bool was = syncing_;
  syncing_ = true;
  setCurrentIndex(model_->index(row, column));
  syncing_ = was;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (syncing_ || !current.isValid()) return;
  // A move inside the row needs nothing from the dataset, so a pending edit goes on across its
  // cells.
  if (current.row() != model_->CurrentRow()) {
    const bool moved = model_->MoveTo(current.row());
    // The model is asked where it stands, since a post may have shifted the rows or been refused.
    // If row 2 is being edited, row 5 is clicked and the post fails, this returns to row 2.
    SyncCurrent(model_->CurrentRow(), current.column());
    if (!moved) {
      // A mouse press selects its cell after this handler runs: select the row being edited again
      // once it has, or the highlight stays on a row that is not current.
      QTimer::singleShot(0, this, [this] {
        const QModelIndex at = currentIndex();
        if (at.isValid()) selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
      });
    }
  }
}

bool DataGrid::InsertRow() {
  if (!model_->Insert()) return false;
  // The caret goes to the first visible column that can be edited, or to the first visible one
  // when none can.
  int column = FirstVisibleColumn();
  for (int c = column; c < model_->columnCount(); ++c) {
    if (!isColumnHidden(c) && (model_->flags(model_->index(model_->CurrentRow(), c)) & Qt::ItemIsEditable)) {
      column = c;
      break;
    }
  }
  SyncCurrent(model_->CurrentRow(), column);
  return true;
}

bool DataGrid::DeleteRow() { return model_->DeleteCurrent(); }

void DataGrid::CancelRow() { model_->CancelPending(); }

void DataGrid::NextField() {
  setFocus();
  QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  for (int c = current.column() + 1; c < model_->columnCount(); ++c) {
    if (!isColumnHidden(c)) {
      SyncCurrent(current.row(), c);
      return;
    }
  }
  // Unlike SyncCurrent, setCurrentIndex here lets currentChanged run in full, which moves the
  // dataset and posts the row being left.
  int next = current.row() + 1;
  if (next < model_->rowCount() && !model_->IsNewRow(current.row())) {
    setCurrentIndex(model_->index(next, FirstVisibleColumn()));
  } else {
    // No row follows, so the post is made here. CurrentRow is read afterwards because an untouched
    // new row is dropped by the post, while a refused one stays current.
    model_->PostPending();
    SyncCurrent(model_->CurrentRow(), FirstVisibleColumn());
  }
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is masked out so that Enter on the number pad counts as plain. Keys with
  // Shift, Ctrl or Alt go to the base class.
  bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && event->key() == delete_key_) {
    DeleteRow();
  } else if (plain && event->key() == Qt::Key_Insert) {
    InsertRow();
  } else if (plain && event->key() == Qt::Key_Escape) {
    // With nothing to cancel, Esc is the window's (a dialog closes on it).
    if (!model_->Editing()) {
      event->ignore();
      return;
    }
    CancelRow();
  } else if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    NextField();
  } else {
    QTableView::keyPressEvent(event);
    return;
  }
  event->accept();
}

}  // namespace grid
