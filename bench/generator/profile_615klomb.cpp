// Client profile 615KLOMB: a mid-month pay run (half of the employees) beside the end-month one, the
// journal-file settings and the CPF file's lines, and the text the payroll file (mid-month run) and the
// two CPF files (mid month, end month) must hold.
#include <algorithm>
#include <tuple>

#include "client_profiles.h"

namespace gen::detail {
namespace {

// A GLHEADER row per account, side and category: the CPF file's lines on the generic company's accounts
// take category "CST", the funds accounts of their own.
struct FileLine {
  // An owned string, so that "@" and " payable" can be joined to it in Write.
  std::string line;
  std::string_view debit;
  std::string_view credit;
  std::string_view description;
};
// The CPF file's lines, on both sides: total CPF, levies and the community funds it lists.
const std::vector<FileLine>& CpfFileLines() {
  static const std::vector<FileLine> lines = {
      {"TOTA", "6200", "2200", "CPF expense"},          {"@FWL", "6220", "2230", "FWL expense"},
      {"@SDF", "6210", "2220", "SDF expense"},          {"CDAC", "6261", "2211", "CDAC contributions"},
      {"EUCF", "6262", "2212", "EUCF contributions"},   {"MOSQ", "6263", "2213", "MOSQ contributions"},
      {"SINDA", "6264", "2214", "SINDA contributions"},
  };
  return lines;
}
// These must be the same funds as in CpfFileLines: CpfFile looks up each one's line and account
// and throws if either is absent.
const std::vector<std::string_view>& FileFunds() {
  static const std::vector<std::string_view> funds = {"CDAC", "MOSQ", "SINDA", "EUCF"};
  return funds;
}

struct Setting {
  std::string_view key;
  std::string_view value;
};
// Write stores these in the database and PayrollFile reads the bank keys and account name from the
// same list, so the expected text can't drift from the settings.
const std::vector<Setting>& Settings() {
  static const std::vector<Setting> settings = {{"BKBANK", "DBS-001"},
                                                {"BKCASH", "CASH-01"},
                                                {"GIROACT", "GIRO ACC 9"},
                                                {"REFD", "JV"},
                                                {"REFN", "PAYROLL"},
                                                {"APPAYROLL", "KLOMBPAY.TXT"},
                                                {"APPAYROLL_MID", "KLOMBMID.TXT"},
                                                {"APPAYROLL_END", "KLOMBEND.TXT"}};
  return settings;
}

// Turns the date's year-month-day order around: 2024-03-31 becomes 31/03/2024.
std::string PostingDate(const CompanyOptions& o) {
  const std::string date = PeriodDate(o.period, 0);
  return date.substr(8, 2) + "/" + date.substr(5, 2) + "/" + date.substr(0, 4);
}

// Copies pay rows and adds to the ledger setup, so the generic company, with its payroll, must
// already be in the database.
void Write(sqlite3* db, const CompanyOptions& options) {
  for (const Setting& s : Settings()) AddGlParameter(db, options, s.key, s.key, s.value);
  AddGlParameter(db, options, "PDATE", "Posting date", PostingDate(options));
  AddMapCodes(db, {"DEP", "CST"});
  // The mid-month run: the end-month rows of every other employee again, as run "M".
  for (const char* table : {"P_HTRX", "P_DTRXAW"}) {
    // Rows are copied to a temporary table, renamed to run "M" there and put back, so the
    // end-month rows stay untouched. Number 1 in "E000001" is odd and takes part; of three
    // employees the first and third do. Dropping the table frees its name for the next round.
    const std::string t(table);
    Execute(db, "CREATE TEMP TABLE MID_RUN AS SELECT * FROM " + t +
                    " WHERE CYCLE = 'E' AND CAST(SUBSTR(EMPCODE, 2) AS INTEGER) % 2 = 1");
    Execute(db, "UPDATE MID_RUN SET CYCLE = 'M'");
    Execute(db, "INSERT INTO " + t + " SELECT * FROM MID_RUN");
    Execute(db, "DROP TABLE MID_RUN");
  }
  // The payroll file posts the employee's CPF as "@CPFEE" and the funds on their "@" lines, each on the
  // fund's own payable account.
  Execute(db, "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('C', 'CPF', '@CPFEE')");
  for (const FileLine& l : CpfFileLines()) {
    // TOTA and the "@" levies use accounts that already exist; only the funds get new ones here.
    const bool fund = l.line[0] != '@' && l.line != "TOTA";
    if (fund) {
      AddPlAccount(db, l.debit, l.description);
      Execute(db, "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, SEQ, CONTROL) VALUES (?, ?, 'B', 900, 'N')",
              {l.credit, std::string_view(l.line + " payable")});
      // A fund has two credit lines on one account: "@CDAC" for the payroll file and "CDAC" for
      // the CPF file, both leading to 2211.
      const std::string payroll_line = "@" + l.line;
      Execute(db, "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES ('C', ?, 'Fund payable')",
              {std::string_view(payroll_line)});
      Execute(db, "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('NONE', 'C', ?, ?)",
              {l.credit, std::string_view(payroll_line)});
    }
    // Both sides get a line and an account, because CpfFile posts every amount as a debit and as a
    // credit.
    for (const auto& [side, account] : {std::pair{"D", l.debit}, std::pair{"C", l.credit}}) {
      Execute(db, "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\") VALUES (?, ?, ?)",
              {std::string_view(side), std::string_view(l.line), l.description});
      // A fund's debit is filed under "NONE" and the rest under "CST"; ReadSetup reads both
      // categories.
      Execute(db, "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES (?, ?, ?, ?)",
              {fund && side == std::string_view("D") ? "NONE" : "CST", std::string_view(side), account,
               std::string_view(l.line)});
    }
  }
}

// What the files look up, read once.
struct Setup {
  std::map<std::string, std::pair<std::string, std::string>> body;       // item: side, line
  std::map<std::pair<std::string, std::string>, std::string> line_desc;  // side, line
  std::map<std::pair<std::string, std::string>, std::string> header;  // side, line: account (CST, else NONE)
  std::map<std::string, std::pair<std::string, std::string>> accounts;  // account: type, description
  std::map<std::string, std::string> dep_cc;                            // employee: "-dep-cc"
};

Setup ReadSetup(sqlite3* db, const CompanyOptions& options) {
  Setup s;
  // emplace keeps the first row for a key, and the sort puts "C" before "D", so an item mapped on
  // both sides counts as a credit.
  for (const auto& r : ReadRows(
           db, "SELECT ALLOW_DED_CODE, DEBIT_CREDIT, LINE FROM GLBODY ORDER BY ALLOW_DED_CODE, DEBIT_CREDIT"))
    s.body.emplace(r[0], std::pair{r[1], r[2]});
  for (const auto& r : ReadRows(db, "SELECT DEBIT_CREDIT, LINE, \"DESC\" FROM GLLINE"))
    s.line_desc[{r[0], r[1]}] = r[2];
  // The sort brings CST ahead of NONE and emplace ignores later rows, which is how a CST account
  // takes precedence.
  for (const auto& r :
       ReadRows(db,
                "SELECT DEBIT_CREDIT, LINE, GLCODE FROM GLHEADER WHERE CATEGORY IN ('CST', 'NONE') "
                "ORDER BY CATEGORY"))
    s.header.emplace(std::pair{r[0], r[1]}, r[2]);
  for (const auto& r : ReadRows(db, "SELECT GLCODE, GLTYPE, \"DESC\" FROM GLCODE"))
    s.accounts[r[0]] = {r[1], r[2]};
  std::map<std::pair<std::string, std::string>, std::string> map_codes;
  for (const auto& r : ReadRows(db, "SELECT CATEGORY, CODE, MAPCODE FROM CODE"))
    map_codes[{r[0], r[1]}] = r[2];
  // A code without a mapping, or with an empty one, stands for itself.
  const auto mapped = [&](const char* category, const std::string& code) {
    const auto found = map_codes.find({category, code});
    return found == map_codes.end() || found->second.empty() ? code : found->second;
  };
  for (const auto& r : ReadRows(
           db,
           "SELECT EMPCODE, PERIOD, DEPARTMENT, COST_CENTRE FROM COSTCTR ORDER BY EMPCODE, COST_CENTRE")) {
    // Only the first row in cost centre order counts, so an employee split over several cost
    // centres is posted whole to one of them.
    if (r[1] == options.period && !s.dep_cc.contains(r[0]))
      s.dep_cc[r[0]] = "-" + mapped("DEP", r[2]) + "-" + mapped("CST", r[3]);
  }
  return s;
}

// The account a profit-and-loss account posts as, with the employee's department and cost centre.
std::string WithCostCentre(const Setup& s, const std::string& account, const std::string& employee) {
  // Only accounts of type "P" get the suffix; others, and accounts not found, come back unchanged.
  // An employee posting to a "P" account needs a COSTCTR row for the period, or at() throws.
  const auto found = s.accounts.find(account);
  return found != s.accounts.end() && found->second.first == "P" ? account + s.dep_cc.at(employee) : account;
}

// Builds the expected text from the mid-month rows: each employee's amounts are mapped to
// accounts, added up under a key, and written in key order. The mode leads the key, so cheque
// lines come first, then bank, then cash.
std::string PayrollFile(sqlite3* db, const CompanyOptions& options, const Setup& s) {
  std::map<std::string, std::string> params;
  for (const Setting& st : Settings()) params[std::string(st.key)] = st.value;
  // Filled before the main loop, which picks up each employee's items by number.
  std::map<std::string, std::vector<std::pair<std::string, int64_t>>> items;  // employee: code, amount
  for (const auto& r : ReadRows(db,
                                "SELECT EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT FROM P_DTRXAW "
                                "ORDER BY EMPCODE, ALLW_DED_CODE, rowid")) {
    if (r[1] == options.period && r[2] == "M") items[r[0]].emplace_back(r[3], Hundredths(r[4]));
  }
  // mode, account, name, bank key, employee -> description, amount
  std::map<std::tuple<std::string, std::string, std::string, std::string, std::string>,
           std::pair<std::string, int64_t>>
      lines;
  for (const auto& r :
       ReadRows(db,
                "SELECT P_HTRX.EMPCODE, EMPLOYEE.EMP_NAME, PERIOD, CYCLE, BASIC, TOTAL_NPL, "
                "OTAMT, SHIFTAMT, RESTAMT, CPFEMPEE, CASHAMT, BANKAMT, CHEQAMT "
                "FROM P_HTRX, EMPLOYEE WHERE P_HTRX.EMPCODE = EMPLOYEE.EMP_NO ORDER BY P_HTRX.EMPCODE")) {
    if (r[2] != options.period || r[3] != "M") continue;
    const std::string& emp = r[0];
    std::string mode, bank, name, who = emp;
    // The first amount that isn't zero sets the mode, and an employee with none is left out. For
    // bank payments the employee number is cleared, so all of them share one line per account,
    // while cash and cheque lines stay separate for each employee.
    if (Hundredths(r[10]) != 0) {
      mode = "3", bank = params["BKCASH"], name = r[1];
    } else if (Hundredths(r[11]) != 0) {
      mode = "2", bank = params["BKBANK"], name = params["GIROACT"], who.clear();
    } else if (Hundredths(r[12]) != 0) {
      mode = "1", bank = "BKCHEQ", name = r[1];
    } else {
      continue;
    }
    // Unpaid leave is stored negative and merged into the basic: 300000 and -11538 post as 288462.
    // The employee's CPF keeps its minus sign as well.
    std::vector<std::pair<std::string, int64_t>> posts = {{"BASIC", Hundredths(r[4]) + Hundredths(r[5])},
                                                          {"OTAMT", Hundredths(r[6])},
                                                          {"SHIFTAMT", Hundredths(r[7])},
                                                          {"RESTAMT", Hundredths(r[8])},
                                                          {"CPFEE", Hundredths(r[9])}};
    for (const auto& item : items[emp]) posts.push_back(item);
    for (const auto& [pay_code, amount] : posts) {
      if (amount == 0) continue;
      std::string code = pay_code, side, line;
      // Funds and CPF get the names of their payroll lines and the credit side as a starting
      // point. A GLBODY row for the code, looked up next, replaces side and line; "@CPFEE" gets
      // its line only that way.
      if (std::find(FileFunds().begin(), FileFunds().end(), code) != FileFunds().end()) {
        code = "@" + code, side = "C", line = code;
      } else if (code == "CPFEE") {
        code = "@CPFEE", side = "C";
      }
      if (const auto b = s.body.find(code); b != s.body.end())
        side = b->second.first, line = b->second.second;
      std::string description;
      if (const auto l = s.line_desc.find({side, line}); l != s.line_desc.end()) description = l->second;
      const auto h = s.header.find({side, line});
      // Without an account for side and line the code itself takes the account's place in the
      // file.
      const std::string plain = h == s.header.end() ? code : h->second;
      // The account's own description wins over the line's.
      if (const auto a = s.accounts.find(plain); a != s.accounts.end()) description = a->second.second;
      auto& entry = lines[{mode, WithCostCentre(s, plain, emp), name, bank, who}];
      // The lookup above creates a blank entry with amount 0, so the first amount posted gives the
      // line its description and later ones only add to the sum.
      if (entry.first.empty() && entry.second == 0) entry.first = description;
      entry.second += amount;
    }
  }
  std::string text;
  const std::string date = PostingDate(options);
  // A line whose amounts cancel out is still written, with a zero amount.
  for (const auto& [key, entry] : lines) {
    const auto& [mode, account, name, bank, who] = key;
    text += mode + "||" + bank + "|" + name + "|" + date + "|" + account + "|" + entry.first + "|" +
            CentsText(entry.second) + "\r\n";
  }
  return text;
}

// Works for either run, chosen by cycle. It first collects amounts for each employee, then adds
// them up by side and account, since the account can depend on the employee's department and cost
// centre.
std::string CpfFile(sqlite3* db, const CompanyOptions& options, const Setup& s, const std::string& cycle) {
  std::map<std::string, std::map<std::string, int64_t>> amounts;  // employee: line, amount
  for (const auto& r : ReadRows(db, "SELECT EMPCODE, PERIOD, CYCLE, TOTAL_CPF, FWL, SDF FROM P_HTRX")) {
    if (r[1] != options.period || r[2] != cycle) continue;
    // The leading digit makes the map visit total CPF, levies and funds in this order, which
    // decides whose description an account keeps. It is cut off before the line is looked up.
    amounts[r[0]]["1TOTA"] += Hundredths(r[3]);
    amounts[r[0]]["2@FWL"] += Hundredths(r[4]);
    amounts[r[0]]["3@SDF"] += Hundredths(r[5]);
  }
  for (const auto& r : ReadRows(db, "SELECT EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT FROM P_DTRXAW")) {
    const bool fund = std::find(FileFunds().begin(), FileFunds().end(), r[3]) != FileFunds().end();
    // A fund counts only if the employee has a P_HTRX row in this run, so the headers must be read
    // first.
    if (r[1] == options.period && r[2] == cycle && fund && amounts.contains(r[0]))
      amounts[r[0]]["4" + r[3]] += Hundredths(r[4]);
  }
  std::map<std::pair<std::string, std::string>, std::pair<std::string, int64_t>> lines;  // side, account
  for (const auto& [emp, posts] : amounts) {
    for (const auto& [ordered, amount] : posts) {
      if (amount == 0) continue;
      const std::string line = ordered.substr(1);
      // Each amount goes to both sides, so debits and credits of the file are equal.
      for (const std::string side : {"D", "C"}) {
        std::string description = s.line_desc.at({side, line});
        if (side == "C" && ordered[0] == '4') description = "CDAC/SINDA/EUCF/MOSQ Contributions";
        const std::string account = WithCostCentre(s, s.header.at({side, line}), emp);
        // Searches with the suffix already attached. A profit-and-loss account keeps the line's
        // description unless that longer code is itself in the list.
        if (const auto a = s.accounts.find(account); a != s.accounts.end()) description = a->second.second;
        auto& entry = lines[{side, account}];
        if (entry.first.empty() && entry.second == 0) entry.first = description;
        // Funds are stored negative, so the absolute value is taken; the sign for the side is set
        // when the text is written.
        entry.second += std::llabs(amount);
      }
    }
  }
  std::string text;
  const std::string year = options.period.substr(0, 4);
  // Passing through a number drops the leading zero: "03" becomes "3".
  const std::string month = std::to_string(std::stoi(options.period.substr(4, 2)));
  for (const auto& side : {"C", "D"}) {
    for (const auto& [key, entry] : lines) {
      if (key.first != side) continue;
      // Credits are written negative and debits positive: 1110.00 of CPF gives -1110.00 in the
      // first block and 1110.00 in the second.
      text += "JV|" + year + "|" + month + "|" + key.second + "|PAYROLL|" + entry.first + "|" +
              CentsText(key.first == "D" ? entry.second : -entry.second) + "\r\n";
    }
  }
  return text;
}

// Must run after Write, whose mid-month rows and ledger lines it reads back. The results are
// stored under the setting keys, not under the file names those settings hold.
void Files(sqlite3* db, const CompanyOptions& options, std::map<std::string, std::string>& files) {
  const Setup s = ReadSetup(db, options);
  files["APPAYROLL"] = PayrollFile(db, options, s);
  files["APPAYROLL_MID"] = CpfFile(db, options, s, "M");
  files["APPAYROLL_END"] = CpfFile(db, options, s, "E");
}

}  // namespace

const ClientProfile& KlombProfile() {
  // Static, so the returned reference stays valid until the program ends.
  static const ClientProfile profile{"615KLOMB", Write, nullptr, nullptr, nullptr, Files};
  return profile;
}

}  // namespace gen::detail
