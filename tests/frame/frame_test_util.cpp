// Shared set-up of the frame tests.
#include "frame/frame_test_util.h"

#include <fstream>

namespace frametest {

// Supplies the frame tests with known secrets, a payroll database and a settings file. TestSecrets
// and SecretValues list the same constants separately, so a new secret belongs in both; SecretLeak
// searches only for the latter's.
frame::Secrets TestSecrets() {
  return frame::Secrets::FromValues(
      {{"DB_PASSWORD", kDbPassword}, {"TABLE_PASSWORD", kTablePassword}, {"SUPER_USER_ID", kSuperUserId}});
}

std::vector<std::string> SecretValues() { return {kDbPassword, kTablePassword, kSuperUserId}; }

std::string SecretLeak(const std::vector<std::string>& texts) {
  for (const auto& text : texts)
    for (const auto& value : SecretValues())
      if (text.find(value) != std::string::npos) return "a secret value appears in: " + text;
  return {};
}

std::unique_ptr<db::Fixture> PayrollDb(std::string_view rows_sql) {
  return db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema", rows_sql);
}

FrameEnv::FrameEnv() = default;

void FrameEnv::WriteIni(std::string_view text) const {
  // Opening truncates, so each call replaces the whole settings file.
  std::ofstream out(ini_file(), std::ios::binary);
  out << text;
}

}  // namespace frametest
