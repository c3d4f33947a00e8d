// Pieces the generator's writers share: the seeded random source, row inserts and the chart of accounts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "company_gen.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gen::detail {

// splitmix64: the same sequence on every platform and library, unlike std's distributions.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // Inclusive range.
  int64_t Between(int64_t lo, int64_t hi);
  bool Percent(int percent) { return Between(1, 100) <= percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Between(0, static_cast<int64_t>(items.size()) - 1))];
  }

 private:
  uint64_t state_;
};

// Money in whole cents while the generator computes; written as a MONEY value.
struct Cents {
  int64_t value;
};
using Cell = std::variant<std::monostate, int64_t, double, std::string_view, Cents>;

// One prepared INSERT of the named columns; every other column takes its default.
class Inserter {
 public:
  Inserter(sqlite3* db, std::string_view table, const std::vector<std::string_view>& columns);
  ~Inserter();
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;
  void Row(std::initializer_list<Cell> cells);

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  size_t columns_;
  std::string table_;
};

// Runs one statement with the cells bound to its ? marks in order.
void Execute(sqlite3* db, std::string_view sql, std::initializer_list<Cell> cells = {});

// Signed account movements of the journal a general build makes: debit positive, credit negative.
using Movements = std::map<std::string, int64_t>;

struct Account {
  std::string_view glcode;
  std::string_view description;
  char type;  // 'P' profit and loss (lines carry a cost centre), 'B' balance sheet
};
const std::vector<Account>& Accounts();

// One journal line of the mapping (GLLINE) with its account (GLHEADER) and pay items (GLBODY).
struct LineDef {
  char side;
  std::string_view line;
  std::string_view description;
  std::string_view glcode;
  std::vector<std::string_view> items;
};
const std::vector<LineDef>& Lines();

// Pay items of P_DTRXAW (ALLOWNCE rows of the year).
struct PayItem {
  std::string_view code;
  std::string_view description;
  char kind;  // 'E' earning, 'D' deduction, 'F' community fund, 'C' claim
};
const std::vector<PayItem>& PayItems();

// A department with its own cost centre (CODE "DEP" and "CST", CTRSETUP text).
struct Department {
  std::string_view code;
  std::string_view description;
  std::string_view cost_centre;
  std::string_view cost_centre_text;
  int weight;        // share of the head count
  bool has_workers;  // employs category WKR (operations, warehouse, logistics)
};
const std::vector<Department>& Departments();

// The GST input-tax account that claims post their GST on (GLPARA GSTCODE).
inline constexpr std::string_view kGstAccount = "1400";

// "YYYY-MM-DD" of a day of the period's month; day 0 means the month's last day.
std::string PeriodDate(const std::string& period, int day);

// Codes, pay items, GL mapping, GLPARA and layout rows: the company's setup.
void WriteSetup(sqlite3* db, const CompanyOptions& options);
// Employees and their pay for the period; adds every posting to the movements.
void WritePayroll(sqlite3* db, const CompanyOptions& options, Movements& movements);

}  // namespace gen::detail
