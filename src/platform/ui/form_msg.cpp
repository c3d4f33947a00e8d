// TFormMsg: Qt form of the progress protocol.
#include "platform/ui/form_msg.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>

#include "platform/ui/messages.h"

namespace ui {

namespace {
constexpr int kWidth = 436;
constexpr int kHeight = 53;
constexpr int kBarHeight = 20;
}  // namespace

TFormMsg::TFormMsg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Label1(new QLabel(this)),
      ProgressBar1(new QProgressBar(this)) {
  setObjectName("FormMsg");
  setWindowTitle("Progress Bar");
  setModal(false);
  setFixedSize(kWidth, kHeight);
  Label1->setObjectName("Label1");
  Label1->move(9, 10);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(0, kHeight - kBarHeight, kWidth, kBarHeight);
  ProgressBar1->setTextVisible(false);
  // The bar starts at 0, not in Qt's "reset" state.
  ProgressBar1->setValue(0);
}

void TFormMsg::ShowProgress(int max, const std::string& msg) {
  setWindowTitle("Progress Bar");
  ProgressMax = max;
  Label1->setText(QString::fromStdString(msg));
  Label1->adjustSize();
  if (!isVisible()) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
  }
  show();
  raise();
  activateWindow();
}

bool TFormMsg::StepProgress() {
  QApplication::processEvents();
  // The bar wraps past its maximum to its minimum; QProgressBar itself would ignore the value.
  int next = ProgressBar1->value() + 1;
  if (next > ProgressBar1->maximum()) next = ProgressBar1->minimum();
  ProgressBar1->setValue(next);
  return !Cancelled;
}

void TFormMsg::CloseProgress() {
  Cancelled = false;
  close();
}

void TFormMsg::FormShow() {
  // Keep the position reached, limited to the new range (QProgressBar would reset it).
  int position = ProgressBar1->value();
  ProgressBar1->setRange(0, ProgressMax);
  ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void TFormMsg::FormKeyDown(int key) {
  if (key != Qt::Key_Escape) return;
  if (Messages().Confirm("Confirm", "Terminate processing ?", Buttons::kYesNo) == Answer::kYes)
    Cancelled = true;
}

void TFormMsg::FormClose() { Cancelled = false; }

void TFormMsg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFormMsg::keyPressEvent(QKeyEvent* event) {
  // Esc must not reach QDialog, which would close the window.
  FormKeyDown(event->key());
  event->accept();
}

void TFormMsg::closeEvent(QCloseEvent* event) {
  FormClose();
  QDialog::closeEvent(event);
}

}  // namespace ui
