// Printer choice behind a service, and the printer/paper names the report set-up asks for.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/service.h"

class QPrinter;

namespace ui {

class PrinterDialogs {
 public:
  virtual ~PrinterDialogs() = default;
  // Lets the person choose and set up a printer for printer; false when cancelled.
  virtual bool ChoosePrinter(QPrinter& printer, const std::string& caption) = 0;
};

PrinterDialogs& Printers();
PrinterDialogs* SetCurrent(PrinterDialogs* service);

class QtPrinterDialogs : public PrinterDialogs {
 public:
  bool ChoosePrinter(QPrinter& printer, const std::string& caption) override;
};

// One scripted printer choice: accept or cancel; a non-empty printer_name selects that printer; a
// non-empty pdf_file turns the printer into a PDF writer on that file (how tests "print").
struct PrinterAnswer {
  bool accept = true;
  std::string printer_name;
  std::string pdf_file;
};

// Answers from a queue; a choice with an empty queue throws ScriptError naming the caption.
class ScriptedPrinterDialogs : public PrinterDialogs {
 public:
  bool ChoosePrinter(QPrinter& printer, const std::string& caption) override;
  void QueueAnswer(PrinterAnswer answer) { answers_.push_back(std::move(answer)); }
  const std::vector<std::string>& Requests() const { return requests_; }

 private:
  std::deque<PrinterAnswer> answers_;
  std::vector<std::string> requests_;
};

// "Default" when index is negative, else the name of the installed printer at that position. An
// index past the list (a printer removed since the setting was written) also gives "Default".
std::string GetPrinterName(int index);
// GetPrinterName's choice by index on the given names of the installed printers, in their order.
std::string PrinterNameAt(int index, const std::vector<std::string>& installed);
// "A4" when the default paper of the printer at index (negative: the default printer) is A4, "Letter"
// otherwise, also when there is no such printer. Callers pass the index they give GetPrinterName.
std::string GetPaperName(int index);
// The rule of GetPaperName on a printer's default paper (nullopt: no printer).
std::string PaperNameFor(std::optional<int> qt_page_size_id);
// The default papers (Qt page-size ids) of the default printer (nullopt: none) and of the installed
// printers in their order.
struct PrinterPapers {
  std::optional<int> default_printer;
  std::vector<int> installed;
};
// GetPaperName's choice of printer by index on the given papers.
std::string PaperNameAt(int index, const PrinterPapers& papers);

}  // namespace ui
