// Length of service, medical entitlement from the benefit scheme's service bands, claims already paid,
// and the split of one medical claim between employer and employee.
#pragma once

#include <optional>
#include <string_view>

#include "platform/db/dataset.h"
#include "platform/sys/currency.h"
#include "platform/sys/date.h"

namespace utilities {

// Service in years (months in mode "SET"), never below 0. Start date: HIRED_DATE with an empty start
// selector; else DOB when either start field is "DOB", CONFIRM_ON_DATE when the start field is
// "CONFIRM_ON_DATE", else HIRED_DATE. Period text "YYYY" (month 12) or "YYYYMM"; empty: 0. Modes "MTH",
// "DAY", "SET", anything else; in-year flag "P" or empty. Reads cut_off_date and end_date of the
// settings row (LEAVESET).
double LengthOfService(std::string_view start_selector, std::string_view period_text, std::string_view mode,
                       const db::Dataset& settings, const db::Dataset& employee, std::string_view in_year,
                       std::string_view start_field, std::string_view second_start_field);

// The MAX_CLAIM of the employee's scheme line's service bands for the years of service; 0 without a line.
sys::Currency EntitlementBand(db::Dataset& medsch, db::Dataset& medtbl, const db::Dataset& employee,
                              std::string_view medical_code, double years);

// The yearly entitlement of a claim type, prorated for employees who joined or left in the year.
sys::Currency GetMedicalEntitlement(db::Dataset& medsch, db::Dataset& medtbl, const db::Dataset& settings,
                                    std::optional<sys::Date> claim_date, const db::Dataset& employee,
                                    std::string_view service_basis, std::string_view period_text,
                                    std::string_view prorate_mode, std::string_view medical_code);

// EMPLOYER_AMOUNT of the approved claims of the employee and code dated from start to end.
sys::Currency SumApprovedClaims(db::Dataset& claims, std::string_view empcode, std::string_view medical_code,
                                sys::Date start, sys::Date end);

// The share capped at the scheme line's SUBLIMIT when that is not 0.
sys::Currency ApplySubLimit(sys::Currency share, sys::Currency sub_limit);

// Writes EMPLOYER_/EMPLOYEE_AMOUNT, EMPLOYER_/EMPLOYEE_PERCENT and CO_PAYMENT into the claim row (putting a
// browsed row into edit); the caller stores it.
void ComputeClaimCoPayment(std::string_view benefit_scheme, bool dependants_covered, db::Dataset& claim,
                           db::Dataset& medsch, sys::Currency balance);

}  // namespace utilities
