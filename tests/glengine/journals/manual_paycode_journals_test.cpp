// DRUMON's manual GL rows and LUP's pay-code rows, posted by the general build of general_build.sql.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glengine/build_test_env.h"

namespace {

using enginetest::GeneralBuild;
using enginetest::kMapUniform;
using Outcome = glengine::TDataGL1::BuildOutcome;

std::string CompanyRows(const std::string& company) {
  return std::string(kMapUniform) + "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('" + company +
         "', 'ID', '" + company + "');\n";
}

struct JournalCase {
  const char* Name;
  const char* Company;
  std::string Rows;
  // The query of the lines looked at (field V), and what it gives.
  const char* Lines;
  std::string Expected;
  std::string Log;
};

class SourceJournals : public ::testing::TestWithParam<JournalCase> {};

TEST_P(SourceJournals, PostTheirRows) {
  const JournalCase& c = GetParam();
  GeneralBuild b(CompanyRows(c.Company) + c.Rows, c.Company);
  const auto status = b.Run();
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  EXPECT_EQ(b.Q(c.Lines), c.Expected);
  EXPECT_EQ(b.Log(), c.Log);
}

constexpr const char* kDrumonColumns =
    "ALTER TABLE GLCOST ADD COLUMN \"COMPANY\" CHAR(8) NOT NULL DEFAULT '';\n";
// E1 (analysis text X10) and E3 (no EMPMISC row) have manual rows, each employee's in balance as the
// manual GL window checks it; a blank pair of accounts gives a credit line without account, a row with both
// accounts a debit and a credit line.
constexpr const char* kManualRows =
    "INSERT INTO EMPMISC (EMP_NO, CHAR10) VALUES ('E1', 'X10');\n"
    "INSERT INTO MANUAL_GL (EMP_NO, PAYCODE, D_GL_CODE, C_GL_CODE, AMOUNT) VALUES "
    "('E1', 'BASIC', '6100', '', 3000), ('E1', 'NET', '', '2100', 2990), ('E1', 'ODD', '', '', 10), "
    "('E3', 'BASIC', '6100', '2100', 1500), ('E3', 'BONUS', '6100', '', 700), ('E3', 'NET', ' ', '2110', "
    "700);\n";
constexpr const char* kManualLines =
    "SELECT DEBIT_CREDIT || '|' || GLCODE || '|' || PAYCODE || '|' || GLDESC || '|' || COMPANY || '|' || "
    "CHAR2 || "
    "'|' || HEADER || '|' || CST_DESC || '|' || printf('%.2f/%.2f/%.2f', AMOUNT, DEBIT, CREDIT) AS V FROM "
    "GLCOST "
    "WHERE USERID = 'USERA' AND EMPCODE IN ('E1', 'E3') ORDER BY EMPCODE, PAYCODE, DEBIT_CREDIT DESC";

// LUP: E1 posts from its pay-code rows only (its summary salary 3000 and net pay 2605 are not posted); E2
// and E3 have none and post through the standard path.
constexpr const char* kPayCodeSetup =
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('D', 'OT', 'Overtime');\n"
    "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('D', 'OT', 'OTAMT');\n"
    "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('NONE', 'D', '6150', 'OT');\n"
    "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('6150', 'Overtime', 'P');\n"
    "INSERT INTO EMPMISC (EMP_NO) VALUES ('E1');\n";
constexpr const char* kPayCodeLines =
    "SELECT GLCODE || ' ' || DEBIT_CREDIT || ' ' || COST_CENTRE || ' ' || GLLINE || ' ' || DESCR || ' ' || "
    "printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERA' ORDER BY GLCODE, DEBIT_CREDIT, "
    "COST_CENTRE";
std::string PayCodeRows(const std::string& rows) {
  return std::string(kPayCodeSetup) +
         "INSERT INTO RPTRX2 (EMPCODE, PERIOD, ALLW_DED_CODE, COST_CENTRE, AMOUNT) VALUES " + rows + ";\n";
}
// E2 and E3 by the standard path (their lines carry no line code): E2's 60/40 share and E3's salary, E2's
// loan, net pay, CPF and fund; none of E1's summary amounts.
std::string StandardLines(const std::string& cpf_payable, const std::string& fund_line,
                          const std::string& overtime_line) {
  return "1300 C    80.00|2100 C    1619.00|2110 C    1500.00|2200 C    " + cpf_payable + "|" + fund_line +
         "2220 C    23.00|6100 D CC1   1200.00|6100 D CC2   2300.00|6130 D CC1   60.00|6130 D CC2   40.00|" +
         overtime_line + "6200 D CC1   192.00|6200 D CC2   128.00|6210 D CC1   11.67|6210 D CC2   11.33";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SourceJournals,
    ::testing::Values(
        JournalCase{
            "DrumonManualRowsReplaceTheEmployeesPayroll", "DRUMON", std::string(kDrumonColumns) + kManualRows,
            kManualLines,
            "D|6100|BASIC|BASIC|SG01|X10|2012-10-01 00:00:00.0|2012-10-31 00:00:00.0|3000.00/3000.00/0.00|"
            "C|2100|NET|NET|SG01|X10|2012-10-01 00:00:00.0|2012-10-31 00:00:00.0|2990.00/0.00/2990.00|"
            "C||ODD||SG01|X10|2012-10-01 00:00:00.0|2012-10-31 00:00:00.0|10.00/0.00/10.00|"
            "D|6100|BASIC|BASIC|SG01||2012-10-01 00:00:00.0|2012-10-31 00:00:00.0|1500.00/1500.00/0.00|"
            "C|2100|BASIC|BASIC|SG01||2012-10-01 00:00:00.0|2012-10-31 00:00:00.0|1500.00/0.00/1500.00|"
            "D|6100|BONUS|BONUS|SG01||2012-10-01 00:00:00.0|2012-10-31 00:00:00.0|700.00/700.00/0.00|"
            "C|2110|NET|NET|SG01||2012-10-01 00:00:00.0|2012-10-31 00:00:00.0|700.00/0.00/700.00",
            // The blank pair of accounts leaves its amount on no account: a problem that holds the journal.
            "Employee# E1 credit amount 10.00 is posted on no GL account"},
        JournalCase{
            "DrumonManualRowsBalanceAsTheWindowCountsThem", "DRUMON",
            std::string(kDrumonColumns) + kManualRows,
            "SELECT EMPCODE || ' ' || printf('%.2f/%.2f', SUM(CASE DEBIT_CREDIT WHEN 'D' THEN AMOUNT END), "
            "SUM(CASE DEBIT_CREDIT WHEN 'C' THEN AMOUNT END)) AS V FROM GLCOST WHERE USERID = 'USERA' "
            "AND EMPCODE IN ('E1', 'E3') GROUP BY EMPCODE ORDER BY EMPCODE",
            "E1 3000.00/3000.00|E3 2200.00/2200.00",
            "Employee# E1 credit amount 10.00 is posted on no GL account"},
        JournalCase{
            "LupOvertimeCodesAddUpAndFundsPostPositive", "LUP",
            PayCodeRows("('E1', '201210', 'OT15', 'CC1', 50), ('E1', '201210', 'OT20', 'CC1', 30), "
                        "('E1', '201210', 'CDAC', 'CC1', -12), ('E1', '201109', 'OT15', 'CC1', 999)"),
            kPayCodeLines,
            // E1's fund line of 12.00 takes E2's 1.00 of the standard path.
            StandardLines("720.00", "2210 C  FUND Funds payable 13.00|", "6150 D CC1 OT Overtime 80.00|"),
            ""},
        JournalCase{"LupCodeWithoutMappingIsLoggedExceptHeadCountAndEmployeeCpf", "LUP",
                    PayCodeRows("('E1', '201210', 'ZZZ', 'CC1', 5), ('E1', '201210', 'HEADCOUNT', 'CC1', 1), "
                                "('E1', '201210', 'CPFEMPEE', 'CC1', -600)") +
                        "DELETE FROM GLBODY WHERE ALLOW_DED_CODE = 'CPFEMPEE';\n",
                    kPayCodeLines, StandardLines("320.00", "2210 C    1.00|", ""),
                    "ERROR 1200. Unable to locate PAYCODE : ZZZ"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// A trial run keys pay-code lines by employee and searches with the cost-centre row's department, which it
// does not write: as on the generic writer's lines, a profit-and-loss line is not found again.
TEST(PayCodeJournal, ATrialRunKeysLinesByEmployeeWithoutWritingTheDepartment) {
  GeneralBuild b(CompanyRows("LUP") +
                     PayCodeRows("('E1', '201210', 'OT15', 'CC1', 50), ('E1', '201210', 'OT20', 'CC1', 30)"),
                 "LUP");
  b.env.state.TrialCheck = true;
  const auto status = b.Run();
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  EXPECT_EQ(
      b.Q("SELECT GLCODE || '/' || EMPCODE || '/' || CHAR1 || '/' || CHAR2 || '/' || DEPARTMENT || '/' || "
          "printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERA' AND GLLINE = 'OT'"),
      "6150/E1/E1/TAN AH KOW//50.00|6150/E1/E1/TAN AH KOW//30.00");
}

}  // namespace
