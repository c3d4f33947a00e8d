// The "Report Viewer" window that shows and prints the lines of a text upload file, and the plain
// line printing it uses for bank-disk files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QPrinter>

#include "platform/ui/windows.h"

class QComboBox;
class QFrame;
class QInputDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QPushButton;

// What plain line printing needs of a printer, so the paging can run against a fake in tests.
// Coordinates are device pixels from the top left of the printable area.
class LinePrinter {
 public:
  virtual ~LinePrinter() = default;
  virtual void BeginJob(const std::string& job_name) = 0;
  virtual void SetFont(const std::string& family, int points) = 0;
  // The height of a line of the current font (the absolute value of the font height).
  virtual int LineHeight() const = 0;
  virtual int PageHeight() const = 0;
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  virtual void NewPage() = 0;
  virtual void EndJob() = 0;
};

// Prints on a QPrinter. BeginJob raises std::runtime_error when the printer cannot be started.
class QtLinePrinter : public LinePrinter {
 public:
  explicit QtLinePrinter(QPrinter& printer);
  ~QtLinePrinter() override;
  void BeginJob(const std::string& job_name) override;
  void SetFont(const std::string& family, int points) override;
  int LineHeight() const override;
  int PageHeight() const override;
  void TextOut(int x, int y, const std::string& text) override;
  void NewPage() override;
  void EndJob() override;

 private:
  QPrinter& printer_;
  std::unique_ptr<QPainter> painter_;
};

// Prints lines in "Courier New" at font_size points: three empty lines at the top of each page, then
// the lines one line height apart, 3 pixels from the left edge. With L lines to a page, the counter
// starts at 3 on the first page and at 1 on each later one and a page takes lines until the counter
// passes L - 10 (48 lines on the first page of a 60-line page, 50 on each later one).
void PrintPlainLines(LinePrinter& printer, const std::vector<std::string>& lines, int font_size);

class TFormViewer : public QDialog {
 public:
  explicit TFormViewer(QWidget* parent = nullptr);
  ~TFormViewer() override;

  // What is shown: "BANKDISK" prints plain lines, "PAYSLIP" prints nothing, "CUSTOM" hides Print and
  // Setup, any other kind prints the text through the text control.
  std::string ReportKind;

  // Shows the window modally through the window service. Scripted (tests, batch runs), it runs
  // FormShow, records the text shown in ScriptedTexts, prints nothing and closes.
  int ShowModal();
  std::vector<std::string> ScriptedTexts;

  // The lines of wwDBRichEdit1 (none when it is empty; a trailing line break adds no line).
  std::vector<std::string> Lines() const;
  int FontSize() const;
  // The printer Print uses; Setup changes it.
  QPrinter& CurrentPrinter() { return printer_; }
  // Replaces the printer plain line printing goes to (nullptr: the current printer).
  void SetLinePrinter(LinePrinter* printer) { line_printer_ = printer; }
  // Print margins of the text control, inches on each side.
  double PrintMargin = 1.0;

  void FormShow();
  void FormActivate();
  void wwDBComboBox1CloseUp();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void FormKeyDown(int key);

  // The text control's pop-up menu: the standard commands and "Find...".
  QMenu* CreatePopupMenu();
  // "Find...": asks for the text through the window service, then finds it.
  void FindClick();
  // Selects the next occurrence of text after the cursor (case-insensitive), wrapping to the top
  // once; false when the text does not occur.
  bool FindNext(const QString& text);

  QFrame* Panel1;
  QLabel* Label1;
  QComboBox* wwDBComboBox1;
  QPushButton* SpeedButton1;
  QPushButton* SpeedButton2;
  QPushButton* SpeedButton3;
  QPushButton* BitBtn1;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QPlainTextEdit* wwDBRichEdit1;
  QInputDialog* FindDialog1;

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PrintRichText();
  QPrinter printer_{QPrinter::HighResolution};
  LinePrinter* line_printer_ = nullptr;
};
