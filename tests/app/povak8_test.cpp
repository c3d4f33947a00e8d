// The exported entry POVAK8 of libPO8VAK.so, called by a C host program and through the loader.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export_test_env.h"
#include "glexport/povak8_abi.h"
#include "glexport/povak8_loader.h"
#include "platform/db/fixture.h"
#include "platform/odbc/statement.h"
#include "platform/ui/messages.h"
#include "support/test_paths.h"

namespace {

// Two databases take part: a staging SQLite file that receives the journal, and a payroll fixture
// whose GLPARA row DBPATH holds the staging file's connection string. A caller passes just the
// payroll folder and the client code; the export finds its target through that row.
class Povak8Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library reads its secrets from the environment of the process it is loaded into.
    setenv("GL_SECRET_DB_PASSWORD", "payroll-db", 1);
    setenv("GL_SECRET_TABLE_PASSWORD", "tables", 1);
    target_.Connect(exporttest::SqliteConnectionString(target_file_));
    exporttest::LoadAccountingSchema(target_, false);
    // The GLTBLSPEC rows below name these two columns as their FIELDNAME, so the staging table
    // must have both before an export runs.
    target_.Execute("ALTER TABLE TEMP_JOURNAL ADD COLUMN GLCODE CHAR(30)");
    target_.Execute("ALTER TABLE TEMP_JOURNAL ADD COLUMN AMOUNT NUMERIC");
    payroll_ = exporttest::PayrollDatabase(
        "INSERT INTO GLTBLSPEC (RECTYPE, ID, FIELDNAME, FORMULACODE, DESCR) VALUES "
        "('D','DROMIK','GLCODE','GL#',''), ('D','DROMIK','AMOUNT','AMT','');\n"
        "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('DROMIK', 'DBPATH', '" +
        exporttest::SqliteConnectionString(target_file_) + "');");
  }
  // setenv changes the whole test process, so the batch switches RunHost sets would otherwise
  // still be in force when a loader test runs after it.
  void TearDown() override {
    for (const char* name :
         {"GL_SECRET_DB_PASSWORD", "GL_SECRET_TABLE_PASSWORD", POVAK8_UI_VARIABLE, POVAK8_LOG_VARIABLE})
      unsetenv(name);
  }

  // Runs the C host in the batch form; answers its exit code and fills the message log.
  int RunHost(const std::string& connect_path, const std::string& client, std::string* log,
              std::string* out) {
    setenv(POVAK8_UI_VARIABLE, "batch", 1);
    setenv(POVAK8_LOG_VARIABLE, (dir_ / "messages.log").c_str(), 1);
    // The arguments follow the host's argv order: library, connect path, client code, user,
    // period. With the program name they make the six it insists on; any other count ends it with
    // code 2.
    const int code =
        testsupport::RunProgram({POVAK8_HOST, PO8VAK_LIBRARY, connect_path, client, "U1", "201204"}, out);
    *log = std::filesystem::exists(dir_ / "messages.log") ? db::ReadTextFile(dir_ / "messages.log") : "";
    return code;
  }

  int64_t TargetRows() {
    odbc::Statement count(target_);
    count.Prepare("SELECT COUNT(*) AS N FROM TEMP_JOURNAL");
    count.Execute();
    count.Fetch();
    return count.GetInt("N");
  }

  // The order of these members matters: the initializer of target_file_ reads dir_, which must
  // already be constructed.
  testsupport::TempDir dir_;
  std::filesystem::path target_file_ = dir_ / "staging.db";
  odbc::Connection target_;
  std::unique_ptr<db::Fixture> payroll_;
};

TEST_F(Povak8Test, ForeignHostPostsTheUsersJournal) {
  std::string log, out;
  ASSERT_EQ(RunHost(payroll_->folder().string(), "DROMIK", &log, &out), 0) << log;
  EXPECT_EQ(out, "returned\n");
  EXPECT_NE(log.find("-- EXPORT COMPLETED --  Credit$ 3500.25 Debit$ 3500.25 Total Records 5"),
            std::string::npos)
      << log;
  EXPECT_EQ(TargetRows(), 5);
}

// The export's failure does not show in the exit code: the host returns 0 once the call comes
// back, and 2 to 4 for its own failures. The log and the empty staging table tell the two outcomes
// apart.
TEST_F(Povak8Test, ForeignHostWithWrongConnectPathGetsTheMessageAndGoesOn) {
  std::string log, out;
  ASSERT_EQ(RunHost((dir_ / "no-such-folder").string(), "DROMIK", &log, &out), 0) << log;
  EXPECT_EQ(out, "returned\n");
  EXPECT_NE(log.find("Process Function : "), std::string::npos) << log;
  EXPECT_EQ(TargetRows(), 0);
}

TEST_F(Povak8Test, LoaderHandsTheCallersMessageServiceOver) {
  ui::ScriptedMessages messages;
  ui::ScopedService<ui::MessageService> scoped(&messages);
  frame::TCallerParams params;
  params.UserId = "U1";
  params.Period = 201204;
  glexport::CallPOVAK8(params, payroll_->folder().string(), "DROMIK", PO8VAK_LIBRARY);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                  "-- EXPORT COMPLETED --  Credit$ 3500.25 Debit$ 3500.25 Total Records 5"});
  // Cleared so that the second call's message is counted by itself.
  messages.Clear();
  glexport::CallPOVAK8(params, (dir_ / "no-such-folder").string(), "DROMIK", PO8VAK_LIBRARY);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0].rfind("Process Function : ", 0), 0u) << messages.Texts()[0];
  // Still the five rows of the first call: the failed one neither added nor removed any.
  EXPECT_EQ(TargetRows(), 5);
}

TEST_F(Povak8Test, LoaderNamesAMissingLibraryOrEntry) {
  frame::TCallerParams params;
  try {
    glexport::CallPOVAK8(params, "", "", dir_ / "libPO8VAK.so");
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    // The text after the colon is the system's own reason, so just the beginning is compared:
    // rfind with position 0 yields 0 for a prefix and npos otherwise.
    EXPECT_EQ(
        std::string(e.what()).rfind(
            "The journal export library " + (dir_ / "libPO8VAK.so").string() + " cannot be loaded: ", 0),
        0u)
        << e.what();
  }
  try {
    // The C math library loads but exports no POVAK8, which takes the loader past the load step to
    // the entry lookup.
    glexport::CallPOVAK8(params, "", "", "libm.so.6");
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "The journal export library libm.so.6 has no entry POVAK8");
  }
}

}  // namespace
