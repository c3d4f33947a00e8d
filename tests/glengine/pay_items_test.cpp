// The pay-item loop of one GL line: a recurring item keeps its cost centre on a balance-sheet credit
// line, and an absent item is left out unless absent items are included.
#include <string>

#include <gtest/gtest.h>

#include "glengine/data_module.h"
#include "glengine/writer_test_env.h"

namespace {

using enginetest::WriterEnv;

// E1 is in the run user's selection with 40.00 of the item TRAVEL in October.
std::string TravelRows(const char* allownce_row, const char* line, const char* params) {
  // The script ends with an INSERT that stops at VALUES; the next statement supplies its row, so
  // the two must stay together.
  std::string rows =
      "INSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT) VALUES ('E1', 'USERA', 'DEP1');\n"
      "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) "
      "VALUES ('E1', '201210', 'E', 'TRAVEL', 40);\n"
      "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ";
  // The database splits the "side:code" text here, while PostLine splits the same text in C++.
  // Both count on a side of one character and one separator: "C:NET" gives the side "C" and, from
  // the third character on, the line "NET".
  rows += std::string("(substr('") + line + "', 1, 1), substr('" + line + "', 3), 'TRAVEL');\n";
  // An empty text means that the item has no ALLOWNCE row at all, which is a case of its own in
  // both tables below. Otherwise the text is a whole bracketed row in the order code, year,
  // description, recurring mark, absent mark.
  if (*allownce_row) {
    rows += std::string(
                "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\", IS_RECURRING, IS_ABSENT) VALUES ") +
            allownce_row + ";\n";
  }
  // The parameters are complete SQL statements of their own, so they can simply be appended, and
  // an empty text adds nothing.
  return rows + params;
}

// Runs the loop for the line "side:code" and answers the GLCOST rows.
std::string PostLine(WriterEnv& w, const char* line, const char* category, bool* recurring = nullptr) {
  // WriterEnv's constructor has already chosen the category OFFICE and the line D/SAL. Both are
  // replaced here before PostPayItems runs, so the result depends on the arguments and not on
  // those defaults.
  auto& d = w.data();
  d.CategoryKey = category;
  d.ReadRunFlags();
  d.OpenPayItemQuery("D", "S");
  const std::string text(line);
  // For "C:NET" this passes "C" and "NET"; position 1, the colon, is skipped.
  w.OnLine(text.substr(0, 1).c_str(), text.substr(2).c_str());
  d.PostPayItems();
  // The flag is a field of the module, so it can only be read after the loop has run. Tests that
  // look at the posted rows alone leave the pointer null.
  if (recurring) *recurring = d.ItemRecurring;
  return w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,AMOUNT");
}

// The company code must be the one the tests give to WriterEnv, ACME, for the parameter to belong
// to the run.
const char* const kAllowanceDetail =
    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'ALWDTL', 'YES');";

// One row of the table: the ALLOWNCE row and parameters to load, then the item flag and the GLCOST
// text expected. Since the last member has a default, cases name it only when they need it.
struct RecurringCase {
  const char* name;
  const char* allownce_row;
  const char* params;
  bool recurring;
  const char* rows;
  bool summary_cost_centre = false;  // the run takes the cost centre from the summary row
};

class RecurringItem : public ::testing::TestWithParam<RecurringCase> {};

// The net-pay line is a credit line on the balance-sheet account 2100.
TEST_P(RecurringItem, KeepsItsCostCentreOnACreditLineOnlyUnderAllowanceDetail) {
  // The cost centre and the recurring flag are checked separately, because an item can be
  // recognised as recurring and still lose its cost centre when allowance detail is off.
  const RecurringCase& c = GetParam();
  WriterEnv w("ACME", TravelRows(c.allownce_row, "C:NET", c.params));
  w.env.state.CostCtrFlag = c.summary_cost_centre;
  // Starting from the opposite of the expected value makes the second check fail if PostLine does
  // not write the flag.
  bool recurring = !c.recurring;
  EXPECT_EQ(PostLine(w, "C:NET", "OFFICE", &recurring), c.rows);
  EXPECT_EQ(recurring, c.recurring);
}

// Only a recurring mark of the run's year 2012 together with allowance detail keeps the centre; a
// mark of 2011 counts as not recurring. With the summary flag set, the centre kept is CC9, from
// the summary row of WriterEnv, in place of MAPPED-CC1. A blank mark works like 'F'.
INSTANTIATE_TEST_SUITE_P(
    Table, RecurringItem,
    ::testing::Values(RecurringCase{"RecurringUnderAllowanceDetail", "('TRAVEL', '2012', 'Travel', 'T', '')",
                                    kAllowanceDetail, true, "C|MAPPED-CC1|2100|40.0000"},
                      RecurringCase{"RecurringWithoutAllowanceDetail",
                                    "('TRAVEL', '2012', 'Travel', 'T', '')", "", true, "C||2100|40.0000"},
                      RecurringCase{"NotRecurring", "('TRAVEL', '2012', 'Travel', 'F', '')", kAllowanceDetail,
                                    false, "C||2100|40.0000"},
                      RecurringCase{"RecurringInAnotherYear", "('TRAVEL', '2011', 'Travel', 'T', '')",
                                    kAllowanceDetail, false, "C||2100|40.0000"},
                      RecurringCase{"NoAllowanceRow", "", kAllowanceDetail, false, "C||2100|40.0000"},
                      RecurringCase{"RecurringBySummaryCostCentre", "('TRAVEL', '2012', 'Travel', 'T', '')",
                                    kAllowanceDetail, true, "C|CC9|2100|40.0000", true},
                      RecurringCase{"NotRecurringBySummaryCostCentre", "('TRAVEL', '2012', 'Travel', '', '')",
                                    kAllowanceDetail, false, "C||2100|40.0000", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct AbsentCase {
  const char* name;
  const char* allownce_row;
  const char* params;
  const char* rows;
};

class AbsentItem : public ::testing::TestWithParam<AbsentCase> {};

// An expected text of "" means that no GLCOST line was written. The log is checked as well,
// because an absent item has to be skipped without a message.
TEST_P(AbsentItem, IsLeftOutUnlessAbsentItemsAreIncluded) {
  const AbsentCase& c = GetParam();
  WriterEnv w("ACME", TravelRows(c.allownce_row, "D:SAL", c.params));
  EXPECT_EQ(PostLine(w, "D:SAL", "ANY"), c.rows);
  EXPECT_EQ(w.Log(), "");
}

const char* const kIncludeAbsent =
    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'INCLUDER', 'YES');";
// An explicit NO has to give the same result as having no INCLUDER row.
const char* const kIncludeAbsentNo =
    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'INCLUDER', 'NO');";

// The absent mark counts only in the run's year: a row of 2011, or no ALLOWNCE row, leaves the
// item posted on 6100.
INSTANTIATE_TEST_SUITE_P(
    Table, AbsentItem,
    ::testing::Values(
        AbsentCase{"Absent", "('TRAVEL', '2012', 'Travel', '', 'X')", "", ""},
        AbsentCase{"AbsentIncludeNo", "('TRAVEL', '2012', 'Travel', '', 'X')", kIncludeAbsentNo, ""},
        AbsentCase{"AbsentIncluded", "('TRAVEL', '2012', 'Travel', '', 'X')", kIncludeAbsent,
                   "D|MAPPED-CC1|6100|40.0000"},
        AbsentCase{"NotAbsent", "('TRAVEL', '2012', 'Travel', '', '')", "", "D|MAPPED-CC1|6100|40.0000"},
        AbsentCase{"AbsentInAnotherYear", "('TRAVEL', '2011', 'Travel', '', 'X')", "",
                   "D|MAPPED-CC1|6100|40.0000"},
        AbsentCase{"NoAllowanceRow", "", "", "D|MAPPED-CC1|6100|40.0000"}),
    [](const auto& info) { return std::string(info.param.name); });

// The employee's CPF is stored negative in the summary row: KY and KAF keep its sign, every other company
// takes its absolute value, so the CPF payable line is a credit.
struct EmployeeCpfCase {
  const char* company;
  double expected;
};

class EmployeeCpf : public ::testing::TestWithParam<EmployeeCpfCase> {};

// The line starts at 10, so the test also shows that the amount is added and does not replace what
// is there: ACME ends at 10 + 600.25 = 610.25, KY at 10 - 600.25 = -590.25.
TEST_P(EmployeeCpf, SummaryAmountIsAbsoluteExceptForKyAndKaf) {
  WriterEnv w(GetParam().company, "", "-600.25 AS CPFEMPEE");
  auto& d = w.data();
  d.CurrentPayItem = "CPFEMPEE";
  d.LineAmount = sys::Currency::FromUnits(10);
  d.AddSummaryItemAmount();
  EXPECT_EQ(d.LineAmount, sys::Currency::FromDouble(10 + GetParam().expected));
}

// The company code doubles as the test name, so it must be unique and valid in an identifier.
INSTANTIATE_TEST_SUITE_P(Table, EmployeeCpf,
                         ::testing::Values(EmployeeCpfCase{"ACME", 600.25}, EmployeeCpfCase{"KY", -600.25},
                                           EmployeeCpfCase{"KAF", -600.25}),
                         [](const auto& info) { return std::string(info.param.company); });

}  // namespace
