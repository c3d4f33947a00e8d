// The accounting interface table writers: batch counter, target preparation, header and line records,
// commits.
#include <charconv>
#include <stdexcept>
#include <utility>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include "frame/dates.h"
#include "frame/progress.h"
#include "frame/secrets.h"
#include "frame/strings.h"
#include "glengine/core/journal_balance.h"
#include "glexport/form_export.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement.h"
#include "platform/odbc/table_record.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace glexport {
namespace {

constexpr const char* kInformation = "Information";
constexpr const char* kError = "Error";
constexpr const char* kInProgress = "General Ledger Export in progress.....!";

// Columns of the link header, inserted in this order; a column no layout row assigns is inserted as null.
const std::vector<std::string> kLinkHeadColumns = {
    "LINKCODE", "CMPCODE", "DOCCODE",  "POSTED", "DOCNUM",      "YR",          "PERIOD",
    "CURDOC",   "DOCDATE", "AUTHUSER", "DESCR",  "ORIGCMPCODE", "ORIGDOCCODE", "ORIGDOCNUM"};

// Columns of the journal interface rows written through Database1; other assigned columns are not stored.
const std::vector<std::string> kGLInterfaceColumns = {"STATUS",
                                                      "SET_OF_BOOKS_ID",
                                                      "USER_JE_SOURCE_NAME",
                                                      "USER_JE_CATEGORY_NAME",
                                                      "ACCOUNTING_DATE",
                                                      "CURRENCY_CODE",
                                                      "DATE_CREATED",
                                                      "CREATED_BY",
                                                      "ACTUAL_FLAG",
                                                      "SEGMENT1",
                                                      "SEGMENT2",
                                                      "SEGMENT3",
                                                      "SEGMENT4",
                                                      "SEGMENT5",
                                                      "SEGMENT6",
                                                      "SEGMENT7",
                                                      "SEGMENT8",
                                                      "ENTERED_DR",
                                                      "ENTERED_CR",
                                                      "REFERENCE1",
                                                      "REFERENCE2",
                                                      "REFERENCE4",
                                                      "REFERENCE5",
                                                      "REFERENCE10"};

int ParseWhole(const std::string& text, const std::string& what) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw sys::ConvertError("'" + sys::CutForMessage(text) + "' is not a valid " + what);
  return value;
}

void ProcessPendingEvents() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

// Whether a layout fills LINKCODE with the batch (the later of two rows naming a column wins).
bool KeyedByBatch(const std::vector<LayoutRow>& layout) {
  std::string code;
  for (const LayoutRow& row : layout)
    if (db::EqualsNoCase(row.FIELDNAME, "LINKCODE")) code = row.FORMULACODE;
  return code == "BATCH";
}

// The user stopped the export in the progress window: it ends like a failure.
class ExportCancelled : public std::runtime_error {
 public:
  ExportCancelled() : std::runtime_error("the export was cancelled; nothing was exported") {}
};

}  // namespace

// Where one writer puts its records.
struct TFormExport::Target {
  odbc::Connection* connection = nullptr;
  std::unique_ptr<odbc::TableRecord> header;
  std::unique_ptr<odbc::TableRecord> lines;  // none: the client code has no target
  std::vector<std::string> line_columns;     // empty: every assigned column
  bool transactional = false;                // lines in explicit transactions
  bool commit_every_50 = false;              // a commit once more than 50 assignments are pending
  // Rows of this export already committed (the header, the lines of earlier commits); a failure removes
  // them by the batch they carry.
  bool committed = false;
  const char* version = "";
};

bool TFormExport::Prologue(Writer writer) {
  Memo1->appendPlainText(QString::fromStdString(AdsConnection1.ConnectPath()));
  if (writer != Writer::kBDE) Memo1->appendPlainText(QString::fromStdString(CallerParams.UserId));
  if (writer == Writer::kBDE) AdsConnection1.Disconnect();
  if (!AdsConnection1.IsConnected()) AdsConnection1.Connect();
  if (!AdsTableGLPara.Active()) AdsTableGLPara.Open();
  if (!wwTableCst.Active()) wwTableCst.Open();
  OpenJournal();
  LineTotal = static_cast<uint16_t>(AdsTableGL.RecordCount());
  LineNo = 0;
  if (LineTotal == 0) {
    // Nothing to export: no counter raised, no target touched, no completion claimed.
    ui::Messages().Inform(kInformation, "No GL data generated!");
    return false;
  }
  // A journal that does not balance goes into the accounting system only when the user says so; No
  // leaves the target and the counter untouched. The journals this window posts keep credits positive,
  // and it posts each line's AMOUNT on its side, so that is what is compared.
  const glengine::JournalBalance balance =
      glengine::ReadJournalBalance(AdsConnection1, frame::AllTrim(CallerParams.UserId),
                                   glengine::JournalNature::kMoney, glengine::BalanceColumns::kAmountBySide);
  if (!balance.Balanced() && ui::Messages().Confirm("Confirm", glengine::UnbalancedExportQuestion(balance),
                                                    ui::Buttons::kNoYes) != ui::Answer::kYes)
    return false;
  const int year = ParseWhole(frame::SubStr(PeriodText, 1, 4), "year");
  const int month = ParseWhole(frame::SubStr(PeriodText, 5, 2), "month");
  if (!sys::Date::IsValidYmd(year, month, 1))
    throw sys::ConvertError("'" + PeriodText + "' is not a valid period");
  PeriodEnd = frame::LastDayOfMonth(sys::Date::FromYmd(year, month, 1));
  if (std::optional<std::string> journal = GLParaValue("JOURNAL")) JournalText = *journal;
  PayDesc = "EXTERNAL PAYROLL - " + sys::FormatDateTime("MMM-YY", PeriodEnd);
  RaiseBatchCounter();
  return true;
}

void TFormExport::RaiseBatchCounter() {
  // Saved before any target is touched, so two exports never share a number; a failed one puts it back.
  if (!GLParaValue("BATCH")) return;
  std::string text;
  try {
    text = NextBatchText(AdsTableGLPara.FieldByName("PARAMETER").AsString());
  } catch (const sys::ConvertError& e) {
    throw sys::ConvertError(std::string(e.what()) + " (GLPARA BATCH of " + ClientCode + ")");
  }
  const std::string before = AdsTableGLPara.FieldByName("PARAMETER").AsString();
  AdsTableGLPara.Edit();
  AdsTableGLPara.SetField("PARAMETER", text);
  AdsTableGLPara.Post();
  batch_before_ = before;
  BatchText = text;
  Edit1->setText(QString::fromStdString(BatchText));
}

void TFormExport::RestoreBatchCounter() {
  if (!batch_before_) return;
  const std::string before = *std::exchange(batch_before_, std::nullopt);
  // Only while it still holds this export's number: another export may have raised it since.
  if (!GLParaValue("BATCH") || AdsTableGLPara.FieldByName("PARAMETER").AsString() != BatchText) return;
  AdsTableGLPara.Edit();
  AdsTableGLPara.SetField("PARAMETER", before);
  AdsTableGLPara.Post();
}

void TFormExport::CommitLines() {
  if (Database1.Connection.InTransaction()) Database1.Connection.Commit();
}

void TFormExport::ExportBDE() {
  if (!Prologue(Writer::kBDE)) return;
  Target target;
  target.version = "GL interface Version 1.00 22/04/2010";
  PrepareBDE(target);
  RunLines(Writer::kBDE, target);
}

void TFormExport::PrepareBDE(Target& target) {
  const frame::Secrets& secrets = frame::CurrentSecrets();
  odbc::Connection& connection = Database1.Connection;
  if (ClientCode == "MUB") {
    if (!connection.IsConnected()) {
      connection.Connect(Database1.ConnectionString,
                         {secrets.Find(frame::secret::kOracleGlUser).value_or(""),
                          secrets.Find(frame::secret::kOracleGlPassword).value_or("")});
    }
    target.connection = &connection;
    target.header = std::make_unique<odbc::TableRecord>(connection, "OAS_LINKHEAD");
    target.lines = std::make_unique<odbc::TableRecord>(connection, "OAS_LINKLINE");
    target.transactional = true;
    // Committed rows can be taken back only by the batch they carry; rows that do not carry it wait
    // for a single commit at the end.
    target.commit_every_50 =
        !frame::AllTrim(BatchText).empty() && KeyedByBatch(ReadLayout("H")) && KeyedByBatch(ReadLayout("D"));
  } else if (ClientCode == "BEK") {
    connection.Disconnect();
    ConnectWithPrompt(Database1, Database1.ConnectionString,
                      {secrets.GetOr(frame::secret::kBekGlUser, "apps"),
                       secrets.Find(frame::secret::kBekGlPassword).value_or("")},
                      "GL interface (BEK)");
    target.connection = &connection;
    // The earlier rows of the period and the new lines form one transaction, so an export that fails
    // leaves the earlier one in place. Earlier rows that stay (no right to delete, a trigger) would be
    // doubled by the new lines: then nothing is exported.
    connection.Begin();
    try {
      odbc::Statement erase(connection);
      erase.Prepare("DELETE FROM GL.GL_INTERFACE WHERE REFERENCE2 = :PAYDESC");
      erase.Bind("PAYDESC", PayDesc);
      erase.Execute();
    } catch (const std::exception& e) {
      connection.Rollback();
      throw std::runtime_error(std::string("Delete ") + e.what() + "\nNothing was exported: the earlier rows of " +
                               PayDesc + " could not be deleted.");
    }
    target.lines = std::make_unique<odbc::TableRecord>(connection, "GL.GL_INTERFACE");
    target.line_columns = kGLInterfaceColumns;
    target.transactional = true;
  }
}

void TFormExport::ExportTempJournal() {
  if (!Prologue(Writer::kTempJournal)) return;
  Target target;
  target.version = "GL interface Version 1.00 16/11/2012";
  ADOConnection1.Connection.Disconnect();
  odbc::AdoTranslation setting;
  std::string password;
  if (std::optional<std::string> dbpath = GLParaValue("DBPATH")) {
    // A password kept in the payroll database is not used; the login prompt asks for it.
    setting = odbc::TranslateAdoSettings(*dbpath);
  } else {
    const std::string ado = frame::CurrentSecrets().Require(frame::secret::kAdoConnectionString);
    setting = odbc::TranslateAdoSettings(ado);
    password = AdoSettingPassword(ado).value_or("");
  }
  ADOConnection1.ConnectionString = setting.connection_string;
  ConnectWithPrompt(ADOConnection1, setting.connection_string, {setting.user, password}, "TEMP_JOURNAL");
  target.connection = &ADOConnection1.Connection;
  target.lines = std::make_unique<odbc::TableRecord>(ADOConnection1.Connection, "TEMP_JOURNAL");
  target.transactional = true;
  RunLines(Writer::kTempJournal, target);
}

void TFormExport::ExportGLInterface() {
  if (!Prologue(Writer::kGLInterface)) return;
  Target target;
  target.version = "GL interface Version 1.00 22/11/2011";
  const std::string ado = frame::CurrentSecrets().Require(frame::secret::kAdoConnectionString);
  odbc::AdoTranslation setting = odbc::TranslateAdoSettings(ado);
  ADOConnection1.ConnectionString = setting.connection_string;
  ConnectWithPrompt(ADOConnection1, setting.connection_string,
                    {setting.user, AdoSettingPassword(ado).value_or("")}, "GL.GL_INTERFACE");
  target.connection = &ADOConnection1.Connection;
  target.lines = std::make_unique<odbc::TableRecord>(ADOConnection1.Connection, "GL.GL_INTERFACE");
  target.transactional = true;
  RunLines(Writer::kGLInterface, target);
}

void TFormExport::WriteHeader(Target& target) {
  odbc::TableRecord& header = *target.header;
  header.Clear();
  for (const LayoutRow& row : ReadLayout("H")) {
    if (!frame::StepProgress()) throw ExportCancelled();
    frame::ShowProgress(LineTotal, "Export GL Header File in progress.....! " + row.FIELDNAME);
    ProcessPendingEvents();
    try {
      const std::string& code = row.FORMULACODE;
      if (code == "TTR01") {
        header.Set(row.FIELDNAME, frame::AllTrim(LineText("GLCODE")) == "1191000" ? "Y" : "N");
      } else if (code.empty()) {
        header.Set(row.FIELDNAME, row.DESCR);
      } else if (code == "FIELD") {
        // Only a column with a value is assigned.
        std::string value = FormulaValue(row);
        if (!value.empty()) header.Set(row.FIELDNAME, value);
      } else {
        header.Set(row.FIELDNAME, FormulaValue(row));
      }
    } catch (const std::exception& e) {
      if (row.FORMULACODE.empty()) throw;
      ui::Messages().Error(kError, "FORMULA CODE " + row.FORMULACODE + e.what());
    }
  }
  header.Post(kLinkHeadColumns);  // at once, outside the transactions of the lines
  if (!target.connection->InTransaction()) target.committed = true;
}

void TFormExport::FillLineField(Writer writer, odbc::TableRecord& record, const LayoutRow& row) {
  const std::string& code = row.FORMULACODE;
  const std::string& field = row.FIELDNAME;
  if (writer == Writer::kTempJournal) {
    if (code == "JNDATE") return record.SetValue(field, odbc::Value(PeriodEnd));
    if (code == "SPACE(10)") return record.Set(field, frame::Space(10));
    if (db::EqualsNoCase(code, "TTR01"))
      return record.Set(field, frame::AllTrim(LineText("GLCODE")) == "1191000" ? "Y" : "N");
    if (field == "ttr_ncno") return record.Set(field, LineText("GLCODE") == "2121303" ? "20" : "10");
  }
  if (code.empty()) return record.Set(field, row.DESCR);
  if (writer == Writer::kTempJournal &&
      (row.DESCR == "ASSIGNMENT" || row.DESCR == "DEPARTMENT" || row.DESCR == "ITEMTEXT")) {
    std::string value = FormulaValue(row);
    if (!value.empty()) record.Set(field, value);
    return;
  }
  record.Set(field, FormulaValue(row));
}

void TFormExport::CompleteLine(Writer writer, odbc::TableRecord& record) {
  auto empty = [&](const char* column) { return frame::AllTrim(record.Text(column)).empty(); };
  if (writer == Writer::kBDE) {
    if (record.Text("CREATED_BY").empty()) record.Set("CREATED_BY", "0");
  } else if (writer == Writer::kGLInterface) {
    record.Set("SEGMENT8", "000");
    record.SetValue("SEGMENT6", record.Get("SEGMENT5"));
    const std::string segment6 = frame::AllTrim(record.Text("SEGMENT6"));
    if (segment6 == "000" || segment6.empty()) record.Set("SEGMENT6", "00000000");
    const std::string segment5 = frame::AllTrim(record.Text("SEGMENT5"));
    record.Set("SEGMENT5", segment5.empty() || segment5 == "000" ? "N" : "P");
    if (empty("CREATED_BY")) record.Set("CREATED_BY", "0");
    record.Set("ledger_id", "2021");
  }
}

void TFormExport::RunLines(Writer writer, Target& target) {
  frame::ProgressScope progress(LineTotal, kInProgress);
  try {
    // Without step commits the header and the lines share the one transaction.
    if (target.transactional && !target.commit_every_50 && !target.connection->InTransaction())
      target.connection->Begin();
    if (target.header) WriteHeader(target);
    CreditTotal = {};
    DebitTotal = {};
    const std::vector<LayoutRow> layout = ReadLayout("D");
    if (auto* window = dynamic_cast<QWidget*>(frame::FormMsg)) window->setWindowTitle(target.version);
    TotalRecords = 0;
    SinceCommit = 0;
    for (AdsTableGL.First(); !AdsTableGL.Eof(); AdsTableGL.Next()) {
      if (!frame::StepProgress()) throw ExportCancelled();
      if (writer == Writer::kTempJournal) ++TotalRecords;
      if (!target.lines)
        throw std::runtime_error("The client code '" + ClientCode + "' has no accounting target");
      odbc::TableRecord& record = *target.lines;
      record.Clear();
      if (target.transactional && !target.connection->InTransaction()) target.connection->Begin();
      for (const LayoutRow& row : layout) {
        if (writer != Writer::kTempJournal) ++TotalRecords;
        ++SinceCommit;
        frame::ShowProgress(LineTotal, std::string(kInProgress) + " " + row.FIELDNAME + " Record# " +
                                           std::to_string(TotalRecords));
        ProcessPendingEvents();
        FillLineField(writer, record, row);
      }
      CompleteLine(writer, record);
      if (CreditLine()) {
        CreditTotal += LineAmount();
      } else {
        DebitTotal += LineAmount();
      }
      if (target.line_columns.empty()) {
        record.Post();
      } else {
        record.Post(target.line_columns);
      }
      if (target.commit_every_50 && SinceCommit > 50) {
        frame::ShowProgress(LineTotal, "Commit date in progress. Record# " + std::to_string(TotalRecords));
        CommitLines();
        target.committed = true;
        SinceCommit = 0;
      }
    }
    if (target.connection != nullptr && target.connection->InTransaction()) target.connection->Commit();
  } catch (const std::exception& e) {
    progress.Close();
    ui::Messages().Error(kError, std::string(kProcessFunction) + e.what());
    // The number stays used while rows carrying it may remain.
    if (UndoExport(target)) RestoreBatchCounter();
    return;
  }
  batch_before_.reset();
  progress.Close();
  ui::Messages().Inform(kInformation, "-- EXPORT COMPLETED --  Credit$ " +
                                          sys::FormatCurrency("0.00", CreditTotal) + " Debit$ " +
                                          sys::FormatCurrency("0.00", DebitTotal) + " Total Records " +
                                          std::to_string(TotalRecords));
}

bool TFormExport::UndoExport(Target& target) {
  if (target.connection == nullptr) return true;
  odbc::Connection& connection = *target.connection;
  if (connection.InTransaction()) {
    try {
      connection.Rollback();
    } catch (const std::exception&) {
      // Unfinished, the transaction is rolled back when the window closes its connection.
    }
  }
  if (!target.committed) return true;
  // Step commits already stored the header and some lines: they go again, keyed by this export's batch.
  try {
    connection.Begin();
    for (const char* table : {"OAS_LINKLINE", "OAS_LINKHEAD"}) {
      odbc::Statement erase(connection);
      erase.Prepare(std::string("DELETE FROM ") + table + " WHERE LINKCODE = :LINKCODE");
      erase.Bind("LINKCODE", BatchText);
      erase.Execute();
    }
    connection.Commit();
    return true;
  } catch (const std::exception& e) {
    try {
      if (connection.InTransaction()) connection.Rollback();
    } catch (const std::exception&) {
      // The failure of the delete is the one to show.
    }
    ui::Messages().Error(kError, std::string(kProcessFunction) + "the rows of batch " +
                                     frame::AllTrim(BatchText) + " could not be removed: " + e.what());
    return false;
  }
}

}  // namespace glexport
