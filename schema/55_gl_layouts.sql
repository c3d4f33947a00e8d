-- Layouts of the export files, workbooks and accounting-system records.

-- Field layouts of the accounting-system interface records: one row per target column of a client's header
-- ('H') or line ('D') record, with a constant or a formula code.
CREATE TABLE GLTBLSPEC (
  RECTYPE     CHAR(1) NOT NULL DEFAULT '',
  ID          CHAR(8) NOT NULL DEFAULT '',
  FIELDNAME   CHAR(30) NOT NULL DEFAULT '',
  FORMULACODE CHAR(10) NOT NULL DEFAULT '',
  DESCR       CHAR(60) NOT NULL DEFAULT ''
);

-- Layout table of export files, one row per field: text upload files (header, body, detail, trailer and fixed
-- lines) and table-driven workbook layouts.
CREATE TABLE OUTGL_D (
  CODE         CHAR(8) NOT NULL DEFAULT '',
  FIELDTYPE    CHAR(3) NOT NULL DEFAULT '',
  FORMULA_CODE CHAR(13) NOT NULL DEFAULT '',  -- field codes such as FORMAT_AMOUNT are 13
  COL_FROM     INTEGER NOT NULL DEFAULT 0,
  COL_TO       INTEGER NOT NULL DEFAULT 0,
  "DESC"       CHAR(40) NOT NULL DEFAULT '',
  "VALUE"      CHAR(40) NOT NULL DEFAULT '',
  CELL         CHAR(10) NOT NULL DEFAULT ''
);
-- optional: ALTER TABLE OUTGL_D ADD COLUMN "FORMAT" CHAR(20) NOT NULL DEFAULT '';
-- optional: ALTER TABLE OUTGL_D ADD COLUMN "DELIMITER" CHAR(3) NOT NULL DEFAULT '';
CREATE UNIQUE INDEX "OUTGL_D.CODE+FIELDTYPE" ON OUTGL_D (CODE, FIELDTYPE);

-- Bank file layouts, one row per field (same shape as OUTGL_D).
CREATE TABLE OUTDSK_D (
  CODE         CHAR(8) NOT NULL DEFAULT '',
  FIELDTYPE    CHAR(3) NOT NULL DEFAULT '',
  FORMULA_CODE CHAR(5) NOT NULL DEFAULT '',
  "VALUE"      CHAR(40) NOT NULL DEFAULT ''
);
CREATE INDEX "OUTDSK_D.CODE+FIELDTYPE" ON OUTDSK_D (CODE, FIELDTYPE);

-- Pay-item column map of one client's summary workbook: one row per pay item or payroll amount column, with
-- its GL line, account, side and workbook column.
CREATE TABLE EXCELMAP (
  PAYITEM      CHAR(20) NOT NULL DEFAULT '',
  ITEM         CHAR(12) NOT NULL DEFAULT '',
  ITEMTYPE     CHAR(1) NOT NULL DEFAULT '',
  ISVALUE      CHAR(1) NOT NULL DEFAULT '',
  "LINE"       CHAR(9) NOT NULL DEFAULT '',   -- line codes run to 9 characters
  GLCODE       CHAR(30) NOT NULL DEFAULT '',
  DEBIT_CREDIT CHAR(1) NOT NULL DEFAULT '',
  FIELDNAME    CHAR(12) NOT NULL DEFAULT '',
  EXCEL_COL    CHAR(4) NOT NULL DEFAULT '',
  RESV         CHAR(2) NOT NULL DEFAULT ''
);
CREATE INDEX "EXCELMAP.PAYITEM" ON EXCELMAP (PAYITEM);
CREATE INDEX "EXCELMAP.ITEM+GLCODE+ITEMTYPE" ON EXCELMAP (ITEM, GLCODE, ITEMTYPE);
CREATE INDEX "EXCELMAP.DEBIT_CREDIT+LINE" ON EXCELMAP (DEBIT_CREDIT, "LINE");

-- Column maps for a plain workbook export: per map group, one source table and the ordered list of its
-- columns with their headings.
CREATE TABLE COLUMN_TO_XLS_MAP_SETUP (
  GROUP_CODE        CHAR(15) NOT NULL DEFAULT '',
  TABLE_NAME        CHAR(15) NOT NULL DEFAULT '',
  COLUMN_NAME       CHAR(50) NOT NULL DEFAULT '',
  EXCEL_COLUMN_NAME CHAR(30) NOT NULL DEFAULT '',
  EXCEL_COLUMN      CHAR(5) NOT NULL DEFAULT '',
  COLUMN_ORDER      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX "COLUMN_TO_XLS_MAP_SETUP.GROUP_CODE+TABLE_NAME+EXCEL_COLUMN" ON COLUMN_TO_XLS_MAP_SETUP (GROUP_CODE, TABLE_NAME, EXCEL_COLUMN);

-- Encryption setup of one client's CSV journal: program path, recipient key, output file and the sender's
-- pass phrase.
CREATE TABLE PGPSETUP (
  PGPEXEPATH        CHAR(255) NOT NULL DEFAULT '',
  CLIENTPUBLICKEYID CHAR(40) NOT NULL DEFAULT '',
  OUTPUTTO          CHAR(255) NOT NULL DEFAULT '',
  SENDERPASSPHRASE  CHAR(100) NOT NULL DEFAULT ''
);
