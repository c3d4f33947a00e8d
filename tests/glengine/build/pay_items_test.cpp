// The pay-item loop of one GL line: a recurring item keeps its cost centre on a balance-sheet credit
// line, and an absent item is left out unless absent items are included; the client rules of the
// detail step.
#include <string>

#include <gtest/gtest.h>

#include "frame/secrets.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/writer_test_env.h"
#include "platform/sys/format.h"

namespace {

using enginetest::WriterEnv;

// E1 is in the run user's selection with 40.00 of the item TRAVEL in October.
std::string TravelRows(const char* allownce_row, const char* line, const char* params) {
  std::string rows =
      "INSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT) VALUES ('E1', 'USERA', 'DEP1');\n"
      "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) "
      "VALUES ('E1', '201210', 'E', 'TRAVEL', 40);\n"
      "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ";
  rows += std::string("(substr('") + line + "', 1, 1), substr('" + line + "', 3), 'TRAVEL');\n";
  if (*allownce_row) {
    rows += std::string(
                "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\", IS_RECURRING, IS_ABSENT) VALUES ") +
            allownce_row + ";\n";
  }
  return rows + params;
}

// Runs the loop for the line "side:code" and answers the GLCOST rows.
std::string PostLine(WriterEnv& w, const char* line, const char* category, bool* recurring = nullptr) {
  auto& d = w.data();
  d.CategoryKey = category;
  d.ReadRunFlags();
  d.OpenPayItemQuery("D", "S");
  const std::string text(line);
  w.OnLine(text.substr(0, 1).c_str(), text.substr(2).c_str());
  d.PostPayItems();
  if (recurring) *recurring = d.ItemRecurring;
  return w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,AMOUNT");
}

const char* const kAllowanceDetail =
    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'ALWDTL', 'YES');";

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
  const RecurringCase& c = GetParam();
  WriterEnv w("ACME", TravelRows(c.allownce_row, "C:NET", c.params));
  w.env.state.CostCtrFlag = c.summary_cost_centre;
  bool recurring = !c.recurring;
  EXPECT_EQ(PostLine(w, "C:NET", "OFFICE", &recurring), c.rows);
  EXPECT_EQ(recurring, c.recurring);
}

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

TEST(AbsentItem, AnAllowanceRowChangedBetweenTwoPostingsIsReadAgain) {
  WriterEnv w("ACME", TravelRows("('TRAVEL', '2012', 'Travel', '', '')", "D:SAL", ""));
  EXPECT_EQ(PostLine(w, "D:SAL", "ANY"), "D|MAPPED-CC1|6100|40.0000");
  w.data().Connection().ExecScript("UPDATE ALLOWNCE SET IS_ABSENT = 'X'");
  EXPECT_EQ(PostLine(w, "D:SAL", "ANY"), "D|MAPPED-CC1|6100|40.0000");
  w.connection().ExecScript("UPDATE ALLOWNCE SET IS_ABSENT = ''");
  EXPECT_EQ(PostLine(w, "D:SAL", "ANY"), "D|MAPPED-CC1|6100|80.0000");
}

struct AbsentCase {
  const char* name;
  const char* allownce_row;
  const char* params;
  const char* rows;
};

class AbsentItem : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(AbsentItem, IsLeftOutUnlessAbsentItemsAreIncluded) {
  const AbsentCase& c = GetParam();
  WriterEnv w("ACME", TravelRows(c.allownce_row, "D:SAL", c.params));
  EXPECT_EQ(PostLine(w, "D:SAL", "ANY"), c.rows);
  EXPECT_EQ(w.Log(), "");
}

const char* const kIncludeAbsent =
    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'INCLUDER', 'YES');";
const char* const kIncludeAbsentNo =
    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'INCLUDER', 'NO');";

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

// E1 has a service charge of 500.00, variable amounts of 120.00 in two pay runs of the period (others
// belong to another period or employee) and a medical claim item of 53.50.
const char* const kDetailRows =
    "INSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT) VALUES ('E1', 'USERA', 'DEP1');\n"
    "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES "
    "('E1', '201210', 'E', 'FLEXI SC', 500), ('E1', '201210', 'E', 'VARAMT', 100), "
    "('E1', '201210', 'M', 'VARAMT', 20), ('E2', '201210', 'E', 'VARAMT', 1000), "
    "('E1', '201209', 'E', 'VARAMT', 2000), ('E1', '201210', 'E', 'MED', 53.50);\n";

// The claims query as TOLMAR's run opens it: per employee and item.
std::string WeeklyClaim(const char* item, const char* employer, const char* gst) {
  return std::string("SELECT 'E1' AS EMPCODE, '") + item + "' AS ALLW_DED_CODE, 0 AS EEAMT, " + employer +
         " AS ERAMT, " + gst + " AS GST_AMOUNT";
}

struct DetailCase {
  const char* name;
  const char* company;
  const char* item;
  std::string rows;
  std::string claims;  // the claims query's text; none open when empty
  bool super_user;
  const char* line_amount;  // LineAmount after the step; it held 10.00 before
  const char* log;
  const char* message;
  const char* gst_line;  // the business type's GST line after the step
};

class DetailStep : public ::testing::TestWithParam<DetailCase> {};

TEST_P(DetailStep, TakesTheItemsAmountByTheClientRule) {
  const DetailCase& c = GetParam();
  // Business type B1 keeps its GST under department D77.
  WriterEnv w(c.company,
              std::string(kDetailRows) + c.rows + "INSERT INTO INVOICE_TYPE_NEW VALUES ('B1', 'D77');\n",
              "'B1' AS buz_type_new, 'PRJ1' AS costcente");
  if (c.super_user) {
    w.env.secrets = frame::Secrets::FromValues(
        {{"DB_PASSWORD", "Db-Pass-1"}, {"TABLE_PASSWORD", "Tbl-Pass-2"}, {"SUPER_USER_ID", "USERA"}});
  }
  auto& d = w.data();
  d.ReadRunFlags();
  d.OpenPayItemQuery("D", "E");
  if (!c.claims.empty()) {
    d.AdsQueryMedical.SetSql(c.claims);
    d.AdsQueryMedical.SetIndexFields("EMPCODE;ALLW_DED_CODE");
    d.AdsQueryMedical.Open();
  }
  d.CurrentPayItem = c.item;
  d.LineAmount = sys::Currency::FromUnits(10);
  d.RunState.GSTCode = "2150";
  d.TakePayItemAmount();
  EXPECT_EQ(w.Rows("DEBIT_CREDIT,COST_CENTRE,GLCODE,DEPARTMENT,PROJECT,AMOUNT"), c.gst_line);
  EXPECT_EQ(sys::FormatCurrency("0.00", d.LineAmount), c.line_amount);
  EXPECT_EQ(w.Log(), c.log);
  std::string messages;
  for (const auto& text : w.env.messages.Texts()) messages += text;
  EXPECT_EQ(messages, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DetailStep,
    ::testing::Values(
        DetailCase{"ServiceChargeNetOfVariableAmount", "PUVANE", "FLEXI SC", "", "", false, "380.00", "", "",
                   ""},
        DetailCase{"ServiceChargeShownToTheSuperUser", "PUVANE", "FLEXI SC", "", "", true, "380.00", "",
                   "FIELD : FLEXI SCAMOUNT 500", ""},
        DetailCase{"ServiceChargeWithoutVariableAmount", "PUVANE", "FLEXI SC",
                   "DELETE FROM P_DTRXAW WHERE ALLW_DED_CODE = 'VARAMT';", "", false, "500.00", "", "", ""},
        DetailCase{"ServiceChargeOfAnotherCompany", "ACME", "FLEXI SC", "", "", false, "510.00", "", "", ""},
        // Item codes are found without regard to case; an item the employee lacks adds nothing.
        DetailCase{"ItemAskedInSmallLetters", "ACME", "flexi sc", "", "", false, "510.00", "", "", ""},
        DetailCase{"ItemTheEmployeeLacks", "ACME", "NOT PAID", "", "", false, "10.00", "", "", ""},
        DetailCase{"TolmarItemWithoutClaim", "TOLMAR", "MED", "", WeeklyClaim("DEN", "53.50", "3.50"), false,
                   "63.50", "", "", ""},
        DetailCase{"TolmarClaimNetOfGst", "TOLMAR", "MED", "", WeeklyClaim("MED", "53.50", "3.50"), false,
                   "60.00", "", "", "D||2150|D77|PRJ1|3.5000"},
        DetailCase{"TolmarClaimAboveThePayItem", "TOLMAR", "MED", "", WeeklyClaim("MED", "60", "3.50"), false,
                   "60.00", "Employee# E1 Claim#MED not tally!", "", "D||2150|D77|PRJ1|3.5000"}),
    [](const auto& info) { return std::string(info.param.name); });

// The employee's CPF is stored negative in the summary row: KY and KAF keep its sign, every other company
// takes its absolute value, so the CPF payable line is a credit.
struct EmployeeCpfCase {
  const char* company;
  double expected;
};

class EmployeeCpf : public ::testing::TestWithParam<EmployeeCpfCase> {};

TEST_P(EmployeeCpf, SummaryAmountIsAbsoluteExceptForKyAndKaf) {
  WriterEnv w(GetParam().company, "", "-600.25 AS CPFEMPEE");
  auto& d = w.data();
  d.CurrentPayItem = "CPFEMPEE";
  d.LineAmount = sys::Currency::FromUnits(10);
  d.AddSummaryItemAmount();
  EXPECT_EQ(d.LineAmount, sys::Currency::FromDouble(10 + GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, EmployeeCpf,
                         ::testing::Values(EmployeeCpfCase{"ACME", 600.25}, EmployeeCpfCase{"KY", -600.25},
                                           EmployeeCpfCase{"KAF", -600.25}),
                         [](const auto& info) { return std::string(info.param.company); });

}  // namespace
