// The one table of client profiles and the pieces they share.
#include "client_profiles.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <sqlite3.h>

#include "platform/db/connection.h"

namespace gen::detail {

const std::vector<const ClientProfile*>& ClientProfiles() {
  static const std::vector<const ClientProfile*> profiles = {&GanderoProfile(), &PortivanProfile(),
                                                             &FolbatProfile(), &JevProfile(), &Davri2Profile(),
                                                             &CpfDistProfile()};
  return profiles;
}

const ClientProfile* FindClientProfile(std::string_view company) {
  const auto& profiles = ClientProfiles();
  const auto found = std::find_if(profiles.begin(), profiles.end(),
                                  [&](const ClientProfile* p) { return p->code == company; });
  return found == profiles.end() ? nullptr : *found;
}

void AddGlParameter(sqlite3* db, const CompanyOptions& options, std::string_view key, std::string_view desc,
                    std::string_view value) {
  Execute(db,
          "INSERT INTO GLPARA (CODE, ID, \"KEY\", \"DESC\", PARAMETER) "
          "SELECT ?, COALESCE(MAX(ID), 0) + 1, ?, ?, ? FROM GLPARA WHERE CODE = ?",
          {std::string_view(options.company), key, desc, value, std::string_view(options.company)});
}

void AddCompanyTaxColumns(sqlite3* db) {
  for (const char* table : {"GLCOST", "GLCOST2"}) {
    const std::string t(table);
    Execute(db, "ALTER TABLE " + t + " ADD COLUMN \"COMPANY\" CHAR(8) NOT NULL DEFAULT ''");
    Execute(db, "ALTER TABLE " + t + " ADD COLUMN \"TAXCODE\" CHAR(4) NOT NULL DEFAULT ''");
  }
  Execute(db,
          "CREATE INDEX \"GLCOST.DEBIT_CREDIT+COST_CENTRE+GLCODE+CHAR1+CHAR2+GLLINE+COMPANY+TAXCODE\" ON GLCOST "
          "(DEBIT_CREDIT, COST_CENTRE, GLCODE, CHAR1, CHAR2, GLLINE, COMPANY, TAXCODE)");
}

void AddEmpMiscRows(sqlite3* db) { Execute(db, "INSERT INTO EMPMISC (EMP_NO) SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO"); }

void AddMapCodes(sqlite3* db, const std::vector<std::string_view>& categories) {
  for (std::string_view category : categories) {
    Execute(db, "UPDATE CODE SET MAPCODE = SUBSTR(CATEGORY, 1, 1) || SUBSTR(CODE, 1, 7) WHERE CATEGORY = ?",
            {category});
  }
}

void AddCpfSplitAccount(sqlite3* db, std::string_view line, std::string_view glcode, std::string_view description) {
  Execute(db, "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, SEQ, CONTROL) VALUES (?, ?, 'P', 900, 'N')",
          {glcode, description});
  Execute(db, "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('CST', 'D', ?, ?)",
          {glcode, line});
}

void MapCpfCreditThroughTotal(sqlite3* db) {
  Execute(db, "DELETE FROM GLBODY WHERE DEBIT_CREDIT = 'C' AND LINE = 'CPF'");
  Execute(db, "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('C', 'CPF', 'TOTAL_CPF')");
}

std::vector<std::vector<std::string>> ReadRows(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const std::string text(sql);
  if (sqlite3_prepare_v2(db, text.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    throw db::Error(std::string(sqlite3_errmsg(db)) + " [SQL: " + text + "]");
  }
  std::vector<std::vector<std::string>> rows;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const auto* value = sqlite3_column_text(stmt, i);
      row.emplace_back(value == nullptr ? "" : reinterpret_cast<const char*>(value));
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) throw db::Error(std::string(sqlite3_errmsg(db)) + " [SQL: " + text + "]");
  return rows;
}

int64_t Hundredths(const std::string& text) { return text.empty() ? 0 : std::llround(std::stod(text) * 100); }

std::map<std::string, std::vector<int64_t>> CostCentrePercents(sqlite3* db, const std::string& period) {
  std::map<std::string, std::vector<int64_t>> percents;
  for (const auto& row : ReadRows(db, "SELECT EMPCODE, PERIOD, PERCENT FROM COSTCTR ORDER BY EMPCODE, COST_CENTRE")) {
    if (row[1] == period) percents[row[0]].push_back(Hundredths(row[2]));
  }
  return percents;
}

std::vector<int64_t> SplitCents(int64_t amount, const std::vector<int64_t>& percents) {
  std::vector<int64_t> shares;
  int64_t posted = 0;
  for (size_t i = 0; i < percents.size(); ++i) {
    int64_t share = amount - posted;
    if (i + 1 < percents.size()) {
      const int64_t scaled = amount * percents[i];  // ten-thousandths of a cent
      const int64_t whole = std::llabs(scaled) / 10000 + (std::llabs(scaled) % 10000 >= 4950 ? 1 : 0);
      share = scaled < 0 ? -whole : whole;
    }
    posted += share;
    shares.push_back(share);
  }
  return shares;
}

int64_t WholeDollarsCents(int64_t a, int64_t b, int64_t c) {
  if (c == 0) throw std::logic_error("WholeDollarsCents: division by zero");
  const __int128 dollars = static_cast<__int128>(a) * b / (static_cast<__int128>(c) * 100);
  return static_cast<int64_t>(dollars) * 100;
}

}  // namespace gen::detail
