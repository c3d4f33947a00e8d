-- Link header and line tables of an accounting system, for test target databases.
-- Accounting systems own the tables here; tests create them in their target databases. Columns are nullable
-- because the export inserts null where no layout row assigns a value. Other line columns come from the
-- client's line layout (GLTBLSPEC).

-- Link header table of an accounting system (one client): one header row per export, keyed by the batch
-- number.
CREATE TABLE OAS_LINKHEAD (
  LINKCODE    CHAR(12),
  CMPCODE     CHAR(12),
  DOCCODE     CHAR(12),
  POSTED      INTEGER,
  DOCNUM      CHAR(12),
  YR          INTEGER,
  PERIOD      INTEGER,
  CURDOC      CHAR(12),
  DOCDATE     DATE,
  AUTHUSER    CHAR(12),
  DESCR       CHAR(36),
  ORIGCMPCODE CHAR(12),
  ORIGDOCCODE CHAR(12),
  ORIGDOCNUM  CHAR(12)
);

-- Link line table of an accounting system (one client): one row per journal line of the export, with the
-- batch number.
CREATE TABLE OAS_LINKLINE (
  LINKCODE   CHAR(12),
  CREATED_BY CHAR(12)
);
