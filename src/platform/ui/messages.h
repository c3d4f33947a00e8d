// Message boxes: every message the system shows goes through MessageService.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/ui/service.h"

namespace ui {

enum class MessageKind { kInform, kWarn, kError, kConfirm };
// kNoOk: an information box offering No and OK ("Save Record ? "). kNoYes: Yes and No with No the
// default button, for a question whose Yes must not be given by a stray Enter (exporting a journal that
// does not balance); batch runs answer it No.
enum class Buttons { kYesNo, kOkCancel, kNoOk, kNoYes, kYesNoCancel };
enum class Answer { kYes, kNo, kOk, kCancel };

// True for Yes and OK.
inline bool IsAffirmative(Answer a) { return a == Answer::kYes || a == Answer::kOk; }

class MessageService {
 public:
  virtual ~MessageService() = default;
  virtual void Inform(const std::string& caption, const std::string& text) = 0;
  virtual void Warn(const std::string& caption, const std::string& text) = 0;
  virtual void Error(const std::string& caption, const std::string& text) = 0;
  // Asks a question; the answer is one of the two buttons offered.
  virtual Answer Confirm(const std::string& caption, const std::string& text, Buttons buttons) = 0;
};

// The current message service (the Qt form unless another was set).
MessageService& Messages();
// Sets the current message service (nullptr: the Qt form); returns the previous one.
MessageService* SetCurrent(MessageService* service);

// Shows QMessageBox.
class QtMessages : public MessageService {
 public:
  void Inform(const std::string& caption, const std::string& text) override;
  void Warn(const std::string& caption, const std::string& text) override;
  void Error(const std::string& caption, const std::string& text) override;
  Answer Confirm(const std::string& caption, const std::string& text, Buttons buttons) override;
};

struct MessageRecord {
  MessageKind kind;
  std::string caption;
  std::string text;
  bool operator==(const MessageRecord&) const = default;
};

// Records every message in order and answers questions from a queue the test fills. A question with
// no queued answer, or with a queued answer that is not one of its buttons, throws ScriptError.
class ScriptedMessages : public MessageService {
 public:
  void Inform(const std::string& caption, const std::string& text) override;
  void Warn(const std::string& caption, const std::string& text) override;
  void Error(const std::string& caption, const std::string& text) override;
  Answer Confirm(const std::string& caption, const std::string& text, Buttons buttons) override;

  void QueueAnswer(Answer answer) { answers_.push_back(answer); }
  size_t PendingAnswers() const { return answers_.size(); }
  const std::vector<MessageRecord>& Records() const { return records_; }
  // The texts alone, in order, for compact assertions.
  std::vector<std::string> Texts() const;
  void Clear() { records_.clear(); }

 protected:
  virtual void Record(MessageKind kind, const std::string& caption, const std::string& text);
  // Called when the queue is empty; the scripted form fails here.
  virtual Answer Unscripted(const std::string& text, Buttons buttons);

 private:
  std::vector<MessageRecord> records_;
  std::deque<Answer> answers_;
};

// For batch runs: questions without a queued answer get the default (Yes/OK or No/Cancel; always No for
// kNoYes), and every message is also written to a stream (stderr by default) so nothing is hidden.
class BatchMessages : public ScriptedMessages {
 public:
  explicit BatchMessages(bool affirmative_default, std::ostream* out = nullptr);

 protected:
  void Record(MessageKind kind, const std::string& caption, const std::string& text) override;
  Answer Unscripted(const std::string& text, Buttons buttons) override;

 private:
  bool affirmative_default_;
  std::ostream* out_;
};

const char* KindName(MessageKind kind);

}  // namespace ui
