// The "ERROR LOG REPORT" listing of the run user's problems at the end of a build.
#include "payroll/error_listing.h"

#include <gtest/gtest.h>

#include "glengine/engine_test_util.h"
#include "platform/report/preview.h"

namespace {

// Calls the listing on one data module with an empty log, with only another user's row, then after
// a logged problem; only the last returns true and opens a preview.
TEST(ShowErrorListing, CleanRunShowsNothingAndAProblemRunPreviewsOnlyItsUsersRows) {
  auto db = enginetest::PayrollDb({"company"});
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  testsupport::TempDir pdf_dir;
  report::SetScriptedPreviewFolder(pdf_dir.path().string());
  auto& data = env.MakeDataModule();
  EXPECT_FALSE(data.ShowErrorListing());
  EXPECT_TRUE(env.windows.Shown().empty());
  db->connection().ExecScript("INSERT INTO ERRORLOG (USERID, MSG) VALUES ('USERB', 'not mine')");
  EXPECT_FALSE(data.ShowErrorListing());
  data.LogError("mine");
  EXPECT_TRUE(data.ShowErrorListing());
  // The count covers the whole test, so one window also proves that the call with only USERB's row
  // opened none.
  EXPECT_EQ(env.windows.Shown().size(), 1u);
  EXPECT_EQ(payroll::ErrorLogMessages(db->connection(), "USERA"), std::vector<std::string>{"mine"});
}

}  // namespace
