// TFormReadFile: the window and the payroll and CPF recalculation.
#include "utilities/form_read_file.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <stdexcept>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "frame/numbers.h"
#include "frame/progress.h"
#include "frame/run_lock_wait.h"
#include "payroll/cpf_amounts.h"
#include "payroll/cpf_rates.h"
#include "platform/db/connection.h"
#include "platform/ui/files.h"
#include "platform/ui/messages.h"
#include "platform/ui/windows.h"
#include "utilities/import_rules.h"

namespace utilities {

namespace {

using sys::Currency;

// Rebuilds payroll totals from pay items in two passes. RecalculateHeaders takes the pay headers
// of the period range, sums the items of each in ReadPayItems and stores the results through
// RewriteHeader; AdjustActualAWPaid then works out what additional wage the stored contributions
// imply. The methods pass little by argument: they read the current rows of P_HTRX_, EMPLOYEE_ and
// YTDEMPL_, so a cursor must not be moved between them, and lookups count on the index orders
// OpenWorkTables sets. run_ records progress, so that a stopped run can be reported.
int NumberAt(const std::string& text, size_t start, size_t count) {
  int value = 0;
  if (start >= text.size()) return 0;
  const char* first = text.data() + start;
  const char* last = text.data() + std::min(text.size(), start + count);
  std::from_chars(first, last, value);
  return value;
}

// The ordinary-wage ceiling changed in September 2011; the rate year is pinned from then on.
constexpr const char* kCeilingChange = "201109";
// Periods from September to December 2011 already read the 2012 rows, and a 2014 period reads them
// still; rate rows of later years are not used until this changes.
constexpr int kRateYearFromChange = 2012;
const Currency kLaterCeiling = Currency::FromUnits(5000);
const Currency kEarlierCeiling = Currency::FromUnits(4500);
const Currency kLeastAdjustedWage = Currency::FromUnits(1500);
// The implied wage is rounded to a whole unit, so a difference of up to one is taken as rounding.
const Currency kTolerance = Currency::FromUnits(1);
// Periods after this one take the additional-wage rate columns; earlier ones the single rate column.
constexpr const char* kLastSingleRatePeriod = "200706";

// Maps FUND_LEVY of the employee to CPF_CAT of the rate table. PR is not listed: its category
// depends on years and comes from kPrBands.
struct CpfCategoryRow {
  const char* FundLevy;
  const char* Category;
};
constexpr CpfCategoryRow kCpfCategories[] = {
    {"CLASS1", "S"}, {"COW", "COW"}, {"CSM", "CSM"}, {"NPE", "NPE"}, {"PEN", "PEN"},
};
// Permanent residents by years since approval: the first band whose bound the years do not pass.
struct PrBandRow {
  int64_t UpToYears;  // 0: no bound
  const char* Category;
};
// Order matters, with the unbounded row last: 2 years exactly gives PR2, anything above gives PR3.
constexpr PrBandRow kPrBands[] = {{1, "PR1"}, {2, "PR2"}, {0, "PR3"}};

// A header's net pay over its payment modes.
struct PaymentSplit {
  Currency Bank, Cash, Cheque;
};

// The recalculated net pay keeps the header's payment modes: cash and cheque amounts stay what the payroll
// paid out that way, and the change goes to the mode that carries the pay: the bank when the header pays
// into one (or pays nothing yet, as a header loaded from history), else the cheque, else the cash. Setting
// the bank amount to the whole net pay would count a cash or cheque payee's pay twice in the journal.
PaymentSplit SplitNettWage(Currency nett, PaymentSplit stored) {
  PaymentSplit split = stored;
  if (!stored.Bank.IsZero() || (stored.Cash.IsZero() && stored.Cheque.IsZero())) {
    // With a net pay of 3000, cash of 500 and a stored bank amount of 2000, the bank becomes 2500
    // and the three modes add up to the net pay again.
    split.Bank = nett - stored.Cash - stored.Cheque;
  } else if (!stored.Cheque.IsZero()) {
    split.Cheque = nett - stored.Cash;
  } else {
    split.Cash = nett;
  }
  return split;
}

std::string RangeText(const std::string& from_period, const std::string& to_period) {
  if (from_period.empty() || to_period.empty()) return "all periods";
  if (from_period == to_period) return "period " + from_period;
  return "periods " + from_period + " to " + to_period;
}

// Where the main pass stopped and what it left unchanged.
std::string StopAccount(const RecalculationResult& run) {
  const PayHeaderKey& at = *run.StoppedAt;
  // With 10 headers and 3 recalculated, the run stopped at the fourth and 6 are left after it.
  const int after = run.Headers - run.Recalculated - 1;
  return "Recalculation stopped at pay header " + std::to_string(run.Recalculated + 1) + " of " +
         std::to_string(run.Headers) + ": period " + at.Period + ", pay run " + at.Cycle + ", employee " +
         at.Empcode + ".\nRecalculated " + Counted(run.Recalculated, "pay header") + "; " +
         (after > 0 ? "this header and the " + std::to_string(after) + " after it keep their"
                    : std::string("this header keeps its")) +
         " old totals.";
}

// Wraps the button handlers: an exception must not travel through Qt's event loop, so it ends here
// as a message.
void RunShowingErrors(const std::function<void()>& handler) {
  // A handler stopped by a failure leaves no progress window over the form.
  frame::ProgressScope progress;
  try {
    handler();
  } catch (const std::exception& e) {
    progress.Close();
    ui::Messages().Error(kReadFileCaption, e.what());
  }
}

}  // namespace

// Ordinary and Additional split the items by fund; the other fields split the same items again by
// code and sign, so the two groups must not be added up. DollarDeductions is a part of Deductions.
struct TFormReadFile::HeaderWages {
  Currency Ordinary, Additional, Allowances, Deductions, DollarDeductions, AtDollar;
};

TFormReadFile::TFormReadFile(db::Connection& connection, QWidget* parent)
    : QDialog(parent),
      connection_(connection),
      P_HTRX_(connection_, "P_HTRX"),
      P_DTRXAW_(connection_, "P_DTRXAW"),
      ALLOWNCE_(connection_, "ALLOWNCE"),
      YTDEMPL_(connection_, "YTDEMPL"),
      EMPLOYEE_(connection_, "EMPLOYEE"),
      CYCLE_(connection_, "CYCLE"),
      CpfRates_(connection_) {
  setObjectName("FormReadFile");
  setWindowTitle(kReadFileCaption);
  resize(560, 380);
  auto* layout = new QGridLayout(this);
  Edit1 = new QLineEdit(this);
  BrowseButton = new QPushButton("...", this);
  Edit2 = new QLineEdit("2012", this);
  CheckBox1 = new QCheckBox("Clear Transaction?", this);
  RichEdit1 = new QPlainTextEdit(this);
  RichEdit1->setReadOnly(true);
  Button1 = new QPushButton("Process", this);
  Button2 = new QPushButton("Button2", this);
  Button3 = new QPushButton("GL", this);
  Edit3 = new QLineEdit("8", this);
  // These three stay out of the layout but are wired below, and Edit3 holds the worksheet number
  // Button2Click reads.
  for (QWidget* hidden : std::initializer_list<QWidget*>{Button2, Button3, Edit3}) hidden->setVisible(false);
  layout->addWidget(new QLabel("File", this), 0, 0);
  layout->addWidget(Edit1, 0, 1);
  layout->addWidget(BrowseButton, 0, 2);
  layout->addWidget(new QLabel("Year", this), 1, 0);
  layout->addWidget(Edit2, 1, 1);
  layout->addWidget(CheckBox1, 2, 1);
  layout->addWidget(Button1, 2, 2);
  layout->addWidget(RichEdit1, 3, 0, 1, 3);

  connect(BrowseButton, &QPushButton::clicked, this, [this] {
    RunShowingErrors([this] {
      if (auto file = ui::Files().OpenFileName("Open", Edit1->text().toStdString(),
                                               "Excel workbooks (*.xls *.xlsx);;All files (*)"))
        Edit1->setText(QString::fromStdString(*file));
    });
  });
  connect(Button1, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { Button3Click(); }); });
}

TFormReadFile::~TFormReadFile() = default;

TFormReadFile::PayrollHold::PayrollHold(TFormReadFile& form) : form_(form) {
  // A hold taken while another is active keeps lock_ empty, so its end does not clear the outer
  // one's flag.
  if (form_.holding_payroll_) return;
  lock_ = std::make_unique<db::RunLock>(form_.connection_, db::RunLock::Mode::kExclusive);
  if (!frame::WaitForRunLock(*lock_, kWaitingForGLRun)) throw std::runtime_error(kGLRunReading);
  form_.holding_payroll_ = true;
}

TFormReadFile::PayrollHold::~PayrollHold() {
  if (lock_ && lock_->Locked()) form_.holding_payroll_ = false;
}

int TFormReadFile::ShowModal() {
  ui::DialogWindow window(*this, nullptr);
  return ui::Windows().ShowModal(window);
}

bool TFormReadFile::HasLog() const { return !RichEdit1->toPlainText().isEmpty(); }

void TFormReadFile::Log(const std::string& line) {
  RichEdit1->appendPlainText(QString::fromStdString(line));
  ++logged_;
}

std::string TFormReadFile::FileName() const {
  std::string name = Edit1->text().toStdString();
  std::erase(name, '"');
  return name;
}

void TFormReadFile::OpenWorkTables() {
  for (db::Table* t : {&P_DTRXAW_, &EMPLOYEE_, &P_HTRX_, &YTDEMPL_}) {
    t->Close();
    t->Open();
  }
  // Later code leans on these orders: period first for the range in SetPeriodRange, employee first
  // for the item range in ReadPayItems, and full keys for FindKey.
  P_HTRX_.SetIndexFields("PERIOD;CYCLE;EMPCODE");
  P_DTRXAW_.SetIndexFields("EMPCODE;PERIOD;CYCLE;ALLW_DED_CODE");
  YTDEMPL_.SetIndexFields("EMPCODE;PERIOD;CYCLE");
  EMPLOYEE_.SetIndexFields("EMP_NO");
  ALLOWNCE_.Close();
  ALLOWNCE_.SetIndexFields("ALLOW_CODE;YEAR");
  ALLOWNCE_.Open();
}

void TFormReadFile::SetPeriodRange() {
  if (from_period_.empty() || to_period_.empty()) {
    P_HTRX_.CancelRange();
  } else {
    // Only the leading field of the index is given, so all pay runs and employees of both end
    // periods are included.
    P_HTRX_.SetRange({from_period_}, {to_period_});
  }
}

int TFormReadFile::SelectHeaders(const std::string& from_period, const std::string& to_period) {
  from_period_ = from_period;
  to_period_ = to_period;
  OpenWorkTables();
  SetPeriodRange();
  return static_cast<int>(P_HTRX_.RecordCount());
}

RecalculationResult TFormReadFile::RecalculatePayroll(const std::string& company_code,
                                                      const std::string& from_period,
                                                      const std::string& to_period) {
  (void)company_code;
  // A member and not a local, because RecalculatePayrollAsked reads it when an exception has left
  // it without a return value.
  run_ = RecalculationResult{};
  // A GL build never reads headers half recalculated.
  const PayrollHold payroll(*this);
  const int logged_before = logged_;
  run_.Headers = SelectHeaders(from_period, to_period);
  RecalculateHeaders();
  // Runs after an Esc as well, but not after an exception. It reads the wages and contributions
  // the first pass wrote to YTDEMPL_.
  run_.AdjustedWageRows = AdjustActualAWPaid();
  run_.Problems = logged_ - logged_before;
  return run_;
}

void TFormReadFile::RecalculateHeaders() {
  // Committed in time slices, not once per header: a sync per slice. Each header stays whole by its
  // savepoint, and the headers done are committed on every way out, Esc and errors included.
  db::WriteSlices writes(connection_, /*temp_only=*/false, commit_slice_);
  P_HTRX_.First();
  while (!P_HTRX_.Eof()) {
    // Named until its rewrite is kept: an Esc or an error here leaves it and the later headers as they were.
    run_.StoppedAt =
        PayHeaderKey{P_HTRX_.FieldByName("PERIOD").AsString(), P_HTRX_.FieldByName("CYCLE").AsString(),
                     P_HTRX_.FieldByName("EMPCODE").AsString()};
    if (!frame::StepProgress()) break;
    frame::ShowProgress(run_.Headers, "Function in progress! Period :" + run_.StoppedAt->Period);
    const HeaderWages wages = ReadPayItems();
    // A header is rewritten whole or not at all; the headers before it stay.
    writes.Starts();
    db::Savepoint header(connection_);
    RewriteHeader(wages);
    header.Commit();
    writes.Done();
    // Cleared only once the header is kept. Together with the count below this keeps StopAccount
    // right, which names header Recalculated + 1.
    run_.StoppedAt.reset();
    ++run_.Recalculated;
    P_HTRX_.Next();
  }
}

// Returns false when nothing was started, for want of headers or by the user's answer, and true
// after a run, even one stopped by Esc.
bool TFormReadFile::RecalculatePayrollAsked(const std::string& company_code, const std::string& from_period,
                                            const std::string& to_period) {
  const std::string range = RangeText(from_period, to_period);
  const int headers = SelectHeaders(from_period, to_period);
  if (headers == 0) {
    ui::Messages().Inform(kReadFileCaption,
                          "There is no pay header in " + range + ": nothing was recalculated.");
    return false;
  }
  // Rewrites payroll totals: a stray Enter must not start it.
  if (ui::Messages().Confirm(kReadFileCaption,
                             "Recalculate " + Counted(headers, "pay header") + " of " + range +
                                 "?\nTheir totals and CPF wage rows are rewritten from the pay items.",
                             ui::Buttons::kNoYes) != ui::Answer::kYes)
    return false;
  RecalculationResult run;
  try {
    run = RecalculatePayroll(company_code, from_period, to_period);
  } catch (const std::exception& e) {
    frame::CloseProgressIfAny();
    // With no header named, the failure did not strike within a header's rewrite, so it goes on
    // with its own message alone.
    if (!run_.StoppedAt) throw;
    throw std::runtime_error(std::string(e.what()) + "\n" + StopAccount(run_));
  }
  frame::CloseProgressIfAny();
  const std::string corrected =
      "Additional wage paid corrected on " + Counted(run.AdjustedWageRows, "CPF wage row") + ".";
  const std::string problems = run.Problems > 0 ? "\n" + Counted(run.Problems, "problem") + " logged." : "";
  if (run.StoppedAt) {
    // The second pass still ran over every employee of the range.
    ui::Messages().Warn(kReadFileCaption, StopAccount(run) + "\n" + corrected + problems);
  } else {
    ui::Messages().Inform(kReadFileCaption, "Recalculated " + Counted(run.Recalculated, "pay header") +
                                                " of " + range + ".\n" + corrected + problems);
  }
  return true;
}

TFormReadFile::HeaderWages TFormReadFile::ReadPayItems() {
  const std::string empcode = P_HTRX_.FieldByName("EMPCODE").AsString();
  const std::string period = P_HTRX_.FieldByName("PERIOD").AsString();
  const std::string cycle = P_HTRX_.FieldByName("CYCLE").AsString();
  HeaderWages w;
  // Start and end are the same three values, which selects all items of this header; ALLW_DED_CODE
  // stays open.
  P_DTRXAW_.SetRange({empcode, period, cycle}, {empcode, period, cycle});
  for (P_DTRXAW_.First(); !P_DTRXAW_.Eof(); P_DTRXAW_.Next()) {
    const std::string code = P_DTRXAW_.FieldByName("ALLW_DED_CODE").AsString();
    const Currency amount = P_DTRXAW_.FieldByName("AMOUNT").AsCurrency();
    // Codes are kept per year: an item of period 201109 is looked up under 2011.
    if (ALLOWNCE_.FindKey({code, P_DTRXAW_.FieldByName("PERIOD").AsString().substr(0, 4)})) {
      const std::string fund = ALLOWNCE_.FieldByName("IS_FUND").AsString();
      if (fund == "A") w.Additional += amount;
      if (fund == "O") w.Ordinary += amount;
    } else {
      // The item then enters neither CPF wage, but it still counts in the totals below.
      Log("UNABLE TO LOCATE ALLW " + code + " PERIOD " + period + " EMP : " + empcode + " AMOUNT " +
          payroll::ShortDecimalText(amount));
    }
    // Items of 200, -50, -30 under a $ code and -20 under an @$ code give Allowances 200,
    // Deductions -80, DollarDeductions -30 and AtDollar -20.
    if (code.starts_with("@$")) {
      w.AtDollar += amount;
    } else if (amount > Currency{}) {
      w.Allowances += amount;
    } else {
      w.Deductions += amount;
      if (code.starts_with("$")) w.DollarDeductions += amount;
    }
  }
  P_DTRXAW_.CancelRange();
  // The header's own pay parts count as ordinary wage in full, on top of the items of fund O.
  w.Ordinary += P_HTRX_.FieldByName("BASIC").AsCurrency() + P_HTRX_.FieldByName("TOTAL_NPL").AsCurrency() +
                P_HTRX_.FieldByName("OTAMT").AsCurrency() + P_HTRX_.FieldByName("SHIFTAMT").AsCurrency() +
                P_HTRX_.FieldByName("RESTAMT").AsCurrency();
  return w;
}

// Leaves the row in edit or append state; the caller fills it and must post. The second call in
// RewriteHeader finds the row the first one posted.
void TFormReadFile::FindOrAppendYtd(const std::string& empcode, const std::string& period,
                                    const std::string& cycle) {
  if (YTDEMPL_.FindKey({empcode, period, cycle})) {
    YTDEMPL_.Edit();
    return;
  }
  YTDEMPL_.Append();
  YTDEMPL_.SetField("EMPCODE", empcode);
  YTDEMPL_.SetField("PERIOD", period);
  YTDEMPL_.SetField("CYCLE", cycle);
}

// Writes in two steps: first what can be known without the employee, then, if the employee is
// found, the gross, net and payment amounts. The CPF amounts themselves are taken from the header
// and not recalculated.
void TFormReadFile::RewriteHeader(const HeaderWages& w) {
  db::Table& h = P_HTRX_;
  const std::string empcode = h.FieldByName("EMPCODE").AsString();
  const std::string period = h.FieldByName("PERIOD").AsString();
  const std::string cycle = h.FieldByName("CYCLE").AsString();
  const Currency cpf_employee = h.FieldByName("CPFEMPEE").AsCurrency();
  const Currency cpf_employer = h.FieldByName("CPFEMPER").AsCurrency();

  h.Edit();
  h.SetField("CPF_WAGE", Currency{});
  FindOrAppendYtd(empcode, period, cycle);
  YTDEMPL_.SetField("EMPLOYEECPF", cpf_employee);
  YTDEMPL_.SetField("EMPLOYERCPF", cpf_employer);
  if (!cpf_employee.IsZero()) {
    YTDEMPL_.SetField("CPFOWWAGE", w.Ordinary);
    YTDEMPL_.SetField("CPFAWWAGE", w.Additional);
    h.SetField("CPF_WAGE", w.Ordinary + w.Additional);
  }
  YTDEMPL_.Post();
  h.SetField("TOTAL_ALLOWANCE", w.Allowances + w.AtDollar);
  h.SetField("TOTAL_DEDUCTION", w.Deductions);
  h.Post();

  if (!EMPLOYEE_.FindKey({empcode})) {
    // The step above is already posted; gross, net pay and payment modes keep their old values.
    Log("UNABLE TO LOCATE EMPLOYEE#" + empcode);
    return;
  }
  const Currency pay = h.FieldByName("BASIC").AsCurrency() + h.FieldByName("TOTAL_NPL").AsCurrency() +
                       h.FieldByName("OTAMT").AsCurrency() + h.FieldByName("SHIFTAMT").AsCurrency() +
                       h.FieldByName("RESTAMT").AsCurrency();
  // Deductions are negative sums and are added as they stand, and a share stored as -600 lowers
  // the net: 3000 + 200 - 80 - 20 - 600 = 2500.
  const Currency nett = pay + w.Allowances + w.Deductions + w.AtDollar + cpf_employee;
  const Currency total_cpf = cpf_employee.Abs() + cpf_employer;
  const PaymentSplit paid =
      SplitNettWage(nett, {h.FieldByName("BANKAMT").AsCurrency(), h.FieldByName("CASHAMT").AsCurrency(),
                           h.FieldByName("CHEQAMT").AsCurrency()});
  h.Edit();
  h.SetField("TOTAL_ALLOWANCE", w.Allowances + w.AtDollar);
  // Of the deductions only those under a $ code lower the gross; with the same figures it is 3000
  // + 200 - 30 = 3170.
  h.SetField("GROSS_WAGE", pay + w.Allowances + w.DollarDeductions);
  h.SetField("NETT_WAGE", nett);
  h.SetField("BANKAMT", paid.Bank);
  h.SetField("CASHAMT", paid.Cash);
  h.SetField("CHEQAMT", paid.Cheque);
  h.SetField("TOTAL_DEDUCTION", w.Deductions);
  h.SetField("TOTAL_CPF", total_cpf);
  FindOrAppendYtd(empcode, period, cycle);
  // Cleared first and filled again only if the total is not zero, so an employer's share without
  // an employee's also gets its wages.
  YTDEMPL_.SetField("CPFOWWAGE", Currency{});
  YTDEMPL_.SetField("CPFAWWAGE", Currency{});
  if (!total_cpf.IsZero()) {
    YTDEMPL_.SetField("CPFOWWAGE", w.Ordinary);
    YTDEMPL_.SetField("CPFAWWAGE", w.Additional);
    YTDEMPL_.SetField("ACTUAL_AW_PAID", w.Additional);
  }
  YTDEMPL_.SetField("EMPLOYEECPF", cpf_employee);
  YTDEMPL_.SetField("EMPLOYERCPF", cpf_employer);
  YTDEMPL_.Post();
  h.Post();
}

// Goes employee by employee because LookupAWRates reads birth date and fund from the current
// EMPLOYEE_ row.
int TFormReadFile::AdjustActualAWPaid() {
  int corrected = 0;
  // Employee first, so one range covers an employee's periods; the order is put back at the end
  // for code that ranges by period.
  P_HTRX_.SetIndexFields("EMPCODE;PERIOD;CYCLE");
  const bool ranged = !from_period_.empty() && !to_period_.empty();
  EMPLOYEE_.CancelRange();
  for (EMPLOYEE_.First(); !EMPLOYEE_.Eof(); EMPLOYEE_.Next()) {
    const std::string emp_no = EMPLOYEE_.FieldByName("EMP_NO").AsString();
    if (ranged) {
      P_HTRX_.SetRange({emp_no, from_period_}, {emp_no, to_period_});
    } else {
      P_HTRX_.SetRange({emp_no}, {emp_no});
    }
    for (P_HTRX_.First(); !P_HTRX_.Eof(); P_HTRX_.Next())
      if (AdjustCurrentRow()) ++corrected;
  }
  P_HTRX_.CancelRange();
  P_HTRX_.SetIndexFields("PERIOD;CYCLE;EMPCODE");
  return corrected;
}

bool TFormReadFile::AdjustCurrentRow() {
  const std::string period = P_HTRX_.FieldByName("PERIOD").AsString();
  if (!YTDEMPL_.FindKey(
          {P_HTRX_.FieldByName("EMPCODE").AsString(), period, P_HTRX_.FieldByName("CYCLE").AsString()}))
    return false;
  // Must come before EmployerRate is read: the call sets both rates.
  const Currency ee = LookupAWRates();
  const Currency er = EmployerRate;
  const Currency ordinary = YTDEMPL_.FieldByName("CPFOWWAGE").AsCurrency();
  if (ordinary.Abs() + YTDEMPL_.FieldByName("CPFAWWAGE").AsCurrency() < kLeastAdjustedWage) return false;
  // A zero rate can mean that no category or rate row was found; the test also keeps a zero
  // divisor out of the next step.
  if (ee.IsZero() || (ee + er).IsZero()) return false;
  const Currency contributions = YTDEMPL_.FieldByName("EMPLOYEECPF").AsCurrency().Abs() +
                                 YTDEMPL_.FieldByName("EMPLOYERCPF").AsCurrency();
  // Turns the contributions back into a wage: 1400 and 1120 at rates of 20 and 16 give 2520 * 100
  // / 36 = 7000.
  const Currency implied_wage =
      Currency::FromDouble(frame::RoundDec(contributions.ToLongDouble() * 100 / (ee + er).ToLongDouble(), 0));
  const Currency ceiling = period >= kCeilingChange ? kLaterCeiling : kEarlierCeiling;
  // Ordinary wage counts up to the ceiling: with 6000 ordinary and a ceiling of 5000, 7000 - 5000
  // leaves 2000.
  const Currency implied_additional = implied_wage - std::min(ordinary, ceiling);
  const Currency actual = YTDEMPL_.FieldByName("ACTUAL_AW_PAID").AsCurrency();
  // A row with no additional wage paid stays as it is; 2500 against an implied 2000 is corrected,
  // 2000.50 is not.
  if (actual.IsZero() || (actual - implied_additional).Abs() <= kTolerance) return false;
  YTDEMPL_.Edit();
  YTDEMPL_.SetField("ACTUAL_AW_PAID", implied_additional);
  YTDEMPL_.Post();
  return true;
}

// Depends on the year and month that LookupAWRates takes from the header's period before it calls
// this.
sys::Currency TFormReadFile::YearsBeforePeriod(std::optional<sys::Date> date) const {
  return payroll::YearsSinceDate(date, period_year_, period_month_);
}

// Needs P_HTRX_ on the header and EMPLOYEE_ on its employee. Returns the employee's rate and
// leaves the employer's in EmployerRate; both stay zero if no category or age band fits.
sys::Currency TFormReadFile::LookupAWRates() {
  const std::string period = P_HTRX_.FieldByName("PERIOD").AsString();
  period_year_ = NumberAt(period, 0, 4);
  period_month_ = NumberAt(period, 4, 2);
  const int rate_year = period >= kCeilingChange ? kRateYearFromChange : period_year_;
  CpfRates_.Close();
  CpfRates_.SetTableName(payroll::CpfRateTableName(NumberAt(period, 0, 6)));
  CpfRates_.SetIndexFields("YEAR;CPF_CAT;CPF_AGE_TYPE");
  CpfRates_.Open();
  // Reset before any return, so no rate of the previous employee is carried over.
  EmployeeRate = Currency{};
  EmployerRate = Currency{};

  const Currency age = YearsBeforePeriod(EMPLOYEE_.FieldByName("DOB").AsDate());
  const std::string fund = EMPLOYEE_.FieldByName("FUND_LEVY").AsString();
  std::string category;
  for (const auto& row : kCpfCategories)
    if (fund == row.FundLevy) category = row.Category;
  if (fund == "PR") {
    const Currency years = YearsBeforePeriod(EMPLOYEE_.FieldByName("PR_APPROVE_DATE").AsDate());
    for (const auto& band : kPrBands) {
      if (band.UpToYears == 0 || years <= Currency::FromUnits(band.UpToYears)) {
        category = band.Category;
        break;
      }
    }
  }
  if (category.empty()) return EmployeeRate;

  // Lands on the first row of that year and category, or past their place if there is none, which
  // the check below catches.
  for (CpfRates_.FindNearest({std::to_string(rate_year), category}); !CpfRates_.Eof(); CpfRates_.Next()) {
    if (NumberAt(CpfRates_.FieldByName("YEAR").AsString(), 0, 4) > rate_year ||
        CpfRates_.FieldByName("CPF_CAT").AsString() != category)
      break;
    if (CpfRates_.FieldByName("Age_from").AsCurrency() > age) continue;
    const Currency age_to = CpfRates_.FieldByName("Age_to").AsCurrency();
    // An Age_to of zero means no upper bound; both bounds include the age itself.
    if (!age_to.IsZero() && age_to < age) continue;
    if (period > kLastSingleRatePeriod) {
      EmployeeRate = CpfRates_.FieldByName("S5_AW_EE").AsCurrency();
      EmployerRate = CpfRates_.FieldByName("S5_AW_ER").AsCurrency();
    } else {
      // EmployerRate stays zero here, so the sum the caller divides by is this one column.
      EmployeeRate = CpfRates_.FieldByName("EMP_R%4").AsCurrency();
    }
    break;
  }
  return EmployeeRate;
}

}  // namespace utilities
