// Company VALDRU2's vessel cost journal: every amount of a crew member's VESSEL_COST row posted to the
// debit and credit accounts of its pay code's GLFILE row, under the department and cost centre of the
// crew member's vessel.
#include <string>
#include <vector>

#include "frame/progress.h"
#include "frame/strings.h"
#include "glengine/core/build_status.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/work_tables.h"
#include "platform/db/value.h"

namespace glengine {
namespace {

// The accounts that write no line on their side.
constexpr const char* kSuspenseAccount = "SUSPENSE";

// One amount of a VESSEL_COST row: the pay code posted and the columns summed into it. Code columns
// name the pay code the row itself holds.
struct VesselAmount {
  const char* PayCode;
  const char* CodeColumn;
  std::vector<const char*> AmountColumns;
};

// The amounts of a row, in the order they are posted.
const std::vector<VesselAmount>& VesselAmounts() {
  static const std::vector<VesselAmount> amounts = {
      {"BASIC", nullptr, {"BASIC_PAY"}},
      {nullptr, "DED_CODE1", {"DED_AMT1"}},
      {nullptr, "DED_CODE2", {"DED_AMT2"}},
      {nullptr, "DED_CODE3", {"DED_AMT3"}},
      {nullptr, "DED_CODE4", {"DED_AMT4"}},
      {nullptr, "DED_CODE5", {"DED_AMT5"}},
      {nullptr, "OTH_EXP_CODE", {"OTH_EXP_AMOUNT"}},
      {nullptr, "OTH_EXP_CODE2", {"OTH_EXP_AMOUNT2"}},
      {nullptr, "OTH_EXP_CODE3", {"OTH_EXP_AMOUNT3"}},
      {nullptr, "OTH_EXP_CODE4", {"OTH_EXP_AMOUNT4"}},
      {nullptr, "OTH_EXP_CODE5", {"OTH_EXP_AMOUNT5"}},
      {"BF$", nullptr, {"BF"}},
      {"PETTY$", nullptr, {"PETTY_AMOUNT"}},
      {"ALLOT$", nullptr, {"ALLOTMENT_AMOUNT", "ALLOTMENT_AMOUNT2"}},
      {"CF$", nullptr, {"UNDRAWN"}},
      {"BACK", nullptr, {"SDIF"}},
  };
  return amounts;
}

void OpenVesselSource(TDataGL1& d) {
  const TGLRunState& s = d.RunState;
  db::Query& q = d.adsqry1;
  q.Close();
  q.Clear();
  q.Add("SELECT VESSEL_COST.* FROM VESSEL_COST, EMPLOYEE, EMPSERV");
  q.Add("WHERE VESSEL_COST.PERIOD = :PERIOD AND VESSEL_COST.EMP_NO = EMPLOYEE.EMP_NO");
  q.Add("  AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND EMPSERV.USERID = :USERID");
  q.Add("  AND EMPLOYEE.CATEGORY_CODE = :CATEGORY");
  if (!s.CallerParams.EmpFilterSQL.empty()) q.Add(s.CallerParams.EmpFilterSQL);
  if (!s.CallerParams.EmpFilterSQL2.empty()) q.Add(s.CallerParams.EmpFilterSQL2);
  // The rows come in employee order so that logs and line order are the same on every run.
  q.Add("ORDER BY VESSEL_COST.EMP_NO");
  q.ClearParams();
  q.SetParam("PERIOD", db::Value(s.PeriodText));
  q.SetParam("USERID", db::Value(d.RunUserId()));
  q.SetParam("CATEGORY", db::Value(frame::AllTrim(s.CategoryValue)));
  if (!d.Connection().IsDictionary()) q.SetTablePassword("VESSEL_COST", d.DataModule.GetTablePassword());
  q.Open();
}

}  // namespace

void TDataGL1::BuildVesselCostJournal() {
  RunRecordedBuild(*this, {"GLCOST"}, [this] {
    const auto fwl = FindParam(DataModule.adstblGLPARA, RunState.CompanyCode, "FWLOPT");
    if (fwl && *fwl != "Y" && *fwl != "N") throw BuildError("FWL indicator must be either 'Y' or 'N' ");

    wwTableGLCOST.Close();
    DeleteUserRows({Connection(), "GLCOST", RunUserId()});
    wwTableGLCOST.SetParam("USERID", db::Value(RunUserId()));
    wwTableGLCOST.SetIndexFields(kGLCostPluvIndex);
    wwTableGLCOST.Open();
    UseIndex(AdsTableGLFile, "ALLOW_DED_CODE;GROUP_CODE");

    OpenVesselSource(*this);
    const bool window = frame::FormMsg != nullptr;
    const int rows = static_cast<int>(adsqry1.RecordCount());
    bool done = true;
    for (adsqry1.First(); !adsqry1.Eof(); adsqry1.Next()) {
      if (window && !frame::StepProgress()) {
        done = false;
        break;
      }
      CurrentEmpCode = CurrentText(adsqry1, "EMP_NO");
      if (window) frame::ShowProgress(rows, "Process GL in process. Employee# " + CurrentEmpCode);
      const std::string vessel = CurrentText(adsqry1, "VESSEL_CODE");
      for (const VesselAmount& item : VesselAmounts()) {
        double sum = 0;
        for (const char* column : item.AmountColumns) sum += adsqry1.FieldByName(column).AsFloat();
        const sys::Currency amount = sys::Currency::FromDouble(sum);
        if (amount.IsZero()) continue;
        PostVesselItem(item.PayCode != nullptr ? item.PayCode : CurrentText(adsqry1, item.CodeColumn), amount,
                       vessel);
      }
    }
    FillDebitCreditColumns();
    frame::CloseProgressIfAny();
    ShowErrorListing();
    return done ? BuildOutcome::kDone : BuildOutcome::kCancelled;
  });
}

void TDataGL1::PostVesselItem(std::string_view pay_code, sys::Currency amount, std::string_view vessel) {
  CurrentPayItem = std::string(pay_code);
  if (!AdsTableGLFile.FindKey({db::Value(pay_code), db::Value("NONE")})) {
    LogError("#101 Unable to locate GL Header record. Paycode : " + CurrentPayItem + " Employee# " +
             CurrentEmpCode);
    return;
  }
  // A code without a pay item keeps its side whatever the sign; a negative amount there is worth a look.
  if (amount < sys::Currency()) {
    UseIndex(AdsTableAllw, "ALLOW_CODE;YEAR");
    if (!AdsTableAllw.FindKey({db::Value(pay_code), db::Value(RunState.PeriodText.substr(0, 4))})) {
      LogError("Paycode : " + CurrentPayItem + " Employee# " + CurrentEmpCode +
               " negative amount posted on its own side (no pay item)");
    }
  }
  PostVesselItemLines(amount, vessel);
}

void TDataGL1::PostVesselItemLines(sys::Currency amount, std::string_view vessel) {
  const std::string line = CurrentText(AdsTableGLFile, "ALLOW_DED_CODE");
  const std::string group = CurrentText(AdsTableGLFile, "GROUP_CODE");
  const std::string debit_account = CurrentText(AdsTableGLFile, "DR_ACCOUNT");
  const std::string credit_account = CurrentText(AdsTableGLFile, "CR_ACCOUNT");
  if (debit_account.empty()) {
    LogError("Class Code : " + group + " Undefined GL account for payitem " + line);
  } else if (credit_account.empty()) {
    LogError("Class Code :  " + group + " Undefined GL account for payitem " + line);
  }
  const std::string description = CurrentText(AdsTableGLFile, "DESCR") + " for " + RunState.PeriodText;
  const std::string vessel_code(vessel);

  const auto post = [&](std::string_view given_side, const std::string& account, const char* missing) {
    if (account == kSuspenseAccount) return;
    // Department and cost centre are the vessel's on an account the chart knows, else empty: never
    // those of another amount.
    std::string department;
    std::string cost_centre;
    std::string account_text;
    if (SeekAccount(account)) {
      account_text = AccountText("DESC");
      department = CodeText("DEP", vessel_code, "MAPCODE").value_or("");
      cost_centre = CodeText("DEP", vessel_code, "N1CLAIM").value_or("");
      if (AccountText("GLTYPE") == "B") cost_centre.clear();
    } else {
      LogError(missing + account);
    }
    const std::string side = SideByGLIdentifier(given_side, amount);
    UseIndex(wwTableGLCOST, kGLCostPluvIndex);
    LineWrite write;
    write.Key = {db::Value(side), db::Value(cost_centre), db::Value(account), db::Value(line),
                 db::Value(department)};
    write.Amount = RoundToCents(amount.Abs());
    write.Fill = [&](db::Dataset& cost, bool new_line) {
      if (!new_line) return;
      cost.SetField("CHAR2", db::Value("USD"));
      cost.SetField("GLDESC", db::Value(account_text));
      cost.SetField("DESCR", db::Value(description));
    };
    AddToLine(wwTableGLCOST, write);
  };
  post("D", debit_account, "Unable to locate GLcode : ");
  post("C", credit_account, "Unable to locate GLcode  : ");
}

}  // namespace glengine
