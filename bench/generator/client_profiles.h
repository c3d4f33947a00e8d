// Client profiles of the generator: what a client's layout adds to the generated company (optional
// columns, GL parameters, map codes, analysis texts) and where its journal puts the accounts. Each
// profile lives in a file of its own and is listed once in ClientProfiles() (client_profiles.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gen_internal.h"

namespace gen::detail {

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
  void (*report_journals)(sqlite3* db, const CompanyOptions& options, std::map<int, Movements>& journals) = nullptr;
  // The text each journal file must hold, by the GLPARA key naming the file, or what a work table must
  // hold after the client's build, by the table's name; null: none.
  void (*files)(sqlite3* db, const CompanyOptions& options, std::map<std::string, std::string>& files) = nullptr;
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
const ClientProfile& TozProfile();
const ClientProfile& Davri1Profile();
const ClientProfile& Valdru2Profile();

// Shared pieces of the profiles.
// A GLPARA row of the company (the next free ID of its rows).
void AddGlParameter(sqlite3* db, const CompanyOptions& options, std::string_view key, std::string_view desc,
                    std::string_view value);
// The optional COMPANY and TAXCODE columns of GLCOST (with their search index) and GLCOST2.
void AddCompanyTaxColumns(sqlite3* db);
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
std::string_view LineAccountOf(const std::vector<LineAccount>& accounts, std::string_view side, std::string_view line);
// A GLCODE account and its debit GLHEADER row under the category key of a run without category mode
// ("CST"), where the CPF split lines look their accounts up.
void AddCpfSplitAccount(sqlite3* db, std::string_view line, std::string_view glcode, std::string_view description);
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
// Cents as "0.00" text with a minus sign.
std::string CentsText(int64_t cents);
// Int(a x b / c) in whole dollars of amounts in cents, truncated toward zero, as cents.
int64_t WholeDollarsCents(int64_t a, int64_t b, int64_t c);

}  // namespace gen::detail
