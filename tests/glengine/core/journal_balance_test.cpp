// The balance rule of a built journal: which builds it reads as money, the comparison to the cent, and
// the error-log lines that explain a difference.
#include "glengine/core/journal_balance.h"

#include <gtest/gtest.h>

#include "glengine/engine_test_util.h"

namespace {

using glengine::BalanceColumns;
using glengine::BuildKind;
using glengine::JournalBalance;
using glengine::JournalNature;
using sys::Currency;

TEST(JournalNature, StatisticalJournalsAreExemptAndTheClaimsJournalsHaveTheirOwn) {
  struct Case {
    BuildKind kind;
    JournalNature nature;
  } cases[] = {
      {BuildKind::kNone, JournalNature::kMoney},
      {BuildKind::kPayrollJournal, JournalNature::kMoney},
      {BuildKind::kAccruedBonusJournal, JournalNature::kMoney},
      {BuildKind::kAccruedLeaveJournal, JournalNature::kMoney},
      {BuildKind::kStatJournalPY50B, JournalNature::kStatistical},
      {BuildKind::kStatJournalPY51A, JournalNature::kStatistical},
      {BuildKind::kStatJournalPY51B, JournalNature::kStatistical},
      {BuildKind::kStatJournalPY51BComputed, JournalNature::kStatistical},
      {BuildKind::kStatJournalPY52, JournalNature::kStatistical},
      {BuildKind::kStatJournalPY53, JournalNature::kStatistical},
      {BuildKind::kVesselCostJournal, JournalNature::kMoney},
      {BuildKind::kVendorClaimJournal, JournalNature::kMoney},
      {BuildKind::kPayrollJournalFile, JournalNature::kMoney},
      {BuildKind::kWbsClaimJournal, JournalNature::kMoneyTaxCarried},
      {BuildKind::kCurrencyClaimJournal, JournalNature::kMoneyCreditsNegative},
      {BuildKind::kCasualStaffJournal, JournalNature::kMoney},
  };
  for (const Case& c : cases) EXPECT_EQ(glengine::NatureOf(c.kind), c.nature) << static_cast<int>(c.kind);
}

TEST(JournalBalance, EachSideIsRoundedToTheCentBeforeTheyAreCompared) {
  struct Case {
    JournalNature nature;
    const char* debit;
    const char* credit;
    bool balanced;
    const char* text;
  } cases[] = {
      {JournalNature::kMoney, "100.004", "100.001", true,
       "The journal does not balance: debit 100.00, credit 100.00, difference 0.00"},
      {JournalNature::kMoney, "100.01", "100.00", false,
       "The journal does not balance: debit 100.01, credit 100.00, difference 0.01"},
      {JournalNature::kMoney, "1234567.89", "1234568.005", false,
       "The journal does not balance: debit 1,234,567.89, credit 1,234,568.01, difference -0.12"},
      {JournalNature::kMoneyCreditsNegative, "6076.50", "-6076.50", true,
       "The journal does not balance: debit 6,076.50, credit 6,076.50, difference 0.00"},
      {JournalNature::kMoneyCreditsNegative, "6076.50", "6076.50", false,
       "The journal does not balance: debit 6,076.50, credit -6,076.50, difference 12,153.00"},
      {JournalNature::kStatistical, "40", "38", true,
       "The journal does not balance: debit 40.00, credit 38.00, difference 2.00"},
  };
  for (const Case& c : cases) {
    const JournalBalance b =
        glengine::BalanceOfTotals(c.nature, *Currency::Parse(c.debit), *Currency::Parse(c.credit));
    EXPECT_EQ(b.Balanced(), c.balanced) << c.text;
    EXPECT_EQ(glengine::UnbalancedText(b), c.text);
  }
  EXPECT_EQ(
      glengine::UnbalancedExportQuestion(
          glengine::BalanceOfTotals(JournalNature::kMoney, *Currency::Parse("2"), *Currency::Parse("1"))),
      "The journal does not balance: debit 2.00, credit 1.00, difference 1.00\nExport it all the same?");
}

// A consolidated journal names no employee: the accounts of its lines are listed and the trial check
// is named as the way to each employee. The other user's line and the check pass's row count for nothing;
// a line whose DEBIT the build left empty counts with its AMOUNT.
TEST(UnbalancedCauses, LinesWithoutAnEmployeeAreListedByAccount) {
  auto db = enginetest::PayrollDb({}, R"(
INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLLINE, EMPCODE, AMOUNT, DEBIT, CREDIT) VALUES
  ('USERA', 'D', '6000', '01', '', 700, 700, 0),
  ('USERA', 'D', '6000', '01', '', 300, 0, 0),
  ('USERA', 'C', '2100', '02', '', 990, 0, 990),
  ('USERA', 'X', '', '', 'ALW9', 5, 0, 0),
  ('USERB', 'D', '6999', '01', '', 77, 77, 0);
)");
  for (const BalanceColumns columns : {BalanceColumns::kDebitCredit, BalanceColumns::kAmountBySide}) {
    const JournalBalance b =
        glengine::ReadJournalBalance(db->connection(), "USERA", JournalNature::kMoney, columns);
    EXPECT_EQ(b.Debit, *Currency::Parse("1000"));
    EXPECT_EQ(b.Credit, *Currency::Parse("990"));
    EXPECT_EQ(glengine::UnbalancedCauses(db->connection(), "USERA", b),
              (std::vector<std::string>{
                  "The journal does not balance: debit 1,000.00, credit 990.00, difference 10.00",
                  "Lines without an employee: debit 1,000.00, credit 990.00, difference 10.00",
                  "  C 2100 line 02 990.00", "  D 6000 line 01 1,000.00",
                  "The journal's lines carry no employee: the trial check lists each employee's lines."}));
  }
}

// Employees' lines of a journal that keeps its credits negative: only the one whose debit and credit
// differ is named, with its lines as positive amounts on their sides.
TEST(UnbalancedCauses, EmployeesWhoseOwnLinesDifferAreNamedWithTheirLines) {
  auto db = enginetest::PayrollDb({}, R"(
INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLLINE, GLDESC, EMPCODE, AMOUNT, DEBIT, CREDIT) VALUES
  ('USERA', 'D', '7000', '', 'Taxi', 'E1', 50, 50, 0),
  ('USERA', 'C', '1000', '', '', 'E1', -50, 0, -50),
  ('USERA', 'D', '7000', '', 'Meal', 'E2', 30, 30, 0),
  ('USERA', 'C', '1000', '', '', 'E2', -20, 0, -20);
)");
  const JournalBalance b =
      glengine::ReadJournalBalance(db->connection(), "USERA", JournalNature::kMoneyCreditsNegative);
  EXPECT_EQ(
      glengine::UnbalancedCauses(db->connection(), "USERA", b),
      (std::vector<std::string>{"The journal does not balance: debit 80.00, credit 70.00, difference 10.00",
                                "Employee E2: debit 30.00, credit 20.00, difference 10.00", "  C 1000 20.00",
                                "  D 7000 Meal 30.00"}));
}

// Employees' debits against one credit line without an employee: each employee's own lines differ by
// design, so no employee is named; both groups are shown by account.
TEST(UnbalancedCauses, CreditsPostedWithoutAnEmployeeShowBothGroupsByAccount) {
  auto db = enginetest::PayrollDb({}, R"(
INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, EMPCODE, AMOUNT) VALUES
  ('USERA', 'D', '6100', 'E1', 100),
  ('USERA', 'D', '6100', 'E2', 50),
  ('USERA', 'C', '2100', '', 140);
)");
  const JournalBalance b = glengine::ReadJournalBalance(db->connection(), "USERA", JournalNature::kMoney);
  EXPECT_EQ(
      glengine::UnbalancedCauses(db->connection(), "USERA", b),
      (std::vector<std::string>{
          "The journal does not balance: debit 150.00, credit 140.00, difference 10.00",
          "Lines of employees: debit 150.00, credit 0.00, difference 150.00", "  D 6100 150.00",
          "Lines without an employee: debit 0.00, credit 140.00, difference -140.00", "  C 2100 140.00"}));
}

// The GST a tax-coded line carries counts on the line's side, so E1's net expense and gross bank line
// balance. E2's claim lost its bank line: he is named, his line with the GST it carries. The carried GST
// counts for nothing in a journal of another nature.
TEST(UnbalancedCauses, TheGstATaxCodedLineCarriesCountsOnItsSide) {
  auto db = enginetest::PayrollDb({}, R"(
ALTER TABLE GLCOST ADD COLUMN GST_AMOUNT MONEY NOT NULL DEFAULT 0;
INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLDESC, EMPCODE, AMOUNT, DEBIT, CREDIT, GST_AMOUNT) VALUES
  ('USERA', 'D', '6600', 'Medical', 'E1', 100, 100, 0, 7),
  ('USERA', 'C', '2400', 'Medical', 'E1', 107, 0, 107, 0),
  ('USERA', 'D', '6610', 'Dental', 'E2', 50, 50, 0, 3.5),
  ('USERB', 'D', '6610', 'Dental', 'E3', 50, 50, 0, 3.5);
)");
  const JournalBalance b =
      glengine::ReadJournalBalance(db->connection(), "USERA", JournalNature::kMoneyTaxCarried);
  EXPECT_EQ(
      glengine::UnbalancedCauses(db->connection(), "USERA", b),
      (std::vector<std::string>{"The journal does not balance: debit 160.50, credit 107.00, difference 53.50",
                                "Employee E2: debit 53.50, credit 0.00, difference 53.50",
                                "  D 6610 Dental 50.00 + GST 3.50"}));
  const JournalBalance money = glengine::ReadJournalBalance(db->connection(), "USERA", JournalNature::kMoney);
  EXPECT_EQ(glengine::ShownAmount(money.Debit), "150.00");
  db->connection().ExecScript("DELETE FROM GLCOST WHERE EMPCODE = 'E2'");
  EXPECT_TRUE(
      glengine::ReadJournalBalance(db->connection(), "USERA", JournalNature::kMoneyTaxCarried).Balanced());
}

}  // namespace
