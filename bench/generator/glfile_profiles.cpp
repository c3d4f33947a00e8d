// The GL-file companies: every pay item posts as a debit and credit pair on the accounts of its GLFILE row,
// and their expected journal is worked out item by item from the payroll rows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "client_profiles.h"

namespace gen::detail {
namespace {

// The pair of each item. Earnings and claims against salaries payable, deductions, employee CPF and funds
// debit the deductions account, so that every account ends on one side. Summary items have no ALLOWNCE row,
// so the no-pay leave (stored negative) keeps the side of its pair: a recovery account of its own.
struct ItemPair {
  std::string_view item;
  std::string_view description;
  std::string_view debit;
  std::string_view credit;  // "BANK": the account of the employee's bank source
};

// Accounts 2105 and 2101 are added to GLCODE by WriteGLFileCompany and WriteForeignCurrencyPay.
constexpr std::string_view kPayable = "2100";
constexpr std::string_view kDeductions = "2105";
constexpr std::string_view kForeignPayable = "2101";
constexpr std::string_view kForeignCurrency = "USD";
// ToBankCurrency turns the rate into whole hundredths, so a rate with more than two decimals would
// be cut there while EXRATE stored it in full.
constexpr double kForeignRate = 1.35;

// An item missing here gets no GLFILE row, and ExpectGLFileJournal then posts nothing for it. The
// views point at string literals, so they stay valid for the whole run.
const std::vector<ItemPair>& ItemPairs() {
  static const std::vector<ItemPair> pairs = {
      {"BASIC", "Basic salary", "6100", kPayable},
      {"TOTAL_NPL", "No-pay leave", kDeductions, "6105"},
      {"CPFEMPER", "Employer CPF", "6200", "2200"},
      {"CPFEMPEE", "Employee CPF", kDeductions, "2200"},
      {"OTAMT", "Overtime", "6110", kPayable},
      {"SHIFTAMT", "Shift pay", "6120", kPayable},
      {"RESTAMT", "Rest-day pay", "6120", kPayable},
      {"SDF", "Skills development levy", "6210", "2220"},
      {"FWL", "Foreign worker levy", "6220", "2230"},
      {"ANLV_BAL", "Leave provision", "6230", "2240"},
      {"TPT", "Transport allowance", "6130", kPayable},
      {"MEAL", "Meal allowance", "6130", kPayable},
      {"PHONE", "Mobile phone allowance", "6130", kPayable},
      {"HOUSE", "Housing allowance", "6130", kPayable},
      {"COMM", "Sales commission", "6140", kPayable},
      {"MEDCLM", "Medical claims", "6300", kPayable},
      {"LOAN", "Staff loan repayment", kDeductions, "1300"},
      {"ADV", "Salary advance recovery", kDeductions, "1300"},
      {"UNION", "Union dues", kDeductions, "2250"},
      {"CDAC", "CDAC fund", kDeductions, "2210"},
      {"MOSQ", "Mosque building fund", kDeductions, "2210"},
      {"SINDA", "SINDA fund", kDeductions, "2210"},
      {"EUCF", "Eurasian community fund", kDeductions, "2210"},
      {"COMC", "Community Chest", kDeductions, "2210"},
  };
  return pairs;
}

// The order must match the column list ExpectGLFileJournal selects from P_HTRX, because it pairs
// names and amounts by position.
constexpr const char* kSummaryItems[] = {"BASIC",    "TOTAL_NPL", "CPFEMPER", "CPFEMPEE", "OTAMT",
                                         "SHIFTAMT", "RESTAMT",   "SDF",      "FWL",      "ANLV_BAL"};

bool IsSummaryItem(std::string_view item) {
  return std::find(std::begin(kSummaryItems), std::end(kSummaryItems), item) != std::end(kSummaryItems);
}

}  // namespace

// Writes one GLFILE row per group and item. Without a pay item group every group gets all the
// items; with one, the listed groups hold the summary items and the pay item group holds the rest.
// ExpectGLFileJournal reads these rows back, so the expected journal follows what is written here.
void WriteGLFileCompany(sqlite3* db, const CompanyOptions& options,
                        const std::vector<std::string_view>& groups,
                        const std::vector<GLFileOverride>& overrides, bool bank_credit,
                        std::string_view pay_item_group) {
  // The claims reach the journal through the pair writers, not through the claims mode after the loop.
  Execute(db, "DELETE FROM GLPARA WHERE CODE = ? AND \"KEY\" = 'MEDICAL'",
          {std::string_view(options.company)});
  // The generic chart is extended before the GLFILE rows that name this account and 6105.
  Execute(db,
          "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, SEQ, CONTROL) VALUES (?, 'Payroll deductions', 'B', "
          "905, "
          "'N')",
          {kDeductions});
  AddPlAccount(db, "6105", "No-pay leave recovery");
  Inserter file(db, "GLFILE", {"ALLOW_DED_CODE", "GROUP_CODE", "DESCR", "DR_ACCOUNT", "CR_ACCOUNT"});
  std::vector<std::string_view> all = groups;
  if (!pay_item_group.empty()) all.push_back(pay_item_group);
  for (std::string_view group : all) {
    for (const ItemPair& p : ItemPairs()) {
      // For a listed group the right-hand side is true, so BASIC stays and MEAL is skipped. For
      // the pay item group it is false, so BASIC is skipped and MEAL stays.
      if (!pay_item_group.empty() && IsSummaryItem(p.item) != (group != pay_item_group)) continue;
      std::string_view debit = p.debit;
      // An override replaces the debit account only. If several match the same group and item, the
      // last one counts.
      for (const GLFileOverride& o : overrides) {
        if (o.group == group && o.item == p.item) debit = o.debit;
      }
      // Only items credited to salaries payable can move to the bank source; CPF, levies and funds
      // keep their own credit accounts.
      const bool payable = p.credit == kPayable;
      file.Row({p.item, group, p.description, debit,
                payable && bank_credit ? std::string_view("BANK") : p.credit});
    }
  }
}

// Moves the employees classified as FOREIGN to USD pay and adds the account, bank source and rates
// their journal needs. ToBankCurrency and BankAccount give the matching expectation, so the
// currency, rate and accounts must stay the same in all three.
void WriteForeignCurrencyPay(sqlite3* db, const CompanyOptions& options) {
  Execute(db, "UPDATE EMPLOYEE SET FCURR_CODE = ? WHERE CLASSIFICATION_CODE = 'FOREIGN'", {kForeignCurrency});
  Execute(db,
          "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, SEQ, CONTROL) VALUES (?, 'Salaries payable - USD "
          "staff', "
          "'B', 906, 'N')",
          {kForeignPayable});
  // SQLite adds a NOT NULL column only when it has a default that is not null.
  for (const char* column :
       {"\"EXRATE\" DOUBLE NOT NULL DEFAULT 0", "\"COMPANY_DESC\" CHAR(40) NOT NULL DEFAULT ''"}) {
    Execute(db, std::string("ALTER TABLE GLCOST ADD COLUMN ") + column);
  }
  // The pay-item query of these companies reads an item's own currency; empty: the employee's.
  Execute(db, "ALTER TABLE P_DTRXAW ADD COLUMN \"CURR_CODE\" CHAR(8) NOT NULL DEFAULT ''");
  Inserter bank(db, "GL_BANKSOURCE", {"COMPANY", "BANKID", "GLCODE", "CURRENCY_CODE"});
  // Both bank sources are kept in SGD, so the USD one needs a rate while the SGD one takes amounts
  // as they are.
  bank.Row({"SG01", "SGD", kPayable, "SGD"});
  bank.Row({"SG01", kForeignCurrency, kForeignPayable, "SGD"});
  // The period's rate into the bank's currency, beside a rate into another currency and one of the month
  // before that the lookup must pass over.
  const std::string previous =
      std::to_string(std::stoi(options.period) - (options.period.substr(4) == "01" ? 89 : 1));
  // The previous month is found by subtraction on YYYYMM: 202403 - 1 is 202402, and across the
  // year end 202401 - 89 is 202312.
  Inserter rate(db, "EXRATE", {"CURR", "EXCODE", "PERIOD", "EX_RATE"});
  rate.Row({kForeignCurrency, "SGD", std::string_view(options.period), kForeignRate});
  rate.Row({kForeignCurrency, "MYR", std::string_view(options.period), 4.72});
  rate.Row({kForeignCurrency, "SGD", std::string_view(previous), 1.31});
}

// Works on whole numbers because 1.35 has no exact binary form. For 10 cents: 10 * 135 = 1350,
// plus 50 is 1400, divided by 100 is 14. Minus 10 cents give -14, since the sign is put back after
// rounding.
int64_t ToBankCurrency(const std::string& currency, int64_t cents) {
  if (currency != kForeignCurrency) return cents;
  // Two decimals, half away from zero; the rate has two decimals, so no fraction falls near the edge.
  const int64_t scaled = std::llabs(cents) * std::llround(kForeignRate * 100);
  const int64_t rounded = (scaled + 50) / 100;
  return cents < 0 ? -rounded : rounded;
}

// Every currency other than USD, an empty one included, falls to the general payable account.
std::string BankAccount(const std::string& currency) {
  return std::string(currency == kForeignCurrency ? kForeignPayable : kPayable);
}

// Reads back the written rows and posts in this order: summary amounts from P_HTRX, claims from
// MEDICAL when the rules ask for it, then pay items from P_DTRXAW. The SDF cents come off last,
// because they depend on the SDF of the whole company.
void ExpectGLFileJournal(sqlite3* db, const CompanyOptions& options, const GLFileExpectation& rules,
                         Movements& movements) {
  // Discards the movements of the generic mapping, which would otherwise be added to those of the
  // GLFILE pairs.
  movements.clear();
  const std::string year = options.period.substr(0, 4);
  // GLFILE rows by (item, group); the first row of a key counts, as an index lookup finds it.
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> file;
  for (const auto& row : ReadRows(db,
                                  "SELECT ALLOW_DED_CODE, GROUP_CODE, DR_ACCOUNT, CR_ACCOUNT FROM GLFILE "
                                  "ORDER BY ROWID")) {
    file.emplace(std::make_pair(row[0], row[1]), std::make_pair(row[2], row[3]));
  }
  std::map<std::string, std::string> identifier;
  // Later rows of the same code and year replace earlier ones, the opposite of the GLFILE map
  // above.
  for (const auto& row : ReadRows(db, "SELECT ALLOW_CODE, \"YEAR\", GL_IDENTIFIER FROM ALLOWNCE")) {
    if (row[1] == year) identifier[row[0]] = row[2];
  }
  struct Employee {
    std::string group, currency;
    std::vector<std::pair<std::string, int64_t>> centres;  // cost centre, percent in hundredths
  };
  std::map<std::string, Employee> employees;
  const std::string class_column = rules.class_column.empty() ? "''" : std::string(rules.class_column);
  for (const auto& row :
       ReadRows(db,
                "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.CLASSIFICATION_CODE, EMPSERV.CATEGORY, EMPLOYEE.FCURR_CODE "
                "FROM EMPLOYEE, EMPSERV WHERE EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = '" +
                    options.user + "'")) {
    Employee& e = employees[row[0]];
    // CATEGORY_CODE takes the category from EMPSERV, and any other named column takes the
    // classification code. Without a column, or with an empty value, the employee belongs to NONE.
    e.group = rules.class_column == "CATEGORY_CODE" ? row[2] : rules.class_column.empty() ? "" : row[1];
    if (e.group.empty()) e.group = "NONE";
    e.currency = row[3];
  }
  // Sorted so that each employee's centres, and the shares split matches to them by index, come in
  // a fixed order.
  for (const auto& row : ReadRows(db,
                                  "SELECT EMPCODE, PERIOD, COST_CENTRE, PERCENT FROM COSTCTR "
                                  "ORDER BY EMPCODE, PERIOD, COST_CENTRE")) {
    if (row[1] == options.period) employees[row[0]].centres.emplace_back(row[2], Hundredths(row[3]));
  }
  const auto accounts_of = [&](const Employee& e, const std::string& item,
                               bool summary) -> std::optional<std::pair<std::string, std::string>> {
    // The employee's own group is tried first. NONE follows only for pay items and only when the
    // rules allow the fallback; a summary item without a row in its own group is not posted.
    for (const std::string& group : {e.group, std::string("NONE")}) {
      if (const auto found = file.find({item, group}); found != file.end()) return found->second;
      if (summary || !rules.none_fallback) break;
    }
    return std::nullopt;
  };
  // One posting of the pair: the debit account's line on the side the item's sign asks for, the credit
  // account's on the other, each with the absolute amount.
  const auto post = [&](const Employee& e, const std::string& item, const std::string& centre, int64_t amount,
                        bool summary) {
    const auto accounts = accounts_of(e, item, summary);
    if (!accounts) return;
    // Conversion happens on each posting, after the split by cost centre, so each share is rounded
    // on its own and the shares may differ by a cent from the converted total.
    const int64_t converted = rules.convert ? rules.convert(e.currency, amount) : amount;
    std::string debit = accounts->first;
    std::string credit = accounts->second;
    if (rules.bank_account) {
      // BANK is resolved first, so that account_of receives a real account number and not the
      // placeholder.
      if (debit == "BANK") debit = rules.bank_account(e.currency);
      if (credit == "BANK") credit = rules.bank_account(e.currency);
    }
    if (rules.account_of) {
      debit = rules.account_of(centre, debit);
      credit = rules.account_of(centre, credit);
    }
    const std::string& sign = identifier.count(item) != 0 ? identifier.at(item) : std::string();
    const bool switched =
        rules.side_rule && ((sign == "+" && converted < 0) || (sign == "-" && converted > 0));
    // No-pay leave of -5000 cents leaves 5000 on its debit account 2105 and -5000 on its credit
    // account 6105.
    const int64_t value = std::llabs(converted);
    movements[switched ? credit : debit] += switched ? -value : value;
    movements[switched ? debit : credit] += switched ? value : -value;
  };
  const auto split = [&](const std::string& emp, const std::string& item, int64_t amount, bool summary) {
    const auto found = employees.find(emp);
    // An employee without an EMPSERV row of the run user and without cost centres in the period is
    // not in the map and posts nothing.
    if (found == employees.end() || amount == 0) return;
    const Employee& e = found->second;
    std::vector<int64_t> percents;
    for (const auto& c : e.centres) percents.push_back(c.second);
    const std::vector<int64_t> shares = SplitCents(amount, percents);
    for (size_t i = 0; i < shares.size(); ++i) post(e, item, e.centres[i].first, shares[i], summary);
  };
  const std::string columns =
      "EMPCODE, PERIOD, BASIC, TOTAL_NPL, CPFEMPER, CPFEMPEE, OTAMT, SHIFTAMT, RESTAMT, SDF, "
      "FWL, ANLV_BAL";
  for (const auto& row : ReadRows(db, "SELECT " + columns + " FROM P_HTRX ORDER BY EMPCODE")) {
    if (row[1] != options.period) continue;
    // The offset of 2 skips EMPCODE and PERIOD: BASIC, at index 0, is read from row[2].
    for (size_t i = 0; i < std::size(kSummaryItems); ++i)
      split(row[0], kSummaryItems[i], Hundredths(row[i + 2]), true);
  }
  // Employee and item pairs already posted from MEDICAL, which the P_DTRXAW loop must leave out to
  // avoid counting the claim twice.
  std::map<std::pair<std::string, std::string>, bool> claimed;
  if (rules.claims_unsplit) {
    for (const auto& row : ReadRows(db,
                                    "SELECT EMPCODE, ALLW_DED_CODE, COST_CENTRE, EMPLOYER_AMOUNT, "
                                    "PERIOD_TO_TRANSFER, CLAIM_APPROVED FROM MEDICAL")) {
      if (row[4] != options.period || row[5] != "1") continue;
      // Marked before the amount is looked at, so an approved claim with no employer amount still
      // keeps its P_DTRXAW row out of the journal.
      claimed[{row[0], row[1]}] = true;
      const int64_t amount = Hundredths(row[3]);
      // Posted whole to the claim's own cost centre, past split and the employee's percentages.
      if (amount != 0) post(employees[row[0]], row[1], row[2], amount, false);
    }
  }
  for (const auto& row :
       ReadRows(db, "SELECT EMPCODE, PERIOD, ALLW_DED_CODE, AMOUNT FROM P_DTRXAW ORDER BY EMPCODE")) {
    // Summary items are skipped because their amounts have already come from P_HTRX.
    if (row[1] != options.period || claimed.count({row[0], row[2]}) != 0 || IsSummaryItem(row[2])) continue;
    split(row[0], row[2], Hundredths(row[3]), false);
  }
  // The accounts for the whole correction come from the group of the first employee in number
  // order. Without an SDF row for that group the cents stay in the journal.
  const auto sdf_accounts = file.find({"SDF", employees.empty() ? "NONE" : employees.begin()->second.group});
  if (sdf_accounts != file.end()) {
    TakeSdfCents(db, options, sdf_accounts->second.first, sdf_accounts->second.second, movements);
  }
}

// Brings the company's SDF down to whole dollars. The cents are taken from the period's total, not
// from each employee: a total of 12345 cents takes 45 off the debit and 45 off the credit, leaving
// 123.00 on both sides, so the journal stays balanced.
void TakeSdfCents(sqlite3* db, const CompanyOptions& options, const std::string& debit,
                  const std::string& credit, Movements& movements) {
  int64_t sdf = 0;
  for (const auto& row : ReadRows(db, "SELECT PERIOD, SDF FROM P_HTRX")) {
    if (row[0] == options.period) sdf += Hundredths(row[1]);
  }
  const int64_t cents = sdf % 100;
  if (cents == 0) return;
  // The signs are the reverse of a normal posting, in which the debit account rises and the credit
  // account falls.
  movements[debit] -= cents;
  movements[credit] += cents;
}

}  // namespace gen::detail
