// Formula parser, .xls token compiler and evaluator for the formulas our workbooks carry.
#include "platform/workbook/formula.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/sys/codepage.h"
#include "platform/workbook/internal.h"

namespace workbook {

// Turns formula text into a tree of nodes, and the tree into either .xls tokens or a value. The
// parser alone decides what is supported, so the compiler and the evaluator rely on checked
// function names and argument counts. The evaluator asks Evaluator::CellValue for the cells it
// needs, which may compute other formulas in turn and writes results back into the sheets.
// Per-cell state makes each formula run once and exposes cycles. A formula without a tree keeps
// its stored tokens and value.
struct Node {
  enum class Kind { kNumber, kText, kBool, kRef, kArea, kName, kUnary, kBinary, kFunc, kParen };
  Kind kind = Kind::kNumber;
  double number = 0;
  std::string text;   // text literal, name, function name or unary operator
  std::string sheet;  // sheet of a reference; empty for the formula's own sheet
  bool has_sheet = false;
  Range area;  // a reference uses area.first
  bool abs_row1 = false, abs_col1 = false, abs_row2 = false, abs_col2 = false;
  std::vector<std::shared_ptr<const Node>> args;
  // kBinary: a left-to-right run of operators of one precedence, ops[i] between args[i] and args[i + 1].
  // Kept flat so a long sum (=A1+A2+...+A5000) is one node, not a tree thousands of levels deep that
  // compiling, evaluating and freeing would each walk by recursion.
  std::vector<std::string> ops;
};

namespace {

using NodePtr = std::shared_ptr<const Node>;

// One supported function, shared by three users: the parser checks the argument count, the
// compiler writes the index and uses the classes, and XlsFunctionByIndex finds the row from a
// file's function number.
struct FunctionInfo {
  const char* name;
  uint16_t index;
  int min_args;
  int max_args;
  const char* classes;  // per argument 'R' (reference) or 'V' (value); the last one repeats
};

constexpr FunctionInfo kFunctions[] = {
    {"SUM", 4, 1, 30, "R"},      {"IF", 1, 2, 3, "V"},     {"VLOOKUP", 102, 3, 4, "VRV"},
    {"SUMIF", 345, 2, 3, "RVR"}, {"ROUND", 27, 2, 2, "V"}, {"ABS", 24, 1, 1, "V"},
    {"AVERAGE", 5, 1, 30, "R"},  {"MIN", 6, 1, 30, "R"},   {"MAX", 7, 1, 30, "R"},
    {"COUNT", 0, 1, 30, "R"},
};

const FunctionInfo* FindFunction(std::string_view upper) {
  for (const auto& f : kFunctions) {
    if (upper == f.name) return &f;
  }
  return nullptr;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// ---- parser ----

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  NodePtr Parse() {
    // Each precedence has a method that calls the next tighter one, from Comparison down to
    // Primary, so the loosest operator ends up at the root. Text left over after a full expression
    // is an error: =1+2) stops at the bracket.
    if (s_.empty() || s_[0] != '=') Fail("a formula starts with =");
    pos_ = 1;
    NodePtr n = Comparison();
    Skip();
    if (pos_ != s_.size()) Fail("unexpected \"" + std::string(s_.substr(pos_, 10)) + "\"");
    return n;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) {
    throw Error("unsupported formula " + std::string(s_) + " (" + why + ")");
  }
  void Skip() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  bool Eat(std::string_view tok) {
    // Blanks are skipped even when the token is not found; otherwise a failed attempt leaves the
    // position alone, so several tokens can be tried in turn.
    Skip();
    if (s_.substr(pos_, tok.size()) == tok) {
      pos_ += tok.size();
      return true;
    }
    return false;
  }
  // The first of `candidates` found next, or "".
  std::string EatAny(std::initializer_list<const char*> candidates) {
    for (const char* cand : candidates) {
      if (Eat(cand)) return cand;
    }
    return "";
  }
  template <typename Operand>
  NodePtr Chain(std::initializer_list<const char*> operators, Operand operand) {
    // =10-4-3 becomes one node with args 10, 4, 3 and ops -, -, worked off from the left as
    // (10-4)-3. Without an operator the operand itself is returned, so a plain value gets no
    // wrapper from each precedence level.
    NodePtr first = operand();
    std::shared_ptr<Node> chain;
    for (std::string op = EatAny(operators); !op.empty(); op = EatAny(operators)) {
      if (!chain) {
        chain = std::make_shared<Node>();
        chain->kind = Node::Kind::kBinary;
        chain->args = {std::move(first)};
      }
      chain->ops.push_back(std::move(op));
      chain->args.push_back(operand());
    }
    if (chain) return chain;
    return first;
  }

  NodePtr Comparison() {
    // EatAny takes the first token that fits, so the two-character operators must come before <
    // and >. Otherwise <= would be read as < and leave a stray = for the operand.
    return Chain({"<>", "<=", ">=", "=", "<", ">"}, [this] { return Concat(); });
  }
  NodePtr Concat() {
    return Chain({"&"}, [this] { return Additive(); });
  }
  NodePtr Additive() {
    return Chain({"+", "-"}, [this] { return Multiplicative(); });
  }
  NodePtr Multiplicative() {
    return Chain({"*", "/"}, [this] { return Unary(); });
  }
  NodePtr Unary() {
    // Nesting passes through here, signs directly and brackets or arguments by way of Primary, so
    // this one counter bounds the recursion of the parser and of later walks over the tree. A
    // throw leaves it raised, which does no harm because it also ends the parse.
    if (++depth_ > 200) Fail("nested too deeply");
    NodePtr result;
    if (Eat("-")) {
      auto n = std::make_shared<Node>();
      n->kind = Node::Kind::kUnary;
      n->text = "-";
      n->args = {Unary()};
      result = n;
    } else if (Eat("+")) {
      auto n = std::make_shared<Node>();
      n->kind = Node::Kind::kUnary;
      n->text = "+";
      n->args = {Unary()};
      result = n;
    } else {
      result = Primary();
    }
    --depth_;
    return result;
  }

  NodePtr Primary() {
    Skip();
    if (pos_ >= s_.size()) Fail("the formula ends too early");
    const char ch = s_[pos_];
    if (ch == '(') {
      ++pos_;
      auto n = std::make_shared<Node>();
      n->kind = Node::Kind::kParen;
      n->args = {Comparison()};
      if (!Eat(")")) Fail("missing )");
      return n;
    }
    if (ch == '"') return TextLiteral();
    if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.') return NumberLiteral();
    if (ch == '\'') {
      const std::string sheet = QuotedSheet();
      return Reference(sheet, true);
    }
    const size_t start = pos_;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                                s_[pos_] == '.' || s_[pos_] == '$')) {
      ++pos_;
    }
    if (pos_ == start) Fail("unexpected \"" + std::string(1, ch) + "\"");
    const std::string word(s_.substr(start, pos_ - start));
    if (pos_ < s_.size() && s_[pos_] == '!') {
      ++pos_;
      return Reference(word, true);
    }
    // The order of the tests matters: a word before ( is a function name even if it also has the
    // form of a cell, and only a word that fits nothing else becomes a defined name. Blanks are
    // allowed before the bracket but not before the ! of a sheet.
    Skip();
    if (pos_ < s_.size() && s_[pos_] == '(') {
      ++pos_;
      return Function(word);
    }
    if (IsCellRef(word)) {
      // Goes back to the start of the word so that CellPart can read it again and record the $
      // signs, which IsCellRef does not report.
      pos_ = start;
      return Reference("", false);
    }
    const std::string upper = Upper(word);
    if (upper == "TRUE" || upper == "FALSE") {
      auto n = std::make_shared<Node>();
      n->kind = Node::Kind::kBool;
      n->number = upper == "TRUE" ? 1 : 0;
      return n;
    }
    if (word.find('$') != std::string::npos || std::isdigit(static_cast<unsigned char>(word[0]))) {
      Fail("\"" + word + "\" is neither a cell nor a name");
    }
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::kName;
    n->text = word;
    return n;
  }

  static bool IsCellRef(std::string_view w) {
    // ParseCellRef rejects by throwing. Here a rejection only means that the word is something
    // else, so the Error ends here.
    try {
      ParseCellRef(w);
      return true;
    } catch (const Error&) {
      return false;
    }
  }

  NodePtr TextLiteral() {
    // On entry the position is at the opening quote, on return just past the closing one. A
    // doubled quote inside stands for one: "a""b" yields a"b.
    ++pos_;
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) Fail("a text has no closing quote");
      if (s_[pos_] == '"') {
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
          out += '"';
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      out += s_[pos_++];
    }
    if (out.size() > 255) Fail("a text in a formula is longer than 255 characters");
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::kText;
    n->text = out;
    return n;
  }

  NodePtr NumberLiteral() {
    // The characters are collected loosely and strtod judges them: for 1.2.3 it stops after 1.2,
    // short of the end, and the literal is refused. 1E999 is refused as infinite. A sign in front
    // is not part of the literal but a unary node.
    const size_t start = pos_;
    while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.'))
      ++pos_;
    if (pos_ < s_.size() && (s_[pos_] == 'E' || s_[pos_] == 'e')) {
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    const std::string num(s_.substr(start, pos_ - start));
    char* end = nullptr;
    const double v = std::strtod(num.c_str(), &end);
    if (end != num.c_str() + num.size() || !std::isfinite(v)) Fail("\"" + num + "\" is not a number");
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::kNumber;
    n->number = v;
    return n;
  }

  std::string QuotedSheet() {
    // A doubled apostrophe stands for one, so 'Bob''s'!A1 names the sheet Bob's. The ! is consumed
    // here, which leaves the position at the cell where Reference starts.
    ++pos_;
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) Fail("a sheet name has no closing quote");
      if (s_[pos_] == '\'') {
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
          out += '\'';
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      out += s_[pos_++];
    }
    if (pos_ >= s_.size() || s_[pos_] != '!') Fail("a sheet name must be followed by !");
    ++pos_;
    if (out.find('[') != std::string::npos) Fail("references to other workbooks are not supported");
    return out;
  }

  // One cell part: $A$1 style; fills row/col and absolute flags.
  void CellPart(CellRef& ref, bool& abs_col, bool& abs_row) {
    // Scans the part itself because the $ signs must be recorded, then leaves the check of column
    // and row to ParseCellRef. $B7 gives abs_col true and abs_row false.
    const size_t start = pos_;
    abs_col = pos_ < s_.size() && s_[pos_] == '$';
    if (abs_col) ++pos_;
    while (pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    abs_row = pos_ < s_.size() && s_[pos_] == '$';
    if (abs_row) ++pos_;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    const std::string_view part = s_.substr(start, pos_ - start);
    try {
      ref = ParseCellRef(part);
    } catch (const Error&) {
      Fail("\"" + std::string(part) + "\" is not a cell reference");
    }
  }

  NodePtr Reference(const std::string& sheet, bool has_sheet) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::kRef;
    n->sheet = sheet;
    n->has_sheet = has_sheet;
    // A single cell has last equal to first, so it can be handled as a range of one cell. For an
    // area the corners stay as written, B3:A1 included; Eval::Run puts them in order.
    CellPart(n->area.first, n->abs_col1, n->abs_row1);
    n->area.last = n->area.first;
    if (pos_ < s_.size() && s_[pos_] == ':') {
      ++pos_;
      n->kind = Node::Kind::kArea;
      CellPart(n->area.last, n->abs_col2, n->abs_row2);
    }
    return n;
  }

  NodePtr Function(const std::string& name) {
    const std::string upper = Upper(name);
    const FunctionInfo* info = FindFunction(upper);
    if (!info) Fail("the function " + upper + " is not supported");
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::kFunc;
    n->text = upper;
    // The empty list is tried first because Comparison needs an operand. The count check that
    // follows then refuses it for functions that require arguments.
    if (!Eat(")")) {
      do {
        n->args.push_back(Comparison());
      } while (Eat(","));
      if (!Eat(")")) Fail("missing ) after the arguments of " + upper);
    }
    const int argc = static_cast<int>(n->args.size());
    if (argc < info->min_args || argc > info->max_args)
      Fail(upper + " takes a different number of arguments");
    return n;
  }

  std::string_view s_;
  size_t pos_ = 0;
  int depth_ = 0;
};

// ---- compiler ----

class Compiler {
 public:
  explicit Compiler(const Workbook& book) : book_(book) {}

  void Emit(const Node& n, char cls) {
    using K = Node::Kind;
    // Tokens come out in postfix order, operands before their operator: =10-4-3 gives 10, 4, -, 3,
    // -. cls says what the surrounding token wants, R for a reference or V for a value, and is
    // merged into reference, name and area tokens: a plain cell is 0x24 or 0x44.
    const uint8_t klass = cls == 'R' ? 0x20 : 0x40;
    switch (n.kind) {
      case K::kNumber:
        // Whole numbers from 0 to 65535 take a token with two bytes. Others, such as 70000 or 0.5,
        // take the eight bytes of the double, low half first.
        if (n.number >= 0 && n.number <= 65535 && n.number == std::floor(n.number)) {
          out_ += '\x1E';
          detail::Put16(out_, static_cast<uint32_t>(n.number));
        } else {
          out_ += '\x1F';
          uint64_t bits;
          static_assert(sizeof bits == sizeof n.number);
          std::memcpy(&bits, &n.number, sizeof bits);
          detail::Put32(out_, static_cast<uint32_t>(bits));
          detail::Put32(out_, static_cast<uint32_t>(bits >> 32));
        }
        break;
      case K::kText: {
        const std::string u16 = sys::Utf8ToUtf16Le(n.text, false);
        bool compressible = true;
        // When each high byte is zero, one byte per character is written, and the flag after the
        // length says which form follows. The length counts UTF-16 units and fits its single byte
        // because the parser refuses texts over 255 UTF-8 bytes, which can never make more units
        // than bytes.
        for (size_t i = 1; i < u16.size(); i += 2) compressible = compressible && u16[i] == 0;
        out_ += '\x17';
        out_ += static_cast<char>(u16.size() / 2);
        out_ += compressible ? '\0' : '\1';
        if (compressible) {
          for (size_t i = 0; i < u16.size(); i += 2) out_ += u16[i];
        } else {
          out_ += u16;
        }
        break;
      }
      case K::kBool:
        out_ += '\x1D';
        out_ += n.number != 0 ? '\1' : '\0';
        break;
      case K::kRef:
      case K::kArea: {
        const bool area = n.kind == K::kArea;
        if (n.has_sheet) {
          const int idx = book_.SheetIndex(n.sheet);
          if (idx < 0) throw Error("the formula refers to a missing sheet \"" + n.sheet + "\"");
          out_ += static_cast<char>((area ? 0x1B : 0x1A) | klass);
          detail::Put16(out_, static_cast<uint32_t>(idx));
        } else {
          out_ += static_cast<char>((area ? 0x05 : 0x04) | klass);
        }
        const auto col_word = [](int col, bool abs_col, bool abs_row) {
          // The two top bits mark relative parts, so a $ clears a bit instead of setting one. For
          // column B, index 1: B7 gives 0xC001, $B7 gives 0x8001 and $B$7 gives 0x0001.
          return static_cast<uint32_t>(col) | (abs_col ? 0 : 0x4000u) | (abs_row ? 0 : 0x8000u);
        };
        if (area) {
          detail::Put16(out_, static_cast<uint32_t>(n.area.first.row));
          detail::Put16(out_, static_cast<uint32_t>(n.area.last.row));
          detail::Put16(out_, col_word(n.area.first.col, n.abs_col1, n.abs_row1));
          detail::Put16(out_, col_word(n.area.last.col, n.abs_col2, n.abs_row2));
        } else {
          detail::Put16(out_, static_cast<uint32_t>(n.area.first.row));
          detail::Put16(out_, col_word(n.area.first.col, n.abs_col1, n.abs_row1));
        }
        break;
      }
      case K::kName: {
        const auto& names = book_.names();
        size_t i = 0;
        while (i < names.size() && Upper(names[i].name) != Upper(n.text)) ++i;
        if (i == names.size()) throw Error("the formula uses the undefined name \"" + n.text + "\"");
        out_ += static_cast<char>(0x03 | klass);
        detail::Put16(out_, static_cast<uint32_t>(i + 1));
        detail::Put16(out_, 0);
        break;
      }
      case K::kParen:
        Emit(*n.args[0], cls);
        // The bracket token follows its operand and does not change the value; it preserves the
        // brackets when the tokens are turned back into text.
        out_ += '\x15';
        break;
      case K::kUnary:
        Emit(*n.args[0], 'V');
        out_ += n.text == "-" ? '\x13' : '\x12';
        break;
      case K::kBinary: {
        static const std::pair<const char*, char> kOps[] = {
            {"+", 0x03},  {"-", 0x04}, {"*", 0x05},  {"/", 0x06}, {"&", 0x08}, {"<", 0x09},
            {"<=", 0x0A}, {"=", 0x0B}, {">=", 0x0C}, {">", 0x0D}, {"<>", 0x0E}};
        Emit(*n.args[0], 'V');
        for (size_t i = 1; i < n.args.size(); ++i) {
          Emit(*n.args[i], 'V');
          for (const auto& [op, tok] : kOps) {
            if (n.ops[i - 1] == op) out_ += tok;
          }
        }
        break;
      }
      case K::kFunc: {
        const FunctionInfo* info = FindFunction(n.text);
        // The parser has already found this name in the table, so info is not null. Arguments
        // beyond the class string reuse its last letter: the single R of SUM serves all of its
        // arguments.
        const std::string_view classes = info->classes;
        for (size_t i = 0; i < n.args.size(); ++i) Emit(*n.args[i], classes[std::min(i, classes.size() - 1)]);
        // Functions with a fixed number of arguments take tFunc, which readers expect for them.
        if (info->min_args == info->max_args) {
          out_ += static_cast<char>(0x01 | 0x40);
        } else {
          out_ += static_cast<char>(0x02 | 0x40);
          out_ += static_cast<char>(n.args.size());
        }
        detail::Put16(out_, info->index);
        break;
      }
    }
  }

  std::string out_;

 private:
  const Workbook& book_;
};

// ---- evaluator ----

struct Result {
  // A reference stays a range until someone needs its value, because SUM, SUMIF and VLOOKUP work
  // on cells and positions. sheet and range count only when is_range is set, value only when it is
  // not.
  bool is_range = false;
  int sheet = 0;
  Range range;
  Value value;
};

bool ParsePlainNumber(const std::string& text, double& out) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  // Blank text is not a number, though an empty cell counts as 0 elsewhere. On a false return out
  // may already have been overwritten, so callers must use it only after true.
  if (b == e) return false;
  const std::string t = text.substr(b, e - b);
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size() && std::isfinite(out) && !std::isalpha(static_cast<unsigned char>(t[0]));
}

// Spreadsheet ordering: numbers < texts < Booleans; texts compare ignoring case; empty takes the other
// side's type.
int CompareValues(const Value& a0, const Value& b0) {
  Value a = a0, b = b0;
  const auto blank_as = [](const Value& other) {
    if (other.IsText()) return Value::Text("");
    if (other.IsBoolean()) return Value::Boolean(false);
    return Value::Number(0);
  };
  // The order settles the case of two empty values: a becomes 0 because b has no type to offer,
  // then b follows a, and they compare equal. An empty value against a text becomes "".
  if (a.IsEmpty()) a = blank_as(b);
  if (b.IsEmpty()) b = blank_as(a);
  const auto rank = [](const Value& v) { return v.IsNumber() ? 0 : v.IsText() ? 1 : 2; };
  if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
  if (a.IsText()) {
    const std::string x = Upper(a.text()), y = Upper(b.text());
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return a.number() < b.number() ? -1 : a.number() > b.number() ? 1 : 0;
}

bool WildcardMatch(std::string_view pattern, std::string_view text) {
  // Iterative * and ? matching (no backtracking blow-up).
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the latest * and first lets it match nothing; each later mismatch gives it one
      // more byte. With A*C on ABCBC the star takes B, C fits at index 2, text is left over, and
      // the star grows to BCB so that the final C fits. Earlier stars need no second try.
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

class Eval {
 public:
  Eval(Evaluator& ev, Workbook& book, int sheet) : ev_(ev), book_(book), sheet_(sheet) {}

  Value Scalar(const Node& n) { return ToScalar(Run(n)); }

  Value ToScalar(const Result& r) {
    // A range of one cell stands for the value of that cell. A larger range where a single value
    // is needed gives #VALUE!; no cell is picked from it.
    if (!r.is_range) return r.value;
    if (r.range.first == r.range.last) {
      const Value v = ev_.CellValue(r.sheet, r.range.first.row, r.range.first.col);
      return v;
    }
    return Value::Err(CellError::kValue);
  }

  Result Run(const Node& n) {
    using K = Node::Kind;
    Result r;
    switch (n.kind) {
      case K::kNumber:
        r.value = Value::Number(n.number);
        return r;
      case K::kText:
        r.value = Value::Text(n.text);
        return r;
      case K::kBool:
        r.value = Value::Boolean(n.number != 0);
        return r;
      case K::kParen:
        return Run(*n.args[0]);
      case K::kRef:
      case K::kArea: {
        r.is_range = true;
        r.sheet = n.has_sheet ? book_.SheetIndex(n.sheet) : sheet_;
        // A sheet that cannot be found is an error value in evaluation, so the formula still has a
        // result, while the compiler refuses to write it.
        if (r.sheet < 0) return Err(CellError::kRef);
        r.range = n.area;
        // B3:A1 is turned into A1:B3, since the loops over cells run from first to last and would
        // otherwise visit nothing.
        r.range.first = {std::min(n.area.first.row, n.area.last.row),
                         std::min(n.area.first.col, n.area.last.col)};
        r.range.last = {std::max(n.area.first.row, n.area.last.row),
                        std::max(n.area.first.col, n.area.last.col)};
        return r;
      }
      case K::kName: {
        const DefinedName* dn = book_.FindName(n.text);
        if (!dn) return Err(CellError::kName);
        r.is_range = true;
        r.sheet = dn->sheet;
        r.range = dn->area;
        return r;
      }
      case K::kUnary: {
        double x;
        const Value v = Scalar(*n.args[0]);
        // ToNumber puts its error straight into r.value, so returning r passes on the error of the
        // operand or #VALUE!.
        if (!ToNumber(v, x, r.value)) return r;
        r.value = Value::Number(n.text == "-" ? -x : x);
        return r;
      }
      case K::kBinary: {
        // Every operand is evaluated, as in a left-nested tree: a circular reference past an error
        // still shows.
        r.value = Scalar(*n.args[0]);
        for (size_t i = 1; i < n.args.size(); ++i)
          r.value = Binary(n.ops[i - 1], r.value, Scalar(*n.args[i]));
        return r;
      }
      case K::kFunc:
        return Function(n);
    }
    return r;
  }

 private:
  static Result Err(CellError e) {
    Result r;
    r.value = Value::Err(e);
    return r;
  }
  static Result Val(Value v) {
    Result r;
    r.value = std::move(v);
    return r;
  }

  // Number of a value for arithmetic; on failure `err` holds the error value.
  static bool ToNumber(const Value& v, double& x, Value& err) {
    // An empty value counts as 0 and a text only if all of it is a number: "12"+1 is 13, "abc"+1
    // is #VALUE!. x is to be used only after true.
    switch (v.kind()) {
      case Value::Kind::kEmpty:
        x = 0;
        return true;
      case Value::Kind::kNumber:
      case Value::Kind::kBoolean:
        x = v.number();
        return true;
      case Value::Kind::kError:
        err = v;
        return false;
      case Value::Kind::kText:
        if (ParsePlainNumber(v.text(), x)) return true;
        err = Value::Err(CellError::kValue);
        return false;
    }
    return false;
  }

  static std::string ToText(const Value& v) {
    if (v.IsBoolean()) return v.boolean() ? "TRUE" : "FALSE";
    return v.ToText();
  }

  static Value Binary(const std::string& op, const Value& a, const Value& b) {
    // Errors come before the operator is looked at, so they pass through & and comparisons as
    // well. If both sides are errors, the left one wins.
    if (a.IsError()) return a;
    if (b.IsError()) return b;
    if (op == "&") return Value::Text(ToText(a) + ToText(b));
    if (op == "=" || op == "<>" || op == "<" || op == "<=" || op == ">" || op == ">=") {
      const int c = CompareValues(a, b);
      const bool res = op == "="    ? c == 0
                       : op == "<>" ? c != 0
                       : op == "<"  ? c < 0
                       : op == "<=" ? c <= 0
                       : op == ">"  ? c > 0
                                    : c >= 0;
      return Value::Boolean(res);
    }
    double x, y;
    Value err;
    if (!ToNumber(a, x, err) || !ToNumber(b, y, err)) return err;
    double z = 0;
    if (op == "+") z = x + y;
    if (op == "-") z = x - y;
    if (op == "*") z = x * y;
    if (op == "/") {
      if (y == 0) return Value::Err(CellError::kDiv0);
      z = x / y;
    }
    // A result too large for a double becomes #NUM!, so no infinity goes on into the rest of the
    // run.
    if (!std::isfinite(z)) return Value::Err(CellError::kNum);
    return Value::Number(z);
  }

  // Cells of a range clipped to the sheet's used area, row by row.
  template <typename F>
  void ForEachCell(const Result& r, F&& f) {
    const Sheet& s = book_.sheet(r.sheet);
    // Clipping keeps whole-column ranges cheap: A1:A65536 on a sheet with 10 used rows visits 10
    // cells in a column. On a sheet without rows the last row is -1 and the loop does not start.
    const int last_row = std::min(r.range.last.row, s.RowCount() - 1);
    const int last_col = std::min(r.range.last.col, s.ColumnCount() - 1);
    for (int row = r.range.first.row; row <= last_row; ++row) {
      for (int col = r.range.first.col; col <= last_col; ++col) {
        if (!f(row, col, ev_.CellValue(r.sheet, row, col))) return;
      }
    }
  }

  Result Function(const Node& n) {
    if (n.text == "SUM" || n.text == "AVERAGE" || n.text == "MIN" || n.text == "MAX") return Aggregate(n);
    if (n.text == "COUNT") return Count(n);
    if (n.text == "ROUND" || n.text == "ABS") return Rounding(n);
    if (n.text == "IF") return If(n);
    if (n.text == "SUMIF") return SumIf(n);
    // Takes whatever name was not tested above, so a function added to kFunctions needs its own
    // line before this one or it runs as VLOOKUP.
    return VLookup(n);
  }

  // Numbers of SUM-like arguments: the numbers of areas (texts, Booleans and empty cells left out), and
  // every direct argument converted. The first error met is the result.
  template <typename F>
  bool EachNumber(const Node& n, Value& err, F&& f) {
    for (const auto& arg : n.args) {
      // A reference to one cell is a range as well, so the argument's form matters: with the text
      // "3" in A1, SUM(A1) is 0 but SUM("3") is 3.
      const Result r = Run(*arg);
      if (r.is_range) {
        bool ok = true;
        ForEachCell(r, [&](int, int, const Value& v) {
          if (v.IsError()) {
            err = v;
            ok = false;
          } else if (v.IsNumber()) {
            f(v.number());
          }
          return ok;
        });
        if (!ok) return false;
      } else {
        double x;
        if (!ToNumber(r.value, x, err)) return false;
        f(x);
      }
    }
    return true;
  }

  Result Aggregate(const Node& n) {
    // One pass gathers what all four functions need. The limits start at the infinities so that
    // the first number replaces both; count tells whether there was one. Without numbers SUM, MIN
    // and MAX give 0, while AVERAGE gives #DIV/0!.
    double total = 0, low = HUGE_VAL, high = -HUGE_VAL;
    size_t count = 0;
    Value err;
    const bool ok = EachNumber(n, err, [&](double x) {
      total += x;
      low = std::min(low, x);
      high = std::max(high, x);
      ++count;
    });
    if (!ok) return Val(err);
    if (n.text == "AVERAGE") {
      if (count == 0) return Err(CellError::kDiv0);
      return Val(Value::Number(total / static_cast<double>(count)));
    }
    if (n.text == "MIN") return Val(Value::Number(count ? low : 0));
    if (n.text == "MAX") return Val(Value::Number(count ? high : 0));
    if (!std::isfinite(total)) return Err(CellError::kNum);
    return Val(Value::Number(total));
  }

  // COUNT never fails: numbers in areas, and direct arguments that convert to a number.
  Result Count(const Node& n) {
    double count = 0;
    for (const auto& arg : n.args) {
      const Result r = Run(*arg);
      if (r.is_range) {
        // Error cells in a range are passed over and the walk goes on, unlike in EachNumber, where
        // the first error ends it.
        ForEachCell(r, [&](int, int, const Value& v) {
          if (v.IsNumber()) ++count;
          return true;
        });
      } else {
        double x;
        Value ignored;
        if (!r.value.IsEmpty() && ToNumber(r.value, x, ignored)) ++count;
      }
    }
    return Val(Value::Number(count));
  }

  // ROUND rounds halves away from zero on the number as shown to 15 digits, so ROUND(2.675,2) is 2.68
  // as in a spreadsheet, not 2.67 as the binary value would give.
  Result Rounding(const Node& n) {
    double x;
    Value err;
    if (!ToNumber(Scalar(*n.args[0]), x, err)) return Val(err);
    if (n.text == "ABS") return Val(Value::Number(std::fabs(x)));
    double digits;
    if (!ToNumber(Scalar(*n.args[1]), digits, err)) return Val(err);
    if (!std::isfinite(x) || !std::isfinite(digits)) return Err(CellError::kNum);
    // A fraction in the digit count is dropped towards zero, 2.9 to 2 and -1.5 to -1. Clamping
    // comes before the cast, so a huge count cannot overflow int.
    const int d = static_cast<int>(std::trunc(std::clamp(digits, -308.0, 308.0)));
    const double scale = std::pow(10.0, std::abs(d));
    // Negative digits round to the left of the decimal point: for ROUND(1234,-2), 1234 / 100 =
    // 12.34 rounds to 12 and gives 1200. Dividing by a whole power of ten avoids the inexact
    // factor 0.01.
    double scaled = d >= 0 ? x * scale : x / scale;
    char buf[40];
    // For ROUND(2.675,2) the product is slightly below 267.5. Printing it with 15 digits gives
    // 267.5, which rounds to 268 and so to 2.68.
    std::snprintf(buf, sizeof buf, "%.15g", scaled);
    scaled = std::round(std::strtod(buf, nullptr));
    const double z = d >= 0 ? scaled / scale : scaled * scale;
    if (!std::isfinite(z)) return Val(Value::Number(x));  // too many digits to round at all
    return Val(Value::Number(z));
  }

  Result If(const Node& n) {
    const Value c = Scalar(*n.args[0]);
    bool cond = false;
    if (c.IsError()) return Val(c);
    if (c.IsText()) {
      const std::string u = Upper(c.text());
      if (u != "TRUE" && u != "FALSE") return Err(CellError::kValue);
      cond = u == "TRUE";
    } else {
      cond = c.number() != 0;
    }
    // Only the chosen branch is evaluated, so an error or a cycle in the other one does not show.
    // Run instead of Scalar keeps a chosen range a range: SUM(IF(TRUE,A1:A3)) adds three cells. A
    // false condition without a third argument gives FALSE.
    if (cond) return Run(*n.args[1]);
    if (n.args.size() > 2) return Run(*n.args[2]);
    return Val(Value::Boolean(false));
  }

  // A SUMIF criterion: an optional comparison in front of a number or a text.
  struct Criterion {
    std::string op = "=";
    Value operand;
    bool Matches(const Value& v) const {
      if (operand.IsNumber()) {
        double x;
        Value ignored;
        if (v.IsNumber()) {
          x = v.number();
        } else if (op == "=" && v.IsText() && ParsePlainNumber(v.text(), x)) {
        } else {
          // Values that cannot be compared with the number satisfy only <>. An empty cell
          // therefore does not match "<5", although it counts as 0 in arithmetic.
          return op == "<>";
        }
        const double y = operand.number();
        return op == "="    ? x == y
               : op == "<>" ? x != y
               : op == "<"  ? x < y
               : op == "<=" ? x <= y
               : op == ">"  ? x > y
                            : x >= y;
      }
      const std::string want = Upper(operand.ToText());
      if (op == "=" || op == "<>") {
        const bool eq = want.empty() ? v.IsEmpty() || (v.IsText() && v.text().empty())
                                     : (v.IsText() || v.IsBoolean()) && WildcardMatch(want, Upper(ToText(v)));
        return op == "=" ? eq : !eq;
      }
      // With a text operand, the ordering operators look at text cells alone: ">M" passes over
      // numbers, Booleans and empty cells.
      if (!v.IsText()) return false;
      const int c = CompareValues(v, Value::Text(want));
      return op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == ">" ? c > 0 : c >= 0;
    }
  };

  static Criterion MakeCriterion(const Value& v) {
    Criterion c;
    if (!v.IsText()) {
      c.operand = v.IsEmpty() ? Value::Text("") : v;
      return c;
    }
    std::string t = v.text();
    // Longer operators are tried first: ">=10" must split into >= and 10, not into > and the text
    // "=10". Without an operator the criterion stays at the default =.
    for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
      if (t.rfind(op, 0) == 0) {
        c.op = op;
        t = t.substr(std::string_view(op).size());
        break;
      }
    }
    double x;
    c.operand = ParsePlainNumber(t, x) ? Value::Number(x) : Value::Text(t);
    return c;
  }

  Result SumIf(const Node& n) {
    const Result range = Run(*n.args[0]);
    if (!range.is_range) return Err(CellError::kValue);
    const Value crit = Scalar(*n.args[1]);
    if (crit.IsError()) return Val(crit);
    // Without a third argument the tested cells are themselves added up.
    Result sum_range = range;
    if (n.args.size() > 2) {
      sum_range = Run(*n.args[2]);
      if (!sum_range.is_range) return Err(CellError::kValue);
    }
    const Criterion c = MakeCriterion(crit);
    double total = 0;
    Value err;
    bool ok = true;
    const Sheet& s = book_.sheet(range.sheet);
    const int last_row = std::min(range.range.last.row, s.RowCount() - 1);
    const int last_col = std::min(range.range.last.col, s.ColumnCount() - 1);
    for (int row = range.range.first.row; row <= last_row && ok; ++row) {
      for (int col = range.range.first.col; col <= last_col && ok; ++col) {
        if (!c.Matches(ev_.CellValue(range.sheet, row, col))) continue;
        // Only the top left cell of the sum range counts; its size is ignored. In
        // SUMIF(A1:A3,">1",C5) a match in A2 adds C6, one row below C5. Positions pushed past the
        // edge of the sheet are left out.
        const int sr = sum_range.range.first.row + (row - range.range.first.row);
        const int sc = sum_range.range.first.col + (col - range.range.first.col);
        if (sr >= kMaxRows || sc >= kMaxColumns) continue;
        const Value v = ev_.CellValue(sum_range.sheet, sr, sc);
        // An error matters only in a cell whose partner met the criterion; the first one found
        // becomes the result.
        if (v.IsError()) {
          err = v;
          ok = false;
        } else if (v.IsNumber()) {
          total += v.number();
        }
      }
    }
    if (!ok) return Val(err);
    return Val(Value::Number(total));
  }

  Result VLookup(const Node& n) {
    const Value key = Scalar(*n.args[0]);
    if (key.IsError()) return Val(key);
    const Result table = Run(*n.args[1]);
    if (!table.is_range) return Err(CellError::kValue);
    double col;
    Value err;
    if (!ToNumber(Scalar(*n.args[2]), col, err)) return Val(err);
    bool approximate = true;
    if (n.args.size() > 3) {
      const Value a = Scalar(*n.args[3]);
      if (a.IsError()) return Val(a);
      approximate = a.IsText() ? Upper(a.text()) == "TRUE" : a.number() != 0;
    }
    const int index = static_cast<int>(std::floor(col));
    if (index < 1) return Err(CellError::kValue);
    // The column number counts from 1 within the table. For a table three columns wide, 4 gives
    // #REF!, while 0 gives #VALUE! above.
    if (index > table.range.last.col - table.range.first.col + 1) return Err(CellError::kRef);
    const Sheet& s = book_.sheet(table.sheet);
    const int last_row = std::min(table.range.last.row, s.RowCount() - 1);
    const int first_col = table.range.first.col;
    int found = -1;
    // The exact form stops at the first equal key. The approximate form keeps the last key not
    // above the wanted one and stops at the first greater one, so it needs ascending keys: with
    // 10, 20, 30 the key 25 finds the row of 20, and 5 finds none and gives #N/A.
    for (int row = table.range.first.row; row <= last_row; ++row) {
      const Value v = ev_.CellValue(table.sheet, row, first_col);
      if (v.IsEmpty() && !key.IsEmpty()) continue;
      const bool same_type = (v.IsText() == key.IsText()) && (v.IsBoolean() == key.IsBoolean());
      if (!approximate) {
        if (same_type && CompareValues(v, key) == 0) {
          found = row;
          break;
        }
      } else if (same_type) {
        if (CompareValues(v, key) <= 0) {
          found = row;
        } else {
          break;
        }
      }
    }
    if (found < 0) return Err(CellError::kNA);
    const Value v = ev_.CellValue(table.sheet, found, first_col + index - 1);
    return Val(v);
  }

  Evaluator& ev_;
  Workbook& book_;
  int sheet_;
};

}  // namespace

std::shared_ptr<Formula> ParseFormula(std::string_view text) {
  auto f = std::make_shared<Formula>();
  // The source text is kept beside the tree because the error messages of CompileFormula quote it.
  f->text = std::string(text);
  f->root = Parser(text).Parse();
  return f;
}

std::optional<XlsFunction> XlsFunctionByIndex(uint16_t index) {
  for (const auto& f : kFunctions) {
    if (f.index == index) return XlsFunction{f.name, f.min_args, f.max_args};
  }
  return std::nullopt;
}

std::string CompileFormula(const Formula& formula, const Workbook& book) {
  // A formula without a tree hands back the tokens it carries unchanged; book is not consulted for
  // it.
  if (!formula.root) return formula.xls_tokens;
  Compiler c(book);
  try {
    // The cell needs a single value, so the outermost token is asked for the value class.
    c.Emit(*formula.root, 'V');
  } catch (const Error& e) {
    throw Error("formula " + formula.text + ": " + e.what());
  }
  if (c.out_.size() > 1800) throw Error("formula " + formula.text + " is too long for the file format");
  return c.out_;
}

namespace {

// Cells waiting on each other's results nest at most this deep on the stack: the cell met at the cap is
// thrown back to the outermost call, which computes it first and then tries again, so a column of
// thousands of cells each using the next costs no more stack than a short one.
constexpr int kMaxCellDepth = 64;
// Thrown to put off a cell, not to report a failure. It is not an Error, so handlers for Error let
// it pass up to the outermost CellValue.
struct DeeperCell {
  int sheet, row, col;
  bool operator==(const DeeperCell&) const = default;
};

[[noreturn]] void CircularReference(const Sheet& s, int row, int col) {
  throw Error("The formula in cell " + CellName(row, col) + " of sheet " + s.name() +
              " refers to its own result (circular reference)");
}

}  // namespace

Value Evaluator::CellValue(int sheet, int row, int col) {
  // A call from inside a running evaluation goes straight to Compute; only the outermost call runs
  // the loop below, since it alone can start a postponed chain afresh.
  if (depth_ > 0) return Compute(sheet, row, col);
  // Each pending cell waits on the one after it: meeting a pending cell again is a cycle.
  std::vector<DeeperCell> pending = {{sheet, row, col}};
  while (!pending.empty()) {
    const DeeperCell cell = pending.back();
    try {
      // Take 100 cells, each using the next. The first try nests 64 deep and throws for cell 65,
      // which is then computed together with cells 66 to 100. The retry of cell 1 finds cell 65
      // done and succeeds.
      const Value v = Compute(cell.sheet, cell.row, cell.col);
      pending.pop_back();
      if (pending.empty()) return v;
    } catch (const DeeperCell& deeper) {
      // Catches cycles longer than the depth cap, where unwinding has reset the marks that Compute
      // uses to notice shorter ones.
      if (std::find(pending.begin(), pending.end(), deeper) != pending.end())
        CircularReference(book_.sheet(deeper.sheet), deeper.row, deeper.col);
      pending.push_back(deeper);
    }
  }
  return Value();
}

Value Evaluator::Compute(int sheet, int row, int col) {
  Sheet& s = book_.sheet(sheet);
  const Cell* c = s.Find(row, col);
  if (!c) return Value();
  const std::shared_ptr<Formula>& f = s.FormulaAt(row, col);
  const bool computable = f && f->root;
  if (c->no_result && !computable) detail::NoResult(s, row, col);
  // A cell without a formula has just its value. With keep_cached_ a stored result is used as it
  // is, and only cells marked no_result go on to be computed.
  if (!f || (keep_cached_ && !c->no_result)) return c->value;
  // The column has the low 8 bits and the row those from 8 to 31, so columns must stay below 256:
  // column 256 of row 0 would share its key with column 0 of row 1.
  const uint64_t key =
      (static_cast<uint64_t>(sheet) << 32) | (static_cast<uint64_t>(row) << 8) | static_cast<uint64_t>(col);
  uint8_t& st = state_[key];
  // State 0 is not computed, 1 in progress and 2 finished. Meeting 1 means that this cell is being
  // asked for while its own formula is running, hence a cycle.
  if (st == 2) return c->value;
  if (st == 1) CircularReference(s, row, col);
  if (!computable) {
    st = 2;
    return c->value;
  }
  // A formula that failed before throws the same message again without being evaluated, so many
  // cells depending on it do not repeat the work.
  if (const auto failed = failed_.find(key); failed != failed_.end()) throw Error(failed->second);
  // Checked before the cell is marked as in progress, so the cell put off here is still untouched
  // when the outermost call starts on it.
  if (depth_ >= kMaxCellDepth) throw DeeperCell{sheet, row, col};
  st = 1;
  ++depth_;
  Value v;
  try {
    v = Eval(*this, book_, sheet).Scalar(*f->root);
  } catch (const Error& e) {
    // Depth and state must be restored before the throw goes on: a depth left above 0 would make
    // later outer calls skip the retry loop, and a state left at 1 would look like a cycle.
    --depth_;
    state_[key] = 0;
    failed_.emplace(key, e.what());
    throw;
  } catch (...) {
    // Unwound to be computed again later: not half-computed.
    --depth_;
    state_[key] = 0;
    throw;
  }
  --depth_;
  // A formula never yields an empty value: =A1 with A1 empty shows 0.
  if (v.IsEmpty()) v = Value::Number(0);
  // The result goes into the sheet before the state becomes 2, because later calls return the
  // stored cell value on seeing that state.
  Cell& m = s.MutableCell(row, col);
  m.value = v;
  m.no_result = false;
  state_[key] = 2;
  return v;
}

void detail::ComputeMissingResults(Workbook& book) {
  // With cached results kept, only marked cells are computed, along with marked cells they refer
  // to. One evaluator serves the whole book, so results and failures are remembered across sheets.
  Evaluator evaluator(book, true);
  for (int i = 0; i < book.SheetCount(); ++i) {
    const Sheet& s = book.sheet(i);
    for (int r = 0; r < s.RowCount(); ++r) {
      const auto& row = s.Row(r);
      for (size_t c = 0; c < row.size(); ++c) {
        if (!row[c].no_result || !row[c].has_formula) continue;
        const std::shared_ptr<Formula>& f = s.FormulaAt(r, static_cast<int>(c));
        if (!f || !f->root) continue;
        try {
          evaluator.CellValue(i, r, static_cast<int>(c));
        } catch (const Error&) {
          // left marked: reading the cell says it has no computed value
        }
      }
    }
  }
}

void Evaluator::RecalculateAll() {
  for (int i = 0; i < book_.SheetCount(); ++i) {
    const Sheet& s = book_.sheet(i);
    for (int r = 0; r < s.RowCount(); ++r) {
      const auto& row = s.Row(r);
      for (size_t c = 0; c < row.size(); ++c) {
        // Cells may be visited in any order because each computes what it depends on first, and
        // cells finished that way return at once later. An Error is not caught here: the first one
        // ends the run, with earlier results already stored.
        if (row[c].has_formula) CellValue(i, r, static_cast<int>(c));
      }
    }
  }
}

}  // namespace workbook
