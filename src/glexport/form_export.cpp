// The journal-export window: its own connections, the user's journal lines, the entry and the dispatch.
#include "glexport/form_export.h"

#include <atomic>
#include <exception>
#include <string_view>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/progress.h"
#include "frame/secrets.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "platform/odbc/error.h"
#include "platform/sys/format.h"
#include "platform/ui/form_msg.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"

namespace glexport {
namespace {

// Only one export at a time: the window and the run parameters are single instances, and the progress
// window lets the caller act while an export runs.
std::atomic<bool> g_running{false};

constexpr const char* kInformation = "Information";
constexpr const char* kError = "Error";

}  // namespace

// All four datasets are built on AdsConnection1, which the class declares ahead of them, so it is
// constructed first and destroyed last. The body only prepares widgets, SQL and index order; no
// dataset is opened here.
TFormExport::TFormExport(QWidget* parent, std::function<std::unique_ptr<ui::Progress>()> make_progress)
    : QDialog(parent),
      AdsTableGL(AdsConnection1),
      AdsTableGLPara(AdsConnection1, "GLPARA"),
      AdsQueryGLSPEC(AdsConnection1),
      wwTableCst(AdsConnection1, "CTRSETUP.adt"),
      make_progress_(std::move(make_progress)) {
  setObjectName("FormExport");
  setWindowTitle("FormExport  VER 9.07");
  auto* layout = new QVBoxLayout(this);
  lblRun = new QLabel(this);
  layout->addWidget(lblRun);
  Button1 = new QPushButton("Export Journal", this);
  Memo1 = new QPlainTextEdit(this);
  Edit1 = new QLineEdit(this);
  Edit1->setVisible(false);
  layout->addWidget(Button1);
  layout->addWidget(Memo1);
  layout->addWidget(Edit1);
  // An exception must not escape into Qt's event loop, so the click handler turns it into a
  // message. RunJournalExport calls Button1Click directly and does its own reporting.
  connect(Button1, &QPushButton::clicked, this, [this] {
    try {
      Button1Click();
    } catch (const std::exception& e) {
      ui::Messages().Error(kError, e.what());
    }
  });

  AdsTableGL.SetSql("SELECT * FROM GLCOST WHERE AMOUNT <> 0 AND USERID=:USERID");
  // Every 'C' line before every 'D' line, as the journal's index delivers them.
  AdsTableGL.Add("ORDER BY DEBIT_CREDIT, COST_CENTRE, GLCODE, EMPCODE, ROWID");
  AdsTableGLPara.SetIndexFields("CODE;KEY");
  // No ordering of its own: the rows are assigned in the order they were stored.
  AdsQueryGLSPEC.SetSql("SELECT * FROM GLTBLSPEC WHERE RECTYPE = :TYPE AND ID = :ID ORDER BY ROWID");
  wwTableCst.SetIndexFields("CODE");
  Database1.ConnectionString = "DSN=ORACLE1";
  FormCreate();
}

TFormExport::~TFormExport() { FormDestroy(); }

void TFormExport::FormCreate() {
  progress_ = make_progress_ ? make_progress_() : std::make_unique<ui::TFormMsg>();
  // The window's progress object becomes the shared one; the pointer it displaces is kept for
  // FormDestroy to put back.
  previous_progress_ = std::exchange(frame::FormMsg, progress_.get());
  // The engine has no login; the password is still required, as for the shared data module, so a
  // deployment is configured once for a server engine.
  (void)frame::CurrentSecrets().Require(frame::secret::kDbPassword);
  AdsConnection1.SetTablePasswordHook([] { return frame::GetTablePassword(); });
}

// A null progress_ marks the window as already torn down, so the destructor may follow an explicit
// call without doing the work twice.
void TFormExport::FormDestroy() {
  if (!progress_) return;
  AdsConnection1.Disconnect();
  Database1.Connection.Disconnect();
  ADOConnection1.Connection.Disconnect();
  // The shared pointer is put back before progress_ is freed, so it does not dangle, and only if
  // it still points here: a progress window installed later stays in place.
  if (frame::FormMsg == progress_.get()) frame::FormMsg = previous_progress_;
  progress_.reset();
}

// Has to run before OpenJournal and Button1Click: the first relies on the user id and connect path
// given here, the second chooses its writer by ClientCode.
void TFormExport::SetRun(const frame::TCallerParams& params, const std::string& connect_path,
                         const std::string& client_code) {
  CallerParams = params;
  PeriodText = std::to_string(params.Period);
  AdsConnection1.SetConnectPath(connect_path);
  ClientCode = client_code;
  lblRun->setText(QString::fromStdString(
      frame::RunLineText(ClientCode, PeriodText, frame::AllTrim(CallerParams.UserId))));
}

void TFormExport::OpenJournal() {
  AdsTableGL.Close();
  AdsTableGL.SetParam("USERID", frame::AllTrim(CallerParams.UserId));
  // The connection is made on first use, so SetRun must have given the path by then; a later call
  // keeps the open connection and only renews the rows.
  if (!AdsConnection1.IsConnected()) AdsConnection1.Connect();
  AdsTableGL.Open();
}

// The rows are copied out of the query, so the result stays valid when the next call reuses the
// query for another record kind. A client without such rows gives an empty vector.
std::vector<LayoutRow> TFormExport::ReadLayout(const std::string& rectype) {
  AdsQueryGLSPEC.Close();
  AdsQueryGLSPEC.SetParam("TYPE", rectype);
  AdsQueryGLSPEC.SetParam("ID", ClientCode);
  AdsQueryGLSPEC.Open();
  std::vector<LayoutRow> rows;
  for (AdsQueryGLSPEC.First(); !AdsQueryGLSPEC.Eof(); AdsQueryGLSPEC.Next()) {
    rows.push_back({AdsQueryGLSPEC.FieldByName("RECTYPE").AsString(),
                    AdsQueryGLSPEC.FieldByName("FIELDNAME").AsString(),
                    AdsQueryGLSPEC.FieldByName("FORMULACODE").AsString(),
                    AdsQueryGLSPEC.FieldByName("DESCR").AsString()});
  }
  return rows;
}

// An absent row gives nullopt, while a row with a blank PARAMETER gives its text, so callers can
// tell the two apart. The table stays open between calls.
std::optional<std::string> TFormExport::GLParaValue(const std::string& key) {
  if (!AdsTableGLPara.Active()) AdsTableGLPara.Open();
  if (!AdsTableGLPara.FindKey({ClientCode, key})) return std::nullopt;
  return AdsTableGLPara.FieldByName("PARAMETER").AsString();
}

void TFormExport::Button1Click() {
  try {
    // Exact, case-sensitive codes, in this order; every other code goes to the BDE writer.
    if (ClientCode == "QI") {
      ExportGLInterface();
    } else if (ClientCode == "DROMIK") {
      ExportTempJournal();
    } else {
      ExportBDE();
    }
  } catch (...) {
    // A failure before the first line: the target was not written, the number is not used. The
    // failure being reported matters more than one of putting the counter back.
    try {
      RestoreBatchCounter();
    } catch (const std::exception&) {
    }
    // With the inner handler finished, the bare throw raises the original failure again, not one
    // from RestoreBatchCounter.
    throw;
  }
}

bool HasAccountingTarget(const std::string& client_code) {
  for (const char* code : {"QI", "DROMIK", "MUB", "BEK"})
    if (client_code == code) return true;
  return false;
}

void TFormExport::ConnectWithPrompt(TargetConnection& target, const std::string& connection_string,
                                    const odbc::Login& login, const std::string& what) {
  target.Connection.Disconnect();
  try {
    target.Connection.Connect(connection_string, login);
    return;
  } catch (const odbc::Error&) {
    target.Connection.Disconnect();
    // A missing LoginPrompt counts as a cancel. Only an odbc::Error leads here; other exceptions
    // go straight to the caller without a question.
    std::optional<odbc::Login> typed = LoginPrompt ? LoginPrompt(what, login) : std::nullopt;
    // Cancelled: the refusal of the configured login is the failure the user sees.
    if (!typed) throw;
    target.Connection.Connect(connection_string, *typed);
  }
}

std::string NextBatchText(const std::string& parameter) {
  std::optional<sys::Currency> value = sys::Currency::Parse(parameter);
  if (!value) throw sys::ConvertError("'" + sys::CutForMessage(parameter) + "' is not a valid number");
  // For example "41" becomes 42 and is returned as ten blanks followed by "42".
  return frame::Justify(sys::FormatCurrency("####0", *value + sys::Currency::FromUnits(1)), 12, 'L');
}

// Walks the setting from one key=value pair to the next and returns the first value whose key is
// Password or PWD, in any letter case. With PWD=one;Password=two the result is one. A matching key
// with nothing after it gives an empty string, which differs from nullopt.
std::optional<std::string> AdoSettingPassword(std::string_view ado) {
  size_t pos = 0;
  while (pos < ado.size()) {
    size_t eq = ado.find('=', pos);
    if (eq == std::string_view::npos) break;
    std::string key = frame::AllTrim(ado.substr(pos, eq - pos));
    size_t v = eq + 1;
    while (v < ado.size() && ado[v] == ' ') ++v;
    std::string value;
    size_t next;
    if (v < ado.size() && (ado[v] == '"' || ado[v] == '\'')) {
      // A quoted value; a doubled quote stands for one.
      const char quote = ado[v];
      size_t i = v + 1;
      // For the stored value "a;b""c" the loop collects a;b"c: the semicolon is ordinary text
      // inside quotes, the doubled quote adds one quote, and the single one after c stops it.
      for (; i < ado.size(); ++i) {
        if (ado[i] == quote) {
          if (i + 1 < ado.size() && ado[i + 1] == quote) {
            value += quote;
            ++i;
            continue;
          }
          break;
        }
        value += ado[i];
      }
      // The search resumes at the closing quote, so a semicolon inside the value does not end the
      // pair. With no closing quote, i is already at the end and the scan stops after this pair.
      next = ado.find(';', i);
    } else {
      next = ado.find(';', v);
      value = frame::AllTrim(ado.substr(v, next == std::string_view::npos ? ado.npos : next - v));
    }
    if (db::EqualsNoCase(key, "Password") || db::EqualsNoCase(key, "PWD")) return value;
    if (next == std::string_view::npos) break;
    pos = next + 1;
  }
  return std::nullopt;
}

namespace {

// The login prompt as a modal window: user name and password.
class LoginWindow : public ui::ModalWindow {
 public:
  LoginWindow(const std::string& target, const odbc::Login& tried) {
    dialog_.setWindowTitle("Database Login");
    auto* form = new QFormLayout(&dialog_);
    form->addRow(new QLabel(QString::fromStdString(target), &dialog_));
    user_ = new QLineEdit(QString::fromStdString(tried.user), &dialog_);
    password_ = new QLineEdit(&dialog_);
    password_->setEchoMode(QLineEdit::Password);
    form->addRow("User Name", user_);
    form->addRow("Password", password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog_);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog_, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog_, &QDialog::reject);
    form->addRow(buttons);
  }
  int RunInteractive() override { return dialog_.exec(); }
  // Nobody is there to type a login.
  int RunScripted() override { return QDialog::Rejected; }
  std::string WindowName() const override { return "Database Login"; }
  odbc::Login login() const { return {user_->text().toStdString(), password_->text().toStdString()}; }

 private:
  QDialog dialog_;
  QLineEdit* user_;
  QLineEdit* password_;
};

}  // namespace

std::optional<odbc::Login> ShowLoginPrompt(const std::string& target, const odbc::Login& tried) {
  LoginWindow window(target, tried);
  if (ui::Windows().ShowModal(window) != QDialog::Accepted) return std::nullopt;
  return window.login();
}

void RunJournalExport(const frame::TCallerParams& params, const std::string& connect_path,
                      const std::string& client_code, const ExportOptions& options) {
  // Testing and setting the flag in one atomic step lets just one of two simultaneous calls
  // through.
  if (g_running.exchange(true)) {
    ui::Messages().Error(kError, std::string(kProcessFunction) + "a journal export is already running");
    return;
  }
  // Declared after the refusal above, so a refused call cannot clear the flag of the running
  // export, and outside the try block, so form is destroyed before the flag is cleared.
  struct Release {
    ~Release() { g_running = false; }
  } release;
  try {
    TFormExport form(nullptr, options.MakeProgress);
    form.SetRun(params, connect_path, client_code);
    form.OpenJournal();
    if (frame::IsConfiguredUser(frame::secret::kSuperUserId, frame::AllTrim(params.UserId))) {
      ui::Messages().Inform(kInformation, "GL period : " + form.PeriodText + " pname : " + connect_path);
    }
    // The hook runs once the run values are set and the journal is open, so whatever it changes on
    // the window, ClientCode included, applies to the dispatch.
    if (options.BeforeExport) options.BeforeExport(form);
    form.Button1Click();
  } catch (const std::exception& e) {
    ui::Messages().Error(kError, std::string(kProcessFunction) + e.what());
  } catch (...) {
    ui::Messages().Error(kError, std::string(kProcessFunction) + "unknown failure");
  }
}

}  // namespace glexport
