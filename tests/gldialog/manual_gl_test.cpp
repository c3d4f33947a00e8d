// The manual GL pay item window: the employee chosen at show and its rows, the employee stamped on a
// saved row (and none without an employee), the close check of the shown employee's balance, and
// the dialog's button that opens it.
#include "gldialog/manual_gl.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "gl_setup_test_env.h"
#include "gldialog/qrjn_test_env.h"

namespace {

using qrjntest::Column;
using setuptest::GridColumn;
using setuptest::Type;
using Strings = std::vector<std::string>;

// Column positions in the pay item grid, used both to type into a cell and to read a column back;
// they must follow the grid's column order.
constexpr int kPayCode = 0;
constexpr int kDebitGL = 1;
constexpr int kCreditGL = 2;
constexpr int kAmount = 3;

// Each test gets its own database, filled through SetupDb, and a dialog environment on top of it.
// Tests add their MANUAL_GL rows with Insert, open the window with Shown and read the table back
// with Stored.
class ManualGLTest : public ::testing::Test {
 protected:
  explicit ManualGLTest(std::string_view rows = {}) : db_(setuptest::SetupDb(rows)), env_(*db_) {}

  // PeriodText is set before FormShow because the pay items offered belong to the period's year.
  // FormShow alone does not make the window visible, so tests that close it call show() first.
  std::unique_ptr<TfrmManualGL> Shown() {
    auto form = std::make_unique<TfrmManualGL>(*env_.data_module);
    form->PeriodText = "201207";
    form->FormShow();
    return form;
  }
  // Changes the edit text as typing would; the form follows the text, so an employee number that
  // is not in the list can be tried too.
  void Choose(TfrmManualGL& form, const char* emp_no) { form.wwDbLuCboDlgEmployee->setEditText(emp_no); }
  // Rows come back joined by "|" and sorted by employee and pay code, so expected texts do not
  // depend on the order of saving.
  std::string Stored() {
    return Column(
        env_.connection(),
        "SELECT EMP_NO || ',' || PAYCODE || ',' || D_GL_CODE || ',' || C_GL_CODE || ',' || AMOUNT AS V "
        "FROM MANUAL_GL ORDER BY EMP_NO, PAYCODE");
  }
  // The values are pasted into the statement as they are, so callers pass complete, quoted value
  // lists.
  void Insert(std::string_view values) {
    db::Query q(env_.connection());
    q.SetSql("INSERT INTO MANUAL_GL (EMP_NO, PAYCODE, D_GL_CODE, C_GL_CODE, AMOUNT) VALUES " +
             std::string(values));
    q.ExecSQL();
  }

  // env_ is built from *db_, so db_ has to be declared first.
  std::unique_ptr<db::Fixture> db_;
  qrjntest::DialogEnv env_;
};

TEST_F(ManualGLTest, ShowChoosesTheFirstEmployeeAndShowsOnlyItsRows) {
  Insert("('E001', 'BONUS', '6100-100', '', 10), ('E002', 'AWS', '', '2100-200', 20)");
  auto form = Shown();
  EXPECT_EQ(form->windowTitle(), "MANUAL GL PAY ITEM ENTRY");
  // No employee was chosen by the test; the show itself picked the first one.
  EXPECT_EQ(form->wwDbLuCboDlgEmployee->currentText(), "E001");
  EXPECT_EQ(form->lblEmpName->text(), "Tan Ah Kow");
  EXPECT_EQ(GridColumn(*form->wwDBGrid1, kPayCode), "BONUS");
  Choose(*form, "E002");
  EXPECT_EQ(form->lblEmpName->text(), "Lim Mei Ling");
  EXPECT_EQ(GridColumn(*form->wwDBGrid1, kPayCode), "AWS");
  Choose(*form, "E009");  // no such employee: no name, no rows
  EXPECT_EQ(form->lblEmpName->text(), "");
  EXPECT_EQ(GridColumn(*form->wwDBGrid1, kPayCode), "");
  // The employee list and the pay items of the period's year under their titles.
  EXPECT_EQ(form->wwDbLuCboDlgEmployee->count(), 2);
  // Row 1, column 1 of the drop-down's model: the name of the second employee.
  EXPECT_EQ(form->wwDbLuCboDlgEmployee->model()->index(1, 1).data().toString(), "Lim Mei Ling");
  auto& m = form->wwDBGrid1->Model();
  auto items = m.LookupRows(kPayCode);
  // Sorted so that the check does not depend on the order in which the lookup returns its rows.
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<Strings>{{"AWS", "Thirteenth month"}, {"BONUS", "Annual bonus"}}));
  EXPECT_EQ(m.LookupColumns(kPayCode)[1].title, "DESCRIPTION");
}

TEST_F(ManualGLTest, ARowIsSavedUnderTheShownEmployeeAndNotWithoutOne) {
  auto form = Shown();
  Choose(*form, "E002");
  auto& m = form->wwDBGrid1->Model();
  // Insert opens a pending row, Type fills its cells, and only PostPending writes it to the table.
  ASSERT_TRUE(m.Insert());
  ASSERT_TRUE(Type(*form->wwDBGrid1, 0, kPayCode, "BONUS"));
  ASSERT_TRUE(Type(*form->wwDBGrid1, 0, kDebitGL, "6100-100"));
  ASSERT_TRUE(Type(*form->wwDBGrid1, 0, kCreditGL, "2100-200"));
  ASSERT_TRUE(Type(*form->wwDBGrid1, 0, kAmount, "150.25"));
  ASSERT_TRUE(m.PostPending());
  // E002 was never typed into the row; it is taken from the employee shown when the row is saved.
  EXPECT_EQ(Stored(), "E002,BONUS,6100-100,2100-200,150.25");

  // Blanks count as no employee, so the row below is refused with a message and the table keeps
  // its single row.
  Choose(*form, "  ");
  ASSERT_TRUE(m.Insert());
  ASSERT_TRUE(Type(*form->wwDBGrid1, 0, kPayCode, "AWS"));
  EXPECT_FALSE(m.PostPending());
  EXPECT_FALSE(m.Editing());  // the row is dropped
  EXPECT_EQ(env_.messages.Texts(), Strings{"Please key select employee!!!"});
  EXPECT_EQ(env_.messages.Records()[0].kind, ui::MessageKind::kError);
  EXPECT_EQ(Stored(), "E002,BONUS,6100-100,2100-200,150.25");
}

// A row typed among one employee's items and left pending while another employee is chosen is saved
// under the employee it was typed for.
TEST_F(ManualGLTest, ChoosingAnotherEmployeeSavesThePendingRowUnderTheFirst) {
  auto form = Shown();
  ASSERT_TRUE(form->wwDBGrid1->Model().Insert());
  ASSERT_TRUE(Type(*form->wwDBGrid1, 0, kPayCode, "AWS"));
  ASSERT_TRUE(Type(*form->wwDBGrid1, 0, kDebitGL, "6100-100"));
  Choose(*form, "E002");
  // The show had chosen E001, so the row belongs to it. The untyped credit code is stored empty
  // and the untyped amount as 0.
  EXPECT_EQ(Stored(), "E001,AWS,6100-100,,0");
  EXPECT_EQ(GridColumn(*form->wwDBGrid1, kPayCode), "");
}

TEST_F(ManualGLTest, F4AsksAndDeletesTheShownEmployeesRow) {
  Insert("('E001', 'BONUS', '6100-100', '2100-200', 10), ('E002', 'BONUS', '6100-100', '2100-200', 20)");
  auto form = Shown();
  // F4 works on the current row, so one must be selected first.
  form->wwDBGrid1->setCurrentIndex(form->wwDBGrid1->Model().index(0, 0));
  // The answer is queued before the key press because the question is asked while the key is
  // handled.
  env_.messages.QueueAnswer(ui::Answer::kYes);
  setuptest::Press(form->wwDBGrid1, Qt::Key_F4);
  EXPECT_EQ(env_.messages.Texts(), Strings{"Are you sure to delete this record ?"});
  EXPECT_EQ(Stored(), "E002,BONUS,6100-100,2100-200,20");
  EXPECT_EQ(form->lblEmpName->text(), "Tan Ah Kow");
}

TEST_F(ManualGLTest, ClosingChecksTheBalanceOfTheShownEmployeeOnly) {
  // closes tells whether the shown employee, E001 in each case, balances and the window may
  // therefore close.
  struct Case {
    const char* name;
    const char* rows;
    bool closes;
  };
  // A row with both codes counts on both sides, so 75.5 stands against 75.5. In the last case E002
  // has 5 on the debit side only, which does not matter while E001 is shown.
  const Case cases[] = {
      {"both codes on one row", "('E001', 'BONUS', '6100-100', '2100-200', 75.5)", true},
      // The negative credit turns to a second debit in the journal.
      {"100 against -100", "('E001', 'BONUS', '6100-100', '', 100), ('E001', 'AWS', '', '2100-200', -100)",
       false},
      {"100 against 90", "('E001', 'BONUS', '6100-100', '', 100), ('E001', 'AWS', '', '2100-200', 90)",
       false},
      {"debit and credit alike",
       "('E001', 'BONUS', '6100-100', '', 40.0001), ('E001', 'AWS', '', '2100-200', 40.0001)", true},
      // The journal takes a row without accounts as a credit line.
      {"blank codes count as a credit", "('E001', 'BONUS', '  ', '', 100)", false},
      {"blank codes against a debit",
       "('E001', 'BONUS', '6100-100', '', 100), ('E001', 'AWS', '  ', '', 100)", true},
      {"no rows", "('E002', 'BONUS', '6100-100', '', 5)", true},
      {"an unbalanced employee not shown",
       "('E001', 'BONUS', '6100-100', '2100-200', 1), ('E002', 'AWS', '6100-100', '', 5)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so each starts by removing the rows of the one before.
    db::Query wipe(env_.connection());
    wipe.SetSql("DELETE FROM MANUAL_GL");
    wipe.ExecSQL();
    Insert(c.rows);
    env_.messages.Clear();
    auto form = Shown();
    // Without show() the window would be invisible from the start, and the check after reject()
    // could not tell a refused close from a successful one.
    form->show();
    form->reject();
    EXPECT_EQ(form->isVisible(), !c.closes);
    EXPECT_EQ(env_.messages.Texts(), c.closes ? Strings{} : Strings{"Manual GL is not Balance!!!"});
  }
}

// The close posts a pending row first, so the balance counts it.
TEST_F(ManualGLTest, ClosingPostsThePendingRowBeforeTheBalanceCheck) {
  // The stored debit of 100 is unbalanced on its own. The pending credit of 100 typed below evens
  // it out, but only if it is saved before the sums are compared.
  Insert("('E001', 'BONUS', '6100-100', '', 100)");
  auto form = Shown();
  ASSERT_TRUE(form->wwDBGrid1->Model().Insert());
  // Row 0 is the stored row, so the inserted one is row 1.
  ASSERT_TRUE(Type(*form->wwDBGrid1, 1, kPayCode, "AWS"));
  ASSERT_TRUE(Type(*form->wwDBGrid1, 1, kCreditGL, "2100-200"));
  ASSERT_TRUE(Type(*form->wwDBGrid1, 1, kAmount, "100"));
  form->show();
  env_.messages.QueueAnswer(ui::Answer::kYes);
  form->reject();
  EXPECT_FALSE(form->isVisible());
  // The save question is the only message: the balance check that follows it finds 100 against
  // 100.
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{grid::kSaveOnCloseQuestion});
  EXPECT_EQ(Stored(), "E001,AWS,,2100-200,100|E001,BONUS,6100-100,,100");
}

TEST_F(ManualGLTest, TheDialogsButtonOpensTheWindowOnTheRunsYear) {
  // DRUMON is a client for which the manual pay button is shown.
  env_.data_module->CompanyCode = "DRUMON";
  auto d = env_.MakeDialog();
  d->CompanyCode = "DRUMON";
  d->ShowModal();
  ASSERT_FALSE(d->btnManualPay->isHidden());
  d->btnManualPay->click();
  // The dialog is recorded as a shown window too, so the one opened by the button is the last
  // entry.
  EXPECT_EQ(env_.windows.Shown().back(), "frmManualGL");
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(env_.messages.Records().empty()) << env_.messages.Texts().front();
}

TEST_F(ManualGLTest, OffscreenGrab) {
  Insert("('E001', 'BONUS', '6100-100', '2100-200', 1234.5)");
  auto form = Shown();
  setuptest::CheckGrab(*form);
}

}  // namespace
