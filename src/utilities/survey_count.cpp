// The survey's counting passes over the selection's employees into the P_HIST3 cells.
#include "utilities/survey_count.h"

#include <array>
#include <cmath>

#include "frame/dates.h"
#include "frame/numbers.h"
#include "frame/progress.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "frame/work_matrix.h"
#include "platform/sys/format.h"

namespace utilities {

namespace {

// Counts a survey selection, employee by employee, into work-matrix cells keyed by user, part and
// up to two further keys. Run first calls OpenData, which clears the user's earlier rows, copies
// codes and leave allocations into maps and opens the sum queries; all counting then reads the
// employee query's current row. CountEmployee chooses the part passes, CountSurveyPart tests
// whether the employee belongs in a part, and the smaller Count and Add routines turn him into
// cell additions. Mapping problems go through Log, whose set of seen messages is emptied for each
// employee.
constexpr const char* kGroupColumns[] = {"COL_VAL1", "COL_VAL2", "COL_VAL3"};

// The match is exact and case-sensitive. COL_VAL4 is left out because CountIntoGroup keeps the
// row's sum there, so a code mapped to COL_VAL4 is treated as unmapped.
bool IsGroupColumn(std::string_view column) {
  for (const char* c : kGroupColumns)
    if (column == c) return true;
  return false;
}

db::LocateOptions NoCase() {
  db::LocateOptions o;
  o.case_insensitive = true;
  return o;
}
const db::LocateOptions kNoCase = NoCase();

// CountSurveyPart asks this only for the PART1_c family: PART1_c, c4 and c5 keep the letter C,
// while c1 to c3 and c6 to c8 put citizens under L.
bool CountsCitizensApart(std::string_view part) {
  return part == "PART1_a" || part == "PART1_b" || part == "PART1_c" || part == "PART1_c4" ||
         part == "PART1_c5";
}

// The residency letters by kind of employee; "C" becomes "L" where citizens are not counted apart.
struct ResidencyRow {
  const char* kind;
  const char* part;
  const char* reason;
  const char* age;
};
// ResidencyLetter picks a row by its position, 0 to 3, so the order here must stay in step with
// the numbers assigned there.
constexpr ResidencyRow kResidency[] = {
    {"citizen", "C", "C", "L"},
    {"late PR", "F", "L", "L"},
    {"PR", "L", "L", "L"},
    {"foreigner", "F", "F", "F"},
};

}  // namespace

// For 2024 this gives 31 March, 1 April and 30 June 2024. LeaveFrom and LeaveTo stay empty here.
SurveyDates InitialSurveyDates(int year) {
  SurveyDates d;
  d.Reference = frame::LastDayOfMonth(sys::Date::FromYmd(year, 3, 1));
  d.PeriodStart = d.Reference + 1;
  d.PeriodEnd = sys::Date::FromYmd(year, 6, 30);
  d.LeaveYearDate = d.PeriodEnd;
  return d;
}

std::string ResidencyLetter(std::string_view fund_levy, std::optional<sys::Date> pr_approved,
                            sys::Date reference, ResidencyUse use, bool citizens_apart) {
  const std::string levy = frame::AllTrim(std::string(fund_levy));
  // Any levy not matched below, an empty one included, keeps row 3 and so counts as a foreigner.
  size_t kind = 3;
  if (levy == "CLASS1") {
    kind = 0;
  } else if (levy == "PR" || levy == "PR_ER") {
    // The comparison is strict: with a reference of 31 March, approval on 1 April gives the late
    // row (F in the part rows, L in the others), while approval on 31 March itself or no approval
    // date gives the plain PR row.
    kind = pr_approved && *pr_approved > reference ? 1 : 2;
  }
  const ResidencyRow& row = kResidency[kind];
  const std::string letter = use == ResidencyUse::kPart     ? row.part
                             : use == ResidencyUse::kReason ? row.reason
                                                            : row.age;
  return letter == "C" && !citizens_apart ? "L" : letter;
}

// An entitlement of 0, which is also what AnnualLeaveEntitlement returns when it finds nothing,
// lands in band 2. Fractions such as 6.5 or 14.5 fall between bands and PART4_2 then counts
// nothing, but 21.5 already gives 5.
std::string LeaveBand(double e) {
  if (e <= 6) return "2";
  if (e >= 7 && e <= 14) return "3";
  if (e >= 15 && e <= 21) return "4";
  if (e > 21) return "5";
  return {};
}

// Each limit belongs to the band above it: 39.5 gives L40, exactly 40 gives L55 and exactly 62
// gives L63.
std::string AgeBand(double age) {
  if (age < 40) return "L40";
  if (age < 55) return "L55";
  if (age < 62) return "L62";
  return "L63";
}

// Opens nothing and keeps only a reference to the connection, which must outlive this object. The
// queries and tables exist once Run has called OpenData, so Employees, CountEmployee and
// CountSurveyPart must not be used before that.
SurveyCount::SurveyCount(db::Connection& connection, SurveyRun run)
    : connection_(connection), run_(std::move(run)) {}

SurveyCount::~SurveyCount() = default;

// Every part pass repeats the same checks; the listing names a problem of an employee once.
void SurveyCount::Log(const std::string& msg) {
  // insert reports whether the text is new to the set, so a repeat from a later part pass of the
  // same employee is dropped.
  if (logged_.insert(msg).second) frame::WriteErrorLog(*log_, msg, run_.UserId);
}

std::string SurveyCount::Text(std::string_view field) const {
  return frame::AllTrim(employees_->FieldByName(field).AsString());
}

std::optional<sys::Date> SurveyCount::DateOf(std::string_view field) const {
  return employees_->FieldByName(field).AsDate();
}

// Reads the calculated field set up in OpenData, so someone who leaves after PeriodEnd has no date
// here and counts as still employed.
std::optional<sys::Date> SurveyCount::TerminationDate() const { return DateOf("TERMINATION_DATE"); }

void SurveyCount::OpenData() {
  const SurveyDates& d = run_.Dates;
  // Problem lists of other users stay: only this user's rows are replaced.
  db::Query clear(connection_);
  clear.SetSql("DELETE FROM ERRORLOG WHERE USERID = :USERID");
  clear.SetParam("USERID", run_.UserId);
  clear.ExecSQL();
  // Counting adds to existing cells, so rows left from an earlier run would otherwise be counted
  // in again.
  frame::DeleteWorkMatrixRows(connection_, run_.UserId, frame::MatrixRows::kUserOnly);

  log_ = std::make_unique<db::Table>(connection_, "ERRORLOG");
  log_->Open();
  matrix_ = std::make_unique<db::Table>(connection_, "P_HIST3");
  matrix_->SetIndexFields(frame::kWorkMatrixIndex);
  matrix_->Open();

  // Both maps must be emptied before loading: on a second run emplace would keep the old code
  // rows, and push_back would append the allocation rows a second time.
  codes_.clear();
  db::Query codes(connection_);
  codes.SetSql(
      "SELECT CATEGORY, CODE, APY_MSG, N1CLAIM FROM CODE WHERE CATEGORY IN ('OCU', 'TER', 'TEN', 'GR#')");
  codes.Open();
  for (codes.First(); !codes.Eof(); codes.Next()) {
    auto& rows = codes_[frame::AllTrim(codes.FieldByName("CATEGORY").AsString())];
    // The first row of a code counts, as a seek on CATEGORY;CODE finds it.
    rows.emplace(frame::AllTrim(codes.FieldByName("CODE").AsString()),
                 CodeRow{frame::AllTrim(codes.FieldByName("APY_MSG").AsString()),
                         frame::AllTrim(codes.FieldByName("N1CLAIM").AsString())});
  }

  allocate_.clear();
  db::Query allocate(connection_);
  // The ID order matters because AnnualLeaveEntitlement takes the first closed range that fits but
  // the last open one. FROM and TO are quoted because they are SQL keywords.
  allocate.SetSql("SELECT CODE, \"FROM\", \"TO\", ENTILEMENT, LEAVE_CODE FROM ALLOCATE ORDER BY CODE, ID");
  allocate.Open();
  for (allocate.First(); !allocate.Eof(); allocate.Next()) {
    allocate_[frame::AllTrim(allocate.FieldByName("CODE").AsString())].push_back(
        {allocate.FieldByName("FROM").AsFloat(), allocate.FieldByName("TO").AsFloat(),
         allocate.FieldByName("ENTILEMENT").AsFloat(),
         frame::AllTrim(allocate.FieldByName("LEAVE_CODE").AsString())});
  }

  leave_year_ = std::make_unique<db::Query>(connection_);
  // Both ends are inclusive. Several leave years can cover the date; AnnualLeaveEntitlement uses
  // only the first in this order.
  leave_year_->SetSql(
      "SELECT END_DATE, CATEGORY FROM LEAVESET WHERE START_DATE <= :LVDATE AND END_DATE >= :LVDATE "
      "ORDER BY PERIOD, SCHEME");
  leave_year_->SetParam("LVDATE", d.LeaveYearDate);
  leave_year_->Open();

  employment_ = std::make_unique<db::Query>(connection_);
  employment_->SetSql("SELECT EMP_NO, TENURE_SERV FROM EMPLOYMT");
  // EmploymentStatusColumn seeks on this index with FindKey, passing the employee number as the
  // only key value.
  employment_->SetIndexFields("EMP_NO");
  employment_->Open();

  leave_sums_ = std::make_unique<db::Query>(connection_);
  // Only approved leave is summed, one row per employee and leave code. An employee without such
  // leave has no row, which SumFor reports as nullopt, so he is not counted as a leave taker.
  leave_sums_->SetSql(
      "SELECT EMPCODE, LEAVE_CODE, SUM(\"DAY\") AS \"DAY\" FROM LEAV_TRX"
      " WHERE \"DATE\" >= :DATE1 AND \"DATE\" <= :DATE2 AND LEAVE_CODE IN ('SICK', 'HOSP') AND APPROVED = 'Y'"
      " GROUP BY EMPCODE, LEAVE_CODE");
  leave_sums_->SetParam("DATE1", d.LeaveFrom);
  leave_sums_->SetParam("DATE2", d.LeaveTo);
  leave_sums_->Open();

  // Only the month of PeriodEnd is used: 30 June 2024 gives 202406, so overtime pay and hours
  // cover June and not the whole survey period.
  const std::string period = sys::FormatDateTime("yyyymm", d.PeriodEnd);
  ot_amounts_ = std::make_unique<db::Query>(connection_);
  ot_amounts_->SetSql(
      "SELECT EMPCODE, SUM(OTAMT) AS OTAMT FROM P_HTRX WHERE PERIOD = :PERIOD GROUP BY EMPCODE");
  ot_amounts_->SetParam("PERIOD", period);
  ot_amounts_->Open();
  ot_hours_ = std::make_unique<db::Query>(connection_);
  ot_hours_->SetSql(
      "SELECT EMPCODE, SUM(OTHRS) AS OTHRS FROM P_DTRXOT WHERE PERIOD = :PERIOD GROUP BY EMPCODE");
  ot_hours_->SetParam("PERIOD", period);
  ot_hours_->Open();

  employees_ = std::make_unique<db::Query>(connection_);
  db::Query& q = *employees_;
  q.Add("SELECT EMPLOYEE.LEAVE_SCHEME, EMPLOYEE.CATEGORY_CODE, EMPLOYEE.JOB_GRADE_CODE, EMPLOYEE.PAY_GROUP,");
  q.Add("EMPLOYEE.FUND_LEVY, EMPLOYEE.REASON_TERMINATE_CODE, EMPLOYEE.OCCUPATION_CODE, EMPLOYEE.EMP_NO,");
  q.Add("EMPLOYEE.DAY_WORK_PERWEEK, EMPLOYEE.HIRED_DATE, EMPLOYEE.PR_APPROVE_DATE,");
  // The stored date is renamed so that the calculated field added below can take the name
  // TERMINATION_DATE.
  q.Add("EMPLOYEE.TERMINATION_DATE AS TERMDATE, EMPSERV.AGE");
  q.Add("FROM EMPLOYEE, EMPSERV");
  // The join yields one row per EMPSERV row of the selecting user, and each row is counted as one
  // employee.
  q.Add("WHERE EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = :USERID");
  // Keeps everyone hired by PeriodEnd who had not left before PeriodStart, so leavers within the
  // period are still in the set for the PART1_c passes.
  q.Add("AND EMPLOYEE.HIRED_DATE <= :DATES2");
  q.Add("AND (EMPLOYEE.TERMINATION_DATE >= :DATES OR EMPLOYEE.TERMINATION_DATE IS NULL)");
  // Both filters follow the WHERE conditions, so their text has to continue that clause, for
  // example by starting with AND.
  q.Add(run_.EmpFilterSQL);
  q.Add(run_.EmpFilterSQL2);
  q.SetParam("USERID", run_.SelectionUserId);
  q.SetParam("DATES", d.PeriodStart);
  q.SetParam("DATES2", d.PeriodEnd);
  q.AddCalcField("TERMINATION_DATE", db::ColumnKind::kDate);
  // A termination after the period end is no termination for the survey.
  q.SetOnCalcFields([this](db::Dataset& ds) {
    const std::optional<sys::Date> term = ds.FieldByName("TERMDATE").AsDate();
    ds.SetField("TERMINATION_DATE",
                term && *term <= run_.Dates.PeriodEnd ? db::Value(*term) : db::Value::Null());
  });
  q.Open();
}

SurveyCountResult SurveyCount::Run(const std::function<void(int64_t)>& on_count) {
  OpenData();
  SurveyCountResult result;
  const frame::ProgressScope progress(100, "Processing...");
  result.Employees = employees_->RecordCount();
  // The caller hears the total before the first employee is counted, also when it is 0; an empty
  // function is allowed.
  if (on_count) on_count(result.Employees);
  for (employees_->First(); !employees_->Eof(); employees_->Next()) {
    // The step comes before the count, so the employee at hand is left out on a cancel: stopping
    // at the fifth of 20 returns Employees 20 and Counted 4, and the cells of those four stay.
    if (!frame::StepProgress()) {
      result.Cancelled = true;
      break;
    }
    CountEmployee();
    ++result.Counted;
  }
  return result;
}

void SurveyCount::CountEmployee() {
  logged_.clear();
  const SurveyDates& d = run_.Dates;
  CountSurveyPart("PART1_a");
  CountSurveyPart("PART1_b");
  const std::optional<sys::Date> term = TerminationDate();
  if (term && *term <= d.PeriodEnd) {
    CountSurveyPart("PART1_c");
    const std::string code = Text("REASON_TERMINATE_CODE");
    const std::string who = code + " Employee# " + Text("EMP_NO");
    const std::optional<CodeRow> reason = FindCode("TER", code);
    if (!reason) Log("Unable to locate Resignation Code : " + who);
    const std::string cls = reason ? reason->apy_msg : std::string();
    // The mapping must be exactly C1 to C8; its digit names the extra part, so C4 counts the
    // leaver in PART1_c4 on top of PART1_c. An unknown code leaves cls empty and so gets the
    // second message too.
    if (cls.size() == 2 && cls[0] == 'C' && cls[1] >= '1' && cls[1] <= '8') {
      CountSurveyPart("PART1_c" + cls.substr(1));
    } else {
      Log("Unable to locate Resignation Code or invalid mapping code : " + who);
    }
  }
  CountSurveyPart("PART2_b");
  CountSurveyPart("PART2_c");
  // Leavers of the period stop here: someone who left on 15 May is in the PART1_c rows but in none
  // of the pay pattern, leave, status or age parts below.
  if (term && *term >= d.PeriodStart && *term <= d.PeriodEnd) return;
  if (term && *term < d.Reference) return;
  for (const char* part : {"PART4_1", "PART4_2", "PART4_4", "PART1_d", "PART1_g"}) CountSurveyPart(part);
}

// Codes are compared exactly, with case, against the trimmed keys loaded in OpenData. A missing
// category and a missing code give the same nullopt.
std::optional<SurveyCount::CodeRow> SurveyCount::FindCode(const std::string& category,
                                                          const std::string& code) const {
  const auto cat = codes_.find(category);
  if (cat == codes_.end()) return std::nullopt;
  const auto row = cat->second.find(code);
  if (row == cat->second.end()) return std::nullopt;
  return row->second;
}

std::string SurveyCount::OccupationGroup() {
  const std::string code = Text("OCCUPATION_CODE");
  const std::string who = code + " Employee# " + Text("EMP_NO");
  const std::optional<CodeRow> row = FindCode("OCU", code);
  if (!row) {
    Log("Unable to locate Occupation Code : " + who);
    return {};
  }
  // Only the three group columns are groups; anything else typed there is no mapping.
  if (!IsGroupColumn(row->apy_msg)) {
    Log("Unable to locate Occupation Classification Code : " + who);
    return {};
  }
  return row->apy_msg;
}

void SurveyCount::CountSurveyPart(std::string_view part) {
  const SurveyDates& d = run_.Dates;
  // Runs for every part, also those that make no use of the group, so an unmapped occupation is
  // logged whichever part is asked for. The group is then empty, and each branch copes with that
  // itself.
  const std::string group = OccupationGroup();
  const std::optional<sys::Date> hired = DateOf("HIRED_DATE");
  const std::optional<sys::Date> term = TerminationDate();
  if (part == "PART1_a") {
    // Someone who leaves on the reference date itself still counts as employed on it.
    if (hired && *hired <= d.Reference && (!term || *term >= d.Reference)) CountResidency(part, group, true);
  } else if (part == "PART1_b") {
    // Looks at the hire date alone, so someone hired and gone again within the period counts here
    // and in PART1_c.
    if (hired && *hired >= d.PeriodStart && *hired <= d.PeriodEnd) CountResidency(part, group, true);
  } else if (part.starts_with("PART1_c")) {
    if (term && *term >= d.PeriodStart && *term <= d.PeriodEnd) {
      const bool apart = CountsCitizensApart(part);
      CountResidency(part, group, apart);
      const std::string code = Text("REASON_TERMINATE_CODE");
      const std::optional<CodeRow> reason = FindCode("TER", code);
      if (reason && reason->apy_msg.empty())
        Log("Unable to locate Resignation Classification Code : " + code);
      if (!reason) {
        Log(part == "PART1_c" ? "Unable to locate Resignation Code : " + code + " Employee# " + Text("EMP_NO")
                              : "Unable to locate Resignation Code : " + code);
      }
      // With an unknown code or an empty mapping the leaver is still counted, under an empty
      // reason key, as long as his occupation has a group.
      CountLeaverReason(part, group, reason ? reason->apy_msg : std::string(), apart);
    }
  } else if (part == "PART1_d") {
    CountOccupationGroup(part, group);
    const std::string status = EmploymentStatusColumn();
    // This pass also fills PART2_a to PART2_d, whose columns stand for the employment status and
    // not the occupation group. Any other status value adds nothing to them.
    if (status == "COL_VAL1" || status == "COL_VAL2") {
      // Turns days a week into hours at 8 a day: 5.5 days add 44.00 to PART2_b.
      const double hours = frame::RoundDec(employees_->FieldByName("DAY_WORK_PERWEEK").AsFloat() * 8, 2);
      AddPartAmount("PART2_b", status, sys::Currency::FromDouble(hours));
      if (!term || *term >= d.Reference) AddPartAmount("PART2_a", status, sys::Currency::FromUnits(1));
      const std::string emp_no = Text("EMP_NO");
      const std::optional<double> ot = SumFor(*ot_amounts_, emp_no, "OTAMT");
      // Overtime hours are taken only from employees with overtime pay above zero; hours without
      // pay add neither a head nor hours.
      if (ot && *ot > 0) {
        AddPartAmount("PART2_c", status, sys::Currency::FromUnits(1));
        if (const std::optional<double> hrs = SumFor(*ot_hours_, emp_no, "OTHRS"))
          AddPartAmount("PART2_d", status, sys::Currency::FromDouble(*hrs));
      }
    }
  } else if (part == "PART4_1") {
    const std::string pay_group = Text("PAY_GROUP");
    if (const std::optional<CodeRow> pattern = FindCode("GR#", pay_group)) {
      CountPatternSection(part, group, pattern->apy_msg);
    } else {
      Log("Unable to locate pay group Code : " + pay_group);
    }
  } else if (part == "PART4_2") {
    // Employees with status COL_VAL2 are left out of the annual leave bands; any other status
    // value is counted.
    if (EmploymentStatusColumn() != "COL_VAL2") {
      const std::string band = LeaveBand(AnnualLeaveEntitlement());
      if (!band.empty()) CountPatternSection(part, group, band);
    }
  } else if (part == "PART4_4") {
    const std::string emp_no = Text("EMP_NO");
    const struct {
      const char* code;
      const char* count_part;
      const char* days_part;
    } kinds[] = {{"SICK", "PART4_a1", "PART4_a2"}, {"HOSP", "PART4_b1", "PART4_b2"}};
    for (const auto& k : kinds) {
      // One head and the days go to separate parts: 3.5 approved sick days add 1 to PART4_a1 and
      // 3.5 to PART4_a2 in the occupation's column.
      if (const std::optional<double> days = SumFor(*leave_sums_, emp_no, "DAY", k.code)) {
        AddPartAmount(k.count_part, group, sys::Currency::FromUnits(1));
        AddPartAmount(k.days_part, group, sys::Currency::FromDouble(*days));
      }
    }
  } else if (part == "PART1_g") {
    const std::optional<CodeRow> row = FindCode("OCU", Text("OCCUPATION_CODE"));
    // The age rows take their column from N1CLAIM of the occupation code, whereas the other parts
    // use its APY_MSG.
    if (row && !row->n1claim.empty()) {
      CountAgeBand(row->n1claim);
    } else {
      Log("Unable to locate Occupation Age Code : " + Text("OCCUPATION_CODE") + " Employee# " +
          Text("EMP_NO"));
    }
  }
}

void SurveyCount::CountIntoGroup(const std::vector<std::string>& key, const std::string& group) {
  // Only CountResidency passes an empty group this far; the other callers log it and return first.
  if (group.empty()) {
    frame::AddToWorkMatrixCell(*matrix_, key, "COL_VAL4", {});
    return;
  }
  frame::AddToWorkMatrixCell(*matrix_, key, group, sys::Currency::FromUnits(1));
  frame::AddToWorkMatrixCell(*matrix_, key, "COL_VAL4", sys::Currency::FromUnits(1));
}

void SurveyCount::CountResidency(std::string_view part, const std::string& group, bool citizens_apart) {
  const std::string letter = ResidencyLetter(Text("FUND_LEVY"), DateOf("PR_APPROVE_DATE"),
                                             run_.Dates.Reference, ResidencyUse::kPart, citizens_apart);
  CountIntoGroup({run_.UserId, std::string(part), letter}, group);
  // Every employee goes into his letter's row and again into T, which makes T the total of the
  // letter rows.
  CountIntoGroup({run_.UserId, std::string(part), "T"}, group);
}

void SurveyCount::CountLeaverReason(std::string_view part, const std::string& group,
                                    const std::string& reason, bool citizens_apart) {
  if (group.empty()) {
    Log("Undefined mapping code. Section : " + reason + " Part " + std::string(part));
    return;
  }
  const std::string letter = ResidencyLetter(Text("FUND_LEVY"), DateOf("PR_APPROVE_DATE"),
                                             run_.Dates.Reference, ResidencyUse::kReason, citizens_apart);
  CountIntoGroup({run_.UserId, std::string(part), reason, letter}, group);
}

void SurveyCount::CountOccupationGroup(std::string_view part, const std::string& group) {
  if (group.empty()) {
    Log("Undefined mapping code. occuption Section  Part " + std::string(part));
    return;
  }
  CountIntoGroup({run_.UserId, std::string(part)}, group);
}

void SurveyCount::CountPatternSection(std::string_view part, const std::string& group,
                                      const std::string& section) {
  if (group.empty()) {
    Log("Undefined mapping code. Section : " + section + " Part " + std::string(part));
    return;
  }
  CountIntoGroup({run_.UserId, std::string(part), section, ""}, group);
}

// Unlike CountIntoGroup, this leaves COL_VAL4 alone and keys the row by user and part only. The
// status calls pass just COL_VAL1 or COL_VAL2, so the message below comes up only for PART4_4 with
// an unmapped occupation.
void SurveyCount::AddPartAmount(const std::string& part, const std::string& column, sys::Currency amount) {
  if (!IsGroupColumn(column)) {
    Log("Unable to locate Occupation Code : " + Text("OCCUPATION_CODE") + " Employee# " + Text("EMP_NO"));
    return;
  }
  frame::AddToWorkMatrixCell(*matrix_, {run_.UserId, part}, column, amount);
}

void SurveyCount::CountAgeBand(const std::string& level) {
  // With citizens not counted apart, the age letters are only L and F, and a PR is L whatever his
  // approval date.
  const std::string letter = ResidencyLetter(Text("FUND_LEVY"), DateOf("PR_APPROVE_DATE"),
                                             run_.Dates.Reference, ResidencyUse::kAge, false);
  const bool local = letter == "L";
  const std::string band = local ? AgeBand(employees_->FieldByName("AGE").AsFloat()) : "F";
  // A staff level that is none of the group columns adds nothing; the rows are still made.
  const bool column = IsGroupColumn(level);
  const auto count = [&](const std::string& dept, const std::string& cat) {
    frame::AddToWorkMatrixCell(*matrix_, {run_.UserId, dept, cat}, column ? level : "COL_VAL1",
                               column ? sys::Currency::FromUnits(1) : sys::Currency());
  };
  // A local aged 45 with level COL_VAL2 adds 1 to that column in rows L55/L, L/L and T/T; a
  // foreigner adds to F/F and T/T only, and his age is not read.
  count(band, letter);
  if (local) count("L", "L");
  count("T", "T");
}

// No EMPLOYMT row, no TEN code or an empty mapping all default to COL_VAL1. Otherwise the mapping
// is returned unchecked against the group columns, so callers compare it with the values they
// accept.
std::string SurveyCount::EmploymentStatusColumn() {
  if (!employment_->FindKey({Text("EMP_NO")})) return "COL_VAL1";
  const std::optional<CodeRow> row =
      FindCode("TEN", frame::AllTrim(employment_->FieldByName("TENURE_SERV").AsString()));
  if (!row || row->apy_msg.empty()) return "COL_VAL1";
  return row->apy_msg;
}

double SurveyCount::AnnualLeaveEntitlement() {
  leave_year_->First();
  if (leave_year_->Eof()) return 0;
  const std::optional<sys::Date> end = leave_year_->FieldByName("END_DATE").AsDate();
  const std::optional<sys::Date> hired = DateOf("HIRED_DATE");
  if (!end || !hired) return 0;
  // Completed years at the end of the leave year, not at the survey dates: hired 1 January 2021
  // with an end of 31 December 2023 is 1094 days, 2.9952 years, so 2.
  const double years = std::trunc(frame::RoundDec(static_cast<double>(*end - *hired) / 365.25, 4));
  const std::string category = frame::AllTrim(leave_year_->FieldByName("CATEGORY").AsString());
  const char* key_field = category == "L"   ? "LEAVE_SCHEME"
                          : category == "C" ? "CATEGORY_CODE"
                                            : "JOB_GRADE_CODE";
  const auto rows = allocate_.find(Text(key_field));
  if (rows == allocate_.end()) return 0;
  double entitlement = 0;
  for (const AllocateRow& r : rows->second) {
    // Rows of other leave codes belong to other leave; rows without a leave code are annual leave.
    if (!r.leave_code.empty() && r.leave_code != "ANNU") continue;
    // A closed range that fits, both ends included, wins at once. A row with TO 0 has no upper
    // limit and is only remembered, so a later row can replace it: with 0 to 2 giving 7 and 3 to 0
    // giving 10, five years yield 10.
    if (r.from <= years && years <= r.to) return r.entitlement;
    if (r.from <= years && r.to == 0) entitlement = r.entitlement;
  }
  return entitlement;
}

// Moves the query's cursor to the row found. nullopt means no row at all, which callers treat
// differently from a sum of 0; only the lookup with a leave code ignores case.
std::optional<double> SurveyCount::SumFor(db::Query& query, const std::string& emp_no, const char* field,
                                          const char* leave_code) {
  const bool found = leave_code == nullptr
                         ? query.Locate("EMPCODE", {emp_no})
                         : query.Locate("EMPCODE;LEAVE_CODE", {emp_no, leave_code}, kNoCase);
  if (!found) return std::nullopt;
  return query.FieldByName(field).AsFloat();
}

}  // namespace utilities
