#include "platform/sys/codepage.h"

#include <gtest/gtest.h>

TEST(Codepage, Cp1252RoundTripAndReplacement) {
  EXPECT_EQ(sys::Utf8ToCp1252("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 \x80");
  EXPECT_EQ(sys::Cp1252ToUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
  // Chinese text has no place in the code page: one '?' per character, the rest kept.
  EXPECT_EQ(sys::Utf8ToCp1252("A\xE4\xB8\xAD\xE6\x96\x87Z"), "A??Z");
  // A broken sequence costs one '?', not the character after it.
  EXPECT_EQ(sys::Utf8ToCp1252("a\xC3z"), "a?z");
  EXPECT_EQ(sys::Cp1252ToUtf8("x\x81y"), "x?y");
}

TEST(Codepage, Utf16LeWithBom) {
  std::string bytes = sys::Utf8ToUtf16Le("A\xE2\x82\xAC", true);
  EXPECT_EQ(bytes, std::string("\xFF\xFE"
                               "A\0\xAC\x20",
                               6));
  EXPECT_EQ(sys::Utf16LeToUtf8(bytes), "A\xE2\x82\xAC");
  EXPECT_EQ(sys::Utf8ToUtf16Le("", false), "");
}

// Texts of ASCII only take their low bytes; any other unit, or a broken one, goes through the converter
// for the whole text.
TEST(Codepage, Utf16LeToUtf8AsciiAndOtherwise) {
  const struct {
    std::string utf16le;
    std::string utf8;
  } cases[] = {
      {std::string("R\0E\0F\0-\0X\0", 10), "REF-X"},           // ASCII: the low bytes
      {std::string("a\0\0\0b\0", 6), std::string("a\0b", 3)},  // a NUL unit, a NUL byte
      {std::string("a\0\x7F\0", 4), "a\x7F"},                  // the last ASCII unit
      {std::string("a\0\xE9\0", 4), "a\xC3\xA9"},              // past ASCII: two bytes
      {std::string("a\0A\x01", 4), "a\xC5\x81"},               // a high byte
      {std::string("a\0b", 3), "a?"},                          // half a unit
      {std::string("a\0\x00\xD8", 4), "a?"},                   // half a surrogate pair
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::Utf16LeToUtf8(c.utf16le), c.utf8) << c.utf8;
}

TEST(Codepage, Utf8Validation) {
  EXPECT_TRUE(sys::IsValidUtf8("plain \xC3\xA9"));
  EXPECT_FALSE(sys::IsValidUtf8("\xE9"));
  EXPECT_FALSE(sys::IsValidUtf8("\xC0\xAF"));  // overlong
}
