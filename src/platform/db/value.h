// Field and parameter values of the payroll database layer, and the text forms of dates.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/sys/currency.h"
#include "platform/sys/date.h"

namespace db {

// Every failure of the layer: the engine's text, or a message naming what was wrong.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A statement that names a column its table lacks (a client's optional column the database does not
// carry): the table and the column, never the statement.
class MissingColumnError : public Error {
 public:
  MissingColumnError(std::string table, std::string column)
      : Error("The table " + table + " of the database has no column " + column + ", which this run needs."),
        table_(std::move(table)),
        column_(std::move(column)) {}
  const std::string& Table() const { return table_; }
  const std::string& Column() const { return column_; }

 private:
  std::string table_;
  std::string column_;
};

// Another connection holds the write lock past the busy timeout: said in the user's words, with the
// table the statement wanted, never the engine's text or the SQL.
class BusyError : public Error {
 public:
  explicit BusyError(std::string table)
      : Error("The payroll database is busy (another user is writing); try again." +
              (table.empty() ? std::string() : " Table: " + table)),
        table_(std::move(table)) {}
  const std::string& Table() const { return table_; }

 private:
  std::string table_;
};

// How a connection writes dates where they become text (AsString of a date, a date put into a
// text column) and which text it accepts back besides ISO 'YYYY-MM-DD'.
enum class DateFormat { kDdMmCcyy, kMmDdCcyy, kCcyyMmDd };

// "DD/MM/CCYY", "MM/DD/CCYY" or "CCYY-MM-DD" (case-insensitive); Error for any other text.
DateFormat ParseDateFormat(std::string_view text);
std::string DateFormatName(DateFormat format);
std::string FormatDate(sys::Date date, DateFormat format);
// The format as a sys::FormatDateTime picture ("dd/mm/yyyy", "mm/dd/yyyy", "yyyy-mm-dd"), for text made
// outside the layer (a workbook cell) that is to go back into a date field.
std::string DatePicture(DateFormat format);
// Accepts the format's own text or ISO; nullopt when neither gives a valid date.
std::optional<sys::Date> ParseDate(std::string_view text, DateFormat format);

// A typed value: what a field holds when read, and what a caller writes into a field, binds to a
// parameter or seeks with. The getters convert the way the business code reads fields; a text
// that is not a number read as a number raises Error, it never becomes 0.
class Value {
 public:
  enum class Type { kNull, kText, kInteger, kFloat, kCurrency, kDate, kDateTime, kBoolean };

  Value() = default;
  Value(std::string text) : v_(std::move(text)) {}
  Value(std::string_view text) : v_(std::string(text)) {}
  Value(const char* text) : v_(std::string(text)) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T number)
      : v_(static_cast<int64_t>(number)) {}
  Value(double number) : v_(number) {}
  Value(sys::Currency money) : v_(money) {}
  Value(sys::Date date) : v_(date) {}
  Value(sys::DateTime stamp) : v_(stamp) {}
  Value(std::optional<sys::Date> date) {
    if (date) v_ = *date;
  }
  Value(bool flag) : v_(flag) {}
  static Value Null() { return Value(); }

  Type type() const { return static_cast<Type>(v_.index()); }
  // The text of a text value, nullptr for any other.
  const std::string* TextIf() const { return std::get_if<std::string>(&v_); }
  bool IsNull() const { return type() == Type::kNull; }

  // Dates as text in the format of the connection the value came from (DD/MM/CCYY otherwise).
  std::string AsString() const;
  int64_t AsInteger() const;
  sys::Currency AsCurrency() const;
  double AsFloat() const;
  // nullopt for NULL and for an empty text.
  std::optional<sys::Date> AsDate() const;
  std::optional<sys::DateTime> AsDateTime() const;
  bool AsBoolean() const;

  DateFormat date_format() const { return format_; }
  Value& set_date_format(DateFormat format) {
    format_ = format;
    return *this;
  }

  // Same type and same content (a test and debugging aid; not SQL comparison).
  bool operator==(const Value& other) const { return v_ == other.v_; }

 private:
  std::variant<std::monostate, std::string, int64_t, double, sys::Currency, sys::Date, sys::DateTime, bool>
      v_;
  DateFormat format_ = DateFormat::kDdMmCcyy;
};

// Text helpers shared by the layer.
std::string RightTrim(std::string_view text);
// At most width characters (UTF-8 aware), then right-trimmed; width 0 keeps the whole text.
std::string CutToWidth(std::string_view text, int width);
std::string ToUpper(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace db
