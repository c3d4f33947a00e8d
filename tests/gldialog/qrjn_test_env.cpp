// Shared set-up of the dialog tests.
#include "gldialog/qrjn_test_env.h"

#include <fstream>
#include <utility>

#include "frame/progress.h"
#include "platform/db/query.h"

namespace qrjntest {

// If the folder holds several PDF files, the last one the iterator yields wins, in an unspecified
// order, so a caller that needs a particular file keeps a single PDF there. With none, the ||
// stops before pdftotext is run.
std::optional<std::string> PdfTextIn(const std::filesystem::path& folder) {
  std::string pdf;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".pdf") pdf = entry.path().string();
  }
  std::string text;
  if (pdf.empty() || testsupport::RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &text) != 0)
    return std::nullopt;
  return text;
}

std::unique_ptr<db::Fixture> DialogDb(std::string_view rows_sql) {
  std::string rows = db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/gldialog/dialog.sql");
  // The line break keeps the first word of rows_sql from running into the last line of dialog.sql.
  rows += "\n";
  rows += rows_sql;
  return db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema", rows);
}

std::string Column(db::Connection& connection, std::string_view sql, std::string_view field) {
  db::Query query(connection);
  query.SetSql(sql);
  query.Open();
  std::string out;
  for (query.First(); !query.Eof(); query.Next()) {
    // The bar depends on out being non-empty, so empty values before the first filled one leave no
    // bar: "", "A", "B" gives "A|B".
    if (!out.empty()) out += "|";
    out += query.FieldByName(field).AsString();
  }
  return out;
}

DialogEnv::DialogEnv(db::Fixture& db, std::string company, std::string user)
    : secrets(frame::Secrets::FromValues({{"DB_PASSWORD", "Db-Pass-1"}, {"TABLE_PASSWORD", "Tbl-Pass-2"}})) {
  secrets_guard_ = std::make_unique<frame::ScopedSecrets>(&secrets);
  messages_guard_ = std::make_unique<ui::ScopedService<ui::MessageService>>(&messages);
  windows_guard_ = std::make_unique<ui::ScopedService<ui::WindowService>>(&windows);
  previous_progress_ = std::exchange(frame::FormMsg, &progress);
  {
    // The inner block closes the stream, so the settings are on disk before TDataModule1 is given
    // their path.
    std::ofstream ini(dir / "VARDO.Ini", std::ios::binary);
    ini << "[SETTING]\r\n[PATH]\r\nEXPORT_FOLDER=" << (dir / "export").string() << "\r\n";
  }
  data_module = std::make_unique<frame::TDataModule1>(frame::DataModuleOptions{dir / "VARDO.Ini"});
  data_module->AdsConnection1.SetConnectPath(db.folder().string());
  data_module->AdsConnection1.Connect();
  data_module->CompanyCode = std::move(company);
  data_module->CallerParams.UserId = std::move(user);
  data_module->CallerParams.Year = 2012;
  data_module->CallerParams.Month = 7;
  data_module->CallerParams.Period = 201207;
  data_module->CallerParams.PrinterIndex = -1;
  data_module->CallerParams.SystemName = "Payroll Test";
  frame::DataModule1 = data_module.get();
}

// The global pointer is cleared before the module it points to is destroyed. The guards go after
// this body and, being declared last, before the secrets, messages and windows they refer to.
DialogEnv::~DialogEnv() {
  frame::DataModule1 = nullptr;
  data_module.reset();
  frame::FormMsg = previous_progress_;
}

std::unique_ptr<TQRJNDia> DialogEnv::MakeDialog() {
  auto dialog = std::make_unique<TQRJNDia>(*data_module);
  // The record is copied here, so a test that changes the module's CallerParams has to do so
  // before it calls MakeDialog.
  dialog->CallerParams = data_module->CallerParams;
  return dialog;
}

}  // namespace qrjntest
