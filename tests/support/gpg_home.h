// The real gpg in a home of its own for tests: test keys made there (never a real one), the agent caching
// nothing and stopped afterwards, GNUPGHOME pointing at it while the object lives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sys/process.h"
#include "support/test_paths.h"

namespace testsupport {

struct GpgKey {
  std::string user;        // "Name <mail>"
  std::string passphrase;  // empty: an unprotected key
};

class GpgHome {
 public:
  // Makes the keys; default_key (a user id or mail) signs.
  GpgHome(const std::vector<GpgKey>& keys, const std::string& default_key);
  ~GpgHome();
  GpgHome(const GpgHome&) = delete;
  GpgHome& operator=(const GpgHome&) = delete;

  // gpg on this home; what it wrote on its standard error.
  sys::ProgramResult Gpg(std::vector<std::string> args, std::optional<std::string> fd3 = std::nullopt) const;

  TempDir dir;

 private:
  std::optional<std::string> previous_;
};

}  // namespace testsupport
