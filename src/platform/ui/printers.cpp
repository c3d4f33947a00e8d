// Qt and scripted printer choice; printer and paper names from the installed printers.
#include "platform/ui/printers.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace ui {

// Callers reach the printer choice through one process-wide slot, so a scripted queue can take the
// place of the Qt dialog without a change on their side. Both forms set up the caller's QPrinter
// in place and return false on a cancel. The name and paper lookups have two layers: an outer
// function asks Qt for the printers, and an inner one applies the index rule to plain data, so the
// rule can run on given lists.
PrinterDialogs& Printers() { return CurrentSlot<PrinterDialogs, QtPrinterDialogs>::Get(); }
PrinterDialogs* SetCurrent(PrinterDialogs* service) {
  return CurrentSlot<PrinterDialogs, QtPrinterDialogs>::Set(service);
}

bool QtPrinterDialogs::ChoosePrinter(QPrinter& printer, const std::string& caption) {
  QPrintDialog dialog(&printer);
  dialog.setWindowTitle(QString::fromStdString(caption));
  return dialog.exec() == QDialog::Accepted;
}

bool ScriptedPrinterDialogs::ChoosePrinter(QPrinter& printer, const std::string& caption) {
  // Recorded before the queue is checked, so a request that ends in ScriptError still shows in
  // Requests().
  requests_.push_back(caption);
  if (answers_.empty()) throw ScriptError("unexpected printer choice (no scripted answer): " + caption);
  PrinterAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  // The answer is already off the queue: a cancel uses it up and leaves the printer unchanged.
  if (!answer.accept) return false;
  if (!answer.printer_name.empty()) printer.setPrinterName(QString::fromStdString(answer.printer_name));
  if (!answer.pdf_file.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(answer.pdf_file));
  }
  return true;
}

std::string PrinterNameAt(int index, const std::vector<std::string>& installed) {
  if (index < 0 || static_cast<size_t>(index) >= installed.size()) return "Default";
  return installed[static_cast<size_t>(index)];
}

std::string GetPrinterName(int index) {
  std::vector<std::string> installed;
  for (const QPrinterInfo& printer : QPrinterInfo::availablePrinters())
    installed.push_back(printer.printerName().toStdString());
  return PrinterNameAt(index, installed);
}

std::string PaperNameFor(std::optional<int> qt_page_size_id) {
  // An empty optional never equals a value, so a missing printer falls to Letter together with the
  // papers that are not A4.
  return qt_page_size_id == QPageSize::A4 ? "A4" : "Letter";
}

std::string PaperNameAt(int index, const PrinterPapers& papers) {
  if (index < 0) return PaperNameFor(papers.default_printer);
  if (static_cast<size_t>(index) >= papers.installed.size()) return PaperNameFor(std::nullopt);
  return PaperNameFor(papers.installed[static_cast<size_t>(index)]);
}

std::string GetPaperName(int index) {
  PrinterPapers papers;
  if (const QPrinterInfo printer = QPrinterInfo::defaultPrinter(); !printer.isNull())
    papers.default_printer = static_cast<int>(printer.defaultPageSize().id());
  for (const QPrinterInfo& printer : QPrinterInfo::availablePrinters())
    papers.installed.push_back(static_cast<int>(printer.defaultPageSize().id()));
  return PaperNameAt(index, papers);
}

}  // namespace ui
