// TDataGL1: the GL data module: the engine's datasets, working fields, life cycle and shared services.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frame/data_module.h"
#include "glengine/build/settlement.h"
#include "glengine/core/run_state.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/sys/currency.h"
#include "platform/sys/date.h"
#include "platform/sys/paths.h"

namespace glengine {

// One COSTCTR row of an employee's period: the cost centre and its share in percent.
struct CostCentreShare {
  std::string CostCentre;
  sys::Currency Percent;
};

// One instance per open dialog. Creation prepares a run (DataGL1Create); destruction closes the
// datasets and the progress window. The shared data module and the run state are handed in and must
// outlive it; every dataset runs on the shared data module's main connection.
class TDataGL1 {
 public:
  TDataGL1(frame::TDataModule1& data_module, TGLRunState& run_state);
  ~TDataGL1();
  TDataGL1(const TDataGL1&) = delete;
  TDataGL1& operator=(const TDataGL1&) = delete;

  frame::TDataModule1& DataModule;
  TGLRunState& RunState;

  // ---- Handlers.
  void DataGL1Create();
  void wwTableGLCOSTNewRecord(db::Dataset& dataset);
  void TableEmpTrxHdrCalcFields(db::Dataset& dataset);
  // Free-table passwords of the queries that read P_HTRX and P_DTRXAW.
  void AdsQueryCPFBeforeOpen(db::Query& query);
  void adsqryAWBeforeOpen(db::Query& query);
  void TableEmpAllowanceAfterOpen(db::Dataset& dataset);

  // ---- Shared services.
  // The user whose rows the run reads, writes and deletes (and whose ERRORLOG rows it keeps).
  const std::string& RunUserId() const { return DataModule.CallerParams.UserId; }
  db::Connection& Connection() const { return DataModule.AdsConnection1; }
  // Appends the message to the run user's ERRORLOG rows when the log query is open.
  void LogError(std::string_view msg);
  // LogError for payroll money the build leaves out or posts on no account: the message names the
  // employee, the item, the amount and the reason. The build's journal is then held as an unbalanced one
  // is (LastBuild.Problems counts them), and its error listing is shown.
  void LogProblem(std::string_view msg);
  // LogProblem of an employee's pay item: "Employee# E pay item I amount A " and the reason.
  void LogItemProblem(std::string_view emp_code, std::string_view item, sys::Currency amount,
                      std::string_view reason);
  // The problem of an amount posted on an account the setup names but GLCODE lacks (an empty account is
  // found on the finished journal).
  void LogUnknownAccount(std::string_view account, sys::Currency amount);
  // The problem of an amount that has no cost-centre rows of the period to go to.
  void LogNoCostCentreRows(std::string_view emp_code, std::string_view item, sys::Currency amount);
  // Positions wwTableGLheader for the current wwTableGLline row and CategoryKey, falling back to
  // category "NONE"; logs the miss and answers false when neither exists.
  bool FindGLHeader();
  // Positions wwTableGLCOST on the line with the key (CurrentSide, cost centre, ..., department);
  // see SeekGLCostLine. The side argument is the callers' copy of CurrentSide and the employee code
  // takes no part in the search.
  bool FindGLCostLine(bool always_seek, std::string_view keep_apart, std::string_view control,
                      std::string_view side, std::string_view cost_centre, std::string_view gl_code,
                      std::string_view char1, std::string_view char2, std::string_view gl_line,
                      std::string_view department, std::string_view emp_code);
  // The side for the pay item of the current AdsTableGLFile row, by its GL identifier.
  std::string SideByGLIdentifier(std::string_view side, sys::Currency amount);
  // The sign normalisation of the run user's GLCOST rows (NextLineNo := 0 first; company YU numbers
  // its lines).
  // False when the user stopped it.
  bool NormaliseGLCostLines();
  // The debit/credit column fill of the run user's GLCOST rows.
  void FillDebitCreditColumns();
  // Previews the "ERROR LOG REPORT" when the run user has ERRORLOG rows. Inside a recorded build the
  // listing is shown once, when the build has ended and its journal has been checked (RunRecordedBuild).
  bool ShowErrorListing();
  // MedicalFlag and AllowanceDetailFlag from the run's GLPARA (true for "YES").
  void ReadRunFlags();

  // ---- Row lookups of the line writers. A row that is not found reads as empty texts.
  // AdsTableEmpMisc on EMP_NO; EmpMiscText reads the row the last seek found.
  bool SeekEmpMisc(std::string_view emp_code);
  std::string EmpMiscText(std::string_view column) const;
  // wwTableGLcode on GLCODE; AccountText reads the account the last seek found.
  bool SeekAccount(std::string_view gl_code);
  std::string AccountText(std::string_view column) const;
  // wwTableEmp on EMP_NO (the row is left current for the callers that read it).
  bool SeekEmployee(std::string_view emp_code);
  // A column of the CTRSETUP row of code in the run state's cost-centre table; nullopt without the
  // table or the row.
  std::optional<std::string> CtrSetupText(std::string_view code, std::string_view column);
  // A column of the CODE row (category, code); nullopt when there is none.
  std::optional<std::string> CodeText(std::string_view category, std::string_view code,
                                      std::string_view column);
  // A column of the dataset's current row; empty when it is closed, has no row or no such column.
  static std::string CurrentText(const db::Dataset& ds, std::string_view column);

  // ---- Journal line writers.
  // The generic writer: one signed amount to one GL code on one GL line (see line_writer.cpp).
  void WriteGLCostLine(std::string cost_centre, std::string gl_code, std::string line_code,
                       std::string description, sys::Currency amount);
  // The account (NA: none), its ControlFlag, the employee's EMPMISC texts in Char1Value and Char2Value
  // and the line index: the opening of the generic and the pay-code writers, misses logged.
  void ReadLineAccountAndAnalysis(std::string& gl_code);
  // An extra line marked "Y" in ASSIGNMENT, found on six values of the line index.
  void WriteAssignmentLine(std::string_view description, std::string_view debit_credit,
                           std::string_view cost_centre, std::string_view gl_code, std::string_view char1,
                           std::string_view char2, std::string_view gl_line, sys::Currency amount);
  // The employee's first cheque number of the run period followed by a blank; empty when none.
  std::string ChequeNumberOfEmployee();
  // The GLCOST2 summary line of the cost-centre report (line_no "" files under "999").
  void PostGLCost2Line(std::string_view heading, std::string_view description, sys::Currency amount,
                       std::string_view cost_centre, std::string_view code_category,
                       std::string_view line_no);
  // The numbered GLCOST2 line of the GL-file mode; BuildError "Undefined Line#. GLcode : " + code
  // when line_no is empty.
  void PostGLCost2LineNumbered(std::string_view sequence, std::string_view gl_code, sys::Currency amount,
                               std::string_view cost_centre, std::string_view gl_line,
                               std::string_view line_no, std::string description, std::string heading);

  // ---- The posting dispatcher (dispatcher.cpp) and its own writers (dispatcher_writers.cpp).
  void PostGLAmount(sys::Currency amount);
  void PostTrialLine(std::string_view cost_centre, std::string_view department, std::string_view gl_code,
                     std::string_view line, sys::Currency amount);
  void PostProjectLine(std::string cost_centre, std::string department, std::string_view gl_code,
                       sys::Currency amount);  // TOLMAR
  void PostMappedDepartmentLine(std::string_view cost_centre, std::string_view department,
                                std::string_view gl_code, sys::Currency amount);  // PERVA
  void PostExchangeRateLine(std::string_view cost_centre, std::string department, std::string_view gl_code,
                            std::string_view line, sys::Currency amount);  // UZE, PEW, PLUV, ZEB
  void PostDefaultLine(std::string_view cost_centre, std::string_view department, std::string_view gl_code,
                       std::string_view line, sys::Currency amount);
  // QUIMBARO: the credit line on the header's CR_GLCODE.
  void PostBalancingCredit(std::string_view cost_centre, sys::Currency amount);
  // amount x the EX_rate of the summary row's currency in the run period, rounded to cents;
  // BuildError "Unable to locate exchange rate table!. Currency code : " + code without a rate.
  sys::Currency ExchangeRateAmount(sys::Currency amount);

  // ---- Line writers keyed on segment, company and tax codes (company_key_writers.cpp).
  void PostEntitySegmentLine(std::string_view cost_centre, std::string_view gl_code, sys::Currency amount,
                             std::string_view line);
  void PostCompositeCodeLine(std::string_view cost_centre, std::string_view gl_code, std::string_view line,
                             sys::Currency amount);
  void PostProfitCentreLine(std::string_view cost_centre, std::string_view gl_code, std::string_view line,
                            sys::Currency amount);
  void PostCompanyTaxLine(std::string_view cost_centre, std::string_view gl_code, std::string_view line,
                          sys::Currency amount);
  void AppendCompanyDetailLine(std::string_view cost_centre, std::string_view gl_code, std::string_view line,
                               sys::Currency amount);
  // ---- Line writers of the client layouts.
  void AddCostCentreMatrixAmount(std::string_view line, std::string_view cost_centre, sys::Currency amount);
  void PostCostCentreSuffixLine(std::string_view cost_centre, std::string_view gl_code, std::string_view line,
                                sys::Currency amount);
  void PostYearSplitLine(std::string_view cost_centre, std::string_view department, std::string_view gl_code,
                         sys::Currency amount, std::string_view emp_code, std::string_view line);
  void PostControlCodedLine(std::string_view cost_centre, std::string_view category_key,
                            std::string_view gl_code, sys::Currency amount, std::string_view account_type,
                            std::string_view line_control, std::string_view emp_code, std::string_view line);
  void PostPayCodeLine(std::string_view cost_centre, std::string_view department, std::string_view gl_code,
                       sys::Currency amount, std::string_view emp_code, std::string_view line);
  void PostDatedEmployeeLine(std::string_view cost_centre, std::string_view department,
                             std::string_view gl_code, sys::Currency amount, std::string_view emp_code,
                             std::string_view line);
  void PostYearSplitMapLine(std::string_view cost_centre, std::string_view department,
                            std::string_view gl_code, sys::Currency amount, std::string_view emp_code,
                            std::string_view line);
  // VORT2's document lines (document_lines.cpp): the line, and its detail row in GLCOST2.
  void PostDocumentLine(std::string_view side, std::string_view cost_centre, sys::Currency amount,
                        std::string_view control, std::string_view gl_code);
  std::string NextDocumentNumber();
  // kind "LOAN", "REF_NO" or any other (the employee's counterpart id).
  std::string DocumentDescription(std::string_view kind);
  std::string LoanReference();
  std::string ReferenceDescription();
  // On the current EMP_ALW row, for the month of RunPeriod.
  bool IsAllowanceActive();
  // A column of the CODE row "COM" of the employee's company; empty without the row.
  std::string CompanyMapText(std::string_view column);
  void PostBonusHeaderCPF(std::string_view department, std::string_view cost_centre, std::string_view gl_code,
                          std::string_view run_label, sys::Currency amount);
  void PostBonusCPFLines(std::string_view cost_centre, std::string_view gl_code, sys::Currency amount);
  void SplitCPFByOvertime(std::string_view cost_centre, std::string_view gl_code, sys::Currency amount);
  void PostRunCPFSplit(std::string_view run, std::string_view cost_centre, std::string_view gl_code,
                       std::string_view line, sys::Currency amount);
  void PostAnalysisLine(std::string_view cost_centre, std::string_view gl_code, std::string_view line,
                        sys::Currency amount);
  void PostSettlementLine(std::string_view cost_centre, std::string_view department, std::string_view gl_code,
                          std::string_view line, sys::Currency amount);
  void PostAnalysisCodeLine(std::string_view gl_code, std::string_view side, std::string_view own_cost_centre,
                            std::string_view cost_centre, std::string_view char1, std::string_view char2,
                            sys::Currency amount);

  // ---- Builds (the dialog calls exactly one per run; see build_choice.h).
  void BuildPayrollJournal();
  void BuildAccruedBonusJournal(std::string_view group_field);
  void BuildAccruedLeaveJournal();
  void BuildStatJournalPY50B();
  void BuildStatJournalPY51A();
  void BuildStatJournalPY51B();
  void BuildStatJournalPY51BComputed();
  void BuildStatJournalPY52();
  void BuildStatJournalPY53();
  void BuildVesselCostJournal();
  void BuildVendorClaimJournal();
  void BuildWbsClaimJournal();
  void BuildCurrencyClaimJournal();
  void BuildCasualStaffJournal();
  void CheckClaimTally();
  // The claims journals' line writers; both number their lines with LineCounter.
  void PostCurrencyClaimLine(std::string_view trans_no, std::string_view currency_code, std::string_view side,
                             sys::Currency local_amount, std::string_view description,
                             std::string_view cost_centre, std::string_view emp_code,
                             std::string_view gl_code, std::optional<sys::Date> claim_date);
  // JIB's vendor claims journal: one row of the claim selection (CurrentEmpCode's), one line of it on
  // CurrentSide.
  void PostVendorClaim();
  void PostVendorClaimLine(std::string_view gst_code, std::string_view cost_centre, std::string_view gl_code,
                           sys::Currency amount, std::string_view description);
  void PostWbsClaimLine(std::string_view kind, std::string_view posting_key, std::string_view gl_code,
                        std::string_view wbs, sys::Currency amount, std::string_view description,
                        std::string_view cost_centre, std::string_view emp_code);
  void WritePayrollJournalFile();
  void WriteCpfJournalFile(std::string_view cycle);
  void AddHist3Amount(std::string_view cst_code, std::string_view dept_code, sys::Currency amount);

  // ---- The statistical journals' own services (stat_journals.cpp).
  // Writes one statistical line or adds to the equal one (outside trial runs): the description gets
  // the cost centre's CODE text and suffix on accounts that keep cost centres, then the current
  // GLLINE row's DESC. An amount of 0 writes nothing.
  void PostStatLine(std::string description, std::string cost_centre, std::string_view stat_code,
                    std::string_view side, std::string_view gl_code, std::string_view line_code,
                    sys::Currency amount, std::string_view suffix);
  // The "ANNU" days CurrentEmpCode earned in the run's month, from the EMP_LVTX balances.
  sys::Currency AnnualLeaveEarnedInMonth();
  // Writes the line with the key of the line index or adds to it (a new line in a trial run, with
  // CurrentEmpCode): DESCR and GLDESC the description, the side's DEBIT or CREDIT the line's amount,
  // JDTNUM/LINE numbered where the table has them; more sets the rest before the post.
  void WriteStatLine(std::vector<db::Value> key, sys::Currency amount, const std::string& description,
                     std::string_view side, const std::function<void(db::Dataset&)>& more);

  // ---- The vessel cost journal's steps (vessel_journal.cpp).
  // Posts one non-zero amount of the crew member CurrentEmpCode under the pay code's GLFILE row of group
  // "NONE" (logged and skipped without one).
  void PostVesselItem(std::string_view pay_code, sys::Currency amount, std::string_view vessel);
  // The debit and credit line of the current AdsTableGLFile row's amount; an account "SUSPENSE" writes no
  // line on its side.
  void PostVesselItemLines(sys::Currency amount, std::string_view vessel);

  // ---- The accrual journals' steps (accrual_journals.cpp).
  // Writes one accrual line or adds to the equal one (outside trial runs). An amount of 0 writes nothing.
  void PostAccrualLine(std::string description, std::string cost_centre, std::string char1,
                       std::string_view side, std::string_view gl_code, std::string_view line_code,
                       sys::Currency amount, std::string_view suffix);
  // The provisional bonus months of the category key (CODE "CAT" DAY); BuildError without them.
  sys::Currency BonusMonthsOfCategory(std::string_view key);

  // ---- Employer CPF of one pay item, the CPF item kinds and one pay item's amount (cpf_item_lines.cpp).
  // Posts |amount| of pay_item's employer CPF to the cost-centre report and to the debit line of the
  // account made from gl_template (its "XXXX" replaced by the section's map code); description is the
  // caller's text, set to "EMPLOYER CPF - " + the item's description when the item has one.
  void PostEmployerCPFItemLine(std::string_view section, std::string_view gl_template,
                               std::string_view pay_item, sys::Currency amount, std::string_view item_type,
                               std::string& description);
  // Whether the pay item (code, fund class IS_FUND) is of kind "O", "A" or "OW".
  bool MatchesCPFItemKind(std::string_view kind, std::string_view item_code, std::string_view fund_class);
  // The sum of the P_DTRXAW amounts of CurrentEmpCode, RunPeriod and code; 0 when there are none.
  sys::Currency PayItemAmount(std::string_view code);

  // ---- Employer CPF rate and the CPF split lines (employer_cpf.cpp, cpf_split_lines.cpp).
  // EmployerCPFRate := the employer rate in percent of the employee CurrentEmpCode in the run period; 0
  // when his fund-levy code has no CPF class, or when no rate row matches (a message names him then).
  void LookupEmployerCPFRate();
  // Years since the employee's PR approval, to the run's month.
  sys::Currency YearsSincePRApproval();
  // Positions AdsTableCPF on the first row of the CPF year and class whose age band holds age.
  bool FindCPFRateRow(std::string_view cpf_class, sys::Currency age, int32_t cpf_year);
  // EmployerCPFRate := the rate of the row FindCPFRateRow found, from the run period's rate column.
  void ReadEmployerCPFRate();
  // Employer CPF debit lines. PostCPFDebitLine keys on the line key, analysis texts and item code
  // (EMPCODE); PostBonusCPFDebitLine on the line key. Both give the previous GLCOST index back.
  void PostCPFDebitLine(std::string_view cost_centre, std::string_view gl_code, std::string_view item_code,
                        std::string_view line_key, std::string_view analysis2, std::string_view analysis1,
                        sys::Currency amount);
  void PostBonusCPFDebitLine(std::string_view cost_centre, std::string_view gl_code,
                             std::string_view line_key, sys::Currency amount);
  // Spreads the run's part of amount over the GLBONUCPFER rows of TYPE run by the employee's pay items
  // of that run; run_cpf: the run's CPFEMPER.
  void DistributeRunCPF(std::string_view run, std::string_view cost_centre, sys::Currency run_cpf,
                        sys::Currency amount);

  // ---- Pay-item query and pay-item loop (pay_items.cpp).
  // The 14 pay items whose amounts come from the employee summary row, and the three net-pay items.
  static bool IsSummaryPayItem(std::string_view item);
  static bool IsNetPayItem(std::string_view item);
  // Rebuilds and opens wwQueryHTRXAW: mode "D" one row per employee and item, any other per item.
  void OpenPayItemQuery(std::string_view mode, std::string_view cycle);
  // Posts the pay items of the current GLLINE row for the employee in hand.
  void PostPayItems();
  // Adds the employee's amount of the summary item CurrentPayItem to LineAmount.
  void AddSummaryItemAmount();
  // The detail step: adds the current pay item's amount to LineAmount under the claim and fund rules.
  void TakePayItemAmount();
  // Positions wwQueryHTRXAW on the row (employee, item), letter case of the item ignored.
  bool LocatePayItemRow(std::string_view emp_code, std::string_view item);
  // What the build reads of a pay item's ALLOWNCE row of a year, read once while ALLOWNCE is unchanged.
  // The table is left where it stands: every reader of its current row seeks the row first.
  struct AllowanceFacts {
    bool Found = false;
    std::string IsAbsent, IsRecurring, GLIdentifier;
  };
  const AllowanceFacts& AllowanceOf(const std::string& item, std::string_view year);
  // Total ERAMT of the claims query rows of (employee, item); 0 when the query is closed.
  sys::Currency ClaimEmployerTotal(std::string_view emp_code, std::string_view item);

  // ---- Cost-centre split and allocation (cost_centre_split.cpp).
  bool HasCostCentreRow();
  void SplitByCostCentre(sys::Currency amount);
  void AllocateToCostCentres(sys::Currency amount);
  bool AllocatePayItem();
  void PostAllocationRow();

  // ---- Net-pay settlement (settlement.cpp).
  void SplitNetPay();
  bool IsPaidBy(std::string_view mode);
  // The actual net wage of the current bank split row (the calculated field of TableEmpTrxHdr).
  sys::Currency CalcActualNettWage();
  void PostBankCharges();

  // ---- The general build's nested steps (general_build.cpp, posting_paths.cpp, claims_sdf.cpp).
  // The shift sums (AdsQuerySFH) and overtime sums (adsqryOTAMT) of the companies that post them, for
  // the run-parameter period and the run's pay-run choice.
  void OpenClientSumQueries();
  // The claims, bank summary and employee summary queries of RunPeriod and the run's pay-run choice.
  void OpenRunQueries();
  // The bank summary of the net-pay split (TableEmpTrxHdr) of RunPeriod for the pay runs of
  // run_condition (a PayRunCondition line on P_HTRX.CYCLE; empty: every pay run).
  void OpenBankQuery(std::string_view run_condition);
  void CountCostCentreRows();
  void PostEmployee();
  void PostEmployeeGLFile();
  void PostEmployeeGLFile1();
  void PostClaims();
  void NumberLinesByProject();
  void RoundSDFLines();
  void PostSDFItems();

  // ---- Finishing passes of the general build (finishing_passes.cpp).
  void CheckCostCentreMatch();
  void ReclassControlAccounts();
  void PostControlLine(std::string_view side, std::string_view gl_code, sys::Currency amount);
  void SplitTaxLines();

  // ---- Steps of client layouts and modes.
  sys::Currency ShiftAmount(std::string_view item);
  sys::Currency OvertimeAmount(std::string_view item);
  sys::Currency PostAdditionalWageCPF();
  void PostClaimsWithGST();
  void PostKeyedClaims();
  void PostClaimGSTLine(std::string_view business_type);
  void SplitGLFileByCostCentre();
  void PostGLFileLines(std::string_view cost_centre, std::string_view department, sys::Currency amount);
  void PostCurrencyGLFileLines(std::string_view cost_centre, std::string_view department,
                               sys::Currency amount);
  void PostSupplementaryGL();
  // A column of the GLFILE row of the pay item in hand; empty when it has none.
  std::string FileText(std::string_view column) const;
  // The 'X' marker line of the pay item for the COSTCTR row in hand (companies without a pair writer).
  void PostUnmappedCostCentreLine(sys::Currency amount);
  // JIB: one claim line keyed by side, cost centre, account, IO code, profit centre and tax code.
  void PostClaimKeyLine(std::string_view tax_code, std::string_view cost_centre, std::string_view gl_code,
                        sys::Currency amount);
  // The classified GL-file path's posting of the employee's claims of CurrentPayItem with their GST.
  void PostGLFileClaims(sys::Currency pay_item_amount);
  bool PostPayCodeJournal();   // LUP: false when the employee has no pay-code rows
  void PostManualGLJournal();  // DRUMON
  // The pay-code journal's steps: one RPTRX2 row, one side of it (the GLBODY row in hand), one line.
  void PostPayCodeRow();
  void PostPayCodeSide();
  void WritePayCodeLine(std::string_view cost_centre, std::string_view gl_code, sys::Currency amount,
                        std::string_view description, std::string_view line);
  // DRUMON's dated lines: the first and the last day of the run-parameter month, "yyyy-mm-dd hh:nn:ss.z".
  std::pair<std::string, std::string> RunMonthDayTexts() const;
  void BuildExcelMap();
  // One EXCELMAP entry: found by pay item (its group and type kept) or appended; marked as having a
  // value; its GL line, code and side taken from GLBODY and GLHEADER where they are set up.
  void UpsertExcelMapItem(std::string_view pay_item, std::string_view item, std::string_view item_type);
  void PostHolidayAccrual();
  void PostWorkedHours();
  void PostVacationAccrual();
  void PostAnalysisClaims();
  void AccumulateHeadcountShares();
  void PostGiroCredits();
  void BuildOccupationMatrix();
  void BuildSecondJournal();

  // ---- Payroll and CPF journal text files (journal_files.cpp) and the casual staff journal
  // (casual_staff.cpp). The file steps share the posting in hand.
  struct JournalFilePosting {
    std::string Mode;  // DEBIT_CREDIT of a payroll file line: "1" cheque, "2" giro, "3" cash
    std::string Side;  // the GL side the mapping is read with
    std::string LineCode;
    std::string Department;
    std::string CostCentre;
    std::string PayCode;
    std::string Description;
    std::string Char1;
    std::string Char2;
    std::string EmpCode;  // EMPCODE of the line (empty for shared giro lines)
  };
  JournalFilePosting FilePosting;
  // Points wwTaBleGLcost2 at the run user's GLCOST2 rows on the index, after deleting them.
  void PointCost2AtGLCOST2(std::string_view index_fields);
  // Where the dialog maps the drive letters of stored paths ([PATH] DRIVES of the settings file).
  sys::DriveMap Drives;
  std::string PayrollFileAccount(std::string_view kind, std::string_view code);
  void AddPayrollFileLine(const std::string& account, sys::Currency amount);
  void PostPayrollFileEmployee(std::string_view mode);
  std::string CpfFileAccount(std::string_view side, std::string_view line_code);
  void AddCpfFileLine(const std::string& account, sys::Currency amount);
  void PostCasualEmployee(const std::string& emp_code, const std::string& period, const std::string& run);
  void BuildCasualCostCentres(const std::string& emp_code, const std::string& period, const std::string& run);
  void SplitCasualAmount(sys::Currency amount);
  void AddCasualLine(std::string_view side, std::string_view cost_centre, std::string_view account,
                     std::string_view char1, std::string_view char2, std::string_view emp_code,
                     std::string_view cost_centre_desc, sys::Currency amount);
  // "ERR" unless the pay code's GLBODY row of the side and then its GLLINE description ("DESC") or
  // GLHEADER account (any other field) exist.
  std::string CasualGLValue(std::string_view side, std::string_view pay_code, std::string_view field);
  // The field of the OT_EVENT row of the event; nullopt when there is none.
  std::optional<std::string> OtEventText(int64_t event_id, std::string_view field);
  std::string CodeFieldValue(std::string_view category, std::string_view code, std::string_view field);

  // How the last general build ended; the dialog stops before totals, preview or export unless done.
  enum class BuildOutcome { kNone, kDone, kUnmappedStop, kFailed, kCancelled };
  struct BuildStatus {
    BuildOutcome Outcome = BuildOutcome::kNone;
    std::string Message;  // the failure's text
    // Amounts of the period's payroll the build left out or posted on no account (LogProblem).
    int Problems = 0;
    // A step asked for the error listing while the build ran: it is shown when the build ends.
    bool ListingAsked = false;
    // Messages the build wrote to the error log: a money journal's build that logged shows its listing.
    int Logged = 0;
    // The build runs under RunRecordedBuild: listings wait for its end.
    bool Recorded = false;
  };
  BuildStatus LastBuild;
  // BuildPayrollJournal with its failure caught: the status of the build.
  BuildStatus RunPayrollJournal();
  // The work tables whose run user's rows the creation empties (GLCOST, and GLCOST2 for some companies).
  // They are emptied when the next build publishes its journal, in the same step, so the user's previous
  // journal stays until a new one replaces it (a run that fails or is killed before that leaves it).
  std::vector<std::string> WorkTablesToEmpty;
  // For a run that builds nothing: empties the user's rows of WorkTablesToEmpty now, in one transaction.
  void EmptyWorkTablesWithoutBuild();

  // ---- Datasets.
  db::Query wwTableGLCOST{Connection()};  // live: the run user's GLCOST rows
  db::Table wwTableCode{Connection(), "CODE.ADT"};
  db::Query wwQueryHTRX{Connection()};
  db::Table wwTableGLline{Connection(), "GLLINE.ADT"};
  db::Table wwTableGLcode{Connection(), "GLCODE.ADT"};
  db::Table wwTableCostTable{Connection(), "COSTCTR.ADT"};
  db::Table wwTableGLheader{Connection(), "GLHEADER.ADT"};
  db::Table wwTableGLdetail{Connection(), "GLBODY.ADT"};  // the lines' pay items; the loops set its range
  db::Table wwTableCSTTable{Connection(), "DAYCOST.ADT"};
  db::Query wwQueryHTRXAW{Connection()};
  db::Table wwTableEmp{Connection(), "EMPLOYEE.ADT"};
  db::Table wwTableRep{Connection(), "GLREPORT.ADT"};
  db::Table TableEmpBnk{Connection(), "EMP_BNK.ADT"};
  db::Query TableEmpTrxHdr{Connection()};
  db::Table AdsTable1{Connection(), "GLBODY.ADT"};
  db::Table AdsTableAllw{Connection(), "ALLOWNCE.ADT"};
  db::Query AdsQueryMedical{Connection()};
  db::Table AdsTableGLTYPE{Connection(), "GLTYPE.adt"};
  db::Query AdsQuerySDFGL{Connection()};
  db::Table AdsTableGLFile{Connection(), "GLFILE.adt"};
  db::Query AdsTableSuppGL{Connection()};
  db::Table AdsTableGLHeader2{Connection(), "GLHEADER.ADT"};
  db::Table AdsTableEmpMisc{Connection(), "EMPMISC.ADT"};
  db::Table wwQueryBonusTable{Connection(), "GLBONUCPFER.adt"};
  db::Table AdsTableCPF{Connection(), "CPF.ADT"};
  db::Query AdsQueryCPF{Connection()};
  db::Query AdsQueryBONUSKM{Connection()};
  db::Table ADS_INVOICE_TYPE_NEW{Connection(), "INVOICE_TYPE_NEW"};
  db::Table AdsTableExrate{Connection(), "EXRATE.adt"};
  db::Table AdsTableBANKSOURCE{Connection(), "GL_BANKSOURCE"};
  db::Query AdsQueryLog{Connection()};  // live: the run user's ERRORLOG rows
  db::Table AdsTableHTRXAW{Connection(), "P_DTRXAW.ADT"};
  db::Query wwTableGLSETUP{Connection()};
  db::Query wwTaBleGLcost2{Connection()};  // live; also pointed at GLCOST2 and reused as scratch
  db::Query wwTableGL1{Connection()};
  db::Table wwTaBleGLcost3{Connection(), "GLCOST2.ADT"};
  db::Query AdsQuerySFH{Connection()};
  db::Query adsqryTblCHEQTRX{Connection()};
  db::Query AdsReportExcel{Connection()};
  db::Query adsqryAW{Connection()};
  db::Table adstblGLBODY{Connection(), "GLBODY"};
  db::Query AdsQuery1{Connection()};
  db::Query adsqryOTAMT{Connection()};
  db::Table TableEmpAllowance{Connection(), "EMP_ALW"};
  db::Table adstblGLBODY1{Connection(), "GLBODY"};
  db::Table AdsTableManualGL{Connection(), "MANUAL_GL.ADT"};
  db::Query adsqryPH{Connection()};
  // Datasets of the client and statistical journals.
  db::Query adsqryLV{Connection()};
  db::Query adsqryLV2{Connection()};
  db::Table AdsQueryTbl{Connection(), "EXCELMAP"};
  db::Table AdsEmpLVTX{Connection(), "EMP_LVTX.ADT"};
  db::Table wwTableLVref{Connection(), "EMP_LVTX.ADT"};
  db::Table AdsTableGroup{Connection(), "PGRP_HDR.ADT"};
  db::Table adstblPGRP{Connection(), "PGRP_HDR.ADT"};
  db::Table adstblPGRPTRX{Connection(), "PGRP_TRX.ADT"};
  db::Table adstblMISC{Connection(), "EMPMISC"};
  db::Query adsqryGLBONUCPFER{Connection()};
  db::Table wwTableGLline1{Connection(), "GLLINE.ADT"};
  db::Table wwTableNEWCode{Connection(), "NEWCODE"};
  db::Table AdsTableHTRX{Connection(), "P_HTRX"};
  db::Table AdsTableHTRXYTD{Connection(), "P_HTRX"};
  db::Query adsqryEMP{Connection()};
  db::Query AdsQuerySupport{Connection()};
  db::Query adsqry1{Connection()};
  db::Query adsqry2{Connection()};

  // ---- Working fields.
  std::string CostCentreCode;
  std::string SdfSection;
  std::string FreeFieldParam;
  std::string ControlFlag;
  std::string ItemText;
  std::string Char1Value;
  std::string Char2Value;
  std::string DepartmentValue;
  std::string PayItemDesc;
  int32_t JournalLineNo = 0;
  int32_t JournalNo = 0;
  int32_t PublicHolidayCount = 0;
  int32_t LineCounter = 0;
  sys::Currency BankChargeAmount;
  sys::Currency SdfRoundingDiff;
  sys::Currency EmployerCPFRate;
  sys::Currency SdfTotal;
  sys::Currency BankTotal;
  sys::Currency ChequeTotal;
  sys::Currency CashTotal;
  sys::Currency LineAmount;
  sys::Currency AllocPercent;
  sys::Currency BonusRunningTotal;
  std::optional<sys::Date> PeriodEndDate;
  std::optional<sys::Date> PeriodStartDate;
  std::string FwlOption;
  std::string DebitParam;
  std::string ClassificationCode;
  std::string ClassFieldName;
  std::string CategoryParam;
  std::string FundParam;
  std::string ProjectParam;
  std::string GLFileDesc;
  std::string CurrentPayItem;
  std::string LineOverride;
  std::string CurrentSide;
  std::string PostingMode;
  std::string CurrentEmpCode;
  std::string CategoryKey;
  std::string RunPeriod;
  bool AllowanceDetailFlag = false;
  bool MedicalFlag = false;
  bool HasAllocationRows = false;
  bool HasBonusLine = false;
  int32_t NextLineNo = 0;
  int32_t DocumentCounter = 0;
  std::string LineDescText;
  // The settlement writer's cost centre (companies KY and KAF), set by the dispatcher.
  std::string SettlementCostCentre;
  // The general build's count of the employee's COSTCTR rows of the run period.
  int32_t CostCentreRowCount = 0;
  // The item-recurring flag of the pay item in hand (ALLOWNCE IS_RECURRING "T").
  bool ItemRecurring = false;
  // Whether AdsTableGLFile stands on the pay item's own row: the pair writers read no accounts without it.
  bool GLFileRowFound = true;
  // The SDF cents come off the first SDF pair of a build only; reset at every general build.
  bool SdfDeducted = false;
  // Pair lines of the GL-file writer by side and whole line key (CST_DESC holds the key cut to its
  // width): the row id of each; reset at every general build.
  std::map<std::string, int64_t> GLFilePairRows;

 private:
  // The employee's COSTCTR rows as SplitByCostCentre last read them, with the table's change stamp and
  // the data version they were read under: read again once either moves.
  struct CostCentreRowsRead {
    std::string EmpCode, Period;
    db::Connection::TableState State;  // of COSTCTR
    std::vector<CostCentreShare> Rows;
    std::vector<db::RowMark> Marks;  // each row as read, so a share stands on it without a seek
  };
  // The rows as last read while current; read_again walks them whatever was read (the walk leaves the
  // table after the employee's rows).
  const std::vector<CostCentreShare>& EmployeeCostCentreRows(const std::string& emp_code,
                                                             bool read_again = false);
  bool CostCentreRowsCurrent(const CostCentreRowsRead& read, const std::string& emp_code);
  void StandOnCostCentreRow(const std::string& emp_code, size_t index, const std::string& cost_centre);
  // The state of a table whose copies are kept below: its name as the schema spells it is looked up once,
  // and the state is asked again only once the connection's state token moved.
  struct KeptTable {
    std::string Name;
    std::optional<db::Connection::StateMark> Checked;
    db::Connection::TableState State;
  };
  db::Connection::TableState StateOfTable(const db::Table& table, KeptTable& kept);
  std::optional<CostCentreRowsRead> cost_centre_rows_;
  KeptTable cost_centre_table_;
  // COSTCTR rows of every period read ahead in index order from an employee on: the walks of a run of
  // employees, read by one statement while the table stays as it was. The rows cover every code from
  // From up to the last row's code (exclusive), or on to the table's end.
  struct CostCentreWindow {
    struct Row {
      std::string EmpCode, Period;
      CostCentreShare Share;
    };
    bool Known = false;
    db::Connection::TableState State;  // of COSTCTR when read
    std::string From;
    bool ToEnd = false;
    size_t Limit = 0;  // rows the last read asked for
    std::vector<Row> Rows;
    std::vector<db::RowMark> Marks;
  } cost_centre_window_;
  std::optional<db::Connection::TableState> cost_centre_state_seen_;  // at the last walk
  // The window's rows [First, End) are the employee's of the period. No answer where the walk's own
  // seek must tell: a range on the table, a source without marks, a table written since the last walk,
  // no rows for the employee.
  struct CostCentreWalk {
    size_t First = 0, End = 0;
  };
  std::optional<CostCentreWalk> CostCentreRowsAhead(const std::string& emp_code, const std::string& period);
  // Stands COSTCTR where a walk that stopped at window row at leaves it: on that row, or past the end.
  void StandOnWindowRow(size_t at);

  // The pay items of each GL line as read from GLBODY, kept while GLBODY is unchanged: every employee
  // walks the same lines. Each item's mark is the row a seek of (side, line, code) lands on.
  struct LineItem {
    std::string Code, Side;
    db::RowMark Mark;
  };
  using LineItems = std::vector<LineItem>;
  struct LineItemsRead {
    db::Connection::TableState State;                                         // of GLBODY
    std::unordered_map<std::string, std::shared_ptr<const LineItems>> Lines;  // by KeyOf(side, line)
  };
  std::shared_ptr<const LineItems> ItemsOfLine(const std::string& side, const std::string& line);
  // The GL lines in line order, each with the row a seek of (side, line) lands on; kept while GLLINE is
  // unchanged.
  struct JournalLines {
    db::Connection::TableState State;  // of GLLINE
    std::vector<LineItem> Lines;       // Code: the line
  };
  std::shared_ptr<const JournalLines> LinesOfJournal();
  std::shared_ptr<const JournalLines> journal_lines_;
  KeptTable journal_lines_table_;

  // The rows seeks of a mapping table landed on (an invalid mark: found nothing), by key, kept while the
  // table is unchanged: every posting seeks its line's header and account.
  struct KeptSeeks {
    KeptTable Table;
    db::Connection::TableState State;
    std::unordered_map<std::string, db::RowMark> Rows;
  };
  // Stands table where seek (a seek of the key on it) lands, doing the seek once while the table is
  // unchanged; answers whether it found a row. A range on the table is left to the seek itself.
  bool SeekKept(db::Table& table, KeptSeeks& kept, const std::string& key, const std::function<bool()>& seek);
  KeptSeeks header_seeks_, account_seeks_, ctr_setup_seeks_;
  const db::Table* ctr_setup_table_ = nullptr;  // the table ctr_setup_seeks_ were kept for
  std::string seek_key_;
  std::vector<db::Value> pay_item_key_;  // LocatePayItemRow's key
  // seek_key_ made of the parts, each led by its length so that no two keys run together.
  const std::string& KeyOf(std::initializer_list<std::string_view> parts);
  LineItemsRead line_items_;
  KeptTable line_items_table_;

  struct AllowancesRead {
    db::Connection::TableState State;  // of ALLOWNCE
    std::string Year;
    std::unordered_map<std::string, AllowanceFacts> Items;
  };
  AllowancesRead allowances_;
  AllowanceFacts allowance_under_range_;
  KeptTable allowance_table_;

  struct NettWagesWorkedOut {
    uint64_t Opens = 0;                                     // of the bank query
    db::Connection::TableState State;                       // of EMP_BNK
    std::unordered_map<std::string, sys::Currency> Values;  // by employee, account and nett wage
  };
  sys::Currency WorkOutActualNettWage(const std::string& emp_code, const std::string& account_no,
                                      sys::Currency nett);
  NettWagesWorkedOut nett_wages_;
  KeptTable bank_table_;
  // Every employee's EMP_BNK rows (code, account, amount, percent) in the table's index order, read in one
  // walk while EMP_BNK is unchanged: each bank row of the run asks for its employee's accounts.
  struct BankRowsRead {
    bool Known = false;
    db::Connection::TableState State;
    std::vector<std::pair<std::string, BankAccount>> Rows;
  };
  std::vector<BankAccount> BankAccountsOf(const std::string& emp_code);
  BankRowsRead bank_rows_;

  bool emp_misc_found_ = false;
  bool account_found_ = false;
  void RunCreationSteps();
  void DeleteWorkRows();
  // wwTaBleGLcost2 on the run user's GLCOST2 rows, in the order of index_fields; not opened.
  void AimCost2AtGLCOST2(std::string_view index_fields);
  void GiveTablePasswords();
};

}  // namespace glengine
