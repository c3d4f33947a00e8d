// EntryModel: the batch entry's values, rights, columns, rules and bulk commands.
#include "batchentry/entry_model.h"

#include <cctype>

#include "frame/dates.h"
#include "frame/numbers.h"
#include "frame/progress.h"
#include "frame/secrets.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "platform/ui/messages.h"

namespace batchentry {

namespace {

// Highest overtime type that gets a grid column. New rows and the delete rule still handle OT1 to
// OT10.
constexpr int kOtTypes = 8;
constexpr int kShiftTypes = 10;
constexpr const char* kAmountMask = "-?\\d{0,7}(\\.\\d{0,2})?";
constexpr const char* kUnitMask = "-?\\d{0,5}(\\.\\d{0,2})?";

// A null or blank letter becomes ' ', which Granted accepts. The cast to unsigned char is needed
// because toupper is undefined for negative char values.
char RightLetter(const db::Value& value) {
  const std::string text = frame::AllTrim(value.AsString());
  return text.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

// Two properties are derived rather than passed: the allowance editor turns on upper case, and the
// field name decides the highlight.
GridColumn Col(std::string field, int width, std::string title, bool read_only = false,
               GridColumn::Editor editor = GridColumn::Editor::kPlain, std::string pattern = {}) {
  GridColumn c;
  c.field = std::move(field);
  c.width = width;
  c.title = std::move(title);
  c.read_only = read_only;
  c.editor = editor;
  c.pattern = std::move(pattern);
  c.upper_case = c.editor == GridColumn::Editor::kAllowance;
  c.highlighted = IsHighlightedField(c.field);
  return c;
}

bool Granted(char right) { return right != 'F'; }

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Null counts as zero, so a field that was never filled does not block a delete or a post.
bool IsZero(const db::Value& value) { return value.IsNull() || value.AsFloat() == 0.0; }

}  // namespace

Rights ReadRights(db::Connection& connection, std::string_view user_id) {
  if (frame::IsPrivilegedUser(user_id)) return {'T', 'T', 'T'};
  db::Query pass(connection);
  pass.SetSql("SELECT ENABLED_OT, ENABLED_SHIFT, ENABLED_ALLOW FROM PASS WHERE ID = :ID");
  pass.SetParam("ID", std::string(user_id));
  pass.Open();
  if (pass.IsEmpty()) return {};
  return {RightLetter(pass.FieldByName("ENABLED_OT")), RightLetter(pass.FieldByName("ENABLED_SHIFT")),
          RightLetter(pass.FieldByName("ENABLED_ALLOW"))};
}

bool TabEditable(const Rights& rights, Tab tab) {
  switch (tab) {
    case Tab::kOt:
      return Granted(rights.ot);
    case Tab::kShift:
      return Granted(rights.shift);
    case Tab::kAllowance:
      return Granted(rights.allowance);
    case Tab::kSelectCycle:
      return true;
  }
  return true;
}

bool CommandAllowed(const Rights& rights, Command command) {
  switch (command) {
    case Command::kCreateOtEntry:
    case Command::kDeleteOtEntry:
    case Command::kImport:
    case Command::kUpdateCostCentre:
      return Granted(rights.ot);
    case Command::kAppendAllowances:
      return Granted(rights.allowance);
    case Command::kExport:
    case Command::kPreview:
      return true;
  }
  return true;
}

std::string CommandCaption(Command command) {
  switch (command) {
    case Command::kCreateOtEntry:
      return "&Create OT Entry";
    case Command::kDeleteOtEntry:
      return "&Delete OT Entry";
    case Command::kAppendAllowances:
      return "&Append Allw";
    case Command::kImport:
      return "Import";
    case Command::kUpdateCostCentre:
      return "Update Cost Centre";
    case Command::kExport:
      return "Export";
    case Command::kPreview:
      return "Preview";
  }
  return {};
}

// The field is upper-cased before the comparison, so names in the list must be in upper case to
// match.
bool IsHighlightedField(std::string_view field) {
  return frame::IsOneOf(Upper(std::string(field)), {"CALC_NAME", "TOTAL_UNIT_AMT", "EMP_NAME", "DESC"});
}

// Splits the period by division: 201109 gives year 2011 and month 9. With today at 15 September
// 2011 that day is returned; with today in October 2011 the result is 30 September 2011. A period
// such as 201113 fails the month test and gives today.
sys::Date EntryDate(int period, sys::Date today) {
  const int year = period / 100;
  const int month = period % 100;
  if (year < 1 || month < 1 || month > 12) return today;
  if (today.Year() == year && today.Month() == month) return today;
  return frame::LastDayOfMonth(sys::Date::FromYmd(year, month, 1));
}

EntryModel::EntryModel(db::Connection& connection, frame::TCallerParams params)
    : CallerParams(std::move(params)), connection_(connection) {}

EntryModel::~EntryModel() = default;

// The order matters: the run's values come first because the range key, the year queries and the
// rights lookup read them, and both entry tables must be open before ApplyRange. The other methods
// that use the datasets need this call to have run.
void EntryModel::Open() {
  UserId = CallerParams.UserId;
  PeriodText = std::to_string(CallerParams.Period);
  YearText = PeriodText.substr(0, 4);
  // Selector 1 means mid month; any other value falls to end month.
  CycleCode = CallerParams.CycleSelector == 1 ? 'M' : 'E';
  OpenEmployeeList();

  employee_ = std::make_unique<db::Table>(connection_, "EMPLOYEE");
  employee_->SetIndexFields("EMP_NO");
  employee_->Open();

  // Which optional columns the entry table stores decides between a stored and a calculated field.
  {
    // A separate table is probed because the answer is needed before ot_ gets its calculated
    // fields and is opened.
    db::Table probe(connection_, "OTSHIFTREST");
    probe.Open();
    stored_cost_centre_ = probe.HasField("COST_CENTRE");
    stored_normal_ = probe.HasField("NORMAL");
  }
  ot_ = std::make_unique<db::Table>(connection_, "OTSHIFTREST");
  ot_->AddCalcField("CALC_NAME", db::ColumnKind::kText);
  if (!stored_cost_centre_) ot_->AddCalcField("COST_CENTRE", db::ColumnKind::kText);
  if (!stored_normal_) ot_->AddCalcField("NORMAL", db::ColumnKind::kMoney);
  // CALC_NAME mirrors the stored EMP_NAME and feeds the read-only "Name" column of the shift grid.
  ot_->SetOnCalcFields([](db::Dataset& ds) { ds.SetField("CALC_NAME", ds.FieldByName("EMP_NAME")); });
  ot_->SetOnNewRecord([this](db::Dataset& ds) { OtDefaults(ds); });
  // The first three fields carry the range set by ApplyRange; the fourth lets CreateOtEntries look
  // up an employee within it. A change of this order breaks both.
  ot_->SetIndexFields("USERID;PERIOD;CYCLE;EMP_NO;DATE");
  ot_->Open();

  year_allowances_ = std::make_unique<db::Query>(connection_);
  year_allowances_->SetSql(
      "SELECT ALLOW_CODE, \"DESC\", RATE FROM ALLOWNCE WHERE \"YEAR\" = :YEAR ORDER BY ALLOW_CODE");
  year_allowances_->SetParam("YEAR", YearText);
  year_allowances_->Open();
  // A second cursor over the same rows. The DESC calculation moves it with Locate, so
  // year_allowances_ stays on the row FindAllowance found while its RATE is being read.
  allowance_desc_ = std::make_unique<db::Query>(connection_);
  allowance_desc_->SetSql(year_allowances_->Sql());
  allowance_desc_->SetParam("YEAR", YearText);
  allowance_desc_->Open();

  allow_ = std::make_unique<db::Table>(connection_, "ALLOW_TRX");
  allow_->AddCalcField("DESC", db::ColumnKind::kText);
  allow_->SetOnCalcFields([this](db::Dataset& ds) {
    const std::string code = frame::AllTrim(ds.FieldByName("ALLW_CODE").AsString());
    // A blank code, or one the year does not have, leaves DESC unset instead of raising an error.
    if (!code.empty() && allowance_desc_->Locate("ALLOW_CODE", {code}))
      ds.SetField("DESC", allowance_desc_->FieldByName("DESC"));
  });
  allow_->SetOnNewRecord([this](db::Dataset& ds) { AllowanceDefaults(ds); });
  // Same leading fields as the overtime index, so one range key serves both tables;
  // AppendAllowances looks up with all five fields.
  allow_->SetIndexFields("USERID;PERIOD;CYCLE;EMP_NO;ALLW_CODE");
  allow_->Open();
  ApplyRange();

  cost_centres_ = std::make_unique<db::Query>(connection_);
  cost_centres_->SetSql("SELECT CODE, \"DESC\" FROM CODE WHERE CATEGORY = 'CST' ORDER BY CODE");
  cost_centres_->Open();

  const Rights rights = ReadRights(connection_, UserId);
  OTRight = rights.ot;
  ShiftRight = rights.shift;
  AllowanceRight = rights.allowance;
}

// Builds the list that CreateOtEntries walks. A blank filter lists the whole EMPLOYEE table;
// otherwise the filter text continues the statement begun by BuildEmployeeQuery, so it has to be
// added before the order clause.
void EntryModel::OpenEmployeeList() {
  employee_list_ = std::make_unique<db::Query>(connection_);
  if (frame::AllTrim(CallerParams.EmpFilterSQL).empty()) {
    employee_list_->Add("SELECT EMP_NAME,EMP_NO,PAY_GROUP,HIRED_DATE,COST_CENTRE_CODE,");
    employee_list_->Add("TERMINATION_DATE,LAST_PAYMENT_DATE,PAY_TYPE");
    employee_list_->Add(" FROM EMPLOYEE");
    employee_list_->Add("ORDER BY EMP_NAME");
  } else {
    frame::BuildEmployeeQuery(*employee_list_, UserId);
    employee_list_->Add(CallerParams.EmpFilterSQL);  // SQL by contract
    employee_list_->Add("order by EMP_NAME");
  }
  employee_list_->Open();
}

std::string EntryModel::Caption() const {
  return "BATCH ENTRY FOR PERIOD " + PeriodText + (CycleCode == 'M' ? " MID MONTH" : " END MONTH");
}

// The same key serves as lower and upper bound, which limits both tables to one user, period and
// pay run. The values must be in the order of the index fields.
void EntryModel::ApplyRange() {
  const std::vector<db::Value> key{UserId, PeriodText, std::string(1, CycleCode)};
  ot_->SetRange(key, key);
  allow_->SetRange(key, key);
}

// Needs the tables opened by Open. Both cursors go to the first row of the new range, since the
// old rows belong to the other pay run.
void EntryModel::SetCycle(char cycle) {
  CycleCode = cycle;
  ApplyRange();
  ot_->First();
  allow_->First();
}

// The year's types in index order, numbered over all rows: type i of positive rate adds the column
// prefix + i titled with its description; types past the last column add nothing.
void EntryModel::AddTypeColumns(std::vector<GridColumn>& columns, std::string_view sql,
                                std::string_view prefix, int last) {
  db::Query types(connection_);
  types.SetSql(sql);
  types.SetParam("YEAR", YearText);
  types.Open();
  for (int i = 1; !types.Eof() && i <= last; ++i, types.Next()) {
    // Fields are read by position, so the SELECT must return the description first and the rate
    // second. The number advances for skipped rows too: rates 1.5, 0 and 2 give OT1 and OT3, which
    // keeps each title over its own field.
    if (types.Field(1).AsFloat() > 0)
      columns.push_back(
          Col(std::string(prefix) + std::to_string(i), 8, frame::RTrim(types.Field(0).AsString())));
  }
}

// The grid's shape depends on the data: cost centre columns appear when the table stores that
// field, and overtime columns follow the year's types. Open must have run, as it sets both the
// flag and the year.
std::vector<GridColumn> EntryModel::OtColumns() {
  using E = GridColumn::Editor;
  std::vector<GridColumn> columns{Col("EMP_NO", 12, "EMP_NO", false, E::kEmployee),
                                  Col("EMP_NAME", 31, "EMP_NAME", true), Col("DATE", 10, "DATE")};
  if (stored_cost_centre_) {
    columns.push_back(Col("COST_CENTRE", 8, "Cost Centre", false, E::kCostCentre));
    columns.push_back(Col("NORMAL", 8, "Normal~Days/Hours"));
  }
  // The sort order decides which OT number a type gets, so changing it would put titles over the
  // wrong fields.
  AddTypeColumns(columns,
                 "SELECT OT_DESC, OT_RATE FROM PPARA_OT WHERE \"YEAR\" = :YEAR ORDER BY OTTYPE, OT_DESC",
                 "OT", kOtTypes);
  for (const auto& [field, title] : {std::pair{"P_REST_DAY_1", "1X PH(C)"},
                                     {"P_REST_DAY_1L", "1X PH(L)"},
                                     {"REST_DAY_2", "2X RD(C)"},
                                     {"REST_DAY_2L", "2X RD(L)"}})
    columns.push_back(Col(field, 8, title));
  return columns;
}

std::vector<GridColumn> EntryModel::ShiftColumns() {
  using E = GridColumn::Editor;
  std::vector<GridColumn> columns{Col("EMP_NO", 10, "Emp No#", false, E::kEmployee), Col("DATE", 10, "Date"),
                                  Col("CALC_NAME", 20, "Name", true)};
  db::Query para(connection_);
  para.SetSql("SELECT LINK_LEAVE FROM PAYPARA1");
  para.Open();
  // Only an exact "T" hides the six no-pay leave and absence columns; an empty PAYPARA1 or another
  // letter shows them.
  const bool linked = !para.IsEmpty() && frame::AllTrim(para.FieldByName("LINK_LEAVE").AsString()) == "T";
  if (!linked) {
    for (const auto& [field, title] : {std::pair{"NPL_DAY_C", "NPLDAY-C"},
                                       {"NPL_DAY_L", "NPLDAY-L"},
                                       {"ABS_C", "ABSENT-C"},
                                       {"ABS_L", "ABSENT-L"},
                                       {"NPL_HR_C", "NPL-HR-C"},
                                       {"NPL_HR_L", "NPL-HR-L"}})
      columns.push_back(Col(field, 8, title));
  }
  AddTypeColumns(
      columns,
      "SELECT SHIFT_DESC, RATE FROM PPARA_SF WHERE \"YEAR\" = :YEAR ORDER BY SHIFT_STATUS, SHIFT_DESC",
      "SHIFT", kShiftTypes);
  return columns;
}

// "Unit~Amount" is read-only because RateRule computes it from DAY and RATE. AMOUNT is the
// alternative way to enter a value, and the field rules clear one side when the other is typed.
std::vector<GridColumn> EntryModel::AllowanceColumns() const {
  using E = GridColumn::Editor;
  std::vector<GridColumn> columns{Col("EMP_NO", 13, "Employee#", false, E::kEmployee),
                                  Col("EMP_NAME", 34, "Employee Name", true),
                                  Col("ALLW_CODE", 11, "Allowance#", false, E::kAllowance),
                                  Col("DESC", 36, "Description", true),
                                  Col("DAY", 6, "Unit", false, E::kPlain, kUnitMask),
                                  Col("RATE", 6, "Rate", false, E::kPlain, kUnitMask),
                                  Col("TOTAL_UNIT_AMT", 8, "Unit~Amount", true),
                                  Col("AMOUNT", 11, "Variable ~Amount", false, E::kPlain, kAmountMask)};
  return columns;
}

// Runs when a record is added. The user, period and pay run put the new row inside the current
// range; the zeros spare later reads from meeting nulls.
void EntryModel::OtDefaults(db::Dataset& ds) {
  ds.SetField("USERID", UserId);
  ds.SetField("PERIOD", PeriodText);
  ds.SetField("CYCLE", std::string(1, CycleCode));
  ds.SetField("DATE", NewRowDate());
  for (int i = 1; i <= 10; ++i) {
    ds.SetField("OT" + std::to_string(i), 0);
    ds.SetField("SHIFT" + std::to_string(i), 0);
  }
  for (const char* field : {"NPL_DAY_C", "NPL_DAY_L", "NPL_HR_L", "NPL_HR_C", "ABS_C", "ABS_L", "REST0.5",
                            "REST1", "REST2", "P_REST_DAY_1L", "REST_DAY_2L", "P_REST_DAY_1", "REST_DAY_2"})
    ds.SetField(field, 0);
  // Skipped when NORMAL is merely a calculated field, which holds no stored value to default.
  if (stored_normal_) ds.SetField("NORMAL", 0);
}

// TOTAL_UNIT_AMT gets no default here; RateRule fills it later, and until then IsZero treats a
// null as zero.
void EntryModel::AllowanceDefaults(db::Dataset& ds) {
  ds.SetField("USERID", UserId);
  ds.SetField("PERIOD", PeriodText);
  ds.SetField("CYCLE", std::string(1, CycleCode));
  for (const char* field : {"DAY", "AMOUNT", "RATE"}) ds.SetField(field, sys::Currency());
}

// The current row's employee must be remembered before Append moves off it. An empty table, or a
// row still being edited, leaves the earlier LastInsertEmpNo in place.
void EntryModel::NewOt() {
  if (ot_->state() == db::Dataset::State::kBrowse && !ot_->IsEmpty())
    LastInsertEmpNo = frame::AllTrim(ot_->FieldByName("EMP_NO").AsString());
  ot_->Append();
}

void EntryModel::NewAllowance() {
  if (allow_->state() == db::Dataset::State::kBrowse && !allow_->IsEmpty())
    LastInsertEmpNo = frame::AllTrim(allow_->FieldByName("EMP_NO").AsString());
  allow_->Append();
}

// A blank number just clears the name, so a half-entered row is tolerated until RequireEmployee
// refuses it at post. An unknown number raises before the name is touched, so the previous name
// remains.
void EntryModel::EmployeeRule(db::Dataset& ds) {
  const std::string emp_no = frame::AllTrim(ds.FieldByName("EMP_NO").AsString());
  if (emp_no.empty()) {
    ds.SetField("EMP_NAME", std::string());
    return;
  }
  if (!employee_->FindKey({emp_no})) throw Refusal(kInvalidEmployee + emp_no);
  ds.SetField("EMP_NAME", employee_->FieldByName("EMP_NAME"));
}

// A row in browse state must enter edit before it can take a value; an appended row is already in
// an editing state. The value is stored before its rule runs, so a refused value is still in the
// row when the error arrives.
void EntryModel::SetOtField(std::string_view field, const db::Value& value) {
  if (ot_->state() == db::Dataset::State::kBrowse) ot_->Edit();
  ot_->SetField(field, value);
  OtFieldChanged(field);
}

void EntryModel::OtFieldChanged(std::string_view field) {
  const std::string name = Upper(std::string(field));
  if (name == "EMP_NO") {
    EmployeeRule(*ot_);
  } else if (name == "DATE") {
    const db::Value date = ot_->FieldByName("DATE");
    // A cleared date has no day to compare, so no query is run.
    if (date.IsNull()) return;
    db::Query same(connection_);
    same.SetSql(
        "SELECT [DATE],PERIOD,CYCLE,OT1,OT2,OT3,OT4,OT5 FROM OTSHIFTREST WHERE EMP_NO=:EMP_NO AND "
        "DATE=:DATE ");
    same.SetParam("EMP_NO", frame::AllTrim(ot_->FieldByName("EMP_NO").AsString()));
    same.SetParam("DATE", date);
    same.Open();
    // The handler is optional and only informs: this rule raises no refusal, and a single matching
    // row does not trigger it.
    if (same.RecordCount() > 1 && OnDuplicates) OnDuplicates(same);
  }
}

// Unlike the field rule, an unknown number is passed over without an error. FindKey stands last in
// the test because it also positions employee_ on the row whose cost centre is read below.
void EntryModel::EmployeePicked() {
  const std::string emp_no = frame::AllTrim(ot_->FieldByName("EMP_NO").AsString());
  if (!stored_cost_centre_ || emp_no.empty() || !employee_->FindKey({emp_no})) return;
  if (ot_->state() == db::Dataset::State::kBrowse) ot_->Edit();
  ot_->SetField("COST_CENTRE", employee_->FieldByName("COST_CENTRE_CODE"));
}

// A row must name a known employee: the grid may hold a number its field rule refused.
void EntryModel::RequireEmployee(db::Dataset& ds) {
  // On success employee_ is left on the matching row, which BeforePostOt relies on for the name.
  const std::string emp_no = frame::AllTrim(ds.FieldByName("EMP_NO").AsString());
  if (emp_no.empty()) throw Refusal(kEmployeeRequired);
  if (!employee_->FindKey({emp_no})) throw Refusal(kInvalidEmployee + emp_no);
}

void EntryModel::BeforePostOt() {
  RequireEmployee(*ot_);
  // The name is taken afresh from the employee table, so it matches the number even if the field
  // rule did not run for this row.
  ot_->SetField("EMP_NAME", employee_->FieldByName("EMP_NAME"));
}

// Edit comes first because BeforePostOt writes a field. If it refuses, Post is not reached and the
// row stays in edit.
void EntryModel::PostOt() {
  if (ot_->state() == db::Dataset::State::kBrowse) ot_->Edit();
  BeforePostOt();
  ot_->Post();
}

// Overtime and shift share one record, so deleting from the shift tab would take the overtime
// along. There, a nonzero value in OT1 to OT10 refuses the delete; from the other tabs this check
// does not apply.
void EntryModel::BeforeDeleteOt(Tab active) {
  if (active != Tab::kShift) return;
  for (int i = 1; i <= 10; ++i)
    if (!IsZero(ot_->FieldByName("OT" + std::to_string(i)))) throw Refusal(kOtNotZero);
}

void EntryModel::DeleteOt(Tab active) {
  BeforeDeleteOt(active);
  ot_->Delete();
}

// A hit leaves year_allowances_ on the code's row, where the caller then reads RATE.
bool EntryModel::FindAllowance(std::string_view code) {
  return year_allowances_->Locate("ALLOW_CODE", {std::string(code)});
}

void EntryModel::SetAllowanceField(std::string_view field, const db::Value& value) {
  if (allow_->state() == db::Dataset::State::kBrowse) allow_->Edit();
  allow_->SetField(field, value);
  AllowanceFieldChanged(field);
}

// A row carries either units or a variable amount, so computing the unit total first clears
// AMOUNT. DAY 2.5 at RATE 10.50 gives 26.25, rounded to two decimals.
void EntryModel::RateRule() {
  allow_->SetField("AMOUNT", sys::Currency());
  const double total = frame::RoundDec(
      static_cast<long double>(allow_->FieldByName("RATE").AsFloat()) * allow_->FieldByName("DAY").AsFloat(),
      2);
  allow_->SetField("TOTAL_UNIT_AMT", sys::Currency::FromDouble(total));
}

// The rules write through allow_->SetField rather than SetAllowanceField; otherwise setting RATE
// or AMOUNT here would start further rules and wipe the value just entered.
void EntryModel::AllowanceFieldChanged(std::string_view field) {
  const std::string name = Upper(std::string(field));
  if (name == "EMP_NO") {
    EmployeeRule(*allow_);
  } else if (name == "ALLW_CODE") {
    const std::string code = Upper(frame::AllTrim(allow_->FieldByName("ALLW_CODE").AsString()));
    // The trimmed, upper-cased code is written back before the lookup, so a refused code remains
    // in the row in that form.
    allow_->SetField("ALLW_CODE", code);
    if (!FindAllowance(code)) throw Refusal(kInvalidAllowance);
    // The year's rate replaces whatever rate the row had, and RateRule then refreshes the total:
    // with DAY 3 and a rate of 10 it becomes 30.00.
    allow_->SetField("RATE", year_allowances_->FieldByName("RATE"));
    RateRule();
  } else if (name == "DAY" || name == "RATE") {
    RateRule();
  } else if (name == "AMOUNT") {
    // Saved first because RateRule sets AMOUNT to zero. Entering 150 ends with DAY, RATE and the
    // unit total at 0 and AMOUNT at 150.
    const db::Value amount = allow_->FieldByName("AMOUNT");
    allow_->SetField("DAY", sys::Currency());
    allow_->SetField("RATE", sys::Currency());
    RateRule();
    allow_->SetField("AMOUNT", amount);
  }
}

void EntryModel::BeforePostAllowance() {
  RequireEmployee(*allow_);
  const std::string code = frame::AllTrim(allow_->FieldByName("ALLW_CODE").AsString());
  // With units entered, codes starting with '&' or '%' keep DAY alone: amount and rate are
  // cleared, and RateRule brings the total to 0. This has to come before the check below, which
  // such a row then passes.
  if (!IsZero(allow_->FieldByName("DAY")) && !code.empty() && (code[0] == '&' || code[0] == '%')) {
    allow_->SetField("AMOUNT", sys::Currency());
    allow_->SetField("RATE", sys::Currency());
    RateRule();
  }
  // The field rules already keep the two apart; this catches a row whose values were stored
  // without running them.
  if (!IsZero(allow_->FieldByName("TOTAL_UNIT_AMT")) && !IsZero(allow_->FieldByName("AMOUNT")))
    throw Refusal(kEitherUnitOrAmount);
}

void EntryModel::PostAllowance() {
  if (allow_->state() == db::Dataset::State::kBrowse) allow_->Edit();
  BeforePostAllowance();
  allow_->Post();
}

void EntryModel::RequireRight(Command command) const {
  // The caption goes in as it stands, so the text reads "You are not allowed to use &Create OT
  // Entry".
  if (!CommandAllowed(CurrentRights(), command)) throw Refusal(kNotAllowed + CommandCaption(command));
}

// First day of the run's month. For September 2011, someone terminated on 31 August is left out of
// the bulk commands, while a termination on 1 September still counts.
sys::Date EntryModel::CutOff() const { return sys::Date::FromYmd(CallerParams.Year, CallerParams.Month, 1); }

sys::Date EntryModel::NewRowDate() const { return EntryDate(CallerParams.Period, sys::Date::Today()); }

// Adds one row for each listed employee who has none in this pay run yet. The right is checked
// before the question is asked, and the returned count covers posted rows, not skipped employees.
int EntryModel::CreateOtEntries() {
  RequireRight(Command::kCreateOtEntry);
  if (!ui::IsAffirmative(ui::Messages().Confirm(Caption(), kAskCreate, ui::Buttons::kYesNo))) return 0;
  const sys::Date cut_off = CutOff();
  const sys::Date day = NewRowDate();
  const std::string cycle(1, CycleCode);
  int created = 0;
  bool stopped = false;
  {
    // The enclosing block ends the progress scope before the closing message is shown.
    frame::ProgressScope progress(static_cast<int>(employee_list_->RecordCount()), kCreating);
    for (employee_list_->First(); !employee_list_->Eof(); employee_list_->Next()) {
      // A false result stops the run. Rows already posted are not undone here, and the message
      // adds that the list was not finished.
      if (!frame::StepProgress()) {
        stopped = true;
        break;
      }
      const std::string emp_no = frame::AllTrim(employee_list_->FieldByName("EMP_NO").AsString());
      // Besides skipping numbers the table does not have, this positions employee_ for the pay
      // type and termination checks that follow.
      if (!employee_->FindKey({emp_no})) continue;
      if (frame::AllTrim(employee_->FieldByName("PAY_TYPE").AsString()) == "SE") continue;
      const std::optional<sys::Date> terminated = employee_->FieldByName("TERMINATION_DATE").AsDate();
      // A date with serial 0 is treated as no termination date; without that test it would compare
      // as earlier than the cut-off and exclude the employee.
      if (terminated && terminated->Serial() != 0 && *terminated < cut_off) continue;
      // The key leaves out DATE, so a row on any day of this pay run is enough to skip the
      // employee. Running the command again therefore adds only missing employees.
      if (ot_->FindKey({UserId, PeriodText, cycle, emp_no})) continue;
      LastInsertEmpNo = emp_no;
      ot_->Append();
      SetOtField("EMP_NO", emp_no);
      // Set directly, not through SetOtField, so the duplicate check of the DATE rule does not run
      // for each employee. The day was fixed before the loop and stays the same even if the run
      // passes midnight.
      ot_->SetField("DATE", day);
      PostOt();
      ++created;
    }
  }
  ot_->First();
  ui::Messages().Inform(Caption(), std::to_string(created) + kCreatedRows + (stopped ? kCreateStopped : ""));
  return created;
}

// Works on the current range, so other users, periods and pay runs are untouched. From the shift
// tab, a row with overtime raises the refusal out of the loop and ends the run there.
void EntryModel::DeleteOtEntries(Tab active) {
  RequireRight(Command::kDeleteOtEntry);
  if (!ui::IsAffirmative(ui::Messages().Confirm(Caption(), kAskDelete, ui::Buttons::kYesNo))) return;
  frame::ProgressScope progress(static_cast<int>(ot_->RecordCount()), kDeleting);
  ot_->First();
  while (!ot_->IsEmpty() && frame::StepProgress()) DeleteOt(active);
}

// Adds the standing allowances that have no fixed amount, for employees linked to this user
// through EMPSERV. Unlike the other two bulk commands it asks no question first.
void EntryModel::AppendAllowances() {
  RequireRight(Command::kAppendAllowances);
  db::Query standing(connection_);
  standing.Add("SELECT EMP_ALW.EMP_NO,EMP_ALW.ALLOW_CODE");
  standing.Add("FROM EMP_ALW,EMPLOYEE,EMPSERV");
  standing.Add("WHERE EMP_ALW.EMP_NO=EMPLOYEE.EMP_NO");
  standing.Add("AND EMPLOYEE.EMP_NO=EMPSERV.EMP_NO AND EMPSERV.USERID=:USERID");
  standing.Add("AND (EMP_ALW.AMT=0  OR EMP_ALW.AMT IS NULL)");
  standing.Add("AND ((EMPLOYEE.TERMINATION_DATE IS NULL)");
  standing.Add("OR (EMPLOYEE.TERMINATION_DATE>=:STDATE))");
  // Both filters extend the WHERE clause, so they must be added after the conditions and before
  // GROUP BY. The grouping reduces repeated pairs of employee and code to one.
  standing.Add(CallerParams.EmpFilterSQL2);  // SQL by contract
  standing.Add(CallerParams.EmpFilterSQL);
  standing.Add("GROUP BY EMP_ALW.EMP_NO,EMP_ALW.ALLOW_CODE");
  standing.SetParam("USERID", UserId);
  standing.SetParam("STDATE", CutOff());
  standing.Open();
  const std::string cycle(1, CycleCode);
  for (; !standing.Eof(); standing.Next()) {
    const std::string emp_no = frame::AllTrim(standing.FieldByName("EMP_NO").AsString());
    const std::string code = frame::AllTrim(standing.FieldByName("ALLOW_CODE").AsString());
    // An existing row for this employee and code is left as it is, so repeating the command does
    // not overwrite typed units or amounts.
    if (allow_->FindKey({UserId, PeriodText, cycle, emp_no, code})) continue;
    NewAllowance();
    SetAllowanceField("EMP_NO", emp_no);
    // The code's rule fills in RATE; DAY is still 0 from the defaults, so the unit total starts at
    // 0. A code the year does not have raises a refusal, which ends the run.
    SetAllowanceField("ALLW_CODE", code);
    PostAllowance();
  }
  allow_->First();
}

}  // namespace batchentry
