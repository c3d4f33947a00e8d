// The field-code evaluator of text upload files and the run values it reads and keeps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "gldialog/upload_layout.h"
#include "glengine/core/run_state.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/sys/currency.h"
#include "platform/sys/date.h"
#include "platform/sys/paths.h"

class TFormRef;
class TFormViewer;

namespace gldialog {

// What the text upload writer and its evaluator share with the dialog: the dialog owns one and
// fills the links and run values before a file; the writer sets the counters and totals. The
// evaluator itself keeps no state but LastFieldValue.
struct TUploadContext {
  // Links (not owned). The run state gives GLID, CompanyCode, PeriodText, CallerParams, CurRate,
  // the "Select Period" item and GLPARA (ParamTable).
  glengine::TGLRunState* State = nullptr;
  db::Connection* Connection = nullptr;  // OUTGL_D, GLCOST totals and the lookup tables
  db::Query* Journal = nullptr;          // the journal query, standing on the line being written
  const TFormRef* Reference = nullptr;   // posting date, "Transaction Ref:", "Description"
  TFormViewer* Viewer = nullptr;         // shows the written lines
  db::Table* InterfaceTable = nullptr;   // the accounting interface table of layout KULMA (Table1)

  // Run values the dialog sets.
  std::string BankGLCode;
  std::string IsoCurrency;
  std::string JournalSource = "GPY";
  std::string BatchNo;        // from GLPARA by the run; replaced by the batch counters
  std::string InterfaceDate;  // GLPARA DATE of layout KULMA: the interface records' TRN_DATE
  bool HasHeaderLayout = false;
  bool HasBodyLayout = false;
  bool HasTrailerLayout = false;
  // The export folder setting ([PATH] EXPORT_FOLDER); frame::ExportFolder makes the folder of it.
  std::string ExportFolder;
  // The company whose folder under the export folder takes the files; empty: the export folder itself.
  std::string ExportCompany;
  // Drive letters of paths stored in GLPARA ([PATH] DRIVES of the settings file).
  sys::DriveMap Drives;
  // The clock; unset: the system clock.
  std::function<sys::DateTime()> Clock;

  // Counters and totals of the file being written.
  int32_t JournalLineCount = 0;
  int32_t DetailLineNo = 0;
  int32_t SequenceNo = 0;
  sys::Currency FileDebitTotal;
  sys::Currency FileCreditTotal;
  std::string LastFieldValue;
  std::string ChosenFileName;  // the file the user chose, with its folder

  sys::DateTime Now() const { return Clock ? Clock() : sys::DateTime::Now(); }
  sys::Date Today() const { return Now().date(); }
};

// The text of one field whose code is code (the row's FORMULA_CODE, compared exactly) for the layout
// row and the journal line at which the context's journal stands: padded or cut to the row's width
// and followed by its separator where the layout asks for one. Sets LastFieldValue. A code that is
// not known gives "ERR :" followed by the code. Raises std::runtime_error with the user's text for
// the failures that end a file (a missing currency parameter, a missing account map, a missing
// journal column, a number or amount wider than its field).
std::string FormulaCodeValue(TUploadContext& context, const TUploadField& row, const TUploadLayout& layout,
                             std::string_view code);

// Field widths count characters of the file's code page (Windows-1252), not bytes of the UTF-8 text;
// a character the code page lacks counts as the '?' it becomes.
// Blanks appended up to width, or the first width characters.
std::string FitText(std::string_view text, int32_t width);
// The first width characters.
std::string CutText(std::string_view text, int32_t width);
// fill put in front (in_front) or appended up to width; a longer text is returned whole.
std::string PadText(std::string_view text, int32_t width, char fill, bool in_front);

// Whether the evaluator knows code.
bool IsFieldCode(std::string_view code);

// An amount as a line prints it with two decimals: rounded half away from zero to the cent.
sys::Currency PrintedAmount(sys::Currency amount);

// The run user's GLCOST totals per side, each the sum of its lines' printed amounts: a trailer that shows
// them equals the sum of the lines above it, whatever fractions of a cent the lines hold.
struct TJournalTotals {
  sys::Currency Debit;
  sys::Currency Credit;
};
TJournalTotals PrintedJournalTotals(db::Connection& connection, std::string_view user);

}  // namespace gldialog
