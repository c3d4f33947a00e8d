// TFormGLPivot: the GL listing, a workbook made from a listing template (docs/workbook.md, "Listing
// templates") with the run's journal lines, saved as JOURNAL.xls under the company's reports folder.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "frame/data_module.h"
#include "glengine/core/run_state.h"
#include "platform/sys/paths.h"
#include "platform/workbook/workbook.h"

namespace glexport {

// A plain class, never shown: the dialog makes one for a listing, calls ExportGLListing and drops it.
class TFormGLPivot {
 public:
  // state: the dialog's run record (user, period, system name); data_module: the shared data module
  // (connection, company code, GL category, PAYPARA1).
  TFormGLPivot(const glengine::TGLRunState& state, frame::TDataModule1& data_module);

  // The listing for the dialog's company code (KY and KAF list RP_HTRX through a template built from
  // EXCELMAP) from the template `template_name` of the RPT folder beside the program. Every failure is
  // raised: a template that cannot be read or does not follow the convention, a folder that cannot be
  // made, a DOC parameter that is no date.
  void ExportGLListing(const std::string& company_code, const std::string& template_name);
  // KY and KAF: the template's first sheet gets one column per EXCELMAP row (rows 7 to 10), is saved as
  // KY_EXCEL.XLS (the TEMP folder of GLPARA, else RPT) and becomes the template of this listing.
  void BuildSummaryTemplate();

  // Drive letters of the stored Windows paths (C:\REPORTS, TEMP): the dialog's.
  sys::DriveMap Drives;
  // The folder that holds RPT; the program's folder.
  std::filesystem::path ProgramFolder;

  // What the last listing used, for the caller and tests.
  std::map<std::string, std::string> Params;  // report parameters by name
  std::filesystem::path TemplatePath;
  std::filesystem::path OutputPath;
  std::filesystem::path SummaryTemplatePath;  // KY_EXCEL.XLS

 private:
  std::optional<std::string> Para(std::string_view key);
  std::string CompanyFolderName();

  const glengine::TGLRunState& state_;
  frame::TDataModule1& dm_;
  std::optional<workbook::Workbook> summary_template_;  // BuildSummaryTemplate's, filled in memory
};

}  // namespace glexport
