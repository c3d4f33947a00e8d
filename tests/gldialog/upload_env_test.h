// Shared set-up of the text upload tests: a payroll database with a small journal, GLPARA, the run
// state and the upload context, scripted messages, windows and file dialogs.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "frame/secrets.h"
#include "gldialog/upload_eval.h"
#include "glengine/core/run_state.h"
#include "platform/db/fixture.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/files.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"
#include "support/test_paths.h"

namespace uploadtest {

// The journal of user U1 (ordered by LINE), one line of another user, and the optional columns the
// codes read. Line 1: debit 1234.50 on 6100 / CC01; line 2: credit 12.50 on 2100 without cost
// centre; line 3: a zero debit on CB9876 / PS12345.
extern const char* const kJournalSql;

class UploadEnv {
 public:
  // company is also the layout id; rows_sql adds rows after the journal.
  UploadEnv(std::string company, std::string_view rows_sql, int year = 2024, int month = 1);
  ~UploadEnv();

  // Moves the journal to its line-th line (from 1).
  void GoToLine(int line);
  std::string Param(std::string_view company, std::string_view key);

  testsupport::TempDir dir;
  std::unique_ptr<db::Fixture> db;
  std::unique_ptr<db::Table> glpara;
  std::unique_ptr<db::Query> journal;
  glengine::TGLRunState state;
  gldialog::TUploadContext context;
  frame::Secrets secrets;
  ui::ScriptedMessages messages;
  ui::ScriptedWindows windows;
  ui::ScriptedFileDialogs files;

 private:
  std::unique_ptr<frame::ScopedSecrets> secrets_guard_;
  std::unique_ptr<ui::ScopedService<ui::MessageService>> messages_guard_;
  std::unique_ptr<ui::ScopedService<ui::WindowService>> windows_guard_;
  std::unique_ptr<ui::ScopedService<ui::FileDialogs>> files_guard_;
};

}  // namespace uploadtest
