// Progress protocol of long loops: show with a maximum, step once per item (false once cancelled), close.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Progress {
 public:
  virtual ~Progress() = default;
  // Stores the maximum, shows the message and makes the progress visible; while already visible only
  // the message changes (the range is taken over when it becomes visible).
  virtual void ShowProgress(int max, const std::string& msg) = 0;
  // Starts a counted stage, visible or not: total is the number of steps to come; the progress starts
  // from none of them and shows "N of M". ShowProgress while it lasts changes only the message.
  virtual void ShowCount(int total, const std::string& msg) = 0;
  // Lets pending events run, advances by one; false once the user confirmed a stop. The stop stays
  // until CloseProgress.
  virtual bool StepProgress() = 0;
  // Clears the stop request and hides the progress.
  virtual void CloseProgress() = 0;

  int ProgressMax = 0;
  bool Cancelled = false;
  bool Counted = false;  // a ShowCount stage is running; ends with CloseProgress
};

// Headless form for the engine in tests and batch runs: counts steps, records messages, and cancels
// when told to (after a number of steps, or at once).
class HeadlessProgress : public Progress {
 public:
  void ShowProgress(int max, const std::string& msg) override;
  void ShowCount(int total, const std::string& msg) override;
  bool StepProgress() override;
  void CloseProgress() override;

  // The stop request arrives after n more steps went through: step n + 1 answers false. Fires once.
  void CancelAfter(int n) { cancel_at_ = steps_ + n; }
  // As if the user confirmed a stop now.
  void RequestCancel() { Cancelled = true; }
  // Runs once at the next step, as an event (a press, a close) that arrives while the loop lets events
  // through.
  void AtNextStep(std::function<void()> event) { at_next_step_ = std::move(event); }

  int Steps() const { return steps_; }
  bool Visible() const { return visible_; }
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  int steps_ = 0;
  bool visible_ = false;
  std::optional<int> cancel_at_;
  std::function<void()> at_next_step_;
  std::vector<std::string> messages_;
};

}  // namespace ui
