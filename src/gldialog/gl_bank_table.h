// The "Bank Source - GL Setup" window: the GL code and currency of each company's bank source.
#pragma once

#include <QDialog>

#include "frame/data_module.h"
#include "platform/db/table.h"

class QPushButton;

namespace grid {
class DataGrid;
}

// GL_BANKSOURCE in index order COMPANY;BANKID. Insert adds a row, F4 deletes the current row after a
// yes/no question, Esc cancels the pending change. Closing (the Close button, the close box, Esc with
// nothing pending) posts a pending row first; a row the database refuses keeps the window open.
class TFormGLbankTABLE : public QDialog {
 public:
  explicit TFormGLbankTABLE(frame::TDataModule1& data_module, QWidget* parent = nullptr);
  ~TFormGLbankTABLE() override;

  // FormShow, then the window modally through the window service; scripted, it closes at once.
  int ShowModal();

  // Handlers.
  void FormShow();
  void BitBtn1Click();

  void done(int result) override;

  grid::DataGrid* wwDBGrid1;
  QPushButton* BitBtn1;

  db::Table wwTableBank;
};
