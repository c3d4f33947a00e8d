// Cell formulas: parsing the subset our layouts write, compiling it to file tokens, and evaluating it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/workbook/workbook.h"

namespace workbook {

struct Node;

// A parsed formula. Sheet references keep the sheet's name, resolved when the formula is written or
// evaluated, so a formula may name a sheet that is added later.
struct Formula {
  std::string text;  // as given, with the leading "="; empty for a formula kept only as .xls tokens
  // Null for a formula we read but cannot compute: the cell keeps the cached result it came with.
  std::shared_ptr<const Node> root;
  // The .xls tokens and their extra data of a formula read from a file whose tokens we do not decode,
  // written back unchanged.
  std::string xls_tokens;
  std::string xls_extra;
};

// Parses "=..." and throws Error naming the formula when it is not in the subset: numbers, "texts",
// TRUE/FALSE, cell and area references (with $ and an optional sheet name, quoted when needed), defined
// names, + - * / & unary minus and plus, = <> < <= > >=, parentheses, and the functions SUM, SUMIF, IF and
// VLOOKUP, ROUND, ABS, AVERAGE, MIN, MAX, COUNT.
std::shared_ptr<Formula> ParseFormula(std::string_view text);

// A function of the subset by its .xls function number, for the token reader.
struct XlsFunction {
  const char* name;
  int min_args;
  int max_args;
};
std::optional<XlsFunction> XlsFunctionByIndex(uint16_t index);

// One end of a cell reference in a formula's text, handed to a ReferenceMover, which may change `cell`.
struct ReferenceEnd {
  std::string_view sheet;  // as written, unquoted; empty without a sheet
  bool has_sheet = false;
  bool abs_row = false;
  bool abs_col = false;
  CellRef cell;
};
using ReferenceMover = std::function<void(ReferenceEnd&)>;
// The formula text with every cell reference (each end of an area apart) as `move` leaves it; texts in
// quotes, function names and defined names are untouched. Throws Error when a reference leaves the sheet.
std::string MoveReferences(std::string_view text, const ReferenceMover& move);

// The token bytes of the .xls format. Sheet references compile to the external-sheet entry whose index is
// the sheet's index, and names to their 1-based position in the workbook's names; the writer lays both out
// that way. Throws Error for a sheet or name the workbook does not have.
std::string CompileFormula(const Formula& formula, const Workbook& book);

// Computes the cached result of every formula cell of a workbook.
class Evaluator {
 public:
  // With keep_cached, a formula cell that has a cached result gives it instead of being computed: only the
  // cells without one (Cell::no_result) are.
  explicit Evaluator(Workbook& book, bool keep_cached = false) : book_(book), keep_cached_(keep_cached) {}
  void RecalculateAll();
  // The value of a cell, computing its formula first when needed. Throws Error on a circular reference,
  // and for a cell without a result that cannot be computed.
  Value CellValue(int sheet, int row, int col);

 private:
  Value Compute(int sheet, int row, int col);

  Workbook& book_;
  bool keep_cached_;
  std::unordered_map<uint64_t, uint8_t> state_;  // 1 computing, 2 done
  // Cells whose computation failed, with the error: met again, they fail at once instead of computing
  // everything behind them again.
  std::unordered_map<uint64_t, std::string> failed_;
  int depth_ = 0;  // cells being computed inside one another
};

}  // namespace workbook
