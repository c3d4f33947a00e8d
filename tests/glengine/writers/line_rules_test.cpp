// The client rule rows of the generic GL line writer: per company, the key, the columns and the
// messages of the lines it writes.
#include "glengine/writers/line_rules.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/dates.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;
using sys::Currency;

// One call of the line writer. The side and the line code select the GL line first; the line code
// is then passed again with the cost centre, the account and the amount.
struct Posting {
  const char* side;
  const char* line;  // the GLLINE row and the line code
  // The cost centre's own code, before any mapping: CC1 given here usually shows up in the written
  // line as MAPPED-CC1. It is empty for lines posted without a cost centre.
  const char* cost_centre;
  // The account asked for, which a client rule may change before the line is written: PUVANE fills
  // a template, MOSKARIN adds a suffix to 6100, and KIRDAL replaces 6100 by 6190.
  const char* gl_code;
  // May be negative, as the deduction of JIB is. Where several postings could merge, different
  // amounts show which ones did: PUVANE posts 1, 2 and 4 and finds them again on three separate
  // lines.
  double amount;
};

// The table fills this positionally. Fields from log onwards have defaults, so a case can stop
// after expected, but one that needs a late field has to spell out those before it: JIB gives "",
// nullptr and "" to reach normalise.
struct RuleCase {
  const char* name;
  const char* company;
  // Runs before the first posting. Besides rows it adds the GLCOST, GLHEADER or GLLINE columns
  // that a company's rule works with and the basic fixture lacks; without its extra GLCOST columns
  // such a rule fails instead of writing a line.
  const char* setup;  // fixture rows
  std::vector<Posting> postings;
  // Limited to what the rule decides, so that a case does not depend on columns it is not about.
  // The names are column text, so one can carry its own quotes, as "LINE" does.
  const char* columns;  // of the GLCOST rows compared, joined by "|"
  // The rows follow one another without a row mark, so it can be read only by counting the
  // columns. With DEPARTMENT alone, D1|PCT is two lines; with GLCODE,CHAR1,DEPARTMENT, 6100||D1 is
  // one line with an empty CHAR1. An empty text for the levy and fund cases means that the
  // postings were dropped.
  std::string expected;
  // Left out, it still demands something: the log must then be empty.
  std::string log = {};  // ERRORLOG messages joined by "|"
  // For state that fixture rows cannot set, such as members of the data module, the run's
  // parameters or an open query. A plain function pointer, so the lambdas in the table cannot
  // capture anything; they get all they need from the environment.
  void (*prepare)(WriterEnv&) = nullptr;
  // Select-list text, such as a quoted value followed by AS and the column name. VOB needs it so
  // that the special run writes CC1 for both postings, and BUSKALE to supply the occupation.
  const char* summary = "";  // summary columns that replace the defaults
  // Set for JIB alone, whose case checks the journal as it stands after the final pass: a debit of
  // 1000 against credits of 100 and 900.
  bool normalise = false;
};

// For rules that change the key or drop a line. Seven values make one line:
// D|ACME|6100|MAPPED-CC1||SAL|1.0000 has the mapped cost centre in CHAR1 and an empty CHAR2.
constexpr const char* kKey = "DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,GLLINE,AMOUNT";

// Puts the header table on the debit header of account 6100. The line writer is not handed a
// header, so rules that use header columns, such as TORVELI's item text and BLOMA's analysis
// fields, depend on where this table stands when they run.
void OnHeaderOfSalaries(WriterEnv& w) {
  auto& header = w.data().wwTableGLheader;
  // The order of these fields fixes the order of the values given to FindKey below: category,
  // side, account.
  header.SetIndexFields("CATEGORY;DEBIT_CREDIT;GLCODE");
  header.Open();
  // A miss is a fatal failure, but ASSERT only leaves this helper; the test that called it goes on
  // and posts without the header. The macro also requires the helper to return void.
  ASSERT_TRUE(header.FindKey({db::Value("NONE"), db::Value("D"), db::Value("6100")}));
}

// Holds no state of its own; TEST_P needs the class to give each case its RuleCase through
// GetParam.
class ClientRuleCases : public ::testing::TestWithParam<RuleCase> {};

// Each case runs the same sequence: build the environment for the company, set the date, let the
// case adjust the state, post the lines, normalise if asked, then compare lines and log. The
// position of the adjustment matters, as it must see the finished module but come before the first
// posting.
TEST_P(ClientRuleCases, WriteTheClientsLines) {
  const RuleCase& c = GetParam();
  WriterEnv w(c.company, c.setup, c.summary);
  // The arguments are month, year and day: 31 October 2012. It is set before prepare runs, so a
  // case could still replace it.
  w.data().PeriodEndDate = frame::MakeDate(10, 2012, 31);
  // This can even change the company after the module was built, which the LUSTAVERO case relies
  // on.
  if (c.prepare != nullptr) c.prepare(w);
  for (const Posting& p : c.postings) {
    // Has to come before each write: WriteGLCostLine takes the line code but no side, so debit or
    // credit is known to it only from the position set here.
    w.OnLine(p.side, p.line);
    // The fixed text "Desc" shows where a description came from. If it appears in GLDESC, the
    // argument was used, as for MELKORAS. "Net pay" is the text of GL line NET, and "Salaries
    // payable" that of account 2100. For SAL on 6100 both texts are "Salaries", so only the credit
    // line tells the two sources apart.
    w.data().WriteGLCostLine(p.cost_centre, p.gl_code, p.line, "Desc", Currency::FromDouble(p.amount));
  }
  // Works on the lines already in GLCOST, so it can only follow the last posting.
  if (c.normalise) w.data().NormaliseGLCostLines();
  EXPECT_EQ(w.Rows(c.columns), c.expected);
  // The whole log is compared, so a message that no case expected fails it even when the lines are
  // right.
  EXPECT_EQ(w.Log(), c.log);
}

// Each entry becomes a test of its own, named by the function at the end; names must be unique and
// made of letters, digits and underscores. For PUVANE, template 61XXXX00 with map code 12345 first
// gives 611234500 and is cut to its eight characters, 61123450; 61XXXX gives 6112345 and is cut to
// 611234. For DROMIK, postings of 10 and 5 merge on each of three lines, so 15.0000 stands on
// 9000, 9001 and SAL. In TORVELI the credits of 2 and 3 share an account and an employee, yet stay
// two lines.
INSTANTIATE_TEST_SUITE_P(
    Table, ClientRuleCases,
    ::testing::Values(
        RuleCase{"Davri2PostsEveryLineAsNone",
                 "DAVRI2",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2100", 1}},
                 "GLLINE,GLDESC,DESCR,CST_DESC",
                 "NONE|Salaries|Desc|Head office|NONE|Salaries payable|Desc|"},
        RuleCase{"Davri1KeepsSdfAndTurnsOtherLineCodesIntoNone",
                 "DAVRI1",
                 "",
                 {{"D", "SDF", "CC1", "6100", 1}, {"D", "SAL", "CC1", "6100", 1}},
                 "GLLINE",
                 "SDF|NONE"},
        RuleCase{
            "YuAnd615klombDropTheirLevyAndFundLines",
            "YU",
            "",
            {{"D", "FWL", "CC1", "6100", 1}, {"D", "SDF", "CC1", "6100", 1}, {"D", "1008", "CC1", "6100", 1}},
            kKey,
            ""},
        RuleCase{"615klombDropsLevyAndFundLines",
                 "615KLOMB",
                 "",
                 {{"D", "FWL", "CC1", "6100", 1}, {"D", "SDF", "CC1", "6100", 1}},
                 kKey,
                 ""},
        // The section's map code replaces XXXX and the line carries no cost centre; the template keeps its
        // length, so a longer map code is cut. Without a cost centre the account stays a template.
        RuleCase{"PuvaneMapsItsSectionIntoTheAccount",
                 "PUVANE",
                 "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('61XXXX', 'Wages', 'P'), "
                 "('61XXXX00', 'Wages', 'P');\n"
                 "UPDATE CODE SET MAPCODE = '12345' WHERE CATEGORY = 'SEC' AND CODE = 'S1';",
                 {{"D", "SAL", "CC1", "61XXXX00", 1},
                  {"D", "SAL", "CC1", "61XXXX", 2},
                  {"D", "SAL", "", "61XXXX00", 4}},
                 "COST_CENTRE,GLCODE,AMOUNT",
                 "|61123450|1.0000||611234|2.0000||61XXXX00|4.0000",
                 " Invalid blank Cost Centre Employee# E1 GLline : SAL GLcode 61XXXX00 Field"},
        // A debit of department H writes the credit 9000 and the debit 9001 on the DEBIT account besides
        // the line itself, which carries the department; the description starts with the run month.
        RuleCase{"DromikWritesThreeLinesForDepartmentH",
                 "DROMIK",
                 "ALTER TABLE GLCOST ADD COLUMN \"ITEMTEXT\" CHAR(50) NOT NULL DEFAULT '';\n"
                 "ALTER TABLE GLCOST ADD COLUMN \"ASSIGNMENT\" CHAR(30) NOT NULL DEFAULT '';\n"
                 "UPDATE COSTCTR SET DEPARTMENT = 'H';\n"
                 "INSERT INTO NEWCODE (CATEGORY, CODE, MAPCODE) VALUES ('CST', 'MAPPED-C', 'J');",
                 {{"D", "SAL", "CC1", "6100", 10}, {"D", "SAL", "CC1", "6100", 5}},
                 "DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR2,GLLINE,DEPARTMENT,ASSIGNMENT,ITEMTEXT,GLDESC,AMOUNT",
                 "C|MAPPED-CC1|6100||9000||Y||201210 - Desc|15.0000|"
                 "D||1999||9001||Y||201210 - Desc|15.0000|"
                 "D|MAPPED-CC1|6100|C3|SAL|H||KIF STAFF|201210 - Desc|15.0000",
                 "",
                 [](WriterEnv& w) { w.data().DebitParam = "1999"; }},
        RuleCase{"DromikWithoutDebitAccountPostsItsPairLineWithoutAccount",
                 "DROMIK",
                 "ALTER TABLE GLCOST ADD COLUMN \"ITEMTEXT\" CHAR(50) NOT NULL DEFAULT '';\n"
                 "ALTER TABLE GLCOST ADD COLUMN \"ASSIGNMENT\" CHAR(30) NOT NULL DEFAULT '';\n"
                 "UPDATE COSTCTR SET DEPARTMENT = 'H';",
                 {{"D", "SAL", "CC1", "6100", 10}},
                 "DEBIT_CREDIT,GLCODE,GLLINE,AMOUNT",
                 "C|6100|9000|10.0000|D||9001|10.0000|D|6100|SAL|10.0000"},
        // Salary 1000 and a deduction of 100 on debit lines, net pay 900: the deduction is a credit of
        // 100 keyed 50, and the journal balances after normalisation.
        RuleCase{"JibNegativeDebitIsACreditOfItsAbsoluteAmount",
                 "JIB",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1000},
                  {"D", "SAL", "CC1", "6100", -100},
                  {"C", "NET", "", "2100", 900}},
                 "DEBIT_CREDIT,GLCODE,FORMAT_AMOUNT,AMOUNT",
                 "D|6100|40|1000.0000|C|6100|50|100.0000|C|2100|50|900.0000",
                 "",
                 nullptr,
                 "",
                 true},
        // The department's map code becomes a suffix of profit-and-loss accounts; without one the account
        // stays as it is.
        RuleCase{"MoskarinSuffixesTheDepartmentMapCode",
                 "MOSKARIN",
                 "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('DEP', 'D1', '77');",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2100", 1}},
                 "GLCODE,CHAR1,DEPARTMENT",
                 "610077||D1|2100||"},
        RuleCase{"MoskarinWithoutMapCodeKeepsTheAccount",
                 "MOSKARIN",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "GLCODE,CHAR1,DEPARTMENT",
                 "6100||D1"},
        // January 2011: the header's item text, JAN and 11; a credit of an account kept apart names the
        // employee and stands apart.
        RuleCase{"TorveliItemTextNamesTheMonthAndTheEmployee",
                 "TORVELI",
                 "ALTER TABLE GLCOST ADD COLUMN \"ITEMTEXT\" CHAR(50) NOT NULL DEFAULT '';\n"
                 "ALTER TABLE GLCOST ADD COLUMN \"ASSIGNMENT\" CHAR(30) NOT NULL DEFAULT '';\n"
                 "ALTER TABLE GLCOST ADD COLUMN \"TAXCODE\" CHAR(4) NOT NULL DEFAULT '';\n"
                 "ALTER TABLE GLCOST ADD COLUMN \"POSTINGKEY\" CHAR(4) NOT NULL DEFAULT '';\n"
                 "UPDATE GLHEADER SET ITEMTEXT = 'Wages';\n"
                 "UPDATE EMPLOYEE SET COMPANY_CODE = '7';\n"
                 "UPDATE GLCODE SET TAX_CODE = 'T1' WHERE GLCODE = '6100';",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2200", 2}, {"C", "NET", "", "2200", 3}},
                 "DEBIT_CREDIT,CHAR1,CHAR2,DEPARTMENT,TAXCODE,ITEMTEXT,ASSIGNMENT,AMOUNT",
                 "D|00000000|6100|007|T1|Wages - JAN 11||1.0000|"
                 "C|E1|2200|||Wages - JAN 11 - TAN AH KOW||2.0000|"
                 "C|E1|2200|||Wages - JAN 11 - TAN AH KOW||3.0000",
                 "",
                 [](WriterEnv& w) {
                   // Differs on purpose from the October 2012 date set by the test: "JAN 11" in
                   // the item text can come only from these parameters, not from PeriodEndDate.
                   w.env.state.CallerParams.Year = 2011;
                   w.env.state.CallerParams.Month = 1;
                   // Supplies the "Wages" at the start of each item text. The setup gives that
                   // text to every header, and without a current header the rule would have no row
                   // to take it from.
                   OnHeaderOfSalaries(w);
                 }},
        // CHAR1 of EMPMISC is IO-77: the parts that exist, the others empty.
        RuleCase{"SkavelCutsTheCompanyStructureOutOfAShortAnalysisText",
                 "SKAVEL",
                 "ALTER TABLE GLCOST ADD COLUMN \"COMPANY\" CHAR(8) NOT NULL DEFAULT '';\n"
                 "ALTER TABLE GLCOST ADD COLUMN \"ISSUE\" CHAR(4) NOT NULL DEFAULT '';",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2100", 1}},
                 "COST_CENTRE,CHAR1,COMPANY,DEPARTMENT,DIVISION,LOCATION,ISSUE,GLDESC",
                 "|IO-77|IO-|77||||Salaries FOR 10/12||IO-77|IO-|00|000|000|0000|Net pay FOR 10/12"},
        RuleCase{"VobSpecialRunDescribesAccruedOvertime",
                 "VOB",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}, {"D", "SAL", "CC9", "6100", 1}},
                 "COST_CENTRE,CHAR1,GLDESC,DESCR",
                 "CC1|1000|Accrued OT Head office Salaries|Salaries",
                 "",
                 [](WriterEnv& w) { w.env.state.PeriodItem = 2; },
                 "'CC1' AS COST_CENTRE_CODE"},
        RuleCase{"VobPayRunNamesTheCostCentre",
                 "VOB",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "CC1", "2100", 1}},
                 "COST_CENTRE,GLDESC",
                 "CC9|PY50(A) Pay Run CC9 Salaries||PY50(A) Pay Run  Net pay"},
        // The header of the company's own category (company and cost centre; YAT adds the category).
        RuleCase{"KirdalTakesTheAccountOfItsOwnCategory",
                 "KIRDAL",
                 "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('ACME-CC1', 'D', "
                 "'6190', 'SAL');\n"
                 "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('6190', 'Own wages', 'P');",
                 {{"D", "SAL", "CC7", "6100", 1}},
                 "COST_CENTRE,GLCODE",
                 "MAPPED-CC1|6190"},
        RuleCase{"YatTakesTheAccountOfItsOwnCategoryAndStaffCategory",
                 "YAT",
                 "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('ACME-CC1-CAT1', 'D', "
                 "'6190', "
                 "'SAL');\n"
                 "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('6190', 'Own wages', 'P');",
                 {{"D", "SAL", "CC7", "6100", 1}},
                 "COST_CENTRE,GLCODE",
                 "MAPPED-CC1|6190"},
        // Company, second company code and department map codes; each missing one is logged.
        RuleCase{"KlovRebuildsTheCostCentreFromMapCodes",
                 "KLOV",
                 "INSERT INTO CODE (CATEGORY, CODE, MAPCODE, N1CLAIM) VALUES ('COM', 'ACME', 'A1', 'B2'), "
                 "('DEP', 'DEP1', 'D9', '');",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2100", 1}},
                 "COST_CENTRE,CHAR1",
                 "A1B2D9|||IO-77"},
        RuleCase{
            "KlovLogsMissingMapCodes",
            "KLOV",
            "",
            {{"D", "SAL", "CC1", "6100", 1}},
            "COST_CENTRE",
            "- BLANK -",
            "[COMPANY_CODE] Unable to locate MAPCODE :ACME|[COMPANY_CODE] Unable to locate MAPCODE2 :ACME"},
        // The cost-centre code's empty map code empties the cost centre, which is logged; the account's
        // description describes the line.
        RuleCase{"615klombMapsCostCentreAndDepartment",
                 "615KLOMB",
                 "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('DEP', 'D1', 'DM1');",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "COST_CENTRE,DEPARTMENT,GLDESC,DESCR",
                 "|DM1|Salaries|Salaries",
                 "Employee#E1 CTR is blank value!"},
        // CTRSETUP is sought with the cost centre's code, not with its mapped text.
        RuleCase{"BrunalkoAnalysisFromTheCostCentreSetup",
                 "BRUNALKO",
                 "UPDATE CTRSETUP SET Platform = 'PLAT', Geography = 'GEO', PROFIT_CENTER1 = 'PC1' WHERE "
                 "CODE = 'CC1';",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "COST_CENTRE,CHAR1,CHAR2,DEPARTMENT",
                 "MAPPED-CC1|PLAT|GEO|PC1"},
        // The credit of line 1000 goes to the cost centre's account, which is missing here.
        RuleCase{"BolvintaCreditOfLine1000TakesTheCostCentresAccount",
                 "BOLVINTA",
                 "ALTER TABLE GLCOST ADD COLUMN \"EMP_NAME\" CHAR(40) NOT NULL DEFAULT '';\n"
                 "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('CST', 'CC9', '2999');\n"
                 "UPDATE EMPMISC SET CHAR9 = 'N9', CHAR10 = 'N10';",
                 {{"C", "1000", "", "2100", 1}},
                 "COST_CENTRE,GLCODE,CHAR1,CHAR2,DEPARTMENT,EMP_NAME,EMPCODE",
                 "CC9|2999|N9|N10|CAT1|TAN AH KOW|E1",
                 "CTR CC9 Unable to locate GLcode# 2999"},
        // A line of control C starts the run month's dates; the line number is 0.
        RuleCase{"UrokDatesItsControlCLines",
                 "UROK",
                 "ALTER TABLE GLLINE ADD COLUMN \"CONTROL\" CHAR(1) NOT NULL DEFAULT '';\n"
                 "UPDATE GLLINE SET CONTROL = 'C' WHERE LINE = 'SAL';",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2100", 1}},
                 "GLDESC,COST_CENTRE_DESC,\"LINE\"",
                 "Oct 12 Salaries|CC1|0|Net pay|CC1|0"},
        RuleCase{"NupDescribesTheMonthAndTheDepartment",
                 "NUP",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "CHAR1,DEPARTMENT,GLDESC,COST_CENTRE_DESC",
                 "D1|D1|OCT'12 - Salaries|CC1"},
        RuleCase{"BuntoriDescribesTheCostCentreAndLeavesDescrEmpty",
                 "BUNTORI",
                 "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('CST', 'CC2', 'Branch');",
                 {{"D", "SAL", "CC2", "6100", 1}, {"D", "SAL", "CC1", "6100", 1}},
                 "GLDESC,DESCR",
                 "Salaries - Branch Salaries||Salaries|"},
        // Balance-sheet lines take the cost centre's code, then its setup text, into CHAR2.
        RuleCase{"ZiBalanceSheetLinesCarryTheCostCentre",
                 "ZI",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "CC1", "2100", 1}},
                 kKey,
                 "D|MAPPED-CC1|6100|||SAL|1.0000|C|MAPPED-CC1|2100||MAPPED-CC1|NET|1.0000"},
        RuleCase{"SkoldaWithoutFlagTakesTheDepartmentMapCodeAndNoCostCentre",
                 "SKOLDA",
                 "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('DEP', 'DEP1', 'SK1');",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "COST_CENTRE,CHAR1,GLDESC,DESCR",
                 "|SK1|6100SK1|Salaries"},
        // Kept-apart debits carry EMPMISC CHAR2, other lines "42"; descriptions name the run month.
        RuleCase{"DofAnalysisTextsAndMonth",
                 "DOF",
                 "",
                 {{"D", "SAL", "CC1", "6200", 1}, {"C", "NET", "", "2100", 1}},
                 "CHAR1,CHAR2,GLDESC",
                 "VEND-9||Salaries Oct 2012|42||Net pay Oct 2012"},
        RuleCase{"JokProfitCentreAndCostCentreParts",
                 "JOK",
                 "UPDATE GLCODE SET PROFIT_CENTER = 'JP' WHERE GLCODE = '6100';",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2100", 1}},
                 "CHAR1,CHAR2,DEPARTMENT",
                 "JP|MAP|ED-|||"},
        RuleCase{"EzCostCentreBecomesTheCompany",
                 "EZ",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 kKey,
                 "D|ACME|6100|MAPPED-CC1||SAL|1.0000"},
        RuleCase{"SelukEmployeeAndCostCentreDescription",
                 "SELUK",
                 "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('CST', 'CC2', 'Branch');",
                 {{"D", "SAL", "CC2", "6100", 1}},
                 "CHAR1,CHAR2,GLDESC,DESCR,COST_CENTRE_DESC",
                 "E1||Salaries|Salaries|Branch"},
        RuleCase{"BoskavenCompanyMapCodeAndEmployeeOfKeptApartLines",
                 "BOSKAVEN",
                 "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('COM', 'ACME', 'BK1');",
                 {{"C", "NET", "", "2200", 1}},
                 kKey,
                 "C||2200|BK1|E1|NET|1.0000"},
        RuleCase{"UvrekEmployeeOfKeptApartLines",
                 "UVREK",
                 "",
                 {{"C", "NET", "", "2200", 1}, {"D", "SAL", "CC1", "6100", 1}},
                 kKey,
                 "C||2200|E1||NET|1.0000|D|MAPPED-CC1|6100|||SAL|1.0000"},
        // Without a GL line control the line code and item text are cleared.
        RuleCase{"VostekLinesWithoutLineControlHaveNoLineCode",
                 "VOSTEK",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 kKey,
                 "D|MAPPED-CC1|6100||||1.0000"},
        RuleCase{"TiblorDepartmentOfTheCostCentreOrTheProfitCentreParameter",
                 "TIBLOR",
                 "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('TIBLOR', 'PCTR', 'PCT');",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2100", 1}},
                 "DEPARTMENT",
                 "D1|PCT"},
        RuleCase{"GarvilCategoryMapCodeAndCostCentreCode",
                 "GARVIL",
                 "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('CAT', 'CAT1', 'G7');",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "CHAR1,GLDESC,COST_CENTRE_DESC",
                 "G7|Salaries|CC1"},
        RuleCase{"VuntDivisionAndKeptApartAnalysisText",
                 "VUNT",
                 "UPDATE EMPMISC SET CHAR11 = 'V11';",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2200", 1}},
                 kKey,
                 "D|MAPPED-CC1|6100||DIV1|SAL|1.0000|C||2200|V11||NET|1.0000"},
        // GLPARA keeps eight characters of a company code: the module is made for LUSTAVER, the run is
        // LUSTAVERO's.
        RuleCase{"LustaveroNamesTheEmployeeOnControlledLines",
                 "LUSTAVER",
                 "ALTER TABLE GLLINE ADD COLUMN \"CONTROL\" CHAR(1) NOT NULL DEFAULT '';\n"
                 "UPDATE GLLINE SET CONTROL = 'Y' WHERE LINE = 'SAL';",
                 {{"D", "SAL", "CC1", "6100", 1}, {"D", "SAL", "CC1", "6100", 1}},
                 "CHAR1,GLDESC,AMOUNT",
                 "TAN AH KOW|TAN AH KOW - Salaries|1.0000|TAN AH KOW|TAN AH KOW - Salaries|1.0000",
                 "",
                 [](WriterEnv& w) { w.env.state.CompanyCode = "LUSTAVERO"; }},
        RuleCase{"YuChequeLinesNameTheEmployee",
                 "YU",
                 "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('C', 'CHEQ', 'Cheques');",
                 {{"C", "CHEQ", "", "2100", 1}},
                 "CHAR1,GLDESC,DESCR",
                 "TAN AH KOW|TAN AH KOW - Desc|TAN AH KOW - Desc"},
        RuleCase{"BlomaHeaderAnalysisAndCostCentreDescription",
                 "BLOMA",
                 "ALTER TABLE GLHEADER ADD COLUMN \"ASSIGNMENT\" CHAR(30) NOT NULL DEFAULT '';\n"
                 "UPDATE GLHEADER SET ASSIGNMENT = 'AS1', CHAR1 = 'H1', CHAR2 = 'H2';",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "COST_CENTRE,CHAR1,CHAR2,DEPARTMENT,GLDESC,DESCR,CST_DESC",
                 "H2|AS1|H1|H1|Desc - Head office|Desc - Head office|Head office",
                 "",
                 OnHeaderOfSalaries},
        RuleCase{"BuskaleDepartmentAsCostCentreAndOccupationInTheDescription",
                 "BUSKALE",
                 "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('OCU', 'OC1', 'Operator');",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "COST_CENTRE,GLDESC,COST_CENTRE_DESC",
                 "DEP1|Operator - Salaries|CC1",
                 "",
                 nullptr,
                 "'OC1' AS OCCUPATION_CODE"},
        RuleCase{"SapoAnalysisOfAccount6042",
                 "SAPO",
                 "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('6042', 'Wages', 'P');",
                 {{"D", "SAL", "CC1", "6042", 1}},
                 kKey,
                 "D|MAPPED-CC1|6042|350||SAL|1.0000"},
        RuleCase{"JovLineDescriptionOrTheKeptApartEmployee",
                 "JOV",
                 "ALTER TABLE GLCOST ADD COLUMN \"POSTINGKEY\" CHAR(4) NOT NULL DEFAULT '';",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2200", 1}},
                 "CHAR1,CHAR2",
                 "Salaries||TAN AH KOW|IO-77"},
        // The cost centre's account is a profit-and-loss account: the steps after the switch read its type,
        // so the line carries the cost centre's description and, in a trial run, the cost-centre row's
        // department.
        RuleCase{"BolvintaCostCentresAccountOfTypePCarriesTheCostCentreDescription",
                 "BOLVINTA",
                 "ALTER TABLE GLCOST ADD COLUMN \"EMP_NAME\" CHAR(40) NOT NULL DEFAULT '';\n"
                 "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('CST', 'CC9', '6999');\n"
                 "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('6999', 'Head office wages', 'P');",
                 {{"C", "1000", "", "2100", 1}},
                 "COST_CENTRE,GLCODE,DEPARTMENT,CST_DESC",
                 "CC9|6999|CAT1|Head office"},
        RuleCase{"BolvintaTrialRunTakesTheDepartmentOfTheCostCentresAccount",
                 "BOLVINTA",
                 "ALTER TABLE GLCOST ADD COLUMN \"EMP_NAME\" CHAR(40) NOT NULL DEFAULT '';\n"
                 "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('CST', 'CC9', '6999');\n"
                 "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE) VALUES ('6999', 'Head office wages', 'P');",
                 {{"C", "1000", "", "2100", 1}},
                 "GLCODE,CHAR1,DEPARTMENT,CST_DESC",
                 "6999|E1|D1|Head office",
                 "",
                 [](WriterEnv& w) { w.env.state.TrialCheck = true; }},
        // The month of the run and the description of the cost centre in hand; without one, the GL line's.
        RuleCase{"DuventroDatesTheLineAndNamesTheCostCentre",
                 "DUVENTRO",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "GLDESC,DESCR",
                 "Oct-12 -Salaries-Head office|Salaries",
                 "",
                 [](WriterEnv& w) { w.data().CostCentreCode = "CC1"; }},
        RuleCase{"DuventroWithoutCostCentreCodeTakesTheLineDescription",
                 "DUVENTRO",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "GLDESC,DESCR",
                 "Salaries|Salaries"},
        RuleCase{"VeltDescribesItsLinesByTheGLLine",
                 "VELT",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2100", 1}},
                 "GLDESC,DESCR",
                 "Salaries|Salaries|Net pay|Net pay"},
        RuleCase{"GumraDescribesItsLinesByTheGLLine",
                 "GUMRA",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "GLDESC,DESCR",
                 "Salaries|Salaries"},
        RuleCase{
            "615klombPayDescriptionFollowsTheAccountsDescription",
            "615KLOMB",
            "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('615KLOMB', 'PAYDESC', 'Oct payroll');",
            {{"D", "SAL", "CC1", "6100", 1}},
            "GLDESC,DESCR",
            "Salaries Oct payroll|Salaries",
            "Employee#E1 CTR is blank value!"},
        RuleCase{"UlboLineDescriptionAndCostCentreCode",
                 "ULBO",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}},
                 "GLDESC,DESCR,COST_CENTRE_DESC",
                 "Salaries|Desc|CC1"},
        // Basic pay (line 1000) names the pay item's project codes, or SALARY -H2S without a pay-item row;
        // other lines add the codes when the pay item in hand has a GL description.
        RuleCase{"OmbravikBasicPayNamesTheProjectOfItsPayItem",
                 "OMBRAVIK",
                 "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('D', '1000', 'Basic pay');",
                 {{"D", "1000", "CC1", "6100", 1}, {"D", "SAL", "CC1", "6100", 1}},
                 "GLLINE,CHAR1",
                 "1000|Salaries/Basic pay/P1/SG/BD|SAL|Salaries/Salaries/P1/SG/BD",
                 "",
                 [](WriterEnv& w) {
                   auto& items = w.data().wwQueryHTRXAW;
                   // The three codes are joined by slashes behind the account's and the line's
                   // descriptions: "Salaries", "Basic pay", P1, SG and BD give Salaries/Basic
                   // pay/P1/SG/BD. GL_DESC is filled because the SAL line adds the codes only for
                   // a pay item that has a GL description.
                   items.SetSql(
                       "SELECT 'E1' AS EMP_NO, 'BASIC' AS ALLW_DED_CODE, 'P1' AS PROJECT_CODE, 'SG' AS "
                       "COUNTRY_CODE, 'BD' AS BIZ_DIVISION, 'Basic' AS GL_DESC");
                   // The row is looked up by employee and pay item, so the index has to name both
                   // fields in this order.
                   items.SetIndexFields("EMP_NO;ALLW_DED_CODE");
                   items.Open();
                   // Must equal ALLW_DED_CODE of the row above; with another code the SAL posting
                   // would have no pay item in hand and so no codes to add.
                   w.data().CurrentPayItem = "BASIC";
                 }},
        RuleCase{"OmbravikBasicPayWithoutPayItemRow",
                 "OMBRAVIK",
                 "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('D', '1000', 'Basic pay');",
                 {{"D", "1000", "CC1", "6100", 1}, {"C", "NET", "", "2100", 1}},
                 "GLLINE,CHAR1",
                 "1000|SALARY -H2S|NET|Salaries payable/Net pay"},
        // With BOOLEAN1 the cost centre's map code replaces the cost centre; without one the department's
        // map code is the analysis text and the cost centre stays.
        RuleCase{"SkoldaWithFlagTakesTheCostCentreMapCodeOrTheDepartments",
                 "SKOLDA",
                 "UPDATE EMPMISC SET BOOLEAN1 = 1;\n"
                 "INSERT INTO CODE (CATEGORY, CODE, MAPCODE) VALUES ('CST', 'CC2', 'SKC2'), ('DEP', 'DEP1', "
                 "'SK1');",
                 {{"D", "SAL", "CC2", "6100", 1}, {"D", "SAL", "CC1", "6100", 1}},
                 "COST_CENTRE,CHAR1,GLDESC",
                 "SKC2||6100SKC2|MAPPED-CC1|SK1|6100SK1MAPPED-CC1"},
        RuleCase{"MelkorasDebitLinesTakeTheItemTextAndTheDescription",
                 "MELKORAS",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1}, {"D", "BO", "CC1", "6100", 1}},
                 "GLLINE,GLDESC,DESCR",
                 "SAL|Desc|Desc|BO|Desc|Desc"},
        // Every line but a bonus line says the month it pays, cheque totals included.
        RuleCase{"DraskNamesTheMonthOfTheSalary",
                 "DRASK",
                 "",
                 {{"D", "SAL", "CC1", "6100", 1},
                  {"D", "BO", "CC1", "6100", 1},
                  {"C", "NET", "", "2100", 1},
                  {"C", "CH", "", "2100", 1}},
                 "GLLINE,GLDESC,DESCR",
                 "SAL|Desc - Salary for Oct 2012|Desc|BO|Desc|Desc|NET|Desc - Salary for Oct 2012|Desc|"
                 "CH|Desc - Salary for Oct 2012|Desc"},
        // A merged line takes the number of its last posting.
        RuleCase{
            "Davri2NumbersLinesInPostingOrder",
            "DAVRI2",
            "ALTER TABLE GLCOST ADD COLUMN \"JDTNUM\" INTEGER NOT NULL DEFAULT 0;",
            {{"D", "SAL", "CC1", "6100", 1}, {"C", "NET", "", "2100", 1}, {"D", "SAL", "CC1", "6100", 1}},
            "JDTNUM,\"LINE\",AMOUNT",
            "1|3|2.0000|1|2|1.0000"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing employee does not stop the posting: the user sees a message, and the line is written
// with the columns that would come from the employee left at their blank form. For DEPARTMENT that
// is 000, where company code 7 of a found employee gives 007.
TEST(ClientRules, TorveliWithoutEmployeeShowsTheMissAndPostsWithoutItsColumns) {
  // The extra columns are still needed, because the rule fills them whether or not the employee is
  // found. The company code is set for every employee, so 000 below shows that no other employee's
  // row was used.
  WriterEnv w("TORVELI",
              "ALTER TABLE GLCOST ADD COLUMN \"ITEMTEXT\" CHAR(50) NOT NULL DEFAULT '';\n"
              "ALTER TABLE GLCOST ADD COLUMN \"ASSIGNMENT\" CHAR(30) NOT NULL DEFAULT '';\n"
              "ALTER TABLE GLCOST ADD COLUMN \"TAXCODE\" CHAR(4) NOT NULL DEFAULT '';\n"
              "ALTER TABLE GLCOST ADD COLUMN \"POSTINGKEY\" CHAR(4) NOT NULL DEFAULT '';\n"
              "UPDATE EMPLOYEE SET COMPANY_CODE = '7';");
  // Changed after the environment is built, so the fixture's own employee is replaced only for the
  // lookup made while the line is written.
  w.data().CurrentEmpCode = "E404";
  w.data().WriteGLCostLine("CC1", "6100", "SAL", "Desc", Currency::FromUnits(1));
  // The miss goes to the message list, not to the error log that the table cases compare.
  // Comparing the whole vector also demands that the message is shown exactly once.
  EXPECT_EQ(w.env.messages.Texts(), std::vector<std::string>{"Unable to locate Employee#E404"});
  // One line with the full amount: the miss costs the line neither its money nor its place in the
  // journal.
  EXPECT_EQ(w.Rows("DEPARTMENT,AMOUNT"), "000|1.0000");
}

// SKAVEL's rule writes columns that the plain GLCOST table lacks. The table case for this company
// adds COMPANY and ISSUE first; here they are left out, and the write has to fail as a whole
// instead of leaving a line without them.
TEST(ClientRules, ColumnTheLayoutLacksFailsNamingColumnAndCompanyAndLeavesNoLine) {
  WriterEnv w("SKAVEL");
  // Only a BuildError is accepted; an exception of another type passes the handler by and fails
  // the test.
  try {
    w.data().WriteGLCostLine("CC1", "6100", "SAL", "Desc", Currency::FromUnits(1));
    // Reached only when the write returns normally. FAIL then leaves the test, so the checks after
    // the handler do not run on a line that was written after all.
    FAIL() << "no error";
  } catch (const glengine::BuildError& e) {
    // Compares the characters, not the pointers. The text has to name both the column and the
    // company, since which columns are needed depends on the company's rule.
    EXPECT_STREQ(e.what(), "The GLCOST table of company SKAVEL has no column COMPANY.");
  }
  // The error comes while a line is being filled in, so this checks that none of it was stored,
  // not even the columns that the layout does have.
  EXPECT_EQ(w.Rows(), "");
  // Back in browse state, the table holds no half-filled record, so a later posting can start its
  // own line without picking up or storing what this one left.
  EXPECT_EQ(w.data().wwTableGLCOST.state(), db::Dataset::State::kBrowse);
}

}  // namespace
