// TDataModule1: the shared data module: connections, settings, company, category mode and run parameters.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "frame/caller_params.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

namespace frame {

inline constexpr const char* kSettingsFileName = "VARDO.Ini";
inline constexpr const char* kDefaultLoginName = "VUDODORA8";
inline constexpr const char* kDefaultCompanyCode = "MIR";

// The login a connection presents. The database engine has none, so it is kept only for the steps
// that set and test it; the password is never written anywhere.
struct ConnectionLogin {
  std::string UserName;
  std::string Password;
  bool HasPassword() const { return !Password.empty(); }
};

// Where the data module finds its settings file.
struct DataModuleOptions {
  // Empty: VARDO.Ini beside the executable.
  std::filesystem::path settings_file;
};

// One instance while a module runs, made and freed by the code that enters the module (see
// module_entry.h) and reached through DataModule1. Creation reads the settings file and sets the
// login; it connects nothing. Secrets come from CurrentSecrets().
class TDataModule1 {
 public:
  explicit TDataModule1(DataModuleOptions options = {});
  ~TDataModule1();
  TDataModule1(const TDataModule1&) = delete;
  TDataModule1& operator=(const TDataModule1&) = delete;

  // Handlers (the constructor and destructor run them; tests may call them again).
  void DataModuleCreate();
  void DataModuleDestroy();
  void AdsTableParaAfterOpen(db::Dataset& dataset);

  // The table password of free tables (the TABLE_PASSWORD secret; SecretError when it is not set).
  std::string GetTablePassword() const;
  // "T" when a CUSTOM row has PARAMETER equal to code (exact), else "F"; never raises.
  std::string HasCustomParameter(std::string_view code);
  // Development values for the launcher's test buttons.
  void InitTestParameters();
  // The company whose folder under the export folder takes the exports: CompanyCode, or none when the
  // run owns the export folder.
  std::string ExportCompany() const;
  // Whether an export may be written at path: always when nothing is there or the run owns the export
  // folder; else the user is asked, No first, and a No is told ("... nothing was written.").
  bool MayReplaceExport(const std::string& caption, const std::string& path) const;

  // Connections first: the datasets below refer to them and must go before them.
  db::Connection AdsConnection1;
  db::Connection AdsConnection2;  // no connect path is ever given
  ConnectionLogin AdsConnection1Login;
  ConnectionLogin AdsConnection2Login;

  db::Table AdsTablePara{AdsConnection1, "PAYPARA1.ADT"};  // index PRIMARY (YEAR)
  db::Table AdsTableCustom{AdsConnection1, "glpara.adt"};  // index fields CODE;KEY
  db::Table adstblGLPARA{AdsConnection1, "glpara.adt"};    // reopened by the GL engine
  db::Table adstblCUSTOMID{AdsConnection1, "CUSTOM.ADT"};  // HasCustomParameter
  db::Query AdsQuery1{AdsConnection1};                     // live; SQL replaced before use
  db::Query AdsQuery2{AdsConnection1};
  db::Query AdsQryEmail{AdsConnection1};  // live
  db::Query AdsQryEmaiL2{AdsConnection1};

  // Fields, in declaration order.
  std::string CstRepFlag;
  std::string GLCategoryValue;
  std::string GLType;
  std::string YearText;
  std::string DictionaryPath;
  std::string DateFormatText;
  std::string CompanyCode;
  std::string DocFolder;
  std::string FormState;
  std::string GTEnabled;
  // [PATH] EXPORT_FOLDER as written; frame::ExportFolder makes the folder of it.
  std::string ExportFolderSetting;
  // The export folder is this run's own (the batch run's output folder): its files go into it, not into
  // a company's folder, and replace those of the same name without a question.
  bool RunOwnsExportFolder = false;
  // [PATH] PROGRAM_FOLDER as written; frame::ProgramFolder gives the folder outside programs start from.
  std::string ProgramFolderSetting;
  bool JobGradeMode = false;
  bool ClassMode = false;
  bool GLTypeMode = false;
  TCallerParams CallerParams;

 private:
  void SetLogins();
  std::filesystem::path settings_file_;
};

// The one instance while a module runs (set and cleared by EnterModule).
inline TDataModule1* DataModule1 = nullptr;

}  // namespace frame
