// The finishing passes on the normalised journal: PLUV's control-account reclass and BUNZ's tax split.
#include <string>

#include <gtest/gtest.h>

#include "glengine/build_test_env.h"
#include "glengine/core/data_module.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;

std::string Param(const char* company, const char* key, const char* value) {
  return std::string("INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('") + company + "', '" + key +
         "', '" + value + "');\n";
}

// Lines without a user are the run user's; another user's credit line of each control account is there too.
std::string Lines(const char* values) {
  return std::string(
             "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, COST_CENTRE, GLCODE, GLLINE, AMOUNT) VALUES "
             "('USERB', 'C', '', '2100', 'A', 900), ('USERB', 'C', '', '2110', 'A', 900);\n"
             "INSERT INTO GLCOST (DEBIT_CREDIT, COST_CENTRE, GLCODE, GLLINE, DEPARTMENT, AMOUNT, DEBIT, "
             "CREDIT) "
             "VALUES ") +
         values + ";\nUPDATE GLCOST SET USERID = 'USERA' WHERE USERID = '';\n";
}

struct ReclassCase {
  const char* name;
  std::string params;
  std::string lines;
  const char* expected;
};

TEST(ReclassControlAccounts, SetsTheTargetLinesToTheControlCredits) {
  const std::string control = Param("PLUV", "CONTROL", "2100");
  const std::string control2 = Param("PLUV", "CONTROL2", "2110");
  const std::string dr1 = Param("PLUV", "DR1", "6100");
  const std::string cr1 = Param("PLUV", "CR1", "2200");
  for (const ReclassCase& c : {
           // An existing DR1 line is overwritten; the CR1 line is new, with the account's description; the
           // control line stays.
           ReclassCase{
               "ControlOnly", control + dr1 + cr1,
               Lines("('D', '', '6100', 'X', '', 999, 999, 0), ('C', '', '2100', 'B', '', 500, 0, 500)"),
               "D||6100|X|Salaries|Salaries|500.0000|500|0|C||2100|B|||500.0000|0|500|"
               "C||2200||Accruals per employee|Accruals per employee|500.0000|0|500"},
           // Both controls add up; a control line with a cost centre does not count.
           ReclassCase{
               "BothControls", control + control2 + dr1,
               Lines("('C', '', '2100', 'B', '', 500, 0, 500), ('C', '', '2110', 'B', '', 70, 0, 70), "
                     "('C', 'CC1', '2100', 'A', '', 3, 0, 3)"),
               "C||2100|B|||500.0000|0|500|C||2110|B|||70.0000|0|70|C|CC1|2100|A|||3.0000|0|3|"
               "D||6100||Salaries|Salaries|570.0000|570|0"},
           // Of several control lines the first by GL line and department counts.
           ReclassCase{
               "FirstControlLineByIndex", control + dr1,
               Lines("('C', '', '2100', 'B', '', 300, 0, 300), ('C', '', '2100', 'A', 'D2', 200, 0, 200), "
                     "('C', '', '2100', 'A', 'D1', 100, 0, 100)"),
               "C||2100|B|||300.0000|0|300|C||2100|A|||200.0000|0|200|C||2100|A|||100.0000|0|100|"
               "D||6100||Salaries|Salaries|100.0000|100|0"},
           // DR1 and DR2 on one account make one line holding the total once; CR2 on it, a line of the
           // other side.
           ReclassCase{"OneAccountForSeveralKeys",
                       control + dr1 + Param("PLUV", "DR2", "6100") + Param("PLUV", "CR2", "6100"),
                       Lines("('C', '', '2100', 'B', '', 40, 0, 40)"),
                       "C||2100|B|||40.0000|0|40|D||6100||Salaries|Salaries|40.0000|40|0|"
                       "C||6100||Salaries|Salaries|40.0000|0|40"},
           // Without a control line the targets are set to 0; an empty account is passed over.
           ReclassCase{"NoControlLine", control + dr1 + Param("PLUV", "CR1", ""),
                       Lines("('D', '', '6100', '', '', 8, 8, 0)"), "D||6100||Salaries|Salaries|0.0000|0|0"},
           ReclassCase{"NoKeys", "", Lines("('D', '', '6100', '', '', 8, 8, 0)"), "D||6100||||8.0000|8|0"},
       }) {
    WriterEnv w("PLUV", c.params);
    w.AddRows(c.lines);
    w.data().ReclassControlAccounts();
    EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,GLLINE,GLDESC,DESCR,AMOUNT,DEBIT,CREDIT"), c.expected)
        << c.name;
    EXPECT_EQ(enginetest::Column(w.connection(),
                                 "SELECT AMOUNT AS V FROM GLCOST WHERE USERID = 'USERB' ORDER BY rowid"),
              "900|900")
        << c.name;
  }
}

// In a whole run the reclass reads the normalised journal: the staff loans, posted as -180 on the debit line
// DED, have become the credit line of 180 by then.
TEST(ReclassControlAccounts, GeneralBuildReclassesTheNormalisedControlCredit) {
  enginetest::GeneralBuild b(std::string(enginetest::kMapUniform) + Param("PLUV", "ID", "PLUV") +
                                 Param("PLUV", "CONTROL", "1300") + Param("PLUV", "DR1", "6900") +
                                 Param("PLUV", "CR1", "2900"),
                             "PLUV");
  const auto status = b.Run();
  ASSERT_EQ(status.Outcome, glengine::TDataGL1::BuildOutcome::kDone) << status.Message;
  EXPECT_EQ(b.Q("SELECT GLCODE || ' ' || DEBIT_CREDIT || ' ' || printf('%.2f', AMOUNT) AS V FROM GLCOST "
                "WHERE USERID = 'USERA' AND GLCODE IN ('1300', '6900', '2900') ORDER BY GLCODE"),
            "1300 C 180.00|2900 C 180.00|6900 D 180.00");
}

TEST(SplitTaxLines, SplitsEachTaxLineIntoNetAndTaxByTheRateOfItsLineCode) {
  WriterEnv w("BUNZ");
  w.AddRows(
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, COST_CENTRE, GLCODE, GLLINE, GLDESC, AMOUNT) VALUES "
      "('USERB', 'D', '', '6300', 'T7', 'Other user', 107),"
      "('USERA', 'D', 'CC1', '6300', 'T7', 'Meals', 107), ('USERA', 'C', '', '2300', 'T7', 'Payable', 100),"
      "('USERA', 'D', 'CC2', '6310', 'T0', 'Gifts', 20), ('USERA', 'D', '', '6320', 'T5X', 'Travel', 105),"
      "('USERA', 'D', '', '6100', 'SAL', 'Salaries', 1000), ('USERA', 'D', '', '6330', 'TX', 'Other', 9);\n");
  w.env.state.GSTCode = "1400";
  w.data().SplitTaxLines();
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,GLLINE,EMPCODE,GLDESC,DESCR,AMOUNT,DEBIT,CREDIT"),
            "D|CC1|6300|T7||Meals||100.0000|100|0|"
            "C||2300|T7||Payable||93.4600|0|93.46|"
            "D|CC2|6310|T0||Gifts||20.0000|20|0|"
            "D||6320|T5X||Travel||100.0000|100|0|"
            "D||6100|SAL||Salaries||1000.0000|0|0|"
            "D||6330|TX||Other||9.0000|0|0|"
            "D|CC1|1400||T7|Meals|Meals|7.0000|7|0|"
            "C||1400||T7|Payable|Payable|6.5400|0|6.54|"
            "D|CC2|1400||T0|Gifts|Gifts|0.0000|0|0|"
            "D||1400||T5X|Travel|Travel|5.0000|5|0");
  EXPECT_EQ(w.Log(), "Tax line not split: GL line TX has no tax rate digit");
  EXPECT_EQ(enginetest::Column(w.connection(), "SELECT AMOUNT AS V FROM GLCOST WHERE USERID = 'USERB'"),
            "107");
}

// In a whole run: the medical claim of 107.00 on a debit line T7 becomes 100.00 and a tax line of 7.00, and
// the journal still balances.
TEST(SplitTaxLines, GeneralBuildSplitsTheNormalisedTaxLine) {
  enginetest::GeneralBuild b(std::string(enginetest::kMapUniform) + Param("BUNZ", "ID", "BUNZ") +
                                 Param("BUNZ", "GSTCODE", "1400") +
                                 "UPDATE GLLINE SET LINE = 'T7' WHERE LINE = 'CLM';\n"
                                 "UPDATE GLBODY SET LINE = 'T7' WHERE LINE = 'CLM';\n"
                                 "UPDATE GLHEADER SET LINE = 'T7' WHERE LINE = 'CLM';\n",
                             "BUNZ");
  const auto status = b.Run();
  ASSERT_EQ(status.Outcome, glengine::TDataGL1::BuildOutcome::kDone) << status.Message;
  EXPECT_EQ(
      b.Q("SELECT GLCODE || ' ' || DEBIT_CREDIT || ' ' || GLLINE || ' ' || EMPCODE || ' ' || "
          "printf('%.2f', AMOUNT) AS V FROM GLCOST WHERE USERID = 'USERA' AND GLCODE IN ('6300', '1400') "
          "ORDER BY GLCODE"),
      "1400 D  T7 7.00|6300 D T7  100.00");
  EXPECT_EQ(b.Totals(), "7830.00/7830.00/0");
}

}  // namespace
