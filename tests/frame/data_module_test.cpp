// Tests of the shared data module: CUSTOM switch, free-table password, destruction, development values.
#include "frame/data_module.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame_test_util.h"

namespace frame {
namespace {

// A data module connected to a payroll database made from rows SQL.
class DataModuleTest : public ::testing::Test {
 protected:
  // The dictionary flag picks the connect path: the database file for dictionary tables, its
  // folder for free tables. The rows are in place before the module connects.
  void Connect(std::string_view rows_sql = {}, bool dictionary = false) {
    db_ = frametest::PayrollDb(rows_sql);
    dm_.AdsConnection1.SetConnectPath(dictionary ? db_->file().string() : db_->folder().string());
    dm_.AdsConnection1.Connect();
  }

  // Declaration order matters: env_ makes the secrets and messages current and supplies the
  // settings path before dm_ is built, and dm_ is destroyed before the database it is connected
  // to.
  frametest::FrameEnv env_;
  std::unique_ptr<db::Fixture> db_;
  TDataModule1 dm_{env_.Options()};
};

TEST_F(DataModuleTest, HasCustomParameterOnAnEmptyTableIsF) {
  Connect();
  EXPECT_EQ(dm_.HasCustomParameter("PELURDAN_CLAIM"), "F");
  EXPECT_TRUE(dm_.adstblCUSTOMID.Active()) << "the table stays open for the module's life";
}

TEST_F(DataModuleTest, HasCustomParameterAskedTwiceForAnExistingCodeIsTOnEachCall) {
  // The wanted code sits in the second row, so looking at the first row alone would not find it.
  Connect(
      "INSERT INTO CUSTOM (ID, PROGRAM, PARAMETER) VALUES (1, 'GL', 'OTHER'), (2, 'GL', 'PELURDAN_CLAIM');");
  EXPECT_EQ(dm_.HasCustomParameter("PELURDAN_CLAIM"), "T");
  EXPECT_EQ(dm_.adstblCUSTOMID.FieldByName("ID").AsInteger(), 2) << "left on the matching row";
  // The second call starts with the table already open and standing on the match, and must still
  // find it.
  EXPECT_EQ(dm_.HasCustomParameter("PELURDAN_CLAIM"), "T");
}

// Asking for SECOND first leaves the table past FIRST, so a search going only forward from the
// current row would miss it. The last call checks that a failed search does not spoil the next
// one.
TEST_F(DataModuleTest, HasCustomParameterAnswersEachCodeWhateverWasAskedBefore) {
  Connect("INSERT INTO CUSTOM (ID, PARAMETER) VALUES (1, 'FIRST'), (2, 'SECOND');");
  EXPECT_EQ(dm_.HasCustomParameter("SECOND"), "T");
  EXPECT_EQ(dm_.HasCustomParameter("FIRST"), "T");
  EXPECT_EQ(dm_.HasCustomParameter("NONE"), "F");
  EXPECT_EQ(dm_.HasCustomParameter("SECOND"), "T");
}

// One probe differs only in case, the other is a leading part of the stored code; neither may
// count as a match.
TEST_F(DataModuleTest, HasCustomParameterComparesExactly) {
  Connect("INSERT INTO CUSTOM (ID, PARAMETER) VALUES (1, 'PELURDAN_CLAIM');");
  EXPECT_EQ(dm_.HasCustomParameter("pelurdan_claim"), "F");
  EXPECT_EQ(dm_.HasCustomParameter("PELURDAN"), "F");
}

TEST_F(DataModuleTest, HasCustomParameterWithoutTheTableOrAConnectionIsF) {
  EXPECT_EQ(dm_.HasCustomParameter("X"), "F") << "not connected";
  // The rows SQL runs after the schema is created, so it can also take a table away.
  Connect("DROP TABLE CUSTOM;");
  EXPECT_EQ(dm_.HasCustomParameter("X"), "F");
  // Covers both calls above: a missing connection and a missing table are answered with F, without
  // a message to the user.
  EXPECT_TRUE(env_.messages.Records().empty());
}

TEST_F(DataModuleTest, DestroyDisconnectsEvenWithDatasetsOpen) {
  Connect("INSERT INTO PAYPARA1 (\"YEAR\") VALUES ('2012');");
  // A table and a query are both open, so the disconnect has to close either kind of dataset.
  dm_.AdsTablePara.Open();
  dm_.AdsQuery1.SetSql("SELECT * FROM PAYPARA1");
  dm_.AdsQuery1.Open();
  dm_.DataModuleDestroy();
  EXPECT_FALSE(dm_.AdsConnection1.IsConnected());
  EXPECT_FALSE(dm_.AdsTablePara.Active());
  EXPECT_FALSE(dm_.AdsQuery1.Active());
}

TEST_F(DataModuleTest, FreeTablesAskForTheTablePasswordDictionaryTablesDoNot) {
  // These secrets lack TABLE_PASSWORD and take the place of the fixture's set until guard leaves
  // scope. Since guard holds a pointer to db_only, db_only must be declared first.
  const Secrets db_only = Secrets::FromValues({{"DB_PASSWORD", "p"}});
  ScopedSecrets guard(&db_only);
  Connect({}, /*dictionary=*/true);
  EXPECT_NO_THROW(dm_.AdsTablePara.Open());
  // The same database is reopened through its folder, which turns its tables into free tables.
  dm_.AdsConnection1.Disconnect();
  dm_.AdsConnection1.SetConnectPath(db_->folder().string());
  dm_.AdsConnection1.Connect();
  // The missing password surfaces when the table is opened; connecting to the folder has already
  // succeeded without it.
  EXPECT_THROW(dm_.AdsTablePara.Open(), SecretError);
}

TEST_F(DataModuleTest, TablesUseTheirNamedIndexes) {
  // 2013 is inserted before 2012, so finding 2012 first shows that the table follows its index and
  // not the insertion order.
  Connect(
      "INSERT INTO PAYPARA1 (\"YEAR\", G_DATEFORMAT) VALUES ('2013', 'B'), ('2012', 'A');"
      "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('X', 'ID', 'GL1');");
  dm_.AdsTablePara.Open();
  EXPECT_EQ(dm_.AdsTablePara.FieldByName("YEAR").AsString(), "2012");
  ASSERT_TRUE(dm_.AdsTablePara.FindKey({"2013"}));
  EXPECT_EQ(dm_.AdsTablePara.FieldByName("G_DATEFORMAT").AsString(), "B");
  dm_.AdsTableCustom.Open();
  // The key values passed to FindKey follow this field order: CODE is X and KEY is ID.
  EXPECT_EQ(dm_.AdsTableCustom.IndexFields(), "CODE;KEY");
  EXPECT_TRUE(dm_.AdsTableCustom.FindKey({"X", "ID"}));
  dm_.adstblGLPARA.Open();
  EXPECT_TRUE(dm_.adstblGLPARA.FindKey({"X", "ID"}));
}

// An export replaced an earlier file without a word. Only a file that is there is asked about, No
// first; the batch run owns its output folder: it is never asked and uses no company folder.
TEST_F(DataModuleTest, AnExportReplacesAFileOnlyOnYesUnlessTheRunOwnsTheFolder) {
  struct Case {
    const char* what;
    bool run_owns;
    bool exists;
    std::optional<ui::Answer> answer;  // none: not asked
    bool may;
  };
  // The last case has a file in place but queues no answer: ownership of the folder alone must
  // permit the replacement.
  const Case cases[] = {
      {"no file", false, false, std::nullopt, true},
      {"No", false, true, ui::Answer::kNo, false},
      {"Yes", false, true, ui::Answer::kYes, true},
      {"batch run", true, true, std::nullopt, true},
  };
  const std::string path = (env_.dir / "GL.XLS").string();
  dm_.CompanyCode = "MIR";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without the file, so one left by the case before cannot change the outcome.
    std::filesystem::remove(path);
    if (c.exists) std::ofstream(path) << "earlier";
    env_.messages.Clear();
    if (c.answer) env_.messages.QueueAnswer(*c.answer);
    dm_.RunOwnsExportFolder = c.run_owns;
    EXPECT_EQ(dm_.MayReplaceExport("Information", path), c.may);
    EXPECT_EQ(dm_.ExportCompany(), c.run_owns ? "" : "MIR");
    // The expected texts follow from the answer: none when nothing is asked, the question alone
    // for Yes, and the question plus the notice that the file was kept for No.
    std::vector<std::string> said;
    if (c.answer) said.push_back("The file " + path + " already exists. Replace it?");
    if (c.answer == ui::Answer::kNo) said.push_back("The file " + path + " was kept; nothing was written.");
    EXPECT_EQ(env_.messages.Texts(), said);
    // A queued answer left over would mean the question was never asked.
    EXPECT_EQ(env_.messages.PendingAnswers(), 0u);
  }
}

TEST_F(DataModuleTest, InitTestParametersDisconnectsAndWritesTheDevelopmentValues) {
  // Connected first, so that the disconnect checked below is a real change.
  Connect();
  // The fields start with values unlike the development ones, so a field that is not reset shows
  // up. HideWageMode is the exception and must keep its T.
  dm_.CallerParams.HideWageMode = "T";
  dm_.CallerParams.CustomFilterSQL = "AND 1=1";
  dm_.CallerParams.EmpFilterSQL2 = "x";
  dm_.CallerParams.CompanyId = "#C";
  dm_.InitTestParameters();
  EXPECT_FALSE(dm_.AdsConnection1.IsConnected());
  const TCallerParams& p = dm_.CallerParams;
  EXPECT_EQ(p.HideWageMode, "T") << "left as it was";
  EXPECT_EQ(p.CustomFilterSQL, "");
  EXPECT_EQ(p.PrinterIndex, -1);
  EXPECT_EQ(p.FilterFlag, "T");
  EXPECT_NE(p.EmpFilterSQL.find("EMPLOYEE.EMP_NO"), std::string::npos);
  EXPECT_EQ(p.EmpFilterSQL2, "");
  EXPECT_EQ(p.UserId, frametest::kSuperUserId);
  EXPECT_EQ(p.SystemName, "VARDO");
  EXPECT_EQ(p.Year, 2011);
  EXPECT_EQ(p.Month, 7);
  EXPECT_EQ(p.Period, 201107);
  EXPECT_EQ(p.RunFlag, "D");
  EXPECT_EQ(p.CompanyId, "");
}

}  // namespace
}  // namespace frame
