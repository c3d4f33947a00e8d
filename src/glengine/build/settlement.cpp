// Net-pay settlement: the split over bank, cheque and cash, settlement lines and bank charges.
#include "glengine/build/settlement.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/dates.h"
#include "frame/strings.h"
#include "glengine/build/cost_centre_split.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/journal_balance.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "glengine/core/work_tables.h"
#include "platform/sys/date.h"

namespace glengine {

// Settles an employee's net pay: works out what each bank account gets, totals the pay by bank,
// cheque and cash, and writes the ledger lines. CalcActualNettWage finds the share of the current
// bank row from the EMP_BNK accounts, using BankAccountShares, and remembers it. SplitNetPay fills
// BankTotal, ChequeTotal and CashTotal. PostSettlementLine looks up the account, sets the key
// fields and ControlFlag that the writers read from TDataGL1, and then picks the writer.
// PostBankCharges stands apart and posts a debit and a credit of its own.
std::vector<sys::Currency> BankAccountShares(sys::Currency nett, const std::vector<BankAccount>& accounts) {
  std::vector<sys::Currency> shares(accounts.size());
  if (accounts.empty()) return shares;
  // A sole account takes the whole net pay; its fixed amount and percentage are not looked at.
  if (accounts.size() == 1) {
    shares[0] = RoundToCents(nett);
    return shares;
  }
  sys::Currency fixed_total;
  for (const auto& a : accounts) fixed_total += a.Amount;
  if (!fixed_total.IsZero()) {
    // The original gave the rest to every account without a fixed amount, paying it more than once.
    size_t rest_to = accounts.size();
    // The index is overwritten on each match, so the last account without a fixed amount takes the
    // rest. With net pay 3000 and fixed amounts 500, 0 and 0 the shares are 500, 0 and 2500.
    for (size_t i = 0; i < accounts.size(); ++i) {
      if (accounts[i].Amount.IsZero()) {
        rest_to = i;
      } else {
        shares[i] = accounts[i].Amount;
      }
    }
    // When all accounts have a fixed amount nobody takes the rest, and the shares need not add up
    // to the net pay. Fixed amounts above the net pay make the rest negative: 1000 less 1200 gives
    // -200.
    if (rest_to < accounts.size()) shares[rest_to] = nett - fixed_total;
    return shares;
  }
  // Percentages count only when the fixed amounts add up to zero.
  std::vector<sys::Currency> percents;
  for (const auto& a : accounts) percents.push_back(a.Percent);
  return SplitShares(nett, percents);
}

namespace {

// A closed query or a missing column reads as zero, so callers need no check of their own.
sys::Currency SummaryMoney(const TDataGL1& d, std::string_view column) {
  if (!d.wwQueryHTRX.Active() || !d.wwQueryHTRX.HasField(column)) return {};
  return d.wwQueryHTRX.FieldByName(column).AsCurrency();
}

// Strips spaces only, not tabs; a text of nothing but spaces becomes empty.
std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

// Adds up the three totals from two sources: the employee's bank rows, then the cash and cheque
// columns of the summary. Bank rows of 1500 for an ordinary bank and 500 on HOLD, with a CHEQAMT
// of 300, give BankTotal 1500 and ChequeTotal 800.
void TDataGL1::SplitNetPay() {
  BankTotal = ChequeTotal = CashTotal = sys::Currency();
  const std::string& company = RunState.CompanyCode;
  // For these companies the whole net wage goes to the bank total, and neither bank rows nor cash
  // and cheque columns are read.
  if (company == "SAPO" || company == "TOLMAR") {
    BankTotal = SummaryMoney(*this, "NETT_WAGE");
    return;
  }
  // The pay header says how the period was paid: money it paid to the bank stays on the bank line. An
  // employee's bank record of today that says cash or cheque, or that is gone, holds the journal.
  const sys::Currency paid_to_bank = SummaryMoney(*this, "BANKAMT");
  bool bank_record = false;
  if (TableEmpTrxHdr.Active()) {
    UseIndex(TableEmpTrxHdr, "EMPCODE");
    if (TableEmpTrxHdr.FindKey({db::Value(CurrentEmpCode)})) {
      bank_record = true;
      for (; !TableEmpTrxHdr.Eof(); TableEmpTrxHdr.Next()) {
        // The seek finds the employee's first row under the EMPCODE index; the walk must end at
        // the next employee or it would add other people's pay.
        if (CurrentText(TableEmpTrxHdr, "EMPCODE") != CurrentEmpCode) break;
        const std::string bank = CurrentText(TableEmpTrxHdr, "BANK_ID");
        const sys::Currency share = TableEmpTrxHdr.FieldByName("ActualNettWage").AsCurrency();
        if ((bank == "CASH" || bank == "CHEQ") && !share.IsZero()) {
          LogProblem("Employee# " + CurrentEmpCode + " net pay " + ShownAmount(share) +
                     " was paid to the bank, but the employee's bank record says " + bank +
                     ": posted as paid, to the bank");
          // HOLD and RESIGN shares count as cheque money, on top of any CHEQAMT added below.
          BankTotal += share;
        } else if (bank == "HOLD" || bank == "RESIGN") {
          ChequeTotal += share;
        } else {
          BankTotal += share;
        }
      }
    }
  }
  // BankTotal is fed by the bank rows alone, so money in BANKAMT without such a row reaches no
  // total; this entry is its only trace.
  if (TableEmpTrxHdr.Active() && !bank_record && !paid_to_bank.IsZero()) {
    LogProblem("Employee# " + CurrentEmpCode + " net pay " + ShownAmount(paid_to_bank) +
               " was paid to the bank, but the employee has no bank record (EMP_BNK): not posted");
  }
  const sys::Currency cash = SummaryMoney(*this, "CASHAMT");
  const sys::Currency cheque = SummaryMoney(*this, "CHEQAMT");
  // Only positive sums are added; a negative cash or cheque column is left out.
  if (cash > sys::Currency()) CashTotal += cash;
  if (cheque > sys::Currency()) ChequeTotal += cheque;
}

// Any mode other than BANK is answered for cash and cheque together. The test is for a sum other
// than zero, so a negative one also counts as paid, unlike in SplitNetPay.
bool TDataGL1::IsPaidBy(std::string_view mode) {
  if (mode == "BANK") return !SummaryMoney(*this, "BANKAMT").IsZero();
  return !SummaryMoney(*this, "CASHAMT").IsZero() || !SummaryMoney(*this, "CHEQAMT").IsZero();
}

sys::Currency TDataGL1::CalcActualNettWage() {
  db::Dataset& row = TableEmpTrxHdr;
  const std::string emp_code = CurrentText(row, "EMPCODE");
  const std::string account_no = CurrentText(row, "BANK_AC_NO");
  const sys::Currency nett = row.FieldByName("NETT_WAGE").AsCurrency();
  // The cursor lands on a bank row again at every walk of the employee's rows: the share is worked out
  // once per row and opening of the query while EMP_BNK is unchanged, so its check logs once per row.
  const uint64_t opens = TableEmpTrxHdr.OpenCount();
  const db::Connection::TableState state = StateOfTable(TableEmpBnk, bank_table_);
  // A reopened query or a changed EMP_BNK discards all remembered shares at once, since each of
  // them may rest on old accounts.
  if (nett_wages_.Opens != opens || !(nett_wages_.State == state))
    nett_wages_ = NettWagesWorkedOut{opens, state, {}};
  // The raw bytes of the net wage are part of the key, so the same account with another wage is
  // worked out separately.
  const int64_t raw = nett.Raw();
  KeyOf({emp_code, account_no, std::string_view(reinterpret_cast<const char*>(&raw), sizeof raw)});
  if (auto it = nett_wages_.Values.find(seek_key_); it != nett_wages_.Values.end()) return it->second;
  // Copied before the work below, so that the share is stored under this row's key even if
  // seek_key_ is reused meanwhile.
  std::string key = seek_key_;
  const sys::Currency share = WorkOutActualNettWage(emp_code, account_no, nett);
  nett_wages_.Values.emplace(std::move(key), share);
  return share;
}

// Returns the employee's accounts in index order, an empty list if there are none. That order
// matters: it decides which account counts as the last one without a fixed amount in
// BankAccountShares. Without a range, the whole table is read once and kept until its state
// changes, so later employees cost a search in memory.
std::vector<BankAccount> TDataGL1::BankAccountsOf(const std::string& emp_code) {
  UseIndex(TableEmpBnk, "EMP_CODE;BANK_ID;BANK_AC_NO");
  const auto account = [](const db::Dataset& row) {
    return BankAccount{CurrentText(row, "BANK_AC_NO"), row.FieldByName("AMOUNT").AsCurrency(),
                       row.FieldByName("PERCENT").AsCurrency()};
  };
  std::vector<BankAccount> accounts;
  // A range on the table hides rows from a walk of it: the employee's rows are sought under it.
  if (TableEmpBnk.HasRange()) {
    if (!TableEmpBnk.FindKey({db::Value(emp_code)})) return accounts;
    for (; !TableEmpBnk.Eof() && CurrentText(TableEmpBnk, "EMP_CODE") == emp_code; TableEmpBnk.Next())
      accounts.push_back(account(TableEmpBnk));
    return accounts;
  }
  const db::Connection::TableState state = StateOfTable(TableEmpBnk, bank_table_);
  if (!bank_rows_.Known || bank_rows_.State != state) {
    // One statement in the order of the table's index, then rowid, as its walk goes.
    db::Query rows(Connection());
    rows.SetSql(
        "SELECT EMP_CODE, BANK_AC_NO, AMOUNT, PERCENT FROM EMP_BNK ORDER BY EMP_CODE, BANK_ID, BANK_AC_NO, "
        "rowid");
    rows.Open();
    bank_rows_ = {true, state, {}};
    for (; !rows.Eof(); rows.Next())
      bank_rows_.Rows.emplace_back(CurrentText(rows, "EMP_CODE"), account(rows));
  }
  // The index orders the codes as bytes, as strings compare.
  const auto& rows = bank_rows_.Rows;
  // Finds the first row not below the code and then takes rows while the code is equal. Among A1,
  // A2, A2 and B1 a search for A2 yields two accounts. This works only while the statement above
  // sorts by EMP_CODE first.
  auto it = std::lower_bound(rows.begin(), rows.end(), emp_code,
                             [](const auto& row, const std::string& code) { return row.first < code; });
  for (; it != rows.end() && it->first == emp_code; ++it) accounts.push_back(it->second);
  return accounts;
}

sys::Currency TDataGL1::WorkOutActualNettWage(const std::string& emp_code, const std::string& account_no,
                                              sys::Currency nett) {
  const std::vector<BankAccount> accounts = BankAccountsOf(emp_code);
  // A sole account is not checked, as its fixed amount plays no part in its share.
  if (accounts.size() > 1) {
    sys::Currency fixed_total;
    for (const auto& a : accounts) fixed_total += a.Amount;
    if (fixed_total > nett && nett > sys::Currency()) {
      LogError("Employee #" + emp_code + " Fixed Amount cannot greater than nettwage !");
    }
  }
  const auto shares = BankAccountShares(nett, accounts);
  for (size_t i = 0; i < accounts.size(); ++i) {
    // Accounts and shares run in step, so the index of the matching account number picks the
    // share. With one account the number need not match. If two accounts have the same number, the
    // first one's share is returned.
    if (accounts.size() == 1 || accounts[i].AccountNo == account_no) return shares[i];
  }
  // Reached when the employee has no accounts, or when the bank row names an account not among
  // several.
  return {};
}

namespace {

// "MMM YY" of the run month, with English month names whatever the locale.
std::string MonthYear(const TDataGL1& d) {
  const int month = d.DataModule.CallerParams.Month;
  const int year = d.DataModule.CallerParams.Year;
  // The year is cut to two digits and padded, so 2005 becomes "05" and not "5". A month outside 1
  // to 12 is shown as January.
  std::string yy = std::to_string(year % 100);
  if (yy.size() < 2) yy = "0" + yy;
  return frame::MonthNameEx(month < 1 || month > 12 ? 1 : month, true) + " " + yy;
}

// What PostSettlementLine hands to the writers. CostCentre may be cleared or mapped on the way,
// while DescriptionCode keeps a code for finding the cost centre's text.
struct SettlementArgs {
  std::string CostCentre;
  std::string Department;
  std::string GLCode;
  std::string Line;
  std::string DescriptionCode;  // the cost centre as passed in
  std::string AccountType;
};

// Adds an amount to a line of wwTableGLCOST. The GL line, the employee and the key fields are
// taken from the current state of TDataGL1, so the cursors must already stand on the right rows. A
// description that is not empty replaces the text otherwise built from the GL line.
void WriteJournalLine(TDataGL1& d, const SettlementArgs& a, const std::string& description,
                      sys::Currency amount) {
  const std::string& company = d.RunState.CompanyCode;
  // 1-2.
  std::string department = a.Department;
  bool force_new = false;
  if (company == "KY") {
    // Here the department is dropped from the key, so amounts of several departments can meet on
    // one line; the two giro lines are instead written as new lines each time.
    department.clear();
    force_new = a.Line == "MGIRO" || a.Line == "EGIRO";
  }
  // A trial check stores the employee's code on the line, so each amount needs a line of its own
  // rather than a shared one.
  if (d.RunState.TrialCheck) d.ControlFlag = "Y";
  // 3.
  const std::string mmm_yy = MonthYear(d);
  const std::string line_desc = TDataGL1::CurrentText(d.wwTableGLline, "DESC");
  const std::string line_header = TDataGL1::CurrentText(d.wwTableGLline, "HEADER");
  const std::string line_itemtext = TDataGL1::CurrentText(d.wwTableGLline, "ITEMTEXT");
  const auto cst_desc = d.CodeText("CST", a.DescriptionCode, "DESC");
  UseIndex(d.wwTableGLCOST, kGLCostLineIndex);
  LineWrite write;
  // The values must stand in the order of the fields of kGLCostLineIndex.
  write.Key = {db::Value(d.CurrentSide), db::Value(a.CostCentre), db::Value(a.GLCode),
               db::Value(d.Char1Value),  db::Value(d.Char2Value), db::Value(a.Line),
               db::Value(department)};
  write.ForceNew = d.ControlFlag == "Y" || force_new;
  write.Amount = amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    // These texts are set when the line is created; later amounts added to it leave them alone.
    if (!new_line) return;
    if (cst_desc && !a.CostCentre.empty()) {
      row.SetField("CST_DESC", db::Value(*cst_desc));
      if (company == "KAF") {
        row.SetField("CHAR2", db::Value(*cst_desc));
        row.SetField("EMPCODE", db::Value(TDataGL1::CurrentText(d.wwQueryHTRX, "EMPCODE")));
      }
    }
    if (a.CostCentre.empty()) row.SetField("DEPARTMENT", db::Value(""));
    if (row.HasField("ITEMTEXT")) row.SetField("ITEMTEXT", db::Value(line_desc));
    row.SetField("HEADER", db::Value(line_header));
  };
  // Ignores whether the line is new, so an amount added to an existing line writes its
  // descriptions again.
  write.AfterAmount = [&](db::Dataset& row, bool) {
    // 4.
    const std::string base = line_header.empty() ? line_desc : line_header;
    std::string gl_desc = mmm_yy + " " + base;
    // The cost centre text is read back from the row, so Fill must have set it before. For
    // accounts of a type other than B, a header of "Salary" and a text of "Sales" in March 2005
    // give "Mar 05 Salary - Sales".
    if (a.AccountType != "B") gl_desc += " - " + TDataGL1::CurrentText(row, "CST_DESC");
    if (!description.empty()) {
      gl_desc = description;
    } else if (a.Line == "MGIRO") {
      gl_desc = mmm_yy + " Giro _ Mid mth";
    } else if (a.Line == "EGIRO") {
      gl_desc = mmm_yy + " Giro _ End mth";
    }
    row.SetField("GLDESC", db::Value(gl_desc));
    // 5.
    row.SetField("DESCR", db::Value(line_itemtext.empty() ? mmm_yy + " Salary" : line_itemtext + mmm_yy));
    // 6.
    if (d.RunState.TrialCheck) {
      row.SetField("EMPCODE", db::Value(TDataGL1::CurrentText(d.wwQueryHTRX, "EMPCODE")));
    }
  };
  AddToLine(d.wwTableGLCOST, write);
}

// Adds the amount to a second table, by cost centre and employee category. The cost centre comes
// from the current row of wwTableCostTable, not from the mapped or cleared one in the arguments.
// If the table is closed, nothing is written.
void WriteSummaryLine(TDataGL1& d, const SettlementArgs& a, sys::Currency amount) {
  db::Query& cost2 = d.wwTaBleGLcost2;
  if (!cost2.Active()) return;
  const std::string cost_centre = TDataGL1::CurrentText(d.wwTableCostTable, "cost_centre");
  const std::string category = TDataGL1::CurrentText(d.wwQueryHTRX, "CATEGORY_CODE");
  const std::string line_desc = TDataGL1::CurrentText(d.wwTableGLline, "DESC");
  const auto cst_desc = d.CodeText("CST", cost_centre, "DESC");
  LineWrite write;
  write.Key = {db::Value(d.CurrentSide), db::Value(cost_centre), db::Value(category), db::Value(a.GLCode),
               db::Value(a.Line)};
  write.Amount = amount;
  write.Fill = [&](db::Dataset& row, bool new_line) {
    if (!new_line) return;
    row.SetField("GLDESC", db::Value(line_desc));
    if (cst_desc) row.SetField("CST_DESC", db::Value(*cst_desc));
  };
  AddToLine(cost2, write);
}

// Writes a journal line for each of the employee's cheques in this period and cycle. The amounts
// are those of the cheque rows, not the settlement amount, and without cheque rows no line is
// written.
void WriteChequeLines(TDataGL1& d, const SettlementArgs& a, const std::string& mmm_yy) {
  db::Query& cheques = d.adsqryTblCHEQTRX;
  // Opened on first need with the run period as its parameter and then left open for later
  // employees.
  if (!cheques.Active()) {
    cheques.SetParam("PERIOD", db::Value(d.RunPeriod));
    cheques.Open();
  }
  UseIndex(cheques, "EMPCODE;PERIOD;CYCLE");
  const std::string cycle = TDataGL1::CurrentText(d.wwQueryHTRX, "CYCLE");
  // The termination date is read only after a successful seek, since it belongs to whichever
  // employee the cursor is on.
  const bool resigned =
      d.SeekEmployee(d.CurrentEmpCode) && d.wwTableEmp.FieldByName("TERMINATION_DATE").AsDate().has_value();
  const std::string name = TDataGL1::CurrentText(d.wwTableEmp, "EMP_NAME");
  struct Cheque {
    std::string No, Remarks;
    sys::Currency Amount;
  };
  // All cheques are collected before the first line is written, so the walk does not depend on
  // what the writing does to cursors.
  std::vector<Cheque> rows;
  if (cheques.FindKey({db::Value(d.CurrentEmpCode), db::Value(d.RunPeriod), db::Value(cycle)})) {
    for (; !cheques.Eof(); cheques.Next()) {
      if (TDataGL1::CurrentText(cheques, "EMPCODE") != d.CurrentEmpCode ||
          TDataGL1::CurrentText(cheques, "PERIOD") != d.RunPeriod ||
          TDataGL1::CurrentText(cheques, "CYCLE") != cycle) {
        break;
      }
      rows.push_back({TDataGL1::CurrentText(cheques, "CHEQNO"), TDataGL1::CurrentText(cheques, "REMARKS"),
                      cheques.FieldByName("AMOUNT").AsCurrency()});
    }
  }
  for (const auto& c : rows) {
    std::string description;
    // The order of the tests sets the priority: a TT payment comes before resignation, and
    // resignation before remarks. Cheque 00123 with the remark "Bonus" in March 2005 gives "Mar 05
    // Bonus_00123" for an employee who has not resigned.
    if (c.No == "TT") {
      description = mmm_yy + " TT paid out in " + name;
    } else if (resigned) {
      description = mmm_yy + " Resignee_Paid out - UOB " + c.No;
    } else if (!c.Remarks.empty()) {
      description = mmm_yy + " " + c.Remarks + "_" + c.No;
    } else {
      description = mmm_yy + " Paid out - UOB " + c.No;
    }
    WriteJournalLine(d, a, description, c.Amount);
  }
}

}  // namespace

// Prepares one settlement amount and sends it to the writers. The account must be sought before
// its control flag and type are read, and the cost centre must be settled before the writers build
// their keys from it.
void TDataGL1::PostSettlementLine(std::string_view cost_centre, std::string_view department,
                                  std::string_view gl_code, std::string_view line, sys::Currency amount) {
  const std::string& company = RunState.CompanyCode;
  // 1.
  if (company == "KY" && (line == "BANK" || line == "CHEQ" || line == "CASH")) return;
  // 2.
  if (sys::Date::IsValidYmd(DataModule.CallerParams.Year, DataModule.CallerParams.Month, 1)) {
    PeriodStartDate = sys::Date::FromYmd(DataModule.CallerParams.Year, DataModule.CallerParams.Month, 1);
  }
  UseIndex(wwTableGLCOST, kGLCostLineIndex);
  // A zero amount writes nothing, but the period start date and the table index have been set by
  // then.
  if (amount.IsZero()) return;
  SettlementArgs a{std::string(cost_centre), std::string(department),  std::string(gl_code),
                   std::string(line),        std::string(cost_centre), {}};
  // 3.
  if (company == "KY") a.DescriptionCode = SettlementCostCentre;
  // 4.
  if (!SeekAccount(gl_code)) LogError("Unable to locate GLcode :" + std::string(gl_code));
  // Both values are part of the journal line's key; leftovers from an earlier posting would put
  // this amount on another line.
  Char1Value.clear();
  Char2Value.clear();
  ControlFlag = AccountText("CONTROL");
  a.AccountType = AccountText("GLTYPE");
  // 5-6.
  if (a.AccountType == "P" && CurrentSide == "D" && a.CostCentre.empty()) {
    LogError(" Invalid blank Cost Centre Employee# " + CurrentEmpCode + " GLline : " + a.Line + " GLcode " +
             a.GLCode + " Field " + CurrentPayItem);
  }
  // A type B account has no cost centre in its key, so amounts of different cost centres can meet
  // on one line. A type P account takes the COSTCTR text set up for its cost centre, and keeps the
  // code passed in when that text is missing or empty.
  if (a.AccountType == "B") {
    a.CostCentre.clear();
  } else if (a.AccountType == "P") {
    const auto text = CtrSetupText(a.CostCentre, "COSTCTR");
    if (text && !text->empty()) a.CostCentre = *text;
  }
  // 7.
  if (CurrentPayItem == "CPFEMPEE") amount = amount.Abs();
  // 8.
  if (company == "KAF") {
    // Every journal line is forced to be new here. EGIRO goes to the journal alone, BANK, CASH and
    // CHEQ to the summary alone, and other lines to both.
    ControlFlag = "Y";
    if (a.Line != "EGIRO") WriteSummaryLine(*this, a, amount);
    if (a.Line == "BANK" || a.Line == "CASH" || a.Line == "CHEQ") return;
    WriteJournalLine(*this, a, {}, amount);
    return;
  }
  // 9.
  if (CurrentText(wwTableGLline, "LINE") == "CHEQ") {
    WriteChequeLines(*this, a, MonthYear(*this));
  } else {
    WriteJournalLine(*this, a, {}, amount);
  }
}

// Posts BankChargeAmount once as a debit and once as a credit for an employee with a positive
// BANKAMT. The header rows are found by company and department joined with a dash, so "01 " and
// "HR" look up "01-HR".
void TDataGL1::PostBankCharges() {
  const std::string category = Trim(CurrentText(wwQueryHTRX, "COMPANY_CODE")) + "-" +
                               Trim(CurrentText(wwQueryHTRX, "DEPARTMENT_CODE"));
  if (!(SummaryMoney(*this, "BANKAMT") > sys::Currency())) return;
  const auto post_side = [&](const char* side, const std::string& cost_centre, const std::string& missing) {
    UseIndex(wwTableGLheader, kGLHeaderLookupIndex);
    if (!wwTableGLheader.FindKey({db::Value(side), db::Value(category), db::Value("BTRX")})) {
      LogError(missing + category);
      // Leaves only this side; the other one is still tried by its own call.
      return;
    }
    const std::string gl_code = Trim(CurrentText(wwTableGLheader, "GLCODE"));
    UseIndex(wwTableGLline1, kGLLineIndex);
    // The line serves for its text alone, so a missing one gives an empty description and the
    // charge is still posted.
    const std::string description = wwTableGLline1.FindKey({db::Value(side), db::Value("BTRX")})
                                        ? CurrentText(wwTableGLline1, "DESC")
                                        : std::string();
    // The six leading values of the line index; the index in use is given back afterwards.
    const std::string previous = wwTableGLCOST.IndexFields();
    UseIndex(wwTableGLCOST, kGLCostLineIndex);
    LineWrite write;
    write.Key = {db::Value(side), db::Value(cost_centre), db::Value(gl_code),
                 db::Value(""),   db::Value(""),          db::Value("1000")};
    write.Amount = BankChargeAmount;
    write.Fill = [&](db::Dataset& row, bool new_line) {
      if (new_line) row.SetField("GLDESC", db::Value(description));
    };
    AddToLine(wwTableGLCOST, write);
    // An empty name means no index was in use before, so there is none to give back.
    if (!previous.empty()) wwTableGLCOST.SetIndexFields(previous);
  };
  // The debit carries the company and department as its cost centre. The credit below has none, so
  // credits of different departments with the same GL code can share one line.
  post_side("D", category, "ERROR 1002. Unable to locate GL Line : BTRX DR/CR : DR Field Bank Charges DEPT ");
  post_side("C", "", "ERROR 1004. Unable to locate GL Line : BTRX  D/CR : CR Field : Bank Charges DEPT ");
}

}  // namespace glengine
