// Pieces of the workbook layer shared between its source files; not for use outside the layer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/workbook.h"

namespace workbook::detail {

// The 56 colours of the default .xls palette (indices 8..63) as Windows RGB values ($00BBGGRR).
const std::array<uint32_t, 56>& DefaultPalette();
// Palette index (8..63) of the colour nearest to a Windows RGB value.
uint16_t NearestPaletteIndex(uint32_t windows_rgb);

// Compound document (OLE2) with one stream, and the stream named `name` of a compound document.
std::string WriteCompoundFile(std::string_view stream_name,
                              const std::vector<std::string_view>& stream_parts);
// Throws Error (without the file name) when the bytes are no compound document or the stream is missing.
std::string ReadCompoundStream(std::string_view file, std::string_view stream_name);

std::string WriteXls(Workbook& book);
std::string WriteText(const Workbook& book, SaveFormat format);
Workbook ReadXls(std::string_view bytes);
Workbook ReadXlsx(std::string_view bytes);

// Built-in number formats of the .xls/.xlsx formats by index ("" when the index is not built in).
std::string BuiltinNumberFormat(int index);

// Little-endian helpers.
inline void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
inline uint16_t Get16(std::string_view s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
inline uint32_t Get32(std::string_view s, size_t at) {
  return Get16(s, at) | (uint32_t{Get16(s, at + 2)} << 16);
}

}  // namespace workbook::detail
