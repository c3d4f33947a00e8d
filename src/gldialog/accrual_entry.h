// The "Accrual payment Entry" window of companies PEW and HUV: accrual amounts per employee, period and
// pay item (P_DTRXGL) with the employer CPF they will attract, and their posting into the run's
// journal.
#pragma once

#include <optional>
#include <string>

#include <QDialog>

#include "frame/data_module.h"
#include "platform/db/query.h"
#include "platform/sys/currency.h"
#include "platform/sys/date.h"

namespace gldialog {

// What the employer CPF rate of an employee is worked out from.
struct AccrualCpfInput {
  std::string FundLevy;
  std::optional<sys::Date> Dob;
  std::optional<sys::Date> PrApproveDate;
};

// The employer rate of the payroll year's rate row of the employee's class and age, as a fraction
// (0.1600 for 16 %); 0 for a class without CPF or when no row fits. Read from the rate table of the
// payroll period.
sys::Currency AccrualEmployerCPFRate(db::Connection& connection, const frame::TCallerParams& params,
                                     const AccrualCpfInput& employee);

// The employer CPF of an accrual amount: whole currency units of amount x rate, truncated.
sys::Currency AccrualCpfAmount(double amount, sys::Currency rate);

// The value of leave days at the daily rate of the monthly salary; 0 without working days a week.
double LeaveDaysValue(sys::Currency days, double monthly_salary, double days_per_week);

}  // namespace gldialog

class TFormGLENTRY : public QDialog {
 public:
  explicit TFormGLENTRY(frame::TDataModule1& data_module, QWidget* parent = nullptr);
  ~TFormGLENTRY() override;

  // Adds the period's accrual rows of pay_code to the run user's journal lines in GLCOST, merged on
  // side, cost centre, GL code and department. Raises "Undefined GL setup code : " and "Unable to Locate
  // GL "; lines posted before the error stay.
  void ProcessAccrualGL(const std::string& pay_code);
  void PostAccrualLine(const std::string& side, const std::string& cost_centre, const std::string& gl_code,
                       sys::Currency amount);

  frame::TDataModule1& DataModule;
  std::string CompanyCode;  // the run's company; HUV lines carry no department

 private:
  db::Connection& Connection() { return DataModule.AdsConnection1; }
  // The COSTCTR row of the employee being posted; empty when the employee has none for the period.
  std::string row_cost_centre_;
};
