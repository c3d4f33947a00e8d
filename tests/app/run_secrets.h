// The secrets every GL run of these tests needs: test database and table passwords and the run user as the
// privileged user, current while the object lives.
#pragma once

#include "frame/secrets.h"

namespace apptest {

class RunSecrets {
 public:
  RunSecrets() = default;
  RunSecrets(const RunSecrets&) = delete;
  RunSecrets& operator=(const RunSecrets&) = delete;

 private:
  frame::Secrets secrets_ = frame::Secrets::FromValues({{"DB_PASSWORD", "db-test"},
                                                        {"TABLE_PASSWORD", "table-test"},
                                                        {"SUPER_USER_ID", "ADMIN"},
                                                        {"MASTER_USER_ID", "ADMIN"}});
  frame::ScopedSecrets guard_{&secrets_};
};

}  // namespace apptest
