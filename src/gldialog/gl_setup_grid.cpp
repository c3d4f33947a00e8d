// Shared pieces of the GL setup windows' grids.
#include "gldialog/gl_setup_grid.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>

#include "frame/strings.h"
#include "platform/grid/data_grid.h"
#include "platform/ui/windows.h"

namespace gldialog {

grid::Lookup GLCodeLookup(db::Dataset* glcode, const std::string& code_title, const std::string& desc_title) {
  return grid::Lookup(glcode, "GLCODE", {}, {{"GLCODE", code_title, 30}, {"DESC", desc_title, 30}});
}

void SetUpSetupGrid(grid::DataGrid& grid, const std::string& caption) {
  grid.Model().SetCaption(caption);
  grid.Model().SetDeleteQuestion("Confirmation", kSetupDeleteQuestion);
}

int GridFullWidth(const grid::DataGrid& grid) {
  int width = 2 * grid.frameWidth() + grid.verticalHeader()->sizeHint().width() +
              grid.verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < grid.Model().columnCount(); ++c) width += grid.columnWidth(c);
  return width;
}

int WidthForGrids(QWidget& window, std::initializer_list<grid::DataGrid*> grids) {
  for (grid::DataGrid* grid : grids) grid->setMinimumWidth(GridFullWidth(*grid));
  const int width = window.sizeHint().width();
  for (grid::DataGrid* grid : grids) grid->setMinimumWidth(0);
  return width;
}

void FitWidthToGrids(QWidget& window, std::initializer_list<grid::DataGrid*> grids, int height) {
  window.resize(WidthForGrids(window, grids), height);
}

std::string ShowRowsOf(grid::DataGrid& grid, db::Table& table, const std::string& text) {
  auto& model = grid.Model();
  if (!model.PostPending()) model.CancelPending();
  const std::string shown = frame::AllTrim(text);
  grid.SetDataset(nullptr);
  table.SetRange({db::Value(shown)}, {db::Value(shown)});
  grid.SetDataset(&table);
  return shown;
}

int ShowSetupWindow(QDialog& window) {
  ui::DialogWindow modal(window, nullptr);
  return ui::Windows().ShowModal(modal);
}

QPushButton* AddCloseButton(QWidget* parent, QBoxLayout& layout) {
  auto* button = new QPushButton("&Close", parent);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(button);
  layout.addLayout(row);
  return button;
}

}  // namespace gldialog
