// File dialogs and printer choice: scripted and batch answers; printer and paper names.
#include <sstream>
#include <string>
#include <vector>

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <gtest/gtest.h>

#include "platform/ui/files.h"
#include "platform/ui/printers.h"

namespace ui {
namespace {

// Answers are taken in the order they were queued, whichever kind of dialog asks.
TEST(ScriptedFileDialogs, AnswersInOrderAndRecordsEachRequest) {
  ScriptedFileDialogs files;
  // Files() reaches this object while the scope lasts. Declared after the dialogs, it is destroyed
  // before them, so the service never points to a dead object.
  ScopedService use(&files);
  files.QueueAnswer("/tmp/in.xls");
  // An empty optional is a cancelled dialog, which still uses up one answer and is recorded like
  // the others.
  files.QueueAnswer(std::nullopt);
  files.QueueAnswer("/tmp/out");
  EXPECT_EQ(Files().OpenFileName("Open", "/tmp", "*.xls"), "/tmp/in.xls");
  EXPECT_EQ(Files().SaveFileName("Save", "/tmp", "*.txt"), std::nullopt);
  EXPECT_EQ(Files().ChooseFolder("Folder", "/"), "/tmp/out");
  // ASSERT, because the lines below index into the list and would read past its end if a request
  // were missing.
  ASSERT_EQ(files.Requests().size(), 3u);
  EXPECT_EQ(files.Requests()[0].kind, FileRequest::kOpen);
  EXPECT_EQ(files.Requests()[1].kind, FileRequest::kSave);
  EXPECT_EQ(files.Requests()[2].kind, FileRequest::kFolder);
  EXPECT_EQ(files.Requests()[2].caption, "Folder");
}

TEST(ScriptedFileDialogs, UnexpectedDialogThrowsNamingItsCaption) {
  ScriptedFileDialogs files;
  try {
    // Nothing is queued, so the call must throw; the caption in the message tells which dialog the
    // script did not foresee.
    files.OpenFileName("Select import workbook", "", "");
    FAIL() << "no ScriptError";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("Select import workbook"), std::string::npos);
  }
}

TEST(BatchFileDialogs, SavesUnderTheProposedNameInTheOutputFolderAndCancelsTheRest) {
  std::ostringstream log;
  BatchFileDialogs files("/out", &log);
  struct Case {
    const char* proposed;
    // Only the name after the last slash or backslash is kept, so C:\GL\EXPORT\JN0324.CSV is saved
    // as /out/JN0324.CSV. A proposal that is empty or ends in a separator has no name, and the
    // save counts as cancelled.
    std::optional<std::string> answer;
  } saves[] = {{"/opt/gl/DEMOGL.TXT", "/out/DEMOGL.TXT"},
               {"C:\\GL\\EXPORT\\JN0324.CSV", "/out/JN0324.CSV"},
               {"PLAIN.TXT", "/out/PLAIN.TXT"},
               {"/opt/gl/", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : saves)
    EXPECT_EQ(files.SaveFileName("Save As", c.proposed, "TXT (*.TXT)"), c.answer) << c.proposed;
  // Opening and choosing a folder are cancelled even when a path is proposed; only saves get an
  // answer.
  EXPECT_EQ(files.OpenFileName("Open", "/opt/gl/IN.XLS", ""), std::nullopt);
  EXPECT_EQ(files.ChooseFolder("Folder", "/opt"), std::nullopt);
  // The log gives the caption and the path actually used, not the one proposed.
  EXPECT_NE(log.str().find("File dialog [Save As]: answered /out/DEMOGL.TXT\n"), std::string::npos)
      << log.str();
  EXPECT_NE(log.str().find("File dialog [Open]: cancelled\n"), std::string::npos) << log.str();
}

TEST(ScriptedPrinterDialogs, PdfAnswerTurnsThePrinterIntoAPdfWriter) {
  ScriptedPrinterDialogs printers;
  ScopedService use(&printers);
  // The first answer accepts and names a PDF file, the second declines. The third call below finds
  // the queue empty and throws instead of declining.
  printers.QueueAnswer({true, "", "/tmp/x.pdf"});
  printers.QueueAnswer({false, "", ""});
  QPrinter printer;
  EXPECT_TRUE(Printers().ChoosePrinter(printer, "Print"));
  EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
  EXPECT_EQ(printer.outputFileName(), "/tmp/x.pdf");
  EXPECT_FALSE(Printers().ChoosePrinter(printer, "Print"));
  EXPECT_THROW(Printers().ChoosePrinter(printer, "Print"), ScriptError);
}

TEST(GetPrinterName, NegativeIndexIsTheDefaultPrinter) {
  EXPECT_EQ(GetPrinterName(-1), "Default");
  EXPECT_EQ(GetPrinterName(-5), "Default");
}

TEST(GetPrinterName, IndexPastTheInstalledPrintersIsTheDefaultPrinter) {
  // The size is the first index past the end, so this holds however many printers the machine has,
  // none included.
  EXPECT_EQ(GetPrinterName(static_cast<int>(QPrinterInfo::availablePrinters().size())), "Default");
}

// PrinterNameAt takes the list as an argument, so these cases do not depend on the printers of the
// machine.
TEST(GetPrinterName, IndexNamesTheInstalledPrinterAtItElseTheDefaultPrinter) {
  const std::vector<std::string> installed{"Office Laser", "Cheque Printer"};
  struct Case {
    int index;
    std::vector<std::string> installed;
    const char* name;
  } cases[] = {{0, installed, "Office Laser"},
               {1, installed, "Cheque Printer"},
               {-1, installed, "Default"},
               {2, installed, "Default"},  // removed since the setting was written
               {0, {}, "Default"}};
  for (const auto& c : cases) EXPECT_EQ(PrinterNameAt(c.index, c.installed), c.name) << c.index;
}

// Larger sizes such as A3 and an unknown paper, the empty optional, also count as Letter.
TEST(GetPaperName, A4OnlyForA4PaperElseLetter) {
  struct Case {
    std::optional<int> paper;
    const char* name;
  } cases[] = {{QPageSize::A4, "A4"},
               {QPageSize::Letter, "Letter"},
               {QPageSize::Legal, "Letter"},
               {QPageSize::A3, "Letter"},
               {std::nullopt, "Letter"}};
  for (const auto& c : cases) EXPECT_EQ(PaperNameFor(c.paper), c.name);
}

TEST(GetPaperName, NegativeIndexIsTheDefaultPrinterElseTheInstalledPrinterAtIt) {
  // The default printer's paper comes first, then the papers of the installed printers by index.
  // The two begin with different sizes, so index -1 gives A4 and index 0 gives Letter, and a
  // mix-up would show.
  const PrinterPapers papers{QPageSize::A4, {QPageSize::Letter, QPageSize::A4}};
  // In the case without a default printer an installed one has A4, yet the answer is Letter: a
  // negative index never falls back to the installed list.
  struct Case {
    int index;
    PrinterPapers papers;
    const char* name;
  } cases[] = {{-1, papers, "A4"},
               {-7, papers, "A4"},
               {-1, {std::nullopt, {QPageSize::A4}}, "Letter"},  // no default printer
               {0, papers, "Letter"},
               {1, papers, "A4"},
               {2, papers, "Letter"},  // past the list
               {0, {}, "Letter"}};
  for (const auto& c : cases) EXPECT_EQ(PaperNameAt(c.index, c.papers), c.name) << c.index;
}

TEST(GetPaperName, NoPrinterInstalledGivesLetter) {
  // GetPaperName asks the real system, so the result is known only where there is neither an
  // installed nor a default printer; elsewhere the test is skipped.
  if (!QPrinterInfo::availablePrinters().isEmpty() || !QPrinterInfo::defaultPrinter().isNull())
    GTEST_SKIP() << "a printer is installed";
  EXPECT_EQ(GetPaperName(-1), "Letter");
  EXPECT_EQ(GetPaperName(0), "Letter");
}

}  // namespace
}  // namespace ui
