// The builds and steps of the data module that are not written yet: each raises NotBuiltError.
// A build written later moves its definition out of this file into its own.
#include "glengine/data_module.h"
#include "glengine/errors.h"

namespace glengine {

void TDataGL1::BuildPayrollJournal() { RaiseNotBuilt("BuildPayrollJournal"); }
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
void TDataGL1::CheckClaimTally() { RaiseNotBuilt("CheckClaimTally"); }
void TDataGL1::WritePayrollJournalFile() { RaiseNotBuilt("WritePayrollJournalFile"); }
void TDataGL1::WriteCpfJournalFile(std::string_view) { RaiseNotBuilt("WriteCpfJournalFile"); }
void TDataGL1::AddHist3Amount(std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("AddHist3Amount");
}
sys::Currency TDataGL1::ActualNettWageOfBankRow() { RaiseNotBuilt("ActualNettWage of the bank split row"); }

}  // namespace glengine
