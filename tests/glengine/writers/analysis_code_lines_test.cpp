// QI's analysis-code lines: the writer's codes, cost centre and department, and the claims pass.
#include <string>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/mapping.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

// The expected texts below list their values in this order, so a change here has to be carried
// into each of them.
constexpr const char* kColumns =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,GLLINE,DEPARTMENT,COST_CENTRE_DESC,"
    "GLDESC,AMOUNT";

// A control account of the balance sheet; E1's cost-centre row CC1 is in department D1.
constexpr const char* kAccounts =
    "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, CONTROL) VALUES ('2300', 'Control payable', 'B', 'X'), "
    "('6300', 'Medical', 'P', ''), ('1400', 'GST input', 'B', '');\n";

// One call of the writer: rows changes the fixture, the next three members are arguments, and the
// last two are the line and the log text that must result.
struct WriterCase {
  const char* name;
  std::string rows;
  const char* gl_code;
  const char* char1;
  const char* char2;
  const char* expected;
  const char* log;
};

// The cases change one source at a time, so the table reads as an order of precedence: codes given
// by the caller win over the employee's, those over the defaults G01 and 000, and the header's own
// centre and department win over the cost-centre row's.
TEST(PostAnalysisCodeLine, TakesCodesCostCentreAndDepartmentByPrecedence) {
  // Only the first code is filled and the second is blank, so the expected line shows F1 beside
  // the default 000.
  const std::string codes_f1 = "UPDATE EMPMISC SET CHAR8 = 'F1', CHAR9 = '' WHERE EMP_NO = 'E1';\n";
  // The update touches all header rows, so it also reaches the SAL row that the test makes
  // current.
  const std::string header_centre = "UPDATE GLHEADER SET CHAR3 = 'HC3', CHAR4 = 'HD4';\n";
  for (const WriterCase& c : {
           // The employee's first code charges his own cost centre; a P&L account takes the row's department.
           WriterCase{"EmployeeCodes", codes_f1, "6100", "", "",
                      "D|CC1|6100|F1|000|X|D1|CC1|Salaries|10.0000", ""},
           WriterCase{"NoCodesBalanceSheet", "", "2100", "", "",
                      "D||2100|G01|000|X|0000|CC1|Salaries payable|10.0000", ""},
           WriterCase{"NoCodesNoDepartment", "UPDATE COSTCTR SET DEPARTMENT = '';\n", "6100", "", "",
                      "D|MAPPED-CC1|6100|G01|000|X|0000|CC1|Salaries|10.0000", ""},
           // The header's codes swap places and win over the employee's; its CHAR3 and CHAR4 replace cost
           // centre and department.
           WriterCase{"HeaderCodes", codes_f1 + header_centre, "6100", "A", "B",
                      "D|HC3|6100|B|A|X|HD4|CC1|Salaries|10.0000", ""},
           WriterCase{"HeaderFirstCodeAlone", "", "6100", "A", "",
                      "D|MAPPED-CC1|6100||A|X|D1|CC1|Salaries|10.0000", ""},
           WriterCase{"ControlAccount", codes_f1, "2300", "", "",
                      "D||2300|FUND9|PRJ9|X|0000|CC1|Control payable|10.0000", ""},
           WriterCase{"ControlAccountWithHeaderCodes", "", "2300", "A", "B",
                      "D||2300|B|A|X|0000|CC1|Control payable|10.0000", ""},
           WriterCase{"ControlAccountWithProfitCentre", "UPDATE GLHEADER SET PROFIT_CENTER = 'PC1';\n",
                      "2300", "", "", "D||2300|G01|000|X|0000|CC1|Control payable|10.0000", ""},
           // An unknown account is logged and still gets its line.
           WriterCase{"UnknownAccount", "", "9999", "", "", "D|MAPPED-CC1|9999|G01|000|X|0000|CC1||10.0000",
                      "Unable to locate GLcode :9999"},
       }) {
    // A fresh database for each case keeps lines from merging across cases. The case's rows follow
    // the shared accounts and may refer to them.
    WriterEnv w("QI", kAccounts + c.rows);
    auto& d = w.data();
    // These two values are set in all cases but may show up only on the control account, and there
    // only when the caller gives no codes and the header has no profit centre.
    d.FundParam = "FUND9";
    d.ProjectParam = "PRJ9";
    // The centre, department and profit centre of the header are not arguments of the writer; they
    // come from the current GLHEADER row, so this row must be found before the call.
    d.wwTableGLheader.FindKey({db::Value("D"), db::Value("OFFICE"), db::Value("SAL")});
    // The two centres differ on purpose. The plain CC1 ends up as the description and is charged
    // when the employee has a first code; otherwise MAPPED-CC1 is charged. A balance-sheet account
    // gets no centre at all.
    d.PostAnalysisCodeLine(c.gl_code, "D", "CC1", "MAPPED-CC1", c.char1, c.char2, Currency::FromUnits(10));
    EXPECT_EQ(w.Rows(kColumns), c.expected) << c.name;
    EXPECT_EQ(w.Log(), c.log) << c.name;
  }
}

// Two postings with the same key and amounts of 10 and 5 give one line of 15 on account 6100, but
// two lines on 6200. The calls are identical apart from the account, so the difference can come
// only from the account's own set-up.
TEST(PostAnalysisCodeLine, MergesEqualKeysUnlessTheAccountKeepsLinesApart) {
  for (const auto& [gl_code, expected] : {std::pair{"6100", "D|MAPPED-CC1|6100|G01|000|X|15.0000"},
                                          std::pair{"6200",
                                                    "D|MAPPED-CC1|6200|G01|000|X|10.0000|"
                                                    "D|MAPPED-CC1|6200|G01|000|X|5.0000"}}) {
    WriterEnv w("QI");
    auto& d = w.data();
    d.PostAnalysisCodeLine(gl_code, "D", "CC1", "MAPPED-CC1", "", "", Currency::FromUnits(10));
    d.PostAnalysisCodeLine(gl_code, "D", "CC1", "MAPPED-CC1", "", "", Currency::FromUnits(5));
    EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,GLLINE,AMOUNT"), expected) << gl_code;
  }
}

// The missing row has to end the build with an error that names the employee, instead of falling
// back to the default codes as for an employee whose codes are blank.
TEST(PostAnalysisCodeLine, EmployeeWithoutEmpMiscRowStopsTheBuild) {
  WriterEnv w("QI", "DELETE FROM EMPMISC;\n");
  try {
    w.data().PostAnalysisCodeLine("6100", "D", "CC1", "CC1", "", "", Currency::FromUnits(10));
    // Reached only if the writer returns normally; without it the test would pass when no error is
    // thrown.
    FAIL() << "no error";
  } catch (const glengine::BuildError& e) {
    EXPECT_STREQ(e.what(), "Unable to locate EMPMISC. Employee#E1");
  }
  // The error must come before the line is written, so no partial posting is left in GLCOST.
  EXPECT_EQ(w.Rows(), "");
}

// The claim item MED on the debit line CLM under E1's category OFFICE; claims of 107.00 with 7.00 GST.
constexpr const char* kClaimSetup =
    "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('D', 'CLM', 'Claims');\n"
    "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('D', 'CLM', 'MED');\n"
    "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('OFFICE', 'D', '6300', 'CLM');\n"
    "UPDATE EMPLOYEE SET CATEGORY_CODE = 'OFFICE';\n"
    "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT, DEPARTMENT) VALUES ('E0', '201210', 'CC0', "
    "100, "
    "'D0');\n";

// One claims run: rows changes the set-up, and gst_code decides whether the GST is split off, with
// an empty code meaning that it is not.
struct ClaimCase {
  const char* name;
  std::string rows;
  const char* gst_code;
  const char* expected;
};

// The account is found in steps: the claim's item gives the GLBODY side and line, and these with
// the employee's category give the GLHEADER row holding 6300. Moving both rows to the credit side
// therefore moves the net line and the GST line together.
TEST(PostAnalysisClaims, PostsEachClaimThroughTheWriter) {
  for (const ClaimCase& c : {
           ClaimCase{"Whole", "", "", "D|CCX|6300|G01|000|X|D1|CCX|Medical|107.0000"},
           // Net on the item's account, GST on the GST account, both on the side of the item's header line.
           ClaimCase{"GstSplit", "", "1400",
                     "D|CCX|6300|G01|000|X|D1|CCX|Medical|100.0000|D||1400|G01|000|X|0000||GST input|7.0000"},
           // An employee with a first code is charged on his first cost-centre row of the period.
           ClaimCase{"EmployeeCode", "UPDATE EMPMISC SET CHAR8 = 'F1';\n", "",
                     "D|CC1|6300|F1|000|X|D1|CC1|Medical|107.0000"},
           ClaimCase{"NoCostCentreRow", "DELETE FROM COSTCTR WHERE EMPCODE = 'E1';\n", "",
                     "D|CCX|6300|G01|000|X|0000|CCX|Medical|107.0000"},
           ClaimCase{"CreditHeaderLine",
                     "UPDATE GLBODY SET DEBIT_CREDIT = 'C' WHERE ALLOW_DED_CODE = 'MED';\n"
                     "UPDATE GLHEADER SET DEBIT_CREDIT = 'C' WHERE LINE = 'CLM';\n",
                     "1400",
                     "C|CCX|6300|G01|000|X|D1|CCX|Medical|100.0000|C||1400|G01|000|X|0000||GST input|7.0000"},
       }) {
    // The case's rows must come last, because several of them update or delete rows that the claim
    // set-up inserts.
    WriterEnv w("QI", kAccounts + std::string(kClaimSetup) + c.rows);
    auto& d = w.data();
    // With the code 1400 the claim of 107 is posted as 107 - 7 = 100 on 6300 and 7 on 1400. The
    // latter is a balance-sheet account, so its line has no cost centre and the department 0000.
    d.RunState.GSTCode = c.gst_code;
    // The claims pass stands on another employee's cost-centre row before it starts.
    d.CurrentEmpCode = "E0";
    // E0's row carries the department D0. If the pass kept using this row, D0 would appear in the
    // result; the expected D1, or 0000 when E1 has no row, shows that it looks up the claim's own
    // employee.
    d.wwTableCostTable.FindKey({db::Value("E0"), db::Value("201210")});
    // A select of constants stands in for the claims query and delivers exactly one claim.
    d.AdsQueryMedical.SetSql(
        "SELECT 'E1' AS EMPCODE, 'MED' AS ALLW_DED_CODE, 'CCX' AS COST_CENTRE, 107 AS ERAMT, 7 AS "
        "GST_AMOUNT");
    d.AdsQueryMedical.Open();
    d.PostAnalysisClaims();
    EXPECT_EQ(w.Rows(kColumns), c.expected) << c.name;
    // The pass leaves the employee of the last claim as the current one and does not go back to
    // E0.
    EXPECT_EQ(d.CurrentEmpCode, "E1") << c.name;
  }
}

// The three cases fail at different points: in the writer for the missing EMPMISC row, at the
// item's missing GLBODY row, and at a category without a header line. The last two give the same
// message, since in both no account can be found for the item.
TEST(PostAnalysisClaims, StopsOnAnErrorAndGivesGLBodyItsLineOrderBack) {
  for (const auto& [rows, message] :
       {std::pair{"DELETE FROM EMPMISC;\n", "Unable to locate EMPMISC. Employee#E1"},
        std::pair{"DELETE FROM GLBODY WHERE ALLOW_DED_CODE = 'MED';\n", "Glcode undefined for item MED"},
        std::pair{"UPDATE EMPLOYEE SET CATEGORY_CODE = 'PLANT';\n", "Glcode undefined for item MED"}}) {
    WriterEnv w("QI", kAccounts + std::string(kClaimSetup) + rows);
    auto& d = w.data();
    d.AdsQueryMedical.SetSql(
        "SELECT 'E1' AS EMPCODE, 'MED' AS ALLW_DED_CODE, 'CCX' AS COST_CENTRE, 107 AS ERAMT, 0 AS "
        "GST_AMOUNT");
    d.AdsQueryMedical.Open();
    try {
      d.PostAnalysisClaims();
      FAIL() << "no error";
    } catch (const glengine::BuildError& e) {
      EXPECT_STREQ(e.what(), message);
    }
    // The index must be back even when the pass ends with an error, because other code walks
    // GLBODY by side and line.
    EXPECT_EQ(d.wwTableGLdetail.IndexFields(), glengine::kGLBodyLineIndex) << message;
    // The next posting walks the line's items again.
    d.wwTableGLdetail.SetRange({db::Value("D"), db::Value("SAL")}, {db::Value("D"), db::Value("SAL")});
    d.wwTableGLdetail.First();
    EXPECT_EQ(glengine::TDataGL1::CurrentText(d.wwTableGLdetail, "ALLOW_DED_CODE"), "BASIC") << message;
  }
}

}  // namespace
