// How wide a window must be to show its grids' columns side by side.
#pragma once

#include <initializer_list>

class QWidget;

namespace grid {

class DataGrid;

// Pixels the grid needs to show all its columns side by side (its row marks, frame and vertical
// scroll bar included).
int GridFullWidth(const DataGrid& grid);

// Width the window's layout needs to show every column of the grids (on one page of a tab widget
// each, or one above the other) without a sideways scroll bar.
int WidthForGrids(QWidget& window, std::initializer_list<DataGrid*> grids);

// Makes the window WidthForGrids wide and height pixels high. The window can still be made narrower.
void FitWidthToGrids(QWidget& window, std::initializer_list<DataGrid*> grids, int height);

}  // namespace grid
