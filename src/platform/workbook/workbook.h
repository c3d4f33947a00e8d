// Workbook model: sheets of typed cells with styles, merges and names, saved and opened in the formats we
// use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sys/currency.h"
#include "platform/sys/date.h"

namespace workbook {

// Every failure of this layer; the text is what the user sees.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Limits of the Excel 97-2003 format, which every workbook we build must fit.
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;
inline constexpr size_t kMaxSheetNameLength = 31;
inline constexpr size_t kMaxTextLength = 32767;

// Zero-based cell position.
struct CellRef {
  int row = 0;
  int col = 0;
  bool operator==(const CellRef&) const = default;
};

struct Range {
  CellRef first;
  CellRef last;
  bool operator==(const Range&) const = default;
};

// "A".."IV" for 0..255; throws Error outside the format's columns.
std::string ColumnName(int col);
// "B12" for (11, 1).
std::string CellName(int row, int col);
// "B12", "$B$12", "b12" -> (11, 1). Throws Error for anything else or a cell past the format's limits.
CellRef ParseCellRef(std::string_view a1);
// "A1:C3" or a single cell "B2".
Range ParseRange(std::string_view a1);

// Cell error values, with their file codes.
enum class CellError : uint8_t {
  kNull = 0x00,
  kDiv0 = 0x07,
  kValue = 0x0F,
  kRef = 0x17,
  kName = 0x1D,
  kNum = 0x24,
  kNA = 0x2A,
};
std::string CellErrorText(CellError e);

// A typed cell value.
class Value {
 public:
  enum class Kind : uint8_t { kEmpty, kText, kNumber, kBoolean, kError };

  Value() noexcept : own_text_() {}
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() { DropText(); }

  static Value Text(std::string text);
  // A text held once for every cell that refers to it (a reader's shared strings).
  static Value SharedText(std::shared_ptr<const std::string> text);
  static Value Number(double number);
  static Value Boolean(bool b);
  static Value Err(CellError e);

  Kind kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == Kind::kEmpty; }
  bool IsText() const { return kind_ == Kind::kText; }
  bool IsNumber() const { return kind_ == Kind::kNumber; }
  bool IsBoolean() const { return kind_ == Kind::kBoolean; }
  bool IsError() const { return kind_ == Kind::kError; }
  // "" for a value that is no text.
  const std::string& text() const;
  // 0 for a value that is no number or Boolean.
  double number() const { return held_ == Held::kNumber ? number_ : 0; }
  bool boolean() const { return number() != 0; }
  CellError error() const { return error_; }

  // The value as plain text: numbers in shortest general form ("1234.5", "0.1"), Booleans "True"/"False",
  // errors as "#N/A" and the like, empty as "".
  std::string ToText() const;
  bool operator==(const Value& other) const;

 private:
  void DropText() noexcept;
  // Over a text already dropped or never made; an own text is copied from a value given as const.
  template <typename Other>
  void PlaceFrom(Other&& other);

  // Largest first, the one-byte members last: a sheet holds one per cell, so padding counts. A value holds
  // its own text, a shared text or a number, never two: the three take the same place.
  enum class Held : uint8_t { kOwnText, kSharedText, kNumber };
  union {
    std::string own_text_;
    std::shared_ptr<const std::string> shared_text_;
    double number_;
  };
  Kind kind_ = Kind::kEmpty;
  CellError error_ = CellError::kNull;
  Held held_ = Held::kOwnText;
};

// Shortest general text of a number, at most 15 significant digits ("1234.5", "-0.01", "1E+20").
std::string NumberText(double number);

enum class HAlign : uint8_t { kGeneral = 0, kLeft = 1, kCenter = 2, kRight = 3 };
enum class BorderLine : uint8_t { kNone = 0, kThin = 1, kMedium = 2, kDouble = 6, kThick = 5 };

// Cell formatting. Colours are Windows RGB values ($00BBGGRR); the .xls writer maps each to the nearest
// colour of the format's palette.
struct Style {
  std::string number_format = "General";
  std::string font_name = "Arial";
  double font_size = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::optional<uint32_t> font_colour;
  std::optional<uint32_t> fill_colour;
  HAlign align = HAlign::kGeneral;
  bool wrap = false;
  BorderLine border_left = BorderLine::kNone;
  BorderLine border_right = BorderLine::kNone;
  BorderLine border_top = BorderLine::kNone;
  BorderLine border_bottom = BorderLine::kNone;
  bool operator==(const Style&) const = default;
};

// True when the number format shows a date or time (d, m, y, h or s outside quotes and brackets).
bool IsDateFormat(std::string_view number_format);

class Workbook;
struct Formula;

// A sheet holds one per cell, 40 bytes: the flags and the style sit in the value's tail padding, and a
// formula cell's formula is held by its sheet (Sheet::FormulaAt), as most cells have none.
struct Cell {
  [[no_unique_address]] Value value;  // for a formula: its cached result
  // A formula read from a file without a computed result, which we could not compute either: its value is
  // unknown, and reading it is an Error rather than an empty cell or 0.
  bool no_result : 1 = false;
  // The sheet holds a formula for the cell; set by the sheet alone.
  bool has_formula : 1 = false;
  uint32_t style = 0;  // index into the workbook's style table
};

class Sheet {
 public:
  // How Text writes a date cell unless told otherwise.
  static constexpr const char* kDatePicture = "dd/mm/yyyy";

  Sheet(Workbook* book, std::string name) : book_(book), name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Typed setters: the value keeps its type. Throws Error past the format's limits.
  void Set(int row, int col, Value value);
  void Set(std::string_view a1, Value value);
  void SetText(int row, int col, std::string text) { Set(row, col, Value::Text(std::move(text))); }
  void SetNumber(int row, int col, double number) { Set(row, col, Value::Number(number)); }
  void SetCurrency(int row, int col, sys::Currency amount) {
    Set(row, col, Value::Number(amount.ToDouble()));
  }
  // A date cell: its serial number, with the format "dd/mm/yyyy" unless the cell has a date format already.
  void SetDate(int row, int col, sys::Date date);
  void SetBoolean(int row, int col, bool b) { Set(row, col, Value::Boolean(b)); }
  // "=SUM(A1:A3)": parsed now; an unsupported formula throws Error naming the cell and the formula.
  void SetFormula(int row, int col, std::string_view formula);
  void SetFormula(std::string_view a1, std::string_view formula);
  // As a user typing into the cell would (rules in docs/workbook.md): "'007" text 007, "=A1+1" a formula,
  // "1,234.50" and "(12)" numbers, "" empties the cell, anything else text.
  void SetAsTyped(int row, int col, std::string_view input);
  void SetAsTyped(std::string_view a1, std::string_view input);
  void Clear(int row, int col);
  // Inserts `count` empty rows before row `at` as a spreadsheet does: the rows from `at` on move down with
  // their heights, merged areas and names below or spanning `at` move or grow, and so do the references of
  // every formula of the workbook to this sheet, absolute or relative. Throws Error when a used row or a
  // reference would leave the sheet.
  void InsertRows(int at, int count);
  // Deletes `count` rows from row `at` as a spreadsheet does: the rows below move up with their heights,
  // references to them follow; a name or merged area keeps what is left of it. Throws Error (and changes
  // nothing) when a formula refers to a deleted row.
  void DeleteRows(int at, int count);

  // Read access; cells outside the used area are empty. Get and Text throw Error for a cell whose formula
  // has no computed result ("Cell B3 of sheet Sheet1 holds a formula without a computed value").
  const Cell* Find(int row, int col) const;
  Value Get(int row, int col) const;
  Value Get(std::string_view a1) const;
  // Formula text ("=SUM(A1:A3)") of a formula cell, else "".
  std::string FormulaText(int row, int col) const;
  // The formula of a formula cell, else null; shared by the cells copied from it.
  const std::shared_ptr<Formula>& FormulaAt(int row, int col) const;
  bool IsDate(int row, int col) const;
  // The value as a reader takes it as text: dates by the picture (sys::FormatDateTime), whole numbers
  // without decimals.
  std::string Text(int row, int col, std::string_view date_picture = kDatePicture) const;
  std::string Text(std::string_view a1, std::string_view date_picture = kDatePicture) const;

  const Style& StyleAt(int row, int col) const;
  void SetStyle(int row, int col, const Style& style);
  // Applies a change to the style of every cell of the range (cells stay as they are otherwise).
  template <typename F>
  void Format(const Range& range, F&& change);
  void SetNumberFormat(const Range& range, const std::string& format) {
    Format(range, [&](Style& s) { s.number_format = format; });
  }
  void SetColours(const Range& range, std::optional<uint32_t> fill, std::optional<uint32_t> font) {
    Format(range, [&](Style& s) {
      s.fill_colour = fill;
      s.font_colour = font;
    });
  }

  // Column widths in characters of the default font; unset columns have the default width (8.43).
  void SetColumnWidth(int col, double chars);
  std::optional<double> ColumnWidth(int col) const;
  const std::map<int, double>& column_widths() const { return col_widths_; }
  // Widens the column to its longest shown text (at least the default width).
  void AutoFitColumn(int col);
  // Row heights in points.
  void SetRowHeight(int row, double points);
  const std::map<int, double>& row_heights() const { return row_heights_; }

  // Merged areas may not overlap each other; throws Error when they do.
  void Merge(const Range& range);
  const std::vector<Range>& merges() const { return merges_; }

  // Used area: number of rows up to the last row with a cell (value or style), and the same for columns.
  int RowCount() const { return static_cast<int>(rows_.size()); }
  int ColumnCount() const { return col_count_; }
  // Cells of one row, indexed by column (may be shorter than ColumnCount()).
  const std::vector<Cell>& Row(int row) const { return rows_[static_cast<size_t>(row)]; }

  // Direct access for this layer's readers and evaluator: creates the cell. Rows may pass the .xls limit
  // (each reader checks its own format's); such a sheet reads, but an .xls save refuses it.
  Cell& MutableCell(int row, int col) { return At(row, col, std::numeric_limits<int>::max()); }
  // The same for a cell's formula: the cell (made when new) holds `formula`, or none for null; its value
  // stays.
  void PutFormula(int row, int col, std::shared_ptr<Formula> formula);

 private:
  friend class Workbook;
  Cell& At(int row, int col, int max_rows = kMaxRows);
  const Cell* FindKnown(int row, int col) const;
  void ShiftRows(int at, int delta);
  void SetFormulaObject(int row, int col, std::shared_ptr<Formula> formula);
  uint32_t StyleIndexOf(const Style& style);
  static uint64_t FormulaKey(int row, int col) {
    return (static_cast<uint64_t>(row) << 8) | static_cast<uint64_t>(col);
  }

  Workbook* book_;
  std::string name_;
  std::vector<std::vector<Cell>> rows_;
  // The formulas of the cells marked has_formula, by FormulaKey.
  std::unordered_map<uint64_t, std::shared_ptr<Formula>> formulas_;
  int col_count_ = 0;
  std::map<int, double> col_widths_;
  std::map<int, double> row_heights_;
  std::vector<Range> merges_;
};

// Save formats, numbered as the users' layouts number them.
enum class SaveFormat : int {
  kXls = 2,         // Excel 97-2003 workbook, every sheet
  kHtml = 3,        // the active sheet as an HTML table
  kCsvAnsi = 5,     // the active sheet, comma-separated, Windows-1252
  kTsvAnsi = 6,     // the active sheet, tab-separated, Windows-1252
  kCsvUnicode = 7,  // the active sheet, comma-separated, UTF-16LE with byte-order mark
  kTsvUnicode = 8,  // the active sheet, tab-separated, UTF-16LE with byte-order mark
  // The active sheet as an RTF table. No layout numbers it: Save(path, int) does not reach it.
  kRtf = 101,
};

struct DefinedName {
  std::string name;
  int sheet;  // the sheet the area is on
  Range area;
};

class Workbook {
 public:
  Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  ~Workbook();

  // Adds a sheet at the end and makes it active. The name must be 1-31 characters, none of : \ / ? * [ ],
  // and differ from every other sheet's name ignoring case; otherwise Error.
  Sheet& AddSheet(std::string_view name);
  void RenameSheet(int index, std::string_view name);
  int SheetCount() const { return static_cast<int>(sheets_.size()); }
  Sheet& sheet(int index);
  const Sheet& sheet(int index) const;
  // Exact name; nullptr when there is none.
  Sheet* FindSheet(std::string_view name);
  const Sheet* FindSheet(std::string_view name) const;
  int SheetIndex(std::string_view name) const;  // -1 when there is none; ignores case as the format does
  int active_sheet() const { return active_; }
  void SetActiveSheet(int index);
  Sheet& ActiveSheet() { return sheet(active_); }

  // A workbook-wide name for an area of one sheet ("TotalDebit" -> Sheet1!$C$2:$C$9).
  void DefineName(std::string_view name, int sheet, const Range& area);
  const std::vector<DefinedName>& names() const { return names_; }
  const DefinedName* FindName(std::string_view name) const;
  // The name's area replaced (defined when the workbook has no such name).
  void RedefineName(std::string_view name, int sheet, const Range& area);

  // Recomputes the cached result of every formula. Saving does it first.
  void Recalculate();

  // Writes the workbook in the numbered format, replacing the file only once the new one is complete: a
  // failed save leaves the earlier file. Errors (including an unwritable path) name the file and why.
  void Save(const std::filesystem::path& path, SaveFormat format);
  void Save(const std::filesystem::path& path, int format);
  // The bytes a save would write.
  std::string SaveToBytes(SaveFormat format);

  // Opens a .xls (Excel 97-2003) or .xlsx workbook, or a .csv as one sheet of text cells, chosen by the
  // extension. Errors name the file.
  static Workbook Open(const std::filesystem::path& path);
  static Workbook FromXlsBytes(std::string_view bytes);
  static Workbook FromXlsxBytes(std::string_view bytes);

  // Style table shared by the sheets; index 0 is the default style.
  const std::vector<Style>& styles() const { return styles_; }
  uint32_t InternStyle(const Style& style);

 private:
  friend class Sheet;
  void CheckSheetName(std::string_view name, int except) const;
  // The style with "dd/mm/yyyy" in place of a format that shows no date (the style itself when it does).
  uint32_t DatedStyle(uint32_t style);

  std::vector<std::unique_ptr<Sheet>> sheets_;
  std::vector<Style> styles_;
  std::vector<DefinedName> names_;
  int active_ = 0;
  uint32_t last_style_ = 0;
  std::vector<uint32_t> dated_styles_;  // DatedStyle by style index, kept as found; 0 not looked up yet
  // IsDateFormat of each style, by style index: asked of every number cell read.
  std::vector<bool> date_formats_;
};

template <typename F>
void Sheet::Format(const Range& range, F&& change) {
  for (int r = range.first.row; r <= range.last.row; ++r) {
    for (int c = range.first.col; c <= range.last.col; ++c) {
      Style s = StyleAt(r, c);
      change(s);
      SetStyle(r, c, s);
    }
  }
}

}  // namespace workbook
