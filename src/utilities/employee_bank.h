// The employee's first bank row, as the utilities that carry bank details into EMP_BNK find or start it.
#pragma once

#include <string>

#include "platform/db/table.h"

namespace utilities {

// banks: EMP_BNK with an index led by EMP_CODE. Edits the employee's first row, or appends one with
// EMP_CODE and BANK_CODE the employee number and PERCENT 100; the caller sets the rest and posts.
void EditEmployeeBankRow(db::Table& banks, const std::string& emp_no);

}  // namespace utilities
