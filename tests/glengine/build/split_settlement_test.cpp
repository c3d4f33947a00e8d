// Shares of an amount over cost centres and bank accounts, the cost-centre split through the
// dispatcher, allocation rows and the employer CPF item line.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glengine/build/cost_centre_split.h"
#include "glengine/build/settlement.h"
#include "glengine/core/data_module.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

// Checks how amounts are divided and posted: plain share arithmetic over percentages and bank
// accounts first, then the data module's cost-centre and CPF postings against a test database. The
// arithmetic tests compare returned lists, while the posting tests build a WriterEnv, put the
// module in the state a build would have reached, call one method and read back the journal rows
// and the log. The module methods take few arguments, so the current employee, pay item and table
// positions have to be set before the call. Amounts are written as text and turned into Currency,
// which keeps the expected decimals exact.
Currency Money(const char* text) { return *Currency::Parse(text); }

std::vector<Currency> Monies(const std::vector<const char*>& texts) {
  std::vector<Currency> out;
  for (const char* t : texts) out.push_back(Money(t));
  return out;
}

// One row of the table: the percents and the expected shares run in parallel, one share for each
// percent in the same order.
struct ShareCase {
  const char* amount;
  std::vector<const char*> percents;
  std::vector<const char*> shares;
};

class SplitSharesTable : public ::testing::TestWithParam<ShareCase> {};

// The total is checked apart from the list, so a table row whose expected shares were themselves
// mistyped and did not add up would still fail.
TEST_P(SplitSharesTable, SharesAreRoundedAndAlwaysAddUpToTheAmount) {
  const ShareCase& c = GetParam();
  const auto shares = glengine::SplitShares(Money(c.amount), Monies(c.percents));
  EXPECT_EQ(shares, Monies(c.shares));
  Currency total;
  for (const auto& s : shares) total += s;
  EXPECT_EQ(total, Money(c.amount));
}

// The shares before the last are rounded to cents, halves away from zero, and the last takes what
// is left, whatever its own percent says. So 0.05 at 50/50 gives 0.025, rounded to 0.03, and then
// 0.05 - 0.03 = 0.02. With 50 and 40 the last share is 50.00 rather than 40.00, and with 60 and 60
// it is 100.00 rather than 150.00.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitSharesTable,
    ::testing::Values(ShareCase{"10.00", {"33.33", "33.33", "33.34"}, {"3.33", "3.33", "3.34"}},
                      ShareCase{"100.00", {"50", "40"}, {"50.00", "50.00"}},
                      ShareCase{"100.00", {"100"}, {"100.00"}},
                      ShareCase{"0.05", {"50", "50"}, {"0.03", "0.02"}},
                      ShareCase{"-0.05", {"50", "50"}, {"-0.03", "-0.02"}},
                      ShareCase{"1000.01", {"33.3333", "33.3333", "33.3334"}, {"333.34", "333.34", "333.33"}},
                      ShareCase{"7.77", {"70", "30", "0"}, {"5.44", "2.33", "0.00"}},
                      ShareCase{"250.00", {"60", "60"}, {"150.00", "100.00"}}));

// The percents must add up to exactly 100, as 33.33 + 33.33 + 33.34 does; an empty list adds up to
// nothing and is not whole.
TEST(PercentTotal, OnlyExactlyOneHundredIsWhole) {
  EXPECT_TRUE(glengine::IsWholePercent(Monies({"33.33", "33.33", "33.34"})));
  EXPECT_FALSE(glengine::IsWholePercent(Monies({"50", "40"})));
  EXPECT_FALSE(glengine::IsWholePercent({}));
}

// The same account type gets a different key on each side, so both arguments matter: V is 25 on
// the debit side and 31 on the credit side.
TEST(PostingKey, BySideAndAccountType) {
  EXPECT_EQ(glengine::PostingKeyOf("D", "V"), "25");
  EXPECT_EQ(glengine::PostingKeyOf("D", "F"), "70");
  EXPECT_EQ(glengine::PostingKeyOf("D", "P"), "40");
  EXPECT_EQ(glengine::PostingKeyOf("C", "V"), "31");
  EXPECT_EQ(glengine::PostingKeyOf("C", "F"), "75");
  EXPECT_EQ(glengine::PostingKeyOf("C", "B"), "50");
}

// The braces of an account hold its name, then an optional fixed amount, then an optional percent.
// The expected shares follow the order of the accounts.
struct BankCase {
  const char* nett;
  std::vector<glengine::BankAccount> accounts;
  std::vector<const char*> shares;
};

class BankSharesTable : public ::testing::TestWithParam<BankCase> {};

// The shares come back by position, so an account that gets nothing still needs its zero entry to
// keep the later ones in line.
TEST_P(BankSharesTable, EachAccountGetsItsShareAndNothingIsPaidTwice) {
  const BankCase& c = GetParam();
  EXPECT_EQ(glengine::BankAccountShares(Money(c.nett), c.accounts), Monies(c.shares));
}

// A fixed amount is taken as it stands and an account with neither amount nor percent takes the
// rest: 1000.00 - 300.00 = 700.00. If two such accounts exist, the later one gets the rest and the
// earlier one zero. Percent shares are rounded to cents with the remainder on the last, so 0.01 at
// 50/50 gives 0.01 and 0.00.
INSTANTIATE_TEST_SUITE_P(
    Table, BankSharesTable,
    ::testing::Values(
        BankCase{"1234.567", {{"A", {}, Money("100")}}, {"1234.57"}},
        BankCase{"1000.00", {{"A", Money("300"), {}}, {"B", {}, {}}}, {"300.00", "700.00"}},
        // Two accounts without fixed amount: the rest goes to one of them only.
        BankCase{
            "1000.00", {{"A", Money("300"), {}}, {"B", {}, {}}, {"C", {}, {}}}, {"300.00", "0", "700.00"}},
        BankCase{"100.00", {{"A", {}, Money("33.33")}, {"B", {}, Money("66.67")}}, {"33.33", "66.67"}},
        BankCase{"0.01", {{"A", {}, Money("50")}, {"B", {}, Money("50")}}, {"0.01", "0.00"}},
        BankCase{"10.00",
                 {{"A", {}, Money("33.33")}, {"B", {}, Money("33.33")}, {"C", {}, Money("33.34")}},
                 {"3.33", "3.33", "3.34"}}));

// The percents are 50 and 40, so the check logs that 90 is not 100, yet nothing of the amount is
// lost: CC1 gets 50.00 and CC2, being last, the remaining 50.00. CC1 is posted under its mapped
// name and CC2 under its own code.
TEST(SplitByCostCentre, PostsEveryShareThroughTheDispatcherAndLogsAShortPercentage) {
  WriterEnv w("ACME",
              "INSERT INTO EMPLOYEE (EMP_NO) VALUES ('E2');\n"
              "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT) VALUES ('E1','201210','CC2',40);\n"
              "UPDATE COSTCTR SET PERCENT = 50 WHERE COST_CENTRE = 'CC1';\n");
  w.data().CurrentPayItem = "BASIC";
  w.data().CategoryKey = "ANY";
  w.data().SplitByCostCentre(Money("100.00"));
  EXPECT_EQ(w.Rows("COST_CENTRE,GLCODE,AMOUNT"), "MAPPED-CC1|6100|50.0000|CC2|6100|50.0000");
  EXPECT_EQ(w.Log(), "Empcode E1 CostCtr must be 100% !");
}

// Splits 100.00 of E1's BASIC, makes the change (through the run's connection, then by another
// connection) and splits 10.00: the second split sees the change.
void ExpectSplitsAroundAChange(const char* change, const char* rows) {
  // Both ways of writing are tried because a change made through the run's own connection and one
  // made by another connection may have to be noticed differently. Each pass builds a new
  // environment, so the second does not start from rows the first has changed.
  for (const bool same_connection : {true, false}) {
    SCOPED_TRACE(same_connection ? "changed through the run's connection" : "changed by another connection");
    WriterEnv w("ACME", "INSERT INTO EMPLOYEE (EMP_NO) VALUES ('E2');\n");
    w.data().CurrentPayItem = "BASIC";
    w.data().CategoryKey = "ANY";
    // This split has to come before the change: anything the module keeps from it is out of date
    // by the second split, which is what the test is after.
    w.data().SplitByCostCentre(Money("100.00"));
    (same_connection ? w.data().Connection() : w.connection()).ExecScript(change);
    w.data().SplitByCostCentre(Money("10.00"));
    // The rows hold the result of both splits together, so the expected text must count the first
    // 100.00 as well as the 10.00.
    EXPECT_EQ(w.Rows("COST_CENTRE,GLCODE,AMOUNT"), rows);
    // The empty log also shows that the percentages were whole at both splits, so a change script
    // has to leave them adding up to 100.
    EXPECT_EQ(w.Log(), "");
  }
}

TEST(SplitByCostCentre, RowsChangedBetweenTwoSplitsOfOneEmployeeAreReadAgain) {
  ExpectSplitsAroundAChange(
      "UPDATE COSTCTR SET PERCENT = 50 WHERE COST_CENTRE = 'CC1';"
      "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT) VALUES ('E1','201210','CC2',50);",
      "MAPPED-CC1|6100|105.0000|CC2|6100|5.0000");
}

// What was posted under the old mapping stays there; only the 10.00 posted after the change goes
// to the new name.
TEST(SplitByCostCentre, ACostCentreMappingChangedBetweenTwoPostingsIsReadAgain) {
  ExpectSplitsAroundAChange("UPDATE CTRSETUP SET COSTCTR = 'REMAPPED' WHERE CODE = 'CC1';",
                            "MAPPED-CC1|6100|100.0000|REMAPPED|6100|10.0000");
}

// The change needs both rows, the header that names the account and the account itself. The first
// 100.00 stays on 6100, and the 10.00 goes to the new account on a line without a cost centre.
TEST(SplitByCostCentre, AHeaderOrAccountAddedBetweenTwoPostingsIsFound) {
  ExpectSplitsAroundAChange(
      "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('ANY', 'D', '6100-ANY', 'SAL');"
      "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('6100-ANY', 'Salaries', 'B');",
      "MAPPED-CC1|6100|100.0000||6100-ANY|10.0000");
}

// Nothing can be posted without rows, but the amount is a problem that holds the journal, never silence.
TEST(SplitByCostCentre, EmployeeWithoutRowsPostsNothingAndIsAProblem) {
  WriterEnv w("ACME", "DELETE FROM COSTCTR;");
  w.data().CurrentPayItem = "BASIC";
  w.data().SplitByCostCentre(Money("100.00"));
  // A zero amount has nothing to post, so it must not add a second "not posted" message.
  w.data().SplitByCostCentre(Currency());
  EXPECT_EQ(w.Rows(), "");
  EXPECT_EQ(w.Log(),
            "Employee# E1 pay item BASIC amount 100.00 has no cost-centre rows for period 201210: not posted|"
            "Empcode E1 CostCtr must be 100% !");
  // Two messages are logged but one problem is counted, so the number of log lines cannot stand in
  // for the problem count.
  EXPECT_EQ(w.data().LastBuild.Problems, 1);
}

// Where a walk of COSTCTR leaves the table: at its end, or on a row.
struct CostCentrePlace {
  // Kept beside the row text because the same row text could be seen both on a row and at the end.
  bool eof;
  std::string row;
  bool operator==(const CostCentrePlace&) const = default;
};

// The three index columns identify the row. They are read at the end of the table too, so what the
// fields show there is part of the comparison.
CostCentrePlace PlaceOf(const db::Dataset& table) {
  return {table.Eof(), table.FieldByName("EMPCODE").AsString() + "|" +
                           table.FieldByName("PERIOD").AsString() + "|" +
                           table.FieldByName("COST_CENTRE").AsString()};
}

// The employee's rows of the period by a seek and a walk, stopping at the home cost centre when one is given.
int WalkCostCentres(db::Dataset& table, const std::string& emp, const std::string& period,
                    const std::string& home, bool* matched) {
  int rows = 0;
  // A failed seek returns at once and leaves the table wherever the seek put it; the callers
  // compare that position as well.
  if (!table.FindKey({db::Value(emp), db::Value(period)})) return 0;
  for (; !table.Eof(); table.Next()) {
    // The walk relies on the table being ordered by employee, period and cost centre, which keeps
    // the wanted rows together. Whole codes are compared, so a walk for E1 ends before the rows of
    // E10.
    if (table.FieldByName("EMPCODE").AsString() != emp || table.FieldByName("PERIOD").AsString() != period)
      break;
    // The home row is not counted and the table stays on it. The flag is written only here, so the
    // caller must set it to false first, and it may be null only when no home cost centre is
    // given.
    if (!home.empty() && table.FieldByName("COST_CENTRE").AsString() == home) {
      *matched = true;
      break;
    }
    ++rows;
  }
  return rows;
}

// Employees taken in code order, as the build takes them, find the rows a seek and a walk finds and leave
// COSTCTR where that walk leaves it, however many rows are read at once: codes that are prefixes of one
// another, rows of other periods around, one employee with more rows than a first read holds, employees
// without rows, a code longer than the column, the table's last rows, and rows written half way.
TEST(CostCentreRows, EmployeesInTurnFindTheRowsAndLeaveTheTableAsASeekAndWalkWould) {
  // The set-up's own rows go first, so that the generated rows alone decide the counts.
  std::string rows = "DELETE FROM COSTCTR;\n";
  std::vector<std::string> codes;
  const auto add = [&](const std::string& emp, const char* period, const std::string& centre) {
    rows += "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT) VALUES ('" + emp + "','" + period +
            "','" + centre + "',50);\n";
  };
  for (int i = 1; i <= 150; ++i) {
    const std::string emp = "E" + std::to_string(i);
    codes.push_back(emp);
    add(emp, "201209", "CC1");
    // Employee i gets i % 3 rows, apart from E7 with 100, and the centres start at CC1 instead of
    // CC0 when i is a multiple of four. So E3 has no row, E1 has only CC0 and does not match CC1,
    // E4 has only CC1, and E5 has CC0 and CC1.
    for (int k = 0; k < (i == 7 ? 100 : i % 3); ++k)
      add(emp, "201210", "CC" + std::to_string(k + (i % 4 == 0)));
    // Rows of a later period directly after the wanted ones show that a walk stops at the period
    // and not just at the employee.
    if (i % 5 == 0) add(emp, "201211", "CC1");
  }
  // This employee is not itself looked up. Its code is the beginning of E1234567890123 below,
  // which must not find this row.
  add("E12345678901", "201210", "CC1");
  // ZZ sorts after every E code, so its walk runs off the end of the table instead of stopping at
  // another employee.
  add("ZZ", "201210", "CC0");
  add("ZZ", "201210", "CC1");
  for (const char* extra : {"E1234567890123", "E999", "ZZ"}) codes.push_back(extra);
  // Text order puts E10 and E100 before E2. The summary query sorts the same way, so codes and
  // query rows stay in step.
  std::sort(codes.begin(), codes.end());
  WriterEnv w("ACME", rows);
  auto& d = w.data();
  d.RunState.PeriodText = d.RunPeriod;
  std::string list;
  for (const auto& code : codes) list += std::string(list.empty() ? "" : ",") + "('" + code + "')";
  d.wwQueryHTRX.Close();
  // SQLite names the first column of a VALUES list column1. Every employee gets CC1 as home cost
  // centre, which the match check at the end uses.
  d.wwQueryHTRX.SetSql("SELECT column1 AS EMPCODE, 'CC1' AS cost_centre_code FROM (VALUES " + list +
                       ") ORDER BY 1");
  d.wwQueryHTRX.Open();
  // A separate table on the same connection gives the reference walk its own position, so that it
  // cannot move the table under test.
  db::Table walk(d.Connection(), "COSTCTR");
  walk.SetIndexFields("EMPCODE;PERIOD;COST_CENTRE");
  walk.Open();

  size_t n = 0;
  for (d.wwQueryHTRX.First(); !d.wwQueryHTRX.Eof(); d.wwQueryHTRX.Next(), ++n) {
    const std::string emp = d.wwQueryHTRX.FieldByName("EMPCODE").AsString();
    SCOPED_TRACE(emp);
    // With 153 codes this happens at the 77th, E31, well before E90 and E91. Rows that were
    // already read ahead for those two are then out of date: E91 must count 2 rows, its CC0 and
    // the new CC7, and not 1.
    if (n == codes.size() / 2) {
      d.Connection().ExecScript(
          "UPDATE COSTCTR SET PERCENT = 40 WHERE EMPCODE = 'E90';"
          "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT) VALUES ('E91','201210','CC7',10);");
    }
    d.CountCostCentreRows();
    // With no home cost centre the flag is never touched, which is why null can be passed.
    EXPECT_EQ(d.CostCentreRowCount, WalkCostCentres(walk, emp, d.RunPeriod, "", nullptr));
    EXPECT_EQ(PlaceOf(d.wwTableCostTable), PlaceOf(walk));
  }

  // One call goes through all employees of the summary query, unlike the counting above, which is
  // called for each employee.
  d.CheckCostCentreMatch();
  std::string expected;
  for (const auto& emp : codes) {
    bool matched = false;
    WalkCostCentres(walk, emp, d.RunPeriod, "CC1", &matched);
    if (!matched)
      expected += (expected.empty() ? "" : "|") +
                  std::string("Cost centre does not matched with Update Employee# ") + emp;
  }
  EXPECT_EQ(w.Log(), expected);
  // The last employee is ZZ, whose walk passes CC0 and stops on CC1, so both tables must stand on
  // that row and not at the end.
  EXPECT_EQ(PlaceOf(d.wwTableCostTable), PlaceOf(walk));
}

TEST(AllocateToCostCentres, WritesEachShareAndTheRemainderOnTheLastRow) {
  WriterEnv w(
      "ACME",
      "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT) VALUES ('E1','201210','CC2',33.33);\n"
      "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT) VALUES ('E1','201210','CC3',33.33);\n"
      "UPDATE COSTCTR SET PERCENT = 33.33 WHERE COST_CENTRE = 'CC1';\n");
  auto& d = w.data();
  // Equal lower and upper bounds limit the table to E1's rows of the period. The method is given
  // only the amount, so this range decides which rows receive shares.
  d.wwTableCostTable.SetRange({db::Value("E1"), db::Value("201210")}, {db::Value("E1"), db::Value("201210")});
  d.AllocateToCostCentres(Money("10.00"));
  EXPECT_EQ(enginetest::Column(w.connection(),
                               "SELECT printf('%.2f', AMOUNT) AS V FROM COSTCTR ORDER BY COST_CENTRE"),
            "3.33|3.33|3.34");
  // The three percents add up to 99.99, which is reported, but the shares are written all the
  // same: 3.33 twice, and 10.00 - 6.66 = 3.34 on the last row.
  EXPECT_EQ(w.Log(), "ERROR #101 Empcode : E1 CostCtr must be 100% ! Value :99.99");
}

// Allocates the item of the GLBODY row (side, line, item) of E1, whose summary row has the item's column
// with the given amount; answers whether an allocation row took it.
bool AllocateFromSummary(WriterEnv& w, const char* side, const char* line, const char* item,
                         const char* amount) {
  auto& d = w.data();
  d.AdsTableGLTYPE.SetIndexFields("ALLOW_DED_CODE;GLCODE");
  // The allocation works on the row this seek finds, so the row must exist in GLBODY before the
  // helper is called.
  d.wwTableGLdetail.FindKey({db::Value(side), db::Value(line), db::Value(item)});
  d.wwQueryHTRX.Close();
  // The column is named after the item, because the amount is looked up in the summary row under
  // the item's code. The cost centre CC9 differs from those in the allocation rows, so a line
  // shows which of the two was used.
  d.wwQueryHTRX.SetSql(std::string("SELECT 'E1' AS EMPCODE, ") + amount + " AS " + item +
                       ", 'CC9' AS COST_CENTRE_CODE");
  d.wwQueryHTRX.Open();
  return d.AllocatePayItem();
}

TEST(AllocatePayItem, AllocationRowPostsOnItsAccountOnePerEmployeeWhenBroken) {
  WriterEnv w("ACME",
              "INSERT INTO GLTYPE (ALLOW_DED_CODE, USE_COSTCENTRE, GLCODE, BREAKITEM) "
              "VALUES ('BASIC', 'CC2', '6100', 'T');\n");
  EXPECT_TRUE(AllocateFromSummary(w, "D", "SAL", "BASIC", "1500"));
  // The line takes CC2 from the allocation row and not CC9 from the summary row, and it names the
  // employee.
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,GLLINE,GLDESC,AMOUNT"),
            "D|CC2|6100|E1|Z|Salaries|1500.0000");
  // No allocation row exists for NETT_WAGE, so the method answers false and the item is left to
  // the caller.
  EXPECT_FALSE(AllocateFromSummary(w, "C", "NET", "NETT_WAGE", "1200"));
}

// Without a pay-item row the employee's CPF comes from the summary row, where it is stored negative, and
// is taken as its absolute value; the allocation's credit-line rule then subtracts that positive amount.
TEST(AllocatePayItem, EmployeeCpfOfTheSummaryRowIsTakenAsItsAbsoluteValue) {
  WriterEnv w("ACME",
              "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('C', 'NET', 'CPFEMPEE');\n"
              "INSERT INTO GLTYPE (ALLOW_DED_CODE, USE_COSTCENTRE, GLCODE, BREAKITEM) "
              "VALUES ('CPFEMPEE', '', '2100', '');\n");
  EXPECT_TRUE(AllocateFromSummary(w, "C", "NET", "CPFEMPEE", "-600.25"));
  // The stored -600.25 becomes 600.25 and is then subtracted, so the credit line ends negative
  // again.
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLCODE,AMOUNT"), "C|2100|-600.2500");
}

TEST(AllocatePayItem, AllowCtWithoutCostCentreRowStopsTheBuild) {
  WriterEnv w("ACME", "DELETE FROM COSTCTR;");
  w.env.state.AllowCt = "YES";
  w.data().wwTableGLdetail.FindKey({db::Value("D"), db::Value("SAL"), db::Value("BASIC")});
  try {
    w.data().AllocatePayItem();
    // FAIL records the failure and returns from the test, so the catch below sees only what the
    // method throws.
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "E1 Unable to locate Costctr Allocation!");
  }
}

// The report's line takes the posting in cents, as every journal line does.
TEST(EmployerCPFItemLine, PostsAbsoluteRoundedAmountOnTheTemplateAccountAndToTheReport) {
  WriterEnv w(
      "ACME",
      "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\") VALUES ('BONUS', '2012', 'Year-end bonus');\n"
      "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('D', 'ALW', 'BONUS');\n"
      "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\", SEQNO) VALUES ('D', 'BON', 'x', 5);\n"
      "UPDATE GLLINE SET SEQNO = 5 WHERE LINE = 'ALW';\n"
      "UPDATE CODE SET MAPCODE = '004299' WHERE CATEGORY = 'SEC' AND CODE = 'S1';\n");
  std::string description = "before";
  // The X part of the account is filled from the first four characters of the section's MAPCODE:
  // 004299 turns 2100-XXXX into 2100-0042. The amount loses its sign and is rounded to cents, so
  // -12.345 becomes 12.35 in both tables.
  w.data().PostEmployerCPFItemLine("S1", "2100-XXXX", "BONUS", Money("-12.345"), "1", description);
  EXPECT_EQ(description, "EMPLOYER CPF - Year-end bonus");
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,GLLINE,GLDESC,AMOUNT"),
            "D||2100-0042|BONUS|EMPLOYER CPF - Year-end bonus|12.3500");
  EXPECT_EQ(w.Rows("CHAR1,COST_CENTRE,LINE,GLDESC,AMOUNT", "GLCOST2"),
            "1.Payroll - P&L|S1|5.1|EMPLOYER CPF - Year-end bonus|12.3500");
  std::string other = "kept";
  // When the item is not found the caller's text must stay as it was, and both failed lookups are
  // logged.
  w.data().PostEmployerCPFItemLine("S9", "2100-XXXX", "NOPE", Money("1"), "3", other);
  EXPECT_EQ(other, "kept");
  EXPECT_EQ(w.Log(), "ERROR 103. Unable to locate GLLINE NOPE|ERROR 100. Unable to locate GLLINE NOPE");
}

TEST(MatchesCPFItemKind, ByKindFundClassAndListing) {
  // The listing is in lower case while the calls below use BONUS, so the comparison must ignore
  // case.
  WriterEnv w("ACME", "INSERT INTO GLBONUCPFER (ALLW_DED_CODE) VALUES ('bonus');");
  auto& d = w.data();
  // VARCPFER counts as O without being listed and without a fund class. For the other items the
  // class decides: OW accepts any item of class A but only listed items of class O, and A accepts
  // only listed items of class A.
  EXPECT_TRUE(d.MatchesCPFItemKind("O", "VARCPFER", ""));
  EXPECT_TRUE(d.MatchesCPFItemKind("OW", "ANY", "A"));
  EXPECT_TRUE(d.MatchesCPFItemKind("OW", "BONUS", "O"));
  EXPECT_FALSE(d.MatchesCPFItemKind("OW", "OTHER", "O"));
  EXPECT_FALSE(d.MatchesCPFItemKind("OW", "BONUS", ""));
  EXPECT_TRUE(d.MatchesCPFItemKind("O", "BONUS", "O"));
  EXPECT_TRUE(d.MatchesCPFItemKind("A", "BONUS", "A"));
  EXPECT_FALSE(d.MatchesCPFItemKind("A", "OTHER", "A"));
  EXPECT_FALSE(d.MatchesCPFItemKind("A", "BONUS", "O"));
}

TEST(PayItemAmount, SumsTheEmployeesRowsOfThePeriodAndIsZeroWithoutRows) {
  WriterEnv w("ACME",
              "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
              "('E1','201210','M','VARAMT',100), ('E1','201210','E','VARAMT',20.5), "
              "('E1','201209','E','VARAMT',7), ('E2','201210','E','VARAMT',9);\n");
  // Both cycles of the period count, 100 + 20.50 = 120.50, while the 7 of the earlier period and
  // the 9 of E2 stay out.
  EXPECT_EQ(w.data().PayItemAmount("VARAMT"), Money("120.50"));
  EXPECT_EQ(w.data().PayItemAmount("NONE"), Currency());
}

}  // namespace
