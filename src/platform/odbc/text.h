// Inside the layer only: the small text helpers its parsers share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace odbc::detail {

bool EqualNoCase(std::string_view a, std::string_view b);
std::string Upper(std::string_view s);
// Without leading and trailing white space.
std::string_view Trim(std::string_view s);
// A whole number in C-locale digits, optional sign, blanks around allowed; nullopt otherwise.
std::optional<int64_t> ParseInt(std::string_view text);
// A finite number in C-locale form (exponent allowed), blanks around allowed; nullopt otherwise.
std::optional<double> ParseDouble(std::string_view text);

}  // namespace odbc::detail
