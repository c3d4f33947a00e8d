// TFormMsg: Qt form of the progress protocol.
#include "platform/ui/form_msg.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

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
  // A modal dialog that runs the loop blocks every window shown after it unless that window is modal
  // too: without this the window would never see Esc.
  setWindowModality(Qt::ApplicationModal);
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
  if (!Counted) ProgressMax = max;
  message_ = msg;
  ShowText();
  // Loops call this once per item to change the message: raising and activating the window each time
  // keeps the window manager busy for nothing.
  if (isVisible()) return;
  AttachToRunningWindow();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  last_refresh_.reset();
  show();
  raise();
  activateWindow();
  // Painted now: the work that follows may hold the event loop for a while before its first step.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormMsg::ShowCount(int total, const std::string& msg) {
  Counted = true;
  ProgressMax = std::max(total, 1);
  position_ = 0;
  ProgressBar1->setRange(0, ProgressMax);
  ProgressBar1->setValue(0);
  ShowProgress(total, msg);
}

void TFormMsg::ShowText() {
  QString text = QString::fromStdString(message_);
  if (Counted)
    text += QString("   %1 of %2").arg(QLocale(QLocale::English).toString(position_),
                                        QLocale(QLocale::English).toString(ProgressMax));
  if (Label1->text() != text) {
    Label1->setText(text);
    Label1->adjustSize();
  }
}

void TFormMsg::AttachToRunningWindow() {
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  if (owner == this) owner = nullptr;
  winId();  // the native window, so that it can be given its owner
  if (QWindow* window = windowHandle())
    window->setTransientParent(owner != nullptr ? owner->window()->windowHandle() : nullptr);
}

bool TFormMsg::StepProgress() {
  const Clock::time_point now = Now();
  const bool refresh = !last_refresh_ || now - *last_refresh_ >= RefreshInterval;
  // Pending events run before the step, so an Esc waiting in the queue stops this very step.
  if (refresh) {
    last_refresh_ = now;
    QApplication::processEvents();
  }
  // The bar wraps past its maximum to its minimum; QProgressBar itself would ignore the value. A counted
  // stage stops at its total instead.
  int next = position_ + 1;
  if (next > ProgressBar1->maximum()) next = Counted ? ProgressBar1->maximum() : ProgressBar1->minimum();
  position_ = next;
  if (refresh) {
    ProgressBar1->setValue(position_);
    if (Counted) ShowText();
  }
  return !Cancelled;
}

void TFormMsg::CloseProgress() {
  Cancelled = false;
  Counted = false;
  close();
  ProgressBar1->setValue(position_);
}

void TFormMsg::FormShow() {
  // Keep the position reached, limited to the new range (QProgressBar would reset it).
  ProgressBar1->setRange(0, ProgressMax);
  position_ = std::clamp(position_, ProgressBar1->minimum(), ProgressBar1->maximum());
  ProgressBar1->setValue(position_);
}

void TFormMsg::FormKeyDown(int key) {
  if (key == Qt::Key_Escape) AskToStop();
}

void TFormMsg::AskToStop() {
  if (Messages().Confirm("Confirm", "Terminate processing ?", Buttons::kYesNo) == Answer::kYes)
    Cancelled = true;
}

void TFormMsg::FormClose() { Cancelled = false; }

void TFormMsg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFormMsg::hideEvent(QHideEvent* event) {
  // The owner may go before this window is shown again.
  if (QWindow* window = windowHandle(); window != nullptr && !event->spontaneous())
    window->setTransientParent(nullptr);
  QDialog::hideEvent(event);
}

void TFormMsg::keyPressEvent(QKeyEvent* event) {
  // Esc must not reach QDialog, which would close the window.
  FormKeyDown(event->key());
  event->accept();
}

void TFormMsg::closeEvent(QCloseEvent* event) {
  // A person closing the window asks to stop the loop, as Esc does; hidden, the window would leave the
  // loop running with no way to stop it. The loop's CloseProgress hides it.
  if (event->spontaneous()) {
    event->ignore();
    AskToStop();
    return;
  }
  FormClose();
  QDialog::closeEvent(event);
}

}  // namespace ui
