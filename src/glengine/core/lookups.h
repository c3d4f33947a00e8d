// The engine's lookups: the GL header of a line, an existing journal line, the side by GL identifier.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/sys/currency.h"

namespace glengine {

// Makes fields the dataset's current index unless it already is, and opens the dataset when closed.
void UseIndex(db::Dataset& ds, std::string_view fields);

// While it lives, body (GLBODY) is searched by pay item and side, not limited to one GL line; on every
// way out, an error included, it has the line loops' index again (they set their own range).
class GLBodyByItem {
 public:
  explicit GLBodyByItem(db::Dataset& body);
  ~GLBodyByItem();
  GLBodyByItem(const GLBodyByItem&) = delete;
  GLBodyByItem& operator=(const GLBodyByItem&) = delete;

 private:
  db::Dataset& body_;
};

// Positions header (GLHEADER; its lookup index DEBIT_CREDIT;CATEGORY;LINE is set when another is
// current) on (side, category, line), else on (side, "NONE", line). False when neither row exists.
bool SeekGLHeader(db::Dataset& header, std::string_view side, std::string_view category,
                  std::string_view line);

// The message logged when a line has neither a header of its category nor one of "NONE".
std::string HeaderMissingText(std::string_view emp_code, std::string_view line, std::string_view category,
                              std::string_view side, std::string_view pay_item);

// What FindGLCostLine searches with.
struct CostLineSearch {
  bool AlwaysSeek = false;  // the generic writer passes the trial check
  std::string KeepApart;    // "Y": the line stands apart
  std::string Control;      // "Y": the account keeps lines apart
  std::string Side;         // the data module's CurrentSide
  std::string CostCentre;
  std::string GLCode;
  std::string Char1;
  std::string Char2;
  std::string GLLine;
  std::string Department;
};

// The journal lines a manual GL row (MANUAL_GL) gives: a debit when it names a debit account, a credit
// when it names a credit account or no debit account (a row without accounts is a credit line). The
// engine posts by it and the manual GL window balances by it.
struct ManualGLSides {
  bool Debit = false;
  bool Credit = false;
};
ManualGLSides ManualGLRowSides(std::string_view debit_code, std::string_view credit_code);

// Line codes that never merge unless the search is forced.
bool IsKeptApartLine(std::string_view gl_line);

// Whether the line is sought at all: always when forced, else not for kept-apart line codes or a "Y"
// marker.
bool SeeksCostLine(const CostLineSearch& search);
// The seven key values of the line index, in its order.
std::vector<db::Value> CostLineKey(const CostLineSearch& search);

// Positions cost on an existing line with the seven key values on the line index; false (no search)
// when the search is not forced and the line code is kept apart or either marker is "Y". The line
// index is the current index afterwards in every case.
bool SeekGLCostLine(db::Dataset& cost, const CostLineSearch& search);

// The side a posting of the pay item goes to, by its ALLOWNCE row of year (allownce on
// ALLOW_CODE;YEAR): GL_IDENTIFIER "+" with a negative amount or "-" with a positive one gives the
// other side ("D" for "C", "C" for anything else); otherwise, and without a row, side itself.
std::string SideOfPayItem(db::Dataset& allownce, std::string_view item, std::string_view year,
                          std::string_view side, sys::Currency amount);
// The same rule for an item whose row is known: identifier is its GL_IDENTIFIER.
std::string SideByIdentifier(std::string_view identifier, std::string_view side, sys::Currency amount);

}  // namespace glengine
