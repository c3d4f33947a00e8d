// TFormIMPORT_DATA, "IMPORT UTILITY": a workbook into a payroll table through its column map, and the
// log window TFormInit it owns.
#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "utilities/import_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace grid {
class DataGrid;
}

namespace ui {
class LongRun;
}

namespace utilities {

inline constexpr const char* kImportDataCaption = "IMPORT UTILITY";
inline constexpr const char* kFormInitCaption = "Payroll Initialization";

// The log window: lines of skipped rows and of the leave balance import.
class TFormInit : public QDialog {
 public:
  explicit TFormInit(QWidget* parent = nullptr);
  // Shown modally through the window service.
  int ShowModal();
  void BitBtn1Click() { close(); }

  QPlainTextEdit* Memo1;
  QPushButton* BitBtn1;
};

class TFormIMPORT_DATA : public QDialog {
 public:
  // The run reads its year, month and period from params, and year_text as the data module's YearText.
  TFormIMPORT_DATA(db::Connection& connection, frame::TCallerParams params, std::string year_text,
                   QWidget* parent = nullptr);
  ~TFormIMPORT_DATA() override;

  // Shows the window modally through the window service.
  int ShowModal();

  // ---- Handlers; pressed buttons show their failure in a message box.
  void FormCreate();
  void FormDestroy();
  void TargetFileChange();
  void Button1Click();  // "Setup": the target's column map in the grid
  void BitBtn3Click();  // "Check Claim Batch"
  void BitBtn1Click();  // "IMPORT": does nothing while an import runs
  void FilenameEdit1ButtonClick();
  void wwTableTEMPLATENewRecord(db::Dataset& ds);

  ImportContext& Context() { return context_; }
  // Whether an import is under way: the window's buttons are off and it cannot be closed.
  bool Importing() const;
  // The target table of the last "Setup", in the schema's spelling (empty before).
  const std::string& SetupTable() const { return setup_table_; }

  QLabel* Label2;
  QLineEdit* FilenameEdit1;
  QPushButton* FilenameButton;
  QLabel* Label4;
  QComboBox* TargetFile;
  QLabel* Label3;
  QComboBox* wwDBComboBox1;  // mode
  QLabel* Label1;
  QLineEdit* EditBatch;
  QPushButton* BitBtn3;
  QPushButton* Button1;
  grid::DataGrid* wwDBGrid1;
  QProgressBar* ProgressBar1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  TFormInit* FormInit = nullptr;  // lives as long as this window

 protected:
  void done(int result) override;

 private:
  void Import();

  ImportContext context_;
  std::string setup_table_;
  std::unique_ptr<ui::LongRun> run_;
};

}  // namespace utilities
