// Shared set-up of the engine tests.
#include "glengine/engine_test_util.h"

#include <fstream>
#include <utility>

#include "frame/progress.h"
#include "platform/db/query.h"
#include "platform/report/preview.h"

namespace enginetest {

std::unique_ptr<db::Fixture> PayrollDb(std::initializer_list<const char*> fixtures,
                                       std::string_view rows_sql) {
  std::string rows;
  for (const char* name : fixtures) {
    // Files are loaded in the order given, so rows that later files or rows_sql depend on must
    // come first. The newline keeps a file's last line from running into the next file's first.
    rows +=
        db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/glengine" / (std::string(name) + ".sql"));
    rows += "\n";
  }
  rows += rows_sql;
  return db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema", rows);
}

std::string Column(db::Connection& connection, std::string_view sql, std::string_view field) {
  db::Query query(connection);
  query.SetSql(sql);
  query.Open();
  std::string out;
  for (query.First(); !query.Eof(); query.Next()) {
    // The separator depends on the text so far, not on the row count: values "A", "" give "A|",
    // but "", "A" give just "A", so leading empty values vanish.
    if (!out.empty()) out += "|";
    out += query.FieldByName(field).AsString();
  }
  return out;
}

namespace {

std::string UserCondition(std::string_view user) {
  return " FROM GLCOST WHERE USERID = '" + std::string(user) + "'";
}

}  // namespace

std::string JournalByAccount(db::Connection& connection, std::string_view user) {
  return Column(connection,
                "SELECT GLCODE || ' ' || DEBIT_CREDIT || ' ' || printf('%.2f', SUM(AMOUNT)) AS V" +
                    UserCondition(user) + " GROUP BY GLCODE, DEBIT_CREDIT ORDER BY GLCODE, DEBIT_CREDIT");
}

// With no GROUP BY, a user without lines still yields one row. Its last SUM is NULL, which makes
// the whole concatenation NULL.
std::string JournalTotals(db::Connection& connection, std::string_view user) {
  return Column(connection,
                "SELECT printf('%.2f', SUM(CASE WHEN DEBIT_CREDIT = 'D' THEN AMOUNT ELSE 0 END)) || '/' || "
                "printf('%.2f', SUM(CASE WHEN DEBIT_CREDIT = 'C' THEN AMOUNT ELSE 0 END)) || '/' || "
                "SUM(CASE WHEN AMOUNT <= 0 THEN 1 ELSE 0 END) AS V" +
                    UserCondition(user));
}

EngineEnv::EngineEnv(db::Fixture& db, std::string company, std::string user, int year, int month)
    : EngineEnv(db.folder(), std::move(company), std::move(user), year, month) {}

EngineEnv::EngineEnv(const std::filesystem::path& connect_path, std::string company, std::string user,
                     int year, int month)
    : secrets(frame::Secrets::FromValues({{"DB_PASSWORD", "Db-Pass-1"}, {"TABLE_PASSWORD", "Tbl-Pass-2"}})) {
  // The guards go in before the data module is created and connected, so that work already runs
  // under these secrets and scripted services.
  secrets_guard_ = std::make_unique<frame::ScopedSecrets>(&secrets);
  messages_guard_ = std::make_unique<ui::ScopedService<ui::MessageService>>(&messages);
  windows_guard_ = std::make_unique<ui::ScopedService<ui::WindowService>>(&windows);
  {
    // The inner block closes the stream, so the settings are on disk before the data module is
    // given the path.
    std::ofstream ini(dir / "VARDO.Ini", std::ios::binary);
    ini << "[SETTING]\r\nGLID=" << company << "\r\n";
  }
  data_module = std::make_unique<frame::TDataModule1>(frame::DataModuleOptions{dir / "VARDO.Ini"});
  data_module->AdsConnection1.SetConnectPath(connect_path.string());
  data_module->AdsConnection1.Connect();
  data_module->CallerParams.UserId = user;
  data_module->CallerParams.Year = year;
  data_module->CallerParams.Month = month;
  // Year 2012 and month 10 give 201210, the form of the PERIOD column.
  data_module->CallerParams.Period = year * 100 + month;
  frame::DataModule1 = data_module.get();

  glpara = std::make_unique<db::Table>(data_module->AdsConnection1, "GLPARA");
  glpara->SetIndexFields("CODE;KEY");
  glpara->Open();
  glengine::TGLRunStateBuilder()
      .Company(company)
      .Period(year, month)
      .User(user)
      .Tables(glpara.get(), nullptr, nullptr)
      .FillInto(state);
}

EngineEnv::~EngineEnv() {
  // Users go before what they use: the GL module, then the table on the connection, then the
  // global pointer, then the module owning the connection. Doing it here keeps the guards
  // installed meanwhile; as the last members declared, they would otherwise be destroyed first.
  data.reset();
  glpara.reset();
  frame::DataModule1 = nullptr;
  data_module.reset();
}

glengine::TDataGL1& EngineEnv::MakeDataModule() {
  // The old module is destroyed before its successor is built, so two never coexist on one state.
  // References returned earlier become invalid.
  data.reset();
  data = std::make_unique<glengine::TDataGL1>(*data_module, state);
  return *data;
}

ChosenBuildRun::ChosenBuildRun(std::initializer_list<const char*> fixtures, std::string_view rows,
                               std::string company, int year, int month)
    : db(PayrollDb(fixtures, rows)), env(*db, std::move(company), "USERA", year, month) {
  frame::FormMsg = &progress;
  report::SetScriptedPreviewFolder(pdf_dir.path().string());
}

// Cleared in the body because the progress member is destroyed right after it.
ChosenBuildRun::~ChosenBuildRun() { frame::FormMsg = nullptr; }

glengine::BuildChoice ChosenBuildRun::Run(int report_type_item) {
  auto& d = Data();
  env.state.ReportTypeItem = report_type_item;
  glengine::PrepareBuild(env.state, d, glengine::kRunButtonPreview);
  return glengine::RunChosenBuild(d);
}

std::vector<std::string> ChosenBuildRun::Rows(const std::string& sql) {
  std::vector<std::string> out;
  const std::string all = Q(sql);
  // Without this check, the loop would return one empty element for a query with no rows.
  if (all.empty()) return out;
  for (size_t start = 0;;) {
    const size_t end = all.find('|', start);
    // For "AB|C", end is 2 and "AB" is stored; start becomes 3, no bar follows, and "C" ends the
    // loop. A value containing a bar would be split too.
    out.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

}  // namespace enginetest
