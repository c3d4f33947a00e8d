// Window service: scripted windows run their action instead of waiting for a person.
#include "platform/ui/windows.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace ui {
namespace {

// The two ways of running return different numbers, 0 and 7, so the result alone tells which one
// the service chose.
class FakeWindow : public ModalWindow {
 public:
  int RunInteractive() override {
    ++interactive;
    return 0;
  }
  int RunScripted() override {
    ++scripted;
    return 7;
  }
  std::string WindowName() const override { return "Fake"; }
  int interactive = 0;
  int scripted = 0;
};

TEST(ScriptedWindows, RunsTheScriptedActionAndRecordsTheWindow) {
  ScriptedWindows windows;
  // Windows() reaches the scripted service only while this scope lives.
  ScopedService use(&windows);
  FakeWindow w;
  EXPECT_EQ(Windows().ShowModal(w), 7);
  EXPECT_EQ(w.scripted, 1);
  EXPECT_EQ(w.interactive, 0);
  EXPECT_EQ(windows.Shown(), std::vector<std::string>{"Fake"});
}

TEST(DialogWindow, ScriptedActionClosesTheDialogWithItsResult) {
  QDialog dialog;
  dialog.setObjectName("TFormTest");
  // The dialog is shown first so that finding it hidden afterwards proves the scripted run closed
  // it.
  dialog.show();
  bool pressed = false;
  DialogWindow w(dialog, [&] {
    pressed = true;
    return int(QDialog::Accepted);
  });
  ScriptedWindows windows;
  ScopedService use(&windows);
  EXPECT_EQ(Windows().ShowModal(w), QDialog::Accepted);
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(windows.Shown(), std::vector<std::string>{"TFormTest"});
}

TEST(DialogWindow, WithoutAnActionTheDialogIsRejected) {
  QDialog dialog;
  // No object name is set here, so WindowName falls back to the title.
  dialog.setWindowTitle("Reference");
  DialogWindow w(dialog, nullptr);
  // RunScripted is called directly, so no window service has to be current.
  EXPECT_EQ(w.RunScripted(), QDialog::Rejected);
  EXPECT_EQ(w.WindowName(), "Reference");
}

}  // namespace
}  // namespace ui
