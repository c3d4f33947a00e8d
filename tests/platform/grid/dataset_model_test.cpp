// The grid model's editing protocol over a parameter table: post, cancel, delete, veto, read-only,
// pick lists, look-ups, close handling, ranges, live queries and block-wise reading.
#include <algorithm>

#include <gtest/gtest.h>

#include "grid_fixture.h"

namespace {

using namespace gridtest;  // the fixture, its column numbers and Strings

using GridModel = GridFixture;

// A DatasetModel is attached to a dataset and driven the way a view would drive it: Put types into
// a cell, and MoveTo, PostPending, PostPendingOnClose or CancelPending ends the edit. Results are
// checked in the model's cells, at the dataset's cursor and in the rows read back by Stored, which
// differ while an edit is open. Leaving a row posts it, so a refused post also refuses the move.
// Answers to questions must be queued in messages_ before the call that asks.
bool Put(grid::DatasetModel& model, int row, int column, const char* text) {
  return model.setData(model.index(row, column), QString(text), Qt::EditRole);
}

TEST_F(GridModel, RangeRestrictsTheRowsShownInIndexOrder) {
  grid::DatasetModel model;
  Attach(model);
  // The table holds five rows of three companies; the range leaves the three of ACME.
  EXPECT_EQ(Shown(model), (Strings{"FILE", "ID", "ISOCUR"}));
  EXPECT_EQ(model.CurrentRow(), 0);
}

TEST_F(GridModel, CursorStartsOnTheRowTheDatasetStandsOn) {
  // The dataset is placed before the model is attached, so the model has to take over that
  // position instead of starting at row 0.
  ASSERT_TRUE(table_->FindKey({"ACME", "ISOCUR"}));
  grid::DatasetModel model;
  Attach(model);
  EXPECT_EQ(model.CurrentRow(), 2);
  EXPECT_EQ(table_->FieldByName("KEY").AsString(), "ISOCUR");
}

TEST_F(GridModel, MovingTheCurrentRowMovesTheDatasetCursor) {
  grid::DatasetModel model;
  Attach(model);
  // The order goes back as well as forward and skips a row, so stepping to the next record would
  // not pass.
  for (int row : {2, 0, 1}) {
    ASSERT_TRUE(model.MoveTo(row));
    EXPECT_EQ(table_->FieldByName("KEY").AsString(), model.CellText(row, kKey));
  }
}

TEST_F(GridModel, TypedChangeIsPostedWhenTheCursorLeavesTheRow) {
  grid::DatasetModel model;
  Attach(model);
  // Typing is what opens the edit; there is no separate call to start one.
  ASSERT_TRUE(Put(model, 2, kParameter, "USD"));
  EXPECT_TRUE(model.Modified());
  EXPECT_EQ(model.CellText(2, kParameter), "USD");  // the edit buffer is shown
  EXPECT_EQ(Stored()[2], "ISOCUR=SGD");             // nothing written yet
  // The move posts the open row first and then goes to row 0, so one call both writes and moves.
  ASSERT_TRUE(model.MoveTo(0));
  EXPECT_FALSE(model.Editing());
  EXPECT_EQ(Stored()[2], "ISOCUR=USD");
  EXPECT_EQ(model.CurrentRow(), 0);
  EXPECT_EQ(table_->FieldByName("KEY").AsString(), "FILE");
}

TEST_F(GridModel, EditOfAnIndexFieldShowsTheRowAtItsNewPlaceStillCurrent) {
  grid::DatasetModel model;
  Attach(model);
  ASSERT_TRUE(Put(model, 0, kKey, "ZFILE"));
  // ZFILE sorts last, so the posted row goes from row 0 to row 2 and the cursor goes with it.
  ASSERT_TRUE(model.PostPending());
  EXPECT_EQ(Shown(model), (Strings{"ID", "ISOCUR", "ZFILE"}));
  EXPECT_EQ(model.CurrentRow(), 2);
  EXPECT_EQ(table_->FieldByName("KEY").AsString(), "ZFILE");
}

TEST_F(GridModel, MoveAfterARowMovedLandsOnTheRowAskedFor) {
  grid::DatasetModel model;
  Attach(model);
  ASSERT_TRUE(Put(model, 0, kKey, "ZFILE"));
  // The number is meant in the order on screen before the post. Posting turns FILE, ID, ISOCUR
  // into ID, ISOCUR, ZFILE, so the model must hold on to the record asked for; going to row 2
  // afterwards would land on ZFILE.
  ASSERT_TRUE(model.MoveTo(2));  // ISOCUR, shown at row 1 once ZFILE is posted
  EXPECT_EQ(table_->FieldByName("KEY").AsString(), "ISOCUR");
  EXPECT_EQ(model.CurrentRow(), 1);
}

TEST_F(GridModel, InsertStampsTheCompanyAndPostsTheRowInIndexOrder) {
  grid::DatasetModel model;
  Attach(model);
  ASSERT_TRUE(model.Insert());
  EXPECT_EQ(model.rowCount(), 4);
  // While it is being typed the new row stands at the end, after rows 0 to 2; it takes its place
  // in index order once posted.
  EXPECT_EQ(model.CurrentRow(), 3);
  EXPECT_TRUE(model.IsNewRow(3));
  ASSERT_TRUE(Put(model, 3, kKey, "AUTO"));
  ASSERT_TRUE(Put(model, 3, kParameter, "12"));
  ASSERT_TRUE(model.MoveTo(0));
  EXPECT_EQ(Shown(model), (Strings{"AUTO", "FILE", "ID", "ISOCUR"}));
  // CODE was not typed, yet the row is stored under ACME: the range supplies the company.
  EXPECT_EQ(Stored(), (Strings{"AUTO=12", "FILE=/t/jn.rtm", "ID=UROK", "ISOCUR=SGD"}));
  EXPECT_EQ(Stored("OTHER"), (Strings{"ID=KL"}));
}

TEST_F(GridModel, NewRowWithNothingTypedIsDroppedWhenLeft) {
  grid::DatasetModel model;
  Attach(model);
  ASSERT_TRUE(model.Insert());
  // Leaving an untouched new row drops it and the move still succeeds, so an Insert pressed by
  // mistake leaves no blank record.
  ASSERT_TRUE(model.MoveTo(1));
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(Stored().size(), 3u);
  EXPECT_EQ(table_->FieldByName("KEY").AsString(), "ID");
}

TEST_F(GridModel, CancelDropsAnEditAndANewRow) {
  grid::DatasetModel model;
  Attach(model);
  // Typing into row 1 also makes it the current row, which is why the insert further down starts
  // from there.
  ASSERT_TRUE(Put(model, 1, kParameter, "CHANGED"));
  model.CancelPending();
  EXPECT_EQ(model.CellText(1, kParameter), "UROK");
  EXPECT_FALSE(model.Editing());

  ASSERT_TRUE(model.Insert());
  ASSERT_TRUE(Put(model, 3, kKey, "NEW"));
  // Two things are undone here: the extra row disappears and the dataset's cursor returns to where
  // it stood.
  model.CancelPending();
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.CurrentRow(), 1);  // back on the row the insert started from
  EXPECT_EQ(table_->FieldByName("KEY").AsString(), "ID");
  EXPECT_EQ(Stored(), (Strings{"FILE=/t/jn.rtm", "ID=UROK", "ISOCUR=SGD"}));
}

TEST_F(GridModel, DeleteAsksAndDeletesOnlyOnYes) {
  // Both cases work on the same table, so No has to come first: after Yes the ID row is gone and
  // the full list could not be expected.
  struct Case {
    ui::Answer answer;
    Strings stored;
  } cases[] = {
      {ui::Answer::kNo, {"FILE=/t/jn.rtm", "ID=UROK", "ISOCUR=SGD"}},
      {ui::Answer::kYes, {"FILE=/t/jn.rtm", "ISOCUR=SGD"}},
  };
  for (const Case& c : cases) {
    grid::DatasetModel model;
    Attach(model);
    model.SetDeleteQuestion("Confirm", "Are you Sure to delete this record ?");
    ASSERT_TRUE(model.MoveTo(1));
    // The messages are cleared so that the check below sees the question of this pass alone.
    messages_.Clear();
    messages_.QueueAnswer(c.answer);
    EXPECT_EQ(model.DeleteCurrent(), c.answer == ui::Answer::kYes);
    EXPECT_EQ(messages_.Texts(), Strings{"Are you Sure to delete this record ?"});
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(Shown(model).size(), c.stored.size());
  }
}

TEST_F(GridModel, DeleteOfTheLastRowLeavesTheCursorOnTheNewLastRow) {
  grid::DatasetModel model;
  Attach(model);
  ASSERT_TRUE(model.MoveTo(2));
  messages_.QueueAnswer(ui::Answer::kYes);
  ASSERT_TRUE(model.DeleteCurrent());
  // Row 2 no longer exists after the delete, so the cursor steps back to row 1 and the dataset
  // follows it.
  EXPECT_EQ(model.CurrentRow(), 1);
  EXPECT_EQ(table_->FieldByName("KEY").AsString(), "ID");
}

TEST_F(GridModel, DeleteOnANewRowDropsItWithoutWriting) {
  grid::DatasetModel model;
  Attach(model);
  ASSERT_TRUE(model.Insert());
  ASSERT_TRUE(Put(model, 3, kKey, "NEW"));
  messages_.QueueAnswer(ui::Answer::kYes);
  // Dropping an unsaved row counts as a successful delete even though the stored rows stay at
  // three.
  EXPECT_TRUE(model.DeleteCurrent());
  EXPECT_EQ(Stored().size(), 3u);
  EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(GridModel, DeleteOfTheOnlyRowEmptiesTheGrid) {
  // ZED has a single row, so deleting it takes the grid down to nothing.
  table_->SetRange({"ZED"}, {"ZED"});
  grid::DatasetModel model;
  Attach(model);
  ASSERT_EQ(model.rowCount(), 1);
  messages_.QueueAnswer(ui::Answer::kYes);
  EXPECT_TRUE(model.DeleteCurrent());
  EXPECT_EQ(model.rowCount(), 0);
  // With no rows left, the current row is -1, and callers must be ready for it before using it as
  // an index.
  EXPECT_EQ(model.CurrentRow(), -1);
  EXPECT_TRUE(Stored("ZED").empty());
  EXPECT_FALSE(model.DeleteCurrent());  // nothing to delete: no question either
}

TEST_F(GridModel, VetoShowsItsMessageAndKeepsTheRowUnsaved) {
  grid::DatasetModel model;
  Attach(model);
  // Returning nullopt lets the post go on, and a Veto stops it. The dataset handed in already
  // shows the typed values, so the rule judges what is about to be written.
  model.SetBeforePost([](db::Dataset& d) -> std::optional<grid::DatasetModel::Veto> {
    if (d.FieldByName("PARAMETER").AsString().empty())
      return grid::DatasetModel::Veto{"Please key in Parameter!!!"};
    return std::nullopt;
  });
  ASSERT_TRUE(Put(model, 0, kParameter, ""));
  // The veto makes the move fail as well: the cursor stays on row 0 with the edit open, so the
  // typing can be corrected.
  EXPECT_FALSE(model.MoveTo(2));
  EXPECT_TRUE(model.Editing());
  EXPECT_EQ(model.CurrentRow(), 0);
  ASSERT_EQ(messages_.Records().size(), 1u);
  EXPECT_EQ(messages_.Records()[0],
            (ui::MessageRecord{ui::MessageKind::kError, "GL Parameter Setup", "Please key in Parameter!!!"}));
  EXPECT_EQ(Stored()[0], "FILE=/t/jn.rtm");

  ASSERT_TRUE(Put(model, 0, kParameter, "/t/other.rtm"));  // mended: the move goes through
  EXPECT_TRUE(model.MoveTo(2));
  EXPECT_EQ(Stored()[0], "FILE=/t/other.rtm");
}

TEST_F(GridModel, VetoThatDropsTheRowCancelsIt) {
  grid::DatasetModel model;
  Attach(model);
  model.SetBeforePost([](db::Dataset&) -> std::optional<grid::DatasetModel::Veto> {
    // The second member, true, tells the model to throw the row away after showing the message.
    return grid::DatasetModel::Veto{"Please key select employee!!!", true};
  });
  ASSERT_TRUE(model.Insert());
  ASSERT_TRUE(Put(model, 3, kKey, "NEW"));
  // The result is false although nothing is left in edit, so false from PostPending means not
  // stored and does not promise that a row is still open.
  EXPECT_FALSE(model.PostPending());
  EXPECT_FALSE(model.Editing());
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(messages_.Texts(), Strings{"Please key select employee!!!"});
  EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(GridModel, FailedWriteIsShownAndTheRowStaysInEdit) {
  grid::DatasetModel model;
  Attach(model);
  ASSERT_TRUE(model.Insert());
  // No unique key was set on the model, so the duplicate is found by the database when the row is
  // written, and its own error text is what the user sees.
  ASSERT_TRUE(Put(model, 3, kKey, "ID"));  // the unique index already has ACME/ID
  EXPECT_FALSE(model.PostPending());
  // The row stays open after the failed write, so a corrected key can be posted without typing the
  // rest again.
  EXPECT_TRUE(model.Editing());
  ASSERT_EQ(messages_.Records().size(), 1u);
  EXPECT_EQ(messages_.Records()[0].kind, ui::MessageKind::kError);
  EXPECT_NE(messages_.Records()[0].text.find("UNIQUE"), std::string::npos) << messages_.Records()[0].text;
  EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(GridModel, ValueTheFieldCannotTakeIsRefusedWithItsMessage) {
  grid::DatasetModel model;
  std::vector<grid::Column> columns = Columns();
  // The added column follows the five from Columns(), hence the index 5 used below.
  columns.push_back(grid::Column("AMOUNT", "Amount", 10).Format("0.00"));
  model.SetColumns(columns);
  model.SetDataset(table_.get());
  // The text is refused as it is typed and not at the post, so it does not reach the row.
  EXPECT_FALSE(Put(model, 0, 5, "12x"));
  EXPECT_EQ(messages_.Records().size(), 1u);
  ASSERT_TRUE(Put(model, 0, 5, "12.5"));
  EXPECT_EQ(model.CellText(0, 5), "12.50");
  // The role may carry vertical alignment too, so the mask picks out the part that matters.
  EXPECT_EQ(model.data(model.index(0, 5), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::AlignRight);
}

TEST_F(GridModel, ReadOnlyColumnCannotBeEdited) {
  grid::DatasetModel model;
  std::vector<grid::Column> columns = Columns();
  columns[kDesc].read_only = true;
  model.SetColumns(columns);
  model.SetDataset(table_.get());
  EXPECT_FALSE(model.flags(model.index(0, kDesc)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.flags(model.index(0, kParameter)) & Qt::ItemIsEditable);
  // Typing is refused by setData itself, so the rule holds even for a caller that does not look at
  // the flags.
  EXPECT_FALSE(Put(model, 0, kDesc, "changed"));
  EXPECT_FALSE(model.Editing());
}

TEST_F(GridModel, ReadOnlyGridAndReadOnlyQueryEditNothing) {
  grid::DatasetModel model;
  Attach(model);
  model.SetReadOnly(true);
  EXPECT_FALSE(model.flags(model.index(0, kKey)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.Insert());
  EXPECT_FALSE(model.DeleteCurrent());  // no question asked

  db::Query result(fx_->connection());
  // This query is not made live, so the model treats its rows as read-only without SetReadOnly
  // being called. It has no company condition either, which is why all five rows appear.
  result.SetSql("SELECT * FROM GLPARA ORDER BY \"CODE\", \"KEY\"");
  result.Open();
  grid::DatasetModel over_result;
  over_result.SetColumns(Columns());
  over_result.SetDataset(&result);
  EXPECT_EQ(over_result.rowCount(), 5);
  EXPECT_FALSE(over_result.flags(over_result.index(0, kKey)) & Qt::ItemIsEditable);
  EXPECT_FALSE(over_result.Insert());
}

TEST_F(GridModel, ParameterOfTheIdRowIsReadOnlyAsTheCursorMoves) {
  grid::DatasetModel model;
  // The lock is worked out again from the row that is now current; RightTrim keeps padding blanks
  // in the key from defeating the comparison.
  model.SetOnRowChanged([&model](db::Dataset& d) {
    model.SetColumnReadOnly("PARAMETER", db::RightTrim(d.FieldByName("KEY").AsString()) == "ID");
  });
  Attach(model);
  // Row 1 is visited twice, so the lock has to come back after being lifted and not just be set
  // once.
  struct Step {
    int row;
    bool read_only;
  } steps[] = {{0, false}, {1, true}, {2, false}, {1, true}};
  for (const Step& s : steps) {
    ASSERT_TRUE(model.MoveTo(s.row));
    EXPECT_EQ(model.ColumnReadOnly("PARAMETER"), s.read_only) << "row " << s.row;
    EXPECT_EQ(Put(model, s.row, kParameter, "typed"), !s.read_only);
    // The typing is dropped here; otherwise the next MoveTo would post "typed" into rows 0 and 2.
    model.CancelPending();
  }
  EXPECT_EQ(Stored()[1], "ID=UROK");

  // A new row typed as "ID" locks its value at once.
  ASSERT_TRUE(model.Insert());
  EXPECT_FALSE(model.ColumnReadOnly("PARAMETER"));
  // The callback also answers to a change of the key within the row, so the lock appears before
  // the row is posted or left.
  ASSERT_TRUE(Put(model, 3, kKey, "ID"));
  EXPECT_TRUE(model.ColumnReadOnly("PARAMETER"));
}

TEST_F(GridModel, PickListShowsTheDisplayAndStoresTheValue) {
  grid::DatasetModel model;
  Attach(model);
  EXPECT_EQ(Shown(model, kType), (Strings{"SPECIAL RUN", "BONUS RUN", "END MONTH RUN"}));
  // The edit role gives the stored value and the display role the text, so an editor must work
  // with "S" and not "SPECIAL RUN".
  EXPECT_EQ(model.data(model.index(0, kType), Qt::EditRole).toString(), "S");
  ASSERT_TRUE(Put(model, 0, kType, "1"));
  ASSERT_TRUE(model.PostPending());
  EXPECT_EQ(model.CellText(0, kType), "1");
  EXPECT_EQ(table_->FieldByName("TYPE").AsString(), "1");
}

TEST_F(GridModel, LookupShowsTheDescriptionAndListsTheSourceRows) {
  grid::DatasetModel model;
  Attach(model);
  // Row 0 has no code and so shows nothing; the other two show the description found for their
  // code.
  EXPECT_EQ(Shown(model, kGl), (Strings{"", "Salaries", "CPF payable"}));
  EXPECT_EQ(model.data(model.index(1, kGl), Qt::EditRole).toString(), "6000");
  EXPECT_EQ(model.LookupRows(kGl),
            (std::vector<Strings>{{"6000", "Salaries"}, {"7000", "CPF payable"}, {"8000", "Bank"}}));
  ASSERT_TRUE(Put(model, 0, kGl, "8000"));
  // The description follows the typed code at once, before the row is posted.
  EXPECT_EQ(model.CellText(0, kGl), "Bank");
  ASSERT_TRUE(Put(model, 0, kGl, "9999"));  // typed by hand: kept, no description
  ASSERT_TRUE(model.PostPending());
  EXPECT_EQ(model.CellText(0, kGl), "");
  EXPECT_EQ(table_->FieldByName("GL").AsString(), "9999");
}

TEST_F(GridModel, LookupListCanShowChosenColumnsUnderTheirTitles) {
  grid::DatasetModel model;
  std::vector<grid::Column> columns = Columns();
  // Without a display field the cell shows the code itself; the description then appears in the
  // drop-down list alone.
  columns[kGl].lookup->display_field.clear();
  columns[kGl].lookup->list = {{"GLCODE", "Code", 30}, {"DESC", "Description", 30}};
  model.SetColumns(columns);
  model.SetDataset(table_.get());
  EXPECT_EQ(Shown(model, kGl), (Strings{"", "6000", "7000"}));
  ASSERT_EQ(model.LookupColumns(kGl).size(), 2u);
  EXPECT_EQ(model.LookupColumns(kGl)[1].title, "Description");
  EXPECT_EQ(model.LookupRows(kGl)[2], (Strings{"8000", "Bank"}));
}

TEST_F(GridModel, CloseAsksAboutATypedRowAndDoesWhatTheAnswerSays) {
  // The three answers are tried on an edit and on a new row. Yes stores and closes, No discards
  // and closes, and Cancel keeps the window and the typing.
  struct Case {
    bool new_row;
    ui::Answer answer;
    bool closes;
    Strings stored;
  } cases[] = {
      {false, ui::Answer::kYes, true, {"FILE=/t/jn.rtm", "ID=UROK", "ISOCUR=USD"}},
      {false, ui::Answer::kNo, true, {"FILE=/t/jn.rtm", "ID=UROK", "ISOCUR=SGD"}},
      {false, ui::Answer::kCancel, false, {"FILE=/t/jn.rtm", "ID=UROK", "ISOCUR=SGD"}},
      {true, ui::Answer::kYes, true, {"FILE=/t/jn.rtm", "ID=UROK", "ISOCUR=SGD", "NEW=USD"}},
      {true, ui::Answer::kNo, true, {"FILE=/t/jn.rtm", "ID=UROK", "ISOCUR=SGD"}},
      {true, ui::Answer::kCancel, false, {"FILE=/t/jn.rtm", "ID=UROK", "ISOCUR=SGD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.new_row ? "new row, answer " : "edit, answer ") +
                 std::to_string(static_cast<int>(c.answer)));
    // An earlier case may have stored USD or the NEW row, so the table is put back by direct SQL
    // first.
    db::Query reset(fx_->connection());
    reset.SetSql("UPDATE GLPARA SET PARAMETER = 'SGD' WHERE \"KEY\" = 'ISOCUR'");
    reset.ExecSQL();
    reset.SetSql("DELETE FROM GLPARA WHERE \"KEY\" = 'NEW'");
    reset.ExecSQL();
    // The SQL went past the open table, so it is reopened to read the restored rows, and its range
    // is set again.
    table_->Close();
    table_->Open();
    table_->SetRange({"ACME"}, {"ACME"});
    grid::DatasetModel model;
    Attach(model);
    if (c.new_row) {
      ASSERT_TRUE(model.Insert());
      ASSERT_TRUE(Put(model, model.CurrentRow(), kKey, "NEW"));
      ASSERT_TRUE(Put(model, model.CurrentRow(), kParameter, "USD"));
    } else {
      ASSERT_TRUE(Put(model, 2, kParameter, "USD"));
    }
    messages_.QueueAnswer(c.answer);
    EXPECT_EQ(model.PostPendingOnClose(), c.closes);
    EXPECT_EQ(messages_.Texts().back(), grid::kSaveOnCloseQuestion);
    EXPECT_EQ(model.Editing(), !c.closes);  // Cancel keeps the typing to go on with
    EXPECT_EQ(Stored(), c.stored);
    // After a Cancel answer the row is still in edit; it is dropped here because the next case
    // uses the same table.
    model.CancelPending();
  }
}

TEST_F(GridModel, CloseWithNothingTypedAsksNothing) {
  grid::DatasetModel model;
  Attach(model);
  ASSERT_TRUE(model.Insert());
  // The first call disposes of the untouched new row and the second finds nothing pending. Both
  // report that closing may go on.
  EXPECT_TRUE(model.PostPendingOnClose());
  EXPECT_TRUE(model.PostPendingOnClose());
  EXPECT_TRUE(messages_.Records().empty());
  EXPECT_EQ(Stored().size(), 3u);
}

// Whatever a field rule refuses leaves the row as it was, so neither a later post nor a close can
// store it: on a new row, on a row being edited, and where the rule set another field first.
TEST_F(GridModel, RefusedValueNeverStaysInTheRow) {
  // The case that stores a row comes last, because the table is shared and a fourth row would
  // upset the counts of the cases after it.
  struct Case {
    const char* name;
    bool new_row;
    bool typed_before;  // the row already holds a typed change
  } cases[] = {{"edit", false, false}, {"edit with typing", false, true}, {"new row", true, false},
               {"new row with typing", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid::DatasetModel model;
    Attach(model);
    model.SetOnFieldChanged([](db::Dataset& ds, const std::string& field) {
      if (field != "KEY") return;
      // DESC is changed before the rule throws, so restoring KEY alone would leave "looked up"
      // behind in a refused row.
      ds.SetField("DESC", db::Value("looked up"));
      if (db::RightTrim(ds.FieldByName("KEY").AsString()) == "YYY") throw db::Error("Invalid key !YYY");
    });
    int row = 2;
    if (c.new_row) {
      ASSERT_TRUE(model.Insert());
      row = model.CurrentRow();
    }
    if (c.typed_before) {
      ASSERT_TRUE(Put(model, row, kParameter, "typed"));
    }
    const std::string key_before = model.CellText(row, kKey);
    const std::string desc_before = model.CellText(row, kDesc);
    EXPECT_FALSE(Put(model, row, kKey, "YYY"));
    EXPECT_EQ(messages_.Texts().back(), "Invalid key !YYY");
    EXPECT_EQ(model.CellText(row, kKey), key_before);
    EXPECT_EQ(model.CellText(row, kDesc), desc_before);
    // A refused value must not mark the row as changed: Modified returns to what it was, true just
    // where PARAMETER had been typed earlier.
    EXPECT_EQ(model.Modified(), c.typed_before);
    // An answer is queued just for the cases with typing, as closing an unchanged row asks
    // nothing.
    if (c.typed_before) messages_.QueueAnswer(ui::Answer::kYes);
    EXPECT_TRUE(model.PostPendingOnClose());
    const Strings stored = Stored();
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [](const std::string& r) { return r.starts_with("YYY"); }),
              0);
    // The new row with typing is posted with its key still empty, giving 3 + 1 = 4; the other
    // cases leave three rows.
    EXPECT_EQ(stored.size(), c.new_row && c.typed_before ? 4u : 3u);
  }
}

TEST_F(GridModel, DuplicateKeyIsRefusedNamingItAndNoRowIsLost) {
  grid::DatasetModel model;
  Attach(model);
  model.SetUniqueKey({"KEY"});
  // With blocks of one row, ID and ISOCUR are not loaded yet, so the check must search the table
  // and not just the rows the model holds.
  model.SetFetchBlock(1);  // the rows holding the other key are not read yet when the edit starts
  // Typing a key over another row's key is a rename that would leave two rows of one key.
  ASSERT_TRUE(Put(model, 0, kKey, "ISOCUR"));
  EXPECT_FALSE(model.PostPending());
  EXPECT_EQ(messages_.Texts().back(), "Key ISOCUR is already set up; a key is kept once. Change that row instead.");
  EXPECT_TRUE(model.Editing());
  model.CancelPending();
  ASSERT_TRUE(model.Insert());
  ASSERT_TRUE(Put(model, model.CurrentRow(), kKey, "ID"));
  EXPECT_FALSE(model.PostPending());
  EXPECT_EQ(messages_.Texts().back(), "Key ID is already set up; a key is kept once. Change that row instead.");
  EXPECT_EQ(Stored(), (Strings{"FILE=/t/jn.rtm", "ID=UROK", "ISOCUR=SGD"}));
  // The row's own key, and a key of another company, are no duplicates.
  ASSERT_TRUE(Put(model, model.CurrentRow(), kKey, "FILE2"));
  // The refused row is still open, so changing its key from ID to FILE2 is enough to post it. It
  // sorts after FILE and moves ID to row 2.
  EXPECT_TRUE(model.PostPending());
  // ID also exists under OTHER, and this row finds its own key in the table; neither may count as
  // a duplicate.
  ASSERT_TRUE(Put(model, 2, kParameter, "KL"));
  EXPECT_TRUE(model.PostPending());
  EXPECT_EQ(Stored(), (Strings{"FILE=/t/jn.rtm", "FILE2=", "ID=KL", "ISOCUR=SGD"}));
}

TEST_F(GridModel, CloseReportsAFailedPost) {
  grid::DatasetModel model;
  Attach(model);
  model.SetBeforePost([](db::Dataset&) { return grid::DatasetModel::Veto{"No."}; });
  ASSERT_TRUE(Put(model, 0, kParameter, "x"));
  messages_.QueueAnswer(ui::Answer::kYes);
  // The user agreed to save but the rule refused, so the result is false, as after Cancel, and the
  // window must stay open with the typing.
  EXPECT_FALSE(model.PostPendingOnClose());
  EXPECT_TRUE(model.Editing());
  EXPECT_EQ(messages_.Texts().back(), "No.");
}

TEST_F(GridModel, LiveQueryStampsItsConditionOnNewRows) {
  db::Query live(fx_->connection());
  live.SetSql("SELECT * FROM GLPARA WHERE \"CODE\" = :CODE ORDER BY \"KEY\"");
  live.SetParam("CODE", "OTHER");
  // This makes the result editable; without it the model would refuse the insert, as it does for
  // the plain query above.
  live.SetLive(true);
  live.Open();
  grid::DatasetModel model;
  model.SetColumns(Columns());
  model.SetDataset(&live);
  EXPECT_EQ(Shown(model), Strings{"ID"});
  // The new row takes CODE from the parameter bound to the condition, OTHER, so it still belongs
  // to the query's result once stored.
  ASSERT_TRUE(model.Insert());
  ASSERT_TRUE(Put(model, 1, kKey, "FORMAT"));
  ASSERT_TRUE(Put(model, 1, kParameter, "CSV"));
  // Posting puts FORMAT ahead of ID, so the new row moves from row 1 to row 0.
  ASSERT_TRUE(model.MoveTo(0));
  EXPECT_EQ(Shown(model), (Strings{"FORMAT", "ID"}));
  EXPECT_EQ(Stored("OTHER"), (Strings{"FORMAT=CSV", "ID=KL"}));
}

TEST_F(GridModel, RefreshFollowsACursorMovedByTheWindow) {
  grid::DatasetModel model;
  Attach(model);
  ASSERT_TRUE(table_->FindKey({"ACME", "ISOCUR"}));
  // The dataset was moved without the model knowing, so CurrentRow catches up with it at the
  // refresh.
  model.Refresh();
  EXPECT_EQ(model.CurrentRow(), 2);
  fx_->connection().ExecScript("INSERT INTO GLPARA (\"CODE\",\"KEY\") VALUES ('ACME','BATCH')");
  model.Refresh();
  EXPECT_EQ(Shown(model), (Strings{"BATCH", "FILE", "ID", "ISOCUR"}));
  // BATCH sorts first and pushes ISOCUR from row 2 to row 3; the cursor follows the record and not
  // the row number.
  EXPECT_EQ(model.CurrentRow(), 3);
}

// A large table is read block by block as the view asks, and the cursor stays on the current row.
TEST(GridModelLarge, RowsAreReadInBlocksWithTheCursorKeptInPlace) {
  auto fx =
      db::Fixture::FromSql(gridtest::kSchema,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
                           "INSERT INTO GLPARA (\"CODE\",\"KEY\",PARAMETER) "
                           "SELECT 'ACME', printf('K%04d', i), i FROM n;");
  db::Table table(fx->connection(), "GLPARA");
  table.SetIndexName("CODE2");
  table.Open();
  grid::DatasetModel model;
  // The block size is set before the dataset, so it already applies to the first read: 100 of the
  // 250 rows.
  model.SetFetchBlock(100);
  model.SetColumns({grid::Column("KEY"), grid::Column("PARAMETER")});
  model.SetDataset(&table);
  EXPECT_EQ(model.rowCount(), 100);
  EXPECT_TRUE(model.canFetchMore(QModelIndex()));
  ASSERT_TRUE(model.MoveTo(42));
  // Reading on uses the same table whose cursor marks the current row, so it must be put back
  // afterwards. Row 42 counts from zero and is therefore K0043.
  model.fetchMore(QModelIndex());
  EXPECT_EQ(model.rowCount(), 200);
  EXPECT_EQ(table.FieldByName("KEY").AsString(), "K0043");
  // The last block is a short one: 250 - 200 leaves 50 rows, after which nothing more is offered.
  model.fetchMore(QModelIndex());
  EXPECT_EQ(model.rowCount(), 250);
  EXPECT_FALSE(model.canFetchMore(QModelIndex()));
  ASSERT_TRUE(model.MoveTo(249));
  EXPECT_EQ(table.FieldByName("KEY").AsString(), "K0250");
  EXPECT_EQ(model.CellText(249, 1), "250");
}

}  // namespace
