// Display text of report values.
#include "platform/report/format.h"

#include "platform/sys/format.h"

namespace report {

// Turns a report value into display text, choosing the conversion by the type the variant holds.
// Only dates get a default picture here; an empty number or money picture is passed on as it is.
std::string FormatValue(const Value& value, const std::string& picture) {
  struct Visitor {
    const std::string& picture;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(double d) const { return sys::FormatFloat(picture, d); }
    std::string operator()(sys::Currency c) const { return sys::FormatCurrency(picture, c); }
    std::string operator()(sys::Date d) const {
      return sys::FormatDateTime(picture.empty() ? "dd/mm/yyyy" : picture, d);
    }
  };
  return std::visit(Visitor{picture}, value);
}

}  // namespace report
