// The import's row rules, one ordered table: target, new-row rule, before-store rule.
#include "utilities/import_rules.h"

#include <string_view>

#include "frame/strings.h"
#include "glengine/errors.h"

namespace utilities {

namespace {

using RowRule = void (*)(ImportContext&, db::Dataset&);

void EmployeeNumberIsTheKey(ImportContext& context, db::Dataset& target) {
  target.SetField("EMP_NO", context.KeyValue);
}

void CategoryIsTheTypedOne(ImportContext& context, db::Dataset& target) {
  target.SetField("CATEGORY", frame::AllTrim(context.BatchText));
}

struct TargetRules {
  std::string_view target;
  RowRule new_record;   // nullptr: none
  RowRule before_post;  // nullptr: the row is stored as it is
  bool built;           // false: the target's rules are not written yet
};

// First match wins; a target not listed has no rules and its rows are stored as they are.
constexpr TargetRules kRules[] = {
    {"EMPLOYEE", EmployeeNumberIsTheKey, nullptr, false},
    {"EMPMISC", EmployeeNumberIsTheKey, nullptr, true},
    {"EMPLOYMT", EmployeeNumberIsTheKey, nullptr, true},
    {"EMP_PROS", nullptr, nullptr, false},
    {"EMP_BNK", nullptr, nullptr, false},
    {"PSMAPCODE", nullptr, CategoryIsTheTypedOne, true},
    {"EMPLEAVE", nullptr, nullptr, false},
    {"MEDICAL", nullptr, nullptr, false},
    {"TRAINING", nullptr, nullptr, false},
    {"EDUCATE", nullptr, nullptr, false},
    {"TRN_PLAN", nullptr, nullptr, false},
};

const TargetRules* RulesOf(std::string_view target) {
  for (const TargetRules& r : kRules)
    if (r.target == target) return &r;
  return nullptr;
}

std::string UpperTarget(const ImportContext& context) { return db::ToUpper(context.AdsTable1.TableName()); }

}  // namespace

void RequireRowRules(const std::string& target) {
  const TargetRules* rules = RulesOf(target);
  if (rules != nullptr && !rules->built) glengine::RaiseNotBuilt("import rules of " + target);
}

void AdsTable1NewRecord(ImportContext& context, db::Dataset& target) {
  const TargetRules* rules = RulesOf(UpperTarget(context));
  if (rules != nullptr && rules->new_record != nullptr) rules->new_record(context, target);
}

void AdsTable1BeforePost(ImportContext& context, db::Dataset& target) {
  const TargetRules* rules = RulesOf(UpperTarget(context));
  if (rules != nullptr && rules->before_post != nullptr) rules->before_post(context, target);
}

}  // namespace utilities
