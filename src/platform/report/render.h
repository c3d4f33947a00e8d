// Paints the page model with Qt: to any QPainter, a PDF file, a printer, or an image for the preview.
#pragma once

#include <string>

#include <QImage>

#include "platform/report/page_model.h"

class QPainter;
class QPrinter;

namespace report {

// Paints one page; the painter's device decides the scale (its logical DPI), so fonts keep their point
// sizes on screen, printer and PDF alike.
void PaintPage(QPainter& painter, const Page& page);
// Writes every page to a PDF file with embedded fonts. ReportError naming the file and the cause when it
// cannot be written; the file is then left as it was.
void WritePdf(const Document& doc, const std::string& path);
// Prints every page on printer, set to the document's paper and orientation.
void PrintDocument(const Document& doc, QPrinter& printer);
// One page as an image at 96 DPI times zoom, white background.
QImage RenderPage(const Document& doc, int page_index, double zoom);

}  // namespace report
