// The "GL Parameter Setup" window: the company's rows, seeded rows, menu items, and the grid keys
// Insert, F4 and Esc with posting on close.
#include "gldialog/form_batch.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "gldialog/gl_setup_grid.h"
#include "gldialog/qrjn_test_env.h"
#include "platform/grid/data_grid.h"

namespace {

using qrjntest::Column;
using Strings = std::vector<std::string>;

// Column positions in the grid model, in the order of the titles Key, Description and Parameter
// that the first test checks. The row numbers used with them count from 0 in key order.
constexpr int kKey = 0;
constexpr int kDesc = 1;
constexpr int kParameter = 2;

// sendEvent delivers at once and does not take ownership, so the event can live on the stack and
// the key has been handled when Press returns.
void Press(QWidget* target, int key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

class FormBatchTest : public ::testing::Test {
 protected:
  // rows is extra SQL for the test database. It has to arrive through the constructor, because the
  // database is built here, before a test body runs.
  explicit FormBatchTest(std::string_view rows = {}) : db_(qrjntest::DialogDb(rows)), env_(*db_) {}

  // The form is built but not shown, which is enough for tests that work through the model or call
  // FormCloseQuery directly.
  std::unique_ptr<TFormBatch> Open(const std::string& company = "ACME") {
    auto form = std::make_unique<TFormBatch>(*env_.data_module, company);
    form->wwDBGrid1->resize(700, 300);
    return form;
  }
  // Reads the table and not the grid, so a pending edit does not appear until it is posted. Rows
  // come back joined by "|", such as "ID=BARE|ISOCUR=SGD", and rowid settles the order if a key
  // occurs twice.
  std::string Stored(const std::string& company = "ACME") {
    return Column(env_.connection(), "SELECT \"KEY\" || '=' || PARAMETER AS V FROM GLPARA WHERE CODE='" +
                                         company + "' ORDER BY \"KEY\", rowid");
  }
  // Writes through the model with the edit role. A true result means the cell took the text, not
  // that it is stored: the row stays pending until it is posted, by a move to another row or by a
  // close answered with Yes.
  bool Type(TFormBatch& form, int row, int column, const char* text) {
    auto& m = form.wwDBGrid1->Model();
    return m.setData(m.index(row, column), QString(text), Qt::EditRole);
  }

  // Must stay declared before env_, which is built on *db_. Members are constructed in this order
  // and destroyed in reverse, so the database outlives the environment that uses it.
  std::unique_ptr<db::Fixture> db_;
  qrjntest::DialogEnv env_;
};

TEST_F(FormBatchTest, ShowsTheCompanysRowsUnderKeyDescriptionAndParameter) {
  auto form = Open();
  EXPECT_EQ(form->windowTitle(), "GL Parameter Setup");
  // Wide enough that the Parameter column is not cut off behind the frozen ones.
  EXPECT_GE(form->width(), gldialog::GridFullWidth(*form->wwDBGrid1));
  EXPECT_EQ(form->height(), 302);
  auto& m = form->wwDBGrid1->Model();
  // Fatal on a mismatch, because the lines below index columns 0 to 2.
  ASSERT_EQ(m.columnCount(), 3);
  EXPECT_EQ(m.headerData(kKey, Qt::Horizontal).toString(), "Key");
  EXPECT_EQ(m.headerData(kDesc, Qt::Horizontal).toString(), "Description");
  EXPECT_EQ(m.headerData(kParameter, Qt::Horizontal).toString(), "Parameter");
  EXPECT_EQ(m.column(kKey).width, 14);
  EXPECT_EQ(m.column(kDesc).width, 40);
  EXPECT_EQ(m.column(kParameter).width, 51);
  // The two frozen columns are Key and Description.
  EXPECT_EQ(form->wwDBGrid1->FrozenColumns(), 2);
  while (m.canFetchMore({})) m.fetchMore({});
  // The model loads its rows in portions, so the loop above fetches the rest first; otherwise
  // rowCount could cover just a part of the company's ten rows.
  Strings keys;
  for (int r = 0; r < m.rowCount(); ++r) keys.push_back(m.CellText(r, kKey));
  // Index order CODE;KEY; rows of BARE, DRUMON, ... are not shown.
  EXPECT_EQ(keys, (Strings{"AUTO", "EXPORT", "FORMAT", "ID", "ISOCUR", "PARA1", "PARA2", "PARA3", "PIVOTREP",
                           "TRIAL_BALANCE"}));
}

// The filter is the row's CODE, not the value of its ID row. The two can differ: the ID row of
// ACME holds ACMEGL.
TEST_F(FormBatchTest, RowsStoredUnderALayoutIdOtherThanTheCompanyAreNotShown) {
  auto form = Open("MIR");
  auto& m = form->wwDBGrid1->Model();
  ASSERT_EQ(m.rowCount(), 1);
  EXPECT_EQ(m.CellText(0, kKey), "ID");
  EXPECT_EQ(m.CellText(0, kParameter), "MIR");
}

TEST_F(FormBatchTest, TheIdValueCannotBeTypedOverOtherRowsCan) {
  auto form = Open();
  auto& m = form->wwDBGrid1->Model();
  // Whether PARAMETER is read-only depends on the current row, so the move has to come before the
  // check. In key order AUTO, EXPORT, FORMAT, ID, ISOCUR, row 3 is ID and row 4 is ISOCUR.
  ASSERT_TRUE(m.MoveTo(3));
  ASSERT_EQ(m.CellText(3, kKey), "ID");
  EXPECT_TRUE(m.ColumnReadOnly("PARAMETER"));
  EXPECT_FALSE(Type(*form, 3, kParameter, "OTHER"));
  EXPECT_TRUE(Type(*form, 3, kDesc, "Layout id"));  // the description stays editable
  // Leaving row 3 posts its new description without a question, and the same column becomes
  // editable on the row arrived at.
  ASSERT_TRUE(m.MoveTo(4));
  EXPECT_FALSE(m.ColumnReadOnly("PARAMETER"));
  EXPECT_TRUE(Type(*form, 4, kParameter, "USD"));
  // One answer is enough, since just the ISOCUR row is still pending when the window is asked to
  // close.
  env_.messages.QueueAnswer(ui::Answer::kYes);
  ASSERT_TRUE(form->FormCloseQuery());
  // The ID row has the new description and its old value ACMEGL, so the refused typing left no
  // trace.
  EXPECT_EQ(Column(env_.connection(),
                   "SELECT \"DESC\" || '=' || PARAMETER AS V FROM GLPARA WHERE CODE='ACME' "
                   "AND \"KEY\" IN ('ID','ISOCUR') ORDER BY \"KEY\""),
            "Layout id=ACMEGL|Currency=USD");
}

TEST_F(FormBatchTest, InsertedRowGetsTheCompanyCodeAndAnUpperCaseKey) {
  auto form = Open("BARE");
  Press(form->wwDBGrid1, Qt::Key_Insert);
  auto& m = form->wwDBGrid1->Model();
  ASSERT_TRUE(m.Inserting());
  // BARE starts with its ID row alone, so the inserted row is row 1. The key is typed in lower
  // case and no company code is given; the stored result shows that the form supplies both the
  // code and the capitals.
  ASSERT_TRUE(Type(*form, 1, kKey, "isocur"));
  ASSERT_TRUE(Type(*form, 1, kParameter, "SGD"));
  ASSERT_TRUE(m.MoveTo(0));  // moving away posts the row
  EXPECT_EQ(Stored("BARE"), "ID=BARE|ISOCUR=SGD");
  EXPECT_EQ(m.rowCount(), 2);
}

TEST_F(FormBatchTest, EscCancelsThePendingEdit) {
  auto form = Open();
  // Row 4 is ISOCUR, stored as SGD.
  ASSERT_TRUE(Type(*form, 4, kParameter, "EUR"));
  Press(form->wwDBGrid1, Qt::Key_Escape);
  EXPECT_FALSE(form->wwDBGrid1->Model().Editing());
  // No answer is queued here: after Esc nothing is pending, so the close has nothing to ask about.
  ASSERT_TRUE(form->FormCloseQuery());
  EXPECT_NE(Stored().find("ISOCUR=SGD"), std::string::npos);
}

// Esc closes the window the way its Close button does (the close posts a pending edit), except in the
// grid while a row is pending, where it cancels that row and the window stays.
TEST_F(FormBatchTest, EscClosesAsCloseDoesUnlessTheGridHasARowToCancel) {
  struct Case {
    const char* name;
    bool edit;
    bool on_button;  // Esc pressed with the focus on the Close button instead of the grid
    // Empty where no question is expected, and then no answer is queued.
    std::optional<ui::Answer> save;  // the answer to the question whether to save the typing
    bool closes;
    // The ISOCUR value in the table once the form has been destroyed.
    const char* stored_isocur;
  };
  // The cases share one database, so the order matters: the saved case comes last because it turns
  // ISOCUR into EUR for good, and the earlier cases expect SGD.
  const Case cases[] = {
      {"nothing pending, grid", false, false, {}, true, "SGD"},
      {"pending edit, grid", true, false, {}, false, "SGD"},
      {"pending edit, Close button, dropped", true, true, ui::Answer::kNo, true, "SGD"},
      {"pending edit, Close button, stays", true, true, ui::Answer::kCancel, false, "SGD"},
      {"pending edit, Close button, saved", true, true, ui::Answer::kYes, true, "EUR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = Open();
    form->show();
    if (c.edit) {
      ASSERT_TRUE(Type(*form, 4, kParameter, "EUR"));
    }
    // Queued before the key press, because the question is asked and answered while the key is
    // being handled.
    if (c.save) env_.messages.QueueAnswer(*c.save);
    // The cast gives both branches of the conditional a common type; a button pointer and a grid
    // pointer have none by themselves.
    QTest::keyClick(c.on_button ? static_cast<QWidget*>(form->BitBtn1) : form->wwDBGrid1, Qt::Key_Escape);
    EXPECT_EQ(form->isVisible(), !c.closes);
    // A queued answer must have been used up, which proves that the question was really asked.
    EXPECT_EQ(env_.messages.PendingAnswers(), 0u);
    if (c.closes) {
      // The result is Rejected even when the typing was saved, so it does not tell a caller
      // whether anything was stored.
      EXPECT_EQ(form->result(), QDialog::Rejected);
    }
    // Destroyed before the table is read. In the case that stays open EUR is still pending at this
    // point, and destroying the form must not post it.
    form.reset();
    EXPECT_NE(Stored().find(std::string("ISOCUR=") + c.stored_isocur), std::string::npos) << Stored();
  }
}

TEST_F(FormBatchTest, ClosingAsksWhetherToSaveAPendingEditOrNewRow) {
  {
    auto form = Open("BARE");
    ASSERT_TRUE(Type(*form, 0, kDesc, "Layout of the bare company"));
    env_.messages.QueueAnswer(ui::Answer::kYes);
    form->ShowModal();  // scripted: closes at once, as the Close button does
  }
  EXPECT_EQ(Column(env_.connection(), "SELECT \"DESC\" AS V FROM GLPARA WHERE CODE='BARE'"),
            "Layout of the bare company");
  EXPECT_EQ(env_.windows.Shown(), (Strings{"FormBatch"}));
  // No has to run before Yes: the Yes pass leaves NEWKEY in the table, and the No pass expects to
  // find ID=BARE alone.
  for (ui::Answer answer : {ui::Answer::kNo, ui::Answer::kYes}) {
    auto form = Open("BARE");
    ASSERT_TRUE(form->wwDBGrid1->InsertRow());
    ASSERT_TRUE(Type(*form, 1, kKey, "NEWKEY"));
    env_.messages.QueueAnswer(answer);
    form->ShowModal();
    // The value was never typed, and "NEWKEY=" shows it is stored as empty text: in SQL, joining
    // NULL with || would have made the whole line NULL.
    EXPECT_EQ(Stored("BARE"), answer == ui::Answer::kYes ? "ID=BARE|NEWKEY=" : "ID=BARE");
  }
  // Three closes with something pending, one changed row and two new ones, each asked once.
  EXPECT_EQ(env_.messages.Texts(), (Strings(3, grid::kSaveOnCloseQuestion)));
}

TEST_F(FormBatchTest, TypingAKeyOverAnotherRowsKeyIsRefusedAndLosesNoRow) {
  auto form = Open();
  // The whole list is kept for comparison, so the loss of either ISOCUR or PARA1 would show.
  const std::string before = Stored();
  auto& m = form->wwDBGrid1->Model();
  ASSERT_TRUE(m.MoveTo(4));
  ASSERT_EQ(m.CellText(4, kKey), "ISOCUR");
  // Typing the duplicate is accepted; the key is checked when the row is posted, which is why the
  // next call is the one that fails.
  ASSERT_TRUE(Type(*form, 4, kKey, "PARA1"));
  EXPECT_FALSE(m.PostPending());
  EXPECT_EQ(env_.messages.Texts().back(),
            "Key PARA1 is already set up; a key is kept once. Change that row instead.");
  // The refused post leaves the row in edit, so it takes Esc to restore the old key.
  Press(form->wwDBGrid1, Qt::Key_Escape);
  EXPECT_FALSE(m.Editing());
  EXPECT_EQ(Stored(), before);
}

TEST_F(FormBatchTest, F4DeletesTheCurrentRowOnlyWhenTheAnswerIsYes) {
  auto form = Open();
  auto& m = form->wwDBGrid1->Model();
  // F4 acts on the current row, so the index is set first. After the answer No that row stays
  // current, and the second F4 needs no new selection.
  form->wwDBGrid1->setCurrentIndex(m.index(4, kKey));  // ISOCUR
  env_.messages.QueueAnswer(ui::Answer::kNo);
  Press(form->wwDBGrid1, Qt::Key_F4);
  EXPECT_NE(Stored().find("ISOCUR=SGD"), std::string::npos);
  env_.messages.QueueAnswer(ui::Answer::kYes);
  Press(form->wwDBGrid1, Qt::Key_F4);
  EXPECT_EQ(Stored().find("ISOCUR"), std::string::npos);
  // One less than the ten rows ACME starts with.
  EXPECT_EQ(m.rowCount(), 9);
  EXPECT_EQ(env_.messages.Texts(),
            (Strings{"Are you sure to delete this record ?", "Are you sure to delete this record ?"}));
}

// The lock on the ID row covers its value and not the row itself. It is the single row of BARE, so
// the table then holds nothing for that company.
TEST_F(FormBatchTest, DeletingTheIdRowIsPossible) {
  auto form = Open("BARE");
  env_.messages.QueueAnswer(ui::Answer::kYes);
  EXPECT_TRUE(form->wwDBGrid1->DeleteRow());
  EXPECT_EQ(Stored("BARE"), "");
}

// A database that refuses a value (here by a trigger) stands for every save check: the message is
// shown, nothing is saved and the window stays open.
class FormBatchRefusingTest : public FormBatchTest {
 protected:
  // The trigger goes in with the database rows. It fires on an update that sets PARAMETER to
  // exactly BAD, so other saves work as usual, and RAISE(ABORT) undoes the refused statement.
  FormBatchRefusingTest()
      : FormBatchTest(
            "CREATE TRIGGER refuse_bad BEFORE UPDATE ON GLPARA WHEN NEW.PARAMETER = 'BAD' "
            "BEGIN SELECT RAISE(ABORT, 'Value BAD is refused'); END;") {}
};

TEST_F(FormBatchRefusingTest, ARefusedSaveShowsItsMessageSavesNothingAndKeepsTheWindowOpen) {
  auto form = Open();
  ASSERT_TRUE(Type(*form, 4, kParameter, "BAD"));
  env_.messages.QueueAnswer(ui::Answer::kYes);
  EXPECT_FALSE(form->FormCloseQuery());
  // Record 0 is the save question and record 1 the error. The count is fatal because the next
  // lines index record 1.
  ASSERT_EQ(env_.messages.Records().size(), 2u);
  EXPECT_EQ(env_.messages.Records()[1].kind, ui::MessageKind::kError);
  EXPECT_EQ(env_.messages.Records()[1].caption, "GL Parameter Setup");
  EXPECT_NE(env_.messages.Records()[1].text.find("Value BAD is refused"), std::string::npos);
  EXPECT_NE(Stored().find("ISOCUR=SGD"), std::string::npos);
  // The typing survives the refusal, so the user can correct it or drop it. Esc drops it, and the
  // close that follows then needs no answer.
  EXPECT_TRUE(form->wwDBGrid1->Model().Editing());
  Press(form->wwDBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(form->FormCloseQuery());
}

TEST_F(FormBatchTest, CompanyPluvGetsItsSixRowsOnceWithEmptyValues) {
  // Each temporary form is destroyed at the end of its statement. Building the form is what adds
  // the rows, and the second one must find them and add none.
  Open("PLUV");
  Open("PLUV");
  // CONTROL and CONTROL2 share ID 10, so the key decides between them. The comma at the end of
  // each line is the empty PARAMETER, which is stored as text and not as NULL.
  EXPECT_EQ(Column(env_.connection(),
                   "SELECT \"KEY\" || ',' || ID || ',' || \"DESC\" || ',' || PARAMETER AS V FROM GLPARA "
                   "WHERE CODE='PLUV' ORDER BY ID, \"KEY\""),
            "CONTROL,10,ACCRUAL GLCODE1,|CONTROL2,10,ACCRUAL GLCODE2,|DR1,11,DEBIT GLCODE 1,|"
            "CR1,12,CREDIT GLCODE 1,|DR2,13,DEBIT GLCODE 2,|CR2,14,CREDIT GLCODE 2,");
  auto form = Open("PLUV");
  EXPECT_EQ(form->wwDBGrid1->Model().rowCount(), 6);
}

TEST_F(FormBatchTest, MenuItemsFollowTheSharedCompanyCode) {
  struct Case {
    const char* company;
    bool bank, bonus_gl, claim, bonus_factor;
  };
  // Each company shows at most one item, and ACME stands for a company that shows none.
  const Case cases[] = {
      {"SLEM", true, false, false, false},   {"KALDORA", true, false, false, false},
      {"VUNT", false, true, false, false},   {"PUVANE", false, true, false, false},
      {"JIB", false, false, true, false},    {"DAVRI1", false, false, false, true},
      {"DAVRI2", false, false, false, true}, {"ACME", false, false, false, false},
  };
  for (const Case& c : cases) {
    // Set before the form is built. The form itself is opened for ACME in every case, so the items
    // must follow this shared code and not the company whose rows are listed.
    env_.data_module->CompanyCode = c.company;
    auto form = Open();
    // For an action this is its own visible flag, so it can be read although the window is never
    // shown.
    EXPECT_EQ(form->BankSourceSetup1->isVisible(), c.bank) << c.company;
    EXPECT_EQ(form->BonusGLcodeSetup1->isVisible(), c.bonus_gl) << c.company;
    EXPECT_EQ(form->ClaimSetup1->isVisible(), c.claim) << c.company;
    EXPECT_EQ(form->BonusFactor1->isVisible(), c.bonus_factor) << c.company;
  }
  // The last case left the code at ACME, where the item is hidden; its caption is set all the
  // same.
  EXPECT_EQ(Open()->BankSourceSetup1->text(), "Bank Source Setup");
}

}  // namespace
