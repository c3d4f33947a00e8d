// Shared set-up of the GL setup window tests: the dialog database with the setup rows, typing into a
// grid cell, and a check that a shown window cuts none of its captions.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <QWidget>

#include "platform/db/fixture.h"
#include "platform/grid/data_grid.h"

namespace setuptest {

// The dialog database with tests/fixtures/gldialog/gl_setup.sql and then rows_sql.
std::unique_ptr<db::Fixture> SetupDb(std::string_view rows_sql = {});

// Puts text into a cell as the cell editor does; false when the cell cannot be edited.
bool Type(grid::DataGrid& grid, int row, int column, const std::string& text);

// Sends a key press to the widget, as a person's key reaches it.
void Press(QWidget* target, int key);

// Every row of the grid's column as shown, joined by "|".
std::string GridColumn(grid::DataGrid& grid, int column);

// Shows the window offscreen and checks what a person would see: the window painted with text, every
// label and button at least as wide as its caption needs, every grid column at least as wide as its
// title, and, where all_columns_shown, no grid that scrolls sideways. Set GL_SETUP_GRAB to a folder to keep
// the picture as <objectName>.png.
void CheckGrab(QWidget& window, bool all_columns_shown = true);

}  // namespace setuptest
