-- Interface table of the KULMA text layout, for test target databases.
-- Accounting systems own the tables here; tests create them in their target databases. Columns are nullable
-- because the export inserts null where no layout row assigns a value. Its real name is the layout's PATH
-- setting.

-- Interface table of one text layout: instead of a file, one record per journal line is appended to this
-- table; its name (a path) is the GLPARA PATH setting of the layout, and it is emptied at the start of each
-- run.
CREATE TABLE KULMA_INTERFACE (
  "type"   CHAR(1),
  TRNNO    CHAR(12),
  TRN_DATE DATE,
  GLCODE   CHAR(30),
  LOCATION CHAR(8),
  AMOUNT   MONEY,
  CLASS    CHAR(8)
);
