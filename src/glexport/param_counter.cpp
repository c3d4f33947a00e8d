// GLPARA counters read and raised in one step.
#include "glexport/param_counter.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "frame/strings.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"

namespace glexport {

namespace {

// The whole number the text holds (blanks around it ignored); nullopt for anything else, and for the
// largest number, which cannot be raised.
std::optional<int64_t> WholeNumber(std::string_view text) {
  const std::string trimmed = frame::AllTrim(text);
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  if (first != last && *first == '+') ++first;
  int64_t number = 0;
  const auto [end, ec] = std::from_chars(first, last, number);
  if (first == last || ec != std::errc() || end != last || number == std::numeric_limits<int64_t>::max())
    return std::nullopt;
  return number;
}

}  // namespace

std::optional<std::string> TakeParamCounter(db::Connection& connection, std::string_view code,
                                            std::string_view key) {
  std::string text;
  {
    db::Transaction transaction(connection);
    db::Query query(connection);
    query.SetSql("SELECT PARAMETER FROM GLPARA WHERE CODE=:CODE AND \"KEY\"=:KEY");
    query.SetParam("CODE", db::Value(code));
    query.SetParam("KEY", db::Value(key));
    query.Open();
    if (query.IsEmpty()) return std::nullopt;
    text = query.FieldByName("PARAMETER").AsString();
    query.Close();
    if (const std::optional<int64_t> number = WholeNumber(text)) {
      query.SetSql("UPDATE GLPARA SET PARAMETER=:NEXT WHERE CODE=:CODE AND \"KEY\"=:KEY");
      query.SetParam("NEXT", db::Value(std::to_string(*number + 1)));
      query.ExecSQL();
      transaction.Commit();
      return text;
    }
  }
  // Told once the lock is released: the box may stay open for a while.
  ui::Messages().Error("Error", "The counter " + std::string(key) + " of " + std::string(code) +
                                    " in GLPARA is not a whole number: \"" + text + "\". It was not raised.");
  return text;
}

}  // namespace glexport
