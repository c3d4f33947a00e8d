// TFormSH, the "Utility" launcher: the host a payroll office works from. It points the program at a payroll
// database and enters each module with that database's company, period and user.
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
  // values: the company, period and user of the database given on the command line; without them (or
  // for another database typed into the folder field) each button reads them from the database in the
  // folder field (app::DatabaseGlValues).
  explicit TFormSH(std::optional<app::GlRunValues> values = std::nullopt, QWidget* parent = nullptr);
  ~TFormSH() override;
  TFormSH(const TFormSH&) = delete;
  TFormSH& operator=(const TFormSH&) = delete;

  // ---- Handlers (each shows its failure in a message box, never throws). Every module is entered with
  // the run values, and its window closed returns to the launcher; no button closes the launcher.
  void Button4Click();  // "General Ledger": the GL dialog, then the journal-export window
  void btn6Click();     // "OPEN GRID" (and the hidden "FormGL2")
  void btn2Click();     // hidden: connection test
  void btn3Click();     // hidden "CHECK": e-mail rows for employees hired since 2012
  void btn5Click();     // hidden "CAREER": salary-history check into mmo1
  void Button1Click();  // "Re-Calculate Payroll" of the run's period
  void Button2Click();  // "Overtime Import, Recalculate Leave": the overtime workbook import, then the
                        // leave rebuild
  void BitBtn1Click();  // "Batch Entry" (and the hidden "Button8")
  void SurveyClick();   // "MOM Survey" (and the hidden "Button6"): the labour market survey
  void Button7Click();  // "Import Utility"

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
  QLabel* Label2;  // company, period and user the buttons run with, once known
  grid::DataGrid* wwDBGrid1;
  QPushButton* Button4;
  QPushButton* BitBtn1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button7;
  // ---- Hidden controls: development checks and second buttons of the modules above.
  QPushButton* Button6;
  QPushButton* Button8;
  QPushButton* btn2;
  QPushButton* btn3;
  QPushButton* btn5;
  QPushButton* btn1;
  QLineEdit* Edit3;  // the recalculation's first and last period
  QLineEdit* Edit4;
  QLineEdit* edtcom;  // the recalculation's company
  QPlainTextEdit* mmo1;
  QLineEdit* Edit2;
  QLineEdit* edtREMOTE;
  QLabel* lbl1;
  QPushButton* btn4;
  QPushButton* BitBtn2;
  QPushButton* Button5;

  std::unique_ptr<db::Query> AdsQuery1;  // the grid's rows, on the grid's data module

 private:
  void WriteRecord(int32_t year, int32_t month, const std::string& user);
  // The run values of the database in the folder field, shown in Label2.
  app::GlRunValues RunValues();
  void ShowRunValues(const app::GlRunValues& values);
  // The record written from the values and an entry on their database with their company code.
  frame::ModuleEntry ModuleEntryOf(const app::GlRunValues& values);
  std::optional<app::GlRunValues> values_;
  std::unique_ptr<ui::Progress> grid_progress_;
  std::unique_ptr<frame::TDataModule1> grid_module_;
};
