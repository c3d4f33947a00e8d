// The "GL Code for  Bonus's CPF " window: GL codes of employer CPF per pay item and pay run
// (GLBONUCPFER), and the bonus factor of each employee category.
#pragma once

#include <QDialog>

#include "frame/data_module.h"
#include "platform/db/query.h"

class QPushButton;
class QTabWidget;
class QWidget;

namespace grid {
class DataGrid;
}

// Page "Employer's CPF GL Code Setup": the GLBONUCPFER rows by TYPE with the pay run, the pay item of
// the payroll year and the GL code. Page "Bonus Factor" (ShowBonusFactorOnly): the CODE rows of
// category "CAT" with the factor in DAY, the only column that can be changed there. Insert adds a row
// on the first page, F4 deletes one after a yes/no question, Esc cancels the pending change. Closing
// posts a pending row first; a row the database refuses keeps the window open.
class TFormGLBONUGELDUVAN : public QDialog {
 public:
  explicit TFormGLBONUGELDUVAN(frame::TDataModule1& data_module, QWidget* parent = nullptr);
  ~TFormGLBONUGELDUVAN() override;

  // Before ShowModal: show only the page "Bonus Factor", on the "CAT" rows.
  void ShowBonusFactorOnly();

  // FormShow, then the window modally through the window service; scripted, it closes at once.
  int ShowModal();

  // Handlers.
  void FormShow();
  void BitBtn1Click();

  void done(int result) override;

  frame::TDataModule1& DataModule;

  QTabWidget* PageControl1;
  QWidget* TabSheet1;  // "Employer's CPF GL Code Setup"
  QWidget* TabSheet2;  // "Bonus Factor"
  grid::DataGrid* wwDBGrid1;
  grid::DataGrid* wwDBGrid2;
  QPushButton* BitBtn1;

  db::Query AdsQueryBonus;   // live: every GLBONUCPFER row by TYPE
  db::Query AdsQueryAllow;   // ALLOW_CODE and DESC (as DESCR) of the payroll year's pay items
  db::Query AdsQueryGLCODE;  // every GLCODE row
  db::Query AdsQueryFactor;  // live: the CODE rows of one category

 private:
  grid::DataGrid& ShownGrid();
  bool bonus_factor_only_ = false;
};
