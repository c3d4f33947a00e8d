// TFormMsg: the small modeless progress window that long loops step and that Esc can stop.
#pragma once

#include <QDialog>

#include "platform/ui/progress.h"

class QLabel;
class QProgressBar;

namespace ui {

class TFormMsg : public QDialog, public Progress {
 public:
  explicit TFormMsg(QWidget* parent = nullptr);

  void ShowProgress(int max, const std::string& msg) override;
  bool StepProgress() override;
  void CloseProgress() override;

  // Handlers, callable directly from tests.
  void FormShow();
  void FormKeyDown(int key);
  void FormClose();

  QLabel* Label1;
  QProgressBar* ProgressBar1;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace ui
