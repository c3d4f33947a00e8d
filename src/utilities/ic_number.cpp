// CheckICNumber and its letter table.
#include "utilities/ic_number.h"

#include <array>
#include <cctype>

#include "platform/ui/messages.h"

namespace utilities {

namespace {

constexpr const char* kCaption = "Information";

struct CheckPair {
  char letter;
  char digit;
};
// Indexed by value - 1.
constexpr std::array<CheckPair, 11> kCheckPairs = {{{'A', '1'},
                                                    {'B', '2'},
                                                    {'C', '3'},
                                                    {'D', '4'},
                                                    {'E', '5'},
                                                    {'F', '6'},
                                                    {'G', '7'},
                                                    {'H', '8'},
                                                    {'I', '9'},
                                                    {'Z', '-'},
                                                    {'J', '0'}}};
// One weight per digit, left to right. For S1234567 the sum is 2+14+18+20+20+18+14 = 106, the
// remainder modulo 11 is 7, and 11 - 7 = 4 selects 'D'. With prefix T the sum is 110, the
// remainder 0 and the value 11, which selects 'J'.
constexpr std::array<int, 7> kWeights = {2, 7, 6, 5, 4, 3, 2};
// Numbers issued from 2000 ("T") add 4 to the weighted sum.
constexpr int kTOffset = 4;

// A value outside 1 to 11 makes at() throw std::out_of_range; 0 wraps round to a huge index and is
// caught the same way.
const CheckPair& PairOf(int value) { return kCheckPairs.at(static_cast<size_t>(value - 1)); }

}  // namespace

char CheckLetter(int value) { return PairOf(value).letter; }
char CheckDigitOfLetter(int value) { return PairOf(value).digit; }

bool CheckICNumber(std::string_view number, std::string& check_digit, std::string& check_letter,
                   std::string& digits) {
  digits.clear();
  if (number.empty()) return false;
  const char prefix = static_cast<char>(std::toupper(static_cast<unsigned char>(number[0])));
  if (prefix != 'S' && prefix != 'T') {
    ui::Messages().Inform(kCaption, kInvalidIcPrefix);
    return false;
  }
  // Keeps the typed case: "s" passes the upper-cased test above but is stored as "s".
  digits += number[0];
  bool valid = true;
  int sum = prefix == 'T' ? kTOffset : 0;
  size_t counted = 0;
  for (size_t i = 1; i < number.size() && counted < kWeights.size(); ++i) {
    const char ch = number[i];
    if (ch == '/') break;
    if (ch < '0' || ch > '9') {
      ui::Messages().Inform(kCaption, kInvalidIcNumber);
      valid = false;
      break;
    }
    sum += kWeights.at(counted++) * (ch - '0');
    digits += ch;
  }
  // Reached with fewer than seven digits, for example when the text ends or a "/" comes too early.
  if (counted < kWeights.size()) {
    ui::Messages().Inform(kCaption, kInvalidIcDigits);
    return false;
  }
  if (!valid) return false;
  // The remainder runs from 0 to 10, so value stays within 1 to 11 and fits the table.
  const int value = 11 - sum % 11;
  check_letter = std::string(".") + CheckLetter(value);
  check_digit = std::string(".") + CheckDigitOfLetter(value);
  return true;
}

}  // namespace utilities
