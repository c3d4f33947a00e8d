// The pieces KY and KAF share: the mid-month advance run, the reserved column-map rows, and the column
// map and cost-centre matrix their builds must leave, computed from the generator's own rows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "client_profiles.h"

namespace gen::detail {
namespace {

// A reserved row without a value in the period, and one naming the head-count column.
struct ReservedRow {
  std::string_view pay_item, item, item_type, fieldname;
};
constexpr ReservedRow kReservedRows[] = {{"BONUS", "CPFWAGE", "A", ""}, {"HEADCOUNT", "A", "A", "PERCENT"}};

// The payment modes of an advance: P_HTRX amount column, payee column (NETT_*), credit line.
struct Mode {
  std::string_view amount, payee, line;
};
// Both the rows written by AddEmployeeCpfLine and the postings expected by ExpectGiroCompany use
// this account, so the two stay in step.
constexpr std::string_view kEmployeeCpfAccount = "2201";

// AddMidMonthAdvances picks a mode by its index, so the order bank, cash, cheque must stay. The
// empty payee means that bank payment fills no NETT_ column.
constexpr Mode kModes[] = {
    {"BANKAMT", "", "BANK"}, {"CASHAMT", "NETT_CASH", "CASH"}, {"CHEQAMT", "NETT_CHEQ", "CHEQ"}};

}  // namespace

void AddMidMonthAdvances(sqlite3* db, const CompanyOptions& options) {
  Inserter cheque(db, "CHEQUETRX", {"EMPCODE", "PERIOD", "CYCLE", "CHEQNO", "REMARKS", "AMOUNT"});
  // ReadRows returns the whole result before the loop starts, so the "M" rows inserted below are
  // not read back. The odd number is taken from the employee code without its first character.
  for (const auto& row : ReadRows(db,
                                  "SELECT EMPCODE, BASIC, CASHAMT, CHEQAMT FROM P_HTRX WHERE CYCLE = 'E' "
                                  "AND CAST(SUBSTR(EMPCODE, 2) AS INTEGER) % 2 = 1 ORDER BY EMPCODE")) {
    // Integer division drops the odd cents and dollars: a BASIC of 3333.00 is 333300 cents, / 200
    // gives 1666, x 100 gives 166600, an advance of 1666.00. A BASIC under 2.00 gives 0 and is
    // skipped.
    const int64_t advance = Hundredths(row[1]) / 200 * 100;
    if (advance <= 0) continue;
    // Cash is tested before cheque, and an employee with neither amount in the end-month run is
    // paid through the bank.
    const Mode& mode = Hundredths(row[2]) != 0 ? kModes[1] : Hundredths(row[3]) != 0 ? kModes[2] : kModes[0];
    const std::string payee = mode.payee.empty() ? "" : ", " + std::string(mode.payee);
    // Basic, gross, net and the mode's amount column all hold the same advance, so the run
    // balances: what ExpectGiroCompany debits for it equals what it credits.
    Execute(db,
            "INSERT INTO P_HTRX (PERIOD, CYCLE, EMPCODE, BASIC, GROSS_WAGE, NETT_WAGE, " +
                std::string(mode.amount) + payee + ", PAY_GROUP) VALUES (?, 'M', ?, ?, ?, ?, ?" +
                (payee.empty() ? "" : ", ?") + ", 'MTH')",
            {std::string_view(options.period), std::string_view(row[0]), Cents{advance}, Cents{advance},
             Cents{advance}, Cents{advance}, Cents{advance}});
    if (mode.line == "CHEQ") {
      cheque.Row({std::string_view(row[0]), std::string_view(options.period), "M", "M" + row[0].substr(1),
                  "Advance", Cents{advance}});
    }
  }
}

// AddEmployeeCpfLine must come before AddCategoryHeaders, which copies its new NONE header to CST,
// and before the loop over GLLINE, which gives its line a sheet column too.
void WriteGiroCompany(sqlite3* db, const CompanyOptions& options) {
  AddMidMonthAdvances(db, options);
  AddEmployeeCpfLine(db);
  AddCategoryHeaders(db, "CST");
  AddReservedColumnMapRows(db);
  AddAnalysisTextColumns(db);  // the journal's summary groups by them
  // The salary summary workbook puts each line in the sheet column its HEADER names: one column a line,
  // from C on (A and B hold the cost centre and its text).
  int column = 2;
  // Descending order puts the debit lines ("D") before the credit lines ("C"), so the debits take
  // the first sheet columns.
  for (const auto& line : ReadRows(db, "SELECT rowid FROM GLLINE ORDER BY DEBIT_CREDIT DESC, SEQNO, LINE")) {
    std::string letters;
    // Letters are built from the last to the first, in a count without a zero digit. The first
    // line has n = 3, "C"; n = 26 gives "Z"; n = 27 gives "A", then n = 1 puts another "A" in
    // front, "AA".
    for (int n = column++ + 1; n > 0; n = (n - 1) / 26)
      letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    Execute(db, "UPDATE GLLINE SET HEADER = ? WHERE rowid = ?",
            {std::string_view(letters), static_cast<int64_t>(std::stoll(line[0]))});
  }
}

// Debits are added and credits subtracted. The amounts come from the P_HTRX rows, so the advances
// must already be written when this runs.
void ExpectGiroCompany(sqlite3* db, const CompanyOptions& options, Movements& movements) {
  for (const auto& row : ReadRows(db, "SELECT PERIOD, CPFEMPEE FROM P_HTRX")) {
    // The employee's share moves for every run of the period, because AddEmployeeCpfLine takes
    // CPFEMPEE off its former line altogether.
    if (row[0] == options.period) MoveExpected(movements, "2200", kEmployeeCpfAccount, Hundredths(row[1]));
  }
  for (const auto& row :
       ReadRows(db, "SELECT PERIOD, BASIC, BANKAMT, CASHAMT, CHEQAMT FROM P_HTRX WHERE CYCLE = 'M'")) {
    if (row[0] != options.period) continue;
    movements["6100"] += Hundredths(row[1]);
    movements["2100"] -= Hundredths(row[2]);
    movements["2120"] -= Hundredths(row[3]);
    movements["2110"] -= Hundredths(row[4]);
  }
}

// A side and line that the category already has keeps its own account; only the gaps are filled
// from NONE. ColumnMapRows reads nothing but the CST headers, so a line missing there would get no
// account.
void AddCategoryHeaders(sqlite3* db, std::string_view category) {
  Execute(
      db,
      "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) SELECT ?, DEBIT_CREDIT, GLCODE, LINE "
      "FROM GLHEADER n WHERE CATEGORY = 'NONE' AND NOT EXISTS (SELECT 1 FROM GLHEADER c WHERE c.CATEGORY = ? "
      "AND c.DEBIT_CREDIT = n.DEBIT_CREDIT AND c.LINE = n.LINE)",
      {category, category});
}

void AddEmployeeCpfLine(sqlite3* db) {
  // CPFEMPEE has to leave its former line first, otherwise the amount would be taken by two lines.
  Execute(db, "DELETE FROM GLBODY WHERE ALLOW_DED_CODE = 'CPFEMPEE'");
  Execute(db,
          "INSERT INTO GLLINE (DEBIT_CREDIT, LINE, \"DESC\", HEADER, ITEMTEXT, SEQNO) "
          "VALUES ('C', 'EECPF', 'Employee CPF payable', 'Payroll', 'Employee CPF payable', 17)");
  Execute(db, "INSERT INTO GLBODY (DEBIT_CREDIT, LINE, ALLOW_DED_CODE) VALUES ('C', 'EECPF', 'CPFEMPEE')");
  Execute(db,
          "INSERT INTO GLCODE (GLCODE, \"DESC\", GLTYPE, SEQ, CONTROL) VALUES (?, 'Employee CPF payable', "
          "'B', 900, 'N')",
          {kEmployeeCpfAccount});
  // The header is written under NONE only; the CST header comes from the later AddCategoryHeaders
  // call in WriteGiroCompany.
  Execute(db, "INSERT INTO GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE, LINE) VALUES ('NONE', 'C', ?, 'EECPF')",
          {kEmployeeCpfAccount});
}

// RESV "Y" is what makes ColumnMapRows keep these rows, while it rebuilds the others from the
// payroll. They are inserted in the table's order, which their rowid then preserves.
void AddReservedColumnMapRows(sqlite3* db) {
  for (const ReservedRow& r : kReservedRows) {
    Execute(db, "INSERT INTO EXCELMAP (PAYITEM, ITEM, ITEMTYPE, FIELDNAME, RESV) VALUES (?, ?, ?, ?, 'Y')",
            {r.pay_item, r.item, r.item_type, r.fieldname});
  }
}

}  // namespace gen::detail

namespace gen::detail {
namespace {

// One EXCELMAP row as text. is_value stays empty for a reserved row whose pay item has no value in
// the period; glcode and side stay empty when the line has no CST header.
struct MapRow {
  std::string pay_item, item, item_type, is_value, line, glcode, side, fieldname, column, resv;
};

// "D" for the first column, then "E" ... "Z", "AA" ... "AZ", "BA" ...
std::string ColumnLabel(size_t index) {
  // Index 0 gives 3, "D"; index 22 gives 25, "Z"; index 23 gives 26, "AA"; index 49 gives 52,
  // "BA". Two letters reach as far as "ZZ", index 698.
  const size_t letter = index + 3;
  if (letter < 26) return std::string(1, static_cast<char>('A' + letter));
  return {static_cast<char>('A' + (letter - 26) / 26), static_cast<char>('A' + (letter - 26) % 26)};
}

// The map's rows in the order the build writes them (reserved rows first), numbered in column order.
std::vector<MapRow> ColumnMapRows(sqlite3* db, const CompanyOptions& options, std::string_view company) {
  std::vector<MapRow> rows;
  for (const auto& r :
       ReadRows(db, "SELECT PAYITEM, ITEM, ITEMTYPE, FIELDNAME, RESV FROM EXCELMAP ORDER BY rowid")) {
    if (!r[4].empty()) rows.push_back({r[0], r[1], r[2], "", "", "", "", r[3], "", r[4]});
  }
  std::map<std::string, std::pair<std::string, std::string>> body;  // item: side, line (credit first)
  for (const auto& r : ReadRows(db, "SELECT ALLOW_DED_CODE, DEBIT_CREDIT, LINE FROM GLBODY")) {
    const auto found = body.find(r[0]);
    // "C" sorts before "D", so an item on both sides goes to its credit line; on the same side the
    // row read first stays.
    if (found == body.end() || r[1] < found->second.first) body[r[0]] = {r[1], r[2]};
  }
  std::map<std::pair<std::string, std::string>, std::string> header;  // side, line under "CST"
  for (const auto& r : ReadRows(db, "SELECT DEBIT_CREDIT, LINE, GLCODE, CATEGORY FROM GLHEADER")) {
    if (r[3] == "CST") header[{r[0], r[1]}] = r[2];
  }
  // Rows are matched by pay item alone. A reserved row such as BONUS therefore keeps its own item,
  // type and RESV when the item is paid, and gains just the value flag, line and account.
  const auto upsert = [&](const std::string& pay_item, std::string_view item, std::string_view item_type) {
    auto row =
        std::find_if(rows.begin(), rows.end(), [&](const MapRow& m) { return m.pay_item == pay_item; });
    if (row == rows.end()) {
      rows.push_back({pay_item, std::string(item), std::string(item_type), "", "", "", "", "", "", ""});
      // Adding to the vector can move its rows, so the iterator is taken anew.
      row = rows.end() - 1;
    }
    row->is_value = "1";
    // BO gets its side and line here instead of from GLBODY. Another pay item without a GLBODY row
    // returns below with its value flag set but no line or account.
    std::pair<std::string, std::string> side_line{"D", "BO"};
    if (pay_item != "BO") {
      const auto b = body.find(pay_item);
      if (b == body.end()) return;
      side_line = b->second;
    }
    row->line = side_line.second;
    // The side is filled together with the account, so an empty side marks a row that
    // ExpectedCostCentreMatrix cannot post to.
    if (const auto h = header.find(side_line); h != header.end())
      row->glcode = h->second, row->side = side_line.first;
  };
  // The period's pay items of every run, by code: summed amount and the CPF-wage flag of the year.
  std::map<std::string, std::string> fund_flag;
  for (const auto& r : ReadRows(db, "SELECT ALLOW_CODE, \"YEAR\", IS_FUND FROM ALLOWNCE")) {
    if (r[1] == options.period.substr(0, 4)) fund_flag[r[0]] = r[2];
  }
  std::map<std::string, int64_t> items;
  for (const auto& r : ReadRows(db, "SELECT ALLW_DED_CODE, PERIOD, AMOUNT FROM P_DTRXAW")) {
    // A code without an ALLOWNCE row for the period's year gets no map row.
    if (r[1] == options.period && fund_flag.contains(r[0])) items[r[0]] += Hundredths(r[2]);
  }
  // The sign of the period's sum decides between "A" and "D"; a sum of exactly zero still gives a
  // row, as "D".
  for (const auto& [code, amount] : items) {
    upsert(code, fund_flag[code] == "N" ? "NONCPFWAGE" : "CPFWAGE", amount > 0 ? "A" : "D");
  }
  std::map<std::string, int64_t> totals;
  for (const auto& r :
       ReadRows(db,
                "SELECT PERIOD, OTAMT, SHIFTAMT, RESTAMT, TOTAL_NPL, SDF, CPFEMPEE, FWL, BANKAMT, "
                "CASHAMT, CHEQAMT FROM P_HTRX")) {
    if (r[0] != options.period) continue;
    // These names must follow the order of the SELECT after PERIOD, since column i is read from
    // r[i + 1].
    const char* columns[] = {"OTAMT",    "SHIFTAMT", "RESTAMT", "TOTAL_NPL", "SDF",
                             "CPFEMPEE", "FWL",      "BANKAMT", "CASHAMT",   "CHEQAMT"};
    for (size_t i = 0; i < std::size(columns); ++i) totals[columns[i]] += Hundredths(r[i + 1]);
  }
  // These three rows are added whatever the amounts are, unlike those of when_paid.
  upsert("BASIC", "A", "A");
  upsert("TOTAL_CPF", "Z", "C");
  upsert("CPFEMPER", "Z", "C");
  if (company == "KY") upsert("BO", "Z", "C");
  // The last field names the P_HTRX total that is tested, which for the net pay items differs from
  // the pay item: NETT_WAGE depends on BANKAMT.
  const std::tuple<const char*, const char*, const char*, const char*> when_paid[] = {
      {"OTAMT", "CPFWAGE", "A", "OTAMT"},
      {"SHIFTAMT", "CPFWAGE", "A", "SHIFTAMT"},
      {"RESTAMT", "CPFWAGE", "A", "RESTAMT"},
      {"TOTAL_NPL", "CPFWAGE", "D", "TOTAL_NPL"},
      {"SDF", "Z", "C", "SDF"},
      {"CPFEMPEE", "Z", "C", "CPFEMPEE"},
      {"FWL", "Z", "C", "FWL"},
      {"NETT_WAGE", "", "C", "BANKAMT"},
      {"NETT_CASH", "", "C", "CASHAMT"},
      {"NETT_CHEQ", "", "C", "CHEQAMT"}};
  for (const auto& [pay_item, item, type, column] : when_paid) {
    if (totals[column] != 0) upsert(pay_item, item, type);
  }
  // Indices are sorted instead of the rows, because callers need the rows in writing order. Empty
  // text sorts first, so the net pay items, which have no item, take the leading columns.
  std::vector<size_t> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::tie(rows[a].item, rows[a].glcode, rows[a].item_type) <
           std::tie(rows[b].item, rows[b].glcode, rows[b].item_type);
  });
  for (size_t k = 0; k < order.size(); ++k) {
    MapRow& m = rows[order[k]];
    // The PERCENT row keeps its field name but uses up a number and a column. With all three
    // payment modes paid, they take FIELD_NO1 to FIELD_NO3 in D to F, HEADCOUNT takes G, and BASIC
    // follows as FIELD_NO5 in H.
    if (m.fieldname != "PERCENT") m.fieldname = "FIELD_NO" + std::to_string(k + 1);
    m.column = ColumnLabel(k);
  }
  return rows;
}

}  // namespace

std::string ExpectedColumnMap(sqlite3* db, const CompanyOptions& options, std::string_view company) {
  std::vector<MapRow> rows = ColumnMapRows(db, options, company);
  // Comparing the length first puts "Z" before "AA"; plain text order would put "AA" before "D".
  std::sort(rows.begin(), rows.end(), [](const MapRow& a, const MapRow& b) {
    return std::pair(a.column.size(), a.column) < std::pair(b.column.size(), b.column);
  });
  std::string text;
  for (const MapRow& m : rows) {
    text += (text.empty() ? "" : "|") + m.pay_item + " " + m.item + " " + m.item_type + " " + m.is_value +
            " " + m.line + " " + m.glcode + " " + m.side + " " + m.fieldname + " " + m.column + " " + m.resv;
  }
  return text;
}

std::string ExpectedCostCentreMatrix(sqlite3* db, const CompanyOptions& options, bool preview) {
  // Each posting adds to the column of the first map row, in the order written, of its side and line.
  std::map<std::pair<std::string, std::string>, int> column_of;
  // The map is taken as KY's, so the BO row is in it and counts in the column numbers.
  for (const MapRow& m : ColumnMapRows(db, options, "KY")) {
    // Rows without a side and the PERCENT row take no postings. emplace keeps the first row of a
    // line, so further pay items on that line add to the same column; substr(8) leaves the number
    // after "FIELD_NO".
    if (m.fieldname.rfind("FIELD_NO", 0) == 0 && !m.side.empty())
      column_of.emplace(std::pair{m.side, m.line}, std::stoi(m.fieldname.substr(8)));
  }
  std::map<std::string, std::string> centre_text;
  for (const auto& r : ReadRows(db, "SELECT CODE, COSTCTR FROM CTRSETUP")) centre_text[r[0]] = r[1];
  // A centre is shown by its CTRSETUP text, or by its code when that is missing or empty. Codes
  // with the same text therefore merge into one matrix row.
  const auto target = [&](const std::string& code) {
    const auto found = centre_text.find(code);
    return found == centre_text.end() || found->second.empty() ? code : found->second;
  };
  // Per employee, the amounts the lines take, summed over the period's runs: summary columns as stored
  // (the employee's CPF with its sign), funds as absolute values, claims left to the claims posting.
  const std::vector<std::string> columns = {"BASIC",   "TOTAL_NPL", "OTAMT",    "SHIFTAMT",
                                            "RESTAMT", "CPFEMPEE",  "CPFEMPER", "SDF",
                                            "FWL",     "ANLV_BAL",  "TOTAL_CPF"};
  // Seven fixed columns come first, so columns[i] is read from r[7 + i] below.
  std::string select = "SELECT EMPCODE, PERIOD, GROSS_WAGE, NETT_WAGE, BANKAMT, CASHAMT, CHEQAMT";
  for (const std::string& c : columns) select += ", " + c;
  std::map<std::string, std::map<std::string, int64_t>> taken;
  std::map<std::string, bool> paid;
  for (const auto& r : ReadRows(db, select + " FROM P_HTRX")) {
    if (r[1] != options.period) continue;
    auto& t = taken[r[0]];
    paid[r[0]] = paid[r[0]] || Hundredths(r[2]) != 0 || Hundredths(r[3]) != 0;
    // The payment amounts are stored under the pay item names by which line_items looks them up.
    t["NETT_WAGE"] += Hundredths(r[4]);
    t["NETT_CASH"] += Hundredths(r[5]);
    t["NETT_CHEQ"] += Hundredths(r[6]);
    for (size_t i = 0; i < columns.size(); ++i) t[columns[i]] += Hundredths(r[7 + i]);
  }
  for (const auto& r : ReadRows(db, "SELECT EMPCODE, PERIOD, ALLW_DED_CODE, AMOUNT FROM P_DTRXAW")) {
    const auto item =
        std::find_if(PayItems().begin(), PayItems().end(), [&](const PayItem& i) { return i.code == r[2]; });
    if (r[1] != options.period || item == PayItems().end() || item->kind == 'C') continue;
    taken[r[0]][r[2]] += item->kind == 'F' ? -Hundredths(r[3]) : Hundredths(r[3]);
  }
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> line_items;
  for (const auto& r : ReadRows(db, "SELECT DEBIT_CREDIT, LINE, ALLOW_DED_CODE FROM GLBODY")) {
    line_items[{r[0], r[1]}].push_back(r[2]);
  }
  std::map<std::string, std::vector<std::string>> centres;  // employee: cost centres in order
  // Sorted by cost centre to match the order of CostCentrePercents: codes[i] and shares[i] must
  // belong to the same centre.
  for (const auto& r :
       ReadRows(db, "SELECT EMPCODE, PERIOD, COST_CENTRE FROM COSTCTR ORDER BY EMPCODE, COST_CENTRE")) {
    if (r[1] == options.period) centres[r[0]].push_back(r[2]);
  }
  const auto percents = CostCentrePercents(db, options.period);
  std::map<std::string, std::map<int, int64_t>> cells;  // cost centre: column, cents
  std::map<std::string, int64_t> heads;                 // cost centre: hundredths of a percent
  for (const auto& [employee, amounts] : taken) {
    if (!centres.contains(employee)) continue;
    const std::vector<std::string>& codes = centres.at(employee);
    const std::vector<int64_t>& shares = percents.at(employee);
    for (const auto& [side_line, items] : line_items) {
      int64_t amount = 0;
      for (const std::string& item : items) {
        if (const auto a = amounts.find(item); a != amounts.end()) amount += a->second;
      }
      const auto column = column_of.find(side_line);
      if (amount == 0 || column == column_of.end()) continue;
      // The last centre takes the rest, so the parts add up to the amount: 100.00 over 33.33,
      // 33.33 and 33.34 % gives 33.33, 33.33 and 33.34.
      const std::vector<int64_t> split = SplitCents(amount, shares);
      for (size_t i = 0; i < codes.size(); ++i) cells[target(codes[i])][column->second] += split[i];
    }
    // An employee counts once however many runs paid him, divided over his centres by their
    // percents.
    if (preview && paid[employee]) {
      for (size_t i = 0; i < codes.size(); ++i) heads[target(codes[i])] += shares[i];
    }
  }
  std::string text;
  for (const auto& [centre, row] : cells) {
    // 10000 hundredths of a percent are one head, so two full employees and a half one give 25000,
    // printed as "2.5000". Without a preview heads is empty and the lookup gives 0.
    const int64_t head = heads[centre];
    char percent[32];
    std::snprintf(percent, sizeof percent, "%lld.%04lld", static_cast<long long>(head / 10000),
                  static_cast<long long>(head % 10000));
    text += (text.empty() ? "" : "|") + centre + " " + percent;
    for (const auto& [column, cents] : row) {
      // Amounts that cancel out drop the column from the text, but the centre itself stays listed.
      if (cents != 0) text += " FIELD_NO" + std::to_string(column) + "=" + CentsText(cents);
    }
  }
  return text;
}

}  // namespace gen::detail
