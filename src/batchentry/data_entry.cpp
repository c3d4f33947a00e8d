// TDataEntry: tabs, grids, row buttons, bulk commands and menu of the batch entry.
#include "batchentry/data_entry.h"

#include <functional>
#include <stdexcept>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "batchentry/cost_split.h"
#include "batchentry/entry_export.h"
#include "frame/strings.h"
#include "platform/grid/data_grid.h"
#include "platform/ui/controls.h"
#include "platform/ui/files.h"
#include "platform/ui/long_run.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"

using batchentry::GridColumn;
using batchentry::Tab;

namespace {

constexpr const char* kDuplicatesCaption = "Duplicated record Dialog";
const QColor kAqua(0, 255, 255);

struct CycleItem {
  const char* display;
  char code;
};
// The position in this list is the combo box index: the constructor adds the items in this order,
// FormShow selects 0 or 1 by number, and wwDBComboBox1CloseUp looks the code up by index. A
// reordering must keep all three in step.
constexpr CycleItem kCycles[] = {
    {"Mid Month", 'M'}, {"End Month", 'E'}, {"Special Run", 'S'}, {"Bonus Run", 'B'}};

// Money and hours show two decimals; shift counts, texts and dates their own text.
bool ShowsTwoDecimals(const db::Dataset& ds, const std::string& field) {
  const int index = ds.FieldIndex(field);
  // A column the table does not store has no kind to ask for, so it gets no number format.
  if (index < 0) return false;
  const db::ColumnKind kind = ds.FieldDef(index).kind;
  return kind == db::ColumnKind::kMoney || kind == db::ColumnKind::kDouble;
}

}  // namespace

// Only the controls are made here. The model and its rows come with FormShow, which reads
// CallerParams, so those have to be filled in before the window is shown.
TDataEntry::TDataEntry(frame::TDataModule1& data_module, QWidget* parent)
    : QDialog(parent), data_module_(data_module) {
  setObjectName("DataEntry");
  resize(900, 520);

  MainMenu1 = new QMenuBar(this);
  Setup2 = MainMenu1->addAction("Setup");
  Import1 = MainMenu1->addAction("Import");
  Export1 = MainMenu1->addAction("Export");

  PageControl1 = new QTabWidget(this);
  // Makes one page, with a grid on it unless the grid argument is null, as for the Select Cycle
  // page.
  const auto page = [this](QWidget*& sheet, grid::DataGrid** grid, const char* title) {
    sheet = new QWidget(PageControl1);
    auto* layout = new QVBoxLayout(sheet);
    if (grid != nullptr) {
      *grid = new grid::DataGrid(sheet);
      (*grid)->SetDeleteKey(0);  // deletion goes through "&Delete", where its rule runs
      layout->addWidget(*grid);
    }
    PageControl1->addTab(sheet, title);
  };
  // The order of these four calls sets the tab indexes that ActiveTab translates back: 0 OT, 1
  // shift, 2 allowance, 3 cycle.
  page(TabSheetOT, &wwDBGrid1, "OT");
  page(TabSheetShift, &wwDBGrid2, "Shift/NPL");
  page(TabSheetAllowance, &wwDBGrid3, "ALLOWANCE");
  page(TabSheetCycle, nullptr, "Select Cycle");
  wwDBComboBox1 = new QComboBox(TabSheetCycle);
  for (const CycleItem& item : kCycles) wwDBComboBox1->addItem(item.display);
  // The cast holds because the page helper gives every sheet a QVBoxLayout.
  auto* cycle_layout = static_cast<QVBoxLayout*>(TabSheetCycle->layout());
  cycle_layout->addWidget(new QLabel("Pay run", TabSheetCycle));
  cycle_layout->addWidget(wwDBComboBox1);
  cycle_layout->addStretch();

  auto* panel = new QWidget(this);
  auto* buttons = new QHBoxLayout(panel);
  const auto button = [panel, buttons](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, panel);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  BitBtnCancel = button("BitBtnCancel", "&Cancel");
  Button4 = button("Button4", "&Delete");
  Button3 = button("Button3", "&Save");
  ButtonNew = button("ButtonNew", "&New");
  BitBtnClose = button("BitBtnClose", "Close");
  Button1 = button("Button1", "Preview");
  BitBtn1 = button("BitBtn1", "&Create OT Entry");
  BitBtn7 = button("BitBtn7", "&Delete OT Entry");
  BitBtn8 = button("BitBtn8", "&Append Allw");
  Button_UPDATE = button("Button_UPDATE", "Update Cost Centre");
  // Stays hidden until FormShow knows from the model whether a cost centre is stored.
  Button_UPDATE->setVisible(false);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(MainMenu1);
  layout->addWidget(PageControl1);
  layout->addWidget(panel);

  // Ties a signal to a handler without passing on the signal's arguments. Every handler runs
  // inside RunShowingErrors, so it can simply throw: the failure is shown under the window's title
  // and does not travel through Qt's event loop.
  const auto on = [this](auto* sender, auto signal, void (TDataEntry::*handler)()) {
    connect(sender, signal, this, [this, handler] {
      ui::RunShowingErrors(windowTitle().toStdString(), [&] { (this->*handler)(); });
    });
  };
  on(BitBtnCancel, &QPushButton::clicked, &TDataEntry::BitBtnCancelClick);
  on(Button4, &QPushButton::clicked, &TDataEntry::Button4Click);
  on(Button3, &QPushButton::clicked, &TDataEntry::Button3Click);
  on(ButtonNew, &QPushButton::clicked, &TDataEntry::ButtonNewClick);
  on(Button1, &QPushButton::clicked, &TDataEntry::Button1Click);
  on(BitBtn1, &QPushButton::clicked, &TDataEntry::BitBtn1Click);
  on(BitBtn7, &QPushButton::clicked, &TDataEntry::BitBtn7Click);
  on(BitBtn8, &QPushButton::clicked, &TDataEntry::BitBtn8Click);
  on(Button_UPDATE, &QPushButton::clicked, &TDataEntry::Button_UPDATEClick);
  on(Setup2, &QAction::triggered, &TDataEntry::Setup2Click);
  on(Import1, &QAction::triggered, &TDataEntry::Import1Click);
  on(Export1, &QAction::triggered, &TDataEntry::Export1Click);
  // Connected after the pages were added, so the signal Qt sends for the first tab does not arrive
  // here.
  on(PageControl1, &QTabWidget::currentChanged, &TDataEntry::PageControl1Change);
  // The activated signal comes only from a choice by the user; the index set in FormShow therefore
  // does not call SetCycle.
  on(wwDBComboBox1, &QComboBox::activated, &TDataEntry::wwDBComboBox1CloseUp);
  // Close takes the route of reject, which ends in done(), where pending rows are settled and a
  // running command blocks the closing.
  connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
  // The progress of a run lets events through: every control that edits, reloads or closes the rows
  // it works on is off until it ends.
  run_ = std::make_unique<ui::LongRun>(
      std::initializer_list<QWidget*>{BitBtn1, BitBtn7, BitBtn8, Button_UPDATE, ButtonNew, Button3, Button4,
                                      BitBtnCancel, BitBtnClose, Button1, wwDBComboBox1, PageControl1},
      std::initializer_list<QAction*>{Setup2, Import1, Export1});
}

bool TDataEntry::Running() const { return run_->Running(); }

// The grids are child widgets, which the base class deletes only after this class's members,
// model_ among them, are gone.
TDataEntry::~TDataEntry() {
  // The grids read the model's tables: detach them before the tables go.
  for (grid::DataGrid* g : {wwDBGrid1, wwDBGrid2, wwDBGrid3}) g->SetDataset(nullptr);
}

// FormShow has to come first: before it there is no model, and the grids have no columns or rows.
int TDataEntry::ShowModal() {
  FormShow();
  ui::DialogWindow window(*this, nullptr);
  return ui::Windows().ShowModal(window);
}

// Can run again for another showing: it drops the old model and builds everything anew from
// CallerParams. The order counts, as rights, columns and caption are all asked of a model that is
// already open.
void TDataEntry::FormShow() {
  // Assigning the new model destroys the old one, so the grids must let go of its tables before
  // that.
  for (grid::DataGrid* g : {wwDBGrid1, wwDBGrid2, wwDBGrid3}) g->SetDataset(nullptr);
  model_ = std::make_unique<batchentry::EntryModel>(data_module_.AdsConnection1, CallerParams);
  // Going back to the first page would otherwise call PageControl1Change, which asks for rights
  // and refreshes a grid while the new model is not yet open.
  PageControl1->blockSignals(true);
  PageControl1->setCurrentIndex(0);
  PageControl1->blockSignals(false);
  model_->Open();
  model_->OnDuplicates = [this](db::Query& rows) { ShowDuplicates(rows); };
  wwDBComboBox1->setCurrentIndex(model_->CycleCode == 'M' ? 0 : 1);
  Button_UPDATE->setVisible(model_->StoredCostCentre());
  ApplyRights();
  gridManager();
  setWindowTitle(QString::fromStdString(model_->Caption()));
}

// Follows the order in which the constructor adds the pages. With no current page the index is -1,
// which counts as OT.
Tab TDataEntry::ActiveTab() const {
  switch (PageControl1->currentIndex()) {
    case 1:
      return Tab::kShift;
    case 2:
      return Tab::kAllowance;
    case 3:
      return Tab::kSelectCycle;
    default:
      return Tab::kOt;
  }
}

// The Select Cycle page has no grid of its own, so it gets the OT grid.
grid::DataGrid& TDataEntry::ActiveGrid() {
  switch (ActiveTab()) {
    case Tab::kShift:
      return *wwDBGrid2;
    case Tab::kAllowance:
      return *wwDBGrid3;
    default:
      return *wwDBGrid1;
  }
}

// Pages, row buttons and commands are governed separately. The row buttons follow the page in
// front, so this runs again at each change of page; the commands depend on the rights alone.
void TDataEntry::ApplyRights() {
  const batchentry::Rights rights = model_->CurrentRights();
  const Tab active = ActiveTab();
  bool row_buttons = true;
  for (const auto& [tab, sheet] : {std::pair{Tab::kOt, TabSheetOT}, std::pair{Tab::kShift, TabSheetShift},
                                   std::pair{Tab::kAllowance, TabSheetAllowance}}) {
    const bool editable = batchentry::TabEditable(rights, tab);
    sheet->setEnabled(editable);
    // With OT locked and allowances editable, the row buttons are off on the OT page and come back
    // on the allowance page. Select Cycle is not in the list, so there they stay on.
    if (!editable && tab == active) row_buttons = false;
  }
  for (QPushButton* b : {ButtonNew, Button3, Button4, BitBtnCancel}) b->setEnabled(row_buttons);
  using batchentry::Command;
  BitBtn1->setEnabled(batchentry::CommandAllowed(rights, Command::kCreateOtEntry));
  BitBtn7->setEnabled(batchentry::CommandAllowed(rights, Command::kDeleteOtEntry));
  BitBtn8->setEnabled(batchentry::CommandAllowed(rights, Command::kAppendAllowances));
  Button_UPDATE->setEnabled(batchentry::CommandAllowed(rights, Command::kUpdateCostCentre));
  Import1->setEnabled(batchentry::CommandAllowed(rights, Command::kImport));
}

// Connects the open model to the three grids: rules and change handlers first, then columns and
// rows. The grids keep references to the model's tables, which is why FormShow and the destructor
// detach them before the model goes.
void TDataEntry::gridManager() {
  batchentry::EntryModel& m = *model_;
  // Turns the model's column descriptions into grid columns and attaches the table. The dataset is
  // needed for the columns too, since its field kinds decide on the two decimals.
  const auto build = [&m](grid::DataGrid& g, db::Dataset& ds, const std::vector<GridColumn>& wanted) {
    std::vector<grid::Column> columns;
    for (const GridColumn& s : wanted) {
      grid::Column c(s.field, s.title, s.width);
      c.ReadOnly(s.read_only).Pattern(s.pattern).UpperCase(s.upper_case);
      if (ShowsTwoDecimals(ds, s.field)) c.Format("0.00");
      if (s.highlighted) c.Colours(kAqua, Qt::black);
      // The lookups hold pointers to the model's own lists, so the columns are only usable while
      // that model lives. Each picks by its key column and shows a description beside it.
      switch (s.editor) {
        case GridColumn::Editor::kEmployee:
          c.LookupInto(grid::Lookup(&m.EmployeeList(), "EMP_NO", {},
                                    {{"EMP_NO", "EMP_NO", 12}, {"EMP_NAME", "EMP_NAME", 40}}));
          break;
        case GridColumn::Editor::kCostCentre:
          c.LookupInto(
              grid::Lookup(&m.CostCentres(), "CODE", {}, {{"CODE", "CODE", 8}, {"DESC", "DESC", 60}}));
          break;
        case GridColumn::Editor::kAllowance:
          c.LookupInto(grid::Lookup(&m.YearAllowances(), "ALLOW_CODE", {},
                                    {{"ALLOW_CODE", "ALLOW_CODE", 8}, {"DESC", "DESC", 30}}));
          break;
        case GridColumn::Editor::kPlain:
          break;
      }
      columns.push_back(std::move(c));
    }
    g.SetColumns(std::move(columns));
    g.SetDataset(&ds);
  };
  // Translates a rule's exception into the grid's answer: a Refusal becomes a veto carrying its
  // text, and no exception lets the row be posted. Other exceptions, such as a database error,
  // pass through.
  const auto refusal = [](const std::function<void()>& rule) -> std::optional<grid::DatasetModel::Veto> {
    try {
      rule();
    } catch (const batchentry::Refusal& e) {
      return grid::DatasetModel::Veto{e.what(), false};
    }
    return std::nullopt;
  };
  // Both grids edit the same overtime table and so share the field and posting rules. Only a
  // number picked in the OT grid also calls EmployeePicked.
  for (grid::DataGrid* g : {wwDBGrid1, wwDBGrid2}) {
    grid::DatasetModel& gm = g->Model();
    gm.SetCaption(m.Caption());
    gm.SetOnFieldChanged([this, g](db::Dataset&, const std::string& field) {
      model_->OtFieldChanged(field);
      if (g == wwDBGrid1 && field == "EMP_NO") model_->EmployeePicked();
    });
    gm.SetBeforePost([this, refusal](db::Dataset&) { return refusal([this] { model_->BeforePostOt(); }); });
  }
  grid::DatasetModel& am = wwDBGrid3->Model();
  am.SetCaption(m.Caption());
  am.SetOnFieldChanged(
      [this](db::Dataset&, const std::string& field) { model_->AllowanceFieldChanged(field); });
  am.SetBeforePost(
      [this, refusal](db::Dataset&) { return refusal([this] { model_->BeforePostAllowance(); }); });
  // Two views of one table: the OT and shift pages differ only in their columns.
  build(*wwDBGrid1, m.Ot(), m.OtColumns());
  build(*wwDBGrid2, m.Ot(), m.ShiftColumns());
  build(*wwDBGrid3, m.Allowances(), m.AllowanceColumns());
}

void TDataEntry::RefreshGrids() {
  for (grid::DataGrid* g : {wwDBGrid1, wwDBGrid2, wwDBGrid3}) g->Model().Refresh();
}

void TDataEntry::PageControl1Change() {
  // The signal is connected from construction on, but the model exists only after FormShow.
  if (!model_) return;
  ApplyRights();
  // The overtime and shift grids show one table: the page brought forward reads it again.
  ActiveGrid().Model().Refresh();
}

void TDataEntry::ButtonNewClick() {
  grid::DataGrid& g = ActiveGrid();
  db::Dataset& ds = ActiveTab() == Tab::kAllowance ? model_->Allowances() : model_->Ot();
  // The number is noted before InsertRow moves off the current row, and only in browse state, so a
  // half-typed number is not picked up. On an empty table the earlier value stays.
  if (!ds.IsEmpty() && ds.state() == db::Dataset::State::kBrowse)
    model_->LastInsertEmpNo = frame::AllTrim(ds.FieldByName("EMP_NO").AsString());
  // The clerk types next into the new row's first field, not into the button.
  if (g.InsertRow()) g.setFocus(Qt::OtherFocusReason);
}

// Posts through the grid's model, where gridManager has set the before-post rule, and not directly
// on the table.
void TDataEntry::Button3Click() { ActiveGrid().Model().PostPending(); }

void TDataEntry::Button4Click() {
  db::Dataset& ds = ActiveTab() == Tab::kAllowance ? model_->Allowances() : model_->Ot();
  if (!ui::IsAffirmative(ui::Messages().Confirm(windowTitle().toStdString(), batchentry::kAskDeleteRecord,
                                                ui::Buttons::kYesNo)))
    return;
  if (ds.IsEmpty()) return;
  // A half-entered edit is dropped first, so the deletion meets a settled row and does not post
  // unfinished input.
  ActiveGrid().Model().CancelPending();
  // Allowance rows are deleted directly. The OT and shift pages share a table, so the model is
  // told which page asked.
  if (ActiveTab() == Tab::kAllowance)
    ds.Delete();
  else
    model_->DeleteOt(ActiveTab());
  // All grids are reloaded, because a row deleted on the OT page is also shown on the shift page.
  RefreshGrids();
}

void TDataEntry::BitBtnCancelClick() { ActiveGrid().Model().CancelPending(); }

// Asks the grids in turn and stops at the first that cannot settle its pending row; the window
// then stays open. Without a model there are no rows to settle.
bool TDataEntry::FormCloseQuery() {
  if (!model_) return true;
  return wwDBGrid1->SettleOnClose() && wwDBGrid2->SettleOnClose() && wwDBGrid3->SettleOnClose();
}

// Accept, reject, Escape and the title bar's close button all end here in Qt, so one check covers
// every way out. A running command is tested first, as BitBtn1Click has two grids detached
// meanwhile.
void TDataEntry::done(int result) {
  if (Running() || !FormCloseQuery()) return;
  QDialog::done(result);
}

namespace {

// The windows the batch entry opens live in the utilities, which install them at start-up.
const std::function<void(TDataEntry&)>& Opener(const std::function<void(TDataEntry&)>& open,
                                               const char* window) {
  // Calling an empty std::function would throw an error that names no window; this one says which
  // is missing, and RunShowingErrors shows it.
  if (!open)
    throw std::logic_error(std::string("The window ") + window + " is not installed in the batch entry.");
  return open;
}

}  // namespace

void TDataEntry::Button1Click() { Opener(OpenReport, "TOTReport1")(*this); }

void TDataEntry::Setup2Click() { Opener(OpenTemplates, "TFormExcelTemplate")(*this); }

void TDataEntry::Import1Click() {
  // Asked again here, although ApplyRights already disables the menu entry, so the rule does not
  // rest on the state of a control.
  model_->RequireRight(batchentry::Command::kImport);
  Opener(OpenImport, "TFormImportExcel")(*this);
  RefreshGrids();
}

void TDataEntry::Button_UPDATEClick() {
  // The right is checked before the long run starts, so a refusal never switches the controls off.
  model_->RequireRight(batchentry::Command::kUpdateCostCentre);
  run_->Run([this] { UpdateCostCentres(); });
}

void TDataEntry::UpdateCostCentres() {
  // Works straight on the connection, not through the grids' tables. It only reads the overtime
  // entries and writes EMPLOYEE, EMP_PROS and COSTCTR, so no grid is reloaded afterwards.
  batchentry::UpdateCostCentres(data_module_.AdsConnection1, model_->PeriodText);
  ui::Messages().Inform(windowTitle().toStdString(), batchentry::kCostSplitCompleted);
}

void TDataEntry::BitBtn1Click() {
  run_->Run([this] {
    // Frozen while the rows are made: the grid would read the table after every row.
    wwDBGrid1->SetDataset(nullptr);
    wwDBGrid2->SetDataset(nullptr);
    // The grids must get their table back on failure too, or both pages would stay empty. The
    // exception is then passed on, so the clerk still sees the message.
    try {
      model_->CreateOtEntries();
    } catch (...) {
      wwDBGrid1->SetDataset(&model_->Ot());
      wwDBGrid2->SetDataset(&model_->Ot());
      throw;
    }
    wwDBGrid1->SetDataset(&model_->Ot());
    wwDBGrid2->SetDataset(&model_->Ot());
  });
}

void TDataEntry::BitBtn7Click() {
  run_->Run([this] {
    // A failure may come after some rows are already gone, so the grids are reloaded either way
    // before the error is passed on. The page in front is handed to the model, since OT and shift
    // entries share a table.
    try {
      model_->DeleteOtEntries(ActiveTab());
    } catch (...) {
      RefreshGrids();
      throw;
    }
    RefreshGrids();
  });
}

void TDataEntry::BitBtn8Click() {
  run_->Run([this] {
    // As with the deletion, rows appended before a failure have to appear, so the reload happens
    // on both paths.
    try {
      model_->AppendAllowances();
    } catch (...) {
      RefreshGrids();
      throw;
    }
    RefreshGrids();
  });
}

void TDataEntry::wwDBComboBox1CloseUp() {
  const int index = wwDBComboBox1->currentIndex();
  // A combo box without a selection reports -1, which must not be used as an index into kCycles.
  if (index < 0) return;
  // The third item, "Special Run", has index 2 and passes 'S'. The grids are reloaded because the
  // model now works with another cycle.
  model_->SetCycle(kCycles[index].code);
  RefreshGrids();
}

void TDataEntry::Export1Click() {
  const std::optional<std::string> path = ui::Files().SaveFileName(
      "Export", {}, "Excel files (*.xls);;HTML files (*.html *.htm);;RTF files (*.rtf)");
  // No path means the dialog was cancelled: nothing is written and no message appears.
  if (!path) return;
  // Select Cycle has no rows of its own and exports the allowances; OT and shift export the
  // overtime table.
  const bool allowances = ActiveTab() == Tab::kAllowance || ActiveTab() == Tab::kSelectCycle;
  db::Table& table = allowances ? model_->Allowances() : model_->Ot();
  batchentry::ExportRows(table, table.TableName(), *path);
  ui::Messages().Inform(windowTitle().toStdString(), batchentry::kExportCompleted);
  // Puts the table, which the grids share, on its first row before they are reloaded.
  table.First();
  RefreshGrids();
}

// Called by the model through OnDuplicates and returns only when the dialog is closed, so the
// model's work waits meanwhile. The query stays the caller's; it is only shown here.
void TDataEntry::ShowDuplicates(db::Query& rows) {
  QDialog dialog(this);
  dialog.setObjectName("DuplicatedRecordDialog");
  dialog.setWindowTitle(kDuplicatesCaption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new grid::DataGrid(&dialog);
  std::vector<grid::Column> columns{grid::Column("DATE", "DATE", 10), grid::Column("PERIOD", "PERIOD", 6),
                                    grid::Column("CYCLE", "CYCLE", 5)};
  for (int i = 1; i <= 5; ++i)
    columns.push_back(grid::Column("OT" + std::to_string(i), "OT" + std::to_string(i), 8).Format("0.00"));
  list->SetColumns(std::move(columns));
  // The rows are a query's result for information, so the grid must not offer to edit them.
  list->Model().SetReadOnly(true);
  list->SetDataset(&rows);
  layout->addWidget(list);
  auto* ok = new QPushButton("OK", &dialog);
  layout->addWidget(ok);
  connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  ui::DialogWindow window(dialog, nullptr);
  ui::Windows().ShowModal(window);
  // The query belongs to the caller and the list dies with the dialog at the end of this method,
  // so the link between them is cut first.
  list->SetDataset(nullptr);
}
