// The claim tally check of a trial run: approved employer claim amounts against the pay items that
// carry them.
#include <map>
#include <string>
#include <utility>

#include "glengine/core/data_module.h"
#include "glengine/core/pay_run.h"
#include "platform/db/query.h"

namespace glengine {

void TDataGL1::CheckClaimTally() {
  if (!MedicalFlag) return;
  if (RunPeriod.empty()) RunPeriod = RunState.PeriodText;
  // Every employee of the period: the claims side takes neither the run user nor the caller's filter.
  db::Query claims(Connection());
  claims.Add("SELECT MEDICAL.EMPCODE AS EMPCODE, MEDICAL.ALLW_DED_CODE AS ALLW_DED_CODE,");
  claims.Add("  SUM(MEDICAL.EMPLOYER_AMOUNT) AS ERAMT");
  claims.Add("FROM MEDICAL");
  claims.Add("WHERE MEDICAL.PERIOD_TO_TRANSFER = :PERIOD AND MEDICAL.CLAIM_APPROVED = 1");
  const std::string run = PayRunCondition("MEDICAL.CYCLE", RunState.PeriodItem, RunState.CompanyCode, false);
  if (!run.empty()) claims.Add(run);
  claims.Add("GROUP BY MEDICAL.EMPCODE, MEDICAL.ALLW_DED_CODE");
  claims.Add("ORDER BY MEDICAL.EMPCODE, MEDICAL.ALLW_DED_CODE");
  claims.SetParam("PERIOD", db::Value(RunPeriod));
  claims.Open();
  std::map<std::pair<std::string, std::string>, sys::Currency> employer;
  for (claims.First(); !claims.Eof(); claims.Next()) {
    employer[{CurrentText(claims, "EMPCODE"), CurrentText(claims, "ALLW_DED_CODE")}] =
        claims.FieldByName("ERAMT").AsCurrency();
  }
  claims.Close();

  OpenPayItemQuery("D", "S");
  for (wwQueryHTRXAW.First(); !wwQueryHTRXAW.Eof(); wwQueryHTRXAW.Next()) {
    const std::string emp_no = CurrentText(wwQueryHTRXAW, "EMP_NO");
    const std::string item = CurrentText(wwQueryHTRXAW, "ALLW_DED_CODE");
    const auto claim = employer.find({emp_no, item});
    if (claim == employer.end()) continue;
    if (claim->second != wwQueryHTRXAW.FieldByName("AMOUNT").AsCurrency()) {
      LogError("Employee# " + emp_no + " Code# " + item + " Employer Amount is not tally with Modified pay!");
    }
  }
}

}  // namespace glengine
