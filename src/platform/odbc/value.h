// A typed value bound to a statement parameter or read from a result column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/sys/currency.h"
#include "platform/sys/date.h"

namespace odbc {

struct Null {};

// NULL, text (UTF-8), integer, double, money, date or timestamp.
class Value {
 public:
  using Storage = std::variant<Null, std::string, int64_t, double, sys::Currency, sys::Date, sys::DateTime>;

  Value() = default;
  Value(Null) {}
  Value(std::string text) : v_(std::move(text)) {}
  Value(std::string_view text) : v_(std::string(text)) {}
  Value(const char* text) : v_(std::string(text)) {}
  Value(int number) : v_(int64_t{number}) {}
  Value(int64_t number) : v_(number) {}
  Value(double number) : v_(number) {}
  Value(sys::Currency amount) : v_(amount) {}
  Value(sys::Date date) : v_(date) {}
  Value(sys::DateTime stamp) : v_(stamp) {}

  bool IsNull() const { return std::holds_alternative<Null>(v_); }
  template <typename T>
  bool Is() const {
    return std::holds_alternative<T>(v_);
  }
  template <typename T>
  const T& As() const {
    return std::get<T>(v_);
  }
  const Storage& storage() const { return v_; }

  // Plain text of the value: texts as they are, numbers in C-locale digits, money with four
  // decimals, dates 'YYYY-MM-DD', timestamps 'YYYY-MM-DD HH:MM:SS'; NULL is empty.
  std::string ToText() const;

  bool operator==(const Value&) const;

 private:
  Storage v_;
};

}  // namespace odbc
