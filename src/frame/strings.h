// Text routines shared by every module: trimming, cutting, padding, replacing and splitting 8-bit texts.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace frame {

// Texts are byte strings; a character is one byte. A blank is the space (code 32) only:
// tabs and other control characters are kept by the trimming routines. Widths, starts and
// counts that callers keep within 0..255 are taken as int; values beyond that range are not
// wrapped but behave as the natural extension of the rule, and negative ones as 0.

// Decimal text of n with a "0" in front when n <= 9 ("07", "10", and "0-5" for -5).
std::string ZeroPad2(int32_t n);
// The last count characters of s (all of s when count exceeds its length).
std::string RightStr(std::string_view s, int count);
// s padded with blanks to width (on the right for side 'R', else on the left) or cut to its
// first width characters.
std::string Justify(std::string_view s, int32_t width, char side);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string AllTrim(std::string_view s);
// At most count characters from the 1-based position start (0 counts as 1).
std::string SubStr(std::string_view s, int start, int count);
// fill put in front of / appended to s up to width; a longer s is returned whole, never cut.
std::string PadL(std::string_view s, int width, char fill);
std::string PadR(std::string_view s, int width, char fill);
// Every occurrence of find replaced by replace, left to right without overlap; the result is
// then cut to the length of s. s shorter than two characters and an empty find return s.
std::string StrTran(std::string_view s, std::string_view find, std::string_view replace);
std::string Space(int32_t n);
std::string Replicate(char fill, int32_t n);
// fill put in front of s one at a time while it is shorter than n.
std::string PadLeftTo(std::string_view s, char fill, int32_t n);
// Keeps only A-Z, a-z, 0-9 and the characters \_:/.,!@#$%^&*() and blank.
std::string CleanFileName(std::string_view s);
// The parts of text between delimiters, in order from index 0; the remaining entries are empty.
// Parts beyond the 256th are dropped.
std::array<std::string, 256> SplitText(std::string_view text, char delimiter);
std::string RepeatText(std::string_view s, int32_t count);
// s without white space (codes 0..32) at either end, then cut to width (keeping its last
// characters when keep_right) or filled with fill up to width (after s when pad_after).
std::string FitWidth(std::string_view s, int32_t width, bool pad_after, char fill, bool keep_right);
// True for a non-empty text of the digits 0-9 only.
bool IsAllDigits(std::string_view s);
// Whether the text is one of the codes (the per-client tests: company codes, layout ids, pay items).
bool IsOneOf(std::string_view s, std::initializer_list<std::string_view> codes);
// The spreadsheet column delta columns to the right (positive) or left (negative) of column:
// A +1 gives B, Z +1 gives AA, AA -1 gives Z, and A -1 gives the empty text.
std::string ShiftExcelColumn(std::string_view column, int32_t delta);

}  // namespace frame
