// Secret settings: the owner-only secrets file, the GL_SECRET_<NAME> variables and the current set.
#include "frame/secrets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <utility>

namespace frame {
namespace {

// Collects secret settings from a file and the environment and answers lookups by name. Load reads
// the file through FromFile, which checks its permissions before opening it, and then lays the
// environment variables over the result. CurrentSecrets hands out the set placed in CurrentSlot
// or, when there is none, one loaded on first use and kept for the life of the process. Find
// decides what counts as set, and Require, GetOr and IsConfiguredUser all rest on it.
bool IsKnown(std::string_view name) {
  const auto& names = SecretNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// The mask drops the file type bits and keeps at most four octal digits: 0100640 becomes "0640".
std::string OctalMode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Refuses a file that anyone but its owner may read or change: a password readable by others is
// a password given away, and one writable by others can be replaced.
void CheckOwnerOnly(const std::filesystem::path& file) {
  struct stat st {};
  // stat follows symbolic links, so the type and mode tested below are those of the link's target.
  if (::stat(file.c_str(), &st) != 0)
    throw SecretError("The secrets file " + file.string() + " cannot be read.");
  if (!S_ISREG(st.st_mode))
    throw SecretError("The secrets file " + file.string() + " is not a regular file.");
  // 077 covers the group and other bits: 0640 leaves 040 and is refused, 0600 leaves 0 and passes.
  if ((st.st_mode & 077) != 0) {
    throw SecretError("The secrets file " + file.string() + " may be read or changed by other users (mode " +
                      OctalMode(st.st_mode) + "); allow only its owner (chmod 600) and try again.");
  }
}

// Returns a reference to the pointer itself so that SetCurrentSecrets can exchange it. The slot
// does not own the set: whoever makes one current must keep it alive until it is replaced.
const Secrets*& CurrentSlot() {
  static const Secrets* current = nullptr;
  return current;
}

}  // namespace

const std::vector<std::string_view>& SecretNames() {
  static const std::vector<std::string_view> names = {
      secret::kDbLoginName, secret::kDbPassword,    secret::kDbAdminPassword,     secret::kTablePassword,
      secret::kSuperUserId, secret::kMasterUserId,  secret::kOracleGlUser,        secret::kOracleGlPassword,
      secret::kBekGlUser,   secret::kBekGlPassword, secret::kAdoConnectionString, secret::kPgpPassphrase};
  return names;
}

Secrets Secrets::FromValues(std::map<std::string, std::string, std::less<>> values) {
  Secrets s;
  s.values_ = std::move(values);
  return s;
}

Secrets Secrets::FromFile(const std::filesystem::path& file) {
  CheckOwnerOnly(file);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SecretError("The secrets file " + file.string() + " cannot be read.");
  Secrets s;
  s.source_ = file;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Drops the carriage return of a CRLF line end, which would otherwise become part of the
    // value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    // The search runs on the untrimmed line, so eq is also the right offset for cutting the value
    // below. The first '=' splits: "ADO_CONNECTION_STRING=A=B" gives the value "A=B".
    const auto eq = line.find('=');
    // The line itself is never quoted back: it may hold a value.
    const std::string where = "The secrets file " + file.string() + ", line " + std::to_string(number);
    if (eq == std::string::npos) throw SecretError(where + ", is not NAME=value.");
    const std::string name = Trim(std::string_view(line).substr(0, eq));
    if (!IsKnown(name)) throw SecretError(where + ", names an unknown setting.");
    // Assignment lets the last of two equal names win, unlike IniFile, which keeps the first.
    s.values_[name] = line.substr(eq + 1);  // verbatim: a password may begin or end with a blank
  }
  return s;
}

Secrets Secrets::Load(const std::filesystem::path& default_dir) {
  Secrets s;
  const char* named = std::getenv(kSecretsFileVariable);
  // An empty variable counts as not given and selects the default file, which may be absent; the
  // settings can then come from the environment alone.
  std::filesystem::path file =
      (named && *named) ? std::filesystem::path(named) : default_dir / kSecretsFileName;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    s = FromFile(file);
  } else if (named && *named) {
    throw SecretError(std::string("The secrets file ") + file.string() + " named by " + kSecretsFileVariable +
                      " does not exist.");
  }
  s.source_ = file;  // also when absent: the error texts say where a value belongs
  for (std::string_view name : SecretNames()) {
    const std::string variable = kSecretVariablePrefix + std::string(name);
    // An empty variable does not override, so a value from the file stays in force.
    if (const char* value = std::getenv(variable.c_str()); value && *value)
      s.values_[std::string(name)] = value;
  }
  return s;
}

std::optional<std::string> Secrets::Find(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

std::string Secrets::Require(std::string_view name) const {
  if (auto value = Find(name)) return *value;
  // A set made by FromValues has no source path, so the message falls back to the bare file name.
  std::string where =
      source_.empty() ? std::string("the secrets file ") + kSecretsFileName : source_.string();
  throw SecretError("The setting " + std::string(name) + " is not set: put " + std::string(name) +
                    "=<value> in " + where + " or set the environment variable " + kSecretVariablePrefix +
                    std::string(name) + ".");
}

std::string Secrets::GetOr(std::string_view name, std::string_view fallback) const {
  if (auto value = Find(name)) return *value;
  return std::string(fallback);
}

const Secrets& CurrentSecrets() {
  if (const Secrets* current = CurrentSlot()) return *current;
  static std::unique_ptr<Secrets> loaded;
  // loaded is assigned after Load has returned, so an exception leaves it null and the next call
  // starts over. Once it is filled, later changes to the file or environment go unnoticed.
  if (!loaded) loaded = std::make_unique<Secrets>(Secrets::Load(ExecutableDir()));
  return *loaded;
}

// Handing back the previous pointer lets ScopedSecrets objects nest, restoring the outer set as
// they end.
const Secrets* SetCurrentSecrets(const Secrets* secrets) { return std::exchange(CurrentSlot(), secrets); }

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  // The link names the running program on Linux; where it cannot be read, the working directory
  // stands in.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}

bool IsConfiguredUser(std::string_view setting, std::string_view user) {
  const std::optional<std::string> id = CurrentSecrets().Find(setting);
  return id && *id == user;
}

bool IsPrivilegedUser(std::string_view user) {
  return IsConfiguredUser(secret::kSuperUserId, user) || IsConfiguredUser(secret::kMasterUserId, user);
}

}  // namespace frame
