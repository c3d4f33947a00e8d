// The national identity number: its form (prefix S or T and seven digits) and its check letter and digit
// by the weighted sum modulo 11.
#pragma once

#include <string>
#include <string_view>

namespace utilities {

inline constexpr const char* kInvalidIcPrefix = "Invalid IC prefix digit";
inline constexpr const char* kInvalidIcNumber = " Invalid IC Number";
inline constexpr const char* kInvalidIcDigits = "Invalid IC check digits";

// The check letter and the digit that stands for it, of a value 11 - (sum mod 11), 1 to 11.
char CheckLetter(int value);
char CheckDigitOfLetter(int value);

// True when number has a valid prefix and seven digits (the scan stops at "/" and after the seventh
// digit); then digits = the prefix as typed and the seven digits, check_letter = "." + letter and
// check_digit = "." + digit. A letter already typed after the digits is not compared. Failures show their
// messages and leave the out texts (digits may hold part of the number).
bool CheckICNumber(std::string_view number, std::string& check_digit, std::string& check_letter,
                   std::string& digits);

}  // namespace utilities
