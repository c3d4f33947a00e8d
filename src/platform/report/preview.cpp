// Report preview window and its scripted form.
#include "platform/report/preview.h"

#include <cctype>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/report/render.h"
#include "platform/report/source.h"
#include "platform/ui/files.h"
#include "platform/ui/messages.h"
#include "platform/ui/printers.h"

namespace report {

// Shows a report document one page at a time in a dialog, or runs the same dialog unattended and
// leaves a PDF instead. The buttons and the page box lead to ShowPage, the zoom box to SetZoom;
// both change the stored page or zoom and end in Refresh, which redraws the image and brings the
// label, box and buttons in line. ShowPreview builds the form, wraps it in a PreviewWindow and
// hands that to the window service; afterwards Written tells it whether the scripted run took
// place.
PreviewForm::PreviewForm(Document doc, const std::string& caption, PreviewSize size, QWidget* parent)
    : QDialog(parent), doc_(std::move(doc)) {
  setObjectName("PreviewForm");
  setWindowTitle(QString::fromStdString(caption));
  resize(900, 700);
  if (size == PreviewSize::kMaximised) setWindowState(windowState() | Qt::WindowMaximized);
  FirstButton = new QPushButton("First", this);
  PriorButton = new QPushButton("Prior", this);
  NextButton = new QPushButton("Next", this);
  LastButton = new QPushButton("Last", this);
  PageBox = new QSpinBox(this);
  PageBox->setObjectName("PageBox");
  PageBox->setPrefix("Go to page ");
  // An empty document gets the range 0 to 0, so the box never offers a page 1 that does not exist.
  PageBox->setRange(doc_.PageCount() > 0 ? 1 : 0, doc_.PageCount());
  // Typing a page number goes there once it is confirmed, not at every digit.
  PageBox->setKeyboardTracking(false);
  ZoomBox = new QComboBox(this);
  for (int percent : {50, 75, 100, 150, 200}) ZoomBox->addItem(QString("%1%").arg(percent), percent / 100.0);
  // Index 2 is 100 %, which matches the starting value of zoom_.
  ZoomBox->setCurrentIndex(2);
  PrintButton = new QPushButton("Print", this);
  PdfButton = new QPushButton("PDF", this);
  PageLabel = new QLabel(this);
  PageImage = new QLabel;
  PageImage->setAlignment(Qt::AlignCenter);
  Scroll = new QScrollArea(this);
  Scroll->setWidget(PageImage);
  Scroll->setWidgetResizable(true);
  Scroll->setBackgroundRole(QPalette::Dark);

  auto* bar = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{FirstButton, PriorButton, NextButton, LastButton, PageLabel,
                                                    PageBox, ZoomBox, PrintButton, PdfButton})
    bar->addWidget(w);
  bar->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(Scroll);

  // Enter confirms a page number typed in the box; it must not also press a button.
  for (QPushButton* b : {FirstButton, PriorButton, NextButton, LastButton, PrintButton, PdfButton})
    b->setAutoDefault(false);
  // Connected only after the boxes hold their starting values, so filling them draws nothing; the
  // Refresh at the end does the first drawing.
  connect(FirstButton, &QPushButton::clicked, this, [this] { ShowPage(0); });
  connect(PriorButton, &QPushButton::clicked, this, [this] { ShowPage(page_ - 1); });
  connect(NextButton, &QPushButton::clicked, this, [this] { ShowPage(page_ + 1); });
  connect(LastButton, &QPushButton::clicked, this, [this] { ShowPage(doc_.PageCount() - 1); });
  // The box counts from 1 and ShowPage from 0: page 3 in the box is index 2.
  connect(PageBox, &QSpinBox::valueChanged, this, [this](int number) { ShowPage(number - 1); });
  connect(ZoomBox, &QComboBox::currentIndexChanged, this,
          [this](int) { SetZoom(ZoomBox->currentData().toDouble()); });
  connect(PrintButton, &QPushButton::clicked, this, [this] { PrintClick(); });
  connect(PdfButton, &QPushButton::clicked, this, [this] { PdfClick(); });
  Refresh();
}

// An index outside the document is ignored and the current page stays.
void PreviewForm::ShowPage(int index) {
  if (index < 0 || index >= doc_.PageCount()) return;
  page_ = index;
  Refresh();
}

void PreviewForm::SetZoom(double zoom) {
  if (zoom <= 0) return;
  zoom_ = zoom;
  {
    // Inserting and selecting an item would emit currentIndexChanged and call SetZoom again from
    // within itself.
    const QSignalBlocker quiet(ZoomBox);
    // Finds the first entry not below zoom, which keeps the list ascending: 1.25 passes 50, 75 and
    // 100 % and is inserted at index 3, before 150 %.
    int at = 0;
    while (at < ZoomBox->count() && ZoomBox->itemData(at).toDouble() < zoom) ++at;
    if (at == ZoomBox->count() || ZoomBox->itemData(at).toDouble() != zoom)
      ZoomBox->insertItem(at, QString("%1%").arg(qRound(zoom * 100)), zoom);
    ZoomBox->setCurrentIndex(at);
  }
  Refresh();
}

// A page that cannot be drawn is cleared and reported, yet the label, box and buttons are still
// updated, so the user can move on to another page.
void PreviewForm::Refresh() {
  try {
    PageImage->setPixmap(QPixmap::fromImage(RenderPage(doc_, page_, zoom_)));
  } catch (const ReportError& e) {
    PageImage->clear();
    ui::Messages().Error("Error", e.what());
  }
  PageLabel->setText(QString("Page %1 of %2").arg(doc_.PageCount() ? page_ + 1 : 0).arg(doc_.PageCount()));
  {
    // Without the blocker, setValue would emit valueChanged, and ShowPage would run Refresh a
    // second time.
    const QSignalBlocker quiet(PageBox);
    PageBox->setValue(doc_.PageCount() ? page_ + 1 : 0);
  }
  FirstButton->setEnabled(page_ > 0);
  PriorButton->setEnabled(page_ > 0);
  NextButton->setEnabled(page_ + 1 < doc_.PageCount());
  LastButton->setEnabled(page_ + 1 < doc_.PageCount());
}

void PreviewForm::PrintClick() {
  QPrinter printer(QPrinter::HighResolution);
  if (!ui::Printers().ChoosePrinter(printer, "Print")) return;
  try {
    PrintDocument(doc_, printer);
  } catch (const ReportError& e) {
    ui::Messages().Error("Error", e.what());
  }
}

void PreviewForm::PdfClick() {
  auto path = ui::Files().SaveFileName("Save as PDF", "", "PDF files (*.pdf)");
  if (!path) return;
  // Only a name without any extension gets one: "march" becomes "march.pdf", while "march.PDF"
  // stays as typed.
  if (QFileInfo(QString::fromStdString(*path)).suffix().isEmpty()) *path += ".pdf";
  try {
    WritePdf(doc_, *path);
  } catch (const ReportError& e) {
    ui::Messages().Error("Error", e.what());
  }
}

int PreviewWindow::RunInteractive() { return form_.exec(); }

// A ReportError is not caught here: it passes to the caller, with written_ still false and the
// form not closed.
int PreviewWindow::RunScripted() {
  WritePdf(form_.Doc(), pdf_);
  written_ = true;
  form_.done(QDialog::Accepted);
  return QDialog::Accepted;
}

std::string PreviewWindow::WindowName() const { return form_.windowTitle().toStdString(); }

namespace {

std::string& ScriptedFolder() {
  static std::string folder;
  return folder;
}

// Replaces every other character, so a caption cannot add folders to the path: "Ledger 3/2024"
// becomes "Ledger_3_2024".
std::string FileStem(const std::string& caption) {
  std::string stem;
  for (char c : caption)
    stem += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return stem.empty() ? "report" : stem;
}

}  // namespace

void SetScriptedPreviewFolder(const std::string& folder) { ScriptedFolder() = folder; }

std::string ShowPreview(const Document& doc, const std::string& caption, PreviewSize size, double zoom) {
  // Counts every preview, also those shown to a person, so two with the same caption get different
  // names in one run: "Ledger-1.pdf", then "Ledger-2.pdf".
  static int counter = 0;
  const QString folder =
      ScriptedFolder().empty() ? QDir::tempPath() : QString::fromStdString(ScriptedFolder());
  const std::string pdf =
      QDir(folder)
          .filePath(QString::fromStdString(FileStem(caption) + "-" + std::to_string(++counter) + ".pdf"))
          .toStdString();
  PreviewForm form(doc, caption, size);
  form.SetZoom(zoom);
  // The window keeps a reference to the form, so the form must be declared first and outlive it.
  PreviewWindow window(form, pdf);
  ui::Windows().ShowModal(window);
  return window.Written() ? pdf : std::string();
}

}  // namespace report
