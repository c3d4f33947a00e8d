// Spreading an amount over the employee's cost-centre rows, and the allocation rows of GLTYPE.
#include "glengine/build/cost_centre_split.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "frame/dates.h"
#include "frame/numbers.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/journal_balance.h"
#include "glengine/core/lookups.h"
#include "glengine/core/work_tables.h"

namespace glengine {

// The last share takes what the earlier ones left, so the shares add up to the amount exactly.
// 10.00 over 33.33, 33.33 and 33.34 gives 3.33, 3.33 and 3.34. This also holds when the percents
// do not reach 100: 100.00 over 50 and 30 gives 50.00 and 50.00. No percents give no shares.
std::vector<sys::Currency> SplitShares(sys::Currency amount, const std::vector<sys::Currency>& percents) {
  std::vector<sys::Currency> shares;
  shares.reserve(percents.size());
  sys::Currency posted;
  for (size_t i = 0; i < percents.size(); ++i) {
    sys::Currency share;
    if (i + 1 == percents.size()) {
      share = amount - posted;
    } else {
      // Rounded to cents at once, so that posted sums the amounts really handed out and the last
      // share absorbs the rounding differences.
      share = sys::Currency::FromDouble(
          frame::RoundDec(amount.ToLongDouble() * percents[i].ToLongDouble() / 100.0L, 2));
    }
    posted += share;
    shares.push_back(share);
  }
  return shares;
}

sys::Currency PercentTotal(const std::vector<sys::Currency>& percents) {
  sys::Currency total;
  for (const auto& p : percents) total += p;
  return total;
}

// The comparison is exact: three times 33.33 makes 99.99 and fails, and an empty list totals 0 and
// fails too.
bool IsWholePercent(const std::vector<sys::Currency>& percents) {
  return PercentTotal(percents) == sys::Currency::FromUnits(100);
}

// Account types V and F have their own pair of keys and the rest share 40 and 50. A side other
// than D is treated as credit, so C with type V gives 31.
std::string PostingKeyOf(std::string_view side, std::string_view account_type) {
  const bool debit = side == "D";
  if (account_type == "V") return debit ? "25" : "31";
  if (account_type == "F") return debit ? "70" : "75";
  return debit ? "40" : "50";
}

namespace {

// Seeks with the first two fields reach an employee's first row of a period; seeks with all three
// reach one cost centre.
constexpr const char* kCostCentreIndex = "EMPCODE;PERIOD;COST_CENTRE";

// The employee's COSTCTR rows of the period, in cost-centre order, each with its mark when marks is
// given; the table is left where the walk ended.
std::vector<CostCentreShare> CostCentreRows(db::Dataset& table, const std::string& emp_code,
                                            const std::string& period,
                                            std::vector<db::RowMark>* marks = nullptr) {
  UseIndex(table, kCostCentreIndex);
  std::vector<CostCentreShare> rows;
  // The seek makes the first row certain; the loop then needs only to notice where the employee or
  // period changes.
  if (!table.FindKey({db::Value(emp_code), db::Value(period)})) return rows;
  for (; !table.Eof(); table.Next()) {
    if (table.FieldByName("EMPCODE").AsString() != emp_code ||
        table.FieldByName("PERIOD").AsString() != period) {
      break;
    }
    rows.push_back({table.FieldByName("COST_CENTRE").AsString(), table.FieldByName("PERCENT").AsCurrency()});
    // Marks and rows are filled in step, so the same position in both lists means the same table
    // row.
    if (marks != nullptr) marks->push_back(table.MarkRow());
  }
  return rows;
}

std::vector<sys::Currency> PercentsOf(const std::vector<CostCentreShare>& rows) {
  std::vector<sys::Currency> percents;
  for (const auto& row : rows) percents.push_back(row.Percent);
  return percents;
}

sys::Currency SummaryAmount(const TDataGL1& d, std::string_view column) {
  // A closed query or a missing column counts as zero instead of raising an error.
  if (!d.wwQueryHTRX.Active() || !d.wwQueryHTRX.HasField(column)) return {};
  return d.wwQueryHTRX.FieldByName(column).AsCurrency();
}

std::string AllowanceDescription(TDataGL1& d, std::string_view item, std::string_view year) {
  UseIndex(d.AdsTableAllw, "ALLOW_CODE;YEAR");
  if (!d.AdsTableAllw.FindKey({db::Value(item), db::Value(year)})) return {};
  return TDataGL1::CurrentText(d.AdsTableAllw, "DESC");
}

}  // namespace

// Besides answering, this leaves the table on the employee's first row of RunPeriod.
// AllocatePayItem and PostAllocationRow then read the cost centre from that row.
bool TDataGL1::HasCostCentreRow() {
  UseIndex(wwTableCostTable, kCostCentreIndex);
  return wwTableCostTable.FindKey({db::Value(CurrentEmpCode), db::Value(RunPeriod)});
}

// Posts an amount in parts, one per cost-centre row of the employee, through PostGLAmount. The
// employee comes from the current row of wwQueryHTRX.
void TDataGL1::SplitByCostCentre(sys::Currency amount) {
  if (amount.IsZero()) return;
  // This company's amounts are posted whole, without looking at the cost-centre rows.
  if (RunState.CompanyCode == "TOLMAR") {
    PostGLAmount(amount);
    return;
  }
  const std::string emp_code = CurrentText(wwQueryHTRX, "EMPCODE");
  // Taken as a copy, because EmployeeCostCentreRows returns a reference into its cache, which a
  // later call may replace while the loop still needs the rows.
  const std::vector<CostCentreShare> rows = EmployeeCostCentreRows(emp_code);
  // Without rows the loop has nothing to post, and the percent check at the end logs its own
  // message as well, since the total is then 0.
  if (rows.empty()) LogNoCostCentreRows(emp_code, CurrentPayItem, amount);
  const auto percents = PercentsOf(rows);
  const auto shares = SplitShares(amount, percents);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The writers read the row in hand; posting may move the table, so each share stands on its row again.
    StandOnCostCentreRow(emp_code, i, rows[i].CostCentre);
    // Set before the call so that it belongs to the share being posted.
    AllocPercent = rows[i].Percent;
    PostGLAmount(shares[i]);
  }
  // Checked after posting: a wrong total is logged but does not hold the amount back, and the last
  // row has already taken the difference.
  if (!IsWholePercent(percents)) LogError("Empcode " + emp_code + " CostCtr must be 100% !");
}

void TDataGL1::LogItemProblem(std::string_view emp_code, std::string_view item, sys::Currency amount,
                              std::string_view reason) {
  LogProblem("Employee# " + std::string(emp_code) + " pay item " + std::string(item) + " amount " +
             ShownAmount(amount) + " " + std::string(reason));
}

void TDataGL1::LogUnknownAccount(std::string_view account, sys::Currency amount) {
  // No message when there is no account to name or no money involved.
  if (account.empty() || amount.IsZero()) return;
  LogItemProblem(CurrentEmpCode, CurrentPayItem, amount,
                 "is posted on GL account " + std::string(account) + ", which is not in the GL code table");
}

void TDataGL1::LogNoCostCentreRows(std::string_view emp_code, std::string_view item, sys::Currency amount) {
  LogItemProblem(emp_code, item, amount, "has no cost-centre rows for period " + RunPeriod + ": not posted");
}

// Returns the rows from a cache of one employee, refilled when the employee, RunPeriod or the
// state of the table differs, or when read_again asks for it. The reference is good until the next
// refill.
const std::vector<CostCentreShare>& TDataGL1::EmployeeCostCentreRows(const std::string& emp_code,
                                                                     bool read_again) {
  // An employee's amounts are split one by one over the same rows: they are walked once while unchanged.
  if (read_again || !cost_centre_rows_ || !CostCentreRowsCurrent(*cost_centre_rows_, emp_code)) {
    // The table state is taken before the rows are read, so a write that comes later makes the
    // cached copy count as out of date.
    CostCentreRowsRead read{emp_code, RunPeriod, StateOfTable(wwTableCostTable, cost_centre_table_), {}, {}};
    // Rows already lying in the window are copied from memory; without a window walk the table is
    // read by a seek and Next.
    if (const std::optional<CostCentreWalk> walk = CostCentreRowsAhead(emp_code, RunPeriod)) {
      for (size_t i = walk->First; i < walk->End; ++i) {
        read.Rows.push_back(cost_centre_window_.Rows[i].Share);
        read.Marks.push_back(cost_centre_window_.Marks[i]);
      }
      // Puts the table on the row after the employee's last one, where the walk by seek would have
      // stopped, so both ways leave the same position.
      StandOnWindowRow(walk->End);
    } else {
      read.Rows = CostCentreRows(wwTableCostTable, emp_code, RunPeriod, &read.Marks);
    }
    // Stored only once the reading is complete, so an exception on the way leaves the earlier
    // cache as it was.
    cost_centre_rows_ = std::move(read);
  }
  return cost_centre_rows_->Rows;
}

// Looks for the employee's rows in a block of table rows held in memory and reads a new block when
// needed. The answer is a half-open range, First up to but not including End. An empty answer does
// not mean that there are no rows, only that the caller must seek for itself.
std::optional<TDataGL1::CostCentreWalk> TDataGL1::CostCentreRowsAhead(const std::string& emp_code,
                                                                      const std::string& period) {
  // Blocks grow from 64 rows through 128, 256 and so on up to 2048 while the employee codes keep
  // rising.
  constexpr size_t kFirstRows = 64, kMostRows = 2048;
  UseIndex(wwTableCostTable, kCostCentreIndex);
  if (wwTableCostTable.HasRange()) return std::nullopt;
  // A table written between two walks (a step that writes the rows as it goes) is walked by seeks: a
  // read ahead would be read again at once.
  const db::Connection::TableState state = StateOfTable(wwTableCostTable, cost_centre_table_);
  // The same state must be seen in two calls running, so the first call after a write still goes
  // by seek.
  const bool settled = cost_centre_state_seen_ == state;
  cost_centre_state_seen_ = state;
  if (!settled) return std::nullopt;
  CostCentreWindow& w = cost_centre_window_;
  // The window can be used or continued only for an unchanged table and a code not before its
  // starting point.
  const auto onwards = [&] { return w.Known && w.State == state && emp_code >= w.From; };
  const auto covers = [&] {
    // The last employee in the window may have more rows beyond it, so only codes before that one
    // are certain to be complete. If the last row belongs to E20, E19 is covered and E20 is not,
    // unless the window reaches the end of the table.
    return onwards() && (w.ToEnd || (!w.Rows.empty() && emp_code < w.Rows.back().EmpCode));
  };
  if (!covers()) {
    // On along the codes, each read twice as long as the last; anywhere else, a short one.
    const size_t limit = onwards() ? std::min(w.Limit * 2, kMostRows) : kFirstRows;
    std::optional<std::vector<db::RowMark>> marks = wwTableCostTable.MarksFrom({db::Value(emp_code)}, limit);
    // The block starts at this employee, so its rows come first in the new window.
    if (!marks) return std::nullopt;
    // Fewer marks than asked for means that the table ended. The braces are evaluated from left to
    // right, so the size is read before the marks are moved away.
    w = {true, state, emp_code, marks->size() < limit, limit, {}, std::move(*marks)};
    // The column positions are found once and then used for every row of the block.
    const int emp_at = wwTableCostTable.FieldIndex("EMPCODE"),
              period_at = wwTableCostTable.FieldIndex("PERIOD"),
              centre_at = wwTableCostTable.FieldIndex("COST_CENTRE"),
              percent_at = wwTableCostTable.FieldIndex("PERCENT");
    const db::DateFormat format = Connection().GetDateFormat();
    const auto value = [&](const db::RowMark& mark, int at) {
      return db::FromStored(mark.row[static_cast<size_t>(at)], wwTableCostTable.FieldDef(at), format);
    };
    // Rows is built in the order of Marks, so one index serves for both; the range returned below
    // depends on this.
    w.Rows.reserve(w.Marks.size());
    for (const db::RowMark& mark : w.Marks) {
      w.Rows.push_back({value(mark, emp_at).AsString(),
                        value(mark, period_at).AsString(),
                        {value(mark, centre_at).AsString(), value(mark, percent_at).AsCurrency()}});
    }
    // One employee's rows beyond the read: their walk is a seek's.
    if (!covers()) return std::nullopt;
  }
  // The index orders the texts as bytes, as strings compare.
  const auto before = [](const CostCentreWindow::Row& row,
                         const std::pair<const std::string&, const std::string&>& key) {
    return row.EmpCode < key.first || (row.EmpCode == key.first && row.Period < key.second);
  };
  // Binary search for the first row not before the employee and period, possible because the rows
  // come in index order.
  const auto first =
      std::lower_bound(w.Rows.begin(), w.Rows.end(),
                       std::pair<const std::string&, const std::string&>(emp_code, period), before);
  auto end = first;
  while (end != w.Rows.end() && end->EmpCode == emp_code && end->Period == period) ++end;
  if (first == end) return std::nullopt;  // the seek finds nothing and leaves the table where it was
  // Positions are returned rather than iterators, since the caller applies them to Rows and Marks
  // alike.
  return CostCentreWalk{static_cast<size_t>(first - w.Rows.begin()),
                        static_cast<size_t>(end - w.Rows.begin())};
}

// Accepts the End of a walk. That may equal the window's size only when the window reaches the end
// of the table, because otherwise a row of a later employee follows. A walk holds at least one
// row, so there is a last mark to use.
void TDataGL1::StandOnWindowRow(size_t at) {
  const CostCentreWindow& w = cost_centre_window_;
  if (at < w.Marks.size()) {
    wwTableCostTable.GoToMark(w.Marks[at]);
    return;
  }
  // Past the window's last row is past the table's: the walk's last Next found nothing.
  wwTableCostTable.GoToMark(w.Marks.back());
  wwTableCostTable.Next();
}

// All three must agree: an unchanged table is of no use for another employee or period.
bool TDataGL1::CostCentreRowsCurrent(const CostCentreRowsRead& read, const std::string& emp_code) {
  return read.EmpCode == emp_code && read.Period == RunPeriod &&
         read.State == StateOfTable(wwTableCostTable, cost_centre_table_);
}

// The index counts within the employee's cached rows, and cost_centre names the same row for the
// seek. The mark is tried first; if the cache is out of date or the mark cannot be reached, the
// full key finds the row.
void TDataGL1::StandOnCostCentreRow(const std::string& emp_code, size_t index,
                                    const std::string& cost_centre) {
  // The row as read serves while COSTCTR is unchanged since (the same test as for the rows themselves).
  if (cost_centre_rows_ && index < cost_centre_rows_->Marks.size() &&
      CostCentreRowsCurrent(*cost_centre_rows_, emp_code) &&
      wwTableCostTable.GoToMark(cost_centre_rows_->Marks[index])) {
    return;
  }
  wwTableCostTable.FindKey({db::Value(emp_code), db::Value(RunPeriod), db::Value(cost_centre)});
}

// Writes each share into AMOUNT of the COSTCTR row itself instead of posting it. The period is
// RunState.PeriodText here, and the table must stand on an index of employee, period and cost
// centre for the seeks below.
void TDataGL1::AllocateToCostCentres(sys::Currency amount) {
  if (amount.IsZero()) return;
  // The caller's range holds the employee's rows of the period.
  std::vector<CostCentreShare> rows;
  // The amounts are cleared in a pass of their own, so a row that receives no share does not keep
  // the figure of an earlier allocation.
  for (wwTableCostTable.First(); !wwTableCostTable.Eof(); wwTableCostTable.Next()) {
    wwTableCostTable.Edit();
    wwTableCostTable.SetField("AMOUNT", db::Value(0.0));
    wwTableCostTable.Post();
  }
  for (wwTableCostTable.First(); !wwTableCostTable.Eof(); wwTableCostTable.Next()) {
    if (wwTableCostTable.FieldByName("EMPCODE").AsString() != CurrentEmpCode ||
        wwTableCostTable.FieldByName("PERIOD").AsString() != RunState.PeriodText) {
      break;
    }
    // The rows are gathered first because the split must know which one is last.
    rows.push_back({wwTableCostTable.FieldByName("COST_CENTRE").AsString(),
                    wwTableCostTable.FieldByName("PERCENT").AsCurrency()});
  }
  const auto percents = PercentsOf(rows);
  const auto shares = SplitShares(amount, percents);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Each row is sought again by its full key, since the walk above has moved the table past
    // them.
    if (!wwTableCostTable.FindKey(
            {db::Value(CurrentEmpCode), db::Value(RunState.PeriodText), db::Value(rows[i].CostCentre)})) {
      continue;
    }
    AllocPercent = rows[i].Percent;
    wwTableCostTable.Edit();
    wwTableCostTable.SetField("AMOUNT", db::Value(shares[i].ToDouble()));
    wwTableCostTable.Post();
  }
  // Logged after the shares are stored, so a wrong total does not stop the allocation.
  if (!IsWholePercent(percents)) {
    // Shortens the figure for the message: 99.5000 becomes 99.5, and 90.0000 first becomes 90 with
    // a bare point, which is then removed. The point keeps the loop from eating the zero of 90.
    std::string total = PercentTotal(percents).ToPlainString();
    while (total.back() == '0') total.pop_back();
    if (total.back() == '.') total.pop_back();
    LogError("ERROR #101 Empcode : " + CurrentEmpCode + " CostCtr must be 100% ! Value :" + total);
  }
}

// Tries to post the current GLBODY item through a GLTYPE allocation row. True means that a row was
// found and handed to PostAllocationRow, even if its amount was zero; false leaves the item to the
// caller.
bool TDataGL1::AllocatePayItem() {
  CurrentPayItem = CurrentText(wwTableGLdetail, "ALLOW_DED_CODE");
  if (!AdsTableGLTYPE.Active()) AdsTableGLTYPE.Open();
  if (RunState.AllowCt != "YES") {
    // One key value on whatever index the build chose for the company.
    if (!AdsTableGLTYPE.FindKey({db::Value(CurrentPayItem)})) return false;
    PostAllocationRow();
    return true;
  }
  UseIndex(AdsTableGLTYPE, "COST_CENTRE_CODE;ALLOW_DED_CODE");
  // The seek is needed for its position too: the cost centre read further down comes from the row
  // it finds.
  if (!HasCostCentreRow()) throw BuildError(CurrentEmpCode + " Unable to locate Costctr Allocation!");
  const std::string company = RunState.CompanyCode;
  // For these companies the cost-centre field of GLTYPE may hold an employee code, and such a row
  // wins over the one for the cost centre.
  if ((company == "JIB" || company == "PLUV") &&
      AdsTableGLTYPE.FindKey({db::Value(CurrentEmpCode), db::Value(CurrentPayItem)})) {
    PostAllocationRow();
    return true;
  }
  // Only the employee's first row in cost-centre order decides: with rows A10 and B20, A10 is
  // looked up and B20 is not.
  const std::string cost_centre = CurrentText(wwTableCostTable, "cost_centre");
  if (AdsTableGLTYPE.FindKey({db::Value(cost_centre), db::Value(CurrentPayItem)})) {
    PostAllocationRow();
    return true;
  }
  return false;
}

// Works from the GLTYPE row the caller has just found, so the table must not be moved in between.
// It settles amount and side, then writes one GLCOST line in the form that RunState.GLID asks for.
void TDataGL1::PostAllocationRow() {
  const std::string item = CurrentPayItem;
  const bool break_item = CurrentText(AdsTableGLTYPE, "BREAKITEM") == "T";
  // With BREAKITEM set, the general form keys the line by employee; the other two forms start a
  // new line instead.
  const std::string emp_key = break_item ? CurrentEmpCode : std::string();
  const std::string gl_code = CurrentText(AdsTableGLTYPE, "GLCODE");
  const std::string use_cost_centre = CurrentText(AdsTableGLTYPE, "USE_COSTCENTRE");

  // 2. Amount.
  sys::Currency amount;
  // A pay-item row of the employee comes first; a summary column is read only when there is none.
  // A pay-item row with amount zero ends the posting here.
  if (LocatePayItemRow(CurrentEmpCode, item)) {
    amount = wwQueryHTRXAW.FieldByName("AMOUNT").AsCurrency();
    if (amount.IsZero()) return;
  } else if (IsSummaryPayItem(item)) {
    amount = SummaryAmount(*this, item);
    // The employee's share is taken without its sign, so the side alone tells debit from credit.
    if (item == "CPFEMPEE") amount = amount.Abs();
  }
  // 3. Side from the item's first GLBODY row (a credit row comes first).
  UseIndex(AdsTable1, "ALLOW_DED_CODE;DEBIT_CREDIT");
  if (AdsTable1.FindKey({db::Value(item)})) {
    CurrentSide = CurrentText(AdsTable1, "DEBIT_CREDIT");
  } else {
    LogError(item + " not found in GLbody Table!");
  }
  // 4.
  std::string cost_centre =
      use_cost_centre == "DEFAULT" ? CurrentText(wwQueryHTRX, "COST_CENTRE_CODE") : use_cost_centre;
  const std::string year = RunState.PeriodText.substr(0, 4);
  const std::string& layout = RunState.GLID;

  if (layout == "PLUV") {
    const bool found = SeekAccount(gl_code);
    if (!found) LogError("Unable to locate GL# " + gl_code);
    // This layout takes the side from the account type and not from the item: type B is a credit,
    // the rest are debits.
    const std::string side = AccountText("GLTYPE") == "B" ? "C" : "D";
    std::string centre = use_cost_centre;
    // The centre is replaced before the key is built, so centres with the same setup text share a
    // line.
    if (const auto text = CtrSetupText(centre, "COSTCTR"); text && !text->empty()) centre = *text;
    if (RunState.ExRateFlag) amount = ExchangeRateAmount(amount);
    const std::string description =
        AllowanceDescription(*this, item, std::to_string(DataModule.CallerParams.Year));
    LineWrite write;
    write.Key = {db::Value(side), db::Value(centre), db::Value(gl_code)};
    write.ForceNew = break_item;
    write.Amount = amount;
    write.Fill = [&](db::Dataset& row, bool new_line) {
      if (!new_line) return;
      row.SetField("GLDESC", db::Value(description));
      row.SetField("DESCR", db::Value(description));
    };
    AddToLine(wwTableGLCOST, write);
    return;
  }

  if (layout == "JIB") {
    // Both values are members that outlive the call, so those of the previous item are cleared
    // before the new ones are known.
    Char1Value.clear();
    Char2Value.clear();
    if (!SeekAccount(gl_code)) LogError("Unable to locate GL# " + gl_code);
    const std::string account_type = AccountText("GLTYPE");
    const std::string side = amount.IsNegative() ? "C" : "D";
    // -50.00 on an account of type V gives side C, key 31 and a line amount of 50.00.
    const std::string key = PostingKeyOf(side, account_type);
    const bool nup = RunState.CompanyCode == "NUP";
    Char1Value = use_cost_centre;
    // Read from the COSTCTR row in hand, so the result depends on where the caller left that
    // table.
    cost_centre = CurrentText(wwTableCostTable, "cost_centre");
    // The replacement text is looked at only if the centre has a PROFIT_CENTER entry; otherwise
    // the centre stays as it is and Char2Value empty.
    if (const auto profit = CtrSetupText(cost_centre, "PROFIT_CENTER")) {
      Char2Value = *profit;
      const auto text = CtrSetupText(cost_centre, "COSTCTR");
      if (text && !text->empty()) cost_centre = *text;
    }
    // Overrides what was just worked out: the centre comes from the GLTYPE row again, and
    // Char1Value is filled only for accounts of type P.
    if (nup) {
      Char1Value = account_type == "P" ? CurrentText(wwTableCostTable, "DEPARTMENT") : std::string();
      Char2Value.clear();
      cost_centre = use_cost_centre;
    }
    const std::string description = AllowanceDescription(*this, item, year);
    // The key below has five parts in the order of this index, so the index must be set before the
    // line is sought.
    UseIndex(wwTableGLCOST, kGLCostLineIndex);
    LineWrite write;
    write.Key = {db::Value(side), db::Value(cost_centre), db::Value(gl_code), db::Value(Char1Value),
                 db::Value(Char2Value)};
    write.ForceNew = break_item;
    // A negative amount is a credit of its absolute value: left negative, normalisation would turn it
    // back into a debit that carries the credit key.
    write.Amount = amount.Abs();
    write.Fill = [&](db::Dataset& row, bool new_line) {
      if (!new_line) return;
      row.SetField("FORMAT_AMOUNT", db::Value(key));
      row.SetField("GLDESC", db::Value(description));
      row.SetField("DESCR", db::Value(description));
    };
    // The new-line flag is ignored, so an existing line has these texts written again with each
    // amount added.
    write.AfterAmount = [&](db::Dataset& row, bool) {
      if (!nup) return;
      const std::string line_desc = CurrentText(wwTableGLline, "DESC");
      row.SetField("COST_CENTRE_DESC", db::Value(CurrentText(wwTableCostTable, "cost_centre")));
      row.SetField("DEPARTMENT", db::Value(CurrentText(wwTableCostTable, "DEPARTMENT")));
      const std::string& period = RunState.PeriodText;
      // Period 202403 gives month 3 and, further down, year 24, so the description reads month
      // name in capitals, '24, a dash and the line's text. A period shorter than six characters is
      // taken as month 1.
      const int month = period.size() >= 6 ? std::stoi(period.substr(4, 2)) : 1;
      std::string prefix = frame::MonthNameEx(month, true);
      for (char& ch : prefix) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      row.SetField("GLDESC", db::Value(prefix + "'" + period.substr(2, 2) + " - " + line_desc));
    };
    AddToLine(wwTableGLCOST, write);
    return;
  }

  // The general form.
  const bool qi = layout == "QI";
  if (qi) {
    // This layout needs the employee's EMPMISC row for CHAR1 and CHAR2, so a missing row stops the
    // build, while empty fields fall back to G01 and 000.
    if (!SeekEmpMisc(CurrentEmpCode))
      throw BuildError("Unable to locate EMPMISC. Employee#" + CurrentEmpCode);
    const std::string char8 = EmpMiscText("CHAR8");
    const std::string char9 = EmpMiscText("CHAR9");
    Char1Value = char8.empty() ? "G01" : char8;
    Char2Value = char9.empty() ? "000" : char9;
  }
  // Lines merge on side, cost centre, account and employee key whatever index a writer left.
  UseIndex(wwTableGLCOST, kGLCostDefaultIndex);
  // An unknown account is posted all the same, only without a description.
  const bool found = SeekAccount(gl_code);
  const std::string account_desc = found ? AccountText("DESC") : std::string();
  std::string stored_centre = cost_centre;
  if (const auto text = CtrSetupText(cost_centre, "COSTCTR"); text && !text->empty()) stored_centre = *text;
  // Credits are stored with the opposite sign: on side C, 50.00 becomes -50.00 and -50.00 becomes
  // 50.00. On side D the absolute value is used.
  sys::Currency signed_amount = amount.Abs();
  if (CurrentSide != "D" && !amount.IsNegative()) signed_amount = -amount;
  LineWrite write;
  write.Key = {db::Value(CurrentSide), db::Value(cost_centre), db::Value(gl_code), db::Value(emp_key)};
  write.Amount = signed_amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    // Texts, centre and the two codes are set when the line is created; later amounts that merge
    // into it leave them alone.
    if (!new_line) return;
    row.SetField("GLLINE", db::Value("Z"));
    if (found) row.SetField("GLDESC", db::Value(account_desc));
    row.SetField("COST_CENTRE", db::Value(stored_centre));
    row.SetField("CHAR1", db::Value(qi ? Char1Value : std::string()));
    row.SetField("CHAR2", db::Value(qi ? Char2Value : std::string()));
  };
  write.AfterAmount = [&](db::Dataset& row, bool) {
    // For QI these two fields are set after each amount, on new and existing lines alike.
    if (!qi) return;
    row.SetField("DEPARTMENT", db::Value("0000"));
    row.SetField("PROJECT", db::Value("000"));
  };
  AddToLine(wwTableGLCOST, write);
  // For QI the table is left on a different index than the one used for merging, so code that
  // follows must choose its own index before seeking.
  if (qi) UseIndex(wwTableGLCOST, "DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT");
}

}  // namespace glengine
