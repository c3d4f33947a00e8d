// The demo company's setup: code tables, pay items, GL mapping, GL parameters and export layouts.
#include <string>

#include "gen_internal.h"

namespace gen::detail {

const std::vector<Account>& Accounts() {
  static const std::vector<Account> accounts = {
      {"1300", "Staff loans and advances", 'B'},
      {"1400", "GST input tax", 'B'},
      {"2100", "Salaries payable - bank", 'B'},
      {"2110", "Salaries payable - cheque", 'B'},
      {"2120", "Salaries payable - cash", 'B'},
      {"2200", "CPF payable", 'B'},
      {"2210", "Community funds payable", 'B'},
      {"2220", "SDF payable", 'B'},
      {"2230", "FWL payable", 'B'},
      {"2240", "Leave provision", 'B'},
      {"2250", "Union dues payable", 'B'},
      {"6100", "Salaries and wages", 'P'},
      {"6110", "Overtime", 'P'},
      {"6120", "Shift and rest-day pay", 'P'},
      {"6130", "Staff allowances", 'P'},
      {"6140", "Sales commission", 'P'},
      {"6200", "Employer CPF", 'P'},
      {"6210", "Skills development levy", 'P'},
      {"6220", "Foreign worker levy", 'P'},
      {"6230", "Leave expense", 'P'},
      {"6300", "Staff medical expense", 'P'},
  };
  return accounts;
}

// Earnings and expenses on debit lines; deductions stay on debit lines with their negative amounts, so
// the journal's normalisation turns them into credits. Net pay, CPF, funds and levies reach credit lines
// as positive amounts: the employee's CPF is stored negative and posted as its absolute value, like the
// funds. TOTAL_CPF is left out: it is |CPFEMPEE| + CPFEMPER, both posted already.
const std::vector<LineDef>& Lines() {
  static const std::vector<LineDef> lines = {
      {'D', "ALW", "Staff allowances", "6130", {"HOUSE", "MEAL", "PHONE", "TPT"}},
      {'D', "CLM", "Medical claims", "6300", {"MEDCLM"}},
      {'D', "COM", "Sales commission", "6140", {"COMM"}},
      {'D', "CPFER", "Employer CPF", "6200", {"CPFEMPER"}},
      {'D', "DED", "Staff loans and advances", "1300", {"ADV", "LOAN"}},
      {'D', "FWL", "Foreign worker levy", "6220", {"FWL"}},
      {'D', "LVE", "Leave expense", "6230", {"ANLV_BAL"}},
      {'D', "OT", "Overtime", "6110", {"OTAMT"}},
      {'D', "SAL", "Salaries and wages", "6100", {"BASIC", "TOTAL_NPL"}},
      {'D', "SDF", "Skills development levy", "6210", {"SDF"}},
      {'D', "SHF", "Shift and rest-day pay", "6120", {"RESTAMT", "SHIFTAMT"}},
      {'D', "UNI", "Union dues", "2250", {"UNION"}},
      {'C', "BANK", "Net pay by bank transfer", "2100", {"NETT_WAGE"}},
      {'C', "CASH", "Net pay in cash", "2120", {"NETT_CASH"}},
      {'C', "CHEQ", "Net pay by cheque", "2110", {"NETT_CHEQ"}},
      {'C', "CPF", "CPF payable", "2200", {"CPFEMPEE", "CPFEMPER"}},
      {'C', "FUND", "Community funds payable", "2210", {"CDAC", "COMC", "EUCF", "MOSQ", "SINDA"}},
      {'C', "FWL", "FWL payable", "2230", {"FWL"}},
      {'C', "LVE", "Leave provision", "2240", {"ANLV_BAL"}},
      {'C', "SDF", "SDF payable", "2220", {"SDF"}},
  };
  return lines;
}

const std::vector<PayItem>& PayItems() {
  static const std::vector<PayItem> items = {
      {"TPT", "Transport allowance", 'E'},
      {"MEAL", "Meal allowance", 'E'},
      {"PHONE", "Mobile phone allowance", 'E'},
      {"HOUSE", "Housing allowance", 'E'},
      {"COMM", "Sales commission", 'E'},
      {"MEDCLM", "Medical claim reimbursement", 'C'},
      {"LOAN", "Staff loan repayment", 'D'},
      {"ADV", "Salary advance recovery", 'D'},
      {"UNION", "Union membership dues", 'D'},
      {"CDAC", "CDAC fund", 'F'},
      {"MOSQ", "Mosque building fund (MBMF)", 'F'},
      {"SINDA", "SINDA fund", 'F'},
      {"EUCF", "Eurasian community fund", 'F'},
      {"COMC", "Community Chest (SHARE)", 'F'},
  };
  return items;
}

const std::vector<Department>& Departments() {
  static const std::vector<Department> departments = {
      {"ADMIN", "Administration", "ADM", "SG100-ADM", 6, false},
      {"FINANCE", "Finance", "FIN", "SG110-FIN", 6, false},
      {"HR", "Human resources", "HRM", "SG120-HRM", 4, false},
      {"IT", "Information technology", "ITS", "SG130-ITS", 8, false},
      {"SALES", "Sales", "SLS", "SG200-SLS", 16, false},
      {"OPS", "Operations", "OPS", "SG300-OPS", 30, true},
      {"WHSE", "Warehouse", "WHS", "SG310-WHS", 18, true},
      {"LOGIS", "Logistics", "LOG", "SG320-LOG", 12, true},
  };
  return departments;
}

namespace {

void WriteCodes(sqlite3* db) {
  Inserter code(db, "CODE", {"CATEGORY", "CODE", "DESC"});
  for (const Department& d : Departments()) {
    code.Row({"DEP", d.code, d.description});
    code.Row({"CST", d.cost_centre, d.description});
  }
  const std::vector<std::pair<std::string_view, std::vector<std::pair<std::string_view, std::string_view>>>>
      tables = {
          {"CAT", {{"MGT", "Management"}, {"EXE", "Executives"}, {"STF", "Staff"}, {"WKR", "Workers"}}},
          {"SEC", {{"HQ", "Head office"}, {"TUAS", "Tuas plant"}, {"CHANGI", "Changi depot"}}},
          {"JOB",
           {{"M1", "Senior manager"},
            {"M2", "Manager"},
            {"E1", "Senior executive"},
            {"E2", "Executive"},
            {"S1", "Senior staff"},
            {"S2", "Staff"},
            {"W1", "Skilled worker"},
            {"W2", "General worker"}}},
          {"OCU",
           {{"MGR", "Manager"},
            {"ACC", "Accountant"},
            {"ENG", "Engineer"},
            {"CLK", "Clerk"},
            {"SLS", "Sales executive"},
            {"TEC", "Technician"},
            {"OPR", "Machine operator"},
            {"DRV", "Driver"},
            {"WHK", "Storekeeper"}}},
          {"COM", {{"SG01", "Demo Trading Pte Ltd"}}},
          {"MED", {{"GP", "General practitioner"}, {"DENTAL", "Dental"}, {"SPEC", "Specialist"}}},
      };
  for (const auto& [category, rows] : tables) {
    for (const auto& [c, desc] : rows) code.Row({category, c, desc});
  }

  Inserter ctr(db, "CTRSETUP", {"CODE", "COSTCTR", "PROFIT_CENTER"});
  for (const Department& d : Departments()) ctr.Row({d.cost_centre, d.cost_centre_text, "PC-SG"});

  Inserter bank(db, "PAY_BANK", {"BANK_ID", "BANK_BRANCH", "BANK_NAME"});
  bank.Row({"DBS", "001", "DBS Bank Ltd"});
  bank.Row({"OCBC", "501", "Oversea-Chinese Banking Corporation"});
  bank.Row({"UOB", "001", "United Overseas Bank"});
  bank.Row({"POSB", "081", "POSB"});
}

void WritePayrollSetup(sqlite3* db, const CompanyOptions& options) {
  const std::string year = options.period.substr(0, 4);
  Inserter para(db, "PAYPARA1", {"YEAR", "G_DATEFORMAT", "COMPANY", "PRORATE_MEDICAL", "LINK_LEAVE"});
  para.Row({year, "DD/MM/CCYY", "Demo Trading Pte Ltd", "N", "N"});
  Inserter cycle(db, "CYCLE", {"PERIOD", "CYCLE"});
  cycle.Row({options.period, "E"});
  Inserter group(db, "PGRP_TRX", {"PAY_GROUP", "PERIOD", "START_DATE", "END_DATE"});
  group.Row({"MTH", options.period, PeriodDate(options.period, 1), PeriodDate(options.period, 0)});
  Inserter ot(db, "PPARA_OT", {"YEAR", "OTTYPE", "OT_DESC", "OT_RATE"});
  ot.Row({year, int64_t{1}, "OT 1.5", 1.5});
  ot.Row({year, int64_t{2}, "OT 2.0", 2.0});
  Inserter shift(db, "PPARA_SF", {"YEAR", "SHIFT_STATUS", "SHIFT_DESC", "RATE"});
  shift.Row({year, int64_t{1}, "NIGHT", 15.0});

  Inserter item(
      db, "ALLOWNCE",
      {"ALLOW_CODE", "YEAR", "DESC", "IS_FUND", "IS_ABSENT", "IS_RECURRING", "GL_IDENTIFIER", "PAYCODE"});
  for (const PayItem& p : PayItems()) {
    // An earning carries '+' and a deduction '-': an amount of the other sign would swap the side. Funds
    // carry none: their line posts the sum of absolute values, positive, after its last item, and a '-'
    // on that item would move the sum to the debit side.
    const std::string_view identifier = p.kind == 'F' ? "" : (p.kind == 'D' ? "-" : "+");
    const bool recurring = p.code == "TPT" || p.code == "MEAL" || p.code == "PHONE" || p.code == "HOUSE";
    item.Row({p.code, year, p.description, p.kind == 'E' ? "Y" : "N", "", recurring ? "T" : "", identifier,
              p.code});
  }
}

void WriteMapping(sqlite3* db) {
  Inserter account(db, "GLCODE", {"GLCODE", "DESC", "GLTYPE", "SEQ", "CONTROL"});
  int64_t seq = 10;
  for (const Account& a : Accounts()) {
    account.Row({a.glcode, a.description, std::string_view(&a.type, 1), seq, "N"});
    seq += 10;
  }
  Inserter line(db, "GLLINE", {"DEBIT_CREDIT", "LINE", "DESC", "HEADER", "ITEMTEXT", "SEQNO"});
  Inserter body(db, "GLBODY", {"DEBIT_CREDIT", "LINE", "ALLOW_DED_CODE"});
  Inserter header(db, "GLHEADER", {"CATEGORY", "DEBIT_CREDIT", "GLCODE", "LINE"});
  int64_t line_no = 1;
  for (const LineDef& l : Lines()) {
    const std::string_view side(&l.side, 1);
    line.Row({side, l.line, l.description, "Payroll", l.description, line_no++});
    for (std::string_view it : l.items) body.Row({side, l.line, it});
    header.Row({"NONE", side, l.glcode, l.line});
    // The category key of a run without category mode is "CST"; the claims posting looks for that key
    // exactly, and the salary line shows a key row beside its fallback.
    if (l.line == "CLM" || l.line == "SAL") header.Row({"CST", side, l.glcode, l.line});
  }
}

// Two variants of one company: `company` goes through the Export Program's default workbook (EXPORT
// "YES"), the text code through the text upload writer (no EXPORT row, so the export ends there).
void WriteGlParameters(sqlite3* db, const CompanyOptions& options) {
  Inserter para(db, "GLPARA", {"CODE", "ID", "KEY", "DESC", "PARAMETER"});
  const std::string text = TextCompanyCode(options.company);
  for (const std::string& code : {options.company, text}) {
    const bool workbook = code == options.company;
    int64_t id = 10;
    auto row = [&](std::string_view key, std::string_view desc, std::string_view value) {
      para.Row({code, id++, key, desc, value});
    };
    row("ID", "GL layout id", code);
    if (workbook) row("EXPORT", "Export through Export Program", "YES");
    row("MEDICAL", "Post staff claims", "YES");
    row("GSTCODE", "GST input tax account", kGstAccount);
    row("ISOCUR", "Currency", "SGD");
    row("COMID", "Company id", "SG01");
    row("FILENAME", "Export file name", workbook ? "DEMOGL.XLS" : "DEMOGL.TXT");
  }
}

struct LayoutField {
  std::string_view fieldtype;
  std::string_view formula;
  int width;
  std::string_view desc;
  std::string_view value;
  std::string_view cell;
};

void WriteLayout(Inserter& out, std::string_view code, const std::vector<LayoutField>& fields) {
  int column = 1;
  char record = 0;
  for (const LayoutField& f : fields) {
    if (f.fieldtype[0] != record) {
      record = f.fieldtype[0];
      column = 1;
    }
    const int from = f.width > 0 ? column : 0;
    const int to = f.width > 0 ? column + f.width - 1 : 0;
    column += f.width;
    out.Row({code, f.fieldtype, f.formula, int64_t{from}, int64_t{to}, f.desc, f.value, f.cell});
  }
}

void WriteLayouts(sqlite3* db, const CompanyOptions& options) {
  Inserter out(db, "OUTGL_D",
               {"CODE", "FIELDTYPE", "FORMULA_CODE", "COL_FROM", "COL_TO", "DESC", "VALUE", "CELL"});
  // Default workbook: a title row from the H block, one row per journal line from the D block.
  WriteLayout(out, options.company,
              {{"H10", "FIX", 0, "Account", "", "A1"},
               {"H11", "FIX", 0, "Description", "", "B1"},
               {"H12", "FIX", 0, "Cost centre", "", "C1"},
               {"H13", "FIX", 0, "Debit", "", "D1"},
               {"H14", "FIX", 0, "Credit", "", "E1"},
               {"D10", "ACT#", 0, "Account", "", "A"},
               {"D11", "DESC", 0, "Description", "", "B"},
               {"D12", "CST", 0, "Cost centre", "", "C"},
               {"D13", "DR", 0, "Debit", "", "D"},
               {"D14", "CR", 0, "Credit", "", "E"}});
  // Fixed-width text upload file: header and trailer switched on by their 10th field (the layout id is
  // the company code), one detail record per journal line, the side totals in the trailer.
  WriteLayout(out, TextCompanyCode(options.company),
              {{"H10", "FIX", 3, "Record type", "HDR", ""},
               {"H11", "4Y2M", 6, "Period", "", ""},
               {"H12", "SPC", 1, "", "", ""},
               {"H13", "PDESC", 40, "Journal description", "", ""},
               {"H14", "TOTLN", 6, "Journal lines", "", ""},
               {"D01", "FIX", 3, "Record type", "DTL", ""},
               {"D02", "LN", 6, "Line number", "", ""},
               {"D03", "ACT#", 10, "Account", "", ""},
               {"D04", "CST", 20, "Cost centre", "", ""},
               {"D05", "DRCR", 1, "Side", "", ""},
               {"D06", "AMT", 15, "0.00", "RSPACE", ""},
               {"D07", "GLDES", 40, "Description", "", ""},
               {"T10", "FIX", 3, "Record type", "TRL", ""},
               {"T11", "CRD-D", 15, "Debit total", "RSPACE", ""},
               {"T12", "CRD-C", 15, "Credit total", "RSPACE", ""}});
}

}  // namespace

void WriteSetup(sqlite3* db, const CompanyOptions& options) {
  WriteCodes(db);
  WritePayrollSetup(db, options);
  WriteMapping(db);
  WriteGlParameters(db, options);
  WriteLayouts(db, options);
}

}  // namespace gen::detail
