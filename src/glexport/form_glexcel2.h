// TFormGLexcel2: the "Export Program" window that writes a finished GL run's journal as the client's file.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDialog>

#include "frame/data_module.h"
#include "glengine/core/run_state.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/sys/date.h"
#include "platform/sys/paths.h"
#include "platform/workbook/workbook.h"

class QComboBox;
class QDateTimeEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sys {
class AtomicFile;
}

namespace glexport {

class TForm3;

// One OUTGL_D row of a workbook layout block.
struct LayoutCell {
  std::string Layout;
  std::string FieldType;
  std::string Cell;
  std::string StoredCell;  // CELL as stored, leading blanks kept
  std::string FormulaCode;
  std::string Value;
  std::string Desc;
  std::string Format;
};

class TFormGLexcel2 : public QDialog {
 public:
  // One entry of the "Generate File" dispatch, tested in order; the first whose id equals ClientCode
  // runs. The template entry matches any layout whose own STDEXCEL parameter is "YES".
  struct Route {
    std::string Id;
    std::string Routine;     // name of what runs, for messages and tests
    std::string Completion;  // shown after the routine returns; empty: the routine shows its own
    std::function<void(TFormGLexcel2&)> Run;
    bool TemplateRule = false;
  };
  static const std::vector<Route>& Routes();

  // state: the dialog's run record (read; its ExportJournal points at this window's journal query
  // while the window exists). data_module: the shared data module (connection, run user).
  TFormGLexcel2(glengine::TGLRunState& state, frame::TDataModule1& data_module, QWidget* parent = nullptr);
  ~TFormGLexcel2() override;

  // Shows the window modally through the window service; the scripted form presses "Generate File"
  // and closes.
  int ShowModal();

  // Handlers.
  void FormCreate();
  void FormDestroy();
  void FormShow();
  void FormClose();
  // "Generate File": deletes the output files, runs the layout's routine. A failure shows its
  // message, closes the progress window and removes what the press wrote.
  void Button1Click();
  void SpeedButton1Click();
  void SpeedButton2Click();

  // The route "Generate File" takes for the current ClientCode.
  const Route& ChooseRoute();

  // Table-driven workbook layouts (native writer).
  void WriteHeaderBlock(const std::string& block, uint16_t row);
  void WriteDetailRows(uint16_t sheet, const std::string& block, const std::string& sql, uint16_t start_row);
  void WriteDetailTitles();
  void WriteTemplateWorkbook(const std::string& template_key, const std::string& file_name);
  void WriteHeaderWorkbook(const std::string& template_key, const std::string& file_name);
  void WriteLineWorkbook(const std::string& file_name);
  void WriteFourHeaderWorkbook();
  void WriteTitledWorkbook(const std::string& file_name);
  // Layouts written as a user types into cells, and the default layout.
  void ExportAutomationWorkbook(const std::string& layout);
  void ExportSecondAutomationWorkbook();
  void WriteDefaultWorkbook();
  // Fixed-column workbooks: journal headers and details, the employee journal of the second journal,
  // the GL report and the time cards.
  void DOSELUKGL();
  void DOEMPJOURNAL();
  void DOOLUK();
  void DOSELUK();
  // Layout-driven journal import workbooks (import_workbooks.cpp): the detail rows come from the
  // layout's D rows and formula codes; DODULMAR has fixed columns.
  void DODULMAR();
  void DOMOSKARIN();
  void DOVASKO();
  void DOPIM();
  void DONEB();
  void DOPOJ();
  void DOVORT();
  // Journal sheets on the automation-route workbook (journal_sheets.cpp): the journal upload template
  // (TOLV), the document upload sheet (VOZ) and the layout worksheet with company parameter cells and
  // totals (GRUVIT).
  void DOJOURNALTEMPLATE();
  void DODOCUMENTUPLOAD();
  void DOGRUVIT();

  // Client text files (Windows-1252, CR LF): the fixed-width head count per cost centre (BOLTAR), one
  // pipe-separated file per cost-centre description (ILDRAV), the comma-separated journals of TOZ and
  // DRUMON (then encrypted and signed by the OpenPGP program of PGPSETUP) and the tab-separated one of TUK.
  void WriteHeadcountFile();
  void DOILDRAV();
  void DOTOZ();
  void DODRUMON();
  void DOTUK();

  // Summaries by cost centre (summary_workbooks.cpp). Journal reports of the second journal, saved
  // under file_name.
  void DOPUVANE(const std::string& file_name);
  void DOGRENO(const std::string& file_name);
  // Salary summaries on the automation-route workbook, saved under the first file name and opened.
  void DOKY();
  void DOKAF();
  // DOKAF's steps: the line columns of one side of a department into GLCOST2.HEADER, then its sheet.
  void AssignLineColumns(char side, const std::string& department);
  void WriteDepartmentSheet(const std::string& department);
  // Monthly salary summary and its head-count block (rows 3 to 5 + number of MAP categories).
  void DOKESTOL();
  void WriteHeadCountMatrix();
  // Four-sheet payroll summary and its contributions sheet.
  void DOKEB();
  void WriteCpfContributionSheet();
  // Before-open handlers of DOKEB's deduction, pay and community-fund queries: table passwords on
  // free tables.
  void AdsQueryALLWBeforeOpen(db::Query& query);
  void AdsQueryBankBeforeOpen(db::Query& query);
  void AdsQueryAWBeforeOpen(db::Query& query);

  // Layout XXX: the columns of one table chosen and titled in a group of the Excel column map
  // (COLUMN_TO_XLS_MAP_SETUP), on one sheet of a workbook in the program's folder, opened at once.
  // "Excel group mapping not found!" when the group has no titles. Gives the path written.
  std::string GenerateExcelReport(const std::string& group, const std::string& sheet,
                                  const std::string& file_name);
  // AdsQuerySupport as the titles of the group's first table (one row, from the table's first record;
  // the titles bound values); false when the group has none or the query failed.
  bool MapHeaderQuery(const std::string& group);
  // AdsQuerySupport as the group's columns (quoted identifiers) of every row of its table; closed when
  // the database rejected it.
  void MapDataQuery(const std::string& group);
  // The rows of one block (letter + "10" to letter + "99") of a layout, in FIELDTYPE order.
  std::vector<LayoutCell> ReadBlock(const std::string& layout, const std::string& block);
  // Every row of a layout, of any FIELDTYPE, in FIELDTYPE order.
  std::vector<LayoutCell> ReadLayout(const std::string& layout);
  // Stops with an error naming the row (layout, FIELDTYPE) when a row's CELL is not a column of a
  // sheet (letters A to IV): called on a block of column cells before anything is written.
  static void CheckColumnCells(const std::vector<LayoutCell>& cells);

  // Public fields written by the General Ledger Dialog before the window is shown.
  std::string ClientCode;
  std::string CompanyId;
  std::string RefDate;
  std::string JournalDate;
  std::string GroupCode;
  // Text of the dialog's report-type list (the TITLE cell of header blocks).
  std::string ReportTypeText;
  // Maps the Windows paths of file names and templates to this machine.
  sys::DriveMap Drives;
  // Run when the window closes: the dialog re-enables its Export and Preview buttons.
  std::function<void()> OnClose;
  // Folder and file of the client's chart-of-accounts workbook that EXCEL formula cells look up;
  // the layout's GLPARA key COAFILE (see docs/export-program.md).
  std::string ChartOfAccountsFile();

  // Controls.
  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* SpeedButton1;
  QLineEdit* DirectoryEdit1;
  QLabel* Label2;
  QLineEdit* EditName;
  QPushButton* SpeedButton2;
  QLabel* lblPayDate;
  QDateTimeEdit* wwDBDtpPayDate;
  QComboBox* cbb1;
  QPushButton* Button1;
  QPushButton* BitBtn1;

  // Datasets on the shared connection.
  db::Query AdsQueryGL;
  db::Query AdsQueryEmp;
  db::Table AdsTableGLPARA;
  db::Table AdsTableOUTGL;
  db::Table AdsTableCode;
  db::Table AdsTableGLcode;
  db::Table AdsTableMisc;
  db::Query AdsQuerySupport;  // the column-map workbook's queries

  // Today, for the date cells that need it; tests pin it.
  sys::Date Today = sys::Date::Today();
  bool Closed() const { return closed_; }

 protected:
  // Enter presses the button that has the focus and nothing else: the window has no default button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // GLPARA of the company (the dialog's table) and of the layout (this window's table).
  std::optional<std::string> CompanyParam(std::string_view key);
  std::optional<std::string> LayoutParam(std::string_view key);
  std::string CompanyParamText(std::string_view key) { return CompanyParam(key).value_or(std::string()); }
  // The path a file name of the window is written to (see frame::ExportPath).
  std::string OutputPath(const std::string& stored) const;
  // The path of a template the window reads: like OutputPath, but a name resolved in the export folder
  // stays in the shared folder, where templates were kept before each company had a folder.
  std::string TemplatePath(const std::string& stored) const;
  // Where a Save As for the file name starts: its own path when its folder exists here, else the
  // export folder with its name.
  std::string SaveAsProposal(const std::string& stored) const;
  void OpenJournal(const std::string& sql);
  // The run user's journal by GL code, and the layout's D rows read and checked; stored_cells: a row's
  // cell reference is its CELL as stored.
  std::vector<LayoutCell> OpenLayoutJournal(bool stored_cells = false);
  // A layout row whose formula code is also a GLPARA key of the company becomes a constant: the
  // apostrophe and that parameter, on every line.
  void TakeCompanyOverrides(std::vector<LayoutCell>& layout);
  std::vector<LayoutCell> ReadLayoutRange(const std::string& layout, const std::vector<db::Value>& first,
                                          const std::vector<db::Value>& last);
  // Saves the current workbook under the file name (the old file removed first, a failed save's
  // remains too): as Unicode CSV when csv_by_name and the name holds ".CSV", else as .xls. Gives the
  // full path written; a blank name (warned by SaveWorkbook) or a cancelled press ends the routine with
  // NothingSaved.
  std::string SaveByName(const std::string& file_name, bool csv_by_name);
  // "File successfully generated in " and the full path of the file name.
  void ShowCompleted(const std::string& file_name);
  // SaveByName as .xls, then the workbook released, the progress window closed and ShowCompleted.
  void SaveAndReport(const std::string& file_name);
  // Whether the file at path may be written: a file of an earlier press or run is replaced only on the
  // user's Yes (TDataModule1::MayReplaceExport).
  bool MayReplace(const std::string& path) const;
  // text followed by the full path of every file this press wrote, one a line.
  std::string WithWrittenPaths(const std::string& text) const;
  // Ends a routine whose file was not written; the reason has been shown already.
  struct NothingSaved : std::exception {};
  // StepProgress that remembers a cancel: a cancelled press saves nothing (SaveByName) and says nothing.
  bool Step();
  void CloseWindow();
  // After a routine ended without its file: drops the workbook and closes the progress window.
  void Discard();
  std::string UserId() const;
  sys::Date MonthEnd() const;
  sys::Date MonthStart() const;
  std::string HeaderValue(const LayoutCell& cell);
  void WriteDetailCell(workbook::Sheet& sheet, const LayoutCell& cell, int row, uint16_t& counter);
  std::string AutomationHeaderValue(const LayoutCell& cell, bool& write);
  std::string AutomationDetailValue(const LayoutCell& cell, uint16_t counter, bool& write);
  std::string DefaultDetailValue(const LayoutCell& cell, bool& write);
  void ConnectAutomation();
  void DisconnectAutomation();
  void SetTyped(workbook::Sheet& sheet, const std::string& cell, const std::string& value);
  // The first sheet of a fresh automation workbook (four empty sheets, no template).
  workbook::Sheet& StartAutomationSheet();
  // Types a cell, its number format (empty: none) and bold set first.
  void PutTyped(workbook::Sheet& sheet, const std::string& ref, const std::string& text,
                std::string_view format = {}, bool bold = false);
  // A cell setter of the layout detail rows that types into the sheet.
  std::function<void(const std::string& ref, const db::Value& value, std::string_view format)> TypedSetter(
      workbook::Sheet& sheet);
  // The first sheet activated, the workbook saved under the file name as .xls and let go.
  void SaveAutomationSheet(const std::string& file_name);
  // The path a text file of the window goes to; a blank name is told ("File path cannot blank") and
  // ends the routine with NothingSaved.
  std::string TextFilePath(const std::string& stored);
  // Puts a complete text file in place and counts it as written, unless the user cancelled (then
  // NothingSaved, and the file is never seen); the progress window is closed.
  void CommitTextFile(sys::AtomicFile& file);
  // A journal file of separated fields: the titles, then one record (fields() on the current line of
  // AdsQueryGL) per line of each query in turn, under the progress window.
  void WriteJournalRecords(const std::string& path, const std::vector<std::string>& queries,
                           const std::vector<std::string>& titles, char separator,
                           const std::function<std::vector<std::string>()>& fields);
  // The company's BATCHNO counter taken (read and raised at once); 0 without the row.
  int64_t TakeBatchNumber();
  // DRUMON's encryption step: the OpenPGP program of the first PGPSETUP row encrypts the journal for
  // the client's key and signs it; a failure raises the program's error text.
  void EncryptJournal(const std::string& journal_path);

  glengine::TGLRunState& state_;
  frame::TDataModule1& data_module_;
  std::unique_ptr<TForm3> form3_;
  std::string automation_template_;
  bool automation_connected_ = false;
  // The user cancelled in the progress window during this press.
  bool cancelled_ = false;
  bool closed_ = false;
  // Full paths of the files written since "Generate File" was pressed.
  std::vector<std::string> written_;
  bool shown_ = false;
  // What the summary routines' steps share: the last column given, the row being written, and the
  // cost-centre columns of the block being written (code -> letters).
  std::string summary_column_;
  int summary_row_ = 0;
  std::map<std::string, std::string> summary_columns_;
  std::string SalarySummaryTitle() const;
  // The employee condition of DOKEB's sheets 2 to 4: the run user's employees and the caller's filter.
  std::string KebEmployees() const;
};

// The one instance while the window exists.
inline TFormGLexcel2* FormGLexcel2 = nullptr;

}  // namespace glexport
