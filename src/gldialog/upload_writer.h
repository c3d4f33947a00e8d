// The text upload file writer: counters, the file name, the save dialog, the records of the layout,
// the file in Windows-1252 with CR LF, and the report viewer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gldialog/upload_eval.h"
#include "gldialog/upload_layout.h"
#include "platform/sys/atomic_file.h"

namespace gldialog {

class TUploadWriter;

// The pieces of a few client layouts that are fixed in code. The writer calls them at their place in
// the file; they share its file, the detail line being built and the run's counters. Virtual so that a
// test can stand in for one piece.
class TUploadClientSteps {
 public:
  virtual ~TUploadClientSteps() = default;
  virtual void WriteSemicolonFile(TUploadWriter& writer);                            // company BREKUN
  virtual void WriteSemicolonLines(TUploadWriter& writer);                           // company BREKUN
  virtual void WriteInterfaceRecords(TUploadWriter& writer);                         // layout KULMA
  virtual void FillInterfaceColumn(TUploadWriter& writer, const TUploadField& row);  // layout KULMA
  virtual void WriteSapColumnLines(TUploadWriter& writer);                           // layout KEB
  virtual void WriteJibHeadingLines(TUploadWriter& writer);                          // layout JIB
  virtual void WriteProjectGroups(TUploadWriter& writer);                            // layout TOLMAR
  virtual void WriteEmployeeGroups(TUploadWriter& writer);                           // layout JOV2
  virtual void WriteSecondJournal(TUploadWriter& writer);                            // layout TORVELI
};

// A proposed file name: the folder (mapped for this machine, with a trailing '/') and the name in it.
struct TUploadFileName {
  std::string Folder;
  std::string Name;
  std::string DefaultExtension = "TXT";
  std::string Path() const { return Folder + Name; }
};

class TUploadWriter {
 public:
  // steps: the client pieces (nullptr: the defaults).
  explicit TUploadWriter(TUploadContext& context, TUploadClientSteps* steps = nullptr);

  // Writes the file of mode ' ' (all records), 'H' (header file) or 'D' (detail file). Returns false
  // when the user cancelled the save dialog (nothing written, "Unable to generate the Export file!"
  // shown). The file replaces an earlier one only when complete, and the batch counters it raises are
  // saved only then: evaluator and I/O errors are raised and leave the earlier file and the counters as
  // they were.
  bool WriteUploadFile(char mode);

  // The name proposed in the save dialog for mode, from the run and GLPARA.
  TUploadFileName ProposedFileName(char mode) const;

  // Record writers, for the client pieces: each builds its record and writes it as one line.
  void WriteHeaderRecord();
  void WriteBodyRecord();
  void WriteDetailRecord();
  void WriteTrailerRecord();
  void WriteFixedLines();
  // One line into the file (Windows-1252, CR LF) and, for the layout's own file, into the viewer.
  void WriteLine(const std::string& line);
  // Writes the whole file at path through lines, which calls WriteLine: under a temporary name, put in
  // place only when lines returns, so an error half-way leaves the earlier file. to_viewer: the lines
  // also go into the report viewer.
  void WriteFile(const std::string& path, bool to_viewer, const std::function<void()>& lines);
  // The save dialog on proposal: the chosen path (with the proposal's default extension when it has
  // none), or nullopt when the user cancelled.
  std::optional<std::string> ChooseFile(const TUploadFileName& proposal) const;
  // Reopens the journal query on the run user's rows of table in order (an ORDER BY list), whatever
  // filter the dialog had on it.
  void OpenJournal(const std::string& table, const std::string& order);
  // The detail record being built (what its fields have appended so far).
  const std::string& DetailLine() const { return detail_line_; }
  // Reads the layout rows again (after a client piece changed them).
  void ReloadLayout();

  TUploadContext& Context() { return context_; }
  const TUploadContext& Context() const { return context_; }
  const TUploadLayout& Layout() const { return layout_; }
  char Mode() const { return mode_; }

 private:
  void CountJournal();
  void OrderJournal();
  void RaiseLayoutBatch();
  void WriteDetails();
  void ApplyDelimiter(const TUploadField& row, std::string& line) const;
  std::string ExportFolder() const;
  // The folder part of a stored name as written here (the export folder when it is empty or relative).
  std::string StoredFolder(const std::string& folder) const;
  // A GLPARA counter as this file sees it: the value it raised, else the saved one.
  std::optional<std::string> Counter(const std::string& code) const;
  void RaiseCounter(const std::string& code, const std::string& value);
  void SaveCounters();

  struct RaisedCounter {
    std::string Code;
    std::string Value;
  };

  TUploadContext& context_;
  TUploadClientSteps default_steps_;
  TUploadClientSteps& steps_;
  TUploadLayout layout_;
  std::unique_ptr<sys::AtomicFile> out_;
  bool to_viewer_ = false;
  std::string detail_line_;
  std::vector<RaisedCounter> raised_;
  char mode_ = ' ';
};

// The entry the GL run handler calls for a layout routed to the text upload writer: mode ' ' for
// most layouts, 'H' then 'D' for the layouts delivered as two files.
bool WriteUploadFile(TUploadContext& context, char mode, TUploadClientSteps* steps = nullptr);

// The tab-separated payroll journal of layout MELKORAS at path: a heading line, the "H" line and one
// "L" line for each line of the context's journal query as it stands open.
void WriteTabPayrollFile(TUploadContext& context, const std::string& path);

// The order of the journal of the layouts grouped by employee.
inline constexpr const char* kEmployeeLineOrder = "EMPCODE, \"LINE\"";

// The message shown when the user cancels the save dialog of an upload file.
inline constexpr const char* kExportFileNotGenerated = "Unable to generate the Export file!";

}  // namespace gldialog
