// The text upload file writer: counters, the file name, the save dialog, the records of the layout,
// the file in Windows-1252 with CR LF, and the report viewer.
#include "gldialog/upload_writer.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QPlainTextEdit>

#include "frame/export_folder.h"
#include "frame/strings.h"
#include "gldialog/viewer.h"
#include "glengine/files/file_tags.h"
#include "platform/db/query.h"
#include "platform/sys/codepage.h"
#include "platform/sys/format.h"
#include "platform/ui/files.h"
#include "platform/ui/messages.h"

namespace gldialog {

namespace {

// Turns the run user's journal into an upload file or, for one layout, into interface records.
// WriteUploadFile first settles totals, journal order, batch counter and layout rows, then asks
// for a path and lets WriteFile run the record writers. These build a line field by field from the
// layout rows and the journal's current line and pass it to WriteLine, which needs the file
// WriteFile has opened. The context carries totals, batch number and line numbers between the
// steps, so their order matters. Raised counters wait in raised_ until the output is complete.
int64_t CounterValue(const std::string& text) {
  const std::string t = frame::AllTrim(text);
  // A blank counter counts as 0, so its first raise gives 1.
  if (t.empty()) return 0;
  const bool negative = t[0] == '-';
  // At most 18 characters, sign included, always fit in 64 bits, so stoll cannot overflow.
  if (!frame::IsAllDigits(negative ? t.substr(1) : t) || t.size() > 18)
    throw std::runtime_error("'" + sys::CutForMessage(t) + "' is not a valid integer value");
  return std::stoll(t);
}

// The folder and name parts of a stored path: split at its last "\" or "/".
std::pair<std::string, std::string> SplitStored(std::string_view path) {
  // The separator stays with the folder: "OUT\gl.txt" gives "OUT\" and "gl.txt". A bare name gives
  // an empty folder, which StoredFolder replaces with the export folder.
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(path.substr(0, cut + 1)), std::string(path.substr(cut + 1))};
}

// A name without extension gets the default one.
std::string WithExtension(const std::string& path, const std::string& extension) {
  // Anything after a last dot counts as an extension: "gl" becomes "gl.TXT", while "gl.0503" stays
  // as it is.
  return std::filesystem::path(path).extension().empty() ? path + "." + extension : path;
}

}  // namespace

// ---- Writer ------------------------------------------------------------------------------------

TUploadWriter::TUploadWriter(TUploadContext& context, TUploadClientSteps* steps)
    : context_(context), steps_(steps ? *steps : default_steps_) {
  // The methods use these three without testing them again. The viewer may be null and is tested
  // before use.
  if (context_.State == nullptr || context_.Connection == nullptr || context_.Journal == nullptr)
    throw std::logic_error("The text upload context has no run state, connection or journal.");
}

std::string TUploadWriter::ExportFolder() const {
  return frame::ExportFolder(context_.ExportFolder, context_.ExportCompany);
}

std::string TUploadWriter::StoredFolder(const std::string& folder) const {
  return folder.empty()
             ? ExportFolder()
             : frame::ExportPath(folder, context_.ExportFolder, context_.ExportCompany, context_.Drives);
}

std::optional<std::string> TUploadWriter::Counter(const std::string& code) const {
  // Newest first, because one code can be raised twice for a file: with 7 saved, RaiseLayoutBatch
  // makes it 8, and a header record whose company code equals the layout id then makes it 9.
  for (auto it = raised_.rbegin(); it != raised_.rend(); ++it)
    if (it->Code == code) return it->Value;
  return glengine::FindParam(*context_.State->ParamTable, code, "BATCH");
}

void TUploadWriter::RaiseCounter(const std::string& code, const std::string& value) {
  raised_.push_back({code, value});
}

// Into the GLPARA rows BATCH, once the file that used the values is complete.
void TUploadWriter::SaveCounters() {
  // Counters are raised only after the parameter table was found to be set, so this early return
  // also keeps a null table from being used below.
  if (raised_.empty()) return;
  db::Dataset& table = *context_.State->ParamTable;
  // Goes in the order of raising, so the last value of a code raised twice is the one that stays.
  for (const RaisedCounter& counter : raised_) {
    // The lookup is needed for its position too: Edit changes the table's current row. A code
    // without a BATCH row is skipped.
    if (!glengine::FindParam(table, counter.Code, "BATCH")) continue;
    table.Edit();
    table.SetField("PARAMETER", db::Value(counter.Value));
    table.Post();
  }
  raised_.clear();
}

void TUploadWriter::ReloadLayout() { layout_ = LoadUploadLayout(*context_.Connection, context_.State->GLID); }

void TUploadWriter::WriteLine(const std::string& line) {
  if (!out_) throw std::logic_error("The text upload file is not open.");
  // Lines stay UTF-8 until this point; the viewer below gets the unconverted text.
  out_->Write(sys::Utf8ToCp1252(line) + "\r\n");
  if (to_viewer_ && context_.Viewer != nullptr)
    context_.Viewer->wwDBRichEdit1->appendPlainText(QString::fromStdString(line));
}

void TUploadWriter::WriteFile(const std::string& path, bool to_viewer, const std::function<void()>& lines) {
  // Whatever stops the file half-way leaves the earlier file; only a complete one takes its name.
  struct Discard {
    // A reference to out_ itself, so every way out of WriteFile, by return or exception, closes
    // the file and leaves out_ null. WriteLine then refuses any call outside a running WriteFile.
    std::unique_ptr<sys::AtomicFile>& out;
    ~Discard() { out.reset(); }
  } discard{out_};
  // There is one out_ only, so lines must not call WriteFile: the inner call would replace the
  // outer file and leave out_ null for the outer Commit.
  out_ = std::make_unique<sys::AtomicFile>(path);
  to_viewer_ = to_viewer;
  // The viewer shows this file alone, whatever an earlier file that stopped half-way left in it.
  if (to_viewer_ && context_.Viewer != nullptr) context_.Viewer->wwDBRichEdit1->clear();
  lines();
  out_->Commit();
}

std::optional<std::string> TUploadWriter::ChooseFile(const TUploadFileName& proposal) const {
  std::optional<std::string> chosen =
      ui::Files().SaveFileName("Save As", proposal.Path(), "TXT (*.TXT);;CSV (*.CSV)");
  if (chosen) *chosen = WithExtension(*chosen, proposal.DefaultExtension);
  return chosen;
}

void TUploadWriter::OpenJournal(const std::string& table, const std::string& order) {
  db::Query& journal = *context_.Journal;
  journal.Close();
  journal.SetIndexFields("");
  journal.ClearParams();
  // Table and order become part of the SQL text, since a parameter can stand only for a value.
  // Pass fixed names here, never user input; the user id is bound.
  journal.SetSql("SELECT * FROM " + table + " WHERE USERID = :USERID ORDER BY " + order);
  journal.SetParam("USERID", context_.State->CallerParams.UserId);
  journal.Open();
}

// Totals (of the amounts as the lines print them) and line count over the run user's journal; a failing
// query is shown and the file goes on.
void TUploadWriter::CountJournal() {
  // Zeroed first, so that a failing query leaves zero totals and not those of an earlier file.
  context_.FileDebitTotal = sys::Currency();
  context_.FileCreditTotal = sys::Currency();
  context_.DetailLineNo = 0;
  const std::string& user = context_.State->CallerParams.UserId;
  try {
    const TJournalTotals totals = PrintedJournalTotals(*context_.Connection, user);
    context_.FileDebitTotal = totals.Debit;
    context_.FileCreditTotal = totals.Credit;
  } catch (const db::Error& e) {
    ui::Messages().Error("Error", e.what());
  }
  try {
    db::Query q(*context_.Connection);
    // Counting a column leaves out rows where it is null. Lines with a zero amount do count,
    // although WriteDetails writes no record for them.
    q.SetSql("SELECT COUNT(DEBIT_CREDIT) AS KOUNT FROM GLCOST WHERE USERID = :USERID");
    q.SetParam("USERID", user);
    q.Open();
    q.First();
    context_.JournalLineCount = static_cast<int32_t>(q.FieldByName("KOUNT").AsInteger());
  } catch (const db::Error& e) {
    ui::Messages().Error("Error", e.what());
  }
}

// The few companies whose detail records follow another order than the journal's own.
void TUploadWriter::OrderJournal() {
  const std::string& company = context_.State->CompanyCode;
  std::string order;
  if (IsOneOf(company, {"JOV2", "JOV"})) order = kEmployeeLineOrder;
  if (company == "VORT2") order = "CST_DESC";
  if (IsOneOf(company, {"VALDRU2", "BAMILTO"})) order = "\"LINE\"";
  // For other companies the journal keeps the query it came with.
  if (!order.empty()) OpenJournal("GLCOST", order);
}

// The batch counters kept on the layout id's GLPARA row BATCH; raised before the file is written.
void TUploadWriter::RaiseLayoutBatch() {
  glengine::TGLRunState& st = *context_.State;
  const std::string& id = st.GLID;
  if (!IsOneOf(id, {"LAZ", "BOLVINTA", "KEB", "GARVIL"}) || st.ParamTable == nullptr) return;
  const auto param = Counter(id);
  // Without a BATCH row nothing is raised and BatchNo keeps the value the run gave it.
  if (!param) return;
  int64_t counter = CounterValue(*param);
  if (id == "BOLVINTA") {
    // Runs from 1 to 999 and starts again at 1, so the number always fits the three digits it is
    // padded to below.
    counter = counter == 999 ? 1 : counter + 1;
  } else {
    counter += 1;
  }
  RaiseCounter(id, std::to_string(counter));
  if (id == "LAZ") context_.BatchNo = "S" + std::to_string(counter);
  // Counter 7 gives "007-" followed by day, month and four-digit year, 12 characters in all.
  if (id == "BOLVINTA")
    context_.BatchNo = frame::PadL(std::to_string(counter), 3, '0') + "-" +
                       sys::FormatDateTime("ddmmyyyy", context_.Today());
  if (id == "KEB" || id == "GARVIL") context_.BatchNo = "JV" + std::to_string(counter);
}

TUploadFileName TUploadWriter::ProposedFileName(char mode) const {
  const glengine::TGLRunState& st = *context_.State;
  const std::string& company = st.CompanyCode;
  const std::string& system = st.CallerParams.SystemName;
  const sys::Date today = context_.Today();
  auto param = [&](std::string_view key) { return glengine::RunParam(st, key); };
  // A stored name: its folder mapped for this machine (the export folder when it has none).
  auto stored = [&](const std::string& path) {
    auto [folder, name] = SplitStored(frame::AllTrim(path));
    TUploadFileName n;
    n.Folder = StoredFolder(folder);
    n.Name = name;
    return n;
  };

  TUploadFileName result;
  // The name is settled in three stages: this default, then the first matching branch below, then
  // the FILENAME template.
  result.Folder = ExportFolder();
  const std::string prefix = mode == 'H' ? "GLHDR" : mode == 'D' ? "GLDTL" : system;
  result.Name = prefix + sys::FormatDateTime("ddmm", today) + ".txt";

  const auto exportfi = param("EXPORTFI");
  // The order of the branches is the precedence: a FILEEXT parameter, for example, wins over a
  // stored EXPORTFI path, and EXPORTFI over the separate header and detail names.
  if (company == "UVREK") {
    result.Name = system + sys::FormatDateTime("ddmm", today) + ".CSV";
    result.DefaultExtension = "CSV";
  } else if (exportfi && company == "SKOLDA") {
    result.Name = "GL" + sys::FormatDateTime("yyyymmdd", today) + ".CSV";
    result.DefaultExtension = "CSV";
  } else if (const auto ext = param("FILEEXT")) {
    result.Name = system + sys::FormatDateTime("ddmmyyyy", today) + "." + frame::AllTrim(*ext);
  } else if (exportfi) {
    // This one value is a switch and not a path: the name is built from two other parameters.
    // COMID "AB" without a REFD gives "AB-P-XXXX.CSV" in the export folder.
    if (*exportfi == "user@example.com") {
      result.Name = param("COMID").value_or("") + "-P-" + param("REFD").value_or("XXXX") + ".CSV";
    } else {
      result = stored(*exportfi);
    }
  } else if (const auto hd = param("EXPFILEHD"); hd && mode == 'H') {
    result = stored(*hd);
  } else if (const auto dtl = param("EXPFILEDTL"); dtl && mode == 'D') {
    result = stored(*dtl);
  }

  // Comes last, so it replaces both folder and name from above. Only DefaultExtension is kept from
  // the branch taken.
  if (const auto tmpl = param("FILENAME")) {
    auto [folder, name] = frame::ExpandPathTemplate(frame::AllTrim(*tmpl), [&](std::string_view part) {
      return glengine::ExpandFileTags(part, st, today);
    });
    result.Folder = StoredFolder(folder);
    result.Name = name;
  }
  result.Name = frame::FileNameInFolder(result.Name);
  // Path() simply joins folder and name, so the slash has to be there. An empty folder stays
  // empty, as a lone slash would point to the root.
  if (!result.Folder.empty() && result.Folder.back() != '/') result.Folder += '/';
  return result;
}

void TUploadWriter::ApplyDelimiter(const TUploadField& row, std::string& line) const {
  if (!layout_.HasDelimiterColumn || row.Delimiter.empty()) return;
  // Trims the whole line so far, not just the last field, so the padding goes before the delimiter
  // is added. With ";" the line "AB   " becomes "AB;", and a blank field after it gives "AB;;",
  // which keeps its column.
  line = frame::AllTrim(line) + (row.Delimiter == "TAB" ? std::string("\t") : row.Delimiter);
}

void TUploadWriter::WriteHeaderRecord() {
  glengine::TGLRunState& st = *context_.State;
  if (st.ParamTable != nullptr) {
    // Settled before the fields are evaluated, because the evaluator reads the same context. GIV
    // uses the saved number unchanged; for other companies each header record raises it by one.
    if (const auto batch = Counter(st.CompanyCode)) {
      if (st.CompanyCode == "GIV") {
        context_.BatchNo = *batch;
      } else {
        const std::string next = std::to_string(CounterValue(*batch) + 1);
        RaiseCounter(st.CompanyCode, next);
        context_.BatchNo = next;
      }
    }
  }
  const std::string& id = st.GLID;
  const bool line_per_field = st.CompanyCode == "SKAVEL";
  std::string line;
  for (const TUploadField& row : layout_.Record('H')) {
    if (row.FormulaCode == "SPC") {
      line += frame::Space(row.Width());
      if (IsOneOf(id, {"JIB", "MIR"})) line = frame::AllTrim(line) + "\t";
    } else if (row.FormulaCode == "FIX") {
      // A value longer than its field is kept whole here, while the detail record cuts it: "ABCDE"
      // at width 3 stays "ABCDE" in a header and becomes "ABC" in a detail line.
      line += PadText(row.Value, row.Width(), ' ', false);
      // "END" marks a field that gets no automatic tab. For MIR the line is then just trimmed; for
      // JOV2 and JOV the row's own delimiter still applies.
      if (IsOneOf(id, {"JOV2", "JOV", "MIR"}) && row.Desc != "END") {
        line = frame::AllTrim(line) + "\t";
      } else if (id == "MIR") {
        line = frame::AllTrim(line);
      } else {
        ApplyDelimiter(row, line);
      }
    } else {
      line += FormulaCodeValue(context_, row, layout_, row.FormulaCode);
    }
    if (line_per_field) {
      WriteLine(line);
      line.clear();
    }
  }
  // With one line per field everything is already written, and a call here would add an empty
  // line.
  if (!line_per_field) WriteLine(line);
}

void TUploadWriter::WriteDetailRecord() {
  // Raised before the fields are built, so the first detail record is number 1 while its own
  // fields are evaluated.
  ++context_.DetailLineNo;
  const std::string& id = context_.State->GLID;
  const bool interface_record = id == "KULMA";
  // Built in the member and not in a local, so that a client piece can read the unfinished line
  // through DetailLine().
  std::string& line = detail_line_;
  line.clear();
  for (const TUploadField& row : layout_.Record('D')) {
    if (row.FormulaCode == "SPC") {
      line += frame::Space(row.Width());
      if (IsOneOf(id, {"JIB", "MIR"})) line = frame::AllTrim(line) + "\t";
    } else if (row.FormulaCode == "FIX") {
      line += FitText(row.Value, row.Width());
      // The evaluator sets this for its own codes; a fixed value bypasses it and has to be
      // recorded here, cut to the width but not padded.
      context_.LastFieldValue = CutText(row.Value, row.Width());
      // Deliberately empty: PUVANE keeps the padded fixed width and takes no tab or delimiter,
      // even when the row has one.
      if (id == "PUVANE") {
      } else if (IsOneOf(id, {"VALDRU2", "JOV2", "JOV", "JIB", "LAZ", "KEB"})) {
        line = frame::AllTrim(line) + "\t";
      } else if (id == "MIR") {
        line = frame::AllTrim(line) + (row.Desc != "END" ? "\t" : "");
      } else {
        ApplyDelimiter(row, line);
      }
    } else {
      line += FormulaCodeValue(context_, row, layout_, row.FormulaCode);
    }
    // Called after each field, while LastFieldValue and the detail line still reflect it.
    if (interface_record) steps_.FillInterfaceColumn(*this, row);
  }
  // KULMA records are produced outside the WriteFile call below, so their text is not sent to
  // WriteLine.
  if (!interface_record) WriteLine(line);
}

void TUploadWriter::WriteBodyRecord() {
  std::string line;
  // There is no branch for SPC or FIX as in the header and detail records; each row's code goes to
  // the evaluator.
  for (const TUploadField& row : layout_.Record('B'))
    line += FormulaCodeValue(context_, row, layout_, row.FormulaCode);
  WriteLine(line);
}

void TUploadWriter::WriteTrailerRecord() {
  std::string line;
  for (const TUploadField& row : layout_.Record('T'))
    line += FormulaCodeValue(context_, row, layout_, row.FormulaCode);
  WriteLine(line);
}

void TUploadWriter::WriteFixedLines() {
  // Each row is a line of its own, with its value written as stored; width, formula and delimiter
  // are not applied.
  for (const TUploadField& row : layout_.Record('G')) WriteLine(row.Value);
}

// Every journal line with an amount, in the journal's own order.
void TUploadWriter::WriteDetails() {
  db::Query& journal = *context_.Journal;
  // Reopening runs the query text already set, so an order chosen by OrderJournal survives while
  // an index order does not.
  journal.Close();
  journal.SetIndexFields("");
  journal.Open();
  for (journal.First(); !journal.Eof(); journal.Next()) {
    // A skipped line does not advance DetailLineNo, so the numbers of the written records have no
    // gaps.
    if (journal.FieldByName("AMOUNT").AsCurrency() != sys::Currency()) WriteDetailRecord();
  }
}

bool TUploadWriter::WriteUploadFile(char mode) {
  if (mode != ' ' && mode != 'H' && mode != 'D')
    throw std::invalid_argument("Upload file mode must be ' ', 'H' or 'D'.");
  mode_ = mode;
  // Drops values left by an earlier call that was cancelled or failed, which would otherwise be
  // saved with this file.
  raised_.clear();
  context_.ChosenFileName.clear();
  glengine::TGLRunState& st = *context_.State;
  const std::string& id = st.GLID;
  if (st.CompanyCode == "BREKUN") {
    steps_.WriteSemicolonFile(*this);
    // The name was cleared above, so it is filled only if the client piece set it; that is how its
    // success is told.
    return !context_.ChosenFileName.empty();
  }
  CountJournal();
  OrderJournal();
  // Has to come before any record is written, as it sets the BatchNo the records share. If the
  // user cancels later, the raised value is never saved.
  RaiseLayoutBatch();
  ReloadLayout();
  // This layout has no save dialog and no viewer. An exception from the client piece skips
  // SaveCounters, so the counters keep their saved values.
  if (id == "KULMA") {
    steps_.WriteInterfaceRecords(*this);
    SaveCounters();
    ui::Messages().Inform("Information", " - EXPORT GL FILE COMPLETED - ");
    return true;
  }

  const TUploadFileName proposal = ProposedFileName(mode);
  // A cancelled dialog writes nothing, TOSK's proposed name included.
  const std::optional<std::string> chosen = ChooseFile(proposal);
  if (!chosen) {
    ui::Messages().Inform("Information", kExportFileNotGenerated);
    return false;
  }
  context_.ChosenFileName = *chosen;
  WriteFile(*chosen, true, [&] {
    if (IsOneOf(id, {"SLEM", "VUL"})) WriteFixedLines();
    if (id == "KEB") steps_.WriteSapColumnLines(*this);
    if (id == "JIB") {
      steps_.WriteJibHeadingLines(*this);
      // The heading piece may change the layout rows, and the records that follow must use the new
      // ones.
      ReloadLayout();
    }
    if (id != "JOV2") {
      if (context_.HasHeaderLayout || IsOneOf(id, {"NUP", "GARVIL", "BUNZ", "PEW", "BOLTAR", "IVU", "FEG"})) {
        WriteHeaderRecord();
        // The context outlives this call, so a 'D' file written after the 'H' file does not repeat
        // the header. The layouts named in the condition write theirs regardless of this switch.
        context_.HasHeaderLayout = false;
      } else if (IsOneOf(id, {"PLUV", "MIR"}) && mode == 'H') {
        WriteHeaderRecord();
      }
    }
    if (context_.HasBodyLayout) WriteBodyRecord();
    if (id == "JOV2") {
      steps_.WriteEmployeeGroups(*this);
    } else if (id == "TOLMAR") {
      steps_.WriteProjectGroups(*this);
    } else if (mode == ' ' || mode == 'D') {
      WriteDetails();
    }
    if (context_.HasTrailerLayout) WriteTrailerRecord();
    if (id == "TORVELI") steps_.WriteSecondJournal(*this);
  });
  // Reached only when WriteFile has committed; an exception passes this by and leaves the
  // parameter table unchanged.
  SaveCounters();

  if (context_.Viewer != nullptr) {
    context_.Viewer->ReportKind = "BANKDISK";
    // Shown once file and counters are stored, so nothing done in the viewer affects them. The
    // text is cleared after it closes.
    context_.Viewer->ShowModal();
    context_.Viewer->wwDBRichEdit1->clear();
  }
  return true;
}

bool WriteUploadFile(TUploadContext& context, char mode, TUploadClientSteps* steps) {
  // Each call gets a fresh writer, so an 'H' and a 'D' call share only the context and the
  // counters already saved.
  TUploadWriter writer(context, steps);
  return writer.WriteUploadFile(mode);
}

}  // namespace gldialog
