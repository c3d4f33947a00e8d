// The layout-driven journal import workbooks of the Export Program (VASKO, MOSKARIN, DULMAR, PIM, NEB, POJ,
// VORT) and the GLPARA entry counter, every workbook read back by xlrd.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QLineEdit>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "glexport/form_glexcel2.h"
#include "glexport/param_counter.h"
#include "glexport/workbook_routines.h"
#include "platform/db/query.h"
#include "program_env.h"

namespace {

using programtest::Layout;
using programtest::Param;
using programtest::ProgramEnv;
using testing::HasSubstr;
using testing::Not;

// Reads the stored text directly, not through the counter code under test. "(none)" tells a
// missing row from a row with an empty PARAMETER.
std::string CounterOf(ProgramEnv& env, const std::string& code, const std::string& key) {
  db::Query q(env.data_module->AdsConnection1);
  q.SetSql("SELECT PARAMETER FROM GLPARA WHERE CODE=:CODE AND \"KEY\"=:KEY");
  q.SetParam("CODE", db::Value(code));
  q.SetParam("KEY", db::Value(key));
  q.Open();
  return q.IsEmpty() ? "(none)" : q.FieldByName("PARAMETER").AsString();
}

// Four lines of user U1 in GL code order: 2000 credit 150.5, 33301 side "X" 10 (not in GLCODE), 5000
// debit 100, 5100 debit 50.5 (its GLCODE CONTROL "X"); U2's line 9999 must never show.
constexpr const char* kVaskoLines =
    "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLDESC, AMOUNT, COST_CENTRE) VALUES "
    "('U1', 'X', '33301', 'Creditors', 10, 'C03');"
    "UPDATE GLCODE SET CONTROL = 'X' WHERE GLCODE = '5100';";

// Each row gives the FIELDTYPE, the column letter, the code, the value that goes with the code and
// a description. G and R both show the INCR counter: with 123, G is 12, the 90 of row D11 and
// 0123, while R is 8 and 0000123. The last two rows test a LOGP without a value, which leaves an
// empty text, and a code that does not exist.
std::string VaskoLayout() {
  return Layout("VASKO", {{{"D10", "C", "LOGP", "YYYY", ""}},
                          {{"D11", "G", "ENTR", "90", ""}},
                          {{"D12", "D", "LOGP", "MM", ""}},
                          {{"D13", "E", "LOGP", "dd/mm/yyyy", ""}},
                          {{"D14", "R", "OREF", "", ""}},
                          {{"D15", "H", "ACT#", "", ""}},
                          {{"D16", "U", "DAMT", "", ""}},
                          {{"D17", "V", "CAMT", "", ""}},
                          {{"D18", "I", "GLDES", "", ""}},
                          {{"D19", "X", "CST", "", ""}},
                          {{"D20", "M", "CRED", "", ""}},
                          {{"D21", "N", "CTRL", "", ""}},
                          {{"D22", "A", "FIX", "DIV1", ""}},
                          {{"D23", "B", "LOGP", "", ""}},
                          {{"D24", "Z", "NOPE", "", ""}}});
}

// ---- the shared detail row ----

// Rows on one column: the higher FIELDTYPE stays; a code the routine does not know writes "ERRR".
TEST(LayoutDetailRow, TheLaterRowOnAColumnWinsAndAnUnknownCodeWritesErrr) {
  // Columns A and B each have two rows. In A both are FIX and "second" of D11 replaces "first" of
  // D10; in B the fixed text of D13 replaces the account code of D12. Rows 2 and 4 are both
  // checked, so the rule must hold beyond the first journal line.
  ProgramEnv env(Layout("PIM", {{{"D10", "A", "FIX", "first", ""}},
                                {{"D11", "A", "FIX", "second", ""}},
                                {{"D12", "B", "ACT#", "", ""}},
                                {{"D13", "B", "FIX", "over", ""}},
                                {{"D14", "C", "NOPE", "", ""}}}));
  env.Generate("PIM", "p.xls");
  const std::string d = env.Dump("p.xls");
  EXPECT_THAT(d, HasSubstr("A2 text second"));
  EXPECT_THAT(d, HasSubstr("A4 text second"));
  EXPECT_THAT(d, HasSubstr("B2 text over"));
  EXPECT_THAT(d, HasSubstr("C3 text ERRR"));
  EXPECT_THAT(d, Not(HasSubstr("first")));
}

// A layout row whose CELL is no column stops every routine before anything is written: no file, no
// counter raised, the error names the row. DOPOJ takes CELL as stored, so a leading blank is no column.
TEST(LayoutDetailRow, AnInvalidCellStopsBeforeAnyWrite) {
  struct Case {
    const char* layout;
    const char* cell;
  };
  // The cells fail in different ways: a digit after the letter, nothing at all, a sign, a column
  // too far, a leading blank and a digit alone. An .xls sheet ends at IV, column 256, so IW is the
  // first one outside.
  const Case cases[] = {{"VASKO", "A1"}, {"MOSKARIN", ""}, {"PIM", "A-"},
                        {"NEB", "IW"},   {"POJ", " B"},    {"VORT", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    // The valid row D10 comes before the bad row D12, so a routine that wrote while it checked
    // would be caught. The counter row is there for each layout, though the VASKO case is the one
    // that could raise it.
    ProgramEnv env(Layout(c.layout, {{{"D10", "A", "ACT#", "", ""}}, {{"D12", c.cell, "ACT#", "", ""}}}) +
                   Param("VASKO", "INCR", "7"));
    env.Generate(c.layout, "bad.xls");
    EXPECT_FALSE(std::filesystem::exists(env.Path("bad.xls")));
    const std::vector<std::string> texts = env.messages.Texts();
    // This must stop the test when there is no message, because back() on an empty vector is
    // undefined. The last text is taken since VORT shows another message before the error.
    ASSERT_FALSE(texts.empty());
    EXPECT_THAT(texts.back(), HasSubstr("Layout " + std::string(c.layout) + " row D12"));
    EXPECT_EQ(CounterOf(env, "VASKO", "INCR"), "7");
    // A failed export must not leave its workbook behind as the current one, or the next export
    // would meet it.
    EXPECT_FALSE(glexport::HasCurrentWorkbook());
  }
}

// ---- DOVASKO ----

TEST(VaskoWorkbook, HeadingsCodesAndTheEntryCounter) {
  // The period is March 2012. The layout and the counter are added after the journal lines, and
  // the first export must use 123 as stored and leave 124 behind.
  ProgramEnv env(std::string(kVaskoLines) + VaskoLayout() + Param("VASKO", "INCR", "123"), "ACME", 2012, 3);
  env.Generate("VASKO", "v.xls");
  EXPECT_THAT(env.messages.Texts(),
              testing::ElementsAre("File successfully generated in " + env.Path("v.xls")));
  const std::string d = env.Dump("v.xls");
  // Five rows are the heading and four journal lines. The 68 columns end at BP (2 x 26 + 16), far
  // beyond the columns of the layout, so the headings do not depend on it.
  EXPECT_THAT(d, HasSubstr("sheet General Journal rows=5 cols=68"));
  EXPECT_THAT(d, HasSubstr("A1 text Division"));
  EXPECT_THAT(d, HasSubstr("U1 text Debet"));
  EXPECT_THAT(d, HasSubstr("BP1 text TransactionGuid"));
  // Line order 2000 (credit), 33301 (side X), 5000, 5100; every row the same entry and own reference.
  for (const char* cell : {"A2 text DIV1", "H2 text 2000", "H3 text 33301", "H5 text 5100",
                           "G2 text 12900123", "G5 text 12900123", "R2 text 80000123", "R5 text 80000123",
                           // CAMT and DAMT as numbers, 0 on the other side and on side X
                           "U2 number 0.0", "V2 number 150.5", "U3 number 0.0", "V3 number 0.0",
                           "U4 number 100.0", "V4 number 0.0",
                           // GL code table: description, CONTROL "X"; a code not in it gives empty texts
                           "I2 text Salary Payable", "I3 text  ", "N5 text 000002", "N2 text  ",
                           // creditor codes 33300 and 33301
                           "M3 text 000002", "M4 text  ", "X3 text C03", "Z2 text ERRR", "B2 text  "}) {
    // The dump puts the value after "text " and another blank behind it, so an expected cell that
    // ends in two blanks means an empty text. "I3 text  " is such a case: 33301 has no description
    // because it is not in GLCODE.
    EXPECT_THAT(d, HasSubstr(cell));
  }
  EXPECT_THAT(d, Not(HasSubstr("9999")));
  EXPECT_EQ(CounterOf(env, "VASKO", "INCR"), "124");

  // The next export takes the next number through the same counter.
  env.messages.Clear();
  // The same database is used again, so 124 can come just from the row that the first export
  // raised.
  env.Generate("VASKO", "v2.xls");
  EXPECT_THAT(env.Dump("v2.xls"), HasSubstr("G2 text 12900124"));
  EXPECT_EQ(CounterOf(env, "VASKO", "INCR"), "125");
}

// Each case changes one thing against the same lines, layout and counter 123, and then checks the
// cells, the stored counter and the messages.
TEST(VaskoWorkbook, FiscalPeriodMonthEndAndCounterWidths) {
  struct Case {
    const char* name;
    int month;
    const char* extra_rows;
    std::vector<const char*> cells;
    const char* counter_after;  // the GLPARA counter after the export
    const char* message;        // part of an error shown; empty: none
  };
  // The fiscal year starts in April: March 2012 is period 12 of 2011, April is period 1 of 2012
  // and February is period 11 of 2011. The entry number has room for four characters and the
  // reference for seven, so 12345 gives 1234 in G but 0012345 in R. Without a counter row nothing
  // follows the 1290 and the 8; the blank at the end of those two texts checks that.
  const Case cases[] = {
      {"March ends the fiscal year", 3, "", {"C2 text 2011", "D2 text 12", "E2 text 31/03/2012"}, "124", ""},
      {"April starts it", 4, "", {"C2 text 2012", "D2 text 1", "E2 text 30/04/2012"}, "124", ""},
      {"month end of a leap February",
       2,
       "",
       {"C2 text 2011", "D2 text 11", "E2 text 29/02/2012"},
       "124",
       ""},
      {"a long counter keeps its first four",
       3,
       "UPDATE GLPARA SET PARAMETER = '12345' WHERE CODE = 'VASKO';",
       {"G2 text 12901234", "R2 text 80012345"},
       "12346",
       ""},
      {"no counter row",
       3,
       "DELETE FROM GLPARA WHERE CODE = 'VASKO';",
       {"G2 text 1290 ", "R2 text 8 "},
       "(none)",
       ""},
      {"no D11 row", 3, "DELETE FROM OUTGL_D WHERE FIELDTYPE = 'D11';", {"R2 text 80000123"}, "124", ""},
      {"a counter that is no whole number",
       3,
       "UPDATE GLPARA SET PARAMETER = '12A' WHERE CODE = 'VASKO';",
       {"G2 text 1290012A", "R2 text 8000012A"},
       "12A",
       "The counter INCR of VASKO in GLPARA is not a whole number: \"12A\""},
      {"no journal lines",
       3,
       "DELETE FROM GLCOST WHERE USERID = 'U1';",
       {"sheet General Journal rows=1"},
       "124",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The extra statements come last, so their UPDATE or DELETE finds the rows that the earlier
    // parts inserted.
    ProgramEnv env(std::string(kVaskoLines) + VaskoLayout() + Param("VASKO", "INCR", "123") + c.extra_rows,
                   "ACME", 2012, c.month);
    env.Generate("VASKO", "v.xls");
    const std::string d = env.Dump("v.xls");
    for (const char* cell : c.cells) EXPECT_THAT(d, HasSubstr(cell));
    // With no journal lines the counter still rises to 124, so a file with just the heading uses
    // up a number. A counter of "12A" is written to the cells but stays as it is in the table.
    EXPECT_EQ(CounterOf(env, "VASKO", "INCR"), c.counter_after);
    const std::vector<std::string> texts = env.messages.Texts();
    // An assertion is needed here because texts[0] and back() below rely on the count. A bad
    // counter adds its error before the completion message, and the file is written all the same.
    ASSERT_EQ(texts.size(), *c.message ? 2u : 1u) << testing::PrintToString(texts);
    if (*c.message) {
      EXPECT_THAT(texts[0], HasSubstr(c.message));
    }
    EXPECT_EQ(texts.back(), "File successfully generated in " + env.Path("v.xls"));
  }
}

// TakeParamCounter returns the text as it was stored and then saves the number plus one. A value
// it cannot raise is still returned, but it stays unchanged in GLPARA and a message is shown.
TEST(ParamCounter, ReadsAndRaisesWholeNumbersOnly) {
  struct Case {
    const char* stored;  // nullptr: no row
    std::optional<std::string> read;
    const char* after;
    bool message;
  };
  // " 0041 " comes back with its blanks and zeros, while 42 is stored without them. An empty
  // PARAMETER is an error, but a missing row is not: it gives no value and no message. The last
  // case is the largest signed 64-bit number, where adding one would overflow.
  const Case cases[] = {{"9", "9", "10", false},
                        {" 0041 ", " 0041 ", "42", false},
                        {"-1", "-1", "0", false},
                        {"1.5", "1.5", "1.5", true},
                        {"", "", "", true},
                        {nullptr, std::nullopt, "(none)", false},
                        {"9223372036854775807", "9223372036854775807", "9223372036854775807", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "no row");
    // An empty script leaves GLPARA without the BATCH row, which is the nullptr case.
    ProgramEnv env(c.stored ? Param("BATCH", "NO", c.stored) : "");
    EXPECT_EQ(glexport::TakeParamCounter(env.data_module->AdsConnection1, "BATCH", "NO"), c.read);
    EXPECT_EQ(CounterOf(env, "BATCH", "NO"), c.after);
    EXPECT_EQ(env.messages.Texts().size(), c.message ? 1u : 0u);
  }
}

// ---- DODULMAR and DOMOSKARIN ----

// Credits first whatever their cost centre; quantity, debit and credit as numbers, 0 unless above zero;
// "SGD" in G and nothing under "FTE".
TEST(DulmarWorkbook, CreditsFirstFixedColumnsAndNonPositiveAmountsAsZero) {
  ProgramEnv env(
      "UPDATE GLCOST SET COST_CENTRE = 'Z9', CREDIT = 150.5, FAMOUNT = 0 WHERE GLCODE = '2000';"
      "UPDATE GLCOST SET DEBIT = 100, FAMOUNT = 2 WHERE GLCODE = '5000';"
      "UPDATE GLCOST SET DEBIT = -50.5, CREDIT = 0, FAMOUNT = -1 WHERE GLCODE = '5100';");
  env.Generate("DULMAR", "d.xls");
  EXPECT_THAT(env.messages.Texts(),
              testing::ElementsAre("File successfully generated in " + env.Path("d.xls")));
  const std::string d = env.Dump("d.xls");
  for (const char* cell :
       {"sheet General Journal rows=4 cols=8", "A1 text Description", "H1 text FTE", "A2 text Net Oct",
        "B2 text Z9", "C2 text 2000", "D2 number 0.0", "E2 number 0.0", "F2 number 150.5", "G2 text SGD",
        "A3 text Pay Oct", "B3 text C01", "D3 number 2.0", "E3 number 100.0", "F3 number 0.0", "C4 text 5100",
        "D4 number 0.0", "E4 number 0.0", "G4 text SGD"}) {
    EXPECT_THAT(d, HasSubstr(cell));
  }
  // The heading FTE stands in H1, so the sheet has eight columns although no line writes to H.
  EXPECT_THAT(d, Not(HasSubstr("H2")));
  EXPECT_THAT(d, Not(HasSubstr("9999")));
}

TEST(MoskarinWorkbook, CompanyParametersLineCounterAndSidedAmounts) {
  ProgramEnv env(
      "UPDATE GLCOST SET AMOUNT = 1234.5 WHERE GLCODE = '5100';"
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLDESC, AMOUNT) VALUES ('U1', 'X', '5200', 'Odd', "
      "5),"
      "('U1', 'C', '5300', 'Refund', -12);" +
      Param("ACME", "DREF", "JV") + Param("ACME", "BATCHID", "B7") +
      Layout("MOSKARIN", {{{"D10", "A", "ACT#", "", ""}},
                          {{"D11", "B", "GLDES", "", ""}},
                          {{"D12", "C", "DAMT", "", ""}},
                          {{"D13", "D", "CAMT", "", ""}},
                          {{"D14", "E", "AMT", "", ""}},
                          {{"D15", "F", "PARA", "DREF", ""}},
                          {{"D16", "G", "PARA", "CUR", ""}},
                          {{"D17", "H", "PARA", "BATCHID", ""}},
                          {{"D18", "I", "PARA", "JN", ""}},
                          {{"D19", "J", "FIX", " kept ", ""}}}));
  env.Generate("MOSKARIN", "m.xls");
  const std::string d = env.Dump("m.xls");
  // Order 2000 (credit 150.5), 5000, 5100 (debit 1234.5), 5200 (side X: no DAMT or CAMT, AMT as a debit),
  // 5300 (credit -12).
  for (const char* cell : {"sheet General Journal rows=6 cols=10",
                           "A1 text GLCODE",
                           "D1 text CR.AMOUNT",
                           "A2 text 2000",
                           "B2 text Salary Payable",
                           "C2 text  fmt",
                           "D2 number 150.5",
                           "E2 text  fmt",
                           "C3 number 100.0",
                           "D3 text  fmt",
                           "E3 text 100.00",
                           "E4 text 1234.50",
                           "C5 text  fmt",
                           "D5 text  fmt",
                           "E5 text 5.00",
                           "D6 number 12.0",
                           "E6 text -12.00",
                           "F2 text JV 1",
                           "F4 text JV 3",
                           "G2 text  fmt",
                           "H2 text B7",
                           "I2 text  fmt",
                           "J2 text  kept"}) {
    // In the dump an empty text shows as two blanks before "fmt". In J2 the second blank belongs
    // to the value, because FIX keeps the blank in front of "kept".
    EXPECT_THAT(d, HasSubstr(cell));
  }
  EXPECT_THAT(d, Not(HasSubstr("9999")));
}

// ---- DOPIM and DONEB ----

TEST(PimWorkbook, AccountTypesAmountsDateAndDocumentNumber) {
  // CONTROL is stored as 'B ' for 5000 and must still give "Bank Account", so the blank at the end
  // may not count. Account 7777 is not in GLCODE: its type and description are empty, but the code
  // itself is written. Amounts are texts with a thousands comma, and a credit is negative, so
  // 1234.5 becomes -1,234.50.
  ProgramEnv env(
      "UPDATE GLCOST SET AMOUNT = 1234.5 WHERE GLCODE = '2000';"
      "UPDATE GLCODE SET CONTROL = 'B ' WHERE GLCODE = '5000';"
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLDESC, AMOUNT) VALUES ('U1', 'D', '7777', "
      "'Nowhere', 1);" +
      Param("ACME", "DOCNO", "DOC1") +
      Layout("PIM", {{{"D10", "A", "DATE", "", ""}},
                     {{"D11", "C", "DNO", "", ""}},
                     {{"D12", "D", "ACT", "", ""}},
                     {{"D13", "E", "ACT#", "", ""}},
                     {{"D14", "F", "GLDES", "", ""}},
                     {{"D15", "M", "AMT", "", ""}},
                     {{"D16", "B", "FIX", "Journal", ""}}}));
  env.Generate("PIM", "p.xls");
  // The layout fills seven columns, yet 19 are expected, because the heading row runs to S
  // whatever the layout says.
  const std::string d = env.Dump("p.xls");
  // Order 2000 (credit 1234.5, CONTROL "C"), 5000 (CONTROL "B"), 5100, 7777 (not in GLCODE).
  for (const char* cell :
       {"sheet General Journal rows=5 cols=19", "A1 text Posting Date", "M1 text Amount",
        "S1 text Bal. Gen. Prod. Posting Group", "A2 text 05/11/2012", "B2 text Journal", "C2 text DOC1",
        "D2 text G/L Account", "M2 text -1,234.50", "D3 text Bank Account", "M3 text 100.00",
        "F4 text CPF Employer", "D5 text  fmt", "E5 text 7777", "F5 text  fmt"}) {
    EXPECT_THAT(d, HasSubstr(cell));
  }
}

TEST(NebWorkbook, BatchHeaderFromTheCompanyAndDetailsUnderTheLayoutDescriptions) {
  // The header sheet takes its values from the GLPARA rows of ACME, and the details sheet takes
  // its headings from the last value of each layout row. JRNLDESC is the exception: its heading is
  // in H1, but the stored value must not appear anywhere.
  ProgramEnv env("UPDATE GLCOST SET AMOUNT = 1234.5 WHERE GLCODE = '2000';" + Param("ACME", "BATCHID", "B1") +
                 Param("ACME", "SWREVERS", "0") + Param("ACME", "JRNLDESC", "not read") +
                 Param("ACME", "FSCSPERD", "10") +
                 Layout("NEB", {{{"D10", "A", "CST", "", "Cost centre"}},
                                {{"D11", "B", "CSTDE", "", "Centre name"}},
                                {{"D12", "C", "ACT#", "", "Account"}},
                                {{"D13", "D", "AMT", "", "Amount"}},
                                {{"D14", "E", "FIX", "x", "Fixed"}}}));
  env.Generate("NEB", "n.xls");
  const std::string d = env.Dump("n.xls");
  // Both sheets have cells such as A1 and A2, so the dump is cut in two and each check looks at
  // one sheet. If the details sheet were missing, the second substr would throw and fail the test.
  const std::string headers = d.substr(0, d.find("sheet Journal_Details"));
  const std::string details = d.substr(d.find("sheet Journal_Details"));
  for (const char* cell : {"sheet Journal_Headers rows=2 cols=9", "A1 text BATCHID", "B1 text BTCHENTRY",
                           "H1 text JRNLDESC", "I1 text FSCSPERD", "A2 text B1", "G2 text 0", "I2 text 10"}) {
    EXPECT_THAT(headers, HasSubstr(cell));
  }
  EXPECT_THAT(headers, Not(HasSubstr("H2")));
  EXPECT_THAT(d, Not(HasSubstr("not read")));
  // Order 2000 (credit, no cost centre), 5000 (C01, a CST code row), 5100 (C02, none).
  for (const char* cell :
       {"sheet Journal_Details rows=4 cols=5", "A1 text Cost centre", "E1 text Fixed", "D2 text -1,234.50",
        "A3 text C01", "B3 text Finance", "D3 text 100.00", "A4 text C02", "C4 text 5100", "E4 text x"}) {
    EXPECT_THAT(details, HasSubstr(cell));
  }
  // C02 has no CST row in the code table, so no name is written, while C01 gives "Finance" one row
  // above.
  EXPECT_THAT(details, Not(HasSubstr("B4 ")));
}

// ---- DOPOJ and DOVORT on the automation-route workbook ----

TEST(PojWorkbook, LedgerLinesTypedIntoTheFirstSheet) {
  // Seven lines are added to the three of the fixture, so the line number reaches 10 on row 11 and
  // the last account is 6007.
  std::string lines = "UPDATE GLCOST SET AMOUNT = 1234.5 WHERE GLCODE = '2000';";
  for (int i = 1; i <= 7; ++i) {
    lines += "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT) VALUES ('U1', 'D', '600" +
             std::to_string(i) + "', 1);";
  }
  // The ACME parameter named FIX takes the place of the layout's own FIXV in column B, so B2 must
  // read OVR. DEPM gives the MAPCODE of the department and DEP its code, which is 007 and D1 on
  // row 3.
  ProgramEnv env(lines +
                 "INSERT INTO CODE (CATEGORY, CODE, \"DESC\", MAPCODE) VALUES ('DEP', 'D1', 'Dept', '007');" +
                 Param("ACME", "FIX", "OVR") +
                 Layout("POJ", {{{"D10", "A", "LN", "", ""}},
                                {{"D11", "B", "FIX", "FIXV", ""}},
                                {{"D12", "C", "JNDT", "", ""}},
                                {{"D13", "D", "CUR", "SGD", ""}},
                                {{"D14", "E", "ACT#", "", ""}},
                                {{"D15", "F", "DEPM", "", ""}},
                                {{"D16", "G", "DEP", "", ""}},
                                {{"D17", "K", "AMT", "", ""}},
                                {{"D18", "S", "DATE", "", ""}},
                                {{"D19", "T", "NOPE", "", ""}}}));
  env.Generate("POJ", "j.xls");
  EXPECT_THAT(env.messages.Texts(),
              testing::ElementsAre("File successfully generated in " + env.Path("j.xls")));
  // Account codes arrive as numbers here, 2000.0 instead of the text "2000", while the mapped
  // department stays the text 007 with its zeros.
  const std::string d = env.Dump("j.xls");
  for (const char* cell :
       {"sheet Sheet1 rows=11 cols=20", "A1 text Line", "B1 text Line #", "N1 text Rate",
        "S1 text Description", "T1 text Open Item Key", "A2 number 1.0", "B2 text OVR", "C2 text 31/10/2012",
        "D2 text SGD", "E2 number 2000.0", "K2 number -1234.5 fmt=#,##0.00", "S2 text Oct12 PAYROLL",
        "T2 text ERRR", "F3 text 007", "G3 text D1", "K3 number 100.0 fmt=#,##0.00", "A11 number 10.0",
        "E11 number 6007.0"}) {
    EXPECT_THAT(d, HasSubstr(cell));
  }
  for (const char* absent : {"O1 ", "P1 ", "Q1 ", "R1 ", "F4 ", "9999"})
    EXPECT_THAT(d, Not(HasSubstr(absent)));
}

// The name comes from CHAR2 of the journal line ("Tan"), not from CHAR2 of EMPMISC ("M-B"), while
// CHAR1 comes from EMPMISC. E02 has no EMPMISC row, so F4 is not written, and neither is F2.
TEST(VortWorkbook, HeadingsCodesAndTheBalanceBelowAnEmptyRow) {
  const std::string lines =
      "UPDATE GLCOST SET AMOUNT = 1234.5 WHERE GLCODE = '2000';"
      "UPDATE GLCOST SET DEBIT = 100, EMPCODE = 'E01', CHAR2 = 'Tan' WHERE GLCODE = '5000';"
      "UPDATE GLCOST SET DEBIT = 50.5, EMPCODE = 'E02' WHERE GLCODE = '5100';"
      "INSERT INTO EMPMISC (EMP_NO, CHAR1, CHAR2) VALUES ('E01', 'M-A', 'M-B');";
  // For VORT the fourth value is also the heading in row 1. That is why J1 is the number 7: the
  // text 007 is typed into the cell and loses its zeros.
  const std::string layout = Layout("VORT", {{{"D10", "A", "LN", "No", ""}},
                                             {{"D11", "B", "ACT#", "Account", ""}},
                                             {{"D12", "C", "AMT", "Amount", ""}},
                                             {{"D13", "D", "AMT-", "Signed", ""}},
                                             {{"D14", "E", "DR_CR", "Side", ""}},
                                             {{"D15", "F", "CHAR1", "Misc", ""}},
                                             {{"D16", "G", "EMPNM", "Name", ""}},
                                             {{"D17", "H", "FIELD", "DESCR", "Text"}},
                                             {{"D18", "I", "NOPE", "Bad", ""}},
                                             {{"D19", "J", "FIX", "007", "Total"}}});
  struct Case {
    const char* name;
    std::string rows;
    std::vector<const char*> cells;
    std::vector<const char*> absent;
  };
  // Three lines fill rows 2 to 4, row 5 stays empty and J6 holds the balance, 100 + 50.5 = 150.5,
  // from the DEBIT values and not from AMOUNT. Without lines the same rule puts 0 in J3. A
  // parameter named AMT replaces the code AMT in C, but not AMT- in D, since that is another code.
  const Case cases[] = {
      {"codes",
       lines + layout,
       {"sheet Sheet1 rows=6 cols=10", "A1 text No", "J1 number 7.0", "A2 number 1.0", "B2 number 2000.0",
        "C2 number -1234.5 fmt=#,##0.00", "D2 number -1234.5 fmt=#,##0.00", "E2 text C", "E3 text D",
        "C3 number 100.0 fmt=#,##0.00", "F3 text M-A", "G3 text Tan", "H3 text Pay Oct", "I2 text ERRR",
        "J2 number 7.0", "J6 number 150.5 fmt=#,##0.00"},
       {"F2 ", "F4 ", "J5 ", "9999"}},
      {"a company parameter replaces the code",
       lines + layout + Param("ACME", "AMT", "n/a"),
       {"C2 text n/a", "C4 text n/a", "D2 number -1234.5"},
       {}},
      {"no journal lines",
       layout + "DELETE FROM GLCOST WHERE USERID = 'U1';",
       {"sheet Sheet1 rows=3 cols=10", "A1 text No", "J3 number 0.0 fmt=#,##0.00"},
       {"A2 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramEnv env(c.rows);
    env.Generate("VORT", "o.xls");
    // The message about the older file comes first, before the export has done its work, so it is
    // also seen in runs that fail or are cancelled.
    EXPECT_THAT(env.messages.Texts(),
                testing::ElementsAre("Create older VORT file!",
                                     "File successfully generated in " + env.Path("o.xls")));
    const std::string d = env.Dump("o.xls");
    for (const char* cell : c.cells) EXPECT_THAT(d, HasSubstr(cell));
    for (const char* cell : c.absent) EXPECT_THAT(d, Not(HasSubstr(cell)));
    EXPECT_FALSE(env.progress.Visible());
  }
}

TEST(VortWorkbook, AFieldRowNamingNoColumnStopsBeforeAnythingIsWritten) {
  // The code FIELD takes its fourth value as a column name of GLCOST. An unknown name must be
  // found before the file is written, and the error gives both the layout row and the name.
  ProgramEnv env(Layout("VORT", {{{"D10", "A", "FIELD", "NO_SUCH", ""}}}));
  env.Generate("VORT", "o.xls");
  EXPECT_THAT(env.messages.Texts(),
              testing::ElementsAre("Create older VORT file!",
                                   "Layout VORT row D10: GLCOST has no column \"NO_SUCH\"."));
  EXPECT_FALSE(std::filesystem::exists(env.Path("o.xls")));
}

// A blank name or a cancel gives no file and no completion; the next press writes the file (the failed
// press let go of its automation workbook). The journal sheets of TOLV, VOZ and GRUVIT too.
TEST(ImportWorkbooks, BlankNameAndCancelLeaveNoFileAndTheNextPressWrites) {
  struct Case {
    const char* layout;
    bool blank;
    bool cancel;
    std::vector<std::string> messages;
  };
  // The texts must match exactly. A cancel adds none, so GRUVIT and VOZ show nothing, while VORT
  // still shows its opening message before the blank name or the cancel is noticed.
  const Case cases[] = {
      {"POJ", true, false, {"File path cannot blank"}},
      {"VORT", true, false, {"Create older VORT file!", "File path cannot blank"}},
      {"VORT", false, true, {"Create older VORT file!"}},
      {"VASKO", true, false, {"File path cannot blank"}},
      {"TOLV", true, false, {"File path cannot blank"}},
      {"GRUVIT", true, false, {"File path cannot blank"}},
      {"GRUVIT", false, true, {}},
      {"VOZ", false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + (c.blank ? " blank" : " cancel"));
    // One layout row is enough, because the test is about whether a file appears and not about its
    // columns.
    ProgramEnv env(Layout(c.layout, {{{"D10", "A", "ACT#", "", ""}}}));
    if (c.cancel) env.progress.CancelAfter(1);
    env.form->ClientCode = c.layout;
    // The form is filled and pressed by hand so that the name can be two blanks, which must count
    // as no name.
    env.form->Edit1->setText(QString::fromStdString(c.blank ? std::string("  ") : env.Path("o.xls")));
    env.form->Button1Click();
    EXPECT_EQ(env.messages.Texts(), c.messages);
    EXPECT_FALSE(std::filesystem::exists(env.Path("o.xls")));
    EXPECT_FALSE(env.progress.Visible());
    // This has to be checked before the next press, which works with a workbook of its own.
    EXPECT_FALSE(glexport::HasCurrentWorkbook());
    // The second press uses the same form, so anything left over from the blank name or the cancel
    // would show up here.
    env.Generate(c.layout, "o.xls");
    // Account 2000 is on the first journal line, so finding it shows that the file has real lines
    // and not just a heading.
    EXPECT_THAT(env.Dump("o.xls"), HasSubstr(" 2000"));
  }
}

}  // namespace
