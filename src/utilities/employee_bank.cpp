// EditEmployeeBankRow: found by the employee alone, else a whole-pay row of the employee's own.
#include "utilities/employee_bank.h"

namespace utilities {

void EditEmployeeBankRow(db::Table& banks, const std::string& emp_no) {
  if (banks.FindKey({emp_no})) {
    banks.Edit();
    return;
  }
  banks.Append();
  banks.SetField("EMP_CODE", emp_no);
  banks.SetField("BANK_CODE", emp_no);
  banks.SetField("PERCENT", 100);
}

}  // namespace utilities
