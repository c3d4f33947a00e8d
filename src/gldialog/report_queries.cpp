// Journal query builders of the dialog. Every query reads only the run user's lines: other users'
// journals share the work tables.
#include "gldialog/report_queries.h"

#include <string>

#include "frame/progress.h"
#include "glengine/core/work_tables.h"

namespace gldialog {
namespace {

// Composes the SQL that reads, sums and counts one user's journal lines, and deletes those lines
// in batches. The builders assemble a statement from fixed text and an ORDER BY list, then hand it
// to SetUserQuery, which closes the query and binds the user id. Apart from OpenUserQuery they
// leave opening to the caller. This base select ends inside its WHERE clause, so that further
// conditions can be appended before the order.
constexpr const char* kUserLines = "SELECT * FROM GLCOST WHERE USERID=:USERID";

void Prepare(db::Query& query, const std::string& sql, std::string_view user_id) {
  SetUserQuery(query, sql, user_id);
}

}  // namespace

void SetUserQuery(db::Query& query, const std::string& sql, std::string_view user_id) {
  // The previous statement's result and parameters go first, because the same query objects are
  // reused for one statement after another.
  query.Close();
  query.ClearParams();
  query.SetSql(sql);
  query.SetParam("USERID", db::Value(std::string(user_id)));
}

std::string OrderByClause(std::string_view order) {
  return order.empty() ? std::string() : " ORDER BY " + std::string(order);
}

void SetEmployeeLineQuery(db::Query& query, const JournalQueryInput& in) {
  const std::string order = in.CompanyCode == "JOV" ? in.OrderValue : "EMPCODE,LINE";
  Prepare(query, kUserLines + OrderByClause(order), in.UserId);
}

void OpenUserQuery(db::Query& query, std::string_view table, std::string_view order,
                   const JournalQueryInput& in) {
  // Table and order become part of the SQL text, since SQL parameters can stand for values but not
  // for names.
  const std::string by = order.empty() ? in.OrderValue : std::string(order);
  Prepare(query, "SELECT * FROM " + std::string(table) + " WHERE USERID=:USERID" + OrderByClause(by),
          in.UserId);
  query.Open();
}

namespace {

// The same column list is selected and grouped, so each row is one distinct combination. The sums
// keep the names AMOUNT, DEBIT and CREDIT, which lets a report read summed and plain lines through
// the same fields.
void SetSummaryQuery(db::Query& query, const std::string& columns, const JournalQueryInput& in) {
  Prepare(query,
          "SELECT " + columns +
              ",SUM(AMOUNT) AS AMOUNT,SUM(DEBIT) AS DEBIT,SUM(CREDIT) AS CREDIT FROM GLCOST "
              "WHERE USERID=:USERID GROUP BY " +
              columns + OrderByClause(in.OrderValue),
          in.UserId);
}

}  // namespace

void SetAnalysisSummaryQuery(db::Query& query, const JournalQueryInput& in) {
  SetSummaryQuery(query,
                  "DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,DEPARTMENT,CST_DESC,CHAR2,ITEMTEXT,ASSIGNMENT,"
                  "POSTINGKEY,DESCR,GLDESC",
                  in);
}

void SetAccountSummaryQuery(db::Query& query, const JournalQueryInput& in) {
  // Lines of 30 and 20 for one account in two departments give two rows with order item 2, and
  // otherwise a single row of 50.
  SetSummaryQuery(query,
                  in.OrderItem == 2 ? "DEBIT_CREDIT,COST_CENTRE,GLCODE,DEPARTMENT,DESCR,GLDESC"
                                    : "DEBIT_CREDIT,COST_CENTRE,GLCODE,DESCR,GLDESC",
                  in);
}

void SetTotalsQuery(db::Query& query, std::string_view user_id) {
  Prepare(query, "Select SUM(CREDIT) AS CREDIT,SUM(DEBIT) AS DEBIT FROM GLCOST where USERID=:USERID",
          user_id);
}

void SetAmountLineCountQuery(db::Query& query, std::string_view user_id) {
  Prepare(query, "SELECT COUNT(*) AS KOUNT FROM GLCOST WHERE USERID=:USERID AND AMOUNT <> 0", user_id);
}

void SetPreviewJournalQuery(db::Query& query, const JournalQueryInput& in) {
  std::string order = in.CompanyCode == "VOB" ? in.OrderValue : "DEBIT_CREDIT";
  // For a company other than VOB, an order value of GLCODE gives DEBIT_CREDIT,GLCODE. An empty one
  // must add no comma, which would break the SQL.
  if (in.CompanyCode != "VOB" && !in.OrderValue.empty()) order += "," + in.OrderValue;
  Prepare(query, std::string(kUserLines) + " AND AMOUNT <> 0" + OrderByClause(order), in.UserId);
}

void SetTemplateJournalQuery(db::Query& query, std::string_view glid, const JournalQueryInput& in) {
  const std::string lines = kUserLines;
  std::string sql;
  if (glid == "WEK") {
    sql = lines + " AND DEBIT <> 0 ORDER BY COST_CENTRE,GLCODE";
  } else if (glid == "KALDORA") {
    sql = lines + " AND AMOUNT <> 0 ORDER BY DEBIT_CREDIT,CHAR2,COST_CENTRE,DEPARTMENT";
  } else if (glid == "BOLTAR") {
    sql = lines + " AND AMOUNT <> 0 ORDER BY DEBIT_CREDIT,GLLINE,GLDESC,DESCR,CHAR1";
  } else if (glid == "TOLMAR") {
    sql = lines + " AND AMOUNT <> 0 ORDER BY PROJECT,DEBIT_CREDIT";
  } else if (glid == "PERVA" || glid == "ZU-MA") {
    sql = lines + " AND AMOUNT <> 0 ORDER BY DEBIT_CREDIT,GLCODE";
  } else {
    // Unlike the layouts named above, this one keeps lines whose amount is zero.
    sql = lines + OrderByClause(in.OrderValue);
  }
  Prepare(query, sql, in.UserId);
}

void SetErrorReportQuery(db::Query& query, std::string_view user_id) { Prepare(query, kUserLines, user_id); }

std::string SetGLCheckQueries(db::Query& lines, db::Query& summary, const JournalQueryInput& in) {
  const bool by_employee = in.OrderItem == 0;
  Prepare(lines,
          std::string("select * FROM GLCOST where userid=:USERID") +
              (by_employee ? " order by empcode" : " order by cost_centre"),
          in.UserId);
  Prepare(summary,
          "SELECT COST_centre,glcode,GLLINE as char1,gldesc,sum(debit) as debit,sum(credit) as credit "
          "from glcost where userid=:USERID group by COST_centre,glcode,GLLINE,gldesc "
          "ORDER by COST_centre,glcode",
          in.UserId);
  // The break field has to be the column the lines are sorted by, or a group would start again
  // each time its value came back.
  return by_employee ? "empcode" : "cost_centre";
}

void SetEmployeeBalanceQuery(db::Query& query, std::string_view user_id) {
  Prepare(query,
          "select EMPCODE,SUM(DEBIT) AS DEBIT,SUM(CREDIT) AS CREDIT FROM GLCOST where USERID=:USERID "
          "group by empcode",
          user_id);
}

void DeleteUserLines(db::Query& query, std::string_view user_id) {
  query.Close();
  const glengine::UserRows lines{query.connection(), "GLCOST", std::string(user_id)};
  // A window only for more than one batch: a few lines go without one.
  const int64_t batches = frame::FormMsg != nullptr ? glengine::BatchesOf(glengine::CountUserRows(lines)) : 0;
  frame::ProgressScope progress;
  frame::CountedStage stage("Clearing GL Lines... ");
  // With fewer than two batches the callback returns true without calling stage. Without FormMsg
  // the rows are not even counted, and batches is 0.
  glengine::DeleteUserRowsInBatches(lines, [&] { return batches < 2 || stage(batches); });
}

}  // namespace gldialog
