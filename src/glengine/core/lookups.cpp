// The engine's lookups over GLHEADER, GLCOST and ALLOWNCE.
#include "glengine/core/lookups.h"

#include "frame/strings.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"

namespace glengine {
void UseIndex(db::Dataset& ds, std::string_view fields) {
  // The comparison ignores case, so an index set in other letter case counts as current and is not
  // set again.
  if (!db::EqualsNoCase(ds.IndexFields(), fields)) ds.SetIndexFields(fields);
  if (!ds.Active()) ds.Open();
}

GLBodyByItem::GLBodyByItem(db::Dataset& body) : body_(body) {
  // The range goes before the index changes: left in place, it would still limit the item search
  // to the rows of one GL line.
  body_.CancelRange();
  UseIndex(body_, kGLBodyItemIndex);
}

GLBodyByItem::~GLBodyByItem() {
  try {
    // The line index is set whatever index was current before the object was made, as the earlier
    // one is not remembered.
    body_.SetIndexFields(kGLBodyLineIndex);
  } catch (...) {
    // Unwinding already carries the failure that matters.
  }
}

bool SeekGLHeader(db::Dataset& header, std::string_view side, std::string_view category,
                  std::string_view line) {
  UseIndex(header, kGLHeaderLookupIndex);
  // The category's own row wins; the row of kNoCategory is tried only after this search fails.
  if (header.FindKey({db::Value(side), db::Value(category), db::Value(line)})) return true;
  return header.FindKey({db::Value(side), db::Value(kNoCategory), db::Value(line)});
}

std::string HeaderMissingText(std::string_view emp_code, std::string_view line, std::string_view category,
                              std::string_view side, std::string_view pay_item) {
  return "Employee: " + std::string(emp_code) + " Unable to locate Line : " + std::string(line) +
         " for Category : " + std::string(category) + " DR/CR : " + std::string(side) +
         " Field : " + std::string(pay_item);
}

bool IsKeptApartLine(std::string_view gl_line) {
  return gl_line == "LN" || gl_line == "CX" || gl_line == "CH";
}

bool SeeksCostLine(const CostLineSearch& search) {
  // Line "LN" without AlwaysSeek gives false even when both markers are empty.
  return search.AlwaysSeek ||
         !(IsKeptApartLine(search.GLLine) || search.KeepApart == "Y" || search.Control == "Y");
}

std::vector<db::Value> CostLineKey(const CostLineSearch& search) {
  // FindKey pairs values with index fields by position, so this order must change together with
  // kGLCostLineIndex.
  return {db::Value(search.Side),      db::Value(search.CostCentre), db::Value(search.GLCode),
          db::Value(search.Char1),     db::Value(search.Char2),      db::Value(search.GLLine),
          db::Value(search.Department)};
}

bool SeekGLCostLine(db::Dataset& cost, const CostLineSearch& search) {
  UseIndex(cost, kGLCostLineIndex);
  // The search decision comes first, so a line that stands apart never reaches FindKey and is
  // reported as not found.
  const bool found = SeeksCostLine(search) && cost.FindKey(CostLineKey(search));
  UseIndex(cost, kGLCostLineIndex);
  return found;
}

std::string SideOfPayItem(db::Dataset& allownce, std::string_view item, std::string_view year,
                          std::string_view side, sys::Currency amount) {
  UseIndex(allownce, "ALLOW_CODE;YEAR");
  if (!allownce.FindKey({db::Value(item), db::Value(year)})) return std::string(side);
  return SideByIdentifier(allownce.FieldByName("GL_IDENTIFIER").AsString(), side, amount);
}

std::string SideByIdentifier(std::string_view identifier, std::string_view side, sys::Currency amount) {
  // Identifier "+" with -50.00 on side "C" gives "D", while +50.00 stays on "C". A zero amount, or
  // any other identifier, keeps the side.
  const bool opposite =
      (identifier == "+" && amount < sys::Currency()) || (identifier == "-" && amount > sys::Currency());
  if (!opposite) return std::string(side);
  return side == "C" ? "D" : "C";
}

ManualGLSides ManualGLRowSides(std::string_view debit_code, std::string_view credit_code) {
  ManualGLSides sides;
  sides.Debit = !frame::AllTrim(debit_code).empty();
  // At least one side is always true: "4000" with a blank credit code gives a debit only, two
  // filled codes give both, and two blank codes give a credit only.
  sides.Credit = !sides.Debit || !frame::AllTrim(credit_code).empty();
  return sides;
}

}  // namespace glengine
