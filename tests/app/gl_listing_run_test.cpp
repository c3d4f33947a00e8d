// The GL listing end to end: a generated company with PIVOTREP and EXPFILE, Preview pressed in the dialog
// with its own targets; JOURNAL.xls is written under the mapped reports folder and read back by xlrd.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/gl_entry.h"
#include "company_gen.h"
#include "frame/secrets.h"
#include "gldialog/qrjn_dialog.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/preview.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/windows.h"
#include "platform/workbook/oracle.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Generates a company database, adds the two GL parameters and drives the dialog through hooks
// instead of a person, then checks the workbook that the run leaves on disk. Settings, template,
// mapped drive and preview output all live in one temporary folder. The parameters must be stored
// before EnterGl runs, and the scripted services must be installed by then.
TEST(GLListingRun, PreviewWithPivotrepWritesTheJournalListing) {
  testsupport::TempDir dir;
  gen::CompanyOptions options;
  options.employees = 8;
  gen::MakeCompany(dir / "company.db", options, testsupport::SourceDir() / "schema");
  std::ofstream(dir / "VARDO.Ini").close();
  fs::create_directories(dir / "c");
  fs::create_directories(dir / "out");
  const fs::path template_file = dir / "listing.xlsx";
  // The run gets its own copy, so the fixture in the source tree is not the file EXPFILE names.
  fs::copy_file(testsupport::SourceDir() / "tests/fixtures/glexport/gl_listing_template.xlsx", template_file);
  const app::GlRunValues values = app::DatabaseGlValues(dir / "company.db");
  {
    // The inner block ends this connection's life before the GL run starts on the same database.
    db::Connection connection((dir / "company.db").string());
    connection.Connect();
    db::Query add(connection);
    // KEY is quoted because it is an SQL keyword. The name :C stands in both rows but is set once.
    add.SetSql(
        "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES (:C, 'PIVOTREP', 'YES'), (:C, 'EXPFILE', :F)");
    add.SetParam("C", db::Value(values.Company));
    add.SetParam("F", db::Value(template_file.string()));  // a path of its own, not below RPT
    add.ExecSQL();
  }
  const frame::Secrets secrets = frame::Secrets::FromValues({{"DB_PASSWORD", "db-test"},
                                                             {"TABLE_PASSWORD", "table-test"},
                                                             {"SUPER_USER_ID", "NOBODY"},
                                                             {"MASTER_USER_ID", "NOBODY"}});
  // The guards here and below are declared after the objects they point to, so they are destroyed
  // first.
  frame::ScopedSecrets use_secrets(&secrets);
  ui::ScriptedMessages messages;
  ui::ScriptedWindows windows;
  ui::ScopedService<ui::MessageService> use_messages(&messages);
  ui::ScopedService<ui::WindowService> use_windows(&windows);
  report::SetScriptedPreviewFolder((dir / "out").string());
  app::GlEntryHooks hooks;
  hooks.MakeProgress = [] { return std::make_unique<ui::HeadlessProgress>(); };
  hooks.DataModule.settings_file = dir / "VARDO.Ini";
  int route = 0;
  // Does by hand what a shown dialog and its user would do. The drive map and pay run are set
  // after FormShow and before the click, so the preview starts with these values.
  hooks.RunDialog = [&](TQRJNDia& dialog) {
    dialog.FormShow();
    dialog.Drives = {{'C', (dir / "c").string()}};
    dialog.RadioGroup1->SetItemIndex(app::PayRunItem(values.PayRun));
    dialog.BitBtn2Click(dialog.BitBtn2);
    // Copied out here because the dialog is only reachable inside the hook.
    route = dialog.LastRoute;
  };
  hooks.AfterDialog = [](frame::TDataModule1&) {};
  app::EnterGl(values, hooks);

  EXPECT_EQ(route, 13);
  fs::path journal;
  // Searches recursively because the listing lies in a subfolder named after the period.
  for (const auto& e : fs::recursive_directory_iterator(dir / "c/REPORTS"))
    if (e.path().filename() == "JOURNAL.xls") journal = e.path();
  // Stops the test before an empty path reaches the Python reader, and prints the run's messages
  // to show why nothing was written.
  ASSERT_FALSE(journal.empty()) << testing::PrintToString(messages.Texts());
  // The folder name is year times 100 plus month: 2024 and 3 give 202403.
  EXPECT_EQ(journal.parent_path().filename(), std::to_string(values.Year * 100 + values.Month));
  // Every line of the run user is listed; the totals row sums them and the difference is nil.
  EXPECT_EQ(wbtest::Python(R"py(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_name("Pivot")
total = [r for r in range(s.nrows) if s.cell_value(r, 2) == "Total"][0]
lines = range(6, total)
debit = sum(s.cell_value(r, 3) for r in lines)
credit = sum(s.cell_value(r, 4) for r in lines)
print(len(lines) > 8, abs(s.cell_value(total, 3) - debit) < 0.005, abs(s.cell_value(total, 4) - credit) < 0.005,
      abs(s.cell_value(total + 2, 3)) < 0.005, s.cell_value(0, 0).startswith("GL Listing for"))
)py",
                           {journal.string()}),
            "True True True True True\n")
      << wbtest::XlrdDump(journal);
}

}  // namespace
