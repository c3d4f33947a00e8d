// Client profiles of the generator: what a client's layout adds to the generated company (optional
// columns, GL parameters, map codes, analysis texts) and where its journal puts the accounts. Each
// profile lives in a file of its own and is listed once in ClientProfiles() (client_profiles.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gen_internal.h"

namespace gen::detail {

// The name UROK's GLPARA PARA3 stores for its accrual workbook: without a folder, so the run finds it in
// the folder it exports to (WriteRunInputs writes it there).
inline constexpr std::string_view kAccrualWorkbookName = "VACATION.XLS";

struct ClientProfile {
  std::string_view code;  // the client code that --company names
  // Writes the client's rows after the company's setup and payroll, in the same transaction.
  void (*write)(sqlite3* db, const CompanyOptions& options);
  // The GLCOST account that a mapped account's postings reach; null: the account itself.
  std::string (*journal_account)(std::string_view account) = nullptr;
  // Moves the expected postings where the client's journal puts them, from the rows written; null:
  // as the generic company posts them. Accounts it adds take their description from GLCODE.
  void (*expect)(sqlite3* db, const CompanyOptions& options, Movements& movements) = nullptr;
  // The expected journals of the client's other builds, by Report Type item; null: none.
  void (*report_journals)(sqlite3* db, const CompanyOptions& options,
                          std::map<int, Movements>& journals) = nullptr;
  // The text each journal file must hold, by the GLPARA key naming the file, or what a work table must
  // hold after the client's build, by the table's name; null: none.
  void (*files)(sqlite3* db, const CompanyOptions& options,
                std::map<std::string, std::string>& files) = nullptr;
};

const std::vector<const ClientProfile*>& ClientProfiles();
// The profile of a company code; null for a code without one.
const ClientProfile* FindClientProfile(std::string_view company);

// The profiles, one per file.
const ClientProfile& GanderoProfile();
const ClientProfile& PortivanProfile();
const ClientProfile& FolbatProfile();
const ClientProfile& JevProfile();
const ClientProfile& Davri2Profile();
const ClientProfile& CpfDistProfile();
const ClientProfile& BoltarProfile();
const ClientProfile& VuntProfile();
const ClientProfile& PuvaneProfile();
const ClientProfile& VobProfile();
const ClientProfile& KlombProfile();
const ClientProfile& DremosProfile();
const ClientProfile& GruvitProfile();
const ClientProfile& VortProfile();
const ClientProfile& OlukProfile();
const ClientProfile& TukProfile();
const ClientProfile& Vort2Profile();
const ClientProfile& BuskaleProfile();
const ClientProfile& DulmarProfile();
const ClientProfile& QiProfile();
const ClientProfile& UrokProfile();
const ClientProfile& DrumonProfile();
const ClientProfile& LupProfile();
const ClientProfile& BamiltoProfile();
const ClientProfile& Jov2Profile();
const ClientProfile& JibProfile();
const ClientProfile& KyProfile();
const ClientProfile& KafProfile();
const ClientProfile& KestolProfile();
const ClientProfile& TorveliProfile();
const ClientProfile& GrenoProfile();
const ClientProfile& U3oProfile();
const ClientProfile& KaldoraProfile();
const ClientProfile& SlemProfile();
const ClientProfile& DetailProfile();
const ClientProfile& YuProfile();
const ClientProfile& TozProfile();
const ClientProfile& Davri1Profile();
const ClientProfile& Valdru2Profile();

// Shared pieces of the profiles.
// A GLPARA row of the company (the next free ID of its rows).
void AddGlParameter(sqlite3* db, const CompanyOptions& options, std::string_view key, std::string_view desc,
                    std::string_view value);
// The optional COMPANY and TAXCODE columns of GLCOST (with their search index) and GLCOST2.
void AddCompanyTaxColumns(sqlite3* db);
// The optional GLCOST column JDTNUM (journal line numbers), which a client's journal or report order names.
void AddJournalNumberColumn(sqlite3* db);
// The optional analysis text columns POSTINGKEY, ITEMTEXT and ASSIGNMENT of GLCOST and GLCOST2, which a
// client's line writer fills or its summary query groups by.
void AddAnalysisTextColumns(sqlite3* db);
// A copy of an employee under another number: his employee, user, pay header, cost-centre and bank rows
// (no pay items, claims or analysis texts). Added after the expected journal was made, so the copy's
// payroll is not in it.
void CopyEmployee(sqlite3* db, std::string_view from, std::string_view to);
// One EMPMISC row (the employee's analysis texts, empty) for every employee.
void AddEmpMiscRows(sqlite3* db);
// CODE map codes for every code of the categories: the category's first letter and the code's first
// seven characters ("DEP"/"FINANCE" gives "DFINANCE").
void AddMapCodes(sqlite3* db, const std::vector<std::string_view>& categories);
// DEP code descriptions in the form project-division-location-department ("PRJ-DIV-LOC-" + the code).
void AddProjectDepartments(sqlite3* db);
// A profit-and-loss GLCODE account of the profile.
void AddPlAccount(sqlite3* db, std::string_view glcode, std::string_view description);
// Moves an expected amount (in cents) from one account to another.
void MoveExpected(Movements& movements, std::string_view from, std::string_view to, int64_t amount);
// A GL line of a profile's own with the account of its "NONE" header.
struct LineAccount {
  std::string_view side;
  std::string_view line;
  std::string_view glcode;
  std::string_view description;
  std::string_view type;  // GLCODE GLTYPE
};
// Their GLLINE rows (numbered from first_seq), "NONE" headers and GLCODE accounts.
void AddLineAccounts(sqlite3* db, const std::vector<LineAccount>& accounts, int64_t first_seq);
// The account of a line of the table; a line not in it is the profile's fault.
std::string_view LineAccountOf(const std::vector<LineAccount>& accounts, std::string_view side,
                               std::string_view line);
// A GLCODE account and its debit GLHEADER row under the category key of a run without category mode
// ("CST"), where the CPF split lines look their accounts up.
void AddCpfSplitAccount(sqlite3* db, std::string_view line, std::string_view glcode,
                        std::string_view description);
// The CPF split lines take every line carrying CPFEMPER, credit lines included: the CPF credit line
// posts TOTAL_CPF (|CPFEMPEE| + CPFEMPER, the same amount) instead.
void MapCpfCreditThroughTotal(sqlite3* db);

// Bonus and special pay runs of the period: every other bank-paid CPF payer gets a bonus run "B" with
// item BONUS (an additional wage, on debit line BON, account 6150), every third a special run "S" with
// item COMM; each run's header with its CPF (employer 17 % rounded, employee 20 % truncated, to the
// dollar), net pay to the bank, and the bonus's YTDEMPL ACTUAL_AW_PAID. Then the CPF credit line goes
// through TOTAL_CPF.
void AddBonusRuns(sqlite3* db, const CompanyOptions& options);
// What the runs of AddBonusRuns post as the generic company posts them.
void ExpectBonusRuns(sqlite3* db, const CompanyOptions& options, Movements& movements);
// The bonus and special runs' CPFEMPER of each employee that has them, in cents.
std::map<std::string, int64_t> BonusRunsEmployerCpf(sqlite3* db, const CompanyOptions& options);

// KY and KAF (column_map_rows.cpp). A mid-month run "M" of advances for every odd-numbered paid
// employee: half the basic pay in whole dollars, paid as the end-month net pay is (bank, cash or cheque,
// with a CHEQUETRX row), no CPF.
void AddMidMonthAdvances(sqlite3* db, const CompanyOptions& options);
// The rows both companies add: the advances, the employee's CPF line, the CST headers, the reserved
// map rows (below), the analysis text columns and each line's summary column (GLLINE HEADER "C", "D"...).
void WriteGiroCompany(sqlite3* db, const CompanyOptions& options);
// What the advances post (basic pay on 6100, net pay on its payable account), and the employee's CPF
// on its own account.
void ExpectGiroCompany(sqlite3* db, const CompanyOptions& options, Movements& movements);
// The employee's CPF on a credit line of its own (EECPF, account 2201): these companies take it with its
// sign, and only a line holding it alone posts its absolute value.
void AddEmployeeCpfLine(sqlite3* db);
// A copy of every NONE header under the category, where the category has none for the side and line.
void AddCategoryHeaders(sqlite3* db, std::string_view category);
// Reserved EXCELMAP rows: one without a value in the period, one naming the head-count column PERCENT.
void AddReservedColumnMapRows(sqlite3* db);
// EXCELMAP as the company's build leaves it, in column order: "PAYITEM ITEM ITEMTYPE ISVALUE LINE GLCODE
// DEBIT_CREDIT FIELDNAME EXCEL_COL RESV" per row, rows joined by '|'.
std::string ExpectedColumnMap(sqlite3* db, const CompanyOptions& options, std::string_view company);
// The run user's RP_HTRX rows after a build of all runs: "COSTCENTE PERCENT column=amount ..." per cost
// centre in order, joined by '|'; head counts only after a Preview.
std::string ExpectedCostCentreMatrix(sqlite3* db, const CompanyOptions& options, bool preview);
// The GL-file companies (glfile_profiles.cpp). A group's own debit account for an item.
struct GLFileOverride {
  std::string_view group;
  std::string_view item;
  std::string_view debit;
};
// GLFILE rows of every item for each group, earnings credited to salaries payable ("BANK", the bank
// source's account, when bank_credit), deductions, employee CPF and funds debited to a deductions account
// (2105) and the no-pay leave credited to a recovery account (6105); the GLPARA MEDICAL row goes, so that
// claims post through the pair writers only. With a pay_item_group the groups get the summary items only
// and that group the pay items.
void WriteGLFileCompany(sqlite3* db, const CompanyOptions& options,
                        const std::vector<std::string_view>& groups,
                        const std::vector<GLFileOverride>& overrides = {}, bool bank_credit = false,
                        std::string_view pay_item_group = {});
// How a GL-file company's build takes its items.
struct GLFileExpectation {
  // The employee column naming the GLFILE group ("CLASSIFICATION_CODE", "CATEGORY_CODE"); empty: "NONE".
  std::string_view class_column;
  // Pay items fall back to the group "NONE" (summary items never do).
  bool none_fallback = true;
  // Claims post each approved MEDICAL row whole on the claim's cost centre instead of the split item.
  bool claims_unsplit = false;
  // A negative earning or a positive deduction swaps the sides of its pair.
  bool side_rule = true;
  // The amount (in cents) as posted, by the employee's currency; null: as it stands.
  std::function<int64_t(const std::string& currency, int64_t cents)> convert;
  // The account that "BANK" stands for, by the employee's currency.
  std::function<std::string(const std::string& currency)> bank_account;
  // The account posted instead of a GLFILE account for a cost centre; null: the account.
  std::function<std::string(const std::string& cost_centre, const std::string& account)> account_of;
};
// The currency companies: foreign staff paid in USD (EMPLOYEE FCURR_CODE) from an SGD bank account of
// their own (2101); GL_BANKSOURCE rows of company SG01 for SGD and USD; EXRATE USD to SGD 1.35 for the
// period (beside USD to MYR and the month before); the optional GLCOST columns EXRATE and COMPANY_DESC.
void WriteForeignCurrencyPay(sqlite3* db, const CompanyOptions& options);
// An amount in cents of the employee's currency in the bank's, as the currency writer converts it.
int64_t ToBankCurrency(const std::string& currency, int64_t cents);
// The account "BANK" stands for with the employee's currency.
std::string BankAccount(const std::string& currency);
// Replaces the movements by the pairs of every summary item, pay item and claim of the period split over
// the employee's cost centres, less the cents of the period's SDF on both levy accounts.
void ExpectGLFileJournal(sqlite3* db, const CompanyOptions& options, const GLFileExpectation& rules,
                         Movements& movements);

// The SDF is paid in whole dollars: without the claims mode the build takes the cents of the period's SDF
// off the levy's debit and credit account once.
void TakeSdfCents(sqlite3* db, const CompanyOptions& options, const std::string& debit,
                  const std::string& credit, Movements& movements);

// Splits every claim of MEDICAL into parts of equal amount and GST in whole cents (the first row keeps the
// rest); value names a part's text in the column (null: as the claim had it).
void SplitClaims(sqlite3* db, size_t parts, std::string_view column,
                 const std::function<std::optional<std::string>(size_t claim, size_t part)>& value);
// CPF rates: the CPF payers of the period become class "S" (EMPLOYEE FUND_LEVY "CLASS1"); CPFNEW2 rows of
// CPF years 2012 to 2016, class S, employer rates 17 / 13 / 9 / 7.5 % up to 55 / 60 / 65 / over 65 years.
void AddEmployerCpfRates(sqlite3* db, const CompanyOptions& options);
// The employer rate of those rows (hundredths of a percent) at the age on the period (months since the
// birth date's month / 12, to two decimals).
int64_t EmployerCpfRate(const std::string& dob, const std::string& period);
// a / b of positive numbers rounded as the engine's decimal rounding rounds an exact quotient: a fraction
// from 0.495 up rounds up.
int64_t RoundDiv(int64_t a, int64_t b);
// The engine's daily rate in cents of an EMPLOYEE NEW_SALARY and DAY_WORK_PERWEEK: salary x 12 / (days x 52),
// rounded; -1 without a working week.
int64_t DailyRateCents(const std::string& monthly_salary, const std::string& days_per_week);

// Rows of a query, each column as text (NULL as empty).
std::vector<std::vector<std::string>> ReadRows(sqlite3* db, std::string_view sql);
// A MONEY or percent text in hundredths (whole cents).
int64_t Hundredths(const std::string& text);
// Each employee's cost-centre percents of the period in hundredths, in cost-centre order.
std::map<std::string, std::vector<int64_t>> CostCentrePercents(sqlite3* db, const std::string& period);
// The engine's split of an amount in cents over cost-centre percents: each share rounded to the cent
// (a fraction from 0.495 up rounds up, as the engine's decimal rounding does), the last the rest.
std::vector<int64_t> SplitCents(int64_t amount, const std::vector<int64_t>& percents);
// One more approved claim of the period (pay run E) per employee, codes GP, DENTAL and SPEC in turn, with
// 9 % GST included, on the employee's cost centre: the claims journals' material.
void AddStaffClaims(sqlite3* db, const CompanyOptions& options);
// Journal lines by (side, account) as "D 6300 12.34|C 2100 ..." in key order (the claims journals' files).
std::string SideAccountText(const std::map<std::pair<std::string, std::string>, int64_t>& lines);
// Cents as "0.00" text with a minus sign.
std::string CentsText(int64_t cents);
// Int(a x b / c) in whole dollars of amounts in cents, truncated toward zero, as cents.
int64_t WholeDollarsCents(int64_t a, int64_t b, int64_t c);

}  // namespace gen::detail
