// The numbered GLCOST2 summary lines of the GL-file mode: which postings share a row, the controlled
// account's heading and description, and the posting without a line number.
#include <string>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

const char* const kColumns = "CHAR1,COST_CENTRE,GLLINE,LINE,GLDESC,GLCODE,CST_DESC,AMOUNT";

// Another user's row of the very key the postings use.
const char* const kOtherUsersRow =
    "INSERT INTO GLCOST2 (USERID, CHAR1, COST_CENTRE, GLLINE, \"LINE\", AMOUNT) VALUES ('USERB', 'Head', "
    "'CC1', "
    "'SAL', '10', 1);\n";

TEST(PostGLCost2LineNumbered, PostingsOfOneKeyShareARowWhateverTheirDescription) {
  WriterEnv w("ACME", kOtherUsersRow);
  auto& d = w.data();
  d.PostGLCost2LineNumbered("8000", "6100", Currency::FromDouble(10.005), "CC1", "SAL", "10", "Salaries",
                            "Head");
  d.PostGLCost2LineNumbered("", "6199", Currency::FromDouble(0.0025), "CC1", "SAL", "10", "Other text",
                            "Head");
  // Each of heading, cost centre, GL line and line number keeps a row apart.
  d.PostGLCost2LineNumbered("9000", "6100", Currency::FromUnits(1), "CC1", "SAL", "5.1", "Salaries", "Head");
  d.PostGLCost2LineNumbered("", "6100", Currency::FromUnits(2), "CC1", "OT", "10", "Salaries", "Head");
  d.PostGLCost2LineNumbered("", "6100", Currency::FromUnits(3), "CC2", "SAL", "10", "Salaries", "Head");
  d.PostGLCost2LineNumbered("", "6100", Currency::FromUnits(4), "CC1", "SAL", "10", "Salaries", "Other");
  EXPECT_EQ(w.Rows(kColumns, "GLCOST2"),
            "Head|CC1|SAL|10|Salaries|6100|Head office|10.0100|"
            "Head|CC1|SAL|5.1|Salaries|6100|Head office|1.0000|"
            "Head|CC1|OT|10|Salaries|6100|Head office|2.0000|"
            "Head|CC2|SAL|10|Salaries|6100||3.0000|"
            "Other|CC1|SAL|10|Salaries|6100|Head office|4.0000");
  EXPECT_EQ(enginetest::Column(w.connection(), "SELECT AMOUNT AS V FROM GLCOST2 WHERE USERID = 'USERB'"),
            "1");
}

// A controlled account files the posting under the pay item, its description extended by GLFILE's.
TEST(PostGLCost2LineNumbered, ControlledAccountTakesThePayItemAsHeading) {
  WriterEnv w("ACME",
              "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, CONTROL) VALUES ('6900', 'Claims', 'P', 'T');\n"
              "INSERT INTO GLFILE (ALLOW_DED_CODE, DESCR) VALUES ('MEDCLM', 'Medical claims');\n");
  auto& d = w.data();
  d.CurrentPayItem = "MEDCLM";
  ASSERT_TRUE(d.SeekAccount("6900"));
  if (!d.AdsTableGLFile.Active()) d.AdsTableGLFile.Open();
  d.AdsTableGLFile.First();
  d.PostGLCost2LineNumbered("", "6900", Currency::FromUnits(5), "CC1", "CLM", "3", "Claim", "Head");
  d.PostGLCost2LineNumbered("", "6900", Currency::FromUnits(6), "CC1", "CLM", "3", "Claim", "Head");
  // An account that is not set up is no controlled account, whichever account was sought before it.
  ASSERT_FALSE(d.SeekAccount("9999"));
  d.PostGLCost2LineNumbered("", "9999", Currency::FromUnits(7), "CC1", "CLM", "3", "Claim", "Head");
  EXPECT_EQ(w.Rows(kColumns, "GLCOST2"),
            "MEDCLM|CC1|CLM|3|Claim - Medical claims|6900|Head office|11.0000|"
            "Head|CC1|CLM|3|Claim|9999|Head office|7.0000");
}

TEST(PostGLCost2LineNumbered, EmptyLineNumberRaisesAndWritesNothing) {
  WriterEnv w("ACME");
  try {
    w.data().PostGLCost2LineNumbered("8000", "6100", Currency::FromUnits(5), "CC1", "SAL", "", "Salaries",
                                     "Head");
    ADD_FAILURE() << "no error";
  } catch (const glengine::BuildError& error) {
    EXPECT_STREQ(error.what(), "Undefined Line#. GLcode : 6100");
  }
  EXPECT_EQ(w.Rows(kColumns, "GLCOST2"), "");
}

// A GL line without a sequence number (empty, or the column's default 0) files under 999, and its employer
// CPF line directly after it.
struct ReportLineCase {
  const char* given;
  const char* filed;
};

class ReportLineNumbers : public ::testing::TestWithParam<ReportLineCase> {};

TEST_P(ReportLineNumbers, FileTheSummaryLine) {
  WriterEnv w("ACME");
  w.data().PostGLCost2Line("Head", "Salaries", Currency::FromUnits(1), "S1", "SEC", GetParam().given);
  EXPECT_EQ(w.Rows("\"LINE\"", "GLCOST2"), GetParam().filed);
}

INSTANTIATE_TEST_SUITE_P(Table, ReportLineNumbers,
                         ::testing::Values(ReportLineCase{"", "999"}, ReportLineCase{"0", "999"},
                                           ReportLineCase{"0.1", "999.1"}, ReportLineCase{"5", "5"},
                                           ReportLineCase{"5.1", "5.1"}, ReportLineCase{"10", "10"}));

}  // namespace
