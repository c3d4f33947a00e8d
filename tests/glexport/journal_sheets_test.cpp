// The journal sheets typed into the automation-route workbook (TOLV, VOZ, GRUVIT), every workbook read
// back by xlrd: values, types, number formats, bold and the cached results of the sums.
#include <filesystem>
#include <string>
#include <vector>

#include <QLineEdit>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "glexport/form_glexcel2.h"
#include "glexport/workbook_routines.h"
#include "platform/workbook/workbook.h"
#include "program_env.h"

namespace {

using programtest::Layout;
using programtest::Param;
using programtest::ProgramEnv;
using testing::HasSubstr;
using testing::Not;

// The fixture's lines of U1 with their DEBIT and CREDIT: 2000 credit 150.5 (a bank account, no cost
// centre), 5000 debit 100 (C01), 5100 debit 50.5 (C02); U2's 9999 must never show.
constexpr const char* kSidedAmounts =
    "UPDATE GLCOST SET DEBIT = AMOUNT WHERE DEBIT_CREDIT = 'D';"
    "UPDATE GLCOST SET CREDIT = AMOUNT WHERE DEBIT_CREDIT = 'C';";

// Cells match as plain substrings of the dump, so the end of each string decides how much it pins.
// One ending in "\n" also proves that nothing, such as bold, follows the format, while one ending
// in "fmt" leaves the format open.
void ExpectCells(const std::string& dump, const std::vector<const char*>& cells,
                 const std::vector<const char*>& absent = {}) {
  for (const char* cell : cells) EXPECT_THAT(dump, HasSubstr(cell));
  // An absent cell needs its trailing blank: "A2 " rules out cell A2 alone, where "A2" would also
  // match A21. A bare value such as "9999" is ruled out everywhere in the dump, inside longer
  // texts and numbers too.
  for (const char* cell : absent) EXPECT_THAT(dump, Not(HasSubstr(cell)));
}

// A layout's workbook on the fixture with further rows: cells that must stand in xlrd's reading and
// cells that must not.
struct SheetCase {
  const char* name;
  // SQL run on top of the fixture, built by joining statements, so each part must end its own
  // statement. Order counts, since a later UPDATE works on what the earlier ones left.
  std::string rows;
  std::vector<const char*> cells;
  std::vector<const char*> absent;
};

// Each case written under its own database, then its completion message, its cells and no progress.
void ExpectSheets(const std::string& layout, const std::vector<SheetCase>& cases) {
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramEnv env(c.rows);
    env.Generate(layout, "out.xls");
    // Exactly one message may appear, so a stray warning fails the case as well. A successful TOLV
    // run shows no message at all, so its tests cannot go through this helper.
    EXPECT_THAT(env.messages.Texts(),
                testing::ElementsAre("File successfully generated in " + env.Path("out.xls")));
    ExpectCells(env.Dump("out.xls"), c.cells, c.absent);
    EXPECT_FALSE(env.progress.Visible());
  }
}

// ---- DOJOURNALTEMPLATE ----

std::string TemplateLayout() {
  // Each row gives the FIELDTYPE, the column, the name of the value, the fixed text that FIX
  // writes and a heading. NOPE is no known name: under TOLV its column stays empty, which the test
  // below checks with H17.
  return Layout("TOLV", {{{"A01", "B", "FIX", "Y", ""}},
                         {{"D10", "C", "COMID", "", ""}},
                         {{"D11", "D", "SEG", "", ""}},
                         {{"D12", "E", "ACT#", "", ""}},
                         {{"D13", "F", "CST", "", ""}},
                         {{"D14", "G", "ACT", "", ""}},
                         {{"D15", "H", "NOPE", "", ""}},
                         {{"D16", "K", "DR", "", ""}},
                         {{"D17", "L", "CR", "", ""}},
                         {{"H10", "M", "DESC", "", ""}}});
}

// The lines fill rows 17 to 19, row 20 stays empty and the totals stand in row 21, which gives the
// 21 rows expected. K21 is 100 + 50.5 = 150.5, equal to the single credit in L21. An amount
// appears only on its own side, so K17 and L18 must be missing rather than zero.
TEST(JournalTemplate, FixedCellsLinesFromRow17AndSumsBelowAnEmptyRow) {
  ProgramEnv env(TemplateLayout());
  // Both values come from the form, not from the database, and must be set before Generate. The
  // company appears under COMID in C17, and the date is copied as text into J11.
  env.form->CompanyId = "CID9";
  env.form->JournalDate = "31/10/2012";
  env.Generate("TOLV", "t.xls");
  EXPECT_TRUE(env.messages.Texts().empty()) << testing::PrintToString(env.messages.Texts());
  const std::string d = env.Dump("t.xls");
  ExpectCells(
      d,
      {"sheet Journal 1 rows=21 cols=13", "A1 number 2.0 fmt=General\n", "B1 text JOURNAL fmt=General\n",
       "C1 text Do not delete these values! They are critical to the operation of the Journal Template. "
       "Leave row 1 hidden. fmt=General\n",
       "F1 text US fmt=General\n", "B3 text Template Type: fmt=General bold",
       "G3 text Functional Journal fmt=General bold", "B4 text Template Style fmt=General bold",
       "G4 text Single Journal Entry fmt=General bold", "B5 text Set of Books: fmt=General bold",
       "G5 text Kolxxx Primary CHF fmt=General bold", "B6 text Database: fmt=General bold",
       "G6 text TRUMOL fmt=General bold", "B8 text Currency fmt=General bold",
       "I8 text List - Text: fmt=General bold", "J8 text SGD fmt=General bold",
       "J9 text Spreadsheet fmt=General bold", "B10 text Category fmt=General bold",
       "J10 text Payroll fmt=General bold", "B11 text Accounting Date fmt=General bold",
       "I11 text List - Date: fmt=General bold", "J11 text 31/10/2012 fmt=General bold",
       "B12 text Journal Name fmt=General bold", "I12 text Text: fmt=General bold",
       "J13 text Payroll template fmt=General bold", "B13 text Journal Description fmt=General bold",
       "B15 text Upl fmt=General bold", "C15 text CORP fmt=General bold", "J15 text FUTURE fmt=General bold",
       "K15 text DR fmt=General bold", "L15 text CR fmt=General bold",
       "M15 text DESCRIPTION fmt=General bold",
       // 2000 (credit), 5000, 5100 (debits) in rows 17 to 19; every FIELDTYPE of the layout writes
       "B17 text Y fmt=General\n", "C17 text CID9 fmt", "E17 number 2000.0 fmt",
       "L17 number 150.5 fmt=#,##0.00\n", "M17 text Salary Payable fmt", "B18 text Y fmt",
       "E18 number 5000.0 fmt", "K18 number 100.0 fmt=#,##0.00\n", "M18 text Salary fmt",
       "K19 number 50.5 fmt=#,##0.00\n", "M19 text CPF Employer fmt",
       // totals after one empty row
       "B21 text Totals: fmt=General bold", "K21 number 150.5 fmt=#,##0.00 bold",
       "L21 number 150.5 fmt=#,##0.00 bold"},
      {"A2 ", "A16 ", "K17 ", "L18 ", "H17 ", "B20 ", "9999", "Other user"});
  // The dump shows only the cached results, so the formulas are read back with our own reader. Its
  // rows and columns count from zero: (20, 10) is K21. The range runs to row 20, one past the last
  // line, and so takes in the empty row.
  const workbook::Workbook written = workbook::Workbook::Open(env.Path("t.xls"));
  EXPECT_EQ(written.sheet(0).FormulaText(20, 10), "=SUM(K$17:K$20)");
  EXPECT_EQ(written.sheet(0).FormulaText(20, 11), "=SUM(L$17:L$20)");
  // No workbook may stay current once the run is over. The tests of stopped runs make the same
  // check, so success and failure must both release it.
  EXPECT_FALSE(glexport::HasCurrentWorkbook());
}

// One journal line in row 17 under SEG (D), ACT (G), CST (F), DR (K) and CR (L).
TEST(JournalTemplate, SegmentsCostCentreAndSidedAmountsByLine) {
  // The text of line is spliced into the VALUES list right after 'U1', so it must hold four SQL
  // literals in the order of the INSERT below.
  struct Case {
    const char* name;
    const char* line;  // DEBIT_CREDIT, GLCODE, AMOUNT, COST_CENTRE
    std::vector<const char*> cells;
    std::vector<const char*> absent;
  };
  // The segments depend on account and side together: 2000 gives 000 and 000 on a credit line, but
  // 990 and 999 on a debit line, as 5000 does on a credit line. An empty cost centre becomes 0000,
  // and 0042 stays text, which keeps its leading zeros. The debit of -20 is written as 20, without
  // its sign. A side other than D or C still gets its segments but no amount.
  const Case cases[] = {
      {"bank account on a credit line",
       "'C', '2000', 150.5, ''",
       {"D17 text 000 fmt", "G17 text 000 fmt", "F17 text 0000 fmt", "L17 number 150.5 fmt=#,##0.00"},
       {"K17 "}},
      {"bank account on a debit line",
       "'D', '2000', -20, 'C01'",
       {"D17 text 990 fmt", "G17 text 999 fmt", "F17 text C01 fmt", "K17 number 20.0 fmt=#,##0.00"},
       {"L17 "}},
      {"another account on a credit line",
       "'C', '5000', 7, '0042'",
       {"D17 text 990 fmt", "G17 text 999 fmt", "F17 text 0042 fmt", "L17 number 7.0 fmt=#,##0.00"},
       {"K17 "}},
      {"a line of another side",
       "'X', '5000', 7, ''",
       {"D17 text 990 fmt", "F17 text 0000 fmt"},
       {"K17 ", "L17 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the fixture's U1 lines first leaves the inserted one as the whole journal, so it is
    // sure to land in row 17. DEBIT and CREDIT are not filled here: the template works out both
    // sides from AMOUNT and DEBIT_CREDIT.
    ProgramEnv env(
        std::string("DELETE FROM GLCOST WHERE USERID = 'U1';"
                    "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT, COST_CENTRE) VALUES "
                    "('U1', ") +
        c.line + ");" +
        Layout("TOLV", {{{"D11", "D", "SEG", "", ""}},
                        {{"D12", "F", "CST", "", ""}},
                        {{"D13", "G", "ACT", "", ""}},
                        {{"D14", "K", "DR", "", ""}},
                        {{"D15", "L", "CR", "", ""}}}));
    env.Generate("TOLV", "t.xls");
    const std::string d = env.Dump("t.xls");
    ExpectCells(d, c.cells, c.absent);
    // Line in row 17, empty row 18, totals in row 19. This holds for side X too, where neither
    // amount is written.
    EXPECT_THAT(d, HasSubstr("rows=19 "));
  }
}

// A GL code missing from GLCODE writes nothing under ACT, and stops the template under SEG: the message,
// no file, and the earlier file stays as it was.
TEST(JournalTemplate, AGlCodeMissingFromTheTableStopsOnlyUnderSeg) {
  const std::string missing =
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, AMOUNT) VALUES ('U1', 'D', '7777', 1);";
  {
    // Four lines move the totals down to row 22, after the empty row 21. The layout has no DR
    // column, so the sum in K22 covers empty cells and is 0. G20 must be missing, while the
    // account number in E20 is still written, because ACT# does not need the GLCODE row.
    ProgramEnv env(missing + Layout("TOLV", {{{"D10", "E", "ACT#", "", ""}}, {{"D11", "G", "ACT", "", ""}}}));
    env.Generate("TOLV", "t.xls");
    const std::string d = env.Dump("t.xls");
    // 2000, 5000, 5100, 7777 in rows 17 to 20
    ExpectCells(d, {"E20 number 7777.0", "G19 text 999 fmt", "K22 number 0.0"}, {"G20 "});
  }
  // Same journal, with SEG in place of ACT. Three good lines come before 7777, yet no partial file
  // may be left behind.
  ProgramEnv env(missing + Layout("TOLV", {{{"D10", "E", "ACT#", "", ""}}, {{"D11", "D", "SEG", "", ""}}}));
  env.Generate("TOLV", "t.xls");
  EXPECT_THAT(env.messages.Texts(), testing::ElementsAre("Unable to Locate GLcode# 7777"));
  EXPECT_FALSE(std::filesystem::exists(env.Path("t.xls")));
  EXPECT_FALSE(glexport::HasCurrentWorkbook());
}

// Every layout row is checked before anything is written, CELL as stored: a leading blank is no column.
TEST(JournalSheets, AnInvalidLayoutCellStopsBeforeAnyWrite) {
  struct Case {
    const char* layout;
    const char* fieldtype;
  };
  // The first row, with column A, is valid, so only the second can stop the run. Trimmed, " B"
  // would pass as column B; the message quotes it with its blank to show that it was taken as
  // stored.
  for (const Case& c : {Case{"TOLV", "X01"}, Case{"GRUVIT", "D12"}}) {
    SCOPED_TRACE(c.layout);
    ProgramEnv env(Layout(c.layout, {{{"D10", "A", "ACT#", "", ""}}, {{c.fieldtype, " B", "ACT#", "", ""}}}));
    env.Generate(c.layout, "bad.xls");
    EXPECT_THAT(env.messages.Texts(),
                testing::ElementsAre("Layout " + std::string(c.layout) + " row " + c.fieldtype +
                                     ": the cell \" B\" is not a column from A to IV."));
    EXPECT_FALSE(std::filesystem::exists(env.Path("bad.xls")));
    EXPECT_FALSE(glexport::HasCurrentWorkbook());
  }
}

// ---- DODOCUMENTUPLOAD ----

TEST(DocumentUpload, HeadingsDocumentHeaderOnceAndLinesBySide) {
  // The order matters: the first statements copy AMOUNT into DEBIT or CREDIT, then the credit of
  // 2000 is raised to 1234.5 while its AMOUNT stays 150.5. Finding 1234.5 in N2 thus proves that
  // the upload reads CREDIT. The X line carries both 9 and 3 to show which of them is taken.
  const std::string lines =
      std::string(kSidedAmounts) +
      "UPDATE GLCOST SET CREDIT = 1234.5 WHERE GLCODE = '2000';"
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLDESC, DEBIT, CREDIT, COST_CENTRE) "
      "VALUES ('U1', 'X', '6000', 'Odd', 9, 3, 'C06');";
  // No layout rows are given, as the columns of this sheet are fixed. A credit line gets posting
  // key 50 and its account in K, a debit line key 40 and its account in F. Without a REF parameter
  // only D2 is left out of the document header. Without lines the header is not written at all,
  // even when REF is there, and just the headings remain.
  ExpectSheets(
      "VOZ",
      {
          {"lines",
           lines + Param("ACME", "REF", "DOC-9"),
           {"sheet Sheet1 rows=5 cols=22", "A1 text NEW DOCUMENT? [X = CREATE A NEW DOCUMENT] fmt",
            "B1 text DOCUMENT TYPE (BKPF-BLART) fmt", "C1 text DOCUMENT DATE (BKPF-BLDAT) fmt",
            "D1 text REFERENCE (BKPF-XBLNR) fmt", "E1 text POSTING KEY [RF05A-NEWBS] fmt",
            "F1 text ACCOUNT (DEBIT) [BSEG-HKONT] fmt", "G1 text COST CENTER (DEBIT) [BSEG-KOSTL] fmt",
            "H1 text ORDER (DEBIT) [COBL-AUFNR] fmt", "I1 text TAX CODE [BSEG-MWSKZ] fmt",
            "J1 text TAX AMOUNT [BSEG-MWSKZ] fmt", "K1 text ACCOUNT (CREDIT) [BSEG-HKONT] fmt",
            "L1 text COST CENTER (CREDIT) [BSEG-KOSTL] fmt", "M1 text ORDER (CREDIT) [COBL-AUFNR] fmt",
            "N1 text AMOUNT IN LOCAL CURRENCY [BSEG-WRBTR] fmt", "O1 text TEXT DESCRIPTION [BSEG-SGTXT] fmt",
            "P1 text ASSIGNMENT [BSEG-ZUONR] fmt", "Q1 text PROFIT CENTER(DEBIT) [BSEG-PRCTR] fmt",
            "R1 text PROFIT CENTER(CREDIT) [BSEG-PRCTR] fmt", "S1 text TRADING PARTNER [BSEG-VBUND] fmt",
            "T1 text Currency [BKPF-WAERS] fmt", "U1 text Exchange Rate [BKPF-KURSF] fmt",
            "V1 text G/L Indicator [BSEG-UMSKZ] fmt",
            // header beside the first line (2000, a credit without cost centre)
            "A2 text X fmt", "B2 text SA fmt", "C2 number 20121105.0 fmt", "D2 text DOC-9 fmt",
            "E2 number 50.0 fmt", "K2 number 2000.0 fmt", "N2 number 1234.5 fmt",
            "O2 text Salary Payable fmt",
            // debits
            "E3 number 40.0 fmt", "F3 number 5000.0 fmt", "G3 text C01 fmt", "N3 number 100.0 fmt",
            "O3 text Salary fmt", "F4 number 5100.0 fmt", "N4 number 50.5 fmt",
            // side X: its credit and text only
            "N5 number 3.0 fmt", "O5 text Odd fmt"},
           {"F2 ", "G2 ", "L2 ", "H2 ", "A3 ", "B3 ", "C3 ", "D3 ", "K3 ", "L3 ", "E5 ", "F5 ", "G5 ", "K5 ",
            "L5 ", "9999"}},
          {"no REF row", lines, {"C2 number 20121105.0 fmt", "E2 number 50.0"}, {"D2 "}},
          {"no lines",
           "DELETE FROM GLCOST WHERE USERID = 'U1';" + Param("ACME", "REF", "DOC-9"),
           {"sheet Sheet1 rows=1 cols=22", "V1 text G/L Indicator"},
           {"A2 ", "DOC-9"}},
      });
}

// ---- DOGRUVIT ----

TEST(GruvitWorksheet, HeadingsCodesOverridesAndTotals) {
  // The amounts are copied into DEBIT and CREDIT because D_AMT and C_AMT read those columns. The
  // CHAR1 set on 2000 comes out under DDATE in A2 as plain text, neither a date nor a number.
  const std::string lines =
      std::string(kSidedAmounts) + "UPDATE GLCOST SET CHAR1 = '20121031' WHERE GLCODE = '2000';";
  // Here the last value of each row is the heading in row 1. The unknown name NOPE keeps its
  // heading and writes ERRR on each line, unlike in TOLV, where it leaves the column empty.
  const std::string layout = Layout("GRUVIT", {{{"D10", "A", "DDATE", "", "Date"}},
                                               {{"D11", "B", "DESC", "", "Text"}},
                                               {{"D12", "C", "GLDES", "", "Name"}},
                                               {{"D13", "D", "ACT#", "", "Account"}},
                                               {{"D14", "E", "FIX", "K1", "Fixed"}},
                                               {{"D15", "F", "D_AMT", "", "Debit"}},
                                               {{"D16", "G", "C_AMT", "", "Credit"}},
                                               {{"D17", "H", "NOPE", "", "Bad"}}});
  // A company parameter named like a layout value replaces it on each line as text: ACT# gives
  // 0099 with its zeros. Under D_AMT the text "none" also loses the number format and the debit
  // total, but the credit total stays. Unlike TOLV, the side without an amount shows 0. Totals add
  // up whether or not they balance: 100 + 60.25 = 160.25 against 150.5. With no lines there is no
  // totals row either.
  ExpectSheets("GRUVIT",
               {
                   {"three lines",
                    lines + layout,
                    {"sheet Sheet1 rows=6 cols=8", "A1 text Date fmt", "B1 text Text fmt",
                     "D1 text Account fmt", "F1 text Debit fmt", "H1 text Bad fmt",
                     // 2000 (credit), 5000, 5100 in rows 2 to 4
                     "A2 text 20121031 fmt", "B2 text Net Oct fmt", "C2 text Salary Payable fmt",
                     "D2 number 2000.0 fmt", "E2 text K1 fmt", "F2 number 0.0 fmt=#,##0.00\n",
                     "G2 number 150.5 fmt=#,##0.00\n", "H2 text ERRR fmt", "A3 text A fmt",
                     "F3 number 100.0 fmt=#,##0.00\n", "G3 number 0.0 fmt=#,##0.00\n", "H4 text ERRR fmt",
                     // totals after one empty row
                     "F6 number 150.5 fmt=#,##0.00\n", "G6 number 150.5 fmt=#,##0.00\n"},
                    {"A5 ", "A6 ", "9999"}},
                   {"an unbalanced journal",
                    lines + layout + "UPDATE GLCOST SET DEBIT = 60.25 WHERE GLCODE = '5100';",
                    {"F4 number 60.25", "F6 number 160.25 fmt=#,##0.00\n", "G6 number 150.5 fmt=#,##0.00\n"},
                    {}},
                   {"a company parameter under ACT#",
                    lines + layout + Param("ACME", "ACT#", "0099"),
                    {"D1 text Account fmt", "D2 text 0099 fmt", "D4 text 0099 fmt"},
                    {"2000.0"}},
                   {"a company parameter under D_AMT leaves out the debit total",
                    lines + layout + Param("ACME", "D_AMT", "none"),
                    {"F2 text none fmt=General", "F4 text none", "G6 number 150.5 fmt=#,##0.00\n"},
                    {"F6 "}},
                   {"no lines",
                    layout + "DELETE FROM GLCOST WHERE USERID = 'U1';",
                    {"sheet Sheet1 rows=1 cols=8"},
                    {"F3 "}},
               });
}

}  // namespace
