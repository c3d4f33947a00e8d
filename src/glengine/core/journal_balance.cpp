// The balance rule of a built journal and the error-log lines that explain a difference.
#include "glengine/core/journal_balance.h"

#include "glengine/core/work_tables.h"
#include "payroll/error_listing.h"
#include "platform/db/query.h"
#include "platform/db/value.h"
#include "platform/report/preview.h"
#include "platform/sys/format.h"

namespace glengine {
namespace {

std::string SumsText(const JournalBalance& b) {
  return "debit " + ShownAmount(b.Debit) + ", credit " + ShownAmount(b.Credit) + ", difference " +
         ShownAmount(b.Difference());
}

bool CarriesTax(JournalNature nature) { return nature == JournalNature::kMoneyTaxCarried; }

// A journal line of the listing: side, account, GL line, description and the amount on its side, and the
// GST it carries when it carries any.
std::string LineText(db::Query& q, JournalNature nature) {
  const std::string side = q.FieldByName("DEBIT_CREDIT").AsString();
  JournalBalance line =
      BalanceOfTotals(nature, q.FieldByName("DEBIT").AsCurrency(), q.FieldByName("CREDIT").AsCurrency());
  std::string text = "  " + side + " " + q.FieldByName("GLCODE").AsString();
  const std::string gl_line = q.FieldByName("GLLINE").AsString();
  if (!gl_line.empty()) text += " line " + gl_line;
  const std::string desc = q.FieldByName("GLDESC").AsString();
  if (!desc.empty()) text += " " + desc;
  text += " " + ShownAmount(side == "C" ? line.Credit : line.Debit);
  const sys::Currency tax = q.FieldByName("TAX").AsCurrency();
  return tax.IsZero() ? text : text + " + GST " + ShownAmount(tax);
}

// The select list of a line's (or a group's) debit and credit; with carried_tax each side includes the
// GST its lines carry.
std::string SumsOf(BalanceColumns columns, bool carried_tax) {
  const std::string tax = carried_tax ? std::string(" + ") + kCarriedTaxColumn : "";
  const bool by_column = columns == BalanceColumns::kDebitCredit;
  const std::string debit = by_column ? "(CASE WHEN DEBIT <> 0 THEN DEBIT ELSE AMOUNT END)" : "AMOUNT";
  const std::string credit = by_column ? "(CASE WHEN CREDIT <> 0 THEN CREDIT ELSE AMOUNT END)" : "AMOUNT";
  return "SUM(CASE WHEN DEBIT_CREDIT='D' THEN " + debit + tax + " ELSE 0 END) AS DEBIT, " +
         "SUM(CASE WHEN DEBIT_CREDIT='C' THEN " + credit + tax + " ELSE 0 END) AS CREDIT";
}

// The select list of a listed line's (or group's) own amounts and, apart, the GST it carries (TAX).
std::string ListedSumsOf(const JournalBalance& balance) {
  return SumsOf(balance.Columns, false) + ", " +
         (CarriesTax(balance.Nature) ? std::string("SUM(") + kCarriedTaxColumn + ")" : "0") + " AS TAX";
}

// The lines the listing shows: those with an amount, or with GST they carry.
std::string ListedLines(JournalNature nature) {
  return CarriesTax(nature) ? std::string(" AND (AMOUNT <> 0 OR ") + kCarriedTaxColumn + " <> 0)"
                            : " AND AMOUNT <> 0";
}

void OpenUserQuery(db::Query& q, const std::string& sql, std::string_view user_id) {
  q.SetSql(sql);
  q.SetParam("USERID", db::Value(user_id));
  q.Open();
}

}  // namespace

JournalNature NatureOf(BuildKind kind) {
  switch (kind) {
    case BuildKind::kStatJournalPY50B:
    case BuildKind::kStatJournalPY51A:
    case BuildKind::kStatJournalPY51B:
    case BuildKind::kStatJournalPY51BComputed:
    case BuildKind::kStatJournalPY52:
    case BuildKind::kStatJournalPY53:
      return JournalNature::kStatistical;
    case BuildKind::kCurrencyClaimJournal:
      // Its credit lines add up per transaction as negative amounts, which its export layouts expect.
      return JournalNature::kMoneyCreditsNegative;
    case BuildKind::kWbsClaimJournal:
      // Its expense lines are net of the GST their tax code books; its bank lines pay the claims gross.
      return JournalNature::kMoneyTaxCarried;
    default:
      return JournalNature::kMoney;
  }
}

sys::Currency JournalBalance::Difference() const { return RoundToCents(Debit) - RoundToCents(Credit); }

bool JournalBalance::Balanced() const { return !Money() || Difference().IsZero(); }

JournalBalance BalanceOfTotals(JournalNature nature, sys::Currency debit_sum, sys::Currency credit_sum) {
  return {nature, BalanceColumns::kDebitCredit, debit_sum,
          nature == JournalNature::kMoneyCreditsNegative ? -credit_sum : credit_sum};
}

JournalBalance ReadJournalBalance(db::Connection& connection, std::string_view user_id, JournalNature nature,
                                  BalanceColumns columns) {
  db::Query q(connection);
  OpenUserQuery(q, "SELECT " + SumsOf(columns, CarriesTax(nature)) + " FROM GLCOST WHERE USERID=:USERID",
                user_id);
  JournalBalance balance =
      BalanceOfTotals(nature, q.FieldByName("DEBIT").AsCurrency(), q.FieldByName("CREDIT").AsCurrency());
  balance.Columns = columns;
  return balance;
}

std::string ShownAmount(sys::Currency amount) { return sys::FormatCurrency("#,##0.00", amount); }

std::string UnbalancedText(const JournalBalance& balance) { return kUnbalancedPrefix + SumsText(balance); }

std::string UnbalancedExportQuestion(const JournalBalance& balance) {
  return UnbalancedText(balance) + "\nExport it all the same?";
}

std::vector<std::string> UnbalancedCauses(db::Connection& connection, std::string_view user_id,
                                          const JournalBalance& balance) {
  std::vector<std::string> out = {UnbalancedText(balance)};
  // Lines of the journal's two sides only: the check pass's 'X' rows carry no posting.
  const std::string lines = " FROM GLCOST WHERE USERID=:USERID AND DEBIT_CREDIT IN ('D','C')";
  // A group of lines (by its condition) summed per side, account and GL line.
  auto accounts = [&](const std::string& heading, const JournalBalance& sums, const std::string& condition) {
    out.push_back(heading + SumsText(sums));
    db::Query q(connection);
    OpenUserQuery(q,
                  "SELECT DEBIT_CREDIT, GLCODE, GLLINE, '' AS GLDESC, " + ListedSumsOf(balance) + lines +
                      " AND " + condition + ListedLines(balance.Nature) +
                      " GROUP BY DEBIT_CREDIT, GLCODE, GLLINE ORDER BY DEBIT_CREDIT, GLCODE, GLLINE",
                  user_id);
    for (q.First(); !q.Eof(); q.Next()) out.push_back(LineText(q, balance.Nature));
  };
  db::Query sums(connection);
  OpenUserQuery(sums,
                "SELECT EMPCODE, " + SumsOf(balance.Columns, CarriesTax(balance.Nature)) + lines +
                    " GROUP BY EMPCODE ORDER BY EMPCODE",
                user_id);
  std::vector<std::string> employees;  // the block of each employee whose own lines differ
  JournalBalance named{balance.Nature, balance.Columns, {}, {}};
  JournalBalance unnamed = named;
  bool any_employee = false;
  for (sums.First(); !sums.Eof(); sums.Next()) {
    const std::string emp = sums.FieldByName("EMPCODE").AsString();
    const JournalBalance own = BalanceOfTotals(balance.Nature, sums.FieldByName("DEBIT").AsCurrency(),
                                               sums.FieldByName("CREDIT").AsCurrency());
    if (emp.empty()) {
      unnamed = own;
      continue;
    }
    any_employee = true;
    named.Debit += own.Debit;
    named.Credit += own.Credit;
    if (own.Balanced()) continue;
    employees.push_back("Employee " + emp + ": " + SumsText(own));
    db::Query detail(connection);
    detail.SetSql("SELECT DEBIT_CREDIT, GLCODE, GLLINE, GLDESC, " + ListedSumsOf(balance) + lines +
                  " AND EMPCODE=:EMPCODE" + ListedLines(balance.Nature) +
                  " GROUP BY rowid ORDER BY DEBIT_CREDIT, GLCODE, rowid");
    detail.SetParam("USERID", db::Value(user_id));
    detail.SetParam("EMPCODE", db::Value(emp));
    detail.Open();
    for (detail.First(); !detail.Eof(); detail.Next()) employees.push_back(LineText(detail, balance.Nature));
  }
  sums.Close();
  if (unnamed.Balanced()) {
    // The difference lies in the employees' own lines: each employee named took part in it.
    out.insert(out.end(), employees.begin(), employees.end());
  } else {
    // Lines without an employee take part (credits posted in one sum, say): an employee's own lines then
    // differ by design, so both groups are shown by account instead.
    if (any_employee) accounts("Lines of employees: ", named, "COALESCE(EMPCODE,'') <> ''");
    accounts("Lines without an employee: ", unnamed, "COALESCE(EMPCODE,'') = ''");
  }
  if (!any_employee)
    out.push_back("The journal's lines carry no employee: the trial check lists each employee's lines.");
  return out;
}

void ShowUnbalancedCauses(db::Connection& connection, std::string_view user_id,
                          const JournalBalance& balance) {
  report::ShowPreview(payroll::ErrorLogDocument(UnbalancedCauses(connection, user_id, balance)),
                      payroll::kErrorLogTitle);
}

}  // namespace glengine
