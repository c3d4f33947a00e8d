// ODBC connections: connect without prompting, transactions, identifier quoting.
#include "platform/odbc/connection.h"

#include "platform/odbc/connection_string.h"
#include "platform/odbc/handles.h"
#include "platform/odbc/statement.h"

namespace odbc {
namespace {

constexpr SQLULEN kLoginTimeoutSeconds = 30;

SQLHDBC Dbc(void* h) { return static_cast<SQLHDBC>(h); }

}  // namespace

Connection::~Connection() {
  try {
    Disconnect();
  } catch (...) {
    // A destructor cannot report; the server rolls back what was not committed.
  }
}

// Any earlier connection is closed first. The password is stored before the first driver call,
// because the diagnostics of a failed call are masked with it.
void Connection::Connect(std::string_view connection_string, const Login& login) {
  Disconnect();
  ConnectionString cs = ConnectionString::Parse(connection_string);
  if (!login.user.empty()) cs.Set("UID", login.user);
  if (!login.password.empty()) cs.Set("PWD", login.password);
  // A password that came inside the connection string is remembered too, so it is hidden in
  // messages just like one from the login.
  password_ = login.password.empty() ? cs.Get("PWD").value_or("") : login.password;
  const std::string full = cs.ToString();
  // full holds the password in clear and goes only to the driver; the error texts use this masked
  // form.
  description_ = detail::Mask(full, password_);
  const std::string action = "connect (" + description_ + ")";

  // Must come before the connect, because the driver may take its character type from the
  // environment at that moment.
  detail::EnsureUtf8CharacterType();
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHENV env = detail::Environment();
  detail::Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, action, password_);
  // Integer attributes travel in the pointer argument itself, not by address. The login timeout
  // counts only when set before connecting; the result is ignored, so a driver without this
  // attribute can still connect.
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
  SQLSMALLINT out_length = 0;
  SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(full.c_str())),
                                  SQL_NTS, nullptr, 0, &out_length, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    // The records belong to the handle and are masked with password_, so they are fetched before
    // the handle is freed and the password cleared.
    auto records = detail::Diagnostics(SQL_HANDLE_DBC, dbc, password_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    password_.clear();
    throw Error(action, std::move(records));
  }
  // From here on Disconnect owns the handle, so a failure in the set-up below can be undone by
  // calling it.
  dbc_ = dbc;
  try {
    SetAutocommit(true, "connect");
    SQLUINTEGER options = 0;
    // The option is a bit mask of the levels the driver offers. Without the read-committed bit the
    // driver's own level stays and read_committed_ remains false.
    if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_TXN_ISOLATION_OPTION, &options, sizeof options, nullptr)) &&
        (options & SQL_TXN_READ_COMMITTED) != 0) {
      detail::Check(
          SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_TXN_READ_COMMITTED)), 0),
          SQL_HANDLE_DBC, dbc, "set read-committed isolation", password_);
      read_committed_ = true;
    }
    char quote[8] = {};
    SQLSMALLINT length = 0;
    // By the ODBC standard a single blank means that the driver has no identifier quotes; quote_
    // then stays empty and QuoteIdentifier returns names unchanged.
    if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)) &&
        quote[0] != ' ')
      quote_ = quote;
  } catch (...) {
    Disconnect();
    throw;
  }
}

void Connection::Disconnect() {
  if (dbc_ == nullptr) return;
  // ODBC refuses to disconnect while a transaction is open, so it is ended first.
  if (in_transaction_) {
    SQLEndTran(SQL_HANDLE_DBC, Dbc(dbc_), SQL_ROLLBACK);
    in_transaction_ = false;
  }
  SQLDisconnect(Dbc(dbc_));
  SQLFreeHandle(SQL_HANDLE_DBC, Dbc(dbc_));
  dbc_ = nullptr;
  password_.clear();
  quote_.clear();
  read_committed_ = false;
  transaction_failed_ = false;
}

void Connection::SetAutocommit(bool on, const char* action) {
  detail::Check(SQLSetConnectAttr(Dbc(dbc_), SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
                                  SQL_IS_UINTEGER),
                SQL_HANDLE_DBC, dbc_, action, password_);
}

void Connection::Begin() {
  if (dbc_ == nullptr) throw Error("begin transaction", "not connected");
  if (in_transaction_) throw Error("begin transaction", "a transaction is already open");
  SQLUSMALLINT capable = SQL_TC_NONE;
  // capable starts as SQL_TC_NONE, so a driver that cannot answer counts as one without
  // transactions.
  SQLGetInfo(Dbc(dbc_), SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr);
  if (capable == SQL_TC_NONE) throw Error("begin transaction", "the driver does not support transactions");
  // ODBC has no call to begin a transaction: with autocommit off, the next statement starts one.
  // The flag is set only after this succeeds.
  SetAutocommit(false, "begin transaction");
  in_transaction_ = true;
  transaction_failed_ = false;
}

// Failures are collected rather than thrown at once, so that the flags are reset and autocommit is
// asked for again before the error is raised.
void Connection::EndTransaction(bool commit) {
  const char* action = commit ? "commit" : "rollback";
  if (!in_transaction_) throw Error(action, "no transaction is open");
  std::vector<DiagRecord> failure;
  if (commit && transaction_failed_) {
    failure.push_back({"", 0, "a statement of the transaction failed; the transaction was rolled back"});
  } else {
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, Dbc(dbc_), commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) failure = detail::Diagnostics(SQL_HANDLE_DBC, dbc_, password_);
    // An empty list means success further down, so a failed call without diagnostics needs a
    // record of its own.
    if (failure.empty() && !SQL_SUCCEEDED(rc)) failure.push_back({"", 0, "the driver reported a failure"});
  }
  // Covers both the refused commit, where nothing has been sent yet, and the one that the driver
  // rejected.
  if (!failure.empty() && commit) SQLEndTran(SQL_HANDLE_DBC, Dbc(dbc_), SQL_ROLLBACK);
  in_transaction_ = false;
  transaction_failed_ = false;
  SetAutocommit(true, action);
  if (!failure.empty()) throw Error(commit ? "commit (rolled back)" : action, std::move(failure));
}

void Connection::Commit() { EndTransaction(true); }

void Connection::Rollback() { EndTransaction(false); }

int64_t Connection::Execute(std::string_view sql) {
  Statement statement(*this);
  statement.Prepare(sql);
  statement.Execute();
  return statement.RowsAffected();
}

std::string Connection::QuoteIdentifier(std::string_view name) const {
  if (quote_.empty()) return std::string(name);
  std::string out = quote_;
  for (char c : name) {
    out += c;
    // A quote character inside the name is doubled so that it does not end the identifier: with
    // the quote ", the name a"b becomes "a""b".
    if (std::string_view(quote_) == std::string_view(&c, 1)) out += c;
  }
  return out + quote_;
}

}  // namespace odbc
