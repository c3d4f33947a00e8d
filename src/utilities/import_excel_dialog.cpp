// TFormImportExcel: file, template and start row chosen, then the import's two passes.
#include "utilities/import_excel_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/ui/controls.h"
#include "platform/ui/files.h"
#include "platform/ui/long_run.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"
#include "utilities/ot_import.h"

namespace utilities {

namespace {

// Lets the user choose an overtime file, a template and a start row, and feeds them with the cycle
// to an OtImport on the caller's entry model. ShowModal calls FormShow first, which writes the
// period text into that model and names period and cycle in the title, so CycleCode has to be set
// before. The Import button goes through a LongRun to Import, which checks the right, builds the
// OtImport and hooks up its status and message callbacks. Status updates pump events, so the
// controls are held and done() refuses to close until the run ends.
struct TemplateItem {
  const char* display;
  const char* value;
};
// The value, not the display text, is what TemplateName returns and the import receives;
// wwDBComboBox1CloseUp compares with "OT2", so a renamed value has to change there too.
constexpr TemplateItem kTemplates[] = {
    {"Template1-OT", "OT1"}, {"Template2-OT", "OT2"}, {"Template3-OT", "OT3"}, {"Template4-CSV", "CSV"}};

}  // namespace

TFormImportExcel::TFormImportExcel(db::Connection& connection, batchentry::EntryModel& entry, QWidget* parent)
    : QDialog(parent), connection_(connection), entry_(entry) {
  setObjectName("FormImportExcel");
  setWindowTitle(kImportExcelCaption);
  auto* top = new QGroupBox(this);
  auto* grid = new QGridLayout(top);
  EditFilename = new QLineEdit(top);
  SpeedButton1 = new QPushButton("...", top);
  wwDBComboBox1 = new QComboBox(top);
  for (const TemplateItem& t : kTemplates) wwDBComboBox1->addItem(t.display, t.value);
  EditStartRow = new QLineEdit("0", top);
  // Lets through digits or nothing at all; Import's toInt reads an empty box as 0, and also a
  // number too large for an int.
  EditStartRow->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d*"), EditStartRow));
  grid->addWidget(new QLabel("Filename :", top), 0, 0);
  grid->addWidget(EditFilename, 0, 1);
  grid->addWidget(SpeedButton1, 0, 2);
  grid->addWidget(new QLabel("Template:", top), 1, 0);
  grid->addWidget(wwDBComboBox1, 1, 1);
  grid->addWidget(new QLabel("Starting Rows :", top), 2, 0);
  grid->addWidget(EditStartRow, 2, 1);
  auto* status = new QGroupBox("Status", this);
  StatusLine = new QLabel(status);
  (new QVBoxLayout(status))->addWidget(StatusLine);
  auto* buttons = new QHBoxLayout;
  BitBtnClose = new QPushButton("Close", this);
  BitBtn1 = new QPushButton("Import", this);
  buttons->addStretch();
  buttons->addWidget(BitBtnClose);
  buttons->addWidget(BitBtn1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addWidget(status);
  layout->addLayout(buttons);

  // The status line lets events through: a second press would start a second run in the middle of
  // the first.
  run_ = std::make_unique<ui::LongRun>(std::initializer_list<QWidget*>{
      BitBtn1, BitBtnClose, SpeedButton1, wwDBComboBox1, EditFilename, EditStartRow});
  // The signal is a template parameter because a button's clicked and a combo box's activated
  // carry different arguments; the lambda takes none, so Qt drops them.
  const auto on = [this](auto* sender, auto signal, void (TFormImportExcel::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { ui::RunShowingErrors(kImportExcelCaption, [&] { (this->*handler)(); }); });
  };
  on(SpeedButton1, &QPushButton::clicked, &TFormImportExcel::SpeedButton1Click);
  on(BitBtn1, &QPushButton::clicked, &TFormImportExcel::BitBtn1Click);
  on(wwDBComboBox1, &QComboBox::activated, &TFormImportExcel::wwDBComboBox1CloseUp);
  connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where LongRun is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TFormImportExcel::~TFormImportExcel() = default;

bool TFormImportExcel::Importing() const { return run_->Running(); }

// Close button, Escape and the window frame all end up here, so the dialog stays while a run is
// using it.
void TFormImportExcel::done(int result) {
  if (Importing()) return;
  QDialog::done(result);
}

int TFormImportExcel::ShowModal() {
  FormShow();
  ui::DialogWindow window(*this, nullptr);
  return ui::Windows().ShowModal(window);
}

// Period 202403 with cycle E gives the title "Import Excel Dialog Period : 202403 Cycle : E". The
// minimum width can grow here but not shrink.
void TFormImportExcel::FormShow() {
  EditStartRow->setText("0");
  entry_.PeriodText = std::to_string(entry_.CallerParams.Period);
  setWindowTitle(QString::fromStdString(std::string(kImportExcelCaption) + " Period : " + entry_.PeriodText +
                                        " Cycle : " + std::string(1, CycleCode)));
  // The caption names the period and cycle the rows go to: wide enough that the title bar shows it whole
  // (room for the window manager's icon and buttons).
  setMinimumWidth(std::max(minimumWidth(), fontMetrics().horizontalAdvance(windowTitle()) + 160));
}

std::string TFormImportExcel::TemplateName() const {
  return wwDBComboBox1->currentData().toString().toStdString();
}

void TFormImportExcel::SpeedButton1Click() {
  if (auto file =
          ui::Files().SaveFileName("Open", EditFilename->text().toStdString(), "XLS (*.XLS);;CSV (*.CSV)"))
    EditFilename->setText(QString::fromStdString(*file));
}

// The signal comes from a choice made by the user, not from code. OT2 puts the start row at 9; the
// other templates keep the row that stands there.
void TFormImportExcel::wwDBComboBox1CloseUp() {
  if (TemplateName() == "OT2") EditStartRow->setText("9");
}

void TFormImportExcel::BitBtn1Click() {
  run_->Run([this] { Import(); });
}

void TFormImportExcel::Import() {
  // Comes before the import object is built, so a user without the right gets no further than this
  // line.
  entry_.RequireRight(batchentry::Command::kImport);
  // The choices are read once, at the press, and handed over as values.
  OtImport import(
      connection_, entry_,
      {TemplateName(), EditFilename->text().toStdString(), EditStartRow->text().toInt(), CycleCode});
  import.OnStatus = [this](const std::string& text) { StatusLine->setText(QString::fromStdString(text));
  // Without this the new status text would not be painted until the run gives the thread back.
  QCoreApplication::processEvents();
};
import.OnInform = [this](const std::string& message) {
  ui::Messages().Inform(windowTitle().toStdString(), message);
};  // namespace utilities
import.Run();
}

}  // namespace utilities
