// Tests of the frame's progress routines on the FormMsg instance: headless and the offscreen Qt window.
#include "frame/progress.h"

#include <stdexcept>

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

#include "platform/ui/form_msg.h"

namespace frame {
namespace {

// Makes form the frame's progress window for one test.
class UseForm {
 public:
  explicit UseForm(ui::Progress* form) { FormMsg = form; }
  ~UseForm() { FormMsg = nullptr; }
  UseForm(const UseForm&) = delete;
  UseForm& operator=(const UseForm&) = delete;
};

TEST(ProgressRoutines, CancelStaysUntilCloseProgressThenTheNextRunStartsUncancelled) {
  ui::HeadlessProgress form;
  UseForm use(&form);
  ShowProgress(10, "Process GL... ");
  EXPECT_TRUE(StepProgress());
  form.RequestCancel();
  EXPECT_FALSE(StepProgress());
  EXPECT_FALSE(StepProgress()) << "every later loop of the run ends at once";
  CloseProgress();
  EXPECT_FALSE(form.Visible());
  ShowProgress(5, "next");
  EXPECT_TRUE(StepProgress());
  EXPECT_EQ(form.Messages(), (std::vector<std::string>{"Process GL... ", "next"}));
  EXPECT_EQ(form.ProgressMax, 5);
}

TEST(ProgressRoutines, WithoutAProgressWindowTheyRaise) {
  ASSERT_EQ(FormMsg, nullptr);
  EXPECT_THROW(ShowProgress(1, "x"), std::logic_error);
  EXPECT_THROW(StepProgress(), std::logic_error);
  EXPECT_THROW(CloseProgress(), std::logic_error);
}

// A piece of work that fails half-way leaves no window up (a modal one nobody could close); without a
// window the guard has nothing to close.
TEST(ProgressScope, ClosesTheWindowOnEveryWayOutOfTheWork) {
  ui::HeadlessProgress form;
  {
    UseForm use(&form);
    try {
      ProgressScope progress(3, "Export in progress");
      EXPECT_TRUE(form.Visible());
      throw std::runtime_error("the target refused the line");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(form.Visible());
    ProgressScope progress(3, "again");
    progress.Close();
    EXPECT_FALSE(form.Visible()) << "closed before the closing message";
  }
  ASSERT_EQ(FormMsg, nullptr);
  EXPECT_NO_THROW(ProgressScope{});
}

// The Qt window, offscreen, driven only through the frame routines.
TEST(ProgressRoutines, DriveTheQtWindowWhichWrapsPastItsMaximum) {
  ui::TFormMsg form;
  UseForm use(&form);
  ShowProgress(1000, "Processing");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle().toStdString(), "Progress Bar");
  EXPECT_EQ(form.Label1->text().toStdString(), "Processing");
  EXPECT_EQ(form.ProgressBar1->maximum(), 1000);
  bool all_true = true;
  for (int i = 0; i < 1500; ++i) all_true = StepProgress() && all_true;
  EXPECT_TRUE(all_true);
  EXPECT_EQ(form.Position(), 499) << "the bar started again after 1000 steps";
  ShowProgress(50, "second");
  EXPECT_EQ(form.Label1->text().toStdString(), "second");
  EXPECT_EQ(form.ProgressBar1->maximum(), 1000) << "the range stays while visible";
  form.Cancelled = true;
  EXPECT_FALSE(StepProgress());
  CloseProgress();
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Cancelled);
}

}  // namespace
}  // namespace frame
