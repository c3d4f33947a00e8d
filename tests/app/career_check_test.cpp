// The launcher's salary-history check on a small history table.
#include "app/career_check.h"

#include <gtest/gtest.h>

#include "platform/db/fixture.h"
#include "support/test_paths.h"

namespace {

// Builds a database from the schema directory plus a few salary histories, runs CareerCheckLines
// on its connection and compares the whole result. Since the full list must match, an extra line
// for a consistent or unchecked employee fails the test just as a missing B2 does.
TEST(CareerCheck, ListsOnlyEmployeesWhoseLatestSalaryIsNotTheFirstPlusIncrements) {
  // The fractions in C3 are exact in binary floating point, so 2000.5 + 100.25 equals 2100.75 with
  // no rounding difference.
  auto fx = db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema", R"sql(
    INSERT INTO EMPLOYEE (EMP_NO) VALUES ('A1'), ('B2'), ('C3'), ('D4'), ('E5');
    -- A1: 1000, +100 -> 1100: consistent.
    INSERT INTO EMP_PROS (EMP_CODE, PAY_EFFECTIVE_DATE, NEW_SALARY, INCREMENT_AMT) VALUES
      ('A1', '2011-01-01', 1000, 0), ('A1', '2012-01-01', 1100, 100);
    -- B2: 1000, +100, but 1150 recorded: listed. Rows stored out of date order.
    INSERT INTO EMP_PROS (EMP_CODE, PAY_EFFECTIVE_DATE, NEW_SALARY, INCREMENT_AMT) VALUES
      ('B2', '2012-01-01', 1150, 100), ('B2', '2011-01-01', 1000, 0);
    -- C3: the first non-zero salary is the base, the zero row before it is passed over: consistent.
    INSERT INTO EMP_PROS (EMP_CODE, PAY_EFFECTIVE_DATE, NEW_SALARY, INCREMENT_AMT) VALUES
      ('C3', '2010-01-01', 0, 0), ('C3', '2011-01-01', 2000.5, 0), ('C3', '2012-01-01', 2100.75, 100.25);
    -- D4: only zero salaries: not checked. E5: no history: not checked.
    INSERT INTO EMP_PROS (EMP_CODE, PAY_EFFECTIVE_DATE, NEW_SALARY, INCREMENT_AMT) VALUES
      ('D4', '2011-01-01', 0, 50);
  )sql");
  EXPECT_EQ(app::CareerCheckLines(fx->connection()), std::vector<std::string>{"1 employee : B2"});
}

}  // namespace
