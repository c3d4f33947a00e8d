// The "MANUAL GL PAY ITEM ENTRY" window: per employee, pay items with a debit and a credit GL code
// (MANUAL_GL), which the GL build posts into the journal.
#pragma once

#include <string>

#include <QDialog>

#include "frame/data_module.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

class QComboBox;
class QLabel;

namespace grid {
class DataGrid;
}

// Whether one employee's items balance for closing: the debit total (rows with a debit GL code)
// and the credit total (rows with a credit GL code; a row with both counts on both sides) are equal,
// or add up to zero. Walks the dataset from its first row.
bool ManualGLBalanced(db::Dataset& rows);

// The grid shows the MANUAL_GL rows of the employee in the look-up (a range on EMP_NO); a row is
// saved under that employee, and not at all while the look-up is blank. The window cannot be closed
// while the shown employee's items do not balance.
class TfrmManualGL : public QDialog {
 public:
  explicit TfrmManualGL(frame::TDataModule1& data_module, QWidget* parent = nullptr);
  ~TfrmManualGL() override;

  // The run's period (YYYYMM) of the dialog: its year chooses the pay items.
  std::string PeriodText;

  // FormShow, then the window modally through the window service; scripted, it closes at once.
  int ShowModal();

  // Handlers.
  void FormShow();
  void wwDbLuCboDlgEmployeeChange();
  void AdsTableManualGLAfterPost();
  void AdsTableManualGLAfterDelete();
  // Posts a pending row, then the balance check ("Manual GL is not Balance!!!"): false keeps the
  // window open.
  bool FormCloseQuery();

  void done(int result) override;

  // The employee whose rows are shown (the trimmed look-up text).
  const std::string& ShownEmployee() const { return shown_employee_; }

  frame::TDataModule1& DataModule;

  QLabel* Label1;                   // "Employee"
  QComboBox* wwDbLuCboDlgEmployee;  // editable: the employee number, with a list of every employee
  QLabel* lblEmpName;               // the chosen employee's name
  grid::DataGrid* wwDBGrid1;

  db::Table AdsTableManualGL;  // index EMP_NO;PAYCODE, range on the shown employee
  db::Query AdsQueryEmp;       // EMP_NO, EMP_NAME of every employee
  db::Query AdsQueryPay;       // ALLOW_CODE, DESC of the year's pay items

 private:
  void FillEmployeeList();
  void ShowEmployeeName();
  void ReopenEmployees();
  bool applying_ = false;
  std::string shown_employee_;
};
