// TDataEntry: the batch entry window of overtime, shift, no-pay leave and allowance inputs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "batchentry/entry_model.h"
#include "frame/caller_params.h"
#include "frame/data_module.h"

class QAction;
class QComboBox;
class QMenuBar;
class QPushButton;
class QTabWidget;

namespace grid {
class DataGrid;
}

namespace ui {
class LongRun;
}

// The rules live in EntryModel; the window maps its controls onto them. Rights disable what they
// withhold, and each handler checks again, so a control enabled by mistake still writes nothing.
class TDataEntry : public QDialog {
 public:
  explicit TDataEntry(frame::TDataModule1& data_module, QWidget* parent = nullptr);
  ~TDataEntry() override;

  // Runs FormShow, then shows the window modally through the window service; scripted, it closes at
  // once (which posts pending edits as closing does).
  int ShowModal();

  frame::TCallerParams CallerParams;  // filled by the creator before show

  // The windows of "Setup" and "Import" live in the utilities library above this one, which installs
  // their openers (utilities::ConnectEntryWindows); without an opener the item raises an error naming the
  // window.
  static inline std::function<void(TDataEntry&)> OpenTemplates;
  static inline std::function<void(TDataEntry&)> OpenImport;
  // "Preview" opens the overtime and allowance report, which lives there too.
  static inline std::function<void(TDataEntry&)> OpenReport;
  batchentry::EntryModel& Model() { return *model_; }
  frame::TDataModule1& DataModule() { return data_module_; }
  bool Shown() const { return model_ != nullptr; }
  // Whether one of the runs over every employee or row is under way.
  bool Running() const;

  // ---- Handlers (buttons and menu run them through the error box).
  void FormShow();
  void gridManager();
  void PageControl1Change();
  void ButtonNewClick();
  void Button3Click();
  void Button4Click();
  void BitBtnCancelClick();
  bool FormCloseQuery();
  void Button1Click();
  // The runs over every employee or row; a press while one is under way does nothing.
  void BitBtn1Click();
  void BitBtn7Click();
  void BitBtn8Click();
  void Button_UPDATEClick();
  void UpdateCostCentres();
  void Setup2Click();
  void Import1Click();
  void Export1Click();
  void wwDBComboBox1CloseUp();
  batchentry::Tab ActiveTab() const;

  QTabWidget* PageControl1;
  QWidget* TabSheetOT;
  QWidget* TabSheetShift;
  QWidget* TabSheetAllowance;
  QWidget* TabSheetCycle;
  grid::DataGrid* wwDBGrid1;  // "OT"
  grid::DataGrid* wwDBGrid2;  // "Shift/NPL"
  grid::DataGrid* wwDBGrid3;  // "ALLOWANCE"
  QComboBox* wwDBComboBox1;   // pay run
  QPushButton* BitBtnCancel;
  QPushButton* Button4;  // "&Delete"
  QPushButton* Button3;  // "&Save"
  QPushButton* ButtonNew;
  QPushButton* BitBtnClose;
  QPushButton* Button1;  // "Preview"
  QPushButton* BitBtn1;  // "&Create OT Entry"
  QPushButton* BitBtn7;  // "&Delete OT Entry"
  QPushButton* BitBtn8;  // "&Append Allw"
  QPushButton* Button_UPDATE;
  QMenuBar* MainMenu1;
  QAction* Setup2;
  QAction* Import1;
  QAction* Export1;

  void done(int result) override;

 private:
  grid::DataGrid& ActiveGrid();
  void ApplyRights();
  void RefreshGrids();
  void ShowDuplicates(db::Query& rows);

  frame::TDataModule1& data_module_;
  std::unique_ptr<batchentry::EntryModel> model_;
  std::unique_ptr<ui::LongRun> run_;
};
