// Failures of accounting-system connections: the driver's diagnostics and what was being done.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace odbc {

// One diagnostic record of the driver or the driver manager.
struct DiagRecord {
  std::string sqlstate;  // five characters, e.g. "08001"
  int native_error = 0;
  std::string message;
};

// Raised by every call of this layer that fails. what() is the text shown to the user:
// the action ("connect (DSN=QIDB;UID=x;PWD=***)", "prepare: INSERT INTO ...") followed by
// each diagnostic record as "[SQLSTATE] message" on its own line. Passwords never appear in it.
class Error : public std::runtime_error {
 public:
  Error(std::string action, std::vector<DiagRecord> records);
  // An error of this layer itself (no driver diagnostics), e.g. an unbound parameter.
  Error(std::string action, std::string message);

  const std::string& action() const { return action_; }
  const std::vector<DiagRecord>& records() const { return records_; }
  // SQLSTATE of the first record; empty when the driver gave none.
  std::string sqlstate() const;

 private:
  std::string action_;
  std::vector<DiagRecord> records_;
};

}  // namespace odbc
