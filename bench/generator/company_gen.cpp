// The generator's entry: option checks, the database and its one transaction, and the expected journal.
#include "company_gen.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

#include <sqlite3.h>

#include "client_profiles.h"
#include "gen_internal.h"
#include "platform/db/connection.h"
#include "platform/db/value.h"

namespace gen {

namespace detail {

// The state moves on by a fixed odd step, so it passes through all 2^64 values before it repeats.
// The shifts and multiplications work on the copy z alone; feeding the mixed value back into
// state_ would change every later number and so every generated row.
uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Requires lo <= hi: with hi = lo - 1 the span is 0 and the modulo divides by zero, so Pick needs
// a non-empty list. Between(1, 100) has span 100; Next() % 100 gives 0 to 99, and adding lo gives
// 1 to 100.
int64_t Rng::Between(int64_t lo, int64_t hi) {
  const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
  return lo + static_cast<int64_t>(Next() % span);
}

// Columns A and B of table T give INSERT INTO T ("A","B") VALUES (?,?). The column names are
// quoted because some, such as KEY and DESC, are SQL keywords; the table name goes in as it
// stands. A failed prepare leaves stmt_ null, so the throw leaks nothing although the destructor
// does not run.
Inserter::Inserter(sqlite3* db, std::string_view table, const std::vector<std::string_view>& columns)
    : db_(db), columns_(columns.size()), table_(table) {
  std::string sql = "INSERT INTO " + table_ + " (";
  std::string marks;
  for (size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? ",\"" : "\"") + std::string(columns[i]) + "\"";
    marks += i ? ",?" : "?";
  }
  sql += ") VALUES (" + marks + ")";
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
    throw db::Error(std::string(sqlite3_errmsg(db_)) + " [SQL: " + sql + "]");
  }
}

Inserter::~Inserter() { sqlite3_finalize(stmt_); }

namespace {

void BindCells(sqlite3_stmt* stmt, std::initializer_list<Cell> cells) {
  // SQLite numbers its parameters from 1, not 0.
  int index = 1;
  for (const Cell& cell : cells) {
    if (const auto* n = std::get_if<int64_t>(&cell)) {
      sqlite3_bind_int64(stmt, index, *n);
    } else if (const auto* d = std::get_if<double>(&cell)) {
      sqlite3_bind_double(stmt, index, *d);
    } else if (const auto* t = std::get_if<std::string_view>(&cell)) {
      // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the text must live
      // until the step is done. Row and Execute both step before they return, while the caller's
      // cells still exist.
      sqlite3_bind_text(stmt, index, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
    } else if (const auto* c = std::get_if<Cents>(&cell)) {
      // MONEY is a REAL of at most four decimals; whole cents over 100 read back exact.
      sqlite3_bind_double(stmt, index, static_cast<double>(c->value) / 100.0);
    } else {
      sqlite3_bind_null(stmt, index);
    }
    ++index;
  }
}

}  // namespace

void Inserter::Row(std::initializer_list<Cell> cells) {
  // SQLite would take an unbound parameter as NULL, so a row that is one value short would go in
  // without an error.
  if (cells.size() != columns_) {
    throw std::logic_error(table_ + ": " + std::to_string(cells.size()) + " values for " +
                           std::to_string(columns_) + " columns");
  }
  BindCells(stmt_, cells);
  const int rc = sqlite3_step(stmt_);
  // Reset and cleared before the result is checked, so the statement is ready for the next row
  // even after a failure and holds no pointer into this row's texts.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  if (rc != SQLITE_DONE) throw db::Error(table_ + ": " + sqlite3_errmsg(db_));
}

// For statements that return no rows: a SELECT with a result steps to SQLITE_ROW and is raised as
// an error. Only the first statement of the text runs, as the prepare call drops the rest.
void Execute(sqlite3* db, std::string_view sql, std::initializer_list<Cell> cells) {
  sqlite3_stmt* stmt = nullptr;
  const std::string text(sql);
  if (sqlite3_prepare_v2(db, text.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    throw db::Error(std::string(sqlite3_errmsg(db)) + " [SQL: " + text + "]");
  }
  BindCells(stmt, cells);
  const int rc = sqlite3_step(stmt);
  // Finalized before the check so that the throw does not leak the statement.
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) throw db::Error(std::string(sqlite3_errmsg(db)) + " [SQL: " + text + "]");
}

// The period must have passed CheckOptions, since the month indexes kDays unchecked. The day is
// not compared with the month's length. PeriodDate("202402", 0) gives "2024-02-29", and day 5
// gives "2024-02-05".
std::string PeriodDate(const std::string& period, int day) {
  const int year = std::stoi(period.substr(0, 4));
  const int month = std::stoi(period.substr(4, 2));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[month - 1];
  if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) last = 29;
  const int d = day == 0 ? last : day;
  return period.substr(0, 4) + "-" + period.substr(4, 2) + "-" + (d < 10 ? "0" : "") + std::to_string(d);
}

}  // namespace detail

// DEMO gives DEMOTXT. The result has at most eight characters, the same limit CheckOptions sets
// for the company code.
std::string TextCompanyCode(const std::string& company) { return company.substr(0, 5) + "TXT"; }

std::vector<std::string> ClientProfileCodes() {
  std::vector<std::string> codes;
  for (const detail::ClientProfile* p : detail::ClientProfiles()) codes.emplace_back(p->code);
  return codes;
}

void CheckOptions(const CompanyOptions& options) {
  if (options.employees < 1) throw std::invalid_argument("employees: at least one employee is needed");
  const std::string& p = options.period;
  const bool digits =
      p.size() == 6 && std::all_of(p.begin(), p.end(), [](unsigned char c) { return std::isdigit(c); });
  // The digit test comes first so that std::stoi sees digits only; otherwise it would raise its
  // own error, without the option's name.
  if (!digits || std::stoi(p.substr(4, 2)) < 1 || std::stoi(p.substr(4, 2)) > 12 ||
      std::stoi(p.substr(0, 4)) < 1990) {
    throw std::invalid_argument("period: expected YYYYMM, got '" + p + "'");
  }
  // Underscores pass as well. Quote marks do not, which matters because ExpectGLFileJournal puts
  // the user code straight into its SQL text.
  auto plain_code = [](const std::string& code, size_t width) {
    if (code.empty() || code.size() > width) return false;
    return std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
  };
  if (!plain_code(options.company, 8)) {
    throw std::invalid_argument("company: 1 to 8 letters or digits, got '" + options.company + "'");
  }
  // An eight-character code that already ends in TXT, such as ABCDETXT, maps to itself, and the
  // two variants would share one code.
  if (TextCompanyCode(options.company) == options.company) {
    throw std::invalid_argument("company: '" + options.company +
                                "' leaves no code for the text-upload variant");
  }
  if (!plain_code(options.user, 8)) {
    throw std::invalid_argument("user: 1 to 8 letters or digits, got '" + options.user + "'");
  }
}

CompanySummary MakeCompany(const std::filesystem::path& file, const CompanyOptions& options,
                           const std::filesystem::path& schema_dir) {
  // Checked before anything is created, so a bad option leaves no database file behind.
  CheckOptions(options);
  const detail::ClientProfile* profile = detail::FindClientProfile(options.company);
  db::CreateDatabase(file, schema_dir);
  detail::Movements movements;
  std::map<int, detail::Movements> report_movements;
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> descriptions;  // of every account, the generic company's first
  for (const detail::Account& a : detail::Accounts()) descriptions.emplace(a.glcode, a.description);
  {
    db::Connection connection(file.string());
    connection.Connect();
    db::Transaction transaction(connection);
    // The order matters: the profile changes the generic rows, so it runs after setup and payroll,
    // and its expectations are read back from the rows it has left. They may replace the movements
    // WritePayroll gathered, as ExpectGLFileJournal does.
    detail::WriteSetup(connection.handle(), options);
    detail::WritePayroll(connection.handle(), options, movements);
    if (profile != nullptr) {
      profile->write(connection.handle(), options);
      if (profile->expect != nullptr) profile->expect(connection.handle(), options, movements);
      if (profile->report_journals != nullptr)
        profile->report_journals(connection.handle(), options, report_movements);
      if (profile->files != nullptr) profile->files(connection.handle(), options, files);
      // Read after the profile has written, so its own accounts are found too. emplace keeps an
      // existing entry, so a generic account keeps its first description.
      for (const auto& row : detail::ReadRows(connection.handle(), "SELECT GLCODE, \"DESC\" FROM GLCODE"))
        descriptions.emplace(row[0], row[1]);
    }
    transaction.Commit();
  }
  const auto journal_of = [&](const detail::Movements& moves) {
    ExpectedJournal journal;
    for (const auto& [account, cents] : moves) {
      // An account whose postings cancel out gets no line.
      if (cents == 0) continue;
      const std::string glcode = profile != nullptr && profile->journal_account != nullptr
                                     ? profile->journal_account(account)
                                     : account;
      // The description is looked up by the account before renaming; an account without one gets
      // an empty text.
      ExpectedAccount line{glcode, descriptions[account], {}, {}};
      // The raw value counts ten-thousandths: 12345 cents become 1234500, which is 123.45. A
      // negative movement goes to the credit side as a positive amount.
      const sys::Currency amount = sys::Currency::FromRaw(cents * 100);
      (amount.IsNegative() ? line.credit : line.debit) = amount.Abs();
      journal.total_debit += line.debit;
      journal.total_credit += line.credit;
      journal.accounts.push_back(std::move(line));
    }
    // In the order of the journal's accounts, which a profile may have renamed.
    std::sort(journal.accounts.begin(), journal.accounts.end(),
              [](const ExpectedAccount& a, const ExpectedAccount& b) { return a.glcode < b.glcode; });
    return journal;
  };
  CompanySummary summary;
  summary.employees = options.employees;
  summary.text_company = TextCompanyCode(options.company);
  if (profile != nullptr) summary.client_profile = std::string(profile->code);
  summary.journal = journal_of(movements);
  summary.files = std::move(files);
  for (const auto& [item, moves] : report_movements) summary.report_journals[item] = journal_of(moves);
  return summary;
}

std::string FormatExpectedJournal(const ExpectedJournal& journal) {
  // Drops the last two of four decimals: 1234.5000 becomes 1234.50.
  auto money = [](sys::Currency c) {
    std::string text = c.ToPlainString();
    return text.substr(0, text.size() - 2);  // cents: every amount of the journal is whole cents
  };
  std::string out = "ACCOUNT\tDESCRIPTION\tDEBIT\tCREDIT\n";
  for (const ExpectedAccount& a : journal.accounts) {
    out += a.glcode + "\t" + a.description + "\t" + money(a.debit) + "\t" + money(a.credit) + "\n";
  }
  // The empty description field keeps the totals under the debit and credit columns.
  out += "TOTAL\t\t" + money(journal.total_debit) + "\t" + money(journal.total_credit) + "\n";
  return out;
}

}  // namespace gen
