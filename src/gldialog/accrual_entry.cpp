// The accrual payment entry: the employer CPF of an accrual and the posting of the accrual rows.
#include "gldialog/accrual_entry.h"

#include <stdexcept>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "frame/dates.h"
#include "frame/numbers.h"
#include "frame/progress.h"
#include "frame/sql.h"
#include "frame/strings.h"
#include "gldialog/gl_setup_grid.h"
#include "gldialog/journal_reports.h"
#include "glengine/core/data_module.h"
#include "payroll/cpf_amounts.h"
#include "payroll/cpf_rates.h"
#include "platform/grid/data_grid.h"
#include "platform/report/db_source.h"
#include "platform/report/preview.h"
#include "platform/ui/messages.h"

namespace gldialog {
namespace {

// The digits are year then month: BitBtn4Click cuts the month out of this text by position.
std::string PeriodText(const frame::TCallerParams& params) { return std::to_string(params.Period); }

constexpr const char* kCaption = "Accrual payment Entry";

// The orders the accrual grid offers (fixed names: the chosen one is part of the SQL text).
constexpr const char* kOrders[] = {"EMP_NAME", "EMP_NO"};

// The page becomes the grid's Qt parent and deletes it, so the caller must not.
grid::DataGrid* NewGrid(QWidget* page, QBoxLayout& layout) {
  auto* grid = new grid::DataGrid(page);
  layout.addWidget(grid);
  return grid;
}

}  // namespace

// Gives the employer's share as a fraction, taken from the first rate row whose age range holds
// the employee's age in the payroll month. No class for the levy, or no fitting row, gives zero
// and so no employer CPF.
sys::Currency AccrualEmployerCPFRate(db::Connection& connection, const frame::TCallerParams& params,
                                     const AccrualCpfInput& employee) {
  // The engine also grades "PR_ER"; here only "PR" is a permanent resident.
  if (employee.FundLevy == "PR_ER") return {};
  // Passed as a function, so the approval date is looked at only if the grading asks for the
  // years.
  const auto cpf_class = payroll::CpfClassOfFundLevy(employee.FundLevy, [&] {
    return payroll::YearsSinceDate(employee.PrApproveDate, params.Year, params.Month);
  });
  if (!cpf_class) return {};
  const sys::Currency age = payroll::YearsSinceDate(employee.Dob, params.Year, params.Month);
  // The payroll year's rows of the class, in key order; the table name comes from a fixed list.
  const std::string table = payroll::CpfRateTableName(params.Period);
  db::Query rates(connection);
  rates.SetSql("SELECT * FROM " + table +
               " WHERE \"YEAR\"=:YEAR AND CPF_CAT=:CPF_CAT ORDER BY \"YEAR\", CPF_CAT, CPF_AGE_TYPE");
  rates.SetParam("YEAR", db::Value(std::to_string(params.Year)));
  rates.SetParam("CPF_CAT", db::Value(*cpf_class));
  rates.Open();
  for (rates.First(); !rates.Eof(); rates.Next()) {
    const sys::Currency from = rates.FieldByName("Age_from").AsCurrency();
    const sys::Currency to = rates.FieldByName("Age_to").AsCurrency();
    // Both limits are inclusive and the first fitting row wins: with rows 50 to 55 and 55 to 60,
    // an age of exactly 55 takes the first. An upper limit of zero means no upper limit.
    if (from > age) continue;
    if (to < age && !to.IsZero()) continue;
    // The oldest table holds the employer's and employee's shares together.
    const sys::Currency percent =
        table == "CPF" ? rates.FieldByName("EMP_R%4").AsCurrency() - rates.FieldByName("EMP_E%4").AsCurrency()
                       : rates.FieldByName("S5_ER_OW").AsCurrency();
    // The tables hold percentages: 17 becomes 0.17.
    return sys::Currency::FromRaw(percent.Raw() / 100);
  }
  return {};
}

// The rate must be a fraction as AccrualEmployerCPFRate returns it, not a percentage.
sys::Currency AccrualCpfAmount(double amount, sys::Currency rate) {
  return payroll::WholeDollars(sys::Currency::FromDouble(amount), rate, sys::Currency::FromUnits(1));
}

// Twelve monthly salaries are spread over the working days of 52 weeks. Three days at 2600 a month
// and 5 days a week give 3 * 2600 * 12 / 260 = 360.00.
double LeaveDaysValue(sys::Currency days, double monthly_salary, double days_per_week) {
  // A missing or zero working week would divide by zero; such leave is valued at 0.
  if (days_per_week <= 0) return 0;
  // The cast makes the whole product long double, and rounding happens once, at the end.
  return frame::RoundDec(
      static_cast<long double>(days.ToDouble()) * monthly_salary * 12 / (days_per_week * 52), 2);
}

}  // namespace gldialog

// Builds the window first and loads data last: GTForm1GTOnCreate, called at the end, opens queries
// and fills the code list, so the grids and combo boxes it touches must exist by then.
TFormGLENTRY::TFormGLENTRY(frame::TDataModule1& data_module, QWidget* parent)
    : QDialog(parent),
      DataModule(data_module),
      CompanyCode(data_module.CompanyCode),
      AdsQueryEmp(data_module.AdsConnection1),
      AdsQueryHTRX(data_module.AdsConnection1),
      AdsQueryAllow(data_module.AdsConnection1),
      AdsQueryGLCODE(data_module.AdsConnection1),
      AdsQueryBonus(data_module.AdsConnection1) {
  setObjectName("FormGLENTRY");
  setWindowTitle(gldialog::kCaption);

  // Live because both the grid and BitBtn4Click edit and post through this query. It has no SQL
  // yet: wwDBLookupComboDlg1CloseUp supplies it once a code and an order are known.
  AdsQueryHTRX.SetLive(true);
  AdsQueryHTRX.SetOnNewRecord([this](db::Dataset& row) { AdsQueryHTRXNewRecord(row); });
  AdsQueryAllow.SetSql("SELECT * FROM ALLOWNCE WHERE \"YEAR\"=:YEAR ORDER BY ALLOW_CODE");
  AdsQueryGLCODE.SetSql("SELECT * FROM GLCODE ORDER BY GLCODE");
  AdsQueryBonus.SetSql("SELECT * FROM GLBONUCPFER");
  AdsQueryBonus.SetLive(true);

  PageControl1 = new QTabWidget(this);
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  PageControl1->addTab(TabSheet1, "Accrual Entries");
  PageControl1->addTab(TabSheet2, "GL Setup");

  auto* page1 = new QVBoxLayout(TabSheet1);
  auto* choices = new QHBoxLayout;
  choices->addWidget(new QLabel("Allowance Code", TabSheet1));
  wwDBLookupComboDlg1 = new QComboBox(TabSheet1);
  wwDBLookupComboDlg1->setMinimumContentsLength(30);
  choices->addWidget(wwDBLookupComboDlg1);
  choices->addWidget(new QLabel("ORDER BY", TabSheet1));
  wwDBLookupCombo1 = new QComboBox(TabSheet1);
  for (const char* order : gldialog::kOrders) wwDBLookupCombo1->addItem(order);
  choices->addWidget(wwDBLookupCombo1);
  choices->addStretch();
  page1->addLayout(choices);
  wwDBGrid1 = gldialog::NewGrid(TabSheet1, *page1);
  // The name and number are read-only, as rows get them from BitBtn4Click. ADJUSTED stores "T",
  // which makes generating and posting leave the row's figures as typed. The CPF pattern takes
  // whole dollars only, the other two amounts two decimals.
  wwDBGrid1->SetColumns(
      {grid::Column("EMP_NO", "Employee#", 12).ReadOnly(), grid::Column("EMP_NAME", "Name#", 30).ReadOnly(),
       grid::Column("DAYS", "DAYS", 8).Format("0.00").Pattern("-?\\d{0,4}(\\.\\d{0,2})?"),
       grid::Column("AMOUNT", "Amount$", 12).Format("0.00").Pattern("-?\\d{0,9}(\\.\\d{0,2})?"),
       grid::Column("CPFAMOUNT", "Employer CPF$", 12).Format("0").Pattern("-?\\d{0,9}"),
       grid::Column("ADJUSTED", "ADJUSTED", 8).PickList({{"Adjusted", "T"}, {"", ""}})});
  gldialog::SetUpSetupGrid(*wwDBGrid1, gldialog::kCaption);
  // Only a change of DAYS recalculates AMOUNT; an amount typed directly stands until the days are
  // changed again or the records are generated again.
  wwDBGrid1->Model().SetOnFieldChanged([this](db::Dataset& row, const std::string& field) {
    if (field == "DAYS") AdsQueryHTRXDAYSValidate(row);
  });
  // This covers posts made through the grid. BitBtn4Click posts to the query with the grid
  // detached and therefore calls AdsQueryHTRXBeforePost itself.
  wwDBGrid1->Model().SetBeforePost([this](db::Dataset& row) -> std::optional<grid::DatasetModel::Veto> {
    if (auto message = AdsQueryHTRXBeforePost(row)) return grid::DatasetModel::Veto{*message, false};
    return std::nullopt;
  });
  auto* buttons = new QHBoxLayout;
  BitBtn4 = new QPushButton("&Generate Records", TabSheet1);
  BitBtn5 = new QPushButton("&Clear Records", TabSheet1);
  BitBtn6 = new QPushButton("Report", TabSheet1);
  for (QPushButton* b : {BitBtn4, BitBtn5, BitBtn6}) buttons->addWidget(b);
  buttons->addStretch();
  page1->addLayout(buttons);

  auto* page2 = new QVBoxLayout(TabSheet2);
  wwDBGrid2 = gldialog::NewGrid(TabSheet2, *page2);
  // The four account columns choose from the same GLCODE list, so they differ only in field and
  // title.
  const auto gl_column = [this](const char* field, const char* title) {
    return grid::Column(field, title, 30)
        .LookupInto(grid::Lookup(&AdsQueryGLCODE, "GLCODE", {},
                                 {{"GLCODE", "GLCODE", 15}, {"DESC", "DESC", 30}, {"GLTYPE", "GLTYPE", 6}}));
  };
  // The accounts work in pairs in ProcessAccrualGL: GLCODE and CREDIT_GL take the accrual amount,
  // GLCODE_CPFER and CREDIT_GL2 the employer CPF.
  wwDBGrid2->SetColumns(
      {grid::Column("ALLW_DED_CODE", "ALLW_DED_CODE", 15)
           .LookupInto(grid::Lookup(&AdsQueryAllow, "ALLOW_CODE", {},
                                    {{"ALLOW_CODE", "ALLOW_CODE", 8}, {"DESC", "DESC", 30}})),
       gl_column("GLCODE", "Debit GLcode"), gl_column("CREDIT_GL", "Credit GLcode"),
       gl_column("GLCODE_CPFER", "CPF GL# Debit"), gl_column("CREDIT_GL2", "CPF GL# Credit")});
  gldialog::SetUpSetupGrid(*wwDBGrid2, gldialog::kCaption);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  BitBtn1 = gldialog::AddCloseButton(this, *layout);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  // Qt does not support exceptions leaving a slot, so each handler wrapped here ends in an error
  // box instead. Handlers can simply throw to refuse an action, as BitBtn4Click does for a blank
  // code.
  const auto guarded = [this](void (TFormGLENTRY::*handler)()) {
    return [this, handler] {
      try {
        (this->*handler)();
      } catch (const std::exception& e) {
        // Closed before the box opens, so that no progress window is left standing behind the
        // message.
        frame::CloseProgressIfAny();
        ui::Messages().Error(gldialog::kCaption, e.what());
      }
    };
  };
  connect(BitBtn4, &QPushButton::clicked, this, guarded(&TFormGLENTRY::BitBtn4Click));
  connect(BitBtn5, &QPushButton::clicked, this, guarded(&TFormGLENTRY::BitBtn5Click));
  connect(BitBtn6, &QPushButton::clicked, this, guarded(&TFormGLENTRY::BitBtn6Click));
  // Qt sends activated for a user's choice only, not for setCurrentIndex, so the handler can put
  // the old item back without calling itself.
  connect(wwDBLookupComboDlg1, &QComboBox::activated, this,
          guarded(&TFormGLENTRY::wwDBLookupComboDlg1CloseUp));
  // Another order needs another SELECT, hence the same handler as for another code.
  connect(wwDBLookupCombo1, &QComboBox::activated, this, guarded(&TFormGLENTRY::wwDBLookupComboDlg1CloseUp));
  gldialog::FitWidthToGrids(*this, {wwDBGrid1, wwDBGrid2}, 480);

  GTForm1GTOnCreate();
}

// The query members are destroyed before the QDialog base deletes its child widgets. Detaching the
// grids first keeps them from holding datasets that are already gone.
TFormGLENTRY::~TFormGLENTRY() {
  wwDBGrid1->SetDataset(nullptr);
  wwDBGrid2->SetDataset(nullptr);
}

int TFormGLENTRY::ShowModal() { return gldialog::ShowSetupWindow(*this); }

// Escape and the window's close button reach this through QDialog's reject, as the close button
// does directly. A grid that cannot settle its edited row keeps the window open.
void TFormGLENTRY::done(int result) {
  for (grid::DataGrid* g : {wwDBGrid1, wwDBGrid2})
    if (!g->SettleOnClose()) return;
  QDialog::done(result);
}

std::string TFormGLENTRY::PeriodText() const { return gldialog::PeriodText(DataModule.CallerParams); }

// The item's data is the bare code, while its visible text also carries the description. With
// nothing chosen the result is empty.
std::string TFormGLENTRY::ChosenCode() const {
  return wwDBLookupComboDlg1->currentData().toString().toStdString();
}

// The period and user are bound to AdsQueryEmp here, and later reopenings of the query rely on
// these bindings.
void TFormGLENTRY::GTForm1GTOnCreate() {
  const frame::TCallerParams& params = DataModule.CallerParams;
  // The user's employees in service in the month: not terminated and hired by its end, or terminated
  // on or after its first day. NEW_SALARY is named with its table: EMPSERV has one too.
  AdsQueryEmp.Clear();
  AdsQueryEmp.Add("SELECT PR_APPROVE_DATE,EMPLOYEE.EMP_NO,EMP_NAME,HIRED_DATE,");
  AdsQueryEmp.Add(" TERMINATION_DATE,DOB,FUND_LEVY,EMPLOYEE.NEW_SALARY,DAY_WORK_PERWEEK");
  AdsQueryEmp.Add("FROM EMPLOYEE,EMPSERV");
  AdsQueryEmp.Add("WHERE (EMPSERV.USERID=:USERID  AND EMPLOYEE.EMP_NO=EMPSERV.EMP_NO )");
  AdsQueryEmp.Add(
      "and ( (TERMINATION_DATE IS NULL AND HIRED_DATE <=:DATE1 )  OR (TERMINATION_DATE >=:DATE2))");
  AdsQueryEmp.Add("ORDER  by EMPLOYEE.EMP_NO");
  // For March 2024 DATE1 is 31 March and DATE2 is 1 March. Someone who left on 1 March is included
  // and someone who left on 29 February is not; a starter of 1 April without a termination date is
  // left out.
  const sys::Date first = frame::MakeDate(params.Month, params.Year, 1);
  AdsQueryEmp.SetParam("USERID", db::Value(params.UserId));
  AdsQueryEmp.SetParam("DATE1", db::Value(frame::LastDayOfMonth(first)));
  AdsQueryEmp.SetParam("DATE2", db::Value(first));
  AdsQueryEmp.Open();
  AdsQueryAllow.Close();
  AdsQueryAllow.SetParam("YEAR", db::Value(std::to_string(params.Year)));
  AdsQueryAllow.Open();
  wwDBLookupComboDlg1->clear();
  for (AdsQueryAllow.First(); !AdsQueryAllow.Eof(); AdsQueryAllow.Next()) {
    const std::string code = frame::TrimmedField(AdsQueryAllow, "ALLOW_CODE");
    wwDBLookupComboDlg1->addItem(
        QString::fromStdString(code + "  " + frame::TrimmedField(AdsQueryAllow, "DESC")),
        QString::fromStdString(code));
  }
  // Qt selects the first item added to an empty box. Undoing that leaves ChosenCode empty until
  // the user picks, and BitBtn4Click refuses an empty code.
  wwDBLookupComboDlg1->setCurrentIndex(-1);
  AdsQueryGLCODE.Open();
  AdsQueryBonus.Open();
  wwDBGrid2->SetDataset(&AdsQueryBonus);
}

// Reads the rows of the chosen code and order into the grid. BitBtn4Click runs it before
// generating, so that it searches the right rows, and again afterwards; BitBtn5Click runs it after
// deleting.
void TFormGLENTRY::wwDBLookupComboDlg1CloseUp() {
  // Another code replaces the grid's rows: the row being edited is settled first, or the code stays.
  if (!wwDBGrid1->SettleOnClose()) {
    // The box goes back to the code whose rows are still on screen, so ChosenCode and the grid
    // keep agreeing.
    wwDBLookupComboDlg1->setCurrentIndex(shown_item_);
    return;
  }
  shown_item_ = wwDBLookupComboDlg1->currentIndex();
  // The grid lets go of the query while it is closed and given new SQL, and takes it again once it
  // is open.
  wwDBGrid1->SetDataset(nullptr);
  // Reopened to pick up salaries and working weeks changed since the last choice;
  // AdsQueryHTRXDAYSValidate values leave from this query.
  AdsQueryEmp.Close();
  AdsQueryEmp.Open();
  AdsQueryHTRX.Close();
  // A column name cannot be a bound parameter, so it is taken from kOrders by position; max covers
  // the -1 of an empty box. The rowid gives employees with the same name a fixed order.
  AdsQueryHTRX.SetSql(
      std::string("SELECT * FROM P_DTRXGL WHERE PERIOD=:PERIOD AND ALLW_DED_CODE=:ALLW_DED_CODE "
                  "ORDER BY ") +
      gldialog::kOrders[std::max(0, wwDBLookupCombo1->currentIndex())] + ", rowid");
  AdsQueryHTRX.SetParam("PERIOD", db::Value(PeriodText()));
  AdsQueryHTRX.SetParam("ALLW_DED_CODE", db::Value(ChosenCode()));
  AdsQueryHTRX.Open();
  wwDBGrid1->SetDataset(&AdsQueryHTRX);
}

// For codes other than ACLEAVE and ACBONUS, BitBtn4Click calculates no amount, so a new row keeps
// this zero AMOUNT until the user fills it in.
void TFormGLENTRY::AdsQueryHTRXNewRecord(db::Dataset& row) {
  row.SetField("AMOUNT", db::Value(0.0));
  row.SetField("CPFAMOUNT", db::Value(0.0));
}

// Values the row's DAYS from the employee's salary and working week. An employee who is not in
// AdsQueryEmp, for example one not in service that month, keeps the amount as it is.
void TFormGLENTRY::AdsQueryHTRXDAYSValidate(db::Dataset& row) {
  if (!AdsQueryEmp.Active()) return;
  // This moves the cursor of AdsQueryEmp. The loop in BitBtn4Click runs over the same query, and
  // is not thrown off because it asks for the employee it stands on.
  if (!AdsQueryEmp.Locate("EMP_NO", {db::Value(frame::TrimmedField(row, "EMP_NO"))})) return;
  row.SetField("AMOUNT",
               db::Value(gldialog::LeaveDaysValue(row.FieldByName("DAYS").AsCurrency(),
                                                  AdsQueryEmp.FieldByName("NEW_SALARY").AsFloat(),
                                                  AdsQueryEmp.FieldByName("DAY_WORK_PERWEEK").AsFloat())));
}

// Checks the row and sets its CPFAMOUNT; a returned text refuses the post. AMOUNT must be final by
// now, since the CPF is worked out from it.
std::optional<std::string> TFormGLENTRY::AdsQueryHTRXBeforePost(db::Dataset& row) {
  // An adjusted row skips the checks below as well as the calculation, so its typed CPF stays.
  if (frame::TrimmedField(row, "ADJUSTED") == "T") return std::nullopt;
  db::Query employee(Connection());
  // Read from EMPLOYEE itself, because AdsQueryEmp holds just the user's employees in service, and
  // a row of someone outside it can still be edited.
  employee.SetSql("SELECT DOB, FUND_LEVY, PR_APPROVE_DATE FROM EMPLOYEE WHERE EMP_NO=:EMP_NO");
  employee.SetParam("EMP_NO", db::Value(frame::TrimmedField(row, "EMP_NO")));
  employee.Open();
  if (employee.Eof()) return "Invalid Employee#!";
  if (frame::TrimmedField(row, "PERIOD").empty()) return "Invalid Blank Period!";
  sys::Currency cpf;
  db::Query item(Connection());
  item.SetSql("SELECT IS_FUND FROM ALLOWNCE WHERE \"YEAR\"=:YEAR AND ALLOW_CODE=:ALLOW_CODE");
  item.SetParam("YEAR", db::Value(std::to_string(DataModule.CallerParams.Year)));
  item.SetParam("ALLOW_CODE", db::Value(frame::TrimmedField(row, "ALLW_DED_CODE")));
  item.Open();
  // Only an explicit "N" exempts the item: a code missing from the year's ALLOWNCE rows is treated
  // as liable. For an exempt item cpf stays zero and replaces any earlier figure.
  if (item.Eof() || frame::TrimmedField(item, "IS_FUND") != "N") {
    const gldialog::AccrualCpfInput input{frame::TrimmedField(employee, "FUND_LEVY"),
                                          employee.FieldByName("DOB").AsDate(),
                                          employee.FieldByName("PR_APPROVE_DATE").AsDate()};
    const sys::Currency rate = gldialog::AccrualEmployerCPFRate(Connection(), DataModule.CallerParams, input);
    cpf = gldialog::AccrualCpfAmount(row.FieldByName("AMOUNT").AsFloat(), rate);
  }
  row.SetField("CPFAMOUNT", db::Value(cpf.ToDouble()));
  return std::nullopt;
}

// Creates or refreshes one row per employee of AdsQueryEmp for the chosen code. Existing rows are
// found by employee number, so a second run updates them instead of doubling them. Each row is
// posted on its own, and those before a cancel or a refusal remain.
void TFormGLENTRY::BitBtn4Click() {
  // 1.
  const std::string code = ChosenCode();
  if (code.empty()) throw std::runtime_error("Invalid Blank Code!");
  // 2.
  wwDBLookupComboDlg1CloseUp();
  // The loop below works on the query directly; the closing call of wwDBLookupComboDlg1CloseUp
  // attaches the grid again.
  wwDBGrid1->SetDataset(nullptr);
  const frame::TCallerParams& params = DataModule.CallerParams;
  // For period 202403 this is "03": the leave table is searched with a two-digit month, so the
  // leading zero matters.
  const std::string month = PeriodText().substr(4, 2);
  db::Query balance(Connection());
  balance.SetSql(
      "SELECT TXBALANCE FROM EMP_LVTX WHERE FIN_PERIOD=:YEAR AND EMPCODE=:EMPCODE AND LEAVE_CODE='ANNU' "
      "AND \"YEAR\"=:YEAR AND \"MONTH\"=:MONTH");
  // Closes the progress window on each way out, including an exception from a post halfway through
  // the loop.
  struct ProgressGuard {
    ~ProgressGuard() { frame::CloseProgressIfAny(); }
  } progress_guard;
  const bool progress = frame::FormMsg != nullptr;
  const int count = static_cast<int>(AdsQueryEmp.RecordCount());
  // 3.
  for (AdsQueryEmp.First(); !AdsQueryEmp.Eof(); AdsQueryEmp.Next()) {
    const std::string emp_no = frame::TrimmedField(AdsQueryEmp, "EMP_NO");
    if (progress) {
      frame::ShowProgress(count, "Generate Employee# " + emp_no);
      // The user's cancel is honoured between employees, before the next row is touched, so no row
      // is left half filled.
      if (!frame::StepProgress()) break;
    }
    // Only new rows get their key fields. PERIOD and ALLW_DED_CODE have to match the conditions of
    // the AdsQueryHTRX query, or the row would be absent when the grid is read again.
    if (AdsQueryHTRX.Locate("EMP_NO", {db::Value(emp_no)})) {
      AdsQueryHTRX.Edit();
    } else {
      AdsQueryHTRX.Append();
      AdsQueryHTRX.SetField("EMP_NO", db::Value(emp_no));
      AdsQueryHTRX.SetField("EMP_NAME", db::Value(frame::TrimmedField(AdsQueryEmp, "EMP_NAME")));
      AdsQueryHTRX.SetField("PERIOD", db::Value(PeriodText()));
      AdsQueryHTRX.SetField("ALLW_DED_CODE", db::Value(code));
    }
    // Figures the user marked as adjusted survive a new run.
    if (frame::TrimmedField(AdsQueryHTRX, "ADJUSTED") != "T") {
      if (code == "ACLEAVE") {
        balance.Close();
        balance.SetParam("YEAR", db::Value(std::to_string(params.Year)));
        balance.SetParam("EMPCODE", db::Value(emp_no));
        balance.SetParam("MONTH", db::Value(month));
        balance.Open();
        // No leave row for the month counts as zero days, which also brings the amount down to
        // zero.
        const sys::Currency days =
            balance.Eof() ? sys::Currency() : balance.FieldByName("TXBALANCE").AsCurrency();
        AdsQueryHTRX.SetField("DAYS", db::Value(days));
        // Called directly because the grid, whose change handler normally does this, is detached.
        AdsQueryHTRXDAYSValidate(AdsQueryHTRX);
      } else if (code == "ACBONUS") {
        // One month's share of a bonus of one monthly salary: 3000 gives 250.00.
        AdsQueryHTRX.SetField(
            "AMOUNT", db::Value(frame::RoundDec(AdsQueryEmp.FieldByName("NEW_SALARY").AsFloat() / 12, 2)));
      }
    }
    // 4.
    if (const auto refused = AdsQueryHTRXBeforePost(AdsQueryHTRX)) {
      // Drops the unposted row before leaving, so the query is not left in the middle of an edit
      // when the error is shown.
      AdsQueryHTRX.Cancel();
      throw std::runtime_error(*refused);
    }
    AdsQueryHTRX.Post();
  }
  // Closed here, ahead of the guard, so that the window is gone before the completion message
  // waits for an answer.
  frame::CloseProgressIfAny();
  wwDBLookupComboDlg1CloseUp();
  ui::Messages().Inform("Information", "- Generate record completed -");
}

// Deletes the rows of the period and chosen code, those marked adjusted included, so typed figures
// are lost too.
void TFormGLENTRY::BitBtn5Click() {
  if (ui::Messages().Confirm("Confirm", "Delete records?", ui::Buttons::kYesNo) != ui::Answer::kYes) return;
  wwDBGrid1->SetDataset(nullptr);
  db::Query remove(Connection());
  remove.SetSql("DELETE FROM P_DTRXGL WHERE PERIOD=:PERIOD AND ALLW_DED_CODE=:ALLW_DED_CODE");
  remove.SetParam("PERIOD", db::Value(PeriodText()));
  remove.SetParam("ALLW_DED_CODE", db::Value(ChosenCode()));
  remove.ExecSQL();
  wwDBLookupComboDlg1CloseUp();
}

void TFormGLENTRY::BitBtn6Click() {
  db::Query rows(Connection());
  // The report covers the whole period, not just the chosen code. Sorting by code is required: a
  // group ends when ALLW_DED_CODE changes, so unsorted rows would split a code over several groups
  // and totals.
  rows.SetSql("SELECT * FROM P_DTRXGL WHERE PERIOD=:PERIOD order by allw_ded_code, rowid");
  rows.SetParam("PERIOD", db::Value(PeriodText()));
  rows.Open();
  report::Report r;
  r.Name = "ppReportAccrual";
  using gldialog::layout::Field;
  using gldialog::layout::Sum;
  using gldialog::layout::Text;
  Text(r.Title, "ppTitle", "Accrual Payment Report ", 0, 120, 0, true);
  report::Group& group = r.AddGroup("ppGroupCode");
  group.BreakField = "ALLW_DED_CODE";
  group.NewPage = true;
  Text(r.GroupHeader(0), "ppLabelCode", "Allowance Code", 0, 30, 0, true);
  Field(r.GroupHeader(0), "ppDBTextCode", "ALLW_DED_CODE", 32, 30);
  struct ReportColumn {
    const char* title;
    const char* field;
    double x, w;
    const char* format;
  };
  // Headings and detail fields share these positions. The totals further down repeat 111 and 143
  // by hand to stand under Amount and Er CPF$, so moving a column means changing them too.
  static constexpr ReportColumn kColumns[] = {{"Employee#", "EMP_NO", 0, 25, ""},
                                              {"Name#", "EMP_NAME", 27, 60, ""},
                                              {"Days", "DAYS", 89, 20, "###,##0.00"},
                                              {"Amount", "AMOUNT", 111, 30, "###,##0.00"},
                                              {"Er CPF$", "CPFAMOUNT", 143, 30, "###,##0.00"}};
  for (const ReportColumn& c : kColumns) {
    Text(r.GroupHeader(0), std::string("ppLabel") + c.field, c.title, c.x, c.w, 6, true);
    Field(r.Detail, std::string("ppDBText") + c.field, c.field, c.x, c.w, c.format);
  }
  Text(r.GroupFooter(0), "ppLabelTotal", "Total ", 27, 60, 0, true);
  Sum(r.GroupFooter(0), "ppDBCalcAmount", "AMOUNT", 111, 30, "###,##0.00");
  Sum(r.GroupFooter(0), "ppDBCalcCpf", "CPFAMOUNT", 143, 30, "###,##0.00");
  Text(r.Summary, "ppLabelGrand", "Grand Total ", 27, 60, 0, true);
  Sum(r.Summary, "ppDBCalcGrandAmount", "AMOUNT", 111, 30, "###,##0.00");
  Sum(r.Summary, "ppDBCalcGrandCpf", "CPFAMOUNT", 143, 30, "###,##0.00");
  report::DatasetSource source(rows);
  r.SetPipeline(&source);
  const report::Document doc = r.Generate();
  // The source is declared after the report and so destroyed before it; detaching it leaves the
  // report no pointer to a dead source. The generated document is previewed on its own.
  r.SetPipeline(nullptr);
  report::ShowPreview(doc, "Accrual Payment Report ", report::PreviewSize::kMaximised);
}

// Turns the period's accrual rows of pay_code into ledger lines in GLCOST, with one debit and
// credit pair for the amount and one for the employer CPF. PostAccrualLine adds to lines already
// there, so running this twice for the same user without clearing them counts the amounts twice.
void TFormGLENTRY::ProcessAccrualGL(const std::string& pay_code) {
  const std::string period = PeriodText();
  db::Query rows(Connection());
  rows.SetSql("SELECT * FROM P_DTRXGL WHERE PERIOD=:PERIOD AND ALLW_DED_CODE=:ALLW_DED_CODE ORDER BY EMP_NO");
  rows.SetParam("PERIOD", db::Value(period));
  rows.SetParam("ALLW_DED_CODE", db::Value(pay_code));
  rows.Open();
  db::Query cost_centre(Connection());
  cost_centre.SetSql(
      "SELECT COST_CENTRE FROM COSTCTR WHERE EMPCODE=:EMPCODE AND PERIOD=:PERIOD ORDER BY COST_CENTRE");
  db::Query setup(Connection());
  setup.SetSql("SELECT * FROM GLBONUCPFER WHERE ALLW_DED_CODE=:ALLW_DED_CODE");
  struct ProgressGuard {
    ~ProgressGuard() { frame::CloseProgressIfAny(); }
  } progress_guard;
  if (frame::FormMsg) frame::ShowProgress(static_cast<int>(rows.RecordCount()), "Process Accrual Record!");
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // Tested between rows, when both pairs of the previous row are complete, so a cancelled run
    // still leaves equal debits and credits.
    if (frame::FormMsg && !frame::StepProgress()) break;
    cost_centre.Close();
    cost_centre.SetParam("EMPCODE", db::Value(frame::TrimmedField(rows, "EMP_NO")));
    cost_centre.SetParam("PERIOD", db::Value(period));
    cost_centre.Open();
    // An employee without a cost centre for the period posts without one, never with another's.
    row_cost_centre_ = cost_centre.Eof() ? std::string() : frame::TrimmedField(cost_centre, "COST_CENTRE");
    const std::string code = frame::TrimmedField(rows, "ALLW_DED_CODE");
    setup.Close();
    setup.SetParam("ALLW_DED_CODE", db::Value(code));
    setup.Open();
    // The rows were selected by this one code, so a missing setup shows at the first row, before
    // anything is posted.
    if (setup.Eof()) throw std::runtime_error("Undefined GL setup code : " + code);
    // A zero amount posts nothing and its accounts are not looked up, so an item without employer
    // CPF can leave the two CPF accounts blank in the setup.
    const auto post_pair = [&](std::string_view amount_column, std::string_view debit,
                               std::string_view credit) {
      const sys::Currency amount = sys::Currency::FromDouble(rows.FieldByName(amount_column).AsFloat());
      if (amount.IsZero()) return;
      PostAccrualLine("D", row_cost_centre_, frame::TrimmedField(setup, debit), amount);
      PostAccrualLine("C", row_cost_centre_, frame::TrimmedField(setup, credit), amount);
    };
    // An accrual of 1000 with CPF of 170 gives four lines: debit GLCODE 1000, credit CREDIT_GL
    // 1000, debit GLCODE_CPFER 170 and credit CREDIT_GL2 170.
    post_pair("AMOUNT", "GLCODE", "CREDIT_GL");
    post_pair("CPFAMOUNT", "GLCODE_CPFER", "CREDIT_GL2");
  }
}

// Adds the amount to the user's line with the same side, cost centre, account and department, or
// inserts that line if there is none. Employees who share these four are thus summed into one
// line.
void TFormGLENTRY::PostAccrualLine(const std::string& side, const std::string& cost_centre,
                                   const std::string& gl_code, sys::Currency amount) {
  db::Query gl(Connection());
  gl.SetSql("SELECT * FROM GLCODE WHERE GLCODE=:GLCODE");
  gl.SetParam("GLCODE", db::Value(gl_code));
  gl.Open();
  // A blank account in the setup normally ends here too, as it finds no GLCODE row.
  if (gl.Eof()) throw std::runtime_error("Unable to Locate GL " + gl_code);
  // Translates a cost centre through CTRSETUP. A code without a row there, or with a blank
  // translation, is used as it stands, and an empty code stays empty without a search.
  const auto mapped = [this](const std::string& code) {
    if (code.empty()) return code;
    db::Query text(Connection());
    text.SetSql("SELECT COSTCTR FROM CTRSETUP WHERE CODE=:CODE");
    text.SetParam("CODE", db::Value(code));
    text.Open();
    const std::string found = text.Eof() ? std::string() : frame::TrimmedField(text, "COSTCTR");
    return found.empty() ? code : found;
  };
  // Balance-sheet accounts carry no cost centre.
  const std::string centre = frame::TrimmedField(gl, "GLTYPE") == "B" ? std::string() : mapped(cost_centre);
  // The department comes from the employee's cost centre even for balance-sheet accounts, so their
  // lines still split by department. For HUV it is blank and the lines merge across departments.
  const std::string department = CompanyCode == "HUV" ? std::string() : mapped(row_cost_centre_);
  const std::string user = DataModule.CallerParams.UserId;
  // The name goes into the SQL text below, so it is chosen from two fixed words. Any side other
  // than "D" counts as credit.
  const char* side_column = side == "D" ? "DEBIT" : "CREDIT";

  db::Query line(Connection());
  // EMPCODE holds the department in these lines, not an employee: the INSERT below writes the same
  // value to both columns, and this search depends on it.
  line.SetSql(
      "SELECT rowid AS ROW_ID FROM GLCOST WHERE USERID=:USERID AND DEBIT_CREDIT=:SIDE AND "
      "COST_CENTRE=:CENTRE "
      "AND GLCODE=:GLCODE AND EMPCODE=:DEPARTMENT ORDER BY rowid LIMIT 1");
  line.SetParam("USERID", db::Value(user));
  line.SetParam("SIDE", db::Value(side));
  line.SetParam("CENTRE", db::Value(centre));
  line.SetParam("GLCODE", db::Value(gl_code));
  line.SetParam("DEPARTMENT", db::Value(department));
  line.Open();
  db::Query write(Connection());
  if (line.Eof()) {
    write.SetSql(
        std::string("INSERT INTO GLCOST (USERID, DEBIT_CREDIT, GLCODE, GLDESC, COST_CENTRE, DEPARTMENT, "
                    "EMPCODE, COST_CENTRE_DESC, AMOUNT, ") +
        side_column +
        ") VALUES (:USERID, :SIDE, :GLCODE, :GLDESC, :CENTRE, :DEPARTMENT, :DEPARTMENT, :RAW_CENTRE, "
        ":AMOUNT, :AMOUNT)");
    write.SetParam("USERID", db::Value(user));
    write.SetParam("SIDE", db::Value(side));
    write.SetParam("GLCODE", db::Value(gl_code));
    write.SetParam("GLDESC", db::Value(frame::TrimmedField(gl, "DESC")));
    write.SetParam("CENTRE", db::Value(centre));
    write.SetParam("DEPARTMENT", db::Value(department));
    // The description keeps the cost centre as it was before translation. Later additions to the
    // line do not change it, so it shows that of the first employee posted.
    write.SetParam("RAW_CENTRE", db::Value(row_cost_centre_));
  } else {
    // Both columns grow together: a debit line of 1000 that receives 250 has 1250 in AMOUNT and in
    // DEBIT.
    write.SetSql(std::string("UPDATE GLCOST SET AMOUNT=AMOUNT+:AMOUNT, ") + side_column + "=" + side_column +
                 "+:AMOUNT WHERE rowid=:ROW_ID");
    write.SetParam("ROW_ID", line.FieldByName("ROW_ID"));
  }
  // Bound after the branch because both statements use :AMOUNT, each of them for two columns.
  write.SetParam("AMOUNT", db::Value(amount));
  write.ExecSQL();
}
