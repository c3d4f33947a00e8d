// TFormIMPORT_DATA: file, target, mode and batch chosen; the column map edited in the grid kit; the run.
#include "utilities/import_data_form.h"

#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "frame/strings.h"
#include "platform/grid/data_grid.h"
#include "platform/grid/grid_width.h"
#include "platform/ui/controls.h"
#include "platform/ui/files.h"
#include "platform/ui/long_run.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"
#include "utilities/import_run.h"
#include "utilities/schema_names.h"

namespace utilities {

namespace {

// Runs the import window: the user picks a workbook, target table, mode and batch, may edit the
// column map in the grid, and starts the run. Handlers and run share one ImportContext: Setup
// opens its tables for the grid, and Import copies the window's entries into it before calling
// RunImport. The run's steps pump events, so a LongRun holds the buttons and done() refuses to
// close meanwhile. The grid has to be detached before its dataset is closed, retargeted or
// destroyed. The log window is built once and reused from run to run.
constexpr const char* kTargets[] = {"EMPLOYEE", "MEDICAL", "CODE", "EXRATE", "GLCODE", "IRDX8A"};
struct ModeItem {
  const char* display;
  const char* value;
};
// Import passes on the position in this list, not the value text, so Overwrite reaches the run as
// 2; reordering or inserting entries changes what the run is told.
constexpr ModeItem kModes[] = {{"Append Mode", "Append Mode"},
                               {"Edit Mode", "Edit Mode"},
                               {"Overwrite", "O"},
                               {"Append New Record only", "A"}};

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

// The claim batches of MEDICAL, one line each: shown, nothing chosen.
class LookupDialog : public QDialog {
 public:
  // The dataset is borrowed: the caller opens it beforehand and closes it after the dialog is
  // gone.
  LookupDialog(db::Dataset& claims, QWidget* parent) : QDialog(parent) {
    setObjectName("wwLookupDialog1");
    setWindowTitle("Lookup");
    auto* grid = new grid::DataGrid(this);
    grid->SetColumns({grid::Column("BATCH", "BATCH", 6).ReadOnly(),
                      grid::Column("REC_NO", "REC_NO", 10).ReadOnly(),
                      grid::Column("AMOUNT", "AMOUNT", 10).Format("0.00").ReadOnly()});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->Model().SetReadOnly(true);
    grid->SetDataset(&claims);
    auto* close = new QPushButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Taken after the layout is filled, so the cap is no lower than the height the contents ask
    // for: a hint of 180 gives 209, a hint of 260 gives 260.
    setMaximumHeight(std::max(209, sizeHint().height()));
    grid_ = grid;
  }
  // Child widgets are deleted by the base class after this body, so the grid still exists here and
  // can let go of the borrowed dataset.
  ~LookupDialog() override { grid_->SetDataset(nullptr); }
  LookupDialog(const LookupDialog&) = delete;
  LookupDialog& operator=(const LookupDialog&) = delete;

 private:
  grid::DataGrid* grid_;
};

}  // namespace

// Close hides the window without deleting it, as no delete-on-close attribute is set, so its owner
// can clear it and show it again.
TFormInit::TFormInit(QWidget* parent) : QDialog(parent) {
  setObjectName("FormInit");
  setWindowTitle(kFormInitCaption);
  QFont f("Times New Roman", 13);
  f.setBold(true);
  setFont(f);
  resize(425, 320);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setMinimumHeight(273);
  BitBtn1 = new QPushButton("Close", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1);
  layout->addWidget(BitBtn1, 0, Qt::AlignRight);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

int TFormInit::ShowModal() {
  // Lines are not wrapped: open at the start of the first, where a refusal says what was refused.
  Memo1->moveCursor(QTextCursor::Start);
  Memo1->horizontalScrollBar()->setValue(0);
  ui::DialogWindow window(*this, nullptr);
  return ui::Windows().ShowModal(window);
}

// Widgets come first, then the LongRun that holds some of them, then the signals; FormCreate and
// TargetFileChange run last because they use the finished widgets and the context.
TFormIMPORT_DATA::TFormIMPORT_DATA(db::Connection& connection, frame::TCallerParams params,
                                   std::string year_text, QWidget* parent)
    : QDialog(parent), context_(connection, std::move(params), std::move(year_text)) {
  setObjectName("FormIMPORT_DATA");
  setWindowTitle(kImportDataCaption);
  setFont(QFont("MS Sans Serif"));
  resize(619, 434);

  auto* top = new QGroupBox(this);
  top->setFixedHeight(97);
  auto* controls = new QGridLayout(top);
  Label2 = new QLabel("Excel Filename", top);
  FilenameEdit1 = new QLineEdit(top);
  FilenameButton = new QPushButton("...", top);
  FilenameButton->setFixedWidth(30);
  Label4 = new QLabel("Target  Filename", top);
  TargetFile = new QComboBox(top);
  // Names can be typed besides the listed ones; TargetFileChange knows several that are not in
  // kTargets, such as PSMAPCODE and EMP_PROS.
  TargetFile->setEditable(true);
  for (const char* t : kTargets) TargetFile->addItem(t, t);
  // Index 1 is MEDICAL, so the window opens with the batch box and the claim batch button visible
  // and the mode hidden.
  TargetFile->setCurrentIndex(1);
  Label3 = new QLabel("Mode", top);
  wwDBComboBox1 = new QComboBox(top);
  for (const ModeItem& m : kModes) wwDBComboBox1->addItem(m.display, m.value);
  wwDBComboBox1->setCurrentIndex(0);
  Label1 = new QLabel("Batch No", top);
  EditBatch = new QLineEdit(top);
  BitBtn3 = new QPushButton("Check Claim Batch", top);
  Button1 = new QPushButton("Setup", top);
  controls->addWidget(Label2, 0, 0);
  controls->addWidget(FilenameEdit1, 0, 1, 1, 3);
  controls->addWidget(FilenameButton, 0, 4);
  controls->addWidget(Label4, 1, 0);
  controls->addWidget(TargetFile, 1, 1);
  controls->addWidget(Label3, 1, 2);
  controls->addWidget(wwDBComboBox1, 1, 3);
  controls->addWidget(Button1, 1, 4);
  controls->addWidget(Label1, 2, 0);
  controls->addWidget(EditBatch, 2, 1);
  controls->addWidget(BitBtn3, 2, 3);

  wwDBGrid1 = new grid::DataGrid(this);
  wwDBGrid1->setFont(QFont("Arial"));
  QFont titles("Arial");
  titles.setBold(true);
  wwDBGrid1->horizontalHeader()->setFont(titles);

  auto* bottom = new QWidget(this);
  bottom->setFixedHeight(41);
  auto* buttons = new QHBoxLayout(bottom);
  ProgressBar1 = new QProgressBar(bottom);
  ProgressBar1->setRange(0, 300);
  ProgressBar1->setValue(0);
  BitBtn1 = new QPushButton("IMPORT", bottom);
  BitBtn2 = new QPushButton("Close", bottom);
  buttons->addWidget(ProgressBar1, 1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addWidget(wwDBGrid1, 1);
  layout->addWidget(bottom);

  // Wraps a handler so that its failure ends in a message box; Qt does not support exceptions
  // thrown out of a slot through its signal dispatch.
  const auto on = [this](QPushButton* b, void (TFormIMPORT_DATA::*handler)()) {
    connect(b, &QPushButton::clicked, this,
            [this, handler] { ui::RunShowingErrors(kImportDataCaption, [&] { (this->*handler)(); }); });
  };
  on(FilenameButton, &TFormIMPORT_DATA::FilenameEdit1ButtonClick);
  on(Button1, &TFormIMPORT_DATA::Button1Click);
  on(BitBtn3, &TFormIMPORT_DATA::BitBtn3Click);
  on(BitBtn1, &TFormIMPORT_DATA::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // The run's steps let events through: the window's own buttons would start a second run on the same
  // context, or close or re-map it, in the middle of the first.
  run_ = std::make_unique<ui::LongRun>(
      std::initializer_list<QWidget*>{BitBtn1, BitBtn2, BitBtn3, Button1, FilenameButton, TargetFile});
  connect(TargetFile, &QComboBox::currentTextChanged, this, [this] { TargetFileChange(); });
  context_.wwTableTEMPLATE.SetOnNewRecord([this](db::Dataset& ds) { wwTableTEMPLATENewRecord(ds); });
  // At 619 by 434 the window's own centre is (309, 216); with the screen's centre at (960, 540)
  // its top left corner goes to (651, 324).
  if (QScreen* screen = QWidget::screen()) move(screen->availableGeometry().center() - rect().center());
  FormCreate();
  // The default target was chosen before the change signal was connected, so the first visibility
  // pass has to be made by hand.
  TargetFileChange();
}

TFormIMPORT_DATA::~TFormIMPORT_DATA() {
  // Members are destroyed before the base class deletes the child widgets, so context_ goes before
  // the grid does; a grid still attached would be left pointing at a dead dataset.
  wwDBGrid1->SetDataset(nullptr);
  FormDestroy();
}

// Opens the claim table just long enough to read how wide BATCH is, so that no longer batch can be
// typed. Without such a column, or with width 0, the box keeps its default length.
void TFormIMPORT_DATA::FormCreate() {
  FormInit = new TFormInit(this);
  db::Table& claims = context_.AdsTableClaim;
  claims.Open();
  const int batch = claims.FieldIndex("BATCH");
  if (batch >= 0 && claims.FieldDef(batch).width > 0) EditBatch->setMaxLength(claims.FieldDef(batch).width);
  claims.Close();
}

// The log window is also a child of this one and would go with it; deleting it here unlinks it
// from the parent, and the null pointer makes a second call harmless.
void TFormIMPORT_DATA::FormDestroy() {
  delete FormInit;
  FormInit = nullptr;
}

int TFormIMPORT_DATA::ShowModal() {
  ui::DialogWindow window(*this, nullptr);
  return ui::Windows().ShowModal(window);
}

// Compares the trimmed, upper-cased text, so " medical" counts as MEDICAL. This changes visibility
// alone: Import reads the mode and the batch whether they are shown or not.
void TFormIMPORT_DATA::TargetFileChange() {
  const std::string target = db::ToUpper(frame::AllTrim(TargetFile->currentText().toStdString()));
  const bool batch = frame::IsOneOf(target, {"MEDICAL", "PSMAPCODE", "CODE"});
  EditBatch->setVisible(batch);
  Label1->setVisible(batch);
  BitBtn3->setVisible(target == "MEDICAL");
  const bool mode = frame::IsOneOf(target, {"SETUP", "EMP_PROS", "EMPLOYEE", "EMPMISC", "EMPLOYMT"});
  wwDBComboBox1->setVisible(mode);
  Label3->setVisible(mode);
}

// Without a chosen file the name already in the box stays.
void TFormIMPORT_DATA::FilenameEdit1ButtonClick() {
  if (auto file = ui::Files().OpenFileName("Open", Text(FilenameEdit1), "All files (*.XLS)"))
    FilenameEdit1->setText(QString::fromStdString(*file));
}

void TFormIMPORT_DATA::Button1Click() {
  // Resolved before anything is closed, so an exception here leaves the previous map on the grid.
  const std::string table = ResolveTarget(context_.connection(), TargetFile->currentText().toStdString());
  wwDBGrid1->SetDataset(nullptr);
  context_.AdsTable1.Close();
  context_.AdsTable1.SetTableName(table);
  context_.AdsTable2.Close();
  context_.AdsTable2.Open();
  context_.AdsTable1.Open();
  context_.wwTableTEMPLATE.Close();
  // The same parameter is what Import compares with setup_table_ when it decides whether the grid
  // may have this query back.
  context_.wwTableTEMPLATE.SetParam("TEMPLATE", table);
  context_.wwTableTEMPLATE.Open();
  // Set once all three datasets are open; from here on new map lines are stamped with this table.
  setup_table_ = table;
  std::vector<grid::PickItem> fields;
  // FIELD_CODE is picked from the columns of the target table itself.
  for (const std::string& column : SchemaColumns(context_.connection(), table))
    fields.push_back({{}, column});
  grid::Column map_code("MAPCODE", "MAPCODE", 16);
  map_code.LookupInto(grid::Lookup(
      &context_.AdsTable2, "CODE", {},
      {{"CODE", "CODE", 3}, {"FIELD_NAME", "FIELD_NAME", 20}, {"DESCRIPTION", "DESCRIPTION", 30}}));
  wwDBGrid1->SetColumns({grid::Column("SEQ_NO", "SEQ_NO", 10), grid::Column("COLUMN_NO", "COLUMN_NO", 13),
                         grid::Column("FIELD_CODE", "FIELD_CODE", 35).PickList(std::move(fields)),
                         grid::Column("MAP_COLUMN_NO", "COLUMN_NO ~ CODE DESCRIPTION", 18), map_code});
  // Attached last, when the datasets are open and the columns, with their pick list and lookup,
  // are in place.
  wwDBGrid1->SetDataset(&context_.wwTableTEMPLATE);
  // Wide enough for every column of the map: MAPCODE would otherwise sit behind a scroll bar.
  resize(std::max(width(), grid::WidthForGrids(*this, {wwDBGrid1})), height());
}

// Takes the table of the last Setup, not the text now in the target box, which may have been
// changed since.
void TFormIMPORT_DATA::wwTableTEMPLATENewRecord(db::Dataset& ds) { ds.SetField("TABLENAME", setup_table_); }

void TFormIMPORT_DATA::BitBtn3Click() {
  db::Query& claims = context_.AdsQueryClaim;
  // Closing first makes Open run the query again, so the list shows the claims as they are now.
  claims.Close();
  claims.Open();
  {
    // The inner block ends the dialog, and with it the grid's hold on the query, before the query
    // is closed below.
    LookupDialog dialog(claims, this);
    ui::DialogWindow window(dialog, nullptr);
    ui::Windows().ShowModal(window);
  }
  claims.Close();
}

bool TFormIMPORT_DATA::Importing() const { return run_->Running(); }

// QDialog sends the Close button, Escape and the window frame's close through here, so this one
// test keeps the window open during a run.
void TFormIMPORT_DATA::done(int result) {
  if (Importing()) return;
  QDialog::done(result);
}

void TFormIMPORT_DATA::BitBtn1Click() {
  run_->Run([this] { Import(); });
}

void TFormIMPORT_DATA::Import() {
  context_.FileName = Text(FilenameEdit1);
  context_.Target = TargetFile->currentText().toStdString();
  context_.Mode = wwDBComboBox1->currentIndex();
  context_.BatchText = Text(EditBatch);
  FormInit->setWindowTitle(QString());
  // The log window still holds the previous run's lines.
  FormInit->Memo1->clear();
  context_.OnLog = [this](const std::string& line) {
    FormInit->Memo1->appendPlainText(QString::fromStdString(line));
  };
  ImportRunHooks hooks;
  // The bar shows activity, not a share of the rows: it counts up to 300 and the next step puts it
  // back to 0. Pumping events keeps the window painted while the run holds the thread.
  hooks.Step = [this] {
    ProgressBar1->setValue(ProgressBar1->value() < ProgressBar1->maximum() ? ProgressBar1->value() + 1 : 0);
    QCoreApplication::processEvents();
  };
  // Shown without a modal loop, so the run goes on while lines are added.
  hooks.ShowLog = [this] { FormInit->show(); };
  hooks.CloseLog = [this] { FormInit->hide(); };
  // The grid does not follow the column map while the run writes it.
  wwDBGrid1->SetDataset(nullptr);
  // The destructor gives the grid its query back on a normal end and on an exception alike. It
  // does so if a Setup was made and the query is still open on that same table; after a run that
  // left it on another table the grid stays empty.
  struct Reattach {
    TFormIMPORT_DATA& form;
    ~Reattach() {
      db::Query& map = form.context_.wwTableTEMPLATE;
      if (!form.setup_table_.empty() && map.Active() && map.Param("TEMPLATE").AsString() == form.setup_table_)
        form.wwDBGrid1->SetDataset(&form.context_.wwTableTEMPLATE);
    }
  } reattach{*this};
  const ImportSummary summary = RunImport(context_, hooks);
  if (summary.refused)
    ui::Messages().Warn(kImportDataCaption, summary.text);
  else
    ui::Messages().Inform(kImportDataCaption, summary.text);
  // Logged lines open the log after the summary, whether the run was refused or not; with none, a
  // run that was not refused gets the completion message, and a refused one ends with its warning.
  if (!context_.LogLines.empty())
    FormInit->ShowModal();
  else if (!summary.refused)
    ui::Messages().Inform(kImportDataCaption, kImportComplete);
}

}  // namespace utilities
