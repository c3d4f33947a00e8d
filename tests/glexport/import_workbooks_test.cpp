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
  const Case cases[] = {{"VASKO", "A1"}, {"MOSKARIN", ""}, {"PIM", "A-"},
                        {"NEB", "IW"},   {"POJ", " B"},    {"VORT", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    ProgramEnv env(Layout(c.layout, {{{"D10", "A", "ACT#", "", ""}}, {{"D12", c.cell, "ACT#", "", ""}}}) +
                   Param("VASKO", "INCR", "7"));
    env.Generate(c.layout, "bad.xls");
    EXPECT_FALSE(std::filesystem::exists(env.Path("bad.xls")));
    const std::vector<std::string> texts = env.messages.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_THAT(texts.back(), HasSubstr("Layout " + std::string(c.layout) + " row D12"));
    EXPECT_EQ(CounterOf(env, "VASKO", "INCR"), "7");
    EXPECT_FALSE(glexport::HasCurrentWorkbook());
  }
}

// ---- DOVASKO ----

TEST(VaskoWorkbook, HeadingsCodesAndTheEntryCounter) {
  ProgramEnv env(std::string(kVaskoLines) + VaskoLayout() + Param("VASKO", "INCR", "123"), "ACME", 2012, 3);
  env.Generate("VASKO", "v.xls");
  EXPECT_THAT(env.messages.Texts(),
              testing::ElementsAre("File successfully generated in " + env.Path("v.xls")));
  const std::string d = env.Dump("v.xls");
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
    EXPECT_THAT(d, HasSubstr(cell));
  }
  EXPECT_THAT(d, Not(HasSubstr("9999")));
  EXPECT_EQ(CounterOf(env, "VASKO", "INCR"), "124");

  // The next export takes the next number through the same counter.
  env.messages.Clear();
  env.Generate("VASKO", "v2.xls");
  EXPECT_THAT(env.Dump("v2.xls"), HasSubstr("G2 text 12900124"));
  EXPECT_EQ(CounterOf(env, "VASKO", "INCR"), "125");
}

TEST(VaskoWorkbook, FiscalPeriodMonthEndAndCounterWidths) {
  struct Case {
    const char* name;
    int month;
    const char* extra_rows;
    std::vector<const char*> cells;
    const char* counter_after;  // the GLPARA counter after the export
    const char* message;        // part of an error shown; empty: none
  };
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
    ProgramEnv env(std::string(kVaskoLines) + VaskoLayout() + Param("VASKO", "INCR", "123") + c.extra_rows,
                   "ACME", 2012, c.month);
    env.Generate("VASKO", "v.xls");
    const std::string d = env.Dump("v.xls");
    for (const char* cell : c.cells) EXPECT_THAT(d, HasSubstr(cell));
    EXPECT_EQ(CounterOf(env, "VASKO", "INCR"), c.counter_after);
    const std::vector<std::string> texts = env.messages.Texts();
    ASSERT_EQ(texts.size(), *c.message ? 2u : 1u) << testing::PrintToString(texts);
    if (*c.message) {
      EXPECT_THAT(texts[0], HasSubstr(c.message));
    }
    EXPECT_EQ(texts.back(), "File successfully generated in " + env.Path("v.xls"));
  }
}

TEST(ParamCounter, ReadsAndRaisesWholeNumbersOnly) {
  struct Case {
    const char* stored;  // nullptr: no row
    std::optional<std::string> read;
    const char* after;
    bool message;
  };
  const Case cases[] = {{"9", "9", "10", false},
                        {" 0041 ", " 0041 ", "42", false},
                        {"-1", "-1", "0", false},
                        {"1.5", "1.5", "1.5", true},
                        {"", "", "", true},
                        {nullptr, std::nullopt, "(none)", false},
                        {"9223372036854775807", "9223372036854775807", "9223372036854775807", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "no row");
    ProgramEnv env(c.stored ? Param("BATCH", "NO", c.stored) : "");
    EXPECT_EQ(glexport::TakeParamCounter(env.data_module->AdsConnection1, "BATCH", "NO"), c.read);
    EXPECT_EQ(CounterOf(env, "BATCH", "NO"), c.after);
    EXPECT_EQ(env.messages.Texts().size(), c.message ? 1u : 0u);
  }
}

}  // namespace
