// Pieces of the workbook layer shared between its source files; not for use outside the layer.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
// What goes before and after a stream of `stream_size` bytes to make the same file, so a large stream is
// written from where it was built instead of copied into one buffer first.
struct CompoundFrame {
  std::string head;
  std::string tail;
};
CompoundFrame CompoundFileFrame(std::string_view stream_name, size_t stream_size);
// Throws Error (without the file name) when the bytes are no compound document or the stream is missing.
// The stream is a view into `file` when its sectors follow one another, else into `storage`.
std::string_view ReadCompoundStream(std::string_view file, std::string_view stream_name,
                                    std::string& storage);

// Rows a sheet read from a file may have: an .xlsx holds 1,048,576, a .csv any number (as many as an A1
// reference can name), an .xls 65,536.
inline constexpr int kMaxXlsxRows = 1 << 20;
inline constexpr long kMaxReadRows = 99'999'999;
// ParseCellRef for rows up to max_rows.
CellRef ParseCellRef(std::string_view a1, long max_rows);

// What a reader lets one file's cells take in memory (cell and row slots, texts, shared strings counted
// once): a fixed allowance and more for a larger file. A file past it is refused before it can exhaust the
// memory.
inline constexpr size_t kReadAllowance = size_t{256} << 20;
inline constexpr size_t kReadPerFileByte = 512;
// The longest text a std::string holds without a heap block of its own.
inline constexpr size_t kTextInCell = 15;

// A file past its reader's limit. `what()` reads on its own; Workbook::Open puts the file's name in.
class TooLarge : public Error {
 public:
  explicit TooLarge(size_t limit);
  const std::string& why() const { return why_; }  // "its cells would take more than 257 MB of memory"

 private:
  std::string why_;
};

class ReadBudget {
 public:
  // A limit of 0 is the one for a file of `file_size` bytes.
  ReadBudget(size_t file_size, size_t limit);
  // Throws TooLarge past the limit.
  void Take(size_t bytes);
  // A text one cell holds: a short one sits in the cell.
  void TakeText(std::string_view text) { Take(text.size() > kTextInCell ? text.size() + 1 : 0); }
  // A text of the file's shared-string table as the cells using it hold it: a short one each in its cell (a
  // pointer would cost more), a longer one once for them all.
  Value SharedText(std::string text);
  // The cell, made when new; the row and cell slots that adds are taken.
  Cell& CellAt(Sheet& sheet, int row, int col);
  size_t used() const { return used_; }

 private:
  size_t limit_;
  size_t used_ = 0;
};

// A saved file as pieces to be written one after the other.
using FilePieces = std::vector<std::string>;
FilePieces WriteXls(Workbook& book);
std::string WriteText(const Workbook& book, SaveFormat format);
// The readers; `limit` is the ReadBudget's (0: the one for the file's size).
Workbook ReadXls(std::string_view bytes, size_t limit = 0);
Workbook ReadXlsx(std::string_view bytes, size_t limit = 0);
// Comma-separated text, UTF-8 when valid, else Windows-1252: one sheet of text cells.
Workbook ReadCsv(std::string_view bytes, size_t limit = 0);
// The same from a file of `size` bytes, read where needed instead of held whole.
Workbook ReadXlsxFile(const std::filesystem::path& file, size_t size, size_t limit = 0);
// Workbook::Open with a reader limit.
Workbook Open(const std::filesystem::path& path, size_t limit);

// What the token reader needs from the file's global tables: the name of the sheet, or its index in the
// model, behind an EXTERNSHEET entry, and a name by its 1-based NAME record number; nullopt when the entry
// is outside the workbook or left out.
struct XlsFormulaTables {
  std::function<std::optional<std::string>(uint16_t ixti)> sheet_name;
  std::function<std::optional<int>(uint16_t ixti)> sheet_index;
  std::function<std::optional<std::string>(uint16_t index)> name;
};
// A shared formula's tokens made those of the cell (row, col): its relative references become plain ones.
std::optional<std::string> ExpandSharedTokens(std::string_view tokens, int row, int col);
// The formula of an .xls cell: parsed from its decoded text, else kept as its tokens (and extra data);
// nullptr when it can be neither (names, other workbooks, unknown tokens).
std::shared_ptr<Formula> FormulaFromXls(std::string_view tokens, std::string_view extra,
                                        const XlsFormulaTables& tables);
// Moves the references of kept tokens for `count` rows inserted at `at_row` of sheet `sheet` (a negative
// count: -count rows deleted there); false when a reference would leave the sheet or point at a deleted
// row, or a token cannot be stepped through.
bool InsertRowsInXlsTokens(std::string& tokens, int sheet_of_formula, int sheet, int at_row, int count);

// Texts longer than the .xls format holds are refused where they enter a sheet.
void CheckTextLength(const Sheet& sheet, int row, int col, std::string_view text);
// The Error for reading a cell whose formula has no computed result.
[[noreturn]] void NoResult(const Sheet& sheet, int row, int col);
// Computes the formulas that came without a result (cells marked no_result) where the evaluator can; the
// cached results of the other cells are taken as they are. A cell that cannot be computed keeps its mark.
void ComputeMissingResults(Workbook& book);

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

// The number an RK value (.xls) stands for: a 30-bit integer or the top 30 bits of a double, the low bit
// asking for a division by 100.
inline double RkValue(uint32_t rk) {
  double v;
  if (rk & 2) {
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 1) ? v / 100 : v;
}

}  // namespace workbook::detail
