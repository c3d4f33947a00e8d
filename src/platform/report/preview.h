// Report preview window (pages drawn when shown: first, previous, next, last, go to page; zoom; Print and PDF) and its modal-window adapter.
#pragma once

#include <string>

#include <QDialog>

#include "platform/report/page_model.h"
#include "platform/ui/windows.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace report {

// How a preview window opens: at its own size or filling the screen.
enum class PreviewSize { kNormal, kMaximised };

class PreviewForm : public QDialog {
 public:
  explicit PreviewForm(Document doc, const std::string& caption = "Print Preview",
                       PreviewSize size = PreviewSize::kNormal, QWidget* parent = nullptr);

  const Document& Doc() const { return doc_; }
  int CurrentPage() const { return page_; }  // 0-based
  double Zoom() const { return zoom_; }
  void ShowPage(int index);
  // A zoom the box does not list is added to it in order, so the box always shows the zoom in use.
  void SetZoom(double zoom);

  // Button handlers. Print asks for a printer through the printer service; PDF asks for a file name
  // through the file dialog service. Both report failures through the message service.
  void PrintClick();
  void PdfClick();

  QPushButton* FirstButton;
  QPushButton* PriorButton;
  QPushButton* NextButton;
  QPushButton* LastButton;
  QSpinBox* PageBox;  // go to a page by its number
  QComboBox* ZoomBox;
  QPushButton* PrintButton;
  QPushButton* PdfButton;
  QLabel* PageLabel;
  QLabel* PageImage;
  QScrollArea* Scroll;

 private:
  void Refresh();
  Document doc_;
  int page_ = 0;
  double zoom_ = 1.0;
};

// The preview as a modal window: shown to a person, or, scripted, rendered to a PDF file and closed.
class PreviewWindow : public ui::ModalWindow {
 public:
  PreviewWindow(PreviewForm& form, std::string scripted_pdf) : form_(form), pdf_(std::move(scripted_pdf)) {}
  int RunInteractive() override;
  int RunScripted() override;
  std::string WindowName() const override;
  bool Written() const { return written_; }
  const PreviewForm& Form() const { return form_; }

 private:
  PreviewForm& form_;
  std::string pdf_;
  bool written_ = false;
};

// Where scripted previews write their PDF files (default: the system temp folder).
void SetScriptedPreviewFolder(const std::string& folder);
// Previews doc modally through the window service. In the scripted form the PDF is written to the
// scripted preview folder, named after the caption and a running number; its path is returned (empty
// when a person saw the preview). zoom is the scale it opens at (1.0: 100 %).
std::string ShowPreview(const Document& doc, const std::string& caption,
                        PreviewSize size = PreviewSize::kNormal, double zoom = 1.0);

}  // namespace report
