#include "platform/sys/codepage.h"

#include <cerrno>
#include <stdexcept>
#include <string>

#include <iconv.h>

namespace sys {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("code page conversion not available: ") + from + " to " + to);
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts, replacing each unconvertible input unit (of skip_unit bytes, or one UTF-8
  // sequence when skip_unit is 0) with the bytes of replacement.
  std::string Run(std::string_view in, size_t skip_unit, std::string_view replacement) {
    std::string out;
    out.reserve(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buf[4096];
    while (src_left > 0) {
      char* dst = buf;
      size_t dst_left = sizeof buf;
      size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (rc != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one unit of input and put the replacement in its place.
      size_t skip = skip_unit ? skip_unit : Utf8SequenceLength(src, src_left);
      if (skip > src_left) skip = src_left;
      src += skip;
      src_left -= skip;
      out.append(replacement);
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  static size_t Utf8SequenceLength(const char* p, size_t left) {
    unsigned char c = static_cast<unsigned char>(p[0]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // Skip only as far as the sequence is well formed, so one bad byte does not eat the next character.
    for (size_t i = 1; i < len; ++i)
      if (i >= left || (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return i;
    return len;
  }

  iconv_t cd_;
};

}  // namespace

std::string Utf8ToCp1252(std::string_view utf8) { return Iconv("WINDOWS-1252", "UTF-8").Run(utf8, 0, "?"); }

std::string Cp1252ToUtf8(std::string_view cp1252) {
  return Iconv("UTF-8", "WINDOWS-1252").Run(cp1252, 1, "?");
}

std::string Utf8ToUtf16Le(std::string_view utf8, bool with_bom) {
  std::string out = with_bom ? std::string("\xFF\xFE", 2) : std::string();
  out += Iconv("UTF-16LE", "UTF-8").Run(utf8, 0, std::string_view("?\0", 2));
  return out;
}

std::string Utf16LeToUtf8(std::string_view utf16le) {
  if (utf16le.size() >= 2 && utf16le[0] == '\xFF' && utf16le[1] == '\xFE') utf16le.remove_prefix(2);
  // A workbook's strings are mostly ASCII, each converted on its own: those take their low bytes without
  // opening a converter.
  std::string ascii;
  if (utf16le.size() % 2 == 0) {
    ascii.reserve(utf16le.size() / 2);
    for (size_t i = 0; i < utf16le.size(); i += 2) {
      if (utf16le[i + 1] != '\0' || static_cast<unsigned char>(utf16le[i]) >= 0x80) break;
      ascii += utf16le[i];
    }
    if (ascii.size() * 2 == utf16le.size()) return ascii;
  }
  return Iconv("UTF-8", "UTF-16LE").Run(utf16le, 2, "?");
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c >> 5) == 6) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c >> 4) == 14) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c >> 3) == 30) {
      len = 4;
      cp = c & 0x07;
    } else
      return false;
    if (i + len > text.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

}  // namespace sys
