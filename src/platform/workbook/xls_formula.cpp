// Formulas of .xls files: their token arrays read back into formula text, kept as tokens when we cannot
// decode them, and moved when rows are inserted.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/sys/codepage.h"
#include "platform/workbook/formula.h"
#include "platform/workbook/internal.h"

namespace workbook::detail {
namespace {

// Base type of a token: operand classes (reference, value, array) folded onto the reference one.
uint8_t BaseOf(uint8_t ptg) { return ptg < 0x20 ? ptg : static_cast<uint8_t>((ptg & 0x1F) | 0x20); }

// Calls `f(base, at, size)` for each token of the array (`at` is the token's first byte, `size` counts it);
// false when a token is unknown or runs past the array.
bool WalkTokens(std::string_view t, const std::function<bool(uint8_t, size_t, size_t)>& f) {
  size_t at = 0;
  while (at < t.size()) {
    const uint8_t base = BaseOf(static_cast<uint8_t>(t[at]));
    size_t size = 0;
    if (base >= 0x03 && base <= 0x16) {
      size = 1;
    } else {
      switch (base) {
        case 0x01:  // tExp
        case 0x02:  // tTbl
          size = 5;
          break;
        case 0x17:  // tStr
          if (at + 3 > t.size()) return false;
          size = 3 + static_cast<uint8_t>(t[at + 1]) * ((t[at + 2] & 1) ? 2 : 1);
          break;
        case 0x19:  // tAttr
          if (at + 4 > t.size()) return false;
          size = 4;
          if (t[at + 1] & 0x04) size += (Get16(t, at + 2) + size_t{1}) * 2;  // the jump table of CHOOSE
          break;
        case 0x1C:  // tErr
        case 0x1D:  // tBool
          size = 2;
          break;
        case 0x1E:  // tInt
        case 0x29:  // tMemFunc
          size = 3;
          break;
        case 0x1F:  // tNum
        case 0x20:  // tArray (its values follow the tokens)
          size = base == 0x1F ? 9 : 8;
          break;
        case 0x21:  // tFunc
          size = 3;
          break;
        case 0x22:  // tFuncVar
          size = 4;
          break;
        case 0x23:  // tName
        case 0x24:  // tRef
        case 0x2A:  // tRefErr
        case 0x2C:  // tRefN
          size = 5;
          break;
        case 0x26:  // tMemArea
        case 0x27:  // tMemErr
        case 0x28:  // tMemNoMem
        case 0x39:  // tNameX
        case 0x3A:  // tRef3d
        case 0x3C:  // tRefErr3d
          size = 7;
          break;
        case 0x25:  // tArea
        case 0x2B:  // tAreaErr
        case 0x2D:  // tAreaN
          size = 9;
          break;
        case 0x3B:  // tArea3d
        case 0x3D:  // tAreaErr3d
          size = 11;
          break;
        default:
          return false;
      }
    }
    if (at + size > t.size() || !f(base, at, size)) return false;
    at += size;
  }
  return true;
}

std::string Quote(std::string_view s, char q) {
  std::string out(1, q);
  for (char ch : s) {
    out += ch;
    if (ch == q) out += q;
  }
  return out + q;
}

// "$A$1" text of a reference's row field and column field.
std::string CellText(uint16_t row, uint16_t col_word) {
  return ((col_word & 0x4000) ? "" : "$") + ColumnName(col_word & 0xFF) + ((col_word & 0x8000) ? "" : "$") +
         std::to_string(row + 1);
}

class Decoder {
 public:
  explicit Decoder(const XlsFormulaTables& tables) : tables_(tables) {}

  // The formula text, or nullopt when a token is outside what our formulas hold.
  std::optional<std::string> Text(std::string_view t) {
    const bool ok = WalkTokens(t, [&](uint8_t base, size_t at, size_t) { return Token(t, base, at); });
    if (!ok || stack_.size() != 1) return std::nullopt;
    return "=" + stack_.back().text;
  }

 private:
  // Binding strength as our parser reads it: comparisons, &, + -, * /, unary signs, operands.
  enum Level { kCompare = 1, kConcat, kAdd, kMul, kUnary, kOperand };
  struct Part {
    std::string text;
    int level = kOperand;
  };

  void Push(std::string text, int level = kOperand) { stack_.push_back({std::move(text), level}); }
  // Pops an operand, in brackets when it binds less than its place needs (files may omit the brackets
  // that precedence makes unneeded in their own order).
  bool Pop(std::string& out, int need = 0) {
    if (stack_.empty()) return false;
    Part p = std::move(stack_.back());
    stack_.pop_back();
    out = p.level < need ? "(" + p.text + ")" : std::move(p.text);
    return true;
  }
  bool Call(const std::string& name, size_t argc) {
    if (argc > stack_.size()) return false;
    std::string text = name + "(";
    for (size_t i = stack_.size() - argc; i < stack_.size(); ++i) {
      if (i > stack_.size() - argc) text += ",";
      text += stack_[i].text;
    }
    stack_.resize(stack_.size() - argc);
    Push(text + ")");
    return true;
  }
  std::optional<std::string> Sheet(uint16_t ixti) const {
    const std::optional<std::string> name = tables_.sheet_name(ixti);
    if (!name) return std::nullopt;
    return Quote(*name, '\'') + "!";
  }

  bool Token(std::string_view t, uint8_t base, size_t at) {
    static const char* const kOps[] = {"+", "-", "*", "/", nullptr, "&", "<", "<=", "=", ">=", ">", "<>"};
    if (base >= 0x03 && base <= 0x0E) {
      static const int kLevels[] = {kAdd,     kAdd,     kMul,     kMul,     0,        kConcat,
                                    kCompare, kCompare, kCompare, kCompare, kCompare, kCompare};
      const char* op = kOps[base - 0x03];
      const int level = kLevels[base - 0x03];
      std::string l, r;
      if (!op || !Pop(r, level + 1) || !Pop(l, level)) return false;
      Push(l + op + r, level);
      return true;
    }
    switch (base) {
      case 0x12:
      case 0x13: {
        std::string x;
        if (!Pop(x, kUnary)) return false;
        Push((base == 0x12 ? "+" : "-") + x, kUnary);
        return true;
      }
      case 0x15: {
        std::string x;
        if (!Pop(x)) return false;
        Push("(" + x + ")");
        return true;
      }
      case 0x17: {
        const size_t cch = static_cast<uint8_t>(t[at + 1]);
        const bool wide = t[at + 2] & 1;
        std::string u16;
        for (size_t i = 0; i < cch; ++i) {
          u16 += t[at + 3 + i * (wide ? 2 : 1)];
          u16 += wide ? t[at + 4 + i * 2] : '\0';
        }
        Push(Quote(sys::Utf16LeToUtf8(u16), '"'));
        return true;
      }
      case 0x19: {
        const uint8_t kind = static_cast<uint8_t>(t[at + 1]);
        if (kind & 0x10) return Call("SUM", 1);  // SUM of one argument
        // Volatile marks, IF/GOTO jumps and spacing do not change the formula's meaning.
        return (kind & ~(0x01 | 0x02 | 0x08 | 0x40 | 0x41)) == 0;
      }
      case 0x1D:
        Push(t[at + 1] ? "TRUE" : "FALSE");
        return true;
      case 0x1E:
        Push(std::to_string(Get16(t, at + 1)));
        return true;
      case 0x1F: {
        const uint64_t bits = Get32(t, at + 1) | (uint64_t{Get32(t, at + 5)} << 32);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) return false;
        // The shortest text that reads back as the same number.
        char buf[40];
        for (int digits = 15; digits <= 17; ++digits) {
          std::snprintf(buf, sizeof buf, "%.*g", digits, v);
          if (std::strtod(buf, nullptr) == v) break;
        }
        Push(buf);
        return true;
      }
      case 0x21:
      case 0x22: {
        const bool var = base == 0x22;
        const uint16_t index = Get16(t, at + (var ? 2 : 1));
        const std::optional<XlsFunction> fn = XlsFunctionByIndex(index);
        if (!fn) return false;
        const int argc = var ? (t[at + 1] & 0x7F) : fn->min_args;
        if (!var && fn->min_args != fn->max_args) return false;
        if (argc < fn->min_args || argc > fn->max_args) return false;
        return Call(fn->name, static_cast<size_t>(argc));
      }
      case 0x23: {
        const std::optional<std::string> name = tables_.name(Get16(t, at + 1));
        if (!name) return false;
        Push(*name);
        return true;
      }
      case 0x24:
        Push(CellText(Get16(t, at + 1), Get16(t, at + 3)));
        return true;
      case 0x25:
        Push(CellText(Get16(t, at + 1), Get16(t, at + 5)) + ":" +
             CellText(Get16(t, at + 3), Get16(t, at + 7)));
        return true;
      case 0x3A:
      case 0x3B: {
        const std::optional<std::string> sheet = Sheet(Get16(t, at + 1));
        if (!sheet) return false;
        if (base == 0x3A) {
          Push(*sheet + CellText(Get16(t, at + 3), Get16(t, at + 5)));
        } else {
          Push(*sheet + CellText(Get16(t, at + 3), Get16(t, at + 7)) + ":" +
               CellText(Get16(t, at + 5), Get16(t, at + 9)));
        }
        return true;
      }
      default:
        return false;
    }
  }

  const XlsFormulaTables& tables_;
  std::vector<Part> stack_;
};

}  // namespace

std::optional<std::string> ExpandSharedTokens(std::string_view tokens, int row, int col) {
  std::string out(tokens);
  const auto rel = [&](size_t row_at, size_t col_at) {
    const uint16_t col_word = Get16(out, col_at);
    uint32_t r = Get16(out, row_at), c = col_word & 0xFF;
    if (col_word & 0x8000) r = (static_cast<uint32_t>(row) + static_cast<int16_t>(r)) & 0xFFFF;
    if (col_word & 0x4000) c = (static_cast<uint32_t>(col) + static_cast<int8_t>(c)) & 0xFF;
    out[row_at] = static_cast<char>(r & 0xFF);
    out[row_at + 1] = static_cast<char>(r >> 8);
    out[col_at] = static_cast<char>(c);
  };
  const bool ok = WalkTokens(out, [&](uint8_t base, size_t at, size_t) {
    if (base == 0x2C) {
      rel(at + 1, at + 3);
      out[at] = static_cast<char>(out[at] - 0x08);  // tRefN -> tRef, same class
    } else if (base == 0x2D) {
      rel(at + 1, at + 5);
      rel(at + 3, at + 7);
      out[at] = static_cast<char>(out[at] - 0x08);  // tAreaN -> tArea
    }
    return base != 0x01 && base != 0x02;
  });
  if (!ok) return std::nullopt;
  return out;
}

std::shared_ptr<Formula> FormulaFromXls(std::string_view tokens, std::string_view extra,
                                        const XlsFormulaTables& tables) {
  if (const std::optional<std::string> text = Decoder(tables).Text(tokens)) {
    try {
      return ParseFormula(*text);
    } catch (const Error&) {
      // outside the subset after all: kept as tokens below
    }
  }
  // Kept as it is, with sheet references renumbered to the entries our writer lays out. Names, other
  // workbooks and tokens we cannot step through cannot be carried over.
  auto f = std::make_shared<Formula>();
  f->xls_tokens = std::string(tokens);
  f->xls_extra = std::string(extra);
  const bool ok = WalkTokens(tokens, [&](uint8_t base, size_t at, size_t) {
    if (base == 0x01 || base == 0x02 || base == 0x23 || base == 0x39) return false;
    if (base >= 0x3A && base <= 0x3D) {
      const std::optional<int> sheet = tables.sheet_index(Get16(tokens, at + 1));
      if (!sheet) return false;
      f->xls_tokens[at + 1] = static_cast<char>(*sheet & 0xFF);
      f->xls_tokens[at + 2] = static_cast<char>(*sheet >> 8);
    }
    return true;
  });
  return ok ? f : nullptr;
}

bool InsertRowsInXlsTokens(std::string& tokens, int sheet_of_formula, int sheet, int at_row, int count) {
  const auto shift = [&](size_t row_at) {
    const int r = Get16(tokens, row_at);
    if (r < at_row) return true;
    if (count < 0 && r < at_row - count) return false;  // a deleted row
    if (r + count >= kMaxRows) return false;
    tokens[row_at] = static_cast<char>((r + count) & 0xFF);
    tokens[row_at + 1] = static_cast<char>((r + count) >> 8);
    return true;
  };
  return WalkTokens(tokens, [&](uint8_t base, size_t at, size_t) {
    if ((base == 0x24 || base == 0x25) && sheet_of_formula == sheet) {
      return shift(at + 1) && (base == 0x24 || shift(at + 3));
    }
    if ((base == 0x3A || base == 0x3B) && Get16(tokens, at + 1) == sheet) {
      return shift(at + 3) && (base == 0x3A || shift(at + 5));
    }
    return true;
  });
}

}  // namespace workbook::detail
