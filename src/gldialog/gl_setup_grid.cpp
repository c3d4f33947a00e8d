// Shared pieces of the GL setup windows' grids.
#include "gldialog/gl_setup_grid.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

#include "frame/strings.h"
#include "platform/grid/data_grid.h"
#include "platform/ui/windows.h"

namespace gldialog {

// The titles are parameters because the windows word them differently; the field looked up is
// GLCODE for all.
grid::Lookup GLCodeLookup(db::Dataset* glcode, const std::string& code_title, const std::string& desc_title) {
  return grid::Lookup(glcode, "GLCODE", {}, {{"GLCODE", code_title, 30}, {"DESC", desc_title, 30}});
}

void SetUpSetupGrid(grid::DataGrid& grid, const std::string& caption) {
  grid.Model().SetCaption(caption);
  grid.Model().SetDeleteQuestion("Confirmation", kSetupDeleteQuestion);
}

std::string ShowRowsOf(grid::DataGrid& grid, db::Table& table, const std::string& text) {
  auto& model = grid.Model();
  if (!model.PostPending()) model.CancelPending();
  // The trimmed text is both the range value and the result, so a caller given " AB " learns that
  // "AB" is shown.
  const std::string shown = frame::AllTrim(text);
  grid.SetDataset(nullptr);
  // Equal lower and upper bounds leave just the rows of this one value. The grid is detached
  // meanwhile and reads the table afresh when attached again.
  table.SetRange({db::Value(shown)}, {db::Value(shown)});
  grid.SetDataset(&table);
  return shown;
}

int ShowSetupWindow(QDialog& window) {
  ui::DialogWindow modal(window, nullptr);
  return ui::Windows().ShowModal(modal);
}

// Only builds the button; the caller connects its click.
QPushButton* AddCloseButton(QWidget* parent, QBoxLayout& layout) {
  auto* button = new QPushButton("&Close", parent);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(button);
  layout.addLayout(row);
  return button;
}

}  // namespace gldialog
