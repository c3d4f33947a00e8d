// The queries the general build opens before its check pass: the employee summary, the bank summary and
// the claims query by pay run (TOLMAR by week), and the shift and overtime sums of the clients that post
// them.
#include <cctype>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "glengine/core/data_module.h"
#include "glengine/engine_test_util.h"
#include "platform/sys/format.h"

namespace {

using glengine::TDataGL1;

// The rows of an open query, one text per row ("a b c", ";" between rows); "closed" when it is not open.
// Sums are read as amounts.
std::string Rows(db::Query& q, std::initializer_list<const char*> texts,
                 std::initializer_list<const char*> sums) {
  if (!q.Active()) return "closed";
  std::string out;
  for (q.First(); !q.Eof(); q.Next()) {
    std::string row;
    for (const char* t : texts) row += (row.empty() ? "" : " ") + TDataGL1::CurrentText(q, t);
    for (const char* s : sums) {
      row += (row.empty() ? "" : " ") + sys::FormatCurrency("0.##", q.FieldByName(s).AsCurrency());
    }
    out += (out.empty() ? "" : ";") + row;
  }
  return out;
}

// Employee E1 of user USERA is paid in every pay run of 201210 and once in 201209. Each run's amounts
// are its own power of ten (M 1, B 10, S 100, E 1000, 201209 10000), so a sum names the runs a query
// took. Shift status 2 and overtime type A come in the end-month run only (2000).
std::string EveryRunRows() {
  std::string rows =
      "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES ('E1', 'TAN AH KOW');\n"
      "INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E1', 'USERA');\n"
      "INSERT INTO EMP_BNK (EMP_CODE, BANK_ID, BANK_AC_NO, PERCENT) VALUES ('E1', 'DBS', '111', 100);\n"
      "INSERT INTO P_DTRXSF (EMPCODE, PERIOD, CYCLE, SHIFT_STATUS, SHIFTAMT) "
      "VALUES ('E1', '201210', 'E', '2', 2000);\n"
      "INSERT INTO P_DTRXOT (EMPCODE, PERIOD, CYCLE, OTTYPE, OTHRS, OTRATE, OTAMT) "
      "VALUES ('E1', '201210', 'E', 'A', 20, 2, 2000);\n";
  const struct {
    const char* period;
    const char* cycle;
    const char* amount;
    const char* hours;
  } runs[] = {{"201210", "M", "1", "1"},
              {"201210", "B", "10", "2"},
              {"201210", "S", "100", "4"},
              {"201210", "E", "1000", "8"},
              {"201209", "E", "10000", "16"}};
  for (const auto& r : runs) {
    const std::string key = std::string("'") + r.period + "', '" + r.cycle + "', 'E1'";
    rows += "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, BASIC, BANKAMT) VALUES (" + key + ", " + r.amount +
            ", " + r.amount + ");\n";
    rows += std::string(
                "INSERT INTO MEDICAL (PERIOD_TO_TRANSFER, CYCLE, EMPCODE, ALLW_DED_CODE, EMPLOYER_AMOUNT, "
                "CLAIM_APPROVED) VALUES (") +
            key + ", 'MED', " + r.amount + ", 1);\n";
    rows += "INSERT INTO P_DTRXSF (PERIOD, CYCLE, EMPCODE, SHIFT_STATUS, SHIFTAMT) VALUES (" + key +
            ", '1', " + r.amount + ");\n";
    rows += "INSERT INTO P_DTRXOT (PERIOD, CYCLE, EMPCODE, OTTYPE, OTHRS, OTRATE, OTAMT) VALUES (" + key +
            ", '15', " + r.hours + ", 1.5, " + r.amount + ");\n";
  }
  return rows;
}

struct PayRunCase {
  const char* name;
  const char* company;
  int period_item;
  const char* employees;  // EMPCODE and BASIC
  const char* bank;       // EMPCODE and nett_wage
  const char* claims;     // EMPCODE, ALLW_DED_CODE and ERAMT
  const char* shift;      // EMPCODE, SHIFT_STATUS and SHIFTAMT
  const char* overtime;   // EMPCODE, OTTYPE and the sums
};

class PayRunQueries : public ::testing::TestWithParam<PayRunCase> {};

TEST_P(PayRunQueries, TakeTheRowsOfTheChosenPayRuns) {
  const PayRunCase& c = GetParam();
  auto db = enginetest::PayrollDb({"company"}, EveryRunRows() +
                                                   "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('" +
                                                   c.company + "', 'ID', '" + c.company + "');");
  enginetest::EngineEnv env(*db, c.company, "USERA");
  env.state.PeriodItem = c.period_item;
  TDataGL1& d = env.MakeDataModule();
  d.MedicalFlag = true;
  d.RunPeriod = env.state.PeriodText;
  d.OpenClientSumQueries();
  d.OpenRunQueries();
  EXPECT_EQ(Rows(d.wwQueryHTRX, {"EMPCODE"}, {"BASIC"}), c.employees);
  EXPECT_EQ(Rows(d.TableEmpTrxHdr, {"EMPCODE"}, {"nett_wage"}), c.bank);
  EXPECT_EQ(Rows(d.AdsQueryMedical, {"EMPCODE", "ALLW_DED_CODE"}, {"ERAMT"}), c.claims);
  EXPECT_EQ(Rows(d.AdsQuerySFH, {"EMPCODE", "SHIFT_STATUS"}, {"SHIFTAMT"}), c.shift);
  const bool hours = std::string(c.company) == "DULMAR";
  EXPECT_EQ(hours ? Rows(d.adsqryOTAMT, {"EMPCODE", "OTTYPE"}, {"OTHRS", "OTRATE", "OTAMT"})
                  : Rows(d.adsqryOTAMT, {"EMPCODE", "OTTYPE"}, {"OTAMT"}),
            c.overtime);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PayRunQueries,
    ::testing::Values(
        PayRunCase{"MidMonth", "VOB", 0, "E1 1", "E1 1", "E1 MED 1", "E1 1 1", "E1 15 1"},
        PayRunCase{"Bonus", "VOB", 1, "E1 10", "E1 10", "E1 MED 10", "E1 1 10", "E1 15 10"},
        PayRunCase{"Special", "VOB", 2, "E1 100", "E1 100", "E1 MED 100", "E1 1 100", "E1 15 100"},
        PayRunCase{"EndMonth", "VOB", 3, "E1 1000", "E1 1000", "E1 MED 1000", "E1 1 1000;E1 2 2000",
                   "E1 15 1000;E1 A 2000"},
        PayRunCase{"MidAndEndMonth", "VOB", 4, "E1 1001", "E1 1001", "E1 MED 1001", "E1 1 1001;E1 2 2000",
                   "E1 15 1001;E1 A 2000"},
        PayRunCase{"AllPayRuns", "VOB", 5, "E1 1111", "E1 1111", "E1 MED 1111", "E1 1 1111;E1 2 2000",
                   "E1 15 1111;E1 A 2000"},
        PayRunCase{"ShiftSumsOnly", "GANDERO", 1, "E1 10", "E1 10", "E1 MED 10", "E1 1 10", "closed"},
        PayRunCase{"OvertimeHoursAndRates", "DULMAR", 4, "E1 1001", "E1 1001", "E1 MED 1001", "closed",
                   "E1 15 9 3 1001;E1 A 20 2 2000"},
        PayRunCase{"NoClientSums", "ACME", 3, "E1 1000", "E1 1000", "E1 MED 1000", "closed", "closed"},
        // All pay runs but mid month in the employee query only.
        PayRunCase{"KlombAllPayRuns", "615KLOMB", 5, "E1 1110", "E1 1111", "E1 MED 1111", "closed", "closed"},
        PayRunCase{"KlombMidMonth", "615KLOMB", 0, "E1 1", "E1 1", "E1 MED 1", "closed", "closed"}),
    [](const auto& info) { return std::string(info.param.name); });

// TOLMAR's employees E1 (user USERA) and E2 (user USERB) are paid by week: pay runs W1 and W2 of 201210
// are weeks 1 and 2, and W1 of 201209 was week 1 too. Claims go with the pay run they were paid in;
// held and unapproved claims and claims of other pay runs stay out.
const char* const kTolmarWeeks =
    "ALTER TABLE P_HTRX ADD COLUMN \"TOLMAR_CYCLE\" CHAR(1) NOT NULL DEFAULT '';\n"
    "ALTER TABLE P_HTRX ADD COLUMN \"COSTCENTE\" CHAR(12) NOT NULL DEFAULT '';\n"
    "ALTER TABLE P_HTRX ADD COLUMN \"BUZ_TYPE_NEW\" CHAR(8) NOT NULL DEFAULT '';\n"
    "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('TOLMAR', 'ID', 'TOLMAR');\n"
    "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES ('E1', 'TAN AH KOW'), ('E2', 'LIM MEI LING');\n"
    "INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E1', 'USERA'), ('E2', 'USERB');\n"
    "INSERT INTO EMP_BNK (EMP_CODE, BANK_ID, BANK_AC_NO, PERCENT) VALUES ('E1', 'DBS', '111', 100), "
    "('E2', 'DBS', '222', 100);\n"
    "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, TOLMAR_CYCLE, COSTCENTE, BASIC, BANKAMT) VALUES "
    "('201210', 'W1', 'E1', '1', 'P1', 1, 1), ('201210', 'W2', 'E1', '2', 'P1', 10, 10), "
    "('201210', 'W1', 'E2', '1', 'P2', 100, 100), ('201209', 'W1', 'E1', '1', 'P1', 10000, 10000);\n"
    "INSERT INTO MEDICAL (EMPCODE, ALLW_DED_CODE, PAYPERIOD, PAYCYCLE, CLAIM_APPROVED, HOLD_PAYMENT, "
    "EMPLOYER_AMOUNT) VALUES "
    "('E1', 'MED', '201210', 'W1', 1, '', 1), ('E1', 'MED', '201210', 'W2', 1, '', 10), "
    "('E2', 'MED', '201210', 'W1', 1, 'N', 100), ('E1', 'MED', '201210', 'W1', 1, 'Y', 1000), "
    "('E1', 'MED', '201210', 'W1', 0, '', 2000), ('E1', 'DEN', '201210', 'W3', 1, '', 3000), "
    "('E1', 'MED', '201209', 'W1', 1, '', 10000);\n";

struct WeekCase {
  const char* name;
  int period_item;
  const char* employees;  // EMPCODE, COSTCENTE and BASIC
  const char* bank;
  const char* claims;
};

class TolmarWeek : public ::testing::TestWithParam<WeekCase> {};

// Under the claims mode the week's claims are read for every user's employees; without it none.
TEST_P(TolmarWeek, EmployeeBankAndClaimsQueriesTakeTheWeeksPayRuns) {
  const WeekCase& c = GetParam();
  auto db = enginetest::PayrollDb({"company"}, kTolmarWeeks);
  enginetest::EngineEnv env(*db, "TOLMAR", "USERA");
  env.state.PeriodItem = c.period_item;
  TDataGL1& d = env.MakeDataModule();
  d.RunPeriod = env.state.PeriodText;
  d.MedicalFlag = false;
  d.OpenRunQueries();
  EXPECT_FALSE(d.AdsQueryMedical.Active());
  d.MedicalFlag = true;
  d.OpenRunQueries();
  EXPECT_EQ(Rows(d.wwQueryHTRX, {"EMPCODE", "COSTCENTE"}, {"BASIC"}), c.employees);
  EXPECT_EQ(Rows(d.TableEmpTrxHdr, {"EMPCODE"}, {"nett_wage"}), c.bank);
  EXPECT_EQ(Rows(d.AdsQueryMedical, {"EMPCODE", "ALLW_DED_CODE"}, {"ERAMT"}), c.claims);
}

INSTANTIATE_TEST_SUITE_P(Table, TolmarWeek,
                         ::testing::Values(WeekCase{"Week1", 0, "E1 P1 1", "E1 1", "E1 MED 1;E2 MED 100"},
                                           WeekCase{"Week2", 1, "E1 P1 10", "E1 10", "E1 MED 10"},
                                           WeekCase{"Week6", 5, "", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// VOB's employee E1 has shift sums of status 1 (120) and 2 (80) and overtime of types 1 and A; E2 is
// the employee in hand. The amounts are read for E2 only, whatever E1 holds.
struct PseudoItemCase {
  const char* item;
  bool shift;
  const char* amount;
};

class PseudoItemAmounts : public ::testing::TestWithParam<PseudoItemCase> {};

TEST_P(PseudoItemAmounts, ReadTheEmployeesSumOfTheCodedStatusOrType) {
  const PseudoItemCase& c = GetParam();
  auto db = enginetest::PayrollDb(
      {"company"},
      "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('VOB', 'ID', 'VOB');\n"
      "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME) VALUES ('E1', 'TAN AH KOW'), ('E2', 'LIM MEI LING');\n"
      "INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E1', 'USERA'), ('E2', 'USERA');\n"
      "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, BASIC) VALUES ('201210', 'E', 'E1', 1), "
      "('201210', 'E', 'E2', 1);\n"
      "INSERT INTO P_DTRXSF (PERIOD, CYCLE, EMPCODE, SHIFT_STATUS, SHIFTAMT) VALUES "
      "('201210', 'E', 'E1', '3', 999), ('201210', 'E', 'E2', '1', 120), ('201210', 'E', 'E2', '2', 80);\n"
      "INSERT INTO P_DTRXOT (PERIOD, CYCLE, EMPCODE, OTTYPE, OTHRS, OTRATE, OTAMT) VALUES "
      "('201210', 'E', 'E1', '15', 1, 1, 999), ('201210', 'E', 'E2', '1', 1, 1, 45.5), "
      "('201210', 'E', 'E2', 'a', 1, 1, 30), ('201210', 'E', 'E2', '15', 1, 1, 15);\n");
  enginetest::EngineEnv env(*db, "VOB", "USERA");
  env.state.PeriodItem = 3;
  TDataGL1& d = env.MakeDataModule();
  d.RunPeriod = env.state.PeriodText;
  d.OpenClientSumQueries();
  d.OpenRunQueries();
  ASSERT_TRUE(d.wwQueryHTRX.Locate("EMPCODE", {db::Value("E2")}));
  const sys::Currency amount = c.shift ? d.ShiftAmount(c.item) : d.OvertimeAmount(c.item);
  EXPECT_EQ(sys::FormatCurrency("0.00", amount), c.amount);
  EXPECT_EQ(TDataGL1::CurrentText(d.wwQueryHTRX, "EMPCODE"), "E2");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PseudoItemAmounts,
    ::testing::Values(PseudoItemCase{"#SHIFT2", true, "80.00"}, PseudoItemCase{"#SHIFT1X", true, "120.00"},
                      PseudoItemCase{"#SHIFT3", true, "0.00"},  // E1's status only
                      PseudoItemCase{"#SHIFT", true, "0.00"}, PseudoItemCase{"#OT1 ", false, "45.50"},
                      PseudoItemCase{"#OT15", false, "15.00"}, PseudoItemCase{"#OTA", false, "30.00"},
                      PseudoItemCase{"#OT", false, "0.00"}),
    [](const auto& info) {
      std::string name;
      for (const char ch : std::string(info.param.item)) {
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      }
      return name + std::to_string(info.index);
    });

// A company whose sums were never opened reads 0.
TEST(PseudoItemAmounts, ClosedSumsGiveZero) {
  auto db = enginetest::PayrollDb({"company"}, "");
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  TDataGL1& d = env.MakeDataModule();
  EXPECT_TRUE(d.ShiftAmount("#SHIFT1").IsZero());
  EXPECT_TRUE(d.OvertimeAmount("#OT1").IsZero());
}

}  // namespace

// The employee and pay-item queries group on the employee's own columns only when the number could meet
// more than one EMPLOYEE row: either way the rows, their order and their sums are those of the full
// grouping. E1 is in two departments of the user (two EMPSERV rows), which always part its rows.
struct GroupingCase {
  const char* name;
  const char* change;     // SQL run on the payroll database first
  const char* employees;  // EMPCODE, DEPARTMENT_CODE, CLASSIFICATION_CODE and BASIC
  const char* items;      // EMP_NO, ALLW_DED_CODE, DEPARTMENT_CODE, CLASSIFICATION_CODE and AMOUNT
};

class RunQueryGrouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(RunQueryGrouping, GivesTheRowsOfTheFullGrouping) {
  const GroupingCase& c = GetParam();
  auto db = enginetest::PayrollDb(
      {"company"},
      "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, CLASSIFICATION_CODE) VALUES ('E1', 'ONE', 'C1'), "
      "('E2', 'TWO', 'C2');\n"
      "INSERT INTO EMPSERV (EMP_NO, USERID, DEPARTMENT) VALUES ('E1', 'USERA', 'D2'), ('E1', 'USERA', 'D1'), "
      "('E2', 'USERA', 'D1');\n"
      "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, BASIC) VALUES ('201210', 'E', 'E2', 20), "
      "('201210', 'E', 'E1', 10);\n"
      "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES ('E2', '201210', 'E', 'A', "
      "2), ('E1', '201210', 'E', 'B', 1), ('E1', '201210', 'E', 'A', 3), ('E1', '201210', 'E', 'A', 4);\n"
      "INSERT INTO GLPARA (CODE, \"KEY\", PARAMETER) VALUES ('ACME', 'ID', 'ACME');\n" +
          std::string(c.change));
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  env.state.PeriodItem = 3;
  TDataGL1& d = env.MakeDataModule();
  d.RunPeriod = env.state.PeriodText;
  d.OpenRunQueries();
  EXPECT_EQ(Rows(d.wwQueryHTRX, {"EMPCODE", "DEPARTMENT_CODE", "CLASSIFICATION_CODE"}, {"BASIC"}),
            c.employees);
  d.OpenPayItemQuery("D", "E");
  EXPECT_EQ(Rows(d.wwQueryHTRXAW, {"EMP_NO", "ALLW_DED_CODE", "DEPARTMENT_CODE", "CLASSIFICATION_CODE"},
                 {"AMOUNT"}),
            c.items);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunQueryGrouping,
    ::testing::Values(
        GroupingCase{"NumberUnique", "", "E1 D1 C1 10;E1 D2 C1 10;E2 D1 C2 20",
                     "E1 A D1 C1 7;E1 A D2 C1 7;E1 B D1 C1 1;E1 B D2 C1 1;E2 A D1 C2 2"},
        // Without the unique index E2 is there twice, in two classifications: each is a row of its own.
        GroupingCase{"NumberTwice",
                     "DROP INDEX \"EMPLOYEE.EMP_NO\";\n"
                     "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, CLASSIFICATION_CODE) VALUES ('E2', 'TWO', 'C3');",
                     "E1 D1 C1 10;E1 D2 C1 10;E2 D1 C2 20;E2 D1 C3 20",
                     "E1 A D1 C1 7;E1 A D2 C1 7;E1 B D1 C1 1;E1 B D2 C1 1;E2 A D1 C2 2;E2 A D1 C3 2"}),
    [](const auto& info) { return std::string(info.param.name); });
