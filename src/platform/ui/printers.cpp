// Qt and scripted printer choice; printer and paper names from the installed printers.
#include "platform/ui/printers.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace ui {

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
  requests_.push_back(caption);
  if (answers_.empty()) throw ScriptError("unexpected printer choice (no scripted answer): " + caption);
  PrinterAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  if (!answer.accept) return false;
  if (!answer.printer_name.empty()) printer.setPrinterName(QString::fromStdString(answer.printer_name));
  if (!answer.pdf_file.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(answer.pdf_file));
  }
  return true;
}

std::string GetPrinterName(int index) {
  if (index < 0) return "Default";
  const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  if (index >= printers.size()) return "Default";
  return printers[index].printerName().toStdString();
}

std::string PaperNameFor(std::optional<int> qt_page_size_id) {
  return qt_page_size_id == QPageSize::A4 ? "A4" : "Letter";
}

std::string GetPaperName() {
  const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  if (printers.isEmpty()) return PaperNameFor(std::nullopt);
  return PaperNameFor(static_cast<int>(printers.front().defaultPageSize().id()));
}

}  // namespace ui
