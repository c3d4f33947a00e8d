// A long run started from a window's button. Its steps let events through (progress, Esc), so the
// window's own buttons can be pressed again in the middle of it: a second run would start on top of
// the first and reset its counts and log.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include <QPointer>

class QAction;
class QWidget;

namespace ui {

class LongRun {
 public:
  // The controls that are off while a run runs: the one that starts it and any that would disturb it.
  LongRun(std::initializer_list<QWidget*> widgets, std::initializer_list<QAction*> actions = {});

  bool Running() const { return running_; }

  // Runs body with the controls off; they come back as they were however body ends, an exception
  // included. A call while a run is under way does nothing and answers false.
  bool Run(const std::function<void()>& body);

 private:
  std::vector<QPointer<QWidget>> widgets_;
  std::vector<QPointer<QAction>> actions_;
  bool running_ = false;
};

}  // namespace ui
