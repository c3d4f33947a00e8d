// Shared set-up of the dialog tests: a payroll database, secrets, scripted messages and windows, and
// the shared data module connected to the database.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frame/data_module.h"
#include "frame/secrets.h"
#include "gldialog/qrjn_dialog.h"
#include "platform/db/fixture.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/windows.h"
#include "support/test_paths.h"

namespace qrjntest {

// A database of the full schema with tests/fixtures/gldialog/dialog.sql and then rows_sql.
std::unique_ptr<db::Fixture> DialogDb(std::string_view rows_sql = {});

// One field of every row of a query, in its order, joined by "|".
std::string Column(db::Connection& connection, std::string_view sql, std::string_view field = "V");

// The text (pdftotext -layout) of the PDF file a scripted preview wrote into folder; nullopt when
// there is none or the reader fails.
std::optional<std::string> PdfTextIn(const std::filesystem::path& folder);

class DialogEnv {
 public:
  // company: the shared data module's company code; user: the run user; period 2012-07.
  explicit DialogEnv(db::Fixture& db, std::string company = "ACME", std::string user = "USER1");
  ~DialogEnv();

  // A dialog made the way the creator makes it: created, the caller's record copied in.
  std::unique_ptr<TQRJNDia> MakeDialog();
  db::Connection& connection() { return data_module->AdsConnection1; }

  testsupport::TempDir dir;
  frame::Secrets secrets;
  ui::ScriptedMessages messages;
  ui::ScriptedWindows windows;
  ui::HeadlessProgress progress;  // the module's progress window (frame::FormMsg) while the env lives
  std::unique_ptr<frame::TDataModule1> data_module;

 private:
  std::unique_ptr<frame::ScopedSecrets> secrets_guard_;
  std::unique_ptr<ui::ScopedService<ui::MessageService>> messages_guard_;
  std::unique_ptr<ui::ScopedService<ui::WindowService>> windows_guard_;
  ui::Progress* previous_progress_ = nullptr;
};

}  // namespace qrjntest
