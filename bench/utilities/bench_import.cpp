// Benchmark: the import utility's run through a column map (RunImport: the workbook read, every row
// checked, placed and stored in one transaction) against python3's sqlite3 inserting the same rows into
// the same table in one transaction (executemany), the rows as the import stored them. Each side runs on
// a fresh copy of the same database, in turns.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>

#include "company_gen.h"
#include "platform/db/connection.h"
#include "platform/workbook/workbook.h"
#include "utilities/import_context.h"
#include "utilities/import_run.h"
#include "utility_run.h"

namespace {

using bench::Median;
using Clock = std::chrono::steady_clock;

// Employee allowances: an appended target without row rules, a text key, a number, a date and an amount.
constexpr const char* kMap[][2] = {{"A", "EMP_NO"},     {"B", "ALLOW_CODE"}, {"C", "ID"},
                                   {"D", "REF_NO"},     {"E", "EFFDATE"},    {"F", "START_MTH"},
                                   {"G", "START_YEAR"}, {"H", "AMT"}};

void WriteSheet(const std::filesystem::path& file, int rows) {
  workbook::Workbook book;
  workbook::Sheet& s = book.AddSheet("Allowances");
  int c = 0;
  for (const auto& m : kMap) s.SetText(0, c++, m[1]);
  for (int r = 1; r <= rows; ++r) {
    s.SetText(r, 0, "E" + std::to_string(10000 + r % 4000));
    s.SetText(r, 1, "ALW" + std::to_string(r % 30));
    s.SetNumber(r, 2, r);
    s.SetText(r, 3, "REF-" + std::to_string(r));
    s.SetDate(r, 4, sys::Date::FromSerial(40909 + r % 365));
    s.SetNumber(r, 5, 1 + r % 12);
    s.SetNumber(r, 6, 2012);
    s.SetNumber(r, 7, (r * 7919 % 100000) / 100.0);
  }
  book.Save(file, workbook::SaveFormat::kXls);
}

// Real and CPU seconds: on a machine shared with other work the CPU time says more.
struct Times {
  double real = 0, cpu = 0;
};

struct Ours {
  Times times;
  std::string summary;
};

Ours Import(const std::filesystem::path& company, const std::filesystem::path& dir,
            const std::filesystem::path& sheet) {
  bench::FreshCopy(company, dir);
  db::Connection connection(dir.string());
  connection.Connect();
  frame::TCallerParams params;
  params.Year = 2012;
  params.Month = 3;
  params.Period = 201203;
  utilities::ImportContext context(connection, params, "2012");
  context.FileName = sheet.string();
  context.Target = "EMP_ALW";
  const auto start = Clock::now();
  const std::clock_t cpu_start = std::clock();
  const utilities::ImportSummary summary = utilities::RunImport(context);
  Ours ours{{std::chrono::duration<double>(Clock::now() - start).count(),
             static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC},
            summary.text};
  if (summary.refused) {
    std::fprintf(stderr, "the import refused rows: %s\n", summary.text.c_str());
    std::exit(1);
  }
  return ours;
}

// argv[1] the imported database (its rows are read first, untimed), argv[2] a fresh copy to insert into.
constexpr const char* kPythonInsert = R"py(
import sqlite3, sys, time
rows = sqlite3.connect(sys.argv[1]).execute("SELECT * FROM EMP_ALW").fetchall()
db = sqlite3.connect(sys.argv[2], isolation_level=None)
names = [d[1] for d in db.execute("PRAGMA table_info(EMP_ALW)")]
sql = "INSERT INTO EMP_ALW (%s) VALUES (%s)" % (",".join('"%s"' % n for n in names), ",".join("?" * len(names)))
start, cpu_start = time.perf_counter(), time.process_time()
db.execute("BEGIN IMMEDIATE")
db.executemany(sql, rows)
db.execute("COMMIT")
print("%.4f %.4f %d" % (time.perf_counter() - start, time.process_time() - cpu_start, len(rows)))
)py";

Times PythonInsert(const std::filesystem::path& imported, const std::filesystem::path& company,
                   const std::filesystem::path& dir, int rows) {
  bench::FreshCopy(company, dir);
  const std::string script = (dir / "insert.py").string();
  {
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fputs(kPythonInsert, f);
    std::fclose(f);
  }
  // The system python: its sqlite3 module is Debian's (DESIGN.md).
  const std::string command =
      "/usr/bin/python3 '" + script + "' '" + imported.string() + "' '" + (dir / "payroll.db").string() + "'";
  std::FILE* p = popen(command.c_str(), "r");
  Times times;
  int inserted = 0;
  if (p == nullptr || std::fscanf(p, "%lf %lf %d", &times.real, &times.cpu, &inserted) != 3 ||
      pclose(p) != 0 || inserted != rows) {
    std::fprintf(stderr, "python3 did not insert the %d rows\n", rows);
    std::exit(1);
  }
  return times;
}

}  // namespace

// bench_import [rows] (default 65,000).
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const int rows = bench::CompanySizes(argc, argv, {65000}).front();
  const bench::HeadlessUtility headless;
  const std::filesystem::path dir = bench::ScratchFolder("gl_bench_import");
  gen::CompanyOptions options;
  options.employees = 20;
  const auto company = dir / "company.db";
  gen::MakeCompany(company, options, GL_SCHEMA_DIR);
  {
    db::Connection connection(company.string());
    connection.Connect();
    int seq = 0;
    for (const auto& m : kMap)
      connection.ExecScript(
          "INSERT INTO EXCELTEMPLATE (TABLENAME, SEQ_NO, COLUMN_NO, FIELD_CODE) VALUES ('EMP_ALW', " +
          std::to_string(++seq) + ", '" + m[0] + "', '" + m[1] + "')");
  }
  const auto sheet = dir / "allowances.xls";
  WriteSheet(sheet, rows);

  constexpr int kRuns = 5;
  std::vector<double> ours_real, ours_cpu, python_real, python_cpu;
  for (int run = 0; run < kRuns; ++run) {
    const Ours ours = Import(company, dir / "ours", sheet);
    const Times python = PythonInsert(dir / "ours" / "payroll.db", company, dir / "python", rows);
    ours_real.push_back(ours.times.real);
    ours_cpu.push_back(ours.times.cpu);
    python_real.push_back(python.real);
    python_cpu.push_back(python.cpu);
    std::printf("run %d: import %.3f s (CPU %.3f s), python3 executemany %.3f s (CPU %.3f s)\n", run + 1,
                ours.times.real, ours.times.cpu, python.real, python.cpu);
    if (run == 0) std::printf("  %s\n", ours.summary.c_str());
    std::fflush(stdout);
  }
  const double real = Median(ours_real) / Median(python_real), cpu = Median(ours_cpu) / Median(python_cpu);
  std::printf(
      "%d rows (medians of %d runs in turns): import %.3f s (CPU %.3f s), python3 %.3f s (CPU %.3f s)\n",
      rows, kRuns, Median(ours_real), Median(ours_cpu), Median(python_real), Median(python_cpu));
  std::printf("import / python3 one-transaction insert: real %.2f, CPU %.2f (target: at most 1.5) -> %s\n",
              real, cpu, real <= 1.5 ? "met" : "NOT MET");
  std::filesystem::remove_all(dir);
  return 0;
}
