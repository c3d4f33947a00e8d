// The journal export into accounting-system tables: rows per target, batch counter, commits, failures.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export_test_env.h"
#include "glexport/form_export.h"
#include "pg_server.h"
#include "platform/db/query.h"
#include "platform/odbc/statement.h"
#include "platform/ui/messages.h"
#include "support/odbc_env.h"

namespace {

using glexport::TFormExport;
using Rows = std::vector<std::vector<std::string>>;

// The same value creates the server role apps, goes out as the BEK_GL_PASSWORD secret and is typed
// at the login prompt, so a test that wants a refused login only has to put a different value into
// the secret.
constexpr const char* kAppsPassword = "apps-login-for-tests";

// Layout rows as SQL: (RECTYPE, ID, FIELDNAME, FORMULACODE, DESCR) tuples.
std::string Layout(const std::string& values) {
  // The tuples are pasted in unchanged, so the caller supplies the quotes and doubles any quote
  // inside a text. The closing semicolon and newline let several layouts and other statements be
  // joined with + into one setup script.
  return "INSERT INTO GLTBLSPEC (RECTYPE, ID, FIELDNAME, FORMULACODE, DESCR) VALUES " + values + ";\n";
}

// Every row of a result as texts (NULL as "<null>").
Rows Select(odbc::Connection& connection, const std::string& sql) {
  odbc::Statement statement(connection);
  statement.Prepare(sql);
  statement.Execute();
  Rows rows;
  while (statement.Fetch()) {
    std::vector<std::string> row;
    // Texts keep the form the column type gives them, so expectations differ by target: the same
    // amount reads "3000" from the untyped-scale column of the staging table and "3000.0000" from
    // a NUMERIC(19,4) column.
    for (const auto& column : statement.Columns())
      row.push_back(statement.IsNull(column.name) ? "<null>" : statement.Get(column.name).ToText());
    rows.push_back(std::move(row));
  }
  return rows;
}

// Keeps every progress message and whether the window was left open, also after the export window
// released its progress window, and lets a test act while the export runs.
class RecordingProgress : public ui::HeadlessProgress {
 public:
  // The three pointers lead to members of the fixture, which therefore has to outlive this object.
  // This is what keeps the log readable once the export has destroyed its progress window.
  RecordingProgress(std::vector<std::string>* log, std::function<void()>* on_show, bool* open)
      : log_(log), on_show_(on_show), open_(open) {}
  // The message is logged and the window marked open before the callback runs, so a callback
  // already sees the state that belongs to the current message.
  void ShowProgress(int max, const std::string& msg) override {
    log_->push_back(msg);
    *open_ = true;
    // The function is looked up through the pointer at each message, so it may be set at any time
    // before the run. The test for an empty function is needed because calling an empty
    // std::function throws.
    if (*on_show_) (*on_show_)();
    HeadlessProgress::ShowProgress(max, msg);
  }
  void CloseProgress() override {
    *open_ = false;
    HeadlessProgress::CloseProgress();
  }

 private:
  std::vector<std::string>* log_;
  std::function<void()>* on_show_;
  bool* open_;
};

// Shared ground for the export tests: it wires recorded messages, scripted secrets, a recording
// progress window and a login prompt into one call of the export entry. A test first creates
// payroll_, changes the fields it cares about, calls Run and then compares messages, target rows
// and the batch counter. Run dereferences payroll_, so calling it earlier is not possible.
class ExportTest : public ::testing::Test {
 protected:
  // Runs the entry as the host does, for user U1 and April 2012 unless told otherwise.
  void Run(const std::string& client, const std::string& user = "U1") {
    frame::TCallerParams params;
    params.UserId = user;
    // Year times 100 plus month. The expected values derived from it are the month's last day,
    // 2012-04-30, and texts such as "Apr-12".
    params.Period = 201204;
    glexport::ExportOptions options;
    // The options capture the fixture, not copies of its fields, so cancel_after_, database1_ and
    // typed_login_ count with the values they hold when the export calls back. A loop of cases can
    // change them between runs.
    options.MakeProgress = [this] {
      auto progress = std::make_unique<RecordingProgress>(&progress_log_, &on_progress_, &progress_open_);
      if (cancel_after_) progress->CancelAfter(*cancel_after_);
      return progress;
    };
    options.BeforeExport = [this](TFormExport& form) {
      form.Database1.ConnectionString = database1_;
      // Each prompt is recorded as the target name and the user that was tried, so a test can
      // check both the wording and how often the user was asked. An empty typed_login_ stands for
      // a user who cancels the prompt.
      form.LoginPrompt = [this](const std::string& target, const odbc::Login& tried) {
        prompts_.push_back(target + " " + tried.user);
        return typed_login_;
      };
    };
    glexport::RunJournalExport(params, payroll_->folder().string(), client, options);
  }

  // Reads the parameter from the payroll database and returns the text as stored. That matters for
  // the batch counter: the setup values are unpadded, such as "7", while a number written by the
  // export is right-aligned to twelve characters, as in "           8". An unpadded result
  // therefore also shows that the counter was not rewritten.
  std::string GLPara(const std::string& code, const std::string& key) {
    db::Query query(payroll_->connection());
    query.SetSql("SELECT PARAMETER FROM GLPARA WHERE CODE = :CODE AND \"KEY\" = :KEY");
    query.SetParam("CODE", code);
    query.SetParam("KEY", key);
    query.Open();
    return query.FieldByName("PARAMETER").AsString();
  }

  // Replaces the content of secrets_ in place, so the address registered by scoped_secrets_ stays
  // valid. The new set takes the place of the previous one as a whole: values from an earlier call
  // have to be given again if they are still needed.
  void UseSecrets(std::map<std::string, std::string, std::less<>> values) {
    secrets_ = exporttest::Secrets(std::move(values));
  }

  // Declared before scoped_secrets_, which takes its address, and so destroyed after it. The pair
  // messages_ and scoped_messages_ below depends on the same order.
  frame::Secrets secrets_ = exporttest::Secrets();
  frame::ScopedSecrets scoped_secrets_{&secrets_};
  ui::ScriptedMessages messages_;
  ui::ScopedService<ui::MessageService> scoped_messages_{&messages_};
  // Empty until the test creates it, because each test passes its own layout and data script to
  // PayrollDatabase.
  std::unique_ptr<db::Fixture> payroll_;
  std::string database1_ = "DSN=ORACLE1";
  // Number of progress steps after which the window reports a cancel; without a value the run is
  // not cancelled.
  std::optional<int> cancel_after_;
  std::vector<std::string> progress_log_;
  bool progress_open_ = false;  // a modal progress window nobody could close any more
  std::function<void()> on_progress_;
  // The answer to the login prompt; no value means the prompt is cancelled.
  std::optional<odbc::Login> typed_login_;
  std::vector<std::string> prompts_;
};

// The failure used to leave "General Ledger Export in progress" up, modal, with no loop to close it.
TEST_F(ExportTest, ClientCodeWithoutTargetFailsAndKeepsTheBatch) {
  payroll_ = exporttest::PayrollDatabase();
  EXPECT_FALSE(glexport::HasAccountingTarget("qi"));
  Run("qi");  // lower case is not the QI target
  EXPECT_EQ(messages_.Texts(),
            std::vector<std::string>{"Process Function : The client code 'qi' has no accounting target"});
  // Proves that a progress window was really shown. Without this, the next check would also pass
  // for an export that failed before opening one.
  EXPECT_FALSE(progress_log_.empty());
  EXPECT_FALSE(progress_open_);
  // The codes qi and QI have counters of their own, 1 and 41, and neither may move. This also
  // shows that the counter is looked up with the case of the code intact.
  EXPECT_EQ(GLPara("qi", "BATCH"), "1");
  EXPECT_EQ(GLPara("QI", "BATCH"), "41");
}

TEST_F(ExportTest, WrongConnectPathIsReportedAndNothingElseHappens) {
  payroll_ = exporttest::PayrollDatabase();
  frame::TCallerParams params;
  params.UserId = "U1";
  params.Period = 201204;
  // Calls the entry directly, because Run passes the existing payroll folder. The second option
  // stays empty, so no form settings are changed before the export.
  glexport::RunJournalExport(params, (payroll_->folder() / "missing").string(), "MUB",
                             {[] { return std::make_unique<ui::HeadlessProgress>(); }, {}});
  // ASSERT rather than EXPECT, since the next line indexes the list and would read past its end if
  // no message had been shown.
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_EQ(messages_.Texts()[0].rfind("Process Function : ", 0), 0u) << messages_.Texts()[0];
  EXPECT_EQ(GLPara("MUB", "BATCH"), "99");
}

TEST_F(ExportTest, SuperUserSeesThePeriodAndConnectPathFirst) {
  payroll_ = exporttest::PayrollDatabase();
  // The secret names the same user that Run passes by default, which is what makes this run a
  // super user's.
  UseSecrets({{"SUPER_USER_ID", "U1"}});
  Run("qi");
  // One message is the super user's information and the other is the failure for qi, which has no
  // target. The order is what counts here: the information has to come before the failure.
  ASSERT_EQ(messages_.Texts().size(), 2u);
  EXPECT_EQ(messages_.Texts()[0], "GL period : 201204 pname : " + payroll_->folder().string());
}

TEST_F(ExportTest, BatchValueThatIsNoNumberStopsBeforeAnyTarget) {
  // The code qi has no target either, yet the expected message is about the number. So the counter
  // has to be read and parsed before the target is looked up.
  payroll_ = exporttest::PayrollDatabase("UPDATE GLPARA SET PARAMETER = 'B12' WHERE CODE = 'qi';");
  Run("qi");
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_EQ(messages_.Texts()[0], "Process Function : 'B12' is not a valid number (GLPARA BATCH of qi)");
}

TEST_F(ExportTest, MissingDatabasePasswordIsReported) {
  payroll_ = exporttest::PayrollDatabase();
  // This set holds TABLE_PASSWORD and no DB_PASSWORD. The message has to name the missing key, so
  // that whoever reads it knows which secret to supply.
  secrets_ = frame::Secrets::FromValues({{"TABLE_PASSWORD", "tables"}});
  Run("qi");
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_NE(messages_.Texts()[0].find("DB_PASSWORD"), std::string::npos) << messages_.Texts()[0];
}

// The staging journal on a SQLite database named by the client's DBPATH parameter.
class TempJournalTest : public ExportTest {
 protected:
  // Prepares the target alone and leaves payroll_ to the test, because the tests differ in the
  // GLPARA and GLCOST rows they add to the layout.
  void SetUp() override {
    target_.Connect(exporttest::SqliteConnectionString(target_file_));
    exporttest::LoadAccountingSchema(target_, false);
    // SQLite adds one column per ALTER TABLE, hence the loop; the PostgreSQL fixture further down
    // can add several in a single statement.
    for (const char* column : {"JNDATE DATE", "BLANKS CHAR(10)", "TTR CHAR(1)", "ASSIGNMENT CHAR(20)",
                               "AMOUNT NUMERIC", "GLCODE CHAR(30)"})
      target_.Execute(std::string("ALTER TABLE TEMP_JOURNAL ADD COLUMN ") + column);
  }

  // The file path is built from dir_, so dir_ has to be declared first. Destruction runs in
  // reverse order, so the connection goes before the directory that holds its file.
  testsupport::TempDir dir_;
  std::filesystem::path target_file_ = dir_ / "staging.db";
  odbc::Connection target_;
  // One layout row per target column. The expected rows show what the codes yield: SPACE(10) gives
  // ten blanks, GL# the account, AMT the amount, and FIELD copies the named journal column. The
  // FIX value 99 for ttr_ncno does not reach the table; the column comes out as 20 on the first
  // line and 10 on the others.
  const std::string layout_ = Layout(
      "('D','DROMIK','JNDATE','JNDATE',''), ('D','DROMIK','BLANKS','SPACE(10)',''),"
      "('D','DROMIK','TTR','ttr01',''), ('D','DROMIK','ttr_ncno','FIX','99'),"
      "('D','DROMIK','ASSIGNMENT','FIELD','DEPARTMENT'), ('D','DROMIK','GLCODE','GL#',''),"
      "('D','DROMIK','AMOUNT','AMT','')");
};

TEST_F(TempJournalTest, LinesGoToTheTableOfTheClientsConnectionSetting) {
  payroll_ = exporttest::PayrollDatabase(layout_ +
                                         "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('DROMIK', "
                                         "'DBPATH', '" +
                                         exporttest::SqliteConnectionString(target_file_) + "');");
  Run("DROMIK");
  // Both sides add up to the same sum: credits 3000 + 500.25 and debits 265.75 + 1234.50 + 2000
  // are each 3500.25. The total here counts the five lines, although the layout has seven columns;
  // for the other targets it counts lines times detail layout rows.
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{
                                   "-- EXPORT COMPLETED --  Credit$ 3500.25 Debit$ 3500.25 Total Records 5"});
  // ROWID gives the order of insertion, so the query also checks the order of the lines: credits
  // before debits, and by account text within each side. The brackets make the ten blanks visible
  // in the compared text.
  EXPECT_EQ(Select(target_,
                   "SELECT GLCODE, JNDATE, '[' || BLANKS || ']', TTR, ttr_ncno, ASSIGNMENT, AMOUNT "
                   "FROM TEMP_JOURNAL ORDER BY ROWID"),
            (Rows{{"2121303", "2012-04-30", "[          ]", "N", "20", "<null>", "3000"},
                  {"2200", "2012-04-30", "[          ]", "N", "10", "D01", "500.25"},
                  {"1191000", "2012-04-30", "[          ]", "Y", "10", "<null>", "265.75"},
                  {"6100", "2012-04-30", "[          ]", "N", "10", "D01", "1234.5"},
                  {"6100", "2012-04-30", "[          ]", "N", "10", "<null>", "2000"}}));
  EXPECT_EQ(GLPara("DROMIK", "BATCH"), "           8");
}

TEST_F(TempJournalTest, WithoutClientSettingTheDefaultConnectionIsUsed) {
  payroll_ = exporttest::PayrollDatabase(layout_);
  // The ODBC string sits inside the Extended Properties of an ADO string. Five rows in the file
  // prove that the export took the inner string out and connected with it, as no DBPATH parameter
  // is set in this test.
  UseSecrets(
      {{"ADO_CONNECTION_STRING", "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"" +
                                     exporttest::SqliteConnectionString(target_file_) + "\""}});
  Run("DROMIK");
  EXPECT_EQ(Select(target_, "SELECT COUNT(*) FROM TEMP_JOURNAL"), (Rows{{"5"}}));
}

TEST_F(TempJournalTest, RefusedConnectionAsksForALoginOnceAndCancelEndsWithoutUsingABatch) {
  payroll_ =
      exporttest::PayrollDatabase(layout_ +
                                  "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('DROMIK', 'DBPATH', "
                                  "'Driver=NoSuchDriver;User ID=clerk');");
  Run("DROMIK");
  // A single entry means the user was asked once. The user name clerk comes from the User ID in
  // the refused connection string, and typed_login_ is empty, so the prompt counts as cancelled.
  EXPECT_EQ(prompts_, std::vector<std::string>{"TEMP_JOURNAL clerk"});
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_EQ(messages_.Texts()[0].rfind("Process Function : connect", 0), 0u) << messages_.Texts()[0];
  EXPECT_EQ(GLPara("DROMIK", "BATCH"), "7");
}

// A journal 10.00 short on its credit side is posted only when the user says Yes; No touches neither the
// target nor the counter.
TEST_F(TempJournalTest, UnbalancedJournalIsPostedOnlyAfterYes) {
  // The added debit of 10 raises the debit side from 3500.25 to 3510.25 and leaves the credits
  // alone. The difference is a full 10.00, and the line is the sixth of the journal.
  payroll_ = exporttest::PayrollDatabase(
      layout_ + "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('DROMIK', 'DBPATH', '" +
      exporttest::SqliteConnectionString(target_file_) +
      "');\nINSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT, DEBIT, CREDIT) VALUES "
      "('U1', 'D', '6100', 10, 10, 0);");
  const std::string question =
      "The journal does not balance: debit 3,510.25, credit 3,500.25, difference 10.00\nExport it all the "
      "same?";
  // The answer has to be queued before the run, because the export asks its question while Run is
  // executing.
  messages_.QueueAnswer(ui::Answer::kNo);
  Run("DROMIK");
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{question});
  EXPECT_EQ(Select(target_, "SELECT COUNT(*) FROM TEMP_JOURNAL"), (Rows{{"0"}}));
  EXPECT_EQ(GLPara("DROMIK", "BATCH"), "7");

  // Drops the texts of the first run, so that the list compared below holds the second run's
  // question and result alone.
  messages_.Clear();
  messages_.QueueAnswer(ui::Answer::kYes);
  Run("DROMIK");
  EXPECT_EQ(messages_.Texts(),
            (std::vector<std::string>{
                question, "-- EXPORT COMPLETED --  Credit$ 3500.25 Debit$ 3510.25 Total Records 6"}));
  // Six, being the five standard lines and the added one. Any line left behind by the refused run
  // would raise this count.
  EXPECT_EQ(Select(target_, "SELECT COUNT(*) FROM TEMP_JOURNAL"), (Rows{{"6"}}));
}

// Targets on the PostgreSQL server: the link tables, the journal interface table (two routes).
class PostgresExportTest : public ExportTest {
 protected:
  // Kept as a thin call so that a derived fixture can override SetUp and still prepare the server
  // when its parameter asks for it.
  void SetUp() override { UsePostgresTargets(); }

  // The accounting tables on the server, the login "apps" and the secrets that reach them.
  void UsePostgresTargets() {
    server_ = odbctest::Postgres();
    // GTEST_FAIL returns from this function, so the null pointer is not dereferenced by the lines
    // that follow.
    if (server_ == nullptr) GTEST_FAIL() << odbctest::PostgresStartError();
    admin_.Connect(server_->ConnectionString(), server_->login());
    // Has to come before the schema and the role are created: CREATE ROLE fails when the role
    // already exists, so nothing of that kind may be left from an earlier test.
    exporttest::ResetPostgres(admin_);
    exporttest::LoadAccountingSchema(admin_, true);
    admin_.Execute(
        "ALTER TABLE OAS_LINKLINE ADD COLUMN ACCODE VARCHAR(40), ADD COLUMN VALUEDOC NUMERIC(19,4), "
        "ADD COLUMN LINENUM INTEGER, ADD COLUMN DESCR VARCHAR(40), ADD COLUMN FILLER VARCHAR(10)");
    admin_.Execute(std::string("CREATE ROLE apps LOGIN PASSWORD '") + kAppsPassword + "'");
    // PostgreSQL wants both rights, USAGE on the schema and the grant on the table inside it; with
    // one of them missing, the login apps could connect but not write to the interface table.
    admin_.Execute("GRANT USAGE ON SCHEMA GL TO apps");
    admin_.Execute("GRANT ALL ON GL.GL_INTERFACE TO apps");
    database1_ = server_->ConnectionString();
    // The BEK route logs in as apps with its own password, while the other entries carry the
    // server's main login. The ADO string packs the credentials and the ODBC string of the same
    // server into one value, so whichever route an export takes, admin_ can read the result.
    UseSecrets(
        {{"ORACLE_GL_USER", server_->login().user},
         {"ORACLE_GL_PASSWORD", server_->login().password},
         {"BEK_GL_PASSWORD", kAppsPassword},
         {"ADO_CONNECTION_STRING", "Provider=MSDASQL.1;Password=" + server_->login().password +
                                       ";User ID=" + server_->login().user + ";Extended Properties=\"" +
                                       server_->ConnectionString() + "\""}});
  }

  // A plain pointer that the fixture does not delete; the server belongs to odbctest.
  odbctest::PgServer* server_ = nullptr;
  odbc::Connection admin_;
};

// Rows marked H fill the one header and rows marked D fill each line. An empty FORMULACODE takes
// the text in DESCR as it stands, which is how DOCCODE becomes PAYROLL and POSTED becomes 0. The
// code XYZ on ORIGDOCNUM is deliberately unknown, to show what an invalid header code does.
const std::string kLinkLayout = Layout(
    "('H','MUB','LINKCODE','BATCH',''), ('H','MUB','CMPCODE','COMID',''), ('H','MUB','DOCCODE','','PAYROLL'),"
    "('H','MUB','POSTED','','0'), ('H','MUB','YR','YR',''), ('H','MUB','PERIOD','PRD',''),"
    "('H','MUB','CURDOC','CURDOC',''), ('H','MUB','DOCDATE','DMY','mm-dd-yyyy'), "
    "('H','MUB','DESCR','DESCR',''),"
    "('H','MUB','AUTHUSER','FIELD','EMPCODE'), ('H','MUB','ORIGDOCNUM','XYZ',''),"
    "('D','MUB','LINKCODE','BATCH',''), ('D','MUB','ACCODE','ACT#',''), ('D','MUB','VALUEDOC','AMT',''),"
    "('D','MUB','LINENUM','NUM',''), ('D','MUB','DESCR','DESCR','')");

TEST_F(PostgresExportTest, LinkTablesGetOneHeaderAndOneLinePerJournalLine) {
  payroll_ = exporttest::PayrollDatabase(kLinkLayout);
  Run("MUB");
  // The unknown header code is reported and leaves its column null, but the export goes on to
  // completion. The total is 5 detail rows times 5 lines = 25; the eleven header rows are not
  // counted.
  EXPECT_EQ(
      messages_.Texts(),
      (std::vector<std::string>{"FORMULA CODE XYZInvalid Code XYZ",
                                "-- EXPORT COMPLETED --  Credit$ 3500.25 Debit$ 3500.25 Total Records 25"}));
  EXPECT_EQ(Select(admin_,
                   "SELECT LINKCODE, CMPCODE, DOCCODE, POSTED, YR, PERIOD, CURDOC, DOCDATE, DESCR, "
                   "AUTHUSER, ORIGDOCNUM FROM OAS_LINKHEAD"),
            (Rows{{"         100", "MUBCO", "PAYROLL", "0", "2012", "4", "SGD", "2012-04-30",
                   "Payroll Apr 12", "<null>", "<null>"}}));
  // CREATED_BY has no row in the layout, so the 0 in it is not the layout's doing. LINKCODE holds
  // the padded batch text, the same text that is stored in GLPARA.
  EXPECT_EQ(Select(admin_,
                   "SELECT LINKCODE, ACCODE, VALUEDOC, LINENUM, DESCR, CREATED_BY FROM OAS_LINKLINE "
                   "ORDER BY LINENUM"),
            (Rows{{"         100", "2121303", "3000.0000", "1", "NET PAY", "0"},
                  {"         100", "2200-100", "500.2500", "2", "CPF PAYABLE", "0"},
                  {"         100", "1191000-100", "265.7500", "3", "CPF EMPLOYER", "0"},
                  {"         100", "6100-100", "1234.5000", "4", "SALARY", "0"},
                  {"         100", "6100", "2000.0000", "5", "SALARY", "0"}}));
  // Raised from 99 to 100 and padded to twelve characters.
  EXPECT_EQ(GLPara("MUB", "BATCH"), "         100");
}

TEST_F(PostgresExportTest, InvalidCodeOnALineTakesTheHeaderBackToo) {
  payroll_ = exporttest::PayrollDatabase(kLinkLayout + Layout("('D','MUB','FILLER','BAD','')"));
  Run("MUB");
  // An unknown code on a line ends the export, unlike one in the header, which is merely reported.
  // The last message is taken because the header's notice for XYZ comes before it.
  EXPECT_EQ(messages_.Texts().back(), "Process Function : Invalid Code BAD");
  EXPECT_EQ(Select(admin_, "SELECT COUNT(*) FROM OAS_LINKHEAD"), (Rows{{"0"}}));
  EXPECT_EQ(Select(admin_, "SELECT COUNT(*) FROM OAS_LINKLINE"), (Rows{{"0"}}));
}

// Seven lines with a twenty-row line layout: a commit after lines 3 and 6 and at the end. A CHECK that
// fails at one line takes the committed lines and the header away again. A header that does not carry
// the batch could not be found again: then everything waits for one commit at the end.
TEST_F(PostgresExportTest, LinkLinesCommitOnceMoreThanFiftyAssignmentsArePending) {
  std::string journal =
      "INSERT INTO GLCOST (DEBIT_CREDIT, COST_CENTRE, GLCODE, AMOUNT, GLDESC, USERID) VALUES ";
  // G1 is the credit line that balances the six debit lines; it comes first, as the lines' order puts it.
  journal += "('C', '100', 'G1', 60, 'LINE', 'C7')";
  // Six debits of 10 match the credit of 60. An unbalanced journal would bring up the question
  // whether to export it, and the run would no longer test the commits alone.
  for (int i = 2; i <= 7; ++i) journal += ", ('D', '100', 'G" + std::to_string(i) + "', 10, 'LINE', 'C7')";
  std::string layout =
      "('H','MUB','LINKCODE','BATCH',''), ('D','MUB','LINKCODE','BATCH',''), ('D','MUB','ACCODE','GL#',''), "
      "('D','MUB','VALUEDOC','AMT',''), ('D','MUB','LINENUM','NUM',''), ('D','MUB','DESCR','DESCR','')";
  for (int i = 0; i < 15; ++i) layout += ", ('D','MUB','FILLER','FIX','x')";
  payroll_ = exporttest::PayrollDatabase(journal + ";\n" + Layout(layout));

  struct Case {
    bool header_keyed;
    // The number in the account code G1 to G7 that the CHECK refuses; 0 means that no constraint
    // is added.
    int failing_line;
    std::string kept;
  };
  // The failing lines sit on both sides of the commits: 1 and 3 fail before the first commit has
  // happened, 4 right after it, and 7 after the second. The cases without a keyed header come
  // last, because the change they make to the layout is not undone.
  const std::vector<Case> cases = {{true, 0, "7"}, {true, 1, "0"},  {true, 3, "0"}, {true, 4, "0"},
                                   {true, 7, "0"}, {false, 0, "7"}, {false, 7, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header_keyed ? "header keyed by the batch" : "header without the batch");
    if (!c.header_keyed) {
      db::Query unkeyed(payroll_->connection());
      // Moves the batch number from LINKCODE to DOCCODE in the only header row of the layout, so
      // the header can no longer be found by its LINKCODE.
      unkeyed.SetSql("UPDATE GLTBLSPEC SET FIELDNAME = 'DOCCODE' WHERE RECTYPE = 'H' AND ID = 'MUB'");
      unkeyed.ExecSQL();
    }
    // The tables are emptied before the constraint is added, because ADD CONSTRAINT also checks
    // the rows already there and would fail on the lines of a successful case.
    admin_.Execute("DELETE FROM OAS_LINKHEAD");
    admin_.Execute("DELETE FROM OAS_LINKLINE");
    admin_.Execute("ALTER TABLE OAS_LINKLINE DROP CONSTRAINT IF EXISTS failing_line");
    if (c.failing_line > 0)
      admin_.Execute("ALTER TABLE OAS_LINKLINE ADD CONSTRAINT failing_line CHECK (ACCODE <> 'G" +
                     std::to_string(c.failing_line) + "')");
    messages_.Clear();
    progress_log_.clear();
    // Read again for each case, since the successful runs in this loop raise the counter.
    const std::string batch = GLPara("MUB", "BATCH");
    Run("MUB", "C7");
    EXPECT_EQ(Select(admin_, "SELECT COUNT(*) FROM OAS_LINKLINE"), (Rows{{c.kept}}))
        << "failing line " << c.failing_line;
    EXPECT_EQ(Select(admin_, "SELECT COUNT(*) FROM OAS_LINKHEAD"), (Rows{{c.failing_line == 0 ? "1" : "0"}}))
        << "failing line " << c.failing_line;
    std::vector<std::string> commits;
    for (const std::string& message : progress_log_)
      if (message.rfind("Commit date", 0) == 0) commits.push_back(message);
    if (!c.header_keyed) {
      EXPECT_EQ(commits, std::vector<std::string>{});
    } else if (c.failing_line == 0 || c.failing_line == 7) {
      EXPECT_EQ(commits, (std::vector<std::string>{"Commit date in progress. Record# 60",
                                                   "Commit date in progress. Record# 120"}));
    }
    if (c.failing_line > 0) {
      EXPECT_EQ(GLPara("MUB", "BATCH"), batch) << "failing line " << c.failing_line;
    }
    const std::string last = messages_.Texts().back();
    if (c.failing_line == 0) {
      EXPECT_EQ(last, "-- EXPORT COMPLETED --  Credit$ 60.00 Debit$ 60.00 Total Records 140");
    } else {
      // The constraint's name in the text shows that the run failed for the intended reason and
      // not for some other database error.
      EXPECT_EQ(last.rfind("Process Function : ", 0), 0u) << last;
      EXPECT_NE(last.find("failing_line"), std::string::npos) << last;
    }
  }
}

// Nine rows per line, hence a total of 45 for five lines. AMT_DR and AMT_CR write 0 on the side
// that does not apply. PAYDESC gives the text with the month, such as "EXTERNAL PAYROLL - Apr-12",
// by which a period's rows are recognised when it is exported again.
const std::string kJournalInterfaceLayout = Layout(
    "('D','BEK','STATUS','FIX','NEW'), ('D','BEK','SET_OF_BOOKS_ID','','1'),"
    "('D','BEK','ACCOUNTING_DATE','DMY','mm-dd-yyyy'), ('D','BEK','SEGMENT1','GL#',''),"
    "('D','BEK','SEGMENT2','CST',''), ('D','BEK','ENTERED_DR','AMT_DR',''), "
    "('D','BEK','ENTERED_CR','AMT_CR',''),"
    "('D','BEK','REFERENCE2','PAYDESC',''), ('D','BEK','ledger_id','FIX','7')");

TEST_F(PostgresExportTest, SecondExportOfAPeriodReplacesTheFirst) {
  payroll_ = exporttest::PayrollDatabase(kJournalInterfaceLayout);
  // A row of another month, which must survive both runs. It shows that the replacement is limited
  // to the exported period and does not empty the table.
  admin_.Execute(
      "INSERT INTO GL.GL_INTERFACE (SEGMENT1, REFERENCE2) VALUES ('KEEP', 'EXTERNAL PAYROLL - Mar-12')");
  Run("BEK");
  Run("BEK");
  EXPECT_EQ(
      messages_.Texts(),
      (std::vector<std::string>{"-- EXPORT COMPLETED --  Credit$ 3500.25 Debit$ 3500.25 Total Records 45",
                                "-- EXPORT COMPLETED --  Credit$ 3500.25 Debit$ 3500.25 Total Records 45"}));
  // Five rows for April after two exports, not ten, plus the March row. The layout's fixed
  // ledger_id 7 does not arrive on this route; the column stays null.
  EXPECT_EQ(Select(admin_,
                   "SELECT STATUS, SET_OF_BOOKS_ID, ACCOUNTING_DATE, SEGMENT1, SEGMENT2, ENTERED_DR, "
                   "ENTERED_CR, REFERENCE2, CREATED_BY, ledger_id FROM GL.GL_INTERFACE ORDER BY REFERENCE2, "
                   "SEGMENT1, ENTERED_DR"),
            (Rows{{"NEW", "1", "2012-04-30", "1191000", "100", "265.75", "0", "EXTERNAL PAYROLL - Apr-12",
                   "0", "<null>"},
                  {"NEW", "1", "2012-04-30", "2121303", "0000", "0", "3000", "EXTERNAL PAYROLL - Apr-12", "0",
                   "<null>"},
                  {"NEW", "1", "2012-04-30", "2200", "100", "0", "500.25", "EXTERNAL PAYROLL - Apr-12", "0",
                   "<null>"},
                  {"NEW", "1", "2012-04-30", "6100", "100", "1234.5", "0", "EXTERNAL PAYROLL - Apr-12", "0",
                   "<null>"},
                  {"NEW", "1", "2012-04-30", "6100", "200", "2000", "0", "EXTERNAL PAYROLL - Apr-12", "0",
                   "<null>"},
                  {"<null>", "<null>", "<null>", "KEEP", "<null>", "<null>", "<null>",
                   "EXTERNAL PAYROLL - Mar-12", "<null>", "<null>"}}));
  // Both runs count, so the number goes from 5 to 7 even though the second replaced the rows of
  // the first.
  EXPECT_EQ(GLPara("BEK", "BATCH"), "           7");
}

TEST_F(PostgresExportTest, FailedReExportKeepsTheEarlierRows) {
  payroll_ = exporttest::PayrollDatabase(kJournalInterfaceLayout);
  Run("BEK");
  // NOT VALID makes PostgreSQL apply the check to new rows only. Without it the statement itself
  // would fail, because the first export has already stored rows with account 6100.
  admin_.Execute(
      "ALTER TABLE GL.GL_INTERFACE ADD CONSTRAINT failing_line CHECK (SEGMENT1 <> '6100') NOT VALID");
  messages_.Clear();
  Run("BEK");
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_NE(messages_.Texts()[0].find("failing_line"), std::string::npos) << messages_.Texts()[0];
  // The re-export deletes the period's rows before it inserts, so five rows here mean that the
  // delete was undone together with the failed inserts.
  EXPECT_EQ(Select(admin_, "SELECT COUNT(*) FROM GL.GL_INTERFACE"), (Rows{{"5"}}));
}

TEST_F(PostgresExportTest, RefusedLoginAsksOnceAndTheTypedLoginIsUsed) {
  payroll_ = exporttest::PayrollDatabase(kJournalInterfaceLayout);
  // Replaces the secrets from SetUp, so the stored password no longer fits the role and the first
  // login attempt is refused.
  UseSecrets({{"BEK_GL_PASSWORD", "wrong"}});
  typed_login_ = odbc::Login{"apps", kAppsPassword};
  Run("BEK");
  EXPECT_EQ(prompts_, std::vector<std::string>{"GL interface (BEK) apps"});
  EXPECT_EQ(Select(admin_, "SELECT COUNT(*) FROM GL.GL_INTERFACE"), (Rows{{"5"}}));
}

TEST_F(PostgresExportTest, CancelledLoginPromptEndsWithoutUsingABatch) {
  payroll_ = exporttest::PayrollDatabase(kJournalInterfaceLayout);
  UseSecrets({{"BEK_GL_PASSWORD", "wrong"}});
  Run("BEK");
  // With typed_login_ left empty the prompt is cancelled, and the refused connection is the one
  // message shown.
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_EQ(messages_.Texts()[0].rfind("Process Function : connect", 0), 0u) << messages_.Texts()[0];
  EXPECT_EQ(messages_.Texts()[0].find("wrong"), std::string::npos) << "the password is never shown";
  EXPECT_EQ(GLPara("BEK", "BATCH"), "5");
}

TEST_F(PostgresExportTest, JournalInterfaceOverAdoFixesSegmentsAndLedger) {
  // SEGMENT8 and ledger_id are given fixed values here that must not arrive: the rows show 000
  // instead of 999 and 2021 instead of 5. SEGMENT6 has no layout row and is filled all the same,
  // with 012 on the line whose SEGMENT5 is P and with zeros on the others.
  payroll_ = exporttest::PayrollDatabase(
      Layout("('D','QI','SEGMENT1','GL#',''), ('D','QI','SEGMENT5','FIELD','CHAR2'), "
             "('D','QI','SEGMENT8','FIX','999'),"
             "('D','QI','ledger_id','FIX','5'), ('D','QI','ENTERED_DR','AMT_DR','')"));
  Run("QI");
  EXPECT_EQ(
      messages_.Texts(),
      std::vector<std::string>{"-- EXPORT COMPLETED --  Credit$ 3500.25 Debit$ 3500.25 Total Records 25"});
  EXPECT_EQ(
      Select(admin_,
             "SELECT SEGMENT1, SEGMENT5, SEGMENT6, SEGMENT8, CREATED_BY, ledger_id FROM GL.GL_INTERFACE "
             "ORDER BY SEGMENT1, ENTERED_DR"),
      (Rows{{"1191000", "N", "00000000", "000", "0", "2021"},
            {"2121303", "N", "00000000", "000", "0", "2021"},
            {"2200", "P", "012", "000", "0", "2021"},
            {"6100", "N", "00000000", "000", "0", "2021"},  // CHAR2 " 000"
            {"6100", "N", "00000000", "000", "0", "2021"}}));
  EXPECT_EQ(GLPara("QI", "BATCH"), "          42");
}

enum class Driver { kPostgres, kSqlite };

// Every target on both drivers, with its fifth line (the only amount of 2000) refused by the target and
// with a cancel after the fourth line: the target tables hold what they held before, nothing claims
// completion, the failure is shown and the batch counter keeps its value. The link tables commit every
// third line here, so their rows of the export are taken away again after commits.
class AllOrNothingTest : public PostgresExportTest, public ::testing::WithParamInterface<Driver> {
 protected:
  // Replaces the inherited SetUp, so the SQLite cases run without starting a server. Both branches
  // end with the same tables and columns reachable through admin_, which lets the tests below
  // share their SQL apart from triggers and constraints.
  void SetUp() override {
    if (GetParam() == Driver::kPostgres) {
      UsePostgresTargets();
      admin_.Execute(
          "ALTER TABLE TEMP_JOURNAL ADD COLUMN GLCODE VARCHAR(30), ADD COLUMN AMOUNT NUMERIC(19,4)");
      return;
    }
    const std::string target = exporttest::SqliteWithGlConnectionString(dir_ / "acct.db");
    admin_.Connect(target);
    exporttest::LoadAccountingSchema(admin_, false, true);
    for (const char* column :
         {"OAS_LINKLINE ADD COLUMN ACCODE CHAR(40)", "OAS_LINKLINE ADD COLUMN VALUEDOC NUMERIC",
          "OAS_LINKLINE ADD COLUMN LINENUM INTEGER", "OAS_LINKLINE ADD COLUMN DESCR CHAR(40)",
          "OAS_LINKLINE ADD COLUMN FILLER CHAR(10)", "TEMP_JOURNAL ADD COLUMN GLCODE CHAR(30)",
          "TEMP_JOURNAL ADD COLUMN AMOUNT NUMERIC"})
      admin_.Execute(std::string("ALTER TABLE ") + column);
    // One database serves both the direct connection and the ADO route, so a single connection can
    // watch all the target tables.
    database1_ = target;
    UseSecrets({{"ADO_CONNECTION_STRING", "Provider=MSDASQL.1;Extended Properties=\"" + target + "\""}});
  }

  // Rows of earlier exports: another batch's link rows, this period's and another period's interface
  // rows, a staging row.
  void ResetTargets() {
    const char* statements[] = {
        "DELETE FROM OAS_LINKHEAD",
        "DELETE FROM OAS_LINKLINE",
        "DELETE FROM GL.GL_INTERFACE",
        "DELETE FROM TEMP_JOURNAL",
        "INSERT INTO OAS_LINKHEAD (LINKCODE, DOCCODE) VALUES ('OLD', 'PAYROLL')",
        "INSERT INTO OAS_LINKLINE (LINKCODE, ACCODE, VALUEDOC) VALUES ('OLD', '6100', 2000)",
        "INSERT INTO GL.GL_INTERFACE (SEGMENT1, ENTERED_DR, REFERENCE2) "
        "VALUES ('EARLIER', 2000, 'EXTERNAL PAYROLL - Apr-12')",
        "INSERT INTO GL.GL_INTERFACE (SEGMENT1, REFERENCE2) VALUES ('KEEP', 'EXTERNAL PAYROLL - Mar-12')",
        "INSERT INTO TEMP_JOURNAL (GLCODE, AMOUNT) VALUES ('OLD', 2000)"};
    // The refusals have to go before the seed rows are inserted, since those rows carry the
    // refused amount of 2000 themselves. BEK and QI share a table, so the second drop finds
    // nothing; IF EXISTS keeps that from being an error.
    for (const auto& [client, refused] : kRefused) {
      const auto& [table, column] = refused;
      if (GetParam() == Driver::kPostgres) {
        admin_.Execute("ALTER TABLE " + table + " DROP CONSTRAINT IF EXISTS failing_line");
      } else {
        admin_.Execute(std::string("DROP TRIGGER IF EXISTS ") + (table.rfind("GL.", 0) == 0 ? "GL." : "") +
                       "failing_line_" + column);
      }
    }
    for (const char* statement : statements) admin_.Execute(statement);
  }

  // The target refuses an amount of 2000 in the client's table from now on.
  void RefuseFifthLine(const std::string& client) {
    // An unknown client makes at() throw, so a misspelt code cannot pass as a run without a
    // refusal.
    const auto& [table, column] = kRefused.at(client);
    if (GetParam() == Driver::kPostgres) {
      // NOT VALID because ResetTargets has already stored rows with 2000, which a full check would
      // reject.
      admin_.Execute("ALTER TABLE " + table + " ADD CONSTRAINT failing_line CHECK (" + column +
                     " <> 2000) NOT VALID");
      return;
    }
    // SQLite wants the schema on the trigger's name and a bare table name after ON, so
    // "GL.GL_INTERFACE" is cut to "GL_INTERFACE". RAISE(ABORT) undoes just the failing statement
    // and leaves the transaction open, so the earlier lines disappear only if the export itself
    // rolls back.
    const bool in_gl = table.rfind("GL.", 0) == 0;
    admin_.Execute(std::string("CREATE TRIGGER ") + (in_gl ? "GL." : "") + "failing_line_" + column +
                   " BEFORE INSERT ON " + (in_gl ? table.substr(3) : table) + " WHEN NEW." + column +
                   " = 2000 BEGIN SELECT RAISE(ABORT, 'failing_line'); END");
  }

  // The payroll database with a layout for every target; the link lines commit every third line.
  void UseAllLayouts() {
    std::string link_lines =
        "('D','MUB','LINKCODE','BATCH',''), ('D','MUB','ACCODE','GL#',''), "
        "('D','MUB','VALUEDOC','AMT',''), ('D','MUB','LINENUM','NUM',''), "
        "('D','MUB','DESCR','DESCR','')";
    // Twenty rows per line again, so the third line brings 60 pending assignments and a commit.
    // The two header rows below are the two progress steps counted in header_steps.
    for (int i = 0; i < 15; ++i) link_lines += ", ('D','MUB','FILLER','FIX','x')";
    payroll_ = exporttest::PayrollDatabase(
        Layout("('H','MUB','LINKCODE','BATCH',''), ('H','MUB','DOCCODE','','PAYROLL')") + Layout(link_lines) +
        kJournalInterfaceLayout +
        Layout("('D','QI','SEGMENT1','GL#',''), ('D','QI','ENTERED_DR','AMT_DR','')") +
        Layout("('D','DROMIK','GLCODE','GL#',''), ('D','DROMIK','AMOUNT','AMT','')"));
  }

  // Every target row, sorted, by table.
  std::map<std::string, Rows> Snapshot() {
    std::map<std::string, Rows> tables;
    for (const char* table : {"OAS_LINKHEAD", "OAS_LINKLINE", "GL.GL_INTERFACE", "TEMP_JOURNAL"}) {
      Rows rows = Select(admin_, std::string("SELECT * FROM ") + table);
      // The query has no ORDER BY, and rows that were deleted and restored may come back in
      // another order. Sorting makes the comparison depend on content alone, while doubled rows
      // still show up as a difference.
      std::sort(rows.begin(), rows.end());
      tables[table] = rows;
    }
    return tables;
  }

  // The table and the amount column that refuse the fifth line, by client.
  const std::map<std::string, std::pair<std::string, std::string>> kRefused = {
      {"MUB", {"OAS_LINKLINE", "VALUEDOC"}},
      {"BEK", {"GL.GL_INTERFACE", "ENTERED_DR"}},
      {"QI", {"GL.GL_INTERFACE", "ENTERED_DR"}},
      {"DROMIK", {"TEMP_JOURNAL", "AMOUNT"}}};
  testsupport::TempDir dir_;
};

TEST_P(AllOrNothingTest, FailedOrCancelledExportLeavesTheTargetAsItWas) {
  UseAllLayouts();

  struct Case {
    std::string client;
    bool cancel;       // else the target refuses the fifth line
    int header_steps;  // progress steps before the first line
  };
  // Cancel steps follow from the header: for MUB 2 + 4 = 6 steps, for the others 0 + 4 = 4. In
  // both MUB cases the first three lines have been committed by then, so the rows must be removed
  // again, not just rolled back.
  const std::vector<Case> cases = {{"MUB", false, 2},    {"MUB", true, 2},   {"BEK", false, 0},
                                   {"BEK", true, 0},     {"QI", false, 0},   {"QI", true, 0},
                                   {"DROMIK", false, 0}, {"DROMIK", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client + (c.cancel ? " cancelled after line 4" : " refused at line 5"));
    ResetTargets();
    const std::map<std::string, Rows> before = Snapshot();
    const std::string batch = GLPara(c.client, "BATCH");
    messages_.Clear();
    // The log and the cancel step would otherwise carry over from the case before. An old commit
    // message could satisfy the check at the end of the loop, and an old cancel would hide the
    // refusal.
    progress_log_.clear();
    cancel_after_.reset();
    if (c.cancel) {
      cancel_after_ = c.header_steps + 4;
    } else {
      RefuseFifthLine(c.client);
    }
    Run(c.client);
    // The seeded OLD and EARLIER rows are part of the comparison, so removing too much is caught
    // as well as leaving something behind.
    EXPECT_EQ(Snapshot(), before);
    for (const std::string& text : messages_.Texts())
      EXPECT_EQ(text.find("COMPLETED"), std::string::npos) << text;
    ASSERT_FALSE(messages_.Texts().empty());
    const std::string shown = messages_.Texts().back();
    if (c.cancel) {
      EXPECT_EQ(shown, "Process Function : the export was cancelled; nothing was exported");
    } else {
      EXPECT_EQ(shown.rfind("Process Function : ", 0), 0u) << shown;
      EXPECT_NE(shown.find("failing_line"), std::string::npos) << shown;
    }
    EXPECT_EQ(GLPara(c.client, "BATCH"), batch);
    // Without this check the unchanged tables could also mean that no commit took place, and the
    // removal of committed rows would go untested.
    if (c.client == "MUB") {
      EXPECT_NE(std::find(progress_log_.begin(), progress_log_.end(), "Commit date in progress. Record# 60"),
                progress_log_.end())
          << "the first three lines were committed before the failure";
    }
  }
}

// The period's earlier interface rows cannot be deleted (a trigger refuses it): the new lines would
// double them, so nothing is inserted and the message says why (the export used to go on and end
// "-- EXPORT COMPLETED --" with the period's rows doubled).
TEST_P(AllOrNothingTest, BekReExportWhoseEarlierRowsCannotBeDeletedInsertsNothing) {
  UseAllLayouts();
  ResetTargets();
  if (GetParam() == Driver::kPostgres) {
    // The trigger fires per row, so it needs a row to refuse: the EARLIER row for April from
    // ResetTargets is the one the export tries to delete.
    admin_.Execute(
        "CREATE FUNCTION GL.refuse_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused_delete'; "
        "END $$ LANGUAGE plpgsql");
    admin_.Execute(
        "CREATE TRIGGER refuse_delete BEFORE DELETE ON GL.GL_INTERFACE FOR EACH ROW EXECUTE FUNCTION "
        "GL.refuse_delete()");
  } else {
    admin_.Execute(
        "CREATE TRIGGER GL.refuse_delete BEFORE DELETE ON GL_INTERFACE BEGIN SELECT RAISE(ABORT, "
        "'refused_delete'); END");
  }
  // Taken after the trigger exists and before the run, so it holds the April row that must remain,
  // once and without new lines beside it.
  const std::map<std::string, Rows> before = Snapshot();
  const std::string batch = GLPara("BEK", "BATCH");
  Run("BEK");
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(messages_.Texts().size(), 1u);
  const std::string shown = messages_.Texts()[0];
  // The message has two parts: the failed delete with the database's own text, then a line saying
  // what this means for the user.
  EXPECT_EQ(shown.rfind("Process Function : Delete ", 0), 0u) << shown;
  EXPECT_NE(shown.find("refused_delete"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nNothing was exported: the earlier rows of EXTERNAL PAYROLL - Apr-12 could not be "
                       "deleted."),
            std::string::npos)
      << shown;
  EXPECT_EQ(GLPara("BEK", "BATCH"), batch);
}

// A user without journal lines: no target is touched (not even the link header), nothing claims
// success, the counter stays.
TEST_P(AllOrNothingTest, EmptyJournalExportsNothing) {
  UseAllLayouts();
  ResetTargets();
  // One snapshot serves all five clients, since none of the runs may change anything.
  const std::map<std::string, Rows> before = Snapshot();
  // The code qi is in the list although it has no target. It has to get the same message as the
  // others, so the empty journal is noticed before the target is looked up.
  for (const std::string client : {"MUB", "BEK", "QI", "DROMIK", "qi"}) {
    SCOPED_TRACE(client);
    messages_.Clear();
    const std::string batch = GLPara(client, "BATCH");
    Run(client, "NOBODY");
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"No GL data generated!"});
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(GLPara(client, "BATCH"), batch);
  }
}

// Another export raised the counter while this one ran: the failed export does not put it back.
TEST_P(AllOrNothingTest, CounterRaisedMeanwhileIsLeftAsItIs) {
  UseAllLayouts();
  ResetTargets();
  cancel_after_ = 1;
  // Runs at each progress message, through the payroll connection, and writes the same value every
  // time, so repeating it changes nothing. An export that restored its starting value after the
  // cancel would leave 5 here instead of 200.
  on_progress_ = [this] {
    db::Query update(payroll_->connection());
    update.SetSql("UPDATE GLPARA SET PARAMETER = '         200' WHERE CODE = 'BEK' AND \"KEY\" = 'BATCH'");
    update.ExecSQL();
  };
  Run("BEK");
  EXPECT_EQ(messages_.Texts().back(), "Process Function : the export was cancelled; nothing was exported");
  EXPECT_EQ(GLPara("BEK", "BATCH"), "         200");
}

// The link rows already committed cannot be taken back: the failure says so, and the batch number stays
// used, since rows carrying it remain.
TEST_P(AllOrNothingTest, LinkRowsThatCannotBeRemovedKeepTheBatchUsed) {
  UseAllLayouts();
  ResetTargets();
  RefuseFifthLine("MUB");
  if (GetParam() == Driver::kPostgres) {
    admin_.Execute(
        "CREATE FUNCTION keep_rows() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RAISE EXCEPTION ''kept''; "
        "END'");
    admin_.Execute(
        "CREATE TRIGGER keep_head BEFORE DELETE ON OAS_LINKHEAD FOR EACH ROW EXECUTE FUNCTION keep_rows()");
  } else {
    // The trigger guards the header table alone. The lines themselves could be deleted, which
    // makes the count of remaining lines below meaningful.
    admin_.Execute(
        "CREATE TRIGGER keep_head BEFORE DELETE ON OAS_LINKHEAD BEGIN SELECT RAISE(ABORT, 'kept'); END");
  }
  Run("MUB");
  // The original failure comes first and the failed removal second, so the cause is not hidden by
  // its consequence.
  ASSERT_EQ(messages_.Texts().size(), 2u);
  EXPECT_NE(messages_.Texts()[0].find("failing_line"), std::string::npos) << messages_.Texts()[0];
  EXPECT_EQ(messages_.Texts()[1].rfind("Process Function : the rows of batch 100 could not be removed: ", 0),
            0u)
      << messages_.Texts()[1];
  EXPECT_NE(messages_.Texts()[1].find("kept"), std::string::npos) << messages_.Texts()[1];
  // Three committed lines remain although only the header refused to go: header and lines are
  // removed together or not at all. The key is the batch number padded to twelve characters, as it
  // was stored.
  EXPECT_EQ(Select(admin_, "SELECT COUNT(*) FROM OAS_LINKLINE WHERE LINKCODE = '         100'"),
            (Rows{{"3"}}));
  EXPECT_EQ(GLPara("MUB", "BATCH"), "         100");
}

// One prefix per driver: a selected "Postgres" case starts the server.
INSTANTIATE_TEST_SUITE_P(Postgres, AllOrNothingTest, ::testing::Values(Driver::kPostgres));
// These cases need no server, so a filter on this prefix runs them on a machine without
// PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Sqlite, AllOrNothingTest, ::testing::Values(Driver::kSqlite));

}  // namespace
