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

}  // namespace gen::detail
