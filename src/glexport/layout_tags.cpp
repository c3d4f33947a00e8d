// TForm3: the tag expander of the Export Program's layout texts.
#include "glexport/layout_tags.h"

#include "frame/dates.h"
#include "frame/strings.h"
#include "glengine/files/file_tags.h"
#include "platform/sys/format.h"

namespace glexport {

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // accented letters can give.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Item 0 gives M and item 4 gives ME; anything outside 0 to 4 gives A.
std::string CycleLetter(int32_t item) {
  static const char* const kLetters[] = {"M", "B", "S", "E", "ME"};
  return item >= 0 && item < 5 ? kLetters[item] : "A";
}

}  // namespace

TForm3::TForm3(db::Connection& connection, const glengine::TGLRunState& state)
    : AdsTableCode(connection, "CODE.ADT"), state_(state) {
  // The index order must match the category and code pair that the FindKey calls pass. The table
  // itself is opened on first use.
  AdsTableCode.SetIndexFields("CATEGORY;CODE");
}

std::string TForm3::ExpandTags(std::string_view text) {
  if (!AdsTableCode.Active()) AdsTableCode.Open();
  // Cleaning comes after the tags are replaced, so characters brought in by a value, such as the
  // slashes of DDMMYYYY, pass through it too.
  return frame::CleanFileName(
      glengine::ReplaceTags(text, [this](std::string_view name) { return PpEmailMessageHTMLTag(name); }));
}

std::string TForm3::JournalField(std::string_view field) const {
  // The query is optional, so a journal that is unset, closed or empty gives an empty text.
  // Otherwise the value comes from its current row.
  if (JournalQuery == nullptr || !JournalQuery->Active() || JournalQuery->IsEmpty()) return {};
  return JournalQuery->FieldByName(field).AsString();
}

std::string TForm3::CodeField(std::string_view category, std::string_view code, std::string_view field) {
  if (!AdsTableCode.Active()) AdsTableCode.Open();
  if (!AdsTableCode.FindKey({db::Value(category), db::Value(code)})) return {};
  return AdsTableCode.FieldByName(field).AsString();
}

// Tag names match in any case, and an unknown one gives an empty text.
std::string TForm3::PpEmailMessageHTMLTag(std::string_view name) {
  const std::string tag = Upper(name);
  const auto& params = state_.CallerParams;
  // All date tags share this date, built from the run's month and year and not from the current
  // day.
  const sys::Date month_end = frame::MakeDate(params.Month, params.Year, 0);
  if (tag == "MMMYY") return Upper(sys::FormatDateTime("mmm yy", month_end));
  if (tag == "MMYY") return sys::FormatDateTime("mmyy", month_end);
  if (tag == "YYMM") return sys::FormatDateTime("yymm", month_end);
  if (tag == "DDMMYYYY") return sys::FormatDateTime("dd/mm/yyyy", month_end);
  if (tag == "DDMMCCYY") {
    std::string picture;
    // The picture comes from the layout table's current row; a missing or blank one falls back to
    // the short date format.
    if (LayoutTable != nullptr && LayoutTable->Active() && LayoutTable->HasField("FORMAT") &&
        !LayoutTable->Eof()) {
      picture = LayoutTable->FieldByName("FORMAT").AsString();
    }
    if (frame::AllTrim(picture).empty()) picture = frame::ShortDateFormat();
    return sys::FormatDateTime(picture, month_end);
  }
  if (tag == "JNDATE" || tag == "COMID") {
    if (state_.ParamTable == nullptr) return {};
    return glengine::FindParam(*state_.ParamTable, state_.CompanyCode, tag == "JNDATE" ? "REFD" : "COMID")
        .value_or(std::string());
  }
  if (tag == "CYCLE") return CycleLetter(state_.PeriodItem);
  if (tag == "MMM") return Upper(frame::MonthNameLong(params.Month));
  if (tag == "YYYY") return std::to_string(params.Year);
  if (tag == "COMPANY") return state_.CompanyText;
  if (tag == "COMPANYID") {
    if (!AdsTableCode.Active()) AdsTableCode.Open();
    // An unmapped company keeps its own text, where CodeField would return nothing.
    if (!AdsTableCode.FindKey({db::Value("COM"), db::Value(state_.CompanyText)})) return state_.CompanyText;
    return AdsTableCode.FieldByName("MAPCODE").AsString();
  }
  // Both tags are also the column names, so the tag is passed on as the field.
  if (tag == "DESCR" || tag == "GLDESC") return JournalField(tag);
  if (tag == "CST") return JournalField("COST_CENTRE");
  if (tag == "CST_DESC") {
    // Takes two lookups: the line's cost centre first, then its description in the code table.
    const std::string cst = JournalField("COST_CENTRE");
    return CodeField("CST", cst, "DESC");
  }
  return {};
}

}  // namespace glexport
