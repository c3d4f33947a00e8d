// TFormReadFile: the one-off conversions (bank details from a workbook; internal orders and GL control
// flags from two work tables).
#include <charconv>
#include <stdexcept>

#include <QLineEdit>

#include "frame/progress.h"
#include "platform/db/connection.h"
#include "platform/ui/messages.h"
#include "platform/workbook/workbook.h"
#include "utilities/employee_bank.h"
#include "utilities/form_read_file.h"

namespace utilities {

namespace {

// Runs two one-off conversions over the tables of the connection and the form's own EMPLOYEE_. One
// walks a worksheet and writes the bank details of the employees it finds to EMPLOYEE, EMP_BNK and
// PAY_BANK; the other copies order numbers to EMPMISC and flags GLLINE rows reached through
// GLBODY. Both start with RequireColumn, so a database without the new column is refused before a
// row changes. Rows are then posted one at a time, and a row whose keys find no match is passed
// over.
constexpr int kFirstBankRow = 3;
// Overseas transfers go through this bank id with no branch; the layout's field is switched to suit.
constexpr const char* kTransferBankId = "9999";

// Some databases lack columns the conversions write: stop before the first write, naming the column.
void RequireColumn(db::Connection& connection, const std::string& table, const std::string& column) {
  // Find gives a negative number for a column the table does not have.
  if (connection.GetTableInfo(table)->Find(column) < 0)
    throw std::runtime_error("Table " + table + " has no column " + column + ": nothing was converted.");
}

// Works on the row the caller has just found and posts at once, so the next FindKey starts from a
// saved row.
void SetOne(db::Table& table, const char* field, const std::string& value) {
  table.Edit();
  table.SetField(field, value);
  table.Post();
}

}  // namespace

void TFormReadFile::Button2Click() {
  RequireColumn(connection_, "EMP_BNK", "INTER_BANK_ROUTE_MTD");
  const std::string file = FileName();
  const workbook::Workbook book = workbook::Workbook::Open(file);
  const std::string sheet_text = Edit3->text().toStdString();
  int sheet_index = -1;
  // from_chars stops at the first character that cannot belong to the number, so the end pointer
  // is compared too: "8x" parses as 8 but is refused, as is an empty text.
  const auto [end, ec] =
      std::from_chars(sheet_text.data(), sheet_text.data() + sheet_text.size(), sheet_index);
  if (ec != std::errc() || end != sheet_text.data() + sheet_text.size() || sheet_index < 0 ||
      sheet_index >= book.SheetCount())
    throw std::runtime_error(file + " has no worksheet " + sheet_text + " (counted from 0; it has " +
                             std::to_string(book.SheetCount()) + ")");
  const workbook::Sheet& sheet = book.sheet(sheet_index);

  db::Table layouts(connection_, "OUTDSK_D");
  layouts.SetIndexFields("CODE;FIELDTYPE");
  layouts.Open();
  // The layout change is made only when this row exists; without it the bank details are still
  // converted.
  if (layouts.FindKey({"CITIGDF", "D41"})) {
    layouts.Edit();
    layouts.SetField("VALUE", "IS");
    layouts.SetField("FORMULA_CODE", "FX1");
    layouts.Post();
  }
  db::Table banks(connection_, "EMP_BNK");
  banks.SetIndexFields("EMP_CODE;BANK_ID;BANK_AC_NO;CYCLE");
  banks.Open();
  EMPLOYEE_.Close();
  EMPLOYEE_.SetIndexFields("EMP_NO");
  EMPLOYEE_.Open();
  db::Table pay_banks(connection_, "PAY_BANK");
  pay_banks.SetIndexFields("BANK_ID;BANK_BRANCH");
  pay_banks.Open();

  int processed = 0;
  // The number of rows is not known beforehand: the loop ends at the first blank in column A or
  // when StepProgress returns false, so rows below a blank one are not read.
  for (int row = kFirstBankRow; frame::StepProgress(); ++row) {
    const auto cell = [&](const char* column) {
      return db::ToUpper(sheet.Text(column + std::to_string(row)));
    };
    const std::string emp_no = cell("A");
    if (emp_no.empty()) break;
    // An unknown number is skipped and not counted, so PROCESSED COUNT can be lower than the rows
    // read.
    if (!EMPLOYEE_.FindKey({emp_no})) continue;
    frame::ShowProgress(1000, "Employee# " + emp_no + " Updating record in progress!");
    const std::string account = cell("D");
    EMPLOYEE_.Edit();
    EMPLOYEE_.SetField("BANK_AC_NO", account);
    EMPLOYEE_.SetField("BANK_ID", kTransferBankId);
    EMPLOYEE_.SetField("BANK_BRANCH_CODE", "");
    EMPLOYEE_.Post();

    // Leaves banks in edit or append state; the fields below complete the row and Post saves it.
    EditEmployeeBankRow(banks, emp_no);
    const std::pair<const char*, std::string> fields[] = {
        {"BANK_ID", kTransferBankId},
        {"BANK_AC_NO", account},
        {"BANK_BRANCH", ""},
        {"BENEFICIARY", cell("C")},
        {"DESCR1", cell("G")},
        {"RECEIVER_BANK_NAME", cell("E")},
        {"B_BANK_ADDR1", cell("F")},
        {"INTER_BANK_SWIFTCODE", cell("I")},
        {"INTER_BANK_NAME", cell("J")},
        {"INTER_BANK_CTRY", cell("K")},
        {"INTER_BANK_ROUTE_MTD", ""},
        {"B_COUNTRY", ""},
    };
    for (const auto& [name, value] : fields) banks.SetField(name, value);
    banks.Post();

    ++processed;
    const std::string bank_id = banks.FieldByName("BANK_ID").AsString();
    const std::string branch = banks.FieldByName("BANK_BRANCH").AsString();
    // The rows carry the same bank id and branch, so the first one adds the PAY_BANK row if it is
    // absent and later ones find it.
    if (!pay_banks.FindKey({bank_id, branch})) {
      pay_banks.Append();
      pay_banks.SetField("BANK_ID", bank_id);
      pay_banks.SetField("BANK_BRANCH", branch);
      pay_banks.SetField("BANK_NAME", "TT");
      pay_banks.Post();
    }
  }
  frame::CloseProgress();
  ui::Messages().Inform(kReadFileCaption, "PROCESSED COUNT : " + std::to_string(processed));
}

void TFormReadFile::Button3Click() {
  RequireColumn(connection_, "GLLINE", "CONTROL");
  EMPLOYEE_.Close();
  EMPLOYEE_.SetIndexFields("EMP_NO");
  EMPLOYEE_.Open();
  db::Table misc(connection_, "EMPMISC");
  misc.SetIndexFields("EMP_NO");
  misc.Open();
  db::Table orders(connection_, "INTERNAL_ORDER");
  orders.SetIndexFields("EMPCODE");
  orders.Open();
  for (EMPLOYEE_.First(); !EMPLOYEE_.Eof(); EMPLOYEE_.Next()) {
    // Both cursors must stand on their match before the writes: the order is found by EMP_ALIAS,
    // the EMPMISC row by EMP_NO.
    if (!orders.FindKey({EMPLOYEE_.FieldByName("EMP_ALIAS").AsString()}) ||
        !misc.FindKey({EMPLOYEE_.FieldByName("EMP_NO").AsString()}))
      continue;
    SetOne(misc, "CHAR10", orders.FieldByName("INTERNAL_O").AsString());
    SetOne(orders, "UPDATED", "T");
  }

  db::Table lines(connection_, "GLLINE");
  lines.SetIndexFields("DEBIT_CREDIT;LINE");
  lines.Open();
  db::Table breaks(connection_, "BREAK");
  breaks.SetIndexFields("CODE");
  breaks.Open();
  db::Table bodies(connection_, "GLBODY");
  bodies.Open();
  for (bodies.First(); !bodies.Eof(); bodies.Next()) {
    // Several bodies can lead to the same line or break; it is then written again with the same
    // value, so their order does not matter.
    if (!breaks.FindKey({bodies.FieldByName("ALLOW_DED_CODE").AsString()}) ||
        !lines.FindKey(
            {bodies.FieldByName("DEBIT_CREDIT").AsString(), bodies.FieldByName("LINE").AsString()}))
      continue;
    SetOne(lines, "CONTROL", "Y");
    SetOne(breaks, "UPDATED", "T");
  }
}

}  // namespace utilities
