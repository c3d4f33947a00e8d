// The labour market survey's counting: the selection's employees counted into the user's P_HIST3
// cells, problems into the user's ERRORLOG rows. Plain code over the database; the survey window
// hands it its dates and users and prints what it leaves behind.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/sys/currency.h"
#include "platform/sys/date.h"

namespace utilities {

// The survey's dates as the window holds them when a run starts.
struct SurveyDates {
  sys::Date Reference;                          // (a) paid employees as at
  sys::Date PeriodStart;                        // (b and c) from
  sys::Date PeriodEnd;                          // to
  std::optional<sys::Date> LeaveFrom, LeaveTo;  // sick and hospitalisation leave range
  sys::Date LeaveYearDate;                      // picks the leave year: the period end when shown
};

// The dates the window starts with for a survey year: 31 March, 1 April and 30 June; the leave year
// is looked up by the period end.
SurveyDates InitialSurveyDates(int year);

struct SurveyRun {
  std::string UserId;                       // the window's user: owner of the P_HIST3 and ERRORLOG rows
  std::string SelectionUserId;              // the run's user: whose EMPSERV selection is counted
  std::string EmpFilterSQL, EmpFilterSQL2;  // SQL lines appended to the employee query as they stand
  SurveyDates Dates;
};

// Which of the residency letters an employee gets: in the part rows, the leaver-reason rows or the
// age rows.
enum class ResidencyUse { kPart, kReason, kAge };

// "C" (citizen), "L" (local) or "F" (foreigner) from FUND_LEVY; a PR approved after the reference
// date is a foreigner in the part rows. citizens_apart: the part counts citizens on a line of
// their own ("C"), else they are locals.
std::string ResidencyLetter(std::string_view fund_levy, std::optional<sys::Date> pr_approved,
                            sys::Date reference, ResidencyUse use, bool citizens_apart);

// The leave band of an annual leave entitlement in days ("2" to "5"); empty between the bands.
std::string LeaveBand(double entitlement);

// The local age band of an age in years ("L40", "L55", "L62", "L63").
std::string AgeBand(double age);

// How a count ended: employees of the selection, how many were counted, and whether Esc stopped it.
struct SurveyCountResult {
  int64_t Employees = 0;
  int64_t Counted = 0;
  bool Cancelled = false;
};

class SurveyCount {
 public:
  SurveyCount(db::Connection& connection, SurveyRun run);
  ~SurveyCount();
  SurveyCount(const SurveyCount&) = delete;
  SurveyCount& operator=(const SurveyCount&) = delete;

  // Clears the user's P_HIST3 and ERRORLOG rows, opens the run's data and tells on_count the
  // number of employees, then counts them while the progress window is not cancelled. The
  // progress window is shown and closed here. A database error is raised; what was counted stays.
  SurveyCountResult Run(const std::function<void(int64_t)>& on_count);

  // ---- The routines of one employee: the employee query's current row.
  void CountSurveyPart(std::string_view part);
  // Counts the current employee through all its part passes; a problem is logged once for him.
  void CountEmployee();
  db::Query& Employees() { return *employees_; }

 private:
  void OpenData();
  void Log(const std::string& msg);
  std::string Text(std::string_view field) const;
  std::optional<sys::Date> DateOf(std::string_view field) const;
  std::optional<sys::Date> TerminationDate() const;
  // A CODE row of category; nullopt when there is none.
  struct CodeRow {
    std::string apy_msg;
    std::string n1claim;
  };
  std::optional<CodeRow> FindCode(const std::string& category, const std::string& code) const;
  // The occupation check of every part pass: the group column, empty (and logged) when unmapped.
  std::string OccupationGroup();

  void CountResidency(std::string_view part, const std::string& group, bool citizens_apart);
  void CountLeaverReason(std::string_view part, const std::string& group, const std::string& reason,
                         bool citizens_apart);
  void CountOccupationGroup(std::string_view part, const std::string& group);
  void CountPatternSection(std::string_view part, const std::string& group, const std::string& section);
  void AddPartAmount(const std::string& part, const std::string& column, sys::Currency amount);
  void CountAgeBand(const std::string& level);
  // Adds 1 to the occupation group's column of the row and keeps COL_VAL4 their sum; the row is
  // made also when the group is empty.
  void CountIntoGroup(const std::vector<std::string>& key, const std::string& group);
  std::string EmploymentStatusColumn();
  double AnnualLeaveEntitlement();
  std::optional<double> SumFor(db::Query& query, const std::string& emp_no, const char* field,
                               const char* leave_code = nullptr);

  db::Connection& connection_;
  SurveyRun run_;
  std::unique_ptr<db::Query> employees_, leave_sums_, ot_amounts_, ot_hours_, employment_, leave_year_;
  std::unique_ptr<db::Table> matrix_, log_;
  std::map<std::string, std::map<std::string, CodeRow>> codes_;  // category -> code -> row
  struct AllocateRow {
    double from, to, entitlement;
    std::string leave_code;
  };
  std::map<std::string, std::vector<AllocateRow>> allocate_;  // CODE -> rows in ID order
  std::set<std::string> logged_;                              // the current employee's problems
};

}  // namespace utilities
