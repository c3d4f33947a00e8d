// The client rule groups of the generic GL line writer: rows of the key groups K1-K23 and of the content
// groups C1-C16, each run at its one place in WriteGLCostLine.
#include "glengine/writers/line_rules.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frame/dates.h"
#include "frame/strings.h"
#include "glengine/build/cost_centre_split.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace glengine {
namespace {

using Data = TDataGL1;
using Call = GLLineCall;

// Adapts one GL posting to a client's conventions through ordered groups of test-and-action rows.
// Key rows change the posting itself: its account, cost centre, side, amount and codes, held
// partly in the GLLineCall and partly in module fields such as Char1Value, Char2Value and
// ControlFlag. Content rows then use those values to fill columns of the GLCOST line that
// call.Line points to. RunLineRules walks one group, and a row can set Stop to end the posting.
// Because the module fields are shared, a row's result can depend on what an earlier group left
// there.
constexpr int kKeyGroups = 23;
constexpr int kContentGroups = 16;

// ---- What the rows read.
const std::string& Company(const Data& d) { return d.RunState.CompanyCode; }
bool Is(const Data& d, std::string_view company) { return Company(d) == company; }
bool Debit(const Data& d) { return d.CurrentSide == "D"; }
bool Credit(const Data& d) { return d.CurrentSide == "C"; }
std::string Summary(const Data& d, std::string_view column) {
  return Data::CurrentText(d.wwQueryHTRX, column);
}
std::string CostRow(const Data& d, std::string_view column) {
  return Data::CurrentText(d.wwTableCostTable, column);
}
std::string Header(const Data& d, std::string_view column) {
  return Data::CurrentText(d.wwTableGLheader, column);
}
std::string GLLine(const Data& d, std::string_view column) {
  return Data::CurrentText(d.wwTableGLline, column);
}
// The employee row the posting loop stands on.
std::string Employee(const Data& d, std::string_view column) {
  // Reads wwTableEmp where it stands, without a seek. SeekEmployee moves this same table, so a
  // seek for a different employee would also change what later calls of this helper return.
  return Data::CurrentText(d.wwTableEmp, column);
}
std::string AccountType(const Data& d) { return d.AccountText("GLTYPE"); }
bool ProfitAndLoss(const Data& d) { return AccountType(d) == "P"; }
bool BalanceSheet(const Data& d) { return AccountType(d) == "B"; }

// A column of the employee's EMPLOYEE row when the seek finds it; empty otherwise.
std::string SoughtEmployee(Data& d, std::string_view emp_code, std::string_view column) {
  return d.SeekEmployee(emp_code) ? Employee(d, column) : std::string();
}

// Returns nullopt when no row matches and an empty text when the row exists but the column is
// blank, so callers can tell the two apart. The index is set first because the two key values must
// come in its order, category and then code. The table must already be open; K4 sees to that.
std::optional<std::string> NewCodeText(Data& d, std::string_view category, std::string_view code,
                                       std::string_view column) {
  UseIndex(d.wwTableNEWCode, "CATEGORY;CODE");
  if (!d.wwTableNEWCode.FindKey({db::Value(category), db::Value(code)})) return std::nullopt;
  return Data::CurrentText(d.wwTableNEWCode, column);
}

// A run without a parameter table gives the same answer as a missing parameter, so the rows need
// only one fallback for both cases.
std::optional<std::string> Param(Data& d, std::string_view code, std::string_view key) {
  if (d.RunState.ParamTable == nullptr) return std::nullopt;
  return FindParam(*d.RunState.ParamTable, code, key);
}

// The text when it is not empty, else the fallback.
std::string Or(std::string text, std::string fallback) { return text.empty() ? fallback : text; }

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// PeriodEndDate in a date picture of the frame (English month names); empty while it is not set.
std::string PeriodDateText(const Data& d, std::string_view picture) {
  return d.PeriodEndDate ? sys::FormatDateTime(picture, *d.PeriodEndDate) : std::string();
}

// Overwrites the module's own PeriodEndDate with the first day of the caller's month, so every
// later PeriodDateText call sees that date too. MakeDate takes month, year and day, in that order.
void StartOfRunMonth(Data& d) {
  d.PeriodEndDate = frame::MakeDate(d.RunState.CallerParams.Month, d.RunState.CallerParams.Year, 1);
}

// "JAN" for a month number.
std::string MonthAbbr(int month) { return Upper(frame::SubStr(frame::MonthNameLong(month), 1, 3)); }

// Both codes live in the module and not in the call, so values of the previous posting can still
// be in them. Rows clear them before a conditional assignment so that a failed condition leaves
// blanks, not old codes.
void ClearAnalysis(Data& d) {
  d.Char1Value.clear();
  d.Char2Value.clear();
}

// Needs a GLCOST line in hand, since it dereferences c.Line; the key rows therefore never call it,
// nor PutNumber or LineText. A column that the company's table lacks raises a BuildError.
void Put(Data& d, Call& c, std::string_view column, std::string_view text) {
  SetLineColumn(*c.Line, Company(d), column, db::Value(text));
}
void PutNumber(Data& d, Call& c, std::string_view column, int64_t number) {
  SetLineColumn(*c.Line, Company(d), column, db::Value(number));
}
std::string LineText(const Call& c, std::string_view column) { return Data::CurrentText(*c.Line, column); }

// ---- Row makers.
using Test = std::function<bool(Data&, const Call&)>;
using Action = std::function<void(Data&, Call&)>;

LineRule Row(const char* test, Test applies, Action apply) {
  return {test, std::move(applies), std::move(apply)};
}

// The lambda keeps the bare pointer, and the finished groups live until the program ends, so the
// company must be a string literal or equally long-lived text. The same holds for the names given
// to CompaniesRow and DropRow.
LineRule CompanyRow(const char* company, Action apply) {
  return {company, [company](Data& d, const Call&) { return Is(d, company); }, std::move(apply)};
}

LineRule CompaniesRow(const char* test, std::vector<std::string_view> companies, Action apply) {
  return {test,
          [companies](Data& d, const Call&) {
            return std::find(companies.begin(), companies.end(), Company(d)) != companies.end();
          },
          std::move(apply)};
}

// A posting that is not written.
LineRule DropRow(const char* test, const char* company, const char* line_code) {
  return {test,
          [company, line_code](Data& d, const Call& c) { return Is(d, company) && c.LineCode == line_code; },
          [](Data&, Call& c) { c.Stop = true; }};
}

// ---- Key groups.

// KIRDAL and YAT: the account of the GL header of the company's own category.
void OwnCategoryAccount(Data& d, Call& c, bool with_category) {
  const std::string company = Summary(d, "COMPANY_CODE");
  const std::string centre = CostRow(d, "cost_centre");
  d.RunState.CompanyText = company;
  // FindGLHeader takes no arguments, so the key has to be complete before it is called. With
  // company 01, cost centre 200 and category M, KIRDAL looks up "01-200" and YAT "01-200-M".
  d.CategoryKey = company + "-" + centre;
  if (with_category) d.CategoryKey += "-" + Summary(d, "CATEGORY_CODE");
  c.CostCentre = centre;
  // When no header matches, the GL code the posting came with stays, although the cost centre and
  // CategoryKey have already been replaced.
  if (d.FindGLHeader()) c.GLCode = Header(d, "GLCODE");
}

std::vector<LineRule> K1() {
  return {CompanyRow("KIRDAL", [](Data& d, Call& c) { OwnCategoryAccount(d, c, false); }),
          CompanyRow("YAT", [](Data& d, Call& c) { OwnCategoryAccount(d, c, true); })};
}

// The one group with several rows that is not a chain. Its tests exclude one another, so at most
// one row acts on a posting. DAVRI1 keeps the line code SDF and turns any other into NONE, while
// DAVRI2 turns every code into NONE.
std::vector<LineRule> K2() {
  return {CompanyRow("DAVRI2", [](Data&, Call& c) { c.LineCode = "NONE"; }),
          CompanyRow("DAVRI1",
                     [](Data&, Call& c) {
                       if (c.LineCode != "SDF") c.LineCode = "NONE";
                     }),
          DropRow("YU and line code FWL", "YU", "FWL"),
          DropRow("YU and line code SDF", "YU", "SDF"),
          DropRow("615KLOMB and line code FWL", "615KLOMB", "FWL"),
          DropRow("615KLOMB and line code SDF", "615KLOMB", "SDF"),
          DropRow("YU and line code 1008", "YU", "1008")};
}

std::vector<LineRule> K3() {
  return {Row(
      "PUVANE with a cost centre",
      [](Data& d, const Call& c) { return Is(d, "PUVANE") && !c.CostCentre.empty(); },
      [](Data& d, Call& c) {
        const std::string section = Summary(d, "SECTION_CODE");
        // A section without a CODE row keeps the cost centre it came with. A row whose map code is
        // empty blanks it, and the test below then leaves the GL code template as it is.
        if (const auto map = d.CodeText("SEC", section, "MAPCODE")) c.CostCentre = *map;
        if (!c.CostCentre.empty()) {
          // The template keeps its length: a longer map code is cut.
          c.GLCode = frame::StrTran(c.GLCode, "XXXX", c.CostCentre);
          // Only the first SDF line that gets here sets SdfSection; later ones find it filled and
          // leave it alone.
          if (c.LineCode == "SDF" && d.SdfSection.empty()) d.SdfSection = section;
        }
        // The cost centre is now part of the GL code, so it is removed as a separate value. It has
        // to stay until here because the replacement above reads it.
        c.CostCentre.clear();
      })};
}

// The date code of DROMIK's fixed accounts; empty for other accounts.
std::string DromikDateCode(const Data& d, const Call& c) {
  // For a period ending 31 January 2024 this gives "20240131002". While PeriodEndDate is not set
  // the date part is empty, but the suffix "002" remains, so the result still counts as a code and
  // replaces the cost centre.
  if (c.GLCode == "1173991" && c.CostCentre.empty()) return PeriodDateText(d, "yyyymmdd") + "002";
  if (c.GLCode == "2152999") {
    return PeriodDateText(d, "yyyymmdd") + (c.LineCode == "CPFR" || c.LineCode == "CPFE" ? "999" : "888");
  }
  if (c.GLCode == "2171305") return PeriodDateText(d, "yyyymmdd") + "888";
  return {};
}

std::vector<LineRule> K4() {
  return {CompanyRow("DROMIK", [](Data& d, Call& c) {
    c.DepartmentValue.clear();
    if (!d.wwTableNEWCode.Active()) d.wwTableNEWCode.Open();
    c.Description = PeriodDateText(d, "yyyymm") + " - " + c.Description;
    d.Char2Value.clear();
    // DEFAULT is a placeholder that the cost-centre row resolves. This comes before
    // DromikDateCode, which compares the final GL code. A non-empty DESCR replaces the whole
    // description, including the period prefix added above.
    if (Debit(d) && c.GLCode == "DEFAULT") {
      c.GLCode = CostRow(d, "GLCODE");
      const std::string text = frame::AllTrim(CostRow(d, "DESCR"));
      if (!text.empty()) c.Description = text;
    }
    if (std::string code = DromikDateCode(d, c); !code.empty()) c.CostCentre = code;
    c.StaffLabel.clear();
    // Looked up with the cost centre as it is now, so a date code set just above is what gets
    // sought. The suffix for E is added only afterwards, or the lookup would miss.
    const auto staff = NewCodeText(d, "CST", c.CostCentre, "MAPCODE");
    if (staff && *staff == "E") {
      const std::string numeric = d.EmpMiscText("NUMERIC1");
      c.CostCentre += "-" + numeric;
      c.StaffLabel = numeric == "632" ? "KIF STAFF" : "EXPAT STAFF";
    } else if (staff && *staff == "J") {
      c.StaffLabel = "KIF STAFF";
      d.Char2Value = "C3";
    }
    d.Char1Value.clear();
    if (Debit(d) && CostRow(d, "DEPARTMENT") == "H") {
      c.Department2Value.clear();
      d.WriteAssignmentLine(c.Description, "C", c.CostCentre, c.GLCode, "", "", "9000", c.Amount);
      d.WriteAssignmentLine(c.Description, "D", "", d.DebitParam, "", "", "9001", c.Amount);
      c.DepartmentValue = CostRow(d, "DEPARTMENT");
    }
  })};
}

// The common rule that ends the analysis-value chain: credit lines of accounts kept apart carry the
// employee's two analysis codes.
LineRule KeptApartCreditAnalysisRule() {
  return {"ControlFlag \"Y\" and credit side (any company)",
          [](Data& d, const Call&) { return d.ControlFlag == "Y" && Credit(d); },
          [](Data& d, Call&) {
            d.Char1Value = d.EmpMiscText("CHAR1");
            d.Char2Value = d.EmpMiscText("CHAR2");
          }};
}

void Torveli(Data& d, Call& c) {
  const bool found = d.SeekEmployee(d.CurrentEmpCode);
  if (!found) ui::Messages().Inform("Information", "Unable to locate Employee#" + d.CurrentEmpCode);
  const auto employee = [&](std::string_view column) { return found ? Employee(d, column) : std::string(); };
  c.Department2Value.clear();
  // Company code "7" becomes "007". For accounts of other types the value stays blank, because it
  // was cleared just before.
  if (ProfitAndLoss(d)) c.Department2Value = frame::PadL(employee("company_code"), 3, '0');
  if (d.ControlFlag == "Y" && Credit(d)) {
    d.Char1Value = d.CurrentEmpCode;
    d.Char2Value.clear();
  } else if (d.ControlFlag == "D" && Credit(d)) {
    d.Char1Value = d.CurrentEmpCode;
    d.Char2Value = employee("division_code");
  }
  // Applies on both sides and for any flag: whenever no second code has been set, the GL code
  // takes its place.
  if (d.Char2Value.empty()) d.Char2Value = c.GLCode;
  c.SeparateLine = "Y";
}

std::vector<LineRule> K5() {
  // Builds a test for one company and a set of flags. The flags are copied into a vector because
  // the array behind an initializer_list is gone once the call that made it ends, while the test
  // is kept for the whole run.
  const auto kept_apart_of = [](const char* company, std::initializer_list<std::string_view> flags) {
    std::vector<std::string_view> values(flags);
    return [company, values](Data& d, const Call&) {
      return Is(d, company) && std::find(values.begin(), values.end(), d.ControlFlag) != values.end();
    };
  };
  // The order matters because only the first matching row acts. JOV's row for flag "Y" must stand
  // before its general row, and the common credit rule must stay last. A DOF credit with flag "Y"
  // therefore takes DOF's own row and never reaches the common one.
  return {
      CompanyRow("UROK",
                 [](Data& d, Call& c) {
                   d.ItemText = c.LineCode;
                   c.DepartmentValue.clear();
                   if (BalanceSheet(d))
                     c.DepartmentValue = SoughtEmployee(d, Summary(d, "EMPCODE"), "DEPARTMENT_CODE");
                 }),
      CompanyRow("VOSTEK",
                 [](Data& d, Call& c) {
                   const std::string profit_centre = d.AccountText("PROFIT_CENTER");
                   if (BalanceSheet(d) && !profit_centre.empty()) c.CostCentre = profit_centre;
                   // The flag is taken from the GL line and stays in the module, where VOSTEK's
                   // row in C10 later uses it to decide whether the employee's name goes into the
                   // description. A line without a flag loses its line code here.
                   d.ControlFlag = GLLine(d, "CONTROL");
                   if (d.ControlFlag.empty()) {
                     d.ItemText.clear();
                     c.LineCode.clear();
                   } else {
                     d.ItemText = c.LineCode;
                   }
                 }),
      CompanyRow("BLOMA",
                 [](Data& d, Call& c) {
                   d.Char1Value = Header(d, "ASSIGNMENT");
                   d.Char2Value = Header(d, "CHAR1");
                   c.Department2Value = Header(d, "CHAR1");
                   c.CostCentre = Header(d, "CHAR2");
                 }),
      Row("ControlFlag \"Y\" and JOV", kept_apart_of("JOV", {"Y"}),
          [](Data& d, Call&) {
            d.Char1Value = Employee(d, "EMP_NAME");
            d.Char2Value = d.EmpMiscText("CHAR1");
          }),
      CompanyRow("JOV", [](Data& d, Call&) { d.Char1Value = GLLine(d, "DESC"); }),
      Row(
          "YU and line code CHEQ", [](Data& d, const Call& c) { return Is(d, "YU") && c.LineCode == "CHEQ"; },
          [](Data& d, Call&) {
            d.Char1Value = Employee(d, "EMP_NAME");
            d.ControlFlag = "Y";
          }),
      CompanyRow("LUSTAVERO",
                 [](Data& d, Call&) {
                   d.ControlFlag.clear();
                   d.Char1Value.clear();
                   // Flag and name are set together: C5 tests the flag and then builds the
                   // description from Char1Value. Both were cleared above, so a line without
                   // control "Y" cannot pick up the previous employee's name.
                   if (GLLine(d, "CONTROL") == "Y") {
                     d.Char1Value = Employee(d, "EMP_NAME");
                     d.ControlFlag = "Y";
                   }
                 }),
      CompanyRow("TORVELI", Torveli),
      CompanyRow("SKAVEL",
                 [](Data& d, Call& c) {
                   d.ItemText = c.LineCode;
                   // This one text holds all of SKAVEL's segments; C4 cuts it into company,
                   // department, division, location and issue columns.
                   d.Char1Value = d.EmpMiscText("CHAR1");
                   d.Char2Value.clear();
                   c.CostCentre.clear();
                 }),
      Row("ControlFlag \"X\" or \"Y\", and DOF", kept_apart_of("DOF", {"X", "Y"}),
          [](Data& d, Call&) {
            d.Char1Value = Or(d.EmpMiscText("CHAR1"), "42");
            d.Char2Value.clear();
          }),
      Row("ControlFlag \"Y\" and VUNT", kept_apart_of("VUNT", {"Y"}),
          [](Data& d, Call&) {
            // If the employee has no EMPMISC row, Char1Value keeps what it held before, while
            // Char2Value is cleared in either case.
            if (d.SeekEmpMisc(d.CurrentEmpCode)) d.Char1Value = d.EmpMiscText("CHAR11");
            d.Char2Value.clear();
          }),
      KeptApartCreditAnalysisRule()};
}

std::vector<LineRule> K6() {
  return {Row(
      "VUNT and GLTYPE P", [](Data& d, const Call&) { return Is(d, "VUNT") && ProfitAndLoss(d); },
      [](Data& d, Call&) { d.Char2Value = Summary(d, "DIVISION_CODE"); })};
}

void Jib(Data& d, Call& c) {
  // A negative debit becomes a credit of its absolute amount: left negative on the credit side,
  // normalisation would turn it back into a debit that still carries the credit key.
  if (c.Amount.IsNegative() && Debit(d)) {
    d.CurrentSide = "C";
    c.Amount = c.Amount.Abs();
  }
  d.Char2Value = Header(d, "PROFIT_CENTER");
  d.Char1Value = Header(d, "IOCODE");
  // Worked out after the sign change, since the key depends on the side. A debit of -50.00 is by
  // now a credit of 50.00 and gets the credit key.
  c.PostingKey = PostingKeyOf(d.CurrentSide, AccountType(d));
  // Unless the parameter says YES, the codes from the GL header stand. With YES they are dropped,
  // and the setup row of the cost centre supplies them instead, or blanks when there is no such
  // row.
  if (Param(d, "JIB", "MAPCODE").value_or("") != "YES") return;
  ClearAnalysis(d);
  if (d.CtrSetupText(d.CostCentreCode, "CODE")) {
    d.Char2Value = d.CtrSetupText(d.CostCentreCode, "PROFIT_CENTER").value_or("");
    d.Char1Value = d.CtrSetupText(d.CostCentreCode, "IOCODE").value_or("");
  }
  // These two accounts take the company's PCTR parameter in place of the setup row's profit centre
  // and carry no order code, whatever was found above. Other accounts lose only the first code,
  // and only when they have no cost centre.
  if (c.GLCode == "240100" || c.GLCode == "240130") {
    d.Char2Value = Param(d, Company(d), "PCTR").value_or("");
    d.Char1Value.clear();
  } else if (c.CostCentre.empty()) {
    d.Char1Value.clear();
  }
}

std::vector<LineRule> K7() {
  return {CompanyRow("NUP",
                     [](Data& d, Call&) {
                       d.Char1Value = ProfitAndLoss(d) ? CostRow(d, "DEPARTMENT") : std::string();
                       d.Char2Value.clear();
                     }),
          CompanyRow("MOSKARIN",
                     [](Data& d, Call& c) {
                       d.Char1Value.clear();
                       if (ProfitAndLoss(d)) {
                         c.DepartmentValue = CostRow(d, "DEPARTMENT");
                         if (const auto map = d.CodeText("DEP", c.DepartmentValue, "MAPCODE"))
                           d.Char1Value = *map;
                       }
                       // Char1Value serves here only to carry the mapped department into the GL
                       // code: 6000 with map code 12 becomes 600012. For accounts not of type P it
                       // is empty, so the code is unchanged. It is cleared right after so that it
                       // does not also appear as an analysis code.
                       c.GLCode += d.Char1Value;
                       ClearAnalysis(d);
                     }),
          CompanyRow("GARVIL",
                     [](Data& d, Call&) {
                       d.Char1Value.clear();
                       if (ProfitAndLoss(d)) {
                         if (const auto map = d.CodeText("CAT", Summary(d, "Category_Code"), "MAPCODE"))
                           d.Char1Value = *map;
                       }
                       d.Char2Value.clear();
                     }),
          CompanyRow("JIB", Jib)};
}

std::vector<LineRule> K8() {
  return {CompanyRow("DOF", [](Data& d, Call& c) {
    // Each step may override the one before: "42" is the last resort, then the header's
    // ASSIGNMENT, then, on debits only, the employee's CHAR2. With Char1Value empty, ASSIGNMENT
    // "A5" and CHAR2 "B7", a debit ends with "B7" and a credit with "A5". Blank columns override
    // nothing.
    if (d.Char1Value.empty()) d.Char1Value = "42";
    d.Char1Value = Or(Header(d, "ASSIGNMENT"), d.Char1Value);
    if (Debit(d)) d.Char1Value = Or(d.EmpMiscText("CHAR2"), d.Char1Value);
    c.CostCentre = Or(Header(d, "PROFIT_CENTER"), c.CostCentre);
  })};
}

std::vector<LineRule> K9() {
  return {CompanyRow("ZI",
                     [](Data& d, Call& c) {
                       ClearAnalysis(d);
                       d.ControlFlag = GLLine(d, "CONTROL");
                       if (BalanceSheet(d)) {
                         // Starts again from the unmapped code, because the setup table is keyed
                         // by it. If the row is missing or its COSTCTR text is blank, the unmapped
                         // code itself remains in both fields.
                         c.CostCentre = c.UnmappedCostCentre;
                         d.Char2Value = c.UnmappedCostCentre;
                         if (const auto text = d.CtrSetupText(c.CostCentre, "COSTCTR")) {
                           c.CostCentre = Or(*text, c.CostCentre);
                           d.Char2Value = c.CostCentre;
                         }
                       } else if (d.ControlFlag == "Y") {
                         c.CostCentre = d.EmpMiscText("CHAR1");
                       }
                       // The header's profit centre wins over all the choices above, but only for
                       // the cost centre; Char2Value keeps the code set for type B accounts.
                       c.CostCentre = Or(Header(d, "PROFIT_CENTER"), c.CostCentre);
                       // Depends on the side alone and replaces any key set earlier, whatever the
                       // account type.
                       c.PostingKey = Debit(d) ? "40" : "50";
                     }),
          // Sought with the unmapped code: for accounts of type P the cost centre already holds the
          // COSTCTR text, which is no code.
          CompanyRow("BRUNALKO", [](Data& d, Call& c) {
            ClearAnalysis(d);
            // Asking for CODE serves only to test that the setup row exists. Without a row, or for
            // another account type, both analysis codes stay blank and the department value is
            // left as it was.
            if (!ProfitAndLoss(d) || !d.CtrSetupText(c.UnmappedCostCentre, "CODE")) return;
            d.Char1Value = d.CtrSetupText(c.UnmappedCostCentre, "Platform").value_or("");
            d.Char2Value = d.CtrSetupText(c.UnmappedCostCentre, "Geography").value_or("");
            c.DepartmentValue = d.CtrSetupText(c.UnmappedCostCentre, "PROFIT_CENTER1").value_or("");
          })};
}

std::vector<LineRule> K10() {
  return {CompanyRow("BUSKALE", [](Data& d, Call& c) {
    // On a control line the employee's cost_centre_code is itself the GL account, and his
    // department becomes the cost centre. PostHolidayAccrual makes the same exchange for the PH
    // lines, so a change to one concerns the other.
    if (GLLine(d, "CONTROL") == "X") {
      c.GLCode = Summary(d, "cost_centre_code");
      c.CostCentre = Summary(d, "DEPARTMENT_CODE");
    } else if (ProfitAndLoss(d)) {
      c.CostCentre = Summary(d, "DEPARTMENT_CODE");
    }
  })};
}

std::vector<LineRule> K12() {
  return {CompanyRow("VOSTEK", [](Data& d, Call&) { ClearAnalysis(d); }),
          CompanyRow("EZ", [](Data& d, Call& c) {
            // Saves the cost centre as an analysis code before the next statement replaces it with
            // the company code; swapped, both would hold the company.
            d.Char1Value = c.CostCentre;
            c.CostCentre = Summary(d, "COMPANY_CODE");
          })};
}

std::vector<LineRule> K13() {
  return {CompanyRow("SELUK",
                     [](Data& d, Call&) {
                       d.Char1Value = Summary(d, "EMPCODE");
                       d.Char2Value = Header(d, "ASSIGNMENT");
                     }),
          CompanyRow("DULMAR",
                     [](Data& d, Call& c) {
                       // In a trial check the line also carries the employee's name, department
                       // and pay item. In a normal run these fields are left alone, and only the
                       // cost centre override below applies.
                       if (d.RunState.TrialCheck) {
                         if (d.SeekEmployee(Summary(d, "EMPCODE"))) d.Char2Value = Employee(d, "EMP_NAME");
                         c.Department2Value = Summary(d, "DEPARTMENT_CODE");
                         d.Char1Value = d.CurrentPayItem;
                       }
                       c.CostCentre = Or(Header(d, "ASSIGNMENT"), c.CostCentre);
                     }),
          CompanyRow("BOSKAVEN",
                     [](Data& d, Call& c) {
                       ClearAnalysis(d);
                       if (const auto map = d.CodeText("COM", Summary(d, "COMPANY_CODE"), "MAPCODE"))
                         d.Char1Value = *map;
                       if (d.ControlFlag == "Y") d.Char2Value = Summary(d, "EMPCODE");
                       if (Credit(d)) c.CostCentre = Or(Header(d, "ASSIGNMENT"), c.CostCentre);
                     }),
          CompanyRow("UVREK", [](Data& d, Call&) {
            ClearAnalysis(d);
            if (d.ControlFlag == "Y") d.Char1Value = Summary(d, "EMPCODE");
          })};
}

std::vector<LineRule> K14() {
  return {CompanyRow("NUP", [](Data& d, Call& c) { c.DepartmentValue = CostRow(d, "DEPARTMENT"); }),
          CompanyRow("VOB", [](Data& d, Call& c) {
            // Also stored in the module's CostCentreCode, so it remains available for
            // balance-sheet accounts, whose own cost centre is blanked two statements further on.
            d.CostCentreCode = Summary(d, "COST_CENTRE_CODE");
            d.Char1Value = "1000";
            c.CostCentre = BalanceSheet(d) ? std::string() : d.CostCentreCode;
          })};
}

// A CODE map code when the row exists and the map code is not empty.
std::optional<std::string> MapCode(Data& d, std::string_view category, std::string_view code) {
  auto map = d.CodeText(category, code, "MAPCODE");
  // Treats an empty map code as no map code. K15 relies on this to fall through to its next choice
  // instead of blanking the cost centre.
  if (map && map->empty()) return std::nullopt;
  return map;
}

std::vector<LineRule> K15() {
  return {Row(
      "SKOLDA and GLTYPE P with an EMPMISC row",
      [](Data& d, const Call&) {
        // The seek is part of the test and also leaves the EMPMISC row current for the action,
        // which reads BOOLEAN1 from it. It stands last so that other companies and account types
        // do not move the table.
        return Is(d, "SKOLDA") && ProfitAndLoss(d) && d.SeekEmpMisc(d.CurrentEmpCode);
      },
      [](Data& d, Call& c) {
        const auto department = [&] { return MapCode(d, "DEP", Summary(d, "DEPARTMENT_CODE")); };
        // With BOOLEAN1 set, a mapped cost centre is enough and Char1Value is left alone; only
        // without one does the department's map code go into Char1Value. With BOOLEAN1 not set,
        // the cost centre is always dropped and the department's map code, or a blank, stands in
        // Char1Value.
        if (d.AdsTableEmpMisc.FieldByName("BOOLEAN1").AsBoolean()) {
          if (const auto map = MapCode(d, "CST", c.CostCentre)) {
            c.CostCentre = *map;
          } else if (const auto dep = department()) {
            d.Char1Value = *dep;
          }
          return;
        }
        c.CostCentre.clear();
        d.Char1Value.clear();
        if (const auto dep = department()) d.Char1Value = *dep;
      })};
}

std::vector<LineRule> K16() {
  return {CompanyRow("615KLOMB", [](Data& d, Call& c) {
    if (BalanceSheet(d)) {
      c.Department2Value.clear();
      c.CostCentre.clear();
      c.DepartmentValue.clear();
      return;
    }
    c.Department2Value = CostRow(d, "DEPARTMENT");
    c.CostCentre = CostRow(d, "COST_CENTRE");
    // A code without a CODE row stays unmapped, but an empty map code blanks the value. The checks
    // below then log the employee; they report only, and the posting goes on.
    if (const auto map = d.CodeText("CST", c.CostCentre, "MAPCODE")) c.CostCentre = *map;
    if (const auto map = d.CodeText("DEP", c.Department2Value, "MAPCODE")) c.Department2Value = *map;
    c.DepartmentValue = c.Department2Value;
    if (c.CostCentre.empty()) d.LogError("Employee#" + d.CurrentEmpCode + " CTR is blank value!");
    if (c.DepartmentValue.empty()) d.LogError("Employee#" + d.CurrentEmpCode + " Department is blank value!");
  })};
}

std::vector<LineRule> K17() {
  return {CompanyRow("BOLVINTA", [](Data& d, Call& c) {
    c.CostCentre = Summary(d, "COST_CENTRE_CODE");
    // The map code replaces the GL code only for credits with item text 1000. The cost centre
    // keeps its own code, as the map code is used here as an account.
    if (const auto map = d.CodeText("CST", c.CostCentre, "MAPCODE");
        map && d.ItemText == "1000" && Credit(d)) {
      c.GLCode = *map;
      // Besides checking the account, this seek makes it the current one, so the PROFIT_CENTER
      // test further down looks at the replaced account and not at the original.
      if (!d.SeekAccount(c.GLCode))
        d.LogError("CTR " + c.CostCentre + " Unable to locate GLcode# " + c.GLCode);
    }
    d.ControlFlag = "Y";
    ClearAnalysis(d);
    if (d.SeekEmpMisc(Summary(d, "empcode"))) {
      d.Char1Value = d.EmpMiscText("CHAR9");
      d.Char2Value = d.EmpMiscText("CHAR10");
      // An account with its own profit centre overrides the employee's CHAR9 with zeros; C14 sets
      // LOCATION to the same zeros on the same condition.
      if (!d.AccountText("PROFIT_CENTER").empty()) d.Char1Value = "00000";
    }
    c.DepartmentValue = Summary(d, "CATEGORY_CODE");
  })};
}

std::vector<LineRule> K18() {
  return {CompaniesRow("DAVRI1 or DAVRI2", {"DAVRI1", "DAVRI2"}, [](Data& d, Call&) {
    d.Char1Value = d.AccountText("CONTROL") == "X" ? CostRow(d, "DEPARTMENT") : std::string();
    // The column is tested first because the GL header table need not have it; without it
    // Char2Value keeps its earlier value. For DAVRI2 the company's map code, when there is one,
    // then takes precedence.
    if (d.wwTableGLheader.HasField("ASSIGNMENT")) d.Char2Value = Header(d, "ASSIGNMENT");
    if (Is(d, "DAVRI2")) {
      if (const auto map = d.CodeText("COM", Summary(d, "COMPANY_CODE"), "MAPCODE")) d.Char2Value = *map;
    }
  })};
}

std::vector<LineRule> K19() {
  return {Row(
      "SAPO, GL code 6042 with a cost centre",
      [](Data& d, const Call& c) { return Is(d, "SAPO") && c.GLCode == "6042" && !c.CostCentre.empty(); },
      [](Data& d, Call&) { d.Char1Value = "350"; })};
}

std::string ProjectCodes(const Data& d) {
  const auto item = [&](std::string_view column) { return Data::CurrentText(d.wwQueryHTRXAW, column); };
  return "/" + item("PROJECT_CODE") + "/" + item("COUNTRY_CODE") + "/" + item("BIZ_DIVISION");
}

std::vector<LineRule> K20() {
  return {CompanyRow("JOK",
                     [](Data& d, Call& c) {
                       d.Char1Value = d.AccountText("PROFIT_CENTER");
                       if (ProfitAndLoss(d)) c.DepartmentValue = CostRow(d, "DEPARTMENT");
                     }),
          CompanyRow("OMBRAVIK", [](Data& d, Call& c) {
            d.Char1Value = d.AccountText("DESC") + "/" + GLLine(d, "DESC");
            if (c.LineCode == "1000" && Debit(d)) {
              // ProjectCodes reads the row on which wwQueryHTRXAW stands, so the employee's pay
              // item is located first. When it is not found, the fixed text replaces the account
              // and line descriptions instead of being added to them.
              if (d.LocatePayItemRow(d.CurrentEmpCode, d.CurrentPayItem)) {
                d.Char1Value += ProjectCodes(d);
              } else {
                d.Char1Value = "SALARY -H2S";
              }
            } else if (!Data::CurrentText(d.wwQueryHTRXAW, "GL_DESC").empty()) {
              d.Char1Value += ProjectCodes(d);
            }
          })};
}

std::vector<LineRule> K21() {
  return {CompanyRow("JOK", [](Data& d, Call& c) {
    const bool pl = ProfitAndLoss(d);
    // Cuts a cost centre into two parts and skips the fourth character: "ABC-DEF" gives "ABC" and
    // "DEF". Accounts of other types get blanks. Both fields are set in either case, so a
    // department that JOK's row in K20 put there does not survive this row.
    d.Char2Value = pl ? frame::SubStr(c.CostCentre, 1, 3) : std::string();
    c.DepartmentValue = pl ? frame::SubStr(c.CostCentre, 5, 3) : std::string();
  })};
}

std::vector<LineRule> K22() {
  return {CompanyRow("KLOV", [](Data& d, Call& c) {
    d.Char1Value.clear();
    // Without a cost centre the employee's CHAR1 identifies the line, and the cost centre stays
    // empty. Only lines that have one get the composed code below.
    if (c.CostCentre.empty()) {
      d.Char1Value = d.EmpMiscText("CHAR1");
      return;
    }
    const std::string company = Summary(d, "COMPANY_CODE");
    const auto part1 = d.CodeText("COM", company, "MAPCODE");
    if (!part1) d.LogError("[COMPANY_CODE] Unable to locate MAPCODE :" + company);
    const auto part2 = d.CodeText("COM", company, "N1CLAIM");
    if (!part2) d.LogError("[COMPANY_CODE] Unable to locate MAPCODE2 :" + company);
    const auto department = d.CodeText("DEP", Summary(d, "DEPARTMENT_CODE"), "MAPCODE");
    // Map codes "10", "2" and "300" give "102300". A missing company part is logged and adds
    // nothing, while a missing department shows up as "- BLANK -" in the code without a log entry.
    // A department whose map code is merely empty adds nothing either.
    c.CostCentre = part1.value_or("") + part2.value_or("") + department.value_or("- BLANK -");
  })};
}

std::vector<LineRule> K23() {
  return {CompanyRow("TIBLOR", [](Data& d, Call& c) {
    c.DepartmentValue.clear();
    if (ProfitAndLoss(d)) {
      c.DepartmentValue = CostRow(d, "DEPARTMENT");
    } else if (const auto centre = Param(d, Company(d), "PCTR")) {
      c.DepartmentValue = *centre;
    }
  })};
}

// ---- Content groups (the GLCOST line in hand is call.Line).

std::vector<LineRule> C1() {
  // Among the content groups, DepartmentValue reaches the DEPARTMENT column only through this row.
  // A company whose key row sets it must be listed here for it to show. BLOMA, TORVELI, SKAVEL and
  // NUP fill the column from other values in their own rows.
  return {CompaniesRow(
      "TIBLOR, VOSTEK, MOSKARIN, JOK, DROMIK, UROK, 615KLOMB, BOLVINTA, SKOLDA or BRUNALKO",
      {"TIBLOR", "VOSTEK", "MOSKARIN", "JOK", "DROMIK", "UROK", "615KLOMB", "BOLVINTA", "SKOLDA", "BRUNALKO"},
      [](Data& d, Call& c) { Put(d, c, "DEPARTMENT", c.DepartmentValue); })};
}

void TorveliColumns(Data& d, Call& c) {
  Put(d, c, "DEPARTMENT", c.Department2Value);
  Put(d, c, "POSTINGKEY", c.PostingKey);
  Put(d, c, "TAXCODE", d.AccountText("TAX_CODE"));
  const auto& params = d.RunState.CallerParams;
  // January 2024 with item text "SALARY" gives "SALARY - JAN 24". Flags Y and D, which mark lines
  // kept per employee, add his name at the end.
  std::string item_text = Header(d, "ITEMTEXT") + " - " + MonthAbbr(params.Month) + " " +
                          frame::SubStr(std::to_string(params.Year), 3, 2);
  if (d.ControlFlag == "Y" || d.ControlFlag == "D") {
    item_text += " - " + SoughtEmployee(d, d.CurrentEmpCode, "emp_name");
  }
  Put(d, c, "ITEMTEXT", item_text);
  Put(d, c, "ASSIGNMENT", d.ControlFlag == "D" ? d.CurrentEmpCode : Header(d, "ASSIGNMENT"));
  // Tests the column already in the line and not Char1Value, so zeros are filled in only where the
  // line really has no first code.
  if (LineText(c, "CHAR1").empty()) Put(d, c, "CHAR1", "00000000");
}

std::vector<LineRule> C2() {
  return {CompanyRow("JOV", [](Data& d, Call& c) { Put(d, c, "POSTINGKEY", c.PostingKey); }),
          CompanyRow("UROK", [](Data& d, Call& c) { PutNumber(d, c, "LINE", 0); }),
          CompanyRow("TORVELI", TorveliColumns)};
}

std::vector<LineRule> C3() {
  return {CompanyRow("BLOMA", [](Data& d, Call& c) { Put(d, c, "DEPARTMENT", d.Char2Value); })};
}

std::vector<LineRule> C4() {
  return {CompanyRow("SKAVEL",
                     [](Data& d, Call& c) {
                       const bool pl = ProfitAndLoss(d);
                       // Positions count from 1. "123456789012345" is split into company 123,
                       // department 45, division 678, location 901 and issue 2345. For accounts
                       // not of type P only the company is taken from the text, and the others
                       // become zeros of the same width.
                       const auto part = [&](int start, int count, const char* other) {
                         return pl ? frame::SubStr(d.Char1Value, start, count) : std::string(other);
                       };
                       Put(d, c, "COMPANY", frame::SubStr(d.Char1Value, 1, 3));
                       Put(d, c, "DEPARTMENT", part(4, 2, "00"));
                       Put(d, c, "DIVISION", part(6, 3, "000"));
                       Put(d, c, "LOCATION", part(9, 3, "000"));
                       Put(d, c, "ISSUE", part(12, 4, "0000"));
                     }),
          CompanyRow("JIB", [](Data& d, Call& c) {
            // The key is written even when it is blank; the log entry below reports it but does
            // not stop the line.
            Put(d, c, "FORMAT_AMOUNT", c.PostingKey);
            if (c.PostingKey.empty())
              d.LogError("Employee# " + d.CurrentEmpCode + " Invalid blank posting key!");
          })};
}

void Descriptions(Data& d, Call& c, std::string_view text) {
  Put(d, c, "GLDESC", text);
  Put(d, c, "DESCR", text);
}

// GLDESC the GL line's description and COST_CENTRE_DESC the cost-centre row's code.
void LineDescWithCostCentre(Data& d, Call& c) {
  Put(d, c, "GLDESC", GLLine(d, "DESC"));
  Put(d, c, "COST_CENTRE_DESC", CostRow(d, "cost_centre"));
}

std::vector<LineRule> C5() {
  return {
      CompaniesRow("DAVRI1 or DAVRI2", {"DAVRI1", "DAVRI2"},
                   [](Data& d, Call& c) {
                     Put(d, c, "GLDESC", d.AccountText("DESC"));
                     Put(d, c, "DESCR", c.Description);
                   }),
      CompanyRow("BLOMA",
                 [](Data& d, Call& c) {
                   if (!ProfitAndLoss(d)) return Descriptions(d, c, c.Description);
                   if (const auto desc = d.CodeText("CST", CostRow(d, "cost_centre"), "DESC"))
                     Put(d, c, "CST_DESC", *desc);
                   // Reads CST_DESC back from the line, so it must come after the column is
                   // written. When the cost centre has no CODE row, the text already in that
                   // column is used.
                   Descriptions(d, c, c.Description + " - " + LineText(c, "CST_DESC"));
                 }),
      Row(
          "LUSTAVERO with ControlFlag \"Y\"",
          [](Data& d, const Call&) { return Is(d, "LUSTAVERO") && d.ControlFlag == "Y"; },
          [](Data& d, Call& c) { Descriptions(d, c, d.Char1Value + " - " + GLLine(d, "DESC")); }),
      Row(
          "JIB with AllowCt YES",
          [](Data& d, const Call&) { return Is(d, "JIB") && d.RunState.AllowCt == "YES"; },
          [](Data& d, Call& c) { Put(d, c, "GLDESC", GLLine(d, "DESC")); }),
      CompanyRow("BUSKALE",
                 [](Data& d, Call& c) {
                   LineDescWithCostCentre(d, c);
                   if (ProfitAndLoss(d)) {
                     const std::string occupation =
                         d.CodeText("OCU", Summary(d, "OCCUPATION_CODE"), "DESC").value_or("");
                     // Replaces the GLDESC just written for accounts of type P. With occupation
                     // "Driver" and line "Salary" it reads "Driver - Salary"; an unknown
                     // occupation leaves nothing before the dash.
                     Put(d, c, "GLDESC", occupation + " - " + GLLine(d, "DESC"));
                   }
                 }),
      CompaniesRow("ULBO, NUP, VUNT or GARVIL", {"ULBO", "NUP", "VUNT", "GARVIL"}, LineDescWithCostCentre)};
}

std::vector<LineRule> C6() {
  return {CompanyRow("UROK", [](Data& d, Call& c) {
    if (GLLine(d, "CONTROL") == "C") {
      StartOfRunMonth(d);  // stays for the rest of the run
      Put(d, c, "GLDESC", PeriodDateText(d, "mmm yy") + " " + GLLine(d, "DESC"));
    } else {
      Put(d, c, "GLDESC", GLLine(d, "DESC"));
    }
    Put(d, c, "COST_CENTRE_DESC", CostRow(d, "cost_centre"));
  })};
}

int RunMonth(const Data& d) {
  // RunPeriod holds the year in its first four characters and the month in the next two, so
  // "202403" gives 3. The digit test keeps stoi from throwing on other text.
  const std::string month = frame::SubStr(d.RunPeriod, 5, 2);
  return frame::IsAllDigits(month) ? std::stoi(month) : 0;
}

std::vector<LineRule> C7() {
  return {CompanyRow("NUP", [](Data& d, Call& c) {
    Put(d, c, "DEPARTMENT", CostRow(d, "DEPARTMENT"));
    // Puts the month before the text already in the line, so NUP's row in C5 must have run first.
    // For run period "202403" the result is "MAR'24 - " and the description. C5 writes the
    // description afresh, which keeps a second posting to the same line from stacking prefixes.
    Put(d, c, "GLDESC",
        MonthAbbr(RunMonth(d)) + "'" + frame::SubStr(d.RunPeriod, 3, 2) + " - " + LineText(c, "GLDESC"));
  })};
}

std::vector<LineRule> C8() {
  return {CompanyRow("SKAVEL", [](Data& d, Call& c) {
    Put(d, c, "GLDESC",
        GLLine(d, "DESC") + " FOR " + frame::SubStr(d.RunPeriod, 5, 2) + "/" +
            frame::SubStr(d.RunPeriod, 3, 2));
  })};
}

std::vector<LineRule> C9() {
  return {CompanyRow("DOF", [](Data& d, Call& c) {
    StartOfRunMonth(d);  // stays for the rest of the run
    Put(d, c, "GLDESC", GLLine(d, "DESC") + " " + PeriodDateText(d, "mmm yyyy"));
  })};
}

std::vector<LineRule> C10() {
  return {CompanyRow("VOSTEK", [](Data& d, Call& c) {
    // Uses the cost centre as the key rows left it, so after K5 this can be the account's profit
    // centre. Without a matching CODE row the column is not touched.
    if (const auto desc = d.CodeText("CST", c.CostCentre, "DESC")) Put(d, c, "COST_CENTRE_DESC", *desc);
    if (d.ControlFlag == "Y") Put(d, c, "GLDESC", GLLine(d, "DESC") + " - " + Employee(d, "emp_name"));
  })};
}

std::vector<LineRule> C11() {
  return {CompanyRow("615KLOMB",
                     [](Data& d, Call& c) {
                       // The seek also makes the account current, so AccountText below reads this
                       // GL code's description. PAYDESC is then added to GLDESC only, and to the
                       // old text there if the account was not found.
                       if (d.SeekAccount(c.GLCode)) Descriptions(d, c, d.AccountText("DESC"));
                       if (const auto pay = Param(d, Company(d), "PAYDESC"))
                         Put(d, c, "GLDESC", LineText(c, "GLDESC") + " " + *pay);
                     }),
          CompaniesRow("VELT or GUMRA", {"VELT", "GUMRA"},
                       [](Data& d, Call& c) { Descriptions(d, c, GLLine(d, "DESC")); })};
}

std::vector<LineRule> C12() {
  return {CompanyRow("SKOLDA", [](Data& d, Call& c) {
    Put(d, c, "DESCR", GLLine(d, "DESC"));
    // Built from the columns stored in the line, without separators, so all three must be written
    // before this runs: GL code 6000, first code 12 and cost centre A1 give "600012A1".
    Put(d, c, "GLDESC", LineText(c, "GLCODE") + LineText(c, "CHAR1") + LineText(c, "COST_CENTRE"));
  })};
}

std::vector<LineRule> C13() {
  return {CompanyRow("SELUK",
                     [](Data& d, Call& c) {
                       Descriptions(d, c, GLLine(d, "DESC"));
                       if (const auto desc = d.CodeText("CST", c.CostCentre, "DESC"))
                         Put(d, c, "COST_CENTRE_DESC", *desc);
                     }),
          CompanyRow("DUVENTRO",
                     [](Data& d, Call& c) {
                       Descriptions(d, c, GLLine(d, "DESC"));
                       // Looks up the module's CostCentreCode, not the posting's cost centre,
                       // which other rules may have changed. When it is empty or has no CODE row,
                       // the plain line description set above stays.
                       const auto desc = d.CodeText("CST", d.CostCentreCode, "DESC");
                       if (desc && !d.CostCentreCode.empty()) {
                         Put(d, c, "GLDESC",
                             PeriodDateText(d, "mmm-yy ") + "-" + GLLine(d, "DESC") + "-" + *desc);
                       }
                     }),
          CompanyRow("VOB",
                     [](Data& d, Call& c) {
                       const std::string line_desc = GLLine(d, "DESC");
                       Put(d, c, "DESCR", line_desc);
                       std::string text =
                           d.RunState.PeriodItem == 2 ? "Accrued OT" : "PY50(A) Pay Run " + c.CostCentre;
                       // For balance-sheet accounts K14 has emptied the cost centre, so the text
                       // before this point then ends in the bare pay run wording.
                       if (const auto desc = d.CodeText("CST", c.CostCentre, "DESC")) text += " " + *desc;
                       Put(d, c, "GLDESC", text + " " + line_desc);
                     }),
          CompanyRow("BUNTORI",
                     [](Data& d, Call& c) {
                       const std::string line_desc = GLLine(d, "DESC");
                       Put(d, c, "DESCR", "");
                       const auto desc = d.CodeText("CST", c.CostCentre, "DESC");
                       Put(d, c, "GLDESC", desc ? line_desc + " - " + *desc + " " + line_desc : line_desc);
                     }),
          Row(
              "YU with line code CHEQ",
              [](Data& d, const Call& c) { return Is(d, "YU") && c.LineCode == "CHEQ"; },
              [](Data& d, Call& c) { Descriptions(d, c, LineText(c, "CHAR1") + " - " + c.Description); }),
          CompanyRow("DROMIK", [](Data& d, Call& c) {
            Descriptions(d, c, c.Description);
            // The label comes from K4, which clears it for each posting and fills it only for
            // staff codes E and J. Other debits therefore get a blank ITEMTEXT, and credits keep
            // the column as it is.
            if (Debit(d)) Put(d, c, "ITEMTEXT", c.StaffLabel);
          })};
}

std::vector<LineRule> C14() {
  return {CompanyRow("BOLVINTA", [](Data& d, Call& c) {
    if (const auto desc = d.CodeText("OCU", Summary(d, "OCCUPATION_CODE"), "DESC"))
      Put(d, c, "CST_DESC", *desc);
    Put(d, c, "LOCATION", Employee(d, "LOCATION_CODE"));
    Put(d, c, "DIVISION", Employee(d, "COMPANY_CODE"));
    const std::string project = d.AccountText("PROFIT_CENTER");
    Put(d, c, "PROJECT", project);
    // Has to follow the employee's LOCATION_CODE above, since it overrides it: accounts with a
    // profit centre carry zeros as their location.
    if (!project.empty()) Put(d, c, "LOCATION", "00000");
    Put(d, c, "EMP_NAME", Employee(d, "EMP_NAME"));
    Put(d, c, "EMPCODE", Employee(d, "EMP_NO"));
  })};
}

std::vector<LineRule> C15() {
  return {CompaniesRow("DAVRI1 or DAVRI2", {"DAVRI1", "DAVRI2"}, [](Data& d, Call& c) {
    // Sought with the unmapped code because the CODE rows are keyed by it. The posting's own cost
    // centre only decides whether a description is wanted at all.
    const auto desc = d.CodeText("CST", c.UnmappedCostCentre, "DESC");
    if (desc && !c.CostCentre.empty()) Put(d, c, "CST_DESC", *desc);
  })};
}

std::vector<LineRule> C16() {
  return {Row(
      "DAVRI2 with a JDTNUM column",
      [](Data& d, const Call& c) { return Is(d, "DAVRI2") && c.Line->HasField("JDTNUM"); },
      [](Data& d, Call& c) {
        // The counter is the module's: it goes on from one build of the dialog to the next.
        d.JournalNo = 1;
        // Increased each time the row acts on a posting, so a line that receives several postings
        // ends with the number of the latest one.
        ++d.JournalLineNo;
        PutNumber(d, c, "JDTNUM", d.JournalNo);
        PutNumber(d, c, "LINE", d.JournalLineNo);
      })};
}

// VORT2 writes its document lines itself.
std::vector<LineRule> K11() {
  return {CompanyRow("VORT2", [](Data& d, Call& c) {
    d.ControlFlag = GLLine(d, "CONTROL");
    // The posting is handed over as it stands after the earlier groups, so this group's place in
    // the sequence decides which changes the document line shows. Stop then keeps the generic
    // writer from adding a GLCOST line for it as well.
    d.PostDocumentLine(d.CurrentSide, c.CostCentre, c.Amount, d.ControlFlag, c.GLCode);
    c.Stop = true;
  })};
}

LineRuleGroup Group(const char* name, bool chain, std::vector<LineRule> rules) {
  return {name, chain, std::move(rules)};
}

// A group's place in this list is its number, since KeyRuleGroup indexes by position. A new group
// goes in at its number, and kKeyGroups must grow with it. The flag is true where only the first
// matching row may act.
std::vector<LineRuleGroup> MakeKeyGroups() {
  return {Group("K1", true, K1()),    Group("K2", false, K2()),   Group("K3", false, K3()),
          Group("K4", false, K4()),   Group("K5", true, K5()),    Group("K6", false, K6()),
          Group("K7", true, K7()),    Group("K8", false, K8()),   Group("K9", true, K9()),
          Group("K10", false, K10()), Group("K11", false, K11()), Group("K12", true, K12()),
          Group("K13", true, K13()),  Group("K14", true, K14()),  Group("K15", false, K15()),
          Group("K16", false, K16()), Group("K17", false, K17()), Group("K18", false, K18()),
          Group("K19", false, K19()), Group("K20", true, K20()),  Group("K21", false, K21()),
          Group("K22", false, K22()), Group("K23", false, K23())};
}

std::vector<LineRuleGroup> MakeContentGroups() {
  return {Group("C1", false, C1()),   Group("C2", true, C2()),    Group("C3", false, C3()),
          Group("C4", true, C4()),    Group("C5", true, C5()),    Group("C6", false, C6()),
          Group("C7", false, C7()),   Group("C8", false, C8()),   Group("C9", false, C9()),
          Group("C10", false, C10()), Group("C11", true, C11()),  Group("C12", false, C12()),
          Group("C13", true, C13()),  Group("C14", false, C14()), Group("C15", false, C15()),
          Group("C16", false, C16())};
}

}  // namespace

const LineRuleGroup& KeyRuleGroup(int number) {
  // Built on the first call and then kept, so the returned reference stays valid for the rest of
  // the run. The rows hold no data of a posting; they receive the module and the call each time.
  static const std::vector<LineRuleGroup> groups = MakeKeyGroups();
  if (number < 1 || number > kKeyGroups)
    throw std::out_of_range("no key rule group " + std::to_string(number));
  return groups[static_cast<size_t>(number - 1)];
}

const LineRuleGroup& ContentRuleGroup(int number) {
  static const std::vector<LineRuleGroup> groups = MakeContentGroups();
  // Numbers start at 1. The check uses the constant and not the size of the list, so the two must
  // agree or the index below could run past the end.
  if (number < 1 || number > kContentGroups) {
    throw std::out_of_range("no content rule group " + std::to_string(number));
  }
  return groups[static_cast<size_t>(number - 1)];
}

// Returns whether at least one row acted. A row's test runs right before its action, so in a group
// that is not a chain a later row sees what the earlier ones changed.
bool RunLineRules(const LineRuleGroup& group, TDataGL1& data, GLLineCall& call) {
  bool acted = false;
  for (const LineRule& rule : group.Rules) {
    if (!rule.Applies(data, call)) continue;
    rule.Apply(data, call);
    acted = true;
    // Stop ends the group even when it is not a chain, so no later row works on a posting that has
    // been dropped or already written elsewhere.
    if (group.Chain || call.Stop) break;
  }
  return acted;
}

void SetLineColumn(db::Dataset& line, std::string_view company, std::string_view column,
                   const db::Value& value) {
  // Tables differ between companies, so a rule can name a column that is not there. Checking first
  // gives an error that names both company and column; the company is used only for that message.
  if (!line.HasField(column)) {
    throw BuildError("The GLCOST table of company " + std::string(company) + " has no column " +
                     std::string(column) + ".");
  }
  line.SetField(column, value);
}

}  // namespace glengine
