// The employee work calendar: weekly pattern copy, calendar build, public holidays.
#include "utilities/work_calendar.h"

#include <charconv>
#include <optional>

#include "frame/progress.h"
#include "frame/strings.h"
#include "platform/db/table.h"

namespace utilities {

namespace {

// The order must match DayIndex, Monday first, because the same number selects both the column
// name and the slot in the pattern.
constexpr const char* kDayNames[7] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};

// What decides the pattern week after a Sunday: the week machine, one row per pattern week.
enum class NextWhen { kAlternateSaturdays, kAdvSettingT, kSun4N, kNever };
// IfSo and Otherwise are week numbers from 1 to 4, not array positions.
struct WeekRow {
  NextWhen When;
  int IfSo;
  int Otherwise;
};
// Row n - 1 belongs to week n. Starting from week 1 with alternate Saturdays off, the weeks run 1,
// 2, 1, 2 without the advanced setting. With it they run 1, 2, 3, 4, or 1, 2, 3 when week 4's
// Sunday code is "N".
constexpr WeekRow kWeekMachine[4] = {
    {NextWhen::kAlternateSaturdays, 1, 2},  // week 1 repeats while alternate Saturdays are on
    {NextWhen::kAdvSettingT, 3, 1},
    {NextWhen::kSun4N, 1, 4},  // a three-week cycle when week 4 is switched off
    {NextWhen::kNever, 1, 1},
};

int WeekAfterSunday(int week, const WeekPattern& pattern, bool alternate_saturdays) {
  // The week must be from 1 to 4; nothing here checks it before it is used as an index.
  const WeekRow& row = kWeekMachine[week - 1];
  bool so = false;
  switch (row.When) {
    case NextWhen::kAlternateSaturdays:
      so = alternate_saturdays;
      break;
    case NextWhen::kAdvSettingT:
      so = pattern.AdvSetting == "T";
      break;
    case NextWhen::kSun4N:
      so = pattern.Code(4, 6) == "N";
      break;
    case NextWhen::kNever:
      break;
  }
  return so ? row.IfSo : row.Otherwise;
}

// Monday = 0 .. Sunday = 6.
int DayIndex(sys::Date d) { return (d.DayOfWeek() + 5) % 7; }

// Takes up to four leading characters and requires all of them to be part of the number: "201206"
// gives 2012, while "20A2" or an empty text gives no year.
std::optional<int> YearNumber(std::string_view period_text) {
  const std::string_view digits = period_text.substr(0, 4);
  int year = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), year);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return year;
}

// "201206" gives 6. A text shorter than six characters, or one without digits there, leaves the
// month at 0, which the calendar build treats as starting before January.
int MonthNumber(std::string_view period_text) {
  int month = 0;
  const std::string_view digits = period_text.size() >= 6 ? period_text.substr(4, 2) : std::string_view();
  std::from_chars(digits.data(), digits.data() + digits.size(), month);
  return month;
}

// One calendar build: the week state, the pay group's day calendar and the rows written.
class CalendarBuild {
 public:
  CalendarBuild(db::Connection& connection, std::string emp_no, std::string pay_group, std::string year_text,
                WeekPattern pattern, bool alternate_saturdays, db::Dataset& emp_cld)
      : temp_pay_group_(connection, "TEMPPAYGROUP"),
        emp_no_(std::move(emp_no)),
        pay_group_(std::move(pay_group)),
        year_text_(std::move(year_text)),
        pattern_(std::move(pattern)),
        alternate_saturdays_(alternate_saturdays),
        emp_cld_(emp_cld) {
    temp_pay_group_.SetIndexFields("PAYGROUP;YEAR;MONTH;TYPE");
    temp_pay_group_.Open();
    // Searches by the first two index fields alone, to learn whether the pay group has a day
    // calendar for the year at all. If it has, it takes precedence over both the rotating and the
    // weekly pattern.
    day_calendar_ = temp_pay_group_.FindKey({pay_group_, year_text_});
    state_.Rotating = pattern_.Code(1, 6) == "N";
    emp_cld_.SetIndexFields("EMP_NO;DATE");
  }

  // Call once per date, in date order: the rotating counter and the week state move on with each
  // call, so a repeated or skipped date shifts the codes of the days after it.
  void SetCalendarDay(sys::Date d) {
    std::string code;
    if (day_calendar_) {
      // The fallback when the month has no row, or the day's column holds something other than "F"
      // or "H". The columns are named by day number, "1" for the first of the month.
      code = "O";
      if (temp_pay_group_.FindKey({pay_group_, year_text_, frame::ZeroPad2(d.Month())})) {
        const std::string day = temp_pay_group_.FieldByName(std::to_string(d.Day())).AsString();
        if (day == "F" || day == "H") code = day;
      }
    } else if (state_.Rotating) {
      // The counter runs from 2 to 7 and then back to 2, so the index runs from 0 to 5: a six-day
      // cycle through the Monday to Saturday codes of week 1, whatever the real weekday. The
      // Sunday slot is left out because its "N" is the mark that switches rotation on.
      state_.RotatingCounter = state_.RotatingCounter == 7 ? 2 : state_.RotatingCounter + 1;
      code = pattern_.Code(1, state_.RotatingCounter - 2);
    } else {
      code = WeeklyPatternCode(d, state_, pattern_, alternate_saturdays_);
    }
    // An existing row for the date is overwritten, so building again does not add a second one.
    if (emp_cld_.FindKey({emp_no_, d})) {
      emp_cld_.Edit();
    } else {
      emp_cld_.Append();
      emp_cld_.SetField("EMP_NO", emp_no_);
    }
    emp_cld_.SetField("DATE", d);
    emp_cld_.SetField("WORKCODE", code);
    emp_cld_.Post();
  }

 private:
  db::Table temp_pay_group_;
  std::string emp_no_, pay_group_, year_text_;
  WeekPattern pattern_;
  bool alternate_saturdays_;
  db::Dataset& emp_cld_;
  bool day_calendar_ = false;
  WeekState state_;
};

}  // namespace

WeekPattern WeekPattern::FromRow(const db::Dataset& row) {
  WeekPattern p;
  for (int week = 1; week <= 4; ++week) {
    for (int day = 0; day < 7; ++day)
      p.Codes[week - 1][day] = row.FieldByName(PatternColumn(day, week)).AsString();
  }
  p.AdvSetting = row.FieldByName("ADV_SETTING").AsString();
  return p;
}

std::string PatternColumn(int day, int week) {
  return std::string(kDayNames[day]) + "_" + std::to_string(week);
}

// The code is read before the state moves, so a Sunday still gets the code of its own week. Since
// the state changes, call it once for each date in order.
std::string WeeklyPatternCode(sys::Date d, WeekState& state, const WeekPattern& pattern,
                              bool alternate_saturdays) {
  const int day = DayIndex(d);
  std::string code = pattern.Code(state.Week, day);
  if (day == 5 && state.Week == 1 && alternate_saturdays) {
    // While alternate Saturdays are on, week 1 keeps repeating, so week 2 lends its Saturday code
    // to every second Saturday instead.
    if (state.AltSaturday) code = pattern.Code(2, 5);
    state.AltSaturday = !state.AltSaturday;
  }
  if (day == 6) state.Week = WeekAfterSunday(state.Week, pattern, alternate_saturdays);
  return code;
}

bool CopyWeeklySetup(db::Dataset& employee, db::Dataset& pgrp_hdr, db::Dataset& emp_oth,
                     std::string_view period_text, std::string_view year_text) {
  const std::string pay_group = employee.FieldByName("PAY_GROUP").AsString();
  const std::string emp_no = employee.FieldByName("EMP_NO").AsString();
  pgrp_hdr.SetIndexFields("PAY_GROUP;YEAR");
  const std::optional<int> year = YearNumber(period_text);
  // Returns before anything is written if the period has no readable year or the pay group has no
  // header row for it.
  if (!year || !pgrp_hdr.FindKey({pay_group, *year})) return false;
  emp_oth.SetIndexFields("EMP_NO;YEAR");
  if (emp_oth.FindKey({emp_no, year_text})) {
    emp_oth.Edit();
  } else {
    emp_oth.Append();
    emp_oth.SetField("EMP_NO", emp_no);
    emp_oth.SetField("YEAR", year_text);
  }
  // Weeks 3 and 4 are copied only where the pay group uses them; otherwise the employee keeps its own.
  const int weeks = pgrp_hdr.FieldByName("ADV_SETTING").AsString() == "T" ? 4 : 2;
  for (int week = 1; week <= weeks; ++week) {
    for (int day = 0; day < 7; ++day) {
      const std::string column = PatternColumn(day, week);
      emp_oth.SetField(column, pgrp_hdr.FieldByName(column));
    }
  }
  emp_oth.SetField("ADV_SETTING", pgrp_hdr.FieldByName("ADV_SETTING"));
  emp_oth.SetField("IS_ALT_WEEK_SAME", pgrp_hdr.FieldByName("IS_ALT_WEEK_SAME"));
  emp_oth.Post();
  // A row already being edited or added is left in that state. The change is not posted here, so
  // the caller has to post the employee row.
  if (employee.state() == db::Dataset::State::kBrowse) employee.Edit();
  employee.SetField("DAY_WORK_PERWEEK", pgrp_hdr.FieldByName("DAY_WORKPERWEEK"));
  return true;
}

void BuildEmployeeCalendar(std::string_view year_text, db::Dataset& employee, bool show_progress,
                           db::Dataset& emp_oth, db::Dataset& emp_cld, db::Dataset& pgrp_trx,
                           int alternate_saturdays, std::string_view period_text,
                           std::string_view holiday_flag, db::Dataset& public_holidays) {
  const std::string emp_no = employee.FieldByName("EMP_NO").AsString();
  const std::string pay_group = employee.FieldByName("PAY_GROUP").AsString();
  // Only the employee's own pattern of the year: a missing one must not leave another's row to build from.
  emp_oth.SetIndexFields("EMP_NO;YEAR");
  if (!emp_oth.FindKey({emp_no, year_text})) return;
  CalendarBuild build(emp_cld.connection(), emp_no, pay_group, std::string(year_text),
                      WeekPattern::FromRow(emp_oth), alternate_saturdays != 0, emp_cld);
  // Earlier months are left as they are; "201204" builds April to December, which makes nine
  // progress steps.
  const int first_month = MonthNumber(period_text);
  std::optional<frame::ProgressScope> progress;
  if (show_progress) progress.emplace(12 - first_month + 1, "Calendar Setup in progress");
  pgrp_trx.Close();
  pgrp_trx.SetIndexFields("PAY_GROUP;PERIOD");
  pgrp_trx.Open();
  for (int month = first_month; month <= 12; ++month) {
    if (show_progress) {
      frame::StepProgress();
      frame::ShowProgress(12 - first_month + 1, "Process Employee Calendar : " + emp_no);
    }
    // Also skips the month 0 of an unreadable period, so such a build covers January to December.
    // Progress has already been stepped, so skipped months still count.
    if (month < 1 || !pgrp_trx.FindKey({pay_group, std::string(year_text) + frame::ZeroPad2(month)}))
      continue;
    const std::optional<sys::Date> start = pgrp_trx.FieldByName("START_DATE").AsDate();
    const std::optional<sys::Date> end = pgrp_trx.FieldByName("END_DATE").AsDate();
    if (!start || !end) continue;
    // Both end dates are included. The week state moves just on the days written here, so a
    // skipped month does not advance the pattern.
    for (sys::Date d = *start; d <= *end; d = d + 1) build.SetCalendarDay(d);
  }
  // Must come after the loop, which would otherwise overwrite the holiday codes with pattern
  // codes.
  if (holiday_flag == "T") MarkPublicHolidays(year_text, emp_no, public_holidays, emp_cld);
}

void MarkPublicHolidays(std::string_view year_text, std::string_view emp_no, db::Dataset& public_holidays,
                        db::Dataset& emp_cld) {
  public_holidays.SetIndexFields("FINPERIOD;DATE");
  emp_cld.SetIndexFields("EMP_NO;DATE");
  // Lands on the year's first holiday by the leading index field; the loop then walks on until the
  // year changes or the table ends.
  if (!public_holidays.FindKey({year_text})) return;
  for (; !public_holidays.Eof() && public_holidays.FieldByName("FINPERIOD").AsString() == year_text;
       public_holidays.Next()) {
    const std::optional<sys::Date> date = public_holidays.FieldByName("DATE").AsDate();
    // Holidays change existing calendar rows and add none, so one that falls on a date that was
    // not built is passed over.
    if (!date || !emp_cld.FindKey({std::string(emp_no), *date})) continue;
    emp_cld.Edit();
    emp_cld.SetField("WORKCODE", "O");
    emp_cld.Post();
  }
}

}  // namespace utilities
