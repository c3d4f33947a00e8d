#include "glexport/param_counter.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/db/query.h"
#include "platform/sys/date.h"

namespace glexport {

namespace {

int64_t WholeNumber(const std::string& text) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(begin, &end, 10);
  while (end != nullptr && *end == ' ') ++end;
  // The raised value must still be a number.
  if (end == begin || *end != '\0' || errno == ERANGE || n == INT64_MAX)
    throw sys::ConvertError("'" + text + "' is not a valid integer value");
  return n;
}

}  // namespace

std::optional<int64_t> RaiseParamCounter(db::Connection& connection, std::string_view code,
                                         std::string_view key) {
  db::Savepoint work(connection);
  db::Query read(connection);
  read.SetSql("SELECT PARAMETER FROM GLPARA WHERE CODE=:CODE AND \"KEY\"=:KEY");
  read.SetParam("CODE", db::Value(code));
  read.SetParam("KEY", db::Value(key));
  read.Open();
  if (read.Eof()) return std::nullopt;
  const int64_t n = WholeNumber(read.FieldByName("PARAMETER").AsString());
  read.Close();
  db::Query raise(connection);
  raise.SetSql("UPDATE GLPARA SET PARAMETER=:PARAMETER WHERE CODE=:CODE AND \"KEY\"=:KEY");
  raise.SetParam("PARAMETER", db::Value(std::to_string(n + 1)));
  raise.SetParam("CODE", db::Value(code));
  raise.SetParam("KEY", db::Value(key));
  raise.ExecSQL();
  work.Commit();
  return n;
}

}  // namespace glexport
