// The "General Ledger Claim Setup" window: GL accounts of the staff claim codes (GLHEADER_CLM).
#pragma once

#include <QDialog>

#include "frame/data_module.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/report/model.h"

class QLabel;
class QPushButton;

namespace grid {
class DataGrid;
}

// One row per claim code ("MED" codes of CODE): the debit, credit and GST posting keys and GL codes.
// Every claim code is listed: showing the window adds a row holding only ALLOW_CODE for a code that
// has none. Insert adds a row, F4 deletes the current row after a yes/no question, Esc cancels the
// pending change. Closing with a changed row asks whether to save it; the window closes either way,
// unless the database refuses the row (shown; the row stays in edit).
class TFormGL_CLAIM : public QDialog {
 public:
  explicit TFormGL_CLAIM(frame::TDataModule1& data_module, QWidget* parent = nullptr);
  ~TFormGL_CLAIM() override;

  // FormShow, then the window modally through the window service; scripted, it closes at once.
  int ShowModal();

  // Handlers.
  void FormShow();
  // Prints the list of claim rows ("Claim GL Setup ") through the report preview.
  void Button1Click();
  // "Save Record ? " (No / OK) for a changed row: OK posts it, No drops it. False only when the
  // database refused the row.
  bool FormCloseQuery();

  void done(int result) override;

  frame::TDataModule1& DataModule;

  QLabel* Label1;  // key help
  grid::DataGrid* wwDBGrid2;
  QPushButton* Button1;

  db::Query AdsQueryClaim;  // live: every GLHEADER_CLM row by ALLOW_CODE
  db::Query AdsQueryMED;    // CODE, CATEGORY, DESC of the "MED" codes
  db::Table AdsTableGLCODE;
  report::Report ppReport1;

 private:
  void AddMissingClaimCodes();
  void BuildReport();
};
