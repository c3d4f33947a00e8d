// Cost of the database layer's table cursor against two baselines on the raw SQLite C API: "Raw" runs the
// layer's own keyset statements (the cost of the layer's code), "Plain" the statements an application
// would write by hand for the same work (the cost of the keyset approach as well).
#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "platform/db/fixture.h"
#include "platform/db/table.h"
#include "ratio_reporter.h"

namespace {

// Times the same three jobs, find-and-update, append and a walk in index order, through the table
// cursor and through statements on the raw C API. All of them work on one database file that
// Data() fills once with 100000 rows, the layer through the fixture's connection and the baselines
// through a second one. Updates and appends run inside a Batch, so one connection's transaction
// has to end before the other writes. Appends draw new keys from a shared counter and make the
// table longer for the walks that follow. The reporter pairs the times by benchmark name, and main
// loads the data before any clock starts.
constexpr int kRows = 100000;
constexpr const char* kIndexFields = "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE;DEPARTMENT";

// The journal-line table with its always-present columns and the two indexes a writer uses.
constexpr const char* kSchema = R"sql(
CREATE TABLE GLCOST (
  DEBIT_CREDIT CHAR(1) NOT NULL DEFAULT '', COST_CENTRE CHAR(30) NOT NULL DEFAULT '',
  GLCODE CHAR(30) NOT NULL DEFAULT '', EMPCODE CHAR(30) NOT NULL DEFAULT '', AMOUNT MONEY NOT NULL DEFAULT 0,
  GLDESC CHAR(40) NOT NULL DEFAULT '', "LINE" INTEGER NOT NULL DEFAULT 0, FORMAT_AMOUNT CHAR(12) NOT NULL DEFAULT '',
  CHAR1 CHAR(40) NOT NULL DEFAULT '', GLLINE CHAR(9) NOT NULL DEFAULT '', CREDIT MONEY NOT NULL DEFAULT 0,
  DEBIT MONEY NOT NULL DEFAULT 0, DEPARTMENT CHAR(30) NOT NULL DEFAULT '', PROJECT CHAR(8) NOT NULL DEFAULT '',
  DIVISION CHAR(8) NOT NULL DEFAULT '', LOCATION CHAR(8) NOT NULL DEFAULT '', CHAR2 CHAR(40) NOT NULL DEFAULT '',
  DESCR CHAR(60) NOT NULL DEFAULT '', COST_CENTRE_DESC CHAR(40) NOT NULL DEFAULT '',
  PAYCODE CHAR(16) NOT NULL DEFAULT '', HEADER CHAR(30) NOT NULL DEFAULT '', CST_DESC CHAR(30) NOT NULL DEFAULT '',
  USERID CHAR(8) NOT NULL DEFAULT '', GL_TYPE CHAR(20) NOT NULL DEFAULT '', GST_TYPE CHAR(20) NOT NULL DEFAULT '',
  FAMOUNT MONEY NOT NULL DEFAULT 0, EX_RATE DOUBLE NOT NULL DEFAULT 0, CLAIM_DATE DATE);
CREATE INDEX "GLCOST.DEBIT_CREDIT+COST_CENTRE+GLCODE+EMPCODE" ON GLCOST (DEBIT_CREDIT, COST_CENTRE, GLCODE, EMPCODE);
CREATE INDEX "GLCOST.DEBIT_CREDIT+COST_CENTRE+GLCODE+CHAR1+CHAR2+GLLINE+DEPARTMENT"
  ON GLCOST (DEBIT_CREDIT, COST_CENTRE, GLCODE, CHAR1, CHAR2, GLLINE, DEPARTMENT);
)sql";

using Key = std::array<std::string, 7>;

// The elements follow the field order of kIndexFields, so element j is bound to key field j. Row
// 1234 gives D, CC70, 5228, E225, an empty CHAR2, L14 and DEP1. The moduli 97, 503, 1009 and 20
// share no factor, so no two of the loaded rows have the same key.
Key KeyOf(int i) {
  return {i % 2 ? "C" : "D",
          "CC" + std::to_string(i % 97),
          std::to_string(5000 + i % 503),
          "E" + std::to_string(i % 1009),
          "",
          "L" + std::to_string(i % 20),
          "DEP" + std::to_string(i / 1000)};
}

struct Shared {
  std::unique_ptr<db::Fixture> fixture;
  // Second connection to the fixture's file, used by the Raw and Plain benchmarks. It has its own
  // page cache and its own transactions.
  sqlite3* raw = nullptr;
  std::vector<Key> keys;  // existing keys in random order
  // Shared by the append benchmarks, so each new row continues the key sequence instead of
  // repeating the keys of an earlier run.
  int appended = 0;
};

// The first call builds the data and later calls return the same object. It is never deleted, so
// references to it stay valid until the process ends.
Shared& Data() {
  static Shared* s = [] {
    auto* d = new Shared;
    d->fixture = db::Fixture::FromSql(kSchema);
    auto& c = d->fixture->connection();
    c.ExecScript("PRAGMA synchronous=NORMAL");
    {
      // One transaction covers all the inserts; without it each row would be a commit of its own.
      // It closes with this block, so the rows are committed before the raw connection opens.
      db::Transaction t(c);
      sqlite3_stmt* ins = nullptr;
      sqlite3_prepare_v2(
          c.handle(),
          "INSERT INTO GLCOST (DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,GLLINE,DEPARTMENT,AMOUNT,"
          "USERID,GLDESC) VALUES (?,?,?,?,?,?,?,?,?,?)",
          -1, &ins, nullptr);
      for (int i = 0; i < kRows; ++i) {
        Key k = KeyOf(i);
        // The strings belong to k, which dies at the end of the pass, so SQLite is told to take a
        // copy. The literals bound below live for the whole run and need none.
        for (int j = 0; j < 7; ++j) sqlite3_bind_text(ins, j + 1, k[j].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 8, (i % 1000) / 100.0);
        sqlite3_bind_text(ins, 9, "BENCH", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 10, "Salary and wages", -1, SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
      }
      sqlite3_finalize(ins);
      t.Commit();
    }
    sqlite3_open_v2(d->fixture->file().c_str(), &d->raw, SQLITE_OPEN_READWRITE, nullptr);
    // A negative cache_size counts KiB, so this allows 64 MiB of pages.
    sqlite3_exec(d->raw, "PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    // The fixed seed gives the same key sequence in every run, so runs can be compared. Keys are
    // drawn with repeats, and one row may be updated several times.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) d->keys.push_back(KeyOf(static_cast<int>(rng() % kRows)));
    return d;
  }();
  return *s;
}

// Work is timed inside one transaction per batch, as the loaders and bulk writers run.
class Batch {
 public:
  // A plain BEGIN takes no write lock until the first write. From then until the destructor's
  // COMMIT the other connection cannot write to the file.
  explicit Batch(sqlite3* db) : db_(db) { sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr); }
  ~Batch() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_;
};

// Opening the table and choosing its index stay outside the timed loop, so only find, edit and
// post are measured. Updates leave the key fields alone, so the keys remain findable however often
// the list is reused.
void LayerFindKeyEditPost(benchmark::State& state) {
  auto& d = Data();
  db::Table t(d.fixture->connection(), "GLCOST");
  t.SetIndexFields(kIndexFields);
  t.Open();
  Batch batch(d.fixture->connection().handle());
  size_t n = 0;
  for (auto _ : state) {
    // The index wraps at the end of the 20000 keys, so the number of iterations may exceed the
    // list.
    const Key& k = d.keys[n++ % d.keys.size()];
    if (!t.FindKey({k[0], k[1], k[2], k[3], k[4], k[5], k[6]})) state.SkipWithError("key not found");
    t.Edit();
    t.SetField("AMOUNT", t.FieldByName("AMOUNT").AsCurrency() + sys::Currency::FromRaw(100));
    t.Post();
  }
}

// The columns stand in table order after rowid, so result column 0 is the rowid and columns 1 to
// 28 are the table's. ReadRow, key_cols and the parameter numbers in RawAppendPost all rely on
// these positions.
const std::string kSelectList =
    "rowid,DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC,\"LINE\",FORMAT_AMOUNT,CHAR1,GLLINE,CREDIT,"
    "DEBIT,"
    "DEPARTMENT,PROJECT,DIVISION,LOCATION,CHAR2,DESCR,COST_CENTRE_DESC,PAYCODE,HEADER,CST_DESC,USERID,GL_"
    "TYPE,"
    "GST_TYPE,FAMOUNT,EX_RATE,CLAIM_DATE";
// The order is that of the seven-field index, with rowid last to separate rows of equal key.
// Without that tie-break a walk that resumes after the last key could skip duplicates.
const std::string kOrder = " ORDER BY DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,GLLINE,DEPARTMENT,rowid";

// Reads every column of the row, as a cursor fetch does.
void ReadRow(sqlite3_stmt* s, std::vector<std::string>& text, double& amount) {
  // Starts at 1 to leave out the rowid. Only text values are copied; for a number or NULL the slot
  // keeps what it held before, so callers should use slots of text columns only.
  for (int c = 1; c < sqlite3_column_count(s); ++c) {
    if (sqlite3_column_type(s, c) == SQLITE_TEXT) {
      text[static_cast<size_t>(c)].assign(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                          static_cast<size_t>(sqlite3_column_bytes(s, c)));
    }
  }
  // AMOUNT is the fifth column after rowid in kSelectList.
  amount = sqlite3_column_double(s, 5);
}

void RawFindKeyEditPost(benchmark::State& state) {
  auto& d = Data();
  sqlite3_stmt *find = nullptr, *update = nullptr;
  std::string sql =
      "SELECT " + kSelectList +
      " FROM GLCOST WHERE DEBIT_CREDIT=?1 AND COST_CENTRE=?2 AND GLCODE=?3 AND CHAR1=?4 AND CHAR2=?5 "
      "AND GLLINE=?6 AND DEPARTMENT=?7" +
      kOrder + " LIMIT 1";
  sqlite3_prepare_v2(d.raw, sql.c_str(), -1, &find, nullptr);
  sqlite3_prepare_v2(d.raw, "UPDATE GLCOST SET AMOUNT=?1 WHERE rowid=?2", -1, &update, nullptr);
  // Slots are indexed by result column, so at least 29 are needed.
  std::vector<std::string> text(40);
  double amount = 0;
  Batch batch(d.raw);
  size_t n = 0;
  for (auto _ : state) {
    const Key& k = d.keys[n++ % d.keys.size()];
    for (int j = 0; j < 7; ++j)
      sqlite3_bind_text(find, j + 1, k[j].data(), static_cast<int>(k[j].size()), SQLITE_TRANSIENT);
    if (sqlite3_step(find) != SQLITE_ROW) state.SkipWithError("key not found");
    // The rowid and the columns must be taken before the reset, which ends access to the current
    // row. The reset in turn must come before the next pass binds new keys.
    int64_t rowid = sqlite3_column_int64(find, 0);
    ReadRow(find, text, amount);
    sqlite3_reset(find);
    // The new amount is computed here from the value just read, as the layer's edit and post do,
    // rather than inside the SQL.
    sqlite3_bind_double(update, 1, amount + 0.01);
    sqlite3_bind_int64(update, 2, rowid);
    sqlite3_step(update);
    sqlite3_reset(update);
  }
  sqlite3_finalize(find);
  sqlite3_finalize(update);
}

void LayerAppendPost(benchmark::State& state) {
  auto& d = Data();
  db::Table t(d.fixture->connection(), "GLCOST");
  t.SetIndexFields(kIndexFields);
  t.Open();
  Batch batch(d.fixture->connection().handle());
  for (auto _ : state) {
    // Appended rows get the department NEW, which KeyOf never produces, so they cannot be hit by
    // the find benchmarks. Element 4 is always empty and is not set.
    Key k = KeyOf(d.appended++);
    t.Append();
    t.SetField("DEBIT_CREDIT", k[0]);
    t.SetField("COST_CENTRE", k[1]);
    t.SetField("GLCODE", k[2]);
    t.SetField("CHAR1", k[3]);
    t.SetField("GLLINE", k[5]);
    t.SetField("DEPARTMENT", "NEW");
    t.SetField("USERID", "BENCH");
    t.SetField("AMOUNT", sys::Currency::FromRaw(12345));
    t.Post();
  }
}

void RawAppendPost(benchmark::State& state) {
  auto& d = Data();
  // Six characters are the length of "rowid,". The 28 markers below must match the number of
  // columns that remain.
  std::string cols = kSelectList.substr(6);  // without rowid
  std::string marks;
  for (int i = 1; i <= 28; ++i) marks += (i > 1 ? ",?" : "?") + std::to_string(i);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(d.raw, ("INSERT INTO GLCOST (" + cols + ") VALUES (" + marks + ")").c_str(), -1, &ins,
                     nullptr);
  Batch batch(d.raw);
  for (auto _ : state) {
    Key k = KeyOf(d.appended++);
    // Every column, as the cursor writes a whole new row.
    for (int c = 1; c <= 28; ++c) sqlite3_bind_text(ins, c, "", 0, SQLITE_STATIC);
    // These overwrite the empty text bound to every parameter just before, so they must follow
    // that loop. Positions 5, 11, 12, 26 and 27 are the money and rate columns, 7 is LINE and 28
    // is CLAIM_DATE, the one column that may be NULL.
    for (int c : {5, 11, 12, 26, 27}) sqlite3_bind_double(ins, c, 0.0);
    sqlite3_bind_int64(ins, 7, 0);
    sqlite3_bind_null(ins, 28);
    sqlite3_bind_text(ins, 1, k[0].data(), static_cast<int>(k[0].size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, k[1].data(), static_cast<int>(k[1].size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, k[2].data(), static_cast<int>(k[2].size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 9, k[3].data(), static_cast<int>(k[3].size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 10, k[5].data(), static_cast<int>(k[5].size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 13, "NEW", 3, SQLITE_STATIC);
    sqlite3_bind_text(ins, 23, "BENCH", 5, SQLITE_STATIC);
    sqlite3_bind_double(ins, 5, 1.2345);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
}

void LayerIndexWalk(benchmark::State& state) {
  auto& d = Data();
  db::Table t(d.fixture->connection(), "GLCOST");
  t.SetIndexFields(kIndexFields);
  t.Open();
  int64_t rows = 0;
  for (auto _ : state) {
    sys::Currency total;
    for (t.First(); !t.Eof(); t.Next()) {
      total += t.FieldByName("AMOUNT").AsCurrency();
      ++rows;
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

// Each row is fetched by its own statement: `first` gets the start of the index, then `next` seeks
// the row just after the last key and rowid. A table of 100000 rows therefore takes 100001
// executions, the last of which finds nothing.
void RawIndexWalk(benchmark::State& state) {
  auto& d = Data();
  sqlite3_stmt *first = nullptr, *next = nullptr;
  sqlite3_prepare_v2(d.raw, ("SELECT " + kSelectList + " FROM GLCOST" + kOrder + " LIMIT 1").c_str(), -1,
                     &first, nullptr);
  sqlite3_prepare_v2(
      d.raw,
      ("SELECT " + kSelectList +
       " FROM GLCOST WHERE (DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,CHAR2,GLLINE,DEPARTMENT,rowid) > "
       "(?1,?2,?3,?4,?5,?6,?7,?8)" +
       kOrder + " LIMIT 1")
          .c_str(),
      -1, &next, nullptr);
  std::vector<std::string> text(40);
  // Result columns of the key fields in index order, not in select order: CHAR2 is column 17 but
  // comes before GLLINE in column 10.
  const int key_cols[7] = {1, 2, 3, 9, 17, 10, 13};
  int64_t rows = 0;
  for (auto _ : state) {
    double total = 0, amount = 0;
    sqlite3_stmt* s = first;
    while (sqlite3_step(s) == SQLITE_ROW) {
      int64_t rowid = sqlite3_column_int64(s, 0);
      ReadRow(s, text, amount);
      total += amount;
      ++rows;
      // The statement is reset before its parameters are bound again, since SQLite refuses to bind
      // to one that is still stepping. The key survives the reset because ReadRow has copied it
      // into text.
      sqlite3_reset(s);
      s = next;
      for (int j = 0; j < 7; ++j) {
        const std::string& v = text[static_cast<size_t>(key_cols[j])];
        sqlite3_bind_text(next, j + 1, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
      }
      sqlite3_bind_int64(next, 8, rowid);
    }
    // Resets the statement that returned no row, so the next iteration can start over.
    sqlite3_reset(s);
    benchmark::DoNotOptimize(total);
  }
  sqlite3_finalize(first);
  sqlite3_finalize(next);
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

// By hand: one statement adds to the first row of the key; nothing is read back.
void PlainFindKeyEditPost(benchmark::State& state) {
  auto& d = Data();
  sqlite3_stmt* add = nullptr;
  sqlite3_prepare_v2(
      d.raw,
      "UPDATE GLCOST SET AMOUNT = AMOUNT + ?8 WHERE rowid = (SELECT rowid FROM GLCOST WHERE "
      "DEBIT_CREDIT=?1 AND COST_CENTRE=?2 AND GLCODE=?3 AND CHAR1=?4 AND CHAR2=?5 AND GLLINE=?6 "
      "AND DEPARTMENT=?7 LIMIT 1)",
      -1, &add, nullptr);
  Batch batch(d.raw);
  size_t n = 0;
  for (auto _ : state) {
    const Key& k = d.keys[n++ % d.keys.size()];
    for (int j = 0; j < 7; ++j)
      sqlite3_bind_text(add, j + 1, k[j].data(), static_cast<int>(k[j].size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(add, 8, 0.01);
    // An UPDATE that matches no row also ends with SQLITE_DONE, so only the change count shows a
    // missing key.
    if (sqlite3_step(add) != SQLITE_DONE || sqlite3_changes(d.raw) != 1) state.SkipWithError("key not found");
    sqlite3_reset(add);
  }
  sqlite3_finalize(add);
}

// By hand: the columns given, the table's defaults for the rest.
void PlainAppendPost(benchmark::State& state) {
  auto& d = Data();
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(
      d.raw,
      "INSERT INTO GLCOST (DEBIT_CREDIT,COST_CENTRE,GLCODE,CHAR1,GLLINE,DEPARTMENT,USERID,AMOUNT) "
      "VALUES (?1,?2,?3,?4,?5,'NEW','BENCH',?6)",
      -1, &ins, nullptr);
  Batch batch(d.raw);
  for (auto _ : state) {
    Key k = KeyOf(d.appended++);
    int column = 1;
    // Elements 0, 1, 2, 3 and 5 go to parameters 1 to 5. Element 4 is left to the column default,
    // and the department is a literal in the statement.
    for (int j : {0, 1, 2, 3, 5})
      sqlite3_bind_text(ins, column++, k[static_cast<size_t>(j)].data(),
                        static_cast<int>(k[static_cast<size_t>(j)].size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 6, 123.45);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
}

// By hand: one statement stepped through the index order, every column read as the cursor reads it.
void PlainIndexWalk(benchmark::State& state) {
  auto& d = Data();
  sqlite3_stmt* walk = nullptr;
  sqlite3_prepare_v2(d.raw, ("SELECT " + kSelectList + " FROM GLCOST" + kOrder).c_str(), -1, &walk, nullptr);
  std::vector<std::string> text(40);
  int64_t rows = 0;
  for (auto _ : state) {
    double total = 0, amount = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      ReadRow(walk, text, amount);
      total += amount;
      ++rows;
    }
    sqlite3_reset(walk);
    benchmark::DoNotOptimize(total);
  }
  sqlite3_finalize(walk);
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

// By default the benchmarks run in the order registered. The walks come after the appends, so all
// three of them read the same enlarged table.
BENCHMARK(LayerFindKeyEditPost);
BENCHMARK(RawFindKeyEditPost);
BENCHMARK(PlainFindKeyEditPost);
BENCHMARK(LayerAppendPost);
BENCHMARK(RawAppendPost);
BENCHMARK(PlainAppendPost);
BENCHMARK(LayerIndexWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RawIndexWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainIndexWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the usual table, then each layer figure as a ratio to its two twins.
class RatioReporter : public bench::TimesReporter {
 public:
  void Finalize() override {
    TimesReporter::Finalize();
    std::printf(
        "\nlayer / raw sqlite3 (the layer's own statements), target <= 2.0; layer / plain SQL by hand:\n");
    // The names are put together from a prefix and the operation, so renaming a benchmark function
    // means changing this list too. An operation with no positive ratio gets no line.
    for (const char* op : {"FindKeyEditPost", "AppendPost", "IndexWalk"}) {
      const std::string layer = std::string("Layer") + op;
      const double raw = Ratio(layer, std::string("Raw") + op),
                   plain = Ratio(layer, std::string("Plain") + op);
      if (raw > 0 || plain > 0) std::printf("  %-16s raw %.2f   plain %.2f\n", op, raw, plain);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Builds the table here, so that the first benchmark does not pay for loading it.
  Data();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
