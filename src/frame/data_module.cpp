// The shared data module: settings file, login, category mode, CUSTOM switch and development values.
#include "frame/data_module.h"

#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QWidget>

#include "frame/export_folder.h"
#include "frame/ini_file.h"
#include "frame/secrets.h"
#include "platform/sys/atomic_file.h"
#include "platform/ui/messages.h"

namespace frame {
namespace {

// The launcher's development employees.
constexpr const char* kTestEmpFilterSQL = "AND (EMPLOYEE.EMP_NO = '00001' OR EMPLOYEE.EMP_NO = '00002')";

}  // namespace

// The data module's connections and datasets are declared before settings_file_, so they exist by
// the time the path is set. Nothing is opened here; the body only sets indexes, SQL and hooks.
TDataModule1::TDataModule1(DataModuleOptions options)
    : settings_file_(options.settings_file.empty() ? ExecutableDir() / kSettingsFileName
                                                   : std::move(options.settings_file)) {
  AdsTablePara.SetIndexName("PRIMARY");
  // The handlers capture this, which holds because the class can be neither copied nor assigned.
  AdsTablePara.SetOnAfterOpen([this](db::Dataset& ds) { AdsTableParaAfterOpen(ds); });
  AdsTableCustom.SetIndexFields("CODE;KEY");
  adstblGLPARA.SetIndexName("CODE2");
  AdsQuery1.SetLive(true);
  AdsQuery1.SetSql("SELECT * FROM YTDEMPL ");
  AdsQuery2.SetLive(true);
  AdsQuery2.SetSql("SELECT * FROM YTDEMPL ");
  AdsQryEmail.SetLive(true);
  AdsQryEmail.SetSql("SELECT * FROM EMAIL");
  AdsQryEmaiL2.SetSql("SELECT * FROM EMAIL WHERE EMP_NO=:EMP_NO");
  // Every dataset opened on free tables is handed the table password.
  AdsConnection1.SetTablePasswordHook([this] { return GetTablePassword(); });
  // The hook reads the password when it is called, so no copy is stored in the connection by this
  // code.
  AdsConnection2.SetTablePasswordHook([this] { return GetTablePassword(); });
  // Comes last because it reads settings_file_; a missing database password makes construction
  // fail here.
  DataModuleCreate();
}

// The body runs before any member is destroyed, so the connection is closed while its datasets
// still exist.
TDataModule1::~TDataModule1() { DataModuleDestroy(); }

// The user name has a default but the password has none. The login is built before either field is
// assigned, so a missing password leaves both connections' logins as they were.
void TDataModule1::SetLogins() {
  const Secrets& secrets = CurrentSecrets();
  ConnectionLogin login{secrets.GetOr(secret::kDbLoginName, kDefaultLoginName),
                        secrets.Require(secret::kDbPassword)};
  AdsConnection1Login = login;
  AdsConnection2Login = std::move(login);
}

void TDataModule1::DataModuleCreate() {
  // During construction the login is still empty, so the message appears only when this handler
  // runs again on the same object. The settings are read again either way.
  if (AdsConnection1Login.HasPassword()) ui::Messages().Inform("Information", "Error code #1000.!");
  SetLogins();

  const IniFile ini(settings_file_);  // released at the end of the scope, also on failure
  DictionaryPath = ini.ReadString("PATH", "DICTIONARY");
  ExportFolderSetting = ini.ReadString(kExportFolderSection, kExportFolderKey);
  ProgramFolderSetting = ini.ReadString(kExportFolderSection, kProgramFolderKey);
  sys::SetSharedFiles(SettingIsOn(ini.ReadString("SETTING", kSharedFilesKey)));
  FormState = ini.ReadString("SETTING", "FORMSTATE");
  GTEnabled = ini.ReadString("SETTING", "GTENABLED");
  DocFolder = ini.ReadString("SETTING", "DOC_FOLDER");
  CompanyCode = ini.ReadString("SETTING", "GLID");
  GLType = ini.ReadString("SETTING", "GLTYPE");
  // The match is exact, case included; any other text raises no flag here.
  if (GLType == "GLTYPE") GLTypeMode = true;
  if (GLType == "CLASS") ClassMode = true;
  if (GLType == "JOBGRADE") JobGradeMode = true;
  DateFormatText = ini.ReadString("SETTING", "DATEFORMAT");
  // GLTYPE=JOBGRADE ends with both JobGradeMode and GLTypeMode true, so code that must tell the
  // two apart has to test JobGradeMode first.
  if (JobGradeMode) GLTypeMode = true;
  // ExportCompany passes this code on, and an empty one would put the exports directly into the
  // export folder.
  if (CompanyCode.empty()) CompanyCode = kDefaultCompanyCode;
}

void TDataModule1::DataModuleDestroy() { AdsConnection1.Disconnect(); }

void TDataModule1::AdsTableParaAfterOpen(db::Dataset& dataset) {
  // Tables reached through a dictionary connection are skipped; only free tables need the
  // password.
  if (!dataset.connection().IsDictionary()) dataset.EnableEncryption(GetTablePassword());
}

std::string TDataModule1::GetTablePassword() const {
  return CurrentSecrets().Require(secret::kTablePassword);
}

std::string TDataModule1::HasCustomParameter(std::string_view code) {
  try {
    if (!adstblCUSTOMID.Active()) adstblCUSTOMID.Open();
    // Every call reads from the first row, so one code's answer never depends on an earlier
    // question; the table stays open, on the matching row.
    for (adstblCUSTOMID.First(); !adstblCUSTOMID.Eof(); adstblCUSTOMID.Next()) {
      if (adstblCUSTOMID.FieldByName("PARAMETER").AsString() == code) return "T";
    }
  } catch (...) {
    // A missing or unreadable CUSTOM table reads as "switch not set".
  }
  // Reached when no row matches and also after a failure, so callers cannot tell the two apart.
  return "F";
}

std::string TDataModule1::ExportCompany() const { return RunOwnsExportFolder ? std::string() : CompanyCode; }

bool TDataModule1::MayReplaceExport(const std::string& caption, const std::string& path) const {
  std::error_code ec;
  // With an error code exists does not throw; a path that cannot be examined counts as absent and
  // no question is asked.
  if (RunOwnsExportFolder || !std::filesystem::exists(path, ec)) return true;
  // Only an explicit Yes replaces the file; every other answer keeps it.
  if (ui::Messages().Confirm(caption, "The file " + path + " already exists. Replace it?",
                             ui::Buttons::kNoYes) == ui::Answer::kYes)
    return true;
  ui::Messages().Inform(caption, "The file " + path + " was kept; nothing was written.");
  return false;
}

void TDataModule1::InitTestParameters() {
  AdsConnection1.Disconnect();
  SetLogins();
  // Read before the first parameter is assigned, so a missing secret leaves CallerParams
  // untouched.
  const std::string user = CurrentSecrets().Require(secret::kSuperUserId);
  CallerParams.CustomFilterSQL.clear();
  CallerParams.PrinterIndex = -1;
  // The cast gives null when there is no application object or it is not a GUI one, as in a
  // console run; activeWindow may also be null.
  CallerParams.AppHandle = qobject_cast<QApplication*>(QCoreApplication::instance())
                               ? static_cast<void*>(QApplication::activeWindow())
                               : nullptr;
  CallerParams.SpareFlag = 0;
  CallerParams.FilterFlag = "T";
  CallerParams.EmpFilterSQL = kTestEmpFilterSQL;
  CallerParams.EmpFilterSQL2.clear();
  CallerParams.FilterCaption.clear();
  CallerParams.SpareText.clear();
  CallerParams.UserId = user;
  CallerParams.SystemName = kSystemName;
  CallerParams.Year = 2011;
  CallerParams.Month = 7;
  // Must agree with the two lines above: 2011 * 100 + 7 = 201107.
  CallerParams.Period = 201107;
  CallerParams.RunFlag = "D";
  CallerParams.CompanyId.clear();
}

}  // namespace frame
