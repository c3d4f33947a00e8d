// SQL, lookup and report helper routines.
#include "frame/sql.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "frame/data_module.h"
#include "frame/secrets.h"
#include "frame/strings.h"
#include "platform/report/model.h"
#include "platform/ui/messages.h"

namespace frame {

// Gathers the database helpers modules share: running statements, assembling SQL text, writing log
// rows and looking values up by key. The lookups position the caller's own dataset with FindKey
// and leave it where the search ended, so a caller that still needs its former row must go back to
// it. Query text is only assembled here; RunSQL is the routine that executes a statement. Table
// passwords come from the current secrets, and the shorter WriteErrorLog takes its user from the
// shared data module.
std::string TrimmedField(const db::Dataset& row, std::string_view field) {
  return AllTrim(row.FieldByName(field).AsString());
}
namespace {

// The columns of the standard employee query, in order; duplicates and aliases are part of the
// result the callers read by position and name.
constexpr const char* kEmployeeQuerySelect =
    "SELECT EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO, EMPLOYEE.COST_CENTRE_CODE, EMPLOYEE.IS_SEMI_MTH, "
    "EMPLOYEE.IS_CHG_FUND, EMPLOYEE.TERMINATION_DATE, EMPLOYEE.HIDE_WAGE, EMPLOYEE.PAY_TYPE, "
    "EMPLOYEE.PR_APPROVE_DATE, EMPLOYEE.PAY_GROUP, EMPLOYEE.HIRED_DATE, EMPLOYEE.FUND_LEVY, "
    "EMPLOYEE.TERMINATION_STATUS, EMPLOYEE.FWL_TO_PR_DATE, EMPLOYEE.DAY_WORK_PERWEEK, "
    "EMPLOYEE.HRS_WORK_PERYEAR, EMPLOYEE.SURNAME, EMPLOYEE.EMP_ALIAS, EMPLOYEE.DOB, EMPLOYEE.RACE_CODE, "
    "EMPLOYEE.RFUND_CODE1, EMPLOYEE.RFUND_CODE2, EMPLOYEE.DAYRATE_FMLR_CODE, EMPLOYEE.NPLRATE_FMLR_CODE, "
    "EMPLOYEE.REASON_TERMINATE_CODE, EMPLOYEE.BASE_WAGE, EMPLOYEE.MID_MTH_PERCENT, EMPLOYEE.MID_MTH_AMT, "
    "EMPLOYEE.INCREMENT, EMPLOYEE.TOT_WAGES, EMPLOYEE.BONUS_FACTOR, EMPLOYEE.SOCSO_CLASS, "
    "EMPLOYEE.SERVICE_POINT, EMPLOYEE.POINT_AMT, EMPLOYEE.EMP_PASS_ISSUE_DATE, EMPLOYEE.EMP_PASS_EXPIRY, "
    "EMPLOYEE.SVS_PERIOD, EMPLOYEE.EE_VOLNTRY_FUND, EMPLOYEE.ER_VOLNTRY_FUND, EMPLOYEE.TOTAL_SERVAMT, "
    "EMPLOYEE.LAST_PAYMENT_DATE, EMPLOYEE.SERVICE_CODE, EMPLOYEE.SVS_PERCENT, EMPLOYEE.SVS_PERIOD, "
    "EMPSERV.EMP_STATUS, EMPLOYEE.DEPARTMENT_CODE, EMPLOYEE.CATEGORY_CODE, EMPLOYEE.JOB_GRADE_CODE, "
    "EMPLOYEE.WIFE_WORK_STATUS, EMPLOYEE.DEPENDENT_CHILD, EMPLOYEE.SEX, EMPLOYEE.MARITAL_STATUS, "
    "EMPLOYEE.PAY_GROUP, EMPSERV.LEN_OF_SVS_MTH AS LEN_OF_SVS_MTH_1, EMPSERV.LEN_OF_SVS_YRS AS "
    "LEN_OF_SVS_YRS_1, "
    "EMPLOYEE.FWL1TOFWL2, EMPLOYEE.FWLCHGDATE";

// A date field as the original compared it: an empty date is day 0.
sys::Date DateOrZero(const db::Value& value) { return value.AsDate().value_or(sys::Date()); }

}  // namespace

// Throws SecretError when the password is not configured; there is no default to fall back on.
std::string GetTablePassword() { return CurrentSecrets().Require(secret::kTablePassword); }

// Failures derived from std::exception are shown to the user and reported as false, so callers
// must test the result rather than catch. Mode 0 opens a result set and mode 1 executes without
// one; another mode just sets the text and returns true.
bool RunSQL(db::Query& query, std::string_view sql, uint8_t mode) {
  try {
    query.Close();
    query.SetSql(sql);
    if (mode == 0) {
      query.Open();
    } else if (mode == 1) {
      query.ExecSQL();
    }
    return true;
  } catch (const std::exception& e) {
    ui::Messages().Error("Error", e.what());
    return false;
  }
}

void WriteErrorLog(db::Dataset& log, std::string_view msg) {
  if (DataModule1 == nullptr) throw std::logic_error("WriteErrorLog called without the shared data module");
  WriteErrorLog(log, msg, DataModule1->CallerParams.UserId);
}

void WriteErrorLog(db::Dataset& log, std::string_view msg, std::string_view user_id) {
  log.Append();
  log.SetField("USERID", user_id);
  log.SetField("MSG", msg);
  log.Post();
}

// The "T" text starts with "and", so it has to follow an existing WHERE condition. Custom text is
// returned as given, with no "and" added; other modes add no restriction.
std::string EmployeeFilter(std::string_view mode, std::string_view custom_text) {
  if (mode == "T") return "and Employee.\"hide_wage\" <> 'T'";
  if (mode == "Q") return std::string(custom_text);
  return {};
}

void BuildEmployeeQuery(db::Query& query, std::string_view user_id) {
  // Free tables carry their own passwords, and the join reads two of them, so both are supplied. A
  // dictionary connection needs no TABLE_PASSWORD setting here.
  if (!query.connection().IsDictionary()) {
    const std::string password = GetTablePassword();
    query.SetTablePassword("EMPLOYEE", password);
    query.SetTablePassword("EMPSERV", password);
  }
  query.Clear();
  query.Add(kEmployeeQuerySelect);
  query.Add("FROM EMPLOYEE JOIN EMPSERV ON EMPLOYEE.EMP_NO = EMPSERV.EMP_NO");
  // Restricts the join to the EMPSERV rows of one user. The query is left unopened for the caller,
  // who may add further conditions first.
  query.Add("WHERE EMPSERV.USERID = :USERID");
  query.SetParam("USERID", std::string(user_id));
}

sys::Currency LeaveTakenInMonth(db::Dataset& table, std::string_view year, std::string_view month,
                                std::string_view leave_code, std::string_view emp_code) {
  return MonthBalanceChange(table, year, month, leave_code, emp_code, "TXTAKE");
}

// Treats the column as a running total and returns the month's share of it: with 7.5 in the row
// for month "03" and 5 in the row before it, the result is 2.5. January is returned as it stands,
// and a month without a row gives zero. The table's active index must match the five-part key and
// keep an employee's months for a leave code next to one another.
sys::Currency MonthBalanceChange(db::Dataset& table, std::string_view year, std::string_view month,
                                 std::string_view leave_code, std::string_view emp_code,
                                 std::string_view column) {
  // Padding turns "3" into "03", the form the key uses and the January test below compares with.
  const std::string month2 = PadL(month, 2, '0');
  if (!table.FindKey({year, emp_code, leave_code, year, month2})) return sys::Currency();
  sys::Currency change = table.FieldByName(column).AsCurrency();
  if (month2 != "01") {
    // Copied before Prior moves the cursor, since the fields then read from the preceding row.
    // Without the comparison, another employee's or leave code's total could be subtracted.
    const std::string found_code = table.FieldByName("LEAVE_CODE").AsString();
    const std::string found_emp = table.FieldByName("empcode").AsString();
    table.Prior();
    // On the first row there is no previous month: nothing to subtract (the row itself must not be).
    if (!table.Bof() && table.FieldByName("LEAVE_CODE").AsString() == found_code &&
        table.FieldByName("empcode").AsString() == found_emp) {
      change -= table.FieldByName(column).AsCurrency();
    }
  }
  return change;
}

// Compares the employee's dates with the pay group's first and last periods, keyed like "202301"
// and "202312" for 2023. A closed table or a missing period row excludes nobody.
bool EmployeeActiveInYear(db::Dataset& period_table, const db::Dataset& employee, int year) {
  if (!period_table.Active()) return true;
  const std::string group = employee.FieldByName("pay_group").AsString();
  const std::string year_text = std::to_string(year);
  bool active = true;
  if (period_table.FindKey({group, year_text + "01"})) {
    const sys::Date last_paid = DateOrZero(employee.FieldByName("last_payment_date"));
    // No last payment date means no end of employment to test. Otherwise a last payment on 31
    // December 2022 fails against a January period starting on 1 January 2023.
    if (last_paid != sys::Date()) active = last_paid >= DateOrZero(period_table.FieldByName("start_date"));
  }
  if (period_table.FindKey({group, year_text + "12"})) {
    // Someone hired after the December period ends is not active in that year; a hire on its last
    // day still counts.
    active = active && DateOrZero(period_table.FieldByName("end_date")) >=
                           DateOrZero(employee.FieldByName("hired_date"));
  }
  return active;
}

// "NA" leaves a field out. With prefixes "E.", fields "A", "B", "NA" and tail "C" the result is
// "ORDER BY E.A,E.B,C". The comma after the second field is already written by then, so a caller
// passing "NA" as the third must supply a tail.
std::string BuildOrderByClause(std::string_view prefix1, std::string_view prefix2, std::string_view prefix3,
                               std::string_view field1, std::string_view field2, std::string_view field3,
                               std::string_view tail) {
  std::string sql = "ORDER BY ";
  if (field1 != "NA") (sql += prefix1) += std::string(field1) + ",";
  if (field2 != "NA") (sql += prefix2) += std::string(field2) + ",";
  if (field3 != "NA") {
    (sql += prefix3) += field3;
    if (!tail.empty()) sql += ",";
  }
  return sql += tail;
}

std::string CodeCategoryOfField(std::string_view field_name) {
  if (field_name == "DEPARTMENT_CODE") return "DEP";
  if (field_name == "COST_CENTRE_CODE") return "CST";
  if (field_name == "COMPANY_CODE") return "COM";
  if (field_name == "SECTION_CODE") return "SEC";
  if (field_name == "CATEGORY_CODE") return "CAT";
  return {};
}

std::string CodeDescription(db::Dataset& code_query, std::string_view data_field, std::string_view code) {
  // The occupation category is known only here; CodeCategoryOfField returns an empty string for
  // that field.
  const std::string category = data_field == "OCCUPATION_CODE" ? "OCU" : CodeCategoryOfField(data_field);
  if (code_query.FindKey({category, code})) return code_query.FieldByName("DESC").AsString();
  // A code without an entry stands for itself, so the reader still sees which code was meant.
  return std::string(code);
}

std::string CodeDescription(db::Dataset& code_query, const report::Component& source, std::string_view code) {
  return CodeDescription(code_query, source.DataField, code);
}

// Doubling an inner backtick keeps it part of the name instead of ending it: a`b becomes `a``b`.
std::string QuotedIdentifier(std::string_view name) {
  std::string quoted = "`";
  for (char c : name) {
    quoted += c;
    if (c == '`') quoted += '`';
  }
  return quoted + "`";
}

}  // namespace frame
