// The client rule groups of the generic GL line writer. Groups without rows leave every line as it is;
// the companies whose rows are still missing are stopped before the writer writes for them.
#include "glengine/line_rules.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "glengine/data_module.h"
#include "glengine/errors.h"

namespace glengine {
namespace {

constexpr int kKeyGroups = 23;
constexpr int kContentGroups = 16;

// Every company that the key and content rule groups name in their rows. A company leaves this list
// when the last of its rows is built; the list is empty when all groups are.
const std::vector<std::string_view>& CompaniesWithUnbuiltRules() {
  static const std::vector<std::string_view> companies = {
      "615KLOMB", "BLOMA",  "BOLVINTA", "BOSKAVEN",  "BRUNALKO", "BUNTORI", "BUSKALE",  "DAVRI1", "DAVRI2",
      "DOF",      "DROMIK", "DULMAR",   "DUVENTRO",  "EZ",       "GARVIL",  "GUMRA",    "JIB",    "JOK",
      "JOV",      "KIRDAL", "KLOV",     "LUSTAVERO", "MOSKARIN", "NUP",     "OMBRAVIK", "PUVANE", "SAPO",
      "SELUK",    "SKAVEL", "SKOLDA",   "TIBLOR",    "TORVELI",  "ULBO",    "UROK",     "UVREK",  "VELT",
      "VOB",      "VORT2",  "VOSTEK",   "VUNT",      "YAT",      "YU",      "ZI"};
  return companies;
}

// The common rule that ends the analysis-value chain: credit lines of accounts kept apart carry the
// employee's two analysis codes.
LineRule KeptApartCreditAnalysisRule() {
  return {
      "ControlFlag \"Y\" and credit side (any company)",
      [](TDataGL1& data, const GLLineCall&) { return data.ControlFlag == "Y" && data.CurrentSide == "C"; },
      [](TDataGL1& data, GLLineCall&) {
        data.Char1Value = data.EmpMiscText("CHAR1");
        data.Char2Value = data.EmpMiscText("CHAR2");
      }};
}

std::vector<LineRuleGroup> MakeKeyGroups() {
  std::vector<LineRuleGroup> groups;
  for (int i = 1; i <= kKeyGroups; ++i) {
    static const std::vector<int> chains = {1, 5, 7, 9, 12, 13, 14, 20};
    const bool chain = std::find(chains.begin(), chains.end(), i) != chains.end();
    groups.push_back({nullptr, chain, {}});
  }
  groups[4].Rules.push_back(KeptApartCreditAnalysisRule());
  return groups;
}

std::vector<LineRuleGroup> MakeContentGroups() {
  std::vector<LineRuleGroup> groups;
  for (int i = 1; i <= kContentGroups; ++i) {
    static const std::vector<int> chains = {2, 4, 5, 11, 13};
    const bool chain = std::find(chains.begin(), chains.end(), i) != chains.end();
    groups.push_back({nullptr, chain, {}});
  }
  return groups;
}

const char* const kKeyNames[kKeyGroups] = {"K1",  "K2",  "K3",  "K4",  "K5",  "K6",  "K7",  "K8",
                                           "K9",  "K10", "K11", "K12", "K13", "K14", "K15", "K16",
                                           "K17", "K18", "K19", "K20", "K21", "K22", "K23"};
const char* const kContentNames[kContentGroups] = {"C1", "C2",  "C3",  "C4",  "C5",  "C6",  "C7",  "C8",
                                                   "C9", "C10", "C11", "C12", "C13", "C14", "C15", "C16"};

}  // namespace

const LineRuleGroup& KeyRuleGroup(int number) {
  static const std::vector<LineRuleGroup> groups = [] {
    auto g = MakeKeyGroups();
    for (int i = 0; i < kKeyGroups; ++i) g[static_cast<size_t>(i)].Name = kKeyNames[i];
    return g;
  }();
  if (number < 1 || number > kKeyGroups)
    throw std::out_of_range("no key rule group " + std::to_string(number));
  return groups[static_cast<size_t>(number - 1)];
}

const LineRuleGroup& ContentRuleGroup(int number) {
  static const std::vector<LineRuleGroup> groups = [] {
    auto g = MakeContentGroups();
    for (int i = 0; i < kContentGroups; ++i) g[static_cast<size_t>(i)].Name = kContentNames[i];
    return g;
  }();
  if (number < 1 || number > kContentGroups) {
    throw std::out_of_range("no content rule group " + std::to_string(number));
  }
  return groups[static_cast<size_t>(number - 1)];
}

void RequireClientRulesBuilt(const std::string& company) {
  const auto& unbuilt = CompaniesWithUnbuiltRules();
  if (std::find(unbuilt.begin(), unbuilt.end(), company) != unbuilt.end()) {
    RaiseNotBuilt("client rules of the generic line writer for " + company);
  }
}

bool RunLineRules(const LineRuleGroup& group, TDataGL1& data, GLLineCall& call) {
  bool acted = false;
  for (const LineRule& rule : group.Rules) {
    if (!rule.Applies(data, call)) continue;
    rule.Apply(data, call);
    acted = true;
    if (group.Chain || call.Stop) break;
  }
  return acted;
}

}  // namespace glengine
