// Moving the cell references of a formula's text: shared formulas spread over their cells, rows inserted
// above what a formula refers to.
#include <cctype>

#include "platform/workbook/formula.h"

namespace workbook {
namespace {

// Copies a formula's text from left to right, handing each cell reference to a callback as a
// parsed end and writing back what the callback leaves. One read position and one output string
// are shared by the scanner's helpers, so whatever is stepped over must also be copied. Quoted
// pieces go first, since a text or sheet name may look like a reference. A word is then judged by
// what follows it: "!" makes it a sheet prefix, "(" a function name, and otherwise it is a
// reference only if it has the shape of one.
bool IsWordChar(char ch) {
  return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.' || ch == '$';
}

// "$B$12" -> cell (11, 1) with both ends absolute; nullopt when the word is no cell reference.
std::optional<ReferenceEnd> CellWord(std::string_view word) {
  ReferenceEnd end;
  size_t i = 0;
  end.abs_col = i < word.size() && word[i] == '$';
  if (end.abs_col) ++i;
  const size_t letters = i;
  while (i < word.size() && std::isalpha(static_cast<unsigned char>(word[i]))) ++i;
  if (i == letters) return std::nullopt;
  end.abs_row = i < word.size() && word[i] == '$';
  if (end.abs_row) ++i;
  const size_t digits = i;
  while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) ++i;
  if (i == digits || i != word.size()) return std::nullopt;
  try {
    // A word of the right shape that ParseCellRef refuses counts as a name and is copied
    // unchanged, not reported as an error.
    end.cell = ParseCellRef(word);
  } catch (const Error&) {
    return std::nullopt;
  }
  return end;
}

std::string EndText(const ReferenceEnd& end) {
  // The callback may have set any row or column, so the range is checked here, before the 0-based
  // row is written one higher.
  if (end.cell.row < 0 || end.cell.row >= kMaxRows || end.cell.col < 0 || end.cell.col >= kMaxColumns) {
    throw Error("a moved reference would leave the sheet");
  }
  return (end.abs_col ? "$" : "") + ColumnName(end.cell.col) + (end.abs_row ? "$" : "") +
         std::to_string(end.cell.row + 1);
}

class Mover {
 public:
  Mover(std::string_view s, const ReferenceMover& move) : s_(s), move_(move) {}

  std::string Run() {
    while (pos_ < s_.size()) {
      const char ch = s_[pos_];
      if (ch == '"') {
        Quoted('"');
      } else if (ch == '\'') {
        const size_t start = pos_;
        Quoted('\'');
        if (pos_ < s_.size() && s_[pos_] == '!') {
          std::string sheet;
          // Leaves out both outer quotes, as pos_ is already past the closing one: 'It''s'!A1
          // gives the callback It's, while the output has kept the quoted spelling.
          for (size_t i = start + 1; i + 1 < pos_; ++i) {
            sheet += s_[i];
            if (s_[i] == '\'') ++i;  // a doubled quote stands for one
          }
          out_ += s_[pos_++];
          References(sheet, true);
        }
      } else if (IsWordChar(ch)) {
        const size_t start = pos_;
        const std::string_view word = Word();
        if (pos_ < s_.size() && s_[pos_] == '!') {
          out_ += word;
          out_ += s_[pos_++];
          References(std::string(word), true);
        } else if (NextIsBracket() || !CellWord(word)) {
          out_ += word;
        } else {
          // Steps back so that References reads the word itself, together with the second end of
          // an area such as A1:B2.
          pos_ = start;
          References("", false);
        }
      } else {
        out_ += ch;
        ++pos_;
      }
    }
    return std::move(out_);
  }

 private:
  void Quoted(char quote) {
    out_ += s_[pos_++];
    while (pos_ < s_.size()) {
      out_ += s_[pos_];
      if (s_[pos_++] != quote) continue;
      if (pos_ < s_.size() && s_[pos_] == quote) {
        out_ += s_[pos_++];
        continue;
      }
      return;
    }
  }
  std::string_view Word() {
    const size_t start = pos_;
    while (pos_ < s_.size() && IsWordChar(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }
  bool NextIsBracket() const {
    size_t p = pos_;
    while (p < s_.size() && s_[p] == ' ') ++p;
    return p < s_.size() && s_[p] == '(';
  }
  // A cell or area after an optional sheet prefix (already copied).
  void References(const std::string& sheet, bool has_sheet) {
    for (bool first = true;; first = false) {
      const std::string_view word = Word();
      std::optional<ReferenceEnd> end = CellWord(word);
      if (!end) {
        // A name after a sheet prefix, or an empty word when something else follows, is copied
        // without calling the callback.
        out_ += word;
        return;
      }
      end->sheet = sheet;
      end->has_sheet = has_sheet;
      // The sheet name is a view of the caller's string, so the callback must not keep it beyond
      // the call.
      move_(*end);
      out_ += EndText(*end);
      // At most one ":" is followed, and the second end gets the same sheet as the first.
      if (!first || pos_ >= s_.size() || s_[pos_] != ':') return;
      out_ += s_[pos_++];
    }
  }

  std::string_view s_;
  const ReferenceMover& move_;
  size_t pos_ = 0;
  std::string out_;
};

}  // namespace

std::string MoveReferences(std::string_view text, const ReferenceMover& move) {
  return Mover(text, move).Run();
}

}  // namespace workbook
