// Benchmark: a 60,000-line, 12-column journal written as an .xls workbook beside the same data as plain CSV.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/workbook/workbook.h"

namespace {

constexpr int kLines = 60000;

struct JournalLine {
  std::string company, period, gl_code, cost_centre, department, description, employee, reference;
  double debit, credit;
  int32_t date;
  char side;
};

const std::vector<JournalLine>& Journal() {
  static const std::vector<JournalLine> lines = [] {
    std::vector<JournalLine> out;
    out.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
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

std::filesystem::path OutPath(const char* name) { return std::filesystem::temp_directory_path() / name; }

void BM_JournalAsXls(benchmark::State& state) {
  const auto& lines = Journal();
  for (auto _ : state) {
    workbook::Workbook book;
    workbook::Sheet& s = book.AddSheet("Journal");
    const char* titles[] = {"Company",  "Period",    "GL code", "Cost centre", "Dept", "Description",
                            "Employee", "Reference", "Debit",   "Credit",      "Date", "DR/CR"};
    for (int c = 0; c < 12; ++c) s.SetText(0, c, titles[c]);
    workbook::Style amount;
    amount.number_format = "#,##0.00";
    for (int i = 0; i < kLines; ++i) {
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

void BM_JournalAsCsv(benchmark::State& state) {
  const auto& lines = Journal();
  for (auto _ : state) {
    std::string out =
        "Company,Period,GL code,Cost centre,Dept,Description,Employee,Reference,Debit,Credit,"
        "Date,DR/CR\r\n";
    char buf[64];
    for (const JournalLine& l : lines) {
      for (const std::string* f : {&l.company, &l.period, &l.gl_code, &l.cost_centre, &l.department,
                                   &l.description, &l.employee, &l.reference}) {
        out += *f;
        out += ',';
      }
      const auto ymd = sys::Date::FromSerial(l.date).Ymd();
      std::snprintf(buf, sizeof buf, "%.2f,%.2f,%02d/%02d/%04d,%c\r\n", l.debit, l.credit, ymd.day, ymd.month,
                    ymd.year, l.side);
      out += buf;
    }
    std::ofstream(OutPath("bench_journal.csv"), std::ios::binary) << out;
  }
}
BENCHMARK(BM_JournalAsCsv)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the .xls time as a multiple of the CSV time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto xls = times_.find("BM_JournalAsXls"), csv = times_.find("BM_JournalAsCsv");
    if (xls != times_.end() && csv != times_.end() && csv->second > 0) {
      std::printf("xls/csv time ratio: %.2f (target: at most 3)\n", xls->second / csv->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
