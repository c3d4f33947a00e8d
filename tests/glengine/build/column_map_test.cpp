// KY and KAF: the pay-item column map, the per-cost-centre matrix and head counts, the giro credits.
#include <string>

#include <gtest/gtest.h>

#include "glengine/build_test_env.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

std::string Query(WriterEnv& w, const std::string& sql) { return enginetest::Column(w.connection(), sql); }

// 46 pay items of the period (I01 to I46), one of them set up on both sides of line L2; a reserved row
// without value; a stale row.
std::string ExcelMapRows() {
  std::string rows =
      "INSERT INTO EXCELMAP (PAYITEM, ITEM, ITEMTYPE, ISVALUE, RESV, FIELDNAME) VALUES "
      "('RSV', 'M', 'A', '1', 'R', 'PERCENT'), ('I05', 'CPFWAGE', 'D', '1', 'R', ''), "
      "('OLD', 'A', 'A', '1', '', '');\n"
      "INSERT INTO GLBODY (DEBIT_CREDIT, \"LINE\", ALLOW_DED_CODE) VALUES ('D', 'L2', 'I02'), ('C', 'L2', "
      "'I02');\n"
      "INSERT INTO GLHEADER (DEBIT_CREDIT, CATEGORY, \"LINE\", GLCODE) VALUES ('C', 'CST', 'L2', '2002'), "
      "('D', 'CST', 'BO', '3003');\n"
      "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, OTAMT, BANKAMT) VALUES ('203001', 'E', 'X1', 5, 100);\n";
  for (int i = 1; i <= 46; ++i) {
    const std::string code = (i < 10 ? "I0" : "I") + std::to_string(i);
    rows += "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", IS_FUND) VALUES ('" + code + "', '2030', '" +
            (i == 3 ? "N" : "Y") + "');\n";
    // I04: a deduction on one run, more paid back on another: a net addition.
    const std::string amounts = i == 4 ? "-10), ('X2', '203001', 'E', '" + code + "', 30" : "1";
    rows +=
        "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES ('X1', '203001', 'E', "
        "'" +
        code + "', " + amounts + ");\n";
  }
  return rows;
}

TEST(BuildExcelMap, NumbersEveryEntryAndMapsItsLine) {
  WriterEnv w("KY", ExcelMapRows());
  auto& d = w.data();
  d.DataModule.CallerParams.Period = 203001;
  d.BuildExcelMap();
  const auto entry = [&](const char* pay_item) {
    return Query(
        w, std::string("SELECT ITEM || '|' || ITEMTYPE || '|' || ISVALUE || '|' || \"LINE\" || '|' || "
                       "GLCODE || '|' || DEBIT_CREDIT || '|' || FIELDNAME || '|' || EXCEL_COL AS V FROM "
                       "EXCELMAP WHERE PAYITEM = '") +
               pay_item + "'");
  };
  // BASIC and NETT_WAGE have their lines in the mapping but no header under "CST".
  EXPECT_EQ(entry("NETT_WAGE"), "|C|1|NET|||FIELD_NO1|D");
  EXPECT_EQ(entry("BASIC"), "A|A|1|SAL|||FIELD_NO2|E");
  EXPECT_EQ(entry("I02"), "CPFWAGE|A|1|L2|2002|C|FIELD_NO48|AY");
  EXPECT_EQ(entry("I03"), "NONCPFWAGE|A|1||||FIELD_NO50|BA");
  EXPECT_EQ(entry("I04"), "CPFWAGE|A|1||||FIELD_NO4|G");
  // A reserved row keeps its type, and one without value keeps its place and its PERCENT name.
  EXPECT_EQ(entry("I05"), "CPFWAGE|D|1||||FIELD_NO47|AX");
  EXPECT_EQ(entry("RSV"), "M|A|||||PERCENT|AZ");
  EXPECT_EQ(entry("BO"), "Z|C|1|BO|3003|D|FIELD_NO53|BD");
  EXPECT_EQ(entry("OTAMT"), "CPFWAGE|A|1||||FIELD_NO46|AW");
  EXPECT_EQ(entry("OLD"), "");
  EXPECT_EQ(entry("SHIFTAMT"), "");
  EXPECT_EQ(Query(w,
                  "SELECT EXCEL_COL AS V FROM EXCELMAP WHERE FIELDNAME IN ('FIELD_NO24', 'FIELD_NO50') "
                  "ORDER BY EXCEL_COL"),
            "AA|BA");
}

const char* const kMatrixRows =
    "INSERT INTO EXCELMAP (PAYITEM, DEBIT_CREDIT, \"LINE\", FIELDNAME) VALUES ('P1', 'D', 'SAL', "
    "'FIELD_NO3'), "
    "('P2', 'D', 'BAD', 'CST_DESC');\n"
    "INSERT INTO CTRSETUP (CODE, COSTCTR) VALUES ('KC1', 'K-CC1');\n"
    "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('CST', 'KC1', 'Kitchen');\n"
    "INSERT INTO RP_HTRX (USERID, COSTCENTE, FIELD_NO3) VALUES ('USERB', 'K-CC1', 7);\n";

std::string UserMatrix(WriterEnv& w, const char* user = "USERA") {
  return Query(w,
               std::string("SELECT COSTCENTE || '|' || CST_DESC || '|' || FIELD_NO3 || '|' || PERCENT AS V "
                           "FROM RP_HTRX WHERE USERID = '") +
                   user + "' ORDER BY COSTCENTE");
}

TEST(AddCostCentreMatrixAmount, AddsIntoTheUsersCellOfTheSideAndLine) {
  WriterEnv w("KY", kMatrixRows);
  auto& d = w.data();
  d.CurrentSide = "D";
  d.SettlementCostCentre = "KC1";
  d.AddCostCentreMatrixAmount("SAL", "KC1", Currency::FromUnits(10));
  d.AddCostCentreMatrixAmount("SAL", "KC1", Currency::FromDouble(2.5));
  d.SettlementCostCentre = "KC2";
  d.AddCostCentreMatrixAmount("SAL", "KC2", Currency::FromUnits(4));
  // No map entry of the side and line: nothing.
  d.AddCostCentreMatrixAmount("OT", "KC2", Currency::FromUnits(99));
  d.CurrentSide = "C";
  d.AddCostCentreMatrixAmount("SAL", "KC2", Currency::FromUnits(99));
  EXPECT_EQ(UserMatrix(w), "K-CC1|Kitchen|12.5|0|KC2||4.0|0");
  EXPECT_EQ(UserMatrix(w, "USERB"), "K-CC1||7.0|0");
  d.CurrentSide = "D";
  try {
    d.AddCostCentreMatrixAmount("BAD", "KC2", Currency::FromUnits(1));
    ADD_FAILURE() << "no error";
  } catch (const glengine::BuildError& error) {
    EXPECT_NE(std::string(error.what()).find("CST_DESC"), std::string::npos) << error.what();
  }
}

TEST(AccumulateHeadcountShares, AddsEachPaidEmployeesCostCentreShares) {
  WriterEnv w("KY",
              std::string(kMatrixRows) +
                  "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT) VALUES "
                  "('H1', '201210', 'KC1', 60), ('H1', '201210', 'KC2', 40), ('H2', '201210', 'KC2', 100), "
                  "('H3', '201210', 'KC2', 100), ('H2', '201209', 'KC2', 100);\n");
  auto& d = w.data();
  d.wwQueryHTRX.Close();
  // H3 has no pay in the run; H4 no cost-centre rows.
  d.wwQueryHTRX.SetSql(
      "SELECT column1 AS EMPCODE, column2 AS GROSS_WAGE, column3 AS NETT_WAGE FROM (VALUES ('H1', 100, 80), "
      "('H2', 0, 5), ('H3', 0, 0), ('H4', 10, 10))");
  d.wwQueryHTRX.Open();
  d.AccumulateHeadcountShares();
  EXPECT_EQ(UserMatrix(w), "K-CC1||0.0|0.6|KC2||0.0|1.4");
}

const char* const kGiroRows =
    "INSERT INTO EMPLOYEE (EMP_NO, COST_CENTRE_CODE) VALUES ('G1', 'KC1'), ('G2', 'KC1');\n"
    "INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('G1', 'USERA'), ('G2', 'USERA');\n"
    "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, NETT_WAGE, BANKAMT, CASHAMT, CHEQAMT) VALUES "
    "('201210', 'M', 'G1', 100, 100, 0, 0), ('201210', 'E', 'G1', 250, 200, 50, 9), "
    "('201210', 'E', 'G2', -30, -30, 0, 0);\n"
    "INSERT INTO GLHEADER (DEBIT_CREDIT, CATEGORY, \"LINE\", GLCODE) VALUES ('C', 'CST', 'BANK', '1100'), "
    "('C', 'CST', 'CASH', '1200'), ('C', 'NONE', 'BANK', '1900');\n"
    "INSERT INTO GLLINE (DEBIT_CREDIT, \"LINE\", \"DESC\") VALUES ('C', 'BANK', 'Bank'), ('C', 'CASH', "
    "'Cash');\n"
    "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('1100', 'Bank', 'B'), ('1200', 'Cash', 'B');\n";

TEST(PostGiroCredits, PostsEveryPaymentModeOfEachPayRun) {
  struct Case {
    const char* company;
    const char* journal;
  };
  // KY: no CHEQ header, so the cheque amount is skipped; the negative net pay gives a debit of the bank
  // amount. KAF reads its headers under "NONE".
  for (const Case& c :
       {Case{"KY", "C|1100|EGIRO|200.0000|C|1200|EGIRO|50.0000|C|1100|MGIRO|100.0000|D|1100|EGIRO|30.0000"},
        Case{"KAF", "C|1900|EGIRO|200.0000|C|1900|MGIRO|100.0000|D|1900|EGIRO|30.0000"}}) {
    WriterEnv w(c.company, kGiroRows);
    w.data().PostGiroCredits();
    EXPECT_EQ(w.Rows("DEBIT_CREDIT,GLCODE,GLLINE,AMOUNT"), c.journal) << c.company;
  }
}

}  // namespace

namespace {

// A KY Preview run end to end: the head counts of the run user are published, a rerun replaces them and
// another user's rows stay.
TEST(KYBuild, HeadCountsAreTheRunUsersOwn) {
  enginetest::GeneralBuild b(
      std::string(enginetest::kMapUniform) +
          "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('KY', 'ID', 'KY');\n"
          "INSERT INTO RP_HTRX (USERID, COSTCENTE, PERCENT) VALUES ('USERB', 'X', 9);\n",
      "KY");
  const std::string heads =
      "SELECT COSTCENTE || '=' || PERCENT AS V FROM RP_HTRX WHERE USERID = 'USERA' ORDER BY 1";
  for (int run = 0; run < 2; ++run) {
    const auto status = b.Run();
    EXPECT_NE(status.Outcome, glengine::TDataGL1::BuildOutcome::kFailed) << status.Message;
    EXPECT_EQ(b.Q(heads), "CC1=1.6|CC2=1.4") << run;
  }
  EXPECT_EQ(b.Q("SELECT COSTCENTE || '=' || PERCENT AS V FROM RP_HTRX WHERE USERID = 'USERB'"), "X=9");
}

}  // namespace
