// Progress protocol: the headless form and the TFormMsg window.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/ui/form_msg.h"
#include "platform/ui/messages.h"

namespace ui {
namespace {

// CancelAfter(3) lets three steps through and refuses the fourth. The refusal then holds for
// further steps until CloseProgress clears it.
TEST(HeadlessProgress, CancelAfterNStepsStopsTheNextStepAndStaysUntilClose) {
  HeadlessProgress p;
  p.ShowProgress(10, "Process GL... ");
  p.CancelAfter(3);
  EXPECT_TRUE(p.StepProgress());
  EXPECT_TRUE(p.StepProgress());
  EXPECT_TRUE(p.StepProgress());
  EXPECT_FALSE(p.StepProgress());
  EXPECT_FALSE(p.StepProgress());
  // Refused steps are counted too: 3 that returned true and 2 that returned false.
  EXPECT_EQ(p.Steps(), 5);
  p.CloseProgress();
  EXPECT_FALSE(p.Cancelled);
  EXPECT_FALSE(p.Visible());
  EXPECT_TRUE(p.StepProgress()) << "the scripted cancel fires once";
}

// RequestCancel needs no countdown, so the very next step is refused. Showing twice without a
// close keeps both messages in order.
TEST(HeadlessProgress, RequestCancelStopsAtOnceAndRecordsMessages) {
  HeadlessProgress p;
  p.ShowProgress(5, "first");
  p.ShowProgress(5, "second");
  p.RequestCancel();
  EXPECT_FALSE(p.StepProgress());
  EXPECT_EQ(p.Messages(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(p.ProgressMax, 5);
}

class FormMsgTest : public ::testing::Test {
 protected:
  // The refreshes read a clock that moves only when the test moves it.
  FormMsgTest() {
    // The clock stands still unless a test adds to now, so after the refresh on the first step of
    // a showing, later steps do not refresh by themselves.
    form.Now = [this] { return now; };
  }
  // sendEvent delivers the key before it returns, so a test must queue the answer to the question
  // before calling this.
  void PressEsc() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &press);
  }
  // The close box or Alt+F4: the close event comes from the window system.
  void CloseFromTheWindowSystem() {
    QCloseEvent close;
    // The spontaneous flag tells a close by the user from a call to close() in the program: the
    // first asks whether to terminate, the second just closes and clears the cancel.
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(&form, &close);  // sendEvent would clear the flag
  }
  // Members are destroyed in reverse order: the form goes first, while the scripted service is
  // still current, then the scope puts the previous service back, and the service object goes
  // last. The template argument is spelled out because a class member cannot have it deduced.
  ScriptedMessages messages;
  ScopedService<MessageService> use{&messages};
  TFormMsg::Clock::time_point now{};
  TFormMsg form;
};

// Counts the raises of a window (each one is a round trip to the window manager).
class RaiseCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange) ++raises;
    // False passes the event on, so counting does not change how the window behaves.
    return false;
  }
  int raises = 0;
};

TEST_F(FormMsgTest, LayoutAsTheWindowIsDrawn) {
  form.ShowProgress(10, "Working");
  EXPECT_EQ(form.windowTitle(), "Progress Bar");
  EXPECT_EQ(form.size(), QSize(436, 53));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(form.Label1->pos(), QPoint(9, 10));
  // The bar fills the width and ends at the bottom edge: 33 + 20 = 53, the window's height.
  EXPECT_EQ(form.ProgressBar1->geometry(), QRect(0, 33, 436, 20));
  EXPECT_EQ(form.Label1->text(), "Working");
}

TEST_F(FormMsgTest, EscAnsweredYesCancelsEveryLaterStepUntilCloseProgress) {
  form.ShowProgress(100, "Process GL... ");
  EXPECT_TRUE(form.isVisible());
  messages.QueueAnswer(Answer::kYes);
  PressEsc();
  ASSERT_EQ(messages.Records().size(), 1u);
  EXPECT_EQ(messages.Records()[0].text, "Terminate processing ?");
  EXPECT_EQ(messages.Records()[0].kind, MessageKind::kConfirm);
  EXPECT_TRUE(form.isVisible()) << "Esc must not close the window";
  EXPECT_FALSE(form.StepProgress());
  EXPECT_FALSE(form.StepProgress());
  form.CloseProgress();
  EXPECT_FALSE(form.isVisible());
  // A new showing starts without the cancel of the one before.
  form.ShowProgress(100, "again");
  EXPECT_TRUE(form.StepProgress());
}

TEST_F(FormMsgTest, EscAnsweredNoKeepsStepping) {
  form.ShowProgress(100, "x");
  messages.QueueAnswer(Answer::kNo);
  PressEsc();
  EXPECT_TRUE(form.StepProgress());
  EXPECT_TRUE(form.StepProgress());
}

TEST_F(FormMsgTest, OtherKeysAskNothing) {
  form.ShowProgress(100, "x");
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&form, &press);
  EXPECT_TRUE(messages.Records().empty());
  EXPECT_TRUE(form.isVisible());
}

TEST_F(FormMsgTest, EscWaitingInTheQueueIsHandledByTheStepItself) {
  form.ShowProgress(100, "x");
  messages.QueueAnswer(Answer::kYes);
  QApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  // The first step after a showing handles waiting events, so the question is asked and answered
  // inside this call, and the same call already reports the cancel.
  EXPECT_FALSE(form.StepProgress());
}

// Closing the window while the loop runs would hide it and leave no way to stop the loop.
TEST_F(FormMsgTest, ClosingTheWindowByHandAsksLikeEscAndKeepsItShown) {
  for (Answer answer : {Answer::kNo, Answer::kYes}) {
    SCOPED_TRACE(answer == Answer::kYes ? "Yes" : "No");
    // Drops the question recorded in the first pass, since the check below expects exactly one
    // text.
    messages.Clear();
    form.ShowProgress(100, "x");
    messages.QueueAnswer(answer);
    CloseFromTheWindowSystem();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Terminate processing ?"});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.StepProgress(), answer == Answer::kNo);
    form.CloseProgress();
    EXPECT_FALSE(form.isVisible());
  }
}

TEST_F(FormMsgTest, ClosingTheWindowClearsTheCancel) {
  form.ShowProgress(100, "x");
  form.Cancelled = true;
  form.close();
  EXPECT_FALSE(form.Cancelled);
}

TEST_F(FormMsgTest, BarWrapsPastItsMaximumAndStepsGoOn) {
  form.ShowProgress(1000, "x");
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(form.StepProgress());
  EXPECT_EQ(form.Position(), 1000);
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(form.StepProgress());
  // The position runs through the 1001 values 0 to 1000. Step 1001 wraps to 0, so 500 further
  // steps end at 499.
  EXPECT_EQ(form.Position(), 499);
  form.CloseProgress();
  // With the clock still, the bar itself lags behind Position(); CloseProgress brings it up to
  // date.
  EXPECT_EQ(form.ProgressBar1->value(), 499);
}

TEST_F(FormMsgTest, BarAndPendingEventsAreRefreshedOncePerInterval) {
  form.ShowProgress(100, "x");
  ASSERT_TRUE(form.StepProgress());
  EXPECT_EQ(form.ProgressBar1->value(), 1) << "the first step after showing refreshes";
  messages.QueueAnswer(Answer::kYes);
  QApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(form.StepProgress());
  // One millisecond short of the interval, so the next step must neither move the bar nor handle
  // the waiting Esc.
  now += TFormMsg::RefreshInterval - std::chrono::milliseconds(1);
  EXPECT_TRUE(form.StepProgress());
  EXPECT_EQ(form.ProgressBar1->value(), 1);
  EXPECT_TRUE(messages.Records().empty()) << "Esc waits for the next refresh";
  now += std::chrono::milliseconds(1);
  EXPECT_FALSE(form.StepProgress());
  // The bar jumps from 1 straight to 13: 1 first step, 10 in the loop, 1 just before the interval
  // ends and this one, which counts although it returns false.
  EXPECT_EQ(form.ProgressBar1->value(), 13);
  EXPECT_EQ(form.Position(), 13);
}

TEST_F(FormMsgTest, ShowingAgainWhileVisibleDoesNotRaiseTheWindow) {
  RaiseCounter counter;
  // The filter goes in before the first showing, so that the raise of that showing is counted as
  // well.
  form.installEventFilter(&counter);
  form.ShowProgress(40000, "Process GL... ");
  ASSERT_EQ(counter.raises, 1);
  for (int i = 0; i < 100; ++i) {
    form.ShowProgress(1000, "Process GL... E" + std::to_string(i));
    form.StepProgress();
  }
  EXPECT_EQ(counter.raises, 1);
  EXPECT_EQ(form.Label1->text(), "Process GL... E99");
  form.CloseProgress();
  form.ShowProgress(10, "again");
  EXPECT_EQ(counter.raises, 2) << "a new showing comes to the front";
}

// The progress window of a loop run from a modal window: the modal window blocks every window that is
// not its own, so the progress window must belong to it and be modal itself to see Esc at all.
TEST_F(FormMsgTest, TakesTheKeysOfTheModalWindowThatRunsTheLoop) {
  QDialog running;
  running.setWindowModality(Qt::ApplicationModal);
  // The dialog must be the active modal window before ShowProgress is called, as that is when the
  // progress window is tied to it.
  running.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &running);
  form.ShowProgress(100, "Process GL... ");
  ASSERT_NE(form.windowHandle(), nullptr);
  EXPECT_EQ(form.windowHandle()->transientParent(), running.windowHandle());
  messages.QueueAnswer(Answer::kYes);
  // Had this Esc arrived, the dialog would have closed itself. The queued kYes stays unused for
  // the Esc sent to the progress window.
  QTest::keyClick(running.windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(running.isVisible()) << "the running window gets no keys while the progress is shown";
  QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
  ASSERT_EQ(messages.Texts(), std::vector<std::string>{"Terminate processing ?"});
  EXPECT_FALSE(form.StepProgress());
  form.CloseProgress();
  // Closing also undoes the tie to the dialog, so a later showing does not depend on a window that
  // may be gone.
  EXPECT_EQ(form.windowHandle()->transientParent(), nullptr);
  QTest::keyClick(running.windowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(running.isVisible()) << "once the loop is over the running window has its keys again";
}

TEST_F(FormMsgTest, ShowingAgainWhileVisibleChangesOnlyTheMessage) {
  form.ShowProgress(10, "first");
  form.ShowProgress(50, "second");
  EXPECT_EQ(form.Label1->text(), "second");
  EXPECT_EQ(form.ProgressMax, 50);
  EXPECT_EQ(form.ProgressBar1->minimum(), 0);
  // ProgressMax takes the new 50, but the bar keeps the range 0 to 10 of the showing that opened
  // the window.
  EXPECT_EQ(form.ProgressBar1->maximum(), 10);
}

TEST_F(FormMsgTest, LaterShowKeepsThePositionLimitedToTheNewRange) {
  form.ShowProgress(10, "x");
  for (int i = 0; i < 8; ++i) form.StepProgress();
  form.CloseProgress();
  form.ShowProgress(20, "y");
  EXPECT_EQ(form.ProgressBar1->maximum(), 20);
  // The 8 steps of the first showing carry over, as 8 fits in 0 to 20. The range 0 to 5 below cuts
  // it to 5.
  EXPECT_EQ(form.ProgressBar1->value(), 8);
  form.CloseProgress();
  form.ShowProgress(5, "z");
  EXPECT_EQ(form.ProgressBar1->value(), 5);
}

TEST_F(FormMsgTest, BarStartsAtZero) { EXPECT_EQ(form.ProgressBar1->value(), 0); }

}  // namespace
}  // namespace ui
