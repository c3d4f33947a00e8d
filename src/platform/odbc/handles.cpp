// The shared ODBC environment and diagnostics collection.
#include "platform/odbc/handles.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

#include "platform/odbc/connection_string.h"

namespace odbc::detail {

void EnsureUtf8CharacterType() {
  // Drivers convert between their wide and narrow texts with the C library's character type, and
  // psqlODBC takes it from the environment again at connect; our texts are UTF-8, so under a "C" or
  // "POSIX" locale (an account without LANG) every non-ASCII text failed with "Could not convert from
  // wide characters to the current locale".
  const auto utf8 = [] {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  };
  if (utf8()) return;
  // LC_ALL overrides LC_CTYPE, so when it is set it must be changed itself. The environment is
  // changed, not just the current locale, because a driver may read it again.
  const char* all = std::getenv("LC_ALL");
  setenv(all != nullptr && *all != '\0' ? "LC_ALL" : "LC_CTYPE", "C.UTF-8", 1);
  // The empty name makes the C library take the value just put into the environment. Both changes
  // apply to the whole process.
  std::setlocale(LC_CTYPE, "");
}

SQLHENV Environment() {
  // The static initializer runs once, even with several threads, and all connections share the
  // handle. If it throws, the next call tries again.
  static SQLHENV env = [] {
    SQLHENV h = SQL_NULL_HENV;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h);
    if (!SQL_SUCCEEDED(rc))
      throw Error("start ODBC", "the ODBC driver manager could not make an environment");
    // The version must be declared before a connection handle can be allocated from this
    // environment.
    rc = SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Check(rc, SQL_HANDLE_ENV, h, "start ODBC", {});
    return h;
  }();
  return env;
}

// The first pass hides values by their key; the second hides the secret itself wherever else it
// appears, for instance when a driver quotes it without PWD=.
std::string Mask(std::string_view text, const std::string& secret) {
  std::string out = MaskPasswords(text);
  if (secret.empty()) return out;
  // The search resumes after the three asterisks just written; otherwise a secret of "*" would be
  // found in its own mask forever.
  for (size_t pos = out.find(secret); pos != std::string::npos; pos = out.find(secret, pos + 3))
    out.replace(pos, secret.size(), "***");
  return out;
}

std::vector<DiagRecord> Diagnostics(SQLSMALLINT handle_type, SQLHANDLE handle, const std::string& secret) {
  std::vector<DiagRecord> records;
  // ODBC numbers the records from 1. The loop ends at the first number without a record, and the
  // limit stops it after 99 with a driver that never reports an end.
  for (SQLSMALLINT i = 1; i < 100; ++i) {
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::string message(1024, '\0');
    SQLRETURN rc =
        SQLGetDiagRec(handle_type, handle, i, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                      static_cast<SQLSMALLINT>(message.size()), &length);
    // The message did not fit. length excludes the closing null, so the second call for the same
    // record gets one byte more.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      message.assign(static_cast<size_t>(length) + 1, '\0');
      rc = SQLGetDiagRec(handle_type, handle, i, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                         static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    message.resize(std::min<size_t>(static_cast<size_t>(length), message.size()));
    // Cuts at the first null, in case the driver reported a length beyond the real end of the
    // text.
    message.resize(message.find('\0') == std::string::npos ? message.size() : message.find('\0'));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
      message.pop_back();
    records.push_back(
        {reinterpret_cast<const char*>(state), static_cast<int>(native), Mask(message, secret)});
  }
  return records;
}

void Check(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle, const std::string& action,
           const std::string& secret) {
  // SQL_NO_DATA is no failure: under ODBC 3 an UPDATE or DELETE that matches no row returns it.
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
  // An invalid handle has no diagnostics to read, so the text is fixed here.
  if (rc == SQL_INVALID_HANDLE) throw Error(action, "invalid ODBC handle");
  throw Error(Mask(action, secret), Diagnostics(handle_type, handle, secret));
}

// Gives the first line that is not blank, trimmed and cut to 120 characters plus "...": "\n
// SELECT 1\r\nFROM t" yields "SELECT 1". A text of blank lines alone gives an empty string.
std::string FirstLine(std::string_view sql) {
  size_t start = 0;
  while (start < sql.size()) {
    size_t end = sql.find('\n', start);
    std::string_view line = sql.substr(start, end == std::string_view::npos ? sql.npos : end - start);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
      line.remove_suffix(1);
    if (!line.empty()) {
      constexpr size_t kMax = 120;
      return line.size() > kMax ? std::string(line.substr(0, kMax)) + "..." : std::string(line);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::string();
}

}  // namespace odbc::detail
