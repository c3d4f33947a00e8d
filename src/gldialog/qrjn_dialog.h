// TQRJNDia, the "General Ledger Dialog": the run parameters of one GL run, its controls and datasets,
// and the steps of creating, showing and destroying it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDialog>

#include "frame/data_module.h"
#include "gldialog/controls.h"
#include "gldialog/journal_reports.h"
#include "gldialog/run_handler.h"
#include "gldialog/upload_eval.h"
#include "glengine/core/data_module.h"
#include "glengine/core/run_state.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/report/model.h"
#include "platform/report/template.h"
#include "platform/sys/currency.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class TFormRef;
class TFormViewer;

// The dialog is the run state (TGLRunState is a base, so the engine, the text writers and the Export
// Program read GLID, CompanyCode, PeriodText, ... of the dialog itself). The controls the engine
// reads are copied into the run state by ReadControls; the Tag of wwTableGL is the run state's
// UnmappedStop and the Tag of BitBtn2 its RunButtonTag.
//
// Made by its creator (no owner) on a connected shared data module: the creator copies the caller's
// record into CallerParams, may set CompanyCode, calls ShowModal and then destroys it. FormCreate runs
// in the constructor, FormShow in ShowModal, FormDestroy in the destructor.
class TQRJNDia : public QDialog, public glengine::TGLRunState {
 public:
  explicit TQRJNDia(frame::TDataModule1& data_module, QWidget* parent = nullptr);
  ~TQRJNDia() override;
  TQRJNDia(const TQRJNDia&) = delete;
  TQRJNDia& operator=(const TQRJNDia&) = delete;

  // FormShow, then the window modally through the window service (scripted: closes at once). A
  // failure of FormShow (" GLID not found !") is raised to the creator and nothing is shown.
  int ShowModal();

  // ---- Handlers.
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void BitBtn4Click();
  void BitBtnAccrualClick();
  void btnManualPayClick();
  void btnEXCELMAPClick();
  // Preview (sender BitBtn2) and Export (BitBtn3): one GL run. The run buttons are enabled again on
  // every way out of the run, so a second run never needs the dialog reopened.
  void BitBtn2Click(QPushButton* sender);
  // The order list of the trial check or of the journal (trial box and subtotal box).
  void CheckBoxTrialClick();

  // Set while a run is under way: the dialog then stays open whatever asks it to close (Esc, its
  // close box, reject or done), since the run works on its datasets and fields.
  bool RunUnderWay = false;
  void done(int result) override;

  // ---- Services for the run.
  glengine::TGLRunState& RunState() { return *this; }
  // Copies the choices of the controls the engine reads into the run state.
  void ReadControls();
  // The journal query of wwTableGL for the company code (closed, SQL replaced, not opened): BOLTAR
  // and TOLMAR have their own, every other company is ordered by the order list's value. Only the
  // run user's rows are read; while wwTableGLFiltered, only lines with an amount.
  void SetJournalQuery();
  // The report template a GLPARA row of the company names (FILE, FILE2), as a path of this machine:
  // stored Windows paths go through Drives. nullopt when the row is missing.
  std::optional<std::string> TemplateFile(std::string_view key);
  // The design filter "AMOUNT <> 0" of wwTableGL.
  bool wwTableGLFiltered = true;

  frame::TDataModule1& DataModule;

  // ---- The text upload writer's context, owned for the dialog's life. The writer's switches,
  // run values and counters live there only; the dialog's fields of the same names refer to them.
  gldialog::TUploadContext Upload;

  // ---- Dialog fields beside the run state.
  bool& HasHeaderLayout = Upload.HasHeaderLayout;
  bool& HasTrailerLayout = Upload.HasTrailerLayout;
  bool& HasBodyLayout = Upload.HasBodyLayout;
  std::string FileFormat;
  std::string& JournalSource = Upload.JournalSource;
  std::string& IsoCurrency = Upload.IsoCurrency;
  std::string& BankGLCode = Upload.BankGLCode;
  std::string& InterfaceDate = Upload.InterfaceDate;
  std::string& BatchNo = Upload.BatchNo;
  std::string ArchivePath;
  std::string TabFileName;
  // Working fields of the text upload writer, read by the field-code evaluator.
  std::string& ExportFolder = Upload.ExportFolder;
  int32_t& JournalLineCount = Upload.JournalLineCount;
  int32_t& DetailLineNo = Upload.DetailLineNo;
  int32_t& SequenceNo = Upload.SequenceNo;
  sys::Currency& FileDebitTotal = Upload.FileDebitTotal;
  sys::Currency& FileCreditTotal = Upload.FileCreditTotal;
  std::string& LastFieldValue = Upload.LastFieldValue;
  std::string OutboundPath;
  // The company's name for report headings: COMPANY of the payroll year's PAYPARA1 row, read at show;
  // empty when the row or the name is missing (the headings then show the company code).
  std::string CompanyName;
  // Drive letters of the Windows paths stored in GLPARA ([PATH] DRIVES of the settings file), for the
  // upload file names and the Export Program.
  sys::DriveMap& Drives = Upload.Drives;

  // ---- Windows and the GL data module the dialog holds while it lives.
  std::unique_ptr<TFormRef> FormRef;
  std::unique_ptr<TFormViewer> FormViewer;
  std::unique_ptr<glengine::TDataGL1> DataGL1;  // made at the end of FormShow

  // ---- Controls.
  QLabel* lblRun;  // company, period and user of the run, filled at show
  gldialog::RadioGroup* RadioGroup1;
  QLabel* lblOrderBy;
  gldialog::MappedComboBox* wwDBComboBox1;
  QLabel* lbl1;
  gldialog::MappedComboBox* wwDBComboBox2;
  QLabel* lblCategory;
  gldialog::MappedComboBox* cboCategory;
  gldialog::MappedComboBox* ExcludeEmp;
  QCheckBox* CheckBoxTrial;
  QCheckBox* CheckBoxSubtotal;
  QCheckBox* CheckBoxAccrual;
  QCheckBox* chkCheckPrintingRpt;
  QFrame* Panel1;
  QPushButton* BitBtn2;
  QPushButton* BitBtn3;
  QPushButton* BitBtn1;
  QPushButton* BitBtn4;
  QPushButton* BitBtnAccrual;
  QPushButton* btnManualPay;
  QPushButton* btnEXCELMAP;
  QPushButton* Button1;

  // ---- Datasets (all on the shared connection).
  db::Table wwTableBatch{DataModule.AdsConnection1, "GLPARA.ADT"};
  db::Query wwTableGL{DataModule.AdsConnection1};
  db::Query wwQueryGL{DataModule.AdsConnection1};
  db::Table wwTableCst{DataModule.AdsConnection1, "CTRSETUP.adt"};
  db::Table TableOutDiskDTL{DataModule.AdsConnection1, "OUTGL_D.ADT"};
  db::Table TableCoSetup{DataModule.AdsConnection1, "PAYPARA1.ADT"};
  db::Table AdsTableAllw{DataModule.AdsConnection1, "ALLOWNCE.ADT"};
  db::Table AdsTableCode{DataModule.AdsConnection1, "CODE.ADT"};
  db::Table AdsTableGLCODE{DataModule.AdsConnection1, "GLCODE.ADT"};
  db::Table AdsTablePGTRX{DataModule.AdsConnection1, "PGRP_TRX.ADT"};
  db::Table wwTableGLMap{DataModule.AdsConnection1, "GLMAP.ADT"};
  db::Table Table1{DataModule.AdsConnection1};  // the interface table of one layout, named at run time
  db::Table wwTableReport{DataModule.AdsConnection1, "REPORTS"};
  db::Query AdsQuery1{DataModule.AdsConnection1};
  db::Query AdsQueryGLSUM{DataModule.AdsConnection1};
  db::Query AdsQuerySum{DataModule.AdsConnection1};
  db::Query AdsQuerySupport{DataModule.AdsConnection1};
  db::Table AdsTableEXRATE{DataModule.AdsConnection1, "EXRATE.adt"};

  // ---- Reports the dialog sets up (their layouts belong to the journal reports).
  report::Report ppReport1;
  report::Report prprtERROR;
  report::Report ppReport3;
  report::Report ppReportJournal;  // printed from the FILE template
  report::Report ppReportA4;
  report::Report ppReport_OTH;
  report::Report ppReportGLCHECK;
  report::Report ppSubReportGLSUM;  // the GL checking report's summary section
  report::Report ppReportCheck;
  report::Report ppReportKESTOLHEADCOUNT;
  // The reports the runs printed, in order (the pages each produced).
  std::vector<gldialog::PrintedReport> PrintedReports;

  // ---- The run's seams: the build it calls and the targets it hands the journal to (nullptr: the
  // program's own).
  std::function<gldialog::BuildResult(TQRJNDia&)> BuildJournal = gldialog::RunEngineBuild;
  std::unique_ptr<gldialog::TRunTargets> Targets;
  int LastRoute = 0;  // number of the route the last run took (0: none)
  // The balance of the last run's journal (read after a finished build outside the trial check).
  glengine::JournalBalance LastBalance;
  // The problems the last run's build logged (amounts left out or on no account): the journal is held.
  int LastProblems = 0;
  std::string ppReport1PrinterName;  // GetPrinterName of the caller's printer index
  // Report text handlers by name, for templates loaded into the reports.
  report::Handlers ReportHandlers;

 private:
  void BuildControls();
  void SetReportTypes(const std::vector<gldialog::MappedItem>& items);
  void SetCategoryItems(const std::vector<gldialog::MappedItem>& items);
  void ApplyReportTypeRule();
  void FillCategoriesFromCodes();
  void ReadLayoutFlags();
  void MakeDataModule();
};

// The dialog while it exists (set when it is made, cleared when it goes).
inline TQRJNDia* QRJNDia = nullptr;

namespace gldialog {

// The "Order by" items the dialog starts with: text and ORDER BY list.
const std::vector<MappedItem>& DefaultOrderItems();

}  // namespace gldialog
