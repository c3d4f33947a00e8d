// The demo company's employees and one end-month pay run: masters, pay results, payments and claims.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "gen_internal.h"

namespace gen::detail {

namespace {

// Rounds a / b to the nearest whole number, halves up; a and b positive.
int64_t DivRound(int64_t a, int64_t b) { return (2 * a + b) / (2 * b); }

// Pads but never cuts: Pad(7, 3) gives "007" and Pad(1234, 3) gives "1234".
std::string Pad(int64_t number, int width) {
  std::string text = std::to_string(number);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

std::string IsoDate(int year, int month, int day) {
  return Pad(year, 4) + "-" + Pad(month, 2) + "-" + Pad(day, 2);
}

// A Singapore identity number with its check letter: S/T for citizens and residents, G for foreigners.
std::string IdentityNumber(Rng& rng, char prefix) {
  // Each digit is multiplied by the weight at its place and the sum modulo 11 picks the letter.
  // For S1234567 the sum is 2+14+18+20+20+18+14 = 106, the remainder 7 and the letter D.
  static constexpr std::array<int, 7> kWeights = {2, 7, 6, 5, 4, 3, 2};
  std::string digits = Pad(rng.Between(0, 9999999), 7);
  // T and G start from 4, so the same digits get another letter than under S: 1234567 with T sums
  // to 110, remainder 0, letter J.
  int sum = (prefix == 'T' || prefix == 'G') ? 4 : 0;
  for (size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * kWeights[i];
  const char* letters = prefix == 'G' ? "XWUTRQPNMLK" : "JZIHGFEDCBA";
  return std::string(1, prefix) + digits + letters[sum % 11];
}

// The order is fixed by RaceCode, which uses the enumerator's value as an index into its codes.
enum class Origin { kChinese, kMalay, kIndian, kEurasian, kForeign };

struct Person {
  std::string no;
  std::string name;
  std::string surname;
  Origin origin;
  bool female;
  bool foreign;
  std::string pass;  // WP work permit, SP S Pass, EP employment pass; empty for locals
  int age;
  // Points into the list Departments() returns and isn't owned. ChooseSplits compares these
  // pointers to tell departments apart, so they must not point to copies.
  const Department* department;
  std::string category;
  std::string job_grade;
  std::string occupation;
  std::string section;
  std::string dob;
  std::string hired;
  std::string terminated;  // empty when employed through the period
};

// Returns the full name and sets p.surname on the way. It reads p.origin and p.female, so both
// must be set before the call.
std::string MakeName(Rng& rng, Person& p) {
  // Changing the length or order of a list here changes the names that a given seed produces.
  static const std::vector<std::string> kChineseSurnames = {
      "Tan", "Lim", "Lee", "Ng",  "Ong", "Wong", "Goh", "Chua", "Chan",  "Koh",
      "Teo", "Ang", "Yeo", "Tay", "Ho",  "Low",  "Toh", "Sim",  "Chong", "Chia"};
  static const std::vector<std::string> kChineseGiven = {
      "Wei Ming", "Hui Ling",  "Jun Jie",  "Xin Yi",     "Kai Wen", "Mei Ling",   "Zhi Hao", "Shu Fen",
      "Jia Hui",  "Boon Keng", "Siew Lan", "Yong Sheng", "Li Ting", "Chee Keong", "Pei Shan"};
  static const std::vector<std::string> kMalayMale = {"Muhammad Faizal", "Ahmad Rizal",   "Mohd Hafiz",
                                                      "Azman",           "Khairul Anuar", "Firdaus"};
  static const std::vector<std::string> kMalayFemale = {"Nurul Aisyah", "Siti Nurhaliza", "Farah",
                                                        "Nur Izzati",   "Aminah",         "Zarina"};
  static const std::vector<std::string> kMalayFathers = {"Ahmad",  "Rahman", "Ismail",
                                                         "Hassan", "Osman",  "Yusof"};
  static const std::vector<std::string> kIndianMale = {"Rajesh",  "Suresh", "Arjun",
                                                       "Karthik", "Vijay",  "Ganesh"};
  static const std::vector<std::string> kIndianFemale = {"Priya",   "Kavitha", "Deepa",
                                                         "Lakshmi", "Anitha",  "Revathi"};
  static const std::vector<std::string> kIndianFathers = {"Kumar", "Subramaniam", "Pillai",
                                                          "Nair",  "Raman",       "Krishnan"};
  static const std::vector<std::string> kEurasianGiven = {"Daniel", "Sarah",  "Marcus",
                                                          "Joanne", "Adrian", "Natalie"};
  static const std::vector<std::string> kEurasianSurnames = {"Pereira",  "de Souza",    "Rozario",
                                                             "Oliveiro", "Shepherdson", "Aeria"};
  static const std::vector<std::string> kForeignNames = {
      "Md Rahim Uddin", "Shahidul Islam",  "Senthil Kumar Murugan", "Zhang Wei",
      "Liu Yang",       "Aung Kyaw Min",   "Zaw Min Htet",          "Maria Santos",
      "Jose Reyes",     "Nguyen Van Minh", "Ramesh Babu",           "Abdul Karim",
      "Wang Jian",      "Htet Aung"};
  switch (p.origin) {
    case Origin::kChinese: {
      // The surname is drawn in a statement of its own, which fixes its place before the draw of
      // the given name.
      p.surname = rng.Pick(kChineseSurnames);
      return p.surname + " " + rng.Pick(kChineseGiven);
    }
    case Origin::kMalay: {
      p.surname = rng.Pick(kMalayFathers);
      return rng.Pick(p.female ? kMalayFemale : kMalayMale) + (p.female ? " binte " : " bin ") + p.surname;
    }
    case Origin::kIndian: {
      p.surname = rng.Pick(kIndianFathers);
      return rng.Pick(p.female ? kIndianFemale : kIndianMale) + (p.female ? " d/o " : " s/o ") + p.surname;
    }
    case Origin::kEurasian: {
      p.surname = rng.Pick(kEurasianSurnames);
      return rng.Pick(kEurasianGiven) + " " + p.surname;
    }
    case Origin::kForeign:
      break;
  }
  std::string name = rng.Pick(kForeignNames);
  // The last word serves as the surname, "Min" for "Aung Kyaw Min". For a name without a space
  // rfind returns npos, and adding 1 wraps to 0, which keeps the whole name.
  p.surname = name.substr(name.rfind(' ') + 1);
  return name;
}

// Draws a department in proportion to its weight by taking weights off the pick until nothing is
// left. With weights 5, 3 and 2 a pick of 6 leaves 1 after the first and -2 after the second, so
// the second is returned. The reference is to the shared list, so callers may keep its address.
const Department& PickDepartment(Rng& rng) {
  int total = 0;
  for (const Department& d : Departments()) total += d.weight;
  int64_t pick = rng.Between(1, total);
  for (const Department& d : Departments()) {
    pick -= d.weight;
    if (pick <= 0) return d;
  }
  return Departments().back();
}

// The number must be unique in the company, as it also makes the cheque and claim numbers. All
// employees share one generator, so a draw added or removed here changes this person and everyone
// after.
Person MakePerson(Rng& rng, int number, const std::string& period) {
  const int year = std::stoi(period.substr(0, 4));
  const int month = std::stoi(period.substr(4, 2));
  Person p;
  p.no = "E" + Pad(number, 6);
  p.department = &PickDepartment(rng);
  // In a department with workers the shares are 5% MGT, 20% EXE, 35% STF and 40% WKR. Without
  // workers the last 40% become STF as well, giving 75%.
  const int64_t roll = rng.Between(1, 100);
  if (roll <= 5) {
    p.category = "MGT";
  } else if (roll <= 25) {
    p.category = "EXE";
  } else if (roll <= 60 || !p.department->has_workers) {
    p.category = "STF";
  } else {
    p.category = "WKR";
  }
  const bool worker = p.category == "WKR";
  p.foreign = rng.Percent(worker ? 60 : 10);
  if (p.foreign) {
    p.origin = Origin::kForeign;
    // The pass decides the levy in MakePay: WP and SP carry one, EP doesn't.
    p.pass = worker ? "WP" : (p.category == "STF" ? "SP" : "EP");
  } else {
    const int64_t race = rng.Between(1, 100);
    p.origin = race <= 74   ? Origin::kChinese
               : race <= 87 ? Origin::kMalay
               : race <= 96 ? Origin::kIndian
                            : Origin::kEurasian;
  }
  p.female = rng.Percent(worker ? 15 : 45);
  p.name = MakeName(rng, p);
  // Locals reach 68, which brings in the lower CPF rates that start after 55, 60 and 65.
  // Foreigners have no CPF in this data, so their ages need not go that far.
  p.age = static_cast<int>(rng.Between(worker ? 21 : 23, p.foreign ? 55 : 68));
  const int grade = static_cast<int>(rng.Between(1, 2));
  p.job_grade = std::string(1, p.category[0] == 'S' ? 'S' : p.category[0]) + std::to_string(grade);
  // The order of the tests matters. A manager is MGR in whatever department, and a worker is
  // settled before the department tests, so that a worker in OPS becomes OPR and not TEC.
  if (p.category == "MGT") {
    p.occupation = "MGR";
  } else if (worker) {
    p.occupation = p.department->code == "LOGIS" ? "DRV" : (p.department->code == "WHSE" ? "WHK" : "OPR");
  } else if (p.department->code == "SALES") {
    p.occupation = "SLS";
  } else if (p.department->code == "FINANCE") {
    p.occupation = p.category == "EXE" ? "ACC" : "CLK";
  } else if (p.department->code == "IT" || p.department->code == "OPS") {
    p.occupation = p.category == "EXE" ? "ENG" : "TEC";
  } else {
    p.occupation = "CLK";
  }
  p.section = p.department->code == "OPS" ? "TUAS" : (p.department->code == "LOGIS" ? "CHANGI" : "HQ");
  // One draw per statement: the order in which function arguments are evaluated is unspecified, and the
  // same seed must give the same company whatever the compiler.
  const int birth_month = static_cast<int>(rng.Between(1, 12));
  // Days stop at 28 so that the date exists in every month. Only the year comes from the age, so
  // p.age is the age reached during the period's year, not on a given day of it.
  const int birth_day = static_cast<int>(rng.Between(1, 28));
  p.dob = IsoDate(year - p.age, birth_month, birth_day);
  // Service is limited to age less 20, so nobody is hired before the year they turn 20: someone
  // aged 23 has at most 3 years.
  const int years = static_cast<int>(rng.Between(0, std::min(20, p.age - 20)));
  // A hire in the period's own year falls on the first of a month no later than the period's, so
  // the employee is there for the whole pay month.
  const int hired_month = static_cast<int>(rng.Between(1, years == 0 ? month : 12));
  const int hired_day = static_cast<int>(rng.Between(1, years == 0 ? 1 : 28));
  p.hired = IsoDate(year - years, hired_month, hired_day);
  // About one in a hundred leaves during the period itself. The date makes ChoosePayment pay by
  // cheque and sets the RESIGNED status and the "Final pay" remark in WriteEmployee.
  if (rng.Percent(1)) {
    const int last_day = static_cast<int>(rng.Between(10, 28));
    p.terminated = IsoDate(year, month, last_day);
  }
  return p;
}

// CPF contribution rates in tenths of a per cent by age: (employee, total).
std::pair<int64_t, int64_t> CpfRates(int age) {
  // The limits rise, so the first one that holds decides. At 58 the employee pays 16% of a total
  // of 31%; the employer's part is what remains, and MakePay gets it by subtraction.
  if (age <= 55) return {200, 370};
  if (age <= 60) return {160, 310};
  if (age <= 65) return {105, 220};
  if (age <= 70) return {75, 165};
  return {50, 125};
}

struct Band {
  // The upper limit belongs to the band. It is in dollars while the amount beside it is in cents.
  int64_t up_to_dollars;  // last band: any wage
  int64_t cents;
};

// Needs a non-empty list with rising limits, since the first match wins. On the CDAC table a wage
// of 350000 cents still meets the 3500 limit and gives 100 cents; one cent more gives 150.
int64_t FromBands(const std::vector<Band>& bands, int64_t wage_cents) {
  for (const Band& b : bands) {
    if (wage_cents <= b.up_to_dollars * 100) return b.cents;
  }
  // The last band's limit is 0, so a positive wage fails its test too and comes here for the top
  // amount.
  return bands.back().cents;
}

// Monthly community-fund contribution by total wages.
int64_t FundAmount(Origin origin, int64_t wage) {
  // Each pair is a limit in dollars and an amount in cents: {2000, 50} means 50 cents a month for
  // wages up to 2000 dollars.
  static const std::vector<Band> kCdac = {{2000, 50}, {3500, 100}, {5000, 150}, {7500, 200}, {0, 300}};
  static const std::vector<Band> kMbmf = {{1000, 300},  {2000, 450},  {3000, 650},   {4000, 1500},
                                          {6000, 1950}, {8000, 2200}, {10000, 2400}, {0, 2600}};
  static const std::vector<Band> kSinda = {{1000, 100}, {1500, 300},   {2500, 500},   {4500, 700},
                                           {7500, 900}, {10000, 1200}, {15000, 1800}, {0, 3000}};
  static const std::vector<Band> kEcf = {{1000, 200},  {1500, 400},   {2500, 600}, {4000, 900},
                                         {7000, 1200}, {10000, 1600}, {0, 2000}};
  switch (origin) {
    case Origin::kChinese:
      return FromBands(kCdac, wage);
    case Origin::kMalay:
      return FromBands(kMbmf, wage);
    case Origin::kIndian:
      return FromBands(kSinda, wage);
    case Origin::kEurasian:
      return FromBands(kEcf, wage);
    case Origin::kForeign:
      break;
  }
  // Zero keeps MakePay from adding a fund item for a foreigner.
  return 0;
}

// The codes returned must stand in PayItems with kind 'F', or the amounts would be missing from
// the fund total. The result is empty for foreigners.
std::string_view FundItem(Origin origin) {
  switch (origin) {
    case Origin::kChinese:
      return "CDAC";
    case Origin::kMalay:
      return "MOSQ";
    case Origin::kIndian:
      return "SINDA";
    case Origin::kEurasian:
      return "EUCF";
    case Origin::kForeign:
      break;
  }
  return "";
}

struct OvertimeRow {
  // A view, so it must refer to text that outlives the row; MakePay passes literals.
  std::string_view type;
  double hours;
  // In dollars, unlike the amount, which is in cents and is computed from whole numbers, not from
  // hours times this rate.
  double rate;
  int64_t amount;
};

struct Split {
  const Department* department;
  // The percentages of one employee's splits add up to 100.
  double percent;
};

// One employee's pay for the period, in cents, signed as the payroll tables store it: deductions and
// funds negative as in P_DTRXAW, the employee's CPF negative as in P_HTRX.
struct Pay {
  int64_t basic = 0, npl = 0, overtime = 0, shift = 0, rest = 0, leave = 0;
  int64_t daily = 0, hourly = 0;
  std::vector<OvertimeRow> overtime_rows;
  int shift_nights = 0;
  // Codes with signed amounts, in the order they were added; that order becomes the running number
  // NO in P_DTRXAW.
  std::vector<std::pair<std::string_view, int64_t>> items;
  // The claim includes its GST.
  int64_t claim = 0, claim_gst = 0;
  int64_t cpf_wage = 0, cpf_ee = 0, cpf_er = 0, sdf = 0, fwl = 0;
  int64_t allowances = 0, deductions = 0, funds = 0, gross = 0, net = 0;
  // One of the three holds the whole net pay and the other two stay 0; ChoosePayment fills it in.
  int64_t bank = 0, cheque = 0, cash = 0;
  int64_t first_account_fixed = 0;  // two bank accounts when not 0
};

// Works in a fixed order: earnings and allowances first, then the wages that CPF, funds and SDF
// are based on, then deductions and the claim, and the totals last. Locals get CPF and a community
// fund, while foreigners get at most a levy. How the net is paid is left to ChoosePayment.
Pay MakePay(Rng& rng, const Person& p) {
  Pay pay;
  const bool worker = p.category == "WKR";
  struct Range {
    int64_t lo, hi;
  };
  const Range range = p.category == "MGT"   ? Range{180, 440}
                      : p.category == "EXE" ? Range{90, 170}
                      : p.category == "STF" ? Range{48, 90}
                      : p.foreign           ? Range{18, 32}
                                            : Range{30, 52};
  pay.basic = rng.Between(range.lo, range.hi) * 5000;  // steps of 50 dollars
  // A month counts 26 days, and a year 52 weeks of 44 hours, the 2288 hours that WriteEmployee
  // stores. A basic of 260000 cents gives 10000 a day and 3120000 / 2288 = 1364 an hour, rounded.
  pay.daily = DivRound(pay.basic, 26);
  pay.hourly = DivRound(pay.basic * 12, 52 * 44);
  // Negative from the start, so later sums add it and never subtract.
  if (rng.Percent(3)) pay.npl = -pay.daily * rng.Between(1, 3);
  // Overtime is for workers and for staff with a basic of at most 2600 dollars.
  if (worker || (p.category == "STF" && pay.basic <= 260000)) {
    if (rng.Percent(55)) {
      // Hours are drawn as whole half hours, so the amount needs no floating point: half an hour
      // at 1.5 times the rate is 3/4 of it. Nine halves at 1364 cents give 1364 * 27 / 4 = 9207
      // cents.
      const int64_t halves = rng.Between(8, 80);
      const int64_t amount = DivRound(pay.hourly * halves * 3, 4);
      pay.overtime_rows.push_back({"1", static_cast<double>(halves) / 2, pay.hourly * 1.5 / 100, amount});
      pay.overtime += amount;
      if (rng.Percent(25)) {
        const int64_t holiday_halves = rng.Between(2, 16);
        // Half an hour at double rate is one full hourly rate, so nothing has to be rounded.
        const int64_t holiday = pay.hourly * holiday_halves;
        pay.overtime_rows.push_back(
            {"2", static_cast<double>(holiday_halves) / 2, pay.hourly * 2.0 / 100, holiday});
        pay.overtime += holiday;
      }
    }
  }
  if (worker && p.department->code != "LOGIS" && rng.Percent(40)) {
    pay.shift_nights = static_cast<int>(rng.Between(4, 20));
    // 15 dollars a night.
    pay.shift = pay.shift_nights * 1500;
  }
  if (worker && rng.Percent(20)) pay.rest = pay.daily * rng.Between(1, 2);
  // Leave isn't part of the wages below, so it affects neither CPF nor net pay; it reaches
  // ANLV_BAL and the journal on its own.
  if (!worker) pay.leave = DivRound(pay.daily * 117, 100);

  // Amounts must come in already signed: allowances and claims positive, deductions and funds
  // negative.
  auto add = [&pay](std::string_view code, int64_t amount) { pay.items.emplace_back(code, amount); };
  // The category test comes first, so an employee outside it uses up no draw. Swapping the
  // operands would change what a seed gives for everything drawn later.
  if ((p.category == "EXE" || p.category == "STF") && rng.Percent(50)) add("TPT", rng.Between(2, 4) * 5000);
  if (worker) add("MEAL", rng.Percent(50) ? 10000 : 12000);
  if ((p.category == "MGT" || p.category == "EXE") && rng.Percent(70))
    add("PHONE", rng.Between(5, 10) * 1000);
  if (p.category == "MGT" && rng.Percent(30)) add("HOUSE", rng.Between(3, 5) * 50000);
  if (p.department->code == "SALES" && p.category != "MGT" && rng.Percent(70))
    add("COMM", rng.Between(5000, 250000));
  // At this point the items are allowances alone. One added further down would be missing from
  // this sum and so from the wages.
  for (const auto& [code, amount] : pay.items) pay.allowances += amount;

  const int64_t wages = pay.basic + pay.npl + pay.overtime + pay.shift + pay.rest + pay.allowances;
  if (!p.foreign) {
    const auto [ee_rate, total_rate] = CpfRates(p.age);
    // CPF is charged on at most 6800 dollars of wages, while the fund and SDF below use the wages
    // without that cap.
    pay.cpf_wage = std::min<int64_t>(wages, 680000);
    // Rates are tenths of a per cent: dividing by 1000 applies the rate and by 100 gives dollars,
    // which the last factor turns back into cents. The total is rounded to a whole dollar, the
    // employee's share is cut down to one, and the employer bears the rest. Wages of 333333 at 20%
    // and 37% give a total of 123300, of which 66600 is the employee's and 56700 the employer's.
    const int64_t total = DivRound(pay.cpf_wage * total_rate, 1000 * 100) * 100;
    const int64_t employee_share = pay.cpf_wage * ee_rate / (1000 * 100) * 100;
    pay.cpf_ee = -employee_share;
    pay.cpf_er = total - employee_share;
    const int64_t fund = FundAmount(p.origin, wages);
    if (fund > 0) add(FundItem(p.origin), -fund);
  } else if (p.pass == "WP") {
    pay.fwl = rng.Percent(50) ? 45000 : 65000;
  } else if (p.pass == "SP") {
    pay.fwl = 65000;
  }
  // A quarter of a per cent, held between 2.00 and 11.25 dollars: wages of 3000 dollars give 7.50,
  // and from 4500 dollars the upper limit applies.
  pay.sdf = std::clamp<int64_t>(DivRound(wages * 25, 10000), 200, 1125);
  if (!p.foreign && rng.Percent(8)) add("COMC", -rng.Pick(std::vector<int64_t>{200, 500, 1000}));
  if (rng.Percent(3)) add("LOAN", -rng.Between(1, 3) * 10000);
  // Limited to a fifth of the basic, so an advance can't use up a low wage.
  if (rng.Percent(2)) add("ADV", -std::min<int64_t>(rng.Between(2, 8) * 10000, pay.basic / 5));
  if (!p.foreign && p.category != "MGT" && rng.Percent(10)) add("UNION", -950);
  if (rng.Percent(4)) {
    // GST at 9% goes on top of the amount drawn: 10000 cents give 900 GST and a claim of 10900.
    const int64_t net_claim = rng.Between(2000, 30000);
    pay.claim_gst = DivRound(net_claim * 9, 100);
    pay.claim = net_claim + pay.claim_gst;
    add("MEDCLM", pay.claim);
  }
  // Adds up by the kind PayItems gives for each code. Allowances are already summed above and the
  // claim has a field of its own, so neither is counted here.
  for (const PayItem& item : PayItems()) {
    for (const auto& [code, amount] : pay.items) {
      if (code != item.code) continue;
      if (item.kind == 'D') pay.deductions += amount;
      if (item.kind == 'F') pay.funds += amount;
    }
  }
  // The claim joins after CPF was worked out, so it raises gross and net but not the
  // contributions.
  pay.gross = wages + pay.claim;
  // The three added terms are zero or negative. A basic of 300000 alone, for a Chinese local aged
  // 30, gives 300000 - 100 - 60000 = 239900.
  pay.net = pay.gross + pay.deductions + pay.funds + pay.cpf_ee;
  return pay;
}

struct Payment {
  std::string_view bank_id;  // a bank, "CASH" or "CHEQ"
  // Empty for cash and cheque; WriteEmployee relies on that to leave the account number blank.
  std::string_view bank_code;
  std::string_view branch;
};

// Also changes pay: it puts the net amount into cheque, cash or bank, so it must run after MakePay
// and before rows are written. Leavers get a cheque without a draw being used.
Payment ChoosePayment(Rng& rng, const Person& p, Pay& pay) {
  static const std::vector<Payment> kBanks = {
      {"DBS", "7171", "001"}, {"POSB", "7171", "081"}, {"OCBC", "7339", "501"}, {"UOB", "7375", "001"}};
  if (!p.terminated.empty() || rng.Percent(5)) {
    pay.cheque = pay.net;
    return {"CHEQ", "", ""};
  }
  if (p.category == "WKR" && rng.Percent(10)) {
    pay.cash = pay.net;
    return {"CASH", "", ""};
  }
  // Holds the whole net pay even when two accounts share it. The fixed part is in steps of 500
  // dollars and at most a third of the net: with 3200 dollars it can be 500 or 1000.
  pay.bank = pay.net;
  // A fixed amount on the first account and the rest on the second: the shares add up to the net pay.
  if (pay.net > 150000 && rng.Percent(15)) pay.first_account_fixed = rng.Between(1, pay.net / 150000) * 50000;
  return rng.Pick(kBanks);
}

// The employee's own department comes first in every result, alone at 100% for about 85 in 100.
std::vector<Split> ChooseSplits(Rng& rng, const Person& p) {
  std::vector<Split> splits = {{p.department, 100.0}};
  if (!rng.Percent(15)) return splits;
  // Every pattern must add up to exactly 100, which is why the last of the three thirds is 33.34.
  static const std::vector<std::vector<double>> kPatterns = {
      {70, 30}, {60, 40}, {50, 50}, {50, 30, 20}, {33.33, 33.33, 33.34}, {40, 40, 20}};
  const std::vector<double>& pattern = rng.Pick(kPatterns);
  splits.clear();
  std::vector<const Department*> used = {p.department};
  // The first share stays with the employee's own department; the others are redrawn until they
  // name a new one. That ends only if Departments() offers at least as many departments as the
  // longest pattern has shares, now three.
  for (size_t i = 0; i < pattern.size(); ++i) {
    const Department* d = p.department;
    while (i > 0 && std::find(used.begin(), used.end(), d) != used.end()) d = &PickDepartment(rng);
    used.push_back(d);
    splits.push_back({d, pattern[i]});
  }
  return splits;
}

// What a general build posts for the employee: each mapped line's items as the posting takes them (the
// employee's CPF, stored negative, as its absolute value).
void AddMovements(const Pay& pay, Movements& movements) {
  // The keys must be spelled as in the item lists of Lines(), since that is how amounts find their
  // line.
  std::map<std::string_view, int64_t> taken = {
      {"BASIC", pay.basic},   {"TOTAL_NPL", pay.npl},   {"OTAMT", pay.overtime},   {"SHIFTAMT", pay.shift},
      {"RESTAMT", pay.rest},  {"CPFEMPER", pay.cpf_er}, {"CPFEMPEE", -pay.cpf_ee}, {"SDF", pay.sdf},
      {"FWL", pay.fwl},       {"ANLV_BAL", pay.leave},  {"NETT_WAGE", pay.bank},   {"NETT_CHEQ", pay.cheque},
      {"NETT_CASH", pay.cash}};
  for (const auto& [code, amount] : pay.items) {
    // Every code MakePay adds must have an entry in PayItems, which the lookup counts on.
    const auto item =
        std::find_if(PayItems().begin(), PayItems().end(), [&](const PayItem& i) { return i.code == code; });
    // Funds post their absolute value; a claim item is carried by the claims posting instead.
    if (item->kind == 'F') {
      taken[code] += -amount;
    } else if (item->kind != 'C') {
      // Deductions keep their minus sign here, so they lower the sum of the line they belong to.
      taken[code] += amount;
    }
  }
  // An item without an amount for this employee is skipped, so a line may list more items than
  // occur.
  for (const LineDef& line : Lines()) {
    int64_t sum = 0;
    for (std::string_view item : line.items) {
      const auto found = taken.find(item);
      if (found != taken.end()) sum += found->second;
    }
    // Debits count as positive and credits as negative: 60000 of employee CPF on a credit line
    // moves its account by -60000.
    const int64_t signed_sum = line.side == 'D' ? sum : -sum;
    // Nothing is added for a zero sum, so an account that never moves gets no entry in the map.
    if (signed_sum != 0) movements[std::string(line.glcode)] += signed_sum;
    // A claim is divided between the line's account and the GST account: 10900 becomes 10000 and
    // 900.
    if (line.line == "CLM" && pay.claim != 0) {
      movements[std::string(line.glcode)] += pay.claim - pay.claim_gst;
      movements[std::string(kGstAccount)] += pay.claim_gst;
    }
  }
}

// Each table's column list is the order in which WriteEmployee passes its cells. Columns and cells
// are matched by position, so a change to one needs the same change in the other.
struct Writers {
  explicit Writers(sqlite3* db)
      : employee(db, "EMPLOYEE",
                 {"EMP_NO",
                  "EMP_NAME",
                  "SURNAME",
                  "PAY_TYPE",
                  "PAY_GROUP",
                  "COMPANY_CODE",
                  "DEPARTMENT_CODE",
                  "SECTION_CODE",
                  "CATEGORY_CODE",
                  "COST_CENTRE_CODE",
                  "JOB_GRADE_CODE",
                  "DIVISION_CODE",
                  "CLASSIFICATION_CODE",
                  "LOCATION_CODE",
                  "BRANCH_CODE",
                  "OCCUPATION_CODE",
                  "DEPARTMENT",
                  "FCURR_CODE",
                  "NEW_SALARY",
                  "DAY_WORK_PERWEEK",
                  "HRS_WORK_PERYEAR",
                  "HIRED_DATE",
                  "TERMINATION_DATE",
                  "DOB",
                  "NEW_IC",
                  "NATIONAL_CODE",
                  "BANK_ID",
                  "BANK_AC_NO",
                  "BANK_BRANCH_CODE",
                  "E_PASS",
                  "AGE",
                  "RACE_CODE",
                  "RFUND_CODE1",
                  "SEX",
                  "TOT_WAGES"}),
        service(db, "EMPSERV",
                {"EMP_NO", "USERID", "DEPARTMENT", "CATEGORY", "SECTION", "COST_CENTRE", "NEW_SALARY", "AGE",
                 "EMP_STATUS"}),
        bank(db, "EMP_BNK",
             {"EMP_CODE", "BANK_ID", "BANK_AC_NO", "BANK_CODE", "BANK_BRANCH", "AMOUNT", "PERCENT"}),
        split(db, "COSTCTR", {"EMPCODE", "PERIOD", "COST_CENTRE", "PERCENT", "DEPARTMENT"}),
        header(db, "P_HTRX",
               {"PERIOD",          "CYCLE",      "EMPCODE",    "BASIC",       "TOTAL_NPL", "OTAMT",
                "SHIFTAMT",        "RESTAMT",    "CPFEMPEE",   "CPFEMPER",    "CPF_WAGE",  "TOTAL_ALLOWANCE",
                "TOTAL_DEDUCTION", "GROSS_WAGE", "NETT_WAGE",  "BANKAMT",     "CASHAMT",   "CHEQAMT",
                "TOTAL_CPF",       "SDF",        "FWL",        "ANLV_BAL",    "ANLV_YTD",  "NETT_CHEQ",
                "NETT_CASH",       "PAYDAY",     "DAILY_RATE", "HOURLY_RATE", "PAY_GROUP", "CHEQNO"}),
        item(db, "P_DTRXAW", {"EMPCODE", "PERIOD", "CYCLE", "ALLW_DED_CODE", "NO", "AMOUNT"}),
        overtime(db, "P_DTRXOT", {"EMPCODE", "PERIOD", "CYCLE", "OTTYPE", "OTHRS", "OTRATE", "OTAMT"}),
        shift(db, "P_DTRXSF", {"EMPCODE", "PERIOD", "CYCLE", "SHIFT_STATUS", "SHIFTAMT"}),
        ytd(db, "YTDEMPL", {"EMPCODE", "PERIOD", "CYCLE", "EMPLOYEECPF", "EMPLOYERCPF", "CPFOWWAGE"}),
        cheque(db, "CHEQUETRX", {"EMPCODE", "PERIOD", "CYCLE", "CHEQNO", "REMARKS", "AMOUNT"}),
        claim(db, "MEDICAL",
              {"EMPCODE",
               "MEDICAL_CODE",
               "MEDICAL_DATE",
               "DATE_SERIALNUM",
               "ALLW_DED_CODE",
               "COST_CENTRE",
               "TRANS_NO",
               "CLAIM_AMOUNT",
               "EMPLOYER_AMOUNT",
               "EMPLOYEE_AMOUNT",
               "EMPLOYER_PERCENT",
               "GST_AMOUNT",
               "GSTRATE",
               "REMARK",
               "CLAIM_APPROVED",
               "APPROVED_DATE",
               "PERIOD_TO_TRANSFER",
               "CYCLE",
               "PAYPERIOD",
               "PAYCYCLE",
               "CYEAR"}) {}
  Inserter employee, service, bank, split, header, item, overtime, shift, ytd, cheque, claim;
};

std::string_view RaceCode(Origin origin) {
  // Follows the order of Origin; a new enumerator needs its code at the same place.
  static constexpr std::array<std::string_view, 5> kCodes = {"CN", "MY", "IN", "EU", "OT"};
  return kCodes[static_cast<size_t>(origin)];
}

// Draws the person, pay, payment and splits in that order, since each builds on the ones before,
// then writes the rows and adds the employee to the journal. Further draws happen between the
// rows, so moving a block of rows can change the data a seed gives.
void WriteEmployee(Writers& w, Rng& rng, const CompanyOptions& options, int number, Movements& movements) {
  const std::string& period = options.period;
  const Person p = MakePerson(rng, number, period);
  Pay pay = MakePay(rng, p);
  const Payment payment = ChoosePayment(rng, p, pay);
  const std::vector<Split> splits = ChooseSplits(rng, p);
  // An account number is drawn for bank payments only. Nine digits padded to ten make it start
  // with 0.
  const std::string account_no =
      std::string(payment.bank_code).empty() ? "" : Pad(rng.Between(0, 999999999), 10);
  const std::string_view cost_centre = p.department->cost_centre;
  // Foreigners use no draw here. A local who isn't a citizen is a resident and gets nationality
  // MY.
  const bool citizen = !p.foreign && rng.Percent(85);
  const std::string ic = IdentityNumber(rng, p.foreign ? 'G' : (p.age < 24 ? 'T' : 'S'));
  const std::string_view nation = p.foreign ? (p.pass == "WP" ? "BD" : "MY") : (citizen ? "SG" : "MY");

  w.employee.Row({p.no,
                  p.name,
                  p.surname,
                  "MTH",
                  "MTH",
                  "SG01",
                  p.department->code,
                  p.section,
                  p.category,
                  cost_centre,
                  p.job_grade,
                  p.department->has_workers ? "SUPPLY" : "CORP",
                  p.foreign ? "FOREIGN" : "LOCAL",
                  p.section == "HQ" ? "SG-HQ" : "SG-SITE",
                  "SG",
                  p.occupation,
                  p.department->code,
                  "SGD",
                  Cents{pay.basic},
                  p.category == "WKR" ? 5.5 : 5.0,
                  2288.0,
                  p.hired,
                  p.terminated.empty() ? Cell{} : Cell{std::string_view(p.terminated)},
                  p.dob,
                  ic,
                  nation,
                  payment.bank_id,
                  account_no,
                  payment.branch,
                  std::string_view(p.pass),
                  int64_t{p.age},
                  RaceCode(p.origin),
                  FundItem(p.origin),
                  p.female ? "F" : "M",
                  Cents{pay.gross}});
  // The age goes in as hundredths, 35 as 3500, because Cents counts in hundredths.
  w.service.Row({p.no, options.user, p.department->code, p.category, p.section, cost_centre, Cents{pay.basic},
                 Cents{p.age * 100}, p.terminated.empty() ? "ACTIVE" : "RESIGNED"});

  // Of two accounts the first has a fixed amount in dollars and 0%, the second no amount and 100%,
  // meaning all that is left. With a single account its one row takes 100%.
  if (pay.first_account_fixed != 0) {
    w.bank.Row({p.no, payment.bank_id, account_no, payment.bank_code, payment.branch,
                static_cast<double>(pay.first_account_fixed) / 100, 0.0});
    w.bank.Row({p.no, "POSB", Pad(rng.Between(0, 999999999), 10), "7171", "081", 0.0, 100.0});
  } else {
    w.bank.Row({p.no, payment.bank_id, account_no, payment.bank_code, payment.branch, 0.0, 100.0});
  }
  for (const Split& s : splits) {
    w.split.Row({p.no, period, s.department->cost_centre, s.percent, s.department->code});
  }

  // Employee 42 gets cheque 100042. The same text goes to P_HTRX and CHEQUETRX, so the two rows
  // can be matched.
  const std::string cheque_no = pay.cheque != 0 ? Pad(100000 + number, 6) : "";
  // Signs differ by column: the employee's CPF stays negative, while total deductions are turned
  // positive, unlike the single items in P_DTRXAW. Total CPF turns the employee's share positive
  // before adding the employer's, and the allowance total includes the claim.
  w.header.Row({period,
                "E",
                p.no,
                Cents{pay.basic},
                Cents{pay.npl},
                Cents{pay.overtime},
                Cents{pay.shift},
                Cents{pay.rest},
                Cents{pay.cpf_ee},
                Cents{pay.cpf_er},
                Cents{pay.cpf_wage},
                Cents{pay.allowances + pay.claim},
                Cents{-pay.deductions},
                Cents{pay.gross},
                Cents{pay.net},
                Cents{pay.bank},
                Cents{pay.cash},
                Cents{pay.cheque},
                Cents{-pay.cpf_ee + pay.cpf_er},
                Cents{pay.sdf},
                Cents{pay.fwl},
                Cents{pay.leave},
                Cents{pay.leave * std::stoi(period.substr(4, 2))},
                Cents{pay.cheque},
                Cents{pay.cash},
                26.0,
                Cents{pay.daily},
                Cents{pay.hourly},
                "MTH",
                std::string_view(cheque_no)});
  // Numbers the items from 1 for each employee.
  int64_t line = 1;
  for (const auto& [code, amount] : pay.items) w.item.Row({p.no, period, "E", code, line++, Cents{amount}});
  for (const OvertimeRow& o : pay.overtime_rows) {
    w.overtime.Row({p.no, period, "E", o.type, o.hours, o.rate, Cents{o.amount}});
  }
  if (pay.shift != 0) w.shift.Row({p.no, period, "E", "1", Cents{pay.shift}});
  // Foreigners have no CPF wage and so no row here.
  if (pay.cpf_wage != 0) {
    w.ytd.Row({p.no, period, "E", Cents{pay.cpf_ee}, Cents{pay.cpf_er}, Cents{pay.cpf_wage}});
  }
  if (pay.cheque != 0) {
    w.cheque.Row({p.no, period, "E", std::string_view(cheque_no), p.terminated.empty() ? "" : "Final pay",
                  Cents{pay.cheque}});
  }
  if (pay.claim != 0) {
    static const std::vector<std::string_view> kClaimCodes = {"GP", "DENTAL", "SPEC"};
    // Drawn ahead of the claim code below. The range ends on the 20th, before the approval on the
    // 25th.
    const std::string claim_date = PeriodDate(period, static_cast<int>(rng.Between(2, 20)));
    w.claim.Row({p.no,
                 rng.Pick(kClaimCodes),
                 claim_date,
                 int64_t{1},
                 "MEDCLM",
                 cost_centre,
                 "CLM" + Pad(number, 7),
                 Cents{pay.claim},
                 Cents{pay.claim},
                 Cents{0},
                 Cents{10000},
                 Cents{pay.claim_gst},
                 Cents{900},
                 "Clinic visit",
                 int64_t{1},
                 PeriodDate(period, 25),
                 period,
                 "E",
                 period,
                 "E",
                 period.substr(0, 4)});
  }
  // Uses the same pay the rows were written from, which keeps the expected journal in step with
  // the tables.
  AddMovements(pay, movements);
}

}  // namespace

// One generator runs through all employees in number order. The head count doesn't influence the
// draws, so with equal options a company of 100 begins with the same 50 people as a company of 50.
// Amounts are added to movements, which is not cleared here.
void WritePayroll(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  Writers writers(db);
  Rng rng(options.seed);
  for (int i = 1; i <= options.employees; ++i) WriteEmployee(writers, rng, options, i, movements);
}

}  // namespace gen::detail
