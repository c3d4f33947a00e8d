// Length of service, medical entitlement from service bands, claims already paid and the co-payment split.
#include "utilities/medical_rules.h"

#include <gtest/gtest.h>

#include "platform/db/table.h"
#include "utilities_test_util.h"

namespace utilities {
namespace {

using utiltest::UtilitiesEnv;

// The employee E1 and the settings row, as the cases give them.
struct Rules {
  // The tables are opened on env's connection after env has run its inserts, so env must outlive
  // this object.
  Rules(UtilitiesEnv& env)
      : employee(env.connection(), "EMPLOYEE"),
        settings(env.connection(), "LEAVESET"),
        medsch(env.connection(), "MEDSCH"),
        medtbl(env.connection(), "MEDTBL"),
        medical(env.connection(), "MEDICAL") {
    // The rules read employee and settings from the current record, so each table is placed on its
    // first row. Many cases leave some tables without rows, and opening and positioning must work
    // for those too.
    for (db::Table* t : {&employee, &settings, &medsch, &medtbl, &medical}) {
      t->Open();
      t->First();
    }
  }
  db::Table employee, settings, medsch, medtbl, medical;
};

// hired, termination and more_values are SQL text: a date brings its own quotes, which lets NULL
// be passed in the same place. Both more_ arguments must start with a comma, as in ", DOB" and ",
// '2000-01-01'".
std::string Employee(const std::string& hired, const std::string& termination = "NULL",
                     const std::string& more_columns = "", const std::string& more_values = "") {
  return "INSERT INTO EMPLOYEE (EMP_NO, BENEFIT_SCHEME, HIRED_DATE, TERMINATION_DATE" + more_columns +
         ") VALUES ('E1', 'SCH', " + hired + ", " + termination + more_values + ");\n";
}

// cut_off is a bare number and end_date is SQL text with its own quotes. The end date decides the
// result in the SET case, which counts up to it.
std::string Settings(const std::string& cut_off, const std::string& end_date = "'2012-12-31'") {
  return "INSERT INTO LEAVESET (PERIOD, CUT_OFF_DATE, END_DATE) VALUES ('2012', " + cut_off + ", " +
         end_date + ");\n";
}

// The result is in years, except in mode SET, which returns plain months.
TEST(MedicalRules, LengthOfServiceByModeCutOffAndStartField) {
  struct Case {
    const char* Name;
    std::string Rows;
    const char* Period;
    const char* Mode;
    const char* InYear;
    const char* StartSelector;
    const char* StartField;
    double Expected;
  };
  // With cut-off 15, joining on 20 March leaves April to December, 9 of 12 months, while the 15th
  // still counts March and gives 10. MTH and DAY run to the end of the period's year whatever its
  // month: 1 January 2011 with period 201206 is 24 months, so 2. Flag P starts the count no
  // earlier than 1 January, so a hire in 2005 gives 1. From 1 July to 31 December is 184 days, and
  // 31 December 2011 to the end of 2012 is 1 + 366 = 367, divided by the 366 days of the period's
  // year.
  const Case cases[] = {
      {"cut-off 50 read as 15: joined on the 20th, no joining month",
       Employee("'2012-03-20'") + Settings("50"), "201212", "", "", "", "", 9 / 12.0},
      {"cut-off 50 read as 15: joined on the 15th, joining month counts",
       Employee("'2012-03-15'") + Settings("50"), "201212", "", "", "", "", 10 / 12.0},
      {"cut-off 0: every joining month counts", Employee("'2012-03-20'") + Settings("0"), "201212", "", "",
       "", "", 10 / 12.0},
      {"MTH in the year, hired earlier and still employed", Employee("'2005-06-10'") + Settings("15"),
       "201206", "MTH", "P", "", "", 1},
      {"MTH in the year, left on or before the cut-off: leaving month lost",
       Employee("'2005-06-10'", "'2012-06-10'") + Settings("15"), "201206", "MTH", "P", "", "", 5 / 12.0},
      {"MTH in the year, left after the cut-off", Employee("'2005-06-10'", "'2012-06-20'") + Settings("15"),
       "201206", "MTH", "P", "", "", 6 / 12.0},
      {"MTH without the in-year flag counts from joining", Employee("'2011-01-01'") + Settings("0"), "201206",
       "MTH", "", "", "", 2},
      {"DAY in the year from 1 July of a 365-day year", Employee("'2011-07-01'") + Settings("0"), "201112",
       "DAY", "P", "", "", 184 / 365.0},
      {"DAY in the year of a leap year", Employee("'2012-07-01'") + Settings("0"), "201212", "DAY", "P", "",
       "", 184 / 366.0},
      {"DAY from a start before the year without the flag", Employee("'2011-12-31'") + Settings("0"),
       "201201", "DAY", "", "", "", 367 / 366.0},
      {"SET: months to the settings' end, not divided", Employee("'2012-03-10'") + Settings("15"), "201206",
       "SET", "", "", "", 10},
      {"other mode ends with the termination month", Employee("'2012-01-05'", "'2012-04-30'") + Settings("0"),
       "201212", "", "", "", "", 4 / 12.0},
      {"a year-only period text ends in December", Employee("'2012-01-05'") + Settings("0"), "2012", "", "",
       "", "", 1},
      {"start after the period: never below 0", Employee("'2013-01-01'") + Settings("0"), "201212", "", "",
       "", "", 0},
      {"empty period text", Employee("'2010-01-01'") + Settings("0"), "", "", "", "", "", 0},
      {"start selector and DOB", Employee("'2012-01-01'", "NULL", ", DOB", ", '2000-01-01'") + Settings("0"),
       "201012", "", "", "X", "DOB", 11},
      {"no start selector: the hired date whatever the start field",
       Employee("'2012-01-01'", "NULL", ", DOB", ", '2000-01-01'") + Settings("0"), "201212", "", "", "",
       "DOB", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    UtilitiesEnv env(c.Rows);
    Rules r(env);
    // The comparison allows for the last bits of a double, as most expected values are fractions
    // such as 9 / 12.0.
    EXPECT_DOUBLE_EQ(LengthOfService(c.StartSelector, c.Period, c.Mode, r.settings, r.employee, c.InYear,
                                     c.StartField, ""),
                     c.Expected);
  }
}

// Scheme lines of SCH: OUT (300 to one year, 500 to five), SPEC (400 to one year), BAND (an open-ended
// band and two bounded ones).
constexpr const char* kScheme = R"(
INSERT INTO MEDSCH (SCHEME_CODE, CLAIM_CODE, TRNNO) VALUES ('SCH', 'OUT', 7), ('SCH', 'SPEC', 8), ('SCH', 'BAND', 9),
  ('OTHER', 'NONE', 7);
INSERT INTO MEDTBL (TRNNO, ID, "FROM", "TO", MAX_CLAIM) VALUES (7, 1, 0, 1, 300), (7, 2, 1, 5, 500),
  (8, 1, 0, 1, 400), (9, 1, 0, 0, 100), (9, 2, 2, 3, 200), (9, 3, 10, 20, 900);
)";

// The band is chosen by length of service, and its amount is then reduced when service covers less
// than a whole year.
TEST(MedicalRules, EntitlementFromBandsProratedForTheYear) {
  struct Case {
    const char* Name;
    std::string Rows;
    const char* ServiceBasis;
    const char* Period;
    const char* Prorate;
    const char* Code;
    // The amount as text, so the number of decimals is checked too: "151" and "151.23" differ by
    // the prorate mode alone.
    const char* Expected;
  };
  // Hired on 1 July 2011, E1 has about half a year by December, which picks the band to one year:
  // 300 * 184 / 365 = 151.23. T works in months: 400 * 9 / 12 = 300. Hired in January 2010, E1 has
  // 3 years at the end of 2012, so the band from 1 to 5 gives 500 in full. NONE has a line with
  // the same TRNNO as OUT, but under scheme OTHER, so it gives SCH nothing.
  const Case cases[] = {
      {"C: 300 for 184 of 365 days is 151.23, then whole units", Employee("'2011-07-01'") + Settings("0"),
       "H", "201112", "C", "OUT", "151"},
      {"D: the same to cents", Employee("'2011-07-01'") + Settings("0"), "H", "201112", "D", "OUT", "151.23"},
      {"T: 400 from 20 March with cut-off 15 is 9 months", Employee("'2012-03-20'") + Settings("15"), "H",
       "201212", "T", "SPEC", "300"},
      {"other prorate mode: unchanged", Employee("'2012-03-20'") + Settings("15"), "H", "201212", "X", "SPEC",
       "400"},
      {"a whole year: not prorated, the next band", Employee("'2010-01-01'") + Settings("0"), "H", "201212",
       "T", "OUT", "500"},
      {"no scheme line: no bands", Employee("'2011-07-01'") + Settings("0"), "H", "201112", "D", "NONE", "0"},
      {"CONFIRM_ON and confirmed after the claim",
       Employee("'2010-01-01'", "NULL", ", CONFIRM_ON_DATE", ", '2012-07-01'") + Settings("0"), "CONFIRM_ON",
       "201212", "T", "OUT", "0"},
      {"CONFIRM_ON and confirmed: no proration",
       Employee("'2012-03-20'", "NULL", ", CONFIRM_ON_DATE", ", '2012-05-01'") + Settings("15"), "CONFIRM_ON",
       "201212", "T", "SPEC", "400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    UtilitiesEnv env(kScheme + c.Rows);
    Rules r(env);
    // The claim date is 1 June 2012. The two CONFIRM_ON cases lie on either side of it: confirmed
    // on 1 July gives 0, confirmed on 1 May gives the full 400 although mode T would otherwise cut
    // it to 300.
    EXPECT_EQ(db::Value(GetMedicalEntitlement(r.medsch, r.medtbl, r.settings, sys::Date::FromYmd(2012, 6, 1),
                                              r.employee, c.ServiceBasis, c.Period, c.Prorate, c.Code))
                  .AsString(),
              c.Expected);
  }
}

// Calls the band lookup directly with given years, so no settings row is needed. BAND's lines have
// ascending lower bounds, which matters because a band starting after the given years stops the
// walk.
TEST(MedicalRules, EntitlementBandWalk) {
  UtilitiesEnv env(std::string(kScheme) + Employee("'2010-01-01'"));
  Rules r(env);
  // For 5 years the walk notes 100 from the open-ended band, passes the band from 2 to 3 because 5
  // lies beyond it, and stops at the one starting at 10, so 100 remains.
  const std::pair<double, const char*> cases[] = {
      {0.5, "100"},  // the open-ended band, then a band that starts later ends the walk
      {2.5, "200"},  // a bounded band that holds the years wins
      {5, "100"},    // past the bounded band: the open-ended one stays
  };
  for (const auto& [years, expected] : cases) {
    SCOPED_TRACE(years);
    EXPECT_EQ(db::Value(EntitlementBand(r.medsch, r.medtbl, r.employee, "BAND", years)).AsString(), expected);
  }
}

// Only 10 and 30.5 count, together 40.5. Each other row fails exactly one condition: 70 and 40 lie
// one day outside the dates, 20 is not approved, 50 has another code and 60 another employee. The
// sum is taken from EMPLOYER_AMOUNT.
TEST(MedicalRules, SumApprovedClaimsOfTheEmployeeCodeAndDates) {
  UtilitiesEnv env(R"(
INSERT INTO MEDICAL (EMPCODE, MEDICAL_CODE, MEDICAL_DATE, CLAIM_APPROVED, EMPLOYER_AMOUNT) VALUES
  ('E1', 'OUT', '2011-12-31', 1, 70), ('E1', 'OUT', '2012-01-05', 1, 10), ('E1', 'OUT', '2012-02-01', 0, 20),
  ('E1', 'OUT', '2012-03-01', 1, 30.5), ('E1', 'OUT', '2013-01-01', 1, 40), ('E1', 'SPEC', '2012-02-01', 1, 50),
  ('E2', 'OUT', '2012-02-02', 1, 60);
)");
  Rules r(env);
  EXPECT_EQ(db::Value(SumApprovedClaims(r.medical, "E1", "OUT", sys::Date::FromYmd(2012, 1, 1),
                                        sys::Date::FromYmd(2012, 12, 31)))
                .AsString(),
            "40.5");
  // An employee without claims gives 0, not an error or an empty value.
  EXPECT_EQ(db::Value(SumApprovedClaims(r.medical, "E3", "OUT", sys::Date::FromYmd(2012, 1, 1),
                                        sys::Date::FromYmd(2012, 12, 31)))
                .AsString(),
            "0");
}

// The employer's share comes from the scheme line's percentages, is then capped by limits and the
// balance, and the employee bears the rest.
TEST(MedicalRules, ClaimCoPaymentSplit) {
  struct Case {
    const char* Name;
    std::string Line;   // MEDSCH values (ITEMTYPE, OUT_EE, OUT_DEP, IN_EE, LIMIT_PTE, LIMIT_GOV, SUBLIMIT)
    std::string Claim;  // MEDICAL values (CLAIM_AMOUNT, PATIENT_TYPE, EE_DEP, SECTOR_CODE, HIC, SUBCODE)
    bool DependantsCovered;
    // The entitlement still left, in whole currency units.
    int Balance;
    const char* Expected;  // EMPLOYER_AMOUNT|EMPLOYEE_AMOUNT|EMPLOYER_PERCENT|EMPLOYEE_PERCENT|CO_PAYMENT
  };
  // OUT_EE 20 is the employee's percent: 200 splits into 160 and 40. Percentages follow the final
  // amounts, so a balance of 50 gives 50 / 200 = 25 and 75, and SUBLIMIT 120 lowers 160 to 120, or
  // 60. A claim of 0 cannot be divided by, and its percentages are fixed at 0 and 100. CO_PAYMENT
  // cannot be told from the amounts: 100 and 100 goes with True under the Gov limit but with False
  // for Pri.
  const Case cases[] = {
      {"outpatient employee, Gov without a limit", "'', 20, 0, 0, 0, 0, 0", "200, 'O', '', 'Gov', '', ''",
       false, 500, "160|40|80|20|True"},
      {"the balance caps the share", "'', 20, 0, 0, 0, 0, 0", "200, 'O', '', 'Gov', '', ''", false, 50,
       "50|150|25|75|True"},
      {"a negative balance pays nothing", "'', 20, 0, 0, 0, 0, 0", "200, 'O', '', 'Gov', '', ''", false, -5,
       "0|200|0|100|True"},
      {"Pri capped at LIMIT_PTE", "'', 20, 0, 0, 100, 0, 0", "200, 'O', '', 'Pri', '', ''", false, 500,
       "100|100|50|50|False"},
      {"Pri with LIMIT_PTE 0 pays nothing", "'', 20, 0, 0, 0, 0, 0", "200, 'O', '', 'Pri', '', ''", false,
       500, "0|200|0|100|False"},
      {"Pri replaces a dependant's no cover", "'', 20, 20, 0, 100, 0, 0", "200, 'O', 'SON', 'Pri', '', ''",
       false, 500, "100|100|50|50|False"},
      {"a dependant not covered", "'', 20, 20, 0, 0, 0, 0", "200, 'O', 'SON', 'Gov', '', ''", false, 500,
       "0|200|0|100|False"},
      {"a covered dependant with OUT_DEP 0", "'', 20, 0, 0, 0, 0, 0", "200, 'O', 'SON', '', '', ''", true,
       500, "200|0|100|0|False"},
      {"T line, inpatient without HIC", "'T', 0, 0, 10, 0, 0, 0", "200, 'I', '', '', '', ''", false, 500,
       "0|200|0|100|False"},
      {"T line, inpatient employee with HIC", "'T', 0, 0, 10, 0, 0, 0", "200, 'I', '', '', 'T', ''", false,
       500, "180|20|90|10|True"},
      {"Gov limit on the employer's percent of the share", "'', 20, 0, 0, 0, 100, 0",
       "200, 'O', '', 'Gov', '', ''", false, 500, "100|100|50|50|True"},
      {"sub-claim capped at SUBLIMIT", "'', 20, 0, 0, 0, 0, 120", "200, 'O', '', '', '', 'A'", false, 500,
       "120|80|60|40|True"},
      {"a claim of 0", "'', 20, 0, 0, 0, 0, 0", "0, 'O', '', '', '', ''", false, 500, "0|0|0|100|True"},
      {"no scheme line: the employer pays all", "'', 20, 0, 0, 0, 0, 0", "200, 'O', '', '', '', 'NOLINE'",
       false, 500, "200|0|100|0|False"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The scheme line must carry the claim's SUBCODE to be found. The quotes are part of the
    // search, so an A inside a longer value does not match. The NOLINE case keeps an empty
    // SUBCLAIM here, which is what makes its lookup fail.
    const std::string subclaim = std::string(c.Claim).find("'A'") != std::string::npos ? "A" : "";
    UtilitiesEnv env(
        "INSERT INTO MEDSCH (SCHEME_CODE, CLAIM_CODE, SUBCLAIM, ITEMTYPE, OUT_EE, OUT_DEP, IN_EE, LIMIT_PTE, "
        "LIMIT_GOV, SUBLIMIT) VALUES ('SCH', 'OUT', '" +
        subclaim + "', " + c.Line + ");\n" +
        "INSERT INTO MEDICAL (EMPCODE, MEDICAL_CODE, CLAIM_AMOUNT, PATIENT_TYPE, EE_DEP, SECTOR_CODE, HIC, "
        "SUBCODE) "
        "VALUES ('E1', 'OUT', " +
        c.Claim + ");\n");
    Rules r(env);
    // The split is written into the current record of medical, which Rules has placed on the only
    // claim.
    ComputeClaimCoPayment("SCH", c.DependantsCovered, r.medical, r.medsch,
                          sys::Currency::FromUnits(c.Balance));
    // The computed fields must be posted before the query below can read them from the database.
    r.medical.Post();
    EXPECT_EQ(
        env.Value("SELECT EMPLOYER_AMOUNT, EMPLOYEE_AMOUNT, EMPLOYER_PERCENT, EMPLOYEE_PERCENT, CO_PAYMENT "
                  "FROM MEDICAL"),
        c.Expected);
    // A missing scheme line is reported but does not stop the split: the employer is still given
    // the full 200. Every other case must stay silent, including those where the employer pays
    // nothing.
    const bool missing_line = std::string(c.Claim).find("NOLINE") != std::string::npos;
    EXPECT_EQ(env.messages.Texts(),
              missing_line ? std::vector<std::string>{"Unable to locate claim entitlement!. Employee#E1"}
                           : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace utilities
