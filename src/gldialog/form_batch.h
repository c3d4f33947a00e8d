// The "GL Parameter Setup" window: the company's GLPARA rows in a maintenance grid.
#pragma once

#include <string>

#include <QDialog>

#include "frame/data_module.h"
#include "platform/db/table.h"

class QAction;
class QFrame;
class QMenuBar;
class QPushButton;

namespace grid {
class DataGrid;
}

// Shows the GLPARA rows of one company (a range on CODE) with the columns Key, Description and
// Parameter. The grid keys: Insert adds a row (CODE filled with the company code), F4 deletes the
// current row after a yes/no question, Esc cancels the pending change. Closing posts a pending edit
// and drops a new row not yet posted. The ID row's value cannot be typed over here.
class TFormBatch : public QDialog {
 public:
  // company_code: the CODE whose rows are shown (the dialog's company code). The menu items follow
  // the shared data module's CompanyCode.
  TFormBatch(frame::TDataModule1& data_module, std::string company_code, QWidget* parent = nullptr);
  ~TFormBatch() override;

  // Shows the window modally through the window service; scripted, it closes at once (which posts a
  // pending edit as closing does).
  int ShowModal();

  // Handlers.
  void FormCreate();
  // Posts a pending edit and drops an unposted new row; false (the window stays open) when the post
  // was refused.
  bool FormCloseQuery();
  void wwDataSource1DataChange(db::Dataset& dataset);
  void BankSourceSetup1Click();
  void BonusGLcodeSetup1Click();
  void ClaimSetup1Click();
  void BonusFactor1Click();

  frame::TDataModule1& DataModule;
  std::string CompanyCode;

  QMenuBar* MainMenu1;
  QAction* BankSourceSetup1;
  QAction* BonusGLcodeSetup1;
  QAction* ClaimSetup1;
  QAction* BonusFactor1;
  grid::DataGrid* wwDBGrid1;
  QFrame* Panel1;
  QPushButton* BitBtn1;

  db::Table wwTableBatch;

  void done(int result) override;

 private:
  void NewRecord(db::Dataset& dataset);
};
