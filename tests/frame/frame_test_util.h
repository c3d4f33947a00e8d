// Shared set-up of the frame tests: known secrets, scripted messages, a settings file and a payroll database.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/data_module.h"
#include "frame/secrets.h"
#include "platform/db/fixture.h"
#include "platform/ui/messages.h"
#include "support/test_paths.h"

namespace frametest {

// Distinctive secret values: no message, error text or log may ever contain one of them.
inline constexpr const char* kDbPassword = "Db-Pass-7731";
inline constexpr const char* kTablePassword = "Tbl-Pass-5519";
inline constexpr const char* kSuperUserId = "SUPRUSR9";

// The secrets every frame test runs with.
frame::Secrets TestSecrets();
// All the secret values of TestSecrets().
std::vector<std::string> SecretValues();
// The text when it contains no secret value, else a text naming what leaked (for EXPECT_EQ(x, "")).
std::string SecretLeak(const std::vector<std::string>& texts);

// A payroll database (the full schema) with rows SQL run on it.
std::unique_ptr<db::Fixture> PayrollDb(std::string_view rows_sql = {});

// Test secrets and scripted messages current for one test, a scratch folder and a settings file.
class FrameEnv {
 public:
  FrameEnv();
  void WriteIni(std::string_view text) const;
  frame::DataModuleOptions Options() const { return {ini_file()}; }
  std::filesystem::path ini_file() const { return dir / "VARDO.Ini"; }

  testsupport::TempDir dir;
  frame::Secrets secrets = TestSecrets();
  ui::ScriptedMessages messages;

 private:
  frame::ScopedSecrets secrets_guard_{&secrets};
  ui::ScopedService<ui::MessageService> messages_guard_{&messages};
};

}  // namespace frametest
