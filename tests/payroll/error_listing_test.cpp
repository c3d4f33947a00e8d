// The "ERROR LOG REPORT" listing of the run user's problems.
#include "payroll/error_listing.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace {

// Builds the listing from two messages and looks only at its texts: title, heading, both messages
// and the page number must each be a whole text of their own, on one letter page.
TEST(ErrorLogDocument, TitleHeadingOneLinePerMessageAndPageFooter) {
  const auto doc = payroll::ErrorLogDocument({"Unable to Locate GL 6100", "second problem"});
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

}  // namespace
