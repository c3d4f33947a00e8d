// The P_HIST3 passes: the occupation head-count matrix, the company/cost-centre amounts and the second
// journal built from them.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "glengine/build_test_env.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

// Flattens one user's P_HIST3 rows into a single string of six fields a row, with rows and fields
// both separated by '|'. A row without cost centre, employee and name therefore reads "A|C1||||9".
// The sort puts the '#01' totals ahead of the class letters.
std::string Matrix(WriterEnv& w, const char* user) {
  return enginetest::Column(w.connection(),
                            std::string("SELECT DEPT_CODE || '|' || CAT_CODE || '|' || CST_CODE || "
                                        "'|' || EMP_CODE || '|' || EMP_NAME || '|' || "
                                        "printf('%.0f', COL_VAL1) AS V FROM P_HIST3 WHERE USERID = '") +
                                user + "' ORDER BY DEPT_CODE, CAT_CODE, CST_CODE, EMP_CODE");
}

// The employee summary the pass walks: (code, gross wage, occupation) rows.
void Summary(WriterEnv& w, const std::string& values) {
  // The query is closed before its text changes and left open afterwards, because the pass reads
  // this result set rather than running a query of its own. SQLite names the fields of a bare
  // VALUES list column1, column2 and so on, hence the aliases.
  auto& q = w.data().wwQueryHTRX;
  q.Close();
  q.SetSql("SELECT column1 AS EMPCODE, column2 AS GROSS_WAGE, column3 AS OCCUPATION_CODE FROM (VALUES " +
           values + ")");
  q.Open();
}

// N3CLAIM holds the class an occupation counts under: ENG and TEC share A, CLK is B, and NOC is
// blank so that it can provoke the error. K6 has a cost centre only in the month before the run's
// period. K2 and K3 have no EMPLOYEE row, which leaves their names empty in the marker rows.
const char* const kOccupationRows =
    "INSERT INTO CODE (CATEGORY, CODE, N3CLAIM) VALUES ('OCU', 'ENG', 'A'), ('OCU', 'TEC', 'A'), "
    "('OCU', 'CLK', 'B'), ('OCU', 'NOC', '');\n"
    "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE) VALUES ('K1', '201210', 'C1'), ('K2', '201210', "
    "'C1'), "
    "('K3', '201210', 'C1'), ('K4', '201210', 'C2'), ('K5', '201210', 'C2'), ('K6', '201209', 'C2');\n"
    "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES ('K1', 'Ann'), ('K4', 'Dan');\n"
    // Another user's rows stay; the marker rows of any earlier run go.
    "INSERT INTO P_HIST3 (USERID, DEPT_CODE, CAT_CODE, COL_VAL1) VALUES ('USERB', 'A', 'C1', 9), "
    "('USERA', 'OLD', 'C1', 9), ('@', 'OLD', 'X', 0);\n";

TEST(BuildOccupationMatrix, CountsPaidEmployeesByClassAndCostCentre) {
  WriterEnv w("KESTOL", kOccupationRows);
  // K5 has no gross wage and is not counted.
  Summary(w, "('K1', 100, 'ENG'), ('K2', 50, 'TEC'), ('K3', 1, 'ENG'), ('K4', 20, 'CLK'), ('K5', 0, 'NOC')");
  w.data().BuildOccupationMatrix();
  // K1, K2 and K3 fall in class A at C1, and K4 in class B at C2. '#01' in the first field totals
  // a cost centre over the classes (C1 3, C2 1); in the second it totals a class over the cost
  // centres (A 3, B 1). The user's own 'OLD' row has been removed.
  EXPECT_EQ(Matrix(w, "USERA"), "#01|C1||||3|#01|C2||||1|A|#01||||3|A|C1||||3|B|#01||||1|B|C2||||1");
  // The '@' rows list each counted employee once with class, occupation and cost centre, and a
  // value of 0. K5 is missing here too.
  EXPECT_EQ(Matrix(w, "@"), "A|ENG|C1|K1|Ann|0|A|ENG|C1|K3||0|A|TEC|C1|K2||0|B|CLK|C2|K4|Dan|0");
  EXPECT_EQ(Matrix(w, "USERB"), "A|C1||||9");
}

// Two failures are covered: no cost centre in the period, and no class for the occupation. A blank
// N3CLAIM (NOC) and an occupation without a CODE row (XXX) end in the same message.
TEST(BuildOccupationMatrix, StopsAtAnEmployeeItCannotPlaceKeepingTheRowsWritten) {
  struct Case {
    const char* summary;
    const char* message;
  };
  for (const Case& c :
       {Case{"('K1', 100, 'ENG'), ('K6', 5, 'ENG')", "Employee# K6 Unable to locate cost centre! "},
        Case{"('K1', 100, 'ENG'), ('K5', 5, 'NOC')", "OCCUPATION : NOC Invalid blank Classification code!"},
        Case{"('K1', 100, 'ENG'), ('K4', 5, 'XXX')",
             "OCCUPATION : XXX Invalid blank Classification code!"}}) {
    // Each case gets a fresh environment, since the pass leaves rows behind when it throws.
    WriterEnv w("KESTOL", kOccupationRows);
    Summary(w, c.summary);
    try {
      w.data().BuildOccupationMatrix();
      // ADD_FAILURE records the miss without leaving the test, so the row check below and the
      // remaining cases still run.
      ADD_FAILURE() << "no error for " << c.summary;
    } catch (const glengine::BuildError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    // K1 comes first and is already written when the second employee fails, and that row is not
    // rolled back. The old 'OLD' marker is gone, so clearing happens before the walk.
    EXPECT_EQ(Matrix(w, "@"), "A|ENG|C1|K1|Ann|0") << c.summary;
  }
}

TEST(AddHist3Amount, AddsPerCompanyDepartmentAndCostCentre) {
  WriterEnv w("TORVELI",
              "INSERT INTO P_HIST3 (USERID, DEPT_CODE, CAT_CODE, CST_CODE, COL_VAL1) VALUES "
              "('USERB', '0SG', 'NONE', 'C1', 9);\n");
  auto& d = w.data();
  // The department key is always three characters here: "SG" is padded to "0SG", "SGP01" is cut to
  // "SGP" and "7" becomes "007". The two SG calls for C1 meet on one key and add up to 10.50.
  d.AddHist3Amount("C1", "SG", Currency::FromUnits(10));
  d.AddHist3Amount("C1", "SGP01", Currency::FromUnits(20));
  d.AddHist3Amount("C1", "SG", Currency::FromDouble(0.5));
  d.AddHist3Amount("C2", "7", Currency::FromUnits(3));
  EXPECT_EQ(enginetest::Column(
                w.connection(),
                "SELECT DEPT_CODE || '|' || CAT_CODE || '|' || CST_CODE || '|' || printf('%.2f', COL_VAL1) "
                "AS V FROM P_HIST3 WHERE USERID = 'USERA' ORDER BY DEPT_CODE, CST_CODE"),
            "007|NONE|C2|3.00|0SG|NONE|C1|10.50|SGP|NONE|C1|20.00");
  // USERB's row has the same department and cost centre as the SG amounts, so it would change if
  // the user were not part of the key.
  EXPECT_EQ(enginetest::Column(w.connection(),
                               "SELECT printf('%.2f', COL_VAL1) AS V FROM P_HIST3 WHERE USERID = 'USERB'"),
            "9.00");
}

// LINE is the group number. Group 1 takes the total from its first template, so 'Ignored' never
// appears. Groups 2 and 3 post a department's amounts, and a blank COST_CENTRE is filled from the
// matrix row. Groups 4 and 5 work from SOURCE_DEPT: 4 posts that department's sum, 5 the amounts
// of the other departments. 'NIL' matches no amount and gives no line.
const char* const kTemplates =
    "INSERT INTO GLHEADER2 (\"LINE\", DEBIT_CREDIT, GLCODE, COST_CENTRE, DEPT, SOURCE_DEPT, HEADER, "
    "ITEMTEXT, "
    "POSTING_KEY, PROFIT_CENTER) VALUES "
    "('1', 'C', '2100', 'HQ', 'ALL', '', 'Hd1', 'Total CPF', '50', ''), "
    "('1', 'C', '2199', 'XX', 'XX', '', 'Hd9', 'Ignored', '50', ''), "
    "('2', 'D', '6100', '', '0SG', '', 'Hd2', 'SG CPF', '40', ''), "
    "('3', 'D', '6200', 'CC3', 'SGP', '', 'Hd3', 'SGP CPF', '40', ''), "
    "('3', 'D', '6201', 'CC4', 'NIL', '', 'Hd3', 'Nothing', '40', ''), "
    "('4', 'C', '7100', 'CC5', 'D4', '0SG', 'Hd4', 'Recharge', '50', 'PC4'), "
    "('5', 'D', '7200', '', '', '0SG', 'Hd5', 'Others', '40', 'PC5');\n";

// Sorting by rowid keeps the order in which the lines were inserted, so the expected strings also
// check the sequence of the groups.
std::string SecondJournal(WriterEnv& w, const char* user = "USERA") {
  return enginetest::Column(
      w.connection(),
      std::string(
          "SELECT DEBIT_CREDIT || '|' || GLCODE || '|' || POSTINGKEY || '|' || ASSIGNMENT || '|' || "
          "ITEMTEXT || '|' || CHAR1 || '|' || CHAR2 || '|' || COST_CENTRE || '|' || DEPARTMENT || '|' || "
          "printf('%.2f', AMOUNT) AS V FROM GLCOST2 WHERE USERID = '") +
          user + "' ORDER BY rowid");
}

// The empty-string defaults matter to the query above: in SQL a NULL operand would turn the whole
// concatenated row into NULL. The columns have to be added before any rows are inserted.
const char* const kOptionalColumns =
    "ALTER TABLE GLCOST2 ADD COLUMN POSTINGKEY CHAR(4) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST2 ADD COLUMN ITEMTEXT CHAR(50) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST2 ADD COLUMN ASSIGNMENT CHAR(30) NOT NULL DEFAULT '';\n";

// A TORVELI run of the given month with the GLCOST2 columns of the second journal and the rows.
std::unique_ptr<WriterEnv> SecondJournalEnv(int year, int month, const std::string& rows) {
  // The ALTER statements go first in the script so that the caller's rows meet the complete table.
  // Year and month are set afterwards and supply the suffix of the item text, such as "JAN 13".
  auto w = std::make_unique<WriterEnv>("TORVELI", kOptionalColumns + rows);
  w->data().DataModule.CallerParams.Year = year;
  w->data().DataModule.CallerParams.Month = month;
  return w;
}

TEST(BuildSecondJournal, LaysTheUsersMatrixOutByTheTemplateGroups) {
  auto env =
      SecondJournalEnv(2013, 1,
                       std::string(kTemplates) +
                           "INSERT INTO GLCOST2 (USERID, GLCODE, AMOUNT) VALUES ('USERB', 'B', 1), "
                           "('USERA', 'OLD', 1);\n"
                           "INSERT INTO P_HIST3 (USERID, DEPT_CODE, CAT_CODE, CST_CODE, COL_VAL1) VALUES "
                           "('USERB', '0SG', 'NONE', 'C1', 1000);\n");
  WriterEnv& w = *env;
  auto& d = w.data();
  d.AddHist3Amount("C1", "SG", Currency::FromUnits(10));
  // A zero amount still creates a matrix row, and that row still gets its own 0.00 line in group
  // 2.
  d.AddHist3Amount("C2", "SG", Currency::FromUnits(0));
  d.AddHist3Amount("C1", "SGP01", Currency::FromUnits(20));
  // The second pass must give the same lines as the first, which shows that the user's earlier
  // journal rows are replaced and the matrix is left intact.
  for (int run = 0; run < 2; ++run) {
    d.BuildSecondJournal();
    // The total of 30.00 is 10 + 0 + 20, without USERB's 1000. The recharge of 10.00 is the sum of
    // 0SG, and group 5 posts the 20.00 of SGP. The eighth-from-last style field CHAR2 carries the
    // template's PROFIT_CENTER when there is one (PC4, PC5) and the GL code otherwise.
    EXPECT_EQ(SecondJournal(w),
              "C|2100|50|Hd1|Total CPF - JAN 13|00000000|2100|HQ|ALL|30.00|"
              "D|6100|40|Hd2|SG CPF - JAN 13|00000000|6100|C1|0SG|10.00|"
              "D|6100|40|Hd2|SG CPF - JAN 13|00000000|6100|C2|0SG|0.00|"
              "D|6200|40|Hd3|SGP CPF - JAN 13|00000000|6200|CC3|SGP|20.00|"
              "C|7100|50|Hd4|Recharge - JAN 13|00000000|PC4|CC5|D4|10.00|"
              "D|7200|40|Hd5|Others - JAN 13|00000000|PC5|C1|SGP|20.00");
  }
  EXPECT_EQ(SecondJournal(w, "USERB"), "|B||||||||1.00");
}

TEST(BuildSecondJournal, AmountsOnlyInTheSourceDepartmentGiveTheRechargeAlone) {
  auto env = SecondJournalEnv(
      2026, 12,
      "INSERT INTO GLHEADER2 (\"LINE\", DEBIT_CREDIT, GLCODE, COST_CENTRE, DEPT, SOURCE_DEPT, "
      "PROFIT_CENTER) VALUES ('4', 'C', '7100', 'CC5', 'D4', '0SG', ''), "
      "('5', 'D', '7200', '', '', '0SG', 'PC5');\n");
  WriterEnv& w = *env;
  auto& d = w.data();
  d.AddHist3Amount("C1", "SG", Currency::FromUnits(10));
  // All 10.00 sits in 0SG, so group 5 finds no other department and writes nothing. The group 4
  // template has a blank profit centre, which is why 7100 appears twice in its line.
  d.BuildSecondJournal();
  // Group 1 without a template still writes its total, with empty account fields.
  EXPECT_EQ(SecondJournal(w),
            "|||| - DEC 26|00000000||||10.00|"
            "C|7100||| - DEC 26|00000000|7100|CC5|D4|10.00");
}

}  // namespace

namespace {

// A KESTOL run end to end: the matrix and the marker rows are published once, a rerun replaces them, and
// another user's rows stay.
TEST(KestolBuild, OccupationMatrixIsPublishedOnce) {
  // Gross wage is copied from BASIC because only employees with a gross wage are counted. One
  // occupation of class A covers everybody, so the head counts differ by cost centre alone.
  enginetest::GeneralBuild b(
      std::string(enginetest::kMapUniform) +
          "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('KESTOL', 'ID', 'KESTOL');\n"
          "UPDATE EMPLOYEE SET OCCUPATION_CODE = 'ENG';\n"
          "UPDATE P_HTRX SET GROSS_WAGE = BASIC;\n"
          "INSERT INTO CODE (CATEGORY, CODE, N3CLAIM) VALUES ('OCU', 'ENG', 'A');\n"
          "INSERT INTO P_HIST3 (USERID, DEPT_CODE, CAT_CODE, COL_VAL1) VALUES "
          "('USERB', 'A', 'CC1', 9), ('@', 'OLD', 'X', 0);\n",
      "KESTOL");
  const auto rows = [&](const char* user) {
    return b.Q(
        std::string("SELECT DEPT_CODE || '|' || CAT_CODE || '|' || CST_CODE || '|' || EMP_CODE || '|' || "
                    "printf('%.0f', COL_VAL1) AS V FROM P_HIST3 WHERE USERID = '") +
        user + "' ORDER BY DEPT_CODE, CAT_CODE, CST_CODE, EMP_CODE");
  };
  for (int run = 0; run < 2; ++run) {
    const auto status = b.Run();
    EXPECT_NE(status.Outcome, glengine::TDataGL1::BuildOutcome::kFailed) << status.Message;
    // E1 and E2 are at CC1 and E3 at CC2, giving 2, 1 and a class total of 3. If a rerun added to
    // the old rows instead of replacing them, the second pass would show doubled counts.
    EXPECT_EQ(rows("USERA"), "#01|CC1|||2|#01|CC2|||1|A|#01|||3|A|CC1|||2|A|CC2|||1") << run;
    EXPECT_EQ(rows("@"), "A|ENG|CC1|E1|0|A|ENG|CC1|E2|0|A|ENG|CC2|E3|0") << run;
  }
  EXPECT_EQ(rows("USERB"), "A|CC1|||9");
}

}  // namespace
