// Formula codes of the interface field layouts, the batch text and the stored ADO password.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export_test_env.h"
#include "glexport/form_export.h"
#include "platform/sys/date.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace {

using glexport::LayoutRow;
using glexport::TFormExport;

// Each test gets its own payroll database and a form opened on it for user U1, client MUB and
// April 2012. Tests then change the form's public fields directly and read the result through Line
// or FormulaValue.
class FormulaTest : public ::testing::Test {
 protected:
  // The database comes first because the form connects to its folder. The journal is opened last,
  // once path and user are set; a test that changes the user has to open it again, while a new
  // ClientCode works on the next formula.
  void SetUp() override {
    payroll_ = exporttest::PayrollDatabase();
    form_ = std::make_unique<TFormExport>(nullptr, [] { return std::make_unique<ui::HeadlessProgress>(); });
    form_->AdsConnection1.SetConnectPath(payroll_->folder().string());
    form_->CallerParams.UserId = "U1";
    form_->ClientCode = "MUB";
    form_->PeriodText = "201204";
    form_->PeriodEnd = sys::Date::FromYmd(2012, 4, 30);
    form_->OpenJournal();
  }

  // Moves to the journal line with this GL code.
  void OnLine(const std::string& glcode) {
    // ASSERT_TRUE leaves only this helper: on a missing code the test is marked failed, but the
    // caller carries on with its next statement.
    ASSERT_TRUE(form_->AdsTableGL.Locate("GLCODE", {glcode})) << glcode;
  }
  // Evaluates one code as a "D" layout row against the line the journal table stands on, so OnLine
  // comes first where the line matters.
  std::string Line(const std::string& code, const std::string& descr = {}) {
    return form_->FormulaValue({"D", "F", code, descr});
  }

  // Members are destroyed in reverse order, so the form goes first, while the database, the
  // message service and the secrets it may use still exist. The two scoped members hold pointers
  // to the ones declared just before them.
  frame::Secrets secrets_ = exporttest::Secrets();
  frame::ScopedSecrets scoped_secrets_{&secrets_};
  ui::ScriptedMessages messages_;
  ui::ScopedService<ui::MessageService> scoped_messages_{&messages_};
  std::unique_ptr<db::Fixture> payroll_;
  std::unique_ptr<TFormExport> form_;
};

TEST_F(FormulaTest, RunValueCodesOfAprilTwentyTwelve) {
  form_->JournalText = "PAYJNL";
  form_->PayDesc = "EXTERNAL PAYROLL - Apr-12";
  form_->BatchText = "         100";
  struct Case {
    std::string code, descr, expected;
  };
  // The period "201204" yields 2012 for YR, its first two digits for YR12, its last two for YR32
  // and 04 for PRD. DMY formats PeriodEnd with the row's description as the mask, and FIX returns
  // the description itself. USER stays empty although the caller's user is U1.
  const std::vector<Case> cases = {
      {"YR", "", "2012"},
      {"YR12", "", "20"},
      {"YR32", "", "12"},
      {"PRD", "", "04"},
      {"BATCH1", "", "PAYROLL-Apr-12"},
      {"DMY", "DD/MM/YYYY", "30/04/2012"},
      {"DMY", "mmm yyyy", "Apr 2012"},
      {"FIX", "CONSTANT", "CONSTANT"},
      {"FIXED", "", "0000"},
      {"JOURNAL", "", "PAYJNL"},
      {"PAYDESC", "", "EXTERNAL PAYROLL - Apr-12"},
      {"BATCH", "", "         100"},
      {"COMID", "", "MUBCO"},
      {"CURDOC", "", "SGD"},
      {"DOCCODE", "", ""},
      {"USER", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Line(c.code, c.descr), c.expected) << c.code << " " << c.descr;
}

TEST_F(FormulaTest, DateCodeFormatsTheCurrentDate) {
  // The date is taken on both sides of the call, so a run that passes midnight in between still
  // matches one of them.
  const std::string before = sys::FormatDateTime("yyyy-mm-dd", sys::Date::Today());
  const std::string value = Line("DATE", "yyyy-mm-dd");
  const std::string after = sys::FormatDateTime("yyyy-mm-dd", sys::Date::Today());
  EXPECT_TRUE(value == before || value == after) << value;
}

TEST_F(FormulaTest, HeaderDescriptionJoinsTheParameterAndTheMonth) {
  // The same code in a "D" row gives the journal line's own text, such as SALARY for 6100; here it
  // gives the client's parameter text followed by month and year.
  EXPECT_EQ(form_->FormulaValue({"H", "DESCR", "DESCR", ""}), "Payroll Apr 12");
  form_->ClientCode = "BEK";  // no DESCR row: empty, not just the date
  EXPECT_EQ(form_->FormulaValue({"H", "DESCR", "DESCR", ""}), "");
}

TEST_F(FormulaTest, LineCodesReadTheCurrentLine) {
  struct Case {
    std::string glcode, code, descr, expected;
  };
  const std::vector<Case> cases = {
      {"6100", "AMT", "", "1234.50"},
      {"6100", "AMT_DR", "", "1234.50"},
      {"6100", "AMT_CR", "", "0.00"},
      {"2200", "AMT_CR", "", "500.25"},
      {"2200", "AMT_DR", "", "0.00"},
      {"2200", "LINETYPE", "", "157"},
      {"6100", "LINETYPE", "", "158"},
      {"2200", "CR_CR", "", "160"},
      {"6100", "CR_CR", "", "161"},
      {"6100", "ACT#", "", "6100-100"},  // cost centre 100 has the text -100
      {"2121303", "ACT#", "", "2121303"},
      {"6100", "GL#", "", "6100"},
      {"6100", "DESCR", "", "SALARY"},
      {"6100", "DEPARTMENT", "", "D01"},
      {"2121303", "DEPARTMENT", "", "0000"},
      {"2200", "PROJECT", "", "012"},
      {"2121303", "PROJECT", "", "000"},
      {"2200", "PROTYPE", "", "P"},
      {"6100", "PROTYPE", "", "N"},  // " 000" trimmed
      {"2121303", "PROTYPE", "", "N"},
      {"2200", "QIFUND", "", "F1"},
      {"2121303", "QIFUND", "", "000"},
      {"2200", "FIELD", "GLDESC", "CPF PAYABLE"},
      {"2200", "CST", "", "100"},
      {"2121303", "CST", "", ""},  // no cost centre, client MUB
  };
  for (const Case& c : cases) {
    OnLine(c.glcode);
    EXPECT_EQ(Line(c.code, c.descr), c.expected) << c.glcode << " " << c.code;
  }
}

TEST_F(FormulaTest, EmptyCostCentreIsZerosOnlyForTheJournalInterfaceClients) {
  OnLine("2121303");
  // The journal stays on the same line throughout, so only the client code can change the result.
  for (const char* client : {"QI", "BEK"}) {
    form_->ClientCode = client;
    EXPECT_EQ(Line("CST"), "0000") << client;
  }
  form_->ClientCode = "DROMIK";
  EXPECT_EQ(Line("CST"), "");
}

TEST_F(FormulaTest, NumCountsEveryEvaluationOfTheRun) {
  EXPECT_EQ(Line("NUM"), "1");
  EXPECT_EQ(Line("NUM"), "2");
  // The counter lives in the form and is raised before it is returned: 65535 plus one wraps to 0.
  form_->LineNo = 65535;
  EXPECT_EQ(Line("NUM"), "0");  // sixteen bits
}

TEST_F(FormulaTest, UnknownCodesRaiseInvalidCode) {
  // Codes are case-sensitive: "amt" is refused although AMT is valid.
  for (const char* code : {"amt", "TTR01", "JNDATE", "SPACE(10)", "XYZ"}) {
    try {
      Line(code);
      // Reached only when nothing was thrown; it records the failure and lets the loop try the
      // remaining codes.
      ADD_FAILURE() << code << " gave a value";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid Code ") + code);
    }
  }
}

TEST_F(FormulaTest, FieldCodeOfAMissingColumnFails) {
  EXPECT_THROW(Line("FIELD", "NO_SUCH_COLUMN"), std::exception);
}

TEST_F(FormulaTest, LineCodesOnAnEmptyJournalGiveEmptyTexts) {
  form_->CallerParams.UserId = "NOBODY";
  // Reopening applies the new user, who has no lines. Text codes then give empty strings, while an
  // amount is still formatted as zero.
  form_->OpenJournal();
  EXPECT_EQ(Line("GL#"), "");
  EXPECT_EQ(Line("FIELD", "GLDESC"), "");
  EXPECT_EQ(Line("AMT"), "0.00");
}

TEST(BatchText, RaisedByOneAndRightJustifiedInTwelve) {
  struct Case {
    std::string stored, expected;
  };
  // 99 becomes 100, padded with nine blanks to twelve characters, and such a padded text is
  // accepted as input again. 41.6 plus one is 42.6, which rounds to 43, where cutting the decimals
  // would give 42.
  const std::vector<Case> cases = {
      {"99", "         100"},           {"         100", "         101"}, {"0", "           1"},
      {"41.6", "          43"},          // read as a number, written as a whole one
      {"999999999999", "100000000000"},  // 13 digits keep their first 12
  };
  for (const Case& c : cases) EXPECT_EQ(glexport::NextBatchText(c.stored), c.expected) << c.stored;
}

// The whole text has to be a number: "12a" fails rather than counting as 12.
TEST(BatchText, TextThatIsNoNumberFails) {
  for (const char* stored : {"", "abc", "12a"})
    EXPECT_THROW(glexport::NextBatchText(stored), sys::ConvertError) << stored;
}

TEST(AdoSettingPassword, FoundInEveryStoredForm) {
  using glexport::AdoSettingPassword;
  EXPECT_EQ(AdoSettingPassword("Provider=MSDASQL.1;Password=s3cr;User ID=qiint_hr;Data Source=QIDB"), "s3cr");
  // Inside quotes a semicolon belongs to the password, and a doubled quote stands for a single
  // one.
  EXPECT_EQ(AdoSettingPassword("Provider=MSDASQL.1;Password=\"a;b\"\"c\";User ID=x"), "a;b\"c");
  EXPECT_EQ(AdoSettingPassword("Provider=MSDASQL.1;PWD=p;User ID=x"), "p");
  // A string without a password entry gives nullopt, which callers can tell from an empty
  // password.
  EXPECT_EQ(AdoSettingPassword("Provider=MSDASQL.1;User ID=x;Data Source=QIDB"), std::nullopt);
}

}  // namespace
