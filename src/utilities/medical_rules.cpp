// Length of service, medical entitlement, claims paid and the claim co-payment split.
#include "utilities/medical_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "frame/dates.h"
#include "frame/numbers.h"
#include "platform/ui/messages.h"

namespace utilities {

namespace {

// The settings' cut-off day; 50 stands for 15 in the settings the rules were written for.
double CutOffDay(const db::Dataset& settings) {
  // A cut-off of 0 passes through unchanged and switches the cut-off off in LengthOfService, which
  // tests c > 0 before it compares days.
  const double c = settings.FieldByName("CUT_OFF_DATE").AsCurrency().ToDouble();
  return c == 50 ? 15 : c;
}

// An empty date counts as the zero date, so missing employee data gives zero or full service.
sys::Date DateOrZero(const db::Dataset& row, std::string_view column) {
  return row.FieldByName(column).AsDate().value_or(sys::Date());
}

// True only when the whole text is one number. from_chars stops quietly at the first character it
// can't use, so the check on end is what refuses "20x4"; empty text fails through ec. Spaces are
// not skipped. A refused text may still have changed out, so callers must not use it after false.
bool ParseNumber(std::string_view digits, int& out) {
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  return ec == std::errc() && end == digits.data() + digits.size();
}

// Numbers months without a break at the year's end, so a difference of two indexes is a count of
// months: December 2023 is 24288 and January 2024 is 24289. LengthOfService builds the same index
// by hand as yp * 12 + month, so both must keep months running from 1 to 12.
int MonthIndex(sys::Date d) { return d.Year() * 12 + d.Month(); }

}  // namespace

// Counts both the first and the last month or day, then divides by the length of a year except in
// mode "SET". For example, hired 10 March 2020, period "202406", cut-off 15 and an empty mode: the
// end is 24294, the start 24243, so 24294 - 24243 + 1 = 52 months, or about 4.33 years.
double LengthOfService(std::string_view start_selector, std::string_view period_text, std::string_view mode,
                       const db::Dataset& settings, const db::Dataset& employee, std::string_view in_year,
                       std::string_view start_field, std::string_view second_start_field) {
  int yp = 0, mp = 12;
  // A year that can't be read gives 0 service rather than an error. A five-character text is long
  // enough for the year but too short for a month, so it keeps month 12.
  if (period_text.size() < 4 || !ParseNumber(period_text.substr(0, 4), yp)) return 0;
  if (period_text.size() >= 6 && !ParseNumber(period_text.substr(4, 2), mp)) return 0;

  // The two start fields count only with a non-empty selector. GetMedicalEntitlement passes both
  // of them empty, so its service runs from HIRED_DATE even when its basis is "CONFIRM_ON".
  const char* start_column = "HIRED_DATE";
  if (!start_selector.empty()) {
    if (second_start_field == "DOB" || start_field == "DOB") {
      start_column = "DOB";
    } else if (start_field == "CONFIRM_ON_DATE") {
      start_column = "CONFIRM_ON_DATE";
    }
  }
  const sys::Date s = DateOrZero(employee, start_column);
  const std::optional<sys::Date> t = employee.FieldByName("TERMINATION_DATE").AsDate();
  const double c = CutOffDay(settings);
  // With "P" the modes "MTH" and "DAY" count only what falls in the year yp; the other modes
  // ignore the flag.
  const bool in_year_flag = in_year == "P";
  // Months from the start month to end; the start month counts only when joined on or before the cut-off.
  const auto months_from_start = [&](int end) {
    // The 1 makes the count include both end months. With a cut-off of 15, someone who joined on
    // the 15th gets the month and someone who joined on the 16th does not.
    return end - MonthIndex(s) + ((c > 0 && s.Day() > c) ? 0 : 1);
  };

  double result = 0;
  if (mode == "MTH") {
    // Without a termination the count runs to December of yp. A leaver's last month counts only
    // when the leaving day is after the cut-off, the mirror of the joining rule: leaving on 10
    // June with a cut-off of 15 makes May the last month.
    int end = yp * 12 + 12;
    if (t) end = MonthIndex(*t) - ((c > 0 && t->Day() <= c) ? 1 : 0);
    // For someone hired in another year the "P" count starts in January: for 2024 that is 24300 -
    // 24289 + 1 = 12 months, a fraction of 1. Someone hired in yp itself is counted from the start
    // month: 20 April 2024 with a cut-off of 15 gives 8 months.
    const int months = (yp != s.Year() && in_year_flag) ? end - (yp * 12 + 1) + 1 : months_from_start(end);
    result = months / 12.0;
  } else if (mode == "DAY") {
    const sys::Date year_start = sys::Date::FromYmd(yp, 1, 1);
    const sys::Date from = in_year_flag ? std::max(year_start, s) : s;
    const sys::Date to = t ? *t : sys::Date::FromYmd(yp, 12, 31);
    // The 1 counts the last day as well. Hired 1 July 2023 with "P", the days to 31 December are
    // 184, and 184 / 365 is about 0.504.
    const int days = (to - from) + 1;
    // Dividing by 366 in a leap year makes a full year exactly 1, which GetMedicalEntitlement
    // relies on to skip proration. Counting from CONFIRM_ON_DATE uses 365 in every year.
    const double year_days = (start_field != "CONFIRM_ON_DATE" && frame::LeapYearTest(yp)) ? 366 : 365;
    result = days / year_days;
  } else if (mode == "SET") {
    // The one mode that returns months undivided; it runs to the month of the settings' END_DATE
    // and takes no notice of a termination date.
    result = months_from_start(MonthIndex(DateOrZero(settings, "END_DATE")));
  } else {
    // A termination month replaces the period's month and counts in full here: unlike in "MTH",
    // the cut-off applies to the joining day only.
    result = months_from_start(t ? MonthIndex(*t) : yp * 12 + mp) / 12.0;
  }
  // A start after the end would give a negative count, for example when the period lies before the
  // hiring date.
  return std::max(result, 0.0);
}

// Two steps: the scheme and claim code find the line in medsch, and the line's TRNNO finds its
// bands in medtbl. The key holds two of the four index fields, so SUBCLAIM and CLAIMTYPE are not
// matched. Both datasets are left with a changed index and position.
sys::Currency EntitlementBand(db::Dataset& medsch, db::Dataset& medtbl, const db::Dataset& employee,
                              std::string_view medical_code, double years) {
  medsch.SetIndexFields("SCHEME_CODE;CLAIM_CODE;SUBCLAIM;CLAIMTYPE");
  // Without its own scheme line a claim has no bands: never those of a line another look-up left current.
  if (!medsch.FindKey({employee.FieldByName("BENEFIT_SCHEME").AsString(), medical_code})) return {};
  const int64_t trnno = medsch.FieldByName("TRNNO").AsInteger();
  medtbl.SetIndexFields("TRNNO;ID");
  double entitlement = 0;
  if (medtbl.FindKey({trnno})) {
    // With bands 0 to 2 paying 500, 2 to 5 paying 800 and 5 to 0 paying 1000, 3 years gives 800
    // and 7 years gives 1000 from the open-ended band. Exactly 2 years gives 500, since the upper
    // end belongs to the earlier band.
    for (; !medtbl.Eof() && medtbl.FieldByName("TRNNO").AsInteger() == trnno; medtbl.Next()) {
      const double from = medtbl.FieldByName("FROM").AsFloat();
      const double to = medtbl.FieldByName("TO").AsFloat();
      // Relies on the ID order giving rising FROM values: the first band that starts later ends
      // the search, and an open-ended amount found before it stands.
      if (from > years) break;
      if (years <= to) {
        entitlement = medtbl.FieldByName("MAX_CLAIM").AsFloat();
        break;
      }
      // An open-ended band counts, but a later band may still fit.
      if (to == 0) entitlement = medtbl.FieldByName("MAX_CLAIM").AsFloat();
    }
  }
  return sys::Currency::FromDouble(entitlement);
}

// Measures service twice: the whole service picks the band, and the part of it within the period's
// year prorates the band's amount. Modes "C" and "D" measure both by days, the others by months.
sys::Currency GetMedicalEntitlement(db::Dataset& medsch, db::Dataset& medtbl, const db::Dataset& settings,
                                    std::optional<sys::Date> claim_date, const db::Dataset& employee,
                                    std::string_view service_basis, std::string_view period_text,
                                    std::string_view prorate_mode, std::string_view medical_code) {
  const bool by_days = prorate_mode == "C" || prorate_mode == "D";
  const double years =
      LengthOfService(service_basis, period_text, by_days ? "DAY" : "", settings, employee, "", "", "");
  const double fraction =
      LengthOfService(service_basis, period_text, by_days ? "DAY" : "MTH", settings, employee, "P", "", "");
  sys::Currency entitlement = EntitlementBand(medsch, medtbl, employee, medical_code, years);
  // This basis is all or nothing and never prorated. A claim on the confirmation day itself is
  // covered; a missing claim date counts as the zero date, so a later confirmation gives 0.
  if (service_basis == "CONFIRM_ON") {
    const std::optional<sys::Date> confirmed = employee.FieldByName("CONFIRM_ON_DATE").AsDate();
    return (!confirmed || *confirmed > claim_date.value_or(sys::Date())) ? sys::Currency() : entitlement;
  }
  if (fraction >= 1) return entitlement;
  const auto prorated = [&] {
    return sys::Currency::FromDouble(frame::RoundDec(entitlement.ToLongDouble() * fraction, 2));
  };
  // "C" prorates to two decimals first and then rounds to a whole amount, halves up. 500 at 184 /
  // 365 becomes 252.05 and then 252, where "D" keeps 252.05. The order matters: 252.497 turns into
  // 252.50 and so into 253.
  if (prorate_mode == "C") {
    const double cents = prorated().ToDouble();
    const double whole = std::floor(cents);
    entitlement = sys::Currency::FromDouble(cents - whole >= 0.5 ? whole + 1 : whole);
  } else if (prorate_mode == "D" || prorate_mode == "T" || prorate_mode == "S") {
    entitlement = prorated();
  }
  return entitlement;
}

sys::Currency SumApprovedClaims(db::Dataset& claims, std::string_view empcode, std::string_view medical_code,
                                sys::Date start, sys::Date end) {
  claims.SetIndexFields("EMPCODE;MEDICAL_CODE;MEDICAL_DATE;DATE_SERIALNUM");
  // Lands on the first claim at or after start. DATE_SERIALNUM is left out of the key, so the scan
  // begins before the serial numbers of that day and takes in all its claims.
  claims.FindNearest({empcode, medical_code, start});
  sys::Currency sum;
  for (; !claims.Eof(); claims.Next()) {
    // The index keeps the wanted rows together in date order, so the first one outside ends the
    // scan. An unapproved claim is merely passed over below, as approved ones may follow it.
    if (claims.FieldByName("EMPCODE").AsString() != empcode ||
        claims.FieldByName("MEDICAL_CODE").AsString() != medical_code ||
        claims.FieldByName("MEDICAL_DATE").AsDate().value_or(sys::Date()) > end) {
      break;
    }
    if (claims.FieldByName("CLAIM_APPROVED").AsBoolean())
      sum += claims.FieldByName("EMPLOYER_AMOUNT").AsCurrency();
  }
  return sum;
}

sys::Currency ApplySubLimit(sys::Currency share, sys::Currency sub_limit) {
  return (!sub_limit.IsZero() && share > sub_limit) ? sub_limit : share;
}

namespace {

// The split of a claim by the scheme line's item type and the patient: first matching row wins.
enum class Item { kNotT, kT };
enum class Patient { kAny, kInpatient, kOutpatient };  // outpatient: "O" or "S"
enum class Who { kAny, kEmployee, kDependant };
enum class Sector { kAny, kPri, kNotPri };
// A gated rule matches while the claim's HIC or OPD field holds anything but "T", an empty field
// included.
enum class Gate { kNone, kHicNotT, kOpdNotT };
// Says whether a matching rule turns CO_PAYMENT on. No value turns it off: kUnchanged keeps what
// the row holds, and only NoCover writes false.
enum class CoPay { kUnchanged, kTrue, kWhenColumnNotZero };
enum class Outcome { kPayShare, kPayShareCappedAtPte, kNoCover };
// The first five fields are conditions that must all hold; the rest say what the match does.
// CoPayColumn is read only with kWhenColumnNotZero, so a rule with that value must name a real
// medsch column.
struct SplitRule {
  Item ItemType;
  Patient PatientType;
  Who Person;
  Sector SectorCode;
  Gate Flag;
  CoPay SetCoPayment;
  const char* CoPayColumn;
  bool NeedsDependantCover;  // not covered: no cover
  Outcome Result;
};
// The order decides. The two gated kNoCover rows must stay above the paying kT rows, which would
// otherwise match the same claims first. The three kNotT rows cover every claim of that kind
// between them, while a kT claim whose patient type is not "I", "O" or "S" matches no row.
constexpr SplitRule kSplitRules[] = {
    {Item::kNotT, Patient::kAny, Who::kDependant, Sector::kAny, Gate::kNone, CoPay::kWhenColumnNotZero,
     "OUT_DEP", true, Outcome::kPayShare},
    {Item::kNotT, Patient::kAny, Who::kEmployee, Sector::kNotPri, Gate::kNone, CoPay::kTrue, "", false,
     Outcome::kPayShare},
    {Item::kNotT, Patient::kAny, Who::kEmployee, Sector::kPri, Gate::kNone, CoPay::kUnchanged, "", false,
     Outcome::kPayShareCappedAtPte},
    {Item::kT, Patient::kInpatient, Who::kAny, Sector::kAny, Gate::kHicNotT, CoPay::kUnchanged, "", false,
     Outcome::kNoCover},
    {Item::kT, Patient::kOutpatient, Who::kAny, Sector::kAny, Gate::kOpdNotT, CoPay::kUnchanged, "", false,
     Outcome::kNoCover},
    {Item::kT, Patient::kOutpatient, Who::kEmployee, Sector::kAny, Gate::kNone, CoPay::kWhenColumnNotZero,
     "OUT_EE", false, Outcome::kPayShare},
    {Item::kT, Patient::kOutpatient, Who::kDependant, Sector::kAny, Gate::kNone, CoPay::kWhenColumnNotZero,
     "OUT_DEP", true, Outcome::kPayShare},
    {Item::kT, Patient::kInpatient, Who::kEmployee, Sector::kAny, Gate::kNone, CoPay::kWhenColumnNotZero,
     "IN_EE", false, Outcome::kPayShare},
    {Item::kT, Patient::kInpatient, Who::kDependant, Sector::kAny, Gate::kNone, CoPay::kWhenColumnNotZero,
     "IN_DEP", true, Outcome::kPayShare},
};

bool Matches(const SplitRule& rule, const db::Dataset& claim, const db::Dataset& line) {
  const std::string patient = claim.FieldByName("PATIENT_TYPE").AsString();
  const bool dependant = !claim.FieldByName("EE_DEP").AsString().empty();
  const bool pri = claim.FieldByName("SECTOR_CODE").AsString() == "Pri";
  // Anything but "T" in ITEMTYPE, an empty value included, counts as kNotT.
  if ((line.FieldByName("ITEMTYPE").AsString() == "T") != (rule.ItemType == Item::kT)) return false;
  if (rule.PatientType == Patient::kInpatient && patient != "I") return false;
  if (rule.PatientType == Patient::kOutpatient && patient != "O" && patient != "S") return false;
  if (rule.Person != Who::kAny && dependant != (rule.Person == Who::kDependant)) return false;
  if (rule.SectorCode != Sector::kAny && pri != (rule.SectorCode == Sector::kPri)) return false;
  if (rule.Flag == Gate::kHicNotT && claim.FieldByName("HIC").AsString() == "T") return false;
  if (rule.Flag == Gate::kOpdNotT && claim.FieldByName("OPD").AsString() == "T") return false;
  return true;
}

// Writes the employer's part x of the claim amount a and the percents that follow from it.
void Pay(db::Dataset& claim, sys::Currency a, sys::Currency x) {
  claim.SetField("EMPLOYER_AMOUNT", x);
  // The employee's amount is the remainder, not a second rounding, so the two always add up to a.
  claim.SetField("EMPLOYEE_AMOUNT", a - x);
  // A claim of 0 is the employee's in full rather than a division by zero.
  const double employer_percent =
      a.IsZero() ? 0 : frame::RoundDec(x.ToLongDouble() / a.ToLongDouble(), 6) * 100;
  // Rounding the ratio to six decimals leaves four in the percent: 60 of 90 gives 0.666667 and so
  // 66.6667, and the employee gets the remaining 33.3333.
  const sys::Currency percent = sys::Currency::FromDouble(employer_percent);
  claim.SetField("EMPLOYER_PERCENT", percent);
  claim.SetField("EMPLOYEE_PERCENT", sys::Currency::FromUnits(100) - percent);
}

// Puts the whole claim on the employee and clears CO_PAYMENT, which Pay leaves alone.
void NoCover(db::Dataset& claim, sys::Currency a) {
  claim.SetField("CO_PAYMENT", false);
  claim.SetField("EMPLOYEE_PERCENT", sys::Currency::FromUnits(100));
  claim.SetField("EMPLOYER_PERCENT", sys::Currency());
  claim.SetField("EMPLOYER_AMOUNT", sys::Currency());
  claim.SetField("EMPLOYEE_AMOUNT", a);
}

}  // namespace

// Works in a fixed order: the co-payment percent gives the share, the sub-limit and the balance
// cut it, the first matching split rule writes it, and the sector step may write it again. Each
// step reads what the earlier ones left in share or in the claim row, so they can't be swapped
// freely.
void ComputeClaimCoPayment(std::string_view benefit_scheme, bool dependants_covered, db::Dataset& claim,
                           db::Dataset& medsch, sys::Currency balance) {
  if (claim.state() == db::Dataset::State::kBrowse) claim.Edit();
  const sys::Currency a = claim.FieldByName("CLAIM_AMOUNT").AsCurrency();
  medsch.SetIndexFields("SCHEME_CODE;CLAIM_CODE;SUBCLAIM;CLAIMTYPE");
  // Without a scheme line the employer bears the whole claim, the user is told, and CO_PAYMENT
  // keeps its value.
  if (!medsch.FindKey({benefit_scheme, claim.FieldByName("MEDICAL_CODE"), claim.FieldByName("SUBCODE")})) {
    claim.SetField("EMPLOYER_AMOUNT", a);
    claim.SetField("EMPLOYEE_AMOUNT", sys::Currency());
    claim.SetField("EMPLOYER_PERCENT", sys::Currency::FromUnits(100));
    claim.SetField("EMPLOYEE_PERCENT", sys::Currency());
    ui::Messages().Inform("Information", "Unable to locate claim entitlement!. Employee#" +
                                             claim.FieldByName("EMPCODE").AsString());
    return;
  }
  const std::string patient = claim.FieldByName("PATIENT_TYPE").AsString();
  const std::string sector = claim.FieldByName("SECTOR_CODE").AsString();
  const bool dependant = !claim.FieldByName("EE_DEP").AsString().empty();
  // Patient type "S" in sector "Pri" keeps the EMPLOYEE_PERCENT already in the row, and so does a
  // patient type other than "S", "O" or "I", for which column stays null.
  if (!(patient == "S" && sector == "Pri")) {
    const char* column = nullptr;
    if (patient == "S" || patient == "O") column = dependant ? "OUT_DEP" : "OUT_EE";
    if (patient == "I") column = dependant ? "IN_DEP" : "IN_EE";
    if (column) claim.SetField("EMPLOYEE_PERCENT", medsch.FieldByName(column).AsCurrency());
  }
  // Read back from the row so that a copied percent and a kept one take the same path. A claim of
  // 120 at 25 percent gives a share of 90.
  const long double co_payment = claim.FieldByName("EMPLOYEE_PERCENT").AsCurrency().ToLongDouble();
  sys::Currency share =
      sys::Currency::FromDouble(frame::RoundDec(a.ToLongDouble() * (100 - co_payment) / 100, 2));
  if (!claim.FieldByName("SUBCODE").AsString().empty()) {
    share = ApplySubLimit(share, medsch.FieldByName("SUBLIMIT").AsCurrency());
    claim.SetField("EMPLOYER_AMOUNT", share);
    claim.SetField("EMPLOYEE_AMOUNT", a - share);
  }
  // What is left of the entitlement caps the share: 90 with a balance of 40 becomes 40, and an
  // overdrawn balance gives 0 rather than a negative payment.
  if (balance < share) share = std::max(balance, sys::Currency());

  const sys::Currency limit_pte = medsch.FieldByName("LIMIT_PTE").AsCurrency();
  const auto rule = std::find_if(std::begin(kSplitRules), std::end(kSplitRules),
                                 [&](const SplitRule& r) { return Matches(r, claim, medsch); });
  // When no rule matches, the percents and amounts stay as the steps above left them, unless the
  // sector step writes them.
  if (rule != std::end(kSplitRules)) {
    if (rule->NeedsDependantCover && !dependants_covered) {
      NoCover(claim, a);
    } else if (rule->Result == Outcome::kNoCover) {
      NoCover(claim, a);
    } else {
      if (rule->SetCoPayment == CoPay::kTrue ||
          (rule->SetCoPayment == CoPay::kWhenColumnNotZero &&
           !medsch.FieldByName(rule->CoPayColumn).AsCurrency().IsZero())) {
        claim.SetField("CO_PAYMENT", true);
      }
      Pay(claim, a, rule->Result == Outcome::kPayShareCappedAtPte ? std::min(share, limit_pte) : share);
    }
  }

  // The sector step comes last and also replaces a no-cover result.
  const sys::Currency limit_gov = medsch.FieldByName("LIMIT_GOV").AsCurrency();
  if (sector == "Pri") {
    Pay(claim, a, std::min(share, limit_pte));
  } else if (sector == "Gov" && !limit_gov.IsZero()) {
    // Read back after the rule step, so a no-cover result arrives as 0 percent and the employer's
    // part stays 0.
    const long double employer_percent = claim.FieldByName("EMPLOYER_PERCENT").AsCurrency().ToLongDouble();
    const sys::Currency x =
        sys::Currency::FromDouble(frame::RoundDec(employer_percent * share.ToLongDouble() / 100, 6));
    Pay(claim, a, std::min(x, limit_gov));
  }
}

}  // namespace utilities
