// Starting a program with an argument vector: bytes handed on descriptor 3, the error text kept.
#include "platform/sys/process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_paths.h"

namespace {

TEST(RunProgramAndWait, HandsDescriptor3AndKeepsTheErrorText) {
  const std::string big(1 << 20, 'x');  // more than a pipe holds: written while the program reads
  const std::string phrase = "pass phrase", x = "x";
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    const std::string* descriptor3;  // null: not opened
    bool capture;
    std::optional<int> exit_code;
    std::string error_text;
  };
  const Case cases[] = {
      {"descriptor 3 read to its end", {"/bin/sh", "-c", "cat <&3 >&2"}, &phrase, true, 0, "pass phrase"},
      {"a megabyte on descriptor 3", {"/bin/sh", "-c", "wc -c <&3 >&2"}, &big, true, 0, "1048576\n"},
      {"a program that never reads its input", {"/bin/sh", "-c", "echo no >&2; exit 3"}, &big, true, 3, "no\n"},
      {"error text not kept", {"/bin/sh", "-c", "echo no >&2; exit 4"}, nullptr, false, 4, ""},
      {"a program that is not there", {"/nonexistent/gpg"}, &x, true, std::nullopt, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys::ProgramInput input;
    if (c.descriptor3 != nullptr) input.Descriptor3 = *c.descriptor3;
    input.CaptureErrorText = c.capture;
    const sys::ProgramResult result = sys::RunProgramAndWait(c.argv, input);
    EXPECT_EQ(result.ExitCode, c.exit_code);
    EXPECT_EQ(result.ErrorText, c.error_text);
  }
}

// Sets environment variables for a scope and puts the old values back.
class ScopedEnv {
 public:
  using Values = std::vector<std::pair<std::string, std::string>>;
  explicit ScopedEnv(const Values& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      old_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : old_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> old_;
};

// Every child program got the whole environment, the secrets of GL_SECRET_* included: it now sees
// only what a program needs.
TEST(RunProgramAndWait, TheChildSeesACleanedEnvironmentWithoutSecrets) {
  const ScopedEnv env(ScopedEnv::Values{{"GL_SECRET_DB_PASSWORD", "db-pass-7"},
                       {"GL_SECRET_TABLE_PASSWORD", "table-pass-7"},
                       {"GL_SECRET_PGP_PASSPHRASE", "pgp-pass-7"},
                       {"GL_SECRETS_FILE", "/etc/vardo.secrets"},
                       {"UNRELATED_SETTING", "x"},
                       {"LC_TIME", "en_SG.UTF-8"},
                       {"GNUPGHOME", "/home/clerk/.gnupg"},
                       {"TMPDIR", "/tmp/clerk"}});
  // env writes on its standard output: run it through a shell that sends that to the error text.
  const sys::ProgramResult seen =
      sys::RunProgramAndWait({"/bin/sh", "-c", "/usr/bin/env >&2"}, sys::ProgramInput{std::nullopt, true});
  ASSERT_EQ(seen.ExitCode, 0);
  std::vector<std::string> names;
  for (size_t pos = 0; pos < seen.ErrorText.size();) {
    const size_t end = seen.ErrorText.find('\n', pos);
    const std::string line = seen.ErrorText.substr(pos, end - pos);
    names.push_back(line.substr(0, line.find('=')));
    pos = end == std::string::npos ? seen.ErrorText.size() : end + 1;
  }
  for (const std::string& name : names) {
    EXPECT_TRUE(name == "PATH" || name == "HOME" || name == "USER" || name == "LOGNAME" || name == "LANG" ||
                name == "LANGUAGE" || name.rfind("LC_", 0) == 0 || name == "TZ" || name == "TMPDIR" ||
                name == "GNUPGHOME" || name == "DISPLAY" || name == "WAYLAND_DISPLAY" ||
                name == "XDG_RUNTIME_DIR" || name == "PWD" || name == "SHLVL" || name == "_")  // the shell's own
        << name;
  }
  for (const char* secret : {"db-pass-7", "table-pass-7", "pgp-pass-7", "GL_SECRET", "vardo.secrets"})
    EXPECT_EQ(seen.ErrorText.find(secret), std::string::npos) << secret;
  for (const char* kept :
       {"LC_TIME=en_SG.UTF-8\n", "GNUPGHOME=/home/clerk/.gnupg\n", "TMPDIR=/tmp/clerk\n", "PATH="})
    EXPECT_NE(seen.ErrorText.find(kept), std::string::npos) << kept;
}

// A program is never taken from the working folder: neither a relative path nor a PATH entry that is
// empty or relative reaches the script lying there.
TEST(RunProgramAndWait, NeverStartsAProgramFromTheWorkingFolder) {
  testsupport::TempDir dir;
  const std::filesystem::path script = dir / "exportprog";
  std::ofstream(script) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  {
    const ScopedEnv env(ScopedEnv::Values{{"PATH", ":.:bin:/usr/bin:/bin"}});
    struct Case {
      const char* program;
      const char* error;
    } cases[] = {{"exportprog", "No such file or directory"}, {"./exportprog", "not an absolute path"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.program);
      const sys::ProgramResult result = sys::RunProgramAndWait({c.program}, sys::ProgramInput{});
      EXPECT_EQ(result.ExitCode, std::nullopt);
      EXPECT_EQ(result.ErrorText, c.error);
    }
    EXPECT_EQ(sys::ProgramPath("sh"), std::optional<std::string>("/usr/bin/sh"));
  }
  std::filesystem::current_path(previous);
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
  // By its absolute path the same program runs.
  EXPECT_EQ(sys::RunProgramAndWait({script.string()}), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "ran"));
}

TEST(ProgramFailure, NamesTheProgramAndTheCode) {
  EXPECT_EQ(sys::ProgramFailure("export program", "/opt/gl/EXACT.exe", {2, ""}),
            "The export program /opt/gl/EXACT.exe ended with exit code 2");
  EXPECT_EQ(sys::ProgramFailure("export program", "/opt/gl/EXACT.exe", {std::nullopt, "No such file"}),
            "The export program /opt/gl/EXACT.exe could not be run");
  EXPECT_EQ(sys::ProgramFailure("export program", "/opt/gl/EXACT.exe", {0, ""}), "");
}

}  // namespace
