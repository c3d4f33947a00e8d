// The import's row rules, one ordered table: target, new-row rule, before-store rule.
#include "utilities/import_rules.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "frame/sql.h"
#include "frame/strings.h"
#include "platform/db/query.h"
#include "platform/sys/format.h"
#include "utilities/ic_number.h"
#include "utilities/leave_rebuild.h"
#include "utilities/medical_rules.h"
#include "utilities/work_calendar.h"

namespace utilities {

namespace {

using RowRule = void (*)(ImportContext&, db::Dataset&);

// Completes and checks rows on their way into a target table. The hooks AdsTable1NewRecord and
// AdsTable1BeforePost look up the upper-cased table name in kRules and call the rule found there,
// for a fresh row or for the pending row before it is stored. Rules share the ImportContext:
// tables are opened on demand, AdsTableEmp stays on the employee last found, and AdsQueryTMP is
// reused, so each user closes it before setting new SQL. The remaining functions turn cell texts
// into storable values, or throw with file, row and cell, and word the outcome.
bool IsEmpty(const db::Dataset& row, std::string_view column) {
  return frame::TrimmedField(row, column).empty();
}

// Empty means blank after trimming, so a cell of spaces gets the default too, while any other
// imported value is kept.
void DefaultWhenEmpty(db::Dataset& row, std::initializer_list<std::pair<const char*, const char*>> defaults) {
  for (const auto& [column, value] : defaults)
    if (IsEmpty(row, column)) row.SetField(column, value);
}

// The employee of a rule, on AdsTableEmp; false leaves the dataset where it was.
bool FindEmployee(ImportContext& c, const std::string& emp_no) {
  // The table stays open after the first search, and later rules read the employee from the row
  // this search leaves it on.
  if (!c.AdsTableEmp.Active()) c.AdsTableEmp.Open();
  return c.AdsTableEmp.FindKey({emp_no});
}

// Tables already open are left alone, so calling this for every row costs little.
void OpenIfClosed(std::initializer_list<db::Dataset*> datasets) {
  for (db::Dataset* d : datasets)
    if (!d->Active()) d->Open();
}

// ---- New rows

void EmployeeNumberIsTheKey(ImportContext& context, db::Dataset& target) {
  target.SetField("EMP_NO", context.KeyValue);
}

// The employee's latest career row carried into the new one; the sheet's cells overwrite it afterwards.
void CopyLastCareerRow(ImportContext& c, db::Dataset& target) {
  db::Query& latest = c.AdsQueryTMP;
  latest.Close();
  // Sorted by effective date and then ID, so Last() below lands on the latest date and, among rows
  // of the same date, on the highest ID.
  latest.SetSql("SELECT * FROM EMP_PROS WHERE EMP_CODE=:EMP_CODE ORDER BY EMP_CODE, PAY_EFFECTIVE_DATE, ID");
  latest.SetParam("EMP_CODE", c.KeyValue);
  latest.Open();
  const bool found = !latest.IsEmpty();
  if (found) {
    latest.Last();
    for (int i = 0; i < latest.FieldCount(); ++i) {
      const std::string& name = latest.FieldName(i);
      const std::string upper = db::ToUpper(name);
      // The texts written for the old step do not belong to the new one, and columns the target
      // lacks cannot be set.
      if (upper == "REASONS" || upper == "REMARKS" || !target.HasField(name)) continue;
      const db::Value value = latest.Field(i);
      // A date column without a date is skipped, so the new row's field is left untouched instead
      // of being given an empty value.
      if (latest.FieldDef(i).kind == db::ColumnKind::kDate && !value.AsDate()) continue;
      target.SetField(name, value);
    }
  }
  // Done after the copy, so the old step's amounts do not carry over; an employee without a career
  // row gets the zeros too.
  for (const char* column : {"AIPERCENT", "NVCPERCENT", "ANNUALINC", "NVC"}) target.SetField(column, "0");
  // The grouping the employee had before this step, where the table keeps it.
  if (found && target.HasField("OLD_CATEGORY")) {
    static constexpr std::pair<const char*, const char*> kPrevious[] = {
        {"OLD_DIVISION", "DIVISION"},       {"OLD_CATEGORY", "CATEGORY"}, {"OLD_DEPARTMENT", "DEPARTMENT"},
        {"OLD_OCCUPATION", "OCCUPATION"},   {"OLD_SECTION", "SECTION"},   {"OLD_COMPANY", "COMPANY"},
        {"OLD_COST_CENTRE", "COST_CENTRE"}, {"OLD_JOBGRADE", "JOBGRADE"}, {"OLD_GRADE", "GRADE"},
        {"OLD_PROGRESSION", "CODE"},        {"OLD_SCALE", "SALARY_SCALE"}};
    // Read from the query, not from the new row, so it has to happen before the query is closed.
    // DIVISION of the old step becomes OLD_DIVISION, CODE becomes OLD_PROGRESSION.
    for (const auto& [old_column, column] : kPrevious)
      target.SetField(old_column, latest.FieldByName(column));
  }
  latest.Close();
}

// ---- EMPLOYEE

// A citizen's or resident's number ("S", or "T" for those born from 2000).
bool IsResidentNumber(const std::string& ic) {
  return !ic.empty() && (ic[0] == 'S' || ic[0] == 's' || ic[0] == 'T' || ic[0] == 't');
}

bool HasDate(const db::Dataset& row, std::string_view column) {
  return row.FieldByName(column).AsDate().has_value();
}

// Splits and checks the number, then derives the fund and tax numbers from it. Blank numbers and
// those with another first letter are left as they are.
void RewriteIdentityNumber(db::Dataset& e) {
  std::string ic = frame::TrimmedField(e, "NEW_IC");
  if (!IsResidentNumber(ic)) return;
  // An S, seven digits and a letter: the letter goes behind a slash.
  if (ic.size() == 9) {
    ic = ic.substr(0, 8) + "/" + ic.substr(8, 1);
    e.SetField("NEW_IC", ic);
  }
  std::string check_digit, check_letter, digits;
  if (!CheckICNumber(ic, check_digit, check_letter, digits)) return;
  // The check texts come with a leading "."; the stored numbers take the letter after "/" and the digit
  // after ".".
  const std::string with_letter = digits + "/" + check_letter.substr(1);
  e.SetField("FUND_LEVY", HasDate(e, "PR_APPROVE_DATE") ? "PR" : "CLASS1");
  e.SetField("NEW_IC", with_letter);
  e.SetField("FUND_AC_NO", digits + "." + check_digit.substr(1));
  e.SetField("INCOME_TAX_AC_NO", with_letter);
  if (frame::TrimmedField(e, "NATIONAL_CODE").starts_with("SING")) e.SetField("PASSPORT_NO", with_letter);
}

// Adds the row of the employee when the table has none.
void EnsureCompanionRow(db::Table& table, std::string_view key_column, const std::string& emp_no,
                        std::initializer_list<std::pair<const char*, db::Value>> more = {}) {
  OpenIfClosed({&table});
  // An existing row is left as it is, and the values in "more" are then not used.
  if (table.Locate(key_column, {emp_no})) return;
  // The guard stands before Append, so it covers the unposted row if one of the SetField calls or
  // the Post throws.
  PendingRowGuard pending(table);
  table.Append();
  table.SetField(key_column, emp_no);
  for (const auto& [column, value] : more) table.SetField(column, value);
  table.Post();
}

// The pattern, calendar and companion rows of a new employee, read from the pending row, which is stored
// once after the rules.
void SetUpNewEmployee(ImportContext& c, db::Dataset& e) {
  const std::string year = std::to_string(c.CallerParams.Year);
  // For 2024 this is "202401": pattern and calendar both start from the year's first period.
  c.CalendarPeriod = year + "01";
  OpenIfClosed({&c.wwTableCoPayGrpWeeklySetup, &c.wwTableGroup, &c.wwTableEmpWeeklySetup, &c.wwTableCalendar,
                &c.TablePH});
  {
    PendingRowGuard pending_pattern(c.wwTableEmpWeeklySetup);
    PendingRowGuard pending_day(c.wwTableCalendar);
    // A missing weekly pattern does not stop the row: the employee number is collected in the
    // context and the calendar is built all the same.
    if (!CopyWeeklySetup(e, c.wwTableCoPayGrpWeeklySetup, c.wwTableEmpWeeklySetup, c.CalendarPeriod, year))
      c.WeeklySetupMissing.push_back(e.FieldByName("EMP_NO").AsString());
    BuildEmployeeCalendar(year, e, true, c.wwTableEmpWeeklySetup, c.wwTableCalendar, c.wwTableGroup, 0,
                          c.CalendarPeriod, "F", c.TablePH);
  }
  // Comes after the inner block, so both guards are finished before the companion rows are
  // written.
  const std::string emp_no = e.FieldByName("EMP_NO").AsString();
  EnsureCompanionRow(c.AdsTableEMPLOYMT, "EMP_NO", emp_no);
  EnsureCompanionRow(c.AdsTableMISC, "EMP_NO", emp_no);
  // The first career row starts on the hiring date, which serves as progression date and pay date
  // alike.
  EnsureCompanionRow(c.AdsTableCareer, "EMP_CODE", emp_no,
                     {{"PROGRESSION_DATE", e.FieldByName("HIRED_DATE")},
                      {"PAY_EFFECTIVE_DATE", e.FieldByName("HIRED_DATE")},
                      {"DEPARTMENT", e.FieldByName("DEPARTMENT_CODE")},
                      {"COST_CENTRE", e.FieldByName("COST_CENTRE_CODE")}});
}

// Employees who left before this year get their defaults but no calendar or companion rows.
constexpr int kFirstSetUpYear = 2005;

void NewEmployee(ImportContext& c, db::Dataset& e) {
  // The row may also be an existing employee being edited; defaults and set-up are meant for
  // inserted rows.
  if (e.state() != db::Dataset::State::kInsert) return;
  DefaultWhenEmpty(
      e, {{"HIDE_WAGE", "F"}, {"DAYRATE_FMLR_CODE", "1"}, {"NPLRATE_FMLR_CODE", "1"}, {"FUND_LEVY", "NONE"}});
  // Decided by whether the import assigned the column, not by whether the field is empty, so an
  // assigned blank stays blank.
  if (!c.AssignedColumns.contains("HRS_WORK_PERYEAR")) e.SetField("HRS_WORK_PERYEAR", "2080");
  // An approval date outranks the number's first letter. RewriteIdentityNumber makes the same
  // choice again, but only after its check succeeds, so this one counts for a number that fails
  // it. With neither sign the imported levy, or NONE, stays.
  if (HasDate(e, "PR_APPROVE_DATE"))
    e.SetField("FUND_LEVY", "PR");
  else if (IsResidentNumber(frame::TrimmedField(e, "NEW_IC")))
    e.SetField("FUND_LEVY", "CLASS1");
  RewriteIdentityNumber(e);
  DefaultWhenEmpty(e, {{"JOB_GRADE_CODE", "NONE"},
                       {"LEAVE_SCHEME", "NONE"},
                       {"BENEFIT_SCHEME", "NONE"},
                       {"DEPARTMENT_CODE", "NONE"},
                       {"SECTION_CODE", "NONE"},
                       {"CATEGORY_CODE", "NONE"},
                       {"OCCUPATION_CODE", "NONE"},
                       {"COST_CENTRE_CODE", "NONE"},
                       {"PAY_TYPE", "SN"},
                       {"PAY_GROUP", "STD"}});
  const std::optional<sys::Date> left = e.FieldByName("TERMINATION_DATE").AsDate();
  // A leaver of 2004 stops here with the defaults set; one of 2005, or an employee without a
  // leaving date, is set up.
  if (left && left->Year() < kFirstSetUpYear) return;
  SetUpNewEmployee(c, e);
}

// ---- EMP_BNK

void BankPaymentRoute(ImportContext& c, db::Dataset& b) {
  // Stays at 0 when there is no bank code, and the employee's record is then not touched either.
  b.SetField("PERCENT", 0);
  if (IsEmpty(b, "BANK_CODE")) return;
  b.SetField("PERCENT", "100");
  if (b.HasField("ROUTE_MTD")) {
    if (!IsEmpty(b, "DESCR1")) b.SetField("BANK_ID", "9999");
    // SO in either case becomes SC; any other text, an empty one included, becomes IS.
    b.SetField("ROUTE_MTD", db::ToUpper(frame::TrimmedField(b, "ROUTE_MTD")) == "SO" ? "SC" : "IS");
  }
  if (b.HasField("INTER_BANK_ROUTE_MTD")) {
    // SORT becomes SC. Otherwise a SWIFT code or a first bank-to-bank line makes it IS, and with
    // neither the imported text stays.
    if (db::ToUpper(frame::TrimmedField(b, "INTER_BANK_ROUTE_MTD")) == "SORT")
      b.SetField("INTER_BANK_ROUTE_MTD", "SC");
    else if (!IsEmpty(b, "INTER_BANK_SWIFTCODE") ||
             (b.HasField("BANK_TO_BANK1") && !IsEmpty(b, "BANK_TO_BANK1")))
      b.SetField("INTER_BANK_ROUTE_MTD", "IS");
  }
  // The bank row is still stored when its employee is not found; just the copy to the employee is
  // dropped.
  if (!FindEmployee(c, b.FieldByName("EMP_CODE").AsString())) return;
  db::Table& e = c.AdsTableEmp;
  PendingRowGuard pending(e);
  e.Edit();
  e.SetField("BANK_AC_NO", b.FieldByName("BANK_AC_NO"));
  // Read after the rules above, so a bank id they replaced is the one the employee gets.
  e.SetField("BANK_ID", b.FieldByName("BANK_ID"));
  e.SetField("BANK_BRANCH_CODE", b.FieldByName("BANK_BRANCH"));
  e.Post();
}

// ---- EMPLEAVE

// One day row of the application, found on its leave, employee and date whatever its id.
void WriteLeaveDay(ImportContext& c, const LeaveApplication& a, int64_t id, sys::Date d, sys::Currency day,
                   sys::Currency hour) {
  db::Table& trx = c.AdsTableLVTX;
  PendingRowGuard pending(trx);
  // Importing a day again overwrites its row and moves it to the new application's id instead of
  // adding a second row.
  if (trx.FindKey({a.LeaveCode, a.Employee, d})) {
    trx.Edit();
    trx.SetField("ID", id);
  } else {
    AppendDayRow(trx, a.Employee, a.LeaveCode, d, id);
  }
  // Taken from the day, not from the application, so leave across a month end falls into both
  // periods: 5 March 2024 gives year 2024, month 03, period 202403.
  const std::string year = std::to_string(d.Year());
  const std::string month = frame::ZeroPad2(d.Month());
  trx.SetField("YEAR", year);
  trx.SetField("MONTH", month);
  trx.SetField("PERIOD", year + month);
  trx.SetField("CYCLE", "E");
  trx.SetField("DAY", day.ToDouble());
  trx.SetField("HOUR", hour.ToDouble());
  trx.SetField("APPROVED", "Y");
  trx.SetField("C_L_TYPE", "C");
  trx.Post();
}

// Every calendar date of the application gets its day row; the rebuild skips rest days later.
void ExpandLeaveApplication(ImportContext& c, const db::Dataset& row) {
  OpenIfClosed({&c.AdsTableLVTX});
  const LeaveApplication a = LeaveApplication::Of(row);
  const int64_t id = row.FieldByName("ID").AsInteger();
  // Without a start date no day rows are written, though the application itself is still stored.
  if (!a.Start) return;
  if (a.HoursOnly()) {
    WriteLeaveDay(c, a, id, *a.Start, {}, a.Hours);
    return;
  }
  if (!a.End) return;
  // Counts down the days still to spread. The loop stops at the end date or when nothing is left,
  // whichever comes first: 2.5 days from Monday to Friday fill Monday to Wednesday, with 2.5, 1.5
  // and 0.5 left before each. An end before the start writes nothing.
  sys::Currency remaining = a.Days;
  for (sys::Date d = *a.Start; d <= *a.End && remaining > sys::Currency(); d = d + 1) {
    WriteLeaveDay(c, a, id, d, a.DaysOn(d, remaining), d == *a.End ? a.Hours : sys::Currency());
    remaining -= sys::Currency::FromUnits(1);
  }
}

void LeaveApplicationRule(ImportContext& c, db::Dataset& a) {
  // Has to come before the expansion, which reads the ID back from this row and gives it to every
  // day row.
  a.SetField("ID", c.RowNumber);
  ExpandLeaveApplication(c, a);
}

// ---- EMP_PROS

void CareerRow(ImportContext& c, db::Dataset& p) {
  // An unknown employee ends the rule here, so even the fixed values at the end are not set and
  // the row is stored as imported.
  if (!FindEmployee(c, p.FieldByName("EMP_CODE").AsString())) return;
  db::Table& e = c.AdsTableEmp;
  {
    // The employee's blanks are filled and posted first, so the copy below takes NONE for COMPANY
    // and JOBGRADE instead of an empty text.
    PendingRowGuard pending(e);
    e.Edit();
    DefaultWhenEmpty(e, {{"COMPANY_CODE", "NONE"}, {"JOB_GRADE_CODE", "NONE"}});
    e.Post();
  }
  static constexpr std::pair<const char*, const char*> kFromEmployee[] = {
      {"OCCUPATION", "OCCUPATION_CODE"},   {"DEPARTMENT", "DEPARTMENT_CODE"},
      {"COST_CENTRE", "COST_CENTRE_CODE"}, {"SECTION", "SECTION_CODE"},
      {"COMPANY", "COMPANY_CODE"},         {"JOBGRADE", "JOB_GRADE_CODE"},
      {"CATEGORY", "CATEGORY_CODE"}};
  // A cell given in the sheet, or carried over from the last career row, wins over the employee's
  // current value.
  for (const auto& [column, employee_column] : kFromEmployee)
    if (IsEmpty(p, column)) p.SetField(column, e.FieldByName(employee_column));
  DefaultWhenEmpty(p, {{"GRADE", "NONE"}});
  p.SetField("SALTYPE", "M");
  p.SetField("PERCENT", "100");
}

// ---- MEDICAL

void ClaimOfBatch(ImportContext& c, db::Dataset& m) {
  // The cycle is set together with the period, so a row that brings its own period keeps its own
  // cycle too.
  if (IsEmpty(m, "PERIOD_TO_TRANSFER")) {
    m.SetField("PERIOD_TO_TRANSFER", std::to_string(c.CallerParams.Period));
    m.SetField("CYCLE", "E");
  }
  if (IsEmpty(m, "ALLW_DED_CODE")) {
    db::Table& codes = c.wwTableCode;
    OpenIfClosed({&codes});
    // Keyed by "MED" and the medical code; without a match the field stays empty.
    if (codes.FindKey({"MED", m.FieldByName("MEDICAL_CODE").AsString()}))
      m.SetField("ALLW_DED_CODE", codes.FieldByName("MAPFIELD"));
  }
  m.SetField("CYEAR", c.YearText);
  m.SetField("BATCH", frame::AllTrim(c.BatchText));
  DefaultWhenEmpty(m, {{"HOSP_CLINIC", "NONE"}, {"DIAGNOSIS", "NONE"}, {"SECTOR_CODE", "NONE"}});
  // When the sheet has not assigned an employer amount, the employer bears the whole claim: 80
  // claimed gives 80 and 100 percent.
  if (!c.AssignedColumns.contains("EMPLOYER_AMOUNT")) {
    m.SetField("EMPLOYER_AMOUNT", m.FieldByName("CLAIM_AMOUNT"));
    m.SetField("EMPLOYER_PERCENT", 100);
  }
  m.SetField("CLAIM_APPROVED", true);
}

std::string ProrateMode(ImportContext& c) {
  db::Query& para = c.AdsQueryTMP;
  para.Close();
  para.SetSql("SELECT PRORATE_MEDICAL FROM PAYPARA1 WHERE \"YEAR\"=:YEAR");
  para.SetParam("YEAR", std::to_string(c.CallerParams.Year));
  para.Open();
  // No parameter row for the year gives an empty mode; the value is copied out before the query is
  // closed.
  std::string mode = para.IsEmpty() ? std::string() : para.FieldByName("PRORATE_MEDICAL").AsString();
  para.Close();
  return mode;
}

// The claim year of year y: the "CLAIM" pay group's first and last periods, else the calendar year.
std::pair<sys::Date, sys::Date> ClaimYear(db::Table& periods, int y) {
  const std::string year = std::to_string(y);
  std::optional<sys::Date> start, end;
  // Each end falls back separately: for 2024 the keys are "202401" and "202412", and with just the
  // first one found the year runs from that period's start to 31 December.
  if (periods.FindKey({"CLAIM", year + "01"})) start = periods.FieldByName("START_DATE").AsDate();
  if (periods.FindKey({"CLAIM", year + "12"})) end = periods.FieldByName("END_DATE").AsDate();
  return {start.value_or(sys::Date::FromYmd(y, 1, 1)), end.value_or(sys::Date::FromYmd(y, 12, 31))};
}

// The employee bears everything: a claim of 80 gives 80 and 100 percent for the employee, 0 and 0
// for the employer.
void NoCover(db::Dataset& m) {
  m.SetField("CO_PAYMENT", false);
  m.SetField("EMPLOYEE_PERCENT", 100);
  m.SetField("EMPLOYEE_AMOUNT", m.FieldByName("CLAIM_AMOUNT"));
  m.SetField("EMPLOYER_PERCENT", 0);
  m.SetField("EMPLOYER_AMOUNT", 0);
}

// The employer's share from what is left of the employee's entitlement in the claim year.
void SplitClaim(ImportContext& c, db::Dataset& m) {
  OpenIfClosed({&c.wwTableGroup, &c.wwTableYTDCLAIM, &c.AdsTableMedScheme, &c.AdsTableAllocate2,
                &c.wwTableLvset, &c.AdsTableEmp});
  // Set before the test below, so a claim that cannot be measured is still stored with these three
  // fields.
  m.SetField("IS_ALLOWANCE", true);
  m.SetField("CYEAR", std::to_string(c.CallerParams.Year));
  m.SetField("BATCH", frame::AllTrim(c.BatchText));
  const std::string empcode = m.FieldByName("EMPCODE").AsString();
  const std::optional<sys::Date> claim_date = m.FieldByName("MEDICAL_DATE").AsDate();
  // Without the employee or a claim date nothing can be measured: the amounts stay as imported.
  if (!FindEmployee(c, empcode) || !claim_date) return;
  const std::string medical_code = m.FieldByName("MEDICAL_CODE").AsString();
  // Follows the year of the claim date, so a claim from last year is measured against last year's
  // approved claims.
  const auto [start, end] = ClaimYear(c.wwTableGroup, claim_date->Year());
  c.wwTableLvset.First();
  const sys::Currency entitlement = GetMedicalEntitlement(
      c.AdsTableMedScheme, c.AdsTableAllocate2, c.wwTableLvset, claim_date, c.AdsTableEmp, "",
      std::to_string(claim_date->Year()) + frame::ZeroPad2(claim_date->Month()), ProrateMode(c),
      medical_code);
  const sys::Currency used = SumApprovedClaims(c.wwTableYTDCLAIM, empcode, medical_code, start, end);
  const sys::Currency balance = entitlement - used;
  // Only an overdrawn entitlement ends here: 500 with 520 used leaves -20 and no cover, while 500
  // with 500 used goes on to the co-payment with a balance of 0.
  if (balance < sys::Currency()) {
    NoCover(m);
    return;
  }
  ComputeClaimCoPayment(frame::TrimmedField(c.AdsTableEmp, "BENEFIT_SCHEME"), false, m, c.AdsTableMedScheme,
                        balance);
}

void Claim(ImportContext& c, db::Dataset& m) {
  // Any value other than exactly "T" selects the plain batch rule, which does not look at the
  // entitlement.
  if (c.ClaimSplit == "T")
    SplitClaim(c, m);
  else
    ClaimOfBatch(c, m);
}

// ---- TRAINING, EDUCATE, TRN_PLAN

void Training(ImportContext& c, db::Dataset& t) {
  t.SetField("YEAR", "2004");
  t.SetField("EMPLOYER_PERCENT", 100);
  t.SetField("EMPLOYER_AMOUNT", t.FieldByName("TOTAL_COST"));
  t.SetField("SPONSER", "CO");
  DefaultWhenEmpty(t, {{"COURSE_CODE", "NONE"}, {"CERTIFICATE", "NONE"}, {"INST_CODE", "NONE"}});
  // If the employee is not found, the imported department stays.
  if (FindEmployee(c, t.FieldByName("EMP_CODE").AsString()))
    t.SetField("DEPARTMENT", c.AdsTableEmp.FieldByName("DEPARTMENT_CODE"));
  t.SetField("APPROVED", true);
}

// Raised and read in one statement inside the run's transaction, so no other writer gets the same number.
int64_t NextEducationNumber(ImportContext& c) {
  db::Query& next = c.AdsQueryTMP;
  next.Close();
  // RETURNING gives the value after the update: a stored 41 becomes 42, and 42 is used. The rowid
  // condition keeps the update to one row should the table hold several.
  next.SetSql(
      "UPDATE TRNNO SET AUTO1 = AUTO1 + 1 WHERE rowid = (SELECT MIN(rowid) FROM TRNNO) RETURNING AUTO1");
  next.Open();
  // The update found no row to raise, so there is no number to give; the query is closed before
  // throwing because other rules share it.
  if (next.IsEmpty()) {
    next.Close();
    throw db::Error("TRNNO has no running number row");
  }
  const int64_t number = next.FieldByName("AUTO1").AsInteger();
  next.Close();
  return number;
}

void Education(ImportContext& c, db::Dataset& e) {
  e.SetField("ID", NextEducationNumber(c));
  DefaultWhenEmpty(e, {{"EDUCATION", "NONE"},
                       {"INSTITUTE", "NONE"},
                       {"MAJOR", "NONE"},
                       {"GRADE", "NONE"},
                       {"RESULT", "NONE"}});
  e.SetField("QUA_CLASS", "O");
  e.SetField("ENTRY_QUA_IND", "F");
  e.SetField("HIGHEST_QUA_IND", "F");
}

void TrainingPlan(ImportContext&, db::Dataset& p) {
  // A start of 5 March 2024 gives DYEAR 2024 and DMONTH 3; without a start date both keep what was
  // imported.
  const std::optional<sys::Date> start = p.FieldByName("START_DATE").AsDate();
  if (!start) return;
  p.SetField("DYEAR", start->Year());
  p.SetField("DMONTH", start->Month());
}

// Replaces whatever category the sheet brought; an empty batch box therefore empties the column.
void CategoryIsTheTypedOne(ImportContext& context, db::Dataset& target) {
  target.SetField("CATEGORY", frame::AllTrim(context.BatchText));
}

struct TargetRules {
  std::string_view target;
  RowRule new_record;   // nullptr: none
  RowRule before_post;  // nullptr: the row is stored as it is
};

// First match wins; a target not listed has no rules and its rows are stored as they are.
constexpr TargetRules kRules[] = {
    {"EMPLOYEE", EmployeeNumberIsTheKey, NewEmployee},
    {"EMPMISC", EmployeeNumberIsTheKey, nullptr},
    {"EMPLOYMT", EmployeeNumberIsTheKey, nullptr},
    {"EMP_PROS", CopyLastCareerRow, CareerRow},
    {"EMP_BNK", nullptr, BankPaymentRoute},
    {"PSMAPCODE", nullptr, CategoryIsTheTypedOne},
    {"EMPLEAVE", nullptr, LeaveApplicationRule},
    {"MEDICAL", nullptr, Claim},
    {"TRAINING", nullptr, Training},
    {"EDUCATE", nullptr, Education},
    {"TRN_PLAN", nullptr, TrainingPlan},
};

// The comparison is exact and the table is in upper case, so callers have to pass an upper-case
// name; the two hooks get theirs from UpperTarget.
const TargetRules* RulesOf(std::string_view target) {
  for (const TargetRules& r : kRules)
    if (r.target == target) return &r;
  return nullptr;
}

std::string UpperTarget(const ImportContext& context) { return db::ToUpper(context.AdsTable1.TableName()); }

}  // namespace

void AdsTable1NewRecord(ImportContext& context, db::Dataset& target) {
  const TargetRules* rules = RulesOf(UpperTarget(context));
  if (rules != nullptr && rules->new_record != nullptr) rules->new_record(context, target);
}

void AdsTable1BeforePost(ImportContext& context, db::Dataset& target) {
  const TargetRules* rules = RulesOf(UpperTarget(context));
  if (rules != nullptr && rules->before_post != nullptr) rules->before_post(context, target);
}

// True as soon as the target is listed, even with one of its two rules missing, as for EMPMISC.
bool HasRowRules(std::string_view target) { return RulesOf(target) != nullptr; }

namespace {

[[noreturn]] void Refuse(const db::ColumnDef& column, const std::string& text, const std::string& why) {
  throw db::Error("Value '" + ShownValue(text) + "' for column " + column.name + " " + why);
}

}  // namespace

std::string ImportNumberText(const db::ColumnDef& column, const std::string& text, bool day_entry) {
  const bool integer = column.kind == db::ColumnKind::kInteger;
  // Text, date and other columns pass through unchanged; their content is not judged here.
  if (!integer && column.kind != db::ColumnKind::kMoney && column.kind != db::ColumnKind::kDouble)
    return text;
  const std::string trimmed = frame::AllTrim(text);
  // A blank cell is no number but no error either, and goes on as it came.
  if (trimmed.empty()) return text;
  // strtod alone would also take hex, "inf" and "nan": only digits, sign, point and exponent are numbers.
  for (char c : trimmed)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      Refuse(column, text, "is not a number");
  // std::from_chars reads what strtod reads, rounded alike; a text it does not take whole (a leading '+',
  // a value out of range, no number) is left to strtod, which tells what is wrong with it.
  double value = 0;
  const char* const last = trimmed.data() + trimmed.size();
  // from_chars does not accept a leading plus, so such a text is sent straight to strtod.
  const std::from_chars_result read =
      trimmed[0] == '+' ? std::from_chars_result{trimmed.data(), std::errc::invalid_argument}
                        : std::from_chars(trimmed.data(), last, value);
  // Also entered when from_chars stopped early, as with "1-2"; strtod stops at the same place, end
  // differs from last, and the text is refused.
  if (read.ec != std::errc() || read.ptr != last) {
    errno = 0;
    char* end = nullptr;
    value = std::strtod(trimmed.c_str(), &end);
    if (end != last) Refuse(column, text, "is not a number");
    // strtod reports ERANGE at both ends of its range: 1e400 is refused as too large, while 1e-400
    // comes back as practically nothing and goes on as 0.
    if (errno == ERANGE && std::fabs(value) > 1) Refuse(column, text, "is too large");
  }
  if (day_entry) {
    if (value < 0) Refuse(column, text, "is negative");
    if (value > kDayEntryLimit) Refuse(column, text, "is more than 24 for one day");
  }
  // Tested before the cast below, because casting a double beyond the range of int64_t is
  // undefined.
  if (!std::isfinite(value) || std::fabs(value) > kImportNumberLimit) Refuse(column, text, "is too large");
  char buf[48];
  if (integer) {
    // 1e3 and 5.0 pass and come out as "1000" and "5"; 2.5 is refused instead of being rounded.
    if (value != std::floor(value)) Refuse(column, text, "is not a whole number");
    // printf's "%.0f" text of a whole number within the limit ("0" for -0).
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value));
    return std::string(buf, end.ptr);
  }
  // Plain decimals stay as typed, so money keeps its own half-up rounding of the text.
  if (trimmed.find_first_of("eE") == std::string::npos) return text;
  // Money keeps four decimals; a decimal column what a double holds.
  std::snprintf(buf, sizeof buf, column.kind == db::ColumnKind::kMoney ? "%.4f" : "%.10f", value);
  // For money 1.5e3 prints as "1500.0000", loses its zeros and then the point, and ends as "1500".
  // The point stops the stripping, so zeros of the whole part survive.
  std::string plain = buf;
  while (plain.back() == '0') plain.pop_back();
  if (plain.back() == '.') plain.pop_back();
  // A tiny negative such as -1e-9 prints as "-0.0000" for money and would otherwise be left as
  // "-0".
  return plain == "-0" ? "0" : plain;
}

void CheckImportText(const db::ColumnDef& column, const std::string& text) {
  if (text.find('\0') != std::string::npos) Refuse(column, text, "holds a NUL byte");
  // Trailing blanks are never stored, so only what is left of them must fit.
  // A text no longer than the width is never cut: only a longer one is compared.
  if (column.kind == db::ColumnKind::kText && column.width > 0 && text.size() > static_cast<size_t>(column.width) &&
      db::CutToWidth(text, column.width) != db::RightTrim(text))
    Refuse(column, text, "is longer than the column's " + std::to_string(column.width) + " characters");
}

// A NUL is written out as a backslash and 0, since what() hands the message on as a C string that
// would end at a raw NUL.
std::string ShownValue(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\0')
      shown += "\\0";
    else
      shown += c;
  }
  return sys::CutForMessage(shown);
}

std::string PlaceText(const CellPlace& place) {
  return " File : " + place.file + " Row : " + std::to_string(place.row) + " Cell : " + place.cell;
}

std::string RefusalText(const std::exception& error, const CellPlace& place, const std::string& value) {
  const std::string text = error.what();
  // ImportCellValue has already added the place to its own errors; this keeps file, row and cell
  // from appearing twice.
  if (text.find(" File : ") != std::string::npos) return text;
  return text + PlaceText(place) + (value.empty() ? "" : " Value : " + ShownValue(value));
}

std::string ImportCellValue(const db::Dataset& target, const std::string& field, const std::string& text,
                            const CellPlace& place, bool day_entry) {
  // A field the target does not have becomes a null column, and the overload below returns its
  // text unchecked.
  const int index = target.FieldIndex(field);
  return ImportCellValue(index < 0 ? nullptr : &target.FieldDef(index), text, place, day_entry);
}

std::string ImportCellValue(const db::ColumnDef* column, const std::string& text, const CellPlace& place,
                            bool day_entry) {
  if (column == nullptr) return text;
  try {
    CheckImportText(*column, text);
    return ImportNumberText(*column, text, day_entry);
  } catch (const std::exception& e) {
    throw db::Error(std::string(e.what()) + PlaceText(place));
  }
}

// 1 gives "1 row"; 0 and 3 give "0 rows" and "3 rows". The plural is a plain "s", so the noun has
// to be one that takes it.
std::string Counted(int count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string ImportOutcome(const ImportTally& tally, const std::string& where_logged) {
  std::string text;
  // One refused row means that none are kept: with 2 refused and 3 stored the text is "Nothing was
  // imported: 2 rows refused, 3 rows not stored with them."
  if (tally.refused > 0) {
    text = "Nothing was imported: " + Counted(tally.refused, "row") + " refused";
    if (tally.stored > 0)
      text +=
          ", " + Counted(tally.stored, "row") + " not stored with " + (tally.refused == 1 ? "it" : "them");
    text += ".";
  } else {
    text = Counted(tally.stored, "row") + " stored, none refused.";
  }
  if (tally.skipped > 0) text += " " + Counted(tally.skipped, "row") + " skipped.";
  if (tally.headings > 0) text += " " + Counted(tally.headings, "heading row") + " not imported.";
  return where_logged.empty() ? text : text + " " + where_logged;
}

// Five names with 3 shown read "A, B, C and 2 more"; a list that fits is given whole.
std::string ShortList(const std::vector<std::string>& names, size_t shown) {
  std::string text;
  for (size_t i = 0; i < names.size() && i < shown; ++i) text += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
  return text;
}

workbook::Workbook OpenImportWorkbook(const std::string& file_name) {
  // Quotes are removed, so a path pasted with quotes around it still opens; a name of nothing but
  // quotes and blanks counts as no file chosen.
  const std::string name = frame::StrTran(file_name, "\"", "");
  if (frame::AllTrim(name).empty()) throw db::Error(kNoFileChosen);
  try {
    return workbook::Workbook::Open(name);
  } catch (const std::exception& e) {
    // The library's message is kept and the name added, so the user can see which file failed.
    throw db::Error(std::string(e.what()) + " Filename : " + name);
  }
}

}  // namespace utilities
