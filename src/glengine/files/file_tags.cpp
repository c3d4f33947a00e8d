// The <#NAME> file-name tags of the GL dialog, expanded from the run state alone.
#include "glengine/files/file_tags.h"

#include <cctype>

#include "frame/dates.h"
#include "frame/strings.h"
#include "platform/db/dataset.h"
#include "platform/sys/format.h"

namespace glengine {

namespace {

// Expands tags in two layers: ReplaceTags scans the text and asks a callback for each tag's value,
// and ExpandFileTags supplies FileTagValue as that callback, bound to the run state and a date.
// The helpers here turn parameters, the journal line and the period choice into text, with empty
// text wherever the source is absent.
std::string Upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values, so bytes above 127 pass through unsigned char first.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string ParamOrEmpty(const TGLRunState& state, std::string_view key) {
  if (state.ParamTable == nullptr) return {};
  return FindParam(*state.ParamTable, state.CompanyCode, key).value_or(std::string());
}

std::string ExportJournalField(const TGLRunState& state, std::string_view field) {
  db::Dataset* line = state.ExportJournal;
  // A closed or empty journal has no current line to read, so the tag becomes empty text.
  if (line == nullptr || !line->Active() || line->IsEmpty()) return {};
  return line->FieldByName(field).AsString();
}

std::string CycleLetter(int32_t item) {
  switch (item) {
    case 0:
      return "M";
    case 1:
      return "B";
    case 2:
      return "S";
    case 3:
      return "E";
    case 4:
      return "ME";
    default:
      return "A";
  }
}

sys::Date RunMonthEnd(const TGLRunState& state) {
  return frame::MakeDate(state.CallerParams.Month, state.CallerParams.Year, 0);
}

}  // namespace

std::string FileTagValue(const TGLRunState& state, std::string_view name, sys::Date today) {
  const std::string tag = Upper(name);
  if (tag == "COMPANY") return state.CompanyText;
  if (tag == "COMPANYID") return frame::AllTrim(state.CallerParams.CompanyId);
  if (tag == "DDMMYYYY") return sys::FormatDateTime("ddmmyyyy", RunMonthEnd(state));
  if (tag == "YYYYMMDD") return sys::FormatDateTime("yyyymmdd", today);
  if (tag == "JNDATE") return ParamOrEmpty(state, "REFD");
  if (tag == "COMID") return ParamOrEmpty(state, "COMID");
  if (tag == "CYCLE") return CycleLetter(state.PeriodItem);
  if (tag == "MMM") return Upper(frame::MonthNameLong(state.CallerParams.Month));
  if (tag == "YYYY") return std::to_string(state.CallerParams.Year);
  // The upper-cased tag doubles as the name of the journal field.
  if (tag == "DESCR" || tag == "GLDESC") return ExportJournalField(state, tag);
  return {};
}

std::string ReplaceTags(std::string_view text, const std::function<std::string(std::string_view)>& value) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find("<#", pos);
    // The search starts behind "<#"; without an opening, close takes npos too, so one test below
    // covers both cases.
    const size_t close = open == std::string_view::npos ? open : text.find('>', open + 2);
    if (close == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, open - pos));
    // For "GL<#YYYY>.txt" open is 2 and close is 8, inside is "YYYY", and scanning resumes at 9
    // with ".txt".
    const std::string_view inside = text.substr(open + 2, close - open - 2);
    size_t name_end = 0;
    while (name_end < inside.size() && !std::isspace(static_cast<unsigned char>(inside[name_end])))
      ++name_end;
    // The value is appended without being scanned again, so a tag inside a value stays as text.
    out += value(inside.substr(0, name_end));
    pos = close + 1;
  }
  return out;
}

std::string ExpandFileTags(std::string_view text, const TGLRunState& state, sys::Date today) {
  return ReplaceTags(text, [&](std::string_view name) { return FileTagValue(state, name, today); });
}

std::string ExpandFileTags(std::string_view text, const TGLRunState& state) {
  return ExpandFileTags(text, state, sys::Date::Today());
}

}  // namespace glengine
