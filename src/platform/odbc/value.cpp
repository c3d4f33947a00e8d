// Text form and comparison of bound and fetched values.
#include "platform/odbc/value.h"

#include <charconv>

namespace odbc {
namespace {

// Turns a Value into text and compares two of them by visiting the variant. Overload joins one
// lambda per held type into a single visitor for ToText.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};

}  // namespace

std::string Value::ToText() const {
  return std::visit(
      Overload{[](const Null&) { return std::string(); }, [](const std::string& s) { return s; },
               [](int64_t n) { return std::to_string(n); },
               [](double d) {
                 // to_chars writes the shortest digits that read back as the same double, at most
                 // 24 characters, whatever the locale.
                 char buf[32];
                 auto r = std::to_chars(buf, buf + sizeof buf, d);
                 return std::string(buf, r.ptr);
               },
               [](sys::Currency c) { return c.ToPlainString(); }, [](sys::Date d) { return d.ToIso(); },
               [](const sys::DateTime& t) { return t.ToIso(); }},
      v_);
}

bool Value::operator==(const Value& o) const {
  // Different types are never equal: integer 1 differs from double 1.0.
  if (v_.index() != o.v_.index()) return false;
  if (IsNull()) return true;
  return std::visit(
      [&](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, Null>) {
          return true;
        } else {
          // The indexes already match, so std::get cannot throw.
          return a == std::get<T>(o.v_);
        }
      },
      v_);
}

}  // namespace odbc
