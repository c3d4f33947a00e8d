// Client profile TOZ: every posting through its pay-code line writer, which keeps no employee code; the
// employer CPF through the bonus header split, whose setup and expected journal are BOLTAR's: the bonus
// and special runs' employer CPF (each cost centre's share of it, in whole dollars) goes to the account of
// the "BO" header.
#include "client_profiles.h"

namespace gen::detail {

const ClientProfile& TozProfile() {
  static const ClientProfile profile{"TOZ", BoltarProfile().write, nullptr, BoltarProfile().expect};
  return profile;
}

}  // namespace gen::detail
