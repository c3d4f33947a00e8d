// UROK's vacation and PTO accrual: two blocks of rows of the fourth worksheet of a workbook kept outside
// the payroll, one line per cost centre and a total line on the other side.
#include <optional>
#include <string>
#include <string_view>

#include "frame/strings.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/lookups.h"
#include "glengine/core/run_state.h"
#include "glengine/core/work_tables.h"
#include "payroll/param_values.h"
#include "platform/db/query.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"
#include "platform/workbook/workbook.h"

namespace glengine {
namespace {

constexpr int kAccrualSheet = 3;      // the fourth worksheet
constexpr int kCostCentreColumn = 0;  // A
constexpr int kAmountColumn = 11;     // L
// More empty A cells in a row than this end a block.
constexpr int kMaxBlankRows = 10;
constexpr int32_t kAccrualLine = 1;

// The accrual rows of the workbook: column A the cost centre, column L the amount.
class AccrualSheet {
 public:
  explicit AccrualSheet(const std::string& path)
      : path_(path), book_(OpenBook(path)), sheet_(book_.sheet(kAccrualSheet)) {}

  // A number as its plain text, a text trimmed; empty for an empty cell.
  std::string CostCentre(int32_t row) const {
    const workbook::Value value = Cell(row, kCostCentreColumn);
    return value.IsText() ? frame::AllTrim(value.text()) : value.ToText();
  }

  // A number cell by its value, a text parsed after trimming (empty is 0); anything else stops the build.
  sys::Currency Amount(int32_t row) const {
    const workbook::Value value = Cell(row, kAmountColumn);
    if (value.IsEmpty()) return {};
    if (value.IsNumber()) return sys::Currency::FromDouble(value.number());
    const std::string text = value.IsText() ? frame::AllTrim(value.text()) : value.ToText();
    if (text.empty()) return {};
    if (const auto amount = sys::Currency::Parse(text)) return *amount;
    throw BuildError("'" + text + "' is not a valid amount: cell L" + std::to_string(row) + " of sheet " +
                     sheet_.name() + " of " + path_);
  }

 private:
  static workbook::Workbook OpenBook(const std::string& path) {
    try {
      workbook::Workbook book = workbook::Workbook::Open(path);
      if (book.SheetCount() <= kAccrualSheet)
        throw BuildError("The workbook " + path + " has no fourth worksheet");
      return book;
    } catch (const workbook::Error& e) {
      throw BuildError(e.what());
    }
  }
  workbook::Value Cell(int32_t row, int column) const {
    if (row < 1 || row > workbook::kMaxRows) return {};
    return sheet_.Get(row - 1, column);
  }

  std::string path_;
  workbook::Workbook book_;
  const workbook::Sheet& sheet_;
};

// A side's cost-centre lines that went negative become lines of the other side.
void TurnNegativeLines(TDataGL1& d, const char* from, const char* to) {
  db::Query turn(d.Connection());
  turn.SetSql(
      "UPDATE GLCOST SET DEBIT_CREDIT = :TO, AMOUNT = -AMOUNT WHERE USERID = :USERID AND \"LINE\" = :LINE "
      "AND "
      "DEBIT_CREDIT = :FROM AND AMOUNT < 0");
  turn.SetParam("TO", db::Value(to));
  turn.SetParam("USERID", db::Value(d.RunUserId()));
  turn.SetParam("LINE", db::Value(kAccrualLine));
  turn.SetParam("FROM", db::Value(from));
  turn.ExecSQL();
}

}  // namespace

void TDataGL1::PostVacationAccrual() {
  const auto& caller = DataModule.CallerParams;
  const std::string month = sys::FormatDateTime("mmmyy", sys::Date::FromYmd(caller.Year, caller.Month, 1));
  const std::string cost_centre_desc = month + " Vacation and PTO Accrued";
  const std::string total_desc = month + " Accrued VAC & PTO";
  // A missing bound is shown and the block keeps the bound it had.
  const auto bound = [this](const char* key, const char* missing, int32_t& target, int32_t offset) {
    const auto value = FindParam(DataModule.adstblGLPARA, RunState.CompanyCode, key);
    if (!value) {
      ui::Messages().Inform("Information", missing);
      return;
    }
    target = payroll::ParamInteger(*value) + offset;
  };
  int32_t row = 0;
  int32_t last = 0;
  bound("PARA4", "Unable to locate Row1!", row, -1);
  bound("PARA5", "Unable to locate Row2!", last, 0);
  const AccrualSheet sheet(sys::MapStoredPath(RunState.Para3, Drives));

  const auto add_line = [this](const std::string& description, const std::string& gl_code, const char* side,
                               const std::string& cost_centre, sys::Currency amount) {
    UseIndex(wwTableGLCOST, kGLCostDefaultIndex);
    LineWrite write;
    write.Key = {db::Value(side), db::Value(cost_centre), db::Value(gl_code)};
    write.Amount = amount;
    write.Fill = [&description](db::Dataset& line, bool new_line) {
      if (!new_line) return;
      line.SetField("LINE", db::Value(kAccrualLine));
      line.SetField("GLDESC", db::Value(description));
    };
    AddToLine(wwTableGLCOST, write);
  };
  // Block 1 stops at its last row before it reads a cell; block 2 reads past it over empty A cells and
  // stops at the first cost centre beyond it. The count of empty cells runs on from block 1.
  int blanks = 0;
  const auto walk_block = [&](bool bound_after_blanks, const char* side, const char* total_side) {
    for (;;) {
      ++row;
      if (!bound_after_blanks && row > last) return;
      const std::string cost_centre = sheet.CostCentre(row);
      if (cost_centre.empty()) {
        if (++blanks > kMaxBlankRows) return;
        continue;
      }
      blanks = 0;
      if (bound_after_blanks && row > last) return;
      const sys::Currency amount = sheet.Amount(row);
      if (amount.IsZero()) continue;
      add_line(cost_centre_desc, RunState.Para1, side, cost_centre, amount);
      add_line(total_desc, RunState.Para2, total_side, "", amount);
      TurnNegativeLines(*this, side, total_side);
    }
  };
  walk_block(false, "C", "D");
  bound("PARA6", "Unable to locate Row3!", row, -1);
  bound("PARA7", "Unable to locate Row4!", last, 0);
  walk_block(true, "D", "C");
}

}  // namespace glengine
