// The cost-centre split from the hours of the period's entry rows.
#include "batchentry/cost_split.h"

#include <gtest/gtest.h>

#include "entry_test_env.h"

namespace batchentry {
namespace {

using entrytest::EntryEnv;

// The empty default lets SQLite add a NOT NULL column, and gives '' to a row that names no cost
// centre. It has to stand ahead of the text from Entry, whose INSERT names the column.
constexpr const char* kCostCentreOnly =
    "ALTER TABLE OTSHIFTREST ADD COLUMN \"COST_CENTRE\" CHAR(8) NOT NULL DEFAULT '';";

// An entry row of E1 in 201109 (any user and pay run) with its cost centre, date and OT1/OT2 hours.
std::string Entry(const char* user, const char* cc, const char* date, double ot1, double ot2 = 0) {
  // The arguments go into the SQL unescaped, so none may hold a single quote.
  return std::string(
             "INSERT INTO OTSHIFTREST (USERID, PERIOD, CYCLE, EMP_NO, COST_CENTRE, \"DATE\", OT1, OT2) "
             "VALUES ('") +
         user + "', '201109', 'E', 'E1', '" + cc + "', '" + date + "', " + std::to_string(ot1) + ", " +
         std::to_string(ot2) + ");";
}

std::string Split(EntryEnv& env) {
  std::string out;
  // Each row ends in a blank, so the expected texts do too, and an employee without split rows
  // gives "". An empty cost centre sorts first.
  for (const std::string& row :
       env.Column("SELECT COST_CENTRE || '=' || printf('%.2f', PERCENT) FROM COSTCTR WHERE EMPCODE = 'E1' "
                  "AND PERIOD = '201109' ORDER BY COST_CENTRE"))
    out += row + " ";
  return out;
}

TEST(CostSplit, SharesFollowTheHoursOfAllUsersAndAddUpTo100) {
  struct Case {
    // Shown by SCOPED_TRACE when a case fails.
    const char* name;
    std::string rows;
    const char* split;
  };
  // With 10, 20 and 30 of 60 hours the shares are 16.666, 33.333 and 50, stored to two decimals.
  // Three equal shares of 33.33 make only 99.99, so the last cost centre carries 33.34. Hours of 0
  // have no ratio to divide by and expect the same equal shares.
  const Case cases[] = {
      {"one cost centre", Entry("U1", "A", "2011-09-01", 5), "A=100.00 "},
      {"10, 20, 30 hours",
       Entry("U1", "A", "2011-09-01", 4, 6) + Entry("U2", "B", "2011-09-02", 20) +
           Entry("U1", "C", "2011-09-03", 30),
       "A=16.67 B=33.33 C=50.00 "},
      {"1, 1, 1 hours",
       Entry("U1", "A", "2011-09-01", 1) + Entry("U1", "B", "2011-09-02", 1) +
           Entry("U1", "C", "2011-09-03", 1),
       "A=33.33 B=33.33 C=33.34 "},
      {"an empty cost centre is a group",
       Entry("U1", "", "2011-09-01", 1) + Entry("U1", "B", "2011-09-02", 3), "=25.00 B=75.00 "},
      {"hours adding up to 0 split equally",
       Entry("U1", "A", "2011-09-01", 0) + Entry("U1", "B", "2011-09-02", 0) +
           Entry("U1", "C", "2011-09-03", 0),
       "A=33.33 B=33.33 C=33.34 "},
      {"old rows of the period go",
       "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT) VALUES ('E1', '201109', 'OLD', 100);" +
           Entry("U1", "A", "2011-09-01", 2),
       "A=100.00 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A NORMAL column full of zeros must give the same split as a table without that column.
    for (bool normal : {false, true}) {
      SCOPED_TRACE(normal ? "NORMAL stored" : "no NORMAL");
      EntryEnv env(std::string(kCostCentreOnly) +
                   (normal ? "ALTER TABLE OTSHIFTREST ADD COLUMN \"NORMAL\" MONEY NOT NULL DEFAULT 0;" : "") +
                   c.rows);
      UpdateCostCentres(env.db->connection(), "201109");
      EXPECT_EQ(Split(env), c.split);
    }
  }
}

TEST(CostSplit, NormalHoursCountWhenStored) {
  // A has 1 + 2 = 3 hours and B has 1, so A gets 3 of 4, which is 75. The UPDATE must follow the
  // inserts, or it would find no row to change.
  EntryEnv env(std::string(kCostCentreOnly) +
               "ALTER TABLE OTSHIFTREST ADD COLUMN \"NORMAL\" MONEY NOT NULL DEFAULT 0;" +
               Entry("U1", "A", "2011-09-01", 1) + Entry("U1", "B", "2011-09-02", 1) +
               "UPDATE OTSHIFTREST SET NORMAL = 2 WHERE COST_CENTRE = 'A';");
  UpdateCostCentres(env.db->connection(), "201109");
  EXPECT_EQ(Split(env), "A=75.00 B=25.00 ");
}

TEST(CostSplit, TheLatestEntryMovesTheEmployeeAndTheLatestCareerRow) {
  // ID 9 belongs to the older date, so choosing by highest ID alone would change the wrong row.
  // The two rows of 2011-06-01 tie on date, and ID 3 wins.
  const std::string careers =
      "INSERT INTO EMP_PROS (EMP_CODE, PAY_EFFECTIVE_DATE, ID, COST_CENTRE) VALUES"
      " ('E1', '2011-01-01', 9, 'X'), ('E1', '2011-06-01', 2, 'X'), ('E1', '2011-06-01', 3, 'X');";
  // The later day is inserted first, so taking the last row inserted would give B instead of A.
  const std::string entries = Entry("U1", "A", "2011-09-20", 1) + Entry("U2", "B", "2011-09-05", 1);
  struct Case {
    const char* name;
    std::string rows;
    const char* employee_cc;
    const char* careers;
  };
  // The career texts are in order of date and then ID, so in "X X A " only the row with ID 3 has
  // moved.
  const Case cases[] = {
      {"with career rows, ties to the highest ID", careers + entries, "A", "X X A "},
      {"without career rows", entries, "A", ""},
      {"pay type beginning with S: nothing changes",
       careers + entries + "UPDATE EMPLOYEE SET PAY_TYPE = 'S' WHERE EMP_NO = 'E1';", "CC1", "X X X "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntryEnv env(kCostCentreOnly + c.rows);
    UpdateCostCentres(env.db->connection(), "201109");
    EXPECT_EQ(env.Value("SELECT COST_CENTRE_CODE FROM EMPLOYEE WHERE EMP_NO = 'E1'"), c.employee_cc);
    std::string career;
    for (const std::string& cc :
         env.Column("SELECT COST_CENTRE FROM EMP_PROS WHERE EMP_CODE = 'E1' ORDER BY PAY_EFFECTIVE_DATE, ID"))
      career += cc + " ";
    EXPECT_EQ(career, c.careers);
    // The std::string makes this compare text, not pointers. Where the employee stays at CC1, no
    // split may be written either.
    if (c.employee_cc == std::string("CC1")) {
      EXPECT_EQ(Split(env), "");
    }
  }
}

TEST(CostSplit, AFailureKeepsTheEmployeesOldSplit) {
  // The trigger refuses only the row of BAD, so the failure comes while the new split is being
  // written.
  EntryEnv env(
      std::string(kCostCentreOnly) +
      "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT) VALUES ('E1', '201109', 'OLD', 100);" +
      Entry("U1", "A", "2011-09-01", 1) + Entry("U1", "BAD", "2011-09-02", 1) +
      "CREATE TRIGGER refuse AFTER INSERT ON COSTCTR WHEN NEW.COST_CENTRE = 'BAD' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_THROW(UpdateCostCentres(env.db->connection(), "201109"), db::Error);
  // OLD is still there and A is not, so both the removal of the old rows and any new row were
  // undone.
  EXPECT_EQ(Split(env), "OLD=100.00 ");
  EXPECT_EQ(env.Value("SELECT COST_CENTRE_CODE FROM EMPLOYEE WHERE EMP_NO = 'E1'"), "CC1");
  // A transaction left open would draw later work on this connection into it.
  EXPECT_FALSE(env.db->connection().InTransaction());
}

}  // namespace
}  // namespace batchentry
