// Secret settings (logins, passwords, privileged user ids): read from an owner-only file or the environment.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

// A secret is missing, or the secrets file cannot be used. The text names the setting or the file,
// never a value.
class SecretError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The names of the secret settings. Each can be given as NAME=value in the secrets file or as the
// environment variable GL_SECRET_<NAME>; the environment wins.
namespace secret {
inline constexpr std::string_view kDbLoginName = "DB_LOGIN_NAME";  // default "VUDODORA8"
inline constexpr std::string_view kDbPassword = "DB_PASSWORD";
inline constexpr std::string_view kDbAdminPassword = "DB_ADMIN_PASSWORD";  // dictionary administrator
inline constexpr std::string_view kTablePassword = "TABLE_PASSWORD";
inline constexpr std::string_view kSuperUserId = "SUPER_USER_ID";
inline constexpr std::string_view kMasterUserId = "MASTER_USER_ID";
inline constexpr std::string_view kOracleGlUser = "ORACLE_GL_USER";
inline constexpr std::string_view kOracleGlPassword = "ORACLE_GL_PASSWORD";
inline constexpr std::string_view kBekGlUser = "BEK_GL_USER";  // default "apps"
inline constexpr std::string_view kBekGlPassword = "BEK_GL_PASSWORD";
inline constexpr std::string_view kAdoConnectionString = "ADO_CONNECTION_STRING";
inline constexpr std::string_view kPgpPassphrase = "PGP_PASSPHRASE";
}  // namespace secret

// Every name the secrets file may use, in the order docs/settings.md lists them.
const std::vector<std::string_view>& SecretNames();

inline constexpr const char* kSecretsFileName = "VARDO.secrets";
inline constexpr const char* kSecretsFileVariable = "GL_SECRETS_FILE";
inline constexpr const char* kSecretVariablePrefix = "GL_SECRET_";

// A set of secret settings. Values are kept in memory only; nothing here writes or logs them.
class Secrets {
 public:
  Secrets() = default;
  // Values given directly (tests, batch runs that hold them elsewhere); no file, no environment.
  static Secrets FromValues(std::map<std::string, std::string, std::less<>> values);
  // The secrets file (when present) overlaid by GL_SECRET_<NAME> variables. The file is the one
  // GL_SECRETS_FILE names, else VARDO.secrets in default_dir. A file that others may read or
  // change, an unreadable one, an unknown name or a line that is not NAME=value is refused; a
  // file that GL_SECRETS_FILE names must exist.
  static Secrets Load(const std::filesystem::path& default_dir);
  // Reads one file only (no environment).
  static Secrets FromFile(const std::filesystem::path& file);

  // The value, or nullopt when it is not set. An empty value counts as not set.
  std::optional<std::string> Find(std::string_view name) const;
  // The value; SecretError naming the setting and where to put it when it is not set.
  std::string Require(std::string_view name) const;
  // The value, or fallback when it is not set (only for settings that have a documented default).
  std::string GetOr(std::string_view name, std::string_view fallback) const;

  // Where the file values came from (empty when none), for the error texts.
  const std::filesystem::path& Source() const { return source_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::filesystem::path source_;
};

// The secrets of this process: the current set when one was made current, else the set loaded once
// (on first use) beside the executable. A failed load raises and is tried again on the next use.
const Secrets& CurrentSecrets();
// Makes a set current (nullptr: back to the loaded set); returns the previous one.
const Secrets* SetCurrentSecrets(const Secrets* secrets);

// Whether user is the id of the privileged-user setting (SUPER_USER_ID, MASTER_USER_ID) of the current
// secrets; an id that is not set matches no user.
bool IsConfiguredUser(std::string_view setting, std::string_view user);

// Whether user is the super-user or the master user id of the current secrets (an unset id matches
// nobody, so an empty user id is never privileged by a missing setting).
bool IsPrivilegedUser(std::string_view user);

// Makes a set current for one scope (tests, batch runs).
class ScopedSecrets {
 public:
  explicit ScopedSecrets(const Secrets* secrets) : previous_(SetCurrentSecrets(secrets)) {}
  ~ScopedSecrets() { SetCurrentSecrets(previous_); }
  ScopedSecrets(const ScopedSecrets&) = delete;
  ScopedSecrets& operator=(const ScopedSecrets&) = delete;

 private:
  const Secrets* previous_;
};

// The folder of the running executable (settings and secrets lie beside it).
std::filesystem::path ExecutableDir();

}  // namespace frame
