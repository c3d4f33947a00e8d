// Benchmark: the payroll recalculation of every pay header of a generated company, its header rewrites
// committed in time slices (db::WriteSlices, as it runs) against one commit per header (a slice of 0, as
// it ran before): the commits that reached the database and the time, each run on a fresh copy of the
// same company, the two modes in turns.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <sqlite3.h>

#include "company_gen.h"
#include "platform/db/connection.h"
#include "utilities/form_read_file.h"
#include "utility_run.h"

namespace {

using bench::Median;
using Clock = std::chrono::steady_clock;

// Counts the commits written to the database's log; checkpoints as SQLite's own hook does, which this one
// replaces (sqlite3_wal_autocheckpoint, at 1,000 pages).
int CountCommit(void* commits, sqlite3* db, const char* database, int pages) {
  ++*static_cast<int*>(commits);
  if (pages >= 1000) sqlite3_wal_checkpoint_v2(db, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

struct Measured {
  double seconds = 0;
  int commits = 0;
  int headers = 0;
};

Measured Recalculate(const std::filesystem::path& company, const std::filesystem::path& dir,
                     std::chrono::milliseconds slice) {
  bench::FreshCopy(company, dir);
  db::Connection connection(dir.string());
  connection.Connect();
  Measured m;
  sqlite3_wal_hook(connection.handle(), &CountCommit, &m.commits);
  utilities::TFormReadFile form(connection);
  form.SetCommitSlice(slice);
  const auto start = Clock::now();
  const utilities::RecalculationResult result = form.RecalculatePayroll("", "", "");
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  m.headers = result.Recalculated;
  if (result.StoppedAt || result.Recalculated != result.Headers) {
    std::fprintf(stderr, "the recalculation stopped after %d of %d headers\n", result.Recalculated,
                 result.Headers);
    std::exit(1);
  }
  return m;
}

}  // namespace

// bench_recalc [employees] (default 4,000: a pay header each).
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const int employees = bench::CompanySizes(argc, argv, {4000}).front();
  const bench::HeadlessUtility headless;
  const std::filesystem::path dir = bench::ScratchFolder("gl_bench_recalc");
  gen::CompanyOptions options;
  options.employees = employees;
  const auto company = dir / "company.db";
  gen::MakeCompany(company, options, GL_SCHEMA_DIR);

  constexpr int kRuns = 3;
  std::vector<double> before_s, after_s;
  Measured before, after;
  for (int run = 0; run < kRuns; ++run) {
    before = Recalculate(company, dir / "run", std::chrono::milliseconds(0));
    before_s.push_back(before.seconds);
    after = Recalculate(company, dir / "run", db::WriteSlices::kSlice);
    after_s.push_back(after.seconds);
    std::printf("run %d: one commit per header %.3f s, %d commits; slices %.3f s, %d commits\n", run + 1,
                before.seconds, before.commits, after.seconds, after.commits);
    std::fflush(stdout);
  }
  std::printf("%d pay headers (medians of %d runs in turns):\n", after.headers, kRuns);
  std::printf("  one commit per header: %.3f s, %d commits\n", Median(before_s), before.commits);
  std::printf("  time slices:           %.3f s, %d commits\n", Median(after_s), after.commits);
  std::printf("  faster: %.2fx\n", Median(before_s) / Median(after_s));
  std::filesystem::remove_all(dir);
  return 0;
}
