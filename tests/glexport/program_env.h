// Test set-up of the Export Program window: a payroll database with the workbook layouts' journal, the
// shared data module, the dialog's GLPARA table, a run state as the dialog fills it, scripted services.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <QLineEdit>

#include "company_gen.h"
#include "frame/data_module.h"
#include "frame/progress.h"
#include "frame/secrets.h"
#include "glengine/core/run_state.h"
#include "glexport/form_glexcel2.h"
#include "glexport/workbook_routines.h"
#include "platform/db/fixture.h"
#include "platform/db/table.h"
#include "platform/ui/desktop.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/windows.h"
#include "platform/workbook/oracle.h"
#include "support/test_paths.h"

namespace programtest {

using glexport::TFormGLexcel2;

// Where the payroll database comes from: a fixture file of tests/fixtures/glexport and the test's rows,
// or the generator's company with its EMPSERV rows for U1 and its pay run in October 2012.
struct FixtureRows {
  std::string file;
  std::string rows_sql;
};
struct GeneratedCompany {
  int employees;
};
// How the run state is filled: from GLPARA as the dialog fills it (the company's ID row must be there),
// or with company, period and user only, for a database without parameter rows.
enum class RunStateFill { kFromParams, kBare };

// A payroll database with the journal fixture and the given rows, the shared data module, the dialog's
// GLPARA table, a run state as the dialog fills it, scripted services and the window.
class ProgramEnv {
 public:
  explicit ProgramEnv(std::string_view rows_sql = {}, std::string company = "ACME", int year = 2012,
                      int month = 10)
      : ProgramEnv(FixtureRows{"workbook_layouts.sql", std::string(rows_sql)}, std::move(company), year,
                   month) {}
  explicit ProgramEnv(const FixtureRows& fixture, std::string company = "ACME", int year = 2012,
                      int month = 10, RunStateFill fill = RunStateFill::kFromParams) {
    const std::string rows =
        db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/glexport" / fixture.file) + "\n" +
        fixture.rows_sql;
    database = db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema", rows);
    Open(database->folder().string(), company, year, month, fill);
  }
  explicit ProgramEnv(GeneratedCompany generated, RunStateFill fill = RunStateFill::kFromParams) {
    gen::CompanyOptions options;
    options.employees = generated.employees;
    options.period = "201210";
    options.user = "U1";
    gen::MakeCompany(dir / "company.db", options, testsupport::SourceDir() / "schema");
    Open((dir / "company.db").string(), "ACME", 2012, 10, fill);
  }
  ~ProgramEnv() {
    form.reset();
    glexport::FreeWorkbook();
    glpara.reset();
    frame::FormMsg = nullptr;
    frame::DataModule1 = nullptr;
    data_module.reset();
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // The company's folder under the export folder, where names without a folder are written.
  std::filesystem::path ExportDir() const { return dir / "export" / data_module->CompanyCode; }
  // Sets the layout and the first file name, then presses "Generate File".
  void Generate(const std::string& layout, const std::string& file, const std::string& second = {}) {
    form->ClientCode = layout;
    form->Edit1->setText(QString::fromStdString(Path(file)));
    if (!second.empty()) form->EditName->setText(QString::fromStdString(Path(second)));
    form->Button1Click();
  }
  std::string Dump(const std::string& file) const { return wbtest::XlrdDump(dir / file); }

  testsupport::TempDir dir;
  frame::Secrets secrets =
      frame::Secrets::FromValues({{"DB_PASSWORD", "Db-Pass-1"}, {"TABLE_PASSWORD", "Tbl-Pass-2"}});
  frame::ScopedSecrets secrets_guard{&secrets};
  ui::ScriptedMessages messages;
  ui::ScopedService<ui::MessageService> messages_guard{&messages};
  ui::ScriptedWindows windows;
  ui::ScopedService<ui::WindowService> windows_guard{&windows};
  ui::ScriptedDesktop desktop;
  ui::ScopedService<ui::Desktop> desktop_guard{&desktop};
  ui::HeadlessProgress progress;
  std::unique_ptr<db::Fixture> database;
  std::unique_ptr<frame::TDataModule1> data_module;
  std::unique_ptr<db::Table> glpara;
  glengine::TGLRunState state;
  std::unique_ptr<TFormGLexcel2> form;

 private:
  void Open(const std::string& connect_path, const std::string& company, int year, int month,
            RunStateFill fill) {
    {
      std::ofstream ini(dir / "VARDO.Ini", std::ios::binary);
      ini << "[SETTING]\r\nGLID=" << company << "\r\n[PATH]\r\nEXPORT_FOLDER=" << (dir / "export").string()
          << "\r\n";
    }
    data_module = std::make_unique<frame::TDataModule1>(frame::DataModuleOptions{dir / "VARDO.Ini"});
    data_module->AdsConnection1.SetConnectPath(connect_path);
    data_module->AdsConnection1.Connect();
    data_module->CallerParams.UserId = "U1";
    data_module->CallerParams.Year = year;
    data_module->CallerParams.Month = month;
    data_module->CallerParams.Period = year * 100 + month;
    frame::DataModule1 = data_module.get();
    frame::FormMsg = &progress;
    glpara = std::make_unique<db::Table>(data_module->AdsConnection1, "GLPARA");
    glpara->SetIndexFields("CODE;KEY");
    glpara->Open();
    glengine::TGLRunStateBuilder builder;
    builder.Company(company).Period(year, month).User("U1");
    if (fill == RunStateFill::kFromParams) builder.Tables(glpara.get(), nullptr, nullptr);
    builder.FillInto(state);
    state.CallerParams.SystemName = "Payroll SG";
    state.TotalDebit = sys::Currency::FromDouble(150.5);
    state.TotalCredit = sys::Currency::FromDouble(150.5);
    form = std::make_unique<TFormGLexcel2>(state, *data_module);
    form->Today = sys::Date::FromYmd(2012, 11, 5);
  }
};

inline std::string Layout(const std::string& code, std::initializer_list<std::array<const char*, 5>> rows) {
  std::string sql;
  for (const auto& r : rows) {
    sql +=
        "INSERT INTO OUTGL_D (CODE, FIELDTYPE, CELL, FORMULA_CODE, \"VALUE\", \"DESC\", \"FORMAT\") VALUES "
        "('" +
        code + "','" + r[0] + "','" + r[1] + "','" + r[2] + "','" + r[3] + "','" + r[4] + "','');\n";
  }
  return sql;
}

inline std::string Param(const std::string& code, const std::string& key, const std::string& value) {
  return "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('" + code + "','" + key + "','" + value +
         "');\n";
}

inline std::string FileStart(const std::string& path, size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

}  // namespace programtest
