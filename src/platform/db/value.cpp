// Conversions of field values between the types the business code reads and writes.
#include "platform/db/value.h"
#include "platform/sys/format.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace db {
namespace {

// Strips spaces and tabs only. A trailing line break stays, so the integer and float parsers below
// refuse such text. All-blank text comes back empty, because the second loop stops at b.
std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

// Being noreturn lets the visitor lambdas end in this call without a return value after it.
[[noreturn]] void NotA(std::string_view what, std::string_view text) {
  throw Error("'" + sys::CutForMessage(text) + "' is not a valid " + std::string(what));
}

// Accepts an optional sign followed by digits and nothing else. "+7" gives 7, while "12.5", a lone
// "-" and blank text give no value, so the caller decides whether that is an error.
std::optional<int64_t> ParseInteger(std::string_view text) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return std::nullopt;
  // strtoll sets errno on overflow but never clears it, so an older ERANGE would make a good
  // number look out of range.
  errno = 0;
  long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return v;
}

std::optional<double> ParseFloat(std::string_view text) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  // strtod on its own would also take "inf", "nan" and hexadecimal such as "0x1F"; this character
  // check keeps them out.
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // The end pointer refuses text that is only partly a number: "1-2" passes the character check
  // but strtod stops after the 1. The finite check refuses overflow such as "1e999".
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3, the negative side being
// mirrored because floor alone would give -2 for -2.5 + 0.5. AsInteger uses it for both floats and
// money, so the two round alike.
int64_t RoundToInteger(long double v) {
  long double r = v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L);
  // The check comes before the cast because casting an out-of-range float to an integer is
  // undefined. NaN needs the isfinite test, since both comparisons are false for it.
  if (!std::isfinite(r) || r > static_cast<long double>(std::numeric_limits<int64_t>::max()) ||
      r < static_cast<long double>(std::numeric_limits<int64_t>::min()))
    throw Error("number out of the integer range");
  return static_cast<int64_t>(r);
}

std::string TwoDigits(int v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3, but not every double
// survives a round trip through this text. Large values take an exponent, as 1e+15, which
// ParseFloat reads back.
std::string FloatText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// Drops trailing zeros, then a point left bare: "12.5000" becomes "12.5" and "100.0000" becomes
// "100". It relies on ToPlainString writing a decimal point, which is what stops the loop before
// the zeros of the whole part.
std::string CurrencyText(sys::Currency c) {
  std::string s = c.ToPlainString();
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Merges several lambdas into one visitor, with overload resolution picking the one for the type
// held. A new alternative in the variant needs its own lambda in each visit below; otherwise the
// visit fails to compile or silently settles for a convertible type.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

DateFormat ParseDateFormat(std::string_view text) {
  // Case and surrounding blanks don't matter here, while the error message quotes the text as it
  // was given.
  std::string t = ToUpper(Trim(text));
  if (t == "DD/MM/CCYY") return DateFormat::kDdMmCcyy;
  if (t == "MM/DD/CCYY") return DateFormat::kMmDdCcyy;
  if (t == "CCYY-MM-DD") return DateFormat::kCcyyMmDd;
  throw Error("unknown date format '" + std::string(text) + "'");
}

std::string DateFormatName(DateFormat format) {
  switch (format) {
    case DateFormat::kDdMmCcyy:
      return "DD/MM/CCYY";
    case DateFormat::kMmDdCcyy:
      return "MM/DD/CCYY";
    case DateFormat::kCcyyMmDd:
      return "CCYY-MM-DD";
  }
  // Reached only by a value outside the three enumerators; DatePicture and FormatDate fall back to
  // the year-first form instead.
  return "DD/MM/CCYY";
}

std::string DatePicture(DateFormat format) {
  switch (format) {
    case DateFormat::kDdMmCcyy:
      return "dd/mm/yyyy";
    case DateFormat::kMmDdCcyy:
      return "mm/dd/yyyy";
    case DateFormat::kCcyyMmDd:
      break;
  }
  return "yyyy-mm-dd";
}

std::string FormatDate(sys::Date date, DateFormat format) {
  auto ymd = date.Ymd();
  char year[8];
  std::snprintf(year, sizeof year, "%04d", ymd.year);
  switch (format) {
    case DateFormat::kDdMmCcyy:
      return TwoDigits(ymd.day) + "/" + TwoDigits(ymd.month) + "/" + year;
    case DateFormat::kMmDdCcyy:
      return TwoDigits(ymd.month) + "/" + TwoDigits(ymd.day) + "/" + year;
    case DateFormat::kCcyyMmDd:
      break;
  }
  return date.ToIso();
}

// ISO text is tried first whatever the format, so a stored year-first date reads the same under
// each setting. Only then does the format decide: "5/3/2024" is 5 March under kDdMmCcyy and 3 May
// under kMmDdCcyy.
std::optional<sys::Date> ParseDate(std::string_view text, DateFormat format) {
  std::string t = Trim(text);
  if (auto iso = sys::Date::FromIso(t)) return iso;
  if (format == DateFormat::kCcyyMmDd) return std::nullopt;
  // d/m/yyyy or m/d/yyyy, one or two digits for day and month.
  int a = 0, b = 0, y = 0;
  char s1 = 0, s2 = 0;
  int consumed = 0;
  if (std::sscanf(t.c_str(), "%2d%c%2d%c%4d%n", &a, &s1, &b, &s2, &y, &consumed) != 5) return std::nullopt;
  // The %n count isn't part of sscanf's result, so it is compared here to refuse trailing text.
  // The lower bound on the year refuses short years: "5/3/24" gives no date rather than one in the
  // year 24.
  if (consumed != static_cast<int>(t.size()) || s1 != '/' || s2 != '/' || y < 1000) return std::nullopt;
  int day = format == DateFormat::kDdMmCcyy ? a : b;
  int month = format == DateFormat::kDdMmCcyy ? b : a;
  if (!sys::Date::IsValidYmd(y, month, day)) return std::nullopt;
  return sys::Date::FromYmd(y, month, day);
}

std::string Value::AsString() const {
  return std::visit(
      Overload{[](std::monostate) { return std::string(); }, [](const std::string& s) { return s; },
               [](int64_t i) { return std::to_string(i); }, [](double d) { return FloatText(d); },
               [](sys::Currency c) { return CurrencyText(c); },
               [this](sys::Date d) { return FormatDate(d, format_); },
               [this](sys::DateTime t) {
                 std::string s = FormatDate(t.date(), format_);
                 // A time of exactly midnight prints as a bare date. The test is on milliseconds,
                 // so half a second past midnight still prints 00:00:00.
                 if (t.MillisecondOfDay() == 0) return s;
                 return s + " " + TwoDigits(t.Hour()) + ":" + TwoDigits(t.Minute()) + ":" +
                        TwoDigits(t.Second());
               },
               [](bool b) { return std::string(b ? "True" : "False"); }},
      v_);
}

// Null gives 0, but blank text throws. Text must already be whole: the string "12.5" throws, where
// the float 12.5 rounds to 13. A date-time gives its day's serial and loses the time.
int64_t Value::AsInteger() const {
  return std::visit(Overload{[](std::monostate) -> int64_t { return 0; },
                             [](const std::string& s) -> int64_t {
                               if (auto v = ParseInteger(s)) return *v;
                               NotA("integer", s);
                             },
                             [](int64_t i) { return i; }, [](double d) { return RoundToInteger(d); },
                             [](sys::Currency c) { return RoundToInteger(c.ToLongDouble()); },
                             [](sys::Date d) -> int64_t { return d.Serial(); },
                             [](sys::DateTime t) -> int64_t { return t.date().Serial(); },
                             [](bool b) -> int64_t { return b ? 1 : 0; }},
                    v_);
}

sys::Currency Value::AsCurrency() const {
  return std::visit(Overload{[](std::monostate) { return sys::Currency(); },
                             [](const std::string& s) {
                               if (auto v = sys::Currency::Parse(s)) return *v;
                               NotA("number", s);
                             },
                             [](int64_t i) { return sys::Currency::FromUnits(i); },
                             [](double d) {
                               try {
                                 // Failures are rethrown as Error, the type the text conversions
                                 // here throw.
                                 return sys::Currency::FromDouble(d);
                               } catch (const std::exception& e) {
                                 throw Error(e.what());
                               }
                             },
                             [](sys::Currency c) { return c; },
                             [](sys::Date d) { return sys::Currency::FromUnits(d.Serial()); },
                             [](sys::DateTime t) { return sys::Currency::FromDouble(t.ToSerial()); },
                             [](bool b) { return sys::Currency::FromUnits(b ? 1 : 0); }},
                    v_);
}

double Value::AsFloat() const {
  return std::visit(
      Overload{[](std::monostate) { return 0.0; },
               [](const std::string& s) {
                 if (auto v = ParseFloat(s)) return *v;
                 NotA("number", s);
               },
               [](int64_t i) { return static_cast<double>(i); }, [](double d) { return d; },
               [](sys::Currency c) { return c.ToDouble(); },
               [](sys::Date d) { return static_cast<double>(d.Serial()); },
               [](sys::DateTime t) { return t.ToSerial(); }, [](bool b) { return b ? 1.0 : 0.0; }},
      v_);
}

std::optional<sys::Date> Value::AsDate() const {
  using R = std::optional<sys::Date>;
  return std::visit(
      Overload{[](std::monostate) -> R { return std::nullopt; },
               [this](const std::string& s) -> R {
                 // Blank text means no date, as null does; without this test it would reach NotA
                 // and throw.
                 if (Trim(s).empty()) return std::nullopt;
                 if (auto d = ParseDate(s, format_)) return d;
                 NotA("date", s);
               },
               [](int64_t i) -> R { return sys::Date::FromSerial(static_cast<int32_t>(i)); },
               [](double d) -> R { return sys::Date::FromSerial(static_cast<int32_t>(std::floor(d))); },
               [](sys::Currency) -> R { throw Error("a money value is not a date"); },
               [](sys::Date d) -> R { return d; }, [](sys::DateTime t) -> R { return t.date(); },
               [](bool) -> R { throw Error("a logical value is not a date"); }},
      v_);
}

// Floats are taken before AsDate, which would floor away their time of day. Text that isn't an ISO
// date-time, and the remaining types, go through AsDate and so share its nulls and its errors.
std::optional<sys::DateTime> Value::AsDateTime() const {
  if (const auto* t = std::get_if<sys::DateTime>(&v_)) return *t;
  if (const auto* d = std::get_if<double>(&v_)) return sys::DateTime::FromSerial(*d);
  if (const auto* s = std::get_if<std::string>(&v_)) {
    if (auto t = sys::DateTime::FromIso(Trim(*s))) return t;
  }
  if (auto d = AsDate()) return sys::DateTime(*d);
  return std::nullopt;
}

bool Value::AsBoolean() const {
  return std::visit(Overload{[](std::monostate) { return false; },
                             [](const std::string& s) {
                               // Only the first character counts, without trimming: "Yes" and
                               // "true" are true, while "1" and " T" are false.
                               return !s.empty() &&
                                      (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
                             },
                             [](int64_t i) { return i != 0; }, [](double d) { return d != 0.0; },
                             [](sys::Currency c) { return !c.IsZero(); },
                             [](sys::Date) -> bool { throw Error("a date is not a logical value"); },
                             [](sys::DateTime) -> bool { throw Error("a date is not a logical value"); },
                             [](bool b) { return b; }},
                    v_);
}

// Removes spaces only; unlike Trim it leaves tabs and leading blanks.
std::string RightTrim(std::string_view text) {
  size_t e = text.size();
  while (e > 0 && text[e - 1] == ' ') --e;
  return std::string(text.substr(0, e));
}

// Width counts UTF-8 characters, not bytes, and zero or less means no limit. Trailing spaces go
// even when nothing is cut.
std::string CutToWidth(std::string_view text, int width) {
  // A character takes at least one byte, so text with no more bytes than width can't be too long
  // and skips the count.
  if (width > 0 && static_cast<int>(text.size()) > width) {
    int chars = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      // Bytes of the form 10xxxxxx continue a character, so the cut always falls before a lead
      // byte. With width 2, "añb" (4 bytes) stops at the b and keeps the 3 bytes of "añ".
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        if (chars == width) break;
        ++chars;
      }
    }
    text = text.substr(0, i);
  }
  return RightTrim(text);
}

// Folds ASCII letters only, independent of locale, so multibyte UTF-8 text passes through intact.
std::string ToUpper(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // ASCII folding never changes the length, so unequal sizes settle the answer. Accented letters
  // match only in the same case.
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // names mostly come in the case they were given
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace db
