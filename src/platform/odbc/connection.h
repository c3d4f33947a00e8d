// A connection to an accounting system's database through an ODBC driver.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace odbc {

// User and password given by the caller (from the secrets settings, never from code).
struct Login {
  std::string user;
  std::string password;
};

// Opened by an ODBC connection string without prompting. Autocommit is on until Begin();
// read-committed isolation is asked for where the driver offers it. Every failure raises
// odbc::Error with the driver's diagnostics; no message ever shows the password.
class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A non-empty login user or password replaces UID= / PWD= of the connection string.
  void Connect(std::string_view connection_string, const Login& login = {});
  // Rolls back an open transaction first.
  void Disconnect();
  bool IsConnected() const { return dbc_ != nullptr; }
  // The connection string of the last Connect with every password shown as ***.
  const std::string& Description() const { return description_; }
  bool ReadCommitted() const { return read_committed_; }

  // Explicit transactions. A failed commit is rolled back and raised. A commit after a
  // statement of the transaction failed is refused the same way: some servers would end
  // such a transaction with a silent rollback, which must not pass as a commit.
  void Begin();
  void Commit();
  void Rollback();
  bool InTransaction() const { return in_transaction_; }

  // Runs one statement without parameters; returns the rows it changed (0 when none or unknown).
  int64_t Execute(std::string_view sql);

  // The name in the driver's identifier quotes (as it is when the driver has none).
  std::string QuoteIdentifier(std::string_view name) const;

  // For Statement: the ODBC connection handle, and the secret hidden in its messages.
  void* handle() const { return dbc_; }
  const std::string& secret() const { return password_; }
  void NoteStatementFailure() {
    if (in_transaction_) transaction_failed_ = true;
  }

 private:
  void EndTransaction(bool commit);
  void SetAutocommit(bool on, const char* action);

  void* dbc_ = nullptr;
  std::string description_;
  std::string password_;
  std::string quote_;
  bool read_committed_ = false;
  bool in_transaction_ = false;
  bool transaction_failed_ = false;
};

}  // namespace odbc
