// Qt side of reports: PDF read back by pdftotext, printing, the preview window and its scripted form.
#include "platform/report/render.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/report/model.h"
#include "platform/report/preview.h"
#include "platform/ui/files.h"
#include "platform/ui/printers.h"
#include "platform/ui/windows.h"
#include "support/test_paths.h"
#include "support/write_faults.h"

namespace report {
namespace {

// Two pages: a title, one line per row, a page number in the footer.
Document TwoPageReport() {
  std::vector<std::vector<Value>> rows;
  for (int i = 1; i <= 40; ++i) rows.push_back({"GL" + std::to_string(1000 + i), i * 1.25});
  TableSource source({"GLCODE", "AMOUNT"}, rows);
  Report r;
  r.Name = "Journal";
  r.SetPipeline(&source);
  Component& title = r.Title.Add("Title", ComponentKind::kLabel);
  title.Caption = "PAYROLL ACCOUNTING ENTRIES REPORT";
  title.Bounds = {0, 0, 190, 8};
  title.TextFont = {"Liberation Sans", 14, true};
  r.Title.Add("Rule", ComponentKind::kLine).Bounds = {0, 9, 190, 0};
  r.Detail.Height = 8;
  r.Detail.Add("Code", ComponentKind::kDataText).DataField = "GLCODE";
  Component& amount = r.Detail.Add("Amount", ComponentKind::kDataText);
  amount.DataField = "AMOUNT";
  amount.Format = "#,##0.00";
  amount.Bounds = {100, 0, 40, 5};
  amount.Alignment = Align::kRight;
  amount.TextFont.name = "DejaVu Sans";
  Component& page = r.PageFooter.Add("Page", ComponentKind::kSystemVar);
  page.Var = SystemVar::kPageNOfM;
  Document doc = r.Generate();
  EXPECT_EQ(doc.PageCount(), 2);
  return doc;
}

std::string PdfText(const std::string& pdf) {
  std::string out;
  EXPECT_EQ(testsupport::RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &out), 0);
  return out;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ReportPdf, PdftotextReadsTheTextsBack) {
  testsupport::TempDir dir;
  const std::string pdf = (dir / "journal.pdf").string();
  WritePdf(TwoPageReport(), pdf);
  const std::string text = PdfText(pdf);
  EXPECT_TRUE(Contains(text, "PAYROLL ACCOUNTING ENTRIES REPORT")) << text;
  EXPECT_TRUE(Contains(text, "GL1001"));
  EXPECT_TRUE(Contains(text, "GL1040"));
  EXPECT_TRUE(Contains(text, "50.00"));
  EXPECT_TRUE(Contains(text, "Page 2 of 2"));
  EXPECT_TRUE(Contains(text, "\f")) << "two pages";
  std::string fonts;
  ASSERT_EQ(testsupport::RunProgram({"/usr/bin/pdffonts", pdf}, &fonts), 0);
  EXPECT_TRUE(Contains(fonts, "LiberationSans")) << fonts;
  EXPECT_TRUE(Contains(fonts, "DejaVuSans")) << fonts;
  // Every font row of pdffonts says "yes" in its "emb" column.
  std::istringstream rows(fonts);
  std::string row;
  int font_rows = 0;
  for (int n = 0; std::getline(rows, row); ++n)
    if (n >= 2 && !row.empty()) {
      ++font_rows;
      EXPECT_TRUE(Contains(row, " yes ")) << row;
    }
  EXPECT_GT(font_rows, 0);
}

// The error names the file and why it could not be written; nothing is left under the target name, and
// a file already there is left as it was.
TEST(ReportPdf, AFileThatCannotBeWrittenRaisesItsPathAndCauseAndLeavesNoFile) {
  testsupport::TempDir dir;
  const std::filesystem::path read_only = dir / "read-only";
  std::filesystem::create_directory(read_only);
  std::filesystem::permissions(read_only,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // The superuser writes into any folder of the file system; a read-only mount refuses it too.
  const std::filesystem::path unwritable = access(read_only.c_str(), W_OK) == 0 ? "/proc" : read_only;
  struct Case {
    std::filesystem::path file;
    const char* cause;
  };
  const Case cases[] = {{dir / "missing" / "x.pdf", "No such file or directory"}, {unwritable / "x.pdf", ""}};
  for (const Case& c : cases) {
    try {
      WritePdf(TwoPageReport(), c.file.string());
      ADD_FAILURE() << "no error for " << c.file;
    } catch (const ReportError& e) {
      const std::string text = e.what();
      EXPECT_TRUE(Contains(text, "Cannot write the report to " + c.file.string() + ": ")) << text;
      EXPECT_TRUE(Contains(text, c.cause)) << text;
      EXPECT_GT(text.size(), ("Cannot write the report to " + c.file.string() + ": ").size()) << text;
    }
    EXPECT_FALSE(std::filesystem::exists(c.file));
  }
  std::filesystem::permissions(read_only, std::filesystem::perms::owner_all);
  EXPECT_TRUE(std::filesystem::is_empty(read_only));
}

// A disk that fills up, a folder that refuses the file, a file-size limit: the cut-off file never takes
// the target's name, and the earlier report stays.
class ReportPdfFaults : public ::testing::TestWithParam<testsupport::WriteFault> {};

TEST_P(ReportPdfFaults, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryOne) {
  testsupport::FaultyFolder folder(GetParam());
  if (!folder.Available()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string pdf = (folder / "journal.pdf").string();
  std::ofstream(pdf) << "previous report";
  folder.Arm();
  std::string error;
  try {
    WritePdf(TwoPageReport(), pdf);
  } catch (const ReportError& e) {
    error = e.what();
  }
  folder.Disarm();
  EXPECT_TRUE(Contains(error, "Cannot write the report to " + pdf + ": ")) << error;
  EXPECT_EQ(testsupport::ReadFile(pdf), "previous report");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"journal.pdf"});
}

INSTANTIATE_TEST_SUITE_P(Faults, ReportPdfFaults,
                         ::testing::Values(testsupport::WriteFault::kDiskFull,
                                           testsupport::WriteFault::kReadOnly,
                                           testsupport::WriteFault::kFileSizeLimit));

// QPdfWriter did not see the failed writes of its device: a full disk left a PDF cut at the limit under
// the report's name. Without root: a child whose writes fail with EFBIG past 1 KB.
TEST(ReportPdf, AWriteCutShortInAChildLeavesTheEarlierReportAndNamesTheReason) {
  testsupport::TempDir dir;
  const std::string pdf = (dir / "Journal_Report-1.pdf").string();
  std::ofstream(pdf) << "previous report";
  const Document doc = TwoPageReport();
  const std::string error = testsupport::ErrorInChildWithFileSizeLimit(1024, [&] { WritePdf(doc, pdf); });
  EXPECT_EQ(error, "Cannot write the report to " + pdf + ": File too large");
  EXPECT_EQ(testsupport::ReadFile(pdf), "previous report");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Journal_Report-1.pdf"});
}

TEST(ReportPreview, ScriptedPreviewRendersToPdfAndCloses) {
  testsupport::TempDir dir;
  ui::ScriptedWindows windows;
  ui::ScopedService use(&windows);
  SetScriptedPreviewFolder(dir.path().string());
  const std::string pdf = ShowPreview(TwoPageReport(), "Journal Report");
  SetScriptedPreviewFolder("");
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(std::filesystem::path(pdf).parent_path(), dir.path());
  EXPECT_EQ(windows.Shown(), std::vector<std::string>{"Journal Report"});
  EXPECT_TRUE(Contains(PdfText(pdf), "GL1040"));
}

// Records how each preview window would open.
class OpeningRecorder : public ui::WindowService {
 public:
  int ShowModal(ui::ModalWindow& window) override {
    const PreviewForm& form = dynamic_cast<PreviewWindow&>(window).Form();
    maximised.push_back(form.windowState().testFlag(Qt::WindowMaximized));
    zooms.push_back(form.ZoomBox->currentText().toStdString());
    EXPECT_EQ(form.Zoom(), 1.0);
    return QDialog::Rejected;
  }
  std::vector<bool> maximised;
  std::vector<std::string> zooms;
};

TEST(ReportPreview, OpensAtItsOwnSizeOrMaximisedAlwaysAtFullSize) {
  OpeningRecorder recorder;
  ui::ScopedService<ui::WindowService> use(&recorder);
  ShowPreview(TwoPageReport(), "Error Log");
  ShowPreview(TwoPageReport(), "Journal Report", PreviewSize::kMaximised);
  EXPECT_EQ(recorder.maximised, (std::vector<bool>{false, true}));
  EXPECT_EQ(recorder.zooms, (std::vector<std::string>{"100%", "100%"}));
}

TEST(ReportPreview, PrintButtonPrintsThroughTheChosenPrinter) {
  testsupport::TempDir dir;
  const std::string pdf = (dir / "printed.pdf").string();
  ui::ScriptedPrinterDialogs printers;
  ui::ScopedService use(&printers);
  printers.QueueAnswer({true, "", pdf});
  PreviewForm form(TwoPageReport(), "Journal Report");
  form.PrintButton->click();
  EXPECT_EQ(printers.Requests().size(), 1u);
  EXPECT_TRUE(Contains(PdfText(pdf), "PAYROLL ACCOUNTING ENTRIES REPORT"));
}

TEST(ReportPreview, PdfButtonSavesUnderTheChosenNameAndCancelSavesNothing) {
  testsupport::TempDir dir;
  ui::ScriptedFileDialogs files;
  ui::ScopedService use(&files);
  files.QueueAnswer((dir / "saved").string());
  files.QueueAnswer(std::nullopt);
  PreviewForm form(TwoPageReport(), "Journal Report");
  form.PdfButton->click();
  form.PdfButton->click();
  EXPECT_TRUE(Contains(PdfText((dir / "saved.pdf").string()), "GL1001"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReportPreview, AZoomTheBoxLacksIsAddedInOrderAndShown) {
  PreviewForm form(TwoPageReport(), "Journal Report");
  EXPECT_DOUBLE_EQ(form.Zoom(), 1.0);
  const int width = form.PageImage->pixmap().width();
  form.SetZoom(0.8);
  EXPECT_DOUBLE_EQ(form.Zoom(), 0.8);
  EXPECT_EQ(form.ZoomBox->currentText().toStdString(), "80%");
  EXPECT_EQ(form.ZoomBox->itemText(form.ZoomBox->currentIndex() - 1).toStdString(), "75%");
  EXPECT_LT(form.PageImage->pixmap().width(), width);
  form.SetZoom(0.8);  // listed now: not added twice
  form.SetZoom(1.5);
  EXPECT_EQ(form.ZoomBox->count(), 6);
  form.ZoomBox->setCurrentIndex(3);
  EXPECT_DOUBLE_EQ(form.Zoom(), 1.0);
}

TEST(ReportPreview, PageButtonsAndGoToPageStayWithinThePages) {
  PreviewForm form(TwoPageReport(), "Journal Report");
  EXPECT_FALSE(form.PriorButton->isEnabled());
  EXPECT_FALSE(form.FirstButton->isEnabled());
  form.NextButton->click();
  EXPECT_EQ(form.CurrentPage(), 1);
  EXPECT_FALSE(form.NextButton->isEnabled());
  EXPECT_FALSE(form.LastButton->isEnabled());
  EXPECT_EQ(form.PageBox->value(), 2);
  form.ShowPage(5);
  EXPECT_EQ(form.CurrentPage(), 1);
  form.PriorButton->click();
  EXPECT_EQ(form.CurrentPage(), 0);
  form.LastButton->click();
  EXPECT_EQ(form.CurrentPage(), 1);
  EXPECT_EQ(form.PageLabel->text().toStdString(), "Page 2 of 2");
  form.FirstButton->click();
  EXPECT_EQ(form.CurrentPage(), 0);
  form.PageBox->setValue(2);
  EXPECT_EQ(form.CurrentPage(), 1);
  form.PageBox->setValue(9);  // past the end: the box keeps to the last page
  EXPECT_EQ(form.CurrentPage(), 1);
  EXPECT_EQ(form.PageBox->maximum(), 2);

  // A number typed and confirmed with Enter goes to that page and presses no button (First was the
  // last one pressed).
  form.FirstButton->click();
  form.show();
  form.PageBox->setFocus();
  form.PageBox->selectAll();
  QTest::keyClicks(form.PageBox, "2");
  QTest::keyClick(form.PageBox, Qt::Key_Return);
  EXPECT_EQ(form.CurrentPage(), 1);
  EXPECT_TRUE(form.isVisible());
}

TEST(ReportPreview, OffscreenGrabShowsThePage) {
  testsupport::TempDir dir;
  PreviewForm form(TwoPageReport(), "Journal Report");
  form.SetZoom(0.75);
  form.show();
  const QString png = QString::fromStdString((dir / "preview.png").string());
  ASSERT_TRUE(form.grab().save(png));
  QImage image(png);
  ASSERT_FALSE(image.isNull());
  // The page (white) and its text (dark) are both on the grab.
  int dark = 0, white = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) {
      const int gray = qGray(image.pixel(x, y));
      if (gray < 80)
        ++dark;
      else if (gray > 250)
        ++white;
    }
  EXPECT_GT(dark, 50);
  EXPECT_GT(white, 1000);
}

TEST(ReportRender, PageImageHasTextWhereTheModelPutsIt) {
  Document doc = TwoPageReport();
  QImage image = RenderPage(doc, 0, 1.0);
  EXPECT_EQ(image.width(), static_cast<int>(210 / 25.4 * 96));
  // The title sits in the top band (10 mm margin, 8 mm high); below the last row of page 1 it is blank.
  auto dark_in = [&](int top_mm, int bottom_mm) {
    int dark = 0;
    for (int y = static_cast<int>(top_mm / 25.4 * 96); y < static_cast<int>(bottom_mm / 25.4 * 96); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
  };
  EXPECT_GT(dark_in(10, 18), 100);
  EXPECT_EQ(RenderPage(doc, 7, 1.0).pixel(5, 5), qRgb(255, 255, 255));
}

// Texts of one page in turn change font and colour and change back: each is drawn in its own.
TEST(ReportRender, EachTextIsDrawnInItsOwnFontAndColourWhateverCameBefore) {
  Document doc;
  doc.width = 210;
  doc.height = 297;
  Page page;
  const Font small{"Liberation Sans", 10, false};
  const Font large{"Liberation Sans", 28, true};
  const struct {
    double top;
    Font font;
    Color color;
  } texts[] = {{10, small, kBlack}, {30, small, kRed}, {50, large, kRed}, {80, small, kBlack}, {100, large, kBlack}};
  for (const auto& t : texts) {
    TextItem item;
    item.rect = {10, t.top, 150, 20};
    item.text = "MMMMMMMM";
    item.font = t.font;
    item.color = t.color;
    page.texts.push_back(item);
  }
  doc.AddPage(page);
  const QImage image = RenderPage(doc, 0, 1.0);
  const auto px = [](double mm) { return static_cast<int>(mm / 25.4 * 96); };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.top);
    int red = 0, black = 0, lowest = 0;
    for (int y = px(t.top); y < px(t.top + 20); ++y)
      for (int x = px(10); x < px(160); ++x) {
        const QRgb p = image.pixel(x, y);
        if (qRed(p) > 200 && qGreen(p) < 80) ++red;
        if (qRed(p) < 80 && qGreen(p) < 80) ++black;
        if (qGray(p) < 160 || (qRed(p) > 200 && qGreen(p) < 80)) lowest = y;
      }
    EXPECT_GT(t.color == kRed ? red : black, 20);
    EXPECT_EQ(t.color == kRed ? black : red, 0);
    // The large font reaches well below where the small one ends.
    if (t.font == large) {
      EXPECT_GT(lowest - px(t.top), px(7));
    } else {
      EXPECT_LT(lowest - px(t.top), px(5));
    }
  }
}

}  // namespace
}  // namespace report
