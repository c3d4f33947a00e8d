// The steps after the employee loop: the SDF rounding by GL line "SDF" (its two failure messages, VORT2's
// groups, PUVANE's report rows, the choice of step in a whole run), the project line numbers, and a second
// build of one module with and without claims.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glengine/build_test_env.h"
#include "glengine/core/data_module.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;

// Another user's SDF line of each side comes first in the table and is never touched.
const char* const kOtherUsersSdfLines =
    "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLLINE, GLCODE, AMOUNT) VALUES ('USERB', 'D', 'SDF', '6210', "
    "50), ('USERB', 'C', 'SDF', '2220', 50);\n";

struct SdfCase {
  const char* name;
  double sdf_total;
  // VALUES of the user's GLCOST lines (DEBIT_CREDIT, GLLINE, GLCODE, AMOUNT).
  const char* lines;
  const char* expected;
  std::vector<std::string> messages;
};

TEST(RoundSDFLines, TakesTheCentsOffTheFirstSdfLineOfEachSide) {
  const std::string fail100 = "ERROR :100 SDF Round Function fails!";
  const std::string fail101 = "ERROR :101 SDF Round Function fails!";
  for (const SdfCase& c : {
           SdfCase{"BothSides",
                   123.45,
                   "('D', 'SDF', '6210', 123.45), ('C', 'SDF', '2220', 123.45)",
                   "D|SDF|6210|123.0000|C|SDF|2220|123.0000",
                   {}},
           SdfCase{"WholeTotalChangesNothing",
                   123.00,
                   "('D', 'SDF', '6210', 123), ('C', 'SDF', '2220', 123)",
                   "D|SDF|6210|123.0000|C|SDF|2220|123.0000",
                   {}},
           // The whole-dollar part of -12.30 is -12: the cents taken off are -0.30.
           SdfCase{"NegativeTotalAddsTheCentsBack",
                   -12.30,
                   "('D', 'SDF', '6210', -12.30), ('C', 'SDF', '2220', 4)",
                   "D|SDF|6210|-12.0000|C|SDF|2220|4.3000",
                   {}},
           // Only the first line of a side with an amount, and only lines of GL line SDF.
           SdfCase{
               "FirstLineWithAnAmount",
               0.45,
               "('D', 'SAL', '6210', 10), ('D', 'SDF', '6210', 0), ('D', 'SDF', '6210', 1), ('D', 'SDF', "
               "'6211', 2), ('C', 'SDF', '2220', 3)",
               "D|SAL|6210|10.0000|D|SDF|6210|0.0000|D|SDF|6210|0.5500|D|SDF|6211|2.0000|C|SDF|2220|2.5500",
               {}},
           SdfCase{"OneSideOnly", 0.45, "('D', 'SDF', '6210', 1)", "D|SDF|6210|0.5500", {fail101}},
           SdfCase{"NoSide", 0.45, "('D', 'SAL', '6210', 1)", "D|SAL|6210|1.0000", {fail100}},
           SdfCase{"NoSideWithAWholeTotal", 7.00, "('D', 'SAL', '6210', 1)", "D|SAL|6210|1.0000", {}},
       }) {
    WriterEnv w("ACME");
    w.AddRows(std::string(kOtherUsersSdfLines) +
              "INSERT INTO GLCOST (DEBIT_CREDIT, GLLINE, GLCODE, AMOUNT) VALUES " + c.lines +
              ";\nUPDATE GLCOST SET USERID = 'USERA' WHERE USERID = '';\n");
    w.data().SdfTotal = sys::Currency::FromDouble(c.sdf_total);
    w.data().RoundSDFLines();
    EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLLINE,GLCODE,AMOUNT"), c.expected) << c.name;
    EXPECT_EQ(w.env.messages.Texts(), c.messages) << c.name;
    EXPECT_EQ(enginetest::Column(
                  w.connection(),
                  "SELECT printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERB' ORDER BY rowid"),
              "50.00|50.00")
        << c.name;
  }
}

// VORT2 rounds every group of side and CHAR2 on its own, in GLCOST and in GLCOST2, whatever the period's SDF.
TEST(RoundSDFLines, Vort2RoundsEachGroupOfSideAndChar2) {
  WriterEnv w("VORT2");
  const std::string lines =
      " (USERID, DEBIT_CREDIT, GLLINE, CHAR2, AMOUNT) VALUES ('USERB', 'D', 'SDF', 'A', 0.50), "
      "('USERA', 'D', 'SDF', 'A', 10.25), ('USERA', 'D', 'SAL', 'A', 0.05), ('USERA', 'D', 'SDF', 'A', "
      "5.10), "
      "('USERA', 'D', 'SDF', 'B', 3), ('USERA', 'C', 'SDF', '', 1.45), ('USERA', 'C', 'SDF', 'A', -15.35);\n";
  w.AddRows("INSERT INTO GLCOST" + lines + "INSERT INTO GLCOST2" + lines);
  w.data().SdfTotal = sys::Currency::FromDouble(0.45);
  w.data().RoundSDFLines();
  const char* const rounded =
      "D|SDF|A|9.9000|D|SAL|A|0.0500|D|SDF|A|5.1000|D|SDF|B|3.0000|C|SDF||1.4500|C|SDF|A|-15.0000";
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLLINE,CHAR2,AMOUNT"), rounded);
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLLINE,CHAR2,AMOUNT", "GLCOST2"), rounded);
  EXPECT_EQ(w.env.messages.Texts(), std::vector<std::string>{});
}

// PUVANE's cost-centre report: the first SDF row of the levy's section under each of the two headings loses
// the cents with the journal line.
TEST(RoundSDFLines, PuvaneTakesTheCentsOffItsReportRowsToo) {
  WriterEnv w("PUVANE");
  w.AddRows(
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLLINE, AMOUNT) VALUES ('USERA', 'D', 'SDF', 123.45);\n"
      "INSERT INTO GLCOST2 (USERID, CHAR1, COST_CENTRE, GLLINE, AMOUNT) VALUES "
      "('USERB', '1.Payroll - P&L', 'S1', 'SDF', 1), ('USERA', '1.Payroll - P&L', 'S2', 'SDF', 2), "
      "('USERA', '1.Payroll - P&L', 'S1', 'SAL', 3), ('USERA', '1.Payroll - P&L', 'S1', 'SDF', 4), "
      "('USERA', '1.Payroll - P&L', 'S1', 'SDF', 5), ('USERA', '3.Deduction', 'S1', 'SDF', 6), "
      "('USERA', '2.Payroll - Balance Sheet', 'S1', 'SDF', 7);\n");
  w.data().SdfSection = "S1";
  w.data().SdfTotal = sys::Currency::FromDouble(123.45);
  w.data().RoundSDFLines();
  EXPECT_EQ(w.Rows("AMOUNT"), "123.0000");
  EXPECT_EQ(w.Rows("AMOUNT", "GLCOST2"), "2.0000|3.0000|3.5500|5.0000|6.0000|6.5500");
  EXPECT_EQ(enginetest::Column(w.connection(), "SELECT AMOUNT AS V FROM GLCOST2 WHERE USERID = 'USERB'"),
            "1");
  EXPECT_EQ(w.env.messages.Texts(), std::vector<std::string>{"ERROR :101 SDF Round Function fails!"});
}

// The period's SDF of 123.45 on the debit line SDF (account 6210) and the credit line SDF (2220), posted by
// the generic writer, which keeps the GL line code: the company's GLPARA rows choose how the cents come off.
TEST(RoundSDFLines, GeneralBuildChoosesTheSdfStepByTheCompanysRows) {
  struct Case {
    const char* name;
    const char* rows;
    const char* sdf_lines;
    std::vector<std::string> messages;
  };
  for (const Case& c : {
           Case{"SdfRow",
                "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'SDF', 'Y');",
                "2220 C 123.00|6210 D 123.00",
                {}},
           Case{"SdfRowWithoutCreditSdfLine",
                "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'SDF', 'Y');\n"
                "DELETE FROM GLBODY WHERE DEBIT_CREDIT = 'C' AND ALLOW_DED_CODE = 'SDF';",
                "6210 D 123.00",
                {"ERROR :101 SDF Round Function fails!"}},
           Case{"NoRounding",
                "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'NSDF', 'Y');",
                "2220 C 123.45|6210 D 123.45",
                {}},
       }) {
    enginetest::GeneralBuild b(
        std::string(enginetest::kMapUniform) +
        "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'GLLINE', 'T');\n" + c.rows);
    const auto status = b.Run();
    ASSERT_EQ(status.Outcome, glengine::TDataGL1::BuildOutcome::kDone) << c.name << ": " << status.Message;
    EXPECT_EQ(
        b.Q("SELECT GLCODE || ' ' || DEBIT_CREDIT || ' ' || printf('%.2f', SUM(AMOUNT)) AS V FROM GLCOST "
            "WHERE USERID = 'USERA' AND GLCODE IN ('6210', '2220') GROUP BY GLCODE, DEBIT_CREDIT "
            "ORDER BY GLCODE"),
        c.sdf_lines)
        << c.name;
    EXPECT_EQ(b.env.messages.Texts(), c.messages) << c.name;
  }
}

TEST(NumberLinesByProject, NumbersTheUsersLinesByProjectInProjectOrder) {
  WriterEnv w("ACME");
  w.AddRows(
      "INSERT INTO GLCOST (USERID, GLCODE, PROJECT, \"LINE\") VALUES ('USERA', '6100', 'P2', 0), "
      "('USERA', '6110', '', 0), ('USERA', '6120', 'P1', 0), ('USERA', '6130', 'P2', 0), "
      "('USERB', '6100', 'P1', 7), ('USERB', '6100', 'P9', 8);\n");
  w.data().NumberLinesByProject();
  EXPECT_EQ(w.Rows("PROJECT,LINE"), "P2|3||1|P1|2|P2|3");
  EXPECT_EQ(enginetest::Column(
                w.connection(),
                "SELECT PROJECT || ' ' || \"LINE\" AS V FROM GLCOST WHERE USERID = 'USERB' ORDER BY rowid"),
            "P1 7|P9 8");
}

}  // namespace

// Preview and then Export in one dialog session run the build twice on the same module.
TEST(PostClaims, SecondBuildOfTheSameModulePostsTheSameJournal) {
  for (const char* rows :
       {"",
        "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'MEDICAL', 'YES'), "
        "('ACME', 'GSTCODE', '1400');",
        "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'MEDICAL', 'YES');"}) {
    enginetest::GeneralBuild b(std::string(enginetest::kMapUniform) + rows);
    ASSERT_EQ(b.Run().Outcome, glengine::TDataGL1::BuildOutcome::kDone) << rows;
    const std::string first = b.Journal();
    auto& d = *b.env.data;
    glengine::PrepareBuild(b.env.state, d, glengine::kRunButtonExport);
    const auto second = d.RunPayrollJournal();
    ASSERT_EQ(second.Outcome, glengine::TDataGL1::BuildOutcome::kDone) << rows << ": " << second.Message;
    EXPECT_EQ(b.Journal(), first) << rows;
  }
}
