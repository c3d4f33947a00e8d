// The claim, bank-source and bonus-CPF GL setup windows: seeded claim rows, the grid keys, the close
// questions and posts, the pick list and look-ups, the bonus factor page, the claim report, and the
// menu of the parameter window that opens them.
#include <cctype>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "gl_setup_test_env.h"
#include "gldialog/form_batch.h"
#include "gldialog/gl_bank_table.h"
#include "gldialog/gl_bonus_cpf.h"
#include "gldialog/gl_claim.h"
#include "gldialog/qrjn_test_env.h"
#include "platform/report/preview.h"

namespace {

using qrjntest::Column;
using setuptest::GridColumn;
using setuptest::Press;
using setuptest::Type;
using Strings = std::vector<std::string>;

// Spelled with a capital S, unlike the delete question of the parameter window. The tests compare
// the text exactly, so the two cannot share one constant.
constexpr const char* kSetupDelete = "Are you Sure to delete this record ?";

class SetupWindowTest : public ::testing::Test {
 protected:
  // The payroll year is set before a test builds its window, because the pay items offered in the
  // bonus window are those of that year.
  explicit SetupWindowTest(std::string_view rows = {}) : db_(setuptest::SetupDb(rows)), env_(*db_) {
    env_.data_module->YearText = "2012";
  }

  std::string Query(std::string_view sql) { return Column(env_.connection(), sql); }
  // Changes the tables directly, beside the windows, to prepare or reset rows. The text may hold
  // several statements separated by semicolons.
  void Exec(const std::string& sql) {
    db::Query q(env_.connection());
    q.SetSql(sql);
    q.ExecSQL();
  }
  // One line for each row with the nine columns separated by commas, so a row holding just its
  // code reads "DENTAL,,,,,,,,". Joining a NULL would make the whole line NULL, so this also shows
  // that the unused columns are empty text.
  std::string ClaimRows() {
    return Query(
        "SELECT ALLOW_CODE || ',' || DR_KEY || ',' || DR_GL || ',' || CR_KEY || ',' || CR_GL || ',' || "
        "GST_DR_KEY || ',' || GST_DR_GL || ',' || GST_CR_KEY || ',' || GST_CR_GL AS V FROM GLHEADER_CLM "
        "ORDER BY ALLOW_CODE, rowid");
  }
  // FormShow is called directly: it adds the missing claim rows, and the window itself stays
  // unshown until a test shows it.
  std::unique_ptr<TFormGL_CLAIM> ShownClaim() {
    auto form = std::make_unique<TFormGL_CLAIM>(*env_.data_module);
    form->FormShow();
    return form;
  }

  // Declared before env_ so that the database exists first and is destroyed last.
  std::unique_ptr<db::Fixture> db_;
  qrjntest::DialogEnv env_;
};

// ---- Claim window.

TEST_F(SetupWindowTest, ClaimWindowListsEveryClaimCodeAddingRowsThatHoldOnlyTheCode) {
  struct Case {
    const char* name;
    const char* rows;
    const char* stored;
  };
  // In the second case OPTIC is already set up. Its 40 and 6100-100 must survive, and just DENTAL
  // and OUTPAT are added around it.
  const Case cases[] = {
      {"no rows", "", "DENTAL,,,,,,,,|OPTIC,,,,,,,,|OUTPAT,,,,,,,,"},
      {"one code set up",
       "INSERT INTO GLHEADER_CLM (ALLOW_CODE, DR_KEY, DR_GL) VALUES ('OPTIC', '40', '6100-100');",
       "DENTAL,,,,,,,,|OPTIC,40,6100-100,,,,,,|OUTPAT,,,,,,,,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so the rows added in the previous pass are removed first.
    Exec(std::string("DELETE FROM GLHEADER_CLM;") + c.rows);
    auto form = ShownClaim();
    EXPECT_EQ(GridColumn(*form->wwDBGrid2, 0), "DENTAL|OPTIC|OUTPAT");
    EXPECT_EQ(ClaimRows(), c.stored);
    ShownClaim();  // a second show adds nothing
    EXPECT_EQ(ClaimRows(), c.stored);
  }
}

TEST_F(SetupWindowTest, ClaimWindowColumnsAndKeyHelp) {
  auto form = ShownClaim();
  EXPECT_EQ(form->windowTitle(), "General Ledger Claim Setup");
  EXPECT_EQ(form->Label1->text(), "[INS] - New record  [F4] - Delete record  [ESC] - Cancel record ");
  auto& m = form->wwDBGrid2->Model();
  Strings fields, widths;
  for (int c = 0; c < m.columnCount(); ++c) {
    fields.push_back(m.column(c).field);
    widths.push_back(std::to_string(m.column(c).width));
  }
  EXPECT_EQ(fields, (Strings{"ALLOW_CODE", "DR_KEY", "DR_GL", "CR_KEY", "CR_GL", "GST_DR_KEY", "GST_DR_GL",
                             "GST_CR_KEY", "GST_CR_GL"}));
  EXPECT_EQ(widths, (Strings{"8", "2", "30", "2", "30", "2", "30", "2", "30"}));
  // The claim codes with their descriptions, and the GL codes, in the drop-downs.
  EXPECT_EQ(m.LookupRows(0).at(1), (Strings{"OPTIC", "Optical claim"}));
  // The four GL code columns: DR_GL, CR_GL, GST_DR_GL and GST_CR_GL.
  for (int c : {2, 4, 6, 8}) {
    // Fatal, because the next two lines read elements 0 and 1.
    ASSERT_EQ(m.LookupColumns(c).size(), 2u);
    EXPECT_EQ(m.LookupColumns(c)[0].title, "Code");
    EXPECT_EQ(m.LookupColumns(c)[1].title, "Description");
    EXPECT_EQ(m.LookupRows(c).size(), 3u);
  }
}

TEST_F(SetupWindowTest, ClaimRowDeletedWithF4ComesBackEmptyAtTheNextShowAndNoKeepsIt) {
  Exec("INSERT INTO GLHEADER_CLM (ALLOW_CODE, DR_GL) VALUES ('DENTAL', '6100-100')");
  auto form = ShownClaim();
  // Rows are ordered by claim code, so row 0 is DENTAL. It stays current after the answer No, and
  // the second F4 asks about the same row.
  form->wwDBGrid2->setCurrentIndex(form->wwDBGrid2->Model().index(0, 0));
  env_.messages.QueueAnswer(ui::Answer::kNo);
  Press(form->wwDBGrid2, Qt::Key_F4);
  EXPECT_EQ(Query("SELECT DR_GL AS V FROM GLHEADER_CLM WHERE ALLOW_CODE='DENTAL'"), "6100-100");
  env_.messages.QueueAnswer(ui::Answer::kYes);
  Press(form->wwDBGrid2, Qt::Key_F4);
  EXPECT_EQ(Query("SELECT COUNT(*) AS V FROM GLHEADER_CLM WHERE ALLOW_CODE='DENTAL'"), "0");
  EXPECT_EQ(env_.messages.Texts(), (Strings{kSetupDelete, kSetupDelete}));
  // Stands for opening the window again. The missing code is noticed and added anew, without the
  // GL code the deleted row had.
  form->FormShow();
  EXPECT_EQ(Query("SELECT ALLOW_CODE || ',' || DR_GL AS V FROM GLHEADER_CLM WHERE ALLOW_CODE='DENTAL'"),
            "DENTAL,");
}

TEST_F(SetupWindowTest, ClosingTheClaimWindowAsksToSaveAChangedRowOkPostsNoDrops) {
  struct Case {
    const char* name;
    bool change;
    std::optional<ui::Answer> answer;
    const char* stored_dr_gl;
  };
  const Case cases[] = {
      {"OK", true, ui::Answer::kOk, "2100-200"},
      {"No", true, ui::Answer::kNo, ""},
      {"nothing changed", false, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier messages are cleared because each case counts its own questions.
    env_.messages.Clear();
    auto form = ShownClaim();
    if (c.change) {
      // Row 1 is OPTIC and column 2 is DR_GL.
      ASSERT_TRUE(Type(*form->wwDBGrid2, 1, 2, "2100-200"));
    }
    if (c.answer) env_.messages.QueueAnswer(*c.answer);
    form->show();
    form->reject();  // the close box
    // The window closes in all three cases; the answer decides just whether the change is stored.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Query("SELECT DR_GL AS V FROM GLHEADER_CLM WHERE ALLOW_CODE='OPTIC'"), c.stored_dr_gl);
    if (c.answer) {
      ASSERT_EQ(env_.messages.Records().size(), 1u);
      EXPECT_EQ(env_.messages.Records()[0].text, "Save Record ? ");
    } else {
      // The rows that FormShow added do not count as a change, so closing an untouched window asks
      // nothing.
      EXPECT_TRUE(env_.messages.Records().empty());
    }
    // Puts the stored value back; otherwise the 2100-200 of the OK case would still be there when
    // the No case expects an empty one.
    Exec("UPDATE GLHEADER_CLM SET DR_GL=''");
  }
}

// The text of a cell editor still open when the window is closed is the change the question is about.
TEST_F(SetupWindowTest, ClosingTheClaimWindowWithACellStillBeingTypedAsksAboutIt) {
  auto form = ShownClaim();
  form->show();
  grid::DataGrid& g = *form->wwDBGrid2;
  g.setCurrentIndex(g.Model().index(0, 1));  // DENTAL, DR_KEY
  QTest::keyClick(&g, '4');                  // opens the cell's editor with the first key
  auto* editor = g.findChild<QLineEdit*>();
  // The editor exists just while the cell is being edited, so this confirms that the first key
  // opened it.
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "0");
  // The model knows of no change yet. The close therefore has to take over the editor's text
  // before it looks for changes, or it would ask nothing and lose the typed 40.
  ASSERT_FALSE(g.Model().Modified());  // the editor holds it so far
  env_.messages.QueueAnswer(ui::Answer::kOk);
  // Closes with the editor still open. The digits 4 and 0, typed in two steps, must arrive
  // together as 40.
  form->reject();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(env_.messages.Texts(), Strings{"Save Record ? "});
  EXPECT_EQ(Query("SELECT DR_KEY AS V FROM GLHEADER_CLM WHERE ALLOW_CODE='DENTAL'"), "40");
}

// A code typed by hand, not in GLCODE, is stored as typed.
TEST_F(SetupWindowTest, ClaimGLCodeTypedByHandIsStoredAsTyped) {
  auto form = ShownClaim();
  // Row 2 is OUTPAT and column 8 is GST_CR_GL. The drop-down of that column offers codes but does
  // not limit what may be typed.
  ASSERT_TRUE(Type(*form->wwDBGrid2, 2, 8, "9999-NEW"));
  ASSERT_TRUE(form->wwDBGrid2->Model().PostPending());
  EXPECT_EQ(Query("SELECT GST_CR_GL AS V FROM GLHEADER_CLM WHERE ALLOW_CODE='OUTPAT'"), "9999-NEW");
}

TEST_F(SetupWindowTest, ClaimReportListsTheNineColumnsAndTheRowsInAPdf) {
  // OPTIC is the one row with values; DENTAL and OUTPAT are added when the window is shown.
  Exec(
      "INSERT INTO GLHEADER_CLM (ALLOW_CODE, DR_KEY, DR_GL, CR_GL) VALUES ('OPTIC', '40', '6100-100', "
      "'2100-200')");
  auto form = ShownClaim();
  EXPECT_EQ(form->ppReport1.PaperSize, report::Paper::kLetter);
  EXPECT_EQ(form->ppReport1.PageOrientation, report::Orientation::kLandscape);
  // With a folder set, the preview writes a PDF there. The setting is cleared right after the
  // click so that it does not reach later tests.
  report::SetScriptedPreviewFolder(env_.dir.path().string());
  form->Button1->click();
  report::SetScriptedPreviewFolder("");
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  ASSERT_TRUE(env_.messages.Records().empty()) << env_.messages.Texts().front();
  EXPECT_EQ(env_.windows.Shown(), Strings{"Claim GL Setup "});
  const auto pdf_text = qrjntest::PdfTextIn(env_.dir.path());
  // Fatal when no text was found, because the result is dereferenced next.
  ASSERT_TRUE(pdf_text);
  const std::string& text = *pdf_text;
  EXPECT_NE(text.find("Claim GL Setup"), std::string::npos) << text;
  // Each title stands apart from the next one (a bold title wider than its column ran into it).
  const std::string titles[] = {"ALLOW_CODE", "DR_KEY",    "DR_GL",      "CR_KEY",   "CR_GL",
                                "GST_DR_KEY", "GST_DR_GL", "GST_CR_KEY", "GST_CR_GL"};
  for (const std::string& name : titles) {
    // find gives the first hit, and DR_KEY is also the end of GST_DR_KEY; the check relies on the
    // shorter title coming first in the text, as it does in the column order.
    const size_t at = text.find(name);
    ASSERT_NE(at, std::string::npos) << name << "\n" << text;
    // at() throws if the title is the very end of the text instead of reading past it. The cast is
    // needed because isspace is undefined for negative char values.
    EXPECT_TRUE(std::isspace(static_cast<unsigned char>(text.at(at + name.size())))) << name << "\n" << text;
  }
  EXPECT_NE(text.find("OPTIC"), std::string::npos) << text;
  EXPECT_NE(text.find("6100-100"), std::string::npos) << text;
  EXPECT_NE(text.find("2100-200"), std::string::npos) << text;
}

// ---- Bank-source window.

TEST_F(SetupWindowTest, BankWindowTitlesInsertAndCloseWithThePendingRowPosted) {
  Exec("INSERT INTO GL_BANKSOURCE VALUES ('ACME', 'DBS', '1000-100', 'SGD')");
  TFormGLbankTABLE form(*env_.data_module);
  form.FormShow();
  EXPECT_EQ(form.windowTitle(), "Bank Source - GL Setup");
  auto& m = form.wwDBGrid1->Model();
  Strings titles;
  for (int c = 0; c < m.columnCount(); ++c)
    titles.push_back(m.headerData(c, Qt::Horizontal).toString().toStdString());
  // The titles do not match the fields one for one: the column titled CURRENCY holds BANKID, so
  // ABN typed there is later read back as the bank. The bank's currency is in the fourth column.
  EXPECT_EQ(titles, (Strings{"COMPANY", "CURRENCY", "Code", "BANK CURRENCY"}));
  Press(form.wwDBGrid1, Qt::Key_Insert);
  ASSERT_TRUE(m.Inserting());
  // The table starts with the DBS row, so the inserted row is row 1.
  ASSERT_TRUE(Type(*form.wwDBGrid1, 1, 0, "ACME"));
  ASSERT_TRUE(Type(*form.wwDBGrid1, 1, 1, "ABN"));
  ASSERT_TRUE(Type(*form.wwDBGrid1, 1, 2, "1000-200"));
  form.show();
  // Queued before the click, because the Close button asks about the pending row while the click
  // is being handled.
  env_.messages.QueueAnswer(ui::Answer::kYes);  // save the typed row
  form.BitBtn1->click();
  EXPECT_FALSE(form.isVisible());
  // Sorted by BANKID, which puts the new ABN ahead of DBS.
  EXPECT_EQ(Query("SELECT COMPANY || ',' || BANKID || ',' || GLCODE AS V FROM GL_BANKSOURCE ORDER BY BANKID"),
            "ACME,ABN,1000-200|ACME,DBS,1000-100");
}

TEST_F(SetupWindowTest, BankWindowF4AsksItsQuestionAndEscCancels) {
  Exec("INSERT INTO GL_BANKSOURCE VALUES ('ACME', 'DBS', '1000-100', 'SGD'), ('ACME', 'UOB', '', 'USD')");
  TFormGLbankTABLE form(*env_.data_module);
  form.FormShow();
  // Row 0 is DBS and column 3 its CURRENCY_CODE. Esc drops the EUR, so the last query still finds
  // SGD.
  ASSERT_TRUE(Type(*form.wwDBGrid1, 0, 3, "EUR"));
  Press(form.wwDBGrid1, Qt::Key_Escape);
  EXPECT_FALSE(form.wwDBGrid1->Model().Editing());
  form.wwDBGrid1->setCurrentIndex(form.wwDBGrid1->Model().index(1, 0));
  env_.messages.QueueAnswer(ui::Answer::kYes);
  Press(form.wwDBGrid1, Qt::Key_F4);
  // A single message: cancelling with Esc asked nothing, and F4 asked once.
  EXPECT_EQ(env_.messages.Texts(), Strings{kSetupDelete});
  // No answer is queued, since neither the cancelled edit nor the deletion leaves anything
  // pending.
  form.ShowModal();
  EXPECT_EQ(Query("SELECT BANKID || ',' || CURRENCY_CODE AS V FROM GL_BANKSOURCE"), "DBS,SGD");
}

class SetupWindowRefusingTest : public SetupWindowTest {
 protected:
  // Fires before an insert with BANKID equal to BAD, so the new row fails when it is posted and
  // not while it is being typed.
  SetupWindowRefusingTest()
      : SetupWindowTest(
            "CREATE TRIGGER refuse_bank BEFORE INSERT ON GL_BANKSOURCE WHEN NEW.BANKID = 'BAD' "
            "BEGIN SELECT RAISE(ABORT, 'Bank BAD is refused'); END;") {}
};

TEST_F(SetupWindowRefusingTest, ARowTheDatabaseRefusesIsShownAndKeepsTheBankWindowOpen) {
  TFormGLbankTABLE form(*env_.data_module);
  form.FormShow();
  ASSERT_TRUE(form.wwDBGrid1->InsertRow());
  // The table is empty, so the new row is row 0; column 1 is BANKID.
  ASSERT_TRUE(Type(*form.wwDBGrid1, 0, 1, "BAD"));
  form.show();
  env_.messages.QueueAnswer(ui::Answer::kYes);
  form.BitBtn1->click();
  EXPECT_TRUE(form.isVisible());
  // The save question comes first and the error second. The count is checked fatally before record
  // 1 is read.
  ASSERT_EQ(env_.messages.Records().size(), 2u);
  EXPECT_EQ(env_.messages.Records()[1].kind, ui::MessageKind::kError);
  EXPECT_NE(env_.messages.Records()[1].text.find("Bank BAD is refused"), std::string::npos);
  EXPECT_TRUE(form.wwDBGrid1->Model().Editing());
  // Dropping the refused row is what lets the next click close the window without a question.
  Press(form.wwDBGrid1, Qt::Key_Escape);
  form.BitBtn1->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Query("SELECT COUNT(*) AS V FROM GL_BANKSOURCE"), "0");
}

// ---- Bonus CPF window.

TEST_F(SetupWindowTest, BonusCycleRunPickListStoresTheRunLetters) {
  // Each pair is the text shown in the list and the value stored for it; the digits are stored as
  // shown.
  const std::pair<const char*, const char*> cases[] = {
      {"BONUS RUN", "B"}, {"SPECIAL RUN", "S"}, {"END MONTH RUN", "E"}, {"1", "1"}, {"2", "2"}, {"3", "3"}};
  TFormGLBONUGELDUVAN form(*env_.data_module);
  form.FormShow();
  grid::DataGrid& g = *form.wwDBGrid1;
  for (const auto& [display, stored] : cases) {
    SCOPED_TRACE(display);
    ASSERT_TRUE(g.InsertRow());
    // The row's position is taken from the model, because the test does not assume where the
    // inserted row lands among those already there.
    g.setCurrentIndex(g.Model().index(g.Model().CurrentRow(), 0));
    g.edit(g.currentIndex());
    auto* combo = g.findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findText(display));
    // Return makes the editor hand its choice to the model; before that the selection lives in the
    // combo box alone.
    Press(combo, Qt::Key_Return);
    // A closed editor is deleted later, by an event. Without this line the next pass could find
    // the old combo box instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(g.Model().PostPending());
    // The highest rowid is the row just posted.
    EXPECT_EQ(Query("SELECT \"TYPE\" AS V FROM GLBONUCPFER ORDER BY rowid DESC LIMIT 1"), stored);
  }
  // The stored values sort as 1, 2, 3, B, E, S, which is why BONUS RUN stands before END MONTH RUN
  // and SPECIAL RUN last.
  EXPECT_EQ(GridColumn(g, 0), "1|2|3|BONUS RUN|END MONTH RUN|SPECIAL RUN");  // ordered by the stored TYPE
}

TEST_F(SetupWindowTest, BonusPayItemsAreThoseOfThePayrollYearAndGLCodesAreOffered) {
  TFormGLBONUGELDUVAN form(*env_.data_module);
  form.FormShow();
  EXPECT_EQ(form.windowTitle(), "GL Code for  Bonus's CPF ");
  // Without ShowBonusFactorOnly the first page is the visible one and the factor page is hidden.
  EXPECT_TRUE(form.PageControl1->isTabVisible(0));
  EXPECT_FALSE(form.PageControl1->isTabVisible(1));
  auto& m = form.wwDBGrid1->Model();
  EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "CYCLE RUN");
  const auto items = m.LookupRows(1);
  // The two pay items belong to the year 2012 set by the fixture. The count is fatal because both
  // items are indexed below.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], (Strings{"AWS", "Thirteenth month"}));
  EXPECT_EQ(items[1], (Strings{"BONUS", "Annual bonus"}));
  EXPECT_EQ(m.LookupColumns(1)[0].title, "ALLOW CODE");
  EXPECT_EQ(m.LookupColumns(2)[1].title, "DESCRIPTION");
  EXPECT_EQ(m.LookupRows(2).size(), 3u);
  ASSERT_TRUE(form.wwDBGrid1->InsertRow());
  // Column 1 takes the pay item and column 2 the GL code. The cycle run is left untouched, and the
  // row can still be posted.
  ASSERT_TRUE(Type(*form.wwDBGrid1, 0, 1, "BONUS"));
  ASSERT_TRUE(Type(*form.wwDBGrid1, 0, 2, "6200-300"));
  form.show();
  env_.messages.QueueAnswer(ui::Answer::kYes);
  form.BitBtn1->click();  // posts the row, then closes
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Query("SELECT ALLW_DED_CODE || ',' || GLCODE AS V FROM GLBONUCPFER"), "BONUS,6200-300");
}

TEST_F(SetupWindowTest, BonusFactorPageChangesOnlyTheFactorOfTheCategories) {
  TFormGLBONUGELDUVAN form(*env_.data_module);
  // Called before FormShow, as the parameter window's Bonus Factor item also needs this page
  // alone.
  form.ShowBonusFactorOnly();
  form.FormShow();
  EXPECT_FALSE(form.PageControl1->isTabVisible(0));
  EXPECT_TRUE(form.PageControl1->isTabVisible(1));
  EXPECT_EQ(form.PageControl1->currentIndex(), 1);
  grid::DataGrid& g = *form.wwDBGrid2;
  // Just the CODE rows of category CAT are listed; the DEP row must not appear.
  EXPECT_EQ(GridColumn(g, 0), "EXEC|MGR|OPR|TEMP");
  EXPECT_EQ(g.Model().headerData(2, Qt::Horizontal).toString(), "Bonus Factor");
  // Code and description refuse typing, and the factor in column 2 is the single one of the three
  // that accepts it.
  EXPECT_FALSE(Type(g, 1, 0, "BOSS"));
  EXPECT_FALSE(Type(g, 1, 1, "Big boss"));
  ASSERT_TRUE(Type(g, 1, 2, "2.75"));
  EXPECT_FALSE(g.InsertRow());
  Press(&g, Qt::Key_F4);  // no question: nothing is deleted here
  form.show();
  // This one answer is for the close; F4 above must not have used it or asked anything.
  env_.messages.QueueAnswer(ui::Answer::kYes);
  form.BitBtn1->click();
  EXPECT_FALSE(form.isVisible());
  // The factor is stored in the column named DAY. Just the MGR row changes, to 2.75, and the DEP
  // row is read as well to show that the save did not reach beyond the CAT rows.
  EXPECT_EQ(Query("SELECT CATEGORY || ',' || CODE || ',' || \"DESC\" || ',' || \"DAY\" AS V FROM CODE "
                  "WHERE CATEGORY IN ('CAT', 'DEP') ORDER BY CATEGORY, CODE"),
            "CAT,EXEC,Executive,1.5|CAT,MGR,Manager,2.75|CAT,OPR,Operator,1|CAT,TEMP,Temporary,0|"
            "DEP,ADM,Administration,9");
  EXPECT_EQ(env_.messages.Texts(), Strings{grid::kSaveOnCloseQuestion});
}

// ---- The parameter window's menu and one look at each window.

TEST_F(SetupWindowTest, TheParameterMenuOpensEachSetupWindow) {
  struct Case {
    const char* company;
    const char* item;
    const char* window;
  };
  const Case cases[] = {{"SLEM", "Bank Source Setup", "FormGLbankTABLE"},
                        {"VUNT", "Bonus GLcode Setup", "FormGLBONUGELDUVAN"},
                        {"JIB", "Claim GL Setup", "FormGL_CLAIM"},
                        {"DAVRI1", "Bonus Factor", "FormGLBONUGELDUVAN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.company);
    // Set before the window is built, since it decides which menu item is visible.
    env_.data_module->CompanyCode = c.company;
    TFormBatch batch(*env_.data_module, "ACME");
    QAction* item = nullptr;
    for (QAction* a :
         {batch.BankSourceSetup1, batch.BonusGLcodeSetup1, batch.ClaimSetup1, batch.BonusFactor1}) {
      if (a->isVisible()) {
        // Still null at the first visible item, so a second visible one fails here; the check
        // after the loop catches the case of none.
        EXPECT_EQ(item, nullptr);
        item = a;
      }
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), c.item);
    // The window is opened and closed again within this call, so its name is already the last one
    // recorded on the next line.
    item->trigger();
    EXPECT_EQ(env_.windows.Shown().back(), c.window);
    EXPECT_TRUE(env_.messages.Records().empty());
  }
  // Just the JIB case opens the claim window, which adds one row for each of the three claim
  // codes.
  EXPECT_EQ(Query("SELECT COUNT(*) AS V FROM GLHEADER_CLM"), "3");  // the claim window seeded its rows
}

TEST_F(SetupWindowTest, OffscreenGrabOfEachSetupWindow) {
  {
    auto claim = ShownClaim();
    setuptest::CheckGrab(*claim, false);  // nine columns: wider than a screen
  }
  {
    TFormGLbankTABLE bank(*env_.data_module);
    bank.FormShow();
    setuptest::CheckGrab(bank);
  }
  // Both forms of the bonus window are checked, first the GL code page and then the factor page.
  for (bool factor : {false, true}) {
    TFormGLBONUGELDUVAN bonus(*env_.data_module);
    if (factor) bonus.ShowBonusFactorOnly();
    bonus.FormShow();
    setuptest::CheckGrab(bonus);
    // The focus must start in the grid of the visible page, so that keys such as Insert and F4
    // reach it at once.
    EXPECT_EQ(bonus.focusWidget(), factor ? bonus.wwDBGrid2 : bonus.wwDBGrid1);  // not the page's tab
  }
}

}  // namespace
