// Shared set-up of the text upload tests.
#include "gldialog/upload_env_test.h"

#include "glengine/core/run_state.h"

namespace uploadtest {

// Builds the state that one upload test runs against: a database made from the schema directory,
// an open GLPARA table, an open journal query and a run state, all tied together by the upload
// context. The constructor does all of this, and GoToLine and Param then work on the same open
// cursors that the context reaches. In this script the ALTER statements stand first because the
// INSERT names columns they add, such as EMP_NO and ITEMTEXT.
const char* const kJournalSql = R"SQL(
ALTER TABLE OUTGL_D ADD COLUMN "FORMAT" CHAR(20) NOT NULL DEFAULT '';
ALTER TABLE OUTGL_D ADD COLUMN "DELIMITER" CHAR(3) NOT NULL DEFAULT '';
ALTER TABLE GLCOST ADD COLUMN "POSTINGKEY" CHAR(4) NOT NULL DEFAULT '';
ALTER TABLE GLCOST ADD COLUMN "ITEMTEXT" CHAR(50) NOT NULL DEFAULT '';
ALTER TABLE GLCOST ADD COLUMN "ASSIGNMENT" CHAR(30) NOT NULL DEFAULT '';
ALTER TABLE GLCOST ADD COLUMN "EXRATE" DOUBLE NOT NULL DEFAULT 0;
ALTER TABLE GLCOST ADD COLUMN "EMP_NO" CHAR(12) NOT NULL DEFAULT '';
ALTER TABLE CTRSETUP ADD COLUMN "BUSINESS_AREA" CHAR(10) NOT NULL DEFAULT '';
INSERT INTO GLCOST (USERID, "LINE", DEBIT_CREDIT, COST_CENTRE, GLCODE, EMPCODE, AMOUNT, DEBIT, CREDIT, GLDESC,
                    DESCR, DEPARTMENT, DIVISION, LOCATION, CHAR1, CHAR2, COST_CENTRE_DESC, EMP_NO, EXRATE,
                    EX_RATE, CLAIM_DATE, ITEMTEXT)
VALUES ('U1', 1, 'D', 'CC01', '6100', 'T7', 1234.5, 1234.5, 0, 'Salaries', 'Café wages', 'DEP1', 'DIV1',
        'LOC1', '', 'USD', 'S9 Sales', 'N0001', 1.25, 1.5, '2024-01-15', 'Item one'),
       ('U1', 2, 'C', '', '2100', 'E001', 12.5, 0, 12.5, '', 'Accrued CPF', '', '', '', 'X1', '', 'AB', '', 0,
        0, NULL, ''),
       ('U1', 3, 'D', 'PS12345', 'CB9876', '', 0, 0, 0, 'Zero line', 'Nothing', '', '', '', '', '', '', '', 0,
        0, NULL, ''),
       ('U2', 1, 'D', 'ZZ', '9999', '', 500, 500, 0, 'Other user', 'Other', '', '', '', '', '', '', '', 0, 0,
        NULL, '');
)SQL";

UploadEnv::UploadEnv(std::string company, std::string_view rows_sql, int year, int month)
    : secrets(frame::Secrets::FromValues({{"DB_PASSWORD", "Db-Pass-1"}, {"TABLE_PASSWORD", "Tbl-Pass-2"}})) {
  // Each guard is given the address of a member, so the class declares the guards after those
  // members: destruction runs in reverse order and ends the guards first.
  secrets_guard_ = std::make_unique<frame::ScopedSecrets>(&secrets);
  messages_guard_ = std::make_unique<ui::ScopedService<ui::MessageService>>(&messages);
  windows_guard_ = std::make_unique<ui::ScopedService<ui::WindowService>>(&windows);
  files_guard_ = std::make_unique<ui::ScopedService<ui::FileDialogs>>(&files);
  db = db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema",
                                  std::string(kJournalSql) + "\n" + std::string(rows_sql));
  glpara = std::make_unique<db::Table>(db->connection(), "GLPARA");
  glpara->Open();
  journal = std::make_unique<db::Query>(db->connection());
  // The USERID filter keeps the U2 row out, and the order makes row n the one with LINE n, which
  // GoToLine relies on.
  journal->SetSql("SELECT * FROM GLCOST WHERE USERID = :USERID ORDER BY \"LINE\"");
  journal->SetParam("USERID", "U1");
  journal->Open();

  state.CompanyCode = company;
  state.GLID = company;
  state.CallerParams.UserId = "U1";
  state.CallerParams.Year = year;
  state.CallerParams.Month = month;
  state.CallerParams.Period = year * 100 + month;
  state.CallerParams.SystemName = "PAYSYS";
  state.PeriodText = glengine::PeriodTextOf(state.CallerParams);
  state.ParamTable = glpara.get();

  context.State = &state;
  context.Connection = &db->connection();
  context.Journal = journal.get();
  context.ExportFolder = dir.path().string() + "/";
  // Fixed in the month after the default period, so a run date (202402) cannot pass for a period
  // date (202401).
  context.Clock = [] { return sys::DateTime(sys::Date::FromYmd(2024, 2, 3), 10, 11, 12); };
}

UploadEnv::~UploadEnv() = default;

void UploadEnv::GoToLine(int line) {
  journal->First();
  for (int i = 1; i < line; ++i) journal->Next();
}

// The fallback text keeps a lookup without a result apart from one that gives an empty text.
std::string UploadEnv::Param(std::string_view company, std::string_view key) {
  return glengine::FindParam(*glpara, company, key).value_or("<none>");
}

}  // namespace uploadtest
