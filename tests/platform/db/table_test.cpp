// Table cursors: indexes, seeks, ranges, walking while editing and deleting, values of fields.
#include "platform/db/table.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/db_test_util.h"
#include "platform/db/query.h"

namespace {

using dbtest::Walk;
using sys::Currency;
using sys::Date;

// Every case runs on the keyset cursor and on the table held in memory: both must move alike.
class TableTest : public ::testing::TestWithParam<bool> {
 protected:
  // Fills a fresh database for each test and opens GLCOST on the cursor kind under test, chosen
  // before Open. In index order the seven rows are C/CC1/2000 (300), C/CC9/2000 (999), D/CC1/5000
  // for E1 (100), E2 (50.25) and E9 (999), D/CC1/6000 (10) and D/CC2/5000 for E3 (70). EMPCODE is
  // blank in both C rows and in the 6000 row. The expected values below follow from this order.
  void SetUp() override {
    fx_ = dbtest::MakeDb(dbtest::GlRows());
    cost_ = std::make_unique<db::Table>(fx_->connection(), "GLCOST");
    cost_->SetCached(GetParam());
    cost_->SetIndexFields("DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
    cost_->Open();
  }
  // Declared before the table, so it is destroyed after it: the table uses the fixture's
  // connection and must go first.
  std::unique_ptr<db::Fixture> fx_;
  std::unique_ptr<db::Table> cost_;
};

// Eof is set by a Next that finds no further row, or by Last, while the cursor keeps standing on
// the last row. That is why Prior after Last gives the 6000 row, the one before E3, and not E3
// itself. Bof works the same way at the front.
TEST_P(TableTest, WalksInIndexOrderWithTheOriginalsEofAndBof) {
  EXPECT_TRUE(cost_->Bof());
  EXPECT_EQ(Walk(*cost_, "EMPCODE"), "||E1|E2|E9||E3");
  EXPECT_TRUE(cost_->Eof());
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E3");  // stays on the last row
  cost_->Last();
  EXPECT_TRUE(cost_->Eof());
  cost_->Prior();
  EXPECT_FALSE(cost_->Eof());
  EXPECT_EQ(cost_->FieldByName("GLCODE").AsString(), "6000");
  cost_->First();
  cost_->Prior();
  EXPECT_TRUE(cost_->Bof());
  EXPECT_EQ(cost_->FieldByName("COST_CENTRE").AsString(), "CC1");
}

// A key with fewer values than the index has fields lands on the first row under that prefix:
// {"D"} gives E1, and {"D", "CC1", "6000"} gives the row with the blank employee. More values than
// fields raise an error instead of being dropped.
TEST_P(TableTest, FindKeySeeksOnAnyPrefixOfTheIndex) {
  struct Case {
    std::vector<db::Value> key;
    bool found;
    const char* empcode;
  } cases[] = {{{"D"}, true, "E1"},
               {{"D", "CC2"}, true, "E3"},
               {{"D", "CC1", "6000"}, true, ""},
               {{"D", "CC1", "5000", "E2"}, true, "E2"},
               {{"D", "CC3"}, false, nullptr},
               {{"X"}, false, nullptr}};
  for (const auto& c : cases) {
    // Starts each case from the same row, so that a hit is the work of this seek and not of the
    // position left by the one before.
    cost_->First();
    EXPECT_EQ(cost_->FindKey(c.key), c.found);
    if (c.found) {
      EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), c.empcode);
    }
  }
  EXPECT_THROW(cost_->FindKey({"D", "CC1", "5000", "E2", "extra"}), db::Error);
}

TEST_P(TableTest, AFailedFindKeyDoesNotMove) {
  ASSERT_TRUE(cost_->FindKey({"D", "CC2"}));
  EXPECT_FALSE(cost_->FindKey({"D", "CC7"}));
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E3");
  // E3 is the last row, so reaching Eof here shows that the place used for moving, and not just
  // the field values, survived the failed seek.
  cost_->Next();
  EXPECT_TRUE(cost_->Eof());
}

// A seek has to leave a full position behind, not just the values asked for: from 6000 the cursor
// steps back to E9 and E2 and then forward to E9 again.
TEST_P(TableTest, PriorAfterASeekGoesToThePrecedingRowInIndexOrder) {
  ASSERT_TRUE(cost_->FindKey({"D", "CC1", "6000"}));
  cost_->Prior();
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E9");
  cost_->Prior();
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E2");
  cost_->Next();
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E9");
}

TEST_P(TableTest, FindNearestGoesToTheFirstRowAtOrAfterTheKey) {
  // No row has code 5500; the next one in index order is 6000. A key beyond the last row, such as
  // {"Z"}, sets Eof.
  cost_->FindNearest({"D", "CC1", "5500"});
  EXPECT_EQ(cost_->FieldByName("GLCODE").AsString(), "6000");
  EXPECT_FALSE(cost_->Eof());
  cost_->FindNearest({"Z"});
  EXPECT_TRUE(cost_->Eof());
}

// KEY keeps eight characters, so TRIAL_BALANCE is stored as TRIAL_BA and FREEFIELD as FREEFIEL.
// The values of a seek must be cut in the same way, or a caller passing the full name would never
// find the row it wrote. Any longer text with the same first eight characters finds it as well.
TEST_P(TableTest, ASeekWithAValueLongerThanTheColumnMatchesOnTheCutValue) {
  auto fx = dbtest::MakeDb();
  db::Table para(fx->connection(), "GLPARA");
  para.SetCached(GetParam());
  para.SetIndexName("code2");
  para.Open();
  for (const char* key : {"TRIAL_BALANCE", "FREEFIELD"}) {
    para.Append();
    para.SetField("CODE", "ABC");
    para.SetField("KEY", key);
    para.SetField("PARAMETER", std::string("value of ") + key);
    para.Post();
  }
  EXPECT_TRUE(para.FindKey({"ABC", "TRIAL_BALANCE"}));
  EXPECT_EQ(para.FieldByName("KEY").AsString(), "TRIAL_BA");
  EXPECT_EQ(para.FieldByName("PARAMETER").AsString(), "value of TRIAL_BALANCE");
  EXPECT_TRUE(para.FindKey({"ABC", "FREEFIELD_AND_MORE"}));
  EXPECT_EQ(para.FieldByName("PARAMETER").AsString(), "value of FREEFIELD");
  EXPECT_TRUE(para.FindKey({"ABC   ", "FREEFIEL"}));  // trailing blanks do not count either
  EXPECT_FALSE(para.FindKey({"abc", "FREEFIEL"}));    // binary comparison
}

TEST_P(TableTest, IndexesByNameAndByFieldListPersistUntilChanged) {
  auto fx = dbtest::MakeDb(
      "INSERT INTO GLPARA (CODE, ID, \"KEY\") VALUES ('B', 1, 'K2'), ('A', 2, 'K1'), ('C', 0, 'K3');");
  db::Table para(fx->connection(), "glpara");
  para.SetCached(GetParam());
  para.SetIndexName("ID");
  para.Open();
  // An index chosen by name is resolved to its field list, here two fields, and the table name is
  // accepted in lower case. The IDs 0, 1 and 2 belong to C, B and A, which gives the walk below.
  EXPECT_EQ(para.IndexFields(), "ID;KEY");
  EXPECT_EQ(Walk(para, "CODE"), "C|B|A");
  para.Close();
  para.Open();  // survives a reopen
  EXPECT_EQ(Walk(para, "CODE"), "C|B|A");
  para.SetIndexFields("KEY");  // no index of its own: still ordered
  para.First();
  EXPECT_EQ(Walk(para, "CODE"), "A|B|C");
  para.SetIndexFields("");
  // A change of index keeps the row in hand, and the walk before ended on C. Without going back to
  // the first row the next walk could not begin at B. The order B, A, C is the one the rows were
  // inserted in.
  para.First();
  EXPECT_EQ(Walk(para, "CODE"), "B|A|C");  // natural order
  EXPECT_THROW(para.SetIndexName("NOPE"), db::Error);
  EXPECT_THROW(para.SetIndexFields("CODE;NOPE"), db::Error);
}

TEST_P(TableTest, ChangingTheIndexKeepsTheCurrentRow) {
  auto fx = dbtest::MakeDb("INSERT INTO GLPARA (CODE, ID) VALUES ('A', 3), ('B', 1), ('C', 2);");
  db::Table para(fx->connection(), "GLPARA");
  para.SetCached(GetParam());
  para.SetIndexFields("CODE");
  para.Open();
  ASSERT_TRUE(para.FindKey({"B"}));
  // The rows are ordered anew around the one in hand. By ID they run B (1), C (2), A (3), so the
  // cursor stays on B and its next row is C.
  para.SetIndexFields("ID");
  EXPECT_EQ(para.FieldByName("CODE").AsString(), "B");
  para.Next();
  EXPECT_EQ(para.FieldByName("CODE").AsString(), "C");
}

TEST_P(TableTest, RangesLimitTheRowsAndCancelRangeRestoresThem) {
  // Both bounds are inclusive and may be prefixes of the index, so equal bounds select all rows
  // under that prefix, here E1, E2 and E9.
  cost_->SetRange({"D", "CC1", "5000"}, {"D", "CC1", "5000"});
  EXPECT_EQ(cost_->RecordCount(), 3);
  EXPECT_EQ(Walk(*cost_, "EMPCODE"), "E1|E2|E9");
  cost_->Last();
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E9");
  EXPECT_FALSE(cost_->FindKey({"C"}));  // outside the range
  // The upper bound takes in the rows that begin with D/CC1, the 6000 row included. Only E3 under
  // CC2 is left out, which makes six rows.
  cost_->SetRange({"C"}, {"D", "CC1"});
  EXPECT_EQ(Walk(*cost_, "GLCODE"), "2000|2000|5000|5000|5000|6000");
  cost_->CancelRange();
  EXPECT_EQ(cost_->RecordCount(), 7);
  cost_->SetRange({"D", "CC1", "5000"}, {"D", "CC1", "5000"});
  // The field list is the one already in use, yet setting it still drops the range: the count goes
  // from 3 back to 7.
  cost_->SetIndexFields("DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");  // a new index drops the range
  EXPECT_EQ(cost_->RecordCount(), 7);
}

TEST_P(TableTest, AnEditThatChangesTheIndexLeavesTheCursorOnTheRowAtItsNewKey) {
  ASSERT_TRUE(cost_->FindKey({"D", "CC1", "5000", "E1"}));
  cost_->Edit();
  cost_->SetField("DEBIT_CREDIT", "C");  // moves before every 'D' row
  cost_->Post();
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E1");
  // E1 now has the key C/CC1/5000/E1, between C/CC1/2000 and C/CC9/2000. Next therefore gives the
  // CC9 row, and Walk, which starts from the row in hand, goes on from there through the four D
  // rows.
  cost_->Next();  // continues from the new key: the C rows after it, then the D rows again
  EXPECT_EQ(Walk(*cost_, "EMPCODE"), "|E2|E9||E3");
  cost_->First();
  EXPECT_EQ(Walk(*cost_, "DEBIT_CREDIT"), "C|C|C|D|D|D|D");
}

TEST_P(TableTest, EditingTheLastIndexColumnWhileWalkingVisitsEachRowOnce) {
  // Amounts are not in the index, so a walk that edits them sees every row exactly once.
  int visited = 0;
  for (cost_->First(); !cost_->Eof(); cost_->Next()) {
    // Post must come before the loop's Next, because a move during an edit raises. It leaves the
    // cursor on the same row, so Next goes on to the one after it.
    cost_->Edit();
    cost_->SetField("AMOUNT", cost_->FieldByName("AMOUNT").AsCurrency() + Currency::FromUnits(1));
    cost_->Post();
    ++visited;
  }
  EXPECT_EQ(visited, 7);
}

TEST_P(TableTest, DeleteMovesToTheNextRowSoAWalkCanDeleteAndContinue) {
  // Delete the D rows of CC1 with an amount below 100 (50.25 and 10), keep the others.
  cost_->First();
  // Delete already stands on the following row, so Next is called only for rows that are kept;
  // calling both would skip a row after each deletion.
  while (!cost_->Eof()) {
    // The condition does not look at COST_CENTRE, so E3's 70 under CC2 goes along with 50.25 and
    // 10, and four rows remain. E3 is the last row, so deleting it sets Eof and ends the loop.
    if (cost_->FieldByName("DEBIT_CREDIT").AsString() == "D" &&
        cost_->FieldByName("AMOUNT").AsCurrency() < Currency::FromUnits(100))
      cost_->Delete();
    else
      cost_->Next();
  }
  cost_->First();
  EXPECT_EQ(Walk(*cost_, "AMOUNT"), "300|999|100|999");

  // Deleting the last row leaves Eof set, on the new last row; deleting everything empties.
  cost_->Last();
  // The last row is now E9 with 999; once it is gone, E1 with 100 is the last.
  cost_->Delete();
  EXPECT_TRUE(cost_->Eof());
  EXPECT_EQ(cost_->FieldByName("AMOUNT").AsString(), "100");
  cost_->First();
  while (!cost_->Eof()) cost_->Delete();
  EXPECT_TRUE(cost_->IsEmpty());
  EXPECT_TRUE(cost_->Bof());
  EXPECT_THROW(cost_->Delete(), db::Error);
}

TEST_P(TableTest, TheOnlyRowCanBeDeletedAfterANextPastItAndAnEmptyRangeHasNoRow) {
  // One row: Next past it sets Eof and Bof together, yet the cursor still stands on it.
  cost_->SetRange({"C", "CC9"}, {"C", "CC9"});
  // C/CC9 has a single row. Whether Delete may run has to depend on a row being in hand and not on
  // the two flags, since both are also set when the table is empty.
  ASSERT_EQ(cost_->RecordCount(), 1);
  cost_->Next();
  EXPECT_TRUE(cost_->Eof() && cost_->Bof());
  cost_->Delete();
  EXPECT_TRUE(cost_->IsEmpty());
  EXPECT_THROW(cost_->Delete(), db::Error);

  // A range that matches nothing must not leave the previous row current (and deletable).
  cost_->SetRange({"D"}, {"D"});
  ASSERT_FALSE(cost_->IsEmpty());
  cost_->SetRange({"Q"}, {"Q"});
  EXPECT_TRUE(cost_->IsEmpty());
  EXPECT_THROW(cost_->Delete(), db::Error);
  cost_->CancelRange();
  // Six of the seven rows are left, as the C/CC9 row was deleted above and the refused deletions
  // took nothing.
  EXPECT_EQ(cost_->RecordCount(), 6);
}

// A new row has usable values before anything is set: text is empty but not null, and amounts are
// zero, so callers can add to them without a null check. Dates have no such neutral value and
// start as null.
TEST_P(TableTest, AppendStartsWithEmptyTextsZeroNumbersAndNullDatesAndLandsOnTheNewRow) {
  cost_->Append();
  EXPECT_EQ(cost_->state(), db::Dataset::State::kInsert);
  EXPECT_EQ(cost_->FieldByName("GLCODE").AsString(), "");
  EXPECT_FALSE(cost_->FieldByName("GLCODE").IsNull());
  EXPECT_EQ(cost_->FieldByName("AMOUNT").AsCurrency(), Currency());
  EXPECT_TRUE(cost_->FieldByName("CLAIM_DATE").IsNull());
  cost_->SetField("DEBIT_CREDIT", "D");
  cost_->SetField("COST_CENTRE", "CC1");
  cost_->SetField("GLCODE", "5500");
  cost_->Post();
  EXPECT_EQ(cost_->FieldByName("GLCODE").AsString(), "5500");
  // The posted row stands at its place in the index and not at the end: 5500 comes between the
  // 5000 rows and 6000, so Next gives 6000.
  cost_->Next();
  EXPECT_EQ(cost_->FieldByName("GLCODE").AsString(), "6000");
  EXPECT_EQ(cost_->RecordCount(), 8);
}

TEST_P(TableTest, CancelDropsTheEditAndStaysOnTheRow) {
  ASSERT_TRUE(cost_->FindKey({"D", "CC2"}));
  cost_->Edit();
  cost_->SetField("AMOUNT", 1);
  cost_->Cancel();
  EXPECT_EQ(cost_->FieldByName("AMOUNT").AsString(), "70");
  cost_->Append();
  // Cancelling an append goes back to the row that was in hand before it, E3, and writes nothing,
  // so the count stays 7.
  cost_->Cancel();
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E3");
  EXPECT_EQ(cost_->RecordCount(), 7);
}

// A move during an edit neither posts nor drops the pending changes; it raises, and the caller has
// to choose Post or Cancel first. Setting a field outside an edit raises too.
TEST_P(TableTest, MovingOrSeekingWhileEditingIsRefusedAndFieldsNeedEditMode) {
  EXPECT_THROW(cost_->SetField("AMOUNT", 1), db::Error);
  cost_->Edit();
  EXPECT_THROW(cost_->Next(), db::Error);
  EXPECT_THROW(cost_->FindKey({"D"}), db::Error);
  cost_->Cancel();
}

TEST_P(TableTest, TheNewRecordHookStampsEveryNewRow) {
  cost_->SetOnNewRecord([](db::Dataset& ds) {
    // The hook receives a general Dataset, so it asks for the field before setting it; a table
    // without USERID would otherwise raise. It runs within Append, when fields can already be set,
    // which is why the stamp is visible before Post. The value is cut to the column's eight
    // characters.
    if (ds.HasField("USERID")) ds.SetField("USERID", "CAROL_THE_LONG");
  });
  cost_->Append();
  EXPECT_EQ(cost_->FieldByName("USERID").AsString(), "CAROL_TH");
  cost_->Post();
  EXPECT_EQ(cost_->FieldByName("userid").AsString(), "CAROL_TH");
}

TEST_P(TableTest, FieldNamesAreCaseInsensitive) {
  EXPECT_TRUE(cost_->HasField("debit_credit"));
  EXPECT_TRUE(cost_->HasField("Amount"));
  EXPECT_FALSE(cost_->HasField("POSTINGKEY"));
  EXPECT_EQ(cost_->FieldByName("gLcOdE").AsString(), cost_->FieldByName("GLCODE").AsString());
  EXPECT_THROW(cost_->FieldByName("POSTINGKEY"), db::Error);
}

// A move reads only the columns asked for so far; the others are read on demand, from the same row.
TEST_P(TableTest, ColumnsFirstAskedForAfterAMoveAndFieldsAnEditLeavesAreTheRowInHands) {
  // This table has not been asked for any field yet, so AMOUNT is first read after the seek, and
  // EMPCODE only after a further move. Both must come from the row then in hand; the fixture's
  // table serves as the comparison.
  db::Table fresh(fx_->connection(), "GLCOST");
  fresh.SetIndexFields("DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
  fresh.Open();
  ASSERT_TRUE(fresh.FindKey({"D", "CC1", "5000", "E2"}));
  ASSERT_TRUE(cost_->FindKey({"D", "CC1", "5000", "E2"}));
  EXPECT_EQ(fresh.FieldByName("AMOUNT").AsCurrency(), cost_->FieldByName("AMOUNT").AsCurrency());
  fresh.Next();
  cost_->Next();
  EXPECT_EQ(fresh.FieldByName("AMOUNT").AsCurrency(), cost_->FieldByName("AMOUNT").AsCurrency());
  EXPECT_EQ(fresh.FieldByName("EMPCODE").AsString(), "E9");

  ASSERT_TRUE(fresh.FindKey({"D", "CC1", "5000", "E2"}));
  fresh.Edit();
  fresh.SetField("AMOUNT", db::Value(Currency::FromUnits(9)));
  EXPECT_EQ(fresh.FieldByName("AMOUNT").AsCurrency(), Currency::FromUnits(9));
  // GLCODE has not been asked for until now, in the middle of an edit. It must be fetched from the
  // row being edited without disturbing the AMOUNT that is set but not yet posted.
  EXPECT_EQ(fresh.FieldByName("GLCODE").AsString(), "5000");
  EXPECT_EQ(fresh.FieldByName("EMPCODE").AsString(), "E2");
  fresh.Post();
  EXPECT_EQ(fresh.FieldByName("AMOUNT").AsCurrency(), Currency::FromUnits(9));
  EXPECT_EQ(fresh.FieldByName("EMPCODE").AsString(), "E2");
  // The change was posted through another dataset on the same connection. A table held in memory
  // has to notice it and not answer 50.25 from its old copy.
  ASSERT_TRUE(cost_->FindKey({"D", "CC1", "5000", "E2"}));
  EXPECT_EQ(cost_->FieldByName("AMOUNT").AsCurrency(), Currency::FromUnits(9));
  EXPECT_EQ(cost_->FieldByName("COST_CENTRE").AsString(), "CC1");
}

TEST_P(TableTest, AMarkedRowIsStoodOnAgainWithoutASeekAndMovesOnFromItsPlace) {
  ASSERT_TRUE(cost_->FindKey({"D", "CC1", "5000", "E2"}));
  const db::RowMark mark = cost_->MarkRow();
  cost_->Last();
  ASSERT_TRUE(mark.valid);
  // Going back to the mark clears the Eof that Last set and restores the place in the index as
  // well as the row: after the edit, Next gives E9.
  ASSERT_TRUE(cost_->GoToMark(mark));
  EXPECT_FALSE(cost_->Eof());
  EXPECT_FALSE(cost_->Bof());
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E2");
  cost_->Edit();
  cost_->SetField("AMOUNT", db::Value(Currency::FromUnits(7)));
  cost_->Post();
  cost_->Next();
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E9");
  ASSERT_TRUE(cost_->FindKey({"D", "CC1", "5000", "E2"}));
  EXPECT_EQ(cost_->FieldByName("AMOUNT").AsCurrency(), Currency::FromUnits(7));

  // After another row changed (a table in memory reads its copy again) the mark still finds its row.
  fx_->connection().ExecScript("UPDATE GLCOST SET AMOUNT = 11 WHERE EMPCODE = 'E1'");
  cost_->Last();
  ASSERT_TRUE(cost_->GoToMark(mark));
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E2");
  // Prior from the marked row reaches E1 and must read the 11 just written by the statement, not
  // the 100 from before.
  cost_->Prior();
  EXPECT_EQ(cost_->FieldByName("AMOUNT").AsCurrency(), Currency::FromUnits(11));

  // A row outside the range is stood on as marked; moves go on inside the range from its place.
  cost_->SetRange({"D", "CC2"}, {"D", "CC2"});
  ASSERT_TRUE(cost_->GoToMark(mark));
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E2");
  // E2 lies before the range, so Next enters it at its first row, E3. Prior from the same mark
  // finds no row of the range before it and sets Bof.
  cost_->Next();
  EXPECT_FALSE(cost_->Eof());
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E3");
  ASSERT_TRUE(cost_->GoToMark(mark));
  cost_->Prior();
  EXPECT_TRUE(cost_->Bof());
  cost_->CancelRange();

  cost_->Close();
  // On a closed table a mark raises an error; it does not answer false as if the row were merely
  // gone.
  EXPECT_THROW(cost_->GoToMark(mark), db::Error);
}

// Every field of the current row, joined.
std::string WholeRow(const db::Dataset& table) {
  std::string row;
  for (int i = 0; i < table.FieldCount(); ++i) row += table.Field(i).AsString() + "|";
  return row;
}

// The rows a walk gives from the current one, at most limit of them.
std::vector<std::string> WalkFromHere(db::Dataset& table, size_t limit) {
  std::vector<std::string> rows;
  // Next runs after each row taken, so the table is left one row past the last one collected, or
  // at Eof. A caller that needs its old place must go back to it.
  for (; !table.Eof() && rows.size() < limit; table.Next()) rows.push_back(WholeRow(table));
  return rows;
}

// Rows read at once as marks are the walk's from the key, whole and in its order, up to the limit and
// inside the range; the table is not moved. The table held in memory has none to give.
TEST_P(TableTest, MarksFromAKeyHoldTheWalksRowsWholeAndLeaveTheTableWhereItStood) {
  // E2 is not the first row under D/CC1, so a read that moved the cursor to the start of the key
  // would show up in the comparison with this row.
  ASSERT_TRUE(cost_->FindKey({"D", "CC1", "5000", "E2"}));
  const std::string here = WholeRow(*cost_);
  std::optional<std::vector<db::RowMark>> marks = cost_->MarksFrom({"D", "CC1"}, 2);
  // A table held in memory answers with no list at all, which is different from the empty list
  // given below when no row lies at or after the key. Callers must test for the list before using
  // it.
  if (GetParam()) {
    EXPECT_FALSE(marks);
    return;
  }
  ASSERT_TRUE(marks);
  EXPECT_EQ(WholeRow(*cost_), here);
  // Stands on each mark in turn and collects whole rows. This moves the table, so it is called
  // only after the check that MarksFrom itself left the cursor alone.
  const auto stood_on = [&](const std::vector<db::RowMark>& from) {
    std::vector<std::string> rows;
    for (const db::RowMark& mark : from) {
      EXPECT_TRUE(cost_->GoToMark(mark));
      rows.push_back(WholeRow(*cost_));
    }
    return rows;
  };
  cost_->FindNearest({"D", "CC1"});
  const std::vector<std::string> walked = WalkFromHere(*cost_, 2);
  EXPECT_EQ(walked.size(), 2u);
  EXPECT_EQ(stood_on(*marks), walked);

  cost_->SetRange({"D", "CC1"}, {"D", "CC1"});
  const std::vector<std::string> in_range = WalkFromHere(*cost_, 100);
  // With no key values the marks start at the beginning of the range. The limit of 100 is far
  // above the four D/CC1 rows, so here it is the range that ends the list.
  marks = cost_->MarksFrom({}, 100);
  ASSERT_TRUE(marks);
  EXPECT_EQ(stood_on(*marks), in_range);
  marks = cost_->MarksFrom({"Z"}, 100);
  ASSERT_TRUE(marks);
  EXPECT_TRUE(marks->empty());
}

// A field's text by name is its value's text, for every kind of column, a row being edited included; an
// unknown name raises as FieldByName does.
TEST_P(TableTest, AFieldsTextByNameIsItsValuesText) {
  // Compares the two ways of reading a field's text for all columns of the row in hand. It is run
  // on each row and again during an edit, where both must give the pending values.
  const auto every_field_agrees = [&] {
    for (int i = 0; i < cost_->FieldCount(); ++i) {
      const std::string& name = cost_->FieldName(i);
      EXPECT_EQ(cost_->FieldTextByName(name), cost_->FieldByName(name).AsString()) << name;
    }
  };
  for (cost_->First(); !cost_->Eof(); cost_->Next()) every_field_agrees();
  cost_->First();
  cost_->Edit();
  cost_->SetField("EMPCODE", db::Value("E77"));
  cost_->SetField("AMOUNT", db::Value(Currency::FromUnits(12)));
  every_field_agrees();
  EXPECT_EQ(cost_->FieldTextByName("empcode"), "E77");
  cost_->Cancel();
  EXPECT_THROW(cost_->FieldTextByName("NO_SUCH_FIELD"), db::Error);
}

TEST_P(TableTest, LocateFindsByAnyFieldsWithOptionalCaseAndPrefixMatching) {
  EXPECT_TRUE(cost_->Locate("EMPCODE", {"E2"}));
  EXPECT_EQ(cost_->FieldByName("AMOUNT").AsString(), "50.25");
  // The comparison respects case unless told otherwise, and a search that finds nothing leaves the
  // cursor on E2.
  EXPECT_FALSE(cost_->Locate("EMPCODE", {"e3"}));
  EXPECT_EQ(cost_->FieldByName("EMPCODE").AsString(), "E2");
  EXPECT_TRUE(cost_->Locate("EMPCODE", {"e3"}, {.case_insensitive = true}));
  // The prefix "20" matches GLCODE 2000. The row found, C/CC9, comes before E3, where the cursor
  // stood, so the search is not limited to the rows after the current one.
  EXPECT_TRUE(cost_->Locate("userid;GLCODE", {"BOB", "20"}, {.partial_key = true}));
  EXPECT_EQ(cost_->FieldByName("COST_CENTRE").AsString(), "CC9");
}

TEST_P(TableTest, MoneySumsStayExactAfterManyAdditions) {
  ASSERT_TRUE(cost_->FindKey({"D", "CC2"}));
  for (int i = 0; i < 1000; ++i) {
    cost_->Edit();
    // The raw value counts ten-thousandths, so 1000 is 0.1, and a thousand additions to 70 give
    // exactly 170. Binary floating point cannot hold 0.1 exactly and would drift.
    cost_->SetField("AMOUNT", cost_->FieldByName("AMOUNT").AsCurrency() + Currency::FromRaw(1000));  // 0.1
    cost_->Post();
  }
  EXPECT_EQ(cost_->FieldByName("AMOUNT").AsCurrency(), Currency::FromUnits(170));
  EXPECT_EQ(cost_->FieldByName("AMOUNT").AsString(), "170");
}

TEST_P(TableTest, BadTypesRaiseAndLeaveTheRowUnchanged) {
  cost_->Edit();
  // Each value is checked when it is set, not at Post: a word, a letter O in a number, a 32nd of
  // January and a date for a rate are refused. The edit stays open with its old values, so Post
  // still succeeds and the amount remains 300.
  EXPECT_THROW(cost_->SetField("AMOUNT", "twelve"), db::Error);
  EXPECT_THROW(cost_->SetField("LINE", "1O"), db::Error);
  EXPECT_THROW(cost_->SetField("CLAIM_DATE", "32/01/2020"), db::Error);
  EXPECT_THROW(cost_->SetField("EX_RATE", Date::FromYmd(2020, 1, 1)), db::Error);
  cost_->Post();
  EXPECT_EQ(cost_->FieldByName("AMOUNT").AsString(), "300");
  EXPECT_THROW(cost_->FieldByName("DEBIT_CREDIT").AsCurrency(), db::Error);
}

TEST_P(TableTest, DatesFollowTheConnectionsFormatAndAreStoredIso) {
  auto fx = dbtest::MakeDb();
  auto& c = fx->connection();
  db::Table pros(c, "EMP_PROS");
  pros.SetCached(GetParam());
  pros.Open();
  pros.Append();
  pros.SetField("EMP_CODE", "E1");
  // Text is read by the format in force when the field is set, so 03/07/2012 is the 7th of March
  // here. The field then holds a date and not the text: after the switch to day first, the same
  // value reads 07/03/2012.
  c.SetDateFormat("MM/DD/CCYY");
  pros.SetField("PAY_EFFECTIVE_DATE", "03/07/2012");
  pros.SetField("CONFIRMED", true);
  pros.SetField("CHANGED_AT", sys::DateTime(Date::FromYmd(2012, 3, 7), 8, 30));
  pros.SetField("NEW_SALARY", Currency::FromRaw(12345678));
  pros.Post();
  EXPECT_EQ(pros.FieldByName("ID").AsInteger(), 1);  // auto-increment filled in
  EXPECT_EQ(pros.FieldByName("PAY_EFFECTIVE_DATE").AsString(), "03/07/2012");
  c.SetDateFormat(db::DateFormat::kDdMmCcyy);
  EXPECT_EQ(pros.FieldByName("PAY_EFFECTIVE_DATE").AsString(), "07/03/2012");
  EXPECT_EQ(pros.FieldByName("PAY_EFFECTIVE_DATE").AsDate(), Date::FromYmd(2012, 3, 7));
  EXPECT_EQ(pros.FieldByName("CHANGED_AT").AsString(), "07/03/2012 08:30:00");
  EXPECT_TRUE(pros.FieldByName("CONFIRMED").AsBoolean());
  EXPECT_EQ(pros.FieldByName("NEW_SALARY").AsCurrency(), Currency::FromRaw(12345678));

  db::Query stored(c);  // what lies in the file
  stored.SetSql(
      "SELECT PAY_EFFECTIVE_DATE || '|' || CHANGED_AT || '|' || CONFIRMED || '|' || NEW_SALARY FROM "
      "EMP_PROS");
  stored.Open();
  // The stored form does not depend on the connection's date format. True is stored as 1, and the
  // raw amount 12345678 as 1234.5678.
  EXPECT_EQ(stored.Field(0).AsString(), "2012-03-07|2012-03-07 08:30:00|1|1234.5678");
}

TEST_P(TableTest, NullDatesInAnIndexAreWalkedBothWays) {
  auto fx = dbtest::MakeDb(
      "INSERT INTO EMP_PROS (EMP_CODE, PAY_EFFECTIVE_DATE) VALUES"
      " ('E1', '2012-05-01'), ('E1', NULL), ('E1', '2011-01-01'), ('E1', NULL), ('E2', NULL);");
  db::Table pros(fx->connection(), "EMP_PROS");
  pros.SetCached(GetParam());
  pros.SetIndexName("EMP_CODE+PAY_EFFECTIVE_DATE+ID");
  pros.Open();
  // Null dates sort before the others within an employee, and ID separates the two nulls: 2 and 4,
  // then 3 (2011), 1 (2012) and E2's row 5. In SQL a comparison with NULL is not true, so a step
  // based on plain comparisons would lose these rows.
  EXPECT_EQ(Walk(pros, "ID"), "2|4|3|1|5");
  EXPECT_EQ(dbtest::WalkBack(pros, "ID"), "51342");
  EXPECT_TRUE(pros.FindKey({"E1", db::Value()}));
  EXPECT_EQ(pros.FieldByName("ID").AsInteger(), 2);
  // A null in a bound selects the rows whose date is null; it does not mean that the bound is
  // open. Rows 2 and 4 match and the dated ones do not.
  pros.SetRange({"E1", db::Value()}, {"E1", db::Value()});
  EXPECT_EQ(Walk(pros, "ID"), "2|4");
}

TEST_P(TableTest, RowsWithEqualKeysAreWalkedOnceEachInBothDirections) {
  // Journal lines that must stand apart share their key; the rowid orders them.
  auto fx = dbtest::MakeDb(
      "INSERT INTO GLCOST (DEBIT_CREDIT, COST_CENTRE, GLCODE, \"LINE\") VALUES"
      " ('D', 'A', '1', 1), ('D', 'A', '1', 2), ('C', 'A', '1', 3), ('D', 'A', '1', 4);");
  db::Table t(fx->connection(), "GLCOST");
  t.SetCached(GetParam());
  t.SetIndexFields("DEBIT_CREDIT;COST_CENTRE;GLCODE");
  t.Open();
  EXPECT_EQ(Walk(t, "LINE"), "3|1|2|4");
  EXPECT_EQ(dbtest::WalkBack(t, "LINE"), "4213");
  // A seek on a shared key lands on the first of the equal rows, so a walk from there meets all
  // three.
  ASSERT_TRUE(t.FindKey({"D", "A", "1"}));
  EXPECT_EQ(t.FieldByName("LINE").AsInteger(), 1);
}

TEST_P(TableTest, UnknownTablesAndClosedTablesRaise) {
  auto fx = dbtest::MakeDb();
  db::Table t(fx->connection(), "NO_SUCH_TABLE");
  t.SetCached(GetParam());
  // Naming a missing table is accepted by the constructor; the error comes at Open.
  EXPECT_THROW(t.Open(), db::Error);
  db::Table closed(fx->connection(), "GLPARA");
  closed.SetCached(GetParam());
  EXPECT_THROW(closed.Next(), db::Error);
  EXPECT_THROW(closed.FieldByName("CODE"), db::Error);
}

// Runs each test twice, and the suffix in the test's name tells which cursor a failure belongs to.
INSTANTIATE_TEST_SUITE_P(Cursors, TableTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "InMemory" : "Keyset";
                         });

}  // namespace
