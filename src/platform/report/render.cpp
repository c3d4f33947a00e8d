// Qt painting of the page model.
#include "platform/report/render.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QPageLayout>
#include <QPageSize>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "platform/report/source.h"
#include "platform/sys/atomic_file.h"

namespace report {
namespace {

// Paints the page model, whose positions and sizes are in millimetres, onto Qt devices. PaintPage
// does the drawing for every output and takes its scale from the device. WritePdf and
// PrintDocument set up their device and share PaintAll, differing there only in the callback that
// starts a new page; RenderPage paints a single page straight into an image. The resolution and
// page layout must be set before painting begins, because the scale and the first page depend on
// them.
QColor ToQColor(Color c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Zero margins put the painter's origin at the paper's corner, from which the page model measures.
// Any paper other than A4 is treated as Letter.
QPageLayout LayoutFor(const Document& doc) {
  QPageSize size(doc.paper == Paper::kA4 ? QPageSize::A4 : QPageSize::Letter);
  return QPageLayout(
      size, doc.orientation == Orientation::kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void PaintAll(QPaintDevice& device, const Document& doc, const std::function<bool()>& new_page) {
  QPainter painter;
  if (!painter.begin(&device)) throw ReportError("Cannot start painting the report " + doc.title);
  for (int i = 0; i < doc.PageCount(); ++i) {
    // The device already has its first page when painting begins, so a three-page document asks
    // for a new page twice.
    if (i > 0 && !new_page()) throw ReportError("Cannot start a new page of the report " + doc.title);
    PaintPage(painter, doc.PageAt(i));
  }
  painter.end();
}

}  // namespace

void PaintPage(QPainter& painter, const Page& page) {
  // Device units per millimetre, at 25.4 mm to the inch: about 11.8 at 300 DPI and 3.78 at 96 DPI.
  const double px = painter.device()->logicalDpiX() / 25.4;
  const double py = painter.device()->logicalDpiY() / 25.4;
  auto rect = [&](const Rect& r) { return QRectF(r.left * px, r.top * py, r.width * px, r.height * py); };
  // Saved and restored so that the caller's pen, brush and font survive. Boxes are drawn first,
  // then lines, then texts, so text lies on top.
  painter.save();
  for (const auto& box : page.boxes) {
    painter.setPen(QPen(ToQColor(box.color), 0.2 * px));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect(box.rect));
  }
  for (const auto& line : page.lines) {
    painter.setPen(QPen(ToQColor(line.color), line.width * px));
    painter.drawLine(QPointF(line.x1 * px, line.y1 * py), QPointF(line.x2 * px, line.y2 * py));
  }
  // A page's texts mostly share one font and colour: each is made and set again only when it changes.
  const Font* font_set = nullptr;
  // Starts empty so that the first text always sets the pen; otherwise it would be drawn in the
  // colour of the last line or box.
  std::optional<Color> color_set;
  for (const auto& text : page.texts) {
    if (font_set == nullptr || !(*font_set == text.font)) {
      QFont font(QString::fromStdString(text.font.name));
      font.setPointSizeF(text.font.size);
      font.setBold(text.font.bold);
      painter.setFont(font);
      // Points into the page, which is not changed during the loop.
      font_set = &text.font;
    }
    if (color_set != text.color) {
      painter.setPen(ToQColor(text.color));
      color_set = text.color;
    }
    // Text wider than its rectangle is drawn in full rather than cut off.
    int flags = Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    flags |= text.align == Align::kRight    ? Qt::AlignRight
             : text.align == Align::kCenter ? Qt::AlignHCenter
                                            : Qt::AlignLeft;
    painter.drawText(rect(text.rect), flags, QString::fromStdString(text.text));
  }
  painter.restore();
}

void WritePdf(const Document& doc, const std::string& path) {
  // The PDF is made in memory and written by the one file writer: QPdfWriter does not see a failed write
  // of its device, so a full disk could leave a cut-off PDF under the report's name.
  QByteArray bytes;
  {
    // The block destroys the writer before its buffer, and both before the bytes are read below.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    writer.setTitle(QString::fromStdString(doc.title));
    writer.setCreator("Payroll GL");
    writer.setPageLayout(LayoutFor(doc));
    PaintAll(writer, doc, [&] { return writer.newPage(); });
  }
  try {
    sys::WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  } catch (const sys::FileError& e) {
    // Turned into a ReportError because that is what callers such as PdfClick catch.
    throw ReportError("Cannot write the report to " + path + ": " + e.Cause());
  }
}

void PrintDocument(const Document& doc, QPrinter& printer) {
  // Measures from the edge of the paper instead of the printable area, as the zero-margin layout
  // expects.
  printer.setFullPage(true);
  printer.setPageLayout(LayoutFor(doc));
  printer.setDocName(QString::fromStdString(doc.title));
  PaintAll(printer, doc, [&] { return printer.newPage(); });
}

QImage RenderPage(const Document& doc, int page_index, double zoom) {
  const double dpi = 96.0 * zoom;
  // A4 portrait, 210 mm wide, gives 793 pixels at zoom 1. The minimum of 1 keeps the image valid
  // at tiny sizes.
  QImage image(std::max(1, static_cast<int>(doc.width / 25.4 * dpi)),
               std::max(1, static_cast<int>(doc.height / 25.4 * dpi)), QImage::Format_RGB32);
  // PaintPage reads its scale from this; without it zoom would change the size of the image but
  // not of what is drawn on it.
  image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
  image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
  image.fill(Qt::white);
  // An index outside the document, as with an empty one, leaves a blank white page.
  if (page_index >= 0 && page_index < doc.PageCount()) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPage(painter, doc.PageAt(page_index));
  }
  return image;
}

}  // namespace report
