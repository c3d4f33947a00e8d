// The accrual payment entry: the employer CPF of an accrual and the posting of the accrual rows.
#include "gldialog/accrual_entry.h"

#include <stdexcept>

#include "frame/numbers.h"
#include "frame/progress.h"
#include "frame/strings.h"
#include "glengine/cpf_amounts.h"
#include "glengine/data_module.h"

namespace gldialog {
namespace {

std::string Text(const db::Dataset& ds, std::string_view column) {
  return frame::AllTrim(ds.FieldByName(column).AsString());
}

std::string PeriodText(const frame::TCallerParams& params) { return std::to_string(params.Period); }

}  // namespace

sys::Currency AccrualEmployerCPFRate(db::Connection& connection, const frame::TCallerParams& params,
                                     const AccrualCpfInput& employee) {
  // The engine also grades "PR_ER"; here only "PR" is a permanent resident.
  if (employee.FundLevy == "PR_ER") return {};
  const auto cpf_class = glengine::CpfClassOfFundLevy(employee.FundLevy, [&] {
    return glengine::YearsSinceDate(employee.PrApproveDate, params.Year, params.Month);
  });
  if (!cpf_class) return {};
  const sys::Currency age = glengine::YearsSinceDate(employee.Dob, params.Year, params.Month);
  // The payroll year's rows of the class, in key order; the table name comes from a fixed list.
  const std::string table = glengine::CpfRateTableName(params.Period);
  db::Query rates(connection);
  rates.SetSql("SELECT * FROM " + table +
               " WHERE \"YEAR\"=:YEAR AND CPF_CAT=:CPF_CAT ORDER BY \"YEAR\", CPF_CAT, CPF_AGE_TYPE");
  rates.SetParam("YEAR", db::Value(std::to_string(params.Year)));
  rates.SetParam("CPF_CAT", db::Value(*cpf_class));
  rates.Open();
  for (rates.First(); !rates.Eof(); rates.Next()) {
    const sys::Currency from = rates.FieldByName("Age_from").AsCurrency();
    const sys::Currency to = rates.FieldByName("Age_to").AsCurrency();
    if (from > age) continue;
    if (to < age && !to.IsZero()) continue;
    // The oldest table holds the employer's and employee's shares together.
    const sys::Currency percent =
        table == "CPF" ? rates.FieldByName("EMP_R%4").AsCurrency() - rates.FieldByName("EMP_E%4").AsCurrency()
                       : rates.FieldByName("S5_ER_OW").AsCurrency();
    return sys::Currency::FromRaw(percent.Raw() / 100);
  }
  return {};
}

sys::Currency AccrualCpfAmount(double amount, sys::Currency rate) {
  return glengine::WholeDollars(sys::Currency::FromDouble(amount), rate, sys::Currency::FromUnits(1));
}

double LeaveDaysValue(sys::Currency days, double monthly_salary, double days_per_week) {
  if (days_per_week <= 0) return 0;
  return frame::RoundDec(static_cast<long double>(days.ToDouble()) * monthly_salary * 12 / (days_per_week * 52),
                         2);
}

}  // namespace gldialog

TFormGLENTRY::TFormGLENTRY(frame::TDataModule1& data_module, QWidget* parent)
    : QDialog(parent), DataModule(data_module), CompanyCode(data_module.CompanyCode) {
  setObjectName("FormGLENTRY");
  setWindowTitle("Accrual payment Entry");
}

TFormGLENTRY::~TFormGLENTRY() = default;

void TFormGLENTRY::ProcessAccrualGL(const std::string& pay_code) {
  const frame::TCallerParams& params = DataModule.CallerParams;
  const std::string period = gldialog::PeriodText(params);
  db::Query rows(Connection());
  rows.SetSql(
      "SELECT * FROM P_DTRXGL WHERE PERIOD=:PERIOD AND ALLW_DED_CODE=:ALLW_DED_CODE ORDER BY EMP_NO");
  rows.SetParam("PERIOD", db::Value(period));
  rows.SetParam("ALLW_DED_CODE", db::Value(pay_code));
  rows.Open();
  db::Query cost_centre(Connection());
  cost_centre.SetSql("SELECT COST_CENTRE FROM COSTCTR WHERE EMPCODE=:EMPCODE AND PERIOD=:PERIOD ORDER BY COST_CENTRE");
  db::Query setup(Connection());
  setup.SetSql("SELECT * FROM GLBONUCPFER WHERE ALLW_DED_CODE=:ALLW_DED_CODE");
  struct ProgressGuard {
    ~ProgressGuard() { frame::CloseProgressIfAny(); }
  } progress_guard;
  if (frame::FormMsg) frame::ShowProgress(static_cast<int>(rows.RecordCount()), "Process Accrual Record!");
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (frame::FormMsg && !frame::StepProgress()) break;
    cost_centre.Close();
    cost_centre.SetParam("EMPCODE", db::Value(gldialog::Text(rows, "EMP_NO")));
    cost_centre.SetParam("PERIOD", db::Value(period));
    cost_centre.Open();
    // An employee without a cost centre for the period posts without one, never with another's.
    row_cost_centre_ = cost_centre.Eof() ? std::string() : gldialog::Text(cost_centre, "COST_CENTRE");
    const std::string code = gldialog::Text(rows, "ALLW_DED_CODE");
    setup.Close();
    setup.SetParam("ALLW_DED_CODE", db::Value(code));
    setup.Open();
    if (setup.Eof()) throw std::runtime_error("Undefined GL setup code : " + code);
    const auto post_pair = [&](std::string_view amount_column, std::string_view debit, std::string_view credit) {
      const sys::Currency amount = sys::Currency::FromDouble(rows.FieldByName(amount_column).AsFloat());
      if (amount.IsZero()) return;
      PostAccrualLine("D", row_cost_centre_, gldialog::Text(setup, debit), amount);
      PostAccrualLine("C", row_cost_centre_, gldialog::Text(setup, credit), amount);
    };
    post_pair("AMOUNT", "GLCODE", "CREDIT_GL");
    post_pair("CPFAMOUNT", "GLCODE_CPFER", "CREDIT_GL2");
  }
}

void TFormGLENTRY::PostAccrualLine(const std::string& side, const std::string& cost_centre,
                                   const std::string& gl_code, sys::Currency amount) {
  db::Query gl(Connection());
  gl.SetSql("SELECT * FROM GLCODE WHERE GLCODE=:GLCODE");
  gl.SetParam("GLCODE", db::Value(gl_code));
  gl.Open();
  if (gl.Eof()) throw std::runtime_error("Unable to Locate GL " + gl_code);
  const auto mapped = [this](const std::string& code) {
    if (code.empty()) return code;
    db::Query text(Connection());
    text.SetSql("SELECT COSTCTR FROM CTRSETUP WHERE CODE=:CODE");
    text.SetParam("CODE", db::Value(code));
    text.Open();
    const std::string found = text.Eof() ? std::string() : gldialog::Text(text, "COSTCTR");
    return found.empty() ? code : found;
  };
  // Balance-sheet accounts carry no cost centre.
  const std::string centre = gldialog::Text(gl, "GLTYPE") == "B" ? std::string() : mapped(cost_centre);
  const std::string department = CompanyCode == "HUV" ? std::string() : mapped(row_cost_centre_);
  const std::string user = DataModule.CallerParams.UserId;
  const char* side_column = side == "D" ? "DEBIT" : "CREDIT";

  db::Query line(Connection());
  line.SetSql(
      "SELECT rowid AS ROW_ID FROM GLCOST WHERE USERID=:USERID AND DEBIT_CREDIT=:SIDE AND COST_CENTRE=:CENTRE "
      "AND GLCODE=:GLCODE AND EMPCODE=:DEPARTMENT ORDER BY rowid LIMIT 1");
  line.SetParam("USERID", db::Value(user));
  line.SetParam("SIDE", db::Value(side));
  line.SetParam("CENTRE", db::Value(centre));
  line.SetParam("GLCODE", db::Value(gl_code));
  line.SetParam("DEPARTMENT", db::Value(department));
  line.Open();
  db::Query write(Connection());
  if (line.Eof()) {
    write.SetSql(std::string("INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLDESC, COST_CENTRE, DEPARTMENT, "
                             "EMPCODE, COST_CENTRE_DESC, AMOUNT, ") +
                 side_column +
                 ") VALUES (:USERID, :SIDE, :GLCODE, :GLDESC, :CENTRE, :DEPARTMENT, :DEPARTMENT, :RAW_CENTRE, "
                 ":AMOUNT, :AMOUNT)");
    write.SetParam("USERID", db::Value(user));
    write.SetParam("SIDE", db::Value(side));
    write.SetParam("GLCODE", db::Value(gl_code));
    write.SetParam("GLDESC", db::Value(gldialog::Text(gl, "DESC")));
    write.SetParam("CENTRE", db::Value(centre));
    write.SetParam("DEPARTMENT", db::Value(department));
    write.SetParam("RAW_CENTRE", db::Value(row_cost_centre_));
  } else {
    write.SetSql(std::string("UPDATE GLCOST SET AMOUNT=AMOUNT+:AMOUNT, ") + side_column + "=" + side_column +
                 "+:AMOUNT WHERE rowid=:ROW_ID");
    write.SetParam("ROW_ID", line.FieldByName("ROW_ID"));
  }
  write.SetParam("AMOUNT", db::Value(amount));
  write.ExecSQL();
}
