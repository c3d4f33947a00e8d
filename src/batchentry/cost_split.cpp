// UpdateCostCentres: the hours per cost centre turned into an employee's split.
#include "batchentry/cost_split.h"

#include <vector>

#include "frame/numbers.h"
#include "frame/progress.h"
#include "frame/strings.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

namespace batchentry {

namespace {

// One cost centre of one employee in the period, with its hours added up. Shares and the COSTCTR
// rows refer to a group by its position in the list.
struct Group {
  std::string cost_centre;
  double hours = 0;
};

// The hours of a row: only the columns the table stores, a missing value counting 0.
std::string HoursExpression(db::Connection& connection) {
  // The table is opened only to learn which of the columns exist, since naming a missing one would
  // spoil the statement.
  db::Table probe(connection, "OTSHIFTREST");
  probe.Open();
  std::string sum;
  // COALESCE is needed because one NULL makes a whole sum NULL, and SUM would then leave out that
  // row's other hours. A table with only NORMAL and OT1 gives COALESCE("NORMAL", 0) +
  // COALESCE("OT1", 0).
  const auto add = [&](const std::string& column) {
    if (!probe.HasField(column)) return;
    if (!sum.empty()) sum += " + ";
    sum += "COALESCE(\"" + column + "\", 0)";
  };
  add("NORMAL");
  for (int i = 1; i <= 10; ++i) add("OT" + std::to_string(i));
  // With none of the columns present the text "0" keeps the SUM valid; every group then has 0
  // hours and Shares divides equally.
  return sum.empty() ? "0" : sum;
}

std::vector<Group> HoursPerCostCentre(db::Connection& connection, const std::string& hours,
                                      std::string_view period, const std::string& emp_no) {
  db::Query q(connection);
  q.Add("SELECT COST_CENTRE, SUM(" + hours + ") AS OT FROM OTSHIFTREST");
  // The order by cost centre makes it predictable which group comes last, and so which one takes
  // the rounding difference in Shares.
  q.Add("WHERE PERIOD=:PERIOD AND EMP_NO=:EMP_NO GROUP BY EMP_NO, COST_CENTRE ORDER BY COST_CENTRE");
  q.SetParam("PERIOD", std::string(period));
  q.SetParam("EMP_NO", emp_no);
  q.Open();
  std::vector<Group> groups;
  for (; !q.Eof(); q.Next())
    groups.push_back({q.FieldByName("COST_CENTRE").AsString(), q.FieldByName("OT").AsFloat()});
  return groups;
}

// Two-decimal shares adding up to 100: the last group takes what the others leave. Hours adding up
// to 0 give equal shares, as there is nothing to weigh them by.
std::vector<double> Shares(const std::vector<Group>& groups) {
  double total = 0;
  for (const Group& g : groups) total += g.hours;
  const auto n = static_cast<double>(groups.size());
  std::vector<double> shares;
  double sum = 0;
  for (size_t k = 0; k < groups.size(); ++k) {
    double p = 0;
    // Three groups of 10 hours each give 10 / 30 * 100 = 33.33 twice, and the last gets 100 -
    // 66.66 = 33.34, so the total is exactly 100. The last group is tested first, so a single
    // group gets 100 even when its hours are 0. An empty list gives no shares.
    if (k + 1 == groups.size())
      p = frame::RoundDec(static_cast<long double>(100.0) - sum, 2);
    else if (total == 0)
      p = frame::RoundDec(static_cast<long double>(100.0) / n, 2);
    else
      p = frame::RoundDec(static_cast<long double>(groups[k].hours) / total * 100, 2);
    sum += p;
    shares.push_back(p);
  }
  return shares;
}

void Exec(db::Connection& connection, const std::string& sql,
          std::initializer_list<std::pair<const char*, db::Value>> params) {
  db::Query q(connection);
  q.SetSql(sql);
  for (const auto& [name, value] : params) q.SetParam(name, value);
  q.ExecSQL();
}

void UpdateEmployee(db::Connection& connection, const std::string& hours, std::string_view period,
                    const std::string& emp_no) {
  db::Query latest(connection);
  // The centre of the newest entry, not the one with the most hours. Among entries of the same
  // date the highest rowid wins.
  latest.SetSql(
      "SELECT COST_CENTRE FROM OTSHIFTREST WHERE PERIOD=:PERIOD AND EMP_NO=:EMP_NO "
      "ORDER BY \"DATE\" DESC, rowid DESC LIMIT 1");
  latest.SetParam("PERIOD", std::string(period));
  latest.SetParam("EMP_NO", emp_no);
  latest.Open();
  // The read relies on a row being there: UpdateCostCentres passes only employees joined to an
  // entry of this period.
  const std::string cost_centre = latest.FieldByName("COST_CENTRE").AsString();
  const std::vector<Group> groups = HoursPerCostCentre(connection, hours, period, emp_no);
  const std::vector<double> shares = Shares(groups);

  // Everything has been read and worked out by now, so only the writes lie within the savepoint.
  // They belong together: with the delete kept and an insert failed, the employee would have no
  // complete split.
  db::Savepoint employee(connection);
  // The latest career row: the last by effective date, ties going to the highest ID.
  Exec(connection,
       "UPDATE EMP_PROS SET COST_CENTRE=:CC WHERE rowid=(SELECT rowid FROM EMP_PROS WHERE EMP_CODE=:EMP_NO "
       "ORDER BY PAY_EFFECTIVE_DATE DESC, ID DESC LIMIT 1)",
       {{"CC", cost_centre}, {"EMP_NO", emp_no}});
  Exec(connection, "UPDATE EMPLOYEE SET COST_CENTRE_CODE=:CC WHERE EMP_NO=:EMP_NO",
       {{"CC", cost_centre}, {"EMP_NO", emp_no}});
  // The old split goes first, so a second run for the same period replaces the rows and does not
  // add to them.
  Exec(connection, "DELETE FROM COSTCTR WHERE EMPCODE=:EMP_NO AND PERIOD=:PERIOD",
       {{"EMP_NO", emp_no}, {"PERIOD", std::string(period)}});
  for (size_t k = 0; k < groups.size(); ++k)
    Exec(connection,
         "INSERT INTO COSTCTR (EMPCODE, PERIOD, COST_CENTRE, PERCENT) VALUES (:EMP_NO, :PERIOD, :CC, :P)",
         {{"EMP_NO", emp_no},
          {"PERIOD", std::string(period)},
          {"CC", groups[k].cost_centre},
          {"P", shares[k]}});
  employee.Commit();
}

}  // namespace

// The hours expression depends only on the table's columns, so it is built once for all employees.
void UpdateCostCentres(db::Connection& connection, std::string_view period) {
  const std::string hours = HoursExpression(connection);
  db::Query employees(connection);
  employees.Add("SELECT EMPLOYEE.EMP_NO,PAY_TYPE FROM EMPLOYEE,OTSHIFTREST");
  employees.Add("WHERE EMPLOYEE.EMP_NO=OTSHIFTREST.EMP_NO AND PERIOD=:PERIOD");
  // The join yields a row for every entry; the grouping brings that down to one per employee, so
  // nobody is split twice in a run.
  employees.Add("GROUP BY EMPLOYEE.EMP_NO,PAY_TYPE");
  employees.SetParam("PERIOD", std::string(period));
  employees.Open();
  const int count = static_cast<int>(employees.RecordCount());
  frame::ProgressScope progress;
  // The progress is stepped for passed-over employees too, which matches the count taken from all
  // rows. A stop takes effect between two employees, never within one.
  for (; !employees.Eof() && frame::StepProgress(); employees.Next()) {
    const std::string pay_type = frame::AllTrim(employees.FieldByName("PAY_TYPE").AsString());
    // Tested after trimming, so leading blanks do not hide the "S". An employee with an empty pay
    // type is processed.
    if (!pay_type.empty() && pay_type[0] == 'S') continue;
    const std::string emp_no = employees.FieldByName("EMP_NO").AsString();
    frame::ShowProgress(count, "Employee# " + emp_no + " update Cost Centre in progress!");
    UpdateEmployee(connection, hours, period, emp_no);
  }
}

}  // namespace batchentry
