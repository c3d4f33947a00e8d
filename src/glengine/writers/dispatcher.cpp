// The posting dispatcher: category key, account, cost centre and department by company, side and sign,
// then the writer table.
#include "glengine/writers/dispatcher.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>

#include "frame/strings.h"
#include "glengine/core/data_module.h"
#include "glengine/core/journal_balance.h"
#include "glengine/core/lookups.h"
#include "glengine/core/mapping.h"
#include "platform/ui/messages.h"

namespace glengine {
namespace {

using frame::IsOneOf;

std::string Summary(const TDataGL1& d, std::string_view column) {
  return d.wwQueryHTRX.FieldByName(column).AsString();
}
std::string CostRow(const TDataGL1& d, std::string_view column) {
  return TDataGL1::CurrentText(d.wwTableCostTable, column);
}
std::string_view Company(const PostingContext& c) { return c.Data.RunState.CompanyCode; }
bool CompanyIs(const PostingContext& c, std::initializer_list<std::string_view> codes) {
  return IsOneOf(Company(c), codes);
}

// The allowance row of the current pay item in the run year.
const TDataGL1::AllowanceFacts& PayItemAllowance(TDataGL1& d) {
  return d.AllowanceOf(d.CurrentPayItem, std::string_view(d.RunState.PeriodText).substr(0, 4));
}

// A CPF writer whose failure is shown and the run goes on.
void WriteShowingErrors(PostingContext& c, PostingWriter writer, std::string_view label = {}) {
  try {
    c.Writers.Write(writer, c.Call, label);
  } catch (const std::exception& e) {
    ui::Messages().Error("Error", PostingErrorText(e.what()));
  }
}

void Write(PostingContext& c, PostingWriter writer, std::string_view label = {}) {
  c.Writers.Write(writer, c.Call, label);
}

// Department text of the code table, for TUK and VORT.
std::string DepartmentDescription(TDataGL1& d, const std::string& department) {
  return d.CodeText("DEP", department, "DESC").value_or(department);
}

// Cost centre and department of the call by company.
void ChooseCostCentre(TDataGL1& d, PostingCall& call) {
  const std::string_view company = d.RunState.CompanyCode;
  const bool balance_sheet = call.AccountType == "B";
  if (IsOneOf(company, {"KY", "KAF"})) {
    call.CostCentre = CostRow(d, "cost_centre");
    d.SettlementCostCentre = call.CostCentre;
    call.Department = CostRow(d, "department");
  } else if (company == "BREKUN") {
    call.CostCentre = d.SeekEmpMisc(d.CurrentEmpCode) ? d.EmpMiscText("CHAR7") : std::string();
    call.Department = TDataGL1::CurrentText(d.wwTableEmp, "FCURR_CODE");
  } else if (company == "BLOMA") {
    call.CostCentre = CostRow(d, "cost_centre");
    call.Department = Summary(d, "DEPARTMENT_CODE");
  } else if (company == "TUK" || company == "VORT") {
    if (balance_sheet) {
      call.CostCentre.clear();
      call.Department.clear();
    } else {
      call.CostCentre = company == "TUK" ? CostRow(d, "cost_centre") : Summary(d, "DEPARTMENT_CODE");
      call.Department = DepartmentDescription(d, Summary(d, "DEPARTMENT_CODE"));
    }
  } else if (company == "TOLMAR") {
    call.CostCentre = Summary(d, "costcente");
    call.Department = Summary(d, "buz_type_new");
    if (balance_sheet && d.ControlFlag == "A") call.CostCentre.clear();
    if (balance_sheet && (d.ControlFlag == "A" || d.ControlFlag == "C")) call.Department.clear();
  } else if (company == "POJ" && !balance_sheet) {
    call.CostCentre = CostRow(d, "cost_centre");
    call.Department = Summary(d, "DEPARTMENT_CODE");
  } else {
    const bool by_summary = d.RunState.CostCtrFlag;
    const auto cost_centre = [&] {
      return by_summary ? Summary(d, "cost_centre_code") : CostRow(d, "cost_centre");
    };
    if (TDataGL1::CurrentText(d.wwTableGLline, "DEBIT_CREDIT") == "C") {
      call.CostCentre.clear();
      call.Department.clear();
      const bool recurring = d.AllowanceDetailFlag && PayItemAllowance(d).IsRecurring == "T";
      if (recurring) {
        call.CostCentre = cost_centre();
      } else if (call.AccountType == "P") {
        call.CostCentre = cost_centre();
        if (!by_summary) call.Department = CostRow(d, "DEPARTMENT");
      }
    } else {
      call.CostCentre = cost_centre();
      if (!by_summary) call.Department = CostRow(d, "DEPARTMENT");
      if (balance_sheet) {
        call.CostCentre.clear();
        call.Department.clear();
      }
    }
    if (d.DataModule.ClassMode) {
      const auto text = d.CtrSetupText(call.CostCentre, "COSTCTR");
      if (text && !text->empty()) call.CostCentre = *text;
    }
  }
}

void PostWithCPFLabel(PostingContext& c) {
  TDataGL1& d = c.Data;
  if (c.Call.CpfItem && CompanyIs(c, {"VOSTEK", "ULBO"})) {
    Write(c, PostingWriter::kBonusHeaderCPF, "OLD");
  } else if (c.Call.CpfItem && d.HasBonusLine) {
    Write(c, PostingWriter::kBonusHeaderCPF, "NEW");
  } else {
    Write(c, PostingWriter::kGLCostLine);
  }
  if (Company(c) == "TORVELI" && c.Call.Line == "TCPF") Write(c, PostingWriter::kHist3Amount);
}

void PostCPFOrGeneric(PostingContext& c) {
  Write(c, c.Call.CpfItem ? PostingWriter::kBonusHeaderCPF : PostingWriter::kGLCostLine);
}

PostingRow CompanyWriter(const char* test, std::initializer_list<std::string_view> companies,
                         PostingWriter writer) {
  return {test, {}, [writer](PostingContext& c) { Write(c, writer); }, false, companies};
}

// QUIMBARO's balancing credit is the other half of a debit line whose header names a credit account. A
// credit line is the credit itself, and a header without a credit account belongs to a setup that maps
// both sides: a balancing credit there would count the amount twice.
bool QuimbaroBalances(const PostingContext& c) {
  return Company(c) == "QUIMBARO" && c.Call.LineSide == "D" &&
         !frame::AllTrim(TDataGL1::CurrentText(c.Data.wwTableGLheader, "CR_GLCODE")).empty();
}

std::string HeaderLine(const PostingContext& c) {
  return TDataGL1::CurrentText(c.Data.wwTableGLheader, "LINE");
}

}  // namespace

std::string PostingErrorText(std::string_view message) { return "ERROR LINE 808 " + std::string(message); }

const std::vector<PostingRow>& PostingRows() {
  static const std::vector<PostingRow> rows = {
      {"GLLineParam JEV", [](const PostingContext& c) { return c.Data.RunState.GLLineParam == "JEV"; },
       [](PostingContext& c) { Write(c, PostingWriter::kEntitySegmentLine); }},
      // Only on a credit line: there the positive amount keeps a deduction on the credit side and a
      // refund, swapped to the debit side, on the debit side. A debit line's deduction becomes a credit
      // by the normalisation; made positive it would stand on the debit side and unbalance the journal.
      {"POJ, credit line, GL_IDENTIFIER \"-\" and amount below zero",
       [](const PostingContext& c) {
         return c.Call.LineSide == "C" && c.Call.Amount.IsNegative() &&
                PayItemAllowance(c.Data).GLIdentifier == "-";
       },
       [](PostingContext& c) { c.Call.Amount = c.Call.Amount.Abs(); },
       true,
       {"POJ"}},
      {"KY or KAF",
       {},
       [](PostingContext& c) {
         if (Company(c) == "KAF" && c.Call.CpfItem) {
           Write(c, PostingWriter::kBonusHeaderCPF);
         } else if (c.Call.Line != "CPFE") {
           Write(c, PostingWriter::kSettlementLine);
         }
         if (Company(c) == "KY") Write(c, PostingWriter::kCostCentreMatrixAmount);
       },
       false,
       {"KY", "KAF"}},
      CompanyWriter("GANDERO", {"GANDERO"}, PostingWriter::kCompositeCodeLine),
      {"QI",
       {},
       [](PostingContext& c) {
         c.Data.CurrentEmpCode = Summary(c.Data, "EMPCODE");
         Write(c, PostingWriter::kAnalysisCodeLine);
       },
       false,
       {"QI"}},
      CompanyWriter("GRUVIT", {"GRUVIT"}, PostingWriter::kCostCentreSuffixLine),
      CompanyWriter("VORT", {"VORT"}, PostingWriter::kYearSplitLine),
      CompanyWriter("OLUK", {"OLUK"}, PostingWriter::kControlCodedLine),
      {"TOZ",
       {},
       [](PostingContext& c) {
         if (c.Call.CpfItem) {
           Write(c, PostingWriter::kBonusHeaderCPF);
         } else if (c.Call.Line != "CPFE") {
           Write(c, PostingWriter::kPayCodeLine);
         }
       },
       false,
       {"TOZ"}},
      CompanyWriter("DRUMON", {"DRUMON"}, PostingWriter::kDatedEmployeeLine),
      CompanyWriter("TUK", {"TUK"}, PostingWriter::kYearSplitMapLine),
      CompanyWriter("FOLBAT", {"FOLBAT"}, PostingWriter::kProfitCentreLine),
      {"PORTIVAN",
       {},
       [](PostingContext& c) {
         Write(c, PostingWriter::kCompanyTaxLine);
         Write(c, PostingWriter::kCompanyDetailLine);
       },
       false,
       {"PORTIVAN"}},
      {"VUNT, header line BO and CPF item",
       [](const PostingContext& c) { return HeaderLine(c) == "BO" && c.Call.CpfItem; },
       [](PostingContext& c) { WriteShowingErrors(c, PostingWriter::kRunCPFSplit, "B"); },
       false,
       {"VUNT"}},
      {"BEK, CPF item, side D",
       [](const PostingContext& c) { return c.Call.CpfItem && c.Data.CurrentSide == "D"; },
       [](PostingContext& c) {
         Write(c, PostingWriter::kBonusHeaderCPF);
         c.Data.wwTableGLCOST.SetIndexFields("DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
       },
       false,
       {"BEK"}},
      {"GLLineParam T, or VOSTEK, NUP, BUNZ, GARVIL or JIB",
       [](const PostingContext& c) {
         return c.Data.RunState.GLLineParam == "T" ||
                CompanyIs(c, {"VOSTEK", "NUP", "BUNZ", "GARVIL", "JIB"});
       },
       PostWithCPFLabel},
      {"(no test): department value of layouts QI and BEK", [](const PostingContext&) { return true; },
       [](PostingContext& c) {
         TDataGL1& d = c.Data;
         if (d.RunState.GLID == "QI" && d.wwTableCostTable.HasField("DEPARTMENT")) {
           d.DepartmentValue = c.Call.AccountType == "P" ? CostRow(d, "DEPARTMENT") : "0000";
         } else if (d.RunState.GLID == "BEK") {
           d.DepartmentValue = d.CurrentSide == "C" ? c.Call.Line : std::string();
         }
       },
       true},
      {"header line BO and CPF item",
       [](const PostingContext& c) { return c.Call.CpfItem && HeaderLine(c) == "BO"; },
       [](PostingContext& c) { WriteShowingErrors(c, PostingWriter::kBonusCPFLines); }},
      {"CPF item, CpfDistFlag, CPFWAGE not 0",
       [](const PostingContext& c) {
         return c.Call.CpfItem && c.Data.RunState.CpfDistFlag &&
                !c.Data.wwQueryHTRX.FieldByName("CPFWAGE").AsCurrency().IsZero();
       },
       [](PostingContext& c) { WriteShowingErrors(c, PostingWriter::kSplitCPFByOvertime); }},
      {"TrialCheck", [](const PostingContext& c) { return c.Data.RunState.TrialCheck; },
       [](PostingContext& c) { Write(c, PostingWriter::kTrialLine); }},
      {"GLLineParam T, or NUP, HUV, VUNT, KESTOL",
       [](const PostingContext& c) {
         return c.Data.RunState.GLLineParam == "T" || CompanyIs(c, {"NUP", "HUV", "VUNT", "KESTOL"});
       },
       PostCPFOrGeneric},
      {"ZORBEL", {}, PostCPFOrGeneric, false, {"ZORBEL"}},
      {"BOLTAR",
       {},
       [](PostingContext& c) {
         Write(c, c.Call.CpfItem ? PostingWriter::kBonusHeaderCPF : PostingWriter::kAnalysisLine);
       },
       false,
       {"BOLTAR"}},
      CompanyWriter("TOLMAR", {"TOLMAR"}, PostingWriter::kProjectLine),
      CompanyWriter("PERVA", {"PERVA"}, PostingWriter::kMappedDepartmentLine),
      CompanyWriter("UZE, PEW, PLUV or ZEB", {"UZE", "PEW", "PLUV", "ZEB"}, PostingWriter::kExchangeRateLine),
      {"otherwise", [](const PostingContext&) { return true; },
       [](PostingContext& c) {
         Write(c, PostingWriter::kDefaultLine);
         if (QuimbaroBalances(c)) {
           // The credit takes the amount as it stood on the debit line, so that with the posting (swapped
           // or not) it adds up to nothing.
           PostingCall balancing = c.Call;
           balancing.Amount = c.Call.LineAmount;
           c.Writers.Write(PostingWriter::kBalancingCredit, balancing, {});
         }
       }},
  };
  return rows;
}

const std::vector<const PostingRow*>& PostingRowsOf(std::string_view company) {
  static std::mutex guard;
  static std::map<std::string, std::vector<const PostingRow*>, std::less<>> by_company;
  const std::lock_guard lock(guard);
  auto it = by_company.find(company);
  if (it == by_company.end()) {
    std::vector<const PostingRow*> rows;
    for (const PostingRow& row : PostingRows()) {
      if (row.Companies.empty() ||
          std::find(row.Companies.begin(), row.Companies.end(), company) != row.Companies.end())
        rows.push_back(&row);
    }
    it = by_company.emplace(std::string(company), std::move(rows)).first;
  }
  return it->second;
}

void PostGLAmountWith(TDataGL1& d, sys::Currency amount, PostingWriters& writers) {
  const std::string_view company = d.RunState.CompanyCode;
  PostingContext c{d, {}, writers};
  PostingCall& call = c.Call;
  call.Amount = amount;

  // 1-2: mode, category key (PEW and ZEB preset the department instead).
  d.PostingMode = "STD";
  d.CostCentreCode = CostRow(d, "cost_centre");
  if (company == "PEW") call.Department = CostRow(d, "COST_CENTRE");
  if (company == "ZEB") call.Department = CostRow(d, "DEPARTMENT");
  CategoryKeyInput key_input{std::string(company),
                             d.DataModule.GLType,
                             d.DataModule.JobGradeMode,
                             d.DataModule.GLTypeMode,
                             d.DataModule.ClassMode,
                             [&d](std::string_view column) { return Summary(d, column); },
                             [&d] { return CostRow(d, "DEPARTMENT"); }};
  d.CategoryKey = NextCategoryKey(PostingCategoryKeyRules(), key_input, d.CategoryKey);

  // 3-4: account. A line without header posts nothing: the miss is logged, and no balancing credit is
  // written for an amount that never reached the journal.
  call.GLCode = "NA";
  const auto problem = [&](const std::string& reason) {
    if (call.Amount.IsZero()) return;
    d.LogProblem("Employee# " + d.CurrentEmpCode + " pay item " + d.CurrentPayItem + " line " +
                 d.wwTableGLline.FieldTextByName("LINE") + " amount " + ShownAmount(call.Amount) + " " +
                 reason);
  };
  if (!d.FindGLHeader()) {
    problem("has no GL header for category " + d.CategoryKey + ": not posted");
    return;
  }
  call.GLCode = d.wwTableGLheader.FieldTextByName("GLCODE");
  d.SettlementCostCentre.clear();
  const bool account_found = d.SeekAccount(call.GLCode);
  if (!account_found) {
    d.LogError("Unable to Locate GL " + call.GLCode);
    problem("is posted on GL account " + call.GLCode + ", which is not in the GL code table");
  }
  d.ControlFlag = "N";
  if (account_found && d.wwTableGLcode.HasField("CONTROL")) d.ControlFlag = d.AccountText("CONTROL");
  call.AccountType = d.AccountText("GLTYPE");

  // 5-7: cost centre, department, its CTRSETUP text, department value and side.
  ChooseCostCentre(d, call);
  if (!call.CostCentre.empty()) {
    const auto text = d.CtrSetupText(call.CostCentre, "COSTCTR");
    if (text && !text->empty()) call.CostCentre = *text;
  }
  d.DepartmentValue = d.RunState.DetailLevel == "PAYITEM" ? d.CurrentPayItem : std::string();
  d.CurrentSide = d.wwTableGLline.FieldTextByName("DEBIT_CREDIT");
  call.LineSide = d.CurrentSide;
  call.Line = d.wwTableGLline.FieldTextByName("LINE");

  // 8: sign rules.
  call.LineAmount = call.Amount;
  if (IsOneOf(d.CurrentPayItem, {"NETT_WAGE", "NETT_CHEQ", "NETT_CASH"})) {
    if (call.Amount.IsNegative()) {
      call.Amount = call.Amount.Abs();
      d.CurrentSide = "D";
    }
  } else {
    const std::string line_side = d.CurrentSide;
    d.CurrentSide = SideByIdentifier(PayItemAllowance(d).GLIdentifier, d.CurrentSide, call.Amount);
    // The swapped posting carries the negated amount, so that it counts towards the balance as its
    // signed amount did on the line's own side: after normalisation it stands, positive, on the side
    // opposite the item's normal lines. The absolute amount would put a refund of a deduction on the
    // deduction's own side.
    if (d.CurrentSide != line_side) call.Amount = -call.Amount;
  }
  call.CpfItem = d.CurrentPayItem == "CPFEMPER";

  // 9: the writer table.
  for (const PostingRow* row : PostingRowsOf(company)) {
    if (row->Applies && !row->Applies(c)) continue;
    row->Action(c);
    if (!row->Continues) return;
  }
}

void TDataGL1::PostGLAmount(sys::Currency amount) {
  DataModuleWriters writers(*this);
  PostGLAmountWith(*this, amount, writers);
}

}  // namespace glengine
