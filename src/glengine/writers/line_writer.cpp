// The generic GL line writer: key, merge or append, descriptions, amount, with the client rule groups
// at their places; the assignment line and the employee's cheque number.
#include <string>

#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/work_tables.h"
#include "glengine/writers/line_rules.h"
#include "platform/sys/format.h"

namespace glengine {
namespace {

// Runs the key groups first..last in order; false when a group ended the call.
bool RunKeyGroups(TDataGL1& data, GLLineCall& call, int first, int last) {
  for (int n = first; n <= last; ++n) {
    RunLineRules(KeyRuleGroup(n), data, call);
    // Tested after each group, since a rule that ends the call sets the flag inside RunLineRules,
    // whose own result tells only whether a row acted.
    if (call.Stop) return false;
  }
  return true;
}

void RunContentGroups(TDataGL1& data, GLLineCall& call, int first, int last) {
  for (int n = first; n <= last; ++n) RunLineRules(ContentRuleGroup(n), data, call);
}

void SetText(db::Dataset& line, std::string_view column, std::string_view value) {
  line.SetField(column, db::Value(value));
}

}  // namespace

// Works on the current rows of the query and setup tables and on CurrentSide and CurrentEmpCode,
// so the caller positions all of these first. The arguments come by value because the rules
// rewrite them. Several early returns leave without a GLCOST line, yet ControlFlag, ItemText,
// Char1Value and Char2Value may already have changed.
void TDataGL1::WriteGLCostLine(std::string cost_centre, std::string gl_code, std::string line_code,
                               std::string description, sys::Currency amount) {
  GLLineCall call;
  call.CostCentre = std::move(cost_centre);
  call.GLCode = std::move(gl_code);
  call.LineCode = std::move(line_code);
  call.Description = std::move(description);
  call.Amount = amount;

  // 1-6: company of the line, own-category accounts, lines that are not posted.
  RunState.CompanyText = wwQueryHTRX.FieldByName("COMPANY_CODE").AsString();
  if (!RunKeyGroups(*this, call, 1, 1)) return;
  if (call.GLCode == "DUMMY") return;
  // Kept before the COSTCTR mapping below replaces call.CostCentre, because the CST_DESC lookup
  // after the amount needs the code as it stood in the cost table.
  call.UnmappedCostCentre = wwTableCostTable.FieldByName("cost_centre").AsString();
  if (call.LineCode == "$FWL") return;
  if (!RunKeyGroups(*this, call, 2, 2)) return;

  // 7-12: account, employee analysis texts, the line index.
  call.PostingKey.clear();
  ReadLineAccountAndAnalysis(call.GLCode);

  // 13-15: blank cost centre, cost centre by account type, item text. The type is read where a step needs
  // it: a client rule may seek another account on the way (BOLVINTA's cost-centre account).
  const auto account_type = [this] { return AccountText("GLTYPE"); };
  if (account_type() == "P" && CurrentSide == "D" && call.CostCentre.empty()) {
    LogError(" Invalid blank Cost Centre Employee# " + CurrentEmpCode + " GLline : " + call.LineCode +
             " GLcode " + call.GLCode + " Field " + CurrentPayItem);
  } else if (CurrentSide == "D") {
    // A debit line that was not logged above drops the employee's analysis texts just read. Later
    // key groups, the free field or a trial run can fill them again before the key is built.
    Char1Value.clear();
    Char2Value.clear();
  }
  if (account_type() == "P") {
    // A missing or empty mapping keeps the cost centre as passed. Accounts of other types get a
    // blank one, so cost centre does not split their lines.
    const auto mapped = CtrSetupText(call.CostCentre, "COSTCTR");
    if (mapped && !mapped->empty()) call.CostCentre = *mapped;
  } else {
    call.CostCentre.clear();
  }
  if (CurrentSide == "C" || CurrentText(wwTableGLdetail, "allow_ded_code") == "SDF") {
    Char1Value.clear();
    Char2Value.clear();
    ItemText = call.LineCode;
  } else {
    // Side C never gets here, so a debit takes its line code and "50" is left for a side that is
    // neither C nor D.
    ItemText = CurrentSide == "D" ? call.LineCode : "50";
  }

  // 16: the cost-centre report's summary line.
  if (DataModule.CompanyCode == "PUVANE" || DataModule.CstRepFlag == "Y") {
    const int64_t seq_no = wwTableGLline.FieldByName("SEQNO").AsInteger();
    // Only a debit on SEQNO 1 changes sign: 1200.00 posts as -1200.00 there, but as 1200.00 on
    // SEQNO 2 or as a credit.
    const sys::Currency summary = seq_no == 1 && CurrentSide == "D" ? -call.Amount : call.Amount;
    // Posted before group 3, so the summary stays even when a later rule ends the call. It takes
    // the description without the employee name and the amount before rounding.
    PostGLCost2Line(CurrentText(wwTableGLline, "HEADER"), call.Description, summary,
                    wwQueryHTRX.FieldByName("SECTION_CODE").AsString(), "SEC", std::to_string(seq_no));
  }
  if (!RunKeyGroups(*this, call, 3, 3)) return;

  // 18-20: employee-name lines, analysis texts of credit and balance-sheet lines.
  if (CurrentText(wwTableGLline, "CONTROL") == "E") {
    call.Description += " " + CurrentText(wwTableEmp, "EMP_NAME");
    ControlFlag = "Y";
  }
  // Group 4 must stay the first operand, as it has to run for every line that gets here. If one of
  // its rows acted, the texts are left alone.
  if (!RunLineRules(KeyRuleGroup(4), *this, call) && (CurrentSide == "C" || account_type() == "B")) {
    Char1Value.clear();
    Char2Value.clear();
  }
  if (!RunKeyGroups(*this, call, 5, 7)) return;

  // 22: posting key from the account.
  if (wwTableGLcode.HasField("DR_KEY")) {
    if (CurrentSide == "D") {
      // The account's own key wins and a blank one falls back to the side's default. Without a
      // DR_KEY column the key stays as the rules left it.
      call.PostingKey = AccountText("DR_KEY");
      if (call.PostingKey.empty()) call.PostingKey = "40";
    } else {
      call.PostingKey = AccountText("CR_KEY");
      if (call.PostingKey.empty()) call.PostingKey = "50";
    }
  }
  if (!RunKeyGroups(*this, call, 8, 17)) return;

  // 24-29: trial run, free field, the trial run's employee texts.
  if (RunState.TrialCheck) ControlFlag = "Y";
  if (!RunKeyGroups(*this, call, 18, 18)) return;
  if (FreeFieldParam == "CHAR1") Char1Value = EmpMiscText("CHAR1");
  if (!RunKeyGroups(*this, call, 19, 22)) return;
  if (RunState.TrialCheck) {
    // Both texts are part of the line search, so a trial run separates lines by employee. If the
    // employee is not found, Char2Value keeps its earlier value.
    Char1Value = CurrentEmpCode;
    if (SeekEmployee(CurrentEmpCode)) Char2Value = CurrentText(wwTableEmp, "EMP_NAME").substr(0, 40);
    if (account_type() == "P") call.DepartmentValue = CurrentText(wwTableCostTable, "DEPARTMENT");
  }
  if (!RunKeyGroups(*this, call, 23, 23)) return;

  // 30-36: merge or append, fill, amount, descriptions after the amount, post.
  const CostLineSearch search{RunState.TrialCheck, call.SeparateLine,   ControlFlag, CurrentSide,
                              call.CostCentre,     call.GLCode,         Char1Value,  Char2Value,
                              call.LineCode,       call.DepartmentValue};
  LineWrite write;
  // The key is settled after the last key group; what content rules change later does not alter
  // which row is sought.
  write.Key = CostLineKey(search);
  write.ForceNew = !SeeksCostLine(search);
  write.Amount = RoundToCents(call.Amount);
  write.Fill = [&](db::Dataset& line, bool new_line) {
    // Set before the early return, because the content groups after the amount also run for merged
    // rows and need the row in hand. The texts below are written for a new row only.
    call.Line = &line;
    call.NewLine = new_line;
    if (!new_line) return;
    // The department value is part of the key only; the content rules decide what DEPARTMENT holds.
    SetText(line, "DEPARTMENT", "");
    if (RunState.TrialCheck) SetText(line, "EMPCODE", CurrentEmpCode);
    if (line.HasField("POSTINGKEY")) SetText(line, "POSTINGKEY", call.PostingKey);
    // These groups run before the descriptions are stored, so a change to call.Description reaches
    // both columns, while a direct write to GLDESC, DESCR or GLLINE would be overwritten.
    RunContentGroups(*this, call, 1, 4);
    SetText(line, "GLDESC", call.Description);
    SetText(line, "DESCR", call.Description);
    if (CurrentSide == "D" && RunState.CompanyCode == "MELKORAS") {
      SetText(line, "GLLINE", ItemText);
      return;
    }
    const std::string month = PeriodEndDate ? sys::FormatDateTime("mmm yyyy", *PeriodEndDate) : std::string();
    const bool drask = RunState.CompanyCode == "DRASK";
    SetText(line, "GLLINE", ItemText);
    if (CurrentSide == "C") {
      // Not chained to the tests below: a "CH" line still reaches the last branch, where the month
      // text can replace this one.
      if (ItemText == "CH") SetText(line, "GLDESC", "Total Salaries paid by cheque");
      if (ItemText == "CX") {
        // The cheque number brings its own trailing blank, so "1042" gives "CHQ NO: 1042", two
        // blanks and then the name.
        SetText(line, "GLDESC",
                "CHQ NO: " + ChequeNumberOfEmployee() + " " + CurrentText(wwTableEmp, "emp_name") +
                    " - Salary for " + month);
      } else if (ItemText == "LN") {
        SetText(line, "GLDESC",
                call.Description + " " + CurrentText(wwTableEmp, "emp_name") + " - Salary for " + month);
      } else if (drask) {
        SetText(line, "GLDESC", call.Description + " - Salary for " + month);
      }
      return;
    }
    if (drask) SetText(line, "GLDESC", call.Description + " - Salary for " + month);
    // Must follow the month text, which it takes off again for "BO" lines.
    if (ItemText == "BO") SetText(line, "GLDESC", call.Description);
    SetText(line, "DESCR", call.Description);
  };
  write.AfterAmount = [&](db::Dataset& line, bool) {
    RunContentGroups(*this, call, 5, 13);
    if (account_type() == "P" && line.HasField("CST_DESC")) {
      if (const auto desc = CodeText("CST", call.UnmappedCostCentre, "DESC"))
        SetText(line, "CST_DESC", *desc);
    }
    RunContentGroups(*this, call, 14, 16);
  };
  // Both callbacks hold references to this call's locals, so they may run only while this method
  // is active.
  AddToLine(wwTableGLCOST, write);
  // WriteAssignmentLine selects no index itself and relies on this one being active.
  UseIndex(wwTableGLCOST, kGLCostLineIndex);
}

void TDataGL1::ReadLineAccountAndAnalysis(std::string& gl_code) {
  if (!SeekAccount(gl_code)) LogError("Unable to locate GLcode :" + gl_code + " Category : " + CategoryKey);
  // Blanked only after the seek, so "NA" is still looked up as an account and CONTROL is read from
  // that result. The caller's code changes too, through the reference.
  if (gl_code == "NA") gl_code.clear();
  ControlFlag = AccountText("CONTROL");
  if (!SeekEmpMisc(CurrentEmpCode)) LogError("Unable to locate Employee# " + CurrentEmpCode + " in EMPMISC");
  UseIndex(wwTableGLCOST, kGLCostLineIndex);
  Char1Value = EmpMiscText("CHAR1");
  Char2Value = EmpMiscText("CHAR2");
}

void TDataGL1::WriteAssignmentLine(std::string_view description, std::string_view debit_credit,
                                   std::string_view cost_centre, std::string_view gl_code,
                                   std::string_view char1, std::string_view char2, std::string_view gl_line,
                                   sys::Currency amount) {
  // The search runs on the six leading values of the line index, so any department matches.
  LineWrite write;
  write.Key = {db::Value(debit_credit), db::Value(cost_centre), db::Value(gl_code),
               db::Value(char1),        db::Value(char2),       db::Value(gl_line)};
  write.Amount = amount;
  write.Fill = [&](db::Dataset& line, bool new_line) {
    if (!new_line) return;
    if (RunState.TrialCheck) SetText(line, "EMPCODE", CurrentEmpCode);
    SetText(line, "GLDESC", description);
    SetText(line, "ASSIGNMENT", "Y");
  };
  AddToLine(wwTableGLCOST, write);
}

// Returns the first non-blank cheque number of the employee's period in CYCLE order, with a
// trailing blank, or an empty string. With cycle 1 blank and "1042" in cycle 2 the result is "1042
// ". The table is opened on first use and stays open.
std::string TDataGL1::ChequeNumberOfEmployee() {
  if (!AdsTableHTRXYTD.Active()) {
    AdsTableHTRXYTD.Close();
    AdsTableHTRXYTD.SetTableName("p_htrx");
    AdsTableHTRXYTD.SetIndexFields("EMPCODE;PERIOD;CYCLE");
    // The password has to be set before Open, and only when the connection is not a dictionary.
    if (!Connection().IsDictionary()) AdsTableHTRXYTD.EnableEncryption(DataModule.GetTablePassword());
    AdsTableHTRXYTD.Open();
  }
  if (!AdsTableHTRXYTD.FindKey({db::Value(CurrentEmpCode), db::Value(RunPeriod)})) return {};
  for (; !AdsTableHTRXYTD.Eof(); AdsTableHTRXYTD.Next()) {
    // The key covers two of the three index fields, so the walk must stop itself once it runs into
    // another employee or period.
    if (AdsTableHTRXYTD.FieldByName("EMPCODE").AsString() != CurrentEmpCode ||
        AdsTableHTRXYTD.FieldByName("PERIOD").AsString() != RunPeriod) {
      break;
    }
    const std::string cheque = AdsTableHTRXYTD.FieldByName("CHEQNO").AsString();
    if (!cheque.empty()) return cheque + " ";
  }
  return {};
}

}  // namespace glengine
