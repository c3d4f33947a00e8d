// The balance rule of a built journal: whether its debits and credits agree to the cent, the text that
// says by how much, and the error-log lines that name the employees and lines behind a difference.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "glengine/build/build_choice.h"
#include "platform/db/connection.h"
#include "platform/sys/currency.h"

namespace glengine {

// What a build leaves in the run user's GLCOST, as the balance rule reads it.
enum class JournalNature {
  kMoney,                 // debit and credit lines hold positive amounts; their sums must agree
  kMoneyCreditsNegative,  // credit lines hold negative amounts; the debits must equal their absolute sum
  // Debit and credit lines hold positive amounts, and a tax-coded line is net of the GST that the
  // accounting system books from its tax code: that GST, kept in the line's kCarriedTaxColumn, counts on
  // the line's side.
  kMoneyTaxCarried,
  kStatistical,  // quantities (hours, statistical accounts): exempt from the rule
};

// The GLCOST column in which a tax-coded line of a kMoneyTaxCarried journal keeps the GST it carries.
inline constexpr const char* kCarriedTaxColumn = "GST_AMOUNT";

// The one place that says which builds are money journals; the exempt ones are listed in docs/glengine.md.
JournalNature NatureOf(BuildKind kind);

// Which columns give a line's debit and credit: the DEBIT or CREDIT column of its side, which the reports
// total, or its AMOUNT where the build left that column empty (some builds never fill them, and their
// journals would otherwise read 0.00 against 0.00); or the AMOUNT of the line's side alone, which the
// journal export posts.
enum class BalanceColumns { kDebitCredit, kAmountBySide };

// The debit and credit sums of a journal, credits as positive amounts whatever the journal stores; in a
// kMoneyTaxCarried journal each side's sum includes the GST its lines carry.
struct JournalBalance {
  JournalNature Nature = JournalNature::kMoney;
  BalanceColumns Columns = BalanceColumns::kDebitCredit;
  sys::Currency Debit;
  sys::Currency Credit;

  bool Money() const { return Nature != JournalNature::kStatistical; }
  // Debit less credit, each rounded to the cent first (as the reports show them).
  sys::Currency Difference() const;
  // True for a statistical journal, or when the difference is zero.
  bool Balanced() const;
};

// The balance of sums as the journal stores them (SUM(DEBIT), SUM(CREDIT)): a journal of negative credits
// has its credit sum turned round.
JournalBalance BalanceOfTotals(JournalNature nature, sys::Currency debit_sum, sys::Currency credit_sum);
// The run user's GLCOST lines summed.
JournalBalance ReadJournalBalance(db::Connection& connection, std::string_view user_id, JournalNature nature,
                                  BalanceColumns columns = BalanceColumns::kDebitCredit);

// An amount as the run summary and the balance messages show it: "1,038,229.38".
std::string ShownAmount(sys::Currency amount);

inline constexpr const char* kUnbalancedPrefix = "The journal does not balance: ";
// "The journal does not balance: debit X, credit Y, difference Z".
std::string UnbalancedText(const JournalBalance& balance);
// The windows' question before an unbalanced journal is exported: the text above and "Export it all the
// same?".
std::string UnbalancedExportQuestion(const JournalBalance& balance);

// The lines of the error listing behind a difference: the difference itself; each employee whose own lines
// differ, with those lines; and, when the lines that carry no employee differ among themselves, their
// accounts.
std::vector<std::string> UnbalancedCauses(db::Connection& connection, std::string_view user_id,
                                          const JournalBalance& balance);
// Previews those lines as the "ERROR LOG REPORT" listing. They are not stored in ERRORLOG, which is
// emptied only when the dialog opens: stored, they would come back with stale figures in every later
// run's listing.
void ShowUnbalancedCauses(db::Connection& connection, std::string_view user_id,
                          const JournalBalance& balance);

}  // namespace glengine
