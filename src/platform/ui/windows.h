// Modal windows: every modal window a run opens goes through WindowService, so tests and batch runs
// never wait for a person.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/service.h"

class QDialog;

namespace ui {

// A window that knows how to run itself for a person and what to do when nobody is there.
class ModalWindow {
 public:
  virtual ~ModalWindow() = default;
  // Shows the window modally and returns its result (QDialog::Accepted / Rejected or the like).
  virtual int RunInteractive() = 0;
  // Performs the window's action without a person (render a preview to PDF, press the run button)
  // and closes it; returns the result the interactive form would have returned.
  virtual int RunScripted() = 0;
  // A name for records and error texts.
  virtual std::string WindowName() const = 0;
};

class WindowService {
 public:
  virtual ~WindowService() = default;
  virtual int ShowModal(ModalWindow& window) = 0;
};

WindowService& Windows();
WindowService* SetCurrent(WindowService* service);

class QtWindows : public WindowService {
 public:
  int ShowModal(ModalWindow& window) override { return window.RunInteractive(); }
};

// Runs each window's scripted action and records the names of the windows shown, in order.
class ScriptedWindows : public WindowService {
 public:
  int ShowModal(ModalWindow& window) override;
  const std::vector<std::string>& Shown() const { return shown_; }

 private:
  std::vector<std::string> shown_;
};

// Adapts a QDialog: interactive is exec(); scripted is the given action, after which the dialog is
// closed with its result.
class DialogWindow : public ModalWindow {
 public:
  DialogWindow(QDialog& dialog, std::function<int()> scripted_action);
  int RunInteractive() override;
  int RunScripted() override;
  std::string WindowName() const override;

 private:
  QDialog& dialog_;
  std::function<int()> scripted_action_;
};

}  // namespace ui
