// Workbook model: cell references, values, sheets, styles and the save/open entry points.
#include "platform/workbook/workbook.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>

#include "platform/sys/atomic_file.h"
#include "platform/sys/codepage.h"
#include "platform/sys/format.h"
#include "platform/workbook/formula.h"
#include "platform/workbook/internal.h"

namespace workbook {
namespace {

// Works byte by byte, so in the C locale only ASCII letters change and UTF-8 sequences pass
// through untouched. The inner cast is needed because tolower is undefined for negative char
// values.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// The result is a view into the argument's storage, so it must not outlive that text. Line breaks
// are not trimmed, just spaces and tabs.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A number the file formats cannot hold (a NaN or an infinity) is refused where it would enter a file.
void CheckFinite(const Sheet& sheet, int row, int col, const Value& value) {
  // Text, errors and empty cells pass at once. Set calls this before it touches the sheet, and
  // SavePieces calls it again for cells that did not come through Set.
  if (value.IsNumber() && !std::isfinite(value.number())) {
    throw Error("Number for cell " + CellName(row, col) + " of sheet " + sheet.name() +
                " is not a finite number (" + (std::isnan(value.number()) ? "NaN" : "infinity") + ")");
  }
}

// Rows past the .xls limit come only from the readers of the other formats (max_rows above kMaxRows), which
// check their own: past the columns, the message stays the one every caller knows.
void CheckCell(int row, int col, int max_rows = kMaxRows) {
  // Only the row limit can be widened by a caller. Negative indexes must be refused here because
  // Sheet::At converts both to size_t afterwards.
  if (row < 0 || row >= max_rows || col < 0 || col >= kMaxColumns) {
    throw Error("Cell (row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1) +
                ") is outside the workbook limits of 65536 rows and 256 columns (A to IV)");
  }
}

// Digits with optional thousands separators in groups of three and an optional fraction and exponent.
std::optional<double> ParseTypedNumber(std::string_view s) {
  // Takes an unsigned number; SetAsTyped strips the sign or the parentheses first. The characters
  // kept in plain are the digits without separators, so "1,234.5" reaches strtod as "1234.5".
  if (s.empty()) return std::nullopt;
  std::string plain;
  size_t i = 0;
  size_t group = 0;
  bool seen_sep = false;
  bool digits = false;
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ',')) {
    if (s[i] == ',') {
      // A comma needs a digit before it, one to three digits in the first group and exactly three
      // in later ones. "1234,567" stops here because group is 4.
      if (!digits || (seen_sep && group != 3) || (!seen_sep && group > 3)) return std::nullopt;
      seen_sep = true;
      group = 0;
    } else {
      plain.push_back(s[i]);
      digits = true;
      ++group;
    }
    ++i;
  }
  // The last group has no comma after it to trigger the test in the loop, so "1,23" is refused
  // here with group at 2.
  if (seen_sep && group != 3) return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    plain.push_back('.');
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      plain.push_back(s[i++]);
      digits = true;
    }
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, while "." alone is refused.
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain.push_back(s[i++]);
    bool exp_digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      plain.push_back(s[i++]);
      exp_digits = true;
    }
    // strtod would read "1e+" as 1 and ignore the rest, so an exponent without digits has to be
    // refused explicitly.
    if (!exp_digits) return std::nullopt;
  }
  // Anything left over, such as a percent sign or a second point, means the input is not a number
  // as a whole.
  if (i != s.size()) return std::nullopt;
  const double v = std::strtod(plain.c_str(), nullptr);
  // An exponent can overflow: "1e999" becomes infinity, and the caller then keeps the input as
  // text.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

// ---- references ----

std::string ColumnName(int col) {
  // CheckCell is called for its exception: with a column out of range it cannot return.
  if (col < 0 || col >= kMaxColumns) CheckCell(0, col);
  std::string out;
  int n = col + 1;
  while (n > 0) {
    // Letters form a base 26 without a zero, hence the n - 1 in both steps. Column 27 gives n =
    // 28: 27 % 26 = 1 writes B, 27 / 26 = 1 writes A in front, and the result is AB.
    out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
    n = (n - 1) / 26;
  }
  return out;
}

std::string CellName(int row, int col) {
  // The row limit is lifted because error messages also name cells of sheets with more rows than
  // kMaxRows. The row stays below the largest int, so row + 1 cannot overflow.
  CheckCell(row, col, std::numeric_limits<int>::max());
  return ColumnName(col) + std::to_string(row + 1);
}

CellRef ParseCellRef(std::string_view a1) { return detail::ParseCellRef(a1, kMaxRows); }

// Dollar signs are accepted before the letters and before the digits and then forgotten. The caps
// of 4 letters and 8 digits keep both sums far inside a long; a longer run leaves i short of the
// end and fails as a malformed reference.
CellRef detail::ParseCellRef(std::string_view a1, long max_rows) {
  const std::string_view s = Trim(a1);
  size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  long col = 0;
  size_t letters = 0;
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])) && letters < 4) {
    // Letters count from 1: AB gives 1 * 26 + 2 = 28, which becomes column index 27 in the result.
    col = col * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
    ++i;
    ++letters;
  }
  if (i < s.size() && s[i] == '$') ++i;
  long row = 0;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < 8) {
    row = row * 10 + (s[i] - '0');
    ++i;
    ++digits;
  }
  // Form is judged before limits, so the two messages stay distinct: "A" is not a reference, while
  // "IW1" is one (9 * 26 + 23 = 257) but lies outside the sheet.
  if (letters == 0 || digits == 0 || i != s.size()) {
    throw Error("\"" + std::string(a1) + "\" is not a cell reference");
  }
  if (col > kMaxColumns || row < 1 || row > max_rows) {
    throw Error("Cell " + std::string(a1) +
                " is outside the workbook limits of 65536 rows and 256 columns (A to IV)");
  }
  return {static_cast<int>(row - 1), static_cast<int>(col - 1)};
}

// A single reference becomes a range of one cell. The corners may come in any order: "C5:A2" gives
// rows 1 to 4 and columns 0 to 2. A second colon ends up in the right half, where ParseCellRef
// refuses it.
Range ParseRange(std::string_view a1) {
  const size_t colon = a1.find(':');
  if (colon == std::string_view::npos) {
    const CellRef c = ParseCellRef(a1);
    return {c, c};
  }
  CellRef a = ParseCellRef(a1.substr(0, colon));
  CellRef b = ParseCellRef(a1.substr(colon + 1));
  return {{std::min(a.row, b.row), std::min(a.col, b.col)}, {std::max(a.row, b.row), std::max(a.col, b.col)}};
}

// ---- values ----

std::string CellErrorText(CellError e) {
  switch (e) {
    case CellError::kNull:
      return "#NULL!";
    case CellError::kDiv0:
      return "#DIV/0!";
    case CellError::kValue:
      return "#VALUE!";
    case CellError::kRef:
      return "#REF!";
    case CellError::kName:
      return "#NAME?";
    case CellError::kNum:
      return "#NUM!";
    case CellError::kNA:
      return "#N/A";
  }
  // Reached only by a value outside the listed enumerators, for example one cast from a number.
  return "#VALUE!";
}

// Member by member, never a new object laid over this one: a cell keeps its own fields in the value's tail
// padding.
template <typename Other>
void Value::PlaceFrom(Other&& other) {
  // Builds the union member in place, so this object must not hold a live text when it is called.
  // The constructors start fresh; move assignment calls DropText first.
  switch (other.held_) {
    case Held::kOwnText:
      // The forward decides between copy and move: the string is moved out of an rvalue and copied
      // from anything else.
      new (&own_text_) std::string(std::forward<Other>(other).own_text_);
      break;
    case Held::kSharedText:
      // Copied, not moved: a value moved from keeps a text to read.
      new (&shared_text_) std::shared_ptr<const std::string>(other.shared_text_);
      break;
    case Held::kNumber:
      number_ = other.number_;
      break;
  }
  kind_ = other.kind_;
  error_ = other.error_;
  // held_ records which union member is live. DropText and text() choose by it, so it must match
  // what the switch has just built.
  held_ = other.held_;
}

Value::Value(const Value& other) { PlaceFrom(other); }

Value::Value(Value&& other) noexcept { PlaceFrom(std::move(other)); }

Value& Value::operator=(const Value& other) {
  // The copy is made into a temporary first. Should allocating the string throw, the old value is
  // still intact, and the move that follows cannot throw.
  if (this != &other) *this = Value(other);
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  // Without this test a self-move would destroy the text and then read from it.
  if (this != &other) {
    // The old string or pointer has to be destroyed before another member is built in the same
    // storage. No member is live between these two calls, so nothing that can throw may be put
    // there.
    DropText();
    PlaceFrom(std::move(other));
  }
  return *this;
}

// Ends the life of the held text but leaves held_ as it was. A caller that goes on using the
// object must build a new member and set held_ straight away.
void Value::DropText() noexcept {
  if (held_ == Held::kSharedText) {
    shared_text_.~shared_ptr();
  } else if (held_ == Held::kOwnText) {
    own_text_.~basic_string();
  }
}

const std::string& Value::text() const {
  static const std::string kNone;
  // Values without a text return a shared static empty string, so the reference is valid for every
  // kind. A reference to a held text lasts only until the value is changed or destroyed.
  return held_ == Held::kSharedText ? *shared_text_ : held_ == Held::kOwnText ? own_text_ : kNone;
}

// Kinds are compared first, so the number 1 and the boolean True differ. Texts are compared by
// content, whichever way they are held, and a NaN number is not equal even to itself.
bool Value::operator==(const Value& other) const {
  return kind_ == other.kind_ && number() == other.number() && error_ == other.error_ &&
         text() == other.text();
}

Value Value::Text(std::string text) {
  Value v;
  v.kind_ = Kind::kText;
  // A default Value already holds a live empty string, so plain assignment is right here, whereas
  // the shared and numeric forms must drop that string before building their own member.
  v.own_text_ = std::move(text);
  return v;
}

// The pointer must not be null: text() dereferences it without a test. Copies of the value share
// the one string.
Value Value::SharedText(std::shared_ptr<const std::string> text) {
  Value v;
  v.kind_ = Kind::kText;
  v.DropText();
  new (&v.shared_text_) std::shared_ptr<const std::string>(std::move(text));
  v.held_ = Held::kSharedText;
  return v;
}
Value Value::Number(double number) {
  Value v;
  v.kind_ = Kind::kNumber;
  v.DropText();
  v.number_ = number;
  v.held_ = Held::kNumber;
  return v;
}
Value Value::Boolean(bool b) {
  // A boolean is a number of 1 or 0 under another kind, which is why ToText tests number_ for it.
  Value v = Number(b ? 1 : 0);
  v.kind_ = Kind::kBoolean;
  return v;
}
Value Value::Err(CellError e) {
  Value v;
  v.kind_ = Kind::kError;
  v.error_ = e;
  return v;
}

namespace {

// The shortest text that reads back as the number (std::to_chars, exponent form), its significant digits
// and exponent. No text of fewer digits reads back, so the search for the fewest digits that do starts there.
struct Shortest {
  // For 123.45 the text is 1.2345e+02, the digits are 12345, the count is 5 and the exponent is 2.
  // The text has no terminating null, and a size of 0 marks a failed conversion.
  char text[64];
  size_t size = 0;
  char digits[24];
  int count = 0;
  int exponent = 0;
};

Shortest ShortestOf(double number) {
  Shortest s;
  const auto [end, ec] = std::to_chars(s.text, s.text + sizeof s.text, number, std::chars_format::scientific);
  if (ec != std::errc()) {
    // With size left at 0, NumberText skips its fast path and searches upward from one digit.
    s.count = 1;
    return s;
  }
  s.size = static_cast<size_t>(end - s.text);
  const char* p = s.text;
  for (; p != end && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && s.count < static_cast<int>(sizeof s.digits)) s.digits[s.count++] = *p;
  // from_chars does not accept a leading plus, so e+02 is read from the digits, while e-05 is read
  // from its minus sign.
  if (p != end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, s.exponent);
  // An infinity or a NaN has no digits in its text; a count of at least 1 keeps the later digit
  // counts valid.
  s.count = std::max(s.count, 1);
  return s;
}

// Indexed by a digit count of 0 to 15. All these powers are exact in a double, so comparing
// against them involves no rounding.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

// Writes at most 15 significant digits, using fewer when they read back as the same number. The
// double 0.1 + 0.2 needs 17 digits to read back, so it is printed at 15 and shows as 0.3.
std::string NumberText(double number) {
  // Negative zero compares equal to 0 and so loses its sign here.
  if (number == 0) return "0";
  const Shortest shortest = ShortestOf(number);
  const double magnitude = std::fabs(number);
  // Most numbers: "%.*g" at the shortest text's digit count writes those digits (they are the number
  // rounded to that many), which the search below would keep, adding no whole digits below 10^digits.
  if (shortest.size > 0 && shortest.count <= 15 && shortest.exponent < shortest.count &&
      magnitude < kPowersOfTen[shortest.count]) {
    // The digits can be laid out directly because the exponent is below the digit count, so no
    // zeros have to be appended. 123.45 qualifies with 5 digits and exponent 2; 1500 does not,
    // with 2 digits and exponent 3.
    std::string s(shortest.text, shortest.size);
    const int x = shortest.exponent;
    // Below 0.0001 the exponent form stays, as %g would have it: 0.00001234 becomes 1.234E-05.
    if (x < -4) {
      s[s.find('e')] = 'E';
      return s;
    }
    s.clear();
    if (number < 0) s += '-';
    if (x < 0) {
      s += "0.";
      // For 0.00123 the exponent is -3, so two zeros go between the point and the digits 123.
      s.append(static_cast<size_t>(-x - 1), '0');
      s.append(shortest.digits, static_cast<size_t>(shortest.count));
    } else {
      // With exponent 2 the first three digits of 12345 are whole and the remaining two follow the
      // point: 123.45.
      s.append(shortest.digits, static_cast<size_t>(x + 1));
      if (shortest.count > x + 1) {
        s += '.';
        s.append(shortest.digits + x + 1, static_cast<size_t>(shortest.count - x - 1));
      }
    }
    return s;
  }
  char buf[64];
  // "%.*g": std::to_chars is specified to write printf's text, and does without parsing a format.
  int printed = 0;
  // The returned view points into buf, so each call overwrites the text of the one before. printed
  // remembers which digit count buf currently holds.
  const auto print = [&](int digits) {
    printed = digits;
    const auto end = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::general, digits).ptr;
    return std::string_view(buf, static_cast<size_t>(end - buf));
  };
  std::string_view text;
  // Fewer digits than the shortest text cannot read back, so the search starts there. From 15 on
  // the loop does not run, and 15 digits are used whether or not they read back.
  int digits = std::min(shortest.count, 15);
  for (; digits < 15; ++digits) {
    text = print(digits);
    double back = 0;
    // On an error from_chars leaves back unchanged, so strtod settles the value; it needs the
    // null-terminated copy.
    if (std::from_chars(text.data(), text.data() + text.size(), back).ec != std::errc())
      back = std::strtod(std::string(text).c_str(), nullptr);
    if (back == number) break;
  }
  // Whole digits are never cut into an exponent while they fit in 15 digits: 100, not 1E+02. Below
  // 10^digits they are no more than the digits (and log10 rounds up only next to a power of ten, where
  // a number needs 16 digits), so log10 is asked only at or above it.
  if (magnitude >= kPowersOfTen[digits]) {
    // 1500 leaves the loop with 2 digits as 1.5e+03; four whole digits raise that to 4 and give
    // 1500. 1E+20 has 21 whole digits, more than 15, and keeps its exponent.
    const int whole = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    if (whole <= 15) digits = std::max(digits, whole);
  }
  // Printing is skipped when buf already holds this digit count. If the loop never printed,
  // printed is still 0 and the text is made here.
  if (printed != digits) text = print(digits);
  std::string s(text);
  const size_t e = s.find('e');
  if (e != std::string::npos) s[e] = 'E';
  return s;
}

std::string Value::ToText() const {
  switch (kind_) {
    case Kind::kEmpty:
      return "";
    case Kind::kText:
      return text();
    case Kind::kNumber:
      return NumberText(number_);
    case Kind::kBoolean:
      return number_ != 0 ? "True" : "False";
    case Kind::kError:
      return CellErrorText(error_);
  }
  return "";
}

// Looks for a d, m, y, h or s in the first section that is not quoted, escaped or in brackets.
// InternStyle stores the answer beside each style, so the scan runs once per style and not once
// per cell.
bool IsDateFormat(std::string_view f) {
  if (f.size() == 7 && Lower(f) == "general") return false;
  bool in_quote = false;
  for (size_t i = 0; i < f.size(); ++i) {
    const char ch = f[i];
    if (in_quote) {
      if (ch == '"') in_quote = false;
      continue;
    }
    if (ch == '"') {
      in_quote = true;
    } else if (ch == '\\' || ch == '_' || ch == '*') {
      ++i;  // the next character is literal or a fill
    } else if (ch == '[') {
      const size_t close = f.find(']', i);
      if (close == std::string_view::npos) return false;
      // Brackets also hold things like colours: in [Red]0.00 the whole bracket has to be skipped,
      // or its d would turn an amount into a date.
      const std::string inner = Lower(f.substr(i + 1, close - i - 1));
      if (!inner.empty() && (inner[0] == 'h' || inner[0] == 'm' || inner[0] == 's')) return true;  // [h]:mm
      i = close;
    } else if (ch == ';') {
      return false;  // only the first section decides
    } else {
      const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (lc == 'd' || lc == 'm' || lc == 'y' || lc == 'h' || lc == 's') return true;
    }
  }
  return false;
}

// ---- sheets ----

Cell& Sheet::At(int row, int col, int max_rows) {
  // Growing rows_ or a row can move cells in memory, so a Cell reference from an earlier call must
  // not be kept across another call that may add cells. The check comes first so that a bad index
  // allocates nothing.
  CheckCell(row, col, max_rows);
  if (static_cast<size_t>(row) >= rows_.size()) rows_.resize(static_cast<size_t>(row) + 1);
  auto& r = rows_[static_cast<size_t>(row)];
  if (static_cast<size_t>(col) >= r.size()) {
    // Rows tend to be as wide as the ones before: one allocation instead of a doubling series.
    if (r.capacity() <= static_cast<size_t>(col)) r.reserve(std::max(col + 1, col_count_));
    r.resize(static_cast<size_t>(col) + 1);
  }
  // Follows the widest row seen so far and is not lowered when cells are cleared or rows deleted.
  col_count_ = std::max(col_count_, col + 1);
  return r[static_cast<size_t>(col)];
}

// Reads without growing the sheet and without throwing: any position not stored, negative ones
// included, gives nullptr. A stored cell may still be empty, so a non-null result does not mean
// there is a value.
const Cell* Sheet::Find(int row, int col) const {
  if (row < 0 || col < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
  const auto& r = rows_[static_cast<size_t>(row)];
  if (static_cast<size_t>(col) >= r.size()) return nullptr;
  return &r[static_cast<size_t>(col)];
}

void detail::CheckTextLength(const Sheet& sheet, int row, int col, std::string_view text) {
  if (text.size() > kMaxTextLength) {
    throw Error("Text for cell " + CellName(row, col) + " of sheet " + sheet.name() +
                " is longer than 32767 characters");
  }
}

void Sheet::Set(int row, int col, Value value) {
  // Both checks run before At, so a refused value leaves the cell and the size of the sheet as
  // they were.
  if (value.IsText()) detail::CheckTextLength(*this, row, col, value.text());
  CheckFinite(*this, row, col, value);
  Cell& c = At(row, col);
  c.value = std::move(value);
  c.no_result = false;
  // A plain value replaces a formula. Without this the cell would keep its flag, and the next save
  // would compute the old formula again.
  if (c.has_formula) PutFormula(row, col, nullptr);
}

void Sheet::Set(std::string_view a1, Value value) {
  const CellRef r = ParseCellRef(a1);
  Set(r.row, r.col, std::move(value));
}

void Sheet::SetDate(int row, int col, sys::Date date) {
  Set(row, col, Value::Number(date.Serial()));
  // The cell is fetched anew after Set, which may have grown the storage. The dated style is
  // needed because IsDate judges by the style; the stored value is an ordinary number.
  Cell& c = At(row, col);
  c.style = book_->DatedStyle(c.style);
}

void Sheet::SetFormulaObject(int row, int col, std::shared_ptr<Formula> formula) {
  Cell& c = At(row, col);
  // The value is a placeholder 0 until the formula is computed.
  c.value = Value::Number(0);
  c.no_result = false;
  PutFormula(row, col, std::move(formula));
}

// Keeps the flag in the cell and the entry in formulas_ in step: a formula sets both, a null
// pointer removes both. Change them only through here.
void Sheet::PutFormula(int row, int col, std::shared_ptr<Formula> formula) {
  Cell& c = MutableCell(row, col);
  c.has_formula = formula != nullptr;
  if (formula) {
    formulas_[FormulaKey(row, col)] = std::move(formula);
  } else {
    formulas_.erase(FormulaKey(row, col));
  }
}

void Sheet::SetFormula(int row, int col, std::string_view formula) {
  CheckCell(row, col);
  std::shared_ptr<Formula> f;
  try {
    // Parsing happens before the cell is touched, so a formula with a syntax error leaves the old
    // content in place.
    f = ParseFormula(formula);
  } catch (const Error& e) {
    throw Error("Cell " + CellName(row, col) + " of sheet " + name_ + ": " + e.what());
  }
  SetFormulaObject(row, col, std::move(f));
}

void Sheet::SetFormula(std::string_view a1, std::string_view formula) {
  const CellRef r = ParseCellRef(a1);
  SetFormula(r.row, r.col, formula);
}

// Decides in order: empty input clears, a leading apostrophe forces text, a leading equals sign
// makes a formula, then a number is tried, and text is what remains.
void Sheet::SetAsTyped(int row, int col, std::string_view input) {
  CheckCell(row, col);
  if (input.empty()) {
    Clear(row, col);
    return;
  }
  // Only the first apostrophe is dropped: '007 is stored as the text 007 and not as the number 7.
  if (input.front() == '\'') {
    SetText(row, col, std::string(input.substr(1)));
    return;
  }
  // An equals sign alone is no formula; it fails the number test below and is stored as text.
  if (input.front() == '=' && input.size() > 1) {
    SetFormula(row, col, input);
    return;
  }
  std::string_view s = Trim(input);
  bool negative = false;
  // Parentheses mean a negative amount: (1,234) becomes -1234. The number parser takes no sign, so
  // (-5) remains text.
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = s.substr(1, s.size() - 2);
  } else if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (const auto v = ParseTypedNumber(s)) {
    SetNumber(row, col, negative ? -*v : *v);
  } else {
    // The original input is stored, not the trimmed view, so spaces around a text survive.
    SetText(row, col, std::string(input));
  }
}

void Sheet::SetAsTyped(std::string_view a1, std::string_view input) {
  const CellRef r = ParseCellRef(a1);
  SetAsTyped(r.row, r.col, input);
}

void Sheet::Clear(int row, int col) {
  CheckCell(row, col);
  // Looking first avoids growing the sheet just to clear a cell that was never stored. The cell
  // keeps its style.
  if (const Cell* c = Find(row, col)) {
    Cell& m = At(row, col);
    (void)c;
    m.value = Value();
    m.no_result = false;
    if (m.has_formula) PutFormula(row, col, nullptr);
  }
}

const Cell* Sheet::FindKnown(int row, int col) const {
  const Cell* c = Find(row, col);
  // Get and Text read through here, so a missing formula result raises an error instead of passing
  // for an empty cell.
  if (c && c->no_result) detail::NoResult(*this, row, col);
  return c;
}

Value Sheet::Get(int row, int col) const {
  const Cell* c = FindKnown(row, col);
  return c ? c->value : Value();
}

Value Sheet::Get(std::string_view a1) const {
  // Reading accepts rows up to kMaxReadRows, since a sheet read from a file may have more rows
  // than the setters allow.
  const CellRef r = detail::ParseCellRef(a1, detail::kMaxReadRows);
  return Get(r.row, r.col);
}

std::string Sheet::FormulaText(int row, int col) const {
  const std::shared_ptr<Formula>& f = FormulaAt(row, col);
  return f ? f->text : std::string();
}

// Returns a reference to avoid touching the reference count; a static null pointer stands for no
// formula. The reference is good only while the entry stays in formulas_.
const std::shared_ptr<Formula>& Sheet::FormulaAt(int row, int col) const {
  static const std::shared_ptr<Formula> kNone;
  const Cell* c = Find(row, col);
  if (!c || !c->has_formula) return kNone;
  const auto it = formulas_.find(FormulaKey(row, col));
  return it == formulas_.end() ? kNone : it->second;
}

bool Sheet::IsDate(int row, int col) const {
  const Cell* c = Find(row, col);
  // date_formats_ runs parallel to styles_, so the style index answers this without scanning the
  // format again.
  return c && c->value.IsNumber() && book_->date_formats_[c->style];
}

std::string Sheet::Text(int row, int col, std::string_view date_picture) const {
  const Cell* c = FindKnown(row, col);
  if (!c) return "";
  // Serials outside this range fall through to plain number text. The floor drops a time of day:
  // 45000.75 is shown as the date of 45000.
  if (IsDate(row, col) && c->value.number() >= 1 && c->value.number() < 2958466)
    return sys::FormatDateTime(date_picture,
                               sys::Date::FromSerial(static_cast<int32_t>(std::floor(c->value.number()))));
  return c->value.ToText();
}

std::string Sheet::Text(std::string_view a1, std::string_view date_picture) const {
  const CellRef r = detail::ParseCellRef(a1, detail::kMaxReadRows);
  return Text(r.row, r.col, date_picture);
}

const Style& Sheet::StyleAt(int row, int col) const {
  const Cell* c = Find(row, col);
  // A cell that is not stored has style 0, which the constructor puts in place. The reference
  // points into a vector and can be invalidated when a new style is added.
  return book_->styles_[c ? c->style : 0];
}

// The right side of an assignment is evaluated first, so if there are too many styles the error
// comes before the cell is created.
void Sheet::SetStyle(int row, int col, const Style& style) { At(row, col).style = book_->InternStyle(style); }

void Sheet::SetColumnWidth(int col, double chars) {
  CheckCell(0, col);
  // Written as a negated range so that a NaN, for which both comparisons are false, is refused as
  // well.
  if (!(chars >= 0 && chars <= 255)) throw Error("Column width must be from 0 to 255 characters");
  col_widths_[col] = chars;
}

std::optional<double> Sheet::ColumnWidth(int col) const {
  const auto it = col_widths_.find(col);
  if (it == col_widths_.end()) return std::nullopt;
  return it->second;
}

void Sheet::AutoFitColumn(int col) {
  CheckCell(0, col);
  size_t longest = 0;
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (static_cast<size_t>(col) >= rows_[r].size()) continue;
    const Cell& c = rows_[r][static_cast<size_t>(col)];
    if (c.value.IsEmpty()) continue;
    std::string shown = Text(static_cast<int>(r), col);
    // Amount formats add separators and decimals; count them as shown.
    if (c.value.IsNumber() && !IsDate(static_cast<int>(r), col)) {
      const std::string& f = book_->styles_[c.style].number_format;
      const size_t point = f.find('.');
      // Everything after the point counts as decimals: "#,##0.00" has 8 characters with the point
      // at index 5, which leaves 2.
      const size_t decimals = point == std::string::npos ? 0 : f.size() - point - 1;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(std::min<size_t>(decimals, 10)),
                    std::fabs(c.value.number()));
      shown = buf;
      // Only the length matters, so the commas are simply appended. 1234567.5 with two decimals
      // prints as 10 characters; less the decimals that is 8, and 8 / 3 gives 2 commas.
      if (f.find(',') != std::string::npos) shown += std::string((shown.size() - decimals) / 3, ',');
      if (c.value.number() < 0) shown += "-";
    }
    const Style& st = book_->styles_[c.style];
    size_t chars = 0;
    for (unsigned char ch : shown) chars += (ch & 0xC0) != 0x80;  // UTF-8 characters
    // Fonts above size 10 widen the estimate and smaller ones do not narrow it. 20 characters in
    // bold at size 12 count as 20 * 1.2 * 1.1 = 26.4, cut to 26.
    chars = static_cast<size_t>(static_cast<double>(chars) * std::max(1.0, st.font_size / 10.0) *
                                (st.bold ? 1.1 : 1.0));
    longest = std::max(longest, chars);
  }
  // 1.5 characters of margin are added, then the width is held between 8.43 and 255. A column
  // without values gets 8.43.
  col_widths_[col] = std::min(255.0, std::max(8.43, static_cast<double>(longest) + 1.5));
}

void Sheet::SetRowHeight(int row, double points) {
  CheckCell(row, 0);
  if (!(points >= 0 && points <= 409)) throw Error("Row height must be from 0 to 409 points");
  row_heights_[row] = points;
}

void Sheet::Merge(const Range& range) {
  CheckCell(range.first.row, range.first.col);
  CheckCell(range.last.row, range.last.col);
  // Reversed corners are refused here, not swapped; a range from ParseRange is already in order.
  if (range.first.row > range.last.row || range.first.col > range.last.col) throw Error("Empty merge area");
  for (const Range& m : merges_) {
    // Two areas are apart when one ends before the other begins, in rows or in columns. A1:B2 and
    // B2:C3 fail all four tests because they share B2.
    const bool apart = range.last.row < m.first.row || m.last.row < range.first.row ||
                       range.last.col < m.first.col || m.last.col < range.first.col;
    if (!apart) {
      throw Error("Merged area " + CellName(range.first.row, range.first.col) + ":" +
                  CellName(range.last.row, range.last.col) + " overlaps another merged area");
    }
  }
  merges_.push_back(range);
}

void Sheet::InsertRows(int at, int count) {
  CheckCell(at, 0);
  if (count <= 0) return;
  // A row height set below the last cell counts as used, as it would be pushed down too.
  // row_heights_ is ordered, so its last key is the lowest such row.
  const int last_used = std::max(RowCount(), row_heights_.empty() ? 0 : row_heights_.rbegin()->first + 1);
  // Inserting below everything used moves nothing and needs no room. With 65530 rows in use,
  // inserting 10 above them would need 65540 and is refused.
  if (at < last_used && last_used + count > kMaxRows) {
    throw Error("Cannot insert " + std::to_string(count) + " rows into sheet " + name_ +
                ": its last rows would leave the sheet");
  }
  ShiftRows(at, count);
}

void Sheet::DeleteRows(int at, int count) {
  CheckCell(at, 0);
  if (count <= 0) return;
  // The count is cut to the rows that exist from here to the limit, so gone_end in ShiftRows stays
  // within the sheet.
  count = std::min(count, kMaxRows - at);
  ShiftRows(at, -count);
}

// Rows from `at` on move by `delta`: down for an insert, up for a delete of -delta rows at `at`.
void Sheet::ShiftRows(int at, int delta) {
  // For an insert gone_end equals at, so the deleted span is empty and the same tests serve both
  // directions. Deleting 3 rows at 5 gives at = 5 and gone_end = 8.
  const int gone_end = delta < 0 ? at - delta : at;  // rows [at, gone_end) are deleted
  const std::string what = delta > 0 ? "Cannot insert " + std::to_string(delta) + " rows into sheet " + name_
                                     : "Cannot delete " + std::to_string(-delta) + " rows of sheet " + name_;
  const int me = book_->SheetIndex(name_);
  const auto move_row = [&](int& row) {
    // With 3 rows deleted at 5, row 4 stays, rows 5 to 7 raise an error and row 10 becomes 7. One
    // formula that points at a deleted row therefore stops the whole operation.
    if (row < at) return;
    if (row < gone_end) throw Error(what + ": a formula refers to a deleted row");
    if (row + delta >= kMaxRows) throw Error(what + ": a formula would refer past the last row");
    row += delta;
  };
  // An area (a name, a merge) keeps what is left of it: an end in the deleted rows moves to the rows
  // around them; nullopt when nothing is left.
  const auto move_area = [&](Range r) -> std::optional<Range> {
    // Deleting rows 5 to 7: an area of rows 3 to 6 shrinks to 3 to 4, one of rows 6 to 10 becomes
    // 5 to 7, and one of rows 5 to 7 ends up with its last row 4 before its first row 8 and is
    // gone.
    if (r.first.row >= at && r.first.row < gone_end) r.first.row = gone_end;
    if (r.last.row >= at && r.last.row < gone_end) r.last.row = at - 1;
    if (r.last.row < r.first.row) return std::nullopt;
    move_row(r.first.row);
    move_row(r.last.row);
    return r;
  };
  // Every formula of the workbook that refers to this sheet is moved first, so a failure changes nothing.
  struct Moved {
    Sheet* sheet;
    uint64_t key;
    std::shared_ptr<Formula> formula;
  };
  std::vector<Moved> moved;
  for (int i = 0; i < book_->SheetCount(); ++i) {
    Sheet& s = book_->sheet(i);
    for (size_t r = 0; r < s.rows_.size(); ++r) {
      // Formulas of deleted rows go with their rows.
      if (i == me && static_cast<int>(r) >= at && static_cast<int>(r) < gone_end) continue;
      for (size_t c = 0; c < s.rows_[r].size(); ++c) {
        if (!s.rows_[r][c].has_formula) continue;
        const std::shared_ptr<Formula>& held = s.FormulaAt(static_cast<int>(r), static_cast<int>(c));
        if (!held) continue;
        // A copy is changed and the held formula is left alone, because a later formula may still
        // raise an error, and because the object may be shared.
        auto f = std::make_shared<Formula>(*held);
        if (!f->xls_tokens.empty()) {
          // A formula that carries tokens is moved in its tokens; the others are moved in their
          // text below.
          if (!detail::InsertRowsInXlsTokens(f->xls_tokens, i, me, at, delta)) {
            throw Error(what + ": a formula would refer past the last row or to a deleted row");
          }
        } else {
          f->text = MoveReferences(f->text, [&](ReferenceEnd& end) {
            // A reference without a sheet name belongs to the sheet its formula is on, i, which
            // need not be the sheet being shifted.
            if ((end.has_sheet ? book_->SheetIndex(end.sheet) : i) == me) move_row(end.cell.row);
          });
          // The parsed tree still holds the old references, so it is rebuilt from the moved text,
          // but only where there was one.
          if (f->root) f->root = ParseFormula(f->text)->root;
        }
        // The key is still the old position; keys of this sheet are renumbered later, once the
        // moved formulas are in place.
        moved.push_back({&s, FormulaKey(static_cast<int>(r), static_cast<int>(c)), std::move(f)});
      }
    }
  }
  // Moving an area can also raise an error, so merges and names are prepared in new vectors before
  // any member changes.
  std::vector<Range> merges;
  for (const Range& m : merges_) {
    if (const auto kept = move_area(m)) merges.push_back(*kept);
  }
  std::vector<DefinedName> names;
  for (const DefinedName& n : book_->names_) {
    if (n.sheet != me) {
      names.push_back(n);
    } else if (const auto kept = move_area(n.area)) {
      names.push_back({n.name, n.sheet, *kept});
    }
  }
  // The changes to the workbook begin here. This has to come before formulas_ is rebuilt, since
  // the collected keys are the positions from before the shift.
  for (Moved& m : moved) m.sheet->formulas_[m.key] = std::move(m.formula);
  // This sheet's formulas move with their rows; those of deleted rows go.
  std::unordered_map<uint64_t, std::shared_ptr<Formula>> formulas;
  for (auto& [key, formula] : formulas_) {
    // A key holds the column in its low 8 bits and the row above them: row 5, column 2 is 5 * 256
    // + 2 = 1282. Rows in the deleted span match neither branch, so their formulas are dropped.
    const int row = static_cast<int>(key >> 8);
    if (row < at) {
      formulas.emplace(key, std::move(formula));
    } else if (row >= gone_end) {
      formulas.emplace(FormulaKey(row + delta, static_cast<int>(key & 0xFF)), std::move(formula));
    }
  }
  formulas_ = std::move(formulas);
  merges_ = std::move(merges);
  book_->names_ = std::move(names);
  // Rows from at on may not be stored at all, and then there is nothing to move. Inserted rows
  // start as empty vectors and take cells when they are first written.
  if (delta > 0 && static_cast<size_t>(at) < rows_.size()) {
    rows_.insert(rows_.begin() + at, static_cast<size_t>(delta), std::vector<Cell>());
  } else if (delta < 0 && static_cast<size_t>(at) < rows_.size()) {
    // The deleted span can reach past the stored rows, so its end is capped at rows_.size().
    rows_.erase(rows_.begin() + at,
                rows_.begin() + std::min<size_t>(rows_.size(), static_cast<size_t>(gone_end)));
  }
  std::map<int, double> heights;
  for (const auto& [row, points] : row_heights_) {
    if (row < at) {
      heights[row] = points;
    } else if (row >= gone_end) {
      heights[row + delta] = points;
    }
  }
  row_heights_ = std::move(heights);
}

void detail::NoResult(const Sheet& sheet, int row, int col) {
  throw Error("Cell " + CellName(row, col) + " of sheet " + sheet.name() +
              " holds a formula without a computed value");
}

// ---- workbook ----

Workbook::Workbook() {
  // Style 0 must exist from the start, since it is what cells without a style use. styles_ and
  // date_formats_ grow together, one entry each.
  styles_.push_back(Style{});
  date_formats_.push_back(IsDateFormat(styles_.back().number_format));
}
Workbook::~Workbook() = default;

Workbook::Workbook(Workbook&& o) noexcept
    : sheets_(std::move(o.sheets_)),
      styles_(std::move(o.styles_)),
      names_(std::move(o.names_)),
      active_(o.active_),
      dated_styles_(std::move(o.dated_styles_)),
      date_formats_(std::move(o.date_formats_)) {
  // Each sheet points back to its workbook for styles and names; without this it would still point
  // at the moved-from object.
  for (auto& s : sheets_) s->book_ = this;
  // The source gets its default style back with a matching date flag, so it is an empty workbook
  // that can be used again.
  o.styles_ = {Style{}};
  o.date_formats_ = {false};
  o.active_ = 0;
  o.dated_styles_.clear();
}

Workbook& Workbook::operator=(Workbook&& o) noexcept {
  // On self-assignment the resets below would wipe this workbook's own styles.
  if (this != &o) {
    sheets_ = std::move(o.sheets_);
    styles_ = std::move(o.styles_);
    names_ = std::move(o.names_);
    active_ = o.active_;
    dated_styles_ = std::move(o.dated_styles_);
    date_formats_ = std::move(o.date_formats_);
    for (auto& s : sheets_) s->book_ = this;
    o.styles_ = {Style{}};
    o.date_formats_ = {false};
    o.active_ = 0;
    o.dated_styles_.clear();
  }
  return *this;
}

void Workbook::CheckSheetName(std::string_view name, int except) const {
  // The .xls format counts a sheet name in UTF-16 units, not in the bytes of its UTF-8 text.
  const size_t length = sys::Utf8ToUtf16Le(name, false).size() / 2;
  // The limit counts UTF-16 units, so a character outside the basic plane uses two of the 31.
  if (length == 0 || length > kMaxSheetNameLength) {
    throw Error("Sheet name \"" + std::string(name) + "\" must be 1 to 31 characters long");
  }
  if (name.find_first_of(":\\/?*[]") != std::string_view::npos) {
    throw Error("Sheet name \"" + std::string(name) + "\" may not contain any of : \\ / ? * [ ]");
  }
  // front and back need a non-empty name, which the length check above has ensured.
  if (name.front() == '\'' || name.back() == '\'') {
    throw Error("Sheet name \"" + std::string(name) + "\" may not begin or end with an apostrophe");
  }
  // Names are compared without case, so Data and DATA clash. The except index lets a sheet be
  // renamed to its own name in another case; AddSheet passes -1 to exempt none.
  const int found = SheetIndex(name);
  if (found >= 0 && found != except)
    throw Error("A sheet named \"" + std::string(name) + "\" already exists");
}

Sheet& Workbook::AddSheet(std::string_view name) {
  CheckSheetName(name, -1);
  if (sheets_.size() >= 65535) throw Error("Too many sheets");
  sheets_.push_back(std::make_unique<Sheet>(this, std::string(name)));
  // The new sheet becomes the active one. Sheets are held by pointer, so references returned
  // earlier stay valid as more are added.
  active_ = SheetCount() - 1;
  return *sheets_.back();
}

void Workbook::RenameSheet(int index, std::string_view name) {
  Sheet& s = sheet(index);
  CheckSheetName(name, index);
  s.name_ = std::string(name);
}

Sheet& Workbook::sheet(int index) {
  if (index < 0 || index >= SheetCount())
    throw Error("The workbook has no sheet " + std::to_string(index + 1));
  return *sheets_[static_cast<size_t>(index)];
}

const Sheet& Workbook::sheet(int index) const {
  if (index < 0 || index >= SheetCount())
    throw Error("The workbook has no sheet " + std::to_string(index + 1));
  return *sheets_[static_cast<size_t>(index)];
}

// Matches the exact spelling, unlike SheetIndex, which ignores case.
Sheet* Workbook::FindSheet(std::string_view name) {
  for (auto& s : sheets_) {
    if (s->name() == name) return s.get();
  }
  return nullptr;
}

const Sheet* Workbook::FindSheet(std::string_view name) const {
  for (const auto& s : sheets_) {
    if (s->name() == name) return s.get();
  }
  return nullptr;
}

int Workbook::SheetIndex(std::string_view name) const {
  const std::string wanted = Lower(name);
  for (size_t i = 0; i < sheets_.size(); ++i) {
    if (Lower(sheets_[i]->name()) == wanted) return static_cast<int>(i);
  }
  return -1;
}

void Workbook::SetActiveSheet(int index) {
  // Called for its range check: a bad index throws before active_ changes.
  sheet(index);
  active_ = index;
}

void Workbook::DefineName(std::string_view name, int sheet_index, const Range& area) {
  sheet(sheet_index);
  bool ok = !name.empty() && name.size() <= 255 &&
            (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
  for (char ch : name) ok = ok && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.');
  // A name that reads as a cell reference (AB12) would be ambiguous in formulas.
  if (ok) {
    try {
      // Parsing is expected to fail for a good name. References beyond the sheet limits fail too,
      // so TAX2024 is allowed as a name while AB12 is not.
      ParseCellRef(name);
      ok = false;
    } catch (const Error&) {
    }
  }
  if (!ok) throw Error("\"" + std::string(name) + "\" is not a valid name");
  if (FindName(name)) throw Error("The name \"" + std::string(name) + "\" is already defined");
  CheckCell(area.first.row, area.first.col);
  CheckCell(area.last.row, area.last.col);
  names_.push_back({std::string(name), sheet_index, area});
}

void Workbook::RedefineName(std::string_view name, int sheet_index, const Range& area) {
  const DefinedName* existing = FindName(name);
  // A new name goes through the full checks of DefineName. For an existing one only the sheet and
  // area are checked, before either field is written, so an error leaves the old definition.
  if (!existing) {
    DefineName(name, sheet_index, area);
    return;
  }
  this->sheet(sheet_index);
  CheckCell(area.first.row, area.first.col);
  CheckCell(area.last.row, area.last.col);
  // FindName returns a pointer to const, so its offset in the vector is used to reach the element
  // that can be changed.
  DefinedName& n = names_[static_cast<size_t>(existing - names_.data())];
  n.sheet = sheet_index;
  n.area = area;
}

// Ignores case. The pointer goes into names_ and may dangle once a name is added or rows are
// shifted.
const DefinedName* Workbook::FindName(std::string_view name) const {
  const std::string wanted = Lower(name);
  for (const auto& n : names_) {
    if (Lower(n.name) == wanted) return &n;
  }
  return nullptr;
}

// Equal styles share one index, and cells store that index, so entries must not be removed or
// reordered. last_style_ is only a hint: it is checked against the size and compared before use.
uint32_t Workbook::InternStyle(const Style& style) {
  // Runs of cells usually share one style: try the one found last before searching.
  if (last_style_ < styles_.size() && styles_[last_style_] == style) return last_style_;
  for (size_t i = 0; i < styles_.size(); ++i) {
    if (styles_[i] == style) return last_style_ = static_cast<uint32_t>(i);
  }
  // The .xls format holds about 4000 cell formats.
  if (styles_.size() >= 4000) throw Error("Too many different cell formats in one workbook");
  styles_.push_back(style);
  date_formats_.push_back(IsDateFormat(style.number_format));
  return last_style_ = static_cast<uint32_t>(styles_.size() - 1);
}

uint32_t Workbook::DatedStyle(uint32_t style) {
  // Style 0 has no date format, so a 0 in the table can only mean "not looked up yet".
  if (style < dated_styles_.size() && dated_styles_[style] != 0) return dated_styles_[style];
  uint32_t dated = style;
  if (!IsDateFormat(styles_[style].number_format)) {
    // A copy is needed because InternStyle may grow styles_ and move its elements. Only the number
    // format changes, so font and other settings carry over; a style that already shows dates is
    // returned as it is.
    Style s = styles_[style];
    s.number_format = "dd/mm/yyyy";
    dated = InternStyle(s);
  }
  if (dated_styles_.size() <= style) dated_styles_.resize(style + 1, 0);
  dated_styles_[style] = dated;
  return dated;
}

void Workbook::Recalculate() { Evaluator(*this).RecalculateAll(); }

namespace {

// The file a save writes, in pieces written one after the other (a large workbook is not copied into one
// buffer first). Every formula is computed and every number checked in one walk over the cells: cells
// read from a file bypass the setters; formula results are finite or an error already.
detail::FilePieces SavePieces(Workbook& book, SaveFormat format) {
  if (book.SheetCount() == 0) throw Error("The workbook has no sheet to save");
  Evaluator evaluator(book);
  for (int i = 0; i < book.SheetCount(); ++i) {
    const Sheet& sheet = book.sheet(i);
    for (int r = 0; r < sheet.RowCount(); ++r) {
      const auto& row = sheet.Row(r);
      for (size_t c = 0; c < row.size(); ++c) {
        // Formulas are tested first because they can be computed even when marked as having no
        // result. Only a marked cell without a formula to compute stops the save.
        if (row[c].has_formula) {
          evaluator.CellValue(i, r, static_cast<int>(c));
        } else if (row[c].no_result) {
          detail::NoResult(sheet, r, static_cast<int>(c));
        } else {
          CheckFinite(sheet, r, static_cast<int>(c), row[c].value);
        }
      }
    }
  }
  switch (format) {
    case SaveFormat::kXls:
      return detail::WriteXls(book);
    case SaveFormat::kHtml:
    case SaveFormat::kCsvAnsi:
    case SaveFormat::kTsvAnsi:
    case SaveFormat::kCsvUnicode:
    case SaveFormat::kTsvUnicode:
    case SaveFormat::kRtf: {
      detail::FilePieces pieces;
      pieces.push_back(detail::WriteText(book, format));
      return pieces;
    }
  }
  throw Error("Unknown workbook save format " + std::to_string(static_cast<int>(format)));
}

}  // namespace

std::string Workbook::SaveToBytes(SaveFormat format) {
  detail::FilePieces pieces = SavePieces(*this, format);
  // The usual case for the text formats: the one piece is moved out without being copied.
  if (pieces.size() == 1) return std::move(pieces.front());
  size_t size = 0;
  for (const std::string& p : pieces) size += p.size();
  std::string bytes;
  bytes.reserve(size);
  for (const std::string& p : pieces) bytes += p;
  return bytes;
}

void Workbook::Save(const std::filesystem::path& path, int format) {
  // Only the listed codes are cast to the enum; others are refused before any cell is computed.
  switch (format) {
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
      Save(path, static_cast<SaveFormat>(format));
      return;
    default:
      throw Error("Unknown workbook save format " + std::to_string(format) + " for " + path.string());
  }
}

void Workbook::Save(const std::filesystem::path& path, SaveFormat format) {
  detail::FilePieces pieces;
  try {
    // The whole content is built before the target is opened, so a formula or number error leaves
    // an existing file untouched.
    pieces = SavePieces(*this, format);
  } catch (const Error& e) {
    throw Error("Cannot save " + path.string() + ": " + e.what());
  }
  try {
    sys::AtomicFile file(path);
    for (const std::string& p : pieces) file.Write(p);
    file.Commit();
  } catch (const sys::FileError& e) {
    // File errors are turned into the workbook's own Error, so callers have one type to catch.
    throw Error(e.what());
  }
}

Workbook Workbook::FromXlsBytes(std::string_view bytes) { return detail::ReadXls(bytes); }
Workbook Workbook::FromXlsxBytes(std::string_view bytes) { return detail::ReadXlsx(bytes); }

namespace {
std::string TooLargeWhy(size_t limit) {
  // Rounds up to whole megabytes, so a limit of 1.5 MB is reported as 2 and a small one is not
  // reported as 0.
  return "its cells would take more than " + std::to_string((limit + (1 << 20) - 1) >> 20) + " MB of memory";
}
}  // namespace

detail::TooLarge::TooLarge(size_t limit)
    : Error("the workbook is too large to read: " + TooLargeWhy(limit)), why_(TooLargeWhy(limit)) {}

// A limit of 0 asks for one derived from the file: a fixed allowance plus a share for each byte of
// its size.
detail::ReadBudget::ReadBudget(size_t file_size, size_t limit)
    : limit_(limit != 0 ? limit : kReadAllowance + file_size * kReadPerFileByte) {}

void detail::ReadBudget::Take(size_t bytes) {
  // used_ never exceeds limit_, so the subtraction cannot wrap, while used_ + bytes could.
  if (bytes > limit_ - used_) throw TooLarge(limit_);
  used_ += bytes;
}

Value detail::ReadBudget::SharedText(std::string text) {
  Take(sizeof(Value));  // its place in the reader's table
  // A short text stays inside the value and costs nothing further. For longer ones the budget is
  // charged before the shared string is allocated.
  if (text.size() <= kTextInCell) return Value::Text(std::move(text));
  // The string and its control block are about this much beside the text.
  Take(64);
  TakeText(text);
  return Value::SharedText(std::make_shared<const std::string>(std::move(text)));
}

Cell& detail::ReadBudget::CellAt(Sheet& sheet, int row, int col) {
  // Sizes are taken before and after the cell is made, and the difference is charged. Going from 3
  // rows to row index 9 charges 7 row vectors plus the slots of the new row. Capacity is used, not
  // size, because spare slots take memory too.
  const size_t rows = static_cast<size_t>(sheet.RowCount());
  const size_t slots = static_cast<size_t>(row) < rows ? sheet.Row(row).capacity() : 0;
  Cell& cell = sheet.MutableCell(row, col);
  Take((static_cast<size_t>(sheet.RowCount()) - rows) * sizeof(std::vector<Cell>) +
       (sheet.Row(row).capacity() - slots) * sizeof(Cell));
  return cell;
}

Workbook Workbook::Open(const std::filesystem::path& path) { return detail::Open(path, 0); }

Workbook detail::Open(const std::filesystem::path& path, size_t limit) {
  const std::string ext = Lower(path.extension().string());
  // The extension alone picks the reader, in any case: .XLS works like .xls.
  if (ext != ".xls" && ext != ".xlsx" && ext != ".csv") {
    throw Error("Cannot open " + path.string() + ": only .xls, .xlsx and .csv files can be opened");
  }
  std::error_code ec;
  // The overload with an error code reports a missing file through ec, so it becomes an Error here
  // and no filesystem exception escapes.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw Error("Cannot open " + path.string() + ": the file does not exist or cannot be read");
  // Far beyond any workbook of the format's limits; refuses to read arbitrary large files into memory.
  if (size > (1ULL << 30)) throw Error("Cannot open " + path.string() + ": the file is too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("Cannot open " + path.string() + ": the file cannot be read");
  try {
    // A package is read part by part from the file.
    if (ext == ".xlsx") return detail::ReadXlsxFile(path, static_cast<size_t>(size), limit);
    // Read at its size in one piece: a growing buffer would hold up to twice the file for a moment.
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream fails if fewer bytes arrive than file_size reported, for example when the file
    // shrank in between. The handler below adds the path to this short message.
    if (!in) throw Error("the file cannot be read");
    if (ext == ".csv") return detail::ReadCsv(bytes, limit);
    return detail::ReadXls(bytes, limit);
  } catch (const detail::TooLarge& e) {
    // TooLarge derives from Error, so its handler must come first. It uses why() because what()
    // already contains a sentence of its own about the size.
    throw Error("The workbook " + path.string() + " is too large to read: " + e.why());
  } catch (const Error& e) {
    throw Error("Cannot open " + path.string() + ": " + e.what());
  }
}

}  // namespace workbook
