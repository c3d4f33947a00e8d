// The grid widget driven by keys and editors offscreen: insert, type, Enter, Esc, the delete key,
// row moves that post, editors of pick lists and look-ups, frozen columns and a painted grab.
#include "platform/grid/data_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QValidator>
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "platform/grid/delegate.h"

namespace {

using namespace gridtest;  // the fixture, its column numbers and Strings

void Press(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &event);
}

class GridWidget : public gridtest::GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    grid_ = std::make_unique<grid::DataGrid>();
    grid_->resize(700, 300);
    Attach(grid_->Model());
  }
  void TearDown() override { grid_.reset(); }

  // The open line editor (closed editors are deleted first; they go by deleteLater).
  QLineEdit* LineEditor() const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return grid_->findChild<QLineEdit*>();
  }
  // Types text the way a person does: the first key opens the cell's editor, the rest go into it.
  void Type(const QString& text) {
    Press(grid_.get(), text.front().toUpper().unicode(), text.left(1));
    QLineEdit* editor = LineEditor();
    ASSERT_NE(editor, nullptr);
    for (qsizetype i = 1; i < text.size(); ++i) Press(editor, text[i].toUpper().unicode(), text.mid(i, 1));
  }
  QModelIndex Current() const { return grid_->currentIndex(); }

  std::unique_ptr<grid::DataGrid> grid_;
};

TEST_F(GridWidget, InsertKeyTypingAndEnterThroughTheLastFieldPostsTheNewRow) {
  Press(grid_.get(), Qt::Key_Insert);
  ASSERT_EQ(grid_->Model().rowCount(), 4);
  EXPECT_EQ(Current().row(), 3);
  EXPECT_EQ(Current().column(), kKey);
  Type("AUTO");
  EXPECT_EQ(LineEditor()->text(), "AUTO");
  Press(LineEditor(), Qt::Key_Return);
  EXPECT_EQ(Current().column(), kDesc);  // Enter moves to the next field
  EXPECT_EQ(grid_->Model().CellText(3, kKey), "AUTO");
  EXPECT_EQ(Stored().size(), 3u);
  for (int column = kDesc; column < kGl; ++column) Press(grid_.get(), Qt::Key_Return);
  EXPECT_EQ(Current().column(), kGl);
  Press(grid_.get(), Qt::Key_Return);  // past the last field: the row is posted
  EXPECT_FALSE(grid_->Model().Editing());
  EXPECT_EQ(Stored(), (Strings{"AUTO=", "FILE=/t/jn.rtm", "ID=UROK", "ISOCUR=SGD"}));
  EXPECT_EQ(Current().row(), 0);  // the new row, now in key order
  EXPECT_EQ(table_->FieldByName("KEY").AsString(), "AUTO");
}

TEST_F(GridWidget, EnterOnTheLastFieldMovesToTheNextRowPostingTheEdit) {
  grid_->setCurrentIndex(grid_->Model().index(0, kGl));
  grid_->edit(Current());
  ASSERT_NE(grid_->findChild<QComboBox*>(), nullptr);
  grid_->findChild<QComboBox*>()->setEditText("8000");
  Press(grid_->findChild<QComboBox*>(), Qt::Key_Return);
  EXPECT_EQ(Current().row(), 1);
  EXPECT_EQ(Current().column(), kKey);
  EXPECT_EQ(table_->FieldByName("KEY").AsString(), "ID");
  EXPECT_EQ(grid_->Model().CellText(0, kGl), "Bank");
}

TEST_F(GridWidget, EscCancelsANewRowAndAnEditEvenWithTheEditorOpen) {
  Press(grid_.get(), Qt::Key_Insert);
  Type("NEW");
  Press(LineEditor(), Qt::Key_Escape);
  EXPECT_EQ(grid_->Model().rowCount(), 3);
  EXPECT_FALSE(grid_->Model().Editing());

  grid_->setCurrentIndex(grid_->Model().index(2, kParameter));
  Type("EUR");
  Press(LineEditor(), Qt::Key_Return);
  EXPECT_EQ(grid_->Model().CellText(2, kParameter), "EUR");
  Press(grid_.get(), Qt::Key_Escape);
  EXPECT_EQ(grid_->Model().CellText(2, kParameter), "SGD");
  EXPECT_EQ(Stored()[2], "ISOCUR=SGD");
}

TEST_F(GridWidget, DeleteKeyAsksAndDeletesOnYesOnly) {
  grid_->Model().SetDeleteQuestion("Confirmation", "Are you Sure to delete this record ?");
  grid_->setCurrentIndex(grid_->Model().index(1, kKey));
  messages_.QueueAnswer(ui::Answer::kNo);
  Press(grid_.get(), Qt::Key_F4);
  EXPECT_EQ(Stored().size(), 3u);
  messages_.QueueAnswer(ui::Answer::kYes);
  Press(grid_.get(), Qt::Key_F4);
  EXPECT_EQ(Stored(), (Strings{"FILE=/t/jn.rtm", "ISOCUR=SGD"}));
  EXPECT_EQ(Current().row(), 1);
  EXPECT_EQ(messages_.Texts(),
            (Strings{"Are you Sure to delete this record ?", "Are you Sure to delete this record ?"}));
}

TEST_F(GridWidget, DeleteKeyCanBeChanged) {
  grid_->SetDeleteKey(Qt::Key_Delete);
  Press(grid_.get(), Qt::Key_F4);  // no longer asks: an unexpected question would throw
  messages_.QueueAnswer(ui::Answer::kYes);
  Press(grid_.get(), Qt::Key_Delete);
  EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(GridWidget, ArrowDownPostsTheRowAndMovesTheDatasetCursor) {
  grid_->setCurrentIndex(grid_->Model().index(0, kParameter));
  ASSERT_TRUE(grid_->Model().setData(Current(), QString("/t/new.rtm")));
  Press(grid_.get(), Qt::Key_Down);
  EXPECT_EQ(Current().row(), 1);
  EXPECT_EQ(table_->FieldByName("KEY").AsString(), "ID");
  EXPECT_EQ(Stored()[0], "FILE=/t/new.rtm");
}

TEST_F(GridWidget, RefusedPostKeepsTheGridOnTheRowBeingEdited) {
  grid_->Model().SetBeforePost(
      [](db::Dataset&) { return grid::DatasetModel::Veto{"Please key in Table Name!!!"}; });
  grid_->setCurrentIndex(grid_->Model().index(0, kParameter));
  ASSERT_TRUE(grid_->Model().setData(Current(), QString("x")));
  grid_->setCurrentIndex(grid_->Model().index(2, kKey));
  EXPECT_EQ(Current().row(), 0);
  EXPECT_TRUE(grid_->Model().Editing());
  EXPECT_EQ(messages_.Texts(), Strings{"Please key in Table Name!!!"});
  // A click on another row selects the clicked cell after the refusal: the highlight must come back
  // to the row being edited, or the clerk reads the wrong row as current.
  grid_->show();
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, grid_->visualRect(grid_->Model().index(2, kDesc)).center());
  QCoreApplication::processEvents();
  EXPECT_EQ(Current().row(), 0);
  const QModelIndexList selected = grid_->selectionModel()->selectedIndexes();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.front().row(), 0);
}

TEST_F(GridWidget, PickListEditorStoresTheChosenValue) {
  grid_->setCurrentIndex(grid_->Model().index(0, kType));
  grid_->edit(Current());
  auto* combo = grid_->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->isEditable());
  EXPECT_EQ(combo->currentText(), "SPECIAL RUN");
  combo->setCurrentIndex(combo->findText("END MONTH RUN"));
  Press(combo, Qt::Key_Return);
  ASSERT_TRUE(grid_->Model().PostPending());
  EXPECT_EQ(table_->FieldByName("TYPE").AsString(), "E");
}

// The list is read when the editor opens, so it follows what the window holds at that moment.
TEST_F(GridWidget, PickListFromASourceIsReadEachTimeTheEditorOpens) {
  std::vector<std::string> names = {"A", "B"};
  std::vector<grid::Column> columns = Columns();
  columns[kParameter].PickListFrom([&names] {
    std::vector<grid::PickItem> items;
    for (const std::string& n : names) items.push_back({n, n});
    return items;
  });
  grid_->SetColumns(columns);
  names = {"EMP_NO", "EMP_NAME", "PAY_TYPE"};
  grid_->setCurrentIndex(grid_->Model().index(0, kParameter));
  grid_->edit(Current());
  auto* combo = grid_->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 3);
  combo->setCurrentIndex(1);
  Press(combo, Qt::Key_Return);
  ASSERT_TRUE(grid_->Model().PostPending());
  EXPECT_EQ(table_->FieldByName("PARAMETER").AsString(), "EMP_NAME");
}

TEST_F(GridWidget, LookupEditorListsTheSourceRowsUnderTitles) {
  grid_->setCurrentIndex(grid_->Model().index(1, kGl));
  grid_->edit(Current());
  auto* combo = grid_->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->isEditable());
  EXPECT_EQ(combo->currentText(), "6000");
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->model()->columnCount(), 2);
  EXPECT_EQ(combo->model()->index(1, 1).data().toString(), "CPF payable");
}

// A drop-down column narrower than its title showed "LLOW COD" for "ALLOW CODE".
TEST_F(GridWidget, LookupListColumnsAreNeverNarrowerThanTheirTitles) {
  std::vector<grid::Column> columns = Columns();
  columns[kGl].LookupInto(
      grid::Lookup(codes_.get(), "GLCODE", {}, {{"GLCODE", "ALLOW CODE", 2}, {"DESC", "D", 30}}));
  grid_->SetColumns(columns);
  grid_->setCurrentIndex(grid_->Model().index(1, kGl));
  grid_->edit(Current());
  auto* combo = grid_->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  auto* list = qobject_cast<QTableView*>(combo->view());
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->columnWidth(0), grid::HeaderTitlePixels(*list->horizontalHeader(), "ALLOW CODE"));
  EXPECT_GT(list->columnWidth(0), grid_->CharsToPixels(2));
  EXPECT_EQ(list->columnWidth(1), grid_->CharsToPixels(30));
  EXPECT_EQ(combo->maxVisibleItems(), 16);  // the GL code lists show sixteen rows
}

TEST_F(GridWidget, LineEditorKeepsToTheFieldWidthAndTheColumnPattern) {
  std::vector<grid::Column> columns = Columns();
  columns[kParameter].Pattern("-?\\d{0,5}(\\.\\d{0,2})?");
  grid_->SetColumns(columns);
  grid_->setCurrentIndex(grid_->Model().index(0, kKey));
  grid_->edit(Current());
  ASSERT_NE(LineEditor(), nullptr);
  EXPECT_EQ(LineEditor()->maxLength(), 8);
  Press(LineEditor(), Qt::Key_Escape);
  grid_->setCurrentIndex(grid_->Model().index(0, kParameter));
  grid_->edit(Current());
  ASSERT_NE(LineEditor(), nullptr);
  ASSERT_NE(LineEditor()->validator(), nullptr);
  QString good = "-123.45", bad = "12a";
  int at = 0;
  EXPECT_EQ(LineEditor()->validator()->validate(good, at), QValidator::Acceptable);
  EXPECT_EQ(LineEditor()->validator()->validate(bad, at), QValidator::Invalid);
}

TEST_F(GridWidget, ColumnWidthsFollowTheirCharacterCounts) {
  EXPECT_EQ(grid_->columnWidth(kKey), grid_->CharsToPixels(14));
  EXPECT_EQ(grid_->columnWidth(kParameter), grid_->CharsToPixels(51));
  EXPECT_GT(grid_->columnWidth(kParameter), grid_->columnWidth(kDesc));
  EXPECT_EQ(grid_->Model().headerData(kType, Qt::Horizontal).toString(), "CYCLE\nRUN");
  grid_->Model().Refresh();  // a model reset keeps the widths
  EXPECT_EQ(grid_->columnWidth(kKey), grid_->CharsToPixels(14));
}

// A one-character field under a longer title ("CYCLE") was cut to "CYC" in the launcher's grid.
TEST_F(GridWidget, ColumnIsNeverNarrowerThanItsTitle) {
  grid_->SetColumns({grid::Column("KEY", "CYCLE", 1), grid::Column("DESC", "A~LONGER TITLE LINE", 2)});
  for (int c = 0; c < 2; ++c) {
    EXPECT_GE(grid_->columnWidth(c), grid_->TitlePixels(c));
    EXPECT_GT(grid_->TitlePixels(c), grid_->CharsToPixels(2));
  }
  EXPECT_GT(grid_->TitlePixels(1), grid_->TitlePixels(0));  // the widest line counts
  // The current column's title is drawn bold; the plain width cut "ALLOW_CODE" to "LLOW_CODE".
  QFont bold = grid_->horizontalHeader()->font();
  bold.setBold(true);
  EXPECT_GT(grid_->TitlePixels(0), QFontMetrics(bold).horizontalAdvance("CYCLE"));
}

// A close that posts must see the text of a cell editor still open, or what was typed last is lost
// without a word.
TEST_F(GridWidget, CommitEditorTakesTheOpenEditorsTextIntoTheRow) {
  grid_->setCurrentIndex(grid_->Model().index(1, kParameter));
  Type("XYZ");
  ASSERT_FALSE(grid_->Model().Modified());  // still only in the editor
  grid_->CommitEditor();
  EXPECT_TRUE(grid_->Model().Modified());
  EXPECT_EQ(grid_->Model().CellText(1, kParameter), "XYZ");
  grid_->CommitEditor();  // nothing more to take; no editor on a grid without one either
  grid::DataGrid other;
  other.CommitEditor();
}

TEST_F(GridWidget, FrozenColumnsAreDrawnAndEditedInTheOverlay) {
  grid_->SetFrozenColumns(2);
  QTableView* frozen = nullptr;
  for (QTableView* view : grid_->findChildren<QTableView*>(Qt::FindDirectChildrenOnly)) frozen = view;
  ASSERT_NE(frozen, nullptr);
  EXPECT_FALSE(frozen->isHidden());
  EXPECT_FALSE(frozen->isColumnHidden(kKey));
  EXPECT_FALSE(frozen->isColumnHidden(kDesc));
  EXPECT_TRUE(frozen->isColumnHidden(kParameter));
  EXPECT_EQ(frozen->width(), grid_->columnWidth(kKey) + grid_->columnWidth(kDesc));
  EXPECT_EQ(frozen->selectionModel(), grid_->selectionModel());

  grid_->Model().Refresh();  // survives a model reset
  EXPECT_TRUE(frozen->isColumnHidden(kParameter));

  grid_->setCurrentIndex(grid_->Model().index(2, kDesc));
  Press(grid_.get(), 'C', "C");
  auto* editor = frozen->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  Press(editor, Qt::Key_Return);
  EXPECT_EQ(grid_->Model().CellText(2, kDesc), "C");
  EXPECT_EQ(Current().column(), kParameter);
}

TEST_F(GridWidget, GrabPaintsTheRows) {
  grid_->SetFrozenColumns(1);
  QImage image = grid_->grab().toImage();
  ASSERT_FALSE(image.isNull());
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 4);
  // Text was drawn: the area of the first row differs from the empty area below the last row.
  QRect first = grid_->visualRect(grid_->Model().index(0, kParameter));
  QImage row = grid_->viewport()->grab(first).toImage();
  QSet<QRgb> row_colours;
  for (int y = 0; y < row.height(); ++y)
    for (int x = 0; x < row.width(); ++x) row_colours.insert(row.pixel(x, y));
  EXPECT_GT(row_colours.size(), 2);
}

}  // namespace
