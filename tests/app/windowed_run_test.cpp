// The GL run in the windows: Esc on the progress window stops a Preview and leaves the dialog open.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/gl_entry.h"
#include "company_gen.h"
#include "frame/progress.h"
#include "gldialog/qrjn_dialog.h"
#include "platform/report/preview.h"
#include "platform/ui/form_msg.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"
#include "run_secrets.h"
#include "support/test_paths.h"

namespace {

// The dialog is shown to a person in its own event loop; every other window the run opens does its
// scripted action, so a preview that should not have come is seen and never waits.
class DialogShownWindows : public ui::WindowService {
 public:
  int ShowModal(ui::ModalWindow& window) override {
    if (window.WindowName() == "QRJNDia") return window.RunInteractive();
    others.push_back(window.WindowName());
    return window.RunScripted();
  }
  std::vector<std::string> others;
};

// What the run looked like from inside, when its progress window first came up.
struct DuringRun {
  bool seen = false;
  bool close_enabled = true;
  bool setup_enabled = true;
};

TEST(WindowedGlRun, EscOnTheProgressWindowCancelsThePreviewAndTheDialogStaysOpen) {
  testsupport::TempDir dir;
  gen::CompanyOptions company;
  company.employees = 20;
  gen::MakeCompany(dir / "company.db", company, testsupport::SourceDir() / "schema");
  std::ofstream(dir / "VARDO.Ini").close();
  const apptest::RunSecrets secrets;
  ui::ScriptedMessages messages;
  DialogShownWindows windows;
  ui::ScopedService<ui::MessageService> messages_guard(&messages);
  ui::ScopedService<ui::WindowService> windows_guard(&windows);
  report::SetScriptedPreviewFolder(dir.path().string());
  // The export the second run makes writes into the working folder.
  const std::filesystem::path previous_folder = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());

  const app::GlRunValues values = app::DatabaseGlValues(dir / "company.db");
  app::GlEntryHooks hooks;  // no progress maker: the Qt progress window, as the "GL" button makes it
  hooks.DataModule.settings_file = dir / "VARDO.Ini";
  hooks.AfterDialog = [](frame::TDataModule1&) {};
  DuringRun during;
  bool cancelled_build = false;
  bool open_after_cancel = false;
  size_t reports_after_cancel = 99;
  size_t windows_after_cancel = 99;
  std::vector<std::string> messages_after_cancel;
  size_t reports_after_second_run = 0;
  hooks.RunDialog = [&](TQRJNDia& dialog) {
    auto* progress = dynamic_cast<ui::TFormMsg*>(frame::FormMsg);
    ASSERT_NE(progress, nullptr);
    // When the build's progress window first comes up, Esc is pressed on the dialog (which must not
    // close) and then on the progress window, through the window system as a person would.
    struct ShowFilter : QObject {
      std::function<void()> on_show;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && on_show) std::exchange(on_show, nullptr)();
        return false;
      }
    } filter;
    filter.on_show = [&] {
      during = {true, dialog.BitBtn1->isEnabled(), dialog.BitBtn4->isEnabled()};
      messages.QueueAnswer(ui::Answer::kYes);
      QTimer::singleShot(0, progress, [&] {
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
        QTest::keyClick(progress->windowHandle(), Qt::Key_Escape);
      });
    };
    progress->installEventFilter(&filter);
    QTimer::singleShot(0, &dialog, [&] {
      dialog.RadioGroup1->SetItemIndex(app::PayRunItem(values.PayRun));
      QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
      cancelled_build = dialog.DataGL1->LastBuild.Outcome == glengine::TDataGL1::BuildOutcome::kCancelled;
      open_after_cancel = dialog.isVisible();
      reports_after_cancel = dialog.PrintedReports.size();
      windows_after_cancel = windows.others.size();
      messages_after_cancel = messages.Texts();
      // The next run starts uncancelled and goes through to its preview.
      QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
      reports_after_second_run = dialog.PrintedReports.size();
      QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    });
    dialog.ShowModal();
    progress->removeEventFilter(&filter);
  };
  app::EnterGl(values, hooks);
  std::filesystem::current_path(previous_folder);

  ASSERT_TRUE(during.seen);
  EXPECT_FALSE(during.close_enabled);
  EXPECT_FALSE(during.setup_enabled);
  EXPECT_EQ(messages_after_cancel, std::vector<std::string>{"Terminate processing ?"});
  EXPECT_TRUE(cancelled_build);
  EXPECT_TRUE(open_after_cancel);
  EXPECT_EQ(reports_after_cancel, 0u);
  EXPECT_EQ(windows_after_cancel, 0u);
  EXPECT_GT(reports_after_second_run, 0u);
}

}  // namespace
