// Detail rows of the Export Program's layout-driven workbooks: one row per journal line, each layout row
// writing the value of its formula code, looked up in the routine's own ordered table of codes.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/strings.h"
#include "glexport/form_glexcel2.h"
#include "glexport/workbook_routines.h"
#include "platform/db/dataset.h"
#include "platform/sys/format.h"

namespace glexport {

// The run user's journal by GL code.
inline constexpr const char* kJournalByGlCode = "SELECT * FROM GLCOST WHERE USERID=:USERID ORDER BY GLCODE";
inline constexpr std::string_view kAmountFormat = "#,##0.00";

using CellValue = std::optional<db::Value>;

// One entry of a routine's formula-code table: the value the code gives for the journal line (the
// dataset's current row, numbered from 1) and the layout row; nullopt writes nothing. The cell gets the
// number format first when one is given.
struct DetailCode {
  std::string_view Code;
  std::function<CellValue(db::Dataset& line, int number, const LayoutCell& cell)> Value;
  std::string_view NumberFormat = {};
};
using DetailCodes = std::vector<DetailCode>;
// Writes one cell of a detail row: its reference, the value, the number format (empty: none).
using CellSetter =
    std::function<void(const std::string& ref, const db::Value& value, std::string_view format)>;

// Where the detail rows start and what a code the table does not name writes (nullopt: nothing).
struct LayoutRowsOptions {
  int FirstRow = 2;
  std::optional<std::string_view> Unknown = "ERRR";
};

// The layout-driven detail row: one row per journal line from the first row; each layout row in
// FIELDTYPE order writes its formula code's value (the first entry of codes naming it, options.Unknown
// for a code none names) into its column, so a later layout row on the same column overwrites an
// earlier one. go_on is asked before each line; false ends the rows. Gives the row after the last line.
inline int WriteLayoutRows(db::Dataset& journal, const std::vector<LayoutCell>& layout,
                           const DetailCodes& codes, const CellSetter& set,
                           const std::function<bool()>& go_on = {}, const LayoutRowsOptions& options = {}) {
  int row = options.FirstRow;
  for (journal.First(); !journal.Eof() && (!go_on || go_on()); journal.Next(), ++row) {
    for (const LayoutCell& cell : layout) {
      const std::string ref = cell.Cell + std::to_string(row);
      const auto code = std::find_if(codes.begin(), codes.end(),
                                     [&](const DetailCode& c) { return c.Code == cell.FormulaCode; });
      if (code == codes.end()) {
        if (options.Unknown) set(ref, db::Value(std::string(*options.Unknown)), {});
      } else if (CellValue value = code->Value(journal, row - options.FirstRow + 1, cell)) {
        set(ref, *value, code->NumberFormat);
      }
    }
  }
  return row;
}

// A cell setter of the native writer: values keep their type.
inline CellSetter PutOn(std::string sheet) {
  return [sheet = std::move(sheet)](const std::string& ref, const db::Value& value, std::string_view) {
    PutCell(sheet, ref, ref, value);
  };
}

inline std::string Field(db::Dataset& line, std::string_view name) {
  return line.FieldByName(name).AsString();
}
inline std::string Side(db::Dataset& line) { return frame::AllTrim(Field(line, "DEBIT_CREDIT")); }
inline sys::Currency Amount(db::Dataset& line) { return line.FieldByName("AMOUNT").AsCurrency(); }
inline sys::Currency Abs(sys::Currency amount) { return amount < sys::Currency() ? -amount : amount; }
// The absolute amount in the picture, "-" in front on a credit line.
inline std::string SignedAmount(db::Dataset& line, std::string_view picture) {
  return (Side(line) == "C" ? "-" : "") + sys::FormatCurrency(picture, Abs(Amount(line)));
}
// A code whose value is a column of the line.
inline DetailCode Column(std::string_view code, std::string_view column) {
  return {code,
          [column](db::Dataset& line, int, const LayoutCell&) -> CellValue { return Field(line, column); }};
}
inline CellValue Fix(db::Dataset&, int, const LayoutCell& cell) { return cell.Value; }

// The line's GL code found in the GLCODE table, which then stands on it.
inline bool FindGlCode(db::Dataset& gl_codes, db::Dataset& line) {
  return gl_codes.FindKey({db::Value(Field(line, "GLCODE"))});
}

}  // namespace glexport
