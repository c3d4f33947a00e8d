// Text routines shared by every module.
#include "frame/strings.h"

#include <algorithm>

namespace frame {
namespace {

constexpr char kBlank = ' ';

// Without the cast, bytes 128..255 would be negative where char is signed and would count as
// white, so accented letters at the ends of a text would be trimmed away.
bool IsWhite(char c) { return static_cast<unsigned char>(c) <= 32; }

// The result is a view into s, not a copy: it holds only while the caller's text lives unchanged.
std::string_view TrimWhite(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// A negative number turned straight into size_t would become a huge width, and the padding
// routines would try to build a text of that length.
size_t Clamp(int64_t n) { return n < 0 ? 0 : static_cast<size_t>(n); }

// One column step to the right: trailing "Z"s become "A"s and the letter before them goes up one.
std::string ColumnRight(std::string_view column) {
  size_t zs = 0;
  while (zs < column.size() && column[column.size() - 1 - zs] == 'Z') ++zs;
  // Nothing is left to raise, so the name grows by one letter: "ZZ" gives "AAA", and the empty
  // text gives "A".
  if (zs == column.size()) return std::string(zs + 1, 'A');
  std::string result(column.substr(0, column.size() - zs));
  // "AZ" has one trailing Z: "A" becomes "B" and the Z becomes "A", giving "BA".
  ++result.back();
  return result.append(zs, 'A');
}

// One column step to the left: the mirror image, borrowing across trailing "A"s.
std::string ColumnLeft(std::string_view column) {
  size_t as = 0;
  while (as < column.size() && column[column.size() - 1 - as] == 'A') ++as;
  // Only "A"s: the name loses a letter, "AA" giving "Z" and "A" the empty text. An empty text
  // stays empty; the test for 0 keeps as - 1 from wrapping.
  if (as == column.size()) return std::string(as == 0 ? 0 : as - 1, 'Z');
  std::string result(column.substr(0, column.size() - as));
  --result.back();
  return result.append(as, 'Z');
}

}  // namespace

std::string ZeroPad2(int32_t n) {
  std::string text = std::to_string(n);
  return n <= 9 ? "0" + text : text;
}

std::string RightStr(std::string_view s, int count) {
  // Limiting the count to the length keeps the subtraction below from wrapping.
  const size_t n = std::min(Clamp(count), s.size());
  return std::string(s.substr(s.size() - n));
}

std::string Justify(std::string_view s, int32_t width, char side) {
  const size_t w = Clamp(width);
  if (s.size() >= w) return std::string(s.substr(0, w));
  std::string pad(w - s.size(), kBlank);
  return side == 'R' ? std::string(s) + pad : pad + std::string(s);
}

std::string LTrim(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlank);
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string RTrim(std::string_view s) {
  const size_t last = s.find_last_not_of(kBlank);
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string AllTrim(std::string_view s) { return LTrim(RTrim(s)); }

std::string SubStr(std::string_view s, int start, int count) {
  const size_t from = start <= 1 ? 0 : static_cast<size_t>(start) - 1;
  // substr throws when it starts beyond the end, so such a start is answered here with an empty
  // text. SubStr("202403", 5, 2) starts at index 4 and gives "03".
  if (from >= s.size()) return {};
  return std::string(s.substr(from, Clamp(count)));
}

std::string PadL(std::string_view s, int width, char fill) {
  const size_t w = Clamp(width);
  return s.size() >= w ? std::string(s) : std::string(w - s.size(), fill) + std::string(s);
}

std::string PadR(std::string_view s, int width, char fill) {
  const size_t w = Clamp(width);
  return s.size() >= w ? std::string(s) : std::string(s) + std::string(w - s.size(), fill);
}

// A longer replacement pushes the end off: "A-B" with "-" replaced by "--" becomes "A--B" and is
// cut to "A--". A shorter one leaves a shorter text, which is not padded.
std::string StrTran(std::string_view s, std::string_view find, std::string_view replace) {
  if (s.size() < 2 || find.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    // Near the end substr returns fewer characters than find has, so the comparison fails without
    // a bounds check.
    if (s.substr(i, find.size()) == find) {
      out.append(replace);
      i += find.size();
    } else {
      out.push_back(s[i++]);
    }
  }
  // Callers substitute into fixed-width codes: the code never grows past its own length.
  out.resize(std::min(out.size(), s.size()));
  return out;
}

std::string Space(int32_t n) { return Replicate(kBlank, n); }

std::string Replicate(char fill, int32_t n) { return std::string(Clamp(n), fill); }

std::string PadLeftTo(std::string_view s, char fill, int32_t n) { return PadL(s, n, fill); }

// Characters outside the list are dropped, not replaced, so different names can become equal:
// "A-B" and "AB" both give "AB".
std::string CleanFileName(std::string_view s) {
  static constexpr std::string_view kKept = "\\_:/.,!@#$%^&*() ";
  std::string out;
  for (char c : s) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (alnum || kKept.find(c) != std::string_view::npos) out.push_back(c);
  }
  return out;
}

// "A,,B" gives "A", "" and "B", so an empty entry may be an empty part as well as an unused one.
std::array<std::string, 256> SplitText(std::string_view text, char delimiter) {
  std::array<std::string, 256> parts;
  for (size_t i = 0; i < parts.size(); ++i) {
    const size_t p = text.find(delimiter);
    if (p == std::string_view::npos) {
      parts[i] = std::string(text);
      break;
    }
    parts[i] = std::string(text.substr(0, p));
    text.remove_prefix(p + 1);
  }
  return parts;
}

std::string RepeatText(std::string_view s, int32_t count) {
  std::string out;
  for (int32_t i = 0; i < count; ++i) out.append(s);
  return out;
}

// Trimming comes before measuring: " 12 " at width 5 with '0' in front gives "00012", and "123456"
// at width 4 with keep_right gives "3456".
std::string FitWidth(std::string_view s, int32_t width, bool pad_after, char fill, bool keep_right) {
  const std::string_view t = TrimWhite(s);
  const size_t w = Clamp(width);
  if (t.size() > w) return std::string(keep_right ? t.substr(t.size() - w) : t.substr(0, w));
  std::string pad(w - t.size(), fill);
  return pad_after ? std::string(t) + pad : pad + std::string(t);
}

// A sign, point or blank makes it false. Length is not limited, so a true answer does not mean
// that the number fits an integer type.
bool IsAllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ShiftExcelColumn(std::string_view column, int32_t delta) {
  std::string current(column);
  // Widened before the sign is turned, because the smallest int32_t has no positive counterpart in
  // 32 bits.
  const int64_t steps = delta < 0 ? -static_cast<int64_t>(delta) : delta;
  for (int64_t i = 0; i < steps; ++i) {
    const std::string_view trimmed = TrimWhite(current);
    current = delta > 0 ? ColumnRight(trimmed) : ColumnLeft(trimmed);
  }
  return current;
}

bool IsOneOf(std::string_view s, std::initializer_list<std::string_view> codes) {
  for (std::string_view code : codes)
    if (s == code) return true;
  return false;
}

}  // namespace frame
