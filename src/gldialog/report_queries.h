// SQL of the journal queries the dialog's reports and the run read: the user's lines, the summaries,
// the totals and the trial checks.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/query.h"

namespace gldialog {

// What the builders depend on besides the query: the company, the order list's value and item.
struct JournalQueryInput {
  std::string CompanyCode;
  std::string OrderValue;  // mapped value of the "Order by" item: an ORDER BY column list
  int OrderItem = 0;
  std::string UserId;
};

// Closes query and gives it sql with the parameter USERID = user_id.
void SetUserQuery(db::Query& query, const std::string& sql, std::string_view user_id);

// " ORDER BY " + order, or nothing for an empty order.
std::string OrderByClause(std::string_view order);

// The user's GLCOST lines; JOV by the order value, any other company by EMPCODE, LINE. Not opened.
void SetEmployeeLineQuery(db::Query& query, const JournalQueryInput& in);
// The user's lines of table (GLCOST or GLCOST2), ordered by order or, when it is empty, by the order
// value. Opened.
void OpenUserQuery(db::Query& query, std::string_view table, std::string_view order,
                   const JournalQueryInput& in);
// The user's lines summed by side, cost centre, account and the analysis columns. Not opened.
void SetAnalysisSummaryQuery(db::Query& query, const JournalQueryInput& in);
// The user's lines summed by side, cost centre, account (and department for order item 2). Not opened.
void SetAccountSummaryQuery(db::Query& query, const JournalQueryInput& in);

// The run's debit and credit sums over the user's lines (fields DEBIT, CREDIT).
void SetTotalsQuery(db::Query& query, std::string_view user_id);
// KOUNT: how many of the user's journal lines have an amount. Not opened.
void SetAmountLineCountQuery(db::Query& query, std::string_view user_id);

// The journal of the standard preview: the user's lines with an amount, ordered by the order value
// (company VOB) or by DEBIT_CREDIT and then the order value. Not opened.
void SetPreviewJournalQuery(db::Query& query, const JournalQueryInput& in);
// The journal printed through a template, by GLID. Only the user's lines are read. Not opened.
void SetTemplateJournalQuery(db::Query& query, std::string_view glid, const JournalQueryInput& in);
// The lines the error report lists: the user's lines (all sides, unmapped "X" lines included).
void SetErrorReportQuery(db::Query& query, std::string_view user_id);

// GL checking report: the user's lines ordered by employee (order item 0) or cost centre, and the
// summary by cost centre, account and line. Returns the report's break field.
std::string SetGLCheckQueries(db::Query& lines, db::Query& summary, const JournalQueryInput& in);
// Per-employee balance check: debit and credit sums per EMPCODE over the user's lines.
void SetEmployeeBalanceQuery(db::Query& query, std::string_view user_id);
// Removes the user's journal lines, in batches under the module's progress window (when there is one):
// a stop leaves the rest, which the user's next build removes before it posts.
void DeleteUserLines(db::Query& query, std::string_view user_id);

}  // namespace gldialog
