// Keying overtime rows one by one as the clerk does in the batch entry: a new row, its employee, its day
// (the day's rule looks for other rows of that employee and day) and its hours, then the post. The time
// per row should not grow with the rows already keyed; compare the us/row counter of the two sizes.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "batchentry/entry_model.h"
#include "frame/secrets.h"
#include "platform/db/fixture.h"
#include "platform/db/query.h"
#include "platform/sys/currency.h"
#include "platform/sys/date.h"

namespace {

constexpr int kEmployees = 200;

std::string EmployeeRows() {
  std::string sql = "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, PAY_TYPE) VALUES ";
  for (int e = 1; e <= kEmployees; ++e) {
    if (e > 1) sql += ",";
    sql += "('E" + std::to_string(e) + "', 'Employee " + std::to_string(e) + "', 'M')";
  }
  sql += ";INSERT INTO EMPSERV (EMP_NO, USERID) SELECT EMP_NO, 'U1' FROM EMPLOYEE;";
  return sql;
}

// Keys `rows` rows into an empty table; the clock runs only while rows are keyed.
void BM_KeyOvertimeRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  frame::Secrets secrets = frame::Secrets::FromValues({{"DB_PASSWORD", "x"}, {"TABLE_PASSWORD", "x"}});
  frame::ScopedSecrets secrets_guard(&secrets);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto fixture = db::Fixture::FromSchemaDir(GL_SCHEMA_DIR, EmployeeRows());
    frame::TCallerParams params;
    params.UserId = "U1";
    params.Year = 2011;
    params.Month = 9;
    params.Period = 201109;
    batchentry::EntryModel model(fixture->connection(), params);
    model.Open();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rows; ++r) {
      model.NewOt();
      model.SetOtField("EMP_NO", db::Value("E" + std::to_string(1 + r % kEmployees)));
      // A different day for each of an employee's rows: one row per employee and day, as keyed.
      model.SetOtField("DATE", db::Value(sys::Date::FromYmd(2000, 1, 1) + r / kEmployees));
      model.SetOtField("OT1", db::Value(sys::Currency::FromDouble(1.5)));
      model.PostOt();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us/row"] = seconds * 1e6 / (static_cast<double>(rows) * static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_KeyOvertimeRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
