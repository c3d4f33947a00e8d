// Client profile DAVRI1: DAVRI2's rows and accrual journals. Its journal lines take the header's
// assignment in CHAR2 where DAVRI2's take the company's map code, which DAVRI1 has but does not read.
#include "client_profiles.h"

namespace gen::detail {

const ClientProfile& Davri1Profile() {
  static const ClientProfile profile{"DAVRI1", Davri2Profile().write, nullptr, nullptr,
                                     Davri2Profile().report_journals};
  return profile;
}

}  // namespace gen::detail
