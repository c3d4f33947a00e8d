// The GL mapping setup (GLLINE, GLBODY, GLHEADER, GLCODE, GLTYPE) and the category-key rules.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glengine {

// Indexes of the mapping tables, by their field lists.
inline constexpr const char* kGLLineIndex = "DEBIT_CREDIT;LINE";  // the line walk: 'C' lines before 'D'
inline constexpr const char* kGLBodyLineIndex = "DEBIT_CREDIT;LINE;ALLOW_DED_CODE";
inline constexpr const char* kGLBodyItemIndex = "ALLOW_DED_CODE;DEBIT_CREDIT";
inline constexpr const char* kGLHeaderLookupIndex = "DEBIT_CREDIT;CATEGORY;LINE";
inline constexpr const char* kGLCodeIndex = "GLCODE";
inline constexpr const char* kGLTypeItemIndex = "ALLOW_DED_CODE;GLCODE";
inline constexpr const char* kGLTypeCostCentreIndex = "COST_CENTRE_CODE;ALLOW_DED_CODE";
// The fallback category of GLHEADER.
inline constexpr const char* kNoCategory = "NONE";
// The key before the employee loop, and the key when no rule applies.
inline constexpr const char* kDefaultCategoryKey = "CST";

// What the category-key rules look at: the run's company, the shared data module's GL type and
// modes, and the employee summary row (columns read by name, without regard to case).
struct CategoryKeyInput {
  std::string CompanyCode;
  std::string GLType;
  bool JobGradeMode = false;
  bool GLTypeMode = false;
  bool ClassMode = false;
  std::function<std::string(std::string_view column)> Column;
  // DEPARTMENT of the current cost-centre row (company PERVA).
  std::function<std::string()> CostCentreDepartment;
};

// A key rule's answer: the new key, and whether it is also the shared data module's
// GLCategoryValue (the class mode of the employee rules).
struct CategoryKeyResult {
  std::optional<std::string> Key;  // nullopt: the rule keeps the key as it was
  bool SetsGLCategoryValue = false;
};

// One rule of a category-key table: the test, as written in the table, and the key it gives.
struct CategoryKeyRule {
  const char* Test;
  std::function<bool(const CategoryKeyInput&)> Applies;
  std::function<CategoryKeyResult(const CategoryKeyInput&)> Key;
};

// The rules the general build applies to each employee, in order, first match wins.
const std::vector<CategoryKeyRule>& EmployeeCategoryKeyRules();
// The rules the posting dispatcher applies to each amount posted, in order, first match wins.
const std::vector<CategoryKeyRule>& PostingCategoryKeyRules();

// The first rule of table that applies; nullopt when none does (the key stays as it was).
std::optional<CategoryKeyResult> ApplyCategoryKeyRules(const std::vector<CategoryKeyRule>& table,
                                                       const CategoryKeyInput& input);
// The key after the table's rules: the first applying rule's key, else current.
std::string NextCategoryKey(const std::vector<CategoryKeyRule>& table, const CategoryKeyInput& input,
                            std::string_view current);

}  // namespace glengine
