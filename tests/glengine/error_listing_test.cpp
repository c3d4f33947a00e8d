// The "ERROR LOG REPORT" listing of the run user's problems.
#include "glengine/error_listing.h"

#include <gtest/gtest.h>

#include "glengine/engine_test_util.h"
#include "platform/report/preview.h"

namespace {

// Checks the error listing at two levels: the document laid out from a plain list of messages, and
// the data module's call, which looks up one user's ERRORLOG rows, previews them if there are some
// and returns whether it did. The second test works in stages on one database, so each stage
// builds on the rows left by the one before.
TEST(ErrorLogDocument, TitleHeadingOneLinePerMessageAndPageFooter) {
  const auto doc = glengine::ErrorLogDocument({"Unable to Locate GL 6100", "second problem"});
  ASSERT_EQ(doc.PageCount(), 1);
  const auto texts = doc.AllTexts();
  auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("ERROR LOG REPORT"));
  EXPECT_TRUE(has("MSG"));
  EXPECT_TRUE(has("Unable to Locate GL 6100"));
  EXPECT_TRUE(has("second problem"));
  EXPECT_TRUE(has("1"));  // page number
  EXPECT_EQ(doc.paper, report::Paper::kLetter);
}

TEST(ShowErrorListing, CleanRunShowsNothingAndAProblemRunPreviewsOnlyItsUsersRows) {
  auto db = enginetest::PayrollDb({"company"});
  enginetest::EngineEnv env(*db, "ACME", "USERA");
  testsupport::TempDir pdf_dir;
  report::SetScriptedPreviewFolder(pdf_dir.path().string());
  auto& data = env.MakeDataModule();
  EXPECT_FALSE(data.ShowErrorListing());
  EXPECT_TRUE(env.windows.Shown().empty());
  // A row of USERB must not make USERA's run a problem run: the call returns false again, and the
  // window count of one below belongs to USERA's own message.
  db->connection().ExecScript("INSERT INTO ERRORLOG (USERID, MSG) VALUES ('USERB', 'not mine')");
  EXPECT_FALSE(data.ShowErrorListing());
  data.LogError("mine");
  EXPECT_TRUE(data.ShowErrorListing());
  EXPECT_EQ(env.windows.Shown().size(), 1u);
  EXPECT_EQ(glengine::ErrorLogMessages(db->connection(), "USERA"), std::vector<std::string>{"mine"});
}

}  // namespace
