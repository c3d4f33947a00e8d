// Creation of the GL data module: settings read, rows emptied, CPF table, stamps and run flags.
#include <gtest/gtest.h>

#include "glengine/build/build_choice.h"
#include "glengine/core/build_status.h"
#include "glengine/core/errors.h"
#include "glengine/engine_test_util.h"

namespace {

// Checks what creating the GL data module does to the database and to its own fields, and a few
// methods that depend on that state. Most tests build a payroll database from named scripts plus
// extra rows, wrap it in an EngineEnv for a company, user and period, and call MakeDataModule,
// which is where the creation steps run. Extra rows must therefore be in place before that call.
// Results are read from the module's fields or by SQL on the fixture's connection.
TEST(DataGL1Create, OpensTheCpfTableOfThePeriod) {
  auto db = enginetest::PayrollDb({"company"});
  enginetest::EngineEnv env(*db, "ACME", "USERA", 2010, 9);
  auto& data = env.MakeDataModule();
  EXPECT_EQ(data.AdsTableCPF.TableName(), "CPFNEW2");
  EXPECT_TRUE(data.AdsTableCPF.Active());
  EXPECT_TRUE(env.messages.Records().empty());
}

// The creation empties the run user's log at once, but the user's journal only when a build publishes
// the next one: a run that fails or is killed before that leaves the previous journal.
TEST(DataGL1Create, EmptiesOnlyTheRunUsersRowsAndLog) {
  auto db = enginetest::PayrollDb({"company"}, R"(
    INSERT INTO GLCOST (USERID, GLCODE) VALUES ('USERA', 'A'), ('USERB', 'B');
    INSERT INTO GLCOST2 (USERID, GLCODE) VALUES ('USERA', 'A2'), ('USERB', 'B2');
    INSERT INTO ERRORLOG (USERID, MSG) VALUES ('USERA', 'old A'), ('USERB', 'old B');)");
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  auto& data = env.MakeDataModule();
  // The log row of USERA is gone as soon as the module exists, while both journal rows are still
  // there.
  EXPECT_EQ(enginetest::Column(db->connection(), "SELECT MSG AS V FROM ERRORLOG"), "old B");
  EXPECT_EQ(enginetest::Column(db->connection(), "SELECT GLCODE AS V FROM GLCOST ORDER BY GLCODE"), "A|B");
  // The build does nothing and reports success, so the journal that gets published is empty and
  // the user's old lines are replaced by none.
  glengine::RunRecordedBuild(data, {}, [] { return glengine::TDataGL1::BuildOutcome::kDone; });
  EXPECT_EQ(enginetest::Column(db->connection(), "SELECT GLCODE AS V FROM GLCOST"), "B");
  // ACME has no cost report row here, so its GLCOST2 rows survive the publish; the tests below
  // cover the companies where they do not.
  EXPECT_EQ(enginetest::Column(db->connection(), "SELECT GLCODE AS V FROM GLCOST2 ORDER BY GLCODE"), "A2|B2");
}

// GLCOST2 rows of the run user in the GLPARA rows given, after creation and after the run's publish.
std::string SecondJournalRows(const std::string& company, const std::string& glpara_rows) {
  auto db = enginetest::PayrollDb({}, "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES " + glpara_rows +
                                          ";INSERT INTO GLCOST2 (USERID, GLCODE) VALUES ('USERA', 'A2'), "
                                          "('USERB', 'B2');");
  enginetest::EngineEnv env(*db, company, "USERA");
  auto& data = env.MakeDataModule();
  // Read after the creation and before the publish, so the text before the slash shows that
  // creation alone removes nothing.
  const std::string before =
      enginetest::Column(db->connection(), "SELECT GLCODE AS V FROM GLCOST2 ORDER BY 1");
  // Publishing must clear the old rows even when no build runs, or a user would go on seeing the
  // journal of an earlier run.
  data.EmptyWorkTablesWithoutBuild();  // a run whose choice builds nothing
  return before + " / " + enginetest::Column(db->connection(), "SELECT GLCODE AS V FROM GLCOST2");
}

// The parameter is the company code, used both for the environment and for the GLPARA row that
// goes with it.
class SecondJournalCompanies : public testing::TestWithParam<const char*> {};

TEST_P(SecondJournalCompanies, EmptyTheUsersGLCOST2RowsWhenTheRunPublishes) {
  const std::string company = GetParam();
  // Before the publish both users' rows stand; after it only B2 of USERB is left.
  EXPECT_EQ(SecondJournalRows(company, "('" + company + "', 'ID', 'X')"), "A2|B2 / B2");
}

INSTANTIATE_TEST_SUITE_P(Companies, SecondJournalCompanies,
                         testing::Values("VORT2", "KAF", "GRENO", "PUVANE", "PORTIVAN"));

TEST(DataGL1Create, CostReportRowMakesAnyCompanyEmptyItsGLCOST2Rows) {
  // The parameter text is blank, so the presence of the CSTREP row is enough.
  EXPECT_EQ(SecondJournalRows("ACME", "('ACME', 'ID', 'X'), ('ACME', 'CSTREP', '')"), "A2|B2 / B2");
}

TEST(DataGL1Create, ReadsSettingsOfTheCompany) {
  // The FUND row of YU is there to show that only rows of the run's own company are read.
  auto db = enginetest::PayrollDb({"company", "mapping"}, R"(
    INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('ACME', 'BANKTRX', '1.5'), ('ACME', 'FUND', 'F1'),
      ('ACME', 'PROJECT', 'P1'), ('ACME', 'DEBIT', 'D1'), ('ACME', 'FREEFIELD', 'FF'), ('YU', 'FUND', 'other');)");
  enginetest::EngineEnv env(*db, "ACME", "USERA", 2012, 2);
  auto& data = env.MakeDataModule();
  // Currency counts in ten-thousandths, so 1.5 is the raw value 15000.
  EXPECT_EQ(data.BankChargeAmount, sys::Currency::FromRaw(15000));
  EXPECT_EQ(env.data_module->CstRepFlag, "F");
  EXPECT_EQ(data.FundParam, "F1");
  EXPECT_EQ(data.ProjectParam, "P1");
  EXPECT_EQ(data.DebitParam, "D1");
  EXPECT_EQ(data.FreeFieldParam, "FF");
  EXPECT_EQ(data.FwlOption, "XXXX");
  EXPECT_EQ(data.PostingMode, "STD");
  // February 2012 has 29 days, so the period end must come from the calendar and not from a fixed
  // month length.
  EXPECT_EQ(data.PeriodEndDate->ToIso(), "2012-02-29");
  EXPECT_TRUE(data.HasBonusLine);
}

TEST(DataGL1Create, CompanyWithoutSettingsLeavesThemEmpty) {
  auto db = enginetest::PayrollDb({"company"});
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  auto& data = env.MakeDataModule();
  EXPECT_EQ(data.BankChargeAmount, sys::Currency());
  // Joining the four texts checks them at once, since the result is empty only if each of them is.
  EXPECT_EQ(data.FundParam + data.ProjectParam + data.DebitParam + data.FreeFieldParam, "");
  EXPECT_FALSE(data.HasBonusLine);
}

TEST(DataGL1Create, CountsPublicHolidaysOfTheMonthForBuskale) {
  // The first and last day of October count and the days just outside it do not, which leaves 2 of
  // the 4 rows.
  auto db = enginetest::PayrollDb({}, R"(
    INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('BUSKALE', 'ID', 'BUSKALE');
    INSERT INTO PUBLIC ("DATE") VALUES ('2012-10-01'), ('2012-10-31'), ('2012-11-01'), ('2012-09-30');)");
  enginetest::EngineEnv env(*db, "BUSKALE", "USERA", 2012, 10);
  EXPECT_EQ(env.MakeDataModule().PublicHolidayCount, 2);
}

TEST(DataGL1Create, ProblemInTheProtectedStepsIsShownAndCreationCompletes) {
  // Without this table one of the creation steps fails, which is the problem the test needs.
  auto db = enginetest::PayrollDb({"company"}, "DROP TABLE EXRATE;");
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  auto& data = env.MakeDataModule();
  // An ASSERT, because the next line reads the first record and must not run on an empty list.
  ASSERT_EQ(env.messages.Records().size(), 1u);
  EXPECT_EQ(env.messages.Records()[0].kind, ui::MessageKind::kError);
  // The journal table is open in spite of the failure, so the module can still be used.
  EXPECT_TRUE(data.wwTableGLCOST.Active());
}

TEST(wwTableGLCOST, NewRowsCarryTheRunUser) {
  auto db = enginetest::PayrollDb({"company"});
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  auto& data = env.MakeDataModule();
  // USERID is not set by the test, so the value found at the end must have been filled in by the
  // table's own handling of new rows.
  data.wwTableGLCOST.Append();
  data.wwTableGLCOST.SetField("GLCODE", db::Value("6100"));
  data.wwTableGLCOST.Post();
  EXPECT_EQ(enginetest::Column(db->connection(), "SELECT USERID AS V FROM GLCOST"), "USERA");
}

TEST(LogError, DropsTheMessageWhenTheLogIsClosed) {
  auto db = enginetest::PayrollDb({"company"});
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  auto& data = env.MakeDataModule();
  data.LogError("first");
  // With the log query closed the next call must neither throw nor write a row.
  data.AdsQueryLog.Close();
  data.LogError("second");
  EXPECT_EQ(enginetest::Column(db->connection(), "SELECT MSG AS V FROM ERRORLOG"), "first");
}

TEST(NormaliseGLCostLines, CompanyYuNumbersItsLines) {
  // The extra column is needed because the numbering for YU writes JDTNUM as well as LINE.
  auto db = enginetest::PayrollDb({"company"},
                                  R"(ALTER TABLE GLCOST ADD COLUMN "JDTNUM" INTEGER NOT NULL DEFAULT 0;)");
  enginetest::EngineEnv env(*db, "YU", "USERA");
  auto& data = env.MakeDataModule();
  // G2 is added first, so that numbering in order of entry would give a different result from
  // numbering in order of account.
  for (const char* code : {"G2", "G1"}) {
    data.wwTableGLCOST.Append();
    data.wwTableGLCOST.SetField("DEBIT_CREDIT", db::Value("D"));
    data.wwTableGLCOST.SetField("GLCODE", db::Value(code));
    data.wwTableGLCOST.SetField("AMOUNT", db::Value(sys::Currency::FromUnits(1)));
    data.wwTableGLCOST.Post();
  }
  data.NextLineNo = 7;
  data.NormaliseGLCostLines();
  EXPECT_EQ(enginetest::Column(
                db->connection(),
                "SELECT GLCODE || ' ' || \"LINE\" || ' ' || JDTNUM AS V FROM GLCOST ORDER BY GLCODE"),
            "G1 0 1|G2 1 1");
  // Two lines were numbered 0 and 1, so the next free number is 2.
  EXPECT_EQ(data.NextLineNo, 2);
}

TEST(ReadRunFlags, MedicalAndAllowanceDetailAreYes) {
  auto db = enginetest::PayrollDb({"company"}, R"(
    INSERT INTO GLPARA (CODE, "KEY", PARAMETER) VALUES ('ACME', 'MEDICAL', 'YES'), ('ACME', 'ALWDTL', 'NO');)");
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  auto& data = env.MakeDataModule();
  // Set to true beforehand, so that the false expected below proves the NO setting was applied and
  // is not just the starting value.
  data.AllowanceDetailFlag = true;
  glengine::PrepareBuild(env.state, data, glengine::kRunButtonPreview);
  EXPECT_TRUE(data.MedicalFlag);
  EXPECT_FALSE(data.AllowanceDetailFlag);
  EXPECT_EQ(env.state.RunButtonTag, 2);
}

}  // namespace
