// The report viewer window and plain line printing.
#include "gldialog/viewer.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/ui/messages.h"
#include "platform/ui/printers.h"

namespace {

// kCaption is set in the constructor and again at each press of Print, so a title changed in
// between goes back to this text.
constexpr const char* kCaption = "Report Viewer";
constexpr const char* kFontName = "Courier New";
constexpr const char* kJobName = "Payroll Report";
constexpr int kLeftEdge = 3;

}  // namespace

// Only a reference to the printer is kept, so the printer must outlive this object. No job starts
// until BeginJob, so creating one that is never used prints nothing.
QtLinePrinter::QtLinePrinter(QPrinter& printer) : printer_(printer) {}

// Closes a job that was left open, as when NewPage throws and PrintPlainLines never reaches
// EndJob. After a normal EndJob painter_ is null and nothing happens here.
QtLinePrinter::~QtLinePrinter() {
  if (painter_ && painter_->isActive()) painter_->end();
}

// Opens the job by starting a painter on the printer. SetFont, LineHeight and TextOut use painter_
// without a check, so they may be called only between a successful BeginJob and EndJob.
void QtLinePrinter::BeginJob(const std::string& job_name) {
  printer_.setDocName(QString::fromStdString(job_name));
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(&printer_)) {
    // Dropping the painter before the throw leaves the object with no open job, so the destructor
    // has nothing to end.
    painter_.reset();
    // A printer set to write to a file is named by that file in the message, any other by its
    // printer name.
    const QString where =
        printer_.outputFileName().isEmpty() ? printer_.printerName() : printer_.outputFileName();
    throw std::runtime_error("Cannot start printing on " + where.toStdString());
  }
}

void QtLinePrinter::SetFont(const std::string& family, int points) {
  QFont font(QString::fromStdString(family));
  // The style hint makes Qt look for another typewriter font when the family is not installed,
  // which keeps report columns aligned.
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(points);
  painter_->setFont(font);
}

int QtLinePrinter::LineHeight() const {
  // The character height of the font in printer pixels: points at the printer's resolution.
  const int points = painter_->font().pointSize();
  // Adding 36, half of 72, rounds to the nearest pixel instead of down. At 600 dpi, 11 points give
  // (6600 + 36) / 72 = 92, where plain division would give 91.
  return (points * printer_.logicalDpiY() + 36) / 72;
}

int QtLinePrinter::PageHeight() const { return printer_.height(); }

void QtLinePrinter::TextOut(int x, int y, const std::string& text) {
  if (text.empty()) return;
  // drawText takes the baseline, while callers pass the top of the line, so the font's ascent is
  // added to y.
  painter_->drawText(x, y + painter_->fontMetrics().ascent(), QString::fromStdString(text));
}

void QtLinePrinter::NewPage() {
  if (!printer_.newPage()) throw std::runtime_error("Cannot start a new page on the printer");
}

void QtLinePrinter::EndJob() {
  if (painter_) painter_->end();
  painter_.reset();
}

// Keeps the position in two variables: y places the next line and counter decides when the page is
// full. An exception from the printer passes to the caller with EndJob not called, so the printer
// object has to close the job itself.
void PrintPlainLines(LinePrinter& printer, const std::vector<std::string>& lines, int font_size) {
  printer.BeginJob(kJobName);
  printer.SetFont(kFontName, font_size);
  // A font height can be reported as negative, hence abs, and the minimum of 1 keeps the division
  // below from dividing by zero. The font must already be set, since the height depends on it.
  const int h = std::max(1, std::abs(printer.LineHeight()));
  // Whole lines that fit on a page. A page of 6600 pixels with h = 75 holds 88, so a page is full
  // once counter passes 78: after 76 lines on the first page, where counter starts at 3, and after
  // 78 on later ones, where it starts at 1.
  const int capacity = printer.PageHeight() / h;
  auto top_lines = [&] {
    for (int i = 0; i < 3; ++i) printer.TextOut(kLeftEdge, i * h, "");
  };
  top_lines();
  int counter = 3;
  int y = 3 * h;
  bool page_full = false;
  for (const std::string& line : lines) {
    // A full page is only followed by a new one when a line is left for it, so the job never ends on an
    // empty sheet.
    if (page_full) {
      printer.NewPage();
      top_lines();
      counter = 1;
      y = 3 * h;
    }
    printer.TextOut(kLeftEdge, y, line);
    y += h;
    ++counter;
    // Tested after the line is printed, so even a page too short for the 10 spare lines takes one
    // line and the loop still moves on.
    page_full = counter > capacity - 10;
  }
  printer.EndJob();
}

// Builds the controls, lays them out and then connects them. Each widget has the window or Panel1
// as its parent, so Qt deletes them with the window and the destructor has no work of its own.
TFormViewer::TFormViewer(QWidget* parent) : QDialog(parent) {
  setObjectName("FormViewer");
  setWindowTitle(kCaption);
  setWindowState(Qt::WindowMaximized);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  Label1 = new QLabel("Preview Size", Panel1);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  wwDBComboBox1 = new QComboBox(Panel1);
  for (int size = 5; size <= 14; ++size) wwDBComboBox1->addItem(QString::number(size));
  // The box is not editable, so setCurrentText selects only a size that is in the list. The 9 must
  // match the point size given to the text control below.
  wwDBComboBox1->setCurrentText("9");
  SpeedButton1 = new QPushButton("Print", Panel1);
  SpeedButton2 = new QPushButton("Setup", Panel1);
  SpeedButton3 = new QPushButton("&Cancel", Panel1);
  SpeedButton3->setProperty("Tag", 0);
  SpeedButton3->hide();
  // Edit1 and Edit2 stay hidden until FormKeyDown shows them for F10 on a payslip.
  Edit1 = new QLineEdit("24", Panel1);
  Edit1->hide();
  Edit2 = new QLineEdit("A", Panel1);
  Edit2->hide();
  BitBtn1 = new QPushButton("&Close", Panel1);
  auto* bar = new QHBoxLayout(Panel1);
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, wwDBComboBox1, SpeedButton1, SpeedButton2,
                                                    SpeedButton3, Edit1, Edit2})
    bar->addWidget(w);
  bar->addStretch();
  bar->addWidget(BitBtn1);

  wwDBRichEdit1 = new QPlainTextEdit(this);
  wwDBRichEdit1->setObjectName("wwDBRichEdit1");
  QFont fixed(kFontName);
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setPointSize(9);
  wwDBRichEdit1->setFont(fixed);
  wwDBRichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
  wwDBRichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  wwDBRichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // With this policy the control emits customContextMenuRequested instead of opening its own menu,
  // which lets the handler below show the one with "Find...".
  wwDBRichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addWidget(wwDBRichEdit1, 1);

  // One dialog is kept for the life of the window, so the last text searched for is still there
  // when Find is opened again.
  FindDialog1 = new QInputDialog(this);
  FindDialog1->setObjectName("FindDialog1");
  FindDialog1->setWindowTitle("Find");
  FindDialog1->setLabelText("Find what:");

  printer_.setDocName(kJobName);

  // Key preview: the window sees keys before the controls do.
  for (QWidget* w : std::initializer_list<QWidget*>{wwDBRichEdit1, wwDBComboBox1, SpeedButton1, SpeedButton2,
                                                    BitBtn1, Edit1, Edit2})
    w->installEventFilter(this);

  // activated fires only for a choice by the user, not for setCurrentText, so FormShow can update
  // the box without setting the font again.
  connect(wwDBComboBox1, &QComboBox::activated, this, [this] { wwDBComboBox1CloseUp(); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  connect(wwDBRichEdit1, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = CreatePopupMenu();
    menu->exec(wwDBRichEdit1->viewport()->mapToGlobal(at));
    // CreatePopupMenu hands the menu over to its caller, and exec returns only once the menu has
    // closed, so it is deleted here.
    delete menu;
  });
}

TFormViewer::~TFormViewer() = default;

int TFormViewer::ShowModal() {
  // The callback is the scripted path. It calls FormShow itself, as showEvent does for a window
  // that is really shown, so both paths prepare the controls alike.
  ui::DialogWindow window(*this, [this] {
    FormShow();
    ScriptedTexts.push_back(wwDBRichEdit1->toPlainText().toStdString());
    return static_cast<int>(QDialog::Rejected);
  });
  return ui::Windows().ShowModal(window);
}

std::vector<std::string> TFormViewer::Lines() const {
  QStringList parts = wwDBRichEdit1->toPlainText().split('\n');
  // split leaves an empty last part after a closing line break: "a\nb\n" gives "a", "b" and "", of
  // which two are kept. Only one part is dropped, so blank lines before it survive, and empty text
  // gives no lines.
  if (!parts.isEmpty() && parts.back().isEmpty()) parts.removeLast();
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(parts.size()));
  for (const QString& part : parts) lines.push_back(part.toStdString());
  return lines;
}

int TFormViewer::FontSize() const { return wwDBRichEdit1->font().pointSize(); }

// Reads ReportKind, which must therefore be set before the window is shown. A font size outside 5
// to 14 is not in the box and leaves its selection as it was.
void TFormViewer::FormShow() {
  wwDBComboBox1->setCurrentText(QString::number(FontSize()));
  if (ReportKind == "CUSTOM") {
    SpeedButton1->hide();
    SpeedButton2->hide();
  }
  wwDBRichEdit1->setReadOnly(true);
}

// Runs at each activation, not only the first, and sizes the window to the screen less 30 pixels
// of height: 1920 by 1080 gives 1920 by 1050.
void TFormViewer::FormActivate() {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect whole = s->geometry();
  resize(whole.width(), whole.height() - 30);
}

void TFormViewer::wwDBComboBox1CloseUp() {
  if (wwDBComboBox1->currentIndex() < 0) return;
  bool ok = false;
  const int size = wwDBComboBox1->currentText().toInt(&ok);
  if (!ok) return;
  QFont font = wwDBRichEdit1->font();
  font.setPointSize(size);
  wwDBRichEdit1->setFont(font);
}

// Picks the printing path by ReportKind. Failures in either path arrive as exceptions and end here
// as a message, so none escapes into Qt's event handling.
void TFormViewer::SpeedButton1Click() {
  setWindowTitle(kCaption);
  if (ReportKind == "PAYSLIP") return;
  try {
    if (ReportKind == "BANKDISK") {
      QtLinePrinter qt_printer(printer_);
      PrintPlainLines(line_printer_ ? *line_printer_ : qt_printer, Lines(), FontSize());
    } else {
      PrintRichText();
    }
  } catch (const std::exception& e) {
    ui::Messages().Error("Error", e.what());
  }
}

void TFormViewer::PrintRichText() {
  QFont font = wwDBRichEdit1->font();
  font.setFamily(kFontName);
  wwDBRichEdit1->setFont(font);
  PrintMargin = 2.0;
  // The margins belong to the text control's printing; plain line printing uses the whole printable
  // area of the same printer, so they are put back afterwards.
  const QMarginsF saved = printer_.pageLayout().margins(QPageLayout::Inch);
  // The margins must be set before the page size is read below, because paintRect shrinks with
  // them. Letter paper, 612 by 792 points, with 2 inches on each side leaves 324 by 504.
  printer_.setPageMargins(QMarginsF(PrintMargin, PrintMargin, PrintMargin, PrintMargin), QPageLayout::Inch);
  printer_.setDocName(kJobName);
  // Printed from a paginated copy so the page holds exactly the margins above (QTextDocument adds
  // 2 cm of its own to a document without a page size).
  std::unique_ptr<QTextDocument> copy(wwDBRichEdit1->document()->clone());
  copy->setDefaultFont(font);
  copy->setDocumentMargin(0);
  copy->setPageSize(printer_.pageLayout().paintRect(QPageLayout::Point).size());
  copy->print(&printer_);
  // print returns no result, so the printer's state is the only sign of failure. The throw waits
  // until the margins and font are back, so a failed print leaves them as a good one does.
  const bool failed = printer_.printerState() == QPrinter::Error;
  printer_.setPageMargins(saved, QPageLayout::Inch);
  font.setFamily(kFontName);
  wwDBRichEdit1->setFont(font);
  if (failed) {
    const QString where =
        printer_.outputFileName().isEmpty() ? printer_.printerName() : printer_.outputFileName();
    throw std::runtime_error("Cannot print on " + where.toStdString());
  }
}

void TFormViewer::SpeedButton2Click() { ui::Printers().ChoosePrinter(printer_, "Print Setup"); }

void TFormViewer::SpeedButton3Click() {
  if (ui::Messages().Confirm("Confirm", "Cancel Print Job ? ", ui::Buttons::kYesNo) == ui::Answer::kYes)
    SpeedButton3->setProperty("Tag", 1);
}

// Called from both eventFilter and keyPressEvent, so one key press can arrive twice when a control
// passes it on. Whatever is done here must bear repeating, as show does.
void TFormViewer::FormKeyDown(int key) {
  if (key == Qt::Key_F10 && ReportKind == "PAYSLIP") {
    Edit1->show();
    Edit2->show();
  }
}

QMenu* TFormViewer::CreatePopupMenu() {
  QMenu* menu = wwDBRichEdit1->createStandardContextMenu();
  menu->addSeparator();
  QAction* find = menu->addAction("Find...");
  find->setObjectName("FindAction");
  connect(find, &QAction::triggered, this, [this] { FindClick(); });
  return menu;
}

void TFormViewer::FindClick() {
  // In a scripted run, text already set in the dialog counts as OK and an empty value as Cancel.
  ui::DialogWindow window(*FindDialog1, [this] {
    return static_cast<int>(FindDialog1->textValue().isEmpty() ? QDialog::Rejected : QDialog::Accepted);
  });
  if (ui::Windows().ShowModal(window) != QDialog::Accepted) return;
  FindNext(FindDialog1->textValue());
}

// Searches from the cursor down, then once more from the top, since find starts at the control's
// own cursor. If both fail, the saved cursor brings back the old position and selection. A lone
// match that is already selected is found again by the second search and gives true.
bool TFormViewer::FindNext(const QString& text) {
  if (text.isEmpty()) return false;
  if (wwDBRichEdit1->find(text)) return true;
  QTextCursor start = wwDBRichEdit1->textCursor();
  const QTextCursor saved = start;
  start.movePosition(QTextCursor::Start);
  wwDBRichEdit1->setTextCursor(start);
  if (wwDBRichEdit1->find(text)) return true;
  wwDBRichEdit1->setTextCursor(saved);
  return false;
}

void TFormViewer::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

bool TFormViewer::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(event);
}

void TFormViewer::keyPressEvent(QKeyEvent* event) {
  FormKeyDown(event->key());
  QDialog::keyPressEvent(event);
}

// Only looks at the key and does not consume it: the base class's result is returned, so the
// control still receives the key.
bool TFormViewer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) FormKeyDown(static_cast<QKeyEvent*>(event)->key());
  return QDialog::eventFilter(watched, event);
}
