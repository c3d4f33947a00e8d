// TForm3: the tag expander of the Export Program's layout texts (<#MMMYY>, <#COMPANYID>, ...).
#pragma once

#include <string>
#include <string_view>

#include "glengine/core/run_state.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/sys/date.h"

namespace glexport {

// Lives exactly as long as the Export Program window, which makes it hidden and frees it. Its values
// come from the run state, the product's code table and the two datasets of the window that a caller
// positions before expanding: the layout table (FORMAT of DDMMCCYY) and the journal query (DESCR,
// GLDESC, CST_DESC, CST).
class TForm3 {
 public:
  TForm3(db::Connection& connection, const glengine::TGLRunState& state);

  // text with its tags replaced, then passed through CleanFileName.
  std::string ExpandTags(std::string_view text);
  // The value of one tag (name without regard to case); empty for an unknown tag.
  std::string PpEmailMessageHTMLTag(std::string_view name);

  db::Table AdsTableCode;
  db::Dataset* LayoutTable = nullptr;
  db::Dataset* JournalQuery = nullptr;
  // Today, for the date tags that need it; tests pin it.
  sys::Date Today = sys::Date::Today();

 private:
  std::string JournalField(std::string_view field) const;
  std::string CodeField(std::string_view category, std::string_view code, std::string_view field);

  const glengine::TGLRunState& state_;
};

// The one instance while the Export Program window exists.
inline TForm3* Form3 = nullptr;

}  // namespace glexport
