// TFormExport: the journal-export window that posts the user's journal into accounting-system tables.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "frame/caller_params.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/odbc/connection.h"
#include "platform/sys/currency.h"
#include "platform/sys/date.h"
#include "platform/ui/progress.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace odbc {
class TableRecord;
}

namespace glexport {

// One row of a client's field layout (GLTBLSPEC), as stored.
struct LayoutRow {
  std::string RECTYPE;
  std::string FIELDNAME;
  std::string FORMULACODE;
  std::string DESCR;
};

// An accounting-system connection: the ODBC connection string that stands for the original alias or
// ADO setting, and the live ODBC connection.
struct TargetConnection {
  std::string ConnectionString;
  odbc::Connection Connection;
};

// Asks a person for a login after the configured one was refused; nullopt when cancelled.
using LoginPromptFn =
    std::function<std::optional<odbc::Login>(const std::string& target, const odbc::Login& tried)>;

// The standard login prompt: a modal window through the window service (the scripted form cancels).
std::optional<odbc::Login> ShowLoginPrompt(const std::string& target, const odbc::Login& tried);

class TFormExport : public QDialog {
 public:
  // make_progress: the progress window the export makes for itself; empty: the Qt TFormMsg.
  explicit TFormExport(QWidget* parent = nullptr,
                       std::function<std::unique_ptr<ui::Progress>()> make_progress = {});
  ~TFormExport() override;

  // Handlers.
  void FormCreate();
  void FormDestroy();
  // Runs the export on the window's current values (the dispatch by client code).
  void Button1Click();

  // Writers of the three target families and the evaluator of layout rows.
  void ExportBDE();
  void ExportTempJournal();
  void ExportGLInterface();
  std::string FormulaValue(const LayoutRow& row);
  // Applies the cached line records of the transactional target: commits the open transaction; a
  // failed commit is rolled back and raised.
  void CommitLines();

  // The run to export: the caller's record, the payroll database and the client code. Both creators
  // give it: the entry from its arguments, the launcher the values its GL dialog ran with.
  void SetRun(const frame::TCallerParams& params, const std::string& connect_path,
              const std::string& client_code);
  // Opens the user's journal lines afresh (closed, parameter set, opened).
  void OpenJournal();
  // The client's layout rows of one record kind, in stored order.
  std::vector<LayoutRow> ReadLayout(const std::string& rectype);

  // Payroll database (the window's own connection) and its datasets.
  db::Connection AdsConnection1;
  db::Query AdsTableGL;
  db::Table AdsTableGLPara;
  db::Query AdsQueryGLSPEC;
  db::Table wwTableCst;

  // Accounting-system connections: Database1 stands for the Oracle alias, ADOConnection1 for the ADO
  // targets. Database1's connection string names the alias as an ODBC data source.
  TargetConnection Database1;
  TargetConnection ADOConnection1;
  // The login prompt of the second connection attempt (tests replace it).
  LoginPromptFn LoginPrompt = ShowLoginPrompt;

  QPushButton* Button1;
  QLabel* lblRun;  // company, period and user of the run the button exports
  QPlainTextEdit* Memo1;
  QLineEdit* Edit1;

  // The caller's run parameters (only UserId and Period are read).
  frame::TCallerParams CallerParams;

  // Run values.
  std::string ClientCode;
  std::string PeriodText;
  sys::Date PeriodEnd;
  std::string JournalText;
  std::string PayDesc;
  std::string BatchText;
  uint16_t LineNo = 0;
  uint16_t LineTotal = 0;
  int32_t TotalRecords = 0;
  int32_t SinceCommit = 0;
  sys::Currency CreditTotal;
  sys::Currency DebitTotal;

 private:
  enum class Writer { kBDE, kTempJournal, kGLInterface };
  struct Target;

  // False when the user has no journal line: nothing is exported.
  bool Prologue(Writer writer);
  void RaiseBatchCounter();
  // Puts back the counter this export raised, unless another export has raised it since.
  void RestoreBatchCounter();
  std::optional<std::string> GLParaValue(const std::string& key);
  // Connects with the login given; when refused, asks for a login once and tries again.
  void ConnectWithPrompt(TargetConnection& target, const std::string& connection_string,
                         const odbc::Login& login, const std::string& what);
  void PrepareBDE(Target& target);
  void WriteHeader(Target& target);
  void RunLines(Writer writer, Target& target);
  // Takes this export's rows out of the target after a failure or cancel; false when some may remain.
  bool UndoExport(Target& target);
  void FillLineField(Writer writer, odbc::TableRecord& record, const LayoutRow& row);
  void CompleteLine(Writer writer, odbc::TableRecord& record);

  // Journal-line values for the evaluator; empty when the journal has no line.
  std::string LineText(const std::string& field);
  sys::Currency LineAmount();
  bool CreditLine();

  // The counter's text before this export raised it; cleared once the export completed.
  std::optional<std::string> batch_before_;
  std::function<std::unique_ptr<ui::Progress>()> make_progress_;
  std::unique_ptr<ui::Progress> progress_;
  ui::Progress* previous_progress_ = nullptr;
};

// Whether the window has an accounting system to post a client code's journal to: QI and DROMIK with
// writers of their own, MUB and BEK through the BDE writer (exact, case-sensitive codes). For any other
// code "Export Journal" could only fail, so the launcher does not open the window.
bool HasAccountingTarget(const std::string& client_code);

// What a run of the entry needs besides the arguments.
struct ExportOptions {
  // The export window's progress window; empty: the Qt TFormMsg.
  std::function<std::unique_ptr<ui::Progress>()> MakeProgress;
  // Runs on the window before the dispatch (tests point targets at their databases).
  std::function<void(TFormExport&)> BeforeExport;
};

// The journal export of the host's entry: creates the window, copies the run parameters, opens the
// user's journal lines, shows the super-user's diagnostic message and dispatches by client code. Every
// failure is caught and shown as "Process Function : " followed by its message; nothing is raised.
// A call while another export runs is refused with that message.
void RunJournalExport(const frame::TCallerParams& params, const std::string& connect_path,
                      const std::string& client_code, const ExportOptions& options = {});

// The prefix of every failure the export shows.
inline constexpr const char* kProcessFunction = "Process Function : ";

// The batch text: the counter read as a number, raised by one, whole digits right-justified in 12
// characters (a longer text keeps its first 12). Raises sys::ConvertError for a text that is no number.
std::string NextBatchText(const std::string& parameter);

// The password of a connection setting in the stored ADO form ("Password=" or "PWD="), when any.
std::optional<std::string> AdoSettingPassword(std::string_view ado);

}  // namespace glexport
