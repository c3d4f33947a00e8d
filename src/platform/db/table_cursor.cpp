// Keyset cursor over one table: each move, seek and write is one cached prepared statement.
#include "platform/db/table_cursor.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include <sqlite3.h>

namespace db::detail {
namespace {

std::string Placeholder(int n) { return "?" + std::to_string(n); }

// A remembered seek's key: the index (the first row for a shorter key depends on the fields after it)
// and the key's values.
void MemoKeyInto(std::string& out, const std::vector<int>& index, const std::vector<Stored>& key,
                 size_t count) {
  out.clear();
  auto append = [&out](const auto& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  append(index.size());
  for (int c : index) append(c);
  append(count);
  AppendKeyValues(out, key, count);
}

std::string MemoKey(const std::vector<int>& index, const std::vector<Stored>& key, size_t count) {
  std::string out;
  MemoKeyInto(out, index, key, count);
  return out;
}

// Enough for a journal's lines; a cursor that finds more rows starts again rather than grow.
constexpr size_t kMemoRows = 8192;

// The rows one read of a walk asks for: at least wanted, up to a most, a power of two (a few LIMITs).
size_t AheadRows(size_t wanted) {
  constexpr size_t kMaxAhead = 32;
  size_t rows = 2;
  while (rows < wanted && rows < kMaxAhead) rows *= 2;
  return rows;
}

// A cursor's statements by operation, key length and LIMIT.
uint32_t OpKey(uint32_t op, size_t key_length, size_t rows) {
  return op | static_cast<uint32_t>(key_length << 8) | static_cast<uint32_t>(rows << 16);
}

}  // namespace

TableCursor::TableCursor(Connection& connection, std::shared_ptr<const TableInfo> info,
                         std::string fixed_where, std::vector<Param> params, std::vector<int> default_index)
    : connection_(connection),
      info_(std::move(info)),
      fixed_where_(std::move(fixed_where)),
      params_(std::move(params)),
      index_(default_index),
      default_index_(std::move(default_index)) {
  table_sql_ = QuoteName(info_->name);
  all_columns_ = "rowid";
  for (const auto& c : info_->columns) {
    all_columns_ += "," + QuoteName(c.name);
    if (c.kind == ColumnKind::kAny) refetch_after_write_ = true;
  }
  for (const auto& p : params_) bound_.push_back(ToStored(p.value, ColumnDef{}, connection_.GetDateFormat()));
  row_.assign(info_->columns.size(), Stored());
  loaded_.assign(row_.size(), 0);
  wanted_.assign(row_.size(), 0);

  // "COL = :PARAM" / "COL = 'text'" / "COL = 12" terms joined by AND: a new row is given these
  // values, and a row that would not keep them is refused.
  if (!fixed_where_.empty()) {
    static const std::regex kAnd(R"(\s+AND\s+)", std::regex::icase);
    static const std::regex kTerm(
        R"re(^\s*(?:"?\w+"?\.)?"?(\w+)"?\s*=\s*(?::(\w+)|'((?:[^']|'')*)'|(-?\d+(?:\.\d+)?))\s*$)re");
    where_is_stamps_ = true;
    std::sregex_token_iterator it(fixed_where_.begin(), fixed_where_.end(), kAnd, -1), end;
    for (; it != end; ++it) {
      std::string term = *it;
      std::smatch m;
      int column = -1;
      if (std::regex_match(term, m, kTerm)) column = info_->Find(m[1].str());
      if (column < 0) {
        where_is_stamps_ = false;
        continue;
      }
      Value value;
      if (m[2].matched) {
        std::string name = ToUpper(m[2].str());
        bool found = false;
        for (const auto& p : params_) {
          if (p.upper_name == name) {
            value = p.value;
            found = true;
          }
        }
        if (!found) throw Error("parameter :" + m[2].str() + " has no value");
      } else if (m[3].matched) {
        value = std::regex_replace(m[3].str(), std::regex("''"), "'");
      } else {
        value = m[4].str();
      }
      stamps_.emplace_back(column, stamp_values_.size());
      stamp_values_.push_back(
          ToStored(value, info_->columns[static_cast<size_t>(column)], connection_.GetDateFormat()));
    }
  }
  // A move reads what it compares and checks: the index and the WHERE's stamped columns.
  for (const auto& [column, k] : stamps_) wanted_[static_cast<size_t>(column)] = 1;
  for (int c : index_) wanted_[static_cast<size_t>(c)] = 1;
  BuildSelectList();
}

void TableCursor::BuildSelectList() {
  // Rows read ahead hold the columns selected when they were read.
  DropAhead();
  select_list_ = "rowid";
  selected_.clear();
  for (size_t i = 0; i < wanted_.size(); ++i) {
    if (!wanted_[i]) continue;
    select_list_ += "," + QuoteName(info_->columns[i].name);
    selected_.push_back(i);
  }
  prepared_.clear();
}

void TableCursor::Want(size_t column) {
  if (wanted_[column]) return;
  wanted_[column] = 1;
  BuildSelectList();
}

TableCursor::~TableCursor() {
  if (held_.empty()) return;
  try {
    WriteHeld();
  } catch (...) {
    // A write to a temp table failing as its cursor closes: nobody is left to report it to.
  }
  connection_.Unhold(this);
}

void TableCursor::LoadRest() const {
  // The cursor is only ever made as a mutable object; reading on demand is not a change of its row.
  auto* self = const_cast<TableCursor*>(this);
  Prepared& p = self->Statement(
      0xFFFC, [&] { return "SELECT " + all_columns_ + " FROM " + table_sql_ + " WHERE rowid = ?1"; });
  StatementUse use(p.stmt);
  Bind(p.stmt, 1, rowid_);
  const bool found = Step(p.stmt);
  for (size_t i = 0; i < row_.size(); ++i) {
    if (loaded_[i]) continue;
    // A row deleted since the move has nothing more to give: its unread columns read as NULL.
    if (found) {
      ReadColumnInto(p.stmt, static_cast<int>(i) + 1, row_[i]);
    } else {
      row_[i] = Stored();
    }
    loaded_[i] = 1;
  }
}

const std::vector<Stored>& TableCursor::Row() const {
  if (has_row_ && std::find(loaded_.begin(), loaded_.end(), 0) != loaded_.end()) LoadRest();
  return row_;
}

const Stored& TableCursor::Column(size_t column) const {
  if (has_row_ && !loaded_[column]) {
    const_cast<TableCursor*>(this)->Want(column);
    LoadRest();
  }
  return row_[column];
}

RowMark TableCursor::MarkCurrent() const {
  RowMark mark;
  if (!has_row_) return mark;
  mark.valid = true;
  mark.rowid = rowid_;
  mark.row = row_;
  mark.read = loaded_;
  return mark;
}

void TableCursor::Borrow(RowMark& entry) {
  Placed();
  if (borrowed_ && rowid_ == entry.rowid) return;  // standing on it already
  if (borrowed_) {
    RowMark& own = memo_.rows.at(rowid_);
    std::swap(own.row, row_);
    std::swap(own.read, loaded_);
  }
  std::swap(entry.row, row_);
  std::swap(entry.read, loaded_);
  if (loaded_.empty()) loaded_.assign(row_.size(), 1);
  rowid_ = entry.rowid;
  has_row_ = true;
  borrowed_ = true;
}

void TableCursor::GiveBack() {
  if (!borrowed_) return;
  borrowed_ = false;
  if (auto it = memo_.rows.find(rowid_); it != memo_.rows.end()) it->second = MarkCurrent();
}

void TableCursor::Restore(const RowMark& mark) {
  Placed();
  GiveBack();
  rowid_ = mark.rowid;
  row_ = mark.row;
  if (mark.read.empty()) {
    loaded_.assign(row_.size(), 1);
  } else {
    loaded_ = mark.read;
  }
  has_row_ = true;
}

std::optional<std::vector<RowMark>> TableCursor::MarksFrom(const std::vector<Stored>& key, size_t limit) {
  // Held writes of the table go first, so that the rows read are the table's as it stands.
  connection_.StateOf(info_->name);
  const size_t k = std::min(key.size(), index_.size());
  std::string order;
  for (int c : index_) order += QuoteName(info_->columns[static_cast<size_t>(c)].name) + ",";
  const std::string sql = "SELECT " + all_columns_ + " FROM " + table_sql_ + " WHERE " +
                          (k ? Compare(k, false, ">=", 1) : std::string("1")) +
                          Filters(static_cast<int>(k) + 1) + " ORDER BY " + order + "rowid LIMIT " +
                          std::to_string(limit);
  auto it = prepared_by_sql_.find(sql);
  if (it == prepared_by_sql_.end()) it = prepared_by_sql_.emplace(sql, Prepare(sql)).first;
  Prepared& p = it->second;
  StatementUse use(p.stmt);
  for (size_t i = 0; i < k; ++i) Bind(p.stmt, static_cast<int>(i) + 1, key[i]);
  BindFilters(p, static_cast<int>(k) + 1);
  std::vector<RowMark> marks;
  const size_t columns = info_->columns.size();
  while (marks.size() < limit && Step(p.stmt)) {
    RowMark& mark = marks.emplace_back();
    mark.valid = true;
    mark.rowid = sqlite3_column_int64(p.stmt, 0);
    mark.row.resize(columns);
    for (size_t i = 0; i < columns; ++i) ReadColumnInto(p.stmt, static_cast<int>(i) + 1, mark.row[i]);
  }
  return marks;
}

void TableCursor::TakeWholeRow(const std::vector<Stored>& row) {
  GiveBack();
  row_ = row;
  loaded_.assign(row_.size(), 1);
}

TableCursor::Prepared TableCursor::Prepare(const std::string& sql) {
  Prepared p;
  p.stmt = connection_.CachedStatement(sql);
  int count = sqlite3_bind_parameter_count(p.stmt);
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(p.stmt, i);
    if (!name || name[0] == '?') continue;
    std::string upper = ToUpper(name + 1);
    size_t k = 0;
    while (k < params_.size() && params_[k].upper_name != upper) ++k;
    if (k == params_.size()) throw Error(std::string("parameter ") + name + " has no value");
    p.named.emplace_back(i, k);
  }
  return p;
}

TableCursor::Prepared& TableCursor::Statement(uint32_t key, const std::function<std::string()>& build) {
  if (auto it = prepared_.find(key); it != prepared_.end()) return it->second;
  return prepared_.emplace(key, Prepare(build())).first->second;
}

std::string TableCursor::Compare(size_t count, bool with_rowid, const char* op, int first_param) const {
  std::vector<std::string> cols;
  std::vector<bool> nullable;
  for (size_t i = 0; i < count; ++i) {
    const ColumnDef& c = info_->columns[static_cast<size_t>(index_[i])];
    cols.push_back(QuoteName(c.name));
    nullable.push_back(c.nullable);
  }
  if (with_rowid) {
    cols.emplace_back("rowid");
    nullable.push_back(false);
  }
  const std::string o = op;
  auto eq = [&](size_t i) {
    return cols[i] + (nullable[i] ? " IS " : " = ") + Placeholder(first_param + static_cast<int>(i));
  };
  if (o == "=") {
    std::string s;
    for (size_t i = 0; i < cols.size(); ++i) s += (i ? " AND " : "") + eq(i);
    return s;
  }
  bool any_nullable = false;
  for (bool n : nullable) any_nullable = any_nullable || n;
  if (!any_nullable) {
    std::string l = "(", r = "(";
    for (size_t i = 0; i < cols.size(); ++i) {
      l += (i ? "," : "") + cols[i];
      r += (i ? "," : "") + Placeholder(first_param + static_cast<int>(i));
    }
    return l + ") " + o + " " + r + ")";
  }
  // NULL sorts first; row values would compare it as unknown, so spell the order out.
  const bool greater = o[0] == '>';
  std::string s = "(";
  for (size_t i = 0; i < cols.size(); ++i) {
    std::string p = Placeholder(first_param + static_cast<int>(i));
    std::string term;
    for (size_t j = 0; j < i; ++j) term += eq(j) + " AND ";
    if (!nullable[i]) {
      term += cols[i] + (greater ? " > " : " < ") + p;
    } else if (greater) {
      term += "(" + p + " IS NULL AND " + cols[i] + " IS NOT NULL OR " + cols[i] + " > " + p + ")";
    } else {
      term += "(" + p + " IS NOT NULL AND (" + cols[i] + " IS NULL OR " + cols[i] + " < " + p + "))";
    }
    s += (i ? " OR (" : "(") + term + ")";
  }
  if (o.size() == 2) {
    std::string all;
    for (size_t i = 0; i < cols.size(); ++i) all += (i ? " AND " : "") + eq(i);
    s += " OR (" + all + ")";
  }
  return s + ")";
}

std::string TableCursor::Filters(int first_param) const {
  std::string s;
  if (has_range_) {
    if (!low_.empty()) s += " AND " + Compare(low_.size(), false, ">=", first_param);
    if (!high_.empty())
      s += " AND " + Compare(high_.size(), false, "<=", first_param + static_cast<int>(low_.size()));
  }
  if (!fixed_where_.empty()) s += " AND (" + fixed_where_ + ")";
  return s;
}

std::string TableCursor::SelectSql(const std::string& key_condition, bool descending, size_t rows,
                                   const std::string& found) const {
  std::string where = key_condition.empty() ? "1" : key_condition;
  std::string order;
  for (int c : index_)
    order += QuoteName(info_->columns[static_cast<size_t>(c)].name) + (descending ? " DESC," : ",");
  order += descending ? "rowid DESC" : "rowid";
  return "SELECT " + select_list_ + (found.empty() ? "" : ",(" + found + ")") + " FROM " + table_sql_ +
         " WHERE " + where + "%FILTERS% ORDER BY " + order + " LIMIT " + std::to_string(rows);
}

void TableCursor::BindFilters(Prepared& p, int first_param) {
  int n = first_param;
  if (has_range_) {
    for (const auto& v : low_) Bind(p.stmt, n++, v);
    for (const auto& v : high_) Bind(p.stmt, n++, v);
  }
  BindNamed(p);
}

void TableCursor::BindNamed(Prepared& p) {
  for (const auto& [index, k] : p.named) Bind(p.stmt, index, bound_[k]);
}

bool TableCursor::Fetch(Prepared& p, const std::vector<Stored>& key, size_t key_params) {
  GiveBack();
  StatementUse use(p.stmt);
  for (size_t i = 0; i < key_params; ++i) Bind(p.stmt, static_cast<int>(i) + 1, key[i]);
  BindFilters(p, static_cast<int>(key_params) + 1);
  if (!Step(p.stmt)) return false;
  rowid_ = sqlite3_column_int64(p.stmt, 0);
  ReadRow(p.stmt);
  has_row_ = true;
  return true;
}

bool TableCursor::FetchAhead(Prepared& p, const std::vector<Stored>& key, size_t key_params, size_t rows,
                             bool flagged) {
  DropAhead();
  GiveBack();
  // Asked before the read, so that a change made while reading shows as a change.
  const Connection::TableState state = connection_.StateOf(info_->name);
  const std::optional<Connection::StateMark> token = connection_.StateToken();
  StatementUse use(p.stmt);
  for (size_t i = 0; i < key_params; ++i) Bind(p.stmt, static_cast<int>(i) + 1, key[i]);
  BindFilters(p, static_cast<int>(key_params) + 1);
  if (!Step(p.stmt)) return false;
  if (flagged && !sqlite3_column_int(p.stmt, static_cast<int>(selected_.size()) + 1)) return false;
  rowid_ = sqlite3_column_int64(p.stmt, 0);
  ReadRow(p.stmt);
  has_row_ = true;
  Ahead& a = ahead_;
  if (a.rows.size() < rows) {
    a.rowids.resize(rows);
    a.rows.resize(rows);
  }
  size_t n = 0;
  while (n + 1 < rows && Step(p.stmt)) {
    a.rowids[n] = sqlite3_column_int64(p.stmt, 0);
    std::vector<Stored>& values = a.rows[n];
    values.resize(selected_.size());
    for (size_t k = 0; k < selected_.size(); ++k) ReadColumnInto(p.stmt, static_cast<int>(k) + 1, values[k]);
    ++n;
  }
  a.next = 0;
  a.count = n;
  a.last = n + 1 < rows;
  a.state = state;
  a.token = token;
  a.kept = true;
  return true;
}

std::optional<bool> TableCursor::TakeAhead() {
  Ahead& a = ahead_;
  if (!a.kept) return std::nullopt;
  const bool same =
      (a.token && a.token == connection_.StateToken()) || connection_.StateOf(info_->name, this) == a.state;
  if (!same || (a.next == a.count && !a.last)) {
    DropAhead();
    return std::nullopt;
  }
  if (a.next == a.count) return false;
  GiveBack();
  std::vector<Stored>& values = a.rows[a.next];
  for (size_t k = 0; k < selected_.size(); ++k) std::swap(row_[selected_[k]], values[k]);
  rowid_ = a.rowids[a.next++];
  loaded_ = wanted_;
  has_row_ = true;
  return true;
}

void TableCursor::StartWalk() {
  if (walk_counts_) last_walk_ = walk_;
  walk_ = 0;
  Placed();
}

bool TableCursor::Sought(bool found) {
  reached_ = Reached::kSought;
  walk_counts_ = found;
  return found;
}

void TableCursor::ReadRow(sqlite3_stmt* stmt) {
  // Most moves land on a row of the same shape: its texts are read into the buffers the last row left.
  for (size_t k = 0; k < selected_.size(); ++k)
    ReadColumnInto(stmt, static_cast<int>(k) + 1, row_[selected_[k]]);
  loaded_ = wanted_;
}

std::vector<Stored> TableCursor::CurrentKey() const {
  std::vector<Stored> key;
  key.reserve(index_.size() + 1);
  for (int c : index_) key.push_back(Column(static_cast<size_t>(c)));
  key.emplace_back(rowid_);
  return key;
}

namespace {
// The SQL of a move with its filters' parameters numbered after the key's.
std::string WithFilters(std::string sql, const std::string& filters) {
  return sql.replace(sql.find("%FILTERS%"), 9, filters);
}
}  // namespace

bool TableCursor::MoveFirst() {
  StartWalk();
  const size_t rows = last_walk_ ? AheadRows(last_walk_ + 1) : 1;
  Prepared& p =
      Statement(OpKey(kFirst, 0, rows), [&] { return WithFilters(SelectSql("", false, rows), Filters(1)); });
  // Nothing first means nothing at all (an empty table or range): no row stays current.
  if (rows == 1 ? Fetch(p, {}, 0) : FetchAhead(p, {}, 0, rows, false)) return Sought(true);
  has_row_ = false;
  return Sought(false);
}

bool TableCursor::MoveLast() {
  Placed();
  Prepared& p = Statement(kLast, [&] { return WithFilters(SelectSql("", true), Filters(1)); });
  if (Fetch(p, {}, 0)) return true;
  has_row_ = false;
  return false;
}

bool TableCursor::MoveNext() {
  ++walk_;
  // A Next after a write or a jump elsewhere reads one row: a writer's walk would drop the rows at once.
  const bool walking = reached_ != Reached::kPlaced;
  if (walking) {
    if (const std::optional<bool> taken = TakeAhead()) return *taken;
  }
  reached_ = Reached::kStepped;
  // The rest of a walk as long as the last one, or as many rows as this one has gone already.
  const size_t rest = last_walk_ >= walk_ ? last_walk_ - walk_ + 1 : 0;
  const size_t rows = walking ? AheadRows(std::max(rest, walk_)) : 1;
  const int n = static_cast<int>(index_.size()) + 1;
  Prepared& p = Statement(OpKey(kNext, 0, rows), [&] {
    return WithFilters(SelectSql(Compare(index_.size(), true, ">", 1), false, rows), Filters(n + 1));
  });
  if (rows == 1) return Fetch(p, CurrentKey(), static_cast<size_t>(n));
  return FetchAhead(p, CurrentKey(), static_cast<size_t>(n), rows, false);
}

bool TableCursor::MovePrior() {
  Placed();
  const int n = static_cast<int>(index_.size()) + 1;
  Prepared& p = Statement(kPrior, [&] {
    return WithFilters(SelectSql(Compare(index_.size(), true, "<", 1), true), Filters(n + 1));
  });
  return Fetch(p, CurrentKey(), static_cast<size_t>(n));
}

bool TableCursor::Seek(const std::vector<Stored>& key, bool nearest) {
  if (key.empty()) return MoveFirst();
  StartWalk();
  const size_t k = key.size();
  std::string& memo_key = memo_key_;
  const bool memo = memo_.on && !nearest && !has_range_;
  if (memo) {
    SyncMemo();
    MemoKeyInto(memo_key, index_, key, k);
    if (auto it = memo_.rowid_by_key.find(memo_key); it != memo_.rowid_by_key.end()) {
      Borrow(memo_.rows.at(it->second));
      return Sought(true);
    }
  }
  // A seek that walks on reads on from the key: the first row at or after it, flagged when it is the key's
  // (the equality of the exact seek, so "found" means what it did). A NULL in the key's columns would make
  // the comparison one no index serves.
  bool ahead = last_walk_ > 0;
  for (size_t i = 0; i < k && ahead && !nearest; ++i)
    ahead = !info_->columns[static_cast<size_t>(index_[i])].nullable;
  const size_t rows = ahead ? AheadRows(last_walk_ + 1) : 1;
  const uint32_t op = rows == 1 ? (nearest ? kSeekGe : kSeekEq) : (nearest ? kSeekGe : kSeekFound);
  Prepared& p = Statement(OpKey(op, k, rows), [&] {
    const std::string found = op == kSeekFound ? Compare(k, false, "=", 1) : std::string();
    return WithFilters(SelectSql(Compare(k, false, op == kSeekEq ? "=" : ">=", 1), false, rows, found),
                       Filters(static_cast<int>(k) + 1));
  });
  // Fetch takes nothing when it finds nothing, so a failed seek leaves the current row as it was.
  const bool found = rows == 1 ? Fetch(p, key, k) : FetchAhead(p, key, k, rows, op == kSeekFound);
  if (found && memo) Remember(std::move(memo_key));
  return Sought(found);
}

Connection::TableState TableCursor::StateNow() {
  // Taken before asking: writes the asking flushes move the token, so the next call asks again.
  const std::optional<Connection::StateMark> token = connection_.StateToken();
  if (token && token == state_token_) return state_;
  state_ = connection_.StateOf(info_->name, this);
  state_token_ = token;
  return state_;
}

void TableCursor::SyncMemo() {
  const Connection::TableState now = StateNow();
  if (now == memo_.state) return;
  ForgetAll();
  memo_.state = now;
}

void TableCursor::ForgetAll() {
  borrowed_ = false;  // row_ is the row; its entry goes
  memo_.rowid_by_key.clear();
  memo_.rows.clear();
  memo_.indexes.clear();
  ++memo_indexes_changes_;
}

void TableCursor::Remember(std::string key) {
  if (memo_.rows.size() >= kMemoRows) ForgetAll();
  memo_.rowid_by_key[std::move(key)] = rowid_;
  memo_.rows[rowid_] = MarkCurrent();
  if (std::find(memo_.indexes.begin(), memo_.indexes.end(), index_) == memo_.indexes.end()) {
    memo_.indexes.push_back(index_);
    ++memo_indexes_changes_;
  }
}

void TableCursor::AfterOwnWrite(bool inserted, const std::vector<size_t>& columns) {
  if (!memo_.on) return;
  // The write explains a change of the stamp, not another connection's commit.
  const Connection::TableState now = StateNow();
  if (now.Version != memo_.state.Version) {
    ForgetAll();
  } else if (inserted) {
    // The new row can only come first for keys it carries: every leading part of it in each index.
    std::vector<Stored> values;
    for (const auto& index : memo_.indexes) {
      values.clear();
      for (int c : index) values.push_back(row_[static_cast<size_t>(c)]);
      for (size_t k = 1; k <= index.size(); ++k) memo_.rowid_by_key.erase(MemoKey(index, values, k));
    }
  } else {
    // A row moved in an index may change which row comes first for keys it had or has now.
    bool moved = false;
    for (const auto& index : memo_.indexes) {
      for (size_t c : columns)
        moved = moved || std::find(index.begin(), index.end(), static_cast<int>(c)) != index.end();
    }
    if (moved) {
      ForgetAll();
    } else if (auto it = memo_.rows.find(rowid_); it != memo_.rows.end() && !borrowed_) {
      // The written fields, or the whole row once more of it has been read than was remembered (a
      // borrowed row is the cursor's own and goes back as it stands).
      RowMark& mark = it->second;
      if (mark.read != loaded_) {
        mark = MarkCurrent();
      } else {
        for (size_t c : columns) mark.row[c] = row_[c];
      }
    }
  }
  memo_.state = now;
}

bool TableCursor::Locate(const std::vector<int>& columns, const std::vector<Stored>& values, bool no_case,
                         bool partial) {
  Placed();
  std::string cond;
  for (size_t i = 0; i < columns.size(); ++i) {
    std::string c = QuoteName(info_->columns[static_cast<size_t>(columns[i])].name);
    std::string p = Placeholder(static_cast<int>(i) + 1);
    std::string term;
    if (values[i].index() == 0) {
      term = c + " IS " + p;
    } else if (partial && values[i].index() == 3) {
      term = "substr(" + c + ",1,length(" + p + ")) = " + p;
    } else {
      term = c + " = " + p;
    }
    if (no_case && values[i].index() == 3) term += " COLLATE NOCASE";
    cond += (i ? " AND " : "") + term;
  }
  std::string sql = WithFilters(SelectSql(cond, false), Filters(static_cast<int>(columns.size()) + 1));
  auto it = prepared_by_sql_.find(sql);
  if (it == prepared_by_sql_.end()) it = prepared_by_sql_.emplace(sql, Prepare(sql)).first;
  return Fetch(it->second, values, values.size());
}

int64_t TableCursor::Count() {
  Prepared& p = Statement(kCount, [&] {
    std::string filters = Filters(1);
    return "SELECT count(*) FROM " + table_sql_ + " WHERE 1" + filters;
  });
  StatementUse use(p.stmt);
  BindFilters(p, 1);
  Step(p.stmt);
  return sqlite3_column_int64(p.stmt, 0);
}

void TableCursor::SetIndex(std::vector<int> columns) {
  Placed();
  index_ = columns.empty() ? default_index_ : std::move(columns);
  has_range_ = false;
  low_.clear();
  high_.clear();
  for (int c : index_) wanted_[static_cast<size_t>(c)] = 1;
  BuildSelectList();
}

std::vector<int> TableCursor::NamedIndex(const std::string& name) const {
  const std::string full = info_->name + "." + name;
  for (const auto& index : info_->indexes)
    if (EqualsNoCase(index.name, full) || EqualsNoCase(index.name, name)) return index.columns;
  throw Error("index " + name + " not found on table " + info_->name);
}

void TableCursor::SetRange(std::vector<Stored> low, std::vector<Stored> high) {
  Placed();
  low_ = std::move(low);
  high_ = std::move(high);
  has_range_ = true;
  prepared_.clear();
}

void TableCursor::CancelRange() {
  Placed();
  has_range_ = false;
  low_.clear();
  high_.clear();
  prepared_.clear();
}

void TableCursor::StampNewRow(std::vector<Stored>& row) {
  for (const auto& [column, k] : stamps_) row[static_cast<size_t>(column)] = stamp_values_[k];
}

void TableCursor::CheckStamps(const std::vector<Stored>& row) const {
  for (const auto& [column, k] : stamps_)
    if (CompareStored(row[static_cast<size_t>(column)], stamp_values_[k]) != 0)
      throw Error("the row is outside the query's condition (" +
                  info_->columns[static_cast<size_t>(column)].name + ")");
}

bool TableCursor::IsInside(int64_t rowid) {
  Prepared& p = Statement(
      0xFFFF, [&] { return "SELECT 1 FROM " + table_sql_ + " WHERE rowid = ?1 AND (" + fixed_where_ + ")"; });
  StatementUse use(p.stmt);
  Bind(p.stmt, 1, rowid);
  BindNamed(p);
  return Step(p.stmt);
}

void TableCursor::GuardedWrite(const std::function<void()>& write, const std::function<int64_t()>& rowid) {
  CheckStamps(row_);
  if (fixed_where_.empty() || where_is_stamps_) {
    write();
    return;
  }
  connection_.ExecScript("SAVEPOINT gl_live_write");
  try {
    write();
    if (!IsInside(rowid())) throw Error("the row is outside the query's condition");
  } catch (...) {
    connection_.ExecScript("ROLLBACK TO gl_live_write; RELEASE gl_live_write");
    throw;
  }
  connection_.ExecScript("RELEASE gl_live_write");
}

void TableCursor::Refetch() {
  DropAhead();
  loaded_.assign(row_.size(), 0);
  LoadRest();
}

void TableCursor::Insert(const std::vector<Stored>& row) {
  Placed();
  GiveBack();
  connection_.BeforeWrite(info_->name);
  int autoinc = -1;
  for (size_t i = 0; i < info_->columns.size(); ++i)
    if (info_->columns[i].kind == ColumnKind::kAutoInc) autoinc = static_cast<int>(i);
  const bool own_key = autoinc >= 0 && row[static_cast<size_t>(autoinc)].index() != 0 &&
                       !(row[static_cast<size_t>(autoinc)].index() == 1 &&
                         std::get<int64_t>(row[static_cast<size_t>(autoinc)]) == 0);
  std::string cols, vals;
  std::vector<size_t> bound;
  for (size_t i = 0; i < info_->columns.size(); ++i) {
    if (static_cast<int>(i) == autoinc && !own_key) continue;
    cols += (bound.empty() ? "" : ",") + QuoteName(info_->columns[i].name);
    vals += (bound.empty() ? "" : ",") + Placeholder(static_cast<int>(bound.size()) + 1);
    bound.push_back(i);
  }
  if (memo_.on) SyncMemo();
  std::string sql = "INSERT INTO " + table_sql_ + " (" + cols + ") VALUES (" + vals + ")";
  auto it = prepared_by_sql_.find(sql);
  if (it == prepared_by_sql_.end()) it = prepared_by_sql_.emplace(sql, Prepare(sql)).first;
  sqlite3_stmt* stmt = it->second.stmt;
  auto saved = row_;
  auto saved_loaded = loaded_;
  TakeWholeRow(row);  // the stamps are checked on the row being written
  try {
    GuardedWrite(
        [&] {
          StatementUse use(stmt);
          for (size_t k = 0; k < bound.size(); ++k) Bind(stmt, static_cast<int>(k) + 1, row[bound[k]]);
          Step(stmt);
        },
        [&] { return static_cast<int64_t>(sqlite3_last_insert_rowid(connection_.handle())); });
  } catch (...) {
    row_ = std::move(saved);
    loaded_ = std::move(saved_loaded);
    throw;
  }
  rowid_ = sqlite3_last_insert_rowid(connection_.handle());
  if (autoinc >= 0) row_[static_cast<size_t>(autoinc)] = rowid_;
  has_row_ = true;
  if (refetch_after_write_) Refetch();
  AfterOwnWrite(true, {});
}

void TableCursor::Update(const std::vector<Stored>& row, const std::vector<char>& dirty) {
  // A field set to the value it holds is not written: a line's descriptions are set again with every
  // posting merged into it, and one of them (CST_DESC) is in an index.
  // Nothing below writes through this cursor again, so its scratch serves as it stands.
  std::vector<size_t>& bound = bound_scratch_;
  std::string& flags = flags_scratch_;
  bound.clear();
  flags.assign(dirty.size(), 0);
  for (size_t i = 0; i < dirty.size(); ++i) {
    if (!dirty[i] || (loaded_[i] && row_[i] == row[i])) continue;
    bound.push_back(i);
    flags[i] = 1;
  }
  if (bound.empty()) return;
  Placed();
  if (memo_.on) SyncMemo();
  connection_.BeforeWrite(info_->name);
  const bool hold = MayHold(bound);
  sqlite3_stmt* stmt = hold ? nullptr : UpdateStatement(flags);
  // Only the changed fields of row are meant: the others are the row in hand's. What they held comes
  // back when the write fails.
  std::vector<std::pair<Stored, char>>& saved = saved_scratch_;
  saved.clear();
  for (size_t i : bound) {
    saved.emplace_back(std::move(row_[i]), loaded_[i]);
    row_[i] = row[i];
    loaded_[i] = 1;
  }
  try {
    if (hold) {
      CheckStamps(row_);
      HeldRow& held = held_[rowid_];
      if (held.flags.empty()) {
        held.flags.assign(row_.size(), 0);
        held.values.resize(row_.size());
      }
      for (size_t i : bound) {
        held.flags[i] = 1;
        held.values[i] = row[i];
      }
      connection_.Hold(info_->name, this);
    } else {
      GuardedWrite(
          [&] {
            StatementUse use(stmt);
            for (size_t k = 0; k < bound.size(); ++k) Bind(stmt, static_cast<int>(k) + 1, row[bound[k]]);
            Bind(stmt, static_cast<int>(bound.size()) + 1, rowid_);
            Step(stmt);
          },
          [&] { return rowid_; });
    }
  } catch (...) {
    for (size_t k = 0; k < bound.size(); ++k) {
      row_[bound[k]] = std::move(saved[k].first);
      loaded_[bound[k]] = saved[k].second;
    }
    throw;
  }
  if (refetch_after_write_) Refetch();
  AfterOwnWrite(false, bound);
}

sqlite3_stmt* TableCursor::UpdateStatement(const std::string& flags) {
  // A writer edits the same few columns row after row: their statement is looked up by the columns.
  auto known = update_by_columns_.find(flags);
  if (known != update_by_columns_.end()) return known->second;
  std::string sets;
  int n = 0;
  for (size_t i = 0; i < flags.size(); ++i) {
    if (!flags[i]) continue;
    sets += (n ? "," : "") + QuoteName(info_->columns[i].name) + "=" + Placeholder(n + 1);
    ++n;
  }
  std::string sql = "UPDATE " + table_sql_ + " SET " + sets + " WHERE rowid=" + Placeholder(n + 1);
  auto it = prepared_by_sql_.find(sql);
  if (it == prepared_by_sql_.end()) it = prepared_by_sql_.emplace(sql, Prepare(sql)).first;
  return update_by_columns_.emplace(flags, it->second.stmt).first->second;
}

bool TableCursor::MayHold(const std::vector<size_t>& columns) {
  // Only this connection sees a temp table, and it asks for the held edits before it reads the table.
  // A column of an index would move the row, which the cursor's own moves and seeks must see.
  if (!memo_.on || refetch_after_write_ || (!fixed_where_.empty() && !where_is_stamps_)) return false;
  HoldAnswer& a = hold_answer_;
  if (!a.known || a.columns != columns || a.index != index_ || a.memo_indexes != memo_indexes_changes_) {
    const auto in_index = [&columns](const std::vector<int>& index) {
      return std::any_of(columns.begin(), columns.end(), [&index](size_t c) {
        return std::find(index.begin(), index.end(), static_cast<int>(c)) != index.end();
      });
    };
    bool moves = in_index(index_) || std::any_of(memo_.indexes.begin(), memo_.indexes.end(), in_index) ||
                 std::any_of(info_->indexes.begin(), info_->indexes.end(),
                             [&](const IndexDef& index) { return in_index(index.columns); });
    for (const auto& [column, k] : stamps_)
      moves =
          moves || std::find(columns.begin(), columns.end(), static_cast<size_t>(column)) != columns.end();
    a.columns = columns;
    a.index = index_;
    a.memo_indexes = memo_indexes_changes_;
    a.in_index = moves;
    a.known = true;
  }
  return !a.in_index && connection_.IsTempTable(info_->name);
}

void TableCursor::WriteHeld() {
  DropAhead();
  std::map<int64_t, HeldRow> rows;
  rows.swap(held_);
  connection_.Unhold(this);
  if (rows.empty()) return;
  // The writes below change the table's stamp: the rows remembered stay right when nothing else had.
  const bool memo_current = memo_.on && memo_.state == connection_.StateOf(info_->name, this);
  try {
    for (const auto& [rowid, held] : rows) {
      sqlite3_stmt* stmt = UpdateStatement(held.flags);
      StatementUse use(stmt);
      int n = 0;
      for (size_t i = 0; i < held.flags.size(); ++i)
        if (held.flags[i]) Bind(stmt, ++n, held.values[i]);
      Bind(stmt, n + 1, rowid);
      Step(stmt);
    }
  } catch (...) {
    ForgetAll();
    throw;
  }
  if (memo_current) memo_.state = connection_.StateOf(info_->name, this);
}

bool TableCursor::Remove() {
  Placed();
  ForgetAll();
  connection_.BeforeWrite(info_->name);
  Prepared& p = Statement(0xFFFD, [&] { return "DELETE FROM " + table_sql_ + " WHERE rowid = ?1"; });
  {
    StatementUse use(p.stmt);
    Bind(p.stmt, 1, rowid_);
    Step(p.stmt);
  }
  if (MoveNext()) return true;
  has_row_ = false;
  return false;
}

}  // namespace db::detail
