// The batch entry of overtime, shift, no-pay leave and allowance inputs over OTSHIFTREST and ALLOW_TRX:
// the run's values, the user's rights, the grid columns, every field and post rule, and the bulk
// commands. Plain C++: the entry window and the workbook import drive the same rules without a grid.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/caller_params.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/sys/date.h"

namespace batchentry {

enum class Tab { kOt, kShift, kAllowance, kSelectCycle };

// What a right governs besides the row buttons of a tab: the commands that write entry rows.
enum class Command {
  kCreateOtEntry,
  kDeleteOtEntry,
  kAppendAllowances,
  kImport,
  kUpdateCostCentre,
  kExport,
  kPreview
};

// One letter each, upper case; only 'F' withholds.
struct Rights {
  char ot = 'F';
  char shift = 'F';
  char allowance = 'F';
};

// The user's rights: all 'T' for a privileged id (super-user or master user), else the PASS row of
// the user upper-cased (a missing or empty letter reads ' ', which grants), else all 'F'.
Rights ReadRights(db::Connection& connection, std::string_view user_id);
// Whether a tab's grid may be edited and its row buttons used.
bool TabEditable(const Rights& rights, Tab tab);
// Whether a command may run: the commands that write overtime rows need the overtime right, the
// allowance append the allowance right; export and report are not governed here.
bool CommandAllowed(const Rights& rights, Command command);
// "&Create OT Entry" and the like: the caption a refused command names.
std::string CommandCaption(Command command);

// A grid column as the window builds it.
struct GridColumn {
  enum class Editor { kPlain, kEmployee, kCostCentre, kAllowance };
  std::string field;
  int width = 8;
  std::string title;  // "~" breaks a title line
  bool read_only = false;
  Editor editor = Editor::kPlain;
  std::string pattern;  // input mask as a regular expression
  bool upper_case = false;
  bool highlighted = false;  // drawn black on aqua
  bool operator==(const GridColumn&) const = default;
};

// The fields whose cells are drawn black on aqua.
bool IsHighlightedField(std::string_view field);

// Raised by a rule that refuses a value, a post or a delete; its text is the message shown.
class Refusal : public db::Error {
 public:
  using db::Error::Error;
};

// Messages and questions of the entry.
inline constexpr const char* kInvalidEmployee = "Invalid Employee# !";
inline constexpr const char* kInvalidAllowance = "Invalid Allowance Code!";
inline constexpr const char* kEitherUnitOrAmount = "Either Unit Amount or Amount only!";
inline constexpr const char* kOtNotZero = "OT Entry Field not zero Deletion not allowed !";
inline constexpr const char* kAskCreate = "Create Employee OT/Shift Record ?";
inline constexpr const char* kAskDelete = "Delete Employee OT/Shift Record ?";
inline constexpr const char* kAskDeleteRecord = "Delete Record ?";
inline constexpr const char* kCreating = "Generate OT Entry....";
inline constexpr const char* kDeleting = "Deleting OT Entry....";
inline constexpr const char* kNotAllowed = "You are not allowed to use ";
inline constexpr const char* kEmployeeRequired = "Employee# required !";
// "&Create OT Entry" ends with the number of rows it made: "3" + kCreatedRows.
inline constexpr const char* kCreatedRows = " OT/Shift record(s) created.";
inline constexpr const char* kCreateStopped = " Stopped before the end of the employee list.";

// The day a new entry row of the period YYYYMM carries: today when today lies in that month, else the
// month's last day, so that a row keyed late or early never falls outside its period. A period that
// names no month gives today.
sys::Date EntryDate(int period, sys::Date today);

class EntryModel {
 public:
  EntryModel(db::Connection& connection, frame::TCallerParams params);
  ~EntryModel();
  EntryModel(const EntryModel&) = delete;
  EntryModel& operator=(const EntryModel&) = delete;

  // Opens everything and sets the run's values and rights (the window's show).
  void Open();

  // ---- Values the workbook import reads.
  frame::TCallerParams CallerParams;
  std::string UserId;
  std::string PeriodText;
  std::string YearText;
  char CycleCode = 'E';
  char OTRight = 'F';
  char ShiftRight = 'F';
  char AllowanceRight = 'F';
  std::string LastInsertEmpNo;

  Rights CurrentRights() const { return {OTRight, ShiftRight, AllowanceRight}; }
  bool StoredCostCentre() const { return stored_cost_centre_; }
  bool StoredNormal() const { return stored_normal_; }
  // "BATCH ENTRY FOR PERIOD 201109 MID MONTH" / "... END MONTH".
  std::string Caption() const;

  // ---- Datasets.
  db::Table& Ot() { return *ot_; }
  db::Table& Allowances() { return *allow_; }
  db::Query& EmployeeList() { return *employee_list_; }
  db::Table& Employees() { return *employee_; }
  db::Query& YearAllowances() { return *year_allowances_; }
  db::Query& CostCentres() { return *cost_centres_; }

  // ---- Grid columns.
  std::vector<GridColumn> OtColumns();
  std::vector<GridColumn> ShiftColumns();
  std::vector<GridColumn> AllowanceColumns() const;

  // Sets the pay run letter and puts both tables back on the user/period/pay run range.
  void SetCycle(char cycle);

  // ---- Rows. New rows get their defaults; setters store the value and run the field's rule.
  void NewOt();
  void NewAllowance();
  void SetOtField(std::string_view field, const db::Value& value);
  void SetAllowanceField(std::string_view field, const db::Value& value);
  // The rules alone, for a value already in the edit buffer (the grid stores what was typed).
  void OtFieldChanged(std::string_view field);
  void AllowanceFieldChanged(std::string_view field);
  // Before-post rules; raise Refusal, leaving the row in edit.
  void BeforePostOt();
  void BeforePostAllowance();
  void PostOt();
  void PostAllowance();
  // Refused with kOtNotZero while the "Shift/NPL" tab is active and an overtime field is set.
  void BeforeDeleteOt(Tab active);
  void DeleteOt(Tab active);
  // Picking an employee in the overtime grid's lookup: the row takes the employee's cost centre.
  void EmployeePicked();

  // The rows of another entry of the same employee and day (any user, period, pay run) when there is
  // more than one; called by the DATE rule.
  std::function<void(db::Query& duplicates)> OnDuplicates;

  // ---- Bulk commands: each asks, checks its right and reports through the message service.
  // Returns the number of rows made (0 when the question is answered no).
  int CreateOtEntries();
  void DeleteOtEntries(Tab active);
  void AppendAllowances();
  // Raises Refusal naming the command when the rights withhold it.
  void RequireRight(Command command) const;

 private:
  void OpenEmployeeList();
  void ApplyRange();
  void AddTypeColumns(std::vector<GridColumn>& columns, std::string_view sql, std::string_view prefix,
                      int last);
  void OtDefaults(db::Dataset& ds);
  void AllowanceDefaults(db::Dataset& ds);
  void EmployeeRule(db::Dataset& ds);
  void RequireEmployee(db::Dataset& ds);
  void RateRule();
  bool FindAllowance(std::string_view code);
  sys::Date CutOff() const;
  sys::Date NewRowDate() const;

  db::Connection& connection_;
  bool stored_cost_centre_ = false;
  bool stored_normal_ = false;
  std::unique_ptr<db::Table> ot_, allow_, employee_;
  std::unique_ptr<db::Query> employee_list_, year_allowances_, cost_centres_, allowance_desc_;
};

}  // namespace batchentry
