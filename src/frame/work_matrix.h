// The P_HIST3 work matrix: rows addressed by up to five text keys (USERID first) carrying value columns.
// Each user's rows are his own; the rows of the shared-rows marker user are common to all users.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/sys/currency.h"

namespace frame {

// The key fields of the matrix's PRIMARY index; a key is a prefix of them.
inline constexpr const char* kWorkMatrixIndex = "USERID;DEPT_CODE;CAT_CODE;CST_CODE;EMP_CODE;ID";

// The user of the shared rows: "@" + the master user id. No one logs on with it.
std::string SharedRowsMarkerUser();

enum class MatrixRows { kUserOnly, kUserAndMarker };

// Deletes the user's rows, and with kUserAndMarker the marker user's rows too, in one statement on the
// unqualified table name (a build's own copy where it has one). Answers how many went.
int64_t DeleteWorkMatrixRows(db::Connection& connection, std::string_view user_id, MatrixRows rows);

// matrix: a dataset on P_HIST3 on kWorkMatrixIndex. key: USERID and up to four more key values; the first
// row with that prefix is taken, or a row with the key fields set is appended. column must be a value
// column of the table (a misspelt name raises naming it).
void AddToWorkMatrixCell(db::Dataset& matrix, const std::vector<std::string>& key, std::string_view column,
                         sys::Currency amount);

// The value of column in the first row of the key prefix; 0 without a row.
sys::Currency WorkMatrixCell(db::Dataset& matrix, const std::vector<std::string>& key,
                             std::string_view column);
// The same, nothing without a row.
std::optional<sys::Currency> FindWorkMatrixCell(db::Dataset& matrix, const std::vector<std::string>& key,
                                                std::string_view column);

}  // namespace frame
