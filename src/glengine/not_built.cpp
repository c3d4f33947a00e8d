// The builds and steps of the data module that are not written yet: each raises NotBuiltError.
// A build written later moves its definition out of this file into its own.
#include "glengine/data_module.h"
#include "glengine/errors.h"

namespace glengine {

void TDataGL1::BuildAccruedBonusJournal(std::string_view) { RaiseNotBuilt("BuildAccruedBonusJournal"); }
void TDataGL1::BuildAccruedLeaveJournal() { RaiseNotBuilt("BuildAccruedLeaveJournal"); }
void TDataGL1::BuildStatJournalPY50B() { RaiseNotBuilt("BuildStatJournalPY50B"); }
void TDataGL1::BuildStatJournalPY51A() { RaiseNotBuilt("BuildStatJournalPY51A"); }
void TDataGL1::BuildStatJournalPY51B() { RaiseNotBuilt("BuildStatJournalPY51B"); }
void TDataGL1::BuildStatJournalPY51BComputed() { RaiseNotBuilt("BuildStatJournalPY51BComputed"); }
void TDataGL1::BuildStatJournalPY52() { RaiseNotBuilt("BuildStatJournalPY52"); }
void TDataGL1::BuildStatJournalPY53() { RaiseNotBuilt("BuildStatJournalPY53"); }
void TDataGL1::BuildVesselCostJournal() { RaiseNotBuilt("BuildVesselCostJournal"); }
void TDataGL1::BuildVendorClaimJournal() { RaiseNotBuilt("BuildVendorClaimJournal"); }
void TDataGL1::BuildWbsClaimJournal() { RaiseNotBuilt("BuildWbsClaimJournal"); }
void TDataGL1::BuildCurrencyClaimJournal() { RaiseNotBuilt("BuildCurrencyClaimJournal"); }
void TDataGL1::BuildCasualStaffJournal() { RaiseNotBuilt("BuildCasualStaffJournal"); }
void TDataGL1::WritePayrollJournalFile() { RaiseNotBuilt("WritePayrollJournalFile"); }
void TDataGL1::WriteCpfJournalFile(std::string_view) { RaiseNotBuilt("WriteCpfJournalFile"); }
void TDataGL1::AddHist3Amount(std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("AddHist3Amount");
}

// Line writers of the client layouts; the dispatcher's rows call them by name.
void TDataGL1::AddCostCentreMatrixAmount(std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("AddCostCentreMatrixAmount");
}
void TDataGL1::PostCostCentreSuffixLine(std::string_view, std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("PostCostCentreSuffixLine");
}
void TDataGL1::PostYearSplitLine(std::string_view, std::string_view, std::string_view, sys::Currency,
                                 std::string_view, std::string_view) {
  RaiseNotBuilt("PostYearSplitLine");
}
void TDataGL1::PostControlCodedLine(std::string_view, std::string_view, std::string_view, sys::Currency,
                                    std::string_view, std::string_view, std::string_view, std::string_view) {
  RaiseNotBuilt("PostControlCodedLine");
}
void TDataGL1::PostPayCodeLine(std::string_view, std::string_view, std::string_view, sys::Currency,
                               std::string_view, std::string_view) {
  RaiseNotBuilt("PostPayCodeLine");
}
void TDataGL1::PostDatedEmployeeLine(std::string_view, std::string_view, std::string_view, sys::Currency,
                                     std::string_view, std::string_view) {
  RaiseNotBuilt("PostDatedEmployeeLine");
}
void TDataGL1::PostYearSplitMapLine(std::string_view, std::string_view, std::string_view, sys::Currency,
                                    std::string_view, std::string_view) {
  RaiseNotBuilt("PostYearSplitMapLine");
}
void TDataGL1::PostBonusHeaderCPF(std::string_view, std::string_view, std::string_view, std::string_view,
                                  sys::Currency) {
  RaiseNotBuilt("PostBonusHeaderCPF");
}
void TDataGL1::PostBonusCPFLines(std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("PostBonusCPFLines");
}
void TDataGL1::SplitCPFByOvertime(std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("SplitCPFByOvertime");
}
void TDataGL1::PostRunCPFSplit(std::string_view, std::string_view, std::string_view, std::string_view,
                               sys::Currency) {
  RaiseNotBuilt("PostRunCPFSplit");
}
void TDataGL1::PostAnalysisLine(std::string_view, std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("PostAnalysisLine");
}
void TDataGL1::PostAnalysisCodeLine(std::string_view, std::string_view, std::string_view, std::string_view,
                                    std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("PostAnalysisCodeLine");
}

// Steps of client layouts and modes the general build and the pay-item loop call for their companies.
sys::Currency TDataGL1::ShiftAmount(std::string_view) { RaiseNotBuilt("ShiftAmount"); }
sys::Currency TDataGL1::OvertimeAmount(std::string_view) { RaiseNotBuilt("OvertimeAmount"); }
sys::Currency TDataGL1::PostAdditionalWageCPF() { RaiseNotBuilt("PostAdditionalWageCPF"); }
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
