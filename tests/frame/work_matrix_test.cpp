// The P_HIST3 work matrix: whose rows a delete takes, find-or-append on a key prefix, cells without a row.
#include "frame/work_matrix.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "frame_test_util.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

namespace {

using sys::Currency;

const char* const kRows =
    "INSERT INTO P_HIST3 (USERID, DEPT_CODE, CAT_CODE, COL_VAL1) VALUES ('USERA', 'D1', 'C1', 1), "
    "('USERB', 'D1', 'C1', 2), ('@BOSS', 'D1', 'C1', 3), ('@', 'D1', 'C1', 4);\n";

std::string Owners(db::Connection& connection) {
  db::Query q(connection);
  q.SetSql("SELECT group_concat(USERID, ',') AS V FROM (SELECT USERID FROM P_HIST3 ORDER BY USERID)");
  q.Open();
  return q.FieldByName("V").AsString();
}

TEST(WorkMatrix, MarkerUserIsAtSignAndMasterUserId) {
  frametest::FrameEnv env;
  EXPECT_EQ(frame::SharedRowsMarkerUser(), "@");
  env.secrets = frame::Secrets::FromValues({{"MASTER_USER_ID", "BOSS"}});
  EXPECT_EQ(frame::SharedRowsMarkerUser(), "@BOSS");
}

TEST(WorkMatrix, DeleteTakesTheUsersRowsAndOnRequestTheMarkersOnly) {
  struct Case {
    frame::MatrixRows rows;
    const char* left;
  };
  for (const Case& c : {Case{frame::MatrixRows::kUserOnly, "@,@BOSS,USERB"},
                        Case{frame::MatrixRows::kUserAndMarker, "@,USERB"}}) {
    frametest::FrameEnv env;
    env.secrets = frame::Secrets::FromValues({{"MASTER_USER_ID", "BOSS"}});
    auto db = frametest::PayrollDb(kRows);
    frame::DeleteWorkMatrixRows(db->connection(), "USERA", c.rows);
    EXPECT_EQ(Owners(db->connection()), c.left);
  }
}

TEST(WorkMatrix, CellsAddUpOnTheFirstRowOfTheirKeyPrefix) {
  frametest::FrameEnv env;
  auto db = frametest::PayrollDb(kRows);
  db::Table matrix(db->connection(), "P_HIST3");
  // A two-value key finds the row whatever its further keys hold; a new key appends with its fields set.
  frame::AddToWorkMatrixCell(matrix, {"USERA", "D1"}, "COL_VAL1", Currency::FromUnits(5));
  frame::AddToWorkMatrixCell(matrix, {"USERA", "D2", "C2", "S1"}, "COL_VAL3", Currency::FromUnits(7));
  frame::AddToWorkMatrixCell(matrix, {"USERA", "D2", "C2", "S1"}, "COL_VAL3", Currency::FromUnits(1));
  EXPECT_EQ(frame::WorkMatrixCell(matrix, {"USERA", "D1", "C1"}, "COL_VAL1"), Currency::FromUnits(6));
  EXPECT_EQ(frame::WorkMatrixCell(matrix, {"USERA", "D2", "C2", "S1"}, "COL_VAL3"), Currency::FromUnits(8));
  EXPECT_EQ(frame::WorkMatrixCell(matrix, {"USERA", "D2", "C2", "S1"}, "COL_VAL1"), Currency());
  // Another user's row of the same keys is not his.
  EXPECT_EQ(frame::WorkMatrixCell(matrix, {"USERB", "D1", "C1"}, "COL_VAL1"), Currency::FromUnits(2));
  EXPECT_EQ(frame::WorkMatrixCell(matrix, {"USERC", "D1"}, "COL_VAL1"), Currency());
  // Found or not: a row whose value is zero is there, a missing one is nothing.
  EXPECT_EQ(frame::FindWorkMatrixCell(matrix, {"USERA", "D2", "C2", "S1"}, "COL_VAL1"), Currency());
  EXPECT_EQ(frame::FindWorkMatrixCell(matrix, {"USERC", "D1"}, "COL_VAL1"), std::nullopt);
}

TEST(WorkMatrix, UnknownColumnRaisesNamingItAndWritesNothing) {
  frametest::FrameEnv env;
  auto db = frametest::PayrollDb();
  db::Table matrix(db->connection(), "P_HIST3");
  try {
    frame::AddToWorkMatrixCell(matrix, {"USERA", "D1"}, "COL_VAL99", Currency::FromUnits(1));
    ADD_FAILURE() << "no error";
  } catch (const db::Error& error) {
    EXPECT_NE(std::string(error.what()).find("COL_VAL99"), std::string::npos) << error.what();
  }
  EXPECT_EQ(Owners(db->connection()), "");
}

}  // namespace
