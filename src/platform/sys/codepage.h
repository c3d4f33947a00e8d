// Code-page conversions for the files the system writes and reads. Inside the program all text is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace sys {

// UTF-8 to Windows-1252 bytes; a character the code page lacks (or an invalid UTF-8
// sequence) becomes '?'.
std::string Utf8ToCp1252(std::string_view utf8);
// Windows-1252 bytes to UTF-8; the five bytes the code page leaves undefined become '?'.
std::string Cp1252ToUtf8(std::string_view cp1252);
// UTF-8 to UTF-16 little-endian bytes, with the byte-order mark FF FE in front when asked.
std::string Utf8ToUtf16Le(std::string_view utf8, bool with_bom);
// UTF-16 little-endian bytes to UTF-8; a leading byte-order mark is dropped, broken units become '?'.
std::string Utf16LeToUtf8(std::string_view utf16le);
// True when every byte is a complete, valid UTF-8 sequence.
bool IsValidUtf8(std::string_view text);

}  // namespace sys
