// The GLCOST/GLCOST2 work tables: the find-and-add write rule, 'X' rows, user-scoped deletes,
// the sign normalisation and the debit/credit column fill.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/sys/currency.h"

namespace glengine {

// The GL cost dataset's default index, set again at the start of the general build.
inline constexpr const char* kGLCostDefaultIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE";
// The index of the generic writer, the pay-code writer and FindGLCostLine.
inline constexpr const char* kGLCostLineIndex =
    "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE;DEPARTMENT";
// Company PLUV's index.
inline constexpr const char* kGLCostPluvIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;GLLINE;DEPARTMENT";
// The marker of pay items without GL mapping (side and cost centre of their rows).
inline constexpr const char* kUnmappedMarker = "X";

// The rows of one user in one work table (GLCOST or GLCOST2).
struct UserRows {
  db::Connection& Connection;
  std::string Table;
  std::string UserId;
};

// Deletes every row of the user in one statement; answers how many went. No other user's row is
// touched.
int64_t DeleteUserRows(const UserRows& rows);

// The rows one statement of the batched writes below takes: few enough that a stop is answered at once.
inline constexpr int64_t kWorkBatchRows = 5000;
// How many batches hold n rows.
inline int64_t BatchesOf(int64_t n) { return (n + kWorkBatchRows - 1) / kWorkBatchRows; }
// The user's rows of rows.Table in schema ("main" or "temp").
int64_t CountUserRows(const UserRows& rows, std::string_view schema = "main");
// DeleteUserRows a batch at a time: next is asked before each batch, and false stops there (the batches
// done stay deleted unless the caller's transaction rolls back). False when stopped.
bool DeleteUserRowsInBatches(const UserRows& rows, const std::function<bool()>& next,
                             std::string_view schema = "main");

// A build's own copies of the user's rows of the shared work tables: while the object lives the
// connection's TEMP tables of the same names and shape hold them, so every step of the build reads and
// writes "GLCOST" unchanged without holding the shared table. Publish replaces the user's rows in the
// shared tables with the copies in one short transaction: the later of two runs of one user replaces
// the earlier whole and never adds to it. Without Publish (a build that broke off) the copies are
// dropped and the user's shared rows stay as they were. The copies of start_empty begin without the
// user's rows, so their publish empties them even when the build writes none. Tables the database lacks
// are left out. An
// AUTOINCREMENT key is given anew on publish (in the order the rows were written): the run's keys could be
// another user's by then.
class RunWorkRows {
 public:
  RunWorkRows(db::Connection& connection, std::string user_id, std::vector<std::string> tables,
              const std::vector<std::string>& start_empty = {});
  ~RunWorkRows();
  RunWorkRows(const RunWorkRows&) = delete;
  RunWorkRows& operator=(const RunWorkRows&) = delete;
  // Replaces the user's rows of each shared table with the copy's, in one transaction. The rows are
  // deleted and inserted in batches; step, when given, is called before each batch with the number of
  // batches, and answering false rolls the publish back: the shared tables keep what they held, the
  // copies stay until the object goes, and false is answered.
  bool Publish(const std::function<bool(int64_t batches)>& step = {});

 private:
  void Drop() noexcept;
  db::Connection& connection_;
  std::string user_id_;
  struct Copy {
    std::string Table;
    std::string
        Columns;  // published: every column but an AUTOINCREMENT key, which the shared table renumbers
  };
  std::vector<Copy> copies_;
};

// One posting under the write rule: the key values of the dataset's current index (its first
// Key.size() fields), the signed amount, and what to fill on the line.
struct LineWrite {
  std::vector<db::Value> Key;
  sys::Currency Amount;
  // A line that stands apart: no search, always a new row.
  bool ForceNew = false;
  // Fills the descriptive columns while the row is being edited (new_line: appended just now, its
  // key columns already set). May be empty.
  std::function<void(db::Dataset& cost, bool new_line)> Fill;
  // Sets what depends on the amount just added (descriptions of the last posting), before the post.
  // May be empty.
  std::function<void(db::Dataset& cost, bool new_line)> AfterAmount;
};

// The write rule every line writer follows, on whatever index is current (a writer that wants its
// own sets it first with SetIndexFields; one that does not searches on the index the previous writer
// left): search the key; found: edit, else append (the dataset's new-record hook stamps USERID) and
// set the key columns; fill; add the amount, rounded to the cent, to AMOUNT (a new row starts at 0);
// after-amount; post. Amounts are added with their sign. Answers true when an existing line took the amount.
bool AddToLine(db::Dataset& cost, const LineWrite& write);

// amount rounded half away from zero to cents, as every posting is added to its line.
sys::Currency RoundToCents(sys::Currency amount);
// Brings the money columns (AMOUNT, and DEBIT, CREDIT, GL_AMOUNT where the table has them) of the user's
// rows to whole cents, half away from zero, for lines that a pass wrote outside AddToLine: so the balance
// rule, the reports and every export add the same cents. Answers how many rows changed.
int64_t RoundLinesToCents(const UserRows& rows);

// The 'X' row of an unmapped pay item: searched on ('X', 'X', description) of the default index
// (which it sets), EMPCODE the pay item code on a new row, the amount accumulated.
void AddToUnmappedRow(db::Dataset& cost, std::string_view description, std::string_view item_code,
                      sys::Currency amount);

struct NormaliseOptions {
  // Numbers every remaining row: JDTNUM 1 and LINE from *NextLineNo, raised by one per row, in the
  // final order of the dataset's index (company YU).
  bool NumberLines = false;
  int32_t* NextLineNo = nullptr;
  // Called before each row is normalised with the number of rows; answers false to stop there.
  std::function<bool(size_t rows)> Step;
};

// The sign normalisation of the user's rows of cost's table: rows of AMOUNT 0 are deleted; a
// negative row moves to the other side with its absolute value; DEBIT and CREDIT (when the table
// has them) hold the amount of 'D' and of other rows; POSTINGKEY (when present) is "40" for a
// positive debit and "50" otherwise. Works from a snapshot of the rows taken in the order of
// cost's current index, so a row whose side changes is neither visited twice nor skipped. cost must
// be in browse state; it is moved to its first row afterwards.
// False when options.Step stopped it; the rows done by then are kept.
bool NormaliseLines(db::Dataset& cost, const UserRows& rows, const NormaliseOptions& options = {});

// FillDebitCreditColumns: 'C' rows GL_AMOUNT := -|AMOUNT| and CREDIT := |AMOUNT|; 'D' rows
// GL_AMOUNT := AMOUNT and DEBIT := |AMOUNT|; other rows unchanged. GL_AMOUNT is written where the
// table has it. With keep_sign (lines that keep the payroll's signs, not normalised) the columns take
// AMOUNT as it stands: CREDIT := AMOUNT, GL_AMOUNT := -AMOUNT; DEBIT := AMOUNT, GL_AMOUNT := AMOUNT.
void FillDebitCreditColumns(const UserRows& rows, bool keep_sign = false);

}  // namespace glengine
