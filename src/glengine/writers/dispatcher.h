// The posting dispatcher: account, cost centre, department, side and sign of one amount, and the
// table of which line writer takes it, by company.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/currency.h"

namespace glengine {

class TDataGL1;

// The line writers the dispatcher hands amounts to.
enum class PostingWriter {
  kEntitySegmentLine,
  kSettlementLine,
  kBonusHeaderCPF,
  kCostCentreMatrixAmount,
  kCompositeCodeLine,
  kAnalysisCodeLine,
  kCostCentreSuffixLine,
  kYearSplitLine,
  kControlCodedLine,
  kPayCodeLine,
  kDatedEmployeeLine,
  kYearSplitMapLine,
  kProfitCentreLine,
  kCompanyTaxLine,
  kCompanyDetailLine,
  kRunCPFSplit,
  kGLCostLine,
  kHist3Amount,
  kBonusCPFLines,
  kSplitCPFByOvertime,
  kTrialLine,
  kAnalysisLine,
  kProjectLine,           // TOLMAR
  kMappedDepartmentLine,  // PERVA
  kExchangeRateLine,      // UZE, PEW, PLUV, ZEB
  kDefaultLine,
  kBalancingCredit,  // QUIMBARO
};

// The data module's method that writes for writer.
const char* WriterName(PostingWriter writer);

// What the dispatcher worked out for one amount.
struct PostingCall {
  std::string CostCentre;
  std::string Department;
  std::string GLCode;
  std::string Line;         // LINE of the current GLLINE row
  std::string AccountType;  // GLTYPE of the account
  std::string LineSide;     // DEBIT_CREDIT of the current GLLINE row
  sys::Currency Amount;
  sys::Currency LineAmount;  // the amount as it stood on the line's own side, before a sign swap
  bool CpfItem = false;      // the pay item is CPFEMPER
};

// Where the dispatcher sends lines; the data module's writers in a run, a recorder in tests.
class PostingWriters {
 public:
  virtual ~PostingWriters() = default;
  // label: the CPF run label ("", "OLD", "NEW") or the run letter of the CPF split.
  virtual void Write(PostingWriter writer, const PostingCall& call, std::string_view label) = 0;
};

// The data module's writers, with the arguments each takes from the call and the current rows.
class DataModuleWriters : public PostingWriters {
 public:
  explicit DataModuleWriters(TDataGL1& data) : data_(data) {}
  void Write(PostingWriter writer, const PostingCall& call, std::string_view label) override;

 private:
  TDataGL1& data_;
};

struct PostingContext {
  TDataGL1& Data;
  PostingCall Call;
  PostingWriters& Writers;
};

// One row of the writer table: its test, its action, and whether the rows after it still run.
struct PostingRow {
  const char* Test;
  // Empty: every posting of the row's companies.
  std::function<bool(const PostingContext&)> Applies;
  std::function<void(PostingContext&)> Action;
  bool Continues = false;
  // The companies the row is for (the run's company code); empty: every company.
  std::vector<std::string_view> Companies = {};
};

// The writer table, in order: the first applying row that does not continue ends the posting.
const std::vector<PostingRow>& PostingRows();
// The rows of the table that are for the company, in the table's order: the same for every posting of a
// run, so a posting tests only these.
const std::vector<const PostingRow*>& PostingRowsOf(std::string_view company);

// PostGLAmount with the writers given.
void PostGLAmountWith(TDataGL1& data, sys::Currency amount, PostingWriters& writers);

// The text of the message box shown when a CPF writer fails and the run goes on.
std::string PostingErrorText(std::string_view message);

}  // namespace glengine
