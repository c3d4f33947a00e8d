// The ordered category-key tables of the employee loop and of the posting dispatcher.
#include "glengine/core/mapping.h"

namespace glengine {
namespace {

using Input = CategoryKeyInput;

std::function<bool(const Input&)> Company(std::initializer_list<const char*> codes) {
  // The codes are copied because an initializer_list does not keep its elements alive, while the
  // returned function stays in a static rule table and runs much later.
  std::vector<std::string> list(codes.begin(), codes.end());
  return [list](const Input& in) {
    for (const auto& code : list) {
      if (in.CompanyCode == code) return true;
    }
    return false;
  };
}

std::function<bool(const Input&)> GLTypeIs(std::initializer_list<const char*> types) {
  // Copied for the same reason as in Company: the test outlives the braces it was built from.
  std::vector<std::string> list(types.begin(), types.end());
  return [list](const Input& in) {
    for (const auto& type : list) {
      if (in.GLType == type) return true;
    }
    return false;
  };
}

// The function keeps the bare pointer, not a copy, so name must live as long as the rule table;
// string literals do. The column itself is read from the input at each call.
std::function<CategoryKeyResult(const Input&)> Column(const char* name) {
  return [name](const Input& in) { return CategoryKeyResult{in.Column(name)}; };
}

// Columns joined by "-".
std::function<CategoryKeyResult(const Input&)> Joined(std::initializer_list<const char*> names) {
  std::vector<std::string> list(names.begin(), names.end());
  return [list](const Input& in) {
    std::string key;
    // The separator goes before every column but the first, even when a column is empty: "01" and
    // "20" give "01-20", "01" and an empty value give "01-".
    for (size_t i = 0; i < list.size(); ++i) key += (i ? "-" : "") + in.Column(list[i]);
    return CategoryKeyResult{key};
  };
}

// A rule with this key still matches and so ends the search, but it yields no key. NextCategoryKey
// then keeps the current one, and no later rule gets a chance to replace it.
std::function<CategoryKeyResult(const Input&)> Unchanged() {
  return [](const Input&) { return CategoryKeyResult{std::nullopt}; };
}

}  // namespace

// The order of the rows is part of the rule, since the first match wins. With JobGradeMode and
// ClassMode both set the key is JOB_GRADE_CODE, and a GLType of SECTION_CODE goes before every
// company and mode rule.
const std::vector<CategoryKeyRule>& EmployeeCategoryKeyRules() {
  static const std::vector<CategoryKeyRule> rules = {
      {"GLType CLASSIFICATION_CODE or SECTION_CODE", GLTypeIs({"CLASSIFICATION_CODE", "SECTION_CODE"}),
       [](const Input& in) { return CategoryKeyResult{in.Column(in.GLType)}; }},
      {"company TOLMAR", Company({"TOLMAR"}), Column("costcente")},
      {"GLType OCCP", GLTypeIs({"OCCP"}), Column("OCCUPATION_CODE")},
      {"JobGradeMode", [](const Input& in) { return in.JobGradeMode; }, Column("JOB_GRADE_CODE")},
      {"GLTypeMode", [](const Input& in) { return in.GLTypeMode; }, Column("Category_Code")},
      {"ClassMode", [](const Input& in) { return in.ClassMode; },
       [](const Input& in) {
         // This is the one rule in either table that passes a second value. NextCategoryKey
         // returns the key alone, so a caller that needs the flag has to read the result of
         // ApplyCategoryKeyRules.
         return CategoryKeyResult{in.Column("DIVISION_CODE"), true};
       }},
      {"company VUNT", Company({"VUNT"}), Column("CLASSIFICATION_CODE")},
      {"company JIB", Company({"JIB"}), Column("EMPCODE")},
  };
  return rules;
}

// The company rules at the top override any GLType, while those below the GLType rules are reached
// only when none of these matched. The ClassMode rules must stay above the plain company rule that
// takes EMPCODE, or that rule would match first and DIVISION_CODE would not be used for that
// company.
const std::vector<CategoryKeyRule>& PostingCategoryKeyRules() {
  static const std::vector<CategoryKeyRule> rules = {
      {"company PERVA", Company({"PERVA"}),
       [](const Input& in) { return CategoryKeyResult{in.CostCentreDepartment()}; }},
      {"company TURMOLEV", Company({"TURMOLEV"}), Joined({"COMPANY_CODE", "DEPARTMENT_CODE"})},
      {"company KIRDAL", Company({"KIRDAL"}), Joined({"COMPANY_CODE", "COST_CENTRE_CODE"})},
      {"company VOB", Company({"VOB"}), Joined({"CATEGORY_CODE", "SECTION_CODE", "COST_CENTRE_CODE"})},
      {"company YAT", Company({"YAT"}), Joined({"COMPANY_CODE", "COST_CENTRE_CODE", "CATEGORY_CODE"})},
      {"GLType DEPT or DEPARTMENT_CODE", GLTypeIs({"DEPT", "DEPARTMENT_CODE"}), Column("DEPARTMENT_CODE")},
      {"GLType DIVISION_CODE", GLTypeIs({"DIVISION_CODE"}), Column("DIVISION_CODE")},
      {"GLType COST_CENTRE_CODE", GLTypeIs({"COST_CENTRE_CODE"}), Column("COST_CENTRE_CODE")},
      {"GLType not empty and company VORT2",
       [](const Input& in) { return !in.GLType.empty() && in.CompanyCode == "VORT2"; },
       [](const Input& in) { return CategoryKeyResult{in.Column(in.GLType)}; }},
      // These take their department from the cost-centre row instead; the key must not move on.
      {"company PEW or ZEB", Company({"PEW", "ZEB"}), Unchanged()},
      {"company VUNT", Company({"VUNT"}), Column("CLASSIFICATION_CODE")},
      {"company FOLBAT or MELKORAS", Company({"FOLBAT", "MELKORAS"}), Column("DIVISION_CODE")},
      {"company VOSTEK", Company({"VOSTEK"}), Column("BRANCH_CODE")},
      {"GLType COMPANY_CODE", GLTypeIs({"COMPANY_CODE"}), Column("COMPANY_CODE")},
      {"company UZE", Company({"UZE"}), Column("COMPANY_CODE")},
      {"ClassMode and company JIB", [](const Input& in) { return in.ClassMode && in.CompanyCode == "JIB"; },
       Column("DIVISION_CODE")},
      {"ClassMode and company JEV", [](const Input& in) { return in.ClassMode && in.CompanyCode == "JEV"; },
       Column("DIVISION_CODE")},
      {"company JIB", Company({"JIB"}), Column("EMPCODE")},
      {"company ILDRAV", Company({"ILDRAV"}), Column("CATEGORY_CODE")},
  };
  return rules;
}

std::optional<CategoryKeyResult> ApplyCategoryKeyRules(const std::vector<CategoryKeyRule>& table,
                                                       const CategoryKeyInput& input) {
  for (const auto& rule : table) {
    // Later rules are not even tested after a match, so a new row can change the key of every
    // input that a row below it used to catch.
    if (rule.Applies(input)) return rule.Key(input);
  }
  // Empty here means that no rule applied, which differs from a returned result whose Key is
  // empty: there a rule matched and chose to leave the key alone.
  return std::nullopt;
}

std::string NextCategoryKey(const std::vector<CategoryKeyRule>& table, const CategoryKeyInput& input,
                            std::string_view current) {
  const auto result = ApplyCategoryKeyRules(table, input);
  // Both cases without a key, no matching rule and a rule that leaves it unchanged, return
  // current. An empty column value is still a key and replaces current with an empty string.
  return result && result->Key ? *result->Key : std::string(current);
}

}  // namespace glengine
