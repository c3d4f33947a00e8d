// The posting dispatcher: which writer takes an amount by company, side and sign rules, the account,
// cost centre and department it hands over, and the errors it shows or raises.
#include "glengine/writers/dispatcher.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;
using glengine::PostingCall;
using glengine::PostingWriter;
using sys::Currency;

// Records the writers called, as "Name" or "Name:label", and the last call.
class RecordingWriters : public glengine::PostingWriters {
 public:
  // Takes the place of the real writers and stores no line, so a test sees only what the
  // dispatcher chose and handed over. The call is recorded before the throw, so calls and last
  // also cover a writer made to fail.
  void Write(PostingWriter writer, const PostingCall& call, std::string_view label) override {
    if (!calls.empty()) calls += ",";
    calls += glengine::WriterName(writer);
    if (!label.empty()) calls += ":" + std::string(label);
    last = call;
    if (fail == writer) throw std::runtime_error("no bonus line");
  }
  std::string calls;
  PostingCall last;
  // An empty optional equals no writer, so nothing is thrown unless a test sets this.
  std::optional<PostingWriter> fail;
};

struct WriterCase {
  const char* company;
  const char* pay_item;
  // The writers in call order, joined by ",", with a label after ":". KY and PORTIVAN expect two
  // for one amount.
  const char* expected;
  bool trial = false;
  const char* gl_line_param = "";
};

class PostingWriterTable : public ::testing::TestWithParam<WriterCase> {};

TEST_P(PostingWriterTable, CompanyChoosesItsWriter) {
  const WriterCase& c = GetParam();
  WriterEnv w(c.company);
  w.env.state.TrialCheck = c.trial;
  w.env.state.GLLineParam = c.gl_line_param;
  w.data().CurrentPayItem = c.pay_item;
  w.data().CategoryKey = "ANY";  // the "NONE" header
  RecordingWriters writers;
  glengine::PostGLAmountWith(w.data(), Currency::FromUnits(10), writers);
  EXPECT_EQ(writers.calls, c.expected);
}

// Rows that repeat a company show which setting wins. "JEV" takes TOLMAR from PostProjectLine to
// PostEntitySegmentLine, and "T" takes ACME to WriteGLCostLine. The trial flag moves ACME to
// PostTrialLine but leaves VOSTEK where it was. CPFEMPER goes to PostBonusHeaderCPF in each row
// that has it, labelled OLD for VOSTEK and NEW for JIB.
INSTANTIATE_TEST_SUITE_P(
    Table, PostingWriterTable,
    ::testing::Values(
        WriterCase{"ACME", "BASIC", "PostDefaultLine"},
        WriterCase{"QUIMBARO", "BASIC", "PostDefaultLine"},  // its header names no credit account
        WriterCase{"ACME", "BASIC", "PostEntitySegmentLine", false, "JEV"},
        WriterCase{"TOLMAR", "BASIC", "PostEntitySegmentLine", false, "JEV"},
        WriterCase{"KY", "BASIC", "PostSettlementLine,AddCostCentreMatrixAmount"},
        WriterCase{"KAF", "BASIC", "PostSettlementLine"}, WriterCase{"KAF", "CPFEMPER", "PostBonusHeaderCPF"},
        WriterCase{"GANDERO", "BASIC", "PostCompositeCodeLine"},
        WriterCase{"QI", "BASIC", "PostAnalysisCodeLine"},
        WriterCase{"GRUVIT", "BASIC", "PostCostCentreSuffixLine"},
        WriterCase{"VORT", "BASIC", "PostYearSplitLine"}, WriterCase{"OLUK", "BASIC", "PostControlCodedLine"},
        WriterCase{"TOZ", "BASIC", "PostPayCodeLine"}, WriterCase{"TOZ", "CPFEMPER", "PostBonusHeaderCPF"},
        WriterCase{"DRUMON", "BASIC", "PostDatedEmployeeLine"},
        WriterCase{"TUK", "BASIC", "PostYearSplitMapLine"},
        WriterCase{"FOLBAT", "BASIC", "PostProfitCentreLine"},
        WriterCase{"PORTIVAN", "BASIC", "PostCompanyTaxLine,AppendCompanyDetailLine"},
        WriterCase{"BEK", "CPFEMPER", "PostBonusHeaderCPF"}, WriterCase{"BEK", "BASIC", "PostDefaultLine"},
        WriterCase{"VOSTEK", "BASIC", "WriteGLCostLine"},
        WriterCase{"VOSTEK", "CPFEMPER", "PostBonusHeaderCPF:OLD"},
        WriterCase{"JIB", "CPFEMPER", "PostBonusHeaderCPF:NEW"},
        WriterCase{"ACME", "BASIC", "WriteGLCostLine", false, "T"},
        WriterCase{"TORVELI", "BASIC", "WriteGLCostLine", false, "T"},
        WriterCase{"ACME", "BASIC", "PostTrialLine", true},
        WriterCase{"VOSTEK", "BASIC", "WriteGLCostLine", true}, WriterCase{"HUV", "BASIC", "WriteGLCostLine"},
        WriterCase{"KESTOL", "CPFEMPER", "PostBonusHeaderCPF"},
        WriterCase{"ZORBEL", "BASIC", "WriteGLCostLine"}, WriterCase{"BOLTAR", "BASIC", "PostAnalysisLine"},
        WriterCase{"BOLTAR", "CPFEMPER", "PostBonusHeaderCPF"},
        WriterCase{"TOLMAR", "BASIC", "PostProjectLine"},
        WriterCase{"PERVA", "BASIC", "PostMappedDepartmentLine"},
        WriterCase{"UZE", "BASIC", "PostExchangeRateLine"},
        WriterCase{"PEW", "BASIC", "PostExchangeRateLine"},
        WriterCase{"PLUV", "BASIC", "PostExchangeRateLine"},
        WriterCase{"ZEB", "BASIC", "PostExchangeRateLine"}),
    [](const auto& info) {
      // Test names must be unique, and ACME with BASIC appears four times, so the trial flag and
      // the parameter are added: ACME_BASIC_Trial, ACME_BASIC_ParamT.
      std::string name = std::string(info.param.company) + "_" + info.param.pay_item;
      if (info.param.trial) name += "_Trial";
      if (*info.param.gl_line_param) name += std::string("_Param") + info.param.gl_line_param;
      return name;
    });

// The environment has no header for the BO line, and a posting without a header reaches no writer,
// so the bonus tests add this one.
const char* const kBonusHeader =
    "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('NONE', 'D', '6100-BO', 'BO');";

// One pay item, three writers. On a BO line with a header, VUNT splits by run under the label B
// and ACME posts bonus lines. On the starting line, ACME with CpfDistFlag set and a CPFWAGE of 500
// splits by overtime. Each block has its own environment, so no header or flag carries over.
TEST(PostGLAmount, CpfLinesOfBonusAndOvertimeSplitByHeaderAndFlags) {
  {
    WriterEnv w("VUNT", kBonusHeader);
    w.OnLine("D", "BO");
    w.data().CurrentPayItem = "CPFEMPER";
    RecordingWriters writers;
    glengine::PostGLAmountWith(w.data(), Currency::FromUnits(10), writers);
    EXPECT_EQ(writers.calls, "PostRunCPFSplit:B");
  }
  {
    WriterEnv w("ACME", kBonusHeader);
    w.OnLine("D", "BO");
    w.data().CurrentPayItem = "CPFEMPER";
    RecordingWriters writers;
    glengine::PostGLAmountWith(w.data(), Currency::FromUnits(10), writers);
    EXPECT_EQ(writers.calls, "PostBonusCPFLines");
  }
  {
    WriterEnv w("ACME", "", "500 AS CPFWAGE");
    w.env.state.CpfDistFlag = true;
    w.data().CurrentPayItem = "CPFEMPER";
    RecordingWriters writers;
    glengine::PostGLAmountWith(w.data(), Currency::FromUnits(10), writers);
    EXPECT_EQ(writers.calls, "SplitCPFByOvertime");
  }
}

// An exception from one of these writers stops at the dispatcher and becomes a single message, a
// fixed prefix and the exception's text. A missing exchange rate behaves differently: that error
// leaves PostGLAmount.
TEST(PostGLAmount, FailingCpfWriterIsShownAndTheRunGoesOn) {
  for (const PostingWriter writer :
       {PostingWriter::kBonusCPFLines, PostingWriter::kSplitCPFByOvertime, PostingWriter::kRunCPFSplit}) {
    WriterEnv w(writer == PostingWriter::kRunCPFSplit ? "VUNT" : "ACME", kBonusHeader, "500 AS CPFWAGE");
    w.env.state.CpfDistFlag = writer == PostingWriter::kSplitCPFByOvertime;
    // The bonus header is in every environment of this loop, so the overtime case has to stay on
    // SAL to keep off the bonus line.
    w.OnLine("D", writer == PostingWriter::kSplitCPFByOvertime ? "SAL" : "BO");
    w.data().CurrentPayItem = "CPFEMPER";
    RecordingWriters writers;
    writers.fail = writer;
    EXPECT_NO_THROW(glengine::PostGLAmountWith(w.data(), Currency::FromUnits(10), writers))
        << glengine::WriterName(writer);
    EXPECT_EQ(w.env.messages.Texts(), std::vector<std::string>{"ERROR LINE 808 no bonus line"})
        << glengine::WriterName(writer);
  }
}

TEST(PostGLAmount, NegativeNetPayIsPostedAsPositiveDebit) {
  WriterEnv w("ACME");
  w.OnLine("C", "NET");
  w.data().CurrentPayItem = "NETT_WAGE";
  w.data().PostGLAmount(Currency::FromUnits(-100));
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,GLDESC,AMOUNT"), "D||2100|Salaries payable|100.0000");
}

struct SignCase {
  const char* identifier;
  const char* side;
  const char* line;
  double amount;
  const char* expected_side;
  double expected_amount;
};

class PostingSign : public ::testing::TestWithParam<SignCase> {};

TEST_P(PostingSign, GLIdentifierOfThePayItemDecidesTheSideAndASwappedAmountIsNegated) {
  const SignCase& c = GetParam();
  WriterEnv w(
      "ACME",
      std::string("INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", GL_IDENTIFIER) VALUES ('ALW1', '2012', '") +
          c.identifier + "');");
  w.OnLine(c.side, c.line);
  w.data().CurrentPayItem = "ALW1";
  RecordingWriters writers;
  glengine::PostGLAmountWith(w.data(), Currency::FromDouble(c.amount), writers);
  // A swapped side is still in CurrentSide after the call, so a test that posts another line sets
  // it again with OnLine.
  EXPECT_EQ(w.data().CurrentSide, c.expected_side);
  EXPECT_EQ(writers.last.Amount, Currency::FromDouble(c.expected_amount));
}

// A "+" item swaps when the amount is negative, a "-" item when it is positive, and an empty
// identifier leaves both as they are. Side and sign change together, which keeps the meaning: with
// "-", a debit of 50 becomes a credit of -50, while a debit of -50 stays. The writer can therefore
// be handed a negative amount.
INSTANTIATE_TEST_SUITE_P(
    Table, PostingSign,
    ::testing::Values(SignCase{"-", "D", "SAL", 50, "C", -50}, SignCase{"-", "D", "SAL", -50, "D", -50},
                      SignCase{"+", "D", "SAL", -50, "C", 50}, SignCase{"+", "C", "NET", -50, "D", 50},
                      SignCase{"-", "C", "NET", 50, "D", -50}, SignCase{"+", "D", "SAL", 50, "D", 50},
                      SignCase{"", "D", "SAL", -50, "D", -50}));

// The first row of the table above, through the real writer. The line stays at -50 because nothing
// has normalised it yet.
TEST(PostGLAmount, PositiveAmountOfAMinusItemPostedNegatedOnTheCreditSideWithItsCostCentre) {
  WriterEnv w("ACME",
              "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", GL_IDENTIFIER) VALUES ('ALW1', '2012', '-');");
  w.data().CurrentPayItem = "ALW1";
  w.data().CategoryKey = "ANY";
  w.data().PostGLAmount(Currency::FromUnits(50));
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,AMOUNT"), "C|MAPPED-CC1|6100|-50.0000");
}

// With no header there is no account to post on, so no writer is called and QUIMBARO gets no
// balancing line either. The two log entries, joined by "|", count as one problem.
TEST(PostGLAmount, MissingHeaderPostsNothingNotEvenTheBalancingCredit) {
  WriterEnv w("QUIMBARO");
  w.OnLine("D", "BO");  // no header of any category
  w.data().CurrentPayItem = "BASIC";
  RecordingWriters writers;
  glengine::PostGLAmountWith(w.data(), Currency::FromUnits(10), writers);
  EXPECT_EQ(writers.calls, "");
  // Nothing is posted, and the amount is a problem that holds the journal.
  EXPECT_EQ(
      w.Log(),
      "Employee: E1 Unable to locate Line : BO for Category : OFFICE DR/CR : D Field : BASIC|Employee# E1 "
      "pay item BASIC line BO amount 10.00 has no GL header for category OFFICE: not posted");
  EXPECT_EQ(w.data().LastBuild.Problems, 1);
}

// Unlike a missing header, a missing account does not hold back the line: 10 is posted on 6100-OFF
// and counted as a problem.
TEST(PostGLAmount, MissingAccountIsLoggedAndTheLineStillWritten) {
  WriterEnv w("ACME");  // category OFFICE gives account 6100-OFF, which GLCODE lacks
  w.data().CurrentPayItem = "BASIC";
  w.data().PostGLAmount(Currency::FromUnits(10));
  EXPECT_EQ(w.Log(),
            "Unable to Locate GL 6100-OFF|Employee# E1 pay item BASIC line SAL amount 10.00 is posted on GL "
            "account 6100-OFF, which is not in the GL code table");
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLCODE,AMOUNT"), "D|6100-OFF|10.0000");
  EXPECT_EQ(w.data().LastBuild.Problems, 1);
}

// Account type and control decide what is blanked before the writer is called. Type B with control
// A (2300) loses cost centre and department; type B with control C (2400) loses only the
// department. The category picks the header and so the account, which lets one environment serve
// all three postings.
TEST(PostGLAmount, TolmarBalanceSheetAccountWithControlAHasNoCostCentreNorDepartment) {
  WriterEnv w(
      "TOLMAR",
      "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, CONTROL) VALUES ('2300', 'Clearing', 'B', 'A');\n"
      "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, CONTROL) VALUES ('2400', 'Clearing', 'B', 'C');\n"
      "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('TA', 'D', '2300', 'SAL');\n"
      "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('TC', 'D', '2400', 'SAL');",
      "'PRJ1' AS costcente, 'BT1' AS buz_type_new");
  w.data().CurrentPayItem = "BASIC";
  RecordingWriters writers;
  w.data().CategoryKey = "TA";
  glengine::PostGLAmountWith(w.data(), Currency::FromUnits(10), writers);
  EXPECT_EQ(writers.last.CostCentre + "|" + writers.last.Department, "|");
  w.data().CategoryKey = "TC";
  glengine::PostGLAmountWith(w.data(), Currency::FromUnits(10), writers);
  EXPECT_EQ(writers.last.CostCentre + "|" + writers.last.Department, "PRJ1|");
  w.data().CategoryKey = "OFFICE";  // a profit-and-loss account keeps both
  w.data().wwTableGLheader.SetIndexFields("DEBIT_CREDIT;CATEGORY;LINE");
  glengine::PostGLAmountWith(w.data(), Currency::FromUnits(10), writers);
  EXPECT_EQ(writers.last.CostCentre + "|" + writers.last.Department, "PRJ1|BT1");
}

// 10.005 lies halfway between two cents and goes up to 10.01. The second, identical posting stays
// a line of its own instead of adding to the first.
TEST(PostGLAmount, TrialLineRoundsHalfAwayFromZeroAndCarriesTheEmployee) {
  WriterEnv w("ACME");
  w.env.state.TrialCheck = true;
  w.data().CurrentPayItem = "BASIC";
  w.data().CategoryKey = "ANY";
  w.data().PostGLAmount(Currency::FromDouble(10.005));
  w.data().PostGLAmount(Currency::FromDouble(10.005));
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,GLDESC,EMPCODE,CHAR1,CHAR2,AMOUNT"),
            "D|MAPPED-CC1|6100|Salaries|E1|BASIC|TAN AH KOW|10.0100|"
            "D|MAPPED-CC1|6100|Salaries|E1|BASIC|TAN AH KOW|10.0100");
  EXPECT_EQ(
      enginetest::Column(w.connection(), "SELECT printf('%.4f', DEBIT) AS V FROM GLCOST ORDER BY rowid"),
      "10.0100|10.0100");
}

// Each posting is converted and rounded by itself: 10 * 1.3333 = 13.333 is kept as 13.33, and two
// make 26.66. Rounding the sum, 26.666, would give 26.67.
TEST(PostGLAmount, ExchangeRateWriterConvertsOrRaisesWithoutARate) {
  WriterEnv w("UZE", "INSERT INTO EXRATE (CURR, PERIOD, EX_RATE) VALUES ('USD', '201210', 1.3333);",
              "'USD' AS Fcurr_code");
  w.env.state.ExRateFlag = true;
  w.data().CurrentPayItem = "BASIC";
  w.data().CategoryKey = "ANY";
  w.data().PostGLAmount(Currency::FromUnits(10));
  w.data().PostGLAmount(Currency::FromUnits(10));
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,DEPARTMENT,COST_CENTRE_DESC,AMOUNT"),
            "D|MAPPED-CC1|6100|D1|D1|CC1|26.6600");
  // The rate belongs to a period, and 201211 has none. The error is caught by hand because its
  // text is compared too.
  w.env.state.PeriodText = "201211";
  try {
    w.data().PostGLAmount(Currency::FromUnits(10));
    FAIL() << "no error";
  } catch (const glengine::BuildError& e) {
    EXPECT_STREQ(e.what(), "Unable to locate exchange rate table!. Currency code : USD");
  }
}

// One environment runs through three settings, so each expected list repeats the lines before it.
// With PAYITEM the pay item is written to EMPCODE and keeps lines apart: BASIC 1 + 1 = 2, ALW1 1.
// DETAILED leaves EMPCODE empty and starts a new line. The pay item is still BASIC from the loop.
TEST(PostGLAmount, DefaultWriterKeepsPayItemsApartAndDetailedLinesApart) {
  WriterEnv w("ACME");
  w.data().CategoryKey = "ANY";
  w.env.state.DetailLevel = "PAYITEM";
  for (const char* item : {"BASIC", "ALW1", "BASIC"}) {
    w.data().CurrentPayItem = item;
    w.data().PostGLAmount(Currency::FromUnits(1));
  }
  EXPECT_EQ(w.Rows("EMPCODE,AMOUNT"), "BASIC|2.0000|ALW1|1.0000");
  w.env.state.DetailLevel = "DETAILED";
  w.data().PostGLAmount(Currency::FromUnits(1));
  EXPECT_EQ(w.Rows("EMPCODE,AMOUNT"), "BASIC|2.0000|ALW1|1.0000||1.0000");
  w.env.state.DetailLevel = "";
  w.env.state.DetailFlag = true;  // every amount a line of its own
  w.data().PostGLAmount(Currency::FromUnits(1));
  EXPECT_EQ(w.Rows("EMPCODE,AMOUNT"), "BASIC|2.0000|ALW1|1.0000||1.0000||1.0000");
}

// The header's CR_GLCODE brings about the balancing credit. Both sides merge across postings, 10 +
// 5 = 15 on 6100 and again on 2100, and the credit carries the debit's cost centre.
TEST(PostGLAmount, QuimbaroBalancesEachDebitWithACreditOnTheHeadersCreditAccount) {
  WriterEnv w("QUIMBARO", "UPDATE GLHEADER SET CR_GLCODE = '2100' WHERE CATEGORY = 'NONE' AND LINE = 'SAL';");
  w.data().CurrentPayItem = "BASIC";
  w.data().CategoryKey = "ANY";
  w.data().PostGLAmount(Currency::FromUnits(10));
  w.data().PostGLAmount(Currency::FromUnits(5));
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,GLDESC,AMOUNT"),
            "D|MAPPED-CC1|6100|Salaries|15.0000|C|MAPPED-CC1|2100|Salaries payable|15.0000");
}

// The journal after the sign normalisation: "side account amount" of each line, and whether it balances.
struct Journal {
  std::string lines;
  bool balanced;
};
// Changes the ledger lines in place, so it belongs after the last posting. The balance adds
// debits, subtracts credits and is rounded to four decimals, so that remainders of binary
// fractions do not count as a difference. Without lines SUM is NULL, and balanced is false.
Journal NormalisedJournal(WriterEnv& w) {
  w.data().NormaliseGLCostLines();
  return {
      w.Rows("DEBIT_CREDIT,GLCODE,AMOUNT"),
      enginetest::Column(w.connection(),
                         "SELECT ROUND(SUM(CASE DEBIT_CREDIT WHEN 'D' THEN AMOUNT ELSE -AMOUNT END), 4) = 0 "
                         "AS V FROM GLCOST WHERE USERID = 'USERA'") == "1"};
}

// With category ANY the postings use the NONE headers, and this gives the NET line one there. The
// closing newline lets more statements follow it.
constexpr const char* kNetPayHeader =
    "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('NONE', 'C', '2100', 'NET');\n";

// POJ's own rule for a "-" item makes a negative amount positive where it stands. On a credit line that
// keeps a deduction a credit; on a debit line the deduction must still end on the credit side, as every
// other company's does, or salary and deduction no longer balance.
struct PojCase {
  const char* side;
  const char* line;
  double amount;
  const char* expected;
};

class PojMinusItem : public ::testing::TestWithParam<PojCase> {};

TEST_P(PojMinusItem, EndsOnTheSideOfItsDirection) {
  const PojCase& c = GetParam();
  WriterEnv w("POJ",
              std::string(kNetPayHeader) +
                  "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", GL_IDENTIFIER) VALUES ('LOAN', '2012', '-');");
  w.data().CategoryKey = "ANY";
  w.OnLine(c.side, c.line);
  w.data().CurrentPayItem = "LOAN";
  w.data().PostGLAmount(Currency::FromDouble(c.amount));
  EXPECT_EQ(NormalisedJournal(w).lines, c.expected);
}

// The result follows the sign of the amount and not the side of the line: -180 ends as a credit of
// 180 on either line, and 180 as a debit of 180.
INSTANTIATE_TEST_SUITE_P(Table, PojMinusItem,
                         ::testing::Values(PojCase{"D", "SAL", -180, "C|6100|180.0000"},  // a deduction
                                           PojCase{"D", "SAL", 180, "D|6100|180.0000"},   // its refund
                                           PojCase{"C", "NET", -180, "C|2100|180.0000"},
                                           PojCase{"C", "NET", 180, "D|2100|180.0000"}));

// Salary of 8010 on the debit side meets 180 + 7830 = 8010 on the credit side. Were the deduction
// left as a positive debit, debits would reach 8190 against credits of 7830, a gap of 360.
TEST(PostGLAmount, PojSalaryLessADeductionOnADebitLineBalancesTheNetPay) {
  WriterEnv w("POJ", std::string(kNetPayHeader) +
                         "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", GL_IDENTIFIER) VALUES "
                         "('BASIC', '2012', '+'), ('LOAN', '2012', '-');");
  w.data().CategoryKey = "ANY";
  const struct {
    const char* side;
    const char* line;
    const char* item;
    int amount;
  } postings[] = {{"D", "SAL", "BASIC", 8010}, {"D", "SAL", "LOAN", -180}, {"C", "NET", "NETT_WAGE", 7830}};
  for (const auto& p : postings) {
    w.OnLine(p.side, p.line);
    w.data().CurrentPayItem = p.item;
    w.data().PostGLAmount(Currency::FromUnits(p.amount));
  }
  const Journal journal = NormalisedJournal(w);
  EXPECT_TRUE(journal.balanced) << journal.lines;
}

// QUIMBARO's balancing credit answers a debit line whose header names a credit account, with the amount
// the line had before any sign swap; credit lines and headers without a credit account get none.
struct QuimbaroCase {
  const char* name;
  const char* rows;
  const char* side;
  const char* line;
  const char* identifier;
  int amount;
  const char* expected;
  bool pair = true;  // the posting and its balancing credit, which add up to nothing
};

class QuimbaroBalancing : public ::testing::TestWithParam<QuimbaroCase> {};

TEST_P(QuimbaroBalancing, CreditsTheDebitLinesOnly) {
  const QuimbaroCase& c = GetParam();
  // The net pay header goes in before the case's own statement, so an UPDATE over all headers
  // reaches it too.
  WriterEnv w("QUIMBARO",
              std::string(kNetPayHeader) + c.rows +
                  "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", GL_IDENTIFIER) VALUES ('ITEM', '2012', '" +
                  c.identifier + "');");
  w.data().CategoryKey = "ANY";
  w.OnLine(c.side, c.line);
  w.data().CurrentPayItem = "ITEM";
  w.data().PostGLAmount(Currency::FromUnits(c.amount));
  const Journal journal = NormalisedJournal(w);
  EXPECT_EQ(journal.lines, c.expected);
  EXPECT_EQ(journal.balanced, c.pair);
}

constexpr const char* kSalaryCredit = "UPDATE GLHEADER SET CR_GLCODE = '2300' WHERE LINE = 'SAL';\n";
// Covers the NET header as well, so the CreditLine case goes without a balancing line because of
// its side and not for want of an account.
constexpr const char* kEveryCredit = "UPDATE GLHEADER SET CR_GLCODE = '2300';\n";

// In SwappedToCredit a debit of -30 is posted as a credit of 30, while the balancing credit keeps
// -30 and is normalised to a debit of 30. With the swapped amount both lines would be credits, 60
// in all. Deduction ends alike without a swap: the debit and the credit of -30 both change side
// when normalised.
INSTANTIATE_TEST_SUITE_P(
    Table, QuimbaroBalancing,
    ::testing::Values(
        QuimbaroCase{"Earning", kSalaryCredit, "D", "SAL", "+", 100, "D|6100|100.0000|C|2300|100.0000"},
        QuimbaroCase{"Deduction", kSalaryCredit, "D", "SAL", "-", -30, "C|6100|30.0000|D|2300|30.0000"},
        QuimbaroCase{"SwappedToCredit", kSalaryCredit, "D", "SAL", "+", -30, "C|6100|30.0000|D|2300|30.0000"},
        QuimbaroCase{"CreditLine", kEveryCredit, "C", "NET", "+", 100, "C|2100|100.0000", false},
        QuimbaroCase{"BothSidesMapped", "", "D", "SAL", "+", 100, "D|6100|100.0000", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
