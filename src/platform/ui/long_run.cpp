// LongRun: one run at a time per window, its controls off while it runs.
#include "platform/ui/long_run.h"

#include <QAction>
#include <QWidget>

namespace ui {

LongRun::LongRun(std::initializer_list<QWidget*> widgets, std::initializer_list<QAction*> actions) {
  for (QWidget* w : widgets) widgets_.emplace_back(w);
  for (QAction* a : actions) actions_.emplace_back(a);
}

bool LongRun::Run(const std::function<void()>& body) {
  if (running_) return false;
  // Each control returns to the state it had: some are off by the user's rights, not by the run.
  struct Restore {
    LongRun& run;
    std::vector<bool> widgets, actions;
    ~Restore() {
      for (size_t i = 0; i < run.widgets_.size(); ++i)
        if (run.widgets_[i]) run.widgets_[i]->setEnabled(widgets[i]);
      for (size_t i = 0; i < run.actions_.size(); ++i)
        if (run.actions_[i]) run.actions_[i]->setEnabled(actions[i]);
      run.running_ = false;
    }
  } restore{*this, {}, {}};
  running_ = true;
  for (const QPointer<QWidget>& w : widgets_) {
    restore.widgets.push_back(w && w->isEnabled());
    if (w) w->setEnabled(false);
  }
  for (const QPointer<QAction>& a : actions_) {
    restore.actions.push_back(a && a->isEnabled());
    if (a) a->setEnabled(false);
  }
  body();
  return true;
}

}  // namespace ui
