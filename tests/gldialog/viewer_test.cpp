// Report viewer: plain line paging, font size, print kinds, printer set-up, scripted showing, find.
#include "gldialog/viewer.h"

#include <regex>
#include <sstream>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include "platform/ui/messages.h"
#include "platform/ui/printers.h"
#include "support/test_paths.h"

namespace {

// Checks the report viewer at two levels: PrintPlainLines alone against a fake printer, then a
// whole TFormViewer whose handlers are mostly called directly. The fake keeps its output as one
// list of placed texts per page, so paging and positions can be compared exactly; an empty page
// list means that no job was begun. The form tests run on scripted message, printer and window
// services, and an answer is queued before the click that asks for it. Where a form prints through
// a real QPrinter, the job goes to a PDF in a temporary folder and is read back with pdftotext.
struct Out {
  int x, y;
  std::string text;
  bool operator==(const Out&) const = default;
};

// Records what a job printed, page by page.
class FakeLinePrinter : public LinePrinter {
 public:
  FakeLinePrinter(int line_height, int page_height) : line_height_(line_height), page_height_(page_height) {}
  void BeginJob(const std::string& job_name) override {
    job = job_name;
    // The first page opens with the job, so a job without text still counts as one page and
    // NewPage is needed only from the second page on.
    pages.emplace_back();
  }
  void SetFont(const std::string& family, int points) override {
    font = family;
    size = points;
  }
  int LineHeight() const override { return line_height_; }
  int PageHeight() const override { return page_height_; }
  // Needs an open page: back() on an empty list is undefined, so BeginJob must come first.
  void TextOut(int x, int y, const std::string& text) override { pages.back().push_back({x, y, text}); }
  void NewPage() override { pages.emplace_back(); }
  void EndJob() override { ended = true; }

  // Texts of a page after its three empty top lines.
  std::vector<std::string> Body(size_t page) const {
    std::vector<std::string> texts;
    // A page number past the end throws from at(), while a page with three or fewer outputs gives
    // an empty list.
    for (size_t i = 3; i < pages.at(page).size(); ++i) texts.push_back(pages[page][i].text);
    return texts;
  }

  std::string job, font;
  int size = 0;
  bool ended = false;
  std::vector<std::vector<Out>> pages;

 private:
  int line_height_, page_height_;
};

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

std::string ReadPdfText(const std::filesystem::path& pdf) {
  std::string out;
  // The final dash sends the text to standard output, which RunProgram collects in out; -layout
  // keeps the columns as they stand on the page. A failed run is recorded without stopping the
  // caller, which then gets whatever was collected.
  EXPECT_EQ(testsupport::RunProgram({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}, &out), 0);
  return out;
}

TEST(PrintPlainLines, PagesOfSixtyLinesTakeFortyEightThenFifty) {
  struct Case {
    int lines;
    std::vector<size_t> per_page;
  };
  // With no lines there is still one page, with an empty body. 98 lines fill two pages exactly (48
  // + 50) and must not open a third; 103 leave 5 for it.
  const Case cases[] = {{0, {0}}, {1, {1}}, {48, {48}}, {49, {48, 1}}, {98, {48, 50}}, {103, {48, 50, 5}}};
  for (const Case& c : cases) {
    FakeLinePrinter printer(10, 600);  // 60 lines to a page
    PrintPlainLines(printer, Numbered(c.lines), 9);
    std::vector<size_t> per_page;
    for (size_t p = 0; p < printer.pages.size(); ++p) per_page.push_back(printer.Body(p).size());
    EXPECT_EQ(per_page, c.per_page) << c.lines << " lines";
    EXPECT_TRUE(printer.ended);
  }
}

TEST(PrintPlainLines, EveryPageStartsWithThreeEmptyLinesAndTextFollowsOneLineHeightApart) {
  FakeLinePrinter printer(-10, 600);  // a negative font height counts by its size
  PrintPlainLines(printer, Numbered(49), 11);
  EXPECT_EQ(printer.job, "Payroll Report");
  EXPECT_EQ(printer.font, "Courier New");
  EXPECT_EQ(printer.size, 11);
  ASSERT_EQ(printer.pages.size(), 2u);
  const std::vector<Out> top{{3, 0, ""}, {3, 10, ""}, {3, 20, ""}};
  for (const auto& page : printer.pages) EXPECT_EQ(std::vector<Out>(page.begin(), page.begin() + 3), top);
  EXPECT_EQ(printer.pages[0][3], (Out{3, 30, "line 1"}));
  // Index 50 is the 48th body line (3 + 47), and its y is 50 * 10 = 500; the next line moves to a
  // new page.
  EXPECT_EQ(printer.pages[0][50], (Out{3, 500, "line 48"}));
  EXPECT_EQ(printer.pages[1][3], (Out{3, 30, "line 49"}));
}

TEST(PrintPlainLines, EmptyTextPrintsOnePageWithTheThreeTopLinesOnly) {
  FakeLinePrinter printer(10, 600);
  PrintPlainLines(printer, {}, 9);
  ASSERT_EQ(printer.pages.size(), 1u);
  EXPECT_EQ(printer.pages[0], (std::vector<Out>{{3, 0, ""}, {3, 10, ""}, {3, 20, ""}}));
}

TEST(PrintPlainLines, PageTooSmallForItsMarginStillPrintsOneLinePerPage) {
  FakeLinePrinter printer(10, 100);  // 10 lines: the counter is past 0 at once
  PrintPlainLines(printer, Numbered(3), 9);
  ASSERT_EQ(printer.pages.size(), 3u);
  for (size_t p = 0; p < 3; ++p) EXPECT_EQ(printer.Body(p).size(), 1u);
}

class ViewerTest : public ::testing::Test {
 protected:
  ui::ScriptedMessages messages_;
  ui::ScriptedPrinterDialogs printers_;
  ui::ScriptedWindows windows_;
  // The services take the addresses of the scripted objects, so those are declared first: members
  // are destroyed in reverse order, which ends each scope while its object still lives.
  ui::ScopedService<ui::MessageService> m_{&messages_};
  ui::ScopedService<ui::PrinterDialogs> p_{&printers_};
  ui::ScopedService<ui::WindowService> w_{&windows_};
  testsupport::TempDir dir_;
};

TEST_F(ViewerTest, DesignState) {
  TFormViewer v;
  EXPECT_EQ(v.windowTitle(), "Report Viewer");
  EXPECT_TRUE(v.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(v.Label1->text(), "Preview Size");
  EXPECT_TRUE(v.Label1->font().bold());
  QStringList items;
  for (int i = 0; i < v.wwDBComboBox1->count(); ++i) items << v.wwDBComboBox1->itemText(i);
  EXPECT_EQ(items, QStringList({"5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}));
  EXPECT_EQ(v.wwDBComboBox1->currentText(), "9");
  EXPECT_EQ(v.SpeedButton1->text(), "Print");
  EXPECT_EQ(v.SpeedButton2->text(), "Setup");
  EXPECT_EQ(v.SpeedButton3->text(), "&Cancel");
  // isHidden tells whether the control itself was hidden; isVisible would be false for every
  // control here, since the form is not shown.
  EXPECT_TRUE(v.SpeedButton3->isHidden());
  EXPECT_TRUE(v.Edit1->isHidden());
  EXPECT_EQ(v.Edit1->text(), "24");
  EXPECT_EQ(v.Edit2->text(), "A");
  EXPECT_EQ(v.wwDBRichEdit1->font().family(), "Courier New");
  EXPECT_EQ(v.FontSize(), 9);
  EXPECT_EQ(v.wwDBRichEdit1->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(v.wwDBRichEdit1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(v.wwDBRichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(v.CurrentPrinter().docName(), "Payroll Report");
  EXPECT_EQ(v.PrintMargin, 1.0);
}

TEST_F(ViewerTest, FormShowShowsTheFontSizeMakesTextReadOnlyAndHidesPrintingForCustom) {
  for (const std::string kind : {"BANKDISK", "CUSTOM"}) {
    TFormViewer v;
    v.ReportKind = kind;
    QFont font = v.wwDBRichEdit1->font();
    // 12 differs from the design size of 9, so the combo can show it only if FormShow reads the
    // size from the text.
    font.setPointSize(12);
    v.wwDBRichEdit1->setFont(font);
    v.FormShow();
    EXPECT_EQ(v.wwDBComboBox1->currentText(), "12");
    EXPECT_TRUE(v.wwDBRichEdit1->isReadOnly());
    EXPECT_EQ(v.SpeedButton1->isHidden(), kind == "CUSTOM");
    EXPECT_EQ(v.SpeedButton2->isHidden(), kind == "CUSTOM");
  }
}

TEST_F(ViewerTest, FormActivateTakesTheScreenWidthAndHeightLessThirty) {
  TFormViewer v;
  // The form starts maximized; clearing that first lets the size read below be the one
  // FormActivate sets.
  v.setWindowState(Qt::WindowNoState);
  v.FormActivate();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(v.size(), QSize(screen.width(), screen.height() - 30));
}

TEST_F(ViewerTest, SizeFourteenShowsTheTextAtFourteenAndPlainPrintingUsesIt) {
  TFormViewer v;
  v.wwDBRichEdit1->setPlainText("A\nB");
  v.wwDBComboBox1->setCurrentText("14");
  // Setting the text picks the item but opens no list, so the close-up handler that applies the
  // size is called by hand.
  v.wwDBComboBox1CloseUp();
  EXPECT_EQ(v.wwDBRichEdit1->font().pointSize(), 14);
  EXPECT_EQ(v.wwDBRichEdit1->font().family(), "Courier New");

  FakeLinePrinter printer(10, 600);
  v.SetLinePrinter(&printer);
  v.ReportKind = "BANKDISK";
  v.setWindowTitle("something else");
  v.SpeedButton1Click();
  EXPECT_EQ(v.windowTitle(), "Report Viewer");
  EXPECT_EQ(printer.size, 14);
  EXPECT_EQ(printer.Body(0), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ViewerTest, ComboWithoutAChoiceKeepsTheSize) {
  TFormViewer v;
  v.wwDBComboBox1->setCurrentIndex(-1);
  v.wwDBComboBox1CloseUp();
  EXPECT_EQ(v.FontSize(), 9);
}

TEST_F(ViewerTest, EmptyViewerPrintsThreeEmptyTopLines) {
  TFormViewer v;
  FakeLinePrinter printer(10, 600);
  v.SetLinePrinter(&printer);
  v.ReportKind = "BANKDISK";
  v.SpeedButton1Click();
  ASSERT_EQ(printer.pages.size(), 1u);
  EXPECT_EQ(printer.pages[0].size(), 3u);
}

TEST_F(ViewerTest, LinesAreTheTextsLinesWithoutATrailingEmptyOne) {
  TFormViewer v;
  EXPECT_TRUE(v.Lines().empty());
  // This makes four blocks in the edit: a, an empty one, b and an empty one after the last
  // newline. Only the last is dropped; the empty line between a and b counts.
  v.wwDBRichEdit1->setPlainText("a\n\nb\n");
  EXPECT_EQ(v.Lines(), (std::vector<std::string>{"a", "", "b"}));
  v.wwDBRichEdit1->clear();
  v.wwDBRichEdit1->appendPlainText("x");
  v.wwDBRichEdit1->appendPlainText("y");
  EXPECT_EQ(v.Lines(), (std::vector<std::string>{"x", "y"}));
}

TEST_F(ViewerTest, PayslipPrintsNothing) {
  TFormViewer v;
  FakeLinePrinter printer(10, 600);
  v.SetLinePrinter(&printer);
  v.ReportKind = "PAYSLIP";
  v.wwDBRichEdit1->setPlainText("x");
  v.SpeedButton1Click();
  EXPECT_TRUE(printer.pages.empty());
  EXPECT_TRUE(messages_.Records().empty());
}

TEST_F(ViewerTest, BankDiskLinesPrintOnTheChosenPrinterPageByPage) {
  TFormViewer v;
  v.ReportKind = "BANKDISK";
  std::vector<std::string> lines = Numbered(150);
  for (const auto& line : lines) v.wwDBRichEdit1->appendPlainText(QString::fromStdString(line));
  const auto pdf = dir_ / "bank.pdf";
  printers_.QueueAnswer({true, "", pdf.string()});
  v.SpeedButton2Click();
  EXPECT_EQ(printers_.Requests(), (std::vector<std::string>{"Print Setup"}));
  v.SpeedButton1Click();
  ASSERT_TRUE(messages_.Records().empty());

  // The same paging on the printer's own page and line height: read the PDF back page by page.
  const std::string text = ReadPdfText(pdf);
  std::vector<std::string> pages;
  std::stringstream in(text);
  // pdftotext ends each page with a form feed, so splitting there gives one string per page; an
  // empty rest is left out.
  for (std::string page; std::getline(in, page, '\f');)
    if (!page.empty() && page != "\n") pages.push_back(page);
  QPrinter& printer = v.CurrentPrinter();
  // Builds a fake with the real printer's measures: 9 points in device units, where + 36 (half of
  // 72) rounds to the nearest. At 100 dpi that is (900 + 36) / 72 = 13 for an exact 12.5. The same
  // lines on this fake then give the page count and the break that the PDF must show.
  FakeLinePrinter model((9 * printer.logicalDpiY() + 36) / 72, printer.height());
  PrintPlainLines(model, lines, 9);
  ASSERT_GT(model.pages.size(), 1u);
  ASSERT_EQ(pages.size(), model.pages.size());
  EXPECT_NE(pages.front().find("line 1\n"), std::string::npos);
  EXPECT_NE(pages.back().find("line 150"), std::string::npos);
  const std::string first_of_second = model.Body(1).front();
  EXPECT_NE(pages[1].find(first_of_second), std::string::npos);
  EXPECT_EQ(pages[0].find(first_of_second + "\n"), std::string::npos);
}

TEST_F(ViewerTest, OtherKindsPrintTheTextWithTwoInchMarginsInCourierNew) {
  TFormViewer v;
  v.ReportKind = "GL";
  v.wwDBRichEdit1->setPlainText("HEADER LINE\nDETAIL 12.50");
  v.wwDBComboBox1->setCurrentText("12");
  v.wwDBComboBox1CloseUp();
  const auto pdf = dir_ / "text.pdf";
  printers_.QueueAnswer({true, "", pdf.string()});
  v.SpeedButton2Click();
  v.SpeedButton1Click();
  ASSERT_TRUE(messages_.Records().empty());
  EXPECT_EQ(v.PrintMargin, 2.0);
  EXPECT_EQ(v.wwDBRichEdit1->font().family(), "Courier New");
  EXPECT_EQ(v.FontSize(), 12);  // the chosen size is kept for printing
  const std::string text = ReadPdfText(pdf);
  EXPECT_NE(text.find("HEADER LINE"), std::string::npos);
  EXPECT_NE(text.find("DETAIL 12.50"), std::string::npos);
  // The first word starts two inches (144 pt) from the left edge, below a two-inch top margin.
  std::string boxes;
  // -bbox lists the words with their boxes in points, measured from the top left of the page.
  ASSERT_EQ(testsupport::RunProgram({"/usr/bin/pdftotext", "-bbox", pdf.string(), "-"}, &boxes), 0);
  // Takes the left and top edge of the word HEADER; the part up to the closing bracket passes over
  // its other two edges.
  const std::regex word(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>HEADER<)re");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(boxes, m, word)) << boxes;
  EXPECT_NEAR(std::stod(m[1]), 144, 3);
  EXPECT_GE(std::stod(m[2]), 143);
}

TEST_F(ViewerTest, PrinterThatCannotStartIsReportedNotSilent) {
  TFormViewer v;
  v.ReportKind = "BANKDISK";
  v.wwDBRichEdit1->setPlainText("x");
  printers_.QueueAnswer({true, "", (dir_ / "missing-folder" / "out.pdf").string()});
  v.SpeedButton2Click();
  v.SpeedButton1Click();
  ASSERT_EQ(messages_.Records().size(), 1u);
  EXPECT_EQ(messages_.Records()[0].kind, ui::MessageKind::kError);
  EXPECT_NE(messages_.Records()[0].text.find("out.pdf"), std::string::npos);
}

TEST_F(ViewerTest, SetupCancelledKeepsThePrinter) {
  TFormViewer v;
  const auto pdf = dir_ / "a.pdf";
  printers_.QueueAnswer({true, "", pdf.string()});
  // The cancelled answer still carries a path, so a form that took it anyway would show b.pdf
  // below.
  printers_.QueueAnswer({false, "", (dir_ / "b.pdf").string()});
  v.SpeedButton2Click();
  v.SpeedButton2Click();
  EXPECT_EQ(v.CurrentPrinter().outputFileName().toStdString(), pdf.string());
}

TEST_F(ViewerTest, CancelButtonAsksAndYesSetsItsTag) {
  TFormViewer v;
  messages_.QueueAnswer(ui::Answer::kNo);
  v.SpeedButton3Click();
  EXPECT_EQ(v.SpeedButton3->property("Tag").toInt(), 0);
  messages_.QueueAnswer(ui::Answer::kYes);
  v.SpeedButton3Click();
  EXPECT_EQ(v.SpeedButton3->property("Tag").toInt(), 1);
  ASSERT_EQ(messages_.Records().size(), 2u);
  EXPECT_EQ(messages_.Records()[0].text, "Cancel Print Job ? ");
}

TEST_F(ViewerTest, F10ShowsTheHiddenEditsOnlyForPayslips) {
  for (const std::string kind : {"PAYSLIP", "BANKDISK"}) {
    TFormViewer v;
    v.ReportKind = kind;
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(v.wwDBRichEdit1, &f10);  // the window sees the key first
    EXPECT_EQ(v.Edit1->isHidden(), kind != "PAYSLIP") << kind;
    EXPECT_EQ(v.Edit2->isHidden(), kind != "PAYSLIP") << kind;
  }
}

TEST_F(ViewerTest, ScriptedShowRecordsTheTextPrintsNothingAndCloses) {
  TFormViewer v;
  FakeLinePrinter printer(10, 600);
  v.SetLinePrinter(&printer);
  v.ReportKind = "BANKDISK";
  v.wwDBRichEdit1->appendPlainText("H,20240131");
  v.wwDBRichEdit1->appendPlainText("D,100.00");
  EXPECT_EQ(v.ShowModal(), QDialog::Rejected);
  // An empty report must add an empty entry, not be left out, so that texts and shown windows stay
  // in step.
  v.wwDBRichEdit1->clear();
  v.ShowModal();
  EXPECT_EQ(windows_.Shown(), (std::vector<std::string>{"FormViewer", "FormViewer"}));
  EXPECT_EQ(v.ScriptedTexts, (std::vector<std::string>{"H,20240131\nD,100.00", ""}));
  EXPECT_TRUE(v.wwDBRichEdit1->isReadOnly());
  EXPECT_TRUE(printer.pages.empty());
  EXPECT_FALSE(v.isVisible());
}

TEST_F(ViewerTest, PopupMenuFindsTextFromTheCursorAndWrapsOnce) {
  TFormViewer v;
  v.wwDBRichEdit1->setPlainText("alpha\nBeta one\nbeta two");
  std::unique_ptr<QMenu> menu(v.CreatePopupMenu());
  QAction* find = menu->findChild<QAction*>("FindAction");
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->text(), "Find...");

  // trigger() runs the whole search before it returns, so the text the dialog will give has to be
  // set first.
  v.FindDialog1->setTextValue("beta");
  find->trigger();  // asks through the window service, then searches
  EXPECT_EQ(windows_.Shown().back(), "FindDialog1");
  // Searching for beta selects Beta, so case is ignored. Blocks count from 0, which makes the line
  // Beta one block 1.
  EXPECT_EQ(v.wwDBRichEdit1->textCursor().selectedText(), "Beta");
  EXPECT_EQ(v.wwDBRichEdit1->textCursor().blockNumber(), 1);
  EXPECT_TRUE(v.FindNext("beta"));
  EXPECT_EQ(v.wwDBRichEdit1->textCursor().blockNumber(), 2);
  EXPECT_TRUE(v.FindNext("beta"));  // wraps to the top
  EXPECT_EQ(v.wwDBRichEdit1->textCursor().blockNumber(), 1);
  // A miss returns false and leaves the cursor on the last match.
  EXPECT_FALSE(v.FindNext("gamma"));
  EXPECT_EQ(v.wwDBRichEdit1->textCursor().blockNumber(), 1);
}

TEST_F(ViewerTest, OffscreenGrabShowsTheWindow) {
  TFormViewer v;
  v.setWindowState(Qt::WindowNoState);
  v.resize(640, 400);
  v.wwDBRichEdit1->setPlainText("H,20240131,PAYROLL\nD,5000,100.00\nC,2000,100.00");
  v.show();
  QApplication::processEvents();
  const QImage image = v.grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QRgb first = image.pixel(0, 0);
  // Every second pixel in both directions is compared with the corner, and the first that differs
  // ends both loops; a blank window would be one colour throughout.
  bool varied = false;
  for (int y = 0; y < image.height() && !varied; y += 2)
    for (int x = 0; x < image.width() && !varied; x += 2) varied = image.pixel(x, y) != first;
  EXPECT_TRUE(varied);
  v.hide();
}

}  // namespace
