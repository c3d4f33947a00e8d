// Synthetic Singapore company: a payroll database with one period of results and a complete GL mapping.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/sys/currency.h"

namespace gen {

struct CompanyOptions {
  int employees = 200;
  uint64_t seed = 1;
  std::string period = "202403";  // YYYYMM; the pay run is always the end-month run 'E'
  // Company code of the variant exported through the default workbook; TextCompanyCode() gives the
  // code of the variant written as a text upload file. Both share the payroll data and the mapping.
  // A client code with a profile (ClientProfileCodes()) adds that client's rows and columns.
  std::string company = "DEMO";
  std::string user = "ADMIN";  // the run user: EMPSERV rows are written for this user
};

// The OpenPGP recipient of DRUMON's encrypted journal (its PGPSETUP row): a test key of this mail must be
// valid in the keyring of the run (GNUPGHOME), whose default key signs. Never a real key.
inline constexpr const char* kTestPgpRecipient = "payroll-test@example.invalid";
// The name of that encrypted journal, without a folder: it lands in the run's export folder.
inline constexpr const char* kTestPgpOutput = "GLREPORT.ASC";

// The client codes whose profile --company can name.
std::vector<std::string> ClientProfileCodes();

// Code of the text-upload variant: the company code's first five characters followed by "TXT".
std::string TextCompanyCode(const std::string& company);

// Debit and credit that a general build of the period must leave on one account (after
// normalisation: each account's lines carry one sign, so one of the two is zero).
struct ExpectedAccount {
  std::string glcode;
  std::string description;
  sys::Currency debit;
  sys::Currency credit;
};

struct ExpectedJournal {
  std::vector<ExpectedAccount> accounts;  // in account order, accounts without amount left out
  sys::Currency total_debit;
  sys::Currency total_credit;
};

struct CompanySummary {
  int employees = 0;
  std::string text_company;
  std::string client_profile;  // the client code of the profile applied; empty without one
  ExpectedJournal journal;
  // A profile's other journals by their Report Type item (VOB's statistical journals); each build
  // empties the user's journal first, so each is the whole journal of its build.
  std::map<int, ExpectedJournal> report_journals;
  // A profile's journal text files: the bytes each must hold (CR LF lines), by the GLPARA key that
  // names it (615KLOMB's APPAYROLL, APPAYROLL_MID, APPAYROLL_END); or a work table's rows after the
  // client's build, by the table's name (DREMOS's GLCOST and COSTCTR, rows joined by "|"), or a column's
  // sums per side and account, by table and column (JOV2's "GLCOST.GST_AMOUNT").
  std::map<std::string, std::string> files;
};

// The input files a profile's run reads, written into the folder its run exports to (utility --batch
// --out), where the name its GLPARA row stores (a name without a folder) is found: UROK's accrual
// workbook, the rows of files["PARA3"] as typed on the fourth worksheet. Other profiles have none.
// Returns the files written.
std::vector<std::filesystem::path> WriteRunInputs(const CompanySummary& summary,
                                                  const std::filesystem::path& folder);

// Raises std::invalid_argument naming the option when an option cannot make a company.
void CheckOptions(const CompanyOptions& options);

// Creates the database file from schema_dir/*.sql (the file must not exist) and fills it in one
// transaction. The same options and seed always give the same rows.
CompanySummary MakeCompany(const std::filesystem::path& file, const CompanyOptions& options,
                           const std::filesystem::path& schema_dir);

// The expected journal as tab-separated lines: a heading, one line per account, then the totals.
std::string FormatExpectedJournal(const ExpectedJournal& journal);

}  // namespace gen
