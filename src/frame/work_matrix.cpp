/*
 * Reads, adds to and deletes value cells of the P_HIST3 table. Reading and adding share one seek,
 * which checks the key, puts the dataset on the matrix index, opens it if needed and moves it to
 * the first row of the key prefix. Adding then edits that row or appends a new one, while deleting
 * runs its own SQL on the connection, apart from any dataset the caller holds.
 */
#include "frame/work_matrix.h"

#include "frame/secrets.h"
#include "platform/db/query.h"

namespace frame {

namespace {

const char* const kKeyFields[] = {"USERID", "DEPT_CODE", "CAT_CODE", "CST_CODE", "EMP_CODE"};

std::vector<db::Value> KeyValues(const std::vector<std::string>& key) {
  // The upper limit also keeps AddToWorkMatrixCell within kKeyFields, which it indexes by key
  // position.
  if (key.empty() || key.size() > std::size(kKeyFields))
    throw db::Error("work matrix key of " + std::to_string(key.size()) + " values");
  std::vector<db::Value> values;
  values.reserve(key.size());
  for (const std::string& part : key) values.emplace_back(part);
  return values;
}

bool Seek(db::Dataset& matrix, const std::vector<std::string>& key) {
  const auto values = KeyValues(key);
  if (matrix.IndexFields() != kWorkMatrixIndex) matrix.SetIndexFields(kWorkMatrixIndex);
  if (!matrix.Active()) matrix.Open();
  return matrix.FindKey(values);
}

}  // namespace

// Without a master user id the marker is just "@".
std::string SharedRowsMarkerUser() { return "@" + CurrentSecrets().Find(secret::kMasterUserId).value_or(""); }

int64_t DeleteWorkMatrixRows(db::Connection& connection, std::string_view user_id, MatrixRows rows) {
  db::Query query(connection);
  query.SetSql("DELETE FROM P_HIST3 WHERE USERID = :USERID OR USERID = :OTHER");
  query.SetParam("USERID", db::Value(std::string(user_id)));
  // For kUserOnly the same user is bound twice, so one statement serves both cases.
  query.SetParam(
      "OTHER", db::Value(rows == MatrixRows::kUserAndMarker ? SharedRowsMarkerUser() : std::string(user_id)));
  return query.ExecSQL();
}

void AddToWorkMatrixCell(db::Dataset& matrix, const std::vector<std::string>& key, std::string_view column,
                         sys::Currency amount) {
  if (Seek(matrix, key)) {
    matrix.Edit();
  } else {
    matrix.Append();
    for (size_t i = 0; i < key.size(); ++i) matrix.SetField(kKeyFields[i], db::Value(key[i]));
  }
  try {
    matrix.SetField(column, db::Value(matrix.FieldByName(column).AsCurrency() + amount));
    matrix.Post();
  } catch (...) {
    // A wrong column name or a failed post would otherwise leave the dataset in the middle of an
    // edit or append.
    matrix.Cancel();
    throw;
  }
}

sys::Currency WorkMatrixCell(db::Dataset& matrix, const std::vector<std::string>& key,
                             std::string_view column) {
  return FindWorkMatrixCell(matrix, key, column).value_or(sys::Currency());
}

std::optional<sys::Currency> FindWorkMatrixCell(db::Dataset& matrix, const std::vector<std::string>& key,
                                                std::string_view column) {
  if (!Seek(matrix, key)) return std::nullopt;
  return matrix.FieldByName(column).AsCurrency();
}

}  // namespace frame
