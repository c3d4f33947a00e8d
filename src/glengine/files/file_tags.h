// The <#NAME> file-name tags of the GL dialog, expanded from the run state alone.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "glengine/core/run_state.h"
#include "platform/sys/date.h"

namespace glengine {

// The value of one tag (name compared without regard to case); the empty text for an unknown tag.
// COMPANY, COMPANYID, DDMMYYYY (run month end), YYYYMMDD (today), JNDATE (GLPARA REFD), COMID,
// CYCLE (M, B, S, E, ME by the "Select Period" item, else A), MMM (JANUARY..), YYYY, and DESCR and
// GLDESC of the Export Program's current journal line (empty without that window).
std::string FileTagValue(const TGLRunState& state, std::string_view name, sys::Date today);

// text with every "<#NAME ...>" replaced by value(NAME), NAME ending at the first white space or ">";
// a "<#" without a closing ">" is copied as it is. The tag syntax both tag expanders share.
std::string ReplaceTags(std::string_view text, const std::function<std::string(std::string_view)>& value);

// text with every tag replaced: "<#" immediately followed by the name, up to the next ">" (text
// after the name and before ">" is ignored). Text outside tags is copied; a "<#" without a closing
// ">" is copied as it is. The result is not cleaned: file names expand through frame::ExpandPathTemplate.
std::string ExpandFileTags(std::string_view text, const TGLRunState& state, sys::Date today);
std::string ExpandFileTags(std::string_view text, const TGLRunState& state);

}  // namespace glengine
