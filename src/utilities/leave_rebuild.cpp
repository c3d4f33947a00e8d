// The leave transaction rebuild over the import utility's datasets.
#include "utilities/leave_rebuild.h"

#include <charconv>
#include <exception>

#include "frame/progress.h"
#include "frame/strings.h"
#include "platform/db/connection.h"
#include "platform/sys/currency.h"
#include "platform/ui/messages.h"

namespace utilities {

namespace {

// Reads leading digits only and yields 0 when there are none or the number overflows, since
// from_chars then leaves n untouched. Bad period text therefore becomes year or month 0 rather
// than an exception.
int Digits(std::string_view text) {
  int n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

// March 2024 gives "202403"; LeaveYearOfPeriod and LeaveYearMonth cut this text at fixed
// positions, so the month must keep its leading zero.
std::string PeriodOf(sys::Date d) { return std::to_string(d.Year()) + frame::ZeroPad2(d.Month()); }

// Period, cycle, approval, leave type, leave year and month of a day row, then stores it.
void CompleteDayRow(ImportContext& c, sys::Date d, const std::string& approval) {
  // The row must already be in append or edit with DAY and HOUR set, because the Post below stores
  // it.
  db::Table& trx = c.AdsTableLVTX;
  const std::string period = PeriodOf(d);
  trx.SetField("PERIOD", period);
  trx.SetField("CYCLE", "E");
  trx.SetField("APPROVED", approval);
  trx.SetField("C_L_TYPE", "C");
  // A day no leave year covers is filed under an empty year and month.
  const std::optional<LeaveYear> year = LeaveYearOfPeriod(c.wwTableLvset, period);
  trx.SetField("YEAR", year ? year->Period : std::string());
  trx.SetField("MONTH",
               year ? LeaveYearMonth(period, year->Start.Year(), year->Start.Month()) : std::string());
  trx.Post();
}

}  // namespace

LeaveApplication LeaveApplication::Of(const db::Dataset& row) {
  return {row.FieldByName("EMPCODE").AsString(),  row.FieldByName("LEAVE_CODE").AsString(),
          row.FieldByName("START_DATE").AsDate(), row.FieldByName("END_DATE").AsDate(),
          row.FieldByName("DAY").AsCurrency(),    row.FieldByName("HOUR").AsCurrency()};
}

// A full day goes to each date before the end while at least one remains; otherwise the date takes
// all that is left. So 2.5 days over three dates become 1, 1 and 0.5.
sys::Currency LeaveApplication::DaysOn(sys::Date d, sys::Currency remaining) const {
  const sys::Currency one = sys::Currency::FromUnits(1);
  return (End && d < *End && remaining >= one) ? one : remaining;
}

// Leaves the new row unposted, so the caller can add the amounts before CompleteDayRow stores it.
void AppendDayRow(db::Table& trx, const std::string& empcode, const std::string& leave_code, sys::Date d,
                  int64_t application_id) {
  trx.Append();
  trx.SetField("EMPCODE", empcode);
  trx.SetField("LEAVE_CODE", leave_code);
  trx.SetField("DATE", d);
  trx.SetField("ID", application_id);
}

// Tests the first day of the month, so a leave year starting on 15 March does not cover period
// "202403". A period shorter than six characters gets month 0 and finds nothing. The search moves
// the cursor of leave_settings.
std::optional<LeaveYear> LeaveYearOfPeriod(db::Dataset& leave_settings, std::string_view period) {
  const int year = Digits(period.substr(0, 4));
  const int month = period.size() >= 6 ? Digits(period.substr(4, 2)) : 0;
  if (!sys::Date::IsValidYmd(year, month, 1)) return std::nullopt;
  const sys::Date first = sys::Date::FromYmd(year, month, 1);
  if (leave_settings.IsEmpty()) return std::nullopt;
  // The last row that holds the day wins.
  for (leave_settings.Last();; leave_settings.Prior()) {
    const std::optional<sys::Date> start = leave_settings.FieldByName("START_DATE").AsDate();
    const std::optional<sys::Date> end = leave_settings.FieldByName("END_DATE").AsDate();
    if (start && end && *start <= first && first <= *end) {
      return LeaveYear{leave_settings.FieldByName("PERIOD").AsString(), *start};
    }
    // Tested after the row itself, so the first row is still compared before the search gives up.
    if (leave_settings.Bof()) return std::nullopt;
  }
}

std::string LeaveYearMonth(std::string_view period, int start_year, int start_month) {
  const int year = Digits(period.substr(0, 4));
  const int month = period.size() >= 6 ? Digits(period.substr(4, 2)) : 0;
  // Counts months from the start month as 01: period "202403" in a leave year starting July 2023
  // gives 12 + 3 - 7 + 1 = 9, stored as "09".
  return frame::ZeroPad2(year * 12 + month - start_month - start_year * 12 + 1);
}

// Works on the current row of AdsTable1, so the caller must place that cursor first and have the
// lookup tables open.
void RebuildLeaveDays(ImportContext& c, int64_t application_id, const std::string& approval) {
  db::Table& leave = c.AdsTable1;
  db::Table& trx = c.AdsTableLVTX;
  const LeaveApplication a = LeaveApplication::Of(leave);
  const std::string& empcode = a.Employee;
  // An employee without an employment row has no state, never the state of a row left current.
  const std::string state = c.AdsTableEmployment.FindKey({empcode})
                                ? c.AdsTableEmployment.FieldByName("STATE").AsString()
                                : std::string();
  const std::string& leave_code = a.LeaveCode;
  const sys::Currency hours = a.Hours;
  if (!a.Start) return;
  const sys::Date start = *a.Start;

  // An hours-only application gets a single row on its start date, without looking at the end date
  // or the calendars.
  if (a.HoursOnly()) {
    AppendDayRow(trx, empcode, leave_code, start, application_id);
    trx.SetField("DAY", 0.0);
    trx.SetField("HOUR", hours.ToDouble());
    CompleteDayRow(c, start, approval);
    return;
  }
  if (!a.End) return;
  const sys::Date end = *a.End;

  // Only a leave code whose METHOD is "W" skips dates; an unknown code counts every calendar date.
  const bool working_days =
      c.wwTableCode.FindKey({"LEA", leave_code}) && c.wwTableCode.FieldByName("METHOD").AsString() == "W";
  sys::Currency remaining = a.Days;
  for (sys::Date d = start; d <= end; d = d + 1) {
    if (working_days) {
      // A skipped date uses up nothing of the remaining days, which move on to the next date.
      if (c.AdsTablePH.FindKey({std::to_string(d.Year()), d, state})) continue;
      if (c.AdsTableCLD.FindKey({empcode, d}) && c.AdsTableCLD.FieldByName("WORKCODE").AsString() == "O")
        continue;
    }
    if (remaining <= sys::Currency()) break;
    // The application id is part of the key, so a second pass updates its own row and leaves
    // another application's row for the same date alone.
    if (trx.FindKey({leave_code, empcode, d, application_id})) {
      trx.Edit();
    } else {
      AppendDayRow(trx, empcode, leave_code, d, application_id);
    }
    const sys::Currency day = a.DaysOn(d, remaining);
    trx.SetField("DAY", day.ToDouble());
    trx.SetField("HOUR", d == end ? hours.ToDouble() : 0.0);
    CompleteDayRow(c, d, approval);
    remaining -= day;
  }
}

void RecalculateLeave(ImportContext& c) {
  db::Connection& connection = c.connection();
  db::Table& leave = c.AdsTable1;
  int processed = 0;
  bool cancelled = false;
  std::string failure;
  frame::ProgressScope progress;
  try {
    // Closed first so that these two are always opened afresh below, while the other tables stay
    // as they are if already open.
    for (db::Table* t : {&c.wwTableCode, &c.wwTableLvset}) t->Close();
    for (db::Table* t : {&c.wwTableCode, &c.wwTableLvset, &c.AdsTableEmployment, &c.AdsTableEmp,
                         &c.AdsTablePH, &c.AdsTableCLD}) {
      if (!t->Active()) t->Open();
    }
    // The whole rebuild is one unit: beginning it waits for, or fails on, another writer before anything
    // is deleted, and a stop or a failure leaves LEAV_TRX as it was.
    db::Transaction rebuild(connection);
    c.AdsTableLVTX.Close();
    connection.ExecScript("DELETE FROM LEAV_TRX");
    c.AdsTableLVTX.Open();
    // AdsTable1 is shared and is left on EMPLEAVE afterwards, so later users must set their own
    // table.
    leave.Close();
    leave.SetTableName("EMPLEAVE");
    leave.SetIndexFields("");
    leave.Open();
    frame::ShowProgress(static_cast<int>(leave.RecordCount()), "UPDATE LEAV_TRX.");
    for (leave.First(); !leave.Eof(); leave.Next()) {
      ++processed;
      try {
        // Limits a failure to one application: its changes are undone, and the loop continues with
        // the next.
        db::Savepoint application(connection);
        const int64_t id = leave.FieldByName("AUTOINC").AsInteger();
        leave.Edit();
        leave.SetField("ID", id);
        leave.Post();
        const std::string approved = leave.FieldByName("APRROVED").AsString();
        // Status "Z" gets no day rows; an empty status is stored as "c" and any other as "Y".
        if (approved != "Z") RebuildLeaveDays(c, id, approved.empty() ? "c" : "Y");
        application.Commit();
      } catch (const std::exception& e) {
        // A row still in edit or append is dropped before the message reads the application's
        // fields and the loop moves on.
        if (leave.state() != db::Dataset::State::kBrowse) leave.Cancel();
        if (c.AdsTableLVTX.state() != db::Dataset::State::kBrowse) c.AdsTableLVTX.Cancel();
        ui::Messages().Error("Error", std::string(e.what()) + " EMPLOYEE " +
                                          leave.FieldByName("EMPCODE").AsString() + "DATE " +
                                          leave.FieldByName("START_DATE").AsString());
      }
      if (!frame::StepProgress()) {
        cancelled = true;
        break;
      }
    }
    // Applications that failed singly do not prevent this commit; only a stop or an error outside
    // the inner try does.
    if (!cancelled) rebuild.Commit();
  } catch (const std::exception& e) {
    failure = e.what();
    cancelled = true;
  }
  progress.Close();
  if (!failure.empty()) ui::Messages().Error("Error", failure);
  // The count includes applications that failed singly, but is 0 when the whole rebuild was
  // abandoned.
  ui::Messages().Inform("Information", "PROCESSED RECORDS : " + std::to_string(cancelled ? 0 : processed));
}

}  // namespace utilities
