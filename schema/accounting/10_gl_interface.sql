-- Journal interface table of an accounting system, for test target databases.
-- Accounting systems own the tables here; tests create them in their target databases. Columns are nullable
-- because the export inserts null where no layout row assigns a value. The export addresses it as
-- GL.GL_INTERFACE: on SQLite, load this file into the database attached as GL.

-- Journal interface table of an accounting system (two clients): one row per journal line.
CREATE TABLE GL_INTERFACE (
  STATUS                CHAR(20),
  SET_OF_BOOKS_ID       INTEGER,
  USER_JE_SOURCE_NAME   CHAR(25),
  USER_JE_CATEGORY_NAME CHAR(25),
  ACCOUNTING_DATE       DATE,
  CURRENCY_CODE         CHAR(15),
  DATE_CREATED          DATE,
  CREATED_BY            CHAR(15),
  ACTUAL_FLAG           CHAR(1),
  SEGMENT1              CHAR(25),
  SEGMENT2              CHAR(25),
  SEGMENT3              CHAR(25),
  SEGMENT4              CHAR(25),
  SEGMENT5              CHAR(25),
  SEGMENT6              CHAR(25),
  SEGMENT7              CHAR(25),
  SEGMENT8              CHAR(25),
  ENTERED_DR            DOUBLE,
  ENTERED_CR            DOUBLE,
  REFERENCE1            CHAR(100),
  REFERENCE2            CHAR(100),
  REFERENCE4            CHAR(100),
  REFERENCE5            CHAR(100),
  REFERENCE10           CHAR(100),
  ledger_id             INTEGER
);
