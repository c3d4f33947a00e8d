// The claim tally check of a trial run: approved employer claim amounts against the pay items.
#include <string>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;

// E1 (the run user's employee) has 45.00 of MEDCLM and 40.00 of TRAVEL in the October end-month run.
const char* const kPayItems =
    "INSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT) VALUES ('E1', 'USERA', 'DEP1');\n"
    "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
    "('E1', '201210', 'E', 'MEDCLM', 25), ('E1', '201210', 'E', 'MEDCLM', 20), "
    "('E1', '201210', 'E', 'TRAVEL', 40);\n";
// Without this row the tally logs nothing: ClaimsModeOff repeats the 50.00 claim of
// ClaimAboveThePayItem and expects an empty log.
const char* const kClaimsMode =
    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'MEDICAL', 'YES');\n";

struct TallyCase {
  // Becomes the suffix of the gtest name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const char* claims;  // (EMPCODE, ALLW_DED_CODE, EMPLOYER_AMOUNT, CLAIM_APPROVED, PERIOD_TO_TRANSFER)
  // Complete SQL statements or an empty string, since another INSERT is appended straight after
  // it.
  const char* params;
  const char* log;
};

class ClaimTally : public ::testing::TestWithParam<TallyCase> {};

TEST_P(ClaimTally, LogsEachEmployeeAndCodeWhoseClaimsDifferFromThePayItem) {
  const TallyCase& c = GetParam();
  // SQLite names the columns of a bare VALUES list column1 to column5, so a case can give one or
  // more claim tuples, and each gets the cycle 'E' of the pay items.
  WriterEnv w("ACME",
              std::string(kPayItems) + c.params +
                  "INSERT INTO MEDICAL (EMPCODE, ALLW_DED_CODE, EMPLOYER_AMOUNT, CLAIM_APPROVED, "
                  "PERIOD_TO_TRANSFER, CYCLE) SELECT column1, column2, column3, column4, column5, 'E' "
                  "FROM (VALUES " +
                  c.claims + ");\n");
  auto& d = w.data();
  d.ReadRunFlags();
  d.CheckClaimTally();
  // The whole log is compared, so each case also shows that TRAVEL, paid 40.00 with no claim, goes
  // unreported.
  EXPECT_EQ(w.Log(), c.log);
}

constexpr const char* kDiffers = "Employee# E1 Code# MEDCLM Employer Amount is not tally with Modified pay!";

// MEDCLM is paid 25 + 20 = 45.00. The claims of 20 and 25 match it only as a sum, and the extra 5
// that is unapproved or of 201209 would make 50 and log a difference if it counted. Claims with no
// matching pay item, E2's or DENTAL, log nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ClaimTally,
    ::testing::Values(
        TallyCase{"ClaimAboveThePayItem", "('E1', 'MEDCLM', 50, 1, '201210')", kClaimsMode, kDiffers},
        TallyCase{"EqualAmounts", "('E1', 'MEDCLM', 45, 1, '201210')", kClaimsMode, ""},
        TallyCase{"ClaimsSummedPerCode",
                  "('E1', 'MEDCLM', 20, 1, '201210'), ('E1', 'MEDCLM', 25, 1, '201210')", kClaimsMode, ""},
        TallyCase{"UnapprovedClaimsLeftOut",
                  "('E1', 'MEDCLM', 45, 1, '201210'), ('E1', 'MEDCLM', 5, 0, '201210')", kClaimsMode, ""},
        TallyCase{"ClaimOfAnotherPeriodLeftOut",
                  "('E1', 'MEDCLM', 45, 1, '201210'), ('E1', 'MEDCLM', 5, 1, '201209')", kClaimsMode, ""},
        TallyCase{"ClaimOfAnotherEmployee", "('E2', 'MEDCLM', 50, 1, '201210')", kClaimsMode, ""},
        TallyCase{"ClaimOfAnotherCode", "('E1', 'DENTAL', 50, 1, '201210')", kClaimsMode, ""},
        TallyCase{"ClaimsModeOff", "('E1', 'MEDCLM', 50, 1, '201210')", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
