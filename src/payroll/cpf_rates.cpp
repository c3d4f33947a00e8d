// The CPF rate rules: the rate table of a period, the CPF year and the class of a fund-levy code.
#include "payroll/cpf_rates.h"

#include <iterator>

namespace payroll {

namespace {

// Rate table generations, newest first: the first whose start the period reaches.
struct CpfRateGeneration {
  int32_t FromPeriod;
  CpfRateSource Source;
};
constexpr CpfRateGeneration kCpfRateGenerations[] = {
    {201009, {"CPFNEW2", "S5_ER_OW", ""}},
    {200707, {"CPFNEW", "S5_AW_ER", ""}},
    {0, {"CPF", "EMP_R%4", "EMP_E%4"}},
};

// CPF years by period text, bounds inclusive; any other period takes kLaterCpfYear.
struct CpfYearRow {
  const char* From;
  const char* To;
  int32_t Year;
};
constexpr CpfYearRow kCpfYears[] = {
    {"201103", "201108", 2012},
    {"201109", "201208", 2013},
    {"201209", "201312", 2014},
    {"201401", "201412", 2015},
};
constexpr int32_t kLaterCpfYear = 2016;

// Fund-levy codes that are a CPF class of their own or name one.
struct CpfClassRow {
  const char* FundLevy;
  const char* Class;
};
constexpr CpfClassRow kCpfClasses[] = {
    {"CLASS1", "S"}, {"COW", "COW"}, {"CSM", "CSM"}, {"NPE", "NPE"}, {"PEN", "PEN"},
};
// Permanent residents' classes by years since approval: the first whose bound the years do not pass.
constexpr const char* kPermanentResidentCodes[] = {"PR_ER", "PR"};
struct PrClassRow {
  int64_t UpToYears;  // whole years; 0: no bound
  const char* Class;
};
constexpr PrClassRow kPrClasses[] = {{1, "PR1"}, {2, "PR2"}, {0, "PR3"}};

}  // namespace

const CpfRateSource& CpfRateSourceOf(int32_t period) {
  for (const auto& generation : kCpfRateGenerations) {
    if (period >= generation.FromPeriod) return generation.Source;
  }
  return kCpfRateGenerations[std::size(kCpfRateGenerations) - 1].Source;
}

std::string CpfRateTableName(int32_t period) { return CpfRateSourceOf(period).Table; }

int32_t CpfYearOfPeriod(std::string_view period_text) {
  for (const auto& row : kCpfYears) {
    if (period_text >= row.From && period_text <= row.To) return row.Year;
  }
  return kLaterCpfYear;
}

std::optional<std::string> CpfClassOfFundLevy(std::string_view fund_levy,
                                              const std::function<sys::Currency()>& years_since_pr) {
  for (const auto& row : kCpfClasses) {
    if (fund_levy == row.FundLevy) return row.Class;
  }
  for (const char* code : kPermanentResidentCodes) {
    if (fund_levy != code) continue;
    const sys::Currency years = years_since_pr();
    for (const auto& row : kPrClasses) {
      if (row.UpToYears == 0 || years <= sys::Currency::FromUnits(row.UpToYears)) return row.Class;
    }
  }
  return std::nullopt;
}

}  // namespace payroll
