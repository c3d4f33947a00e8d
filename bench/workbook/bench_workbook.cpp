// Benchmark: a 60,000-line (or `--lines N`, the .xls at most 65,535), 12-column journal written as an .xls
// beside the same data as plain CSV, the file's size beside python3-xlwt's writing of the same journal, and
// the .xls and .xlsx readers against python3-xlrd and python3-openpyxl in read-only mode on the same files
// (time and peak memory, each side in a process of its own).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/sys/atomic_file.h"
#include "platform/workbook/workbook.h"
#include "ratio_reporter.h"

extern char** environ;

namespace {

int g_lines = 60000;  // --lines
// An .xls sheet holds 65,536 rows: the .xls and CSV sides write at most that many lines (heading included);
// the .xlsx is made from every line.
constexpr int kXlsMaxLines = 65535;
int XlsLines() { return std::min(g_lines, kXlsMaxLines); }

struct JournalLine {
  std::string company, period, gl_code, cost_centre, department, description, employee, reference;
  double debit, credit;
  int32_t date;
  char side;
};

const std::vector<JournalLine>& Journal() {
  static const std::vector<JournalLine> lines = [] {
    std::vector<JournalLine> out;
    out.reserve(static_cast<size_t>(g_lines));
    for (int i = 0; i < g_lines; ++i) {
      const bool debit = i % 3 != 0;
      const double amount = (i * 7919 % 1000000) / 100.0;
      out.push_back({"SG01", "201204", std::to_string(6000 + i % 40),
                     std::string("CC").append(std::to_string(i % 25)),
                     std::string("D").append(std::to_string(i % 7)),
                     std::string("Salary and allowances line ").append(std::to_string(i % 500)),
                     std::string("E").append(std::to_string(10000 + i % 3000)), "PAYROLL-APR-12",
                     debit ? amount : 0, debit ? 0 : amount, 41029, debit ? 'D' : 'C'});
    }
    return out;
  }();
  return lines;
}

// Files go to a folder of the run's own (other runs may be going on); the children are given its name.
std::filesystem::path& OutDir() {
  static std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gl_bench_workbook-" + std::to_string(getpid()));
  return dir;
}

std::filesystem::path OutPath(const char* name) { return OutDir() / name; }

void BM_JournalAsXls(benchmark::State& state) {
  const auto& lines = Journal();
  const int count = XlsLines();
  for (auto _ : state) {
    workbook::Workbook book;
    workbook::Sheet& s = book.AddSheet("Journal");
    const char* titles[] = {"Company",  "Period",    "GL code", "Cost centre", "Dept", "Description",
                            "Employee", "Reference", "Debit",   "Credit",      "Date", "DR/CR"};
    for (int c = 0; c < 12; ++c) s.SetText(0, c, titles[c]);
    workbook::Style amount;
    amount.number_format = "#,##0.00";
    for (int i = 0; i < count; ++i) {
      const JournalLine& l = lines[static_cast<size_t>(i)];
      const int r = i + 1;
      s.SetText(r, 0, l.company);
      s.SetText(r, 1, l.period);
      s.SetText(r, 2, l.gl_code);
      s.SetText(r, 3, l.cost_centre);
      s.SetText(r, 4, l.department);
      s.SetText(r, 5, l.description);
      s.SetText(r, 6, l.employee);
      s.SetText(r, 7, l.reference);
      s.SetNumber(r, 8, l.debit);
      s.SetStyle(r, 8, amount);
      s.SetNumber(r, 9, l.credit);
      s.SetStyle(r, 9, amount);
      s.SetDate(r, 10, sys::Date::FromSerial(l.date));
      s.SetText(r, 11, std::string(1, l.side));
    }
    book.Save(OutPath("bench_journal.xls"), workbook::SaveFormat::kXls);
  }
}
BENCHMARK(BM_JournalAsXls)->Unit(benchmark::kMillisecond);

// The first `count` lines as CSV, with the heading.
std::string JournalCsv(int count) {
  std::string out =
      "Company,Period,GL code,Cost centre,Dept,Description,Employee,Reference,Debit,Credit,"
      "Date,DR/CR\r\n";
  char buf[64];
  const auto& lines = Journal();
  for (auto l = lines.begin(); l != lines.begin() + count; ++l) {
    for (const std::string* f : {&l->company, &l->period, &l->gl_code, &l->cost_centre, &l->department,
                                 &l->description, &l->employee, &l->reference}) {
      out += *f;
      out += ',';
    }
    const auto ymd = sys::Date::FromSerial(l->date).Ymd();
    std::snprintf(buf, sizeof buf, "%.2f,%.2f,%02d/%02d/%04d,%c\r\n", l->debit, l->credit, ymd.day, ymd.month,
                  ymd.year, l->side);
    out += buf;
  }
  return out;
}

void BM_JournalAsCsv(benchmark::State& state) {
  Journal();
  for (auto _ : state) {
    // Committed as every file of the system is (and as the .xls side is): whole, synced, then renamed.
    sys::WriteFileAtomically(OutPath("bench_journal.csv"), JournalCsv(XlsLines()));
  }
}
BENCHMARK(BM_JournalAsCsv)->Unit(benchmark::kMillisecond);

// What python3 does for the other side; argv[1] is the file (and argv[2] the file to write).
// The journal read back from our CSV is written with the same cell kinds and formats as ours.
constexpr const char* kXlwtWrite = R"py(
import csv, datetime, sys, xlwt
book = xlwt.Workbook()
sheet = book.add_sheet("Journal")
amount = xlwt.easyxf(num_format_str="#,##0.00")
date = xlwt.easyxf(num_format_str="dd/mm/yyyy")
with open(sys.argv[1], newline="") as f:
    for r, row in enumerate(csv.reader(f)):
        for c, v in enumerate(row):
            if r > 0 and c in (8, 9):
                sheet.write(r, c, float(v), amount)
            elif r > 0 and c == 10:
                sheet.write(r, c, datetime.datetime.strptime(v, "%d/%m/%Y"), date)
            else:
                sheet.write(r, c, v)
book.save(sys.argv[2])
)py";

constexpr const char* kOpenpyxlWrite = R"py(
import csv, datetime, sys, openpyxl
book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet("Journal")
with open(sys.argv[1], newline="") as f:
    for r, row in enumerate(csv.reader(f)):
        if r > 0:
            row[8], row[9] = float(row[8]), float(row[9])
            row[10] = datetime.datetime.strptime(row[10], "%d/%m/%Y")
        sheet.append(row)
book.save(sys.argv[2])
)py";

// Readers: visit every cell's value of the whole workbook; print the seconds that took. openpyxl reads in its
// read-only mode, which walks the rows without holding the sheet: its other mode builds an object per cell
// (several times our memory), too low a bar to measure against.
constexpr const char* kXlrdRead = R"py(
import sys, time, xlrd
start = time.perf_counter()
book = xlrd.open_workbook(sys.argv[1])
n = 0
for s in book.sheets():
    for r in range(s.nrows):
        for v in s.row_values(r):
            n += v != ""
print("%.3f %d" % (time.perf_counter() - start, n))
)py";

constexpr const char* kOpenpyxlRead = R"py(
import sys, time, openpyxl
start = time.perf_counter()
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
n = 0
for s in book.worksheets:
    for row in s.iter_rows(values_only=True):
        for v in row:
            n += v is not None and v != ""
print("%.3f %d" % (time.perf_counter() - start, n))
)py";

// Our reader's side, run as `bench_workbook --read <file>`.
int ReadChild(const char* file) {
  const auto start = std::chrono::steady_clock::now();
  const workbook::Workbook book = workbook::Workbook::Open(file);
  long cells = 0;
  const workbook::Sheet& sheet = book.sheet(0);
  for (int r = 0; r < sheet.RowCount(); ++r) {
    for (int c = 0; c < 12; ++c) cells += !sheet.Get(r, c).IsEmpty();
  }
  std::printf("%.3f %ld\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              cells);
  return 0;
}

// A child process's report: what it printed, its peak resident memory and whether it ended well.
struct Child {
  bool ok = false;
  std::string out;
  double peak_mib = 0;
};

// A child's peak counts what the process that started it held when it started (Linux carries the spawning
// process's peak over the exec), so the readers are started from a small process of their own (--compare).
Child RunChild(const std::vector<std::string>& args, const char* out_name = "bench_workbook_child.txt") {
  Child child;
  const auto out_file = OutPath(out_name);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    child.out = "could not start " + args[0];
    return child;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  std::ifstream in(out_file);
  child.out.assign(std::istreambuf_iterator<char>(in), {});
  while (!child.out.empty() && child.out.back() == '\n') child.out.pop_back();
  child.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  child.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes on Linux
  return child;
}

constexpr const char* kPython = "/usr/bin/python3";

std::vector<std::string> Python(const char* script, std::vector<std::string> args) {
  args.insert(args.begin(), {kPython, "-c", script});
  return args;
}

// Prints one reader comparison: our reader and the python reader on the same file.
void CompareReaders(const std::string& self, const std::filesystem::path& file, const char* python_script,
                    const char* python_name) {
  const Child ours = RunChild({self, "--read", file.string()});
  const Child theirs = RunChild(Python(python_script, {file.string()}));
  std::printf("%-5s ours:   %s s read, cells %s; peak %.1f MiB\n", file.extension().c_str() + 1,
              ours.ok ? ours.out.substr(0, ours.out.find(' ')).c_str() : ("FAILED " + ours.out).c_str(),
              ours.ok ? ours.out.substr(ours.out.find(' ') + 1).c_str() : "-", ours.peak_mib);
  std::printf(
      "%-5s %-9s%s s read, cells %s; peak %.1f MiB\n", "", python_name,
      theirs.ok ? theirs.out.substr(0, theirs.out.find(' ')).c_str() : ("FAILED " + theirs.out).c_str(),
      theirs.ok ? theirs.out.substr(theirs.out.find(' ') + 1).c_str() : "-", theirs.peak_mib);
  if (ours.ok && theirs.ok) {
    const double ratio = ours.peak_mib / theirs.peak_mib;
    std::printf("      peak memory ours / %s: %.2f (target: at most 1.5) -> %s\n", python_name, ratio,
                ratio <= 1.5 ? "met" : "NOT MET");
  }
}

// The size, the other writer and the readers: figures once, outside the timed loops.
void CompareWithPython(const std::string& self) {
  const auto ours = OutPath("bench_journal.xls"), csv = OutPath("bench_journal.csv");
  const auto xlwt = OutPath("bench_journal_xlwt.xls"), xlsx = OutPath("bench_journal.xlsx");
  if (!std::filesystem::exists(ours) || !std::filesystem::exists(csv)) {
    std::printf("\nrun both write benchmarks to compare sizes and readers\n");
    return;
  }
  std::printf("\n");
  const Child written = RunChild(Python(kXlwtWrite, {csv.string(), xlwt.string()}));
  if (written.ok) {
    const auto our_size = std::filesystem::file_size(ours), their_size = std::filesystem::file_size(xlwt);
    std::printf(".xls size: ours %ju bytes, python3-xlwt %ju bytes (target: no larger) -> %s\n",
                static_cast<uintmax_t>(our_size), static_cast<uintmax_t>(their_size),
                our_size <= their_size ? "met" : "NOT MET");
  } else {
    std::printf(".xls size: python3-xlwt FAILED: %s\n", written.out.c_str());
  }
  CompareReaders(self, ours, kXlrdRead, "xlrd");
  // Every line, where there are more than an .xls holds.
  const auto all = OutPath("bench_journal_all.csv");
  const Child made =
      RunChild(Python(kOpenpyxlWrite, {(std::filesystem::exists(all) ? all : csv).string(), xlsx.string()}));
  if (made.ok) {
    CompareReaders(self, xlsx, kOpenpyxlRead, "openpyxl");
  } else {
    std::printf("xlsx: python3-openpyxl could not write the journal: %s\n", made.out.c_str());
  }
}

// Prints the usual table, then the .xls time as a multiple of the CSV time.
class RatioReporter : public bench::TimesReporter {
 public:
  void Finalize() override {
    TimesReporter::Finalize();
    const double ratio = Ratio("BM_JournalAsXls", "BM_JournalAsCsv");
    if (ratio > 0) {
      std::printf("xls/csv time ratio: %.2f (target: at most 2) -> %s\n", ratio,
                  ratio <= 2 ? "met" : "NOT MET");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--lines") {
    g_lines = std::max(1, std::atoi(argv[2]));
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
  }
  if (argc == 3 && std::string(argv[1]) == "--read") return ReadChild(argv[2]);
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  if (argc == 3 && std::string(argv[1]) == "--compare") {
    OutDir() = argv[2];
    CompareWithPython(self);
    return 0;
  }
  std::filesystem::create_directories(OutDir());
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::fflush(stdout);
  if (g_lines > XlsLines()) sys::WriteFileAtomically(OutPath("bench_journal_all.csv"), JournalCsv(g_lines));
  const Child compare = RunChild({self, "--compare", OutDir().string()}, "bench_workbook_compare.txt");
  std::printf("%s\n", compare.out.c_str());
  std::filesystem::remove_all(OutDir());
  return compare.ok ? 0 : 1;
}
