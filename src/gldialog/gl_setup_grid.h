// What the GL setup windows' grids share: the GL code drop-down and the grid's caption and question.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/db/table.h"
#include "platform/grid/column.h"
#include "platform/grid/grid_width.h"

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

namespace grid {
class DataGrid;
}

namespace gldialog {

// The window widths every module's grid windows share (platform/grid), named as the dialog names them.
using grid::FitWidthToGrids;
using grid::GridFullWidth;
using grid::WidthForGrids;

// The delete question of the claim, bank-source and bonus-CPF windows.
inline constexpr const char* kSetupDeleteQuestion = "Are you Sure to delete this record ?";

// A drop-down of GLCODE rows showing the code and its description, 30 characters each; the code is
// stored, and a code typed by hand is stored as typed.
grid::Lookup GLCodeLookup(db::Dataset* glcode, const std::string& code_title, const std::string& desc_title);

// Caption of the grid's error boxes and its F4 question (kSetupDeleteQuestion).
void SetUpSetupGrid(grid::DataGrid& grid, const std::string& caption);

// Shows the table's rows of one value of its leading index field (the trimmed text, as a bound
// value) in the grid. A pending row is saved first, under the value shown so far, so that a row is
// never stamped with the next value chosen (a refused row is dropped). Returns the value shown.
std::string ShowRowsOf(grid::DataGrid& grid, db::Table& table, const std::string& text);

// Shows a setup window modally through the window service (its FormShow has run); scripted, it
// closes at once, through its close handler.
int ShowSetupWindow(QDialog& window);

// A row at the bottom of the layout with the "&Close" button at the right.
QPushButton* AddCloseButton(QWidget* parent, QBoxLayout& layout);

}  // namespace gldialog
