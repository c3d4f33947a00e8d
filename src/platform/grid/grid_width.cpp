// How wide a window must be to show its grids' columns side by side.
#include "platform/grid/grid_width.h"

#include <QHeaderView>
#include <QScrollBar>

#include "platform/grid/data_grid.h"

namespace grid {

// Adds up a grid's full width and has the window's own layout work out the size that fits it.
int GridFullWidth(const DataGrid& grid) {
  int width = 2 * grid.frameWidth() + grid.verticalHeader()->sizeHint().width() +
              grid.verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < grid.Model().columnCount(); ++c) width += grid.columnWidth(c);
  return width;
}

int WidthForGrids(QWidget& window, std::initializer_list<DataGrid*> grids) {
  // The minimum widths are only on loan: they push the size hint up while it is read, then drop to
  // 0 so the window can shrink again.
  for (DataGrid* grid : grids) grid->setMinimumWidth(GridFullWidth(*grid));
  const int width = window.sizeHint().width();
  for (DataGrid* grid : grids) grid->setMinimumWidth(0);
  return width;
}

void FitWidthToGrids(QWidget& window, std::initializer_list<DataGrid*> grids, int height) {
  window.resize(WidthForGrids(window, grids), height);
}

}  // namespace grid
