// Finishing passes after the normalisation: the table, the cost-centre check, the control-account
// reclass and the tax split.
#include "glengine/build/finishing_passes.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/numbers.h"
#include "glengine/core/data_module.h"
#include "glengine/core/lookups.h"
#include "glengine/core/work_tables.h"
#include "platform/db/query.h"

namespace glengine {
namespace {

bool CompanyIs(const TDataGL1& d, const char* code) { return d.RunState.CompanyCode == code; }

// DEBIT and CREDIT of the row in edit, where the table has them, for a pass that changes AMOUNT after
// the normalisation filled them.
void RefillDebitCredit(db::Dataset& row) {
  if (!row.HasField("DEBIT") || !row.HasField("CREDIT")) return;
  const sys::Currency amount = row.FieldByName("AMOUNT").AsCurrency();
  const bool debit = row.FieldByName("DEBIT_CREDIT").AsString() == "D";
  row.SetField("DEBIT", db::Value(debit ? amount : sys::Currency()));
  row.SetField("CREDIT", db::Value(debit ? sys::Currency() : amount));
}

// An employee and a cost centre as one text (the code's length first, so no two pairs run together).
std::string PairKey(std::string_view emp_code, std::string_view cost_centre) {
  return std::to_string(emp_code.size()) + ':' + std::string(emp_code) + std::string(cost_centre);
}

// The (employee, cost centre) pairs of the period's rows of the cost table, read in one statement, as its
// fields read them, sorted; none when a range hides rows from the table's walks or the table lacks a column.
std::optional<std::vector<std::string>> CostCentrePairs(TDataGL1& d, const std::string& period) {
  db::Table& table = d.wwTableCostTable;
  if (table.HasRange() || !table.HasField("EMPCODE") || !table.HasField("PERIOD") ||
      !table.HasField("COST_CENTRE"))
    return std::nullopt;
  db::Query rows(d.Connection());
  rows.SetSql("SELECT EMPCODE, COST_CENTRE FROM " +
              db::QuoteName(d.Connection().GetTableInfo(table.TableName())->name) + " WHERE PERIOD = :PERIOD");
  rows.SetParam("PERIOD", db::Value(period));
  rows.Open();
  // A sorted list holds them in a third of the memory of a hash set.
  std::vector<std::string> pairs;
  pairs.reserve(static_cast<size_t>(rows.RecordCount()));
  for (; !rows.Eof(); rows.Next())
    pairs.push_back(PairKey(TDataGL1::CurrentText(rows, "EMPCODE"), TDataGL1::CurrentText(rows, "COST_CENTRE")));
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace

const std::vector<FinishingPass>& FinishingPasses() {
  static const std::vector<FinishingPass> passes = {
      {"company is none of DROMIK, VOB, TOLMAR",
       [](const TDataGL1& d) {
         return !CompanyIs(d, "DROMIK") && !CompanyIs(d, "VOB") && !CompanyIs(d, "TOLMAR");
       },
       [](TDataGL1& d) { d.CheckCostCentreMatch(); }},
      {"GLLineParam JEV", [](const TDataGL1& d) { return d.RunState.GLLineParam == "JEV"; },
       [](TDataGL1& d) { d.FillDebitCreditColumns(); }},
      {"company KY", [](const TDataGL1& d) { return CompanyIs(d, "KY"); },
       [](TDataGL1& d) {
         if (d.RunState.RunButtonTag == kRunButtonPreview) d.AccumulateHeadcountShares();
         d.PostGiroCredits();
         d.FillDebitCreditColumns();
       }},
      {"company KAF", [](const TDataGL1& d) { return CompanyIs(d, "KAF"); },
       [](TDataGL1& d) {
         d.PostGiroCredits();
         d.FillDebitCreditColumns();
       }},
      {"company PLUV", [](const TDataGL1& d) { return CompanyIs(d, "PLUV"); },
       [](TDataGL1& d) { d.ReclassControlAccounts(); }},
      {"company KESTOL", [](const TDataGL1& d) { return CompanyIs(d, "KESTOL"); },
       [](TDataGL1& d) { d.BuildOccupationMatrix(); }},
      {"company BUNZ", [](const TDataGL1& d) { return CompanyIs(d, "BUNZ"); },
       [](TDataGL1& d) { d.SplitTaxLines(); }},
      {"company TORVELI", [](const TDataGL1& d) { return CompanyIs(d, "TORVELI"); },
       [](TDataGL1& d) { d.BuildSecondJournal(); }},
  };
  return passes;
}

void RunFinishingPasses(TDataGL1& data) {
  for (const FinishingPass& pass : FinishingPasses()) {
    if (pass.Applies(data)) pass.Run(data);
  }
}

void TDataGL1::CheckCostCentreMatch() {
  db::Query& employees = wwQueryHTRX;
  UseIndex(wwTableCostTable, "EMPCODE;PERIOD;COST_CENTRE");
  // Read in slices of one snapshot each, so that the table's state is not asked again at every employee;
  // an error-log row ends the slice and is written on its own.
  db::WriteSlices reads(Connection(), /*temp_only=*/true);
  // Every employee but the last is looked up among the period's pairs; the last walks its rows as the
  // check always did, so the table is left where that walk leaves it.
  const std::optional<std::vector<std::string>> pairs = CostCentrePairs(*this, RunState.PeriodText);
  const int64_t count = employees.RecordCount();
  int64_t done = 0;
  for (employees.First(); !employees.Eof(); employees.Next()) {
    reads.Starts();
    const std::string emp_code = CurrentText(employees, "empcode");
    const std::string home = CurrentText(employees, "cost_centre_code");
    bool matched = false;
    if (pairs && ++done < count) {
      matched = std::binary_search(pairs->begin(), pairs->end(), PairKey(emp_code, home));
    } else if (const std::optional<CostCentreWalk> walk = CostCentreRowsAhead(emp_code, RunState.PeriodText)) {
      size_t at = walk->First;
      while (at < walk->End && cost_centre_window_.Rows[at].Share.CostCentre != home) ++at;
      matched = at < walk->End;
      StandOnWindowRow(at);
    } else if (wwTableCostTable.FindKey({db::Value(emp_code), db::Value(RunState.PeriodText)})) {
      for (; !wwTableCostTable.Eof(); wwTableCostTable.Next()) {
        if (CurrentText(wwTableCostTable, "EMPCODE") != emp_code ||
            CurrentText(wwTableCostTable, "PERIOD") != RunState.PeriodText) {
          break;
        }
        if (CurrentText(wwTableCostTable, "cost_centre") == home) {
          matched = true;
          break;
        }
      }
    }
    if (!matched) LogError("Cost centre does not matched with Update Employee# " + emp_code);
    reads.Done();
  }
}

void TDataGL1::ReclassControlAccounts() {
  const auto param = [&](const char* key) {
    return FindParam(DataModule.adstblGLPARA, RunState.CompanyCode, key);
  };
  UseIndex(wwTableGLCOST, kGLCostPluvIndex);
  sys::Currency total;
  for (const char* key : {"CONTROL", "CONTROL2"}) {
    const auto code = param(key);
    if (!code) continue;
    // Several lines may match: the first in index order counts.
    if (wwTableGLCOST.FindKey({db::Value("C"), db::Value(""), db::Value(*code)})) {
      total += wwTableGLCOST.FieldByName("AMOUNT").AsCurrency();
    }
  }
  const std::pair<const char*, const char*> targets[] = {
      {"DR1", "D"}, {"CR1", "C"}, {"DR2", "D"}, {"CR2", "C"}};
  for (const auto& [key, side] : targets) {
    if (const auto code = param(key)) PostControlLine(side, *code, total);
  }
}

void TDataGL1::PostControlLine(std::string_view side, std::string_view gl_code, sys::Currency amount) {
  if (gl_code.empty()) return;
  UseIndex(wwTableGLCOST, kGLCostPluvIndex);
  if (wwTableGLCOST.FindKey({db::Value(side), db::Value(""), db::Value(gl_code)})) {
    wwTableGLCOST.Edit();
  } else {
    wwTableGLCOST.Append();
    wwTableGLCOST.SetField("DEBIT_CREDIT", db::Value(side));
    wwTableGLCOST.SetField("COST_CENTRE", db::Value(""));
    wwTableGLCOST.SetField("GLCODE", db::Value(gl_code));
  }
  // The total replaces whatever the line held.
  wwTableGLCOST.SetField("AMOUNT", db::Value(amount));
  if (SeekAccount(gl_code)) {
    wwTableGLCOST.SetField("GLDESC", db::Value(AccountText("DESC")));
    wwTableGLCOST.SetField("DESCR", db::Value(AccountText("DESC")));
  }
  RefillDebitCredit(wwTableGLCOST);
  wwTableGLCOST.Post();
}

void TDataGL1::SplitTaxLines() {
  // Tax lines go into GLCOST beside the reduced net line, so the journal stays balanced.
  struct TaxLine {
    std::string Side, GLDesc, CostCentre, GLLine;
    sys::Currency Tax;
  };
  db::Query lines(Connection());
  lines.SetLive(true);
  lines.SetSql("SELECT * FROM GLCOST WHERE USERID=:USERID AND SUBSTR(GLLINE, 1, 1) = 'T'");
  lines.SetParam("USERID", db::Value(RunUserId()));
  lines.Open();
  std::vector<TaxLine> taxes;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    const std::string gl_line = CurrentText(lines, "GLLINE");
    if (gl_line.size() < 2 || !std::isdigit(static_cast<unsigned char>(gl_line[1]))) {
      LogError("Tax line not split: GL line " + gl_line + " has no tax rate digit");
      continue;
    }
    const int rate = gl_line[1] - '0';
    const sys::Currency amount = lines.FieldByName("AMOUNT").AsCurrency();
    const sys::Currency factor = sys::Currency::FromRaw(sys::Currency::kScale + rate * 100);
    const sys::Currency net =
        sys::Currency::FromDouble(frame::RoundDec(amount.ToLongDouble() / factor.ToLongDouble(), 2));
    taxes.push_back({CurrentText(lines, "DEBIT_CREDIT"), CurrentText(lines, "GLDESC"),
                     CurrentText(lines, "COST_CENTRE"), gl_line, amount - net});
    lines.Edit();
    lines.SetField("AMOUNT", db::Value(net));
    RefillDebitCredit(lines);
    lines.Post();
  }
  lines.Close();
  wwTableGLCOST.Close();
  wwTableGLCOST.Open();
  for (const auto& t : taxes) {
    wwTableGLCOST.Append();
    wwTableGLCOST.SetField("DEBIT_CREDIT", db::Value(t.Side));
    wwTableGLCOST.SetField("GLCODE", db::Value(RunState.GSTCode));
    wwTableGLCOST.SetField("GLLINE", db::Value(""));
    wwTableGLCOST.SetField("EMPCODE", db::Value(t.GLLine));
    wwTableGLCOST.SetField("GLDESC", db::Value(t.GLDesc));
    wwTableGLCOST.SetField("DESCR", db::Value(t.GLDesc));
    wwTableGLCOST.SetField("COST_CENTRE", db::Value(t.CostCentre));
    wwTableGLCOST.SetField("AMOUNT", db::Value(t.Tax));
    RefillDebitCredit(wwTableGLCOST);
    wwTableGLCOST.Post();
  }
}

}  // namespace glengine
