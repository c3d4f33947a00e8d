// TFormSH, the "Utility" launcher: points the program at a payroll database and enters a module the way
// the host payroll application does.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "app/gl_entry.h"
#include "frame/caller_params.h"
#include "frame/data_module.h"
#include "frame/module_entry.h"
#include "platform/db/query.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace grid {
class DataGrid;
}

class TFormSH : public QWidget {
 public:
  // demo: the run values of a demo database; the "GL" button is then shown and enters the GL module
  // with them instead of its development values.
  explicit TFormSH(std::optional<app::GlRunValues> demo = std::nullopt, QWidget* parent = nullptr);
  ~TFormSH() override;
  TFormSH(const TFormSH&) = delete;
  TFormSH& operator=(const TFormSH&) = delete;

  // ---- Handlers (each shows its failure in a message box, never throws).
  void Button4Click();  // "GL"
  void btn6Click();     // "OPEN GRID" (and "FormGL2")
  void btn2Click();     // connection test
  void btn3Click();     // "CHECK": e-mail rows for employees hired since 2012
  void btn5Click();     // "CAREER": salary-history check into mmo1
  void Button1Click();  // "RE-CALCULATE PAYROLL"
  void Button2Click();  // "RECALCULATE LEAVE": the overtime workbook import, then the leave rebuild
  void BitBtn1Click();  // "ns" (and "Button8"): the batch entry
  void SurveyClick();   // "Check Career" and "Re-Calculate Payroll": the labour market survey
  void Button7Click();  // "UPLOAD ": the import utility

  // The grid's data module and query while the grid is open (after OPEN GRID).
  bool GridOpen() const { return grid_module_ != nullptr; }
  // Releases the grid's query, data module and progress window (before another module is entered,
  // and when the launcher closes).
  void CloseGrid();

  frame::TCallerParams CallerParams;
  frame::DataModuleOptions DataModuleOptions;  // where the settings file is (tests)

  // ---- Visible controls.
  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* btn6;
  grid::DataGrid* wwDBGrid1;
  // ---- Hidden controls.
  QPushButton* Button4;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button6;
  QPushButton* BitBtn1;
  QPushButton* Button8;
  QPushButton* Button1;
  QPushButton* Button7;
  QPushButton* btn2;
  QPushButton* btn3;
  QPushButton* btn5;
  QPushButton* btn1;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* edtcom;
  QPlainTextEdit* mmo1;
  QLineEdit* Edit2;
  QLineEdit* edtREMOTE;
  QLabel* Label2;
  QLabel* lbl1;
  QPushButton* btn4;
  QPushButton* BitBtn2;
  QPushButton* Button5;

  std::unique_ptr<db::Query> AdsQuery1;  // the grid's rows, on the grid's data module

 private:
  void WriteRecord(int32_t year, int32_t month, const std::string& user);
  // The record of the period written for the master user, and an entry on the database of Edit1.
  frame::ModuleEntry MasterUserEntry(int32_t year, int32_t month);
  // The payroll recalculation's and the upload's: 200701 for the master user, company TOLMAR, the test
  // parameters after connecting.
  frame::ModuleEntry PayrollUtilityEntry();
  std::optional<app::GlRunValues> demo_;
  std::unique_ptr<ui::Progress> grid_progress_;
  std::unique_ptr<frame::TDataModule1> grid_module_;
};

namespace app {

// The text a button of a module this program does not contain shows.

}  // namespace app
