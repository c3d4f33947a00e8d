-- GL mapping: lines, pay items, accounts, allocations and per-company GL settings.

-- GL mapping, first level: the journal lines of a company, per side.
CREATE TABLE GLLINE (
  DEBIT_CREDIT CHAR(1) NOT NULL DEFAULT '',
  "LINE"       CHAR(9) NOT NULL DEFAULT '',   -- line codes run to 9 characters
  "DESC"       CHAR(30) NOT NULL DEFAULT '',
  HEADER       CHAR(30) NOT NULL DEFAULT '',
  ITEMTEXT     CHAR(50) NOT NULL DEFAULT '',
  TAXCODE      CHAR(4) NOT NULL DEFAULT '',
  TAX_CODE     CHAR(4) NOT NULL DEFAULT '',
  SEQNO        INTEGER NOT NULL DEFAULT 0,
  WAGETYPE     CHAR(8) NOT NULL DEFAULT ''
);
-- optional: ALTER TABLE GLLINE ADD COLUMN "CONTROL" CHAR(1) NOT NULL DEFAULT '';
CREATE UNIQUE INDEX "GLLINE.PRIMARY" ON GLLINE (DEBIT_CREDIT, "LINE");

-- GL mapping, second level: the pay items posted on each GL line (and side).
CREATE TABLE GLBODY (
  DEBIT_CREDIT   CHAR(1) NOT NULL DEFAULT '',
  "LINE"         CHAR(9) NOT NULL DEFAULT '',  -- line codes run to 9 characters
  ALLOW_DED_CODE CHAR(9) NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX "GLBODY.PRIMARY" ON GLBODY (DEBIT_CREDIT, "LINE", ALLOW_DED_CODE);
CREATE INDEX "GLBODY.GLBODY1" ON GLBODY (ALLOW_DED_CODE, DEBIT_CREDIT);

-- GL mapping, third level: the GL account of each line and side per employee category key.
CREATE TABLE GLHEADER (
  CATEGORY      CHAR(26) NOT NULL DEFAULT '',  -- category-section-cost centre keys reach 26
  DEBIT_CREDIT  CHAR(1) NOT NULL DEFAULT '',
  GLCODE        CHAR(30) NOT NULL DEFAULT '',
  "LINE"        CHAR(9) NOT NULL DEFAULT '',   -- line codes run to 9 characters
  PROFIT_CENTER CHAR(12) NOT NULL DEFAULT '',
  CHAR1         CHAR(40) NOT NULL DEFAULT '',
  CHAR2         CHAR(40) NOT NULL DEFAULT '',
  CHAR3         CHAR(12) NOT NULL DEFAULT '',
  CHAR4         CHAR(8) NOT NULL DEFAULT '',
  CR_GLCODE     CHAR(30) NOT NULL DEFAULT '',
  IOCODE        CHAR(12) NOT NULL DEFAULT '',
  ITEMTEXT      CHAR(50) NOT NULL DEFAULT '',
  COST_CENTRE   CHAR(12) NOT NULL DEFAULT ''
);
-- optional: ALTER TABLE GLHEADER ADD COLUMN "ASSIGNMENT" CHAR(30) NOT NULL DEFAULT '';
CREATE UNIQUE INDEX "GLHEADER.PRIMARY" ON GLHEADER (CATEGORY, DEBIT_CREDIT, GLCODE);
CREATE INDEX "GLHEADER.GLINDEX1" ON GLHEADER (DEBIT_CREDIT, CATEGORY, "LINE");

-- Template lines of a head-count based second journal (one client).
CREATE TABLE GLHEADER2 (
  "LINE"        CHAR(1) NOT NULL DEFAULT '',
  DEBIT_CREDIT  CHAR(1) NOT NULL DEFAULT '',
  GLCODE        CHAR(30) NOT NULL DEFAULT '',
  COST_CENTRE   CHAR(12) NOT NULL DEFAULT '',
  DEPT          CHAR(8) NOT NULL DEFAULT '',
  SOURCE_DEPT   CHAR(8) NOT NULL DEFAULT '',
  HEADER        CHAR(30) NOT NULL DEFAULT '',
  ITEMTEXT      CHAR(40) NOT NULL DEFAULT '',
  POSTING_KEY   CHAR(4) NOT NULL DEFAULT '',
  PROFIT_CENTER CHAR(12) NOT NULL DEFAULT ''
);
CREATE INDEX "GLHEADER2.LINE" ON GLHEADER2 ("LINE");

-- Claim GL setup: one row per claim code (CODE category MED) with debit and credit accounts and posting keys,
-- including the GST lines.
CREATE TABLE GLHEADER_CLM (
  ALLOW_CODE CHAR(8) NOT NULL DEFAULT '',
  DR_KEY     CHAR(2) NOT NULL DEFAULT '',
  DR_GL      CHAR(30) NOT NULL DEFAULT '',
  CR_KEY     CHAR(2) NOT NULL DEFAULT '',
  CR_GL      CHAR(30) NOT NULL DEFAULT '',
  GST_DR_KEY CHAR(2) NOT NULL DEFAULT '',
  GST_DR_GL  CHAR(30) NOT NULL DEFAULT '',
  GST_CR_KEY CHAR(2) NOT NULL DEFAULT '',
  GST_CR_GL  CHAR(30) NOT NULL DEFAULT ''
);
CREATE INDEX "GLHEADER_CLM.ALLOW_CODE" ON GLHEADER_CLM (ALLOW_CODE);

-- GL account master.
CREATE TABLE GLCODE (
  GLCODE        CHAR(30) NOT NULL DEFAULT '',
  "DESC"        CHAR(30) NOT NULL DEFAULT '',
  GLTYPE        CHAR(1) NOT NULL DEFAULT '',
  SEQ           INTEGER NOT NULL DEFAULT 0,
  CONTROL       CHAR(4) NOT NULL DEFAULT '',   -- one text layout compares it with 'Bank'
  TAX_CODE      CHAR(4) NOT NULL DEFAULT '',
  PROFIT_CENTER CHAR(12) NOT NULL DEFAULT '',
  CELL          INTEGER NOT NULL DEFAULT 0
);
-- optional: ALTER TABLE GLCODE ADD COLUMN "DR_KEY" CHAR(2) NOT NULL DEFAULT '';
-- optional: ALTER TABLE GLCODE ADD COLUMN "CR_KEY" CHAR(2) NOT NULL DEFAULT '';
CREATE UNIQUE INDEX "GLCODE.PRIMARY" ON GLCODE (GLCODE);

-- Per-company GL settings as key/value rows: layout id, templates, file names and folders, running numbers,
-- journal texts, yes/no switches.
CREATE TABLE GLPARA (
  CODE      CHAR(8) NOT NULL DEFAULT '',
  ID        INTEGER NOT NULL DEFAULT 0,
  "KEY"     CHAR(20) NOT NULL DEFAULT '',   -- keys such as APPAYROLL_MID must stay apart
  "DESC"    CHAR(30) NOT NULL DEFAULT '',
  PARAMETER CHAR(100) NOT NULL DEFAULT '',
  FLAG      CHAR(1) NOT NULL DEFAULT ''
);
CREATE INDEX "GLPARA.CODE2" ON GLPARA (CODE, "KEY");
CREATE INDEX "GLPARA.ID" ON GLPARA (ID, "KEY");

-- Allocation rows: pay items (per cost centre or employee) posted to a fixed account and cost centre; when
-- any row exists they take precedence over the line mapping.
CREATE TABLE GLTYPE (
  ALLOW_DED_CODE   CHAR(9) NOT NULL DEFAULT '',   -- summary items such as TOTAL_NPL are 9
  COST_CENTRE_CODE CHAR(12) NOT NULL DEFAULT '',  -- some clients key rows by employee number
  USE_COSTCENTRE   CHAR(8) NOT NULL DEFAULT '',
  GLCODE           CHAR(30) NOT NULL DEFAULT '',  -- a GL code is 30 wide wherever it is kept
  BREAKITEM        CHAR(1) NOT NULL DEFAULT ''
);
CREATE INDEX "GLTYPE.ALLOW_DED_CODE" ON GLTYPE (ALLOW_DED_CODE, GLCODE);
CREATE INDEX "GLTYPE.COST_CENTRE_CODE" ON GLTYPE (COST_CENTRE_CODE, ALLOW_DED_CODE);

-- GL accounts per pay item and group for the GL-file posting modes: one row per pay item (and classification
-- group) with its debit and credit accounts.
CREATE TABLE GLFILE (
  ALLOW_DED_CODE CHAR(12) NOT NULL DEFAULT '',
  GROUP_CODE     CHAR(8) NOT NULL DEFAULT '',
  DESCR          CHAR(30) NOT NULL DEFAULT '',
  DR_ACCOUNT     CHAR(30) NOT NULL DEFAULT '',
  CR_ACCOUNT     CHAR(30) NOT NULL DEFAULT '',
  "TYPE"         CHAR(1) NOT NULL DEFAULT '',
  "DEFAULT"      CHAR(1) NOT NULL DEFAULT ''
);
CREATE INDEX "GLFILE.ALLOW_DED_CODE" ON GLFILE (ALLOW_DED_CODE);
CREATE INDEX "GLFILE.ALLOW_DED_CODE+GROUP_CODE" ON GLFILE (ALLOW_DED_CODE, GROUP_CODE);

-- Supplementary GL accounts: per cost centre, the account to post instead of a standard account.
CREATE TABLE GLSUPP (
  COST_CENTRE CHAR(8) NOT NULL DEFAULT '',
  STD_GL      CHAR(30) NOT NULL DEFAULT '',
  SUPP_GL     CHAR(30) NOT NULL DEFAULT ''
);
CREATE INDEX "GLSUPP.COST_CENTRE+STD_GL" ON GLSUPP (COST_CENTRE, STD_GL);

-- Map of a cost centre and account to the client's own account (one text layout).
CREATE TABLE GLMAP (
  COSTCENTRE CHAR(8) NOT NULL DEFAULT '',
  ACCT       CHAR(30) NOT NULL DEFAULT '',  -- holds a journal line's 30-character GL code
  GLACT      CHAR(20) NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX "GLMAP.COSTCENTRE+ACCT" ON GLMAP (COSTCENTRE, ACCT);

-- GL account of each bank source per company (for one posting mode the bank source is the employee's
-- currency).
CREATE TABLE GL_BANKSOURCE (
  COMPANY       CHAR(8) NOT NULL DEFAULT '',
  BANKID        CHAR(8) NOT NULL DEFAULT '',
  GLCODE        CHAR(30) NOT NULL DEFAULT '',
  CURRENCY_CODE CHAR(8) NOT NULL DEFAULT ''
);
CREATE INDEX "GL_BANKSOURCE.COMPANY+BANKID" ON GL_BANKSOURCE (COMPANY, BANKID);

-- GL codes of employer CPF per bonus or allowance pay item and pay run, and the accrual GL codes of the
-- accrual entry.
CREATE TABLE GLBONUCPFER (
  PROCESS       CHAR(10) NOT NULL DEFAULT '',
  BONUS_FIELD   CHAR(20) NOT NULL DEFAULT '',
  ALLW_DED_CODE CHAR(8) NOT NULL DEFAULT '',
  GLCODE        CHAR(30) NOT NULL DEFAULT '',
  AMOUNT        DOUBLE NOT NULL DEFAULT 0,
  GLCODE_CPFER  CHAR(30) NOT NULL DEFAULT '',
  PERCENT       DOUBLE NOT NULL DEFAULT 0,
  "TYPE"        CHAR(8) NOT NULL DEFAULT '',
  FREQ          DOUBLE NOT NULL DEFAULT 0,
  CREDIT_GL     CHAR(30) NOT NULL DEFAULT '',
  CREDIT_GL2    CHAR(30) NOT NULL DEFAULT '',
  CREDIT_SRS    CHAR(30) NOT NULL DEFAULT '',
  DEBIT_CREDIT  CHAR(1) NOT NULL DEFAULT '',
  CELL_NO       CHAR(2) NOT NULL DEFAULT ''
);
CREATE INDEX "GLBONUCPFER.ALLW_DED_CODE" ON GLBONUCPFER (ALLW_DED_CODE);

-- Manual pay items of one client: per employee, amounts for pay codes with debit and credit GL accounts,
-- posted into the journal by the GL build.
CREATE TABLE MANUAL_GL (
  EMP_NO    CHAR(12) NOT NULL DEFAULT '',
  PAYCODE   CHAR(16) NOT NULL DEFAULT '',
  D_GL_CODE CHAR(30) NOT NULL DEFAULT '',
  C_GL_CODE CHAR(30) NOT NULL DEFAULT '',
  AMOUNT    MONEY NOT NULL DEFAULT 0
);
CREATE INDEX "MANUAL_GL.EMP_NO+PAYCODE" ON MANUAL_GL (EMP_NO, PAYCODE);
