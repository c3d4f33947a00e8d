// Claims posted by the general build end to end on general_build.sql: TOLMAR's week of claims with their
// GST per business type, and the claims mode of a trial run, whose lines each employee's check must see.
#include <string>

#include <gtest/gtest.h>

#include "glengine/build_test_env.h"
#include "glengine/core/data_module.h"

namespace {

using enginetest::GeneralBuild;
using enginetest::kMapUniform;
using Outcome = glengine::TDataGL1::BuildOutcome;

// The employees whose own lines do not balance, as the trial run's check lists them.
constexpr const char* kUnbalancedEmployees =
    "SELECT EMPCODE AS V FROM GLCOST WHERE USERID = 'USERA' GROUP BY EMPCODE "
    "HAVING printf('%.2f', SUM(DEBIT)) <> printf('%.2f', SUM(CREDIT)) ORDER BY EMPCODE";

// TOLMAR, week 1: E1's claim of 107.00 with 7.00 GST, paid with the week's pay; E1 and E2 on project P1, E3
// on P2; business type RET is the GST department R-100, WHS has no row of its own.
constexpr const char* kTolmarWeek =
    "ALTER TABLE P_HTRX ADD COLUMN \"TOLMAR_CYCLE\" CHAR(1) NOT NULL DEFAULT '';\n"
    "ALTER TABLE P_HTRX ADD COLUMN \"COSTCENTE\" CHAR(12) NOT NULL DEFAULT '';\n"
    "ALTER TABLE P_HTRX ADD COLUMN \"BUZ_TYPE_NEW\" CHAR(8) NOT NULL DEFAULT '';\n"
    "UPDATE P_HTRX SET TOLMAR_CYCLE = '1', COSTCENTE = 'P1', BUZ_TYPE_NEW = 'RET';\n"
    "UPDATE P_HTRX SET COSTCENTE = 'P2', BUZ_TYPE_NEW = 'WHS' WHERE EMPCODE = 'E3';\n"
    "UPDATE MEDICAL SET PAYPERIOD = '201210', PAYCYCLE = 'E';\n"
    "INSERT INTO INVOICE_TYPE_NEW (INVOICE_TYPE_NEW_ID, GL_CODE) VALUES ('RET', 'R-100');\n"
    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('TOLMAR', 'ID', 'TOLMAR'), "
    "('TOLMAR', 'MEDICAL', 'YES'), ('TOLMAR', 'GSTCODE', '1400');";

TEST(TolmarClaims, WeekOfClaimsPostsNetOnTheExpenseAndGstPerBusinessTypeAndBalances) {
  GeneralBuild b(std::string(kMapUniform) + kTolmarWeek, "TOLMAR");
  b.env.state.PeriodItem = 0;  // week 1
  const auto status = b.Run();
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  // The claim reaches the journal once: 100.00 on the medical account, 7.00 on the GST line, both in RET's
  // department (the claims mode after the loop does not post it again).
  EXPECT_EQ(b.Q("SELECT GLCODE || ' ' || DEPARTMENT || ' ' || PROJECT || ' ' || printf('%.2f', AMOUNT) AS V "
                "FROM GLCOST WHERE USERID = 'USERA' AND GLCODE IN ('1400', '6300') ORDER BY GLCODE"),
            "1400 R-100 P1 7.00|6300 R-100 P1 100.00");
  // Balanced; TOLMAR's step after the loop numbers the lines, so the SDF keeps its cents.
  EXPECT_EQ(b.Totals(), "7830.45/7830.45/0");
  EXPECT_EQ(b.Log(), "");
  // Every line numbered by its project.
  EXPECT_EQ(b.Q("SELECT PROJECT || ' ' || LINE || ' ' || COUNT(*) AS V FROM GLCOST WHERE USERID = 'USERA' "
                "GROUP BY PROJECT, LINE ORDER BY PROJECT"),
            "P1 1 11|P2 2 4");
}

// In a trial run the GST line is the claimant's, so E1's lines balance on their own.
TEST(TolmarClaims, ATrialRunPutsTheGstLineOnTheClaimant) {
  GeneralBuild b(std::string(kMapUniform) + kTolmarWeek, "TOLMAR");
  b.env.state.PeriodItem = 0;
  b.env.state.TrialCheck = true;
  const auto status = b.Run();
  ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
  EXPECT_EQ(b.Q("SELECT EMPCODE || ' ' || printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERA' AND "
                "GLCODE = '1400'"),
            "E1 7.00");
  EXPECT_EQ(b.Q(kUnbalancedEmployees), "");
}

// A trial run of the claims mode, with and without a GST account: every claim line carries its employee,
// so no employee is out of balance while the journal balances.
TEST(TrialClaims, EachClaimLineCarriesItsEmployee) {
  for (const bool gst_account : {true, false}) {
    GeneralBuild b(std::string(kMapUniform) +
                   "INSERT INTO MEDICAL (EMPCODE, ALLW_DED_CODE, COST_CENTRE, EMPLOYER_AMOUNT, GST_AMOUNT, "
                   "CLAIM_APPROVED, PERIOD_TO_TRANSFER, CYCLE) VALUES ('E2', 'MEDCLM', 'CC2', 53.5, 3.5, 1, "
                   "'201210', 'E');\n"
                   "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
                   "('E2', '201210', 'E', 'MEDCLM', 53.5);\n"
                   "UPDATE P_HTRX SET NETT_WAGE = NETT_WAGE + 53.5, BANKAMT = BANKAMT + 53.5 WHERE EMPCODE = "
                   "'E2';\n"
                   "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'MEDICAL', 'YES')" +
                   (gst_account ? ", ('ACME', 'GSTCODE', '1400');" : ";"));
    b.env.state.TrialCheck = true;
    const auto status = b.Run();
    ASSERT_EQ(status.Outcome, Outcome::kDone) << status.Message;
    EXPECT_EQ(b.Q(kUnbalancedEmployees), "") << gst_account;
    EXPECT_EQ(b.Q("SELECT DISTINCT EMPCODE AS V FROM GLCOST WHERE USERID = 'USERA' AND GLCODE IN ('1400', "
                  "'6300') ORDER BY EMPCODE"),
              "E1|E2")
        << gst_account;
  }
}

}  // namespace
