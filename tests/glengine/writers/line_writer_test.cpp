// The generic GL line writer: merging, lines kept apart, trial lines, cuts to the column width,
// rounding to cents, and the cost-centre report's summary lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

// One call of the writer as a row of data. side and line go to OnLine, the other fields to
// WriteGLCostLine, which has no parameter for the side. amount is a double so that a case can give
// parts of a cent, such as 10.005.
struct Posting {
  std::string side;
  std::string line;
  std::string cost_centre;
  std::string gl_code;
  double amount;
};

// A case runs its postings in order on a new environment. An empty expected text means that no row
// may be written. name becomes part of the test's name, so Google Test needs it to be unique and
// made of letters, digits and underscores.
struct WriteCase {
  const char* name;
  bool trial;
  std::vector<Posting> postings;
  // DEBIT_CREDIT|COST_CENTRE|GLCODE|CHAR1|CHAR2|GLLINE|AMOUNT per row.
  std::string expected;
};

class WriteGLCostLineCases : public ::testing::TestWithParam<WriteCase> {};

// Whether two postings merge depends on the rows written before them, so a case is one sequence in
// one environment. OnLine has to come before its posting, because it sets the side on which that
// posting lands.
TEST_P(WriteGLCostLineCases, WritesTheExpectedRows) {
  const WriteCase& c = GetParam();
  WriterEnv w("ACME");
  w.env.state.TrialCheck = c.trial;
  for (const Posting& p : c.postings) {
    w.OnLine(p.side.c_str(), p.line.c_str());
    w.data().WriteGLCostLine(p.cost_centre, p.gl_code, p.line, "Desc", Currency::FromDouble(p.amount));
  }
  // Rows joins fields and rows alike with "|", so two rows of seven columns read as fourteen
  // fields. Comparing the whole text also checks the order of the rows and that no extra row
  // exists.
  EXPECT_EQ(w.Rows(), c.expected);
}

const std::string k31 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";  // one past the 30 of COST_CENTRE

// In the rounding case 10.005 becomes 10.01 and 0.004 becomes 0.00, so SAL holds 10.0100; an
// unrounded sum would read 10.0090. The separate -10.005 becomes -10.01, so halves go away from
// zero. In the trial case the two CH postings of 4 merge into 8 and the two NET postings on 2200
// into 2, although both kinds stay apart in a normal run.
INSTANTIATE_TEST_SUITE_P(
    Table, WriteGLCostLineCases,
    ::testing::Values(
        WriteCase{"EqualKeysMergeOnTheMappedCostCentre",
                  false,
                  {{"D", "SAL", "CC1", "6100", 100}, {"D", "SAL", "CC1", "6100", 50.25}},
                  "D|MAPPED-CC1|6100|||SAL|150.2500"},
        WriteCase{"CostCentreWithoutMappedTextStays",
                  false,
                  {{"D", "SAL", "CC2", "6100", 1}, {"D", "SAL", "CC3", "6100", 2}},
                  "D|CC2|6100|||SAL|1.0000|D|CC3|6100|||SAL|2.0000"},
        WriteCase{"BalanceSheetAccountDropsTheCostCentreSoCentresMerge",
                  false,
                  {{"C", "NET", "CC1", "2100", 10}, {"C", "NET", "CC2", "2100", 5}},
                  "C||2100|||NET|15.0000"},
        WriteCase{"EachPostingIsRoundedToCentsBeforeItIsAdded",
                  false,
                  {{"D", "SAL", "CC1", "6100", 10.005},
                   {"D", "SAL", "CC1", "6100", 0.004},
                   {"D", "OT", "CC1", "6100", -10.005}},
                  "D|MAPPED-CC1|6100|||SAL|10.0100|D|MAPPED-CC1|6100|||OT|-10.0100"},
        WriteCase{"AccountKeptApartAppendsEveryPosting",
                  false,
                  {{"D", "ALW", "CC1", "6200", 1}, {"D", "ALW", "CC1", "6200", 2}},
                  "D|MAPPED-CC1|6200|||ALW|1.0000|D|MAPPED-CC1|6200|||ALW|2.0000"},
        WriteCase{"KeptApartCreditLineCarriesTheEmployeeAnalysisTexts",
                  false,
                  {{"C", "NET", "CC1", "2200", 3}, {"C", "NET", "CC1", "2200", 4}},
                  "C||2200|IO-77|VEND-9|NET|3.0000|C||2200|IO-77|VEND-9|NET|4.0000"},
        WriteCase{"ChequeLoanAndChequeTotalLineCodesNeverMerge",
                  false,
                  {{"C", "CH", "", "2100", 1},
                   {"C", "CH", "", "2100", 1},
                   {"C", "LN", "", "2100", 1},
                   {"C", "LN", "", "2100", 1},
                   {"C", "CX", "", "2100", 1},
                   {"C", "CX", "", "2100", 1}},
                  "C||2100|||CH|1.0000|C||2100|||CH|1.0000|C||2100|||LN|1.0000|C||2100|||LN|1.0000|"
                  "C||2100|||CX|1.0000|C||2100|||CX|1.0000"},
        // The profit-and-loss lines search with the cost-centre row's department, which no new line
        // stores, so they are not found again.
        WriteCase{"TrialRunSearchesKeptApartLinesAndCarriesTheEmployee",
                  true,
                  {{"D", "ALW", "CC1", "6200", 1},
                   {"D", "ALW", "CC1", "6200", 2},
                   {"C", "CH", "", "2100", 4},
                   {"C", "CH", "", "2100", 4},
                   {"C", "NET", "", "2200", 1},
                   {"C", "NET", "", "2200", 1}},
                  "D|MAPPED-CC1|6200|E1|TAN AH KOW|ALW|1.0000|D|MAPPED-CC1|6200|E1|TAN AH KOW|ALW|2.0000|"
                  "C||2100|E1|TAN AH KOW|CH|8.0000|C||2200|E1|TAN AH KOW|NET|2.0000"},
        WriteCase{"CostCentresEqualInTheirFirstThirtyCharactersMerge",
                  false,
                  {{"D", "SAL", k31 + "1", "6100", 1}, {"D", "SAL", k31 + "2", "6100", 2}},
                  "D|" + k31.substr(0, 30) + "|6100|||SAL|3.0000"},
        WriteCase{"DummyAccountAndForeignWorkerLevyLineWriteNothing",
                  false,
                  {{"D", "SAL", "CC1", "DUMMY", 1}, {"D", "$FWL", "CC1", "6100", 1}},
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteGLCostLine, UnknownAccountNAIsLoggedAndPostedWithoutAccount) {
  WriterEnv w("ACME");
  // OnLine is not called, so side D is that of the environment's starting line. The lookup of NA
  // fails, yet a row is written with cost centre and account empty, and the amount of 5 stays in
  // the journal.
  w.data().WriteGLCostLine("CC1", "NA", "SAL", "Salaries", Currency::FromUnits(5));
  EXPECT_EQ(w.Rows(), "D|||||SAL|5.0000");
  EXPECT_EQ(w.Log(), "Unable to locate GLcode :NA Category : OFFICE");
}

TEST(WriteGLCostLine, BlankCostCentreOnAProfitAndLossDebitIsLoggedAndKeepsTheAnalysisTexts) {
  WriterEnv w("ACME");
  // The pay item is no parameter of the writer; it is read from the data module and turns up in
  // the log as "Field BASIC", so it must be set before the call. The row carries IO-77 and VEND-9,
  // which stay empty on a debit to 6100 that has a cost centre.
  w.data().CurrentPayItem = "BASIC";
  w.data().WriteGLCostLine("", "6100", "SAL", "Salaries", Currency::FromUnits(5));
  EXPECT_EQ(w.Rows(), "D||6100|IO-77|VEND-9|SAL|5.0000");
  EXPECT_EQ(w.Log(), " Invalid blank Cost Centre Employee# E1 GLline : SAL GLcode 6100 Field BASIC");
}

TEST(WriteGLCostLine, MissingEmployeeAnalysisRowIsLoggedAndPostingGoesOn) {
  WriterEnv w("ACME");
  // The current employee is data-module state too. The failed lookup is logged, while the mapping
  // of CC1 and the amount come out as for a known employee.
  w.data().CurrentEmpCode = "E404";
  w.data().WriteGLCostLine("CC1", "6100", "SAL", "Salaries", Currency::FromUnits(5));
  EXPECT_EQ(w.Rows(), "D|MAPPED-CC1|6100|||SAL|5.0000");
  EXPECT_EQ(w.Log(), "Unable to locate Employee# E404 in EMPMISC");
}

TEST(WriteGLCostLine, NewLineTakesDescriptionsAndCostCentreDescriptionButNoDepartment) {
  WriterEnv w("ACME");
  w.env.state.TrialCheck = true;  // the trial run puts the department into the key only
  w.data().WriteGLCostLine("CC1", "6100", "SAL", "Salaries", Currency::FromUnits(5));
  w.data().WriteGLCostLine("CC1", "6100", "SAL", "Salaries", Currency::FromUnits(5));
  // Two rows of 5 and not one of 10: the second posting searches with a department, the first row
  // was stored with DEPARTMENT empty, and so the search misses it.
  EXPECT_EQ(w.Rows("GLDESC,DESCR,CST_DESC,EMPCODE,DEPARTMENT,AMOUNT"),
            "Salaries|Salaries|Head office|E1||5.0000|Salaries|Salaries|Head office|E1||5.0000");
}

TEST(WriteGLCostLine, NewRowsCarryTheRunUser) {
  WriterEnv w("ACME");
  w.data().WriteGLCostLine("CC1", "6100", "SAL", "Salaries", Currency::FromUnits(5));
  EXPECT_EQ(enginetest::Column(w.connection(), "SELECT DISTINCT USERID AS V FROM GLCOST"), "USERA");
}

TEST(WriteGLCostLine, EmployeeNameLineStandsApartWithTheNameInItsDescription) {
  // The new column has an empty default, so the other lines keep their behaviour. With 'E' two
  // postings of one key stay two rows of 1 and 2, where an unmarked SAL line would merge them into
  // 3.
  WriterEnv w("ACME",
              "ALTER TABLE GLLINE ADD COLUMN \"CONTROL\" CHAR(1) NOT NULL DEFAULT '';\n"
              "UPDATE GLLINE SET CONTROL = 'E' WHERE LINE = 'SAL';");
  w.OnLine("D", "SAL");
  w.data().WriteGLCostLine("CC1", "6100", "SAL", "Salaries", Currency::FromUnits(1));
  w.data().WriteGLCostLine("CC1", "6100", "SAL", "Salaries", Currency::FromUnits(2));
  EXPECT_EQ(w.Rows("GLDESC,AMOUNT"), "Salaries TAN AH KOW|1.0000|Salaries TAN AH KOW|2.0000");
}

TEST(WriteGLCostLine, ChequeCreditLineNamesTheChequeTheEmployeeAndTheMonth) {
  WriterEnv w("ACME");
  // The current line is NET while the posting names CX: the side comes from the current line, the
  // row's line code from the argument. The text up to "for" takes 39 characters and a blank takes
  // the fortieth, so the month and year are cut off.
  w.OnLine("C", "NET");
  w.data().WriteGLCostLine("", "2100", "CX", "Net pay", Currency::FromUnits(1));
  // GLDESC holds 40 characters.
  EXPECT_EQ(w.Rows("GLDESC"), "CHQ NO: 004711  TAN AH KOW - Salary for");
  // Without a cheque number the text is seven characters shorter, and "Oct 201" now fits into the
  // 40. The month still reads Oct, so it is not taken from RunPeriod.
  w.data().RunPeriod = "201209";  // no cheque in that period
  w.data().WriteGLCostLine("", "2100", "CX", "Net pay", Currency::FromUnits(1));
  EXPECT_EQ(w.Rows("GLDESC"),
            "CHQ NO: 004711  TAN AH KOW - Salary for|CHQ NO:  TAN AH KOW - Salary for Oct 201");
}

TEST(WriteGLCostLine, ChequeTotalLineHasItsFixedDescription) {
  WriterEnv w("ACME");
  w.OnLine("C", "NET");
  w.data().WriteGLCostLine("", "2100", "CH", "Net pay", Currency::FromUnits(1));
  // The description given by the caller is not lost: GLDESC takes the fixed text and DESCR keeps
  // "Net pay".
  EXPECT_EQ(w.Rows("GLDESC,DESCR"), "Total Salaries paid by cheque|Net pay");
}

TEST(WriteGLCostLine, PostingKeyFromTheAccountOrItsDefault) {
  WriterEnv w("ACME",
              "ALTER TABLE GLCODE ADD COLUMN DR_KEY CHAR(2) NOT NULL DEFAULT '';\n"
              "ALTER TABLE GLCODE ADD COLUMN CR_KEY CHAR(2) NOT NULL DEFAULT '';\n"
              "ALTER TABLE GLCOST ADD COLUMN POSTINGKEY CHAR(4) NOT NULL DEFAULT '';\n"
              "UPDATE GLCODE SET CR_KEY = '31' WHERE GLCODE = '2100';");
  w.data().WriteGLCostLine("CC1", "6100", "SAL", "Salaries", Currency::FromUnits(1));
  w.OnLine("C", "NET");
  w.data().WriteGLCostLine("", "2100", "NET", "Net pay", Currency::FromUnits(1));
  // 6100 has an empty DR_KEY, so its debit falls back to 40. 2100 has 31 in CR_KEY, and its credit
  // takes that.
  EXPECT_EQ(w.Rows("GLCODE,POSTINGKEY"), "6100|40|2100|31");
}

TEST(WriteGLCostLine, CostReportSummaryLinesPerSectionWithFirstReportLineDebitsReduced) {
  WriterEnv w("ACME", "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'CSTREP', 'Y');");
  // Stops here if the flag was not read; otherwise the cause would show up further down as missing
  // summary rows.
  ASSERT_EQ(w.env.data_module->CstRepFlag, "Y");
  w.OnLine("D", "ALW");  // report line 1
  w.data().WriteGLCostLine("CC1", "6100", "ALW", "Allowances", Currency::FromDouble(10.005));
  w.data().WriteGLCostLine("CC2", "6100", "ALW", "Allowances", Currency::FromUnits(5));
  w.OnLine("D", "OT");  // report line 2
  w.data().WriteGLCostLine("CC1", "6100", "OT", "Overtime", Currency::FromUnits(7));
  EXPECT_EQ(w.Rows("CHAR1,COST_CENTRE,GLLINE,\"LINE\",GLDESC,CST_DESC,AMOUNT", "GLCOST2"),
            "1.Payroll - P&L|S1|ALW|1|Allowances|Section one|-15.0100|"
            "1.Payroll - P&L|S1|OT|2|Overtime|Section one|7.0000");
}

// SAL has no sequence number (the column's default 0): its summary line files under 999, after the others.
TEST(WriteGLCostLine, CostReportLineOfAGLLineWithoutSequenceNumberIs999) {
  WriterEnv w("ACME", "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'CSTREP', 'Y');");
  w.data().WriteGLCostLine("CC1", "6100", "SAL", "Salaries", Currency::FromUnits(3));
  EXPECT_EQ(w.Rows("GLLINE,\"LINE\",AMOUNT", "GLCOST2"), "SAL|999|3.0000");
}

}  // namespace
