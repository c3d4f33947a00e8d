// Formatting numbers, amounts and dates by picture.
#include "platform/sys/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace sys {

// Turns doubles, currency amounts and dates into text by walking a picture string. A number first
// becomes exact decimal digits; the picture is split at its semicolons, the section for the sign
// is scanned for its placeholders, the digits are rounded to that section's decimals, and a second
// walk writes digits and literals. Rounding has to come before layout, because it can add a whole
// digit or turn the value into zero and so change the section. Dates take a shorter path, in which
// each run of equal letters is written as it is met. No state is kept between calls.
std::string CutForMessage(std::string_view s, size_t limit) {
  size_t end = 0;
  for (size_t chars = 0; end < s.size() && chars < limit; ++chars) {
    // One lead byte, then its UTF-8 continuation bytes (10xxxxxx), so `end` stops between
    // characters and `limit` counts characters, not bytes.
    ++end;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
  }
  // A text of exactly `limit` characters also ends here, so it gets no dots.
  if (end >= s.size()) return std::string(s);
  return std::string(s.substr(0, end)) + "...";
}

namespace {

constexpr std::array<std::string_view, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> kLongMonths = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
// Indexed by DayOfWeek() - 1 (1 = Sunday).
constexpr std::array<std::string_view, 7> kShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Same order and index as kShortDays; the two must stay in step.
constexpr std::array<std::string_view, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Changes ASCII letters only, so the process locale has no influence on how a picture is read.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Copies the quoted text starting at picture[i] (the opening quote) without its quotes and
// returns the position after the closing quote (or the end when it is missing).
size_t CopyQuoted(std::string_view picture, size_t i, std::string* out) {
  // Only the same kind of quote closes the text, so "it's" in double quotes keeps its apostrophe.
  const size_t close = picture.find(picture[i], i + 1);
  const size_t end = close == std::string_view::npos ? picture.size() : close;
  // A null `out` only skips the quoted text, which is how the section splitter and scanner use it.
  if (out) out->append(picture.substr(i + 1, end - i - 1));
  return close == std::string_view::npos ? picture.size() : close + 1;
}

// ---- Exact decimal numbers ----

// A number as its exact decimal digits: value = 0.<digits> x 10^point, so `point` is the count
// of digits before the decimal point (negative for small fractions). No leading or trailing
// zeros in `digits`; empty digits is zero.
struct Decimal {
  // May be set on a zero, for instance from -0.0 or after rounding, so callers test IsZero()
  // before writing a sign.
  bool negative = false;
  std::string digits;
  int point = 0;

  bool IsZero() const { return digits.empty(); }

  // Restores the form the other methods rely on. Each leading zero removed moves the point one
  // place left, while trailing zeros do not affect it: "0012340" with point 4 becomes "1234" with
  // point 2, still 12.34.
  void Normalise() {
    const size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) {
      digits.clear();
      point = 0;
      return;
    }
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    digits.erase(digits.find_last_not_of('0') + 1);
  }

  // Rounds half away from zero to `decimals` places. Looking at the first dropped digit alone
  // is exact: the digits are the value's complete expansion.
  void RoundTo(int decimals) {
    // Number of leading digits that survive. For 12.345 (point 2) at 2 decimals it is 4; when that
    // covers all digits there is nothing to round.
    const int keep = point + decimals;
    if (keep >= static_cast<int>(digits.size())) return;
    // The value is below a tenth of the last place kept, so it cannot round up. With `keep` equal
    // to 0 it still can: 0.5 at 0 decimals goes on below and becomes 1.
    if (keep < 0) {
      digits.clear();
      point = 0;
      return;
    }
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
      // Every kept digit was a 9, or none was kept, so the carry makes a new leading digit. 0.996
      // at 2 decimals: "99" turns to "00", then "100" with point 1, which Normalise reduces to
      // "1".
      if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++point;
      } else {
        ++digits[static_cast<size_t>(i)];
      }
    }
    Normalise();
  }

  // Empty for values below 1; the callers decide whether a "0" is written. Zeros stripped from the
  // end are put back up to the point: "12" with point 4 gives "1200".
  std::string WholeDigits() const {
    if (point <= 0) return {};
    std::string whole = digits.substr(0, static_cast<size_t>(point));
    whole.resize(static_cast<size_t>(point), '0');
    return whole;
  }

  // A negative point stands for zeros right after the decimal point: "5" with point -3 gives
  // "0005".
  std::string FractionDigits() const {
    if (point >= 0) return static_cast<size_t>(point) < digits.size() ? digits.substr(point) : "";
    return std::string(static_cast<size_t>(-point), '0') + digits;
  }
};

// The point starts at the length of `whole`, so leading zeros may be passed in; Normalise strips
// them and corrects the point.
Decimal DecimalFromText(bool negative, std::string_view whole, std::string_view fraction) {
  Decimal d;
  d.negative = negative;
  d.digits = std::string(whole) + std::string(fraction);
  d.point = static_cast<int>(whole.size());
  d.Normalise();
  return d;
}

// The double's complete decimal expansion. A double m x 2^e (m of 53 bits) has at most
// 53 - e decimals, so printing that many loses nothing.
Decimal DecimalFromDouble(double value) {
  int exponent = 0;
  std::frexp(value, &exponent);
  // frexp gives a fraction in [0.5, 1), so the lowest of the 53 bits weighs 2^(exponent - 53).
  // Large values need no decimals. The smallest doubles end at 2^-1074, so 1100 decimals are
  // enough for them and fit the buffer.
  const int decimals = std::clamp(53 - exponent, 0, 1100);
  std::array<char, 1500> buf;
  const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                    std::chars_format::fixed, decimals);
  const std::string_view text(buf.data(), static_cast<size_t>(result.ptr - buf.data()));
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return DecimalFromText(std::signbit(value), text, "");
  return DecimalFromText(std::signbit(value), text.substr(0, dot), text.substr(dot + 1));
}

Decimal DecimalFromCurrency(Currency value) {
  const int64_t raw = value.Raw();
  // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it as
  // signed would overflow.
  const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  std::string digits = std::to_string(magnitude);
  // Keeps at least one whole digit before the four decimals, so the split below cannot underflow:
  // raw 5 becomes "00005", that is "0" and "0005".
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  const size_t whole = digits.size() - 4;
  return DecimalFromText(raw < 0, std::string_view(digits).substr(0, whole),
                         std::string_view(digits).substr(whole));
}

// Up to 15 significant digits, fixed notation from 1e-5 up to 15 whole digits, else "1.5E20".
std::string FormatGeneral(Decimal d) {
  // Makes `keep` in RoundTo exactly 15 whatever the magnitude. The range test below must follow
  // it, since a carry can raise the point.
  d.RoundTo(15 - d.point);
  if (d.IsZero()) return "0";
  std::string out = d.negative ? "-" : "";
  // 0.00001 has point -4 and stays fixed; 0.000001 has point -5 and is written "1E-6". The
  // exponent is point - 1 because one digit stands before the decimal point.
  if (d.point > 15 || d.point < -4) {
    out += d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    return out + "E" + std::to_string(d.point - 1);
  }
  const std::string whole = d.WholeDigits();
  const std::string fraction = d.FractionDigits();
  out += whole.empty() ? "0" : whole;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

// ---- Number pictures ----

struct NumberSection {
  // A view into the caller's picture, which must outlive the section.
  std::string_view text;
  int digit_count = 0;    // placeholders '0' and '#'
  int point_index = -1;   // placeholders before the decimal point
  int first_zero = -1;    // index of the first '0' placeholder
  int last_zero = 0;      // one past the index of the last '0' placeholder
  bool grouping = false;  // a ',' before the decimal point

  int MaxDecimals() const { return digit_count - point_index; }
  int MinDecimals() const { return std::max(0, last_zero - point_index); }
  // Placeholders from the first '0' up to the point all demand a digit, even a '#' among them:
  // "#0#0" needs three whole digits.
  int MinWholeDigits() const {
    return first_zero >= 0 && first_zero < point_index ? point_index - first_zero : 0;
  }
};

// Gives at least one section, possibly empty, so callers may read the first without a check. A ';'
// inside quotes does not split, and sections after the third are dropped.
std::vector<std::string_view> SplitSections(std::string_view picture) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  for (size_t i = 0; i < picture.size();) {
    if (IsQuote(picture[i])) {
      i = CopyQuoted(picture, i, nullptr);
    } else if (picture[i] == ';') {
      sections.push_back(picture.substr(start, i - start));
      start = ++i;
    } else {
      ++i;
    }
  }
  sections.push_back(picture.substr(start));
  if (sections.size() > 3) sections.resize(3);
  return sections;
}

// Counts the placeholders ahead of layout, because the position of the first digit depends on how
// many follow it. "#,##0.0#" gives digit_count 6, point_index 4, first_zero 3 and last_zero 5: at
// least one whole digit and one to two decimals.
NumberSection ScanSection(std::string_view text) {
  NumberSection s;
  s.text = text;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (IsQuote(c)) {
      i = CopyQuoted(text, i, nullptr);
      continue;
    }
    if (c == '0') {
      if (s.first_zero < 0) s.first_zero = s.digit_count;
      s.last_zero = ++s.digit_count;
    } else if (c == '#') {
      ++s.digit_count;
    } else if (c == '.') {
      if (s.point_index < 0) s.point_index = s.digit_count;
    } else if (c == ',') {
      if (s.point_index < 0) s.grouping = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) {
      throw std::invalid_argument("Scientific number pictures are not supported: " + std::string(text));
    }
    ++i;
  }
  // Without a point every placeholder belongs to the whole part, and MaxDecimals() becomes 0.
  if (s.point_index < 0) s.point_index = s.digit_count;
  return s;
}

// Lays the (already rounded) number out over the section's placeholders.
std::string ApplySection(const NumberSection& s, const Decimal& d, bool minus) {
  std::string whole = d.WholeDigits();
  if (static_cast<int>(whole.size()) < s.MinWholeDigits())
    whole.insert(0, s.MinWholeDigits() - whole.size(), '0');
  std::string fraction = d.FractionDigits();
  // `fraction` holds no trailing zeros, so those that '0' placeholders demand are added here; a
  // '#' past its end later writes nothing.
  if (static_cast<int>(fraction.size()) < s.MinDecimals()) fraction.resize(s.MinDecimals(), '0');

  std::string out = minus ? "-" : "";
  const int whole_len = static_cast<int>(whole.size());
  // Writes the whole digit with `right` digits to its right, then a separator where one belongs.
  const auto put_whole_digit = [&](int right) {
    out.push_back(whole[static_cast<size_t>(whole_len - 1 - right)]);
    // `right` counts digits up to the decimal point, not placeholders, so digits written ahead of
    // the picture are grouped too.
    if (s.grouping && right > 0 && right % 3 == 0) out.push_back(',');
  };
  const auto put_whole_from = [&](int highest, int lowest) {
    for (int right = highest; right >= lowest; --right) put_whole_digit(right);
  };

  int whole_seen = 0;
  size_t fraction_seen = 0;
  bool after_point = false;
  for (size_t i = 0; i < s.text.size();) {
    const char c = s.text[i];
    if (IsQuote(c)) {
      i = CopyQuoted(s.text, i, &out);
      continue;
    }
    if ((c == '0' || c == '#') && !after_point) {
      // The place this placeholder stands for, 0 being the units. With "#,##0" and 1234567 the
      // first one has right = 3, so places 6 to 4 are written before it, giving "1,234,567". With
      // 12 the first two placeholders lie beyond the number and write nothing.
      const int right = s.point_index - 1 - whole_seen;
      if (whole_seen == 0) put_whole_from(whole_len - 1, right + 1);  // digits beyond the placeholders
      if (right < whole_len) put_whole_digit(right);
      ++whole_seen;
    } else if (c == '0' || c == '#') {
      if (fraction_seen < fraction.size()) out.push_back(fraction[fraction_seen]);
      ++fraction_seen;
    } else if (c == '.') {
      if (!after_point) {
        after_point = true;
        // A picture such as ".00" has no whole placeholder, so the whole digits are written here:
        // 12.5 gives "12.50" and 0.5 gives ".50".
        if (whole_seen == 0) put_whole_from(whole_len - 1, 0);
        if (!fraction.empty()) out.push_back('.');
      }
    } else if (c != ',') {
      out.push_back(c);
    }
    ++i;
  }
  return out;
}

std::string FormatDecimal(std::string_view picture, Decimal d) {
  const std::vector<std::string_view> sections = SplitSections(picture);
  if (sections[0].empty()) return FormatGeneral(d);
  const bool negative = d.negative && !d.IsZero();
  // An empty negative section counts as absent; the first section then serves, with a minus sign
  // in front.
  const bool own_negative = negative && sections.size() >= 2 && !sections[1].empty();
  NumberSection section = ScanSection(sections[own_negative ? 1 : 0]);
  // The section is chosen by sign before rounding because its own decimals set the precision.
  // -1234.5 with "#,##0.00;(#,##0.00)" gives "(1,234.50)".
  d.RoundTo(section.MaxDecimals());
  if (d.IsZero()) {
    const bool own_zero = sections.size() >= 3 && !sections[2].empty();
    // A fresh Decimal drops the sign, and the section is scanned anew because a negative value may
    // have selected the second one.
    return ApplySection(ScanSection(sections[own_zero ? 2 : 0]), Decimal{}, false);
  }
  return ApplySection(section, d, negative && !own_negative);
}

// ---- Date pictures ----

// Appends the number zero-padded to width, in place: a date's text is made for every date cell read.
void AppendNumber(std::string& out, int value, int width) {
  // Room enough for any 32-bit int with its sign.
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const int size = static_cast<int>(end - digits);
  if (size < width) out.append(static_cast<size_t>(width - size), '0');
  out.append(digits, static_cast<size_t>(size));
}

// A word that would run past the end of the text is no match, so callers may test at any position.
bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view word) {
  if (pos + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (Upper(text[pos + i]) != Upper(word[i])) return false;
  }
  return true;
}

// Whether the hours written at `pos` count 1 to 12: decided by the first unquoted 'a' after
// them, before the next hour.
bool TwelveHourClock(std::string_view picture, size_t pos) {
  bool quoted = false;
  for (size_t i = pos; i < picture.size(); ++i) {
    const char c = picture[i];
    if (IsQuote(c)) quoted = !quoted;
    if (quoted) continue;
    // Each hour field looks only as far as the next one, so two times in one picture can use
    // different clocks.
    if (c == 'h' || c == 'H') return false;
    if (c == 'a' || c == 'A')
      return StartsWithNoCase(picture, i, "am/pm") || StartsWithNoCase(picture, i, "a/p");
  }
  return false;
}

}  // namespace

// Returns a view of a constant with static storage, so it stays valid for the whole run.
std::string_view ShortMonthName(int month) {
  return month >= 1 && month <= 12 ? kShortMonths[static_cast<size_t>(month - 1)] : "";
}

std::string_view LongMonthName(int month) {
  return month >= 1 && month <= 12 ? kLongMonths[static_cast<size_t>(month - 1)] : "";
}

std::string FormatFloat(std::string_view picture, double value) {
  // Tested before conversion, since these values have no decimal digits; the picture is ignored
  // for them.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  return FormatDecimal(picture, DecimalFromDouble(value));
}

std::string FormatCurrency(std::string_view picture, Currency value) {
  return FormatDecimal(picture, DecimalFromCurrency(value));
}

std::string FormatDateTime(std::string_view picture, Date value) {
  // The explicit DateTime, at midnight by its default arguments, selects the other overload;
  // passing `value` itself would call this one again.
  return FormatDateTime(picture, DateTime(value));
}

std::string FormatDateTime(std::string_view picture, const DateTime& value) {
  const YearMonthDay ymd = value.date().Ymd();
  const size_t weekday = static_cast<size_t>(value.date().DayOfWeek() - 1);
  std::string out;
  char last_token = 0;
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (IsQuote(c)) {
      i = CopyQuoted(picture, i, &out);
      continue;
    }
    size_t end = i;
    while (end < picture.size() && picture[end] == c) ++end;
    const int count = static_cast<int>(end - i);
    char token = Upper(c);
    if (token >= 'A' && token <= 'Z') {
      // Separators and quoted text leave last_token alone, so "hh:mm" still sees the hour. The
      // token is stored as 'N' afterwards, so a second "mm" in "hh:mm mm" is the month again.
      if (token == 'M' && last_token == 'H') token = 'N';
      last_token = token;
    }
    switch (token) {
      case 'Y':
        AppendNumber(out, count <= 2 ? ymd.year % 100 : ymd.year, count <= 2 ? 2 : 4);
        break;
      case 'M':
        if (count <= 2) AppendNumber(out, ymd.month, count);
        if (count == 3) out += ShortMonthName(ymd.month);
        if (count >= 4) out += LongMonthName(ymd.month);
        break;
      case 'D':
        if (count <= 2) AppendNumber(out, ymd.day, count);
        if (count == 3) out += kShortDays[weekday];
        if (count >= 4) out += kLongDays[weekday];
        break;
      case 'H': {
        int hour = value.Hour();
        // Maps 0 to 12, 12 to 12 and 13 to 1. The search starts after this run, so the marker must
        // follow the hours.
        if (TwelveHourClock(picture, end)) hour = hour % 12 == 0 ? 12 : hour % 12;
        AppendNumber(out, hour, std::min(count, 2));
        break;
      }
      case 'N':
        AppendNumber(out, value.Minute(), std::min(count, 2));
        break;
      case 'S':
        AppendNumber(out, value.Second(), std::min(count, 2));
        break;
      case 'Z':
        AppendNumber(out, value.Millisecond(), count >= 3 ? 3 : 1);
        break;
      case 'A':
        if (StartsWithNoCase(picture, i, "am/pm")) {
          // Copies the letters from the picture itself, which keeps their case: offset 0 for "am",
          // 3 for "pm". `end` then skips the whole marker, or its 'm' would be read as a month.
          out += picture.substr(value.Hour() < 12 ? i : i + 3, 2);
          end = i + 5;
        } else if (StartsWithNoCase(picture, i, "a/p")) {
          out += picture[value.Hour() < 12 ? i : i + 2];
          end = i + 3;
        } else {
          out += picture.substr(i, end - i);
        }
        break;
      default:  // '/' and ':' are the English separators themselves; everything else is literal
        // Letters without a meaning land here too, yet they were stored in last_token, so in "hh T
        // mm" the "mm" is a month.
        out += picture.substr(i, end - i);
    }
    i = end;
  }
  return out;
}

}  // namespace sys
