// A gpg home of its own for tests.
#include "support/gpg_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace testsupport {

// Builds a throwaway gpg home, fills it with generated keys and points GNUPGHOME at it until
// destruction. The config files come before the first Gpg call because the agent reads its
// settings when it starts. Gpg passes the folder explicitly, so it works before GNUPGHOME is set.
GpgHome::GpgHome(const std::vector<GpgKey>& keys, const std::string& default_key) {
  std::ofstream(dir / "gpg-agent.conf") << "allow-loopback-pinentry\ndefault-cache-ttl 0\nmax-cache-ttl 0\n";
  std::ofstream(dir / "gpg.conf") << "default-key " << default_key << "\n";
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  for (const GpgKey& key : keys) {
    const auto made = Gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "3", "--quick-gen-key", key.user,
                           "future-default", "default", "never"},
                          key.passphrase);
    EXPECT_EQ(made.ExitCode, 0) << made.ErrorText;
  }
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  previous_ = std::getenv("GNUPGHOME") ? std::optional<std::string>(std::getenv("GNUPGHOME")) : std::nullopt;
  ::setenv("GNUPGHOME", dir.path().c_str(), 1);
}

GpgHome::~GpgHome() {
  // The agent is stopped while its folder still exists; dir is destroyed only after this body.
  sys::RunProgramAndWait({"gpgconf", "--homedir", dir.path().string(), "--kill", "gpg-agent"});
  if (previous_) {
    ::setenv("GNUPGHOME", previous_->c_str(), 1);
  } else {
    ::unsetenv("GNUPGHOME");
  }
}

sys::ProgramResult GpgHome::Gpg(std::vector<std::string> args, std::optional<std::string> fd3) const {
  args.insert(args.begin(), {"gpg", "--homedir", dir.path().string(), "--batch"});
  return sys::RunProgramAndWait(args, sys::ProgramInput{std::move(fd3), true});
}

}  // namespace testsupport
