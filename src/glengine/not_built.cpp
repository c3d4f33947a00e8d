// The builds and steps of the data module that are not written yet: each raises NotBuiltError.
// A build written later moves its definition out of this file into its own.
#include "glengine/data_module.h"
#include "glengine/errors.h"

namespace glengine {

void TDataGL1::BuildVendorClaimJournal() { RaiseNotBuilt("BuildVendorClaimJournal"); }
void TDataGL1::BuildWbsClaimJournal() { RaiseNotBuilt("BuildWbsClaimJournal"); }
void TDataGL1::BuildCurrencyClaimJournal() { RaiseNotBuilt("BuildCurrencyClaimJournal"); }
void TDataGL1::AddHist3Amount(std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("AddHist3Amount");
}

// Line writers of the client layouts; the dispatcher's rows call them by name.
void TDataGL1::AddCostCentreMatrixAmount(std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("AddCostCentreMatrixAmount");
}
void TDataGL1::PostAnalysisCodeLine(std::string_view, std::string_view, std::string_view, std::string_view,
                                    std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("PostAnalysisCodeLine");
}

// Steps of client layouts and modes the general build and the pay-item loop call for their companies.
void TDataGL1::PostClaimsWithGST() { RaiseNotBuilt("PostClaimsWithGST"); }
void TDataGL1::PostKeyedClaims() { RaiseNotBuilt("PostKeyedClaims"); }
void TDataGL1::PostClaimGSTLine(std::string_view) { RaiseNotBuilt("PostClaimGSTLine"); }
void TDataGL1::SplitGLFileByCostCentre() { RaiseNotBuilt("SplitGLFileByCostCentre"); }
void TDataGL1::PostGLFileLines(std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("PostGLFileLines");
}
void TDataGL1::PostCurrencyGLFileLines(std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("PostCurrencyGLFileLines");
}
void TDataGL1::PostSupplementaryGL() { RaiseNotBuilt("PostSupplementaryGL"); }
bool TDataGL1::PostPayCodeJournal() { RaiseNotBuilt("PostPayCodeJournal"); }
void TDataGL1::PostManualGLJournal() { RaiseNotBuilt("PostManualGLJournal"); }
void TDataGL1::BuildExcelMap() { RaiseNotBuilt("BuildExcelMap"); }
void TDataGL1::PostHolidayAccrual() { RaiseNotBuilt("PostHolidayAccrual"); }
void TDataGL1::PostWorkedHours() { RaiseNotBuilt("PostWorkedHours"); }
void TDataGL1::PostVacationAccrual() { RaiseNotBuilt("PostVacationAccrual"); }
void TDataGL1::PostAnalysisClaims() { RaiseNotBuilt("PostAnalysisClaims"); }
void TDataGL1::AccumulateHeadcountShares() { RaiseNotBuilt("AccumulateHeadcountShares"); }
void TDataGL1::PostGiroCredits() { RaiseNotBuilt("PostGiroCredits"); }
void TDataGL1::BuildOccupationMatrix() { RaiseNotBuilt("BuildOccupationMatrix"); }
void TDataGL1::BuildSecondJournal() { RaiseNotBuilt("BuildSecondJournal"); }

}  // namespace glengine
