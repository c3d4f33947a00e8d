// The category-key tables of the employee loop and of the posting dispatcher, as case tables.
#include "glengine/core/mapping.h"

#include <map>

#include <gtest/gtest.h>

namespace {

using glengine::CategoryKeyInput;

// An employee summary row whose every column holds its own name in lower case, so the key shows
// which columns it came from.
CategoryKeyInput Input(std::string company, std::string gl_type = "", bool job = false, bool gltype = false,
                       bool klass = false) {
  CategoryKeyInput in;
  in.CompanyCode = std::move(company);
  in.GLType = std::move(gl_type);
  in.JobGradeMode = job;
  in.GLTypeMode = gltype;
  in.ClassMode = klass;
  // Echoing the column name makes the expected keys readable: "branch_code" can only come from a
  // rule that asked for BRANCH_CODE.
  in.Column = [](std::string_view column) {
    std::string s(column);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  };
  // This source is separate from Column, so "ccdept" in a key shows that the rule used the
  // callback and not a department column.
  in.CostCentreDepartment = [] { return std::string("ccdept"); };
  return in;
}

struct KeyCase {
  const char* name;
  CategoryKeyInput input;
  const char* key;  // the key after the rules, starting from "CST"
  // Checked for the employee rules only; PostingKey compares just the key.
  bool sets_category_value = false;
};

class EmployeeKey : public testing::TestWithParam<KeyCase> {};

// The same table is run through both functions. NextCategoryKey gives back the key it was handed,
// here "CST", when no rule applies, while ApplyCategoryKeyRules gives an empty result.
TEST_P(EmployeeKey, FirstApplyingRuleWins) {
  const auto& c = GetParam();
  EXPECT_EQ(glengine::NextCategoryKey(glengine::EmployeeCategoryKeyRules(), c.input, "CST"), c.key);
  const auto result = glengine::ApplyCategoryKeyRules(glengine::EmployeeCategoryKeyRules(), c.input);
  // An empty result has to count as false here, or the cases without a rule would read a result
  // that is not there.
  EXPECT_EQ(result && result->SetsGLCategoryValue, c.sets_category_value);
}

// Several inputs satisfy two rules to pin their order. TOLMAR with CLASSIFICATION_CODE takes the
// type's column, but TOLMAR with OCCP takes the company's; OCCP comes before the job grade mode,
// the GL type mode before the class mode, and the class mode before the VUNT rule. Moving a rule
// in the table can therefore break a case that seems unrelated.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmployeeKey,
    testing::Values(KeyCase{"ClassificationType", Input("TOLMAR", "CLASSIFICATION_CODE"),
                            "classification_code"},
                    KeyCase{"SectionType", Input("ACME", "SECTION_CODE"), "section_code"},
                    KeyCase{"Tolmar", Input("TOLMAR", "OCCP"), "costcente"},
                    KeyCase{"Occupation", Input("ACME", "OCCP", true), "occupation_code"},
                    // The setting JOBGRADE sets both modes; the job grade is tested first.
                    KeyCase{"JobGradeBeforeCategory", Input("ACME", "", true, true), "job_grade_code"},
                    KeyCase{"GLTypeMode", Input("ACME", "", false, true, true), "category_code"},
                    KeyCase{"ClassMode", Input("VUNT", "", false, false, true), "division_code", true},
                    KeyCase{"Vunt", Input("VUNT"), "classification_code"},
                    KeyCase{"Jib", Input("JIB"), "empcode"}, KeyCase{"NoRuleKeepsCst", Input("ACME"), "CST"},
                    KeyCase{"CompanyCodesAreCaseSensitive", Input("jib"), "CST"}),
    [](const auto& info) { return std::string(info.param.name); });

class PostingKey : public testing::TestWithParam<KeyCase> {};

// The posting rules start from a key that is already set, so "CST" in a result means that the
// table left it alone.
TEST_P(PostingKey, FirstApplyingRuleWins) {
  const auto& c = GetParam();
  EXPECT_EQ(glengine::NextCategoryKey(glengine::PostingCategoryKeyRules(), c.input, "CST"), c.key);
}

// Here too the order decides. PERVA with DEPT gives "ccdept" although the DEPT type alone gives
// the department column, and VUNT with DEPARTMENT_CODE follows the type, not the company. JIB
// gives the division in class mode and the employee code without it. COMPANY_CODE sets the key for
// ACME but not for PEW. OCCP, a rule of the employee table, has no effect here, and keys of
// several columns are joined with '-'.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostingKey,
    testing::Values(KeyCase{"Perva", Input("PERVA", "DEPT"), "ccdept"},
                    KeyCase{"Turmolev", Input("TURMOLEV"), "company_code-department_code"},
                    KeyCase{"Kirdal", Input("KIRDAL"), "company_code-cost_centre_code"},
                    KeyCase{"Vob", Input("VOB"), "category_code-section_code-cost_centre_code"},
                    KeyCase{"Yat", Input("YAT"), "company_code-cost_centre_code-category_code"},
                    KeyCase{"DeptType", Input("ACME", "DEPT"), "department_code"},
                    KeyCase{"DepartmentCodeType", Input("VUNT", "DEPARTMENT_CODE"), "department_code"},
                    KeyCase{"DivisionType", Input("ACME", "DIVISION_CODE"), "division_code"},
                    KeyCase{"CostCentreType", Input("ACME", "COST_CENTRE_CODE"), "cost_centre_code"},
                    KeyCase{"Vort2NamedColumn", Input("VORT2", "LOCATION_CODE"), "location_code"},
                    KeyCase{"Vort2WithoutTypeFallsThrough", Input("VORT2"), "CST"},
                    // PEW stops the table even where a later rule would apply.
                    KeyCase{"PewKeepsTheKey", Input("PEW", "COMPANY_CODE"), "CST"},
                    KeyCase{"Zeb", Input("ZEB"), "CST"},
                    KeyCase{"Vunt", Input("VUNT"), "classification_code"},
                    KeyCase{"Folbat", Input("FOLBAT"), "division_code"},
                    KeyCase{"Melkoras", Input("MELKORAS"), "division_code"},
                    KeyCase{"Vostek", Input("VOSTEK"), "branch_code"},
                    KeyCase{"CompanyType", Input("ACME", "COMPANY_CODE"), "company_code"},
                    KeyCase{"Uze", Input("UZE"), "company_code"},
                    KeyCase{"JibClassMode", Input("JIB", "", false, false, true), "division_code"},
                    KeyCase{"JevClassMode", Input("JEV", "", false, false, true), "division_code"},
                    KeyCase{"JibWithoutClassMode", Input("JIB"), "empcode"},
                    KeyCase{"Ildrav", Input("ILDRAV"), "category_code"},
                    KeyCase{"NoRuleKeepsTheKey", Input("ACME", "OCCP"), "CST"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
