// The general build's check pass over the period's pay items: its two setup messages, the 'X' rows of
// unmapped items, and which runs stop on them and which go on without the items.
#include <string>

#include <gtest/gtest.h>

#include "glengine/build_test_env.h"

namespace {

using enginetest::GeneralBuild;
using enginetest::kMapUniform;
using glengine::TDataGL1;
using Outcome = TDataGL1::BuildOutcome;

const std::string kXRows =
    "SELECT GLCODE || '|' || EMPCODE || '|' || printf('%.2f', AMOUNT) AS V FROM GLCOST "
    "WHERE USERID = 'USERA' AND DEBIT_CREDIT = 'X' ORDER BY rowid";

// Every item mapped; each case bends one setup row of TPT (300 over the period, on debit line ALW).
TEST(CheckPass, SetupMessagesOfMappedItems) {
  struct Case {
    const char* name;
    std::string rows;
    const char* log;
  };
  const std::string on_credit_too =
      "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('C', 'FUND', 'TPT');\n";
  for (const Case& c : {
           Case{"LineMissingOnBothSides", "UPDATE GLBODY SET LINE = 'XYZ' WHERE ALLOW_DED_CODE = 'TPT';",
                "Error code : 3000. GLLine undefined : XYZ pay item : TPT"},
           // FUND is a credit line only: a line of either side will do.
           Case{"LineOfTheOtherSideOnly", "UPDATE GLBODY SET LINE = 'FUND' WHERE ALLOW_DED_CODE = 'TPT';",
                ""},
           Case{"PositiveItemOnACreditLine", on_credit_too,
                "Error code : 1000 Invalid Credit setup pay item : TPT amount is positive value."},
           Case{"AbsentItemOnACreditLine",
                on_credit_too + "UPDATE ALLOWNCE SET IS_ABSENT = 'X' WHERE ALLOW_CODE = 'TPT';", ""},
           Case{"ItemWithoutAllowanceRowOnACreditLine",
                on_credit_too + "DELETE FROM ALLOWNCE WHERE ALLOW_CODE = 'TPT';", ""},
           Case{"AllowanceRowOfAnotherYear",
                on_credit_too + "UPDATE ALLOWNCE SET \"YEAR\" = '2011' WHERE ALLOW_CODE = 'TPT';", ""},
           // CDAC stands on the credit line FUND with a negative amount.
           Case{"NegativeItemOnACreditLine", "", ""},
       }) {
    GeneralBuild b(kMapUniform + c.rows);
    const auto status = b.Run();
    // The messages never stop the run.
    EXPECT_EQ(status.Outcome, Outcome::kDone) << c.name << ": " << status.Message;
    EXPECT_EQ(b.env.state.UnmappedStop, 0) << c.name;
    EXPECT_EQ(b.Log(), c.log) << c.name;
  }
}

// UNIF is unmapped: E2's -80 and, here, E1's -20 too. A run that stops keeps one 'X' row per description
// and posts nothing else. A run that goes on drops the 'X' rows and posts the period without the item: the
// staff-loan account keeps LOAN's 100 and does not get UNIF's. A detail run and the GL-file companies post
// through GLFILE, which has no rows here: they complete with an empty journal and no 'X' rows left.
TEST(CheckPass, UnmappedItemsStopTheRunUnlessTheCompanyOrDetailFlagGoesOn) {
  const std::string e1_unif =
      "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES ('E1', '201210', 'E', "
      "'UNIF', -20);\n"
      "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('VASKO', 'ID', 'VASKO'), ('GRENO', 'ID', "
      "'GRENO'), "
      "('KALDORA', 'ID', 'KALDORA'), ('SLEM', 'ID', 'SLEM');\n";
  const std::string absent = "UPDATE ALLOWNCE SET IS_ABSENT = 'X' WHERE ALLOW_CODE = 'UNIF';\n";
  // Their payroll databases carry the pay item's currency.
  const std::string currency = "ALTER TABLE P_DTRXAW ADD COLUMN \"CURR_CODE\" CHAR(8) NOT NULL DEFAULT '';\n";
  const std::string detail =
      "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'DETAIL', 'YES'), ('VASKO', 'DETAIL', "
      "'YES');\n";
  struct Case {
    const char* name;
    const char* company;
    std::string rows;
    Outcome outcome;
    const char* x_rows;
    const char* loans;
    // What a failed run names: the step after the stop that is written later.
    const char* failure = "";
  };
  for (const Case& c : {
           Case{"TotalOverAllEmployees", "ACME", e1_unif, Outcome::kUnmappedStop, "Uniform|UNIF|-100.00", ""},
           Case{"ItemWithoutAllowanceRowFiledUnderItsCode", "ACME",
                e1_unif + "DELETE FROM ALLOWNCE WHERE ALLOW_CODE = 'UNIF';", Outcome::kUnmappedStop,
                "UNIF|UNIF|-100.00", ""},
           Case{"TwoItemsOfOneDescriptionShareTheRow", "ACME",
                e1_unif + "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\") VALUES ('UNIF2', '2012', "
                          "'Uniform');\n"
                          "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
                          "('E3', '201210', 'E', 'UNIF2', -5);",
                Outcome::kUnmappedStop, "Uniform|UNIF|-105.00", ""},
           Case{"AbsentItemIsPassedOver", "ACME", e1_unif + absent, Outcome::kDone, "", "100.00C"},
           Case{"AbsentItemCountsWithIncluder", "ACME",
                e1_unif + absent +
                    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'INCLUDER', 'YES');",
                Outcome::kUnmappedStop, "Uniform|UNIF|-100.00", ""},
           Case{"ItemOfBlankDescriptionIsPassedOver", "ACME",
                e1_unif + "UPDATE ALLOWNCE SET \"DESC\" = '' WHERE ALLOW_CODE = 'UNIF';", Outcome::kDone, "",
                "100.00C"},
           Case{"VaskoGoesOn", "VASKO", e1_unif, Outcome::kDone, "", "100.00C"},
           // A detail run turns the 'X' rows into pairs by GLFILE (none here) and deletes them.
           Case{"VaskoWithDetailFlagGoesOn", "VASKO", e1_unif + detail, Outcome::kDone, "", ""},
           Case{"DetailFlagGoesOn", "ACME", e1_unif + detail, Outcome::kDone, "", ""},
           // These post through the classified GL-file path; without GLFILE rows there are no pairs.
           Case{"GrenoGoesOn", "GRENO", e1_unif, Outcome::kDone, "", ""},
           Case{"KaldoraGoesOn", "KALDORA", e1_unif + currency, Outcome::kDone, "", ""},
           Case{"SlemGoesOn", "SLEM", e1_unif + currency, Outcome::kDone, "", ""},
       }) {
    GeneralBuild b(c.rows, c.company);
    const auto status = b.Run();
    EXPECT_EQ(status.Outcome, c.outcome) << c.name << ": " << status.Message;
    if (c.outcome == Outcome::kFailed) {
      EXPECT_NE(status.Message.find(c.failure), std::string::npos) << c.name << ": " << status.Message;
    }
    EXPECT_EQ(b.env.state.UnmappedStop, c.outcome == Outcome::kUnmappedStop ? 1 : 0) << c.name;
    EXPECT_EQ(b.Q(kXRows), c.x_rows) << c.name;
    EXPECT_EQ(b.Q("SELECT printf('%.2f', SUM(AMOUNT)) || DEBIT_CREDIT AS V FROM GLCOST "
                  "WHERE USERID = 'USERA' AND GLCODE = '1300'"),
              c.loans)
        << c.name;
  }
}

}  // namespace
