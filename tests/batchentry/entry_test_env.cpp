// Shared set-up of the batch entry tests.
#include "entry_test_env.h"

#include <sstream>

#include "frame/progress.h"
#include "platform/db/query.h"
#include "support/test_paths.h"

namespace entrytest {

namespace {

// Builds a fresh payroll database for each environment and sets the run values to user U1 and
// September 2011. The constructor also publishes the progress form through the global
// frame::FormMsg, which the destructor clears after dropping the model. Open puts a new model on
// the shared connection, and Column and Value read the tables back over that same connection.
constexpr const char* kRows =
    "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, PAY_TYPE, COST_CENTRE_CODE, TERMINATION_DATE) VALUES"
    " ('E1', 'Ann', 'M', 'CC1', NULL), ('E2', 'Bob', 'SE', '', NULL), ('E3', 'Cy', 'M', '', '2011-09-01'),"
    " ('E4', 'Dee', 'M', '', '2011-08-31'), ('E5', 'Eve', 'M', '', NULL);"
    "INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E1', 'U1'), ('E2', 'U1'), ('E3', 'U1'), ('E4', 'U1'), "
    "('E5', 'U2');"
    "INSERT INTO ALLOWNCE (ALLOW_CODE, \"YEAR\", \"DESC\", RATE) VALUES ('TRANS', '2011', 'Transport', "
    "12.345),"
    " ('%MEAL', '2011', 'Meal days', 5), ('OLD', '2010', 'Last year', 1);"
    "INSERT INTO EMP_ALW (EMP_NO, ALLOW_CODE, AMT) VALUES ('E1', 'TRANS', 0), ('E1', '%MEAL', 10), ('E3', "
    "'TRANS', 0),"
    " ('E4', 'TRANS', 0), ('E5', 'TRANS', 0);"
    "INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('CST', 'CC1', 'Workshop');";

// The schema's optional column lines of OTSHIFTREST, as statements.
std::string OptionalColumns() {
  std::istringstream in(db::ReadTextFile(testsupport::SourceDir() / "schema" / "35_batch_entry.sql"));
  std::string out, line;
  const std::string mark = "-- optional: ";
  // rfind with position 0 matches only at the start of the line, so a marker further along is
  // ignored.
  while (std::getline(in, line))
    if (line.rfind(mark, 0) == 0) out += line.substr(mark.size()) + "\n";
  return out;
}

// An empty super_user leaves SUPER_USER_ID out of the map instead of storing an empty value.
frame::Secrets MakeSecrets(const std::string& super_user) {
  std::map<std::string, std::string, std::less<>> values{{"DB_PASSWORD", "x"}, {"TABLE_PASSWORD", "x"}};
  if (!super_user.empty()) values["SUPER_USER_ID"] = super_user;
  return frame::Secrets::FromValues(values);
}

}  // namespace

EntryEnv::EntryEnv(const std::string& rows, const std::string& super_user, bool optional_columns)
    : secrets_(MakeSecrets(super_user)), secrets_guard_(&secrets_) {
  // The optional columns come first and the caller's rows last, so those rows can fill the added
  // columns and build on the standard employees.
  db = db::Fixture::FromSchemaDir(testsupport::SourceDir() / "schema",
                                  (optional_columns ? OptionalColumns() : std::string()) + kRows + rows);
  params.UserId = "U1";
  params.Year = 2011;
  params.Month = 9;
  params.Period = 201109;
  frame::FormMsg = &progress;
}

EntryEnv::~EntryEnv() {
  // Dropped here, while FormMsg still points at the form; member destructors run only after this
  // body, when the pointer is already null.
  model.reset();
  frame::FormMsg = nullptr;
}

batchentry::EntryModel& EntryEnv::Open() {
  // The old model goes before its successor is built, so two never share the connection. Changes a
  // test makes to params count from the next Open.
  model.reset();
  model = std::make_unique<batchentry::EntryModel>(db->connection(), params);
  model->Open();
  return *model;
}

std::vector<std::string> EntryEnv::Column(const std::string& sql) {
  db::Query query(db->connection());
  query.SetSql(sql);
  query.Open();
  std::vector<std::string> out;
  for (; !query.Eof(); query.Next()) out.push_back(query.Field(0).AsString());
  return out;
}

std::string EntryEnv::Value(const std::string& sql) {
  const std::vector<std::string> rows = Column(sql);
  // No row and an empty first value both give an empty string; use Column to tell them apart.
  return rows.empty() ? std::string() : rows.front();
}

}  // namespace entrytest
