// The summaries by cost centre of the Export Program (GRENO, PUVANE, KY, KAF, KESTOL, KEB), read back by
// xlrd: values, types, number formats, fonts and cached formula results; formulas read by our reader.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/query.h"
#include "platform/workbook/workbook.h"
#include "program_env.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// The summary fixture plus the test's rows, or a generated company, run by user U1 for October 2012.
class SummaryEnv : public programtest::ProgramEnv {
 public:
  explicit SummaryEnv(const std::string& rows_sql = {})
      : ProgramEnv(programtest::FixtureRows{"summary_workbooks.sql", rows_sql}, "ACME", 2012, 10,
                   programtest::RunStateFill::kBare) {
    SetCaller();
  }
  using Generated = programtest::GeneratedCompany;
  explicit SummaryEnv(Generated generated) : ProgramEnv(generated, programtest::RunStateFill::kBare) {
    SetCaller();
  }

  // Presses "Generate File" for the layout with the first file name; gives xlrd's reading of the file.
  std::string Generate(const std::string& layout, const std::string& file = "out.xls") {
    ProgramEnv::Generate(layout, file);
    if (!std::filesystem::exists(dir / file))
      return "no file; messages: " + testing::PrintToString(messages.Texts());
    return Dump(file);
  }
  std::string Formula(const std::string& file, int sheet, const std::string& cell) const {
    const workbook::Workbook book = workbook::Workbook::Open(dir / file);
    const workbook::CellRef at = workbook::ParseCellRef(cell);
    return book.sheet(sheet).FormulaText(at.row, at.col);
  }
  // The values of one column of a query, one a line.
  std::string Column(const std::string& sql) {
    db::Query query(data_module->AdsConnection1);
    query.SetSql(sql);
    query.Open();
    std::string out;
    for (query.First(); !query.Eof(); query.Next()) out += query.Field(0).AsString() + "\n";
    return out;
  }

 private:
  void SetCaller() {
    data_module->CallerParams.SystemName = "Payroll SG";
    data_module->CallerParams.FilterCaption = "All";
  }
};

// What xlrd read of one cell of a sheet ("number 100.0 fmt=#,##0.00 bold"), "" when it is empty.
std::string CellOf(const std::string& dump, const std::string& sheet, const std::string& cell) {
  std::istringstream in(dump);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("sheet ", 0) == 0) inside = line.rfind("sheet " + sheet + " rows=", 0) == 0;
    if (inside && line.rfind(cell + " ", 0) == 0) return line.substr(cell.size() + 1);
  }
  return {};
}

std::string SecondJournal(const std::vector<std::string>& values) {
  std::string sql =
      "INSERT INTO GLCOST2 (USERID, DEBIT_CREDIT, GLCODE, GLDESC, AMOUNT, COST_CENTRE, CST_DESC, CHAR1, "
      "\"LINE\", GLLINE, DEPARTMENT) VALUES ";
  for (size_t i = 0; i < values.size(); ++i) sql += (i ? ", (" : "(") + values[i] + ")";
  return sql + ";\n";
}

// ---- journal reports ----

// n cost centres CC01.. with amounts -1, -2, ... on one line; the columns run from C.
struct WidthCase {
  int centres;
  const char* last;
  const char* total;
};

TEST(JournalReports, CostCentreColumnsRunPastZAndTheTotalFollowsTheLast) {
  for (const WidthCase c : {WidthCase{24, "Z", "AA"}, WidthCase{25, "AA", "AB"}}) {
    std::vector<std::string> rows;
    for (int i = 1; i <= c.centres; ++i) {
      const std::string code = (i < 10 ? "CC0" : "CC") + std::to_string(i);
      rows.push_back("'U1', 'D', '5000', 'Salary', -" + std::to_string(i) + ", '" + code + "', 'Desc" +
                     std::to_string(i) + "', 'G1', '1', 'L1', ''");
    }
    const double sum = c.centres * (c.centres + 1) / 2.0;
    {
      SummaryEnv env(SecondJournal(rows));
      const std::string d = env.Generate("GRENO");
      EXPECT_EQ(CellOf(d, "Journal", std::string(c.last) + "3"),
                "text CC" + std::to_string(c.centres) + " fmt=General underline");
      EXPECT_EQ(CellOf(d, "Journal", std::string(c.total) + "4"), "text Grand Total fmt=General underline");
      EXPECT_EQ(CellOf(d, "Journal", std::string(c.total) + "5"),
                "number " + workbook::NumberText(-sum) + ".0 fmt=#,##0.00");
      EXPECT_EQ(env.Formula("out.xls", 0, std::string(c.total) + "5"),
                "=SUM(C5:" + std::string(c.last) + "5)");
      EXPECT_EQ(CellOf(d, "Journal", "A5"), "text 5000 fmt=General");
    }
    {
      SummaryEnv env(SecondJournal(rows));
      const std::string d = env.Generate("PUVANE");
      EXPECT_EQ(CellOf(d, "Journal", std::string(c.last) + "4"), "text CC" + std::to_string(c.centres) +
                                                                     " - Desc" + std::to_string(c.centres) +
                                                                     " fmt=General underline");
      EXPECT_EQ(CellOf(d, "Journal", std::string(c.total) + "4"), "");
      // A group row first, so the line is row 6; amounts positive.
      EXPECT_EQ(CellOf(d, "Journal", std::string(c.last) + "6"),
                "number " + std::to_string(c.centres) + ".0 fmt=#,##0.00");
    }
  }
}

// Two CHAR1 groups share a line: each group shows its own amounts; amounts of U1 become positive, U2's
// rows stay as they were; the user's P_HIST1 map is rewritten and left behind.
TEST(JournalReports, PuvaneGroupsShowTheirOwnSumsAndChangeOnlyTheUsersRows) {
  SummaryEnv env(
      SecondJournal({
          "'U1', 'D', '5000', 'Salary', 100, 'C01', 'Finance', 'G1', '1', 'L1', ''",
          "'U1', 'D', '5000', 'Salary', 30, 'C01', 'Finance', 'G2', '1', 'L1', ''",
          "'U1', 'D', '5000', 'Salary', -5, 'C02', 'Sales', 'G2', '1', 'L1', ''",
      }) +
      "INSERT INTO P_HIST1 (USERID, EMPCODE, ALW_CODE) VALUES ('U1', 'OLD', 'X'), ('U2', 'C01', 'Q');");
  const std::string d = env.Generate("PUVANE");
  EXPECT_EQ(CellOf(d, "Journal", "A1"), "text Payroll SG fmt=General");
  EXPECT_EQ(CellOf(d, "Journal", "A2"), "text Journal Report for Month of OCT 2012 fmt=General");
  EXPECT_EQ(CellOf(d, "Journal", "C4"), "text C01 - Finance fmt=General underline");
  EXPECT_EQ(CellOf(d, "Journal", "D4"), "text C02 - Sales fmt=General underline");
  EXPECT_EQ(CellOf(d, "Journal", "B5"), "text G1 fmt=General bold");
  EXPECT_EQ(CellOf(d, "Journal", "B6"), "text Salary fmt=General");
  EXPECT_EQ(CellOf(d, "Journal", "C6"), "number 100.0 fmt=#,##0.00");
  EXPECT_EQ(CellOf(d, "Journal", "D6"), "number 0.0 fmt=#,##0.00");
  EXPECT_EQ(CellOf(d, "Journal", "B7"), "text G2 fmt=General bold");
  EXPECT_EQ(CellOf(d, "Journal", "C8"), "number 30.0 fmt=#,##0.00");
  EXPECT_EQ(CellOf(d, "Journal", "D8"), "number 5.0 fmt=#,##0.00");
  EXPECT_THAT(env.messages.Texts(), ElementsAre("-Export file completed -\n" + env.Path("out.xls")));
  EXPECT_EQ(env.Column("SELECT AMOUNT FROM GLCOST2 WHERE USERID = 'U2'"), "-7\n");
  EXPECT_EQ(env.Column("SELECT EMPCODE || '=' || ALW_CODE FROM P_HIST1 WHERE USERID = 'U1' ORDER BY EMPCODE"),
            "C01=C\nC02=D\n");
  EXPECT_EQ(env.Column("SELECT EMPCODE FROM P_HIST1 WHERE USERID = 'U2'"), "C01\n");
}

// GRENO: GL code and description per line in LINE order, codes and descriptions as headings, a row total;
// a cost centre with two descriptions gets two columns, its amounts under the first.
TEST(JournalReports, GrenoLineRowsCarryTheirCodesAndARowTotal) {
  SummaryEnv env(SecondJournal({
      "'U1', 'C', '2000', 'Payable', -150, 'C01', 'Finance', '', '2', 'L3', ''",
      "'U1', 'D', '5000', 'Salary', 100, 'C01', 'Finance', '', '1', 'L1', ''",
      "'U1', 'D', '5000', 'Salary', 25, 'C01', 'Fin (old)', '', '1', 'L1', ''",
      "'U1', 'D', '5000', 'Salary', 50, 'C02', 'Sales', '', '1', 'L1', ''",
  }));
  const std::string d = env.Generate("GRENO");
  EXPECT_EQ(CellOf(d, "Journal", "C3"), "text C01 fmt=General underline");
  EXPECT_EQ(CellOf(d, "Journal", "C4"), "text Fin (old) fmt=General underline");
  EXPECT_EQ(CellOf(d, "Journal", "D3"), "text C01 fmt=General underline");
  EXPECT_EQ(CellOf(d, "Journal", "D4"), "text Finance fmt=General underline");
  EXPECT_EQ(CellOf(d, "Journal", "E3"), "text C02 fmt=General underline");
  EXPECT_EQ(CellOf(d, "Journal", "F4"), "text Grand Total fmt=General underline");
  EXPECT_EQ(CellOf(d, "Journal", "A5"), "text 5000 fmt=General");
  EXPECT_EQ(CellOf(d, "Journal", "B5"), "text Salary fmt=General");
  EXPECT_EQ(CellOf(d, "Journal", "C5"), "number 125.0 fmt=#,##0.00");
  EXPECT_EQ(CellOf(d, "Journal", "D5"), "");
  EXPECT_EQ(CellOf(d, "Journal", "E5"), "number 50.0 fmt=#,##0.00");
  EXPECT_EQ(CellOf(d, "Journal", "F5"), "number 175.0 fmt=#,##0.00");
  EXPECT_EQ(CellOf(d, "Journal", "A6"), "text 2000 fmt=General");
  EXPECT_EQ(CellOf(d, "Journal", "C6"), "number -150.0 fmt=#,##0.00");
  EXPECT_EQ(env.Formula("out.xls", 0, "F6"), "=SUM(C6:E6)");
  EXPECT_EQ(CellOf(d, "Journal", "A7"), "");
  // GRENO changes no amount.
  EXPECT_EQ(env.Column("SELECT AMOUNT FROM GLCOST2 WHERE USERID = 'U1' AND GLCODE = '2000'"), "-150\n");
}

// ---- monthly salary summaries ----

// KY: the GL lines with a header column give its headings; lines sharing a column add up in it, debit
// and credit alike; a line without a header adds nothing; U2's line is not read. Saved and opened.
TEST(SalarySummaries, KyAddsTheLinesOfAHeaderColumnPerCostCentre) {
  SummaryEnv env;
  const std::string d = env.Generate("KY", "ky.xls");
  EXPECT_THAT(env.desktop.Opened(), ElementsAre(env.Path("ky.xls")));
  EXPECT_THAT(env.messages.Texts(), IsEmpty());
  EXPECT_EQ(
      CellOf(d, "Sheet1", "A2"),
      "text MONTHLY SALARY SUMMAY REPORT FOR THE MONTH OF :October 2012 - All fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, "Sheet1", "D4"), "number 2100.0 fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, "Sheet1", "D5"), "text CPF Payable fmt=General bold align=2");
  // Rows by cost centre: the credit lines' empty one first.
  EXPECT_EQ(CellOf(d, "Sheet1", "A7"), "blank  fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, "Sheet1", "C7"), "");
  EXPECT_EQ(CellOf(d, "Sheet1", "D7"), "number 20.25 fmt=General");
  EXPECT_EQ(CellOf(d, "Sheet1", "A8"), "text C01 fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, "Sheet1", "B8"), "text Finance fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, "Sheet1", "C8"), "number 120.25 fmt=General");
  EXPECT_EQ(CellOf(d, "Sheet1", "C9"), "number 50.0 fmt=General");
  EXPECT_EQ(CellOf(d, "Sheet1", "A10"), "");
  EXPECT_THAT(d, Not(HasSubstr("999")));
}

// A header column past IV stops the run before anything is saved.
TEST(SalarySummaries, AHeaderColumnPastIvIsAClearError) {
  SummaryEnv env("UPDATE GLLINE SET HEADER = 'IW' WHERE \"LINE\" = 'L4';");
  env.Generate("KY", "ky.xls");
  EXPECT_FALSE(std::filesystem::exists(env.Path("ky.xls")));
  EXPECT_THAT(env.messages.Texts(), ElementsAre("The summary column \"IW\" is not a column from A to IV."));
  EXPECT_THAT(env.desktop.Opened(), IsEmpty());
}

// KAF: a sheet per department (an empty one skipped, a fifth gets Sheet5), the department's lines in
// columns from C, debit lines first; the letters stay in the user's GLCOST2.HEADER, U2's row keeps its own.
TEST(SalarySummaries, KafWritesEachDepartmentOnASheetOfItsOwn) {
  std::vector<std::string> rows = {
      "'U1', 'D', '5000', 'Salary', 100, 'C01', 'Finance', '', '1', 'L1', 'D1'",
      "'U1', 'D', '5000', 'Salary', 20, 'C01', 'Finance', '', '1', 'L1', 'D1'",
      "'U1', 'C', '2000', 'Payable', 120, 'C01', 'Finance', '', '3', 'L3', 'D1'",
      "'U1', 'D', '5100', 'CPF', 7.5, 'C02', 'Sales', '', '2', 'L2', 'D1'",
      "'U1', 'D', '5000', 'Salary', 55, 'C02', 'Sales', '', '1', 'L1', ''",
  };
  for (const char* department : {"D2", "D3", "D4", "D5"}) {
    rows.push_back("'U1', 'D', '5100', 'CPF', 1, 'C01', 'Finance', '', '2', 'L2', '" +
                   std::string(department) + "'");
  }
  SummaryEnv env(SecondJournal(rows));
  const std::string d = env.Generate("KAF", "kaf.xls");
  EXPECT_THAT(env.desktop.Opened(), ElementsAre(env.Path("kaf.xls")));
  EXPECT_THAT(d, HasSubstr("sheet Sheet4 "));
  EXPECT_THAT(d, HasSubstr("sheet Sheet5 "));
  EXPECT_THAT(d, Not(HasSubstr("sheet Sheet6 ")));
  EXPECT_EQ(CellOf(d, "Sheet1", "A3"), "text GROUP BY :D1 fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, "Sheet1", "C4"), "number 5000.0 fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, "Sheet1", "D5"), "text CPF fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, "Sheet1", "E5"), "text Payable fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, "Sheet1", "A7"), "text C01 fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, "Sheet1", "C7"), "number 120.0 fmt=General");
  EXPECT_EQ(CellOf(d, "Sheet1", "E7"), "number 120.0 fmt=General");
  EXPECT_EQ(CellOf(d, "Sheet1", "D8"), "number 7.5 fmt=General");
  EXPECT_EQ(CellOf(d, "Sheet1", "C8"), "");
  EXPECT_EQ(CellOf(d, "Sheet5", "A3"), "text GROUP BY :D5 fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, "Sheet5", "C7"), "number 1.0 fmt=General");
  EXPECT_THAT(d, Not(HasSubstr("55.0")));
  EXPECT_EQ(env.Column("SELECT HEADER FROM GLCOST2 WHERE USERID = 'U2'"), "ZZ\n");
  EXPECT_EQ(env.Column("SELECT DISTINCT GLLINE || '=' || HEADER FROM GLCOST2 WHERE USERID = 'U1' ORDER BY 1"),
            "L1=C\nL2=C\nL3=E\n");
}

// ---- monthly salary summary with head counts ----

// m MAP categories and U1's head counts (three in C01, five in all; the "#01" row gives C01's total);
// U2's count is not read; an earlier run's column map in P_HIST5 is neither read nor removed.
std::string HeadCounts(int m) {
  std::string sql = "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ";
  for (int i = 1; i <= m; ++i) {
    const std::string n = std::to_string(i);
    sql += std::string(i > 1 ? ", " : "") + "('MAP', 'M" + (i < 10 ? "0" : "") + n + "', 'Cat " + n + "')";
  }
  return sql +
         ";\nINSERT INTO P_HIST3 (USERID, DEPT_CODE, CAT_CODE, COL_VAL1) VALUES ('U1', 'M01', 'C01', 3), "
         "('U1', 'M01', '#01', 5), ('U1', '#01', 'C01', 3), ('U2', 'M01', 'C02', 99);\n"
         "INSERT INTO P_HIST5 (USERID, DEPT_CODE, COL_DESC1) VALUES ('#EXCEL#', 'C01', 'Q');\n";
}

// The salary matrix starts at row 9 + m and its column totals cover exactly its GL-code rows; the
// balanced journal gives a zero difference; C02 has no CST row.
TEST(SalarySummaryWithHeadCounts, BlocksFollowTheNumberOfCategories) {
  for (const int m : {3, 11}) {
    SCOPED_TRACE(m);
    SummaryEnv env(HeadCounts(m));
    const std::string d = env.Generate("KESTOL");
    const auto cell = [&](const std::string& column, int row) {
      return CellOf(d, "MONTHLY SALARY SUMMARY", column + std::to_string(row));
    };
    const auto formula = [&](const std::string& column, int row) {
      return env.Formula("out.xls", 0, column + std::to_string(row));
    };
    const auto r = [](int row) { return std::to_string(row); };
    EXPECT_THAT(env.messages.Texts(), ElementsAre("unable to locate Code : C02"));
    EXPECT_EQ(cell("C", 3), "text S01 fmt=General bold align=2");
    EXPECT_EQ(cell("D", 3), "text C02 fmt=General bold align=2");
    EXPECT_EQ(cell("E", 3), "text TOTAL fmt=General bold align=2");
    EXPECT_EQ(cell("A", 4), "text Cat 1 fmt=General bold align=2");
    EXPECT_EQ(cell("C", 4), "number 3.0 fmt=General bold align=2");
    EXPECT_EQ(cell("D", 4), "number 0.0 fmt=General bold align=2");
    EXPECT_EQ(cell("E", 4), "number 5.0 fmt=General bold align=2");
    EXPECT_EQ(cell("E", 3 + m), "number 0.0 fmt=General bold align=2");
    EXPECT_EQ(cell("A", 5 + m), "text Total fmt=General");
    EXPECT_EQ(cell("C", 5 + m), "number 3.0 fmt=General");
    EXPECT_EQ(cell("D", 5 + m), "");
    EXPECT_EQ(formula("E", 5 + m), "=SUM(C$" + r(5 + m) + ":D$" + r(5 + m) + ")");
    EXPECT_EQ(cell("A", 7 + m), "text SHOP NO fmt=General bold align=1");
    EXPECT_EQ(cell("D", 7 + m), "text C02 fmt=General bold align=2");
    EXPECT_EQ(cell("C", 8 + m), "text Finance fmt=General bold underline align=2");
    EXPECT_EQ(cell("D", 8 + m), "");
    EXPECT_EQ(cell("E", 8 + m), "text TOTAL fmt=General bold align=2");
    const int first = 9 + m;
    const int g = 10 + m;
    EXPECT_EQ(cell("A", first), "text Salary fmt=General bold align=2");
    EXPECT_EQ(cell("B", first), "text 5000 fmt=General bold align=2");
    EXPECT_EQ(cell("C", first), "number 100.0 fmt=General");
    EXPECT_EQ(cell("D", first), "number 50.0 fmt=General");
    EXPECT_EQ(cell("E", first), "number 150.0 fmt=#,##0.00");
    EXPECT_EQ(cell("D", g), "number 0.0 fmt=General");
    EXPECT_EQ(cell("E", g), "number 20.25 fmt=#,##0.00");
    EXPECT_EQ(cell("A", g + 1), "text TOTAL fmt=General bold align=1");
    EXPECT_EQ(formula("C", g + 1), "=SUM(C$" + r(first) + ":C$" + r(g) + ")");
    EXPECT_EQ(cell("C", g + 1), "number 120.25 fmt=#,##0.00");
    EXPECT_EQ(cell("E", g + 1), "number 170.25 fmt=#,##0.00");
    EXPECT_EQ(cell("A", g + 4), "text PAYMENT BREAKDOWN fmt=General bold underline");
    EXPECT_EQ(cell("A", g + 6), "text Salary PayableOct fmt=General bold");
    EXPECT_EQ(cell("B", g + 6), "number 150.0 fmt=#,##0.00");
    EXPECT_EQ(cell("C", g + 6), "number 2000.0 fmt=General bold");
    EXPECT_EQ(cell("B", g + 7), "number 20.25 fmt=#,##0.00");
    const int p = g + 8;
    EXPECT_EQ(cell("A", p), "text TOTAL SALARIES & CPF :  fmt=General");
    EXPECT_EQ(formula("B", p), "=SUM(B$" + r(g + 5) + ":B$" + r(p - 1) + ")");
    EXPECT_EQ(cell("B", p), "number 170.25 fmt=#,##0.00");
    EXPECT_EQ(formula("B", p + 2), "=E" + r(g + 1) + "-B" + r(p));
    EXPECT_EQ(cell("B", p + 2), "number 0.0 fmt=#,##0.00");
    EXPECT_EQ(env.Column("SELECT GLCODE || '=' || CELL FROM GLCODE WHERE CELL <> 0 ORDER BY GLCODE"),
              "5000=" + r(first) + "\n5100=" + r(g) + "\n");
    EXPECT_EQ(env.Column("SELECT USERID || DEPT_CODE || COL_DESC1 FROM P_HIST5"), "#EXCEL#C01Q\n");
  }
}

// Debit lines without a cost centre: one more head-count column (the empty code, first), none in the
// salary block, so the blocks' totals stand a column apart and those amounts reach no salary column.
TEST(SalarySummaryWithHeadCounts, LinesWithoutACostCentreShiftOnlyTheHeadCountBlock) {
  SummaryEnv env(
      HeadCounts(3) +
      "INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLDESC, AMOUNT, COST_CENTRE, \"LINE\", GLLINE) "
      "VALUES ('U1', 'D', '5000', 'Salary', 4.75, '', 1, 'L1');");
  const std::string d = env.Generate("KESTOL");
  const std::string sheet = "MONTHLY SALARY SUMMARY";
  EXPECT_EQ(CellOf(d, sheet, "D3"), "text S01 fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, sheet, "F3"), "text TOTAL fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, sheet, "C10"), "text S01 fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, sheet, "E11"), "text TOTAL fmt=General bold align=2");
  EXPECT_EQ(CellOf(d, sheet, "E12"), "number 150.0 fmt=#,##0.00");
}

// Each run keeps its columns in memory: a second user's run in between changes neither file.
TEST(SalarySummaryWithHeadCounts, TwoUsersRunsKeepTheirOwnColumns) {
  SummaryEnv env(HeadCounts(3));
  const std::string first = env.Generate("KESTOL", "u1.xls");
  env.data_module->CallerParams.UserId = "U2";
  const std::string second = env.Generate("KESTOL", "u2.xls");
  EXPECT_EQ(CellOf(first, "MONTHLY SALARY SUMMARY", "C10"), "text S01 fmt=General bold align=2");
  EXPECT_EQ(CellOf(second, "MONTHLY SALARY SUMMARY", "C3"), "text C09 fmt=General bold align=2");
  EXPECT_EQ(CellOf(second, "MONTHLY SALARY SUMMARY", "D3"), "text TOTAL fmt=General bold align=2");
  EXPECT_EQ(CellOf(second, "MONTHLY SALARY SUMMARY", "C12"), "number 999.0 fmt=General");
  EXPECT_EQ(wbtest::XlrdDump(env.Path("u1.xls")), first);
}

// ---- payroll summary ----

// No cheque payees: the bank transfers make row 2 of the payments. Deductions leave out the fund codes,
// positive amounts and U2's employee; SDF 123.75 counts 123; sheet 1 holds U1's journal only.
TEST(PayrollSummary, FourSheetsOfTheUsersJournalAndEmployees) {
  SummaryEnv env;
  const std::string d = env.Generate("KEB");
  EXPECT_THAT(env.messages.Texts(), IsEmpty());
  EXPECT_THAT(d, HasSubstr("sheet Cost Centre Allocation rows=5 cols=5"));
  const std::string cc = "Cost Centre Allocation";
  EXPECT_EQ(CellOf(d, cc, "A1"), "text GLCODE fmt=General bold underline");
  EXPECT_EQ(CellOf(d, cc, "D1"), "text C01 fmt=General bold underline");
  EXPECT_EQ(CellOf(d, cc, "E1"), "text C02 fmt=General bold underline");
  EXPECT_EQ(CellOf(d, cc, "A2"), "number 5000.0 fmt=General");
  EXPECT_EQ(CellOf(d, cc, "B2"), "text Salary fmt=General");
  EXPECT_EQ(CellOf(d, cc, "C2"), "number 0.0 fmt=General");
  EXPECT_EQ(CellOf(d, cc, "D2"), "number 100.0 fmt=General");
  EXPECT_EQ(CellOf(d, cc, "E2"), "number 50.0 fmt=General");
  EXPECT_EQ(CellOf(d, cc, "D3"), "number 20.25 fmt=General");
  EXPECT_EQ(CellOf(d, cc, "A4"), "number 2000.0 fmt=General");
  EXPECT_EQ(CellOf(d, cc, "C4"), "number 150.0 fmt=General");
  EXPECT_EQ(CellOf(d, cc, "C5"), "number 20.25 fmt=General");
  EXPECT_THAT(d, Not(HasSubstr("Other")));

  EXPECT_THAT(d, HasSubstr("sheet Deduction rows=3 cols=4"));
  EXPECT_EQ(CellOf(d, "Deduction", "D1"), "text AMOUNT fmt=General");
  EXPECT_EQ(CellOf(d, "Deduction", "A2"), "text E02 fmt=General");
  EXPECT_EQ(CellOf(d, "Deduction", "B2"), "text Lim fmt=General");
  EXPECT_EQ(CellOf(d, "Deduction", "C2"), "text UNION fmt=General");
  EXPECT_EQ(CellOf(d, "Deduction", "D2"), "number -10.0 fmt=General");
  EXPECT_EQ(CellOf(d, "Deduction", "C3"), "text LOAN fmt=General");
  EXPECT_EQ(CellOf(d, "Deduction", "D3"), "number -150.0 fmt=General");

  EXPECT_THAT(d, HasSubstr("sheet Salary Payment rows=2 cols=5"));
  EXPECT_EQ(CellOf(d, "Salary Payment", "E1"), "text NETT WAGE fmt=General bold underline");
  EXPECT_EQ(CellOf(d, "Salary Payment", "A2"), "text BANK GIRO fmt=General");
  EXPECT_EQ(CellOf(d, "Salary Payment", "C2"), "text BANK GIRO fmt=General");
  EXPECT_EQ(CellOf(d, "Salary Payment", "E2"), "number 1800.5 fmt=General");

  const std::string cpf = "CPF Contribution";
  EXPECT_THAT(d, HasSubstr("sheet CPF Contribution rows=7 cols=2"));
  EXPECT_EQ(CellOf(d, cpf, "B1"), "text AMOUNT fmt=General bold underline");
  EXPECT_EQ(CellOf(d, cpf, "A2"), "text CDAC fmt=General");
  EXPECT_EQ(CellOf(d, cpf, "B2"), "number 2.0 fmt=General");
  EXPECT_EQ(CellOf(d, cpf, "A3"), "text SINDA fmt=General");
  EXPECT_EQ(CellOf(d, cpf, "B3"), "number 3.0 fmt=General");
  EXPECT_EQ(CellOf(d, cpf, "A4"), "text Skilled Development Fund fmt=General");
  EXPECT_EQ(CellOf(d, cpf, "B4"), "number 123.0 fmt=General");
  EXPECT_EQ(CellOf(d, cpf, "B5"), "number 250.0 fmt=General");
  EXPECT_EQ(CellOf(d, cpf, "B6"), "number 370.0 fmt=General");
  EXPECT_EQ(CellOf(d, cpf, "A7"), "text Accrued Nett Pay fmt=General");
  EXPECT_EQ(CellOf(d, cpf, "B7"), "number 1800.5 fmt=General");
  EXPECT_EQ(env.Column("SELECT COUNT(*) FROM P_HIST5"), "0\n");
}

// A cheque payee has a row of his own before the bank transfers; the caller's filter narrows sheets 2
// to 4 (here to E02 alone) and leaves sheet 1 as it is.
TEST(PayrollSummary, ChequePayeesAndTheCallersFilter) {
  SummaryEnv env("UPDATE EMPLOYEE SET BANK_ID = 'CHEQ' WHERE EMP_NO = 'E02';");
  {
    const std::string d = env.Generate("KEB", "cheque.xls");
    EXPECT_EQ(CellOf(d, "Salary Payment", "A2"), "text E02 fmt=General");
    EXPECT_EQ(CellOf(d, "Salary Payment", "B2"), "text Lim fmt=General");
    EXPECT_EQ(CellOf(d, "Salary Payment", "C2"), "text CHEQ fmt=General");
    EXPECT_EQ(CellOf(d, "Salary Payment", "D2"), "text CQ1 fmt=General");
    EXPECT_EQ(CellOf(d, "Salary Payment", "E2"), "number 800.5 fmt=General");
    EXPECT_EQ(CellOf(d, "Salary Payment", "A3"), "text BANK GIRO fmt=General");
    EXPECT_EQ(CellOf(d, "Salary Payment", "E3"), "number 1000.0 fmt=General");
  }
  env.data_module->CallerParams.EmpFilterSQL = "AND EMPLOYEE.EMP_NO = 'E02'";
  const std::string d = env.Generate("KEB", "filtered.xls");
  EXPECT_THAT(d, HasSubstr("sheet Deduction rows=2 cols=4"));
  EXPECT_EQ(CellOf(d, "Salary Payment", "E3"), "number 0.0 fmt=General");
  EXPECT_EQ(CellOf(d, "CPF Contribution", "A2"), "text SINDA fmt=General");
  EXPECT_EQ(CellOf(d, "CPF Contribution", "B3"), "number 63.0 fmt=General");
  EXPECT_EQ(CellOf(d, "Cost Centre Allocation", "D2"), "number 100.0 fmt=General");
}

// The numbers xlrd read in one column of a sheet from row 2 down.
std::vector<double> NumbersBelowRow1(const std::string& dump, const std::string& sheet,
                                     const std::string& column) {
  std::vector<double> numbers;
  for (int row = 2;; ++row) {
    const std::string cell = CellOf(dump, sheet, column + std::to_string(row));
    if (cell.empty()) return numbers;
    if (cell.rfind("number ", 0) == 0) numbers.push_back(std::stod(cell.substr(7)));
  }
}

// The generator's pay run (cheque and bank payees, community funds, levies): the payments add up to
// the period's nett wages; the contributions sheet gives the period's fund and pay sums, the SDF cut
// to whole dollars.
TEST(PayrollSummary, AGeneratedCompanysPayRunAddsUp) {
  SummaryEnv env(SummaryEnv::Generated{40});
  const std::string d = env.Generate("KEB");
  ASSERT_THAT(d, HasSubstr("sheet CPF Contribution")) << d;
  const auto sum = [&](const std::string& sql) {
    const std::string text = env.Column(sql);
    return text == "\n" ? 0.0 : std::stod(text);
  };
  const double nett = sum("SELECT SUM(NETT_WAGE) FROM P_HTRX WHERE PERIOD = '201210'");
  ASSERT_GT(nett, 0);
  double paid = 0;
  for (const double amount : NumbersBelowRow1(d, "Salary Payment", "E")) paid += amount;
  EXPECT_NEAR(paid, nett, 0.005);
  const std::string cheques = env.Column(
      "SELECT COUNT(*) FROM P_HTRX JOIN EMPLOYEE ON EMP_NO = EMPCODE WHERE PERIOD = '201210' AND BANK_ID = "
      "'CHEQ'");
  EXPECT_EQ(std::to_string(NumbersBelowRow1(d, "Salary Payment", "E").size() - 1) + "\n", cheques);
  EXPECT_NE(cheques, "0\n");

  const std::vector<double> cpf = NumbersBelowRow1(d, "CPF Contribution", "B");
  const size_t funds = static_cast<size_t>(
      sum("SELECT COUNT(DISTINCT ALLW_DED_CODE) FROM P_DTRXAW WHERE PERIOD = '201210' AND ALLW_DED_CODE IN "
          "('CDAC', 'MOSQ', 'SINDA', 'COMC', 'EUCF')"));
  ASSERT_EQ(cpf.size(), funds + 4);
  EXPECT_GT(funds, 0u);
  EXPECT_NEAR(cpf[0],
              std::abs(sum("SELECT SUM(AMOUNT) FROM P_DTRXAW WHERE PERIOD = '201210' AND ALLW_DED_CODE = "
                           "(SELECT MIN(ALLW_DED_CODE) FROM P_DTRXAW WHERE ALLW_DED_CODE IN "
                           "('CDAC', 'MOSQ', 'SINDA', 'COMC', 'EUCF'))")),
              0.005);
  EXPECT_EQ(cpf[funds], std::trunc(sum("SELECT SUM(SDF) FROM P_HTRX WHERE PERIOD = '201210'")));
  EXPECT_NEAR(cpf[funds + 1], sum("SELECT SUM(FWL) FROM P_HTRX WHERE PERIOD = '201210'"), 0.005);
  EXPECT_NEAR(cpf[funds + 2], sum("SELECT SUM(TOTAL_CPF) FROM P_HTRX WHERE PERIOD = '201210'"), 0.005);
  EXPECT_NEAR(cpf[funds + 3], nett, 0.005);
  int deductions = 0;
  for (std::string code; !(code = CellOf(d, "Deduction", "C" + std::to_string(deductions + 2))).empty();) {
    EXPECT_THAT(code, Not(testing::AnyOf(HasSubstr("CDAC"), HasSubstr("MOSQ"), HasSubstr("SINDA"),
                                         HasSubstr("COMC"), HasSubstr("EUCF"))));
    ++deductions;
  }
  EXPECT_GT(deductions, 0);
}

// ---- every summary ----

// A blank file name: the warning alone, no completion message, nothing opened, the workbook dropped.
TEST(SummaryWorkbooks, ABlankFileNameSavesNothingAndSaysOnlyThat) {
  for (const char* layout : {"GRENO", "PUVANE", "KY", "KAF", "KESTOL", "KEB"}) {
    SCOPED_TRACE(layout);
    SummaryEnv env(HeadCounts(1) +
                   SecondJournal({"'U1', 'D', '5000', 'Salary', 1, 'C01', 'F', '', '1', 'L1', 'D1'"}));
    env.form->ClientCode = layout;
    env.form->Edit1->setText("  ");
    env.form->Button1Click();
    EXPECT_THAT(env.messages.Texts(), testing::Contains("File path cannot blank"));
    EXPECT_THAT(env.messages.Texts(), Not(testing::Contains(HasSubstr("completed"))));
    EXPECT_THAT(env.desktop.Opened(), IsEmpty());
    EXPECT_FALSE(glexport::HasCurrentWorkbook());
  }
}

}  // namespace
