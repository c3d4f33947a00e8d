// VORT2's document lines: numbering, merging by control letter, document descriptions and the
// GLCOST2 detail row of every posting.
#include <string>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/work_tables.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

// Run ahead of the fixture's own rows. The empty defaults keep inserts that leave these columns
// out valid, so an unset DOC_DESC or CPTID reads back as an empty string and not as NULL.
constexpr const char* kDocumentColumns =
    "ALTER TABLE GLCOST ADD COLUMN \"DOC_DESC\" CHAR(60) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST ADD COLUMN \"CPTID\" CHAR(13) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST ADD COLUMN \"REC_TYPE\" CHAR(4) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST2 ADD COLUMN \"EMP_NAME\" CHAR(40) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST2 ADD COLUMN \"DOC_DESC\" CHAR(60) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST2 ADD COLUMN \"CPTID\" CHAR(13) NOT NULL DEFAULT '';\n"
    "ALTER TABLE GLCOST2 ADD COLUMN \"REC_TYPE\" CHAR(4) NOT NULL DEFAULT '';\n";

// Run of March 2012; the employee's company C1 maps to ABCDE (second code given or not).
std::unique_ptr<WriterEnv> Vort2(const char* second_code, const char* rows = "") {
  // The caller's rows come last in the script, so they can also alter or update what the fixture
  // has just inserted. Both arguments are pasted into the SQL as they are: second_code goes
  // between quotes, and rows must be complete statements.
  auto w = std::make_unique<WriterEnv>(
      "VORT2",
      std::string(kDocumentColumns) +
          "INSERT INTO CODE (CATEGORY, CODE, MAPCODE, N1CLAIM) VALUES ('COM', 'C1', "
          "'ABCDE', '" +
          second_code + "'), ('REF', 'R7', 'MAPCODE', '');\n" +
          "UPDATE CODE SET \"DESC\" = 'Car park' WHERE CATEGORY = 'REF';\n" + rows,
      "'C1' AS COMPANY_CODE");
  // Year, month and RunPeriod are set by hand and must name the same month. They give the 1203 in
  // the expected numbers: SG, then 1203, then ABCD from the first four letters of ABCDE, then a
  // counter of five digits.
  auto& d = w->data();
  d.DataModule.CallerParams.Year = 2012;
  d.DataModule.CallerParams.Month = 3;
  d.RunPeriod = "201203";
  d.ItemText = "SAL";
  // The generic writer hands over on its line index.
  glengine::UseIndex(d.wwTableGLCOST, glengine::kGLCostLineIndex);
  return w;
}

TEST(DocumentLine, NumbersNewLinesAndMergesOrdinaryItems) {
  auto w = Vort2("");
  auto& d = w->data();
  // The first two postings share side, cost centre, account and a blank control letter, so they
  // merge: 10.005 is rounded to 10.01 and 5 is added, giving 15.01 under number 00001. The credit
  // takes 00002.
  d.PostDocumentLine("D", "CC1", Currency::FromDouble(10.005), "", "6100");
  d.PostDocumentLine("D", "CC1", Currency::FromDouble(5), "", "6100");
  d.PostDocumentLine("C", "", Currency::FromDouble(-80), "", "2100");
  // The second company code is blank here, so CHAR2 repeats the first code, ABCDE.
  EXPECT_EQ(w->Rows("DEBIT_CREDIT,GLCODE,CHAR1,CHAR2,GLLINE,CST_DESC,USERID,AMOUNT"),
            "D|6100|ABCDE|ABCDE|SAL|SG1203ABCD00001|USERA|15.0100|"
            "C|2100|ABCDE|ABCDE|SAL|SG1203ABCD00002|USERA|-80.0000");
  // Detail rows do not merge. Both debits keep their own amount under the number of the line they
  // went into. A credit stays negative in AMOUNT but stands as a positive 80 in CREDIT.
  EXPECT_EQ(w->Rows("DEBIT_CREDIT,CST_DESC,REC_TYPE,EMPCODE,EMP_NAME,AMOUNT,DEBIT,CREDIT", "GLCOST2"),
            "D|SG1203ABCD00001|D|E1|TAN AH KOW|10.0100|10.01|0|"
            "D|SG1203ABCD00001|D|E1|TAN AH KOW|5.0000|5|0|"
            "C|SG1203ABCD00002|D|E1|TAN AH KOW|-80.0000|0|80");
  // The counter goes on in the module: a later build does not start again at 1.
  EXPECT_EQ(d.NextDocumentNumber(), "SG1203ABCD00003");
}

TEST(DocumentLine, ControlLettersKeepLinesApartAndDescribeThem) {
  // Two loan rows with the same key: the first ended in December 2011, before the run month, while
  // the second has zero months and so no limit. The description must therefore be LN42 and not
  // OLD.
  auto w =
      Vort2("N1",
            "INSERT INTO EMP_ALW (EMP_NO, ALLOW_CODE, ID, REF_NO, START_MTH, START_YEAR, END_MTH, END_YEAR) "
            "VALUES ('E1', 'LOAN', 1, 'OLD', 1, 2011, 12, 2011), ('E1', 'LOAN', 2, 'LN42', 0, 0, 0, 0);\n");
  auto& d = w->data();
  // The pay item row gives the reference R7, and the CODE row of category REF gives its text,
  // which together make "R7 - Car park".
  d.wwQueryHTRXAW.SetSql("SELECT 'LOAN' AS ALLW_DED_CODE, 'R7' AS REF_NO");
  d.wwQueryHTRXAW.Open();
  // The letter is part of the account, so different letters cannot merge with one another. Within
  // a letter the two postings are identical, so the control letter alone decides between one line
  // and two.
  for (const char* control : {"L", "L", "R", "R", "E", "E", "M", "M"}) {
    d.PostDocumentLine("D", "CC1", Currency::FromUnits(1), control, std::string("6") + control);
  }
  // Eight postings take seven numbers: L, R and E open a new line each time, while the second M
  // adds to the first and makes 2.00.
  EXPECT_EQ(w->Rows("GLCODE,CHAR2,CST_DESC,DOC_DESC,CPTID,AMOUNT"),
            "6L|N1|SG1203ABCD00001|LN42||1.0000|6L|N1|SG1203ABCD00002|LN42||1.0000|"
            "6R|N1|SG1203ABCD00003|R7 - Car park||1.0000|6R|N1|SG1203ABCD00004|R7 - Car park||1.0000|"
            "6E|N1|SG1203ABCD00005||SE1|1.0000|6E|N1|SG1203ABCD00006||SE1|1.0000|"
            "6M|N1|SG1203ABCD00007||SE1|2.0000");
  // The merged M line still has two detail rows, both under number 00007.
  EXPECT_EQ(w->Rows("GLCODE,CST_DESC,DOC_DESC,CPTID", "GLCOST2"),
            "6L|SG1203ABCD00001|LN42||6L|SG1203ABCD00002|LN42||"
            "6R|SG1203ABCD00003|R7 - Car park||6R|SG1203ABCD00004|R7 - Car park||"
            "6E|SG1203ABCD00005||SE1|6E|SG1203ABCD00006||SE1|"
            "6M|SG1203ABCD00007||SE1|6M|SG1203ABCD00007||SE1");
}

TEST(DocumentLine, CompanyWithoutMapRowNumbersWithoutCode) {
  auto w = Vort2("");
  auto& d = w->data();
  // The query is reopened on a company that has no COM row in CODE. The number then has no letters
  // between the period and the counter: SG, 1203, 00001.
  d.wwQueryHTRX.Close();
  d.wwQueryHTRX.SetSql("SELECT 'C9' AS COMPANY_CODE, 'E1' AS EMPCODE");
  d.wwQueryHTRX.Open();
  EXPECT_EQ(d.NextDocumentNumber(), "SG120300001");
}

// The generic writer hands VORT2's postings over with the GL line's control letter and writes nothing
// itself: a loan line stays apart even where the account would merge it.
TEST(DocumentLine, GenericWriterHandsOverWithTheLinesControl) {
  auto w = Vort2("",
                 "ALTER TABLE GLLINE ADD COLUMN \"CONTROL\" CHAR(1) NOT NULL DEFAULT '';\n"
                 "UPDATE GLLINE SET CONTROL = 'E' WHERE LINE = 'SAL';\n");
  auto& d = w->data();
  // The GL line must be current before the writer is called, because the control letter is taken
  // from it and not passed as an argument.
  w->OnLine("D", "SAL");
  d.WriteGLCostLine("CC1", "6100", "SAL", "Salaries", Currency::FromUnits(3));
  d.WriteGLCostLine("CC1", "6100", "SAL", "Salaries", Currency::FromUnits(4));
  EXPECT_EQ(d.ControlFlag, "E");
  // Two rows and no third show that the generic writer added no line of its own. With a blank
  // control letter the two amounts would have met in one line of 7.00.
  EXPECT_EQ(w->Rows("GLCODE,GLLINE,CST_DESC,CPTID,AMOUNT"),
            "6100|SAL|SG1203ABCD00001|SE1|3.0000|6100|SAL|SG1203ABCD00002|SE1|4.0000");
  EXPECT_EQ(w->Rows("GLCODE,CST_DESC,AMOUNT", "GLCOST2"),
            "6100|SG1203ABCD00001|3.0000|6100|SG1203ABCD00002|4.0000");
}

struct AllowanceCase {
  const char* name;
  // Pasted into the INSERT unquoted, so a date brings its own quotes and a missing one is the word
  // NULL.
  const char* effdate;  // SQL value
  const char* enddate;
  int start_month, start_year, end_month, end_year;
  const char* period;
  bool active;
};

class AllowanceActive : public ::testing::TestWithParam<AllowanceCase> {};

TEST_P(AllowanceActive, ByDatesOrByMonths) {
  const AllowanceCase& c = GetParam();
  auto w = Vort2("", (std::string("INSERT INTO EMP_ALW (EMP_NO, ALLOW_CODE, ID, EFFDATE, ENDDATE, START_MTH, "
                                  "START_YEAR, END_MTH, END_YEAR) VALUES ('E1', 'LOAN', 1, ") +
                      c.effdate + ", " + c.enddate + ", " + std::to_string(c.start_month) + ", " +
                      std::to_string(c.start_year) + ", " + std::to_string(c.end_month) + ", " +
                      std::to_string(c.end_year) + ");")
                         .c_str());
  auto& d = w->data();
  // Replaces the 201203 that the fixture has set.
  d.RunPeriod = c.period;
  d.TableEmpAllowance.Open();
  // IsAllowanceActive takes no key and judges the row the table stands on, so the test stops here
  // if the row is not found.
  ASSERT_TRUE(d.TableEmpAllowance.FindKey({db::Value("E1"), db::Value("LOAN")}));
  EXPECT_EQ(d.IsAllowanceActive(), c.active);
}

// Dates count by whole months: a start on 15 November covers all of 201111, and an end on 1
// February still covers 201202. An effective date outranks the month columns, so 2020 in them does
// not matter. Year and month are compared together, which puts 201201 between 11/2011 and 2/2012
// although month 1 is below 11.
INSTANTIATE_TEST_SUITE_P(
    Table, AllowanceActive,
    ::testing::Values(
        AllowanceCase{"FromEffectiveMonth", "'2011-11-15'", "NULL", 0, 0, 0, 0, "201111", true},
        AllowanceCase{"BeforeEffectiveMonth", "'2011-11-15'", "NULL", 0, 0, 0, 0, "201110", false},
        AllowanceCase{"EndMonthIncluded", "'2011-11-15'", "'2012-02-01'", 0, 0, 0, 0, "201202", true},
        AllowanceCase{"AfterEndMonth", "'2011-11-15'", "'2012-02-01'", 0, 0, 0, 0, "201203", false},
        AllowanceCase{"DatesBeforeMonths", "'2011-11-15'", "NULL", 1, 2020, 2, 2020, "201203", true},
        AllowanceCase{"NoMonthsAlways", "NULL", "NULL", 0, 0, 0, 0, "199001", true},
        AllowanceCase{"WithinMonths", "NULL", "NULL", 11, 2011, 2, 2012, "201201", true},
        AllowanceCase{"AfterMonths", "NULL", "NULL", 11, 2011, 2, 2012, "201203", false},
        AllowanceCase{"BeforeMonths", "NULL", "NULL", 11, 2011, 2, 2012, "201110", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
