// Parameter values read as numbers.
#include "payroll/param_values.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "payroll/errors.h"

namespace payroll {

// Converts parameter text to numbers strictly: the C parser must consume the whole text, trailing
// blanks aside, or BuildError is thrown.
double ParamNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double number = std::strtod(begin, &end);
  while (end && (*end == ' ')) ++end;
  // "12 " passes; "12x" stops at the x and throws.
  if (text.empty() || end == begin || (end && *end != '\0') || errno == ERANGE) {
    throw BuildError("'" + text + "' is not a valid floating point value");
  }
  return number;
}

int32_t ParamInteger(const std::string& text) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an older ERANGE would reject a good
  // value.
  errno = 0;
  const long long number = std::strtoll(begin, &end, 10);
  while (end != nullptr && *end == ' ') ++end;
  // 2147483648 fits long long but not int32_t, so it must be refused before the cast.
  if (end == begin || *end != '\0' || errno == ERANGE || number > std::numeric_limits<int32_t>::max() ||
      number < std::numeric_limits<int32_t>::min()) {
    throw BuildError("'" + text + "' is not a valid integer value");
  }
  return static_cast<int32_t>(number);
}

}  // namespace payroll
