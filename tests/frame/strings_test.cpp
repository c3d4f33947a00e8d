// Tests of the shared text routines.
#include "frame/strings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace frame {
namespace {

// Fixes the exact results of the text helpers, with most weight on the edges: empty texts, zero or
// negative counts, and results too long for their width. The tests share no state and can run in
// any order. Those with many cases keep them in a table and name the current input through
// SCOPED_TRACE, so a failure tells which row broke. Similar helpers differ on purpose: trimming
// here stops at a tab, while FitWidth removes it.
TEST(Trim, OnlyBlanksAreTrimmed) {
  struct Case {
    std::string in, ltrim, rtrim, alltrim;
  };
  const std::vector<Case> cases = {
      {"   ", "", "", ""},          {" A ", "A ", " A", "A"}, {"\tA ", "\tA ", "\tA", "\tA"},
      {"A\t", "A\t", "A\t", "A\t"}, {"", "", "", ""},         {" A B ", "A B ", " A B", "A B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.in + "'");
    EXPECT_EQ(LTrim(c.in), c.ltrim);
    EXPECT_EQ(RTrim(c.in), c.rtrim);
    EXPECT_EQ(AllTrim(c.in), c.alltrim);
  }
}

// A start of 0 is treated like 1. A count beyond the end gives what is left ("ABCDE" from 5 gives
// "E"), and a start behind the last character gives an empty text instead of an error.
TEST(SubStr, StartIsOneBasedAndCountIsAnUpperBound) {
  struct Case {
    std::string s;
    int start, count;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"ABCDE", 0, 2, "AB"}, {"ABCDE", 1, 2, "AB"},  {"ABCDE", 5, 9, "E"}, {"ABCDE", 6, 1, ""},
      {"ABCDE", 2, 0, ""},   {"ABCDE", 2, 3, "BCD"}, {"", 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s + " " + std::to_string(c.start) + " " + std::to_string(c.count));
    EXPECT_EQ(SubStr(c.s, c.start, c.count), c.want);
  }
}

// The Pad functions return a text that is already too long unchanged, so they do not guarantee a
// width. Justify does, and keeps the first characters for either side: "12345" at width 3 is
// "123".
TEST(Padding, PadNeverCutsButJustifyDoes) {
  EXPECT_EQ(PadL("12345", 3, '0'), "12345");
  EXPECT_EQ(PadR("12345", 3, '0'), "12345");
  EXPECT_EQ(PadL("7", 3, '0'), "007");
  EXPECT_EQ(PadR("7", 3, '*'), "7**");
  // Takes the fill character before the width, the other way round from PadL.
  EXPECT_EQ(PadLeftTo("7", '0', 3), "007");
  EXPECT_EQ(PadLeftTo("1234", '0', 3), "1234");
  EXPECT_EQ(Justify("12345", 3, 'L'), "123");
  EXPECT_EQ(Justify("12345", 3, 'R'), "123");
  EXPECT_EQ(Justify("123", 3, 'R'), "123");
}

// The side names where the blanks go: R puts them on the right. Lower-case r counts as any other
// side.
TEST(Justify, SideRAlignsLeftAnyOtherSideAlignsRight) {
  EXPECT_EQ(Justify("AB", 4, 'R'), "AB  ");
  EXPECT_EQ(Justify("AB", 4, 'L'), "  AB");
  EXPECT_EQ(Justify("AB", 4, 'r'), "  AB");
  EXPECT_EQ(Justify("AB", 4, ' '), "  AB");
  EXPECT_EQ(Justify("AB", 0, 'R'), "");
}

// A longer replacement pushes the end out. "6000-XXXX-01" has 12 characters; with 123456 put in it
// would have 14, so the final "01" is lost. Shorter replacements shrink the text and lose nothing.
TEST(StrTran, ResultIsCutToTheInputLength) {
  struct Case {
    std::string s, find, repl, want;
  };
  const std::vector<Case> cases = {
      {"6000-XXXX-01", "XXXX", "12", "6000-12-01"},
      {"6000-XXXX-01", "XXXX", "123456", "6000-123456-"},
      {"X", "X", "YY", "X"},         // one character: unchanged
      {"AB", "", "Z", "AB"},         // empty find: unchanged
      {"AAAA", "AA", "B", "BB"},     // no overlap
      {"AAA", "AA", "B", "BA"},      // left to right
      {"A.B.C", ".", "", "ABC"},     // replacement may be empty
      {"ABAB", "B", "XYZ", "AXYZ"},  // growth cut at the input length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s + " / " + c.find + " / " + c.repl);
    EXPECT_EQ(StrTran(c.s, c.find, c.repl), c.want);
  }
}

TEST(Repeat, NonPositiveCountsGiveEmptyTexts) {
  EXPECT_EQ(Space(3), "   ");
  EXPECT_EQ(Space(0), "");
  EXPECT_EQ(Space(-2), "");
  EXPECT_EQ(Replicate('-', 4), "----");
  EXPECT_EQ(Replicate('-', -1), "");
  EXPECT_EQ(RepeatText("ab", 3), "ababab");
  EXPECT_EQ(RepeatText("ab", 0), "");
  EXPECT_EQ(RepeatText("ab", -3), "");
}

// The zero is put before the number's text for values up to 9, with no regard to sign, hence
// "0-5". Longer numbers are not cut.
TEST(ZeroPad2, ZeroGoesInFrontOfEverythingUpToNine) {
  EXPECT_EQ(ZeroPad2(0), "00");
  EXPECT_EQ(ZeroPad2(9), "09");
  EXPECT_EQ(ZeroPad2(10), "10");
  EXPECT_EQ(ZeroPad2(123), "123");
  EXPECT_EQ(ZeroPad2(-5), "0-5");
}

TEST(RightStr, KeepsTheLastCharacters) {
  EXPECT_EQ(RightStr("ABCDE", 2), "DE");
  EXPECT_EQ(RightStr("ABCDE", 0), "");
  EXPECT_EQ(RightStr("", 3), "");
  EXPECT_EQ(RightStr("AB", 5), "AB");
}

// Dropped characters leave no substitute, so "GL-2012" and "GL2012" end up as the same name. The
// two bytes of the accented letter go as well.
TEST(CleanFileName, DropsEverythingOutsideTheKeptSet) {
  EXPECT_EQ(CleanFileName("GL-2012 (A).xls"), "GL2012 (A).xls");
  // Holds the punctuation that must survive. Backslash, slash and colon are among it, so a full
  // path can pass through.
  EXPECT_EQ(CleanFileName("a\\b_c:d/e.f,g!h@i#j$k%l^m&n*o(p)q r"), "a\\b_c:d/e.f,g!h@i#j$k%l^m&n*o(p)q r");
  EXPECT_EQ(CleanFileName("x'y\"z-<>|?~`+=;[]{}\t"), "xyz");
  EXPECT_EQ(CleanFileName("caf\xc3\xa9.txt"), "caf.txt");
}

TEST(SplitText, PartsBetweenDelimiters) {
  struct Case {
    std::string text;
    std::vector<std::string> parts;  // the leading entries; every later entry must be empty
  };
  const std::vector<Case> cases = {
      {"A-B", {"A", "B"}}, {"A-B-", {"A", "B", ""}}, {"-A", {"", "A"}}, {"AB", {"AB"}},
      {"", {""}},          {"A--B", {"A", "", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = SplitText(c.text, '-');
    // Runs over the result and not the expected parts, because the result may have more entries
    // than the text has parts; those must be empty.
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], i < c.parts.size() ? c.parts[i] : "") << "entry " << i;
    }
  }
}

// 300 commas make 301 parts, more than the result keeps. The surplus has to be ignored without an
// error.
TEST(SplitText, PartsBeyondTheLastEntryAreDropped) {
  const auto got = SplitText(std::string(300, ','), ',');
  for (const std::string& part : got) EXPECT_EQ(part, "");
}

// Trimming comes first: " ABCDEF " kept from the right at width 3 is "DEF", where cutting first
// would leave "EF ". keep_right matters for texts that are too long, pad_after for those that are
// too short.
TEST(FitWidth, TrimsWhiteSpaceThenCutsOrFills) {
  struct Case {
    std::string s;
    int width;
    bool pad_after;
    char fill;
    bool keep_right;
    std::string want;
  };
  const std::vector<Case> cases = {
      {" ABCDEF ", 3, false, ' ', true, "DEF"}, {" ABCDEF ", 3, false, ' ', false, "ABC"},
      {"7", 3, false, '0', false, "007"},       {"7", 3, true, '0', false, "700"},
      {"\t7\r\n", 3, false, '0', false, "007"},  // white space is codes 0..32, not blanks only
      {"ABC", 3, true, ' ', false, "ABC"},      {"ABC", 0, true, ' ', true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.s + "' " + std::to_string(c.width));
    EXPECT_EQ(FitWidth(c.s, c.width, c.pad_after, c.fill, c.keep_right), c.want);
  }
}

TEST(IsAllDigits, NeedsAtLeastOneDigitAndNothingElse) {
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_FALSE(IsAllDigits("12a"));
  EXPECT_FALSE(IsAllDigits(" 12"));
  EXPECT_FALSE(IsAllDigits("-1"));
  EXPECT_TRUE(IsAllDigits("007"));
}

// Letters count from A = 1 to Z = 26 with no zero, so A plus 27 is 28, that is 1 * 26 + 2, "AB".
// An empty column counts as 0, and results below A become empty. Blanks around the letters are
// ignored, and there is no stop at XFD, the last column of an xlsx sheet.
TEST(ShiftExcelColumn, CarriesAndBorrowsAcrossLetters) {
  struct Case {
    std::string column;
    int delta;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"A", 1, "B"},     {"Z", 1, "AA"},   {"AZ", 1, "BA"}, {"ZZ", 1, "AAA"},
      {"B", -1, "A"},    {"BA", -1, "AZ"}, {"AA", -1, "Z"}, {"A", -1, ""},
      {"AAA", -1, "ZZ"}, {"C", 0, "C"},    {"A", 27, "AB"}, {"AB", -27, "A"},
      {" Y ", 2, "AA"},  {"", 1, "A"},     {"A", -3, ""},   {"XFD", 1, "XFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.column + "' " + std::to_string(c.delta));
    EXPECT_EQ(ShiftExcelColumn(c.column, c.delta), c.want);
  }
}

}  // namespace
}  // namespace frame
