// Message service: scripted and batch forms, and the current-service slot.
#include "platform/ui/messages.h"

#include <sstream>

#include <gtest/gtest.h>

namespace ui {
namespace {

// Comparing the whole list pins the count, the order and the kind of every record at once, and
// shows that a question is recorded next to the plain messages.
TEST(ScriptedMessages, RecordsEveryMessageInOrderWithKindAndCaption) {
  ScriptedMessages m;
  m.Inform("Info", "one");
  m.Warn("W", "two");
  m.Error("E", "three");
  // The answer has to be queued before the question is asked, because Confirm throws when it finds
  // none waiting.
  m.QueueAnswer(Answer::kNo);
  EXPECT_EQ(m.Confirm("Confirm", "four?", Buttons::kYesNo), Answer::kNo);
  std::vector<MessageRecord> expected = {{MessageKind::kInform, "Info", "one"},
                                         {MessageKind::kWarn, "W", "two"},
                                         {MessageKind::kError, "E", "three"},
                                         {MessageKind::kConfirm, "Confirm", "four?"}};
  EXPECT_EQ(m.Records(), expected);
}

TEST(ScriptedMessages, AnswersQuestionsInQueueOrder) {
  ScriptedMessages m;
  m.QueueAnswer(Answer::kOk);
  m.QueueAnswer(Answer::kCancel);
  EXPECT_EQ(m.Confirm("c", "first", Buttons::kOkCancel), Answer::kOk);
  EXPECT_EQ(m.Confirm("c", "second", Buttons::kOkCancel), Answer::kCancel);
  // Each question takes one answer off the queue, so two queued and two asked leave 0.
  EXPECT_EQ(m.PendingAnswers(), 0u);
}

// The No/OK box takes exactly its two answers, whatever the other pairs offer.
TEST(ScriptedMessages, NoOkQuestionTakesNoAndOkOnly) {
  ScriptedMessages m;
  m.QueueAnswer(Answer::kNo);
  m.QueueAnswer(Answer::kOk);
  EXPECT_EQ(m.Confirm("c", "Save Record ? ", Buttons::kNoOk), Answer::kNo);
  EXPECT_EQ(m.Confirm("c", "Save Record ? ", Buttons::kNoOk), Answer::kOk);
  // The queue is empty here, as the two questions above used up both answers. The second pass
  // would throw even if the refused kYes were still at the front, so this loop does not settle
  // whether a refused answer leaves the queue.
  for (Answer wrong : {Answer::kYes, Answer::kCancel}) {
    m.QueueAnswer(wrong);
    EXPECT_THROW(m.Confirm("c", "Save Record ? ", Buttons::kNoOk), ScriptError);
  }
}

TEST(ScriptedMessages, UnexpectedQuestionThrowsNamingTheQuestion) {
  ScriptedMessages m;
  try {
    m.Confirm("Confirm", "Delete all rows ?", Buttons::kYesNo);
    // FAIL leaves the test by returning, not by throwing, so the handler below sees nothing but
    // what Confirm throws.
    FAIL() << "no ScriptError";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("Delete all rows ?"), std::string::npos);
  }
}

TEST(ScriptedMessages, AnswerThatIsNotOneOfTheButtonsIsAScriptError) {
  ScriptedMessages m;
  m.QueueAnswer(Answer::kOk);
  EXPECT_THROW(m.Confirm("c", "q", Buttons::kYesNo), ScriptError);
}

TEST(BatchMessages, AnswersFromTheDefaultAndEchoesEveryMessage) {
  std::ostringstream out;
  // Both batch services write to the same stream, so the text read at the end holds the messages
  // of either one.
  BatchMessages yes(true, &out);
  yes.Inform("Info", "done");
  EXPECT_EQ(yes.Confirm("c", "go on?", Buttons::kYesNo), Answer::kYes);
  EXPECT_EQ(yes.Confirm("c", "go on?", Buttons::kOkCancel), Answer::kOk);
  BatchMessages no(false, &out);
  EXPECT_EQ(no.Confirm("c", "stop?", Buttons::kYesNo), Answer::kNo);
  EXPECT_EQ(no.Confirm("c", "stop?", Buttons::kOkCancel), Answer::kCancel);
  EXPECT_EQ(yes.Confirm("c", "save?", Buttons::kNoOk), Answer::kOk);
  EXPECT_EQ(no.Confirm("c", "save?", Buttons::kNoOk), Answer::kNo);
  // A question whose default is No gets No even from the affirmative batch form; a script may say Yes.
  EXPECT_EQ(yes.Confirm("c", "export unbalanced?", Buttons::kNoYes), Answer::kNo);
  EXPECT_EQ(no.Confirm("c", "export unbalanced?", Buttons::kNoYes), Answer::kNo);
  // The queued kYes is used ahead of the built-in kNo for this pair, and is accepted because Yes
  // is one of its two buttons.
  yes.QueueAnswer(Answer::kYes);
  EXPECT_EQ(yes.Confirm("c", "export unbalanced?", Buttons::kNoYes), Answer::kYes);
  const std::string text = out.str();
  EXPECT_NE(text.find("done"), std::string::npos);
  EXPECT_NE(text.find("go on?"), std::string::npos);
  EXPECT_NE(text.find("stop?"), std::string::npos);
}

TEST(BatchMessages, QueuedAnswersStillComeFirst) {
  std::ostringstream out;
  BatchMessages m(true, &out);
  m.QueueAnswer(Answer::kNo);
  // The first question uses up the queued kNo. The second finds the queue empty and falls back to
  // the affirmative default, kYes.
  EXPECT_EQ(m.Confirm("c", "q", Buttons::kYesNo), Answer::kNo);
  EXPECT_EQ(m.Confirm("c", "q", Buttons::kYesNo), Answer::kYes);
}

TEST(MessageService, ScopedServiceMakesItCurrentAndRestoresThePrevious) {
  MessageService* before = &Messages();
  ScriptedMessages outer, inner;
  {
    ScopedService use_outer(&outer);
    EXPECT_EQ(&Messages(), &outer);
    {
      // Leaving this block must bring back outer, not the service that was current at the start;
      // the next Inform shows which one it is.
      ScopedService use_inner(&inner);
      Messages().Inform("c", "to inner");
    }
    Messages().Inform("c", "to outer");
  }
  EXPECT_EQ(&Messages(), before);
  EXPECT_EQ(inner.Texts(), std::vector<std::string>{"to inner"});
  EXPECT_EQ(outer.Texts(), std::vector<std::string>{"to outer"});
}

// The pointer form of dynamic_cast gives null on a mismatch, so another type fails the check
// without throwing. No ScopedService may be alive here.
TEST(MessageService, DefaultIsTheQtForm) { EXPECT_NE(dynamic_cast<QtMessages*>(&Messages()), nullptr); }

}  // namespace
}  // namespace ui
