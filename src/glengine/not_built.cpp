// The builds and steps of the data module that are not written yet: each raises NotBuiltError.
// A build written later moves its definition out of this file into its own.
#include "glengine/data_module.h"
#include "glengine/errors.h"

namespace glengine {

void TDataGL1::BuildVendorClaimJournal() { RaiseNotBuilt("BuildVendorClaimJournal"); }
void TDataGL1::BuildWbsClaimJournal() { RaiseNotBuilt("BuildWbsClaimJournal"); }
void TDataGL1::BuildCurrencyClaimJournal() { RaiseNotBuilt("BuildCurrencyClaimJournal"); }

// Steps of client layouts and modes the general build and the pay-item loop call for their companies.
bool TDataGL1::PostPayCodeJournal() { RaiseNotBuilt("PostPayCodeJournal"); }
void TDataGL1::PostManualGLJournal() { RaiseNotBuilt("PostManualGLJournal"); }

}  // namespace glengine
