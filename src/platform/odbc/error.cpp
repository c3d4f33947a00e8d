// Builds the user-visible text of an accounting-system connection failure.
#include "platform/odbc/error.h"

#include <utility>

namespace odbc {
namespace {

// A single record follows the action on the same line, as in "connect: [08001] text"; with
// several, each starts a new line. Records made by this layer have no SQLSTATE and get no
// brackets.
std::string Compose(const std::string& action, const std::vector<DiagRecord>& records) {
  std::string text = action;
  if (records.empty()) return text + ": the driver reported no details";
  text += ':';
  for (const auto& r : records) {
    text += records.size() > 1 ? "\n" : " ";
    if (!r.sqlstate.empty()) text += "[" + r.sqlstate + "] ";
    text += r.message;
  }
  return text;
}

}  // namespace

// The base class is initialized first, so Compose reads both arguments before they are moved into
// the members.
Error::Error(std::string action, std::vector<DiagRecord> records)
    : std::runtime_error(Compose(action, records)),
      action_(std::move(action)),
      records_(std::move(records)) {}

Error::Error(std::string action, std::string message)
    : std::runtime_error(action + ": " + message), action_(std::move(action)) {
  // Stored as a record too, so records() is not empty for errors of this layer.
  records_.push_back({"", 0, std::move(message)});
}

std::string Error::sqlstate() const { return records_.empty() ? std::string() : records_.front().sqlstate; }

}  // namespace odbc
