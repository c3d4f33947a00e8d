// Client profile VOB: categories MGT and R&F, the month's leave, leave balances, time records and
// pay-group hours, with the statistical GL lines, so that each statistical journal (Report Type items 1
// to 6) has an expected journal besides the general build's; overtime posted by overtime type.
#include <iterator>
#include <set>

#include "client_profiles.h"

namespace gen::detail {
namespace {

// Write stores this as 7.5 hours and ReportJournals multiplies days by it, so the stored setup and
// the expected hours change together.
constexpr int64_t kHoursPerDay = 750;  // hundredths: PGRP_HDR HOURWORK of the pay group

// The statistical lines.
const std::vector<LineAccount>& StatAccounts() {
  // MC, NS and CCL have a debit row only and share the credit of LVTAKEN, which has no debit row.
  // The other lines need a row on both sides, because LinePair looks up both.
  static const std::vector<LineAccount> accounts = {
      {"D", "MC", "9100", "Medical leave $", "P"},
      {"D", "NS", "9110", "NS leave $", "P"},
      {"D", "CCL", "9120", "Childcare leave $", "P"},
      {"C", "LVTAKEN", "9190", "Leave taken $", "B"},
      {"D", "REGWORK", "9200", "Regular hours", "P"},
      {"C", "REGWORK", "9290", "Regular hours cr", "B"},
      {"D", "MGTNPL", "9300", "NPL hours", "P"},
      {"C", "MGTNPL", "9390", "NPL hours cr", "B"},
      {"D", "MGTOTHLV", "9400", "Other leave hours", "P"},
      {"C", "MGTOTHLV", "9490", "Other leave hours cr", "B"},
      {"D", "PRODHRS", "9500", "Productive hours", "P"},
      {"C", "PRODHRS", "9590", "Productive hours cr", "B"},
      {"D", "OTHRS", "9600", "OT hours", "P"},
      {"C", "OTHRS", "9690", "OT hours cr", "B"},
      {"D", "ACC_OT", "9700", "Accrued OT hours", "P"},
      {"C", "ACC_OT", "9790", "Accrued OT hours cr", "P"},
      {"D", "ACC_OT$", "9800", "Accrued OT $", "P"},
      {"C", "ACC_OT$", "9890", "Accrued OT $ cr", "P"},
      {"D", "ANLEARN", "9900", "Leave earned $", "P"},
      {"C", "ANLEARN", "9990", "Leave earned $ cr", "B"},
      {"D", "VACATION$", "9910", "Leave taken $", "P"},
      {"C", "VACATION$", "9991", "Leave taken $ cr", "B"},
      {"D", "HR", "9920", "Leave taken hours", "P"},
      {"C", "HR", "9992", "Leave taken hours cr", "B"},
  };
  return accounts;
}
// Kept out of StatAccounts because it belongs to a category key, not to a line of its own; journal
// 1 picks it explicitly in place of 9100.
constexpr std::string_view kManagersMedicalAccount = "9101";

std::string_view AccountOf(std::string_view side, std::string_view line) {
  return LineAccountOf(StatAccounts(), side, line);
}

std::string Month(const CompanyOptions& o) { return o.period.substr(4, 2); }
std::string Year(const CompanyOptions& o) { return o.period.substr(0, 4); }
// "10" gives "09" and "11" gives "10". January stays "01", since the balances do not reach back
// over the year's start; Write does not use the value in that month.
std::string PreviousMonth(const CompanyOptions& o) {
  const int month = std::stoi(Month(o));
  return month == 1 ? "01" : (month <= 10 ? "0" : "") + std::to_string(month - 1);
}

void Write(sqlite3* db, const CompanyOptions& options) {
  // Has to run before the employee loop below, which gives time records only to those whose
  // category reads 'R&F'.
  Execute(db, "UPDATE EMPSERV SET CATEGORY = 'R&F' WHERE CATEGORY <> 'MGT'");
  Execute(db, "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('CAT', 'R&F', 'Rank and file')");
  Execute(db, "INSERT INTO PGRP_HDR (PAY_GROUP, \"YEAR\", HOURWORK) VALUES ('MTH', ?, ?)",
          {std::string_view(Year(options)), static_cast<double>(kHoursPerDay) / 100});
  AddJournalNumberColumn(db);
  // The overtime line takes the pseudo items of the two overtime types in place of the summary's OTAMT:
  // the general build's journal is as generated only when both types' sums are read.
  Execute(db, "UPDATE GLBODY SET ALLOW_DED_CODE = '#OT1' WHERE ALLOW_DED_CODE = 'OTAMT'");
  // Copies the side and line of the '#OT1' rows, so it finds something only after the update
  // above.
  Execute(db,
          "INSERT INTO GLBODY (DEBIT_CREDIT, \"LINE\", ALLOW_DED_CODE) "
          "SELECT DEBIT_CREDIT, \"LINE\", '#OT2' FROM GLBODY WHERE ALLOW_DED_CODE = '#OT1'");
  AddLineAccounts(db, StatAccounts(), 10);
  // The first manager's medical leave under his own category key "cat-sec-cc".
  const auto managers =
      ReadRows(db, "SELECT SECTION, COST_CENTRE FROM EMPSERV WHERE CATEGORY = 'MGT' ORDER BY EMP_NO");
  if (!managers.empty()) {
    // Must be put together exactly as Employees builds its key, since ReportJournals compares the
    // two. Section S1 and cost centre C1 give "MGT-S1-C1", which a second manager of the same
    // section and centre shares.
    const std::string key = "MGT-" + managers[0][0] + "-" + managers[0][1];
    Execute(db, "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES (?, 'D', ?, 'MC')",
            {std::string_view(key), kManagersMedicalAccount});
    Execute(db,
            "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, SEQ, CONTROL) VALUES (?, 'Medical leave $ HQ', "
            "'P', 900, 'N')",
            {kManagersMedicalAccount});
  }

  Inserter leave(db, "LEAV_TRX", {"EMPCODE", "LEAVE_CODE", "YEAR", "MONTH", "DAY", "APPROVED"});
  Inserter balance(db, "EMP_LVTX",
                   {"FIN_PERIOD", "EMPCODE", "LEAVE_CODE", "YEAR", "MONTH", "TXTOTAL", "TXTAKE"});
  Inserter time(db, "VOBTRANS", {"EMPCODE", "PERIOD", "TRANS_CODE", "AMOUNT"});
  // ReportJournals reads the stored rows back and does not repeat these draws. Adding or dropping
  // a draw therefore changes the data of later employees but leaves the expected journals in step.
  Rng rng(options.seed * 104729 + 3);
  const std::string year = Year(options), month = Month(options), previous = PreviousMonth(options);
  // A code added here needs either a debit line in StatAccounts or an entry in journal 1's
  // exclusion set.
  static const std::vector<std::string_view> kCodes = {"MC", "NSP", "CCL", "NPL", "BT", "UL", "ANNU"};
  for (const auto& row : ReadRows(db, "SELECT EMP_NO, CATEGORY FROM EMPSERV ORDER BY EMP_NO")) {
    const std::string_view emp = row[0];
    int64_t annual_days = 0;  // hundredths
    // Half-day steps in hundredths: a draw of 3 is 150, stored as 1.5 days. Both rounds may pick
    // the same code, and the reader adds such rows up.
    for (int i = 0; i < 2; ++i) {
      const std::string_view code = rng.Pick(kCodes);
      const int64_t days = rng.Between(1, 4) * 50;
      const bool approved = rng.Percent(90);
      leave.Row({emp, code, std::string_view(year), std::string_view(month), static_cast<double>(days) / 100,
                 approved ? "Y" : "N"});
      // Refused leave must not count as taken, just as ReportJournals passes over rows without
      // 'Y'.
      if (code == "ANNU" && approved) annual_days += days;
    }
    const int64_t earned_before = rng.Between(100, 1400) * 25;  // hundredths of a day
    // The difference between the two balances is what journal 6 posts as earned: draws of 120 and
    // 4 give 3000 and 3100, so one day.
    const int64_t earned = earned_before + rng.Between(0, 8) * 25;
    const int64_t taken_before = rng.Between(0, 6) * 50;
    // January gets no earlier row, so its whole balance counts as earned in the month.
    if (month != "01") {
      balance.Row({std::string_view(year), emp, "ANNU", std::string_view(year), std::string_view(previous),
                   static_cast<double>(earned_before) / 100, static_cast<double>(taken_before) / 100});
    }
    // The days taken run on from the previous month's row; in January they are this month's
    // approved annual leave alone.
    balance.Row({std::string_view(year), emp, "ANNU", std::string_view(year), std::string_view(month),
                 static_cast<double>(earned) / 100,
                 static_cast<double>((month != "01" ? taken_before : 0) + annual_days) / 100});
    if (row[1] == "R&F") {
      time.Row({emp, std::string_view(options.period), "REG", Cents{rng.Between(120, 180) * 100}});
      // A second REG row for the same employee and period, so the hours are right only when the
      // records are summed.
      time.Row({emp, std::string_view(options.period), "REG", Cents{rng.Between(0, 40) * 25}});
      // Journal 3 does not count these records: it takes REG from this table and its overtime from
      // P_DTRXOT.
      time.Row({emp, std::string_view(options.period), "OT", Cents{rng.Between(0, 20) * 100}});
    }
  }
}

struct Employee {
  std::string category, key;  // key: "cat-sec-cc"
  int64_t daily_rate = -1;    // cents; -1 without a working week
  bool active = true;         // not terminated before the month
};

// The map's order by employee number is what lets ReportJournals find the same first manager as
// Write. An employee missing from either table gets no entry, and the at() lookups would then
// throw.
std::map<std::string, Employee> Employees(sqlite3* db, const CompanyOptions& options) {
  std::map<std::string, Employee> employees;
  const std::string month_start = PeriodDate(options.period, 1);
  for (const auto& row :
       ReadRows(db,
                "SELECT EMPSERV.EMP_NO, EMPSERV.CATEGORY, EMPSERV.SECTION || '-' || EMPSERV.COST_CENTRE, "
                "EMPLOYEE.NEW_SALARY, EMPLOYEE.DAY_WORK_PERWEEK, EMPLOYEE.TERMINATION_DATE "
                "FROM EMPSERV, EMPLOYEE WHERE EMPSERV.EMP_NO = EMPLOYEE.EMP_NO")) {
    Employee& e = employees[row[0]];
    e.category = row[1];
    e.key = row[1] + "-" + row[2];
    e.daily_rate = DailyRateCents(row[3], row[4]);
    // No date means still employed. The comparison is on the date's text without any time part,
    // and leaving on month_start itself still counts as active.
    e.active = row[5].empty() || row[5].substr(0, 10) >= month_start;
  }
  return employees;
}

// One statistical line pair: the amount debited on one account and credited on another.
void Pair(Movements& m, std::string_view debit, std::string_view credit, int64_t amount) {
  // Leaves no zero entries for accounts that nothing was posted to. A negative amount is let
  // through and swaps the sides.
  if (amount == 0) return;
  m[std::string(debit)] += amount;
  m[std::string(credit)] -= amount;
}
void LinePair(Movements& m, std::string_view line, int64_t amount) {
  Pair(m, AccountOf("D", line), AccountOf("C", line), amount);
}

// hundredths x hundredths / 100, rounded to hundredths.
int64_t Times(int64_t a, int64_t b) { return RoundDiv(a * b, 100); }

// Sums the stored rows per employee first, then fills journals 1 to 6 from those sums, so that
// rounding falls on totals and not on single rows.
void ReportJournals(sqlite3* db, const CompanyOptions& options, std::map<int, Movements>& journals) {
  const auto employees = Employees(db, options);
  // Real keys join three parts with two hyphens, so this start value matches nobody when there is
  // no manager.
  std::string first_manager_key = "-";
  for (const auto& [emp, e] : employees) {
    if (e.category == "MGT") {
      first_manager_key = e.key;
      break;
    }
  }
  const std::string year = Year(options), month = Month(options);
  std::map<std::string, std::map<std::string, int64_t>> leave;  // employee, code: approved days
  for (const auto& row :
       ReadRows(db, "SELECT EMPCODE, LEAVE_CODE, \"YEAR\", \"MONTH\", \"DAY\", APPROVED FROM LEAV_TRX")) {
    // Unapproved leave and other months drop out here, so the loops below need not check again.
    if (row[2] == year && row[3] == month && row[5] == "Y") leave[row[0]][row[1]] += Hundredths(row[4]);
  }
  std::map<std::string, int64_t> paydays;
  for (const auto& row : ReadRows(db, "SELECT EMPCODE, PERIOD, PAYDAY FROM P_HTRX")) {
    if (row[1] == options.period) paydays[row[0]] += Hundredths(row[2]);
  }
  std::map<std::pair<std::string, std::string>, std::pair<int64_t, int64_t>> overtime;  // hours, amount
  for (const auto& row : ReadRows(db, "SELECT EMPCODE, PERIOD, OTTYPE, OTHRS, OTAMT FROM P_DTRXOT")) {
    if (row[1] != options.period) continue;
    // One sum per employee and overtime type, not per employee.
    auto& o = overtime[{row[0], row[2]}];
    o.first += Hundredths(row[3]);
    o.second += Hundredths(row[4]);
  }
  // Shared by journals 3 and 4, which differ only in how they reach the productive hours.
  const auto overtime_hours = [&](Movements& m) {
    for (const auto& [key, o] : overtime) LinePair(m, "OTHRS", o.first);
  };

  // 1: PY50(B), leave taken in dollars.
  static const std::set<std::string> kNotInPY50B = {"ABSENT", "ANNU", "BT", "NPL", "NPLHOUR", "PRL3", "UL"};
  for (const auto& [emp, codes] : leave) {
    const Employee& e = employees.at(emp);
    // A rate of -1 would otherwise be multiplied in as if it were an amount.
    if (!e.active || e.daily_rate < 0) continue;
    for (const auto& [code, days] : codes) {
      if (kNotInPY50B.contains(code) || days == 0) continue;
      // NSP is the one code whose line has another name; the others serve as line names
      // themselves.
      const std::string line = code == "NSP" ? "NS" : code;
      const std::string_view debit =
          line == "MC" && e.key == first_manager_key ? kManagersMedicalAccount : AccountOf("D", line);
      // 1.5 days of MC at a daily rate of 120.00: 150 * 12000 / 100 = 18000 cents, debited to 9100
      // and credited to 9190.
      Pair(journals[1], debit, AccountOf("C", "LVTAKEN"), Times(days, e.daily_rate));
    }
  }
  // 2: PY51(A), managers' hours and leave hours.
  for (const auto& [emp, days] : paydays) {
    if (employees.at(emp).category != "MGT") continue;
    // Paid days go in whole; leave is shown on lines of its own and not deducted, unlike in
    // journal 4.
    LinePair(journals[2], "REGWORK", Times(days, kHoursPerDay));
    const auto found = leave.find(emp);
    if (found == leave.end()) continue;
    for (const auto& [code, leave_days] : found->second) {
      if (code == "ANNU" || code == "BT" || code == "UL") continue;
      LinePair(journals[2], code == "NPL" ? "MGTNPL" : "MGTOTHLV", Times(leave_days, kHoursPerDay));
    }
  }
  // 3: PY51(B), productive hours of the rank and file's time records, overtime hours.
  std::map<std::string, int64_t> regular;
  for (const auto& row : ReadRows(db, "SELECT EMPCODE, PERIOD, TRANS_CODE, AMOUNT FROM VOBTRANS")) {
    if (row[1] == options.period && row[2] == "REG" && employees.at(row[0]).category == "R&F")
      regular[row[0]] += Hundredths(row[3]);
  }
  for (const auto& [emp, hours] : regular) LinePair(journals[3], "PRODHRS", hours);
  overtime_hours(journals[3]);
  // 4: PY51(B) computed, paid hours less leave hours, overtime hours.
  for (const auto& [emp, days] : paydays) {
    if (employees.at(emp).category == "MGT") continue;
    int64_t hours = Times(days, kHoursPerDay);
    const auto found = leave.find(emp);
    if (found != leave.end()) {
      int64_t leave_days = 0;
      // Every approved code counts here, including the ANNU, BT and UL that journal 2 leaves out.
      for (const auto& [code, d] : found->second) leave_days += d;
      // 22 paid days are 16500 and 1.5 days of leave 1125, which leaves 15375, or 153.75 hours.
      hours -= Times(leave_days, kHoursPerDay);
    }
    LinePair(journals[4], "PRODHRS", hours);
  }
  overtime_hours(journals[4]);
  // 5: PY52, accrued overtime hours and dollars.
  for (const auto& [key, o] : overtime) {
    // Without hours the dollars are left out as well.
    if (o.first == 0) continue;
    LinePair(journals[5], "ACC_OT", o.first);
    LinePair(journals[5], "ACC_OT$", o.second);
  }
  // 6: PY53, annual leave earned (the change of the month's balance) and taken.
  std::map<std::string, std::map<std::string, int64_t>> balances;  // employee, month: TXTOTAL
  // Two-digit months sort in calendar order, which the step back to the previous month relies on.
  // A repeated employee and month replaces the earlier value.
  for (const auto& row :
       ReadRows(db, "SELECT EMPCODE, \"MONTH\", TXTOTAL FROM EMP_LVTX WHERE LEAVE_CODE = 'ANNU'"))
    balances[row[0]][row[1]] = Hundredths(row[2]);
  for (const auto& [emp, months] : balances) {
    const Employee& e = employees.at(emp);
    const auto now = months.find(month);
    if (!e.active || e.daily_rate < 0 || now == months.end()) continue;
    // The first month on record has nothing before it, so its full balance is earned; std::prev
    // must not be called there.
    const int64_t earned = now->second - (now == months.begin() ? 0 : std::prev(now)->second);
    LinePair(journals[6], "ANLEARN", Times(earned, e.daily_rate));
  }
  for (const auto& [emp, codes] : leave) {
    const auto annual = codes.find("ANNU");
    if (annual == codes.end()) continue;
    const Employee& e = employees.at(emp);
    if (e.daily_rate >= 0) LinePair(journals[6], "VACATION$", Times(annual->second, e.daily_rate));
    // Hours need no daily rate, so this test stands apart from the one for dollars.
    if (e.category == "MGT") LinePair(journals[6], "HR", Times(annual->second, kHoursPerDay));
  }
}

}  // namespace

const ClientProfile& VobProfile() {
  // No Expect function is given, as the general journal stays as generated; the statistical ones
  // come from ReportJournals.
  static const ClientProfile profile{"VOB", Write, nullptr, nullptr, ReportJournals};
  return profile;
}

}  // namespace gen::detail
