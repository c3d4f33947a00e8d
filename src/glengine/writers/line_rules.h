// The client rule groups of the generic GL line writer: key rules (K1-K23) and content rules (C1-C16).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/sys/currency.h"

namespace glengine {

class TDataGL1;

// The line WriteGLCostLine is building: the working copies of its arguments and the call's locals.
// Rules read and change these and the data module's working fields (ControlFlag, ItemText,
// Char1Value, Char2Value, ...).
struct GLLineCall {
  std::string CostCentre;
  std::string GLCode;
  std::string LineCode;
  std::string Description;
  sys::Currency Amount;
  std::string PostingKey;
  std::string DepartmentValue;
  std::string Department2Value;
  std::string StaffLabel;
  std::string UnmappedCostCentre;  // COSTCTR cost_centre of the current cost-centre row
  std::string SeparateLine;        // "Y": the line stands apart outside a trial run
  // Set by a rule that ends the call: nothing (more) of the writer runs.
  bool Stop = false;
  // The GLCOST row in hand while the content rules run (null for the key rules).
  db::Dataset* Line = nullptr;
  bool NewLine = false;
};

// One row of a rule group: its test as the rule list reads, and what it does.
struct LineRule {
  const char* Test;
  std::function<bool(TDataGL1& data, const GLLineCall& call)> Applies;
  std::function<void(TDataGL1& data, GLLineCall& call)> Apply;
};

// A group runs at its one place in the writer. In a chain only the first applying row acts; otherwise
// every applying row acts, in order.
struct LineRuleGroup {
  const char* Name;
  bool Chain = false;
  std::vector<LineRule> Rules;
};

// Key rule groups K1 to K23 and content rule groups C1 to C16, by number.
const LineRuleGroup& KeyRuleGroup(int number);
const LineRuleGroup& ContentRuleGroup(int number);

// Runs the group on the call; answers whether any row acted. Stops early when a row sets call.Stop.
bool RunLineRules(const LineRuleGroup& group, TDataGL1& data, GLLineCall& call);

// Sets a column of the journal line a client rule or writer fills. A company whose GLCOST lacks the column
// gets a BuildError naming the column and the company (the caller's write then cancels the row).
void SetLineColumn(db::Dataset& line, std::string_view company, std::string_view column,
                   const db::Value& value);

}  // namespace glengine
