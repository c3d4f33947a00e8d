// ImportContext: the import utility's datasets with their tables and indexes.
#include "utilities/import_context.h"

namespace utilities {

// Binds each dataset to the connection and gives it its SQL or key order, but opens none of them;
// whoever uses a dataset opens it. The connection is held by reference and must outlive this
// object.
ImportContext::ImportContext(db::Connection& connection, frame::TCallerParams params, std::string year_text)
    : CallerParams(std::move(params)),
      YearText(std::move(year_text)),
      AdsTable1(connection),
      wwTableTEMPLATE(connection),
      AdsTable2(connection, "SETCODE.ADT"),
      AdsTablecode(connection, "code"),
      AdsQuery1(connection),
      AdsQueryClaim(connection),
      AdsTableClaim(connection, "MEDICAL"),
      AdsTableEmp(connection, "EMPLOYEE.ADT"),
      wwTableEmpBank(connection, "EMP_BNK.ADT"),
      AdsTableBank(connection, "PAY_BANK.ADT"),
      AdsTableTRNNO(connection, "TRNNO.ADT"),
      wwTableEmpCareer(connection),
      AdsQueryTMP(connection),
      AdsTableMISC(connection, "EMPMISC.ADT"),
      AdsTableEMPLOYMT(connection, "EMPLOYMT.ADT"),
      AdsTableCareer(connection, "EMP_PROS.ADT"),
      wwTableCoPayGrpWeeklySetup(connection, "PGRP_HDR.ADT"),
      wwTableEmpWeeklySetup(connection, "EMP_OTH.ADT"),
      wwTableGroup(connection, "PGRP_TRX.ADT"),
      wwTableCalendar(connection, "EMP_CLD.ADT"),
      TablePH(connection, "PUBLIC.ADT"),
      AdsTableLVTX(connection, "LEAV_TRX.ADT"),
      AdsTableENT(connection, "EMPENT.ADT"),
      AdsTableEmployment(connection, "EMPLOYMT.adt"),
      AdsTablePH(connection, "PUBLIC.ADT"),
      AdsTableCLD(connection, "EMP_CLD.ADT"),
      wwTableCode(connection, "CODE.ADT"),
      wwTableLvset(connection, "LEAVESET.ADT"),
      AdsTableMedScheme(connection, "MEDSCH.ADT"),
      AdsTableAllocate2(connection, "MEDTBL.ADT"),
      wwTableYTDCLAIM(connection, "MEDICAL.ADT"),
      connection_(connection) {
  wwTableTEMPLATE.SetLive(true);
  // :TEMPLATE needs a value before the query is opened. SEQ_NO decides the order in which the map
  // rows of one template are delivered.
  wwTableTEMPLATE.Add("SELECT * FROM EXCELTEMPLATE");
  wwTableTEMPLATE.Add("WHERE TABLENAME=:TEMPLATE");
  wwTableTEMPLATE.Add("ORDER BY TABLENAME,SEQ_NO");
  AdsTable2.SetIndexFields("CODE;DESCRIPTION;FIELD_NAME");
  AdsTablecode.SetIndexFields("CATEGORY;CODE");
  // Gives one row per batch. COUNT(EMPCODE) leaves out rows whose EMPCODE is null while SUM still
  // includes their amounts: three claims of 10, one without an employee, give REC_NO 2 and AMOUNT
  // 30.
  AdsQueryClaim.Add("SELECT BATCH,COUNT(EMPCODE) AS REC_NO,SUM(CLAIM_AMOUNT)  AS AMOUNT");
  AdsQueryClaim.Add("FROM MEDICAL");
  AdsQueryClaim.Add("GROUP BY BATCH");
  AdsQueryClaim.Add("ORDER BY BATCH");
  AdsTableEmp.SetIndexFields("EMP_NO");
  wwTableEmpBank.SetIndexFields("EMP_CODE;BANK_ID;BANK_AC_NO;CYCLE");
  AdsTableBank.SetIndexFields("BANK_ID;BANK_BRANCH");
  wwTableEmpCareer.SetLive(true);
  // Limited to one employee through :EMP_NO, with the oldest progression first. AdsTableCareer
  // covers the same table as a cursor of its own, across all employees.
  wwTableEmpCareer.Add("SELECT * FROM EMP_PROS WHERE EMP_CODE=:EMP_NO");
  wwTableEmpCareer.Add("ORDER BY EMP_CODE,PROGRESSION_DATE");
  AdsTableMISC.SetIndexFields("EMP_NO");
  AdsTableEMPLOYMT.SetIndexFields("EMP_NO");
  AdsTableCareer.SetIndexFields("EMP_CODE;PROGRESSION_DATE");
  // The order of the fields in these lists is part of the contract with the lookups: key values
  // have to be passed in the same order, so changing a list means changing its callers.
  wwTableCoPayGrpWeeklySetup.SetIndexFields("PAY_GROUP;YEAR");
  wwTableEmpWeeklySetup.SetIndexFields("EMP_NO;YEAR");
  wwTableGroup.SetIndexFields("PAY_GROUP;PERIOD");
  wwTableCalendar.SetIndexFields("EMP_NO;DATE");
  TablePH.SetIndexFields("FINPERIOD;DATE");
  AdsTableLVTX.SetIndexFields("LEAVE_CODE;EMPCODE;DATE;ID");
  AdsTableENT.SetIndexFields("EMPCODE;FIN_PERIOD;LEAVE_CODE");
  AdsTableEmployment.SetIndexFields("EMP_NO");
  // A second cursor on PUBLIC, with STATE added to the key that TablePH uses; moving one does not
  // move the other.
  AdsTablePH.SetIndexFields("FINPERIOD;DATE;STATE");
  AdsTableCLD.SetIndexFields("EMP_NO;DATE");
  wwTableCode.SetIndexFields("CATEGORY;CODE");
  wwTableLvset.SetIndexFields("PERIOD;SCHEME");
  AdsTableMedScheme.SetIndexFields("SCHEME_CODE;CLAIM_CODE;SUBCLAIM;CLAIMTYPE");
  AdsTableAllocate2.SetIndexFields("TRNNO;ID");
  wwTableYTDCLAIM.SetIndexFields("EMPCODE;MEDICAL_CODE;MEDICAL_DATE;DATE_SERIALNUM");
}

ImportContext::~ImportContext() = default;

// The line is stored before OnLog is called, so a handler that reads LogLines already finds it
// there. The test is needed because calling an empty std::function throws, and the log must also
// work without a window.
void ImportContext::Log(const std::string& line) {
  LogLines.push_back(line);
  if (OnLog) OnLog(line);
}

}  // namespace utilities
