// The Excel column map window: groups and their rows, the FIELD drop-down of the table's columns, the
// save check, the table change question, and the dialog's button that opens it.
#include "gldialog/mapping_setup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "gl_setup_test_env.h"
#include "gldialog/qrjn_test_env.h"

namespace {

using qrjntest::Column;
using setuptest::GridColumn;
using setuptest::Type;
using Strings = std::vector<std::string>;

// Positions of the two columns in the map grid, as the header check of the first test confirms.
constexpr int kField = 0;
constexpr int kAlias = 1;

// Two groups over two tables, three rows in all. The tests rely on that total and on BANK staying
// untouched while EMP is changed.
constexpr const char* kMapRows =
    "INSERT INTO COLUMN_TO_XLS_MAP_SETUP (GROUP_CODE, TABLE_NAME, COLUMN_NAME, EXCEL_COLUMN_NAME, "
    "COLUMN_ORDER) "
    "VALUES ('EMP', 'EMPLOYEE', 'EMP_NO', 'Staff no', 1), ('EMP', 'EMPLOYEE', 'EMP_NAME', 'Name', 2), "
    "('BANK', 'GL_BANKSOURCE', 'BANKID', 'Bank', 1);";

// Each test starts from the rows of kMapRows in a database of its own. Shown opens the window on a
// group, and Stored reads that group's rows straight from the table, past the grid.
class MappingSetupTest : public ::testing::Test {
 protected:
  MappingSetupTest() : db_(setuptest::SetupDb(kMapRows)), env_(*db_) {}

  // The group is typed after FormShow has filled the list. A null group leaves the window as
  // FormShow made it; an empty string is typed as an empty group, which is a case of its own.
  std::unique_ptr<TfrmMappingSetup> Shown(const char* group = nullptr) {
    auto form = std::make_unique<TfrmMappingSetup>(*env_.data_module);
    form->FormShow();
    if (group != nullptr) form->wwDbLUCboGroupCode->setEditText(group);
    return form;
  }
  // Rows are in column order, with rowid deciding between equal numbers, and joined by "|".
  std::string Stored(const char* group) {
    return Column(
        env_.connection(),
        "SELECT TABLE_NAME || ',' || COLUMN_NAME || ',' || EXCEL_COLUMN_NAME || ',' || COLUMN_ORDER AS V "
        "FROM COLUMN_TO_XLS_MAP_SETUP WHERE GROUP_CODE='" +
            std::string(group) + "' ORDER BY COLUMN_ORDER, rowid");
  }

  // Must come before env_, which is built from it.
  std::unique_ptr<db::Fixture> db_;
  qrjntest::DialogEnv env_;
};

TEST_F(MappingSetupTest, AGroupShowsItsRowsAndItsTable) {
  auto form = Shown("EMP");
  EXPECT_EQ(form->windowTitle(), "Map Column for Excel Reporting");
  EXPECT_EQ(form->wwDbLUCboGroupCode->count(), 2);  // BANK, EMP
  EXPECT_EQ(GridColumn(*form->wwDBGrid1, kField), "EMP_NO|EMP_NAME");
  EXPECT_EQ(form->wwDBEditTableName->text(), "EMPLOYEE");
  auto& m = form->wwDBGrid1->Model();
  EXPECT_EQ(m.headerData(kField, Qt::Horizontal).toString(), "FIELD");
  EXPECT_EQ(m.headerData(kAlias, Qt::Horizontal).toString(), "ALIAS");
  // Changing the group text replaces both the rows and the table name; no separate refresh is
  // needed.
  form->wwDbLUCboGroupCode->setEditText("BANK");
  EXPECT_EQ(GridColumn(*form->wwDBGrid1, kField), "BANKID");
  EXPECT_EQ(form->wwDBEditTableName->text(), "GL_BANKSOURCE");
}

// A new group: typed, empty, created by its first row and then listed; a blank alias takes the column
// name, and each new column goes after the group's others.
TEST_F(MappingSetupTest, ANewGroupIsCreatedByItsFirstRowAndListed) {
  // PAYSLIP is in no seeded row, so it exists at first only as the text typed into the box.
  auto form = Shown("PAYSLIP");
  EXPECT_EQ(GridColumn(*form->wwDBGrid1, kField), "");
  // The table name has to be there before the first row is posted, otherwise the save check
  // refuses the row.
  form->wwDBEditTableName->setText("EMPLOYEE");
  auto& m = form->wwDBGrid1->Model();
  for (const char* field : {"EMP_NO", "EMP_NAME"}) {
    ASSERT_TRUE(m.Insert());
    // The row number is asked from the model, since the second column goes to a different row than
    // the first.
    ASSERT_TRUE(Type(*form->wwDBGrid1, m.CurrentRow(), kField, field));
    ASSERT_TRUE(m.PostPending());
  }
  // The test types the field only: the alias is copied from it, and the order counts 1, 2 within
  // the group.
  EXPECT_EQ(Stored("PAYSLIP"), "EMPLOYEE,EMP_NO,EMP_NO,1|EMPLOYEE,EMP_NAME,EMP_NAME,2");
  // Saving refreshes the group list, and the refresh keeps the new group selected.
  EXPECT_GE(form->wwDbLUCboGroupCode->findText("PAYSLIP"), 0);
  EXPECT_EQ(form->wwDbLUCboGroupCode->currentText(), "PAYSLIP");
}

TEST_F(MappingSetupTest, ARowNeedsAGroupAndATable) {
  struct Case {
    const char* name;
    const char* group;
    const char* table;
    // The messages expected, in the order in which they are shown.
    Strings messages;
  };
  // A blank counts as missing, like an empty text. The two checks do not stop at the first
  // failure: with neither value given both messages appear, the group's first.
  const Case cases[] = {
      {"no group", " ", "EMPLOYEE", {"Please key in Group Code!!!"}},
      {"no table", "NEW", "", {"Please key in Table Name!!!"}},
      {"neither", "", " ", {"Please key in Group Code!!!", "Please key in Table Name!!!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.messages.Clear();
    auto form = Shown(c.group);
    form->wwDBEditTableName->setText(c.table);
    auto& m = form->wwDBGrid1->Model();
    ASSERT_TRUE(m.Insert());
    ASSERT_TRUE(Type(*form->wwDBGrid1, m.CurrentRow(), kField, "EMP_NO"));
    EXPECT_FALSE(m.PostPending());
    // A refused row is dropped and does not stay open for correction.
    EXPECT_FALSE(m.Editing());
    EXPECT_EQ(env_.messages.Texts(), c.messages);
    // The three seeded rows are still the only ones.
    EXPECT_EQ(Column(env_.connection(), "SELECT COUNT(*) AS V FROM COLUMN_TO_XLS_MAP_SETUP"), "3");
  }
}

TEST_F(MappingSetupTest, TheFieldDropDownListsTheTablesColumnsOrSaysWhatIsWrong) {
  auto form = Shown("EMP");
  Strings names;
  for (const grid::PickItem& item : form->wwDBCboFieldsDropDown()) names.push_back(item.value);
  // A hard stop here, because the next line reads three elements from the start of the list.
  ASSERT_GE(names.size(), 3u);
  // The columns come in the table's own order, not sorted by name.
  EXPECT_EQ(Strings(names.begin(), names.begin() + 3), (Strings{"EMP_NO", "EMP_NAME", "SURNAME"}));
  EXPECT_TRUE(env_.messages.Records().empty());

  struct Case {
    const char* table;
    const char* message;  // part of the one error shown
  };
  // An empty name gets a message of its own; the others fail when the table is looked up. The
  // third entry shows that a name holding a quote and further SQL is taken as one table name.
  const Case cases[] = {{"", "Please key in the Table Name before proceed!"},
                        {"NOSUCH", "NOSUCH"},
                        {"EMPLOYEE\"; DROP TABLE GLCODE; --", "no such table"},
                        {"EMPLOYEE;", "no such table"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    env_.messages.Clear();
    form->wwDBEditTableName->setText(c.table);
    // On an error the list is empty, so columns of the table used before are not offered.
    EXPECT_TRUE(form->wwDBCboFieldsDropDown().empty());
    ASSERT_EQ(env_.messages.Records().size(), 1u);
    EXPECT_EQ(env_.messages.Records()[0].kind, ui::MessageKind::kError);
    EXPECT_NE(env_.messages.Records()[0].text.find(c.message), std::string::npos)
        << env_.messages.Records()[0].text;
  }
  // GLCODE still has its three rows after the name that contained a DROP statement.
  EXPECT_EQ(Column(env_.connection(), "SELECT COUNT(*) AS V FROM GLCODE"), "3");
}

TEST_F(MappingSetupTest, ChangingTheTableOfAGroupAsksOkDeletesTheGroupCancelPutsTheNameBack) {
  struct Case {
    const char* name;
    const char* typed;
    // Without a value no question is expected, and the test checks that none was asked.
    std::optional<ui::Answer> answer;
    const char* table_after;
    const char* emp_rows;
  };
  // The cases share the database, so OK comes last: it deletes the EMP rows the others need. In
  // the first case the blanks are ignored when the names are compared, yet the text stays as
  // typed.
  const Case cases[] = {
      {"unchanged", " EMPLOYEE ", std::nullopt, " EMPLOYEE ",
       "EMPLOYEE,EMP_NO,Staff no,1|EMPLOYEE,EMP_NAME,Name,2"},
      {"Cancel", "PAYHIST", ui::Answer::kCancel, "EMPLOYEE",
       "EMPLOYEE,EMP_NO,Staff no,1|EMPLOYEE,EMP_NAME,Name,2"},
      {"OK", "PAYHIST", ui::Answer::kOk, "PAYHIST", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.messages.Clear();
    auto form = Shown("EMP");
    form->wwDBEditTableName->setText(c.typed);
    if (c.answer) env_.messages.QueueAnswer(*c.answer);
    // Called directly in place of moving the focus out of the field; setting the text alone does
    // not ask the question.
    form->wwDBEditTableNameExit();
    EXPECT_EQ(form->wwDBEditTableName->text().toStdString(), c.table_after);
    EXPECT_EQ(Stored("EMP"), c.emp_rows);
    // Only the shown group loses its rows.
    EXPECT_EQ(Stored("BANK"), "GL_BANKSOURCE,BANKID,Bank,1");
    if (c.answer) {
      // The question names the table the rows were made for, not the newly typed one.
      EXPECT_EQ(env_.messages.Texts(), Strings{"All existing map records to EMPLOYEE in this group will be "
                                               "deleted!!!. Proceed with changes?"});
    } else {
      EXPECT_TRUE(env_.messages.Records().empty());
    }
  }
}

TEST_F(MappingSetupTest, ClosingPostsThePendingRowAndTheDialogsButtonOpensTheWindow) {
  {
    // The inner block ends the life of this window before the dialog opens another one.
    auto form = Shown("EMP");
    // Row 1 is EMP_NAME; typing into a stored row leaves the change pending until it is posted.
    ASSERT_TRUE(Type(*form->wwDBGrid1, 1, kAlias, "Employee name"));
    form->show();
    env_.messages.QueueAnswer(ui::Answer::kYes);
    form->reject();
    EXPECT_FALSE(form->isVisible());
  }
  EXPECT_EQ(Stored("EMP"), "EMPLOYEE,EMP_NO,Staff no,1|EMPLOYEE,EMP_NAME,Employee name,2");
  auto d = env_.MakeDialog();
  d->CompanyCode = "VASKO";
  d->ShowModal();
  d->btnEXCELMAP->click();
  EXPECT_EQ(env_.windows.Shown().back(), "frmMappingSetup");
  // The one message is the save question from the first window; opening the second from the dialog
  // added none.
  EXPECT_EQ(env_.messages.Texts(), std::vector<std::string>{grid::kSaveOnCloseQuestion});
}

TEST_F(MappingSetupTest, OffscreenGrab) {
  auto form = Shown("EMP");
  setuptest::CheckGrab(*form);
}

}  // namespace
