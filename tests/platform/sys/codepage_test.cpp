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

TEST(Codepage, Utf8Validation) {
  EXPECT_TRUE(sys::IsValidUtf8("plain \xC3\xA9"));
  EXPECT_FALSE(sys::IsValidUtf8("\xE9"));
  EXPECT_FALSE(sys::IsValidUtf8("\xC0\xAF"));  // overlong
}
