// GLPARA counters read and raised in one step.
#include "glexport/param_counter.h"

#include <charconv>
#include <limits>

#include "frame/strings.h"
#include "platform/db/query.h"
#include "platform/sys/date.h"
#include "platform/ui/messages.h"
#include "platform/sys/format.h"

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

struct CounterRead {
  std::string text;
  std::optional<int64_t> number;  // set when the text was a whole number and the row was raised
};

// Reads the row and, when it holds a whole number, raises it, under one lock.
std::optional<CounterRead> ReadAndRaise(db::Connection& connection, std::string_view code,
                                        std::string_view key) {
  db::Transaction transaction(connection);
  db::Query query(connection);
  query.SetSql("SELECT PARAMETER FROM GLPARA WHERE CODE=:CODE AND \"KEY\"=:KEY");
  query.SetParam("CODE", db::Value(code));
  query.SetParam("KEY", db::Value(key));
  query.Open();
  if (query.IsEmpty()) return std::nullopt;
  CounterRead read{query.FieldByName("PARAMETER").AsString(), std::nullopt};
  query.Close();
  read.number = WholeNumber(read.text);
  if (read.number) {
    query.SetSql("UPDATE GLPARA SET PARAMETER=:NEXT WHERE CODE=:CODE AND \"KEY\"=:KEY");
    query.SetParam("NEXT", db::Value(std::to_string(*read.number + 1)));
    query.ExecSQL();
    transaction.Commit();
  }
  return read;
}

}  // namespace

std::optional<int64_t> RaiseParamCounter(db::Connection& connection, std::string_view code,
                                         std::string_view key) {
  const std::optional<CounterRead> read = ReadAndRaise(connection, code, key);
  if (!read) return std::nullopt;
  if (!read->number) throw sys::ConvertError("'" + sys::CutForMessage(read->text) + "' is not a valid integer value");
  return read->number;
}

std::optional<std::string> TakeParamCounter(db::Connection& connection, std::string_view code,
                                            std::string_view key) {
  const std::optional<CounterRead> read = ReadAndRaise(connection, code, key);
  if (!read) return std::nullopt;
  // Told once the lock is released: the box may stay open for a while.
  if (!read->number)
    ui::Messages().Error("Error", "The counter " + std::string(key) + " of " + std::string(code) +
                                      " in GLPARA is not a whole number: \"" + read->text +
                                      "\". It was not raised.");
  return read->text;
}

}  // namespace glexport
