// The Preview and Export run of the General Ledger Dialog and its table of export routes.
#include "gldialog/run_handler.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frame/export_folder.h"
#include "frame/progress.h"
#include "frame/secrets.h"
#include "frame/strings.h"
#include "gldialog/accrual_entry.h"
#include "gldialog/glpara.h"
#include "gldialog/journal_reports.h"
#include "gldialog/qrjn_dialog.h"
#include "gldialog/reference.h"
#include "gldialog/report_queries.h"
#include "gldialog/upload_writer.h"
#include "glengine/build/build_choice.h"
#include "glengine/core/journal_balance.h"
#include "glengine/core/journal_completeness.h"
#include "glexport/form_glexcel2.h"
#include "glexport/form_glpivot.h"
#include "glexport/povak8_loader.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/report/db_source.h"
#include "platform/report/template.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/ui/messages.h"

namespace gldialog {
namespace {

// Carries out one press of Preview or Export, from setting up the journal query to the printed
// report or the written export. RunJournal drives it: it prepares the dialog, has the journal
// built, checks balance and completeness, and then picks the first matching rule of the route
// table. Steps share the dialog's datasets, chiefly wwTableGL and wwQueryGL, so each step sets the
// SQL it needs before it reads. Exports go through a targets object whose wrapper can hold them
// back until the user agrees. Scope objects restore the buttons and the progress window on every
// way out.
bool In(const std::string& code, std::initializer_list<std::string_view> codes) {
  return IsOneOf(code, codes);
}

auto GlidIn(std::initializer_list<const char*> ids, bool export_only) {
  // The ids are copied into a vector because the returned predicate is kept in the route table,
  // while the array behind an initializer list is gone after the call.
  std::vector<std::string> list(ids.begin(), ids.end());
  return [list, export_only](const RouteInput& in) {
    if (export_only && !in.Export) return false;
    for (const std::string& id : list)
      if (in.GLID == id) return true;
    return false;
  };
}

void EnableRunButtons(TQRJNDia& d) {
  // Both RunButtons and the export window's OnClose come through here, so the KESTOL exception
  // holds for either.
  d.BitBtn2->setEnabled(true);
  // KESTOL's Export button is the headcount report, disabled while the dialog is open.
  d.BitBtn3->setEnabled(d.CompanyCode != "KESTOL");
}

// Enables both run buttons again however the run ends.
class RunButtons {
 public:
  explicit RunButtons(TQRJNDia& d) : d_(d) {}
  ~RunButtons() {
    // Nothing happens unless Disable was called and Enable has not followed. A run that ends
    // before its buttons were disabled therefore leaves them as it found them.
    if (disabled_) Enable();
  }
  RunButtons(const RunButtons&) = delete;
  RunButtons& operator=(const RunButtons&) = delete;
  void Disable() {
    d_.BitBtn2->setEnabled(false);
    d_.BitBtn3->setEnabled(false);
    disabled_ = true;
  }
  void Enable() {
    EnableRunButtons(d_);
    disabled_ = false;
  }

 private:
  TQRJNDia& d_;
  bool disabled_ = false;
};

// From the first step of a run to its last the dialog cannot be closed and the GL setup cannot be
// opened: the run uses the dialog's datasets and the parameters the setup edits.
class RunInProgress {
 public:
  explicit RunInProgress(TQRJNDia& d) : d_(d) {
    // The flag and the two buttons change together here and are put back together in the
    // destructor, so an exception that leaves the run cannot keep the dialog locked.
    d_.RunUnderWay = true;
    d_.BitBtn1->setEnabled(false);
    d_.BitBtn4->setEnabled(false);
  }
  ~RunInProgress() {
    d_.RunUnderWay = false;
    d_.BitBtn1->setEnabled(true);
    d_.BitBtn4->setEnabled(true);
  }
  RunInProgress(const RunInProgress&) = delete;
  RunInProgress& operator=(const RunInProgress&) = delete;

 private:
  TQRJNDia& d_;
};

// Whether ShowExportProgram opens the window for this run.
bool ExportProgramOpens(const TQRJNDia& d) { return d.ExportFlag || OpensExportProgram(d.GLID); }

// The run's targets behind the balance and completeness rules: a money journal that does not balance,
// or that left payroll money out, reaches an export only when the user says Yes to the question, which is
// asked at most once in a run.
class BalancedTargets : public TRunTargets {
 public:
  // Only a reference is kept, so the wrapped targets must live longer than this object.
  explicit BalancedTargets(TRunTargets& inner) : inner_(inner) {}
  void SetBalance(const glengine::JournalBalance& balance, int problems) {
    balance_ = balance;
    problems_ = problems;
    // An answer belongs to the figures it was given for, so new figures drop it.
    answer_.reset();
  }
  bool MayExport() {
    if (balance_.Balanced() && problems_ == 0) return true;
    if (!answer_) {
      // When the journal is both unbalanced and incomplete, only the balance question is asked,
      // and its answer covers both.
      const std::string question = !balance_.Balanced() ? glengine::UnbalancedExportQuestion(balance_)
                                                        : glengine::ProblemsExportQuestion(problems_);
      answer_ = ui::Messages().Confirm("Confirm", question, ui::Buttons::kNoYes) == ui::Answer::kYes;
    }
    return *answer_;
  }
  void ShowExportProgram(TQRJNDia& d) override {
    // The question is skipped when no window would open. The call then still reaches the inner
    // target, which makes the same test and returns.
    if (ExportProgramOpens(d) && !MayExport()) return;
    inner_.ShowExportProgram(d);
  }
  void WriteUploadFile(TQRJNDia& d, char mode) override {
    if (MayExport()) inner_.WriteUploadFile(d, mode);
  }
  bool WriteTabPayrollFile(TQRJNDia& d, const std::string& path) override {
    // A refusal comes back as false without writing, so the caller does not report a completed
    // export.
    return MayExport() && inner_.WriteTabPayrollFile(d, path);
  }
  void RunGLListing(TQRJNDia& d) override {
    if (MayExport()) inner_.RunGLListing(d);
  }
  void CallExportLibrary(TQRJNDia& d) override {
    if (MayExport()) inner_.CallExportLibrary(d);
  }
  void RunExactProgram(TQRJNDia& d) override {
    if (MayExport()) inner_.RunExactProgram(d);
  }
  void ProcessAccrualGL(TQRJNDia& d, const std::string& pay_code) override {
    // Accruals add lines to the journal rather than export it, and they are added before
    // SetBalance is called, so no question belongs here.
    inner_.ProcessAccrualGL(d, pay_code);
  }
  void CheckClaimTally(TQRJNDia& d) override { inner_.CheckClaimTally(d); }

 private:
  TRunTargets& inner_;
  glengine::JournalBalance balance_;
  int problems_ = 0;
  std::optional<bool> answer_;
};

JournalQueryInput QueryInput(TQRJNDia& d) {
  // This is a snapshot of the order list and the user. A later change of the list does not reach
  // queries built from it.
  return {d.CompanyCode, d.wwDBComboBox1->Value(), d.wwDBComboBox1->ItemIndex(), d.CallerParams.UserId};
}

std::optional<std::string> Param(TQRJNDia& d, std::string_view key) { return glengine::RunParam(d, key); }

bool LoadTemplateIfExists(report::Report& r, const std::optional<std::string>& file, TQRJNDia& d) {
  // On false the report keeps the layout it already had, and the user is told nothing; callers
  // that want a message test for the file themselves.
  if (!file || !std::filesystem::exists(*file)) return false;
  report::LoadTemplate(r, *file, d.ReportHandlers);
  return true;
}

void PrintJournal(TQRJNDia& d, report::Report& r, const std::string& name) {
  // The report reads wwQueryGL, so the caller has to put the wanted journal there first.
  report::DatasetSource source(d.wwQueryGL, {"AMOUNT", "DEBIT", "CREDIT"});
  PrintReport(d, r, name, source);
}

// A build that left the user no line with an amount has nothing to print or export: said once, and
// nothing is written, so an earlier export file stays as it was.
bool NoGLData(TQRJNDia& d) {
  // A query of its own leaves wwTableGL and wwQueryGL undisturbed. Lines are counted, not summed:
  // amounts of 100 and -100 give a count of 2 and are data, although they add up to zero.
  db::Query count(d.DataModule.AdsConnection1);
  SetAmountLineCountQuery(count, d.CallerParams.UserId);
  count.Open();
  if (count.FieldByName("KOUNT").AsInteger() != 0) return false;
  ui::Messages().Inform("Information", "No GL data generated!");
  return true;
}

// Step 1.5: the journal query of wwTableGL (and the client report template) before the build.
void SetRunJournalQuery(TQRJNDia& d) {
  const JournalQueryInput in = QueryInput(d);
  if (d.CompanyCode == "LUSTAVERO") {
    const auto file = d.TemplateFile("FILE");
    const auto file2 = d.TemplateFile("FILE2");
    // FILE2 is the layout for order item 2, the item for which SetAccountSummaryQuery also splits
    // by department. If FILE2 is missing, the run falls back to FILE, and the message appears only
    // when FILE is named but is not there either.
    if (d.wwDBComboBox1->ItemIndex() == 2 && file2 && std::filesystem::exists(*file2)) {
      report::LoadTemplate(d.ppReport1, *file2, d.ReportHandlers);
    } else if (file && std::filesystem::exists(*file)) {
      report::LoadTemplate(d.ppReport1, *file, d.ReportHandlers);
    } else if (file) {
      ui::Messages().Inform("Information", "Unable to load template " + *file);
    }
    SetAccountSummaryQuery(d.wwTableGL, in);
    SetAccountSummaryQuery(d.wwQueryGL, in);
  } else if (d.CompanyCode == "TORVELI") {
    LoadTemplateIfExists(d.ppReport1, d.TemplateFile("FILE"), d);
    SetAnalysisSummaryQuery(d.wwTableGL, in);
    SetAnalysisSummaryQuery(d.wwQueryGL, in);
  } else {
    d.SetJournalQuery();
  }
  d.wwTableGL.Open();
}

// The regrouping of layout VORT: one line per employee (report type "0") or per account ("1").
void RegroupVort(TQRJNDia& d) {
  const std::string& type = d.wwDBComboBox2->Value();
  // Any other report type leaves the lines as the build made them.
  if (type != "0" && type != "1") return;
  // The two lists are matched by position, so they must be changed together. For type "0" the
  // description of the cost centre lands in CHAR2 of the new line.
  const std::string insert_cols = std::string(type == "0" ? "EMPCODE,CHAR2," : "") +
                                  "DEBIT_CREDIT,GLCODE,GLDESC,CHAR1,DEPARTMENT,PROJECT,DIVISION,LOCATION";
  const std::string select_cols = std::string(type == "0" ? "EMPCODE,COST_CENTRE_DESC," : "") +
                                  "DEBIT_CREDIT,GLCODE,GLDESC,CHAR1,DEPARTMENT,PROJECT,DIVISION,LOCATION";
  // Grouping by exactly the selected columns gives one new line for each combination. Three lines
  // of 100, 50 and 25 that agree in all these columns become a single line of 175.
  const std::string& group_cols = select_cols;
  db::Query& q = d.AdsQuerySupport;
  auto exec = [&](const std::string& sql) {
    SetUserQuery(q, sql, d.CallerParams.UserId);
    q.ExecSQL();
  };
  // The summed lines replace the lines they sum, or nothing changes: a failure half way would leave both.
  db::Savepoint whole(q.connection());
  // The star marks the lines to be summed. The INSERT does not fill HEADER, so the new lines are
  // unmarked and the DELETE takes only the marked ones. Any other order would sum or delete the
  // wrong rows.
  exec("UPDATE GLCOST SET HEADER='*' WHERE USERID=:USERID");
  exec("INSERT INTO GLCOST (USERID," + insert_cols + ",AMOUNT,DEBIT,CREDIT) SELECT :USERID," + select_cols +
       ",SUM(AMOUNT),SUM(DEBIT),SUM(CREDIT) FROM GLCOST WHERE USERID=:USERID AND HEADER='*' GROUP BY " +
       group_cols);
  exec("DELETE FROM GLCOST WHERE HEADER='*' AND USERID=:USERID");
  // The savepoint is committed only after all three statements have succeeded.
  whole.Commit();
  q.Close();
}

void TemplateJournal(TQRJNDia& d, TRunTargets& targets) {
  d.wwQueryGL.Close();
  if (d.GLID == "WEK") {
    // WEK needs account totals beside its lines, so this second dataset is opened before the
    // report is printed.
    SetUserQuery(d.AdsQuerySum,
                 "SELECT glcode,GLDESC,sum(debit) as debit, sum(credit) as credit  FROM GLCOST WHERE "
                 "USERID=:USERID AND AMOUNT <> 0 GROUP BY GLCODE,GLDESC ORDER BY GLCODE",
                 d.CallerParams.UserId);
    d.AdsQuerySum.Open();
  }
  SetTemplateJournalQuery(d.wwQueryGL, d.GLID, QueryInput(d));
  d.wwQueryGL.Open();
  PrintJournal(d, d.ppReportJournal, "ppReportJournal");
  // An export with ExportFlag set has already left by the first route rule, so here the flag
  // matters for previews.
  if (d.GLID == "PERVA" || d.ExportFlag) targets.ShowExportProgram(d);
}

void PreviewFinalStep(TQRJNDia& d, TRunTargets& targets) {
  const JournalQueryInput in = QueryInput(d);
  if (d.GLID == "UZE") {
    SetUserQuery(d.wwQueryGL,
                 "Select * FROM GLCOST WHERE USERID=:USERID AND AMOUNT <> 0 ORDER BY "
                 "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE",
                 d.CallerParams.UserId);
    PrintJournal(d, d.ppReport3, "ppReport3");
  } else if (d.GLID == "KIRO") {
    SetUserQuery(
        d.wwQueryGL,
        "Select * FROM GLCOST WHERE USERID=:USERID AND AMOUNT <> 0 ORDER BY DEBIT_CREDIT, " + in.OrderValue,
        d.CallerParams.UserId);
    PrintJournal(d, d.ppReportA4, "ppReportA4");
  } else {
    // Each builder replaces the SQL of the one before, so the last one that applies wins. For JOV
    // and JOV2 that is the plain line query, which unlike the preview query also returns lines
    // with a zero amount.
    SetPreviewJournalQuery(d.wwQueryGL, in);
    if (In(d.CompanyCode, {"KY", "KAF"})) SetAnalysisSummaryQuery(d.wwQueryGL, in);
    if (In(d.CompanyCode, {"JOV2", "JOV"})) SetEmployeeLineQuery(d.wwQueryGL, in);
    d.wwQueryGL.Open();
    // PRELKA prints even when the query is empty; the others get the message instead of an empty
    // report.
    if (d.GLID == "PRELKA") {
      PrintJournal(d, d.ppReport_OTH, "ppReport_OTH");
    } else if (!d.wwQueryGL.IsEmpty()) {
      PrintJournal(d, d.ppReport1, "ppReport1");
    } else {
      ui::Messages().Inform("Information", "No GL data generated!");
    }
  }
  d.wwQueryGL.Close();
  // These layouts finish with the printed report. VORT and TUK, for example, are in the list of
  // OpensExportProgram, so without this test a preview would go on to the export window.
  if (!In(d.GLID, {"VORT", "TUK", "DRUMON", "TOZ", "BREKUN", "PIM", "VASKO", "DULMAR"}))
    targets.ShowExportProgram(d);
}

void ExportFinalStep(TQRJNDia& d, TRunTargets& targets) {
  const ExportStep step = ChooseExportStep(d.GLID);
  if (step == ExportStep::kUploadHeaderDetail) {
    if (d.GLID == "MIR") {
      // Clearing the code first keeps a bank account from an earlier run out of this file when
      // GLBNK is not set.
      d.BankGLCode.clear();
      if (const auto bank = Param(d, "GLBNK")) d.BankGLCode = *bank;
    }
    targets.WriteUploadFile(d, 'H');
    // For MIR the header pass runs with HasHeaderLayout as it stands and the detail pass with it
    // off, so this line has to stay between the two calls.
    if (d.GLID == "MIR") d.HasHeaderLayout = false;
    targets.WriteUploadFile(d, 'D');
    return;
  }
  // Control goes on past this call, but the ids of this step are excluded from the upload file
  // further down, so the library is not followed by a second export there.
  if (step == ExportStep::kExportLibrary) targets.CallExportLibrary(d);
  if (step == ExportStep::kReferenceThenFile) {
    TFormRef& ref = *d.FormRef;
    // KUV asks for the reference and the description but not the date. The other ids of this step
    // are asked for the date alone.
    if (d.GLID == "KUV") {
      ref.wwDBDateTimePicker1->hide();
      ref.Label3->hide();
    } else {
      if (const auto batch = Param(d, "BATCH")) d.BatchNo = *batch;
      const QDate today = QDate::currentDate();
      // The date starts at the first of the run's month and moves by the day number less one. For
      // February 2023 on the 31st, the smaller of 31 and 28 is 28, and adding 27 days gives 28
      // February.
      QDate posting(d.CallerParams.Year, d.CallerParams.Month, 1);
      // A day the run's month lacks (the 31st of a 30-day month) becomes its last day.
      posting = posting.addDays(std::min(today.day(), posting.daysInMonth()) - 1);
      ref.wwDBDateTimePicker1->setDate(posting);
      for (QWidget* w : {static_cast<QWidget*>(ref.wwDBEditRef), static_cast<QWidget*>(ref.wwDBEditDesc),
                         static_cast<QWidget*>(ref.Label1), static_cast<QWidget*>(ref.Label2)})
        w->hide();
    }
    // The result is not read, so the run goes on however the window is closed. The upload writer
    // gets at the entries through the Reference pointer of the upload context.
    ref.ShowModal();
  }
  d.ArchivePath.clear();
  if (const auto arc = Param(d, "ARCPATH")) {
    d.ArchivePath = *arc;
    // Only spaces are cut, from both ends. A setting made up of spaces becomes empty and counts as
    // no archive path.
    const auto a = d.ArchivePath.find_first_not_of(' ');
    d.ArchivePath =
        a == std::string::npos ? "" : d.ArchivePath.substr(a, d.ArchivePath.find_last_not_of(' ') - a + 1);
  }
  // The fifth and sixth characters of the period go in front of the first four, so "202403" gives
  // PAYROLL032024.txt. A period shorter than four characters makes substr throw.
  d.TabFileName = "PAYROLL" + d.PeriodText.substr(4, 2) + d.PeriodText.substr(0, 4) + ".txt";
  if (!d.ArchivePath.empty()) {
    // Folder and file name are joined without a separator, so ARCPATH has to end in one.
    const std::string archive = sys::MapStoredPath(d.ArchivePath + d.TabFileName, d.Drives);
    if (d.GLID == "MELKORAS" && !std::filesystem::exists(archive)) {
      // The archive only tells whether the period went out before; the file goes to the outbound folder.
      if (const auto outbound = Param(d, "OUTBPATH")) d.OutboundPath = frame::AllTrim(*outbound);
      const std::string path = TabPayrollFilePath(d);
      // The user is asked about replacing the file first; only then come the balance question and
      // the writing. The message needs both to succeed.
      if (d.DataModule.MayReplaceExport("Information", path) && targets.WriteTabPayrollFile(d, path))
        ui::Messages().Inform("Information", "Export Completed\n" + path);
    } else {
      ui::Messages().Warn("Warning", "File Exist.");
    }
    // A run with an archive path ends here and does not reach the ordinary upload file.
    return;
  }
  if (!In(d.GLID, {"MUB", "QI", "BEK", "POJ", "VORT", "GRUVIT", "ZANTUL", "TUK", "DRUMON", "TOZ"}))
    targets.WriteUploadFile(d, ' ');
  if (In(d.GLID, {"GRENO", "PUVANE", "BOLTAR"})) targets.ShowExportProgram(d);
  frame::CloseProgressIfAny();
}

// Step 7 of layout KULMA: the accounting interface table that GLPARA PATH names (its folder and ".ADT"
// dropped), checked before anything is written. The writer empties and fills it in one step.
void OpenInterfaceTable(TQRJNDia& d) {
  // The table may still be open under the name of an earlier run, so it is closed before it gets a
  // new one.
  d.Table1.Close();
  d.BatchNo = Param(d, "BATCH").value_or("");
  d.InterfaceDate = Param(d, "DATE").value_or("");
  const std::string stored = frame::AllTrim(Param(d, "PATH").value_or(""));
  const std::string mapped = sys::MapStoredPath(stored, d.Drives);
  // A mapped path of /data/acct/GLTRAN.ADT gives GLTRAN. With no slash in it, find_last_of returns
  // npos, and adding one wraps to 0, so the whole text is taken.
  const std::string name = db::StripTableExtension(mapped.substr(mapped.find_last_of('/') + 1));
  const std::string not_found = "The interface table named by GLPARA PATH was not found: " + stored;
  if (name.empty()) throw std::runtime_error(not_found);
  d.Table1.SetTableName(name);
  try {
    d.Table1.Open();
  } catch (const db::Error&) {
    // The database error is replaced by a message that names the setting, which is what the user
    // can correct.
    throw std::runtime_error(not_found);
  }
  for (const char* column : {"type", "TRNNO", "TRN_DATE", "GLCODE", "LOCATION", "AMOUNT", "CLASS"}) {
    if (d.Table1.HasField(column)) continue;
    // The table is closed before the exception leaves, so a table that lacks a column is not left
    // open in the dialog.
    d.Table1.Close();
    throw std::runtime_error("The interface table named by GLPARA PATH has no column " + std::string(column) +
                             ": " + stored);
  }
}

}  // namespace

void LinkUploadContext(TQRJNDia& d) {
  // The context holds plain pointers into the dialog and owns none of these objects. It is filled
  // anew before each file, so that a form or setting changed since the last one is picked up.
  TUploadContext& c = d.Upload;
  c.State = &d;
  c.Connection = &d.DataModule.AdsConnection1;
  c.Journal = &d.wwTableGL;
  c.Reference = d.FormRef.get();
  c.Viewer = d.FormViewer.get();
  c.InterfaceTable = &d.Table1;
  c.ExportFolder = d.DataModule.ExportFolderSetting;
  c.ExportCompany = d.DataModule.ExportCompany();
}

const std::vector<RouteRule>& RunRoutes() {
  // This wrapper demands one exact mode, which GlidIn cannot express for previews: its flag can
  // only restrict a rule to exports.
  auto mode = [](bool exp, auto inner) {
    return [exp, inner](const RouteInput& in) { return in.Export == exp && inner(in); };
  };
  auto always = [](const RouteInput&) { return true; };
  // The first rule that applies wins, so the order is part of the logic. SKOLDA stands in rules 4
  // and 7, and an export takes rule 4. A CSV export for DULMAR goes to the export window by rule 2
  // before rule 6 is tried. The table is static because ChooseRoute returns references into it.
  static const std::vector<RouteRule> routes = {
      {1, "ExportFlag, Export", [](const RouteInput& in) { return in.ExportFlag && in.Export; },
       Route::kExportProgram, false},
      {2, "GLID DULMAR, Export", GlidIn({"DULMAR"}, true), Route::kExportProgram, false},
      {3, "GLID TUK, Export", GlidIn({"TUK"}, true), Route::kExportProgram, false},
      {4, "GLID MOSKARIN .. VASKO, Export",
       GlidIn({"MOSKARIN", "SKOLDA", "DRUMON", "TOZ", "OLUK", "TUK", "NEB", "PIM", "VASKO"}, true),
       Route::kExportProgram, false},
      {5, "GLID BREKUN, Export", GlidIn({"BREKUN"}, true), Route::kUploadFile, false},
      {6, "FileFormat CSV, Export", [](const RouteInput& in) { return in.FileFormat == "CSV" && in.Export; },
       Route::kUploadFile, false},
      {7, "GLID SKOLDA .. ZANTUL, mode 1",
       GlidIn({"SKOLDA", "PORTIVAN", "UROK", "POJ", "GRUVIT", "ILDRAV", "ZANTUL"}, true),
       Route::kExportProgram, true},
      {8, "GLID XXX, mode 1", GlidIn({"XXX"}, true), Route::kExportProgram, false},
      {9, "GLID VORT, mode 1", GlidIn({"VORT"}, true), Route::kVortRegroup, true},
      {10, "GLID VORT2, mode 2", mode(false, GlidIn({"VORT2"}, false)), Route::kVort2Journal, true},
      {11, "GLID VALDRU2, mode 2", mode(false, GlidIn({"VALDRU2"}, false)), Route::kValdru2Journal, true},
      {12, "GLID KY, mode 2", mode(false, GlidIn({"KY"}, false)), Route::kGLListing, true},
      {13, "PivotFlag", [](const RouteInput& in) { return in.PivotFlag; }, Route::kGLListing, true},
      {14, "journal template", [](const RouteInput& in) { return in.JournalTemplate; },
       Route::kTemplateJournal, true},
      {15, "otherwise", always, Route::kFinalStep, true},
  };
  return routes;
}

const RouteRule& ChooseRoute(const RouteInput& input) {
  for (const RouteRule& rule : RunRoutes())
    if (rule.Applies(input)) return rule;
  // The last rule accepts any input, so the loop always finds one; this return only gives the
  // function an end.
  return RunRoutes().back();
}

ExportStep ChooseExportStep(const std::string& glid) {
  // The groups do not overlap, so the order of these tests does not matter. An id in none of them
  // takes the plain file step.
  if (In(glid, {"MUB", "QI", "BEK"})) return ExportStep::kExportLibrary;
  if (In(glid, {"MIR", "PLUV"})) return ExportStep::kUploadHeaderDetail;
  if (In(glid, {"FEG", "BIJ", "KUV"})) return ExportStep::kReferenceThenFile;
  return ExportStep::kFile;
}

bool OpensExportProgram(const std::string& glid) {
  // ShowExportProgram opens the window for these ids even without ExportFlag. A new id here also
  // affects previews, because PreviewFinalStep calls that target unless the id is excluded there.
  return In(glid, {"MOSKARIN", "SELUKGL", "SELUK",  "XXX",    "VASKO",  "GRENO",    "PUVANE", "KAF",
                   "PORTIVAN", "UROK",    "KESTOL", "PERVA",  "GUMRA",  "KEB",      "TOLV",   "SKOLDA",
                   "VOZ",      "POJ",     "VORT",   "GRUVIT", "ILDRAV", "BOSKAVEN", "TUK",    "DRUMON",
                   "TOZ",      "OLUK",    "VORT2",  "BLOMA",  "BREKUN", "DULMAR"});
}

std::vector<std::string> ExactProgramArguments(const std::string& folder, const std::string& connect_path,
                                               const std::string& company, const std::string& user) {
  // The program comes first and its three arguments follow in a fixed order; RunExactProgram names
  // element 0 in its failure text.
  return {(std::filesystem::path(folder) / "EXACT.exe").string(), connect_path, company, user};
}

// ---- Default targets.

void TRunTargets::ShowExportProgram(TQRJNDia& d) {
  // Callers may ask for the window without knowing whether the layout has one, so the decision is
  // made here as well.
  if (!ExportProgramOpens(d)) return;
  glexport::TFormGLexcel2 form(d, d.DataModule);
  if (d.GLID == "BOLTAR") form.Edit1->setText("C:\\HEADCOUNT.TXT");
  // A missing REFD or JNDT leaves the form's own value in place.
  if (const auto refd = Param(d, "REFD")) form.RefDate = *refd;
  if (const auto jndt = Param(d, "JNDT")) form.JournalDate = *jndt;
  form.ClientCode = d.GLID;
  // COMID from the parameters takes precedence over the company id that the caller passed in.
  form.CompanyId = Param(d, "COMID").value_or(d.CallerParams.CompanyId);
  form.ReportTypeText = d.wwDBComboBox2->currentText().toStdString();
  form.Drives = d.Drives;
  // The buttons come back as soon as the window closes. RunButtons enables them again at the end
  // of the run, which changes nothing. The captured dialog outlives this local form.
  form.OnClose = [&d] { EnableRunButtons(d); };
  form.ShowModal();
}

void TRunTargets::WriteUploadFile(TQRJNDia& d, char mode) {
  // The context has to be linked first, since the writer receives nothing else but the mode.
  LinkUploadContext(d);
  gldialog::WriteUploadFile(d.Upload, mode);
}

std::string TabPayrollFilePath(const TQRJNDia& d) {
  // OutboundPath and TabFileName must be set before this is called. The caller uses the one result
  // for the replace question, the writing and the final message, so all three name the same file.
  return frame::ExportPath(d.OutboundPath + d.TabFileName, d.DataModule.ExportFolderSetting,
                           d.DataModule.ExportCompany(), d.Drives);
}

bool TRunTargets::WriteTabPayrollFile(TQRJNDia& d, const std::string& path) {
  // Reopened without the amount filter: the file has a line for every journal line.
  const bool filtered = std::exchange(d.wwTableGLFiltered, false);
  d.SetJournalQuery();
  d.wwTableGLFiltered = filtered;
  d.wwTableGL.Open();
  LinkUploadContext(d);
  gldialog::WriteTabPayrollFile(d.Upload, path);
  return true;
}

void TRunTargets::RunGLListing(TQRJNDia& d) {
  glexport::TFormGLPivot form(d, d.DataModule);
  form.Drives = d.Drives;
  // EXPFILE is preferred, and EXPORTFI is read only when it is missing. With neither, the user
  // gets a message and no listing is made.
  if (const auto file = Param(d, "EXPFILE")) {
    form.ExportGLListing(d.CompanyCode, *file);
  } else if (const auto other = Param(d, "EXPORTFI")) {
    form.ExportGLListing(d.CompanyCode, *other);
  } else {
    ui::Messages().Inform("Information", "unable to locate the Template setting!");
  }
}

void TRunTargets::CallExportLibrary(TQRJNDia& d) {
  // Tells the super-user that the library is about to be loaded.
  if (frame::IsConfiguredUser(frame::secret::kSuperUserId, d.CallerParams.UserId))
    ui::Messages().Inform("Information", "TEST PO8VAK");
  glexport::CallPOVAK8(d.CallerParams, d.DataModule.AdsConnection1.ConnectPath(), d.CompanyCode);
}

void TRunTargets::RunExactProgram(TQRJNDia& d) {
  // From the configured folder, never the working one; an export that did not happen is said.
  const std::vector<std::string> argv =
      ExactProgramArguments(frame::ProgramFolder(d.DataModule.ProgramFolderSetting),
                            d.DataModule.AdsConnection1.ConnectPath(), d.CompanyCode, d.CallerParams.UserId);
  const sys::ProgramResult result = sys::RunProgramAndWait(argv, sys::ProgramInput{});
  // Only exit code 0 counts as success; anything else becomes an exception that names the program.
  if (result.ExitCode == 0) return;
  throw std::runtime_error(sys::ProgramFailure("export program", argv[0], result) +
                           (result.ExitCode ? "." : ": " + result.ErrorText + "."));
}

void TRunTargets::ProcessAccrualGL(TQRJNDia& d, const std::string& pay_code) {
  TFormGLENTRY form(d.DataModule);
  form.CompanyCode = d.CompanyCode;
  form.ProcessAccrualGL(pay_code);
}

void TRunTargets::CheckClaimTally(TQRJNDia& d) { d.DataGL1->CheckClaimTally(); }

BuildResult RunEngineBuild(TQRJNDia& d) {
  using Engine = glengine::TDataGL1::BuildOutcome;
  glengine::TDataGL1& data = *d.DataGL1;
  // The record of the last build is cleared first, or a build that throws early could be reported
  // with the message of the run before.
  data.LastBuild = {};
  glengine::JournalNature journal = glengine::JournalNature::kMoney;
  try {
    journal = glengine::NatureOf(glengine::RunChosenBuild(data).Kind);
  } catch (const std::exception& e) {
    // The message the engine recorded is preferred; the exception text serves only when there is
    // none.
    return {BuildOutcome::kFailed, data.LastBuild.Message.empty() ? e.what() : data.LastBuild.Message};
  }
  switch (data.LastBuild.Outcome) {
    case Engine::kFailed:
      return {BuildOutcome::kFailed, data.LastBuild.Message};
    case Engine::kCancelled:
      return {BuildOutcome::kCancelled, {}};
    case Engine::kUnmappedStop:
      return {BuildOutcome::kUnmappedStop, {}};
    case Engine::kNone:
    case Engine::kDone:
      break;
  }
  // The dialog's own flags are tested after the engine's outcome, because a stop or an unmapped
  // item may be noted there while the engine reports no special end.
  if (d.QuitFlag != 0) return {BuildOutcome::kCancelled, {}};
  // The nature of the journal goes along here too, since the run still reads the balance after an
  // unmapped stop.
  if (d.UnmappedStop == 1) return {BuildOutcome::kUnmappedStop, {}, journal};
  return {BuildOutcome::kDone, {}, journal, data.LastBuild.Problems};
}

void RunJournal(TQRJNDia& d, bool export_pressed) {
  TRunTargets default_targets;
  // Targets set on the dialog replace the default ones. The default object is declared first, so
  // it is still alive when the wrapper that refers to it is destroyed.
  BalancedTargets targets(d.Targets ? *d.Targets : default_targets);
  // Both figures are reset at once, so a run that ends early does not leave those of the previous
  // run behind.
  d.LastBalance = {};
  d.LastProblems = 0;
  const RunInProgress in_progress(d);
  // Locals are destroyed in reverse order: the progress window goes first, then the run buttons
  // come back, and last the dialog can be closed again.
  RunButtons buttons(d);
  // No step of the run, however it ends, leaves its progress window up.
  frame::ProgressScope progress;
  // 1.
  d.JournalSource = "GPY";
  d.wwTableGL.Close();
  d.wwTableGL.Clear();
  d.RunButtonTag = export_pressed ? glengine::kRunButtonExport : glengine::kRunButtonPreview;
  SetRunJournalQuery(d);
  d.ExRateFlag = false;
  // 2.
  if (d.CompanyCode == "KESTOL" && export_pressed) {
    PrintHeadcountReport(d);
    return;
  }
  // 3.
  buttons.Disable();
  // A stop left over from an earlier run would otherwise make RunEngineBuild report this build as
  // cancelled.
  d.QuitFlag = 0;
  if (d.CompanyCode == "PERVA") d.DataModule.GLTypeMode = false;
  // 4. (raises " GLID not found !" when the ID row is missing)
  d.ReadControls();
  glengine::PrepareBuild(d, *d.DataGL1, d.RunButtonTag);
  d.IsoCurrency = Param(d, "ISOCUR").value_or("");
  bool journal_template = false;
  // 5.
  if (const auto file = d.TemplateFile("FILE")) {
    // A preview reports a missing template file. An export looks for it silently, and for the
    // companies listed here not at all, so that their export is not turned into a printed journal
    // by the template rule.
    if (!export_pressed) {
      if (std::filesystem::exists(*file)) {
        report::LoadTemplate(d.ppReportJournal, *file, d.ReportHandlers);
        journal_template = true;
      } else {
        ui::Messages().Inform("Information", "System unable to locate Template File : " + *file);
      }
    } else if (!In(d.CompanyCode, {"DAVRI1", "DAVRI2", "VALDRU2", "KIRO", "BRUNALKO", "VORT2", "GANDERO",
                                   "TORVELI", "JIB", "TOLMAR", "BOLTAR"})) {
      journal_template = LoadTemplateIfExists(d.ppReportJournal, file, d);
    }
    // The template may have been loaded by now, but with this flag off rule 14 does not apply and
    // KALDORA goes on to the final step.
    if (d.CompanyCode == "KALDORA") journal_template = false;
  }
  // 6.
  if (d.GLID == "KUNDA") {
    // This replaces the query of step 1 in both datasets, so that KUNDA gets its lines in LINE
    // order.
    for (db::Query* q : {&d.wwTableGL, &d.wwQueryGL}) {
      SetUserQuery(*q, "select * from glcost WHERE USERID=:USERID ORDER BY LINE", d.CallerParams.UserId);
      q->Open();
    }
  }
  // 7.
  if (d.GLID == "KULMA") OpenInterfaceTable(d);
  // 8. The build block: a failure is shown, and a build that did not finish ends the run here.
  BuildResult built;
  try {
    built = d.BuildJournal(d);
    // The build replaces the user's lines, so the accrual lines are added to a finished build.
    if (built.Outcome == BuildOutcome::kDone && d.UnmappedStop != 1 && d.CheckBoxAccrual->isChecked()) {
      if (const auto pay_code = Param(d, "PAYCODE")) {
        targets.ProcessAccrualGL(d, *pay_code);
      } else {
        ui::Messages().Inform("Information", "Unable to locate Paycode!");
      }
    }
  } catch (const std::exception& e) {
    // The accrual step is inside this block as well, so its failure counts as a failed build and
    // nothing is printed or exported.
    built = {BuildOutcome::kFailed, e.what()};
  }
  if (built.Outcome == BuildOutcome::kFailed) {
    // The progress window is taken down first, so that it is not still up while the error message
    // waits for the user.
    frame::CloseProgressIfAny();
    ui::Messages().Error("Error", built.Message);
    return;
  }
  if (built.Outcome == BuildOutcome::kCancelled) return;
  // 8.4 - 8.10, still inside the build block: an error is shown, the rest of the block is skipped and
  // the run goes on with the trial route.
  const bool unmapped = built.Outcome == BuildOutcome::kUnmappedStop || d.UnmappedStop == 1;
  const JournalQueryInput in = QueryInput(d);
  // The balance rule, before anything is shown or written. The trial check is the tool that looks for a
  // difference, and a run with unmapped items stops at their error report.
  if (!d.CheckBoxTrial->isChecked()) {
    db::Connection& connection = d.DataModule.AdsConnection1;
    // The figures are read from the table after the accrual lines were added, so those lines are
    // part of the balance.
    d.LastBalance = glengine::ReadJournalBalance(connection, d.CallerParams.UserId, built.Journal);
    // Problems stand for payroll money left out, which has no meaning for a statistical journal,
    // so it counts none.
    d.LastProblems = built.Journal == glengine::JournalNature::kStatistical ? 0 : built.Problems;
    targets.SetBalance(d.LastBalance, d.LastProblems);
    // Take a money journal with debits of 1,000 and credits of 900. A preview warns, lists the
    // causes and goes on. An export lists the causes and asks; No ends the run, and Yes is
    // remembered, so the targets do not ask again.
    if (!d.LastBalance.Balanced() && !unmapped) {
      if (!export_pressed) ui::Messages().Warn("Warning", glengine::UnbalancedText(d.LastBalance));
      glengine::ShowUnbalancedCauses(connection, d.CallerParams.UserId, d.LastBalance);
      if (export_pressed && !targets.MayExport()) return;
    } else if (d.LastProblems > 0 && !unmapped) {
      // The build has shown the error listing that names each amount.
      if (!export_pressed) ui::Messages().Warn("Warning", glengine::ProblemsHeldText(d.LastProblems));
      if (export_pressed && !targets.MayExport()) return;
    }
  }
  try {
    // 8.4
    const bool subtotal = d.CheckBoxSubtotal->isChecked();
    d.ppReport1.GroupFooter(0).Visible = subtotal;
    // An empty break field goes with the hidden footer, so the lines are not split by cost centre
    // when no subtotals are wanted.
    d.ppReport1.GroupAt(0).BreakField = subtotal ? "COST_CENTRE" : "";
    // 8.5, 8.6
    if (export_pressed && d.CompanyCode == "DAVRI2") {
      // For this company the external program is the whole export, so the run returns whether or
      // not there was data.
      if (!NoGLData(d)) targets.RunExactProgram(d);
      return;
    }
    if (export_pressed && In(d.CompanyCode, {"DROMIK", "QI"})) {
      if (!NoGLData(d)) targets.CallExportLibrary(d);
      return;
    }
    // 8.7
    auto both = [&d, &in](void (*set)(db::Query&, const JournalQueryInput&)) {
      set(d.wwTableGL, in);
      set(d.wwQueryGL, in);
      // The builders close the query they set, so both datasets have to be opened again.
      d.wwTableGL.Open();
      d.wwQueryGL.Open();
    };
    if (d.CompanyCode == "LUSTAVENO") both(SetAccountSummaryQuery);
    if (In(d.CompanyCode, {"KY", "KAF"})) both(SetAnalysisSummaryQuery);
    if (In(d.CompanyCode, {"JOV2", "JOV"})) both(SetEmployeeLineQuery);
    // 8.8, 8.9
    if (glengine::WantsCpfJournalFiles(d)) glengine::WriteCpfJournalFiles(*d.DataGL1);
    // The claim tally belongs to the trial check and comes before its report in step 9.
    if (d.CheckBoxTrial->isChecked()) targets.CheckClaimTally(d);
    // 8.10
    if (unmapped) PrintErrorReport(d);
  } catch (const std::exception& e) {
    ui::Messages().Error("Error", e.what());
  }
  // 9. The trial route takes the lines whether or not items were unmapped.
  if (d.CheckBoxTrial->isChecked()) {
    PrintTrialCheck(d);
    return;
  }
  // 10.
  if (unmapped) {
    // The buttons come back before the export window may open. VOZ is the one layout that can
    // still export with unmapped items, and the targets wrapper still asks if the journal is
    // unbalanced or incomplete.
    buttons.Enable();
    if (d.GLID == "VOZ" && !NoGLData(d)) targets.ShowExportProgram(d);
    return;
  }
  // 11.
  if (NoGLData(d)) return;
  // SUM over no rows gives null, but NoGLData has just made sure that there is at least one line.
  // The query is borrowed for the totals and closed afterwards, and the chosen route sets its own
  // SQL.
  SetTotalsQuery(d.wwQueryGL, d.CallerParams.UserId);
  d.wwQueryGL.Open();
  d.TotalDebit = sys::Currency::FromDouble(d.wwQueryGL.FieldByName("DEBIT").AsFloat());
  d.TotalCredit = sys::Currency::FromDouble(d.wwQueryGL.FieldByName("CREDIT").AsFloat());
  d.wwQueryGL.Close();
  // 12.
  const RouteInput route_in{export_pressed, d.GLID,      d.FileFormat,
                            d.ExportFlag,   d.PivotFlag, journal_template};
  const RouteRule& rule = ChooseRoute(route_in);
  // The number is kept on the dialog, so the rule taken can be read after the run.
  d.LastRoute = rule.Number;
  switch (rule.Target) {
    case Route::kExportProgram:
      targets.ShowExportProgram(d);
      return;
    case Route::kUploadFile:
      targets.WriteUploadFile(d, ' ');
      return;
    case Route::kVortRegroup:
      // The lines are regrouped in the table first, so that the export window works on the summed
      // ones.
      RegroupVort(d);
      targets.ShowExportProgram(d);
      return;
    case Route::kVort2Journal:
    case Route::kValdru2Journal: {
      // Only VORT2 with a report type other than the first reads GLCOST2; VALDRU2 stays with
      // GLCOST. The empty order passed below makes OpenUserQuery use the order value.
      const bool second = rule.Target == Route::kVort2Journal && d.wwDBComboBox2->ItemIndex() != 0;
      OpenUserQuery(d.wwTableGL, second ? "GLCOST2" : "GLCOST", "", in);
      OpenUserQuery(d.wwQueryGL, second ? "GLCOST2" : "GLCOST", "", in);
      if (second) {
        targets.ShowExportProgram(d);
      } else {
        // When the file is missing, the journal is printed with the layout the report already has.
        LoadTemplateIfExists(d.ppReportJournal, d.TemplateFile("FILE"), d);
        PrintJournal(d, d.ppReportJournal, "ppReportJournal");
      }
      return;
    }
    case Route::kTemplateJournal:
      TemplateJournal(d, targets);
      return;
    case Route::kGLListing:
      targets.RunGLListing(d);
      // The listing does not end the run: this break leads to the final step below, while the
      // routes that return are complete in themselves.
      break;
    case Route::kFinalStep:
      break;
  }
  // The final route and the GL listing meet here. Since the PivotFlag rule applies in both modes,
  // the button decides which final step follows.
  if (export_pressed) {
    ExportFinalStep(d, targets);
  } else {
    PreviewFinalStep(d, targets);
  }
}

}  // namespace gldialog
