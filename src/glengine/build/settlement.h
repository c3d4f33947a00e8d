// Shares of an employee's bank part of the net pay over the bank accounts.
#pragma once

#include <string>
#include <vector>

#include "platform/sys/currency.h"

namespace glengine {

// One EMP_BNK account of an employee, in index order.
struct BankAccount {
  std::string AccountNo;
  sys::Currency Amount;   // fixed amount; 0 = none
  sys::Currency Percent;  // share in percent
};

// What each account receives of nett. One account: nett rounded to cents. With fixed amounts:
// each fixed account its amount, and the rest to one account only, the last one without a fixed
// amount. Otherwise by percentage, rounded to cents, the last account taking the remainder.
std::vector<sys::Currency> BankAccountShares(sys::Currency nett, const std::vector<BankAccount>& accounts);

}  // namespace glengine
