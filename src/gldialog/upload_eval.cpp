// The field-code evaluator of text upload files: one table from field code to the function that makes
// the field's text, then the separator rules of the layout.
#include "gldialog/upload_eval.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QLineEdit>

#include "frame/dates.h"
#include "frame/numbers.h"
#include "frame/strings.h"
#include "gldialog/reference.h"
#include "glengine/core/work_tables.h"
#include "platform/db/value.h"
#include "platform/sys/codepage.h"
#include "platform/sys/format.h"
#include "platform/ui/messages.h"

namespace gldialog {

namespace {

// A value made up only of what AllTrim strips counts as empty, so a column holding nothing but
// padding is treated like one with no content.
bool Blank(std::string_view s) { return frame::AllTrim(s).empty(); }

// The search resumes after the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty: it would match at each position
// and the loop would never end.
std::string ReplaceAll(std::string s, std::string_view find, std::string_view with) {
  for (size_t pos = s.find(find); pos != std::string::npos; pos = s.find(find, pos + with.size()))
    s.replace(pos, find.size(), with);
  return s;
}

// The justification words an amount code accepts.
enum Just : unsigned { kX = 1, kRSpace = 2, kR = 4, kL = 8, kAll = 16 };

// Everything one call reads: the context, the layout row, its width, the run and the journal line.
struct Eval {
  // The members are references into the caller's objects, apart from the width. An Eval is built
  // on the stack for one FormulaCodeValue call and must not outlive the context, row or layout it
  // was given.
  TUploadContext& c;
  const TUploadField& row;
  const TUploadLayout& layout;
  // Width in characters of code page 1252, not in UTF-8 bytes; FitText, CutText, PadText and Chars
  // all measure that way.
  int32_t W;
  const glengine::TGLRunState& st;
  // Read at whichever record it stands on. Nothing here moves it, so the caller must have
  // positioned it on the journal line being written.
  db::Dataset& line;

  const std::string& Glid() const { return st.GLID; }
  const std::string& Company() const { return st.CompanyCode; }
  std::string Col(std::string_view name) const { return line.FieldByName(name).AsString(); }
  sys::Currency Money(std::string_view name) const { return line.FieldByName(name).AsCurrency(); }
  std::string Side() const { return Col("DEBIT_CREDIT"); }
  // The side is compared exactly, so a line that is neither "D" nor "C" is neither debit nor
  // credit. Codes that test a single side therefore treat such a line as the opposite one: PKEY,
  // which asks for Credit, gives it "40".
  bool Debit() const { return Side() == "D"; }
  bool Credit() const { return Side() == "C"; }

  // Blanks appended up to W, or the first W characters.
  std::string Fit(std::string_view s) const { return FitText(s, W); }
  // Shortens but never fills, unlike Fit. Codes that need both the limit and some other filling
  // cut first and pad afterwards.
  std::string Cut(std::string_view s) const { return CutText(s, W); }
  // Trimmed when the row's VALUE is "ALL".
  std::string All(std::string s) const { return row.Value == "ALL" ? frame::AllTrim(s) : s; }

  // Whether the field keeps its width in the line: the separator rules trim a delimited field.
  bool KeepsWidth() const;
  // A number the rules would cut to the field: refused when wider, as its first characters alone would
  // say another number. A field of width 0 is empty by design and takes nothing.
  const std::string& Whole(const std::string& text) const {
    // With width 5, "12345" passes and "123456" is refused. Width 0 is let through here because
    // the Cut or Fit around the call then empties the field.
    if (W > 0 && Chars(text) > W) Refuse(text);
    return text;
  }
  // A value the rules put in the field whole: wider than a field that keeps its width, it would move
  // every field after it.
  std::string Placed(std::string text) const {
    // Width 0 has no exemption here, unlike in Whole: text in a width-keeping field of width 0
    // would still push the later fields along. A delimited field is not checked, since its
    // separator marks where it ends.
    if (KeepsWidth() && Chars(text) > W) Refuse(text);
    return text;
  }
  // Always throws, which lets Whole and Placed carry on without an error return.
  [[noreturn]] void Refuse(std::string_view text) const;
  // Counts after conversion to the single-byte code page: an accented letter such as é takes two
  // bytes in UTF-8 but one place in the field.
  static int32_t Chars(std::string_view s) { return static_cast<int32_t>(sys::Utf8ToCp1252(s).size()); }

  // Keeps an absent parameter apart from an empty one. CUR, RUN and FILENAME depend on the
  // difference; ParamOrEmpty merges the two for codes that do not.
  std::optional<std::string> Param(std::string_view key) const { return glengine::RunParam(st, key); }
  std::string ParamOrEmpty(std::string_view key) const { return Param(key).value_or(std::string()); }

  std::string Period() const { return st.PeriodText; }
  // The period text is read by position, counted from 1, as four digits of year and then two of
  // month: "202403" gives month "03", and the two functions below give "2024" and "24".
  std::string PeriodMonth() const { return frame::SubStr(st.PeriodText, 5, 2); }
  std::string PeriodYear4() const { return frame::SubStr(st.PeriodText, 1, 4); }
  std::string PeriodYear2() const { return frame::SubStr(st.PeriodText, 3, 2); }
  sys::Date MonthEnd() const { return frame::MakeDate(st.CallerParams.Month, st.CallerParams.Year, 0); }
  // Taken from the run's numeric year rather than the period text; 2005 % 100 is 5, which is why
  // it needs padding to "05".
  std::string RunYear2() const { return frame::ZeroPad2(st.CallerParams.Year % 100); }

  // The FORMAT column of the row; the dataset's error when the table has none.
  const std::string& FormatColumn() const {
    if (!layout.HasFormatColumn) throw db::Error("field not found: FORMAT");
    return row.Format;
  }

  // The amount justification chosen by the row's VALUE among the words allowed. "X" and "ALL" give the
  // amount without a width; the others never cut it nor let it move the fields after it.
  std::string Justified(std::string text, unsigned allowed) const {
    // The word in VALUE counts only if the calling code allows it; otherwise it falls through to
    // the zero fill at the end. For "1234.50" in width 10, "RSPACE" and "L" put three blanks in
    // front, "R" puts three behind, and no word gives "0001234.50".
    const std::string& v = row.Value;
    if (v == "X" && (allowed & kX)) return frame::RTrim(text);
    if (v == "RSPACE" && (allowed & kRSpace)) return Placed(PadText(text, W, ' ', true));
    if (v == "R" && (allowed & kR)) return Placed(PadText(text, W, ' ', false));
    if (v == "L" && (allowed & kL)) return Placed(PadText(text, W, ' ', true));
    if (v == "ALL" && (allowed & kAll)) return frame::AllTrim(text);
    // Whole runs before the fill, so a number with too many digits is refused instead of losing
    // some. After that check Cut has an effect only at width 0 or less, where it leaves the field
    // empty.
    return Cut(PadText(Whole(text), W, '0', true));
  }

  // The first value of a one-column look-up, nullopt when no row matches.
  std::optional<std::string> Lookup(std::string_view sql,
                                    std::initializer_list<std::pair<const char*, db::Value>> params) const {
    // Each call runs its own query, so a field code that uses a look-up costs one round trip per
    // journal line. If several rows match, the first one delivered is used, as the statements give
    // no order.
    db::Query q(*c.Connection);
    q.SetSql(sql);
    for (const auto& [name, value] : params) q.SetParam(name, value);
    q.Open();
    // Tested before the first field is read, so that callers can tell "no row" from a row with a
    // blank value and choose their own default.
    if (q.IsEmpty()) return std::nullopt;
    q.First();
    return q.Field(0).AsString();
  }
  std::optional<std::string> AccountField(std::string_view column) const {
    // A column name cannot be bound as a parameter, so it is joined into the statement. The
    // callers give the fixed names CONTROL and GLTYPE; text from the layout or the journal must
    // not be passed here.
    return Lookup("SELECT " + std::string(column) + " FROM GLCODE WHERE GLCODE = :G", {{"G", Col("GLCODE")}});
  }
  std::optional<std::string> AllowanceDesc() const {
    // The journal line's EMPCODE serves as the allowance code, and the year is bound as text. DESC
    // is an SQL keyword, hence the quotes around the column name.
    return Lookup("SELECT \"DESC\" FROM ALLOWNCE WHERE ALLOW_CODE = :A AND \"YEAR\" = :Y",
                  {{"A", Col("EMPCODE")}, {"Y", std::to_string(st.CallerParams.Year)}});
  }
  // The number of the run user's journal lines on one side.
  int64_t SideCount(std::string_view side) const {
    db::Query q(*c.Connection);
    // A COUNT without grouping returns exactly one row, even for a user with no lines, so no empty
    // check is needed before the value is read.
    q.SetSql("SELECT COUNT(*) AS V FROM GLCOST WHERE USERID = :U AND DEBIT_CREDIT = :S");
    q.SetParam("U", st.CallerParams.UserId);
    q.SetParam("S", side);
    q.Open();
    q.First();
    return q.Field(0).AsInteger();
  }

  // The common picture for amounts with two decimals: 1234.5 gives "1234.50", with no thousands
  // separator.
  std::string Amount2(sys::Currency v) const { return sys::FormatCurrency("0.00", v); }
  std::string RefText(bool description) const;
  sys::Date RefDate() const;
};

std::string Eval::RefText(bool description) const {
  // The reference form is optional. Without it the text is empty, and REF and DESC then fill their
  // field with blanks.
  if (c.Reference == nullptr) return {};
  const QLineEdit* edit = description ? c.Reference->wwDBEditDesc : c.Reference->wwDBEditRef;
  return edit->text().toStdString();
}

sys::Date Eval::RefDate() const {
  // Without the form the context's current date stands in, so PDATE and the date of layout BIJ
  // still have something to print.
  if (c.Reference == nullptr) return c.Today();
  const QDate d = c.Reference->wwDBDateTimePicker1->date();
  return sys::Date::FromYmd(d.year(), d.month(), d.day());
}

// The layouts whose every field is trimmed and followed by a tab.
bool TabLayout(std::string_view id) { return IsOneOf(id, {"JOV2", "JOV", "JIB", "MIR", "LAZ", "KEB"}); }

// As the separator rules below leave the field: only an untrimmed field keeps its width.
bool Eval::KeepsWidth() const {
  // These tests mirror WithSeparator in the same order and must change together with it. If they
  // disagree, Placed either refuses text that a separator would have delimited or lets a fixed
  // field grow and shift its neighbours.
  const std::string& id = Glid();
  if (id == "PUVANE") return true;
  if (id == "TOLMAR" || TabLayout(id)) return false;
  if (!layout.HasDelimiterColumn) return true;
  // A field with the apostrophe format is trimmed behind its apostrophe, so it loses its width
  // even when it has no delimiter.
  if (layout.HasFormatColumn && row.Format == "'") return false;
  return row.Delimiter.empty() || row.Delimiter == "L" || row.Delimiter == "R";
}

// Names the field as the layout does and the record; a detail record also by its journal line.
void Eval::Refuse(std::string_view text) const {
  std::string record;
  // An empty type counts as detail, and so does a first letter other than H, B or T.
  switch (row.FieldType.empty() ? 'D' : row.FieldType[0]) {
    case 'H':
      record = "the header record";
      break;
    case 'B':
      record = "the body record";
      break;
    case 'T':
      record = "the trailer record";
      break;
    default: {
      std::string journal_line;
      for (const auto& [label, column] :
           {std::pair{"GL Code", "GLCODE"}, std::pair{"Cost Centre", "COST_CENTRE"},
            std::pair{"DR/CR", "DEBIT_CREDIT"}}) {
        // A column the journal does not have, or whose value is blank, is left out of the message,
        // so building the error text does not depend on the full set of columns.
        if (!line.HasField(column) || Blank(Col(column))) continue;
        journal_line +=
            (journal_line.empty() ? " (" : ", ") + std::string(label) + " : " + frame::AllTrim(Col(column));
      }
      // The bracket is closed only if one was opened. A full text reads, for example, "detail
      // record 12 (GL Code : 6100, DR/CR : D)", and just "detail record 12" when no column had a
      // value.
      record = "detail record " + std::to_string(c.DetailLineNo) + journal_line +
               (journal_line.empty() ? "" : ")");
    }
  }
  // The exception leaves FormulaCodeValue before it stores LastFieldValue, which keeps the value
  // of the field before. The message tells the user that nothing was written, so a caller that
  // catches this must not keep a partly built file.
  throw std::runtime_error("The value " + frame::AllTrim(text) + " does not fit field " + row.FieldType +
                           " (" + row.FormulaCode + ", width " + std::to_string(W) + ") of " + record +
                           "; nothing was written.");
}

using CodeFn = std::string (*)(Eval&);

// ---- Dates and periods -------------------------------------------------------------------------

std::string Mm(Eval& e) {
  int month = e.st.CallerParams.Month;
  // This company's months are counted from October: 10 becomes 1, 12 becomes 3, 1 becomes 4 and 9
  // becomes 12. The shift has to come before the number is turned into text, as it can change the
  // count of digits.
  if (e.Company() == "PEW") month = month >= 10 ? month - 9 : month + 3;
  const std::string text = std::to_string(month);
  // A month that already fills the field needs no padding. Below, month 3 in width 2 becomes "03"
  // for the listed companies and "3" followed by a blank for the others.
  if (static_cast<int32_t>(text.size()) >= e.W) return e.Cut(text);
  if (IsOneOf(e.Company(), {"FOLBAT", "TORVELI", "PEW", "KEB", "KIRO"})) return PadText(text, e.W, '0', true);
  return PadText(text, e.W, ' ', false);
}

// Gives the end date of the period as year and month followed by "9999": an end date in March 2024
// gives "24039999". A period with no row gives an empty field, while a row without a date gives
// "9999" alone.
std::string Fsys(Eval& e) {
  db::Query q(*e.c.Connection);
  q.SetSql("SELECT END_DATE FROM PGRP_TRX WHERE PAY_GROUP = 'FSYS' AND PERIOD = :P");
  q.SetParam("P", e.Period());
  q.Open();
  if (q.IsEmpty()) return {};
  q.First();
  const auto end = q.Field(0).AsDate();
  return (end ? sys::FormatDateTime("yymm", *end) : std::string()) + "9999";
}

// ---- Journal-line texts ------------------------------------------------------------------------

std::string FieldCode(Eval& e) {
  // VALUE names the journal column to print, and its name also decides the formatting. The
  // upper-case copy makes those comparisons independent of how the layout spells the column.
  const std::string column = frame::AllTrim(e.row.Value);
  const std::string upper = db::ToUpper(column);
  const db::Value v = e.line.FieldByName(column);
  if (e.Glid() == "PUVANE") {
    const bool after = e.row.Delimiter == "R";
    if (upper == "AMOUNT") {
      // This layout takes the amount in whole cents without a decimal point: 12.34 in width 8
      // becomes "00001234", or "1234" and four blanks when the delimiter is "R". FAMOUNT does not
      // pass here and keeps its two decimals.
      const std::string cents = sys::FormatCurrency("0", v.AsCurrency() * int64_t{100});
      return e.Placed(after ? PadText(cents, e.W, '0', false) : PadText(cents, e.W, '0', true));
    }
  }
  std::string text;
  if (upper == "CLAIM_DATE") {
    const auto d = v.AsDate();
    text = d ? sys::FormatDateTime("dd-mm-yyyy", *d) : std::string();
  } else if (upper == "EX_RATE") {
    text = sys::FormatFloat("0.000000", v.AsFloat());
  } else if (upper == "AMOUNT" || upper == "FAMOUNT") {
    text = e.Amount2(v.AsCurrency());
  } else {
    // Plain text is cut to the width first, so Placed below cannot refuse it. The dates, rates and
    // amounts above are left whole and are refused if they are too wide for a fixed field.
    text = e.Cut(v.AsString());
  }
  // Only this layout pads the result here. In the others the field comes out trimmed, and the
  // width has served merely to cut plain text.
  if (e.Glid() == "PUVANE")
    return e.Placed(e.row.Delimiter == "R" ? PadText(text, e.W, ' ', false) : PadText(text, e.W, ' ', true));
  return frame::AllTrim(text);
}

std::string Gldes(Eval& e) {
  std::string text = e.Col("GLDESC");
  if (e.Glid() == "MIR") {
    // What follows the account description is the allowance's description, else the employee code
    // itself, else nothing. It is joined before Fit, so in a narrow field the added part is the
    // first to be cut.
    if (const auto desc = e.AllowanceDesc())
      text += " , " + *desc;
    else if (!Blank(e.Col("EMPCODE")))
      text += " , " + e.Col("EMPCODE");
  }
  return e.All(e.Fit(text));
}

// GLDESC, FORMAT_AMOUNT, CHAR1, CHAR2, POSTINGKEY: blank is empty except for layout BOLTAR.
std::string PlainColumn(Eval& e, std::string_view column) {
  const std::string value = e.Col(column);
  // The early return gives a truly empty field where Fit would give W blanks. Layout BOLTAR keeps
  // the blanks, unless VALUE is "ALL", which trims them.
  if (e.Glid() != "BOLTAR" && Blank(value)) return {};
  return e.All(e.Fit(value));
}

// The part, 0 to 3, selects one entry in each array and must stay in that range. Debit lines slice
// the mapped cost centre and other lines the account code, whose slices start five places later:
// part 1 takes characters 6 to 10 of the first, or 11 to 15 of the second.
std::string CostCentreSlice(Eval& e, int part) {
  static constexpr int kCostStart[] = {1, 6, 11, 16};
  static constexpr int kCount[] = {5, 5, 5, 2};
  static constexpr int kAccountStart[] = {6, 11, 16, 21};
  if (e.Debit()) {
    const std::string cc = e.Col("COST_CENTRE");
    const auto costctr = e.Lookup("SELECT COSTCTR FROM CTRSETUP WHERE CODE = :C", {{"C", cc}});
    if (!costctr) {
      // A missing mapping is reported but does not stop the run; the field is filled with blanks
      // so that the later ones stay in place. Each slice does its own look-up, so a layout with
      // several of them shows the message once for each.
      ui::Messages().Inform("Information", "GL Mapping for Cost Centre " + cc + " not found !");
      return frame::Space(e.W);
    }
    return e.Fit(frame::SubStr(*costctr, kCostStart[part], kCount[part]));
  }
  return e.Fit(frame::SubStr(e.Col("GLCODE"), kAccountStart[part], kCount[part]));
}

std::string Actam(Eval& e) {
  std::string text = e.Col("COST_CENTRE") + e.Col("GLCODE");
  static constexpr std::pair<const char*, const char*> kPairs[] = {
      {"PS", "0"}, {"PB", "2"}, {"CS", "1"}, {"CB", "3"}};
  // The pairs are tried in this order and the loop stops at the first one found, so a text holding
  // both "PS" and "CS" has only "PS" replaced.
  for (const auto& [find, with] : kPairs) {
    if (text.find(find) != std::string::npos) {
      text = ReplaceAll(text, find, with);
      break;
    }
  }
  // The positions are counted after the replacement, which shortens the text by one character per
  // match. Cost centre "10PS4" with account "567890" becomes "1004567890" and then "10.045.67890".
  text = frame::SubStr(text, 1, 2) + "." + frame::SubStr(text, 3, 3) + "." + frame::SubStr(text, 6, 6);
  return e.All(e.Fit(e.Cut(text)));
}

// Layouts HUV, VUNT and TOLMAR are tested before VALUE, so for them VALUE does not choose the
// composition. For the rest, a VALUE naming a combination wins over the layout's own rule, except
// for WUP, which shares a branch with one of them. The result is then fitted, and trimmed if VALUE
// is "ALL".
std::string Account(Eval& e) {
  const std::string gl = e.Col("GLCODE");
  const std::string cc = e.Col("COST_CENTRE");
  const bool has_cc = !Blank(cc);
  const std::string& id = e.Glid();
  std::string text;
  if (id == "HUV") {
    // Only the account is cut here; the cost centre follows directly, and a missing one is
    // replaced by a fixed run of zeros: "4000" gives "4000-000-000-000". The Fit at the end limits
    // the whole.
    text = e.Cut(gl) + (has_cc ? cc : "-000-000-000");
  } else if (id == "VUNT") {
    text = (has_cc ? cc + "." : "") + gl;
  } else if (id == "TOLMAR") {
    const std::string dept = e.Col("DEPARTMENT");
    // The department comes last here, whereas the combination below puts it between account and
    // cost centre. Each blank part is dropped together with its hyphen.
    text = gl + (has_cc ? "-" + cc : "") + (Blank(dept) ? "" : "-" + dept);
  } else if (e.row.Value == "GLCODE+COST_CENTRE") {
    text = has_cc ? gl + "-" + e.Col("DEPARTMENT") + "-" + cc : gl;
  } else if (e.row.Value == "GLCODE_COST_CENTRE" || id == "WUP") {
    text = gl + cc;
  } else if (id == "WEK") {
    text = has_cc ? gl + "-" + cc : gl;
  } else if (id == "BIJ") {
    const auto mapped =
        e.Lookup("SELECT GLACT FROM GLMAP WHERE COSTCENTRE = :C AND ACCT = :A", {{"C", cc}, {"A", gl}});
    if (mapped) {
      // A debit line must have a mapping, and its absence ends the evaluation with an error. Other
      // lines fall back to their own account code.
      text = e.Cut(*mapped);
    } else if (e.Debit()) {
      throw std::runtime_error("Map code not found for Cost Centre " + cc + " GL Code : " + gl);
    } else {
      text = e.Cut(gl);
    }
  } else {
    text = e.Cut(gl);
  }
  return e.All(e.Fit(text));
}

// ---- Sides, keys and flags ---------------------------------------------------------------------

std::string DrCr(Eval& e) {
  const std::string& id = e.Glid();
  std::string text;
  if (IsOneOf(id, {"DOF", "BUNZ"})) {
    // Credit is the side tested here and in the last list below, so a line with some other side
    // value is given the debit key.
    text = e.Credit() ? "CR" : "DR";
  } else if (id == "KEB" && e.Col("GLCODE").starts_with("SGS")) {
    // Has to stand before the list that also contains KEB: accounts starting with "SGS" take this
    // key on either side, and the layout's remaining accounts go on to 50 or 40.
    text = "31";
  } else if (IsOneOf(id, {"BRUNALKO", "PORTIVAN", "TORVELI", "PEW", "BOLTAR", "KUMB", "LAZ", "KEB"})) {
    text = e.Credit() ? "50" : "40";
  } else {
    text = e.Side();
  }
  return e.Fit(text);
}

std::string Gst(Eval& e) {
  static const std::map<std::string, std::string, std::less<>> kRates = {
      {"T5", "5%"}, {"T6", "6%"}, {"T7", "7%"}, {"T8", "8%"}, {"T10", "7%"}};
  const auto it = kRates.find(frame::AllTrim(e.Col("EMPCODE")));
  // A tax code found in EMPCODE decides by itself, without a query; T7 and T10 share one rate.
  // Otherwise the account's CONTROL is read, and an account that is not in the table gives "N".
  if (it != kRates.end()) return it->second;
  return e.AccountField("CONTROL").value_or("") == "E" ? "E" : "N";
}

std::string BusinessArea(Eval& e) {
  const std::string cc = e.Col("COST_CENTRE");
  if (Blank(cc)) return "BA99";
  const auto area = e.Lookup("SELECT BUSINESS_AREA FROM CTRSETUP WHERE COSTCTR = :C", {{"C", cc}});
  // The default covers three cases: a blank cost centre, which skips the query, a cost centre
  // without a row, and a row with a blank area. This look-up matches on COSTCTR, while
  // CostCentreSlice matches the same table on CODE.
  return area && !Blank(*area) ? *area : "BA99";
}

// ---- Amounts -----------------------------------------------------------------------------------

std::string SideAmount(Eval& e, bool on_side) {
  // A line of the other side prints a zero with the same justification instead of an empty field,
  // so debit and credit columns set side by side stay aligned.
  return e.Justified(on_side ? e.Amount2(e.Money("AMOUNT")) : "0.00", kX | kRSpace | kR | kL | kAll);
}

std::string Amt(Eval& e) {
  const std::string& id = e.Glid();
  const sys::Currency amount = e.Money("AMOUNT");
  std::string text;
  if (IsOneOf(id, {"FEG", "MUSKELA"})) {
    text = e.Amount2(amount);
    // In these layouts VALUE "C" or "D" names the side a column shows, and an amount of the
    // opposite side is printed as zero there.
    if ((e.row.Value == "C" && e.Debit()) || (e.row.Value == "D" && e.Credit())) text = "0.00";
    // Filled with blanks behind before Justified runs. "C" and "D" are not justification words, so
    // Justified would otherwise put zeros in front; a text already W wide leaves it nothing to
    // add.
    text = PadText(text, e.W, ' ', false);
  } else if (id == "GARVIL") {
    // The amount is written without a decimal point and in thousandths here: 12.34 gives "12340".
    // The last branch writes cents, so the same amount gives "1234".
    text = sys::FormatCurrency("0", amount * int64_t{1000});
  } else if (IsOneOf(id, {"FOLBAT", "PORTIVAN", "KULMA", "GIV", "JOV2", "JOV", "KY", "DOF", "BOLTAR"})) {
    text = e.Amount2(amount);
  } else if (e.row.Desc == "0.00" || IsOneOf(id, {"VUNT", "LAZ", "KEB"})) {
    text = e.Amount2(amount);
  } else {
    text = sys::FormatCurrency("0", amount * int64_t{100});
  }
  // "ALL" is not among the words allowed here, so a row with that VALUE gets the zero-filled form.
  return e.Justified(text, kX | kRSpace | kL | kR);
}

// CR-AMT and DR-AMT: rounded to cents, the row's picture, "0.00" given as empty.
std::string RoundedAmount(Eval& e, std::string_view column) {
  const double rounded = frame::RoundDec(e.Money(column).ToLongDouble(), 2);
  const std::string picture = e.layout.HasFormatColumn && !Blank(e.row.Format) ? e.row.Format : "0.00";
  const std::string text = sys::FormatFloat(picture, rounded);
  // The test is on the finished text, so a zero is left empty only if the picture prints it as
  // "0.00"; under another picture it stays visible. No width is applied.
  return text == "0.00" ? std::string() : text;
}

std::string Crd(Eval& e) {
  // The total is read from the journal table again on each call, through the same per-line
  // rounding as the printed amounts, so it agrees with the sum of the lines.
  const sys::Currency total = PrintedJournalTotals(*e.c.Connection, e.st.CallerParams.UserId).Debit;
  const std::string text = IsOneOf(e.Glid(), {"MIR", "LAZ", "KEB", "FEG"})
                               ? e.Amount2(total)
                               : sys::FormatCurrency("0+", total * int64_t{100});
  return e.Justified(text, kX | kRSpace | kR | kL | kAll);
}

// ---- Parameters and run texts ------------------------------------------------------------------

std::string CutFitParam(Eval& e, std::string_view key) { return e.Fit(e.Cut(e.ParamOrEmpty(key))); }

std::string Refn(Eval& e) {
  std::string text = e.Cut(e.ParamOrEmpty("REFN"));
  if (e.Company() == "TORVELI") {
    // For this company the text replaces the REFN parameter completely. The journal source only
    // picks the opening words, and the run's month and two-digit year follow, as in "ZAM PAYROLL
    // - MAR 24".
    text = std::string(e.c.JournalSource != "GPY" ? "CPF PAYMENT  - " : "ZAM PAYROLL  - ") +
           frame::MonthAbbrUpper(e.st.CallerParams.Month) + " " + e.RunYear2();
  }
  text = e.Fit(text);
  if (e.layout.HasDelimiterColumn) {
    // The trim removes the blanks Fit has just added, but the text has already been limited to W.
    // "L" then fills in front and "R" behind; with another delimiter the text stays trimmed for
    // WithSeparator to finish.
    text = frame::AllTrim(text);
    if (e.row.Delimiter == "L") text = PadText(text, e.W, ' ', true);
    if (e.row.Delimiter == "R") text = PadText(text, e.W, ' ', false);
  }
  return text;
}

std::string Refd(Eval& e) {
  const std::string param = e.ParamOrEmpty("REFD");
  // The parameter may hold the literal picture YYYY/MM/DD, which stands for the date MonthEnd
  // gives; other content is used as it is, up to the width.
  std::string text =
      frame::AllTrim(param) == "YYYY/MM/DD" ? sys::FormatDateTime("yyyy/mm/dd", e.MonthEnd()) : e.Cut(param);
  // Added after the cut but before the fit, so the month is lost if the field has no room:
  // "2024/03/31 - MAR" needs width 16, and width 10 leaves just the date.
  if (e.Company() == "TORVELI") text += " - " + frame::MonthAbbrUpper(e.st.CallerParams.Month);
  return e.Fit(text);
}

std::string Pdesc(Eval& e) {
  const sys::Date end = e.MonthEnd();
  const std::string& co = e.Company();
  std::string text;
  // The company picks the wording as well as the form of the period: month name with a two-digit
  // year, with a four-digit year, or, by default, the run's period number. Fit then cuts a long
  // text at W.
  if (co == "KY") {
    text = "LOK Payroll_" + sys::FormatDateTime("mmm yy", end);
  } else if (co == "KAF") {
    text = " Payroll_" + sys::FormatDateTime("mmm yy", end);
  } else if (co == "GIV") {
    text = sys::FormatDateTime("mmm yyyy", end) + " - Payroll Salary";
  } else if (co == "PEW") {
    text = sys::FormatDateTime("mmm yyyy", end) + " - Payroll Cost";
  } else if (co == "SKOLDA") {
    text = "PAYROLL FOR THE MONTH OF " + sys::FormatDateTime("mmm yyyy", end);
  } else {
    text = "PAYROLL FOR THE MONTH OF " + std::to_string(e.st.CallerParams.Period);
  }
  return e.Fit(text);
}

std::string FileNameCode(Eval& e) {
  std::string text = e.c.ChosenFileName;
  // Both kinds of slash are accepted as the folder separator. A name without a folder is kept
  // whole.
  const size_t slash = text.find_last_of("/\\");
  if (slash != std::string::npos) text = text.substr(slash + 1);
  if (e.Company() == "GIV") {
    // The parameter replaces the chosen name whenever it is present, even if it is empty; only an
    // absent one leaves the file name in force.
    if (const auto name = e.Param("EXPORTFI")) text = *name;
  }
  return e.Fit(text);
}

// ---- The code table ----------------------------------------------------------------------------

const std::map<std::string, CodeFn, std::less<>>& CodeTable() {
  // Built once, at the first call. The entries capture nothing, so they convert to plain function
  // pointers, and std::less<> allows a search by string_view without building a string. Codes are
  // case-sensitive. If a code were entered twice, the map would keep the first entry and drop the
  // second without a message.
  static const std::map<std::string, CodeFn, std::less<>> table = {
      // Dates and periods
      {"JDATE", [](Eval& e) { return sys::FormatDateTime(e.FormatColumn(), e.MonthEnd()); }},
      {"YMD", [](Eval& e) { return sys::FormatDateTime(e.FormatColumn(), e.MonthEnd()); }},
      {"DATE",
       [](Eval& e) {
         // VALUE holds the date picture. Layout BIJ prints the date entered on the reference form;
         // the others print the current time of the context.
         const std::string text = e.Glid() == "BIJ" ? sys::FormatDateTime(e.row.Value, e.RefDate())
                                                    : sys::FormatDateTime(e.row.Value, e.c.Now());
         return e.All(e.Cut(text));
       }},
      {"PDATE", [](Eval& e) { return frame::AllTrim(e.Cut(sys::FormatDateTime(e.row.Value, e.RefDate()))); }},
      {"TODAY", [](Eval& e) { return frame::DateToJulian(sys::FormatDateTime("dd/mm/yyyy", e.c.Today())); }},
      {"TODAT", [](Eval& e) { return sys::FormatDateTime(e.FormatColumn(), e.c.Now()); }},
      {"TODATE", [](Eval& e) { return sys::FormatDateTime(e.FormatColumn(), e.c.Now()); }},
      {"HMS", [](Eval& e) { return sys::FormatDateTime("hhnnss", e.c.Now()); }},
      {"4Y2M", [](Eval& e) { return e.Cut(std::to_string(e.st.CallerParams.Year) + e.PeriodMonth()); }},
      {"4Y3M", [](Eval& e) { return e.Cut(std::to_string(e.st.CallerParams.Year) + "0" + e.PeriodMonth()); }},
      {"MMYY", [](Eval& e) { return e.PeriodMonth() + e.PeriodYear2(); }},
      {"YYYYMMM", [](Eval& e) { return e.PeriodYear4() + "0" + e.PeriodMonth(); }},
      {"YYMM", [](Eval& e) { return e.PeriodYear2() + std::to_string(e.st.CallerParams.Month); }},
      {"YYYY", [](Eval& e) { return e.Fit(std::to_string(e.st.CallerParams.Year)); }},
      {"MM", Mm},
      {"PWEEK", [](Eval& e) { return "PAYROLL FOR WEEK # " + std::to_string(e.st.PeriodItem + 1); }},
      {"FSYS", Fsys},
      {"JDEDT", [](Eval&) { return std::string(); }},
      // Journal-line texts
      {"EMPCODE", [](Eval& e) { return e.Fit(e.Col("EMPCODE")); }},
      {"EMPC", [](Eval& e) { return e.Fit(e.Col("EMP_NO")); }},
      {"FIX", [](Eval& e) { return e.Fit(e.row.Value); }},
      {"EX_RATE", [](Eval& e) { return e.Col("EXRATE"); }},
      {"EXRATE",
       [](Eval& e) {
         // The currency code is taken from the journal column CHAR2. This is a look-up in the rate
         // table for the run's period, whereas the code EX_RATE copies a column of the journal
         // line.
         const auto rate = e.Lookup("SELECT EX_RATE FROM EXRATE WHERE CURR = :C AND PERIOD = :P",
                                    {{"C", e.Col("CHAR2")}, {"P", e.Period()}});
         // A missing rate gives an empty field, not W blanks.
         return rate ? e.Fit(*rate) : std::string();
       }},
      {"CSTDESC",
       [](Eval& e) {
         // An unknown cost centre becomes W blanks here, because the empty default still goes
         // through Fit.
         return e.Fit(e.Lookup("SELECT \"DESC\" FROM CODE WHERE CATEGORY = 'CST' AND CODE = :C",
                               {{"C", e.Col("COST_CENTRE")}})
                          .value_or(""));
       }},
      {"ALDESC", [](Eval& e) { return e.Fit(e.AllowanceDesc().value_or("")); }},
      {"ACT2",
       [](Eval& e) {
         const std::string n = frame::AllTrim(e.row.Value);
         // std::stoi would read "4x" as 4, so the text is checked first. VALUE is the number of
         // leading account characters to keep: "4" turns "610020" into "6100", which is then
         // fitted to the width.
         if (!frame::IsAllDigits(n)) throw std::runtime_error("'" + n + "' is not a valid integer value");
         return e.Fit(frame::SubStr(e.Col("GLCODE"), 1, std::stoi(n)));
       }},
      {"C_ACT", [](Eval& e) { return e.Credit() ? frame::AllTrim(e.Cut(e.Col("GLCODE"))) : std::string(); }},
      {"D_ACT", [](Eval& e) { return e.Debit() ? frame::AllTrim(e.Cut(e.Col("GLCODE"))) : std::string(); }},
      {"FIELD", FieldCode},
      {"FIELD2",
       [](Eval& e) {
         // Unlike FIELD, this code applies no formatting by column: the value is cut to the width
         // and then set to the right with blanks in front.
         return PadText(e.Cut(e.line.FieldByName(frame::AllTrim(e.row.Value)).AsString()), e.W, ' ', true);
       }},
      {"CSTGL", [](Eval& e) { return frame::AllTrim(e.Col("COST_CENTRE") + "-" + e.Col("GLCODE")); }},
      {"GL#", [](Eval& e) { return e.Col("GLCODE") + "-" + e.Col("COST_CENTRE"); }},
      {"ADC",
       [](Eval& e) {
         // The cost centre appears only together with CHAR1: "6100" alone, or "6100-A1-200" when
         // CHAR1 is "A1".
         return Blank(e.Col("CHAR1")) ? e.Col("GLCODE")
                                      : e.Col("GLCODE") + "-" + e.Col("CHAR1") + "-" + e.Col("COST_CENTRE");
       }},
      {"SUBLG", [](Eval& e) { return Blank(e.Col("CHAR1")) ? std::string() : std::string("A"); }},
      {"GLDES", Gldes},
      {"DESCR", [](Eval& e) { return e.All(e.Fit(e.Col("DESCR"))); }},
      {"DIV", [](Eval& e) { return e.All(e.Fit(e.Col("DIVISION"))); }},
      {"LOC", [](Eval& e) { return e.All(e.Fit(e.Col("LOCATION"))); }},
      {"DIVISION", [](Eval& e) { return e.Fit(e.Col("DIVISION")); }},
      {"LOCATION", [](Eval& e) { return e.Fit(e.Col("LOCATION")); }},
      {"CST", [](Eval& e) { return e.All(e.Fit(e.Col("COST_CENTRE"))); }},
      {"DIVS",
       [](Eval& e) {
         // This code and DEPT split one cost centre: "1200345" gives "1200" here and "345" there.
         // A blank slice is replaced by zeros.
         const std::string text = e.Fit(frame::SubStr(e.Col("COST_CENTRE"), 1, 4));
         return e.All(Blank(text) ? "0000" : text);
       }},
      {"DEPT",
       [](Eval& e) {
         const std::string text = e.Fit(frame::SubStr(e.Col("COST_CENTRE"), 5, 3));
         return e.All(Blank(text) ? "000" : text);
       }},
      {"DEP", [](Eval& e) { return e.All(e.Fit(e.Col("DEPARTMENT"))); }},
      {"CTR2",
       [](Eval& e) {
         const std::string department = frame::AllTrim(e.Col("DEPARTMENT"));
         // The blanks go behind the department. Placed refuses a department too wide for a fixed
         // field, while "ALL" returns it trimmed with no width check.
         return e.row.Value == "ALL" ? department : e.Placed(PadText(department, e.W, ' ', false));
       }},
      {"FREE", [](Eval& e) { return e.All(e.Fit(e.Col("CHAR1"))); }},
      {"IOC", [](Eval& e) { return e.Fit(e.Col("CHAR1")); }},
      {"GLDESC", [](Eval& e) { return PlainColumn(e, "GLDESC"); }},
      {"FORMAT_AMOUNT", [](Eval& e) { return PlainColumn(e, "FORMAT_AMOUNT"); }},
      {"CHAR1", [](Eval& e) { return PlainColumn(e, "CHAR1"); }},
      {"CHAR2", [](Eval& e) { return PlainColumn(e, "CHAR2"); }},
      {"POSTINGKEY", [](Eval& e) { return PlainColumn(e, "POSTINGKEY"); }},
      {"ITEMTEXT", [](Eval& e) { return e.Fit(e.Col("ITEMTEXT")); }},
      {"ASSIGNMENT", [](Eval& e) { return e.Fit(e.Col("ASSIGNMENT")); }},
      {"CTR1",
       [](Eval& e) { return e.Col("GLCODE").starts_with("6") ? e.Col("COST_CENTRE") : std::string(); }},
      {"BS",
       [](Eval& e) {
         const std::string two = frame::SubStr(e.Col("COST_CENTRE_DESC"), 1, 2);
         // A zero goes in front of the first two characters, so "12" gives "012"; "S9" is the
         // single exception.
         return e.All(two == "S9" ? "0C9" : "0" + two);
       }},
      {"COMID2", [](Eval& e) { return e.All(e.Col("COST_CENTRE_DESC")); }},
      {"IS", [](Eval& e) { return e.Col("GLCODE") != e.row.Value ? std::string("IS") : std::string("  "); }},
      {"T1", [](Eval& e) { return CostCentreSlice(e, 0); }},
      {"T2", [](Eval& e) { return CostCentreSlice(e, 1); }},
      {"T3", [](Eval& e) { return CostCentreSlice(e, 2); }},
      {"T5", [](Eval& e) { return CostCentreSlice(e, 3); }},
      {"ACTAM", Actam},
      {"ACT#", Account},
      // Sides, keys and flags
      {"DRCR", [](Eval& e) { return e.Side(); }},
      {"DR_CR", DrCr},
      {"PKEY", [](Eval& e) { return e.Fit(e.Credit() ? "50" : "40"); }},
      {"PKEY+", [](Eval& e) { return e.Fit(e.Credit() ? "2" : "1"); }},
      {"DRCRSH", [](Eval& e) { return std::string(e.Debit() ? "S" : "H"); }},
      {"SUBAC",
       [](Eval& e) {
         const auto control = e.AccountField("CONTROL");
         // An account missing from the table gives an empty field, so it is not mistaken for a
         // "Ledger" account, which is the answer for any other CONTROL than "Bank".
         if (!control) return std::string();
         return std::string(*control == "Bank" ? "Bank" : "Ledger");
       }},
      {"GST", Gst},
      {"GST_CODE", [](Eval& e) { return e.All(e.AccountField("GLTYPE").value_or("") == "P" ? "XX" : ""); }},
      {"GSTCODE",
       [](Eval& e) {
         // Two conditions must hold: the line is not a credit, and its account begins with 6.
         return !e.Credit() && e.Col("GLCODE").starts_with("6") ? std::string("XX") : std::string();
       }},
      {"BAREA", BusinessArea},
      {"PFT", [](Eval& e) { return e.Fit("PFT"); }},
      {"TFMT", [](Eval& e) { return e.Fit(e.c.JournalSource); }},
      // Amounts
      {"D_AMT", [](Eval& e) { return SideAmount(e, e.Debit()); }},
      {"C_AMT", [](Eval& e) { return SideAmount(e, e.Credit()); }},
      {"+-",
       [](Eval& e) {
         // The sign comes from the side of the line and is part of the picture: 12.34 prints as
         // "-12.34" on a credit and "12.34" otherwise.
         const std::string text = sys::FormatCurrency(e.Credit() ? "-0.00" : "0.00", e.Money("AMOUNT"));
         return e.Justified(text, kX | kRSpace | kR | kL | kAll);
       }},
      {"AMT+",
       [](Eval& e) {
         // Written in cents with the sign behind: a credit of 12.34 is "1234-", and in width 8 the
         // zero fill makes it "0001234-". The trailing sign takes up one place of the width.
         const std::string text =
             sys::FormatCurrency(e.Credit() ? "0-" : "0+", e.Money("AMOUNT") * int64_t{100});
         return e.Justified(text, kX | kRSpace | kR);
       }},
      {"AMT-",
       [](Eval& e) {
         const sys::Currency amount = e.Money("AMOUNT");
         // Layout VUNT takes cents without a decimal point, so a credit of 12.34 is "-1234";
         // elsewhere it is "-12.34".
         std::string text = e.Glid() == "VUNT"
                                ? sys::FormatCurrency(e.Credit() ? "-0" : "0", amount * int64_t{100})
                                : sys::FormatCurrency(e.Credit() ? "-0.00" : "0.00", amount);
         if (e.row.Value == "ALL") text = frame::AllTrim(text);
         // "ALL" is not an allowed word here, so a row with that VALUE is trimmed above and then
         // still filled with zeros up to the width.
         return e.Justified(text, kX | kRSpace | kR);
       }},
      {"AMT", Amt},
      {"CR-AMT", [](Eval& e) { return RoundedAmount(e, "AMOUNT"); }},
      {"DR-AMT", [](Eval& e) { return RoundedAmount(e, "DEBIT"); }},
      {"CRAMT",
       [](Eval& e) {
         const sys::Currency credit = e.Money("CREDIT");
         // Zero is handled apart because the picture would put a minus sign in front of it.
         return credit == sys::Currency() ? std::string("0.00") : sys::FormatCurrency("-0.00", credit);
       }},
      {"CR-",
       [](Eval& e) {
         const sys::Currency v = e.Money("CREDIT");
         // A zero credit leaves the field empty, while CRAMT prints "0.00" for it. DR+ treats the
         // debit column the same way.
         return v == sys::Currency() ? std::string() : e.Amount2(v);
       }},
      {"DR+",
       [](Eval& e) {
         const sys::Currency v = e.Money("DEBIT");
         return v == sys::Currency() ? std::string() : e.Amount2(v);
       }},
      {"FAMT",
       [](Eval& e) {
         // The product is rounded to cents before it is formatted: 100.00 at a rate of 1.3456
         // gives "134.56". No width is applied.
         return sys::FormatFloat("0.00", frame::RoundDec(e.Money("AMOUNT").ToLongDouble() * e.st.CurRate, 2));
       }},
      {"CRD-D",
       [](Eval& e) { return e.Justified(e.Amount2(e.c.FileDebitTotal), kX | kRSpace | kR | kL | kAll); }},
      {"CRD-C",
       [](Eval& e) { return e.Justified(e.Amount2(e.c.FileCreditTotal), kX | kRSpace | kR | kL | kAll); }},
      {"CRD", Crd},
      {"TNDR", [](Eval& e) { return std::to_string(e.SideCount("D")); }},
      {"TNCR", [](Eval& e) { return std::to_string(e.SideCount("C")); }},
      // Parameters and run texts
      {"BATCH", [](Eval& e) { return e.All(e.Fit(e.Cut(e.c.BatchNo))); }},
      {"LEDGE", [](Eval& e) { return e.All(CutFitParam(e, "LEDGE")); }},
      {"JNSR", [](Eval& e) { return e.All(CutFitParam(e, "JNSR")); }},
      {"ADDT", [](Eval& e) { return CutFitParam(e, "ADDT"); }},
      {"JNTYPE", [](Eval& e) { return CutFitParam(e, "JNTYPE"); }},
      {"COMID", [](Eval& e) { return CutFitParam(e, "COMID"); }},
      {"RUN", [](Eval& e) { return e.All(e.Fit(e.Cut(e.Param("RUN").value_or("001")))); }},
      {"AUTO", [](Eval& e) { return e.All(PadText(e.Cut(e.ParamOrEmpty("AUTO")), e.W, '0', true)); }},
      {"USER",
       [](Eval& e) {
         std::string user = e.ParamOrEmpty("USER");
         // An absent parameter and an empty one both lead to the run's user.
         if (user.empty()) user = e.st.CallerParams.UserId;
         return e.Fit(e.Cut(user));
       }},
      {"JNDT",
       [](Eval& e) { return e.Company() == "VUNT" ? e.ParamOrEmpty("JNDT") : CutFitParam(e, "JNDT"); }},
      {"REFN", Refn},
      {"REFD", Refd},
      {"BKID",
       [](Eval& e) {
         // Only the line of the bank account carries the bank id. The codes are compared
         // untrimmed, and other lines get W blanks so the field keeps its place.
         return e.Col("GLCODE") == e.c.BankGLCode ? CutFitParam(e, "BKID") : frame::Space(e.W);
       }},
      {"CUR",
       [](Eval& e) {
         const auto currency = e.Param("CUR");
         // The currency has no default: without the parameter the evaluation stops, whereas other
         // parameter codes print blanks or a fixed value.
         if (!currency) throw std::runtime_error("Unable to Locate Currency Code in the Setup Parameter!");
         return e.Fit(*currency);
       }},
      {"ISOCUR", [](Eval& e) { return e.All(e.Fit(e.c.IsoCurrency)); }},
      {"COM", [](Eval& e) { return e.Fit(e.Cut(e.st.CallerParams.SystemName)); }},
      {"JOUR", [](Eval& e) { return e.Fit(e.Cut(e.row.Value)); }},
      {"REF", [](Eval& e) { return e.Fit(e.Cut(e.RefText(false))); }},
      {"DESC", [](Eval& e) { return e.Fit(e.Cut(e.RefText(true))); }},
      {"PDESC", Pdesc},
      {"FILENAME", FileNameCode},
      {"TOTLN",
       [](Eval& e) { return e.Fit(PadText(e.Whole(std::to_string(e.c.JournalLineCount)), e.W, '0', true)); }},
      {"TOTLN2", [](Eval& e) { return e.Fit(e.Whole(std::to_string(e.c.JournalLineCount + 3))); }},
      {"SEQNO", [](Eval& e) { return std::to_string(e.c.SequenceNo); }},
      {"LN",
       [](Eval& e) {
         return e.Fit(e.Cut(PadText(e.Whole(std::to_string(e.c.DetailLineNo)), e.W, '0', true)));
       }},
  };
  return table;
}

// The field's separator, by layout id.
std::string WithSeparator(const Eval& e, std::string text) {
  // The layout id is tested before the row's own settings, so the first matching rule decides.
  // KeepsWidth predicts the outcome of these tests and has to follow any change made here.
  const std::string& id = e.Glid();
  if (id == "PUVANE") return text;
  // The delimiter is appended exactly as the row holds it; the word "TAB" is translated only in
  // the last step of this function.
  if (id == "TOLMAR") return frame::AllTrim(text) + e.row.Delimiter;
  if (TabLayout(id)) return frame::AllTrim(text) + "\t";
  if (!e.layout.HasDelimiterColumn) return text;
  // The apostrophe is added ahead of the delimiter test, so it also appears in a field that has no
  // separator.
  if (e.layout.HasFormatColumn && e.row.Format == "'") text = "'" + frame::AllTrim(text);
  const std::string& delimiter = e.row.Delimiter;
  // "L" and "R" choose the side a field is filled on; they are not separators.
  if (delimiter.empty() || delimiter == "L" || delimiter == "R") return text;
  // Trimming comes first so that no fill blanks stand before the separator: "6100" padded to width
  // 8 with "," becomes "6100,".
  return frame::AllTrim(text) + (delimiter == "TAB" ? std::string("\t") : delimiter);
}

}  // namespace

// Works on the single-byte form so that one byte is one character; cutting the UTF-8 text directly
// could split an accented letter and would count it twice.
std::string FitText(std::string_view text, int32_t width) {
  return sys::Cp1252ToUtf8(frame::Justify(sys::Utf8ToCp1252(text), width, 'R'));
}

std::string CutText(std::string_view text, int32_t width) {
  return sys::Cp1252ToUtf8(
      sys::Utf8ToCp1252(text).substr(0, static_cast<size_t>(std::max<int32_t>(0, width))));
}

// The flag says where the fill goes, not where the text goes: with '0' in front, "42" in width 5
// becomes "00042", and otherwise "42000". Callers limit or check an over-long text themselves.
std::string PadText(std::string_view text, int32_t width, char fill, bool in_front) {
  const std::string cp = sys::Utf8ToCp1252(text);
  return sys::Cp1252ToUtf8(in_front ? frame::PadL(cp, width, fill) : frame::PadR(cp, width, fill));
}

// Uses the same table as the evaluation, so a code accepted here is one FormulaCodeValue can run.
// The match is exact, including upper and lower case.
bool IsFieldCode(std::string_view code) { return CodeTable().contains(code); }

sys::Currency PrintedAmount(sys::Currency amount) { return glengine::RoundToCents(amount); }

// Line by line: a SUM in the database would add the fractions of a cent the printed lines drop.
TJournalTotals PrintedJournalTotals(db::Connection& connection, std::string_view user) {
  db::Query q(connection);
  // The query admits only the two sides, which is why the loop can count a line that is not "D" as
  // a credit.
  q.SetSql("SELECT DEBIT_CREDIT, AMOUNT FROM GLCOST WHERE USERID = :USERID AND DEBIT_CREDIT IN ('D', 'C')");
  q.SetParam("USERID", std::string(user));
  q.Open();
  TJournalTotals totals;
  for (q.First(); !q.Eof(); q.Next()) {
    // Each amount is rounded before it is added. Three debits of 10.004 print as 10.00 each and
    // total 30.00, where rounding their raw sum of 30.012 would give 30.01.
    const sys::Currency amount = PrintedAmount(q.FieldByName("AMOUNT").AsCurrency());
    (q.FieldByName("DEBIT_CREDIT").AsString() == "D" ? totals.Debit : totals.Credit) += amount;
  }
  return totals;
}

std::string FormulaCodeValue(TUploadContext& context, const TUploadField& row, const TUploadLayout& layout,
                             std::string_view code) {
  // Checked before Eval turns these pointers into references. The reference form is not required,
  // as RefText and RefDate handle its absence themselves.
  if (context.State == nullptr || context.Journal == nullptr || context.Connection == nullptr)
    throw std::logic_error("The text upload context has no run state, journal or connection.");
  Eval e{context, row, layout, row.Width(), *context.State, *context.Journal};
  const auto& table = CodeTable();
  const auto it = table.find(code);
  // An unknown code does not stop the run: "ERR :" and the code go into the file as the field's
  // text and get a separator like any other value. The function is chosen by the code passed in;
  // the row's own FormulaCode serves only for the text of a refusal.
  std::string text = it == table.end() ? "ERR :" + std::string(code) : it->second(e);
  // Stored before the separator is added, so the context holds the bare value. It must also come
  // before the move in the next statement, which gives the text away.
  context.LastFieldValue = text;
  return WithSeparator(e, std::move(text));
}

}  // namespace gldialog
