// Texts of the report handlers, the query builders' SQL, and starting an outside program.
#include "gldialog/journal_reports.h"

#include <array>

#include <gtest/gtest.h>

#include "gldialog/report_queries.h"
#include "platform/db/query.h"
#include "platform/sys/process.h"

namespace {

TEST(ReportTextTest, PeriodLineNamesThePayRun) {
  // Items 0 to 4 have a run name of their own; 5 and the out-of-range -1 both fall to the full
  // month.
  const std::vector<std::pair<int, std::string>> cases = {
      {0, " ( Mid Month Run)"},   {1, " ( Bonus Run)"},  {2, " ( Special Run)"}, {3, " ( End Month)"},
      {4, " ( Mid & End Month)"}, {5, " ( Full Month)"}, {-1, " ( Full Month)"}};
  for (const auto& [item, run] : cases) {
    EXPECT_EQ(gldialog::PeriodLineText("201207", item), " Period : 201207" + run) << item;
  }
}

TEST(ReportTextTest, QueryLineOfABlankCaptionIsAll) {
  EXPECT_EQ(gldialog::QueryLineText(""), "Query : All");
  // A caption of blanks counts as empty, so the text is trimmed before the choice is made.
  EXPECT_EQ(gldialog::QueryLineText("   "), "Query : All");
  EXPECT_EQ(gldialog::QueryLineText("Dept = A"), "Query : Dept = A");
}

TEST(ReportTextTest, AccountSegmentsReplaceTheFirstPairFoundThenCut) {
  // Cost centre and GL code are joined, a letter pair is replaced, and the result is cut: two
  // characters for tag 1, the next three for tag 2, up to six more for tag 3. "AS1" with "2345678"
  // becomes "012345678", which gives "01", "234" and "5678". In the ZZ12 case the last three
  // characters, "012", are dropped.
  struct Case {
    const char* cc;
    const char* gl;
    std::array<const char*, 3> segments;
  };
  const std::vector<Case> cases = {
      {"AS1", "2345678", {"01", "234", "5678"}},        // "AS" -> "0"
      {"PB1", "23456789", {"21", "234", "56789"}},      // "PB" -> "2"
      {"ZZ12", "3456789012", {"ZZ", "123", "456789"}},  // no pair: cut unchanged
      {"C", "", {"C", "", ""}},                         // shorter than the segments
  };
  // "AS" comes first in the list, so "AB" stays although it occurs earlier in the text.
  EXPECT_EQ(gldialog::AccountSegmentText("XAB", "ASAB99", 0), "XAB0AB99");
  for (const Case& c : cases) {
    for (int tag = 1; tag <= 3; ++tag) {
      // Tags count from 1 and the array from 0. Tag 0, used outside this loop, returns the whole
      // replaced text uncut.
      EXPECT_EQ(gldialog::AccountSegmentText(c.cc, c.gl, tag), c.segments[static_cast<size_t>(tag - 1)])
          << c.cc << c.gl << " tag " << tag;
    }
  }
  EXPECT_EQ(gldialog::AccountSegmentText("ASXAS", "", 0), "0X0");  // replaced everywhere
}

TEST(ReportTextTest, EntriesNotBalancedComparesCents) {
  // Parse gives an optional that is dereferenced unchecked, so the texts used here must be valid
  // amounts.
  auto c = [](const char* text) { return *sys::Currency::Parse(text); };
  // Both amounts are 100.00 at two decimals, so the difference of 0.003 does not count; the next
  // pair is a full cent apart and does.
  EXPECT_FALSE(gldialog::EntriesNotBalanced(c("100.004"), c("100.001")));
  EXPECT_TRUE(gldialog::EntriesNotBalanced(c("100.01"), c("100.00")));
  EXPECT_FALSE(gldialog::EntriesNotBalanced(c("0"), c("0")));
}

TEST(ReportTextTest, SidesAndDetailedJournalTitle) {
  EXPECT_EQ(gldialog::SideText("D"), "DR");
  EXPECT_EQ(gldialog::SideText("C"), "CR");
  // A side other than D or C passes through unchanged.
  EXPECT_EQ(gldialog::SideText("X"), "X");
  // The last argument picks the side: false is debit, true is credit.
  EXPECT_EQ(gldialog::DetailedJournalTitle(7, 2012, false),
            "Detailed Payroll Journal for the month of July/2012 (DEBIT)");
  EXPECT_EQ(gldialog::DetailedJournalTitle(12, 2012, true),
            "Detailed Payroll Journal for the month of December/2012 (CREDIT)");
}

// ---- Query builders.

TEST(QuerySqlTest, SummariesGroupByTheirColumnsAndReadOnlyTheUser) {
  // This connection is never opened. The builders only set the text and the parameters of the
  // query, so the SQL can be checked without a database.
  db::Connection none;
  db::Query q(none);
  // The second field becomes the ORDER BY text. Order item 2 adds DEPARTMENT to both the selected
  // and the grouped columns, which have to stay the same list for the sums to be valid.
  gldialog::JournalQueryInput in{"ANY", "COST_CENTRE,GLCODE", 2, "USER1"};
  gldialog::SetAccountSummaryQuery(q, in);
  EXPECT_EQ(
      q.Sql(),
      "SELECT DEBIT_CREDIT,COST_CENTRE,GLCODE,DEPARTMENT,DESCR,GLDESC,SUM(AMOUNT) AS AMOUNT,SUM(DEBIT) AS "
      "DEBIT,SUM(CREDIT) AS CREDIT FROM GLCOST WHERE USERID=:USERID GROUP BY "
      "DEBIT_CREDIT,COST_CENTRE,GLCODE,DEPARTMENT,DESCR,GLDESC ORDER BY COST_CENTRE,GLCODE");
  // The same query object is filled again, so a second call has to replace the earlier text and
  // not add to it; with item 0 DEPARTMENT is gone from the whole statement.
  in.OrderItem = 0;
  gldialog::SetAccountSummaryQuery(q, in);
  EXPECT_EQ(q.Sql().find("DEPARTMENT"), std::string::npos);
  // The user reaches the query as a bound parameter and is not written into the SQL text.
  EXPECT_EQ(q.Param("USERID").AsString(), "USER1");
}

TEST(QuerySqlTest, EmployeeLinesOrderByCompany) {
  db::Connection none;
  db::Query q(none);
  gldialog::SetEmployeeLineQuery(q, {"JOV", "GLCODE", 0, "U"});
  EXPECT_EQ(q.Sql(), "SELECT * FROM GLCOST WHERE USERID=:USERID ORDER BY GLCODE");
  // For JOV2 the order passed in, GLCODE, is ignored in favour of employee and line.
  gldialog::SetEmployeeLineQuery(q, {"JOV2", "GLCODE", 0, "U"});
  EXPECT_EQ(q.Sql(), "SELECT * FROM GLCOST WHERE USERID=:USERID ORDER BY EMPCODE,LINE");
}

TEST(QuerySqlTest, PreviewJournalOrdersBySideFirstExceptVob) {
  db::Connection none;
  db::Query q(none);
  // DEBIT_CREDIT is put in front of the chosen order, so the lines of one side stay together. For
  // VOB below the chosen order stands alone; lines with a zero amount are left out in both cases.
  gldialog::SetPreviewJournalQuery(q, {"ANY", "GLCODE", 0, "U"});
  EXPECT_EQ(q.Sql(),
            "SELECT * FROM GLCOST WHERE USERID=:USERID AND AMOUNT <> 0 ORDER BY DEBIT_CREDIT,GLCODE");
  gldialog::SetPreviewJournalQuery(q, {"VOB", "GLCODE", 0, "U"});
  EXPECT_EQ(q.Sql(), "SELECT * FROM GLCOST WHERE USERID=:USERID AND AMOUNT <> 0 ORDER BY GLCODE");
}

// ---- Outside programs.

TEST(ProcessTest, ExitCodeOfTheProgram) {
  // The first element is the program and the others are its arguments; the result is the exit code
  // as the program gave it.
  EXPECT_EQ(sys::RunProgramAndWait({"/bin/true"}), 0);
  EXPECT_EQ(sys::RunProgramAndWait({"/bin/false"}), 1);
  EXPECT_EQ(sys::RunProgramAndWait({"/bin/sh", "-c", "exit 7"}), 7);
}

TEST(ProcessTest, ArgumentsAreNotParsedByAShell) {
  // One argument with a blank and a semicolon reaches the program as it is.
  EXPECT_EQ(sys::RunProgramAndWait({"/bin/sh", "-c", "test \"$1\" = 'a b;c'", "sh", "a b;c"}), 0);
}

TEST(ProcessTest, AProgramThatCannotStartGivesNothing) {
  // A failed start gives no value at all, which keeps it apart from a program that ran and ended
  // with a code such as 1.
  EXPECT_EQ(sys::RunProgramAndWait({"/nonexistent/EXACT.exe"}), std::nullopt);
  EXPECT_EQ(sys::RunProgramAndWait({}), std::nullopt);
}

}  // namespace
