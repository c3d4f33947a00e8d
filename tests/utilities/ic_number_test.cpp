// The identity number check: prefix, seven digits, the check letter and digit, and its messages.
#include "utilities/ic_number.h"

#include <gtest/gtest.h>

#include "platform/ui/messages.h"

namespace utilities {
namespace {

TEST(CheckICNumberTest, FormLetterDigitAndMessages) {
  struct Case {
    const char* number;
    bool valid;
    const char* digits;
    const char* letter;
    const char* digit;
    std::vector<std::string> messages;
  } cases[] = {
      {"S1234567", true, "S1234567", ".D", ".4", {}},
      {"T1234567", true, "T1234567", ".J", ".0", {}},
      {"S0000006", true, "S0000006", ".Z", ".-", {}},
      // The prefix is kept as typed; a lower-case "t" still counts as a "T" number.
      {"s1234567", true, "s1234567", ".D", ".4", {}},
      {"t1234567", true, "t1234567", ".J", ".0", {}},
      // The scan ends after the seventh digit.
      {"S12345678", true, "S1234567", ".D", ".4", {}},
      // A typed letter, right or wrong, is not compared.
      {"S1234567/D", true, "S1234567", ".D", ".4", {}},
      {"S1234567/X", true, "S1234567", ".D", ".4", {}},
      {"S123456/7", false, "S123456", "", "", {kInvalidIcDigits}},
      {"S12A4567", false, "S12", "", "", {kInvalidIcNumber, kInvalidIcDigits}},
      {"F1234567", false, "", "", "", {kInvalidIcPrefix}},
      {"G1234567", false, "", "", "", {kInvalidIcPrefix}},
      {"", false, "", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ui::ScriptedMessages messages;
    ui::ScopedService<ui::MessageService> guard(&messages);
    std::string digit, letter, digits = "stale";
    EXPECT_EQ(CheckICNumber(c.number, digit, letter, digits), c.valid);
    EXPECT_EQ(digits, c.digits);
    EXPECT_EQ(letter, c.letter);
    EXPECT_EQ(digit, c.digit);
    EXPECT_EQ(messages.Texts(), c.messages);
  }
}

TEST(CheckICNumberTest, EveryValueHasItsLetterAndDigit) {
  std::string letters, digits;
  for (int value = 1; value <= 11; ++value) {
    letters += CheckLetter(value);
    digits += CheckDigitOfLetter(value);
  }
  EXPECT_EQ(letters, "ABCDEFGHIZJ");
  EXPECT_EQ(digits, "123456789-0");
}

}  // namespace
}  // namespace utilities
