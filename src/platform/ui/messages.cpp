// Qt, scripted and batch forms of the message service.
#include "platform/ui/messages.h"

#include <iostream>

#include <QMessageBox>
#include <QString>

namespace ui {

MessageService& Messages() { return CurrentSlot<MessageService, QtMessages>::Get(); }
MessageService* SetCurrent(MessageService* service) {
  return CurrentSlot<MessageService, QtMessages>::Set(service);
}

const char* KindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::kInform:
      return "Information";
    case MessageKind::kWarn:
      return "Warning";
    case MessageKind::kError:
      return "Error";
    case MessageKind::kConfirm:
      return "Confirm";
  }
  // Reached only by a value outside the listed kinds. The switch has no default, so a compiler can
  // warn when a new kind lacks a name.
  return "?";
}

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Tells whether a scripted answer is one the person could have clicked. kYesNo and kNoYes offer
// the same two answers and differ only in the preset button.
bool Offers(Buttons buttons, Answer answer) {
  switch (buttons) {
    case Buttons::kYesNo:
    case Buttons::kNoYes:
      return answer == Answer::kYes || answer == Answer::kNo;
    case Buttons::kOkCancel:
      return answer == Answer::kOk || answer == Answer::kCancel;
    case Buttons::kNoOk:
      return answer == Answer::kNo || answer == Answer::kOk;
    case Buttons::kYesNoCancel:
      return answer == Answer::kYes || answer == Answer::kNo || answer == Answer::kCancel;
  }
  return false;
}

// The answer of the batch form: the affirmative or the other button offered.
Answer DefaultAnswer(Buttons buttons, bool affirmative) {
  switch (buttons) {
    case Buttons::kYesNo:
      return affirmative ? Answer::kYes : Answer::kNo;
    case Buttons::kOkCancel:
      return affirmative ? Answer::kOk : Answer::kCancel;
    case Buttons::kNoOk:
      return affirmative ? Answer::kOk : Answer::kNo;
    case Buttons::kNoYes:
      // The preset of this question is No, and the batch form keeps to it even when affirmative is
      // true.
      return Answer::kNo;
    case Buttons::kYesNoCancel:
      // The non-affirmative choice here is Cancel, not No: with three buttons, No is a decision of
      // its own.
      return affirmative ? Answer::kYes : Answer::kCancel;
  }
  return Answer::kNo;
}

}  // namespace

void QtMessages::Inform(const std::string& caption, const std::string& text) {
  QMessageBox::information(nullptr, Q(caption), Q(text));
}
void QtMessages::Warn(const std::string& caption, const std::string& text) {
  QMessageBox::warning(nullptr, Q(caption), Q(text));
}
void QtMessages::Error(const std::string& caption, const std::string& text) {
  QMessageBox::critical(nullptr, Q(caption), Q(text));
}
// Each branch maps Qt's buttons to Answer and lets the last alternative catch every result not
// tested for, so the caller only gets an answer that the question offers.
Answer QtMessages::Confirm(const std::string& caption, const std::string& text, Buttons buttons) {
  if (buttons == Buttons::kYesNo || buttons == Buttons::kNoYes) {
    // The preset is the button that Enter presses; it is all that separates kNoYes from kYesNo
    // here.
    const QMessageBox::StandardButton preset =
        buttons == Buttons::kNoYes ? QMessageBox::No : QMessageBox::Yes;
    auto r = QMessageBox::question(nullptr, Q(caption), Q(text), QMessageBox::Yes | QMessageBox::No, preset);
    return r == QMessageBox::Yes ? Answer::kYes : Answer::kNo;
  }
  if (buttons == Buttons::kYesNoCancel) {
    auto r = QMessageBox::question(nullptr, Q(caption), Q(text),
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    return r == QMessageBox::Yes ? Answer::kYes : r == QMessageBox::No ? Answer::kNo : Answer::kCancel;
  }
  if (buttons == Buttons::kNoOk) {
    // Uses the information box, not the question box, with OK preset.
    auto r = QMessageBox::information(nullptr, Q(caption), Q(text), QMessageBox::No | QMessageBox::Ok,
                                      QMessageBox::Ok);
    return r == QMessageBox::Ok ? Answer::kOk : Answer::kNo;
  }
  // Only kOkCancel is left at this point. No preset is passed, so Qt picks the default button.
  auto r = QMessageBox::question(nullptr, Q(caption), Q(text), QMessageBox::Ok | QMessageBox::Cancel);
  return r == QMessageBox::Ok ? Answer::kOk : Answer::kCancel;
}

void ScriptedMessages::Inform(const std::string& caption, const std::string& text) {
  Record(MessageKind::kInform, caption, text);
}
void ScriptedMessages::Warn(const std::string& caption, const std::string& text) {
  Record(MessageKind::kWarn, caption, text);
}
void ScriptedMessages::Error(const std::string& caption, const std::string& text) {
  Record(MessageKind::kError, caption, text);
}
// The question is recorded before an answer is sought, so it appears in Texts() even when the call
// ends in an exception.
Answer ScriptedMessages::Confirm(const std::string& caption, const std::string& text, Buttons buttons) {
  Record(MessageKind::kConfirm, caption, text);
  // An empty queue is left to Unscripted: the scripted form throws there, while the batch form has
  // its own version that picks a default.
  if (answers_.empty()) return Unscripted(text, buttons);
  Answer answer = answers_.front();
  // Taken off the queue before the check, so an answer that does not fit is used up and the next
  // question gets the one after it.
  answers_.pop_front();
  // A kYes queued for a kOkCancel question throws here, which exposes a script that is out of step
  // with the questions asked.
  if (!Offers(buttons, answer))
    throw ScriptError("scripted answer does not fit the buttons of the question: " + text);
  return answer;
}

std::vector<std::string> ScriptedMessages::Texts() const {
  std::vector<std::string> texts;
  for (const auto& r : records_) texts.push_back(r.text);
  return texts;
}

void ScriptedMessages::Record(MessageKind kind, const std::string& caption, const std::string& text) {
  records_.push_back({kind, caption, text});
}

Answer ScriptedMessages::Unscripted(const std::string& text, Buttons) {
  throw ScriptError("unexpected question (no scripted answer): " + text);
}

// A null stream means stderr. The stream is not owned and must live as long as this object.
BatchMessages::BatchMessages(bool affirmative_default, std::ostream* out)
    : affirmative_default_(affirmative_default), out_(out ? out : &std::cerr) {}

void BatchMessages::Record(MessageKind kind, const std::string& caption, const std::string& text) {
  // The base version stores the message first, so Texts() works for a batch run as it does for a
  // scripted one; the printed line comes on top.
  ScriptedMessages::Record(kind, caption, text);
  *out_ << KindName(kind) << " [" << caption << "]: " << text << '\n';
}

// The answer follows from the buttons and the default set at construction: for kYesNo, true gives
// Yes and false gives No.
Answer BatchMessages::Unscripted(const std::string& text, Buttons buttons) {
  Answer answer = DefaultAnswer(buttons, affirmative_default_);
  // Indexed by the numeric value of Answer, so the names must stay in the order of its
  // enumerators, and a new enumerator needs a name here or the lookup runs past the end.
  static const char* const kNames[] = {"Yes", "No", "OK", "Cancel"};
  *out_ << "  answered " << kNames[static_cast<int>(answer)] << " to: " << text << '\n';
  return answer;
}

}  // namespace ui
