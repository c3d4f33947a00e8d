// Display formats of report values.
#include "platform/report/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace report {

std::string FormatAmount(sys::Currency amount, const std::string& picture) {
  size_t point = picture.find('.');
  std::string whole_part = picture.substr(0, point);
  std::string frac_part = point == std::string::npos ? "" : picture.substr(point + 1);
  int required = 0, optional = 0;
  for (char c : frac_part) {
    if (c == '0')
      ++required;
    else if (c == '#')
      ++optional;
  }
  if (picture.empty()) optional = 4;
  int decimals = std::min(required + optional, 4);
  int min_whole = 0;
  for (char c : whole_part)
    if (c == '0') ++min_whole;
  bool separators = whole_part.find(',') != std::string::npos;

  // Round |raw| ten-thousandths to `decimals` places, halves away from zero, in integers.
  const bool negative = amount.IsNegative();
  uint64_t raw = negative ? 0 - static_cast<uint64_t>(amount.Raw()) : static_cast<uint64_t>(amount.Raw());
  uint64_t unit = 1;
  for (int i = decimals; i < 4; ++i) unit *= 10;
  uint64_t scaled = (raw + unit / 2) / unit;
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  uint64_t whole = scaled / scale;
  uint64_t frac = scaled % scale;

  std::string digits = std::to_string(whole);
  if (whole == 0 && min_whole == 0) digits.clear();
  while (static_cast<int>(digits.size()) < min_whole) digits.insert(digits.begin(), '0');
  if (separators)
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(digits.begin() + i, ',');

  std::string fraction;
  if (decimals > 0) {
    fraction = std::to_string(frac);
    fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
    while (static_cast<int>(fraction.size()) > required && fraction.back() == '0') fraction.pop_back();
  }
  std::string text = digits;
  if (!fraction.empty()) text += "." + fraction;
  if (text.empty()) text = "0";
  if (negative && scaled != 0) text.insert(text.begin(), '-');
  return text;
}

std::string FormatDateTime(const sys::DateTime& when, const std::string& picture) {
  const auto ymd = when.date().Ymd();
  std::string out;
  char buf[16];
  for (size_t i = 0; i < picture.size();) {
    auto starts = [&](const char* token) { return picture.compare(i, std::strlen(token), token) == 0; };
    auto put = [&](int width, int value, size_t len) {
      std::snprintf(buf, sizeof buf, "%0*d", width, value);
      out += buf;
      i += len;
    };
    if (starts("yyyy"))
      put(4, ymd.year, 4);
    else if (starts("yy"))
      put(2, ymd.year % 100, 2);
    else if (starts("dd"))
      put(2, ymd.day, 2);
    else if (starts("mm"))
      put(2, ymd.month, 2);
    else if (starts("hh"))
      put(2, when.Hour(), 2);
    else if (starts("nn"))
      put(2, when.Minute(), 2);
    else if (starts("ss"))
      put(2, when.Second(), 2);
    else
      out += picture[i++];
  }
  return out;
}

std::string FormatValue(const Value& value, const std::string& picture) {
  struct Visitor {
    const std::string& picture;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(double d) const {
      if (!std::isfinite(d)) return "NAN";
      return FormatAmount(sys::Currency::FromDouble(d), picture);
    }
    std::string operator()(sys::Currency c) const { return FormatAmount(c, picture); }
    std::string operator()(sys::Date d) const {
      return FormatDateTime(sys::DateTime(d), picture.empty() ? "dd/mm/yyyy" : picture);
    }
  };
  return std::visit(Visitor{picture}, value);
}

}  // namespace report
