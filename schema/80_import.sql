-- Workbook-import templates and targets, and work tables of one-off conversions.

-- Column templates of the workbook imports: per template (or target table) name, which sheet column feeds
-- which target column.
CREATE TABLE EXCELTEMPLATE (
  TABLENAME     CHAR(20) NOT NULL DEFAULT '',
  SEQ_NO        INTEGER NOT NULL DEFAULT 0,
  FIELD_CODE    CHAR(30) NOT NULL DEFAULT '',
  COLUMN_NO     CHAR(10) NOT NULL DEFAULT '',
  MAP_COLUMN_NO CHAR(10) NOT NULL DEFAULT '',
  MAPCODE       CHAR(3) NOT NULL DEFAULT '',
  MAPDESC       CHAR(60) NOT NULL DEFAULT '',
  "VALUE"       CHAR(100) NOT NULL DEFAULT ''
);
CREATE INDEX "EXCELTEMPLATE.TABLENAME+SEQ_NO" ON EXCELTEMPLATE (TABLENAME, SEQ_NO);

-- Mapping codes per category, loaded by the workbook import (all rows of a category are replaced).
CREATE TABLE PSMAPCODE (
  CATEGORY CHAR(8) NOT NULL DEFAULT '',
  PSCODE   CHAR(8) NOT NULL DEFAULT ''
);
CREATE INDEX "PSMAPCODE.CATEGORY+PSCODE" ON PSMAPCODE (CATEGORY, PSCODE);

-- Workbook-import target keyed by employee number, handled like the employee targets (no other column is
-- named).
CREATE TABLE PELUDRAN (
  EMP_NO CHAR(12) NOT NULL DEFAULT ''
);
CREATE INDEX "PELUDRAN.EMP_NO" ON PELUDRAN (EMP_NO);

-- Workbook-import target keyed by employee id (no other column is named).
CREATE TABLE SETUP (
  EMPID CHAR(12) NOT NULL DEFAULT ''
);
CREATE INDEX "SETUP.Empid" ON SETUP (EMPID);

-- Workbook-import target whose rows are located by ID (no other column is named).
CREATE TABLE INTPASS (
  ID CHAR(8) NOT NULL DEFAULT ''
);
CREATE INDEX "INTPASS.ID" ON INTPASS (ID);

-- Yearly employee rows of one workbook-import target (record id "O").
CREATE TABLE IRDX8A (
  EMPCODE CHAR(12) NOT NULL DEFAULT '',
  "YEAR"  CHAR(4) NOT NULL DEFAULT '',
  REC_ID  CHAR(1) NOT NULL DEFAULT ''
);
CREATE INDEX "IRDX8A.EMPCODE+YEAR+REC_ID" ON IRDX8A (EMPCODE, "YEAR", REC_ID);

-- Work table of a one-off conversion: pay item codes whose GL lines are to be marked as stand-alone (control
-- "Y").
CREATE TABLE BREAK (
  CODE    CHAR(9) NOT NULL DEFAULT '',
  UPDATED CHAR(1) NOT NULL DEFAULT ''
);
CREATE INDEX "BREAK.CODE" ON BREAK (CODE);

-- Work table of a one-off conversion: internal order numbers per employee alias.
CREATE TABLE INTERNAL_ORDER (
  EMPCODE    CHAR(40) NOT NULL DEFAULT '',
  INTERNAL_O CHAR(40) NOT NULL DEFAULT '',
  UPDATED    CHAR(1) NOT NULL DEFAULT ''
);
CREATE INDEX "INTERNAL_ORDER.EMPCODE" ON INTERNAL_ORDER (EMPCODE);
