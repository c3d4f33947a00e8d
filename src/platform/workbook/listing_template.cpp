// Filling a listing template: the data range of "Pivot" and the "{{NAME}}" parameters.
#include "platform/workbook/listing_template.h"

#include <cctype>
#include <optional>

#include "platform/workbook/formula.h"

namespace workbook {
namespace {

// Fills a template in place: parameters are replaced in the text cells of all sheets, then the row
// template is read into a list of cells, each bound to a record column or kept for copying, and
// finally rows are inserted, filled and totalled. The list must be complete before any record is
// written, because the first record goes into the template's own row. The totals row moves as rows
// are inserted or deleted, so its position depends on how far the filling has come. Names are
// compared in upper case throughout.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool IsWordChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// "=qryAll_NAME" (any case) gives NAME.
std::optional<std::string> FieldOf(std::string_view text) {
  text = Trim(text);
  constexpr std::string_view kPrefix = "=QRYALL_";
  // The "<=" also refuses the bare prefix with no name behind it. The name is returned in its own
  // spelling, so the caller has to fold its case before comparing.
  if (text.size() <= kPrefix.size() || Upper(text.substr(0, kPrefix.size())) != kPrefix) return std::nullopt;
  const std::string_view name = text.substr(kPrefix.size());
  for (char ch : name)
    if (!IsWordChar(ch)) return std::nullopt;
  return std::string(name);
}

// The field a cell of the row template names: a text "=qryAll_X" (after an apostrophe too) or a formula
// of that one name.
std::optional<std::string> FieldOfCell(const Sheet& sheet, int row, int col) {
  const Cell* cell = sheet.Find(row, col);
  if (!cell) return std::nullopt;
  // A formula decides before the value does, because the value of a formula cell is its result and
  // not what the author typed.
  if (const std::shared_ptr<Formula>& f = sheet.FormulaAt(row, col)) return FieldOf(f->text);
  if (!cell->value.IsText()) return std::nullopt;
  std::string_view text = cell->value.text();
  if (!text.empty() && text.front() == '\'') text.remove_prefix(1);
  return FieldOf(text);
}

// A cell of the totals row that sums its column: the text "SUM", or a SUM formula over the row template's
// cell of its column ("=SUM(C9)", "=SUM($C$9:C9)").
bool IsTotalsCell(const Sheet& sheet, int row, int template_row, int col) {
  const Cell* cell = sheet.Find(row, col);
  if (!cell) return false;
  const std::shared_ptr<Formula>& f = sheet.FormulaAt(row, col);
  if (!f) return cell->value.IsText() && Upper(Trim(cell->value.text())) == "SUM";
  const std::string text = Upper(Trim(f->text));
  // Eight characters is the shortest match, "=SUM(A1)"; the inner part then starts at 5 and has 8
  // - 6 = 2 characters, "A1".
  if (text.size() < 8 || text.substr(0, 5) != "=SUM(" || text.back() != ')') return false;
  const std::string inner = text.substr(5, text.size() - 6);
  const size_t colon = inner.find(':');
  try {
    const auto is_template_cell = [&](std::string_view a1) {
      const CellRef r = ParseCellRef(Trim(a1));
      return r.row == template_row && r.col == col;
    };
    if (colon == std::string::npos) return is_template_cell(inner);
    // Both ends must be the template cell itself, so with the template in row 9 "=SUM(C9:C10)" is
    // not a totals cell. Inner text that is no plain reference makes ParseCellRef throw, which
    // counts as no match.
    return is_template_cell(std::string_view(inner).substr(0, colon)) &&
           is_template_cell(std::string_view(inner).substr(colon + 1));
  } catch (const Error&) {
    return false;
  }
}

// "{{NAME}}" (letters, digits, underscore) replaced by the parameter's text; "" for an unknown name.
std::string ReplaceParameters(const std::string& text, const std::map<std::string, std::string>& params) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find("{{", pos);
    if (open == std::string::npos) break;
    size_t end = open + 2;
    while (end < text.size() && IsWordChar(text[end])) ++end;
    // Braces without a well-formed name, as in "{{}}" or "{{A B}}", stay as text. Only the two
    // opening braces are passed over, so a parameter starting further on is still found: "{{
    // {{X}}" replaces the X.
    if (end == open + 2 || text.compare(end, 2, "}}") != 0) {
      out.append(text, pos, open + 2 - pos);
      pos = open + 2;
      continue;
    }
    out.append(text, pos, open - pos);
    // The lookup is in upper case, so the keys of `params` must be in upper case already.
    const auto p = params.find(Upper(std::string_view(text).substr(open + 2, end - open - 2)));
    if (p != params.end()) out += p->second;
    // The search goes on in the original text, so braces inside a parameter's own text are not
    // replaced again.
    pos = end + 2;
  }
  out.append(text, pos);
  return out;
}

}  // namespace

void FillListingTemplate(Workbook& book, const ListingData& data,
                         const std::map<std::string, std::string>& params) {
  const int pivot = book.SheetIndex("Pivot");
  if (pivot < 0) throw Error("the template has no sheet \"Pivot\"");
  const DefinedName* name = book.FindName("SourceRange");
  if (!name || name->sheet != pivot)
    throw Error("the template has no range \"SourceRange\" on its sheet \"Pivot\"");
  const Range area = name->area;
  // One row holds just the row template; a second one below it is the totals row.
  if (area.last.row - area.first.row > 1) throw Error("the range \"SourceRange\" is more than two rows high");
  const int row0 = area.first.row;
  const bool has_totals = area.last.row > row0;

  std::map<std::string, std::string> upper_params;
  // Of two names that differ only in case, the later one in the map's order wins.
  for (const auto& [key, text] : params) upper_params[Upper(key)] = text;
  for (int i = 0; i < book.SheetCount(); ++i) {
    Sheet& s = book.sheet(i);
    for (int r = 0; r < s.RowCount(); ++r) {
      for (size_t c = 0; c < s.Row(r).size(); ++c) {
        Cell& cell = s.MutableCell(r, static_cast<int>(c));
        if (cell.has_formula || !cell.value.IsText() || cell.value.text().find("{{") == std::string::npos)
          continue;
        cell.value = Value::Text(ReplaceParameters(cell.value.text(), upper_params));
      }
    }
  }

  Sheet& sheet = book.sheet(pivot);
  // The row template's cells, each either a field (its column in the records) or copied as it is.
  struct TemplateCell {
    int col;
    std::optional<Cell> cell;
    std::shared_ptr<Formula> formula;
    // Index into data.columns and into each record, not a sheet column; -1 for a cell that is
    // copied.
    int field = -1;
    bool totals = false;
  };
  std::vector<TemplateCell> cells;
  for (int col = area.first.col; col <= area.last.col; ++col) {
    TemplateCell t{col, std::nullopt, sheet.FormulaAt(row0, col)};
    if (const Cell* cell = sheet.Find(row0, col)) t.cell = *cell;
    if (const auto field = FieldOfCell(sheet, row0, col)) {
      // The condition on t.field stops at the first match, so of two columns with the same name
      // the first is used.
      for (size_t k = 0; k < data.columns.size() && t.field < 0; ++k)
        if (Upper(data.columns[k]) == Upper(*field)) t.field = static_cast<int>(k);
      if (t.field < 0) {
        throw Error("cell " + CellName(row0, col) + " of \"SourceRange\" names the field qryAll_" + *field +
                    ", which the listing does not have");
      }
    }
    t.totals = has_totals && IsTotalsCell(sheet, row0 + 1, row0, col);
    cells.push_back(std::move(t));
  }
  const auto height = sheet.row_heights().find(row0);
  const std::optional<double> row_height =
      height == sheet.row_heights().end() ? std::nullopt : std::optional<double>(height->second);

  const int n = static_cast<int>(data.records.size());
  if (n == 0) {
    // The totals are set to 0 while their row is still at row0 + 1; the deletion then moves it up
    // into the place of the row template. A SUM left there would refer to the deleted row.
    for (const TemplateCell& t : cells) {
      if (t.totals) sheet.SetNumber(row0 + 1, t.col, 0);
    }
    sheet.DeleteRows(row0, 1);
    book.SetActiveSheet(pivot);
    return;
  }
  // The first record uses the template's own row, so n records need n - 1 more. They go in above
  // the totals row, which ends up at row0 + n.
  if (n > 1) sheet.InsertRows(row0 + 1, n - 1);
  for (int k = 0; k < n; ++k) {
    const int row = row0 + k;
    const auto& record = data.records[static_cast<size_t>(k)];
    for (const TemplateCell& t : cells) {
      if (t.field >= 0) {
        // A record with fewer values than the matched column needs makes at() throw
        // std::out_of_range.
        const ListingValue& v = record.at(static_cast<size_t>(t.field));
        sheet.Set(row, t.col, v.value);
        const uint32_t style = t.cell ? t.cell->style : 0;
        sheet.MutableCell(row, t.col).style = style;
        if (v.is_date && v.value.IsNumber())
          sheet.SetDate(row, t.col, sys::Date::FromSerial(static_cast<int32_t>(v.value.number())));
      } else if (k > 0 && t.cell) {
        std::shared_ptr<Formula> formula = t.formula;
        // A formula of the row template refers to its own row as the copies do to theirs.
        if (formula && formula->root && formula->xls_tokens.empty()) {
          // The Formula object is shared with the template row, so it is copied before its text
          // changes.
          auto moved = std::make_shared<Formula>(*formula);
          moved->text = MoveReferences(moved->text, [&](ReferenceEnd& end) {
            // In a template in row 9, B9 becomes B11 for the third record (k = 2), while B$9 and a
            // reference with a sheet name stay as they are.
            if (!end.abs_row && !end.has_sheet) end.cell.row += k;
          });
          // The parsed tree has to be rebuilt from the moved text, or the cell would show one
          // formula and compute another.
          moved->root = ParseFormula(moved->text)->root;
          formula = std::move(moved);
        }
        sheet.MutableCell(row, t.col) = *t.cell;
        sheet.PutFormula(row, t.col, std::move(formula));
      }
    }
    if (row_height) sheet.SetRowHeight(row, *row_height);
  }
  for (const TemplateCell& t : cells) {
    if (!t.totals) continue;
    const std::string column = ColumnName(t.col);
    // The style is read before SetFormula and put back afterwards. Find can be dereferenced
    // because `totals` is set only for a cell that exists, and that cell has moved down to row0 +
    // n.
    const uint32_t style = sheet.Find(row0 + n, t.col)->style;
    // With the template in row 9 (row0 = 8) and three records, column C gets "=SUM(C9:C11)" in row
    // 12.
    sheet.SetFormula(
        row0 + n, t.col,
        "=SUM(" + column + std::to_string(row0 + 1) + ":" + column + std::to_string(row0 + n) + ")");
    sheet.MutableCell(row0 + n, t.col).style = style;
  }
  book.SetActiveSheet(pivot);
}

}  // namespace workbook
