// The builds and steps of the data module that are not written yet: each raises NotBuiltError.
// A build written later moves its definition out of this file into its own.
#include "glengine/data_module.h"
#include "glengine/errors.h"

namespace glengine {

// Line writers of the client layouts; the dispatcher's rows call them by name.
void TDataGL1::PostAnalysisCodeLine(std::string_view, std::string_view, std::string_view, std::string_view,
                                    std::string_view, std::string_view, sys::Currency) {
  RaiseNotBuilt("PostAnalysisCodeLine");
}

// Steps of client layouts and modes the general build and the pay-item loop call for their companies.
void TDataGL1::PostHolidayAccrual() { RaiseNotBuilt("PostHolidayAccrual"); }
void TDataGL1::PostWorkedHours() { RaiseNotBuilt("PostWorkedHours"); }
void TDataGL1::PostVacationAccrual() { RaiseNotBuilt("PostVacationAccrual"); }
void TDataGL1::PostAnalysisClaims() { RaiseNotBuilt("PostAnalysisClaims"); }

}  // namespace glengine
