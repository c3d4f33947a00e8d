// TFormImportExcel, "Import Excel Dialog": the overtime workbook import on an entry model.
#pragma once

#include <memory>

#include <QDialog>

#include "batchentry/entry_model.h"
#include "platform/db/connection.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class LongRun;
}

namespace utilities {

inline constexpr const char* kImportExcelCaption = "Import Excel Dialog";

class TFormImportExcel : public QDialog {
 public:
  // The entry model must outlive the dialog: the import writes through its tables and rules.
  TFormImportExcel(db::Connection& connection, batchentry::EntryModel& entry, QWidget* parent = nullptr);
  ~TFormImportExcel() override;

  char CycleCode = 'E';  // set by the opener before show

  // Runs FormShow, then shows the dialog modally through the window service.
  int ShowModal();

  void FormShow();
  void SpeedButton1Click();
  void wwDBComboBox1CloseUp();
  void BitBtn1Click();  // does nothing while an import runs
  // Whether an import is under way: the window's buttons are off and it cannot be closed.
  bool Importing() const;
  std::string TemplateName() const;

  QLineEdit* EditFilename;
  QPushButton* SpeedButton1;
  QComboBox* wwDBComboBox1;  // template
  QLineEdit* EditStartRow;   // "Starting Rows :"
  QLabel* StatusLine;
  QPushButton* BitBtn1;  // "Import"
  QPushButton* BitBtnClose;

 protected:
  void done(int result) override;

 private:
  void Import();

  db::Connection& connection_;
  batchentry::EntryModel& entry_;
  std::unique_ptr<ui::LongRun> run_;
};

}  // namespace utilities
