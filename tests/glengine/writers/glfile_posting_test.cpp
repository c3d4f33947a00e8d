// GL-file posting: the cost-centre split, the pair writer, the currency pair writer, the supplementary GL
// step and the claim postings with GST.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/writer_test_env.h"
#include "glengine/writers/claim_postings.h"
#include "platform/db/query.h"

namespace {

using enginetest::WriterEnv;
using glengine::TDataGL1;

sys::Currency Money(const char* text) { return sys::Currency::FromDouble(std::stod(text)); }

// E1's accounts: 6100 salaries (P), 2100 payable (B); pay items with their GLFILE pairs.
const char* const kGLFileRows =
    "DELETE FROM COSTCTR;\n"
    "INSERT INTO GLFILE (ALLOW_DED_CODE, GROUP_CODE, DESCR, DR_ACCOUNT, CR_ACCOUNT) VALUES "
    "('OTX', 'CL1', 'Overtime extra', '6100', '2100'), ('CPFEMPEE', 'CL1', 'Employee CPF', '6100-0100-000', "
    "'2100'), ('CPFEMPER', 'CL1', 'Employer CPF', '6100', '2100'), ('NOCR', 'CL1', 'No credit', '6100', ''), "
    "('EUCF', 'CL1', 'Eurasian fund', '6100', '2300'), ('SDF', 'CL1', 'Skills fund', '6100', '2100');\n"
    "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, SEQ) VALUES ('6100-0100-000', 'CPF expense', 'P', 5), "
    "('2300', 'Funds payable', 'L', 12);\n"
    "UPDATE GLCODE SET SEQ = 3 WHERE GLCODE = '6100';\n"
    "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\", GL_IDENTIFIER) VALUES ('OTX', '2012', 'Overtime "
    "extra', '+');\n";

// Sets up the two things the posting methods read: the current GLFILE row and the pay item's code.
// An ASSERT leaves only the function it stands in, so after a missing row the test is marked as
// failed but the caller still runs on, with CurrentPayItem unchanged.
void OnFileRow(TDataGL1& d, const char* item) {
  d.AdsTableGLFile.SetIndexFields("ALLOW_DED_CODE");
  if (!d.AdsTableGLFile.Active()) d.AdsTableGLFile.Open();
  ASSERT_TRUE(d.AdsTableGLFile.FindKey({db::Value(item)})) << item;
  d.CurrentPayItem = item;
}

// Writes one INSERT per row in the order given, which matters because the last row of a split is
// treated differently. Percentages are whole hundredths, so 3333 becomes 33.33, and the divisor is
// 100.0 because a whole-number division would drop the decimals. An empty list gives an empty
// script.
std::string Costctr(const std::vector<std::pair<const char*, int>>& rows) {
  std::string sql;
  for (const auto& [centre, percent] : rows) {
    sql += std::string(
               "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT, DEPARTMENT) VALUES ('E1', "
               "'201210', '") +
           centre + "', " + std::to_string(percent) + " / 100.0, 'D1');\n";
  }
  return sql;
}

struct SplitCase {
  const char* name;
  std::vector<std::pair<const char*, int>> rows;  // cost centre, percent x 100
  const char* x_lines;
  const char* log;
};

class GLFileSplit : public ::testing::TestWithParam<SplitCase> {};

// Companies without a pair writer sum each share into the item's marker line of its cost centre.
TEST_P(GLFileSplit, SharesGoToMarkerLinesAndTheLastRowTakesTheRest) {
  const SplitCase& c = GetParam();
  // kGLFileRows begins by deleting the COSTCTR rows, so the test's own shares have to be added
  // after it.
  WriterEnv w("ACME", std::string(kGLFileRows) + Costctr(c.rows));
  auto& d = w.data();
  // The rows have to be counted before the split, which needs to know which row is the last one.
  d.CountCostCentreRows();
  OnFileRow(d, "OTX");
  d.LineAmount = Money("100");
  d.SplitGLFileByCostCentre();
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT"), c.x_lines);
  EXPECT_EQ(w.Log(), c.log);
}

// In a marker line GLCODE holds the pay item and EMPCODE the category. Of 100.00 the first two
// thirds take 33.33 each, and the last row gets 100 - 66.66 = 33.34. With 50 and 40 percent the
// last row gets the remaining 50.00 and not 40.00, so the full amount is still posted and the
// wrong total shows only in the log.
INSTANTIATE_TEST_SUITE_P(
    Table, GLFileSplit,
    ::testing::Values(SplitCase{"ThirdsAddUp",
                                {{"C1", 3333}, {"C2", 3333}, {"C3", 3334}},
                                "X|C1|OTX|OFFICE|33.3300|X|C2|OTX|OFFICE|33.3300|X|C3|OTX|OFFICE|33.3400",
                                ""},
                      SplitCase{"NinetyPercentLogsAndKeepsTheShares",
                                {{"C1", 5000}, {"C2", 4000}},
                                "X|C1|OTX|OFFICE|50.0000|X|C2|OTX|OFFICE|50.0000",
                                "Empcode E1 CostCtr must be 100% !"}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr const char* kPairColumns = "DEBIT_CREDIT,GLCODE,COST_CENTRE,DEPARTMENT,LINE,AMOUNT";

TEST(GLFilePairs, NegativeAmountOfAPlusItemSwapsTheSidesWithTheAbsoluteAmount) {
  WriterEnv w("U3O", kGLFileRows);
  auto& d = w.data();
  OnFileRow(d, "OTX");
  d.PostGLFileLines("CC1", "D1", Money("-40"));
  // The debit account 6100 is credited and 2100 debited, both with 40.00. The P account keeps the
  // cost centre and department, while the B account gets cost centre 0000 and no department.
  EXPECT_EQ(w.Rows(kPairColumns), "C|6100|CC1|D1|0|40.0000|D|2100|0000||1|40.0000");
}

TEST(GLFilePairs, SameItemAddsToItsPairAndAnotherItemGetsItsOwn) {
  WriterEnv w("U3O", kGLFileRows);
  auto& d = w.data();
  OnFileRow(d, "OTX");
  d.PostGLFileLines("CC1", "D1", Money("10"));
  d.PostGLFileLines("CC1", "D1", Money("5"));
  // CPFEMPER has the same two accounts as OTX, so only the pay item can keep the two pairs apart.
  OnFileRow(d, "CPFEMPER");
  d.PostGLFileLines("CC1", "D1", Money("7"));
  EXPECT_EQ(w.Rows(kPairColumns),
            "D|6100|CC1|D1|0|15.0000|C|2100|0000||1|15.0000|D|6100|CC1|D1|0|7.0000|C|2100|0000||1|7.0000");
  // The number counts pairs and not postings: three postings went into two pairs. LINE starts
  // again at 0 in the second pair.
  EXPECT_EQ(d.JournalNo, 2);
}

// "D" + "CPFEMPEE" + "6100-0100-000" + "C1000001" fills CST_DESC: the departments must not merge.
TEST(GLFilePairs, KeysThatDifferBeyondTheColumnWidthStayApart) {
  WriterEnv w("U3O", kGLFileRows);
  auto& d = w.data();
  OnFileRow(d, "CPFEMPEE");
  d.PostGLFileLines("C1000001", "D10", Money("100"));
  d.PostGLFileLines("C1000001", "D20", Money("50"));
  // Goes back to the first department after another pair has been written, so the writer must find
  // the older pair again: 100 + 1 = 101.
  d.PostGLFileLines("C1000001", "D10", Money("1"));
  // CST_DESC is the same in all four lines, so it cannot serve as the key on its own. The credit
  // lines carry no department and still stay with the pair of their debit.
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,DEPARTMENT,CST_DESC,AMOUNT"),
            "D|D10|DCPFEMPEE6100-0100-000C1000001|101.0000|C||DCPFEMPEE6100-0100-000C1000001|101.0000|"
            "D|D20|DCPFEMPEE6100-0100-000C1000001|50.0000|C||DCPFEMPEE6100-0100-000C1000001|50.0000");
}

TEST(GLFilePairs, MissingCreditAccountIsLoggedAndItsLineWritten) {
  WriterEnv w("U3O", kGLFileRows);
  auto& d = w.data();
  OnFileRow(d, "NOCR");
  d.PostGLFileLines("CC1", "D1", Money("3"));
  // The credit line is written with a blank account, so both sides still carry 3.00 and the gap
  // can be seen in the journal as well as in the log.
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLCODE,AMOUNT"), "D|6100|3.0000|C||3.0000");
  EXPECT_EQ(w.Log(), "CATEGORY: CL1 Undefined GL account for payitem NOCR");
}

TEST(GLFilePairs, YuPostsNoEmployerCpf) {
  WriterEnv w("YU", kGLFileRows);
  auto& d = w.data();
  // The item has a GLFILE row with both accounts, so the empty result comes from the company's
  // rule and not from missing data.
  OnFileRow(d, "CPFEMPER");
  d.PostGLFileLines("CC1", "D1", Money("300"));
  EXPECT_EQ(w.Rows(), "");
}

TEST(GLFilePairs, SdfCentsComeOffTheFirstSdfAmountOnce) {
  WriterEnv w("U3O", kGLFileRows);
  auto& d = w.data();
  // The difference waits in the module until an SDF amount above 1.00 arrives, and is then used
  // up. The three postings give 0.75 + (10 - 0.40) + 10 = 20.35 on both sides.
  d.SdfRoundingDiff = Money("0.40");
  OnFileRow(d, "SDF");
  d.PostGLFileLines("CC1", "D1", Money("0.75"));  // not above 1.00: nothing off
  d.PostGLFileLines("CC1", "D1", Money("10"));
  d.PostGLFileLines("CC1", "D1", Money("10"));
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLLINE,AMOUNT"), "D|SDF|20.3500|C|SDF|20.3500");
}

TEST(GLFilePairs, GrenoKeepsFundLinesInItsSecondJournal) {
  WriterEnv w("GRENO", kGLFileRows);
  auto& d = w.data();
  OnFileRow(d, "EUCF");
  d.PostGLFileLines("CC1", "D1", Money("10"));
  // One posting makes four rows, a CST pair and an EUCF pair, with debits positive and credits
  // negative so that both pairs sum to zero. The CST rows take LINE from the SEQ of their account,
  // 3 for 6100 and 12 for 2300. The EUCF rows both stay on 6100.
  EXPECT_EQ(w.Rows("GLCODE,GLLINE,LINE,AMOUNT", "GLCOST2"),
            "6100|CST|3|10.0000|6100|EUCF|4002|10.0000|2300|CST|12|-10.0000|6100|EUCF|7001|-10.0000");
  // Its credit line of a non-P account carries department 0000, its debit line the section.
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLCODE,DEPARTMENT"), "D|6100|S1|C|2300|0000");
}

// KALDORA pays E1 in USD from an SGD bank account; SLEM books balance-sheet credits on 10000.
const char* const kCurrencyRows =
    "ALTER TABLE GLCOST ADD COLUMN \"EXRATE\" DOUBLE NOT NULL DEFAULT 0;\n"
    "ALTER TABLE GLCOST ADD COLUMN \"COMPANY_DESC\" CHAR(40) NOT NULL DEFAULT '';\n"
    "INSERT INTO GL_BANKSOURCE (COMPANY, BANKID, GLCODE, CURRENCY_CODE) VALUES ('ACME', 'USD', '1010', "
    "'SGD');\n"
    "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('1010', 'Bank SGD', 'B');\n"
    "UPDATE GLFILE SET CR_ACCOUNT = 'BANK' WHERE ALLOW_DED_CODE = 'OTX';\n";

struct CurrencyCase {
  const char* name;
  const char* company;
  // Extra SQL for the EXRATE table; left empty, the run has no exchange rate at all.
  const char* rate_rows;
  // Copied to RunState.ExcludeEmpItem. With 0 the lines keep their usual cost centre and
  // department; with 2 both lines carry the company as cost centre and the pay item as department.
  int selector;
  const char* lines;
  const char* log;
};

class CurrencyPairs : public ::testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyPairs, PostThePairInTheBankCurrency) {
  const CurrencyCase& c = GetParam();
  // The currency rows must follow the GLFILE rows, because they change OTX's credit account to
  // BANK. The writer replaces that word with 1010 from GL_BANKSOURCE, whose SGD is the currency to
  // convert to. The last argument gives the employee's own currency, USD.
  WriterEnv w(c.company, std::string(kGLFileRows) + kCurrencyRows + c.rate_rows, "'USD' AS Fcurr_code");
  auto& d = w.data();
  // The rate is looked up for this period, so it has to match the PERIOD of the EXRATE rows.
  d.RunState.PeriodText = "201210";
  d.RunState.ExcludeEmpItem = c.selector;
  d.GLFileDesc = "USD";
  OnFileRow(d, "OTX");
  d.PostCurrencyGLFileLines("CC1", "D1", Money("1000"));
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLCODE,EMPCODE,COST_CENTRE,DEPARTMENT,CHAR2,EXRATE,AMOUNT"), c.lines);
  EXPECT_EQ(w.Log(), c.log);
}

// KALDORA multiplies: 1000 x 0.73456 = 734.56, and the EUR rate beside it must not be taken. A
// missing rate counts as 1.0 and leaves the amount as it is, whereas a stored rate of 0 is used
// and posts 0.00; the two have different messages so they can be told apart. SLEM does not
// convert, so without any rate row it posts 1000.00 and logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, CurrencyPairs,
    ::testing::Values(
        CurrencyCase{
            "KaldoraConverts", "KALDORA",
            "INSERT INTO EXRATE (CURR, EXCODE, PERIOD, EX_RATE) VALUES ('USD', 'SGD', '201210', 0.73456), "
            "('USD', 'EUR', '201210', 0.9);",
            0, "D|6100|E1|CC1|D1|USD|0.73456|734.5600|C|1010||||USD|0.73456|734.5600", ""},
        CurrencyCase{
            "KaldoraWithoutRateKeepsTheAmount", "KALDORA", "", 0,
            "D|6100|E1|CC1|D1|USD|1.0|1000.0000|C|1010||||USD|1.0|1000.0000",
            "ACME Unable to locate exchange rate table!. Currency code : USD BANK Currency SGD Employee#E1|"
            "Employee# E1 pay item OTX amount 1000.00 USD has no exchange rate to SGD for period 201210: "
            "posted "
            "unconverted"},
        CurrencyCase{
            "KaldoraZeroRate", "KALDORA",
            "INSERT INTO EXRATE (CURR, EXCODE, PERIOD, EX_RATE) VALUES ('USD', 'SGD', '201210', 0);", 0,
            "D|6100|E1|CC1|D1|USD|0.0|0.0000|C|1010||||USD|0.0|0.0000",
            "Zero exchange rate table!. Currency code : USD Bank Currency : SGD Employee#E1|"
            "Employee# E1 pay item OTX amount 1000.00 USD has an exchange rate of 0 to SGD: posted as "
            "0.00"},
        CurrencyCase{"SlemBalanceSheetCreditOnTenThousand", "SLEM", "", 0,
                     "D|6100||CC1||USD|1.0|1000.0000|C|1010||10000||USD|1.0|1000.0000", ""},
        CurrencyCase{"SummaryReportByCompanyAndItem", "SLEM", "", 2,
                     "D|6100||ACME|OTX|USD|1.0|1000.0000|C|1010||ACME|OTX|USD|1.0|1000.0000", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Marker lines of OTX (6100/2100) as the employee loop leaves them; GLSUPP posts C10's 6100 on 6150.
const char* const kSupplementaryRows =
    "INSERT INTO GLSUPP (COST_CENTRE, STD_GL, SUPP_GL) VALUES ('C10', '6100', '6150'), ('c10', '6100', "
    "'6999');\n"
    "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('6150', 'Site salaries', 'P'), "
    "('4100', 'Recharges', 'L'), ('5100', 'Staff costs', 'L');\n";

struct SuppCase {
  const char* name;
  const char* company;
  // Goes to GLTypeMode. When set, profit and loss accounts get the category in front, so employees
  // of different categories no longer share such a line.
  bool category_mode;
  const char* markers;  // GLCOST 'X' rows: cost centre, item, category, amount
  // Further SQL run after the common rows, here used for GLFILE rows that a single case needs.
  const char* extra;
  const char* lines;
};

class SupplementaryGL : public ::testing::TestWithParam<SuppCase> {};

TEST_P(SupplementaryGL, TurnsMarkerLinesIntoPairsAndDeletesThem) {
  const SuppCase& c = GetParam();
  WriterEnv w(c.company, std::string(kGLFileRows) + kSupplementaryRows + c.extra);
  auto& d = w.data();
  // A marker row holds a pay item and a category where a finished line holds an account and an
  // employee. The real accounts are found only in this step, from the item's GLFILE row.
  w.AddRows(
      std::string("INSERT INTO GLCOST (USERID, DEBIT_CREDIT, COST_CENTRE, GLCODE, EMPCODE, AMOUNT) VALUES ") +
      c.markers + ";");
  d.DataModule.GLTypeMode = c.category_mode;
  // The supplementary table is opened by the caller before the step runs.
  d.AdsTableSuppGL.Open();
  d.PostSupplementaryGL();
  EXPECT_EQ(w.Rows("LINE,DEBIT_CREDIT,GLCODE,COST_CENTRE,FORMAT_AMOUNT,AMOUNT"), c.lines);
  // Only the side column is listed, so an X in the text can come from nothing but a marker row.
  EXPECT_EQ(w.Rows("DEBIT_CREDIT").find('X'), std::string::npos) << "marker rows left";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SupplementaryGL,
    ::testing::Values(
        SuppCase{"SupplementaryAccountOfTheCostCentre", "ACME", false,
                 "('USERA', 'X', 'C10', 'OTX', 'MGT', -50)", "", "1|D|6150|C10||50.0000|2|C|2100|||50.0000"},
        SuppCase{"CategoryModeSumsBalanceSheetLinesAndPrefixesPLAccounts", "ACME", true,
                 "('USERA', 'X', 'C20', 'OTX', 'MGT', 30), ('USERA', 'X', 'C20', 'OTX', 'OPS', 20)", "",
                 "1|D|MGT6100|C20||30.0000|3|C|2100|||50.0000|3|D|OPS6100|C20||20.0000"},
        SuppCase{
            "KundaFormatsTheAmountAndKeepsRevenueCostCentres", "KUNDA", false,
            "('USERA', 'X', 'C20', 'REV', 'MGT', 12.5), ('USERA', 'X', 'C20', 'STF', 'MGT', 1200)",
            "INSERT INTO GLFILE (ALLOW_DED_CODE, DR_ACCOUNT, CR_ACCOUNT) VALUES ('REV', '4100', '2100'), "
            "('STF', '5100', '4100');",
            "1|D|4100|C20|12.50|12.5000|2|C|2100||12.50|12.5000|3|D|5100||1200|1200.0000|"
            "4|C|4100|C20|1200|1200.0000"}),
    [](const auto& info) { return std::string(info.param.name); });

// An item without any GLFILE row has no accounts: its markers' amount is logged per cost centre and stays
// in the run as an unmapped item (description and code, amounts summed), which stops the run.
TEST(SupplementaryGL, ItemWithoutGLFileRowIsReportedAsUnmapped) {
  WriterEnv w("ACME", std::string(kGLFileRows) + kSupplementaryRows +
                          "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\") VALUES ('ZZZ', '2012', "
                          "'Hardship pay');\n");
  auto& d = w.data();
  w.AddRows(
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, COST_CENTRE, GLCODE, EMPCODE, AMOUNT) VALUES "
      "('USERA', 'X', 'C10', 'OTX', 'MGT', -50), ('USERA', 'X', 'C10', 'ZZZ', 'OPS', 30), "
      "('USERA', 'X', 'C20', 'ZZZ', 'OPS', -10.5);");
  d.AdsTableSuppGL.Open();
  d.PostSupplementaryGL();
  // The OTX marker is still turned into its pair. The two ZZZ markers become one row that keeps
  // side X, with 30 - 10.50 = 19.50, and the cost centres survive only in the log.
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT"),
            "D|C10|6150||50.0000|C||2100||50.0000|X|X|Hardship pay|ZZZ|19.5000");
  EXPECT_EQ(w.Log(),
            "Pay item ZZZ has no GLFILE row: 30.00 of cost centre C10 not posted|"
            "Pay item ZZZ has no GLFILE row: -10.50 of cost centre C20 not posted");
  // One item was unmapped, so the value is 1 even though two cost centres were logged.
  EXPECT_EQ(d.RunState.UnmappedStop, 1);
}

// The employee's group has no GLFILE row: when no group has one, the employee, item and amount are logged
// with the marker line.
TEST(GLFileSplit, ItemWithoutAnyGLFileRowIsLoggedWithTheEmployee) {
  struct Case {
    const char* item;
    const char* log;
  };
  // ZZZ has no GLFILE row in any group, while OTX has one for CL1. For OTX the log stays empty,
  // because the later supplementary step can still find accounts for its marker.
  for (const Case& c : {Case{"ZZZ", "Employee# E1 pay item ZZZ amount 100.00 has no GLFILE row: not posted"},
                        Case{"OTX", ""}}) {
    WriterEnv w("ACME", std::string(kGLFileRows) + Costctr({{"C1", 10000}}));
    auto& d = w.data();
    d.CountCostCentreRows();
    // Set by hand to stand for a lookup that found nothing for the employee's group; both items
    // start from this state.
    d.GLFileRowFound = false;
    d.CurrentPayItem = c.item;
    d.LineAmount = Money("100");
    d.SplitGLFileByCostCentre();
    // The marker is written in either case with the full 100.00, so the amount is not lost when
    // the item is logged.
    EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,AMOUNT"), std::string("X|C1|") + c.item + "|100.0000");
    EXPECT_EQ(w.Log(), c.log) << c.item;
  }
}

TEST(SupplementaryGL, BlankAccountStopsWithTheMarkerRowsKept) {
  WriterEnv w("ACME", std::string(kGLFileRows) + kSupplementaryRows);
  auto& d = w.data();
  // NOCR does have a GLFILE row, but its credit account is blank. That is a different case from an
  // item without a row: it ends the step with an exception instead of a log entry.
  w.AddRows(
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, COST_CENTRE, GLCODE, AMOUNT) VALUES "
      "('USERA', 'X', 'C10', 'NOCR', 5);");
  d.AdsTableSuppGL.Open();
  try {
    d.PostSupplementaryGL();
    // FAIL records the failure and returns from the test without throwing, so the handler below
    // cannot hide it.
    FAIL() << "no error";
  } catch (const glengine::BuildError& e) {
    EXPECT_EQ(std::string(e.what()), "Undefined GL account for payitem NOCR");
  }
  // The marker is the only row, so the debit of 6100 was not left behind as half a pair.
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLCODE"), "X|NOCR");
}

TEST(ClaimTaxCodes, KnownCodesMapAndARateWithoutCodeHasNone) {
  // The codes with the letter O and with the digit 0 both map to B0, as do a blank and an unknown
  // text.
  const std::vector<std::pair<const char*, const char*>> cases = {{"5%", "P5"}, {"7%", "P7"}, {"BO", "B0"},
                                                                  {"B0", "B0"}, {"NO", "PX"}, {"ZERO", "P0"},
                                                                  {"", "B0"},   {"XX", "B0"}};
  // value_or turns a missing code into the text "none", so such a case fails with a readable
  // comparison.
  for (const auto& [code, tax] : cases) EXPECT_EQ(glengine::ClaimTaxCode(code).value_or("none"), tax) << code;
  // A percentage that is not in the table gives no value instead of B0. The caller can then tell
  // it from a blank code and log the rate before it falls back.
  EXPECT_FALSE(glengine::ClaimTaxCode("9%").has_value());
  EXPECT_FALSE(glengine::ClaimTaxCode("8%").has_value());
}

// E1's claims rows: employee, item, cost centre, ERAMT, GST_AMOUNT, string2.
void OpenClaims(TDataGL1& d, const std::string& values) {
  // The database names the columns of a bare VALUES list column1, column2 and so on, so the order
  // of the values in each row is fixed. EEAMT is 0 throughout, which leaves ERAMT as the whole
  // claim amount.
  const std::string sql =
      "SELECT column1 AS EMPCODE, column2 AS ALLW_DED_CODE, column3 AS COST_CENTRE, 0 AS EEAMT, column4 AS "
      "ERAMT, "
      "column5 AS GST_AMOUNT, column6 AS string2 FROM (VALUES " +
      values + ")";
  d.AdsQueryMedical.SetSql(sql);
  // The index covers employee, item and cost centre, the fields by which an employee's claims for
  // one item are found.
  d.AdsQueryMedical.SetIndexFields("EMPCODE;ALLW_DED_CODE;COST_CENTRE");
  d.AdsQueryMedical.Open();
}

TEST(ClaimPostings, YuPostsNetAndGstPerCostCentreAndLogsAnUntalliedTotal) {
  WriterEnv w("YU",
              "DELETE FROM COSTCTR;\nINSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT) VALUES ('E1', 'USERA', "
              "'DEP1');\nINSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
              "('E1', '201210', 'E', 'MED', 210);\n"
              "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('6100-OFF', 'Medical', 'P'), "
              "('2150', 'GST input', 'B');\n" +
                  Costctr({{"CC1", 10000}}));
  auto& d = w.data();
  // The pay item query must be open before TakePayItemAmount; its cycle E matches the payroll row
  // of 210.00 inserted above.
  d.OpenPayItemQuery("D", "E");
  d.RunState.GSTCode = "2150";
  // Net is the claim less its GST: 107 - 7 = 100, 93 - 0 = 93 and 5 - 5 = 0, which makes no line.
  // The GST of CC1 and CC3 meets on 2150 as 7 + 5 = 12 because that line has no cost centre. The
  // claims total 205 against 210 in the payroll, hence the message.
  OpenClaims(
      d, "('E1', 'MED', 'CC1', 107, 7, ''), ('E1', 'MED', 'CC2', 93, 0, ''), ('E1', 'MED', 'CC3', 5, 5, '')");
  d.CurrentPayItem = "MED";
  d.LineAmount = Money("10");
  d.CurrentSide = "C";  // left by a credit line posted before: the claims go on their own line's side
  d.TakePayItemAmount();
  // CC3's claim is all GST: its GST line alone, so the 5.00 the net pay credits is debited.
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,AMOUNT"),
            "D|MAPPED-CC1|6100-OFF|100.0000|D||2150|12.0000|D|CC2|6100-OFF|93.0000");
  // The claims have been posted on their own, so the item's 210.00 must not be added to the
  // running line amount as well.
  EXPECT_EQ(d.LineAmount, Money("10"));
  EXPECT_EQ(w.Log(), "Field# MED Employee# E1 claim amount not tally with the payroll amount!");
}

// The classified GL-file path: YU posts each claim's net on the item's pair and its GST on the GST$ pair.
TEST(ClaimPostings, YuGLFileClaimsPostNetAndGstPairs) {
  // The same claims run twice, with and without a GLFILE row for GST$, to show that the net pairs
  // do not depend on it.
  for (const bool gst_row : {true, false}) {
    WriterEnv w("YU",
                std::string(kGLFileRows) + Costctr({{"CC1", 10000}}) +
                    "INSERT INTO GLFILE (ALLOW_DED_CODE, GROUP_CODE, DESCR, DR_ACCOUNT, CR_ACCOUNT) VALUES "
                    "('MED', 'CL1', 'Medical', '6100', '2100')" +
                    (gst_row ? ", ('GST$', 'CL1', 'GST', '2150', '2100');\n" : ";\n") +
                    "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('2150', 'GST input', 'B');\n");
    auto& d = w.data();
    // The GST$ row is looked up under this classification, so it has to equal the GROUP_CODE
    // inserted above.
    d.ClassificationCode = "CL1";
    // CC3's claim is all GST: its GST pair alone.
    OpenClaims(d,
               "('E1', 'MED', 'CC1', 107, 7, ''), ('E1', 'MED', 'CC2', 53.5, 3.5, ''), "
               "('E1', 'MED', 'CC3', 5, 5, '')");
    OnFileRow(d, "MED");
    // The amount equals the claims, 107 + 53.50 + 5 = 165.50, so the log has no message about an
    // untallied total.
    d.PostGLFileClaims(Money("165.50"));
    if (gst_row) {
      // Pairs stay separate per claim here: the GST amounts 7.00, 3.50 and 5.00 are not summed
      // although they share both accounts. The net of the second claim is 53.50 - 3.50 = 50.00.
      EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLCODE,COST_CENTRE,AMOUNT"),
                "D|6100|CC1|100.0000|C|2100|0000|100.0000|D|2150|0000|7.0000|C|2100|0000|7.0000|"
                "D|6100|CC2|50.0000|C|2100|0000|50.0000|D|2150|0000|3.5000|C|2100|0000|3.5000|"
                "D|2150|0000|5.0000|C|2100|0000|5.0000");
      EXPECT_EQ(w.Log(), "");
    } else {
      EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLCODE,COST_CENTRE,AMOUNT"),
                "D|6100|CC1|100.0000|C|2100|0000|100.0000|D|6100|CC2|50.0000|C|2100|0000|50.0000");
      // Each GST pair left out is a problem that names its amount: the journal still balances without it.
      EXPECT_EQ(w.Log(),
                "Employee# E1 Unable to locate [GST$]  Classification Code : CL1|"
                "Employee# E1 pay item MED GST 7.00 has no GST$ GLFILE row: not posted|"
                "Employee# E1 Unable to locate [GST$]  Classification Code : CL1|"
                "Employee# E1 pay item MED GST 3.50 has no GST$ GLFILE row: not posted|"
                "Employee# E1 Unable to locate [GST$]  Classification Code : CL1|"
                "Employee# E1 pay item MED GST 5.00 has no GST$ GLFILE row: not posted");
      // Two messages are logged per claim but only one of them counts as a problem, so six log
      // entries give 3.
      EXPECT_EQ(d.LastBuild.Problems, 3);
    }
  }
}

// JIB's claims on the debit line SAL of account 6100-OFF, of type F; the pay item MED carries 100.00.
struct KeyedCase {
  const char* name;
  const char* claims;
  const char* lines;
  // The expected BuildError text; empty means that the posting must finish without one.
  const char* error;
  // Runs after the common rows, so a case can redirect the GL header or add parameters.
  const char* rows = "";
  const char* log = "";
};

class KeyedClaims : public ::testing::TestWithParam<KeyedCase> {};

TEST_P(KeyedClaims, CarryPostingKeyAndTaxCode) {
  const KeyedCase& c = GetParam();
  WriterEnv w(
      "JIB",
      "INSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT) VALUES ('E1', 'USERA', 'DEP1');\n"
      "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
      "('E1', '201210', 'E', 'MED', 100);\n" +
          std::string(
              "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('6100-OFF', 'Medical', 'F');\n") +
          c.rows);
  auto& d = w.data();
  d.OpenPayItemQuery("D", "E");
  OpenClaims(d, c.claims);
  d.CurrentPayItem = "MED";
  d.CostCentreCode = "CC1";
  // Either way out is checked. If the call returns, an expected error makes the comparison with
  // the empty text fail; if it throws, the text must match. The rows and the log are compared in
  // both cases.
  try {
    d.TakePayItemAmount();
    EXPECT_STREQ("", c.error);
  } catch (const glengine::BuildError& e) {
    EXPECT_EQ(std::string(e.what()), c.error);
  }
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,FORMAT_AMOUNT,GLLINE,LOCATION,AMOUNT"),
            c.lines);
  EXPECT_EQ(w.Log(), c.log);
}

// JIB posts the claim with its GST included: 100 with GST of 7 stays one line of 100.00, and the
// tax code stands in both GLLINE and LOCATION. FORMAT_AMOUNT holds the posting key: on the F
// account 70 for a debit and 75 for a credit, and 40 for the debit of 240130. In the negative case
// 107 - 7 = 100 still agrees with the payroll, so nothing is logged.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyedClaims,
    ::testing::Values(
        KeyedCase{"SevenPercentOnAnFAccount", "('E1', 'MED', 'CC1', 100, 7, '7%')",
                  "D|CC1|6100-OFF|||70|P7|P7|100.0000", ""},
        // A negative claim on a debit line is a credit of its absolute amount, keyed for the credit side.
        KeyedCase{"NegativeClaimIsACredit",
                  "('E1', 'MED', 'CC1', 107, 7, '7%'), ('E1', 'MED', 'CC2', -7, 0, 'NO')",
                  "D|CC1|6100-OFF|||70|P7|P7|107.0000|C|CC2|6100-OFF|||75|PX|PX|7.0000", ""},
        // With the map-code flag the control account 240130 takes the company's profit centre and no IO code.
        KeyedCase{
            "MappedControlAccountTakesTheCompanysProfitCentre", "('E1', 'MED', 'CC1', 100, 0, '')",
            "D|CC1|240130||PC-77|40|B0|B0|100.0000", "",
            "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('JIB', 'MAPCODE', 'YES'), ('JIB', 'PCTR', "
            "'PC-77');\n"
            "UPDATE GLHEADER SET GLCODE = '240130' WHERE CATEGORY = 'OFFICE' AND LINE = 'SAL';\n"
            "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('240130', 'Claims clearing', 'B');\n"},
        // A rate the accounting system has no code for takes B0, logged per claim; the build goes on.
        KeyedCase{"RateWithoutTaxCodeTakesB0AndIsLogged",
                  "('E1', 'MED', 'CC1', 91, 8, '9%'), ('E1', 'MED', 'CC2', 9, 0, '8%')",
                  "D|CC1|6100-OFF|||70|B0|B0|91.0000|D|CC2|6100-OFF|||70|B0|B0|9.0000", "", "",
                  "Employee# E1 Claim#MED GST rate 9% has no tax code, B0 posted|"
                  "Employee# E1 Claim#MED GST rate 8% has no tax code, B0 posted"}),
    [](const auto& info) { return std::string(info.param.name); });

// A trial run checks each employee's lines on their own: JIB's claim lines stand apart with the employee.
TEST(ClaimPostings, JibClaimsOfATrialRunCarryTheirEmployee) {
  WriterEnv w("JIB",
              "INSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT) VALUES ('E1', 'USERA', 'DEP1');\n"
              "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
              "('E1', '201210', 'E', 'MED', 100);\n"
              "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('6100-OFF', 'Medical', 'F');\n");
  // Set before the data module is fetched, so that the whole posting runs as a trial.
  w.env.state.TrialCheck = true;
  auto& d = w.data();
  d.OpenPayItemQuery("D", "E");
  // Both claims have the same cost centre, account and tax code, and together they make the 100.00
  // of the pay item.
  OpenClaims(d, "('E1', 'MED', 'CC1', 60, 0, '7%'), ('E1', 'MED', 'CC1', 40, 0, '7%')");
  d.CurrentPayItem = "MED";
  d.TakePayItemAmount();
  // The lines carry E1 in EMPCODE, and even two claims of one employee keep their own 60.00 and
  // 40.00 and are not summed to 100.00.
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT"),
            "D|CC1|6100-OFF|E1|60.0000|D|CC1|6100-OFF|E1|40.0000");
}

}  // namespace
