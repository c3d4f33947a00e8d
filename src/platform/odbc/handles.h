// Inside the layer only: the shared ODBC environment and turning return codes into odbc::Error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "platform/odbc/error.h"

namespace odbc::detail {

// Makes the character type of the process UTF-8 when the locale has none (drivers convert texts by it).
void EnsureUtf8CharacterType();

// One ODBC 3 environment for the process, made on first use.
SQLHENV Environment();

// All diagnostic records of a handle, with passwords (and the literal `secret`) masked.
std::vector<DiagRecord> Diagnostics(SQLSMALLINT handle_type, SQLHANDLE handle, const std::string& secret);

// Throws odbc::Error for SQL_ERROR / SQL_INVALID_HANDLE; success with information passes.
void Check(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle, const std::string& action,
           const std::string& secret);

// Hides the value of every password key and each literal occurrence of `secret`.
std::string Mask(std::string_view text, const std::string& secret);

// The first non-blank line of a statement, shortened, to say which statement failed.
std::string FirstLine(std::string_view sql);

}  // namespace odbc::detail
