// Qt and scripted forms of the window service.
#include "platform/ui/windows.h"

#include <QDialog>

namespace ui {

// Modal windows run through the current service, which picks the path for a person or the scripted
// one; the window supplies both.
WindowService& Windows() { return CurrentSlot<WindowService, QtWindows>::Get(); }
WindowService* SetCurrent(WindowService* service) {
  return CurrentSlot<WindowService, QtWindows>::Set(service);
}

int ScriptedWindows::ShowModal(ModalWindow& window) {
  shown_.push_back(window.WindowName());
  return window.RunScripted();
}

DialogWindow::DialogWindow(QDialog& dialog, std::function<int()> scripted_action)
    : dialog_(dialog), scripted_action_(std::move(scripted_action)) {}

int DialogWindow::RunInteractive() { return dialog_.exec(); }

int DialogWindow::RunScripted() {
  // Without an action the window counts as rejected. done() then hides the dialog and stores the
  // result in it, so dialog.result() agrees with the value returned here.
  int result = scripted_action_ ? scripted_action_() : QDialog::Rejected;
  dialog_.done(result);
  return result;
}

std::string DialogWindow::WindowName() const {
  QString name = dialog_.objectName();
  if (name.isEmpty()) name = dialog_.windowTitle();
  return name.toStdString();
}

}  // namespace ui
