// The payroll and CPF recalculation: header totals from pay items, the CPF wage rows, the second
// pass's additional wage from the rate tables, the period range, Esc and a failing header; the asked run
// of the launcher: its question, its report and where an Esc or an error stopped it.
#include <set>
#include <utility>
#include <vector>

#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "payroll/cpf_amounts.h"
#include "utilities_test_util.h"

namespace {

using utiltest::UtilitiesEnv;

// Pay item masters of 2012 and the rate rows: class S in two age bands (to 40, then no bound), the
// three PR bands, and the single-rate table of the oldest periods.
constexpr const char* kMasters = R"(
INSERT INTO ALLOWNCE (ALLOW_CODE, "YEAR", IS_FUND) VALUES
  ('BON', '2012', 'A'), ('ALW', '2012', 'O'), ('@$X', '2012', 'N'), ('$D', '2012', 'N'),
  ('LOAN', '2012', 'N'), ('ZERO', '2012', 'N'), ('$Z', '2012', 'N'),
  ('BON', '2011', 'A'), ('BON', '2010', 'A'), ('BON', '2007', 'A');
INSERT INTO CPFNEW2 ("YEAR", CPF_CAT, CPF_AGE_TYPE, Age_from, Age_to, S5_AW_EE, S5_AW_ER) VALUES
  ('2010', 'S', 'A', 0, 0, 20, 16),
  ('2012', 'S', 'A', 0, 40, 20, 16), ('2012', 'S', 'B', 40, 0, 10, 8),
  ('2012', 'PR1', 'A', 0, 0, 20, 16), ('2012', 'PR2', 'A', 0, 0, 10, 8), ('2012', 'PR3', 'A', 0, 0, 5, 4);
INSERT INTO CPF ("YEAR", CPF_CAT, CPF_AGE_TYPE, Age_from, Age_to, "EMP_R%4", "EMP_E%4") VALUES
  ('2007', 'S', 'A', 0, 0, 36, 99);
)";

// The money argument is pasted into the statement as it is, so it must hold four comma-separated
// numbers in the order BASIC, OTAMT, CPFEMPEE, CPFEMPER. The employee's contribution is given as a
// negative amount and the employer's as a positive one. The total columns are left out, so a
// header the run does not touch reads back as 0 in the checks.
std::string Header(const std::string& emp, const std::string& period, const std::string& money) {
  return "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, BASIC, OTAMT, CPFEMPEE, CPFEMPER) VALUES ('" + period +
         "', 'E', '" + emp + "', " + money + ");\n";
}

// The amount is raw SQL and carries its own sign: deductions are negative. The code has to exist
// in ALLOWNCE for the year of the period, otherwise the run logs it as not located, which some
// tests do on purpose.
std::string Item(const std::string& emp, const std::string& period, const std::string& code,
                 const std::string& amount) {
  return "INSERT INTO P_DTRXAW (EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT) VALUES ('" + emp + "', '" +
         period + "', 'E', '" + code + "', " + amount + ");\n";
}

// The birth date and the approval date are pasted without quotes so that a caller can pass NULL. A
// real date must therefore bring its own quotes, as in "'1980-01-01'", while the fund value is
// quoted here.
std::string Employee(const std::string& emp, const std::string& dob, const std::string& fund,
                     const std::string& pr_date = "NULL") {
  return "INSERT INTO EMPLOYEE (EMP_NO, DOB, FUND_LEVY, PR_APPROVE_DATE) VALUES ('" + emp + "', " + dob +
         ", '" + fund + "', " + pr_date + ");\n";
}

// The expected strings depend on this column order: values of a row are joined with a bar and rows
// with a semicolon. There is no ORDER BY, so a test with more than one header has to append its
// own.
constexpr const char* kTotals =
    "SELECT CPF_WAGE, TOTAL_ALLOWANCE, TOTAL_DEDUCTION, GROSS_WAGE, NETT_WAGE, BANKAMT, TOTAL_CPF FROM "
    "P_HTRX";
// The wage rows are read without a filter, so the expected string also proves that the run made no
// extra row. The last column is the one the second pass may replace; the other four come from the
// main pass.
constexpr const char* kWages =
    "SELECT EMPLOYEECPF, EMPLOYERCPF, CPFOWWAGE, CPFAWWAGE, ACTUAL_AW_PAID FROM YTDEMPL";

struct TotalsCase {
  const char* Name;
  std::string Rows;    // one header of E1 in 201201 (employee without a CPF class) and its items
  const char* Totals;  // kTotals
  const char* Wages;   // kWages
};

// The employee has an empty fund value, so the second pass has no rates to apply and the
// additional wage paid stays as the main pass left it. That keeps these expectations free of the
// rate tables.
TEST(Recalculation, HeaderTotalsAndCpfWageRowsFollowThePayItems) {
  const std::string e1 = Employee("E1", "'1980-01-01'", "");
  // In the sign class case the CPF wage is 1000 + 100 (ALW) + 500 (BON) = 1600, split into 1100
  // ordinary and 500 additional. Allowances are 50 + 500 + 100 = 650 and deductions -30 - 20 =
  // -50, so net pay is 1000 + 650 - 50 - 100 = 1500. The gross of 1570 matches 1000 + 600 - 30,
  // which has $D in it but neither @$X nor LOAN. Total CPF adds the two contributions without
  // sign: 100 + 100 = 200.
  const TotalsCase cases[] = {
      {"no items: ordinary wage is the header's pay", e1 + Header("E1", "201201", "1000, 100, -200, 170"),
       "1100|0|0|1100|900|900|370", "-200|170|1100|0|0"},
      {"each sign class",
       e1 + Header("E1", "201201", "1000, 0, -100, 100") + Item("E1", "201201", "@$X", "50") +
           Item("E1", "201201", "$D", "-30") + Item("E1", "201201", "LOAN", "-20") +
           Item("E1", "201201", "ZERO", "0") + Item("E1", "201201", "$Z", "0") +
           Item("E1", "201201", "BON", "500") + Item("E1", "201201", "ALW", "100"),
       "1600|650|-50|1570|1500|1500|200", "-100|100|1100|500|500"},
      {"no employee CPF: no CPF wage, the wage row still filled",
       e1 + Header("E1", "201201", "1000, 0, 0, 50") + Item("E1", "201201", "BON", "300"),
       "0|300|0|1300|1300|1300|50", "0|50|1000|300|300"},
      {"no CPF at all: wages cleared, additional wage paid kept",
       e1 + Header("E1", "201201", "1000, 0, 0, 0") + Item("E1", "201201", "BON", "300") +
           "INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, ACTUAL_AW_PAID) VALUES "
           "('E1', '201201', 'E', 5, 77);\n",
       "0|300|0|1300|1300|1300|0", "0|0|0|0|77"},
  };
  // Each case needs a fresh database because all of them use the same employee, period and pay
  // run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    UtilitiesEnv env(std::string(kMasters) + c.Rows);
    env.form->RecalculatePayroll("", "", "");
    EXPECT_EQ(env.Rows(kTotals), c.Totals);
    EXPECT_EQ(env.Rows(kWages), c.Wages);
    // The log must stay empty here: every item code has a 2012 master and the employee exists, so
    // an entry would mean that a lookup went wrong even if the totals came out right.
    EXPECT_FALSE(env.form->HasLog());
  }
}

// The recalculated net pay keeps each header's payment modes, so the net pay equals bank + cash + cheque
// and a cash or cheque payee's pay is never counted twice (it used to go to BANKAMT as well).
TEST(Recalculation, NetPayKeepsThePaymentModesOfTheHeader) {
  // Net pay is 1000 + 100 - 200 = 900 in each case, while the stored modes add up to 850 or to
  // nothing. The run therefore has to place a difference, and the cases fix which column takes it.
  struct PayeeCase {
    const char* Name;
    const char* Stored;  // BANKAMT, CASHAMT, CHEQAMT before the run (the net pay comes to 900)
    const char* Split;   // NETT_WAGE|BANKAMT|CASHAMT|CHEQAMT after it
  };
  // In the mixed cases the cash of 200 stays and the other mode is set to the rest, 900 - 200 =
  // 700. With all three columns at zero there is no mode to keep, and the whole 900 goes to the
  // bank.
  const PayeeCase cases[] = {
      {"bank payee", "850, 0, 0", "900|900|0|0"},
      {"cash payee", "0, 850, 0", "900|0|900|0"},
      {"cheque payee", "0, 0, 850", "900|0|0|900"},
      {"nothing paid yet: the bank", "0, 0, 0", "900|900|0|0"},
      {"part bank, part cash: the cash part stays", "650, 200, 0", "900|700|200|0"},
      {"part cheque, part cash: the cheque takes the change", "0, 200, 650", "900|0|200|700"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Header does not fill the payment columns, so they are set by an update after the insert. It
    // has no WHERE clause, which works because the database holds a single header.
    UtilitiesEnv env(std::string(kMasters) + Employee("E1", "'1980-01-01'", "") +
                     Header("E1", "201201", "1000, 100, -200, 170") +
                     "UPDATE P_HTRX SET (BANKAMT, CASHAMT, CHEQAMT) = (" + c.Stored + ");\n");
    env.form->RecalculatePayroll("", "", "");
    EXPECT_EQ(env.Rows("SELECT NETT_WAGE, BANKAMT, CASHAMT, CHEQAMT FROM P_HTRX"), c.Split);
  }
}

TEST(Recalculation, MissingMasterAndMissingEmployeeAreLoggedAndTheRunGoesOn) {
  // E1 exists but has an item without a master, and E9 has a header but no employee row. The gross
  // wage of E9 is preset to 3 so that a skipped step shows: a recalculated gross would overwrite
  // it, an untouched one still reads 3.
  UtilitiesEnv env(std::string(kMasters) + Employee("E1", "NULL", "") +
                   Header("E1", "201201", "1000, 0, -10, 10") + Item("E1", "201201", "NOPE", "12.5") +
                   Header("E9", "201201", "700, 0, 0, 0") + Item("E9", "201201", "BON", "40") +
                   "UPDATE P_HTRX SET GROSS_WAGE = 3 WHERE EMPCODE = 'E9';");
  env.form->RecalculatePayroll("", "", "");
  // The two lines also fix the order of the log, which follows the headers: the item of E1 is
  // reported before the missing E9. The amount is printed without trailing zeros.
  EXPECT_EQ(env.form->RichEdit1->toPlainText().toStdString(),
            "UNABLE TO LOCATE ALLW NOPE PERIOD 201201 EMP : E1 AMOUNT 12.5\nUNABLE TO LOCATE EMPLOYEE#E9");
  // The unclassed item still counts as an allowance; the header without employee keeps steps 4 and 5 only.
  EXPECT_EQ(env.Rows(std::string(kTotals) + " ORDER BY EMPCODE"),
            "1000|12.5|0|1012.5|1002.5|1002.5|20;0|40|0|3|0|0|0");
  // The unclassed 12.5 counts in neither wage column of E1. E9 still gets a wage row, filled with
  // zeros because its header has no contributions.
  EXPECT_EQ(env.Rows(std::string(kWages) + " ORDER BY EMPCODE"), "-10|10|1000|0|0;0|0|0|0|0");
}

// Only the additional wage paid is compared. When the second pass leaves a row alone, the expected
// value equals Bonus, because the main pass has just written the bonus there.
struct AdjustCase {
  const char* Name;
  const char* Period;
  std::string Employee;  // of E1
  const char* Basic;     // the ordinary wage
  const char* Bonus;     // the additional wage, and so the additional wage paid before the second pass
  const char* Cpf;       // CPFEMPEE, CPFEMPER
  const char* Expected;  // ACTUAL_AW_PAID after the run
};

// The implied additional wage is the contributions divided by the combined rate, less the ordinary
// wage up to its ceiling. For example 2160 / 0.36 = 6000, and 6000 - 1000 = 5000.
TEST(Recalculation, SecondPassSetsTheAdditionalWageTheContributionsImply) {
  // Contributions of 2160 at 20 + 16 per cent imply a wage of 6000; at 10 + 8, 12000.
  const std::string born_1980 = Employee("E1", "'1980-06-15'", "CLASS1");
  // The tolerance cases use 1080.36 / 0.36 = 3001. Less 1000 that gives 2001, which is 1.00 away
  // from the stored 2000 and is kept; less 999.99 it gives 2001.01, which is 1.01 away and
  // replaces it. The PR3 case divides by 5 + 4 per cent: 2160 / 0.09 = 24000, less 4000 is 20000.
  // CPFNEW2 has no 2011 row, so the 201109 cases also rely on the rate of another year being
  // taken. The 200701 case gives 2000 only if the 99 in the CPF table is left out.
  const AdjustCase cases[] = {
      {"total wage 1499.99 is not adjusted", "201201", born_1980, "1000", "499.99", "-1200, 960", "499.99"},
      {"total wage 1500.00 is adjusted", "201201", born_1980, "1000", "500", "-1200, 960", "5000"},
      {"difference 1.00 kept", "201201", born_1980, "1000", "2000", "-600.36, 480", "2000"},
      {"difference 1.01 replaced", "201201", born_1980, "999.99", "2000", "-600.36, 480", "2001.01"},
      {"201109, ordinary 4800: under the ceiling", "201109", born_1980, "4800", "100", "-1200, 960", "1200"},
      {"201012, ordinary 4800: capped at 4500", "201012", born_1980, "4800", "100", "-1200, 960", "1500"},
      {"201109, ordinary 5200: capped at 5000", "201109", born_1980, "5200", "100", "-1200, 960", "1000"},
      {"age 40.00: the band up to 40", "201201", Employee("E1", "'1972-01-31'", "CLASS1"), "4000", "100",
       "-1200, 960", "2000"},
      {"age 40.92: the open band from 40", "201201", Employee("E1", "'1971-02-01'", "CLASS1"), "4000", "100",
       "-1200, 960", "8000"},
      {"PR approved 12 months before: PR1", "201201", Employee("E1", "'1980-01-01'", "PR", "'2011-01-20'"),
       "4000", "100", "-1200, 960", "2000"},
      {"PR approved 13 months before: PR2", "201201", Employee("E1", "'1980-01-01'", "PR", "'2010-12-20'"),
       "4000", "100", "-1200, 960", "8000"},
      {"PR without approval date: PR3", "201201", Employee("E1", "'1980-01-01'", "PR"), "4000", "100",
       "-1200, 960", "20000"},
      {"PR_ER is no class here", "201201", Employee("E1", "'1980-01-01'", "PR_ER", "'2011-01-20'"), "4000",
       "100", "-1200, 960", "100"},
      {"before 200707: the single rate, no employer rate", "200701", Employee("E1", "'1980-01-01'", "CLASS1"),
       "4000", "100", "-1200, 960", "2000"},
      {"no rate row of the class", "201201", Employee("E1", "'1980-01-01'", "COW"), "4000", "100",
       "-1200, 960", "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // No wage row is inserted beforehand: the main pass creates it from the header and the bonus,
    // and the second pass then works on that row. The cases thus cover the hand-over between the
    // passes too.
    UtilitiesEnv env(std::string(kMasters) + c.Employee +
                     Header("E1", c.Period, std::string(c.Basic) + ", 0, " + c.Cpf) +
                     Item("E1", c.Period, "BON", c.Bonus));
    env.form->RecalculatePayroll("", "", "");
    EXPECT_EQ(env.Value("SELECT ACTUAL_AW_PAID FROM YTDEMPL"), c.Expected);
  }
}

// YearsBeforePeriod measures against the period the form last worked on, not against today, so a
// run over one header in 201505 has to come first.
TEST(Recalculation, YearsBeforePeriodCountsMonthsAndTakesAnEmptyDateAsDayZero) {
  UtilitiesEnv env(std::string(kMasters) + Employee("E1", "'1970-06-30'", "") +
                   Header("E1", "201505", "0, 0, 0, 0"));
  env.form->RecalculatePayroll("", "", "");  // the second pass leaves the header's period in hand
  // The result is compared as rounded text, which avoids exact comparison of fractions such as
  // 11/12.
  const auto years = [&](std::optional<sys::Date> date) {
    return payroll::ShortDecimalText(env.form->YearsBeforePeriod(date));
  };
  // From June 1970 to May 2015 are 44 years and 11 months, 44.9167, shown as 44.92. The day of the
  // month plays no part: the next check counts 31 May 2014 as one full year.
  EXPECT_EQ(years(sys::Date::FromYmd(1970, 6, 1)), "44.92");
  EXPECT_EQ(years(sys::Date::FromYmd(2014, 5, 31)), "1");
  // Day zero lies in December 1899, which is 115 years and 5 months before May 2015. An employee
  // without an approval date therefore counts as approved long ago and falls into the last PR
  // band.
  EXPECT_EQ(years(std::nullopt), "115.42");
}

// The headers of the two periods outside the range keep their totals in both passes.
TEST(Recalculation, BothPeriodsGivenLimitBothPassesToThatRange) {
  // The four periods stand directly outside and on both ends of the range 201009 to 201012, so the
  // test shows that both ends are included.
  std::string rows = std::string(kMasters) + Employee("E1", "'1980-01-01'", "CLASS1");
  for (const char* period : {"201008", "201009", "201012", "201101"}) {
    rows += Header("E1", period, "4000, 0, -1200, 960") + Item("E1", period, "BON", "100");
    // The wage rows are inserted for all periods because the check joins headers to wage rows. The
    // run makes no row for a period outside the range, so without these inserts 201008 and 201101
    // would drop out of the result.
    rows += "INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, CPFOWWAGE, ACTUAL_AW_PAID) VALUES ('E1', '" +
            std::string(period) + "', 'E', 4000, 100);\n";
  }
  UtilitiesEnv env(rows);
  // The first argument is not empty here, unlike in the other tests, and the headers of E1 are
  // recalculated all the same.
  env.form->RecalculatePayroll("TOLMAR", "201009", "201012");
  EXPECT_EQ(env.Rows("SELECT PERIOD, TOTAL_ALLOWANCE, ACTUAL_AW_PAID FROM P_HTRX JOIN YTDEMPL USING "
                     "(EMPCODE, PERIOD, CYCLE) ORDER BY PERIOD"),
            "201008|0|100;201009|100|2000;201012|100|2000;201101|0|100");
}

TEST(Recalculation, EscEndsTheMainPassAndTheSecondPassStillRunsOverEveryone) {
  std::string rows = std::string(kMasters) + Employee("E1", "'1980-01-01'", "CLASS1") +
                     Employee("E2", "'1980-01-01'", "CLASS1");
  for (const char* emp : {"E1", "E2"}) {
    rows += Header(emp, "201201", "4000, 0, -1200, 960") + Item(emp, "201201", "BON", "100");
    // The contributions and wages are stored in advance because the main pass never reaches E2.
    // The second pass takes its figures from this row, and with them E2 comes to 6000 - 4000 =
    // 2000.
    rows +=
        "INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, EMPLOYEECPF, EMPLOYERCPF, CPFOWWAGE, CPFAWWAGE, "
        "ACTUAL_AW_PAID) VALUES ('" +
        std::string(emp) + "', '201201', 'E', -1200, 960, 4000, 100, 100);\n";
  }
  UtilitiesEnv env(rows);
  // One header is let through before the stop, so E1 gets its new allowance total and E2 keeps 0.
  env.progress.CancelAfter(1);
  env.form->RecalculatePayroll("", "", "");
  EXPECT_EQ(env.Rows("SELECT EMPCODE, TOTAL_ALLOWANCE, ACTUAL_AW_PAID FROM P_HTRX JOIN YTDEMPL USING "
                     "(EMPCODE, PERIOD, CYCLE) ORDER BY EMPCODE"),
            "E1|100|2000;E2|0|2000");
  EXPECT_EQ(env.progress.Messages().front(), "Function in progress! Period :201201");
}

// A header whose rewrite fails midway is left as it was; the headers before it keep their new totals.
TEST(Recalculation, AHeaderIsRewrittenWholeOrNotAtAll) {
  // The trigger fires only when the net pay of E2 is written. Updates made to that header before
  // this point must be undone, which is why the check reads CPF_WAGE and TOTAL_ALLOWANCE as well.
  UtilitiesEnv env(std::string(kMasters) + Employee("E1", "NULL", "") + Employee("E2", "NULL", "") +
                   Header("E1", "201201", "1000, 0, -10, 10") + Header("E2", "201201", "2000, 0, -10, 10") +
                   Item("E2", "201201", "BON", "300") +
                   "CREATE TRIGGER held BEFORE UPDATE OF NETT_WAGE ON P_HTRX WHEN NEW.EMPCODE = 'E2' "
                   "BEGIN SELECT RAISE(ABORT, 'table is held by another user'); END;\n");
  try {
    env.form->RecalculatePayroll("", "", "");
    // Reaching this line means the error was swallowed. The catch below does not see this failure,
    // since ADD_FAILURE records it without throwing.
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("table is held by another user"), std::string::npos);
  }
  // A transaction left open after the error would hold the half-written header and could block or
  // absorb later work on the same connection.
  EXPECT_FALSE(env.connection().InTransaction());
  EXPECT_EQ(env.Rows("SELECT EMPCODE, CPF_WAGE, TOTAL_ALLOWANCE, NETT_WAGE FROM P_HTRX ORDER BY EMPCODE"),
            "E1|1000|0|990;E2|0|0|0");
  // The wage row belongs to the same unit of work as the header totals, so the failed E2 must not
  // leave one behind.
  EXPECT_EQ(env.Rows("SELECT EMPCODE FROM YTDEMPL"), "E1");
}

// Headers of class S employees that the run changes visibly: each gets an allowance total of 100 and an
// additional wage paid of 2000 (was 100), so a header left alone keeps 0 and 100.
std::string CpfHeaders(const std::vector<std::pair<std::string, std::string>>& employee_periods) {
  std::string rows = kMasters;
  std::set<std::string> employees;
  for (const auto& [emp, period] : employee_periods) {
    // An employee may appear with several periods, as E1 does in kFourHeaders. The set lets the
    // employee row be inserted once, while headers, items and wage rows are added for each pair.
    if (employees.insert(emp).second) rows += Employee(emp, "'1980-01-01'", "CLASS1");
    rows += Header(emp, period, "4000, 0, -1200, 960") + Item(emp, period, "BON", "100");
    rows +=
        "INSERT INTO YTDEMPL (EMPCODE, PERIOD, CYCLE, EMPLOYEECPF, EMPLOYERCPF, CPFOWWAGE, CPFAWWAGE, "
        "ACTUAL_AW_PAID) VALUES ('" +
        emp + "', '" + period + "', 'E', -1200, 960, 4000, 100, 100);\n";
  }
  return rows;
}

const std::vector<std::pair<std::string, std::string>> kFourHeaders = {
    {"E1", "201201"}, {"E2", "201201"}, {"E3", "201201"}, {"E1", "201202"}};

// The order by period and then employee matches the order in which the run takes the headers, so
// the reports of a stop can be read against the rows. A header without a wage row does not appear.
constexpr const char* kHeaderState =
    "SELECT EMPCODE, PERIOD, TOTAL_ALLOWANCE, ACTUAL_AW_PAID FROM P_HTRX JOIN YTDEMPL USING (EMPCODE, "
    "PERIOD, CYCLE) ORDER BY PERIOD, EMPCODE";
constexpr const char* kRewritten = "\nTheir totals and CPF wage rows are rewritten from the pay items.";

// The range ends may be empty, equal or different, and each form has its own wording in both
// texts. The singular and plural of header and row are covered as well.
struct RangeCase {
  const char* From;
  const char* To;
  const char* Question;
  const char* Report;
  const char* State;  // kHeaderState after Yes
};
// In the third range the upper end, 201203, has no headers; the question still names the range as
// asked and counts only the one header found in 201202.
const RangeCase kRanges[] = {
    {"", "", "Recalculate 4 pay headers of all periods?",
     "Recalculated 4 pay headers of all periods.\nAdditional wage paid corrected on 4 CPF wage rows.",
     "E1|201201|100|2000;E2|201201|100|2000;E3|201201|100|2000;E1|201202|100|2000"},
    {"201201", "201201", "Recalculate 3 pay headers of period 201201?",
     "Recalculated 3 pay headers of period 201201.\nAdditional wage paid corrected on 3 CPF wage rows.",
     "E1|201201|100|2000;E2|201201|100|2000;E3|201201|100|2000;E1|201202|0|100"},
    {"201202", "201203", "Recalculate 1 pay header of periods 201202 to 201203?",
     "Recalculated 1 pay header of periods 201202 to 201203.\nAdditional wage paid corrected on 1 CPF wage "
     "row.",
     "E1|201201|0|100;E2|201201|0|100;E3|201201|0|100;E1|201202|100|2000"},
};

// The count in the question has to come from reading alone. Both the unchanged rows and the zero
// progress steps show that no pass was started before the answer.
TEST(AskedRecalculation, NoWritesNothing) {
  for (const auto& c : kRanges) {
    SCOPED_TRACE(c.Question);
    UtilitiesEnv env(CpfHeaders(kFourHeaders));
    const std::string before = env.Rows(kHeaderState);
    env.messages.QueueAnswer(ui::Answer::kNo);
    EXPECT_FALSE(env.form->RecalculatePayrollAsked("", c.From, c.To));
    EXPECT_EQ(env.messages.Records(),
              std::vector<ui::MessageRecord>({{ui::MessageKind::kConfirm, utilities::kReadFileCaption,
                                               c.Question + std::string(kRewritten)}}));
    EXPECT_EQ(env.Rows(kHeaderState), before);
    EXPECT_EQ(env.progress.Steps(), 0);
  }
}

TEST(AskedRecalculation, YesRecalculatesTheRangeAndReportsTheCount) {
  for (const auto& c : kRanges) {
    SCOPED_TRACE(c.Question);
    UtilitiesEnv env(CpfHeaders(kFourHeaders));
    env.messages.QueueAnswer(ui::Answer::kYes);
    // The result is true once the user agrees and the run is carried out; the tests for a refusal
    // and for an empty range expect false.
    EXPECT_TRUE(env.form->RecalculatePayrollAsked("", c.From, c.To));
    EXPECT_EQ(
        env.messages.Records(),
        std::vector<ui::MessageRecord>(
            {{ui::MessageKind::kConfirm, utilities::kReadFileCaption, c.Question + std::string(kRewritten)},
             {ui::MessageKind::kInform, utilities::kReadFileCaption, c.Report}}));
    EXPECT_EQ(env.Rows(kHeaderState), c.State);
    EXPECT_FALSE(env.progress.Visible());
  }
}

TEST(AskedRecalculation, TheReportCountsTheProblemsLogged) {
  // E9 is added without an employee row, so it counts among the 2 recalculated headers although it
  // is logged as a problem. The second pass corrects only the row of E1, hence 1 row in the
  // report.
  UtilitiesEnv env(CpfHeaders({{"E1", "201201"}}) + Header("E9", "201201", "700, 0, 0, 0") +
                   Item("E1", "201201", "NOPE", "5"));
  env.messages.QueueAnswer(ui::Answer::kYes);
  EXPECT_TRUE(env.form->RecalculatePayrollAsked("", "201201", "201201"));
  EXPECT_EQ(
      env.messages.Texts().back(),
      "Recalculated 2 pay headers of period 201201.\nAdditional wage paid corrected on 1 CPF wage row.\n"
      "2 problems logged.");
  EXPECT_EQ(env.form->RichEdit1->toPlainText().toStdString(),
            "UNABLE TO LOCATE ALLW NOPE PERIOD 201201 EMP : E1 AMOUNT 5\nUNABLE TO LOCATE EMPLOYEE#E9");
}

TEST(AskedRecalculation, ARangeWithoutHeadersAsksNothing) {
  UtilitiesEnv env(CpfHeaders(kFourHeaders));
  const std::string before = env.Rows(kHeaderState);
  // No answer is queued because no question may come up: the sole message is the notice that the
  // range is empty.
  EXPECT_FALSE(env.form->RecalculatePayrollAsked("", "201301", "201301"));
  EXPECT_EQ(env.messages.Records(),
            std::vector<ui::MessageRecord>(
                {{ui::MessageKind::kInform, utilities::kReadFileCaption,
                  "There is no pay header in period 201301: nothing was recalculated."}}));
  EXPECT_EQ(env.Rows(kHeaderState), before);
}

// Esc after k headers names the header the run stopped at; it and the later ones keep their totals (the
// second pass still corrects the additional wage paid of every employee).
TEST(AskedRecalculation, EscSaysWhereItStoppedAndThatTheLaterHeadersAreUnchanged) {
  struct EscCase {
    int After;  // headers let through before the Esc
    const char* Report;
    const char* State;
  };
  // With k headers done out of 3, the stop is at header k + 1 and 3 - k - 1 headers follow it. For
  // k = 1 that is header 2 with 1 after it; for k = 2 none follow, and the wording changes to this
  // header alone.
  const EscCase cases[] = {
      {0,
       "Recalculation stopped at pay header 1 of 3: period 201201, pay run E, employee E1.\nRecalculated 0 "
       "pay "
       "headers; this header and the 2 after it keep their old totals.",
       "E1|201201|0|2000;E2|201201|0|2000;E3|201201|0|2000"},
      {1,
       "Recalculation stopped at pay header 2 of 3: period 201201, pay run E, employee E2.\nRecalculated 1 "
       "pay "
       "header; this header and the 1 after it keep their old totals.",
       "E1|201201|100|2000;E2|201201|0|2000;E3|201201|0|2000"},
      {2,
       "Recalculation stopped at pay header 3 of 3: period 201201, pay run E, employee E3.\nRecalculated 2 "
       "pay "
       "headers; this header keeps its old totals.",
       "E1|201201|100|2000;E2|201201|100|2000;E3|201201|0|2000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.After);
    UtilitiesEnv env(CpfHeaders({{"E1", "201201"}, {"E2", "201201"}, {"E3", "201201"}}));
    env.messages.QueueAnswer(ui::Answer::kYes);
    env.progress.CancelAfter(c.After);
    // A stopped run still returns true, so the return value does not tell a caller whether all
    // headers were done. That is told by the message, which is a warning here and plain
    // information after a full run.
    EXPECT_TRUE(env.form->RecalculatePayrollAsked("", "201201", "201201"));
    // The size is asserted and not just expected, because the next check reads the second record
    // and must not run without it.
    ASSERT_EQ(env.messages.Records().size(), 2u);
    EXPECT_EQ(
        env.messages.Records()[1],
        (ui::MessageRecord{ui::MessageKind::kWarn, utilities::kReadFileCaption,
                           c.Report + std::string("\nAdditional wage paid corrected on 3 CPF wage rows.")}));
    EXPECT_EQ(env.Rows(kHeaderState), c.State);
    // The stop request ends with the run: the next run goes through.
    EXPECT_FALSE(env.progress.Cancelled);
  }
}

// A database error ends the run with its message and the account of where it stopped.
TEST(AskedRecalculation, ADatabaseErrorSaysWhereTheRunStopped) {
  // The trigger lets E1 through and fails on E2, so the text must count one finished header and
  // name the second as the place of the stop.
  UtilitiesEnv env(CpfHeaders({{"E1", "201201"}, {"E2", "201201"}}) +
                   "CREATE TRIGGER held BEFORE UPDATE OF NETT_WAGE ON P_HTRX WHEN NEW.EMPCODE = 'E2' "
                   "BEGIN SELECT RAISE(ABORT, 'table is held by another user'); END;\n");
  env.messages.QueueAnswer(ui::Answer::kYes);
  try {
    env.form->RecalculatePayrollAsked("", "", "");
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    // The original message comes first and the account of the stop is appended, so the caller gets
    // both from one exception.
    const std::string text = e.what();
    EXPECT_NE(text.find("table is held by another user"), std::string::npos);
    EXPECT_TRUE(
        text.ends_with("\nRecalculation stopped at pay header 2 of 2: period 201201, pay run E, employee "
                       "E2.\nRecalculated 1 pay header; this header keeps its old totals."))
        << text;
  }
  // Unlike after Esc, the second pass does not run after an error: E1 has its new allowance total,
  // but its additional wage paid is still 100 and not 2000.
  EXPECT_EQ(env.Rows(kHeaderState), "E1|201201|100|100;E2|201201|0|100");
  EXPECT_FALSE(env.progress.Visible());
}

}  // namespace
