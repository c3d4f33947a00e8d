// The accrual payment entry of PEW and HUV: the employer CPF of an accrual, the posting of the accrual
// rows into the run user's journal, and their place in the run.
#include "gldialog/accrual_entry.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gl_setup_test_env.h"
#include "gldialog/qrjn_dialog.h"
#include "gldialog/qrjn_test_env.h"
#include "gldialog/run_handler.h"
#include "payroll/cpf_amounts.h"
#include "platform/db/query.h"
#include "platform/grid/data_grid.h"
#include "platform/report/preview.h"

namespace {

using qrjntest::Column;
using testing::ElementsAre;

std::string AccrualRows() {
  return db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/gldialog/accrual.sql");
}

// Each journal line of the user as side|cost centre|GL code|EMPCODE|DEPARTMENT|COST_CENTRE_DESC|GLDESC|
// amount|debit|credit, in the order written.
std::vector<std::string> JournalLines(db::Connection& connection, const std::string& user) {
  db::Query q(connection);
  // Rowid order is insertion order, so the expected lists below check the sequence in which lines
  // are posted as well as their content. Without the ORDER BY the comparison would depend on how
  // the database happens to return rows.
  q.SetSql("SELECT * FROM GLCOST WHERE USERID=:USERID ORDER BY rowid");
  q.SetParam("USERID", db::Value(user));
  q.Open();
  std::vector<std::string> lines;
  for (q.First(); !q.Eof(); q.Next()) {
    std::string line;
    for (const char* column :
         {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE", "DEPARTMENT", "COST_CENTRE_DESC", "GLDESC"})
      line += q.FieldByName(column).AsString() + "|";
    // The separator test looks only at the first letter: of these three names just CREDIT starts
    // with C, so it closes the line without a bar. Another column starting with C added here would
    // run into its neighbour.
    for (const char* column : {"AMOUNT", "DEBIT", "CREDIT"})
      line += payroll::ShortDecimalText(q.FieldByName(column).AsCurrency()) + (column[0] == 'C' ? "" : "|");
    lines.push_back(line);
  }
  return lines;
}

// Owns the database, the dialog environment and at most one form for a test. Members are built in
// declaration order and destroyed in reverse: env_ needs db_ to exist already, and form_ must go
// before the data module in env_ that it was built on. Keep the three declarations in this order.
class AccrualPostingTest : public ::testing::Test {
 protected:
  AccrualPostingTest() : db_(qrjntest::DialogDb(AccrualRows())), env_(*db_) {}

  // Each call replaces the form held before, so a reference from an earlier call dangles
  // afterwards. The database is not reset: rows and journal lines written through the earlier form
  // are still there for the new one.
  TFormGLENTRY& Form(const std::string& company) {
    form_ = std::make_unique<TFormGLENTRY>(*env_.data_module);
    form_->CompanyCode = company;
    return *form_;
  }

  std::unique_ptr<db::Fixture> db_;
  qrjntest::DialogEnv env_;
  std::unique_ptr<TFormGLENTRY> form_;
};

struct PostingCase {
  // Also serves as the gtest name of the case, which must be unique in the suite; a second case
  // for the same company would need another naming rule below.
  const char* Company;
  const char* PayCode;
  std::vector<std::string> Lines;
};

// The database fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class AccrualPostingCaseTest : public AccrualPostingTest,
                               public ::testing::WithParamInterface<PostingCase> {};

// E001 and E002 share cost centre CC01 (shown by its CTRSETUP text) and merge; E003 has no cost centre
// in the period and posts without one; balance-sheet accounts carry no cost centre; HUV lines carry no
// department. The other period's row and USER2's line play no part.
TEST_P(AccrualPostingCaseTest, PostsTheAccrualRowsOfThePeriodMergedOnSideCostCentreAccountAndDepartment) {
  const PostingCase& c = GetParam();
  Form(c.Company).ProcessAccrualGL(c.PayCode);
  EXPECT_EQ(JournalLines(env_.connection(), "USER1"), c.Lines);
  // USER2's line is there before the posting and must come through unchanged, which shows that the
  // posting writes for the run user only.
  EXPECT_THAT(JournalLines(env_.connection(), "USER2"), ElementsAre("D|Operations|6100|Operations||||5|5|0"));
}

// Amounts and CPF are posted as separate debit and credit pairs. For PEW the 1,500 is 1,000 + 500
// of the two employees merged on CC01, while the 200 and its CPF of 34 stay apart because their
// cost centre is blank. Expected lines come in posting order: debit before credit, amount before
// CPF, one group after the other.
INSTANTIATE_TEST_SUITE_P(
    Companies, AccrualPostingCaseTest,
    ::testing::Values(PostingCase{"PEW",
                                  "ACLEAVE",
                                  {"D|Operations|6100|Operations|Operations|CC01|Leave accrual|1500|1500|0",
                                   "C||2200|Operations|Operations|CC01|Leave payable|1500|0|1500",
                                   "D|Operations|6200|Operations|Operations|CC01|CPF accrual|170|170|0",
                                   "C||2300|Operations|Operations|CC01|CPF payable|170|0|170",
                                   "D||6100||||Leave accrual|200|200|0", "C||2200||||Leave payable|200|0|200",
                                   "D||6200||||CPF accrual|34|34|0", "C||2300||||CPF payable|34|0|34"}},
                      PostingCase{"HUV",
                                  "ACBONUS",
                                  {"D|Operations|6100|||CC01|Leave accrual|250|250|0",
                                   "C||2200|||CC01|Leave payable|250|0|250",
                                   "D|Operations|6200|||CC01|CPF accrual|42|42|0",
                                   "C||2300|||CC01|CPF payable|42|0|42"}}),
    [](const auto& info) { return std::string(info.param.Company); });

// Two stopping points are covered. The setup code is looked up before anything is written, so
// ACNONE leaves the journal empty. With ACBADGL the debit of 10 is already written when account
// 9999 is not found, and it stays: the posting does not undo its earlier lines when it throws.
TEST_F(AccrualPostingTest, MissingSetupOrAccountStopsThePostingKeepingTheLinesPostedBefore) {
  try {
    Form("PEW").ProcessAccrualGL("ACNONE");
    // Reached only if nothing was thrown; without it a posting that silently succeeds would pass
    // the test.
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Undefined GL setup code : ACNONE");
  }
  EXPECT_TRUE(JournalLines(env_.connection(), "USER1").empty());
  try {
    Form("PEW").ProcessAccrualGL("ACBADGL");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unable to Locate GL 9999");
  }
  EXPECT_THAT(JournalLines(env_.connection(), "USER1"),
              ElementsAre("D|Operations|6100|Operations|Operations|CC01|Leave accrual|10|10|0"));
}

// A PEW run with the accrual box: the build replaces the user's lines, the accrual lines join them.
class AccrualRunTest : public AccrualPostingTest {
 protected:
  AccrualRunTest() {
    report::SetScriptedPreviewFolder(env_.dir.path().string());
    // The dialog takes its company from the data module, not from a form as in the posting tests,
    // so it is set here before a dialog is made.
    env_.data_module->CompanyCode = "PEW";
  }
  std::unique_ptr<TQRJNDia> Dialog() {
    auto d = env_.MakeDialog();
    d->FormShow();
    // Replaces the real journal build with fixed lines, so the totals of a run are known in
    // advance: 1,500.25 a side. The delete comes first, as a build starts from an empty journal
    // for the user. The lambda captures the test object, so the dialog must not outlive it; the
    // tests hold it in a local variable.
    d->BuildJournal = [this](TQRJNDia&) {
      env_.connection().ExecScript(
          "DELETE FROM GLCOST WHERE USERID='USER1';\n" +
          db::ReadTextFile(testsupport::SourceDir() / "tests/fixtures/gldialog/run_lines.sql"));
      return gldialog::BuildResult{};
    };
    d->CheckBoxAccrual->setChecked(true);
    return d;
  }
};

TEST_F(AccrualRunTest, AccrualLinesAreAddedAfterTheBuildAndReachTheTotals) {
  auto d = Dialog();
  // No pay code is given here: the run reads it from the PAYCODE row of GLPARA for the company,
  // which the next two tests change and delete.
  d->BitBtn2Click(d->BitBtn2);
  // 1,500.25 of the build, 1,500 + 170 + 200 + 34 of the accrual rows.
  EXPECT_EQ(d->TotalDebit, sys::Currency::Parse("3404.25"));
  EXPECT_EQ(d->TotalCredit, sys::Currency::Parse("3404.25"));
  EXPECT_TRUE(env_.messages.Texts().empty());
}

TEST_F(AccrualRunTest, AccrualErrorIsShownAndEndsTheRunBeforeTheTotals) {
  // Points the run at a pay code without GL setup, so ProcessAccrualGL throws inside the run. The
  // run turns the exception into a message instead of letting it escape the click handler.
  env_.connection().ExecScript("UPDATE GLPARA SET PARAMETER='ACNONE' WHERE CODE='PEW' AND \"KEY\"='PAYCODE'");
  auto d = Dialog();
  d->BitBtn2Click(d->BitBtn2);
  EXPECT_THAT(env_.messages.Texts(), ElementsAre("Undefined GL setup code : ACNONE"));
  // The build's lines are already in the journal at this point, so a zero total shows that totals
  // are taken only after the accrual step has succeeded.
  EXPECT_EQ(d->TotalDebit, sys::Currency());
  EXPECT_TRUE(d->PrintedReports.empty());
}

// An absent pay code is milder than a wrong one: the user gets a message, no accrual lines are
// added, and the totals are those of the build alone.
TEST_F(AccrualRunTest, MissingPayCodeIsToldAndTheRunGoesOnWithTheBuild) {
  env_.connection().ExecScript("DELETE FROM GLPARA WHERE CODE='PEW' AND \"KEY\"='PAYCODE'");
  auto d = Dialog();
  d->BitBtn2Click(d->BitBtn2);
  EXPECT_THAT(env_.messages.Texts(), ElementsAre("Unable to locate Paycode!"));
  EXPECT_EQ(d->TotalDebit, sys::Currency::Parse("1500.25"));
}

// ---- The employer CPF rate: the payroll year's row of the class and age in the period's table.

struct RateCase {
  const char* Name;
  // Year and month as one number, yyyymm. It decides which of the three rate tables is read as
  // well as the year looked up.
  int32_t Period;
  const char* FundLevy;
  const char* Dob;
  // Date of permanent residence; an empty text means there is none and is passed on as nullopt.
  const char* PrApproved;
  // Expected rate as a fraction, whereas the tables hold percentages: 14.5 in the table is 0.145
  // here.
  const char* Rate;
};

class AccrualRateTest : public ::testing::TestWithParam<RateCase> {};

// CPF (to 200706) holds the employer's and employee's shares together; CPFNEW and CPFNEW2 the
// employer's ordinary-wage rate (not the additional-wage one). The 2009 rows are of another year.
const char* const kRateRows = R"SQL(
INSERT INTO CPF ("YEAR", CPF_CAT, CPF_AGE_TYPE, Age_from, Age_to, "EMP_R%4", "EMP_E%4", S5_ER_OW) VALUES
  ('2007', 'S', 'A', 0, 50, 33, 20, 99), ('2007', 'S', 'B', 50, 0, 30, 20, 99);
INSERT INTO CPFNEW ("YEAR", CPF_CAT, CPF_AGE_TYPE, Age_from, Age_to, S5_ER_OW, S5_AW_ER) VALUES
  ('2007', 'S', 'A', 0, 50, 14.5, 99);
INSERT INTO CPFNEW2 ("YEAR", CPF_CAT, CPF_AGE_TYPE, Age_from, Age_to, S5_ER_OW) VALUES
  ('2009', 'S', 'A', 0, 0, 99), ('2010', 'S', 'A', 0, 50, 16), ('2010', 'PR1', 'A', 0, 0, 4),
  ('2010', 'PR2', 'A', 0, 0, 9), ('2010', 'PR3', 'A', 0, 0, 15);
)SQL";

// The value 99 in the rate rows marks columns and years that must not be read. Picking the wrong
// one gives 0.99, which no case expects, so a mix-up of columns or years cannot pass unnoticed.
TEST_P(AccrualRateTest, RateOfTheClassAndAgeInThePayrollYear) {
  const RateCase& c = GetParam();
  auto db = db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema", kRateRows);
  db::Connection& connection = db->connection();
  frame::TCallerParams params;
  params.Period = c.Period;
  // Splits the period the way the payroll parameters carry it: 201009 gives year 2010 and month 9.
  params.Year = c.Period / 100;
  params.Month = c.Period % 100;
  const auto date = [](const char* text) -> std::optional<sys::Date> {
    if (*text == '\0') return std::nullopt;
    return sys::Date::FromIso(text);
  };
  const sys::Currency rate =
      gldialog::AccrualEmployerCPFRate(connection, params, {c.FundLevy, date(c.Dob), date(c.PrApproved)});
  EXPECT_EQ(rate, sys::Currency::Parse(c.Rate));
}

// The old table gives 33 - 20 = 13 % up to age 50 and 30 - 20 = 10 % above, where an upper age of
// 0 means no limit. Periods 200706 and 200707 pin the switch to the second table. For September
// 2010, approval in September 2009 is twelve months back and still first year (4 %), August 2009
// is thirteen and second year (9 %). Where no row fits the class or age, the rate is 0 and no
// error is raised.
INSTANTIATE_TEST_SUITE_P(
    Classes, AccrualRateTest,
    ::testing::Values(RateCase{"OldTableSharesLessEmployeeShare", 200706, "CLASS1", "1980-01-01", "", "0.13"},
                      RateCase{"AgeToZeroHasNoUpperBound", 200706, "CLASS1", "1950-01-01", "", "0.10"},
                      RateCase{"SecondTableOrdinaryWageRate", 200707, "CLASS1", "1980-01-01", "", "0.145"},
                      RateCase{"ThirdTable", 201009, "CLASS1", "1980-01-01", "", "0.16"},
                      RateCase{"AboveTheLastAgeBand", 201009, "CLASS1", "1950-01-01", "", "0"},
                      RateCase{"PrTwelveMonthsIsFirstYear", 201009, "PR", "1980-01-01", "2009-09-15", "0.04"},
                      RateCase{"PrThirteenMonthsIsSecondYear", 201009, "PR", "1980-01-01", "2009-08-01",
                               "0.09"},
                      RateCase{"PrAfterTwoYears", 201009, "PR", "1980-01-01", "2007-09-01", "0.15"},
                      RateCase{"ClassWithoutRows", 201009, "COW", "1980-01-01", "", "0"},
                      RateCase{"PrErIsNoClassHere", 201009, "PR_ER", "1980-01-01", "2009-09-15", "0"},
                      RateCase{"OtherLevyHasNoCpf", 201009, "FOREIGN", "1980-01-01", "", "0"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The CPF is cut towards zero, not rounded: 1,005 x 0.17 = 170.85 gives 170, and the negative
// amount gives -170 where rounding down would give -171.
TEST(AccrualAmounts, CpfIsTheWholeUnitsOfAmountTimesRateAndLeaveIsValuedAtTheDailyRate) {
  const sys::Currency rate = *sys::Currency::Parse("0.17");
  EXPECT_EQ(gldialog::AccrualCpfAmount(1000.00, rate), sys::Currency::FromUnits(170));
  EXPECT_EQ(gldialog::AccrualCpfAmount(1005.00, rate), sys::Currency::FromUnits(170));  // 170.85
  EXPECT_EQ(gldialog::AccrualCpfAmount(-1005.00, rate), sys::Currency::FromUnits(-170));
  // 10 days x 3,000 x 12 / (5 x 52) = 1,384.615, rounded to cents. The next line has no working
  // days a week, which would make the divisor zero; the value is then 0.
  EXPECT_DOUBLE_EQ(gldialog::LeaveDaysValue(sys::Currency::FromUnits(10), 3000, 5), 1384.62);
  EXPECT_DOUBLE_EQ(gldialog::LeaveDaysValue(sys::Currency::FromUnits(10), 3000, 0), 0);
}

// ---- The window.

class AccrualWindowTest : public AccrualPostingTest {
 protected:
  AccrualWindowTest() { report::SetScriptedPreviewFolder(env_.dir.path().string()); }
  // The preview folder is set through a free function and not held by the fixture, so it is
  // changed back here. This body runs before env_ is destroyed, while its directory object still
  // exists.
  ~AccrualWindowTest() override { report::SetScriptedPreviewFolder(""); }

  // Picks a code as a user would. Setting the index alone is not enough, so the close-up handler
  // is called to make the form load the rows. A code not in the list gives index -1, which clears
  // the selection instead of failing here.
  TFormGLENTRY& Chosen(const std::string& code) {
    TFormGLENTRY& form = Form("PEW");
    form.wwDBLookupComboDlg1->setCurrentIndex(
        form.wwDBLookupComboDlg1->findData(QString::fromStdString(code)));
    form.wwDBLookupComboDlg1CloseUp();
    return form;
  }
  // EMP_NO|EMP_NAME|DAYS|AMOUNT|CPFAMOUNT|ADJUSTED of the period's rows of code.
  std::string Rows(const std::string& code) {
    // Rows are joined with a bar too, so a blank ADJUSTED shows as two bars before the next
    // employee number. In SQL a NULL in any joined column makes the whole text NULL, so this
    // relies on the columns being filled, if only with a blank.
    return Column(env_.connection(),
                  "SELECT EMP_NO||'|'||EMP_NAME||'|'||DAYS||'|'||AMOUNT||'|'||CPFAMOUNT||'|'||ADJUSTED AS V "
                  "FROM P_DTRXGL WHERE PERIOD='201207' AND ALLW_DED_CODE='" +
                      code + "' ORDER BY EMP_NO");
  }
};

TEST_F(AccrualWindowTest, GenerationFillsTheRowsOfTheEmployeesInServiceAndKeepsAdjustedRows) {
  Chosen("ACLEAVE").BitBtn4Click();
  // E001: 10 days x 3,000 x 12 / (5 x 52), CPF 17 %; E002 has no working days a week; E003 was adjusted.
  EXPECT_EQ(Rows("ACLEAVE"),
            "E001|Alice Tan|10|1384.62|235.0||E002|Bala Raj|4|0.0|0.0||E003|Chen Wei|2|200.0|34.0|T|"
            "E005|Ed Lim|0|0.0|0.0|");
  // A fresh form on the same database. The amounts do not depend on leave days here, as DAYS is 0
  // throughout; CPF is again cut to whole units: 250 x 0.17 = 42.5 gives 42 and 216.67 x 0.17 =
  // 36.83 gives 36.
  Chosen("ACBONUS").BitBtn4Click();
  EXPECT_EQ(Rows("ACBONUS"),
            "E001|Alice Tan|0|250.0|42.0||E002|Bala Raj|0|216.67|36.0||E003|Chen Wei|0|125.0|21.0||"
            "E005|Ed Lim|0|100.0|0.0|");
  EXPECT_THAT(env_.messages.Texts(),
              ElementsAre("- Generate record completed -", "- Generate record completed -"));
  // The other period's row is not touched.
  EXPECT_EQ(Column(env_.connection(), "SELECT AMOUNT AS V FROM P_DTRXGL WHERE PERIOD='201206'"), "900");
}

TEST_F(AccrualWindowTest, StoppedGenerationKeepsTheRowsSoFarAndBlankCodeGeneratesNothing) {
  // The cancel is scheduled before the click because generation runs to its end inside
  // BitBtn4Click. After two employees it stops; their rows stay and the later employees get none.
  env_.progress.CancelAfter(2);
  Chosen("ACBONUS").BitBtn4Click();
  EXPECT_EQ(Rows("ACBONUS"), "E001|Alice Tan|0|250.0|42.0||E002|Bala Raj|0|216.67|36.0|");
  // A new form has no code chosen, and generating from it throws instead of showing a message, so
  // a caller has to handle the exception.
  TFormGLENTRY& form = Form("PEW");
  EXPECT_EQ(form.ChosenCode(), "");
  try {
    form.BitBtn4Click();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Invalid Blank Code!");
  }
}

struct SaveCase {
  const char* Name;
  const char* EmpNo;
  const char* Period;
  const char* Code;
  double Amount;
  // T marks a row whose figures were set by hand; generation and the save check both leave its
  // amounts alone.
  const char* Adjusted;
  const char* Outcome;  // the refusal, or the CPF worked out
};

class AccrualSaveCheckTest : public AccrualWindowTest, public ::testing::WithParamInterface<SaveCase> {};

// Calls the save check directly on an appended row, without posting it. A returned text is the
// refusal; nullopt means the row may be saved and its CPFAMOUNT has been worked out or kept. Both
// are folded into one string to compare with Outcome.
TEST_P(AccrualSaveCheckTest, SaveCheckRefusesOrWorksOutTheEmployerCpf) {
  const SaveCase& c = GetParam();
  TFormGLENTRY& form = Form("PEW");
  db::Query row(env_.connection());
  row.SetSql("SELECT * FROM P_DTRXGL");
  row.SetLive(true);
  row.Open();
  row.Append();
  row.SetField("EMP_NO", db::Value(c.EmpNo));
  row.SetField("PERIOD", db::Value(c.Period));
  row.SetField("ALLW_DED_CODE", db::Value(c.Code));
  row.SetField("AMOUNT", db::Value(c.Amount));
  // A starting value that no calculation here yields: 5 in the result proves the CPF was left
  // alone, while 0 or 170 proves it was replaced.
  row.SetField("CPFAMOUNT", db::Value(5.0));
  row.SetField("ADJUSTED", db::Value(c.Adjusted));
  const auto refused = form.AdsQueryHTRXBeforePost(row);
  EXPECT_EQ(refused.value_or(payroll::ShortDecimalText(row.FieldByName("CPFAMOUNT").AsCurrency())),
            c.Outcome);
  // Drops the appended row, so nothing of the case reaches the table.
  row.Cancel();
}

// AdjustedRowKept has an unknown employee and a blank period, yet it is accepted with its CPF of
// 5: the adjusted mark is tested before the other checks. The same employee without the mark is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, AccrualSaveCheckTest,
    ::testing::Values(SaveCase{"Thousand", "E001", "201207", "ACBONUS", 1000.00, "", "170"},
                      SaveCase{"TruncatedNotRounded", "E001", "201207", "ACBONUS", 1005.00, "", "170"},
                      SaveCase{"ItemWithoutCpf", "E001", "201207", "ACNOFUND", 1000.00, "", "0"},
                      SaveCase{"AdjustedRowKept", "E404", "", "ACBONUS", 1000.00, "T", "5"},
                      SaveCase{"UnknownEmployee", "E404", "201207", "ACBONUS", 1000.00, "",
                               "Invalid Employee#!"},
                      SaveCase{"BlankPeriod", "E001", "", "ACBONUS", 1000.00, "", "Invalid Blank Period!"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AccrualWindowTest, TypedDaysAreValuedAndTheSavedRowGetsItsCpf) {
  TFormGLENTRY& form = Chosen("ACLEAVE");
  ASSERT_TRUE(setuptest::Type(*form.wwDBGrid1, 0, 2, "12"));                     // Alice Tan's DAYS
  EXPECT_DOUBLE_EQ(form.AdsQueryHTRX.FieldByName("AMOUNT").AsFloat(), 1661.54);  // 12 x 3,000 x 12 / 260
  // Leaving the row saves it, and only then is the CPF worked out by the save check: 1,661.54 x
  // 0.17 = 282.46, cut to 282. The amount was already set while the cell was being edited.
  ASSERT_TRUE(form.wwDBGrid1->Model().MoveTo(1));
  EXPECT_EQ(Column(env_.connection(),
                   "SELECT DAYS||'|'||AMOUNT||'|'||CPFAMOUNT AS V FROM P_DTRXGL WHERE EMP_NO='E001' AND "
                   "PERIOD='201207' AND ALLW_DED_CODE='ACLEAVE'"),
            "12|1661.54|282.0");
}

// Another code replaces the grid's rows: a typed row is settled first, and Cancel keeps the code shown.
TEST_F(AccrualWindowTest, ChoosingAnotherCodeAsksAboutTheTypedRowFirst) {
  TFormGLENTRY& form = Chosen("ACLEAVE");
  const std::string before = Rows("ACLEAVE");
  const int shown = form.wwDBLookupComboDlg1->currentIndex();
  ASSERT_GE(form.wwDBLookupComboDlg1->count(), 2);
  // Any other entry will do, since the test is about leaving the shown code and not about which
  // one follows.
  const int other = shown == 0 ? 1 : 0;
  ASSERT_TRUE(setuptest::Type(*form.wwDBGrid1, 0, 2, "12"));
  // Answers are queued before the close-up, because the question is asked and answered inside that
  // call.
  env_.messages.QueueAnswer(ui::Answer::kCancel);
  form.wwDBLookupComboDlg1->setCurrentIndex(other);
  form.wwDBLookupComboDlg1CloseUp();
  EXPECT_EQ(form.wwDBLookupComboDlg1->currentIndex(), shown);
  // After Cancel the typed row is still pending in the grid, so the user can go on editing it;
  // this is also what makes the second attempt ask again.
  EXPECT_TRUE(form.wwDBGrid1->Model().Modified());
  // No discards the typed row and lets the change go through, so the table must still hold what it
  // held before the typing.
  env_.messages.QueueAnswer(ui::Answer::kNo);
  form.wwDBLookupComboDlg1->setCurrentIndex(other);
  form.wwDBLookupComboDlg1CloseUp();
  EXPECT_EQ(form.wwDBLookupComboDlg1->currentIndex(), other);
  EXPECT_EQ(Rows("ACLEAVE"), before);
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>(2, grid::kSaveOnCloseQuestion));
}

TEST_F(AccrualWindowTest, ClearDeletesTheChosenItemsRowsOfThePeriodAfterYes) {
  TFormGLENTRY& form = Chosen("ACLEAVE");
  env_.messages.QueueAnswer(ui::Answer::kNo);
  form.BitBtn5Click();
  // Three rows of the current period and one of 201206; refusing the question leaves them all.
  EXPECT_EQ(Column(env_.connection(), "SELECT COUNT(*) AS V FROM P_DTRXGL WHERE ALLW_DED_CODE='ACLEAVE'"),
            "4");
  env_.messages.QueueAnswer(ui::Answer::kYes);
  form.BitBtn5Click();
  EXPECT_EQ(Column(env_.connection(), "SELECT PERIOD AS V FROM P_DTRXGL WHERE ALLW_DED_CODE='ACLEAVE'"),
            "201206");
  // The current period's rows of other pay items are left, so the delete is limited by item as
  // well as by period.
  EXPECT_EQ(Column(env_.connection(), "SELECT COUNT(*) AS V FROM P_DTRXGL WHERE PERIOD='201207'"), "3");
}

TEST_F(AccrualWindowTest, ReportGroupsThePeriodsRowsByPayItemWithTotals) {
  Form("PEW").BitBtn6->click();
  // The streamed text is evaluated only when the assertion fails, that is when there is a message,
  // so front() is not called on an empty list.
  ASSERT_TRUE(env_.messages.Records().empty()) << env_.messages.Texts().front();
  const auto pdf_text = qrjntest::PdfTextIn(env_.dir.path());
  ASSERT_TRUE(pdf_text);
  const std::string& text = *pdf_text;
  // Four pay items, a page each; ACLEAVE: 1,000 + 500 + 200 with CPF 170 + 34.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 4) << text;
  // The grand totals span the items: 1,700 of ACLEAVE plus 270 of the other three is 1,970, and
  // CPF 204 + 42 is 246.
  for (const char* expected :
       {"Accrual Payment Report", "Allowance Code", "ACLEAVE", "Employee#", "Er CPF$", "Alice Tan",
        "1,000.00", "Total", "1,700.00", "204.00", "Grand Total", "1,970.00", "246.00"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  EXPECT_EQ(text.find("900.00"), std::string::npos) << "another period's row\n" << text;
}

TEST_F(AccrualWindowTest, OffscreenGrabPaintsTheWindow) {
  TFormGLENTRY& form = Chosen("ACLEAVE");
  EXPECT_EQ(form.windowTitle().toStdString(), "Accrual payment Entry");
  form.show();
  const QImage image = form.grab().toImage();
  form.hide();
  int dark = 0;
  // Samples every second pixel in both directions, a quarter of the image, which is enough to tell
  // a painted window from a blank one. The threshold below counts sampled pixels, so a change of
  // step changes what it means.
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      if (qGray(image.pixel(x, y)) < 100) ++dark;
    }
  }
  EXPECT_GT(dark, 200);  // the captions, titles and rows
  // The image is written to disk only if the environment variable names a path; an ordinary run
  // leaves no file.
  if (const char* keep = std::getenv("GL_ACCRUAL_GRAB")) image.save(keep);
}

}  // namespace
