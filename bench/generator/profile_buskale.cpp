// Client profile BUSKALE: two public holidays in the run month and one outside it, and the holiday line
// "PH" on both sides; the credit line is a control line ('X'), which credits each employee's own cost
// centre code as account. Each employee accrues his daily rate (to six places) times the holidays.
#include "client_profiles.h"

namespace gen::detail {
namespace {

constexpr std::string_view kHolidayExpense = "6260";
constexpr int64_t kHolidays = 2;

void Write(sqlite3* db, const CompanyOptions& options) {
  for (const int day : {11, 29})
    Execute(db, "INSERT INTO PUBLIC (\"DATE\") VALUES (?)",
            {std::string_view(PeriodDate(options.period, day))});
  Execute(db, "INSERT INTO PUBLIC (\"DATE\") VALUES ('1999-12-31')");
  Execute(db, "ALTER TABLE GLLINE ADD COLUMN \"CONTROL\" CHAR(1) NOT NULL DEFAULT ''");
  Execute(db,
          "INSERT INTO GLLINE (DEBIT_CREDIT, \"LINE\", \"DESC\", CONTROL) VALUES ('D', 'PH', 'Public holiday "
          "pay', ''), "
          "('C', 'PH', 'Public holiday accrual', 'X')");
  AddPlAccount(db, kHolidayExpense, "Public holiday pay");
  for (const char* category : {"CST", "NONE"}) {
    Execute(db,
            "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, \"LINE\") VALUES (?, 'D', ?, 'PH'), (?, "
            "'C', '2260', 'PH')",
            {std::string_view(category), kHolidayExpense, std::string_view(category)});
  }
}

// num / den rounded as the engine's decimal rounding does (a fraction from 0.495 up rounds up); both
// positive.
int64_t RoundQuotient(int64_t num, int64_t den) {
  const int64_t whole = num / den;
  return (num % den) * 1000 >= 495 * den ? whole + 1 : whole;
}

void Expect(sqlite3* db, const CompanyOptions&, Movements& movements) {
  for (const auto& row :
       ReadRows(db,
                "SELECT s.NEW_SALARY, e.DAY_WORK_PERWEEK, s.COST_CENTRE FROM EMPSERV s JOIN EMPLOYEE e "
                "ON e.EMP_NO = s.EMP_NO WHERE s.EMP_NO IN (SELECT EMPCODE FROM P_HTRX)")) {
    const int64_t salary = Hundredths(row[0]);
    const int64_t tenth_days = Hundredths(row[1]) / 10;
    // Salary x 12 / (days x 52) in millionths, then times the holidays in cents.
    const int64_t daily_rate = RoundQuotient(salary * 120'000'000, tenth_days * 5200);
    const int64_t pay = RoundQuotient(daily_rate * kHolidays, 10'000);
    movements[std::string(kHolidayExpense)] += pay;
    movements[row[2]] -= pay;
  }
}

}  // namespace

const ClientProfile& BuskaleProfile() {
  static const ClientProfile profile{"BUSKALE", Write, nullptr, Expect};
  return profile;
}

}  // namespace gen::detail
