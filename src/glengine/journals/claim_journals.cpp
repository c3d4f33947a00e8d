// The claims journals that replace the general build: BAMILTO's currency journal (local and foreign
// amounts, a transaction number per claim, the claims marked as transferred) and JOV2's WBS journal
// (posting keys, the expense line net of GST with the claim's GST rate as tax code, the bank line gross).
#include <string>
#include <vector>

#include "frame/numbers.h"
#include "glengine/core/build_status.h"
#include "glengine/core/data_module.h"
#include "glengine/core/errors.h"
#include "glengine/core/journal_balance.h"
#include "glengine/core/lookups.h"
#include "glengine/core/pay_run.h"
#include "glengine/core/work_tables.h"
#include "glengine/writers/claim_postings.h"
#include "glengine/writers/line_rules.h"
#include "payroll/cpf_amounts.h"
#include "platform/db/connection.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace glengine {
namespace {

// Turns the approved medical claims of the run's period into GLCOST journal lines, in two
// variants. Both empty the user's journal through StartClaimJournal, open the claims on adsqry1
// with OpenRunClaims, look up a claim's accounts in GLHEADER_CLM and post a debit and a credit
// through a line poster that ends in AddToLine. The posters read more columns of the claim
// straight from adsqry1, so they work only while the build's loop stands on that claim.
// LineCounter is shared between a build and its poster for the line numbers. The currency build
// then marks its posted claims in MEDICAL.
constexpr const char* kCurrencyLineIndex = "DEBIT_CREDIT;TRANS_NO";
// The field order must match the key values PostWbsClaimLine puts in write.Key: side, cost centre,
// account, employee.
constexpr const char* kWbsLineIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE";
constexpr const char* kExRateIndex = "CURR;PERIOD";
// The rowid comes last to settle ties between claims of one employee, code and cost centre, so
// line numbers follow a fixed order.
constexpr const char* kClaimOrder =
    "ORDER BY MEDICAL.EMPCODE, MEDICAL.MEDICAL_CODE, MEDICAL.COST_CENTRE, MEDICAL.rowid";

// The claim's description: its sub-code's, else its claim code's, else none; a remark replaces it.
std::string ClaimDescription(TDataGL1& d, const db::Query& claim) {
  // value_or falls back only when a lookup returns no value; a description that is found but empty
  // is kept. The claim code's lookup runs in either case, because it is evaluated as an argument.
  std::string desc =
      d.CodeText("SUB", TDataGL1::CurrentText(claim, "SUBCODE"), "DESC")
          .value_or(d.CodeText("MED", TDataGL1::CurrentText(claim, "MEDICAL_CODE"), "DESC").value_or(""));
  const std::string remark = TDataGL1::CurrentText(claim, "REMARK");
  return remark.empty() ? desc : remark;
}

// GLHEADER_CLM positioned on the claim code's row; false without one.
bool SeekClaimSetup(db::Table& setup, std::string_view claim_code) {
  // The index has to be set before FindKey, which matches its single value against the index
  // field.
  UseIndex(setup, "ALLOW_CODE");
  return setup.FindKey({db::Value(claim_code)});
}

}  // namespace

// Prepares wwTableGLCOST for one claim journal and has to run before the first line is posted:
// index_fields decides the order in which the posters must give their key values. A column of the
// list that the company's GLCOST lacks ends the build with a BuildError naming it, before a claim
// is read.
void StartClaimJournal(TDataGL1& d, std::string_view index_fields,
                       std::initializer_list<std::string_view> columns) {
  // The error report lists this journal's problems only, not again those of a build before it.
  DeleteUserRows({d.Connection(), "ERRORLOG", d.RunUserId()});
  // The table is closed while its rows are deleted and then opened again for the same user, so the
  // build starts from an empty journal and not from rows read earlier.
  d.wwTableGLCOST.Close();
  DeleteUserRows({d.Connection(), "GLCOST", d.RunUserId()});
  d.wwTableGLCOST.SetParam("USERID", db::Value(d.RunUserId()));
  d.wwTableGLCOST.Open();
  for (std::string_view column : columns) {
    if (!d.wwTableGLCOST.HasField(column)) {
      throw BuildError("The GLCOST table of company " + d.RunState.CompanyCode + " has no column " +
                       std::string(column) + ".");
    }
  }
  d.wwTableGLCOST.SetIndexFields(index_fields);
}

// Gives for example "Employee# 1001 Claim# MED1 25.00 not posted: MED1 has no debit account in the
// GL setup!". The amount is in the text so that the journal's total can be reconciled with the
// claims.
void LogClaimNotPosted(TDataGL1& d, std::string_view emp_code, std::string_view claim, sys::Currency amount,
                       std::string_view reason) {
  d.LogProblem("Employee# " + std::string(emp_code) + " Claim# " + std::string(claim) + " " +
               sys::FormatCurrency("0.00", amount) + " not posted: " + std::string(reason));
}

// Opens q on the approved claims of the period whose employees are in the user's EMPSERV rows. The
// columns and tail lines go into the SQL as they are, while the period and the user are bound as
// parameters. The query is left open but not stepped; the caller loops over it and closes it.
void OpenRunClaims(TDataGL1& d, db::Query& q, std::string_view columns, const db::Value& period,
                   std::initializer_list<std::string_view> tail) {
  const TGLRunState& s = d.RunState;
  q.Close();
  q.Clear();
  q.Add("SELECT " + std::string(columns));
  q.Add("FROM MEDICAL, EMPLOYEE, EMPSERV");
  q.Add("WHERE MEDICAL.PERIOD_TO_TRANSFER = :PERIOD AND MEDICAL.CLAIM_APPROVED = 1");
  q.Add("  AND MEDICAL.EMPCODE = EMPLOYEE.EMP_NO AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO");
  q.Add("  AND EMPSERV.USERID = :USERID");
  // The condition can come back empty and then adds no line. It and the two employee filters
  // follow the WHERE clause without an added AND, so each must bring its own.
  const std::string run = PayRunCondition("MEDICAL.CYCLE", s.PeriodItem, s.CompanyCode, false);
  if (!run.empty()) q.Add(run);
  if (!s.CallerParams.EmpFilterSQL.empty()) q.Add(s.CallerParams.EmpFilterSQL);
  if (!s.CallerParams.EmpFilterSQL2.empty()) q.Add(s.CallerParams.EmpFilterSQL2);
  // The tail comes after the last condition because it carries the ORDER BY.
  for (std::string_view line : tail) q.Add(line);
  q.ClearParams();
  q.SetParam("PERIOD", period);
  q.SetParam("USERID", db::Value(s.CallerParams.UserId));
  q.Open();
}

// Works in two steps: it posts the lines of the claims and collects their rowids, then sets
// GL_INTERFACE for the collected rows. An exception while posting, such as a missing exchange
// rate, leaves before a claim is marked.
void TDataGL1::BuildCurrencyClaimJournal() {
  RunRecordedBuild(*this, {"GLCOST"}, [this] {
    StartClaimJournal(*this, kCurrencyLineIndex, {"TRANS_NO"});
    LineCounter = 10000;
    db::Table setup(Connection(), "GLHEADER_CLM");
    db::Query& claims = adsqry1;
    OpenRunClaims(
        *this, claims,
        "MEDICAL.rowid AS CLAIM_ROW, PRJ_CODE, TRANS_NO, SUBCODE, STRING1 AS CURR_CODE, MEDICAL_DATE, "
        "MEDICAL.EMPLOYER_AMOUNT AS LOCAL_AMOUNT, REMARK, MEDICAL.COST_CENTRE, MEDICAL.EMPCODE, "
        "MEDICAL.MEDICAL_CODE, MEDICAL.GST_AMOUNT AS GST_AMOUNT",
        db::Value(RunState.PeriodText), {kClaimOrder});
    // Only the claims that got their lines are marked: a claim left out stays to be transferred.
    std::vector<int64_t> posted;
    for (claims.First(); !claims.Eof(); claims.Next()) {
      // The setup row is searched under the sub-code here, whereas the WBS journal searches it
      // under the claim code.
      if (!SeekClaimSetup(setup, CurrentText(claims, "SUBCODE"))) {
        // Neither side is posted; the error report names the claim so that its amount is not lost unseen.
        const std::string undefined =
            CurrentText(claims, "MEDICAL_CODE") + " CODE is undefined in the GL setup!";
        ui::Messages().Inform("Information", undefined);
        LogClaimNotPosted(*this, CurrentText(claims, "EMPCODE"),
                          CurrentText(claims, "TRANS_NO") + " sub-code " + CurrentText(claims, "SUBCODE"),
                          claims.FieldByName("LOCAL_AMOUNT").AsCurrency(), undefined);
        // Skipping here also passes over the push_back below, which is what keeps the claim
        // unmarked.
        continue;
      }
      const std::string description = ClaimDescription(*this, claims);
      const sys::Currency local = claims.FieldByName("LOCAL_AMOUNT").AsCurrency();
      const std::optional<sys::Date> claim_date = claims.FieldByName("MEDICAL_DATE").AsDate();
      // Both sides take the same local amount, so a claim balances by itself; only the account
      // differs, DR_GL for the debit and CR_GL for the credit.
      for (const char* side : {"D", "C"}) {
        LineCounter += 100;
        PostCurrencyClaimLine(CurrentText(claims, "TRANS_NO"), CurrentText(claims, "CURR_CODE"), side, local,
                              description, CurrentText(claims, "COST_CENTRE"), CurrentText(claims, "EMPCODE"),
                              CurrentText(setup, side == std::string_view("D") ? "DR_GL" : "CR_GL"),
                              claim_date);
      }
      // The rowid is recorded after both lines are posted, never between them.
      posted.push_back(claims.FieldByName("CLAIM_ROW").AsInteger());
    }
    // The claims query is closed before the same MEDICAL rows are updated.
    claims.Close();
    // One transaction holds the updates, so the marks take effect together at Commit. The
    // statement is prepared once and run again for each rowid.
    db::Transaction marks(Connection());
    db::Query mark(Connection());
    mark.Add("UPDATE MEDICAL SET GL_INTERFACE = 'Y' WHERE rowid = :ROW");
    for (int64_t row : posted) {
      mark.SetParam("ROW", db::Value(row));
      mark.ExecSQL();
    }
    marks.Commit();
    return BuildOutcome::kDone;
  });
}

// Posts one side of one claim: it settles the currency and rate, converts the amount, builds the
// transaction key and hands the line to AddToLine. The caller must have raised LineCounter, and
// adsqry1 must stand on the claim, because the project code and GST amount are read from it.
void TDataGL1::PostCurrencyClaimLine(std::string_view trans_no, std::string_view currency_code,
                                     std::string_view side, sys::Currency local_amount,
                                     std::string_view description, std::string_view cost_centre,
                                     std::string_view emp_code, std::string_view gl_code,
                                     std::optional<sys::Date> claim_date) {
  // 1-2.
  std::string currency = currency_code.empty() ? "SGD" : std::string(currency_code);
  // EmpMiscText takes no employee code, so it depends on this seek having positioned the row.
  const bool has_misc = SeekEmpMisc(emp_code);
  const std::string misc_code = EmpMiscText("CHAR1");
  double rate = 1;
  // An employee with THB in CHAR1 is posted in THB at rate 1, whatever the claim's currency, and
  // needs no EXRATE row. Any other claim does need one for the run's period, even one in the
  // default SGD; without it the build stops.
  if (misc_code == "THB") {
    currency = "THB";
  } else {
    UseIndex(AdsTableExrate, kExRateIndex);
    if (!AdsTableExrate.FindKey({db::Value(currency), db::Value(RunState.PeriodText)})) {
      throw BuildError("ERR 9000 EXRATE table. Unable to locate currency code : " + currency + " cPeriod " +
                       RunState.PeriodText + " INDEX " + kExRateIndex);
    }
    rate = AdsTableExrate.FieldByName("EX_RATE").AsFloat();
  }
  // The foreign amount is local times rate, rounded to 2 decimals: 33.33 at 0.745 is 24.83085 and
  // becomes 24.83.
  const sys::Currency foreign = sys::Currency::FromDouble(
      frame::RoundDec(local_amount.ToLongDouble() * static_cast<long double>(rate), 2));
  // 3.
  const std::string employee = has_misc ? misc_code : std::string(emp_code);
  // Transaction 55 of employee 1001 becomes "1001-55"; if the employee has a miscellaneous row,
  // its CHAR1 takes the place of 1001, here and in EMPCODE.
  const std::string trans = employee + "-" + std::string(trans_no);
  const bool debit = side == "D";
  // 4-6. Credit lines of one transaction add up, negative; every debit line stands alone.
  LineWrite write;
  // The values follow the order of kCurrencyLineIndex.
  write.Key = {db::Value(side), db::Value(trans)};
  write.ForceNew = debit;
  write.Amount = debit ? local_amount : -local_amount;
  write.Fill = [&](db::Dataset& line, bool new_line) {
    // A credit that joins an existing line changes none of these fields, so the line keeps the
    // account, currency and rate of its first claim.
    if (!new_line) return;
    line.SetField("GLCODE", db::Value(gl_code));
    line.SetField("EMPCODE", db::Value(employee));
    line.SetField("CHAR1", db::Value(currency));
    line.SetField("CLAIM_DATE", db::Value(claim_date));
    if (debit) {
      // Without a mapping for the cost centre, or for the project below, the column is left unset;
      // the unmapped code is not written.
      if (const auto centre = CodeText("SEC", cost_centre, "MAPCODE"))
        line.SetField("COST_CENTRE", db::Value(*centre));
      if (const auto dept = CodeText("JOB", CurrentText(adsqry1, "PRJ_CODE"), "MAPCODE")) {
        line.SetField("DEPARTMENT", db::Value(*dept));
      }
      line.SetField("GLDESC", db::Value(description));
      line.SetField("EX_RATE", db::Value(rate == 0 ? 1.0 : rate));
      line.SetField("GST_TYPE",
                    db::Value(adsqry1.FieldByName("GST_AMOUNT").AsCurrency().IsZero() ? "NOGST" : "GST7"));
      line.SetField("GL_TYPE", db::Value("G/L Account"));
    } else {
      line.SetField("EX_RATE", db::Value(rate));
      line.SetField("CHAR2", db::Value("GIRO"));
      line.SetField("GL_TYPE", db::Value("Bank"));
    }
  };
  // Runs for new and joined lines alike. Credits of 10.00 and 15.00 under one transaction bring
  // CREDIT to -25.00, FAMOUNT grows the same way in the foreign currency, and LINE takes the
  // number of the latest claim.
  write.AfterAmount = [&](db::Dataset& line, bool) {
    line.SetField("LINE", db::Value(LineCounter));
    const char* column = debit ? "DEBIT" : "CREDIT";
    line.SetField("FAMOUNT",
                  db::Value(line.FieldByName("FAMOUNT").AsCurrency() + (debit ? foreign : -foreign)));
    line.SetField(column, db::Value(line.FieldByName(column).AsCurrency() + write.Amount));
  };
  // Both callbacks hold references to locals of this call, so they may run only while AddToLine
  // does.
  AddToLine(wwTableGLCOST, write);
}

// Posts an expense line and a bank line per claim. A claim code without a setup row ends the whole
// build, while a setup row with a blank account only logs the claim and goes on. No claim is
// marked in MEDICAL.
void TDataGL1::BuildWbsClaimJournal() {
  RunRecordedBuild(*this, {"GLCOST"}, [this] {
    StartClaimJournal(*this, kWbsLineIndex, {"POSTINGKEY", "TAXCODE", kCarriedTaxColumn});
    LineCounter = 0;
    db::Table setup(Connection(), "GLHEADER_CLM");
    db::Query& claims = adsqry1;
    OpenRunClaims(*this, claims,
                  "AC_CODE AS WBS, REMARK, SUBCODE, GSTRATE, MEDICAL.COST_CENTRE, MEDICAL.EMPCODE, "
                  "MEDICAL.MEDICAL_CODE, CLAIM_AMOUNT AS AMOUNT, MEDICAL.GST_AMOUNT AS GST_AMOUNT",
                  db::Value(RunState.PeriodText), {kClaimOrder});
    for (claims.First(); !claims.Eof(); claims.Next()) {
      const std::string claim_code = CurrentText(claims, "MEDICAL_CODE");
      if (!SeekClaimSetup(setup, claim_code))
        throw BuildError(claim_code + " CODE is undefined in the GL setup!");
      const auto map_code = CodeText("MED", claim_code, "MAPCODE");
      // A code mapped to something other than CLAIM is passed over without a message; a code with
      // no mapping is posted. The setup check comes first, so even a code that would be passed
      // over needs its setup row.
      if (map_code && *map_code != "CLAIM") continue;
      const std::string description = ClaimDescription(*this, claims);
      const std::string wbs = CurrentText(claims, "WBS");
      const std::string cost_centre = CurrentText(claims, "COST_CENTRE");
      const std::string emp_code = CurrentText(claims, "EMPCODE");
      const sys::Currency amount = claims.FieldByName("AMOUNT").AsCurrency();
      const std::string expense_account = CurrentText(setup, "DR_GL");
      const std::string bank_account = CurrentText(setup, "CR_GL");
      // A line without an account is not written: the claim then goes on neither side.
      if (expense_account.empty() || bank_account.empty()) {
        LogClaimNotPosted(*this, emp_code, claim_code, amount,
                          claim_code + " has no " + (expense_account.empty() ? "debit" : "credit") +
                              " account in the GL setup!");
        continue;
      }
      // The expense line is net of GST and carries the GST as its tax code, from which the accounting
      // system books it; the bank line pays the claim gross.
      PostWbsClaimLine("P", CurrentText(setup, "DR_KEY"), expense_account, wbs,
                       amount - claims.FieldByName("GST_AMOUNT").AsCurrency(), description, cost_centre,
                       emp_code);
      PostWbsClaimLine("BANK", CurrentText(setup, "CR_KEY"), bank_account, wbs, amount, description,
                       cost_centre, emp_code);
    }
    claims.Close();
    return BuildOutcome::kDone;
  });
}

// The posting key decides the side and whether the line is treated as a bank line; kind decides
// only whether the tax columns are filled. The current claim's remark, GST rate and GST amount
// come from adsqry1.
void TDataGL1::PostWbsClaimLine(std::string_view kind, std::string_view posting_key, std::string_view gl_code,
                                std::string_view wbs_in, sys::Currency amount, std::string_view description,
                                std::string_view cost_centre_in, std::string_view emp_code) {
  // 1-4.
  if (gl_code.empty()) return;
  // Key 50 means a bank line on the credit side and 40 a debit. Another key also gives a credit,
  // but the line is then filled like an expense line.
  const bool bank_key = posting_key == "50";
  const std::string side = posting_key == "40" ? "D" : "C";
  std::string wbs(wbs_in);
  std::string cost_centre(cost_centre_in);
  SeekAccount(gl_code);
  // For an account of type B the cost centre is blanked before the key is built, so an employee's
  // bank lines add up across cost centres.
  if (AccountText("GLTYPE") == "B") {
    wbs.clear();
    cost_centre.clear();
  }
  // Counts the lines posted, not the rows made: claims that share a row leave gaps in the
  // numbering.
  ++LineCounter;
  const std::string name = SeekEmployee(emp_code) ? CurrentText(wwTableEmp, "EMP_NAME") : std::string();
  // 5-6. Bank lines of one employee, cost centre and account add up; an expense line adds up only
  // without a WBS element and remark.
  LineWrite write;
  write.Key = {db::Value(side), db::Value(cost_centre), db::Value(gl_code), db::Value(emp_code)};
  write.ForceNew = !bank_key && !(wbs.empty() && CurrentText(adsqry1, "REMARK").empty());
  write.Amount = amount;
  write.Fill = [&](db::Dataset& line, bool new_line) {
    if (!new_line) return;
    line.SetField("CHAR1", db::Value(name));
    line.SetField("GLDESC", db::Value(description));
    line.SetField("DESCR", db::Value(description));
    // A bank line keeps the number of its first claim, while an expense line is renumbered below
    // with each claim that joins it.
    if (bank_key) line.SetField("LINE", db::Value(LineCounter));
  };
  write.AfterAmount = [&](db::Dataset& line, bool) {
    // AMOUNT is the line's running total here, so DEBIT or CREDIT is set to it and not added to.
    const sys::Currency total = line.FieldByName("AMOUNT").AsCurrency();
    SetLineColumn(line, RunState.CompanyCode, "POSTINGKEY", db::Value(posting_key));
    if (bank_key) {
      line.SetField("CREDIT", db::Value(total));
      return;
    }
    line.SetField("COST_CENTRE_DESC", db::Value(wbs));
    if (kind == "P") {
      SetLineColumn(line, RunState.CompanyCode, "TAXCODE",
                    db::Value(payroll::ShortDecimalText(adsqry1.FieldByName("GSTRATE").AsCurrency())));
      // The GST the tax code books, summed as claims share the line: the balance rule counts it on the
      // line's side.
      line.SetField(kCarriedTaxColumn, db::Value(line.FieldByName(kCarriedTaxColumn).AsCurrency() +
                                                 adsqry1.FieldByName("GST_AMOUNT").AsCurrency()));
    }
    line.SetField("LINE", db::Value(LineCounter));
    line.SetField(side == "D" ? "DEBIT" : "CREDIT", db::Value(total));
  };
  AddToLine(wwTableGLCOST, write);
}

}  // namespace glengine
