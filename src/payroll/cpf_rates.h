// The CPF rate rules every payroll module shares: which table and column hold a period's rates, the
// CPF year of a period and the CPF class of an employee's fund-levy code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/currency.h"

namespace payroll {

// The CPF rate table of a period (YYYYMM): CPFNEW2 from 201009, CPFNEW after 200706, else CPF.
std::string CpfRateTableName(int32_t period);

// Where the employer rate of a period (YYYYMM) is read: the rate table and its column, less a second
// column where the table holds the employer's and employee's shares together. Table and column always
// come from the same period.
struct CpfRateSource {
  const char* Table;
  const char* RateColumn;
  const char* LessColumn;  // empty: the rate column alone
};
const CpfRateSource& CpfRateSourceOf(int32_t period);

// The CPF year whose rates apply to a period text (YYYYMM).
int32_t CpfYearOfPeriod(std::string_view period_text);

// The CPF class of a fund-levy code; permanent residents are graded by years_since_pr (asked only for
// them). nullopt: the code has no CPF class and no rate applies.
std::optional<std::string> CpfClassOfFundLevy(std::string_view fund_levy,
                                              const std::function<sys::Currency()>& years_since_pr);

}  // namespace payroll
