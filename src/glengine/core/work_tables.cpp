// The GLCOST/GLCOST2 write rule, user-scoped deletes, normalisation and the debit/credit fill.
#include "glengine/core/work_tables.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "platform/db/query.h"

namespace glengine {
namespace {

// Maintains one user's rows in the shared work tables: postings are merged into lines, amounts
// rounded to cents, signs and sides settled, and the debit and credit columns filled. RunWorkRows
// lets a run work on temp copies of those tables; SQLite resolves an unqualified name to the temp
// schema first, so the other functions reach the copy while it exists. Publish then replaces the
// user's shared rows with the copy's in one transaction. Functions that change many rows join a
// transaction the caller already holds, or else open their own.
bool TableHas(const UserRows& rows, std::string_view column) {
  return rows.Connection.GetTableInfo(rows.Table)->Find(column) >= 0;
}

std::vector<std::string> SplitFields(std::string_view fields) {
  std::vector<std::string> out;
  size_t start = 0;
  // The bound includes the end of the text, where substr is still valid, so a trailing ';' ends
  // the loop with an empty part. Empty parts are dropped: "A;;B;" gives A and B.
  while (start <= fields.size()) {
    const size_t end = fields.find(';', start);
    const auto part =
        fields.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!part.empty()) out.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// "ORDER BY" list of an index's fields, then rowid, so equal keys keep a fixed order.
std::string OrderByIndex(std::string_view index_fields) {
  // Without index fields the order is rowid alone.
  std::string order;
  for (const auto& field : SplitFields(index_fields)) order += db::QuoteName(field) + ",";
  return order + "rowid";
}

struct RowRef {
  int64_t RowId = 0;
  std::string Side;
  sys::Currency Amount;
};

// The user's rows (row id, side, amount) in the order of the given index.
std::vector<RowRef> Snapshot(const UserRows& rows, std::string_view index_fields) {
  db::Query query(rows.Connection);
  query.SetSql("SELECT rowid AS ROW_ID, DEBIT_CREDIT, AMOUNT FROM " + db::QuoteName(rows.Table) +
               " WHERE USERID = :USERID ORDER BY " + OrderByIndex(index_fields));
  query.SetParam("USERID", db::Value(rows.UserId));
  query.Open();
  std::vector<RowRef> out;
  for (query.First(); !query.Eof(); query.Next()) {
    out.push_back({query.FieldByName("ROW_ID").AsInteger(), query.FieldByName("DEBIT_CREDIT").AsString(),
                   query.FieldByName("AMOUNT").AsCurrency()});
  }
  return out;
}

// Runs fn inside a transaction unless the caller already holds one.
template <class Fn>
void InTransaction(db::Connection& connection, Fn&& fn) {
  // SQLite does not nest plain transactions. Inside the caller's transaction the work is neither
  // committed nor undone here; that stays with the caller.
  if (connection.InTransaction()) {
    fn();
    return;
  }
  // An exception from fn skips the Commit below and passes on to the caller.
  db::Transaction transaction(connection);
  fn();
  transaction.Commit();
}

}  // namespace

// The table name carries no schema, so while a temp copy of the table exists its rows are deleted,
// not the shared ones.
int64_t DeleteUserRows(const UserRows& rows) {
  db::Query query(rows.Connection);
  query.SetSql("DELETE FROM " + db::QuoteName(rows.Table) + " WHERE USERID = :USERID");
  query.SetParam("USERID", db::Value(rows.UserId));
  return query.ExecSQL();
}

// The schema picks between the shared table and a temp copy of the same name. It goes into the SQL
// unquoted, so it must be a plain schema name.
int64_t CountUserRows(const UserRows& rows, std::string_view schema) {
  db::Query query(rows.Connection);
  query.SetSql("SELECT count(*) AS N FROM " + std::string(schema) + "." + db::QuoteName(rows.Table) +
               " WHERE USERID = :USERID");
  query.SetParam("USERID", db::Value(rows.UserId));
  query.Open();
  return query.FieldByName("N").AsInteger();
}

// Asks next before each batch and returns false as soon as it declines; batches deleted until then
// are not undone here. No transaction is opened, so a caller who wants all or nothing must hold
// one.
bool DeleteUserRowsInBatches(const UserRows& rows, const std::function<bool()>& next,
                             std::string_view schema) {
  const std::string table = std::string(schema) + "." + db::QuoteName(rows.Table);
  db::Query query(rows.Connection);
  // The LIMIT sits in a subquery on rowid because a plain SQLite build has no LIMIT on DELETE
  // itself.
  query.SetSql("DELETE FROM " + table + " WHERE rowid IN (SELECT rowid FROM " + table +
               " WHERE USERID = :USERID LIMIT " + std::to_string(kWorkBatchRows) + ")");
  query.SetParam("USERID", db::Value(rows.UserId));
  // A full batch means more rows may remain. When the count is an exact multiple of the batch
  // size, next is asked once more and the last DELETE finds nothing.
  do {
    if (!next()) return false;
  } while (query.ExecSQL() == kWorkBatchRows);
  return true;
}

namespace {

// The shared table's statements of one kind (table or index), in creation order.
std::vector<std::string> SchemaSql(db::Connection& connection, const std::string& type,
                                   const std::string& table) {
  db::Query query(connection);
  // Reading main's schema keeps temp copies out of the result. Indexes that SQLite makes itself
  // for UNIQUE or PRIMARY KEY have no SQL text; they come with the CREATE TABLE statement and need
  // no copying.
  query.SetSql(
      "SELECT sql AS V FROM main.sqlite_master WHERE type = :TYPE AND tbl_name = :T COLLATE NOCASE "
      "AND sql IS NOT NULL ORDER BY rowid");
  query.SetParam("TYPE", db::Value(type));
  query.SetParam("T", db::Value(table));
  query.Open();
  std::vector<std::string> out;
  for (query.First(); !query.Eof(); query.Next()) out.push_back(query.FieldByName("V").AsString());
  return out;
}

// The same statement made in the temp schema: "CREATE TABLE x" -> "CREATE TEMP TABLE x",
// "CREATE [UNIQUE] INDEX "n" ON x" -> "... INDEX temp."n" ON x" (an index name is per schema).
std::string InTemp(const std::string& sql, bool index) {
  const std::string word = index ? "INDEX" : "TABLE";
  // The upper-case text serves the search alone. It has the same length, so positions found in it
  // also fit the original, whose spelling is kept.
  std::string upper = sql;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t at = upper.find(word);
  if (at == std::string::npos)
    throw db::Error("cannot copy the work table: " + sql.substr(0, sql.find('\n')));
  if (!index) return sql.substr(0, at) + "TEMP " + sql.substr(at);
  size_t name = upper.find_first_not_of(' ', at + word.size());
  // The schema prefix belongs directly before the index name, so the 13 characters of IF NOT
  // EXISTS and the spaces after them are passed over.
  if (upper.compare(name, 13, "IF NOT EXISTS") == 0) name = upper.find_first_not_of(' ', name + 13);
  return sql.substr(0, name) + "temp." + sql.substr(name);
}

}  // namespace

// Builds a temp copy of each listed table with its indexes and, unless the table is in
// start_empty, the user's present rows. From then on unqualified statements on this connection
// work on the copies, and the shared rows stay as they are until Publish. The connection is held
// by reference and must outlive this object.
RunWorkRows::RunWorkRows(db::Connection& connection, std::string user_id, std::vector<std::string> tables,
                         const std::vector<std::string>& start_empty)
    : connection_(connection), user_id_(std::move(user_id)) {
  try {
    for (const std::string& table : tables) {
      const auto create = SchemaSql(connection_, "table", table);
      // A table the main schema lacks gets no copy, and Publish passes over it too.
      if (create.empty()) continue;
      // A copy left by a run whose connection went on would be stale.
      connection_.ExecScript("DROP TABLE IF EXISTS temp." + db::QuoteName(table));
      Copy copy{table, ""};
      for (const db::ColumnDef& column : connection_.GetTableInfo(table)->columns) {
        // An auto-increment column is left out of the list, so the shared table gives out its own
        // numbers on Publish instead of clashing with those of the copy.
        if (column.kind == db::ColumnKind::kAutoInc) continue;
        copy.Columns += (copy.Columns.empty() ? "" : ",") + db::QuoteName(column.name);
      }
      connection_.ExecScript(InTemp(create.front(), false));
      // Recorded as soon as the table exists and before its indexes are made, so Drop also removes
      // a copy whose index or rows fail.
      copies_.push_back(copy);
      for (const std::string& index : SchemaSql(connection_, "index", table))
        connection_.ExecScript(InTemp(index, true));
      // The names are compared exactly here, including case, although the schema lookup ignores
      // case.
      if (std::find(start_empty.begin(), start_empty.end(), table) != start_empty.end()) continue;
      db::Query rows(connection_);
      rows.SetSql("INSERT INTO temp." + db::QuoteName(table) + " SELECT * FROM main." + db::QuoteName(table) +
                  " WHERE USERID = :USERID ORDER BY rowid");
      rows.SetParam("USERID", db::Value(user_id_));
      rows.ExecSQL();
    }
  } catch (...) {
    // A constructor that throws gets no destructor call, so the copies made so far must be dropped
    // here.
    Drop();
    throw;
  }
}

RunWorkRows::~RunWorkRows() { Drop(); }

// Counts the batches first, so step hears the total before each one, then deletes and inserts in
// one transaction. When step declines, the result is false and the copies stay until the
// destructor drops them. After success they are gone, and unqualified names mean the shared tables
// again.
bool RunWorkRows::Publish(const std::function<bool(int64_t batches)>& step) {
  const std::string batch = " LIMIT " + std::to_string(kWorkBatchRows);
  // Per copy: the batches that delete the user's shared rows and the batches that insert the copy's.
  std::vector<std::pair<int64_t, int64_t>> work;
  int64_t batches = 0;
  for (const Copy& copy : copies_) {
    db::Query rows(connection_);
    rows.SetSql("SELECT count(*) AS N FROM temp." + db::QuoteName(copy.Table));
    rows.Open();
    work.emplace_back(BatchesOf(CountUserRows({connection_, copy.Table, user_id_})),
                      BatchesOf(rows.FieldByName("N").AsInteger()));
    batches += work.back().first + work.back().second;
  }
  struct Stopped {};
  const auto next_batch = [&] {
    // Stopping goes by exception because it has to leave the nested loops and InTransaction
    // without reaching its Commit. An empty step never stops the work.
    if (step && !step(batches)) throw Stopped{};
  };
  try {
    InTransaction(connection_, [&] {
      for (size_t i = 0; i < copies_.size(); ++i) {
        const Copy& copy = copies_[i];
        const std::string table = db::QuoteName(copy.Table);
        // The batched delete asks for its first batch before looking for rows, so without this
        // test an empty table would still report a step.
        if (work[i].first > 0) {
          DeleteUserRowsInBatches({connection_, copy.Table, user_id_}, [&] {
            next_batch();
            return true;
          });
        }
        // The copy's rows go in the order they were written, a batch of rowids after the last one written.
        db::Query insert(connection_);
        // Both schemas are spelled out: without main, the target name would resolve to the temp
        // copy itself.
        insert.SetSql("INSERT INTO main." + table + " (" + copy.Columns + ") SELECT " + copy.Columns +
                      " FROM temp." + table + " WHERE rowid > :AFTER ORDER BY rowid" + batch);
        db::Query last(connection_);
        // Finds the last rowid of the coming batch with the same start, order and limit as the
        // insert, so both cover the same rows. With a batch of 3 and rowids 1, 2, 5, 9, the first
        // pass ends at 5 and the next takes 9.
        last.SetSql("SELECT max(rowid) AS LAST_ROW FROM (SELECT rowid FROM temp." + table +
                    " WHERE rowid > :AFTER ORDER BY rowid" + batch + ")");
        int64_t after = 0;
        for (int64_t b = 0; b < work[i].second; ++b) {
          next_batch();
          last.Close();
          last.SetParam("AFTER", db::Value(after));
          last.Open();
          const int64_t upto = last.FieldByName("LAST_ROW").AsInteger();
          last.Close();
          insert.SetParam("AFTER", db::Value(after));
          insert.ExecSQL();
          after = upto;
        }
      }
    });
  } catch (const Stopped&) {
    return false;
  }
  // Left in place, a copy would hide the published rows from the dialog's reports on this connection.
  for (const Copy& copy : copies_) connection_.ExecScript("DROP TABLE temp." + db::QuoteName(copy.Table));
  // The destructor still calls Drop, which then has nothing to do.
  copies_.clear();
  return true;
}

// Called from the destructor and while another exception is being handled, so nothing may escape
// from it.
void RunWorkRows::Drop() noexcept {
  try {
    for (const Copy& copy : copies_)
      connection_.ExecScript("DROP TABLE IF EXISTS temp." + db::QuoteName(copy.Table));
  } catch (...) {
    // The next run drops a copy left here before it makes its own.
  }
  copies_.clear();
}

// Adds the amount to the line with this key, or appends a line when none is found or ForceNew is
// set. The key values must follow the field order of the dataset's current index. Returns true
// when an existing line was extended.
bool AddToLine(db::Dataset& cost, const LineWrite& write) {
  // A build merges thousands of postings into a few hundred lines: the line found last time is taken
  // again without a statement while only these writes changed the table.
  cost.RememberSeeks();
  if (!cost.Active()) cost.Open();
  const bool found = !write.ForceNew && cost.FindKey(write.Key);
  if (found) {
    cost.Edit();
  } else {
    cost.Append();
    const auto fields = SplitFields(cost.IndexFields());
    // A new line takes its key from the same index fields the seek used, so the next posting with
    // this key finds it.
    for (size_t i = 0; i < write.Key.size() && i < fields.size(); ++i) cost.SetField(fields[i], write.Key[i]);
  }
  try {
    // Runs before the amount is added, so the callback sees the old AMOUNT; AfterAmount sees the
    // new one. The flag passed to both is true for a new line.
    if (write.Fill) write.Fill(cost, !found);
    // Each posting in whole cents: the line then holds the cents every report, export and trailer adds.
    cost.SetField("AMOUNT", db::Value(cost.FieldByName("AMOUNT").AsCurrency() + RoundToCents(write.Amount)));
    if (write.AfterAmount) write.AfterAmount(cost, !found);
    cost.Post();
  } catch (...) {
    // A fill that fails (a column the layout lacks) leaves no half-written row behind.
    cost.Cancel();
    throw;
  }
  return found;
}

// Rounds half a cent away from zero. Integer division cuts towards zero, so the 50 takes the sign
// of the amount: 1.2350 is raw 12350, plus 50 makes 12400, hence 1.24, and -1.2350 gives -1.24.
// For 1.2345, 12395 is cut to 12300, hence 1.23.
sys::Currency RoundToCents(sys::Currency amount) {
  // On the exact ten-thousandths: a binary fraction never tips a half cent the wrong way.
  const int64_t raw = amount.Raw();
  return sys::Currency::FromRaw((raw + (raw >= 0 ? 50 : -50)) / 100 * 100);
}

// Rewrites the user's rows that hold a part of a cent in at least one amount column and returns
// how many there were. The rows are collected and the query closed before the first update, so the
// table is not changed while being read.
int64_t RoundLinesToCents(const UserRows& rows) {
  std::vector<std::string> columns = {"AMOUNT"};
  for (const char* column : {"DEBIT", "CREDIT", "GL_AMOUNT"})
    if (TableHas(rows, column)) columns.emplace_back(column);
  // Amounts are stored with at most four decimals: a part of a cent shows as at least 0.01 of a cent.
  std::string where;
  // Takes 1.2345 as 123.45 against 123, a gap of 0.45, so the row is picked. The limit of 0.001
  // lets floating-point noise on whole cents pass.
  for (const std::string& column : columns)
    where += std::string(where.empty() ? "" : " OR ") + "ABS(" + column + " * 100 - ROUND(" + column +
             " * 100)) > 0.001";
  const std::string table = db::QuoteName(rows.Table);
  db::Query select(rows.Connection);
  std::string list = "rowid AS ROW_ID";
  for (const std::string& column : columns) list += ", " + column;
  select.SetSql("SELECT " + list + " FROM " + table + " WHERE USERID = :USERID AND (" + where + ")");
  select.SetParam("USERID", db::Value(rows.UserId));
  select.Open();
  struct Row {
    int64_t RowId;
    std::vector<sys::Currency> Values;
  };
  std::vector<Row> found;
  for (select.First(); !select.Eof(); select.Next()) {
    Row row{select.FieldByName("ROW_ID").AsInteger(), {}};
    for (const std::string& column : columns)
      row.Values.push_back(RoundToCents(select.FieldByName(column).AsCurrency()));
    found.push_back(std::move(row));
  }
  select.Close();
  if (found.empty()) return 0;
  std::string set;
  for (const std::string& column : columns) set += (set.empty() ? "" : ", ") + column + " = :" + column;
  db::Query update(rows.Connection);
  update.SetSql("UPDATE " + table + " SET " + set + " WHERE rowid = :ROW_ID");
  InTransaction(rows.Connection, [&] {
    for (const Row& row : found) {
      for (size_t i = 0; i < columns.size(); ++i) update.SetParam(columns[i], db::Value(row.Values[i]));
      update.SetParam("ROW_ID", db::Value(row.RowId));
      update.ExecSQL();
    }
  });
  return static_cast<int64_t>(found.size());
}

// Postings with the same description collect on one marker line, whose EMPCODE comes from the
// posting that created it. The dataset is left on the default index, so a caller working with
// another one must set it again.
void AddToUnmappedRow(db::Dataset& cost, std::string_view description, std::string_view item_code,
                      sys::Currency amount) {
  cost.SetIndexFields(kGLCostDefaultIndex);
  LineWrite write;
  write.Key = {db::Value(kUnmappedMarker), db::Value(kUnmappedMarker), db::Value(description)};
  write.Amount = amount;
  const std::string code(item_code);
  write.Fill = [code](db::Dataset& ds, bool new_line) {
    if (new_line) ds.SetField("EMPCODE", db::Value(code));
  };
  AddToLine(cost, write);
}

// Removes zero lines, turns negative amounts positive by switching sides, and optionally numbers
// what is left. The changes go through SQL by rowid; the dataset supplies the row order through
// its index and is moved to its first row at the end. Returns false when Step stopped the work.
bool NormaliseLines(db::Dataset& cost, const UserRows& rows, const NormaliseOptions& options) {
  const std::string index = cost.IndexFields();
  const bool has_debit = TableHas(rows, "DEBIT");
  const bool has_credit = TableHas(rows, "CREDIT");
  const bool has_key = TableHas(rows, "POSTINGKEY");
  const std::string table = db::QuoteName(rows.Table);

  db::Query remove(rows.Connection);
  remove.SetSql("DELETE FROM " + table + " WHERE rowid = :ROW_ID");
  std::string set = "DEBIT_CREDIT = :SIDE, AMOUNT = :AMOUNT";
  if (has_debit) set += ", DEBIT = :DEBIT";
  if (has_credit) set += ", CREDIT = :CREDIT";
  if (has_key) set += ", POSTINGKEY = :POSTINGKEY";
  db::Query update(rows.Connection);
  update.SetSql("UPDATE " + table + " SET " + set + " WHERE rowid = :ROW_ID");

  bool stopped = false;
  InTransaction(rows.Connection, [&] {
    const std::vector<RowRef> snapshot = Snapshot(rows, index);
    for (const RowRef& row : snapshot) {
      if (options.Step && !options.Step(snapshot.size())) {
        stopped = true;
        // Leaves the lambda normally, so the rows already handled are kept and the numbering below
        // is skipped.
        return;
      }
      if (row.Amount == sys::Currency()) {
        remove.SetParam("ROW_ID", db::Value(row.RowId));
        remove.ExecSQL();
        continue;
      }
      std::string side = row.Side;
      sys::Currency amount = row.Amount;
      if (amount < sys::Currency()) {
        // A debit of -5.00 becomes a credit of 5.00 and the other way round. Any other side keeps
        // its letter and just loses the minus sign.
        side = side == "D" ? "C" : side == "C" ? "D" : side;
        amount = sys::Currency() - amount;
      }
      const sys::Currency debit = side == "D" ? amount : sys::Currency();
      update.SetParam("ROW_ID", db::Value(row.RowId));
      update.SetParam("SIDE", db::Value(side));
      update.SetParam("AMOUNT", db::Value(amount));
      update.SetParam("DEBIT", db::Value(debit));
      update.SetParam("CREDIT", db::Value(side == "D" ? sys::Currency() : amount));
      // No zero amount gets this far, so every 'D' row has a debit above zero and takes "40", and
      // the rest take "50".
      update.SetParam("POSTINGKEY", db::Value(debit > sys::Currency() ? "40" : "50"));
      update.ExecSQL();
    }
    if (options.NumberLines) {
      int32_t local = 0;
      // With NextLineNo the count goes on in the caller's variable, so several calls can share one
      // sequence. Without it, numbering starts at 0.
      int32_t& next = options.NextLineNo ? *options.NextLineNo : local;
      db::Query number(rows.Connection);
      number.SetSql("UPDATE " + table + " SET JDTNUM = 1, \"LINE\" = :LINE_NO WHERE rowid = :ROW_ID");
      // Numbered after the sides settled, so the numbers follow the final order.
      for (const RowRef& row : Snapshot(rows, index)) {
        number.SetParam("ROW_ID", db::Value(row.RowId));
        number.SetParam("LINE_NO", db::Value(next));
        number.ExecSQL();
        ++next;
      }
    }
  });
  if (cost.Active()) cost.First();
  return !stopped;
}

// Copies AMOUNT into CREDIT for 'C' rows and into DEBIT for 'D' rows, leaving the opposite column
// and rows with another side untouched. GL_AMOUNT, where the table has it, carries credits as
// negative: a 'C' row of 5.00 gets CREDIT 5.00 and GL_AMOUNT -5.00.
void FillDebitCreditColumns(const UserRows& rows, bool keep_sign) {
  const std::string table = db::QuoteName(rows.Table);
  const bool has_gl_amount = TableHas(rows, "GL_AMOUNT");
  const std::string amount = keep_sign ? "AMOUNT" : "ABS(AMOUNT)";
  db::Query query(rows.Connection);
  query.SetParam("USERID", db::Value(rows.UserId));
  InTransaction(rows.Connection, [&] {
    query.SetSql("UPDATE " + table + " SET CREDIT = " + amount +
                 (has_gl_amount ? ", GL_AMOUNT = -" + amount : "") +
                 " WHERE USERID = :USERID AND DEBIT_CREDIT = 'C'");
    query.ExecSQL();
    query.SetSql("UPDATE " + table + " SET DEBIT = " + amount +
                 (has_gl_amount ? ", GL_AMOUNT = AMOUNT" : "") +
                 " WHERE USERID = :USERID AND DEBIT_CREDIT = 'D'");
    query.ExecSQL();
  });
}

}  // namespace glengine
