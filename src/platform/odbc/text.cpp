// Text helpers shared by the connection-string, statement and conversion code.
#include "platform/odbc/text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace odbc::detail {

// Compares, folds and trims text, and parses numbers strictly. Both parsers trim, drop one leading
// plus and then require from_chars to use up the whole rest, so "12x" gives nullopt. Case folding
// goes byte by byte through toupper.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: a negative char passed to toupper is undefined behaviour.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Returns a view into the caller's text, which must outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

namespace {

// from_chars takes no '+'; a sign after the '+' would be a second sign.
std::string_view WithoutPlus(std::string_view t) {
  // "+5" becomes "5", while "+-5" keeps its plus and is then refused.
  if (t.size() > 1 && t.front() == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
  return t;
}

}  // namespace

std::optional<int64_t> ParseInt(std::string_view text) {
  std::string_view t = WithoutPlus(Trim(text));
  int64_t n = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), n);
  // A number beyond 64 bits sets ec and also gives nullopt.
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return n;
}

std::optional<double> ParseDouble(std::string_view text) {
  std::string_view t = WithoutPlus(Trim(text));
  double d = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), d);
  // from_chars accepts "inf" and "nan", so finiteness is tested separately.
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(d))
    return std::nullopt;
  return d;
}

}  // namespace odbc::detail
