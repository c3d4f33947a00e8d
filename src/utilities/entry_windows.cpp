// The openers the batch entry window calls for "Setup" and "Import".
#include "utilities/entry_windows.h"

#include "batchentry/data_entry.h"
#include "frame/sql.h"
#include "utilities/excel_template.h"
#include "utilities/import_excel_dialog.h"
#include "utilities/ot_report.h"

namespace utilities {

// Gives the batch entry its three window openers by storing lambdas in static members of
// TDataEntry, so the entry code can open windows it does not know. Each lambda builds its form on
// the stack with the entry as parent, sets it up and stays in ShowModal until the window closes.
void ConnectEntryWindows() {
  TDataEntry::OpenTemplates = [](TDataEntry& entry) {
    TFormExcelTemplate form(entry.DataModule().AdsConnection1, &entry);
    // Set before ShowModal, which runs FormShow and there chooses the target table by this name.
    form.TemplateName = "OT1";
    form.ShowModal();
  };
  TDataEntry::OpenImport = [](TDataEntry& entry) {
    TFormImportExcel form(entry.DataModule().AdsConnection1, entry.Model(), &entry);
    form.CycleCode = entry.Model().CycleCode;
    form.ShowModal();
  };
  TDataEntry::OpenReport = [](TDataEntry& entry) {
    const batchentry::EntryModel& model = entry.Model();
    TOTReport1 form(entry.DataModule().AdsConnection1, &entry);
    form.PrinterName = frame::GetPrinterName(entry.CallerParams.PrinterIndex);
    form.SetPaperName(frame::GetPaperName(entry.CallerParams.PrinterIndex));
    if (const auto item = LockedReportType(model.OTRight, model.AllowanceRight)) form.LockType(*item);
    if (model.StoredNormal()) form.ShowNormalHours();
    form.Cycle = std::string(1, model.CycleCode);
    form.Period = model.PeriodText;
    form.UserId = model.UserId;
    form.ShowModal();
  };
}

}  // namespace utilities
