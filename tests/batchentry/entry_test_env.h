// Shared set-up of the batch entry tests: a payroll database with a few employees, their standing
// allowances and the year's allowance codes; secrets, scripted messages and a headless progress form.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batchentry/entry_model.h"
#include "frame/secrets.h"
#include "platform/db/fixture.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"

namespace entrytest {

class EntryEnv {
 public:
  // rows: more rows; super_user: the configured super-user id (empty: not set); optional_columns:
  // OTSHIFTREST gets the schema's optional columns.
  explicit EntryEnv(const std::string& rows = {}, const std::string& super_user = {},
                    bool optional_columns = false);
  ~EntryEnv();

  // A new model on the run's values (U1, 201109, end month), opened.
  batchentry::EntryModel& Open();
  std::string Value(const std::string& sql);
  std::vector<std::string> Column(const std::string& sql);

  frame::TCallerParams params;
  std::unique_ptr<db::Fixture> db;
  ui::ScriptedMessages messages;
  ui::HeadlessProgress progress;
  std::unique_ptr<batchentry::EntryModel> model;

 private:
  frame::Secrets secrets_;
  frame::ScopedSecrets secrets_guard_;
  ui::ScopedService<ui::MessageService> messages_guard_{&messages};
};

}  // namespace entrytest
