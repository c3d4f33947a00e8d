// What every company-size benchmark starts with: the sizes asked for and the secrets a run needs.
#pragma once

#include <cstdlib>
#include <vector>

#include "frame/secrets.h"

namespace bench {

// The employee counts given on the command line, else the defaults.
inline std::vector<int> CompanySizes(int argc, char** argv, std::vector<int> defaults) {
  if (argc <= 1) return defaults;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  return sizes;
}

inline frame::Secrets RunSecrets() {
  return frame::Secrets::FromValues({{"DB_PASSWORD", "bench"},
                                     {"TABLE_PASSWORD", "bench"},
                                     {"SUPER_USER_ID", "ADMIN"},
                                     {"MASTER_USER_ID", "ADMIN"}});
}

}  // namespace bench
