// Settlement lines and bank charges: descriptions by run month whatever the locale, cheque lines,
// net pay split by percentage over bank accounts, and the bank charge of each bank-paid employee.
#include <string>
#include <vector>

#include <QLocale>
#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/core/work_tables.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

// The parsed result is dereferenced unchecked, so each text passed here must be a valid amount
// such as "12.34".
Currency Money(const char* text) { return *Currency::Parse(text); }

// Keeps a non-English default locale for the life of a test.
class GermanLocale {
 public:
  // The old default is copied in the initialiser list, before the body replaces it; saving it
  // afterwards would only keep German.
  GermanLocale() : saved_(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
  // Running in the destructor, this restores the locale even when a failed ASSERT leaves the test
  // early, so later tests in the process do not inherit German.
  ~GermanLocale() { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

// Lines and accounts of the settlement tests: a giro line, a line with an item text, a cheque line on
// an account that keeps each amount apart.
const char* const kSettlementRows =
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('C', 'MGIRO', 'Giro mid');\n"
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('C', 'EGIRO', 'Giro end');\n"
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\", ITEMTEXT) VALUES ('D', 'TPT', 'Transport', 'Tpt ');\n"
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('C', 'CHEQ', 'Cheques');\n";

// One posting and the two texts it must write. Side and line choose the current line, gl_code the
// account, and year and month the run month that both texts carry.
struct DescriptionCase {
  const char* company;
  const char* side;
  const char* line;
  const char* gl_code;
  int year;
  int month;
  const char* expected;  // GLDESC|DESCR
};

class SettlementDescription : public ::testing::TestWithParam<DescriptionCase> {};

// Posts one amount and reads back both descriptions. October, May and December are the telling
// months, since German would abbreviate them as Okt, Mai and Dez. The year is cut to two digits
// with its zero kept: 2009 gives "09" and 2000 gives "00".
TEST_P(SettlementDescription, RunMonthInEnglishWhateverTheLocale) {
  const DescriptionCase& c = GetParam();
  // Declared before the environment so that German is in force while it is built as well as during
  // the posting.
  GermanLocale german;
  WriterEnv w(c.company, kSettlementRows);
  auto& d = w.data();
  d.DataModule.CallerParams.Year = c.year;
  d.DataModule.CallerParams.Month = c.month;
  d.SettlementCostCentre = "CC1";
  w.OnLine(c.side, c.line);
  d.PostSettlementLine("CC1", "D1", c.gl_code, c.line, Money("12.34"));
  EXPECT_EQ(w.Rows("GLDESC,DESCR"), c.expected);
  // Stops the test when the date is unset, because the next check dereferences it.
  ASSERT_TRUE(d.PeriodStartDate.has_value());
  // Posting also leaves the period start on day 1 of the run month, e.g. 1 October 2012 for the
  // first case.
  EXPECT_EQ(*d.PeriodStartDate, sys::Date::FromYmd(c.year, c.month, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettlementDescription,
    ::testing::Values(
        // A profit-and-loss account names the cost centre; the header goes before the line's text.
        DescriptionCase{"ACME", "D", "SAL", "6100", 2012, 10, "Oct 12 Salaries - Head office|Oct 12 Salary"},
        DescriptionCase{"ACME", "D", "ALW", "6100", 2009, 3,
                        "Mar 09 1.Payroll - P&L - Head office|Mar 09 Salary"},
        DescriptionCase{"ACME", "D", "TPT", "6100", 2000, 5, "May 00 Transport - Head office|Tpt May 00"},
        // A balance-sheet account leaves the cost centre out.
        DescriptionCase{"ACME", "C", "NET", "2100", 2013, 12, "Dec 13 Net pay|Dec 13 Salary"},
        DescriptionCase{"KY", "C", "MGIRO", "2100", 2012, 1, "Jan 12 Giro _ Mid mth|Jan 12 Salary"},
        DescriptionCase{"KY", "C", "EGIRO", "2100", 2012, 7, "Jul 12 Giro _ End mth|Jul 12 Salary"}),
    [](const auto& info) {
      // Company, line and month together keep the names apart, e.g. ACME_SAL_10; gtest needs a
      // unique name per case.
      return std::string(info.param.company) + "_" + info.param.line + "_" + std::to_string(info.param.month);
    });

// Cost centre CC1 and department D1 are passed in, yet both columns come out blank for KY. The two
// MGIRO postings remain two rows of 10, while the two NET postings add up to one row of 20.
TEST(PostSettlementLine, KyGiroLinesStayApartAndOtherKyLinesMergeWithoutDepartment) {
  WriterEnv w("KY", kSettlementRows);
  auto& d = w.data();
  // Each line is posted twice in a row, so that a merge shows as one row with the doubled amount.
  for (const char* line : {"MGIRO", "MGIRO", "NET", "NET"}) {
    w.OnLine("C", line);
    d.PostSettlementLine("CC1", "D1", "2100", line, Money("10"));
  }
  EXPECT_EQ(w.Rows("GLLINE,COST_CENTRE,DEPARTMENT,AMOUNT"), "MGIRO|||10.0000|MGIRO|||10.0000|NET|||20.0000");
}

TEST(PostSettlementLine, KyBankChequeAndCashLinesAndZeroAmountsPostNothing) {
  WriterEnv w("KY", kSettlementRows);
  auto& d = w.data();
  w.OnLine("C", "NET");
  for (const char* line : {"BANK", "CHEQ", "CASH"}) {
    d.PostSettlementLine("CC1", "", "2100", line, Money("10"));
  }
  // NET is a line that KY does post, so here the zero amount alone is the reason for no row.
  d.PostSettlementLine("CC1", "", "2100", "NET", Currency());
  EXPECT_EQ(w.Rows(), "");
}

// KY and KAF bring the employee's CPF here with its stored negative sign; it is settled as a positive
// amount, other items keep their sign.
TEST(PostSettlementLine, EmployeeCpfIsPostedAsItsAbsoluteValue) {
  WriterEnv w("KY", kSettlementRows);
  auto& d = w.data();
  w.OnLine("C", "NET");
  d.CurrentPayItem = "CPFEMPEE";
  d.PostSettlementLine("CC1", "", "2100", "NET", Money("-600.25"));
  d.CurrentPayItem = "BASIC";
  // A second account keeps this -5 in a row of its own; on 2100 it could be added to the CPF
  // amount and hide the sign.
  d.PostSettlementLine("CC1", "", "2200", "NET", Money("-5"));
  EXPECT_EQ(w.Rows("GLCODE,AMOUNT"), "2100|600.2500|2200|-5.0000");
}

// Two postings, two log entries in the order of the calls. Account 9999 has no GLCODE row; 6100
// exists but is a profit-and-loss account, where a debit needs a cost centre. Only the log is
// checked, not whether a line was written.
TEST(PostSettlementLine, MissingAccountAndBlankCostCentreOnAProfitAndLossDebitAreLogged) {
  WriterEnv w("ACME", kSettlementRows);
  auto& d = w.data();
  d.CurrentPayItem = "BASIC";
  d.PostSettlementLine("CC1", "", "9999", "SAL", Money("1"));
  d.PostSettlementLine("", "", "6100", "SAL", Money("1"));
  EXPECT_EQ(w.Log(),
            "Unable to locate GLcode :9999| Invalid blank Cost Centre Employee# E1 GLline : SAL GLcode 6100 "
            "Field BASIC");
}

// Cheques of E1 for October, pay run E; the current line is the cheque line, its account keeps each
// amount apart.
const char* const kCheques =
    "INSERT INTO CHEQUETRX (EMPCODE, PERIOD, CYCLE, CHEQNO, REMARKS, AMOUNT) VALUES "
    "('E1', '201210', 'E', '000123', '', 100), ('E1', '201210', 'E', '000124', 'Advance', 20), "
    "('E1', '201210', 'E', 'TT', '', 30), ('E1', '201210', 'M', '000099', '', 7), "
    "('E1', '201209', 'E', '000098', '', 8), ('E2', '201210', 'E', '000097', '', 9);\n";

// Three of the six cheque rows match E1, 201210 and E. A numbered cheque without remarks reads
// "Paid out", one with remarks puts them before the number, and TT names the employee instead.
// Leaving within the run month adds "Resignee_" and drops the remark "Advance", but the TT text
// stays the same.
TEST(PostSettlementLine, ChequeLineWritesOneLinePerChequeOfThePayRunWithItsDescription) {
  struct Case {
    const char* employee_rows;
    const char* expected;
  };
  for (const Case& c :
       {Case{"",
             "Oct 12 Paid out - UOB 000123|100.0000|Oct 12 Advance_000124|20.0000|"
             "Oct 12 TT paid out in TAN AH KOW|30.0000"},
        Case{"UPDATE EMPLOYEE SET TERMINATION_DATE = '2012-10-15' WHERE EMP_NO = 'E1';",
             "Oct 12 Resignee_Paid out - UOB 000123|100.0000|Oct 12 Resignee_Paid out - UOB 000124|20.0000|"
             "Oct 12 TT paid out in TAN AH KOW|30.0000"}}) {
    GermanLocale german;
    // The pay run is handed over as an SQL column expression; with E the cheque of 7 from run M
    // stays out.
    WriterEnv w("ACME", std::string(kSettlementRows) + kCheques + c.employee_rows, "'E' AS CYCLE");
    auto& d = w.data();
    d.CurrentPayItem = "NETT_CHEQ";
    w.OnLine("C", "CHEQ");
    // The 150 passed in equals 100 + 20 + 30, but the lines take their amounts from the cheques,
    // so it appears in no row.
    d.PostSettlementLine("CC1", "", "2200", "CHEQ", Money("150"));
    EXPECT_EQ(w.Rows("GLDESC,AMOUNT"), c.expected) << c.employee_rows;
    // All three rows agree in side, cost centre, account and line and are still not merged. The
    // cost centre is blank although CC1 was passed.
    EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,GLLINE", "GLCOST"),
              "C||2200|CHEQ|C||2200|CHEQ|C||2200|CHEQ");
  }
}

// Three accounts of E1 by percentage: 33.33 % of 100.01 is 33.33 twice, and the last account takes
// 33.35 so that nothing of the bank part of the net pay is lost.
const char* const kThreeAccounts =
    "INSERT INTO EMP_BNK (EMP_CODE, BANK_ID, BANK_AC_NO, PERCENT) VALUES "
    "('E1', 'DBS', 'A-1', 33.33), ('E1', 'DBS', 'A-2', 33.33), ('E1', 'OCBC', 'B-1', 33.34);\n"
    "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('C', 'BANK', 'NETT_WAGE'), "
    "('C', 'EGIRO', 'NETT_WAGE');\n"
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('C', 'EGIRO', 'Giro end');\n"
    "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('OFFICE', 'C', '2120', 'EGIRO');\n"
    "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('2120', 'Giro clearing', 'B');\n"
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('C', 'BANK', 'Bank');\n"
    "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('OFFICE', 'C', '2110', 'BANK');\n"
    "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('2110', 'Bank clearing', 'B');\n";

// Points the bank query at EMP_BNK, with the same net pay on every row. The text of nett goes into
// the SQL as it stands, so it must be a plain number. The sort by bank and account fixes which
// account is an employee's last, and so which one takes the remainder. AMOUNT is not among the
// selected columns.
void OpenBankSplit(glengine::TDataGL1& d, const char* nett) {
  d.TableEmpTrxHdr.Close();
  d.TableEmpTrxHdr.SetSql(std::string("SELECT EMP_CODE AS EMPCODE, ") + nett +
                          " AS nett_wage, BANK_ID, BANK_AC_NO, BANK_CODE, BANK_BRANCH, PERCENT AS PerCent "
                          "FROM EMP_BNK ORDER BY EMP_CODE, BANK_ID, BANK_AC_NO");
  d.TableEmpTrxHdr.SetIndexFields("EMPCODE");
  d.TableEmpTrxHdr.Open();
}

// "ACCOUNT SHARE|..." over the bank query's rows, each led by its employee when asked.
std::string BankShares(glengine::TDataGL1& d, bool with_employee = false) {
  std::string out;
  for (d.TableEmpTrxHdr.First(); !d.TableEmpTrxHdr.Eof(); d.TableEmpTrxHdr.Next()) {
    if (!out.empty()) out += "|";
    if (with_employee) out += glengine::TDataGL1::CurrentText(d.TableEmpTrxHdr, "EMPCODE") + " ";
    // ActualNettWage is no column of the SQL above; the data module supplies it for the row the
    // cursor is on, so the rows have to be walked to read the shares.
    out += glengine::TDataGL1::CurrentText(d.TableEmpTrxHdr, "BANK_AC_NO") + " " +
           d.TableEmpTrxHdr.FieldByName("ActualNettWage").AsCurrency().ToPlainString();
  }
  return out;
}

// By its own percentage B-1 would get 33.34 (33.34 % of 100.01 is 33.343), making 100.00 in all
// and losing a cent. Taking what is left gives 100.01 - 66.66 = 33.35.
TEST(BankSplit, PercentageSharesAddUpToTheNetPayWithTheRemainderOnTheLastAccount) {
  WriterEnv w("KAF", kThreeAccounts);
  auto& d = w.data();
  OpenBankSplit(d, "100.01");
  EXPECT_EQ(BankShares(d), "A-1 33.3300|A-2 33.3300|B-1 33.3500");
  // The walk has left the cursor behind the last row; the split must still total all three
  // accounts.
  d.SplitNetPay();
  EXPECT_EQ(d.BankTotal, Money("100.01"));
  EXPECT_EQ(d.ChequeTotal, Currency());
  EXPECT_EQ(d.CashTotal, Currency());
}

// The accounts are inserted out of order, and E10 begins with E1's number: a loose match on the
// number would mix their accounts and move E1's remainder away from B-1.
TEST(BankSplit, EachEmployeeSharesOnlyOverTheirOwnAccounts) {
  WriterEnv w(
      "KAF",
      "INSERT INTO EMP_BNK (EMP_CODE, BANK_ID, BANK_AC_NO, PERCENT) VALUES ('E2', 'DBS', 'C-1', 100), "
      "('E1', 'OCBC', 'B-1', 40), ('E10', 'DBS', 'X-1', 100), ('E1', 'DBS', 'A-1', 60);\n");
  auto& d = w.data();
  OpenBankSplit(d, "100");
  EXPECT_EQ(BankShares(d, true), "E1 A-1 60.0000|E1 B-1 40.0000|E10 X-1 100.0000|E2 C-1 100.0000");
}

// The cursor lands on a bank row at every walk: the share is worked out once per row and opening of
// the query (its check logs once per row), and again when EMP_BNK changes.
TEST(BankSplit, SharesAreWorkedOutOncePerRowUntilTheAccountsChangeOrTheQueryReopens) {
  WriterEnv w("KAF",
              "INSERT INTO EMP_BNK (EMP_CODE, BANK_ID, BANK_AC_NO, AMOUNT) VALUES "
              "('E1', 'DBS', 'A-1', 60), ('E1', 'OCBC', 'B-1', 50);\n");
  auto& d = w.data();
  auto shares = [&d] { return BankShares(d); };
  auto checks_logged = [&w] {
    const std::string log = w.Log();
    const std::string check = "Employee #E1 Fixed Amount cannot greater than nettwage !";
    int count = 0;
    // Searching on from one character past the last hit counts each entry in the joined log text.
    for (size_t at = log.find(check); at != std::string::npos; at = log.find(check, at + 1)) ++count;
    return count;
  };
  OpenBankSplit(d, "100");
  EXPECT_EQ(shares(), "A-1 60.0000|B-1 50.0000");
  EXPECT_EQ(shares(), "A-1 60.0000|B-1 50.0000");
  // Two rows, walked twice: the second walk added no entry, so it reused the stored shares.
  EXPECT_EQ(checks_logged(), 2);
  OpenBankSplit(d, "100");
  EXPECT_EQ(shares(), "A-1 60.0000|B-1 50.0000");
  // Reopening drops the stored shares even though the SQL is unchanged, giving two more entries.
  EXPECT_EQ(checks_logged(), 4);
  // The change is made behind the open query, which is not reopened, so the new 30 can only be
  // seen if the shares are worked out again from EMP_BNK.
  w.connection().ExecScript("UPDATE EMP_BNK SET AMOUNT = 30 WHERE BANK_AC_NO = 'B-1'");
  EXPECT_EQ(shares(), "A-1 60.0000|B-1 30.0000");
  // The count stays at 4 because 60 + 30 = 90 now fits within 100 and the check has nothing to
  // log. The last account keeps its fixed 30 and does not take the remaining 10.
  EXPECT_EQ(checks_logged(), 4);
}

// KAF posts the bank part through its settlement lines: a summary line for all but the end-of-month
// giro, a journal line for all but the bank, cash and cheque lines.
TEST(BankSplit, KafPostsTheBankPartOnItsSummaryAndJournalLinesByLine) {
  struct Case {
    const char* line;
    const char* journal;
    const char* summary;
  };
  for (const Case& c :
       {Case{"BANK", "", "C|CC1|CAT1|2110|BANK|Bank|Head office|100.0100"},
        Case{"NET", "C||2100|NET|100.0100", "C|CC1|CAT1|2100|NET|Net pay|Head office|100.0100"},
        Case{"EGIRO", "C||2120|EGIRO|100.0100", ""}}) {
    // A new environment per line keeps the rows and log of one case out of the next.
    WriterEnv w("KAF", kThreeAccounts);
    auto& d = w.data();
    OpenBankSplit(d, "100.01");
    d.SplitNetPay();
    w.OnLine("C", c.line);
    d.PostPayItems();
    EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,GLLINE,AMOUNT"), c.journal) << c.line;
    EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,DEPARTMENT,GLCODE,GLLINE,GLDESC,CST_DESC,AMOUNT", "GLCOST2"),
              c.summary)
        << c.line;
    EXPECT_EQ(w.Log(), "") << c.line;
  }
}

// Bank charge lines: the department's BTRX headers give the accounts.
const char* const kBankCharge =
    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'BANKTRX', '2.5');\n"
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('D', 'BTRX', 'Bank charges');\n"
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('C', 'BTRX', 'Bank charges payable');\n";
// The category is company and department joined by a hyphen. The blanks around 6300 are
// deliberate: the posted line must carry the account without them.
const char* const kDebitHeader =
    "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('ACME-DEP1', 'D', ' 6300 ', "
    "'BTRX');\n";
const char* const kCreditHeader =
    "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('ACME-DEP1', 'C', '1100', "
    "'BTRX');\n";
// Padded codes must still find the category ACME-DEP1. A bank amount above zero is what makes the
// employee bank-paid.
const char* const kPaidByBank = "'  ACME ' AS COMPANY_CODE, ' DEP1  ' AS DEPARTMENT_CODE, 500 AS BANKAMT";

// The rows are a std::string because the cases join headers at run time; a plain pointer would
// outlive the joined text. The summary holds column expressions for the employee's pay row.
struct ChargeCase {
  const char* name;
  std::string rows;
  const char* summary;
  const char* lines;
  const char* log;
};

class BankCharges : public ::testing::TestWithParam<ChargeCase> {};

// Charges are posted twice to show both effects of repetition: on a side with a header, 2.50 +
// 2.50 merge into one line of 5.00; on a side without one, the error is logged at each call.
TEST_P(BankCharges, PostedPerBankPaidEmployeeOrLoggedPerMissingHeader) {
  const ChargeCase& c = GetParam();
  WriterEnv w("ACME", std::string(kBankCharge) + c.rows, c.summary);
  auto& d = w.data();
  // The charge comes from the BANKTRX parameter; if it were not read, the amounts below would mean
  // nothing, so the test stops here.
  ASSERT_EQ(d.BankChargeAmount, Money("2.50"));
  d.wwTableGLCOST.SetIndexFields("DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
  d.PostBankCharges();
  d.PostBankCharges();
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,GLLINE,GLDESC,AMOUNT"), c.lines);
  EXPECT_EQ(w.Log(), c.log);
  // Missing headers go to the log only and raise no message to the user.
  EXPECT_TRUE(w.env.messages.Texts().empty());
  // The index order set before the calls must still be there afterwards, since a caller walking
  // the journal relies on it.
  EXPECT_EQ(d.wwTableGLCOST.IndexFields(), "DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
}

// The sides are independent: without a credit header the debit is still posted, and without either
// each call logs the debit error before the credit one. A bank amount of 0 or -5 gives neither
// lines nor errors. Only the debit line carries the cost centre.
INSTANTIATE_TEST_SUITE_P(
    Table, BankCharges,
    ::testing::Values(
        ChargeCase{"BothSides", std::string(kDebitHeader) + kCreditHeader, kPaidByBank,
                   "D|ACME-DEP1|6300|||1000|Bank charges|5.0000|C||1100|||1000|Bank charges payable|5.0000",
                   ""},
        ChargeCase{"NotPaidByBank", std::string(kDebitHeader) + kCreditHeader,
                   "'ACME' AS COMPANY_CODE, 'DEP1' AS DEPARTMENT_CODE, 0 AS BANKAMT", "", ""},
        ChargeCase{"NegativeBankPart", std::string(kDebitHeader) + kCreditHeader,
                   "'ACME' AS COMPANY_CODE, 'DEP1' AS DEPARTMENT_CODE, -5 AS BANKAMT", "", ""},
        ChargeCase{
            "NoCreditHeader", kDebitHeader, kPaidByBank, "D|ACME-DEP1|6300|||1000|Bank charges|5.0000",
            "ERROR 1004. Unable to locate GL Line : BTRX  D/CR : CR Field : Bank Charges DEPT ACME-DEP1|"
            "ERROR 1004. Unable to locate GL Line : BTRX  D/CR : CR Field : Bank Charges DEPT ACME-DEP1"},
        ChargeCase{
            "NoHeaders", "", kPaidByBank, "",
            "ERROR 1002. Unable to locate GL Line : BTRX DR/CR : DR Field Bank Charges DEPT ACME-DEP1|"
            "ERROR 1004. Unable to locate GL Line : BTRX  D/CR : CR Field : Bank Charges DEPT ACME-DEP1|"
            "ERROR 1002. Unable to locate GL Line : BTRX DR/CR : DR Field Bank Charges DEPT ACME-DEP1|"
            "ERROR 1004. Unable to locate GL Line : BTRX  D/CR : CR Field : Bank Charges DEPT ACME-DEP1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
