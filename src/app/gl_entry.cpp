// The "GL" module entry: run values from a database, dialog and export window.
#include "app/gl_entry.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <QDialog>

#include "frame/caller_params.h"
#include "gldialog/qrjn_dialog.h"
#include "glexport/form_export.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/windows.h"

namespace app {

namespace {

// The first value of a query with one bound text parameter; std::runtime_error naming what is missing.
std::string FirstValue(db::Connection& connection, const std::string& sql, const std::string& what,
                       const std::string& param = {}, const std::string& value = {}) {
  // Only the first row is read, so the ORDER BY of the caller's SQL decides which value is taken.
  // An empty parameter name means the SQL has nothing to bind.
  db::Query query(connection);
  query.SetSql(sql);
  if (!param.empty()) query.SetParam(param, db::Value(value));
  query.Open();
  if (query.IsEmpty()) throw std::runtime_error("The database has no " + what + ".");
  return query.Field(0).AsString();
}

// A period as YYYYMM with a month from 01 to 12.
bool IsPeriod(const std::string& text) {
  // The length and digit tests come first because substr and stoi below rely on them. "202413"
  // passes both and then fails on month 13.
  if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int month = std::stoi(text.substr(4, 2));
  return month >= 1 && month <= 12;
}

}  // namespace

// Checks the arguments before connecting, then asks GLPARA, CYCLE and EMPSERV in turn. Given
// values are looked up as well as defaults, so an unknown company, period or user fails here,
// before a module is entered. The connection is local and does not outlive the call.
GlRunValues DatabaseGlValues(const std::filesystem::path& database, const std::string& company,
                             const std::string& period, const std::string& user) {
  if (!period.empty() && !IsPeriod(period))
    throw std::runtime_error("The period " + period + " is not a month written YYYYMM.");
  if (!std::filesystem::is_regular_file(database))
    throw std::runtime_error("The payroll database " + database.string() + " does not exist.");
  db::Connection connection(database.string());
  connection.Connect();
  GlRunValues values;
  values.ConnectPath = database.string();
  values.SystemName = frame::kSystemName;
  values.Company = company.empty()
                       ? FirstValue(connection, "SELECT CODE FROM GLPARA WHERE KEY = 'ID' ORDER BY CODE",
                                    "company with a GL layout id")
                       : FirstValue(connection, "SELECT CODE FROM GLPARA WHERE KEY = 'ID' AND CODE = :CODE",
                                    "company " + company + " with a GL layout id", "CODE", company);
  const std::string run_period =
      period.empty()
          ? FirstValue(connection, "SELECT PERIOD FROM CYCLE ORDER BY PERIOD DESC, CYCLE DESC", "pay run")
          : period;
  // The descending order picks the highest cycle letter: a period with runs B, E and M gives M. A
  // given period without a pay run stops here.
  const std::string cycle =
      FirstValue(connection, "SELECT CYCLE FROM CYCLE WHERE PERIOD = :PERIOD ORDER BY CYCLE DESC",
                 "pay run in period " + run_period, "PERIOD", run_period);
  // A period taken from CYCLE has not been tested yet, and the conversions below need six digits:
  // "202403" becomes year 2024 and month 3.
  if (!IsPeriod(run_period)) throw std::runtime_error("The pay run period " + run_period + " is not YYYYMM.");
  values.Year = std::stoi(run_period.substr(0, 4));
  values.Month = std::stoi(run_period.substr(4, 2));
  // A blank cycle in the row falls back to E, as there is no first letter to take.
  values.PayRun = cycle.empty() ? 'E' : cycle[0];
  values.UserId =
      user.empty()
          ? FirstValue(connection, "SELECT USERID FROM EMPSERV ORDER BY USERID", "run user in EMPSERV")
          : FirstValue(connection, "SELECT USERID FROM EMPSERV WHERE USERID = :USERID",
                       "employees selected for user " + user + " in EMPSERV", "USERID", user);
  return values;
}

// Letters are matched in upper case only, so 'm' gives -1 like an unknown letter.
int PayRunItem(char cycle) {
  switch (cycle) {
    case 'M':
      return 0;
    case 'B':
      return 1;
    case 'S':
      return 2;
    case 'E':
      return 3;
    default:
      return -1;
  }
}

// Builds the module's record, then gives EnterModule a setup step and a body that runs the dialog
// and the export. Both callbacks hold references to the arguments, so they must not be kept beyond
// this call.
void EnterGl(const GlRunValues& values, const GlEntryHooks& hooks) {
  frame::ModuleEntry entry;
  entry.ConnectPath = values.ConnectPath;
  entry.MakeProgress = hooks.MakeProgress;
  entry.DataModule = hooks.DataModule;
  frame::TCallerParams& record = entry.CallerParams;
  record.Year = values.Year;
  record.Month = values.Month;
  // The period is one number, year times 100 plus month: 2024 and 3 give 202403.
  record.Period = record.Year * 100 + record.Month;
  record.UserId = values.UserId;
  record.EmpFilterSQL = values.EmpFilterSQL;
  record.SystemName = values.SystemName;
  entry.BeforeConnect = [&values](frame::TDataModule1& dm) {
    dm.JobGradeMode = false;
    dm.ClassMode = false;
    dm.GLTypeMode = false;
    dm.GLType.clear();
    dm.CompanyCode = values.Company;
  };
  frame::EnterModule(entry, [&](frame::TDataModule1& dm) {
    // The journal-export window exports the run the dialog made: its record and company code.
    frame::TCallerParams run;
    std::string client_code;
    {
      // The inner block ends the dialog's life before the export window is made. What the export
      // needs is therefore copied to the two variables declared outside it.
      TQRJNDia dialog(dm);
      // The data module's record is the starting point; the run's period, user and filter then
      // overwrite their fields, and the rest stay as the module holds them.
      dialog.CallerParams = dm.CallerParams;
      dialog.CallerParams.Year = values.Year;
      dialog.CallerParams.Month = values.Month;
      dialog.CallerParams.Period = values.Year * 100 + values.Month;
      dialog.CallerParams.UserId = values.UserId;
      dialog.CallerParams.EmpFilterSQL = values.EmpFilterSQL;
      dialog.CompanyCode = values.Company;
      dialog.GLID = values.Company;
      dialog.PeriodText = std::to_string(values.Year * 100 + values.Month);
      if (hooks.RunDialog) {
        hooks.RunDialog(dialog);
      } else {
        dialog.ShowModal();
      }
      // Read after the dialog has run, so a change it made to its record or company code carries
      // over to the export.
      run = dialog.CallerParams;
      client_code = dialog.CompanyCode;
    }
    // This hook replaces the whole export step and comes before the accounting target test, so it
    // also runs for a company without a target.
    if (hooks.AfterDialog) {
      hooks.AfterDialog(dm);
      return;
    }
    if (!glexport::HasAccountingTarget(client_code)) return;
    glexport::TFormExport form(nullptr, hooks.MakeProgress);
    form.SetRun(run, dm.AdsConnection1.ConnectPath(), client_code);
    ui::DialogWindow window(form, [] { return static_cast<int>(QDialog::Rejected); });
    ui::Windows().ShowModal(window);
  });
}

}  // namespace app
