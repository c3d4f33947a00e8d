// SQL, lookup and report helper routines shared by the modules: guarded SQL, employee query, problem log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/sys/currency.h"
#include "platform/ui/printers.h"

namespace report {
class Component;
}

namespace frame {

// The table password of free tables (the TABLE_PASSWORD secret of CurrentSecrets()); SecretError
// naming the setting when it is not set.
std::string GetTablePassword();

// Closes query and gives it sql; mode 0 opens it, mode 1 executes it, any other mode runs nothing.
// True unless it failed: then the failure's text is shown in an error box and false is returned.
bool RunSQL(db::Query& query, std::string_view sql, uint8_t mode);

// The field's text with the blanks around it trimmed.
std::string TrimmedField(const db::Dataset& row, std::string_view field);

// Appends an ERRORLOG row (USERID = the run's user of DataModule1, MSG = msg) to log and posts it.
void WriteErrorLog(db::Dataset& log, std::string_view msg);
// The same row stamped with user_id (a window whose own user differs from the run's).
void WriteErrorLog(db::Dataset& log, std::string_view msg, std::string_view user_id);

// "T": the condition that leaves out hidden-wage employees; "Q": custom_text; anything else:
// nothing. Both words are compared exactly ("t" gives nothing).
std::string EmployeeFilter(std::string_view mode, std::string_view custom_text);

// Prepares (does not open) query as the user's employees (EMPLOYEE joined with the user's EMPSERV
// rows); the user id is the bound parameter :USERID. On free tables the query is given the table
// password for EMPLOYEE and EMPSERV. The caller appends its own condition lines and opens it.
void BuildEmployeeQuery(db::Query& query, std::string_view user_id);

// Leave taken in one month from cumulative month balances. table must be an open EMP_LVTX dataset
// on its index FIN_PERIOD;EMPCODE;LEAVE_CODE;YEAR;MONTH. 0 when the month's row is missing. For a
// month other than "01" the previous row in key order is subtracted when it has the same leave code
// and employee. The table is left on the row reached.
sys::Currency LeaveTakenInMonth(db::Dataset& table, std::string_view year, std::string_view month,
                                std::string_view leave_code, std::string_view emp_code);
// The same month-on-month difference of any cumulative balance column of EMP_LVTX (TXTAKE for leave
// taken, TXTOTAL for leave earned).
sys::Currency MonthBalanceChange(db::Dataset& table, std::string_view year, std::string_view month,
                                 std::string_view leave_code, std::string_view emp_code,
                                 std::string_view column);

// Whether the employee (a dataset on EMPLOYEE with pay_group, last_payment_date, hired_date) belongs
// to the payroll year, by the pay group's periods YYYY01 and YYYY12 in period_table (open on its
// index PAY_GROUP;PERIOD, with start_date and end_date). A closed period_table answers true.
bool EmployeeActiveInYear(db::Dataset& period_table, const db::Dataset& employee, int year);

// "ORDER BY " and the fields that are not "NA", each after its prefix and separated by ","; the third
// field takes a "," only when tail follows; then tail.
std::string BuildOrderByClause(std::string_view prefix1, std::string_view prefix2, std::string_view prefix3,
                               std::string_view field1, std::string_view field2, std::string_view field3,
                               std::string_view tail);

// The CODE category of an employee code field: DEPARTMENT_CODE "DEP", COST_CENTRE_CODE "CST",
// COMPANY_CODE "COM", SECTION_CODE "SEC", CATEGORY_CODE "CAT"; empty for any other name.
std::string CodeCategoryOfField(std::string_view field_name);

// The description of code in the category of data_field (as CodeCategoryOfField, and
// OCCUPATION_CODE "OCU"), found by key in code_query (on CODE, index CATEGORY;CODE); code itself when
// there is no such row.
std::string CodeDescription(db::Dataset& code_query, std::string_view data_field, std::string_view code);
// The same for the report text component that asks (its data field).
std::string CodeDescription(db::Dataset& code_query, const report::Component& source, std::string_view code);

// A table or column name typed by a user or read from a setup table, as a quoted identifier in grave
// accents (inner ones doubled): it only ever names something, never adds SQL text. Not in double
// quotes: SQLite reads a double-quoted name that is no column as a text constant, so a misspelt
// column would fill a workbook with its own name instead of failing.
std::string QuotedIdentifier(std::string_view name);

// The report printer and paper names live with the printer services.
using ui::GetPaperName;
using ui::GetPrinterName;

}  // namespace frame
