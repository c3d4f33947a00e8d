// Shared set-up of the utilities' tests: a payroll database, a headless progress window, scripted
// messages and windows, and workbooks written by a third-party writer.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "frame/progress.h"
#include "platform/db/fixture.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/windows.h"
#include "support/test_paths.h"
#include "utilities/form_read_file.h"

class QWidget;

namespace utiltest {

// Shows the window offscreen, grabs it and expects its texts and frames to be drawn (dark pixels).
void CheckGrab(QWidget& window);

class UtilitiesEnv {
 public:
  explicit UtilitiesEnv(std::string_view rows_sql = {});
  ~UtilitiesEnv();
  UtilitiesEnv(const UtilitiesEnv&) = delete;
  UtilitiesEnv& operator=(const UtilitiesEnv&) = delete;

  db::Connection& connection() { return db->connection(); }
  // One value of a query, as text ("" when there is no row).
  std::string Value(const std::string& sql);
  // Every row of a query, columns joined by '|' and rows by ';'.
  std::string Rows(const std::string& sql);
  // Runs the schema's optional line that adds the column.
  void AddOptionalColumn(const std::string& table, const std::string& column);
  // Writes an .xls with python3-xlwt: sheets of rows of cells, each cell a Python literal (a
  // datetime.date becomes a date cell).
  std::filesystem::path Workbook(const std::string& name, const std::string& sheets_literal);

  testsupport::TempDir dir;
  std::unique_ptr<db::Fixture> db;
  ui::HeadlessProgress progress;
  ui::ScriptedMessages messages;
  ui::ScriptedWindows windows;
  std::unique_ptr<utilities::TFormReadFile> form;

 private:
  ui::ScopedService<ui::MessageService> messages_guard_{&messages};
  ui::ScopedService<ui::WindowService> windows_guard_{&windows};
};

}  // namespace utiltest
