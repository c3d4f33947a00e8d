// The employer CPF split lines: the CPF of the bonus and special pay runs, of bonus items and of
// overtime, split off the employee's CPFEMPER, and the line writers they post with.
#include <cctype>
#include <string>
#include <vector>

#include "frame/numbers.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"
#include "payroll/cpf_amounts.h"
#include "platform/db/query.h"

namespace glengine {
namespace {

// Splits an employee's employer CPF into debit lines for bonus and special runs, bonus items and
// overtime, and posts the rest to the ordinary account. The splitting methods cut parts to whole
// dollars and give the difference to a remaining line, so cents are not lost between them. Run CPF
// comes from the payroll header query and the employee's totals from the current summary row,
// which must already stand on CurrentEmpCode. The line writers then map the cost centre, choose an
// index and key, and leave adding or inserting to AddToLine.
const sys::Currency kHundred = sys::Currency::FromUnits(100);

// The pay-run choices of the dialog (its PeriodItem) that take in each pay run, in the order the
// runs are split off.
struct RunSelection {
  const char* Run;
  std::vector<int32_t> Items;
};
// PostRunCPFSplit walks this list, so its order is the posting order. The list is built on the
// first call and shared afterwards.
const std::vector<RunSelection>& RunSelections() {
  static const std::vector<RunSelection> runs = {
      {"E", {3, 4, 5}},  // End month, Mid+End Month, All Pay Run
      {"B", {1, 5}},     // bonus Run, All Pay Run
      {"S", {2, 5}},     // Special Run, All Pay Run
  };
  return runs;
}
constexpr int32_t kBonusRunItem = 1;
constexpr int32_t kAllPayRunsItem = 5;

bool RunSelected(const TDataGL1& d, std::string_view run) {
  for (const RunSelection& selection : RunSelections()) {
    if (run != selection.Run) continue;
    for (int32_t item : selection.Items) {
      if (item == d.RunState.PeriodItem) return true;
    }
  }
  return false;
}

// CPFEMPER of the employee's payroll header row of the run in the period; nullopt without one. The
// run letter is compared in either case.
std::optional<sys::Currency> RunEmployerCPF(TDataGL1& d, std::string_view run) {
  db::Query& cpf = d.AdsQueryCPF;
  // A closed query is treated like a missing row, so the caller sees no CPF for that run.
  if (!cpf.Active()) return std::nullopt;
  UseIndex(cpf, "PERIOD;CYCLE;EMPCODE");
  const std::string period = std::to_string(d.DataModule.CallerParams.Period);
  std::string lower(run);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& letter : {db::ToUpper(run), lower}) {
    if (cpf.FindKey({db::Value(period), db::Value(letter), db::Value(d.CurrentEmpCode)})) {
      return cpf.FieldByName("CPFEMPER").AsCurrency();
    }
  }
  return std::nullopt;
}

// The current cost-centre share of a run's CPF, truncated to whole dollars unless it is the whole.
sys::Currency ShareOf(const TDataGL1& d, sys::Currency cpf) {
  // A CPF of 155 at 30 percent is 46.50 and gives 46. At 100 percent the amount is returned
  // unchanged, cents included.
  return d.AllocPercent == kHundred ? cpf : payroll::WholeDollars(cpf, d.AllocPercent, kHundred);
}

// The cost centre's CTRSETUP text when it has one.
std::string Mapped(TDataGL1& d, std::string_view code) {
  const auto text = d.CtrSetupText(code, "COSTCTR");
  return text && !text->empty() ? *text : std::string(code);
}

// GLCODE of the employee category's debit header of the line; nullopt without the row.
std::optional<std::string> DebitHeaderGLCode(TDataGL1& d, std::string_view line) {
  // The key is side, employee category and line, so CategoryKey must already hold the current
  // employee's category.
  UseIndex(d.AdsTableGLHeader2, kGLHeaderLookupIndex);
  if (!d.AdsTableGLHeader2.FindKey({db::Value("D"), db::Value(d.CategoryKey), db::Value(line)})) {
    return std::nullopt;
  }
  return TDataGL1::CurrentText(d.AdsTableGLHeader2, "GLCODE");
}

sys::Currency SummaryAmount(const TDataGL1& d, std::string_view column) {
  // A closed query or a summary without this column reads as zero.
  if (!d.wwQueryHTRX.Active() || !d.wwQueryHTRX.HasField(column)) return {};
  return d.wwQueryHTRX.FieldByName(column).AsCurrency();
}

// Sets the GLCOST index for one write and gives the previous one back afterwards.
class GLCostIndexFor {
 public:
  // The previous index is read in the initialiser list, before UseIndex replaces it; cost_ is only
  // a reference, so the dataset must outlive this object.
  GLCostIndexFor(db::Dataset& cost, std::string_view fields) : cost_(cost), previous_(cost.IndexFields()) {
    UseIndex(cost, fields);
  }
  ~GLCostIndexFor() {
    // Runs on an exception too, so a failed write does not leave the dataset on the temporary
    // index.
    if (!db::EqualsNoCase(cost_.IndexFields(), previous_)) cost_.SetIndexFields(previous_);
  }
  // A copy would restore the index a second time, possibly after someone else has changed it.
  GLCostIndexFor(const GLCostIndexFor&) = delete;
  GLCostIndexFor& operator=(const GLCostIndexFor&) = delete;

 private:
  db::Dataset& cost_;
  std::string previous_;
};

void SetText(db::Dataset& row, std::string_view column, std::string_view value) {
  row.SetField(column, db::Value(value));
}

}  // namespace

void TDataGL1::PostCPFDebitLine(std::string_view cost_centre, std::string_view gl_code,
                                std::string_view item_code, std::string_view line_key,
                                std::string_view analysis2, std::string_view analysis1,
                                sys::Currency amount) {
  // 1.
  const std::string centre = Mapped(*this, cost_centre);
  std::string description;
  if (!item_code.empty()) {
    UseIndex(AdsTableAllw, "ALLOW_CODE;YEAR");
    // Allowance rows are per year, so the period's first four characters are part of the key.
    // Without a row the item code itself appears in the text, as in "CPF - " followed by the code.
    const bool described = AdsTableAllw.FindKey({db::Value(item_code), db::Value(RunPeriod.substr(0, 4))});
    description = "CPF - " + (described ? CurrentText(AdsTableAllw, "DESC") : std::string(item_code));
  } else if (SeekAccount(gl_code)) {
    description = AccountText("DESC");
  }
  // 2-4. The new line keeps CHAR1, CHAR2 and GLLINE blank, so a line key or analysis text never finds it.
  GLCostIndexFor index(wwTableGLCOST, "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE;EMPCODE");
  LineWrite write;
  // The item code takes the EMPCODE place of the key, so different pay items on one account and
  // cost centre look for different lines.
  write.Key = {db::Value("D"),       db::Value(centre),   db::Value(gl_code),  db::Value(analysis1),
               db::Value(analysis2), db::Value(line_key), db::Value(item_code)};
  // A trial check wants a line per employee, so nothing is added to an existing one.
  write.ForceNew = RunState.TrialCheck;
  write.Amount = amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (new_line) {
      SetText(row, "GLDESC", description);
      for (const char* column : {"CHAR1", "CHAR2", "GLLINE"}) SetText(row, column, "");
    }
    // Replaces the item code from the key with the employee; no later trial posting needs to find
    // the line by it.
    if (RunState.TrialCheck) SetText(row, "EMPCODE", CurrentText(wwQueryHTRX, "EMPCODE"));
  };
  AddToLine(wwTableGLCOST, write);
}

void TDataGL1::PostBonusCPFDebitLine(std::string_view cost_centre, std::string_view gl_code,
                                     std::string_view line_key, sys::Currency amount) {
  const std::string centre = Mapped(*this, cost_centre);
  std::string description;
  // The two fixed line keys bring their own text; for another key the account is looked up, and an
  // unknown one leaves the description empty.
  if (line_key == "BX") {
    description = "CPF - BONUS ";
  } else if (line_key == "CN") {
    description = "CPF - COMMISSION ";
  } else if (SeekAccount(gl_code)) {
    description = AccountText("DESC");
  }
  GLCostIndexFor index(wwTableGLCOST, "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE");
  LineWrite write;
  // Here the line key stays in GLLINE, so bonus and commission postings to the same account remain
  // separate lines.
  write.Key = {db::Value("D"), db::Value(centre), db::Value(gl_code),
               db::Value(""),  db::Value(""),     db::Value(line_key)};
  write.ForceNew = RunState.TrialCheck;
  write.Amount = amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (!new_line) return;
    SetText(row, "GLDESC", description);
    SetText(row, "DESCR", description);
    if (RunState.TrialCheck) SetText(row, "EMPCODE", CurrentEmpCode);
  };
  AddToLine(wwTableGLCOST, write);
}

void TDataGL1::PostAnalysisLine(std::string_view cost_centre, std::string_view gl_code, std::string_view line,
                                sys::Currency amount) {
  const std::string& company = RunState.CompanyCode;
  // 1-2.
  if (!SeekAccount(gl_code)) LogError("Unable to locate GLcode :" + std::string(gl_code));
  const std::string account_type = AccountText("GLTYPE");
  if (!SeekEmpMisc(CurrentEmpCode)) LogError("Unable to locate Employee# " + CurrentEmpCode + " in EMPMISC");
  // Read straight after SeekEmpMisc, which moves to the employee's row. The members keep these
  // texts even where the key below blanks them.
  Char1Value = EmpMiscText("CHAR1");
  Char2Value = EmpMiscText("CHAR2");
  // 3-5.
  const std::string centre = account_type == "P" ? Mapped(*this, cost_centre) : std::string();
  const bool debit = CurrentSide == "D";
  // Debits and the SDF item keep their own line; other credits share the item text "50" and so can
  // sum across GL lines.
  ItemText = CurrentPayItem == "SDF" || debit ? std::string(line) : std::string("50");
  std::string analysis1 = Char1Value, analysis2 = Char2Value;
  // The analysis codes stay in the key only for debits to accounts other than type "B", and not
  // for these two companies, whose lines sum over them.
  if (!debit || account_type == "B" || company == "VOSTEK" || company == "BEK") analysis1 = analysis2 = "";
  if (company == "BEK") ItemText.clear();
  // 6.
  if (RunState.TrialCheck) ControlFlag = "Y";
  // 7-8.
  const std::string split_centre = CurrentText(wwTableCostTable, "cost_centre");
  // Done on demand, because only debits and one company use the text.
  const auto split_centre_text = [&] { return CodeText("CST", split_centre, "DESC"); };
  UseIndex(wwTableGLCOST, "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE");
  LineWrite write;
  write.Key = {db::Value(CurrentSide), db::Value(centre),    db::Value(gl_code),
               db::Value(analysis1),   db::Value(analysis2), db::Value(ItemText)};
  // ControlFlag is not reset in this method: outside a trial check the value left by the caller
  // decides whether a new line is forced.
  write.ForceNew = ControlFlag == "Y";
  write.Amount = amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (new_line) {
      if (debit) {
        std::string description = CurrentText(wwTableGLline, "DESC");
        if (ItemText == "BO")
          description = company == "TOZ" ? "CPF EMPLOYER (BONUS)" : "Employer'CPF for Bonus";
        SetText(row, "GLDESC", description);
        // Falls back to the split cost centre's code when it has no description.
        SetText(row, "DESCR", split_centre_text().value_or(split_centre));
      } else {
        SetText(row, "GLDESC", "Credit items");
        SetText(row, "DESCR", CurrentText(wwTableGLline, "DESC"));
      }
    }
    // Written on each posting, not just on a new line, and skipped when the cost centre has no
    // description.
    if (company == "VOSTEK") {
      if (const auto text = split_centre_text()) SetText(row, "COST_CENTRE_DESC", *text);
    }
    if (RunState.TrialCheck) SetText(row, "EMPCODE", CurrentEmpCode);
  };
  AddToLine(wwTableGLCOST, write);
}

void TDataGL1::PostBonusHeaderCPF(std::string_view department, std::string_view cost_centre,
                                  std::string_view gl_code, std::string_view run_label,
                                  sys::Currency amount) {
  const std::string& company = RunState.CompanyCode;
  // 1.
  const auto bonus_header = DebitHeaderGLCode(*this, "BO");
  if (!bonus_header) {
    LogError("Unable to locate GL header Line : BO  Category :" + CategoryKey + " Employee# " +
             CurrentEmpCode);
  }
  // Posting continues after the logged error, with an empty account on the bonus line.
  const std::string bonus_gl = bonus_header.value_or("");
  // 2-4.
  sys::Currency bonus_total;
  // Only the all-pay-runs choice separates bonus CPF; for another choice the total stays zero and
  // the whole amount goes to the ordinary account.
  if (RunState.PeriodItem == kAllPayRunsItem) {
    for (const char* run : {"B", "S"}) bonus_total += RunEmployerCPF(*this, run).value_or(sys::Currency());
  }
  // Run CPF of 200 and 155 makes 355; at 30 percent that is 106.50, cut to 106. An amount of 300
  // then leaves 194 for the ordinary account.
  const sys::Currency bonus_share = payroll::WholeDollars(bonus_total, AllocPercent, kHundred);
  const sys::Currency rest = amount - bonus_share;
  const std::string line = CurrentText(wwTableGLline, "LINE");
  // 5-7.
  if (run_label == "NEW") {
    // The three branches post the same two parts and differ only in the line writer; a zero part
    // creates no line.
    if (!rest.IsZero())
      WriteGLCostLine(std::string(cost_centre), std::string(gl_code), line,
                      CurrentText(wwTableGLline, "DESC"), rest);
    if (!bonus_share.IsZero())
      WriteGLCostLine(std::string(cost_centre), bonus_gl, "BO", "Employer'CPF for Bonus", bonus_share);
  } else if (company == "KY" || company == "KAF") {
    if (!rest.IsZero()) PostSettlementLine(cost_centre, department, gl_code, line, rest);
    if (!bonus_share.IsZero()) PostSettlementLine(cost_centre, department, bonus_gl, "BO", bonus_share);
  } else {
    if (!rest.IsZero()) PostAnalysisLine(cost_centre, gl_code, line, rest);
    if (!bonus_share.IsZero()) PostAnalysisLine(cost_centre, bonus_gl, "BO", bonus_share);
  }
}

void TDataGL1::PostBonusCPFLines(std::string_view cost_centre, std::string_view gl_code,
                                 sys::Currency amount) {
  // 1.
  if (RunState.PeriodItem != kBonusRunItem && RunState.PeriodItem != kAllPayRunsItem) {
    // For the other pay-run choices nothing is split: the whole amount goes to one line under the
    // key "BCPF".
    PostCPFDebitLine(cost_centre, gl_code, "", "BCPF", Char2Value, Char1Value, amount);
    return;
  }
  // 2-3.
  if (!wwQueryBonusTable.Active()) wwQueryBonusTable.Open();
  // Each GLCostIndexFor in the line writer gives back the index it found, so this one stays on the
  // dataset between the writes.
  if (RunState.GLID == "QI") wwTableGLCOST.SetIndexFields("DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT");
  // Needed before the loop, which turns the earnings of an item into CPF with EmployerCPFRate.
  LookupEmployerCPFRate();
  // 4. The CPF of the selected bonus and special runs: a run the selection leaves out is not in the
  // amount either.
  sys::Currency bonus_total, bonus_runs_cpf;
  for (const char* run : {"B", "S"}) {
    if (!RunSelected(*this, run)) continue;
    const auto run_cpf = RunEmployerCPF(*this, run);
    if (!run_cpf) continue;
    bonus_runs_cpf += *run_cpf;
    // Each run is cut to whole dollars by itself: two runs of 155 at 30 percent give 46 + 46 = 92,
    // not 93. The uncut sum is kept separately for the header layouts.
    bonus_total += ShareOf(*this, *run_cpf);
  }
  // Counts down as items are posted; the loop stops as soon as it reaches zero.
  sys::Currency left = bonus_total;
  // 5.
  const sys::Currency employer_cpf = SummaryAmount(*this, "CPFEMPER");
  const bool by_header = RunState.GLID == "BEK" || RunState.GLID == "VUNT";
  std::optional<std::string> bonusy_gl;
  std::string last_gl, last_code;
  for (wwQueryBonusTable.First(); !wwQueryBonusTable.Eof() && !left.IsZero(); wwQueryBonusTable.Next()) {
    // Rows of type "1" take no part in the bonus split.
    if (CurrentText(wwQueryBonusTable, "TYPE") == "1") continue;
    const std::string code = CurrentText(wwQueryBonusTable, "ALLW_DED_CODE");
    const std::string row_gl = CurrentText(wwQueryBonusTable, "GLCODE");
    sys::Currency earned;
    bool has_items = false;
    if (LocatePayItemRow(CurrentEmpCode, code)) {
      has_items = true;
      // Starts on the row just located and adds up the rows that follow, which works only while
      // the query keeps an employee's rows of one item together.
      for (db::Query& q = wwQueryHTRXAW;
           !q.Eof() && db::EqualsNoCase(CurrentText(q, "EMP_NO"), CurrentEmpCode) &&
           db::EqualsNoCase(CurrentText(q, "ALLW_DED_CODE"), code);
           q.Next()) {
        earned += q.FieldByName("AMOUNT").AsCurrency();
      }
    }
    if (has_items) {
      // Remembered apart from the other items because it is the first choice for whatever the loop
      // cannot place.
      if (code == "BONUSY") {
        bonusy_gl = row_gl;
      } else {
        last_gl = row_gl;
        last_code = code;
      }
    }
    // An item whose amounts cancel out gets no line, yet it has been remembered above and can
    // still receive the remainder.
    if (earned.IsZero()) continue;
    // These layouts do not split by item: the first item with earnings supplies the code and the
    // fallback account, both lines are posted, and the method returns.
    if (by_header) {
      std::string target = DebitHeaderGLCode(*this, "BC").value_or(row_gl);
      if (CategoryKey == "GRANT") target = std::string(gl_code);
      // The bonus runs' whole CPF against the employee's whole CPF: the share is in amount already.
      const sys::Currency bonus_part = employer_cpf.IsZero()
                                           ? sys::Currency()
                                           : payroll::WholeDollars(bonus_runs_cpf, amount, employer_cpf);
      // With bonus-run CPF of 200, an amount of 300 and an employee CPF of 1,000, the bonus line
      // gets 200 x 300 / 1,000 = 60 and the next line the other 240.
      PostCPFDebitLine(cost_centre, target, code, "BOCPF", Char2Value, Char1Value, bonus_part);
      PostCPFDebitLine(cost_centre, gl_code, "", "BOCPF", Char2Value, Char1Value, amount - bonus_part);
      return;
    }
    // Earnings of 1,020 at a rate of 17 give 173.40, rounded to 173.
    const sys::Currency cpf = sys::Currency::FromDouble(
        frame::RoundDec(earned.ToLongDouble() * EmployerCPFRate.ToLongDouble() / 100, 0));
    // An item cannot take more than is left: with 150 remaining, a computed 173 is posted as 150
    // and the loop ends.
    if (cpf > left) {
      PostCPFDebitLine(cost_centre, row_gl, code, "", "", "", left);
      left = sys::Currency();
      break;
    }
    PostCPFDebitLine(cost_centre, row_gl, code, "", "", "", cpf);
    left -= cpf;
  }
  // 6.
  if (left > sys::Currency()) {
    // Rounding or a low rate can leave part of the total unplaced, for instance 27 of 200 after an
    // item of 173. It goes to BONUSY if the employee had that item, otherwise to the last item
    // found, so the item lines add up to bonus_total.
    if (bonusy_gl) {
      PostCPFDebitLine(cost_centre, *bonusy_gl, "BONUSY", "", "", "", left);
    } else {
      PostCPFDebitLine(cost_centre, last_gl, last_code, "", "", "", left);
    }
  }
  // 7.
  PostCPFDebitLine(cost_centre, gl_code, "", "", "", "", amount - bonus_total);
}

void TDataGL1::SplitCPFByOvertime(std::string_view cost_centre, std::string_view gl_code,
                                  sys::Currency amount) {
  // 1.
  const sys::Currency overtime_pay = SummaryAmount(*this, "OTAMT");
  // Stays zero without overtime pay, and the CPFWAGE division is then not made. Overtime of 400 in
  // a CPF wage of 3,000 takes 400 x 510 / 3,000 = 68 of an amount of 510.
  sys::Currency overtime;
  if (!overtime_pay.IsZero())
    overtime = payroll::WholeDollars(overtime_pay, amount, SummaryAmount(*this, "CPFWAGE"));
  // 2.
  if (!(amount - overtime).IsZero())
    PostCPFDebitLine(cost_centre, gl_code, "", "", "", "", amount - overtime);
  // 3.
  if (overtime.IsZero()) return;
  const auto overtime_gl = DebitHeaderGLCode(*this, "OT");
  // A missing "OT" header is reported with category and amount, and the overtime is still posted,
  // with an empty account.
  if (!overtime_gl) LogError("CATEGORY " + CategoryKey + " AMOUNT " + payroll::ShortDecimalText(overtime));
  PostCPFDebitLine(cost_centre, overtime_gl.value_or(""), "", "", "", "", overtime);
}

void TDataGL1::PostRunCPFSplit(std::string_view /*run*/, std::string_view cost_centre,
                               std::string_view gl_code, std::string_view /*line*/, sys::Currency amount) {
  // 1.
  const std::string centre = Mapped(*this, cost_centre);
  // Has to be cleared for each employee share: DistributeRunCPF adds what it posts, and the last
  // line receives the amount less this total.
  BonusRunningTotal = sys::Currency();
  // 2.
  for (const RunSelection& selection : RunSelections()) {
    if (!RunSelected(*this, selection.Run)) continue;
    const auto run_cpf = RunEmployerCPF(*this, selection.Run);
    // A run whose share comes to less than a whole dollar is skipped and stays in the remaining
    // line.
    if (!run_cpf || ShareOf(*this, *run_cpf).IsZero()) continue;
    DistributeRunCPF(selection.Run, centre, *run_cpf, amount);
  }
  // 3.
  PostCPFDebitLine(centre, gl_code, "", "", "", "", amount - BonusRunningTotal);
}

void TDataGL1::DistributeRunCPF(std::string_view run, std::string_view cost_centre, sys::Currency run_cpf,
                                sys::Currency amount) {
  // 1. The run's part of the amount: its whole CPF against the employee's (amount holds the share).
  db::Query& rows = wwTableGLSETUP;
  // Closed before the parameter changes, so that opening it again reads the setup rows of this
  // run.
  rows.Close();
  rows.SetParam("TYPE", db::Value(run));
  rows.Open();
  const sys::Currency employer_cpf = SummaryAmount(*this, "CPFEMPER");
  // An amount of 300, run CPF of 400 and employee CPF of 1,000 give 120. Without employee CPF the
  // part is zero, which also avoids the division.
  const sys::Currency part =
      employer_cpf.IsZero() ? sys::Currency() : payroll::WholeDollars(amount, run_cpf, employer_cpf);
  // 2.
  const auto find_item = [&] {
    // Looks for the pay item of the setup row that rows stands on, so its answer changes as that
    // query moves.
    UseIndex(AdsTableHTRXAW, "EMPCODE;PERIOD;CYCLE;ALLW_DED_CODE");
    return AdsTableHTRXAW.FindKey({db::Value(CurrentEmpCode), db::Value(RunPeriod), db::Value(run),
                                   db::Value(CurrentText(rows, "ALLW_DED_CODE"))});
  };
  int64_t row_count = 0;
  sys::Currency earned;
  // A first pass is needed because an item's share depends on the earnings of all the items found;
  // it also counts the setup rows, found or not.
  for (rows.First(); !rows.Eof(); rows.Next()) {
    ++row_count;
    if (find_item()) earned += AdsTableHTRXAW.FieldByName("AMOUNT").AsCurrency();
  }
  // 3-5.
  int64_t found = 0;
  sys::Currency posted;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (!find_item()) continue;
    ++found;
    const sys::Currency item_amount = AdsTableHTRXAW.FieldByName("AMOUNT").AsCurrency();
    sys::Currency share =
        earned.IsZero() ? sys::Currency() : payroll::WholeDollars(item_amount, part, earned);
    // When every setup row has an item, the last one takes what truncation left: a part of 100
    // over three equal items gives 33, 33 and 34. If a row had no item this does not happen, and
    // the leftover stays in the caller's remaining line.
    if (found == row_count) share = part - posted;
    const std::string gl = CurrentText(rows, "GLCODE");
    // An unknown account is logged together with its share, but the line is posted all the same so
    // that the totals still agree.
    if (!SeekAccount(gl)) {
      LogError("Unable to locate " + gl);
      LogUnknownAccount(gl, share);
    }
    PostBonusCPFDebitLine(cost_centre, gl, run == "S" ? "CN" : "BX", share);
    posted += share;
    // posted restarts with each run, while this total runs on across the runs of one split.
    BonusRunningTotal += share;
  }
  rows.Close();
}

}  // namespace glengine
