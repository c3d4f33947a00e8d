// TFormMsg: the small progress window that long loops step and that Esc can stop.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QDialog>

#include "platform/ui/progress.h"

class QLabel;
class QProgressBar;

namespace ui {

// While shown it belongs to the window that runs the loop (its transient child) and is modal itself,
// so it takes the keys and clicks the running window would otherwise swallow; Esc and a close request
// from the window system both ask to stop the loop. Steps are cheap: the
// bar is repainted and pending events are run at most once per RefreshInterval, so a loop over tens
// of thousands of items costs the window next to nothing.
class TFormMsg : public QDialog, public Progress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds RefreshInterval{50};

  explicit TFormMsg(QWidget* parent = nullptr);

  void ShowProgress(int max, const std::string& msg) override;
  void ShowCount(int total, const std::string& msg) override;
  bool StepProgress() override;
  void CloseProgress() override;

  // Handlers, callable directly from tests.
  void FormShow();
  void FormKeyDown(int key);
  void FormClose();

  // The position the steps reached; the bar shows it at the next refresh.
  int Position() const { return position_; }
  // The clock of the refreshes; tests give one that moves only when told.
  std::function<Clock::time_point()> Now = [] { return Clock::now(); };

  QLabel* Label1;
  QProgressBar* ProgressBar1;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void AttachToRunningWindow();
  void AskToStop();
  void ShowText();
  std::string message_;
  int position_ = 0;
  std::optional<Clock::time_point> last_refresh_;  // none: the next step refreshes
};

}  // namespace ui
