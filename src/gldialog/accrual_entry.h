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

class QComboBox;
class QPushButton;
class QTabWidget;
class QWidget;

namespace grid {
class DataGrid;
}

// Page "Accrual Entries": the accrual rows of the period and the chosen pay item, generated for the
// user's employees in service in the month and adjustable by hand ("T" in ADJUSTED keeps a row out of
// the generation); page "GL Setup": the GL codes of each pay item's accrual and its CPF (GLBONUCPFER).
// The run creates the window without showing it, to post the accrual rows.
class TFormGLENTRY : public QDialog {
 public:
  explicit TFormGLENTRY(frame::TDataModule1& data_module, QWidget* parent = nullptr);
  ~TFormGLENTRY() override;

  // The window modally through the window service; scripted, it closes at once.
  int ShowModal();

  // Handlers.
  void GTForm1GTOnCreate();
  // Shows the rows of the chosen pay item (and the order chosen).
  void wwDBLookupComboDlg1CloseUp();
  void BitBtn4Click();  // "&Generate Records"
  void BitBtn5Click();  // "&Clear Records"
  void BitBtn6Click();  // "Report"
  void AdsQueryHTRXNewRecord(db::Dataset& row);
  void AdsQueryHTRXDAYSValidate(db::Dataset& row);
  // Checks a row and works out its employer CPF; the message that refuses it, nullopt to save it.
  std::optional<std::string> AdsQueryHTRXBeforePost(db::Dataset& row);

  // Adds the period's accrual rows of pay_code to the run user's journal lines in GLCOST, merged on
  // side, cost centre, GL code and department. Raises "Undefined GL setup code : " and "Unable to Locate
  // GL "; lines posted before the error stay.
  void ProcessAccrualGL(const std::string& pay_code);
  void PostAccrualLine(const std::string& side, const std::string& cost_centre, const std::string& gl_code,
                       sys::Currency amount);

  // The pay item chosen in "Allowance Code" (empty: none).
  std::string ChosenCode() const;

  void done(int result) override;

  frame::TDataModule1& DataModule;
  std::string CompanyCode;  // the run's company; HUV lines carry no department

  QTabWidget* PageControl1;
  QWidget* TabSheet1;              // "Accrual Entries"
  QWidget* TabSheet2;              // "GL Setup"
  QComboBox* wwDBLookupComboDlg1;  // "Allowance Code"
  QComboBox* wwDBLookupCombo1;     // "ORDER BY"
  grid::DataGrid* wwDBGrid1;
  grid::DataGrid* wwDBGrid2;
  QPushButton* BitBtn1;  // Close
  QPushButton* BitBtn4;
  QPushButton* BitBtn5;
  QPushButton* BitBtn6;

  db::Query AdsQueryEmp;     // the user's employees in service in the payroll month
  db::Query AdsQueryHTRX;    // live: the accrual rows of the period and the chosen pay item
  db::Query AdsQueryAllow;   // the payroll year's pay items
  db::Query AdsQueryGLCODE;  // every GLCODE row
  db::Query AdsQueryBonus;   // live: every GLBONUCPFER row

 private:
  db::Connection& Connection() { return DataModule.AdsConnection1; }
  std::string PeriodText() const;
  // The COSTCTR row of the employee being posted; empty when the employee has none for the period.
  std::string row_cost_centre_;
  // The item of "Allowance Code" whose rows the grid shows (-1: none yet).
  int shown_item_ = -1;
};
