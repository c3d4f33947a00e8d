// Shared set-up of the GL setup window tests.
#include "gl_setup_test_env.h"

#include <cstdlib>
#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <gtest/gtest.h>

#include "gldialog/qrjn_test_env.h"
#include "support/test_paths.h"

namespace setuptest {

std::unique_ptr<db::Fixture> SetupDb(std::string_view rows_sql) {
  // The fixture comes first so that rows_sql can build on its tables and rows. The line break
  // added between them keeps a last line without one, such as a comment, from swallowing the start
  // of rows_sql.
  std::string rows = db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/gldialog/gl_setup.sql");
  rows += "\n";
  rows += rows_sql;
  return qrjntest::DialogDb(rows);
}

// Works on the model without opening an editor. The row stays pending afterwards, so the caller
// has to post it or close the window.
bool Type(grid::DataGrid& grid, int row, int column, const std::string& text) {
  auto& m = grid.Model();
  return m.setData(m.index(row, column), QString::fromStdString(text), Qt::EditRole);
}

void Press(QWidget* target, int key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Fetches the remaining rows before counting. An empty cell keeps its place, so the cells a, empty
// and b give "a||b", while a grid without rows gives an empty string.
std::string GridColumn(grid::DataGrid& grid, int column) {
  auto& m = grid.Model();
  while (m.canFetchMore({})) m.fetchMore({});
  std::string out;
  for (int r = 0; r < m.rowCount(); ++r) {
    if (r > 0) out += "|";
    out += m.CellText(r, column);
  }
  return out;
}

// The ASSERT leaves just this function and not the calling test. The EXPECT checks do not stop it,
// so one run reports all captions that are too narrow.
void CheckGrab(QWidget& window, bool all_columns_shown) {
  SCOPED_TRACE(window.objectName().toStdString());
  window.show();
  QCoreApplication::processEvents();  // the views lay out their rows and scroll bars once shown
  const QImage image = window.grab().toImage();
  ASSERT_FALSE(image.isNull());
  int dark = 0;
  // Looks at every second pixel both ways, a quarter of the image, which is enough to tell drawn
  // text from a blank window.
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      if (qGray(image.pixel(x, y)) < 100) ++dark;
    }
  }
  EXPECT_GT(dark, 100);  // captions, titles and rows were drawn
  for (QLabel* label : window.findChildren<QLabel*>()) {
    // Hidden labels are skipped, since they need not have been laid out and their width would mean
    // nothing.
    if (!label->isVisible() || label->text().isEmpty()) continue;
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || button->text().isEmpty()) continue;
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
  }
  for (QTabBar* tabs : window.findChildren<QTabBar*>()) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      // The tab's rectangle includes its padding, so the bare text width is a lower limit.
      EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
          << tabs->tabText(i).toStdString();
    }
  }
  for (grid::DataGrid* grid : window.findChildren<grid::DataGrid*>()) {
    // A grid on a page that is not in front counts as not visible and is passed over.
    if (!grid->isVisible()) continue;
    for (int c = 0; c < grid->Model().columnCount(); ++c) {
      EXPECT_GE(grid->columnWidth(c), grid->TitlePixels(c)) << c;
    }
    if (all_columns_shown) {
      EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    }
  }
  // The picture is written even when a check above has failed, which is when it is most useful.
  if (const char* folder = std::getenv("GL_SETUP_GRAB")) {
    image.save(QString::fromStdString(
        (std::filesystem::path(folder) / (window.objectName().toStdString() + ".png")).string()));
  }
  window.hide();
}

}  // namespace setuptest
