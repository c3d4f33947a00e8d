// One GL run of the dialog (Preview or Export): parameters, build, error and trial reports, totals,
// preview and the export routes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "glengine/core/journal_balance.h"

class TQRJNDia;

namespace gldialog {

// How the build of a run ended. Only kDone goes on to totals, preview or export; a failed or
// cancelled build never lets stale or partial lines reach a report or a file.
enum class BuildOutcome { kDone, kUnmappedStop, kFailed, kCancelled };
struct BuildResult {
  BuildOutcome Outcome = BuildOutcome::kDone;
  std::string Message;  // the failure's text
  // How the balance rule reads the journal the build left (statistical journals are exempt).
  glengine::JournalNature Journal = glengine::JournalNature::kMoney;
  // Payroll amounts the build logged as left out or posted on no account: the journal is held.
  int Problems = 0;
};

// The engine's build chosen by company and report type (the engine's build-choice table), with its
// failure caught. The dialog calls it through its BuildJournal member, which tests may replace.
BuildResult RunEngineBuild(TQRJNDia& dialog);

// Where a run hands the journal after the totals.
enum class Route {
  kExportProgram,    // the "Export Program" window
  kUploadFile,       // the text upload writer, one file
  kVortRegroup,      // regroup by report type, then the Export Program window
  kVort2Journal,     // the user's GLCOST or GLCOST2 through the template journal or Export Program
  kValdru2Journal,   // the user's GLCOST through the template journal
  kGLListing,        // the GL listing, then the final step
  kTemplateJournal,  // the journal printed from the FILE template
  kFinalStep,        // standard preview, or the export by layout id
};

struct RouteInput {
  bool Export = false;  // the Export button (mode 1); Preview is mode 2
  std::string GLID;
  std::string FileFormat;
  bool ExportFlag = false;
  bool PivotFlag = false;
  bool JournalTemplate = false;
};

struct RouteRule {
  int Number;
  const char* Condition;
  std::function<bool(const RouteInput&)> Applies;
  Route Target;
  bool Enables;  // the run buttons are enabled again after the route
};

// The table of routes in order; the first rule that applies wins (the last always applies).
const std::vector<RouteRule>& RunRoutes();
const RouteRule& ChooseRoute(const RouteInput& input);

// What the final export step does by layout id.
enum class ExportStep {
  kExportLibrary,       // MUB, QI, BEK: the journal export entry, then the archive check
  kUploadHeaderDetail,  // MIR, PLUV: header file, then detail file
  kReferenceThenFile,   // FEG, BIJ, KUV: the reference window, then the archive check
  kFile,                // the archive check, else one upload file
};
ExportStep ChooseExportStep(const std::string& glid);

// The targets a run hands the journal to, and the engine steps around the build; tests override them
// to record a run without its windows, files or programs.
class TRunTargets {
 public:
  virtual ~TRunTargets() = default;
  // Opens the "Export Program" window for the run (only when ExportFlag is set or the layout id opens
  // it), its fields written from the run and GLPARA REFD, JNDT and COMID; its closing enables the run
  // buttons again.
  virtual void ShowExportProgram(TQRJNDia& dialog);
  // Links the dialog's upload context to the run and writes the file of mode (' ', 'H' or 'D').
  virtual void WriteUploadFile(TQRJNDia& dialog, char mode);
  // Writes MELKORAS's tab-separated payroll file at path; false when the run's balance check refused it.
  virtual bool WriteTabPayrollFile(TQRJNDia& dialog, const std::string& path);
  virtual void RunGLListing(TQRJNDia& dialog);
  virtual void CallExportLibrary(TQRJNDia& dialog);
  virtual void RunExactProgram(TQRJNDia& dialog);
  virtual void ProcessAccrualGL(TQRJNDia& dialog, const std::string& pay_code);
  // The engine's comparison of approved claims with the pay items (trial box).
  virtual void CheckClaimTally(TQRJNDia& dialog);
};

// Points the dialog's upload context at the dialog's run state, connection, journal query (wwTableGL),
// reference window and report viewer; the run values and counters are already the dialog's own.
void LinkUploadContext(TQRJNDia& dialog);

// Where MELKORAS's payroll file goes: the outbound folder (GLPARA OUTBPATH) with the file's name; a folder
// that is not on this machine, or none, gives the export folder.
std::string TabPayrollFilePath(const TQRJNDia& dialog);

// Layout ids whose preview or export opens the Export Program window without the EXPORT flag.
bool OpensExportProgram(const std::string& glid);
// The argument vector of the external program: program, connect path, company, user.
std::vector<std::string> ExactProgramArguments(const std::string& folder, const std::string& connect_path,
                                               const std::string& company, const std::string& user);

// The run itself; export is true for the Export button.
void RunJournal(TQRJNDia& dialog, bool export_pressed);

}  // namespace gldialog
