-- Staging journal table of an accounting system, for test target databases.
-- Accounting systems own the tables here; tests create them in their target databases. Columns are nullable
-- because the export inserts null where no layout row assigns a value. Other columns come from the client's
-- line layout (GLTBLSPEC).

-- Staging journal table of an accounting system (one client): one row per journal line.
CREATE TABLE TEMP_JOURNAL (
  ttr_ncno CHAR(2)
);
