// Client profile UROK: the vacation and PTO accrual read from the fourth worksheet of a workbook. The
// profile sets the accounts and row bounds in GLPARA and gives the workbook's rows as files["PARA3"]
// (one "row<TAB>column A<TAB>column L" line each, as typed); WriteRunInputs writes the workbook under the
// name PARA3 stores into the run's export folder. Block 1 lists every cost centre with a blank row and a zero
// row among them; block 2 reverses part of one accrual after a blank row that the blank count carried over
// from block 1 still lets through.
#include "client_profiles.h"

namespace gen::detail {
namespace {

constexpr std::string_view kAccrued = "2270";
constexpr std::string_view kExpense = "6270";
constexpr int kFirstRow = 2;
constexpr int kReversalRow = 31;
constexpr int64_t kReversal = -2500;

struct AccrualRow {
  int row;
  std::string cost_centre;
  std::string amount;  // as typed; a leading apostrophe makes it a text
  int64_t cents;
};

std::vector<AccrualRow> AccrualRows(sqlite3* db) {
  std::vector<AccrualRow> rows;
  int row = kFirstRow;
  int64_t index = 0;
  for (const auto& code : ReadRows(db, "SELECT CODE FROM CODE WHERE CATEGORY = 'CST' ORDER BY CODE")) {
    if (index == 3) ++row;  // a blank row
    const int64_t cents = index == 5 ? 0 : 10000 + 1234 * index;
    const std::string text = CentsText(cents);
    rows.push_back({row++, code[0], index == 2 ? "' " + text + " " : text, cents});
    ++index;
  }
  rows.push_back({kReversalRow, rows.front().cost_centre, CentsText(kReversal), kReversal});
  return rows;
}

void Write(sqlite3* db, const CompanyOptions& options) {
  Execute(db,
          "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, SEQ, CONTROL) VALUES (?, 'Accrued vacation and "
          "PTO', 'B', 900, 'N')",
          {kAccrued});
  AddPlAccount(db, kExpense, "Vacation and PTO expense");
  AddGlParameter(db, options, "PARA1", "Accrued per cost centre", kAccrued);
  AddGlParameter(db, options, "PARA2", "Accrual total account", kExpense);
  AddGlParameter(db, options, "PARA3", "Accrual workbook", kAccrualWorkbookName);
  // Block 1 ends on nine blank rows; block 2 starts on a tenth.
  AddGlParameter(db, options, "PARA4", "Block 1 first row", "2");
  AddGlParameter(db, options, "PARA5", "Block 1 last row", "19");
  AddGlParameter(db, options, "PARA6", "Block 2 first row", "30");
  AddGlParameter(db, options, "PARA7", "Block 2 last row", "40");
}

// Each row credits its cost centre and debits the total; the reversal of block 2 (a negative amount on
// the debit side) ends up on the same sides.
void Expect(sqlite3* db, const CompanyOptions&, Movements& movements) {
  for (const AccrualRow& r : AccrualRows(db)) {
    const int64_t amount = r.cents < 0 ? -r.cents : r.cents;
    movements[std::string(kAccrued)] -= amount;
    movements[std::string(kExpense)] += amount;
  }
}

void Files(sqlite3* db, const CompanyOptions&, std::map<std::string, std::string>& files) {
  std::string text;
  for (const AccrualRow& r : AccrualRows(db)) {
    text += std::to_string(r.row) + "\t" + r.cost_centre + "\t" + r.amount + "\n";
  }
  files["PARA3"] = text;
}

}  // namespace

const ClientProfile& UrokProfile() {
  static const ClientProfile profile{"UROK", Write, nullptr, Expect, nullptr, Files};
  return profile;
}

}  // namespace gen::detail
