// The one-off conversions: overseas bank details from a workbook sheet, internal orders and GL control
// flags from the work tables; databases without the columns they write are refused before any write.
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "utilities_test_util.h"

namespace {

using utiltest::UtilitiesEnv;

// E2's two bank rows differ in percent and account: the one inserted second (40 percent, account
// 100) is the one expected to change, so insertion order does not decide. Bank 9999 already exists
// with the name KEPT, which shows whether the conversion overwrites it.
constexpr const char* kBankRows = R"(
INSERT INTO EMPLOYEE (EMP_NO, BANK_AC_NO, BANK_ID, BANK_BRANCH_CODE) VALUES
  ('E1', '111', '7171', '001'), ('E2', '222', '7171', '001');
INSERT INTO EMP_BNK (EMP_CODE, BANK_ID, BANK_AC_NO, CYCLE, PERCENT, BENEFICIARY) VALUES
  ('E2', '7171', '900', 'E', 60, 'OLD'), ('E2', '7171', '100', 'E', 40, 'FIRST');
INSERT INTO PAY_BANK (BANK_ID, BANK_BRANCH, BANK_NAME) VALUES ('9999', '', 'KEPT');
INSERT INTO OUTDSK_D (CODE, FIELDTYPE, "VALUE", FORMULA_CODE) VALUES ('CITIGDF', 'D41', 'OLD', 'F0');
)";

// Bank lines from row 3 on the second sheet: E1 without a bank row, E2 with two, E9 no employee.
constexpr const char* kBankSheets =
    "[[['wrong sheet']],"
    " [['title'], ['EMP'],"
    "  ['E1', 'b', 'jane tan', 'ac1', 'hsbc hk', '1 queen rd', 'salary', 'h', 'swft1', 'inter', 'hk'],"
    "  ['E9', '', 'nobody', 'ac9'],"
    "  ['E2', '', 'lee', 'ac2', 'boc', 'addr', 'pay', '', 'swft2', 'inter2', 'cn'],"
    "  [None, '', 'after the end', 'ac0']]]";

// Follows one workbook through the four tables the command touches, from the message down to the
// formula row.
TEST(BankConversion, EmployeesGetTheTransferBankAndTheirFirstBankRowTheDetails) {
  UtilitiesEnv env(kBankRows);
  // The command refuses to run without this column, so it is added before the click.
  env.AddOptionalColumn("EMP_BNK", "INTER_BANK_ROUTE_MTD");
  env.form->Edit1->setText(QString::fromStdString(env.Workbook("banks.xls", kBankSheets).string()));
  // Sheets are counted from 0, so 1 is the second sheet; the first holds only a decoy cell.
  env.form->Edit3->setText("1");
  env.form->Button2->click();
  // E1 and E2 are counted. E9 is no employee, and the line after the one with an empty first cell
  // is not reached.
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{"PROCESSED COUNT : 2"});
  // Accounts arrive in upper case (ac1 becomes AC1), the bank becomes 9999 and the old branch 001
  // is cleared.
  EXPECT_EQ(env.Rows("SELECT EMP_NO, BANK_AC_NO, BANK_ID, BANK_BRANCH_CODE FROM EMPLOYEE ORDER BY EMP_NO"),
            "E1|AC1|9999|;E2|AC2|9999|");
  // E1 had no row and gets a new one at 100 percent with its own number as BANK_CODE. E2's 40
  // percent row takes the sheet's details but keeps its percent and blank BANK_CODE, and its 60
  // percent row stays as it was.
  EXPECT_EQ(
      env.Rows("SELECT EMP_CODE, BANK_CODE, PERCENT, BANK_ID, BANK_AC_NO, BENEFICIARY, DESCR1, "
               "RECEIVER_BANK_NAME, B_BANK_ADDR1, INTER_BANK_SWIFTCODE, INTER_BANK_NAME, INTER_BANK_CTRY "
               "FROM EMP_BNK ORDER BY EMP_CODE, PERCENT"),
      "E1|E1|100|9999|AC1|JANE TAN|SALARY|HSBC HK|1 QUEEN RD|SWFT1|INTER|HK;"
      "E2||40|9999|AC2|LEE|PAY|BOC|ADDR|SWFT2|INTER2|CN;"
      "E2||60|7171|900|OLD||||||");
  // Still one row with its old name: an existing bank is neither doubled nor renamed.
  EXPECT_EQ(env.Rows("SELECT BANK_ID, BANK_BRANCH, BANK_NAME FROM PAY_BANK"), "9999||KEPT");
  EXPECT_EQ(env.Rows("SELECT \"VALUE\", FORMULA_CODE FROM OUTDSK_D"), "IS|FX1");
}

// Covers a match and the ways to miss one: E2 has an order but no EMPMISC row, E3 has a row but no
// order, and A9 is no employee's alias.
TEST(GlConversion, InternalOrdersAndControlFlagsAreCopied) {
  UtilitiesEnv env(R"(
INSERT INTO EMPLOYEE (EMP_NO, EMP_ALIAS) VALUES ('E1', 'A1'), ('E2', 'A2'), ('E3', 'A3');
INSERT INTO EMPMISC (EMP_NO, CHAR10) VALUES ('E1', ''), ('E3', 'KEEP');
INSERT INTO INTERNAL_ORDER (EMPCODE, INTERNAL_O) VALUES ('A1', 'IO-1'), ('A2', 'IO-2'), ('A9', 'IO-9');
INSERT INTO BREAK (CODE) VALUES ('BON'), ('NONE');
INSERT INTO GLBODY (DEBIT_CREDIT, "LINE", ALLOW_DED_CODE) VALUES ('D', '10', 'BON'), ('C', '20', 'BON'),
  ('D', '30', 'ALW');
INSERT INTO GLLINE (DEBIT_CREDIT, "LINE") VALUES ('D', '10'), ('C', '20'), ('D', '30');
)");
  env.AddOptionalColumn("GLLINE", "CONTROL");
  env.form->Button3->click();
  EXPECT_TRUE(env.messages.Texts().empty());
  // E1's blank CHAR10 takes IO-1, found through alias A1; E3 keeps its value and no row is made
  // for E2.
  EXPECT_EQ(env.Rows("SELECT EMP_NO, CHAR10 FROM EMPMISC ORDER BY EMP_NO"), "E1|IO-1;E3|KEEP");
  // Only an order that reached an EMPMISC row is marked T, so A2 stays unmarked although its
  // employee exists.
  EXPECT_EQ(env.Rows("SELECT EMPCODE, UPDATED FROM INTERNAL_ORDER ORDER BY EMPCODE"), "A1|T;A2|;A9|");
  EXPECT_EQ(env.Rows("SELECT DEBIT_CREDIT, \"LINE\", CONTROL FROM GLLINE ORDER BY \"LINE\""),
            "D|10|Y;C|20|Y;D|30|");
  EXPECT_EQ(env.Rows("SELECT CODE, UPDATED FROM BREAK ORDER BY CODE"), "BON|T;NONE|");
}

// Nothing is written when a column the command writes is missing, the workbook cannot be read or the
// sheet is past the last; the error names the column or the file.
TEST(Conversions, BadDatabaseOrWorkbookStopsBeforeAnyWrite) {
  struct Case {
    const char* Name;
    bool Route;        // EMP_BNK.INTER_BANK_ROUTE_MTD added
    bool Control;      // GLLINE.CONTROL added
    const char* File;  // workbook name; "banks.xls" is written
    const char* Sheet;
    bool GlCommand;
    const char* Named;
  };
  const Case cases[] = {
      {"bank details without the route column", false, true, "banks.xls", "1", false, "INTER_BANK_ROUTE_MTD"},
      {"GL flags without the control column", true, false, "banks.xls", "1", true, "CONTROL"},
      {"a sheet past the last", true, true, "banks.xls", "2", false, "banks.xls"},
      {"a sheet that is no number", true, true, "banks.xls", "x", false, "banks.xls"},
      {"a missing workbook", true, true, "absent.xls", "1", false, "absent.xls"},
  };
  // One row sums up what both commands could change: the formula value, the account numbers, the
  // count of bank rows and the internal order.
  const std::string state =
      "SELECT (SELECT \"VALUE\" FROM OUTDSK_D), (SELECT group_concat(BANK_AC_NO) FROM EMPLOYEE), "
      "(SELECT count(*) FROM EMP_BNK), (SELECT CHAR10 FROM EMPMISC)";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A1 and its order would turn CHAR10 from OLD to IO-1 if the GL command wrote before its
    // column check.
    UtilitiesEnv env(std::string(kBankRows) +
                     "INSERT INTO INTERNAL_ORDER (EMPCODE, INTERNAL_O) VALUES ('A1', 'IO-1');"
                     "INSERT INTO EMPMISC (EMP_NO, CHAR10) VALUES ('E1', 'OLD');"
                     "UPDATE EMPLOYEE SET EMP_ALIAS = 'A1' WHERE EMP_NO = 'E1';");
    if (c.Route) env.AddOptionalColumn("EMP_BNK", "INTER_BANK_ROUTE_MTD");
    if (c.Control) env.AddOptionalColumn("GLLINE", "CONTROL");
    // Written in each case; the missing workbook case just names another file in the same folder.
    env.Workbook("banks.xls", kBankSheets);
    env.form->Edit1->setText(QString::fromStdString((env.dir / c.File).string()));
    env.form->Edit3->setText(c.Sheet);
    (c.GlCommand ? env.form->Button3 : env.form->Button2)->click();
    // Stops here on a different count, since the next line reads the first message.
    ASSERT_EQ(env.messages.Texts().size(), 1u);
    EXPECT_NE(env.messages.Texts()[0].find(c.Named), std::string::npos) << env.messages.Texts()[0];
    // The starting values: OLD, both accounts, E2's two bank rows and OLD again.
    EXPECT_EQ(env.Rows(state), "OLD|111,222|2|OLD");
  }
}

}  // namespace
